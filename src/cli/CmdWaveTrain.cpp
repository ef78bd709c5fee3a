// vardex-cli wavetrain FILE -o OUT.bmp|OUT.png [--fill positive|negative|none]
// [--delay-normalise] [--depth N]: the wave-train picture of "保存波列图片", 600 × 20·n pixels,
// every row as the waveform page draws it (正填充 and no delay normalisation unless asked
// otherwise), drawn and written by the same code as the window: a PNG when OUT ends in .png,
// else a bitmap; another picture format's name is a usage error.

#include <QGuiApplication>

#include <memory>
#include <optional>
#include <string>

#include "BitmapWriter.h"
#include "CliSupport.h"
#include "PictureFile.h"
#include "WaveTrain.h"

namespace vardex::cli {

std::unique_ptr<QGuiApplication> startDrawing();       // CmdWave.cpp
int parseDepth(Args& args, const std::string& option); // CmdWave.cpp
PictureFormat pictureFormatOption(const std::string& out, const std::string& option,
                                  bool depthGiven); // CmdWave.cpp

int runWaveTrain(Args& args) {
    std::optional<std::string> path, out;
    WaveRowStyle style;
    std::optional<int> depth;
    while (!args.done()) {
        if (args.takeFileOperand(path))
            continue;
        std::string opt = args.take();
        if (opt == "-o" || opt == "--output") {
            out = args.value(opt);
        } else if (opt == "--fill") {
            const std::string fill = args.value(opt);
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
        } else {
            usageError("未知的选项 " + opt);
        }
    }
    if (!path)
        usageError("缺少文件");
    if (!out)
        usageError("缺少 -o OUT.bmp 或 -o OUT.png");
    pictureFormatOption(*out, "-o", depth.has_value());

    LoadedFile file = loadFile(*path);
    const auto app = startDrawing();
    std::string error;
    if (!writeWaveTrainPicture(file.profile(), style, depth.value_or(kScreenDepthRequest), *out,
                               &error))
        fileError(error);
    return kExitOk;
}

} // namespace vardex::cli
