// vardex-cli curves FILE... -o OUT.png [--width W] [--height H]: the depth curves of a pile
// as the window's 桩身完整性 page draws them — velocity, amplitude and PSD of every profile
// against one depth axis, the critical values, the abnormal lines and zones, the verdict box —
// as a PNG. The files are the pile's profiles in the order given, loaded as the window loads
// them (with the engineer's decisions from their analysis files); one file gives its own
// verdict.

#include <optional>
#include <string>
#include <vector>

#include "CVardexDoc.h"
#include "Command.h"
#include "Drawing.h"
#include "LoadedFile.h"
#include "PileCurvesPng.h"
#include "TextFormat.h"

namespace vardex::cli {

namespace {

int runCurves(Args& args) {
    using Picture = PileCurvesPictureOptions;
    std::vector<std::string> paths;
    std::optional<std::string> out;
    int width = Picture{}.size.width();
    int height = Picture{}.size.height();
    while (!args.done()) {
        if (!args.nextIsOption()) {
            paths.push_back(args.operand("文件"));
            continue;
        }
        std::string opt = args.take();
        if (opt == "--output")
            out = args.value();
        else if (opt == "--width")
            width = int(parseInteger(args.value(), opt, Picture::kMinSize.width(),
                                     Picture::kMaxSize.width()));
        else if (opt == "--height")
            height = int(parseInteger(args.value(), opt, Picture::kMinSize.height(),
                                      Picture::kMaxSize.height()));
    }
    if (paths.empty())
        usageError("缺少文件");
    if (!out)
        usageError("缺少 -o OUT.png");
    if (int(paths.size()) > CVardexDoc::kMaxProfiles)
        usageError(strprintf("一根桩最多 %d 个剖面文件，给出了 %d 个", CVardexDoc::kMaxProfiles,
                             int(paths.size())));

    LoadedFile file = loadPile(paths);
    const PileResult result = file.doc->analysePile();
    const auto drawing = startDrawing();
    Picture options;
    options.size = {width, height};
    if (const WriteResult written = writePileCurvesPng(result, *out, options); !written)
        fileError(written.message);
    return kExitOk;
}

} // namespace

const Command& curvesCommand() {
    static const Command command{
        "curves",
        "FILE... -o OUT.png [--width W] [--height H]",
        "一根桩各剖面的声速、波幅、PSD 深度曲线及桩身完整性判定（与窗口的桩身完整性页相同）的PNG",
        {
            {"--output", "OUT.png", "写出的 PNG 图片；必需", "-o"},
            {"--width", "W", "图片宽度，320 到 8000 像素；默认 1600"},
            {"--height", "H", "图片高度，200 到 8000 像素；默认 900"},
        },
        {"几个文件是一根桩的各个剖面（最多 6 个，按给出的顺序）；一个文件时是该剖面",
         "自己的判定。工程师在窗口中的判定从各文件的分析文件（NAME.CS.vardex）读入"},
        {"vardex-cli curves examples/demo-pile.CS -o out/curves.png --width 1200 --height 700"},
        runCurves,
    };
    return command;
}

} // namespace vardex::cli
