// vardex-cli edit FILE -o OUT [--json] EDITS...: the corrections an engineer makes in the
// window, from the command line. The edits run in command-line order through the
// profile's setters (each recomputes as it does in the window), then the profile is saved
// to OUT. Every argument is checked before the file is touched: a number outside its
// physical range, a text that does not fit its field, or an edit the window would not
// offer (a point that is not there, an insertion away from the first and last point)
// stops the command with a usage error and nothing is written.
//
// Unlike the window, an insertion or deletion here is followed by a recompute, so that
// the statistics `--json` reports are those a reload of OUT shows.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CProfile.h"
#include "Command.h"
#include "FileLock.h"
#include "InfoMembers.h"
#include "TextFormat.h"
#include "ValueRanges.h"

namespace vardex::cli {

namespace {

using Edit = std::function<void(CProfile&)>;

void requirePoint(const CProfile& p, int index, const std::string& option) {
    if (index >= p.pointCount())
        usageError(strprintf("%s：测点 %d 不存在（测点号从 1 起，共 %d 个测点）", option.c_str(),
                             index + 1, p.pointCount()));
}

// The edit an option names, with its arguments already parsed; null when the option is
// not an edit.
std::optional<Edit> parseEdit(const std::string& opt, Args& args) {
    auto ranged = [&](void (CProfile::*set)(float), const ValueRange& range) -> Edit {
        float v = parseInRange(args.value(), opt, range);
        return [set, v](CProfile& p) { (p.*set)(v); };
    };
    auto text = [&](void (CProfile::*set)(const std::string&), const char* field,
                    std::size_t bytes) -> Edit {
        std::string v = checkFieldText(args.value(), opt, field, bytes);
        return [set, v](CProfile& p) { (p.*set)(v); };
    };

    if (opt == "--distance") {
        int mm = parseIntegerInRange(args.value(), opt, ranges::distance);
        return [mm](CProfile& p) { p.setDistance(mm); };
    }
    if (opt == "--judge-mode") {
        int mode = int(parseInteger(args.value(), opt, 0, 1));
        return [mode](CProfile& p) { p.setJudgeMode(mode); };
    }
    if (opt == "--time-correction")
        return ranged(&CProfile::setTimeCorrection, ranges::timeCorrection);
    if (opt == "--velocity-obvious")
        return ranged(&CProfile::setVelocityObviousAbnormal, ranges::velocityLimit);
    if (opt == "--amplitude-obvious")
        return ranged(&CProfile::setAmplitudeObviousAbnormal, ranges::amplitudeLimit);
    if (opt == "--velocity-critical")
        return ranged(&CProfile::setVelocityCritical, ranges::velocityLimit);
    if (opt == "--amplitude-critical")
        return ranged(&CProfile::setAmplitudeCritical, ranges::amplitudeLimit);
    if (opt == "--velocity-adjacent")
        return ranged(&CProfile::setVelocityAdjacent, ranges::velocityLimit);
    if (opt == "--amplitude-adjacent")
        return ranged(&CProfile::setAmplitudeAdjacent, ranges::amplitudeLimit);
    if (opt == "--project")
        return text(&CProfile::setProjectName, "工程名称", sizeof ProfileHeader::projectName);
    if (opt == "--member")
        return text(&CProfile::setMemberName, "试块名称", sizeof ProfileHeader::memberName);
    if (opt == "--test-date")
        return text(&CProfile::setTestDate, "检测日期", sizeof ProfileHeader::testDate);

    if (opt == "--select") {
        int i = parsePointNumber(args.value(), opt);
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
            p.recompute();
        };
    }
    if (opt == "--delete") {
        return [opt](CProfile& p) {
            if (!p.currentPointOrNull())
                usageError(opt + "：没有当前测点，请先用 --select 选择要删除的测点");
            p.deletePoint();
            p.recompute();
        };
    }

    if (opt == "--point-distance") {
        PointValue pv = parsePointValue(args.value(), opt);
        int mm = parseIntegerInRange(pv.value, opt, ranges::distance);
        return [pv, mm, opt](CProfile& p) {
            requirePoint(p, pv.index, opt);
            p.setPointDistance(pv.index, mm);
        };
    }
    if (opt == "--sound-time" || opt == "--amplitude") {
        PointValue pv = parsePointValue(args.value(), opt);
        bool time = opt == "--sound-time";
        float v = parseInRange(pv.value, opt, time ? ranges::soundTime : ranges::amplitude);
        return [pv, v, time, opt](CProfile& p) {
            requirePoint(p, pv.index, opt);
            if (time) // typed by hand: the point's origin becomes a hand pick
                p.setPointSoundTimeByHand(pv.index, v);
            else
                p.setPointAmplitude(pv.index, v);
        };
    }
    return std::nullopt;
}

int runEdit(Args& args) {
    std::optional<std::string> path;
    std::optional<std::string> out;
    bool asJson = false;
    std::vector<Edit> edits;
    while (!args.done()) {
        if (args.takeFileOperand(path))
            continue;
        std::string opt = args.take();
        if (opt == "--output") {
            args.outputValue(out);
        } else if (opt == "--json") {
            asJson = true;
        } else if (std::optional<Edit> edit = parseEdit(opt, args)) {
            edits.push_back(std::move(*edit));
        }
    }
    if (!path)
        usageError("缺少输入文件");
    if (!out)
        usageError("缺少 -o OUT");
    if (asJson && writesToStandardOutput(*out))
        usageError("--json 和写到标准输出的 -o 不能同时用");

    // The output is locked from before the load to after the save: edits of the same file
    // run side by side queue here, and each one lands on the result of the one before.
    const FileLock lock(*out);
    if (!lock.ok())
        fileError(lock.result().message);
    LoadedFile file = loadFile(*path);
    CProfile& profile = file.profile();
    for (const Edit& edit : edits)
        edit(profile);
    saveFile(file, *out);

    if (asJson) {
        file.path = *out;
        JsonWriter json(stdout);
        json.beginObject();
        writeInfoMembers(json, file);
        json.endObject();
        if (!json.finish())
            stdoutError();
    }
    return kExitOk;
}

// "试块名称，最多 19 字节（GBK 编码）": the room of a text field without its NUL.
std::string textHelp(const char* field, std::size_t bytes) {
    return strprintf("%s，最多 %zu 字节（GBK 编码）", field, bytes - 1);
}

} // namespace

const Command& editCommand() {
    static const Command command{
        "edit",
        "FILE -o OUT [--json] EDITS...",
        "按命令行顺序修改参数和测点，然后保存到 OUT",
        {
            {"--output", "OUT", "保存到 OUT（可以就是 FILE；先写临时文件，完整后才替换）；必需",
             "-o"},
            {"--json", nullptr,
             "修改后以 JSON 输出 OUT 的 info，与 info OUT --json 相同（插入、删除后也重新计算）"},
            {"--distance", "MM",
             "测距，" + rangeText(ranges::distance) + "（所有测点的测距一起改）"},
            {"--time-correction", "US", "声时修正，" + rangeText(ranges::timeCorrection)},
            {"--judge-mode", "N", "判定方式：0 内定，1 引入"},
            {"--velocity-obvious", "V", "声速明显异常值，" + rangeText(ranges::velocityLimit)},
            {"--amplitude-obvious", "V", "幅值明显异常值，" + rangeText(ranges::amplitudeLimit)},
            {"--velocity-critical", "V",
             "声速临界值，" + rangeText(ranges::velocityLimit) +
                 "（引入时存入分析文件 OUT.vardex）"},
            {"--amplitude-critical", "V",
             "幅度临界值，" + rangeText(ranges::amplitudeLimit) + "（引入时存入分析文件）"},
            {"--velocity-adjacent", "V",
             "声速邻点判定值，" + rangeText(ranges::velocityLimit) + "（引入时存入分析文件）"},
            {"--amplitude-adjacent", "V",
             "幅度邻点判定值，" + rangeText(ranges::amplitudeLimit) + "（引入时存入分析文件）"},
            {"--project", "TEXT",
             textHelp("工程名称", sizeof ProfileHeader::projectName) + "，一个汉字占 2 字节"},
            {"--member", "TEXT", textHelp("试块名称", sizeof ProfileHeader::memberName)},
            {"--test-date", "TEXT",
             textHelp("检测日期", sizeof ProfileHeader::testDate) + "，如 2024年01月02日"},
            {"--select", "N", "选中测点 N（从 1 起），供 --insert、--delete 使用"},
            {"--insert", nullptr, "在选中的首测点前或末测点后插入它的副本"},
            {"--delete", nullptr, "删除选中的测点"},
            {"--point-distance", "N=MM", "测点 N 的测距，" + rangeText(ranges::distance)},
            {"--sound-time", "N=US",
             "测点 N 的声时，" + rangeText(ranges::soundTime) + "（0 表示没有首波）"},
            {"--amplitude", "N=DB", "测点 N 的幅值，" + rangeText(ranges::amplitude)},
        },
        {"修改项按命令行的顺序执行，每项都经过与窗口相同的设置函数（会重新计算统计结果）。",
         "测点号 N 从 1 起，与测点表的测点数一致。插入只能在首测点或末测点处，删除需先选中测点。",
         "有任何一项不合法时什么也不写。",
         "FILE 旁的分析文件 FILE.vardex（判读标记、引入的临界值）随之读入，与 OUT 一起写到 "
         "OUT.vardex；--sound-time 记为手动判读。"},
        {"vardex-cli edit examples/demo-pile.CS -o out/fixed.CS --sound-time 98=96.8 --json",
         "vardex-cli edit examples/demo-pile.CS -o out/longer.CS --select 300 --insert "
         "--project \"滨江大桥\""},
        runEdit,
    };
    return command;
}

} // namespace vardex::cli
