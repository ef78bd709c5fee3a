// vardex-cli pick FILE -o OUT [--points A-B] [--include-manual] [--json]: the window's
// 自动判读首波 from the command line. The first arrivals of the points are picked and stored
// as the window stores them (the same document call: sound time from the picked sample,
// the point's origin and verdict in the analysis file), then the test is saved to OUT with
// OUT.vardex beside it, under OUT's lock, as `edit` saves.

#include <cstdio>
#include <optional>
#include <string>

#include "AnalysisFile.h"
#include "Command.h"
#include "FileLock.h"
#include "InfoMembers.h"
#include "TextFormat.h"

namespace vardex::cli {

namespace {

// "A-B" or "A": points counted from 1; both ends included.
std::pair<int, int> parsePointRange(const std::string& text, const std::string& option) {
    // The search starts at the second character, so a leading minus is not taken for the
    // separator: "-5" goes whole to parsePointNumber. "12-40" splits at position 2 into "12" and
    // "40".
    const std::size_t dash = text.find('-', 1);
    if (dash == std::string::npos) {
        const int i = parsePointNumber(text, option);
        return {i, i};
    }
    const int a = parsePointNumber(text.substr(0, dash), option);
    const int b = parsePointNumber(text.substr(dash + 1), option);
    // Equal ends are allowed, so "7-7" means the same as "7". The numbers are already counted from
    // 0 here, which is why the message quotes the text as typed.
    if (b < a)
        usageError(option + "：范围的终点不能小于起点（" + text + "）");
    return {a, b};
}

int runPick(Args& args) {
    std::optional<std::string> path, out;
    std::optional<std::pair<int, int>> range;
    bool asJson = false, includeManual = false;
    while (!args.done()) {
        if (args.takeFileOperand(path))
            continue;
        const std::string opt = args.take();
        if (opt == "--output") {
            // Only the long name is compared, so the -o of the option table has to arrive from
            // take() as --output.
            args.outputValue(out);
        } else if (opt == "--points") {
            // Only the form of the range can be checked at this point; whether the points exist is
            // known once the file is loaded.
            range = parsePointRange(args.value(), opt);
        } else if (opt == "--include-manual") {
            includeManual = true;
        } else if (opt == "--json") {
            asJson = true;
        }
    }
    if (!path)
        usageError("缺少输入文件");
    if (!out)
        usageError("缺少 -o OUT");
    // The picked test on standard output: the status line goes to stderr, JSON nowhere.
    const bool outIsStdout = writesToStandardOutput(*out);
    // Both would go to the same stream, and the JSON would be mixed into the saved data.
    if (outIsStdout && asJson)
        usageError("--json 和写到标准输出的 -o 不能同时用");

    // Taken before the file is read, because OUT may be FILE itself: reading, picking and saving
    // then happen under one lock. It is held until the function returns.
    const FileLock lock(*out);
    if (!lock.ok())
        fileError(lock.result().message);
    LoadedFile file = loadFile(*path);
    CProfile& profile = file.profile();
    CVardexDoc::AutoPickRequest request;
    request.includeHandPicked = includeManual;
    // Without --points the request's list stays empty, which stands for all points.
    if (range) {
        // The ends count from 0, so with 100 points "1-101" gives an end of 100 and is refused as
        // point 101. Testing the end is enough, as the start is never greater. Nothing has been
        // saved yet.
        if (range->second >= profile.pointCount())
            usageError(strprintf("--points：测点 %d 不存在（测点号从 1 起，共 %d 个测点）",
                                 range->second + 1, profile.pointCount()));
        for (int i = range->first; i <= range->second; ++i)
            request.points.push_back(i);
    }
    // Changes the loaded document in memory, so the save must come after it. The profile reference
    // taken above then shows the new sound times.
    const CVardexDoc::AutoPickOutcome outcome = file.doc->autoPick(request);
    // Saved before anything is reported, so the report does not announce picks that were not
    // stored. If printing it fails later, OUT has already been written.
    saveFile(file, *out);

    const PickSummary& s = outcome.picks.summary;
    if (!asJson) {
        std::string line = strprintf("自动判读: %d 个测点, %d 个需复核, %d 个无信号\n", s.total(),
                                     s.unreliable, s.noSignal);
        if (outcome.skippedByHand > 0)
            line += strprintf("%d 个手动判读的测点未重新判读（--include-manual 可包括它们）\n",
                              outcome.skippedByHand);
        // Standard output holds the saved test here, so the line must not be added to it. A failed
        // write to stderr does not change the exit code.
        if (outIsStdout) {
            std::fputs(line.c_str(), stderr);
            return kExitOk;
        }
        if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() ||
            std::fflush(stdout) != 0)
            stdoutError();
        return kExitOk;
    }
    JsonWriter json(stdout);
    json.beginObject();
    json.field("file", *out);
    json.key("points").beginArray();
    // pick.point counts from 0 and indexes the profile's points; the output adds 1 to match
    // --points. The new sound time is read from the profile, while the earlier one survives only
    // in the pick.
    for (const PointPick& pick : outcome.picks.points) {
        const MeasPoint& m = profile.points()[std::size_t(pick.point)];
        json.beginObject(true);
        json.field("point", pick.point + 1);
        json.field("status", pickStatusName(pick.status));
        json.field("soundTime", m.soundTime);
        json.field("previousSoundTime", pick.previousSoundTime);
        json.key("sample");
        // Without a signal there is no sample to name, so null is written in place of a number
        // that could be taken for one.
        if (pick.status == PickStatus::NoSignal)
            json.null();
        else
            json.number(pick.sample);
        json.field("quality", pick.quality);
        json.endObject();
    }
    json.endArray();
    // Holds the three verdict counts only; the number of hand-picked points passed over appears in
    // the text form alone.
    json.key("summary").beginObject(true);
    json.field("picked", s.picked);
    json.field("unreliable", s.unreliable);
    json.field("noSignal", s.noSignal);
    json.endObject();
    json.endObject();
    if (!json.finish())
        stdoutError();
    return kExitOk;
}

} // namespace

// The option names here and the comparisons in runPick must agree, as must the JSON member names
// in the help and the keys it writes.
const Command& pickCommand() {
    static const Command command{
        "pick",
        "FILE -o OUT [--points A-B] [--include-manual] [--json]",
        "自动判读首波，结果保存到 OUT（判读标记存入 OUT.vardex）",
        {
            {"--output", "OUT", "保存到 OUT（可以就是 FILE；先写临时文件，完整后才替换）；必需",
             "-o"},
            {"--points", "A-B",
             "只判读测点 A 到 B（从 1 起，含两端；一个数只判读该测点）；默认全部"},
            {"--include-manual", nullptr, "也重新判读手动判读过的测点；默认保留它们的声时"},
            {"--json", nullptr,
             "以 JSON 输出每个判读的测点（point 从 1 起、status、soundTime、previousSoundTime、"
             "sample、quality）和 summary"},
        },
        {"与窗口的“自动判读首波”相同：声时由判读的采样点换算；picked 为可靠的判读，unreliable "
         "为已存入但需复核，noSignal 为没有找到首波（声时不变）。",
         "FILE 旁的分析文件 FILE.vardex 随之读入（手动判读的测点由它得知），与 OUT 一起写到 "
         "OUT.vardex。"},
        {"vardex-cli pick examples/demo-pile.CS -o out/picked.CS --json",
         "vardex-cli pick examples/demo-pile.CS -o out/picked.CS --points 1-50"},
        runPick,
    };
    return command;
}

} // namespace vardex::cli
