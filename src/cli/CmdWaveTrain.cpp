// vardex-cli wavetrain FILE -o OUT.bmp|OUT.png [--fill positive|negative|none]
// [--delay-normalise] [--depth N]: the wave-train picture of "保存波列图片", 600 × 20·n pixels,
// every row as the waveform page draws it (正填充 and no delay normalisation unless asked
// otherwise), drawn and written by the same code as the window: a PNG when OUT ends in .png,
// else a bitmap; another picture format's name is a usage error.

#include <optional>
#include <string>

#include "BitmapWriter.h"
#include "Command.h"
#include "Drawing.h"
#include "LoadedFile.h"
#include "WaveTrain.h"

namespace vardex::cli {

namespace {

int runWaveTrain(Args& args) {
    std::optional<std::string> path, out;
    WaveRowStyle style;
    std::optional<int> depth;
    while (!args.done()) {
        if (args.takeFileOperand(path))
            continue;
        std::string opt = args.take();
        if (opt == "--output") {
            out = args.value();
        } else if (opt == "--fill") {
            const std::string fill = args.value();
            if (fill == "positive") {
                style.fillEnabled = true;
                style.fillSide = 0;
            } else if (fill == "negative") {
                style.fillEnabled = true;
                style.fillSide = 1;
            } else if (fill == "none") {
                style.fillEnabled = false;
            } else {
                usageError("--fill 取 positive（正填充）、negative（负填充）或 none（不填充），\"" +
                           fill + "\" 不行");
            }
        } else if (opt == "--delay-normalise") {
            style.delayNormalise = true;
        } else if (opt == "--depth") {
            depth = parseDepth(args, opt);
        }
    }
    if (!path)
        usageError("缺少文件");
    if (!out)
        usageError("缺少 -o OUT.bmp 或 -o OUT.png");
    pictureFormatOption(*out, "-o", depth.has_value());

    LoadedFile file = loadFile(*path);
    const auto drawing = startDrawing();
    if (const WriteResult written =
            writeWaveTrainPicture(file.profile(), style, depth.value_or(kScreenDepthRequest), *out);
        !written)
        fileError(written.message);
    return kExitOk;
}

} // namespace

const Command& waveTrainCommand() {
    static const Command command{
        "wavetrain",
        "FILE -o OUT.bmp|OUT.png [--fill positive|negative|none] [--delay-normalise] "
        "[--depth BITS]",
        "所有测点的波列图片",
        {
            {"--output", "OUT.bmp",
             "写出的图片，600 × (20 × 测点数) 像素；名字以 .png 结尾为 PNG（32 767 个测点约 "
             "24 MB），否则为 BMP；必需",
             "-o"},
            {"--fill", "SIDE",
             "波形的填充：positive 正填充、negative 负填充、none 不填充；"
             "默认 positive"},
            {"--delay-normalise", nullptr, "按各测点的波形延迟对齐（延迟归一）；默认不对齐"},
            {"--depth", "BITS",
             "BMP 图片的颜色深度 1 到 32 位（取 1、4、8、24、32 中不小于它的），"
             "100 为屏幕的颜色深度；默认 100。PNG 总是 24 位"},
        },
        {},
        {"vardex-cli wavetrain examples/demo-pile.CS -o out/train.png",
         "vardex-cli wavetrain examples/demo-grid.CS -o out/grid-train.bmp --fill none "
         "--delay-normalise"},
        runWaveTrain,
    };
    return command;
}

} // namespace vardex::cli
