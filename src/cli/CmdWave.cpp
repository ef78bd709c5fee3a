// vardex-cli wave FILE --point N (--text OUT.txt | --bmp OUT.bmp|OUT.png) [--depth N]: one
// point's wave as the window's "保存波形数据" writes it (512 samples as text) or as the wave
// picture of "保存波形图片" (675 × 320), drawn by the same code: a PNG when OUT ends in .png,
// else a bitmap (at --depth bits); another picture format's name is a usage error. The file
// goes to OUT as given.

#include <QFile>

#include <optional>
#include <string>

#include "BitmapWriter.h"
#include "CProfile.h"
#include "Command.h"
#include "Drawing.h"
#include "LoadedFile.h"
#include "PictureFile.h"
#include "TextFormat.h"
#include "WavePicture.h"
#include "WaveText.h"

namespace vardex::cli {

namespace {

int runWave(Args& args) {
    std::optional<std::string> path, textOut, bmpOut;
    std::optional<int> point;
    std::optional<int> depth;
    while (!args.done()) {
        if (args.takeFileOperand(path))
            continue;
        std::string opt = args.take();
        if (opt == "--point")
            point = parsePointNumber(args.value(), opt);
        else if (opt == "--text")
            textOut = args.value();
        else if (opt == "--bmp")
            bmpOut = args.value();
        else if (opt == "--depth")
            depth = parseDepth(args, opt);
    }
    if (!path)
        usageError("缺少文件");
    if (!point)
        usageError("缺少 --point N（测点号从 1 起）");
    if (textOut.has_value() == bmpOut.has_value())
        usageError("--text 和 --bmp 要给出一个，且只能给出一个");
    const PictureFormat format =
        bmpOut ? pictureFormatOption(*bmpOut, "--bmp", depth.has_value()) : PictureFormat::Bmp;

    LoadedFile file = loadFile(*path);
    CProfile& profile = file.profile();
    if (*point >= profile.pointCount())
        usageError(strprintf("--point：测点 %d 不存在（测点号从 1 起，共 %d 个测点）", *point + 1,
                             profile.pointCount()));
    profile.selectPoint(*point);

    if (textOut) {
        if (const WriteResult written =
                writeWaveTextFile(&profile, QFile::decodeName(textOut->c_str()));
            !written)
            fileError(written.message);
        return kExitOk;
    }
    const auto drawing = startDrawing();
    const QImage picture = makeWavePicture(&profile);
    if (picture.isNull())
        fileError("内存不足，无法创建波形图片");
    if (const WriteResult written =
            writePictureFile(format, depth.value_or(kScreenDepthRequest), picture, *bmpOut);
        !written)
        fileError(written.message);
    return kExitOk;
}

} // namespace

const Command& waveCommand() {
    static const Command command{
        "wave",
        "FILE --point N (--text OUT.txt | --bmp OUT.bmp|OUT.png) [--depth BITS]",
        "一个测点的波形数据或波形图片",
        {
            {"--point", "N", "测点号，从 1 起（测点表的测点数：98 是序号 098 的测点）；必需"},
            {"--text", "OUT.txt", "写出 512 个波形采样的文本（即“保存波形数据”）"},
            {"--bmp", "OUT.bmp",
             "写出 675 × 320 像素的波形图片（即“保存波形图片”）：名字以 .png 结尾为 PNG，"
             "否则为 BMP；别的图片格式的扩展名不行"},
            {"--depth", "BITS",
             "BMP 图片的颜色深度 1 到 32 位（取 1、4、8、24、32 中不小于它的），"
             "100 为屏幕的颜色深度；默认 100。PNG 总是 24 位"},
        },
        {"--text 和 --bmp 给出一个。"},
        {"vardex-cli wave examples/demo-pile.CS --point 98 --text out/wave.txt",
         "vardex-cli wave examples/demo-pile.CS --point 98 --bmp out/wave.bmp --depth 24",
         "vardex-cli wave examples/demo-pile.CS --point 98 --bmp out/wave.png"},
        runWave,
    };
    return command;
}

} // namespace vardex::cli
