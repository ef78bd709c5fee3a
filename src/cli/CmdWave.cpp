// vardex-cli wave FILE --point I (--text OUT.txt | --bmp OUT.bmp|OUT.png) [--depth N]: one
// point's wave as the window's "保存波形数据" writes it (512 samples as text) or as the wave
// picture of "保存波形图片" (675 × 320), drawn by the same code: a PNG when OUT ends in .png,
// else a bitmap (at --depth bits); another picture format's name is a usage error. The file
// goes to OUT as given.

#include <QGuiApplication>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "BitmapWriter.h"
#include "CliSupport.h"
#include "FontFaces.h"
#include "PictureFile.h"
#include "TextFormat.h"
#include "WavePicture.h"
#include "WaveText.h"

namespace vardex::cli {

// The drawing commands' application: offscreen unless QT_QPA_PLATFORM names a platform, with
// the program's font faces and the C numeric locale (the application sets the user's). It
// lives as long as the command's pictures: keep it in the command's scope.
std::unique_ptr<QGuiApplication> startDrawing() {
    static int argc = 1;
    static char name[] = "vardex-cli";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance())
        return nullptr;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    installFontSubstitutions();
    return app;
}

// The format OUT asks for; another picture format's name is a usage error, and so is a colour
// depth for a PNG (always 8-bit RGB).
PictureFormat pictureFormatOption(const std::string& out, const std::string& option,
                                  bool depthGiven) {
    const std::optional<PictureFormat> format = pictureFormatForPath(out);
    if (!format)
        usageError(strprintf("%s：不能保存为这种图片格式 %s（可以保存为 %s）", option.c_str(),
                             out.c_str(), writablePictureExtensions()));
    if (*format == PictureFormat::Png && depthGiven)
        usageError("--depth 只用于 BMP 图片，PNG 图片总是 24 位颜色");
    return *format;
}

// --depth N: a colour depth in bits (rounded up to 1, 4, 8, 24 or 32) or 100 for the screen's.
int parseDepth(Args& args, const std::string& option) {
    const int depth = int(parseInteger(args.value(option), option, 1, kScreenDepthRequest));
    if (depth > 32 && depth != kScreenDepthRequest)
        usageError(strprintf("%s 取 1 到 32 的位数（或 100 表示屏幕的颜色深度），%d 不行",
                             option.c_str(), depth));
    return depth;
}

int runWave(Args& args) {
    std::optional<std::string> path, textOut, bmpOut;
    std::optional<int> point;
    std::optional<int> depth;
    while (!args.done()) {
        if (args.takeFileOperand(path))
            continue;
        std::string opt = args.take();
        if (opt == "--point")
            point = int(parseInteger(args.value(opt), opt, 0, 32766));
        else if (opt == "--text")
            textOut = args.value(opt);
        else if (opt == "--bmp")
            bmpOut = args.value(opt);
        else if (opt == "--depth")
            depth = parseDepth(args, opt);
        else
            usageError("未知的选项 " + opt);
    }
    if (!path)
        usageError("缺少文件");
    if (!point)
        usageError("缺少 --point I（测点序号从 0 起）");
    if (textOut.has_value() == bmpOut.has_value())
        usageError("--text 和 --bmp 要给出一个，且只能给出一个");
    const PictureFormat format =
        bmpOut ? pictureFormatOption(*bmpOut, "--bmp", depth.has_value()) : PictureFormat::Bmp;

    LoadedFile file = loadFile(*path);
    CProfile& profile = file.profile();
    if (*point >= profile.pointCount())
        usageError(strprintf("--point：测点 %d 不存在（测点序号从 0 起，共 %d 个测点）", *point,
                             profile.pointCount()));
    profile.selectPoint(*point);

    if (textOut) {
        std::string error;
        switch (writeWaveTextFile(&profile, QString::fromStdString(*textOut), &error)) {
        case WaveTextResult::Written:
            break;
        case WaveTextResult::CannotOpen:
            fileError("无法创建文件 " + *textOut + ": " + error);
        case WaveTextResult::WriteFailed:
            fileError("写入文件 " + *textOut + " 失败: " + error);
        }
        return kExitOk;
    }
    const auto app = startDrawing();
    const QImage picture = makeWavePicture(&profile);
    if (picture.isNull())
        fileError("内存不足，无法创建波形图片");
    std::string error;
    if (!writePictureFile(format, depth.value_or(kScreenDepthRequest), picture, *bmpOut, &error))
        fileError(error);
    return kExitOk;
}

} // namespace vardex::cli
