// vardex-cli info FILE [--json]: the header, the fifteen statistics and the number of
// abnormal points of one raw data file, as the parameter panel shows them (text) or by the
// data model's names (JSON).

#include <cstdio>
#include <optional>
#include <string>

#include "AnalysisFile.h"
#include "Command.h"
#include "GbkText.h"
#include "InfoMembers.h"
#include "TextFormat.h"
#include "TextTable.h"

namespace vardex::cli {

namespace {

// Taking the field as an array reference makes N its declared size, so fieldBytes gets the true
// width of each header field. A plain char pointer does not match this template, which keeps a
// wrong length from being passed by hand.
template <std::size_t N> std::string text(const char (&field)[N]) {
    return gbkToUtf8(fieldBytes(field, N));
}

// Writes a byte array under its name as a list of integers. The loop runs over the declared size,
// so zero bytes and trailing bytes are kept: a field of four bytes always gives four numbers.
template <std::size_t N>
void bytesField(JsonWriter& json, const char* name, const std::uint8_t (&field)[N]) {
    json.key(name).beginArray(true);
    for (std::uint8_t b : field)
        json.integer(b);
    json.endArray();
}

// Copies the header record member by member, in the order of the calls below. The text fields go
// through text() for UTF-8, and members wrapped in int() reach the writer as int whatever their
// width in the record.
void writeHeader(JsonWriter& json, const CProfile& p) {
    const ProfileHeader& h = p.header();
    json.key("header").beginObject();
    json.field("fileTag", text(h.fileTag));
    json.field("headerText1", text(h.headerText1));
    json.field("testDate", text(h.testDate));
    json.field("projectName", text(h.projectName));
    json.field("memberName", text(h.memberName));
    json.field("distance", int(h.distance));
    json.field("startPosition", h.startPosition);
    json.field("pointSpacing", h.pointSpacing);
    json.field("columnCount", int(h.columnCount));
    bytesField(json, "reserved1", h.reserved1);
    json.field("samplingChannel", int(h.samplingChannel));
    json.field("samplingPeriodCode", int(h.samplingPeriodCode));
    json.field("transmitVoltage", int(h.transmitVoltage));
    json.field("timeCorrection", h.timeCorrection);
    json.field("reserved3", int(h.reserved3));
    json.field("pointCount", int(h.pointCount));
    bytesField(json, "reserved4", h.reserved4);
    json.field("reserved5", int(h.reserved5));
    json.field("judgeMode", int(h.judgeMode));
    json.field("velocityExclusionLimit", h.velocityExclusionLimit);
    json.field("amplitudeExclusionLimit", h.amplitudeExclusionLimit);
    json.field("velocityObviousAbnormal", h.velocityObviousAbnormal);
    json.field("amplitudeObviousAbnormal", h.amplitudeObviousAbnormal);
    bytesField(json, "reserved6", h.reserved6);
    json.field("reserved7", int(h.reserved7));
    json.field("reserved8", int(h.reserved8));
    bytesField(json, "reserved9", h.reserved9);
    bytesField(json, "reserved10", h.reserved10);
    // The one member here that comes from the profile and not from the header record;
    // samplingPeriodCode above is the stored code.
    json.field("samplingPeriod", p.samplingPeriod());
    json.endObject();
}

// The keys come out in the order of these calls. The frequency group starts with its critical
// value, while the velocity and amplitude groups put theirs after the Cv, so a reader should go by
// name and not by position.
void writeStats(JsonWriter& json, const ProfileStats& s) {
    json.key("stats").beginObject();
    json.field("velocityMean", s.velocityMean);
    json.field("velocityStdDev", s.velocityStdDev);
    json.field("velocityCv", s.velocityCv);
    json.field("velocityCritical", s.velocityCritical);
    json.field("velocityAdjacent", s.velocityAdjacent);
    json.field("amplitudeMean", s.amplitudeMean);
    json.field("amplitudeStdDev", s.amplitudeStdDev);
    json.field("amplitudeCv", s.amplitudeCv);
    json.field("amplitudeCritical", s.amplitudeCritical);
    json.field("amplitudeAdjacent", s.amplitudeAdjacent);
    json.field("frequencyCritical", s.frequencyCritical);
    json.field("frequencyMean", s.frequencyMean);
    json.field("frequencyStdDev", s.frequencyStdDev);
    json.field("frequencyCv", s.frequencyCv);
    json.field("frequencyAdjacent", s.frequencyAdjacent);
    json.endObject();
}

// The text form: the panel's labels and display formats.
std::string infoText(const LoadedFile& file) {
    const CProfile& p = file.profile();
    const ProfileHeader& h = p.header();
    const ProfileStats& s = p.stats();
    std::string out;
    // Appends to out by reference, so the calls must stand in output order. The label width of 16
    // is shared with the count line after the table and with the line that registerPileInfo adds.
    auto line = [&](const char* label, const std::string& value) {
        out += padRight(label, 16) + value + "\n";
    };
    line("文件", file.path);
    line("工程名称", p.projectName());
    line("试块名称", p.memberName());
    line("检测日期", p.testDate());
    line("测距", strprintf("%d", p.distance()) + " mm");
    line("起始位置", formatFixed(p.startPosition(), 2) + " m");
    line("测点间距", formatFixed(p.pointSpacing(), 2) + " m");
    // A single column has no grid to describe; otherwise columns and rows are given, so 5 columns
    // of 8 rows read as 5 列 × 8 行.
    line("测试方式", p.isSingleColumn()
                         ? std::string("单列测试")
                         : strprintf("网格测试（%d 列 × %d 行）", p.columnCount(), p.rowCount()));
    line("测点数", strprintf("共%d个测点", p.pointCount()));
    line("采样通道", strprintf("%d", int(h.samplingChannel)));
    line("采样周期", formatFixed(p.samplingPeriod(), 2) + "us");
    line("发射电压", strprintf("%dV", p.transmitVoltage()));
    line("声时修正", formatFixed(p.timeCorrection(), 2));
    // Mode 0 is 内定 and any other value counts as 引入. writeAnalysis makes the same test for
    // importedLimits, so the two must change together.
    line("判定方式", p.judgeMode() == 0 ? "内定" : "引入");
    line("声速明显异常值", formatFixed(p.velocityObviousAbnormal(), 3));
    line("幅值明显异常值", formatFixed(p.amplitudeObviousAbnormal(), 3));

    out += "\n";
    TextTable table({"统计参数", "平均值", "标准差", "离差值", "临界值", "邻点判定值"});
    // The parameters follow the column headings of the table. Five floats in a row give the
    // compiler nothing to tell apart, so a swapped argument would show up only as a value in the
    // wrong column.
    auto row = [&](const char* name, float mean, float sd, float cv, float critical,
                   float adjacent) {
        table.addRow({name, formatFixed(mean, 2), formatFixed(sd, 2), formatFixed(cv, 2),
                      formatFixed(critical, 2), formatFixed(adjacent, 2)});
    };
    row("声速", s.velocityMean, s.velocityStdDev, s.velocityCv, s.velocityCritical,
        s.velocityAdjacent);
    row("幅度", s.amplitudeMean, s.amplitudeStdDev, s.amplitudeCv, s.amplitudeCritical,
        s.amplitudeAdjacent);
    row("频率", s.frequencyMean, s.frequencyStdDev, s.frequencyCv, s.frequencyCritical,
        s.frequencyAdjacent);
    out += table.render();
    out += "\n";
    line("异常测点数", strprintf("%d", p.abnormalPointCount()));
    // Registered extras add their lines last, in order of registration. An extra without a text
    // function is skipped, as it may have something to add to the JSON only.
    for (const InfoExtra& extra : infoExtras())
        if (extra.text)
            extra.text(out, file);
    return out;
}

// These words are part of the JSON form and are listed in the help of infoCommand, so a new status
// needs a case here and an entry there. The "?" is reached only by a value that has no case.
const char* analysisStatusName(AnalysisStatus status) {
    switch (status) {
    case AnalysisStatus::Missing:
        return "missing";
    case AnalysisStatus::Loaded:
        return "loaded";
    case AnalysisStatus::Damaged:
        return "damaged";
    case AnalysisStatus::Foreign:
        return "foreign";
    case AnalysisStatus::Stale:
        return "stale";
    case AnalysisStatus::Unreadable:
        return "unreadable";
    }
    return "?";
}

// The analysis file beside the raw file: how it was found, the 引入 values the profile
// judges by, and where its points' sound times came from.
void writeAnalysis(JsonWriter& json, const LoadedFile& file) {
    const CProfile& p = file.profile();
    const AnalysisLoad& load = file.analysis();
    json.key("analysis").beginObject();
    // The path is worked out from the raw file's path and written for each status, so with
    // "missing" it still tells where the analysis file was expected.
    json.field("file", analysisPathFor(file.path));
    json.field("status", analysisStatusName(load.status));
    // The key is already out, so exactly one value must follow. An empty warning becomes null, and
    // the member is present either way.
    json.key("warning");
    if (load.warning.empty())
        json.null();
    else
        json.string(oneLine(load.warning));
    json.key("importedLimits");
    // In mode 0 no limits were imported and the member is null. Otherwise these are the same four
    // values that writeStats puts under "stats", repeated here to show that they were brought in.
    if (p.judgeMode() == 0) {
        json.null();
    } else {
        const ProfileStats& s = p.stats();
        json.beginObject();
        json.field("velocityCritical", s.velocityCritical);
        json.field("amplitudeCritical", s.amplitudeCritical);
        json.field("velocityAdjacent", s.velocityAdjacent);
        json.field("amplitudeAdjacent", s.amplitudeAdjacent);
        json.endObject();
    }
    // The enum values serve as indexes, so the origins must stay within 0 to 2 and the statuses
    // within 0 to 3. An enumerator added to either needs a larger array here.
    int origins[3] = {}, statuses[4] = {};
    for (const MeasPoint& m : p.points()) {
        ++origins[int(m.arrivalOrigin)];
        ++statuses[int(m.pickStatus)];
    }
    json.key("origins").beginObject(true);
    for (ArrivalOrigin o :
         {ArrivalOrigin::Instrument, ArrivalOrigin::Hand, ArrivalOrigin::Automatic})
        json.field(arrivalOriginName(o), origins[int(o)]);
    json.endObject();
    json.key("pickStatuses").beginObject(true);
    // Four slots are counted but three are written. A point with the remaining status is left out:
    // if 90 of 100 points have it, the listed counts add up to 10.
    for (PickStatus st : {PickStatus::Picked, PickStatus::Unreliable, PickStatus::NoSignal})
        json.field(pickStatusName(st), statuses[int(st)]);
    json.endObject();
    json.endObject();
}

} // namespace

// Writes members only: the caller must have opened an object and must close it, as runInfo does.
// This lets the same members be put into an object that holds others.
void writeInfoMembers(JsonWriter& json, const LoadedFile& file) {
    const CProfile& p = file.profile();
    json.field("file", file.path);
    writeHeader(json, p);
    writeStats(json, p.stats());
    json.field("abnormalPointCount", p.abnormalPointCount());
    json.key("warnings").beginArray();
    for (const std::string& w : file.warnings)
        json.string(w);
    json.endArray();
    writeAnalysis(json, file);
    // Each extra writes its own key and value into the object still open, so its key must differ
    // from those above.
    for (const InfoExtra& extra : infoExtras())
        if (extra.json)
            extra.json(json, file);
}

// The list is created at the first call, so registration does not depend on the order in which
// static objects are built. Callers get the list itself and add to it, as registerPileInfo does.
// Registration must be over before a report loops over the list, since growing the vector would
// invalidate that loop.
std::vector<InfoExtra>& infoExtras() {
    static std::vector<InfoExtra> extras;
    return extras;
}

namespace {

int runInfo(Args& args) {
    std::optional<std::string> path;
    bool asJson = false;
    while (!args.done()) {
        if (args.takeFileOperand(path))
            continue;
        if (args.take() == "--json")
            asJson = true;
    }
    // Checked after the loop because the file may stand before or after --json. The code below
    // dereferences path, so it relies on usageError not returning.
    if (!path)
        usageError("缺少文件");

    LoadedFile file = loadFile(*path);
    if (asJson) {
        JsonWriter json(stdout);
        json.beginObject();
        writeInfoMembers(json, file);
        json.endObject();
        if (!json.finish())
            stdoutError();
        return kExitOk;
    }
    // The whole text is built before the first byte is written. The flush belongs to the check:
    // stdout is buffered, so a full disk may be noticed only then, after fwrite has reported every
    // byte as taken.
    std::string out = infoText(file);
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
        stdoutError();
    return kExitOk;
}

} // namespace

// Built once and returned by reference, so it stays valid until the program ends. The member and
// status names in the help are typed by hand and must follow the writers above.
const Command& infoCommand() {
    static const Command command{
        "info",
        "FILE [--json]",
        "文件头、统计结果和异常测点数",
        {{"--json", nullptr,
          "以 JSON 输出（数据模型的字段名，单精度数值原样）；默认是参数面板的文本"}},
        {"JSON 的成员: "
         "file、header、stats、abnormalPointCount、warnings、analysis、reportPageCount、pile。",
         "analysis: 分析文件 FILE.vardex 的状态（missing、loaded、damaged、foreign、stale、"
         "unreadable）与警告、引入的临界值和邻点判定值、各来源（instrument、hand、automatic）"
         "和各判读结果（picked、unreliable、noSignal）的测点数。",
         "pile: 按单剖面的桩判定，同 pile --json。"},
        {"vardex-cli info examples/demo-pile.CS", "vardex-cli info examples/demo-grid.CS --json"},
        runInfo,
    };
    return command;
}

} // namespace vardex::cli
