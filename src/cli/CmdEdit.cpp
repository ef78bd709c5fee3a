// vardex-cli edit FILE -o OUT [--json] EDITS...: the corrections an engineer makes in the
// window, from the command line. The edits run in command-line order through the
// profile's setters (each recomputes as it does in the window), then the profile is saved
// to OUT. Every argument is checked before the file is touched; an edit the window would
// not offer (a point that is not there, an insertion away from the first and last point)
// stops the command with a usage error and nothing is written.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CliSupport.h"
#include "FileLock.h"
#include "TextFormat.h"

namespace vardex::cli {

namespace {

using Edit = std::function<void(CProfile&)>;

constexpr long long kInt16Min = -32768;
constexpr long long kInt16Max = 32767;

void requirePoint(const CProfile& p, int index, const std::string& option) {
    if (index >= p.pointCount())
        usageError(strprintf("%s：测点 %d 不存在（测点序号从 0 起，共 %d 个测点）", option.c_str(),
                             index, p.pointCount()));
}

// The edit an option names, with its arguments already parsed; null when the option is
// not an edit.
std::optional<Edit> parseEdit(const std::string& opt, Args& args) {
    auto number = [&] { return parseFloat(args.value(opt), opt); };
    auto int16 = [&] { return int(parseInteger(args.value(opt), opt, kInt16Min, kInt16Max)); };
    auto floatSetter = [&](void (CProfile::*set)(float)) -> Edit {
        float v = number();
        return [set, v](CProfile& p) { (p.*set)(v); };
    };
    auto textSetter = [&](void (CProfile::*set)(const std::string&)) -> Edit {
        std::string v = args.value(opt);
        return [set, v](CProfile& p) { (p.*set)(v); };
    };

    if (opt == "--distance") {
        int mm = int16();
        return [mm](CProfile& p) { p.setDistance(mm); };
    }
    if (opt == "--judge-mode") {
        int mode = int16();
        return [mode](CProfile& p) { p.setJudgeMode(mode); };
    }
    if (opt == "--time-correction")
        return floatSetter(&CProfile::setTimeCorrection);
    if (opt == "--velocity-obvious")
        return floatSetter(&CProfile::setVelocityObviousAbnormal);
    if (opt == "--amplitude-obvious")
        return floatSetter(&CProfile::setAmplitudeObviousAbnormal);
    if (opt == "--velocity-critical")
        return floatSetter(&CProfile::setVelocityCritical);
    if (opt == "--amplitude-critical")
        return floatSetter(&CProfile::setAmplitudeCritical);
    if (opt == "--velocity-adjacent")
        return floatSetter(&CProfile::setVelocityAdjacent);
    if (opt == "--amplitude-adjacent")
        return floatSetter(&CProfile::setAmplitudeAdjacent);
    if (opt == "--project")
        return textSetter(&CProfile::setProjectName);
    if (opt == "--member")
        return textSetter(&CProfile::setMemberName);
    if (opt == "--test-date")
        return textSetter(&CProfile::setTestDate);

    if (opt == "--select") {
        int i = int(parseInteger(args.value(opt), opt, 0, kInt16Max));
        return [i, opt](CProfile& p) {
            requirePoint(p, i, opt);
            p.selectPoint(i);
        };
    }
    // Insertion and deletion act at the current point, and only where the menus offer
    // them: insertion at the first or last point, deletion on a selected point.
    if (opt == "--insert") {
        return [opt](CProfile& p) {
            if (!p.hasCurrentPoint() || !p.currentIsEndPoint())
                usageError(opt +
                           "：只能在首测点或末测点处插入，请先用 --select 选择首测点或末测点");
            if (p.pointCount() >= kMaxPoints)
                usageError(strprintf("%s：测点数已达上限 %d", opt.c_str(), kMaxPoints));
            p.insertPoint();
        };
    }
    if (opt == "--delete") {
        return [opt](CProfile& p) {
            if (!p.currentPointOrNull())
                usageError(opt + "：没有当前测点，请先用 --select 选择要删除的测点");
            p.deletePoint();
        };
    }

    if (opt == "--point-distance") {
        IndexedValue iv = parseIndexed(args.value(opt), opt);
        int mm = int(parseInteger(iv.value, opt, kInt16Min, kInt16Max));
        return [iv, mm, opt](CProfile& p) {
            requirePoint(p, iv.index, opt);
            p.setPointDistance(iv.index, mm);
        };
    }
    if (opt == "--sound-time" || opt == "--amplitude") {
        IndexedValue iv = parseIndexed(args.value(opt), opt);
        float v = parseFloat(iv.value, opt);
        bool time = opt == "--sound-time";
        return [iv, v, time, opt](CProfile& p) {
            requirePoint(p, iv.index, opt);
            if (time)
                p.setPointSoundTime(iv.index, v);
            else
                p.setPointAmplitude(iv.index, v);
        };
    }
    return std::nullopt;
}

} // namespace

int runEdit(Args& args) {
    std::optional<std::string> path;
    std::optional<std::string> out;
    bool asJson = false;
    std::vector<Edit> edits;
    while (!args.done()) {
        if (!args.nextIsOption()) {
            if (path)
                usageError("只能给出一个输入文件");
            path = args.operand("输入文件");
            continue;
        }
        std::string opt = args.take();
        if (opt == "-o" || opt == "--output") {
            if (out)
                usageError("只能给出一个 -o");
            out = args.value(opt);
        } else if (opt == "--json") {
            asJson = true;
        } else if (std::optional<Edit> edit = parseEdit(opt, args)) {
            edits.push_back(std::move(*edit));
        } else {
            usageError("未知的选项 " + opt);
        }
    }
    if (!path)
        usageError("缺少输入文件");
    if (!out)
        usageError("缺少 -o OUT");

    // The output is locked from before the load to after the save: edits of the same file
    // run side by side queue here, and each one lands on the result of the one before.
    const FileLock lock(*out);
    if (!lock.ok())
        fileError(lock.result().message);
    LoadedFile file = loadFile(*path);
    CProfile& profile = file.profile();
    for (const Edit& edit : edits)
        edit(profile);
    saveFile(profile, *out);

    if (asJson) {
        file.path = *out;
        JsonWriter json(stdout);
        json.beginObject();
        writeInfoMembers(json, file);
        json.endObject();
        if (!json.finish())
            fileError("无法写出结果");
    }
    return kExitOk;
}

} // namespace vardex::cli
