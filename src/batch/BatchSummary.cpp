/*
 * Turns analysed piles and refused files into the text of a batch summary, as JSON and as CSV. The
 * JSON is built in pieces that must be joined in order: the head opens the "piles" array, each
 * pile's object is appended, and the tail closes the array and adds the refused files. The CSV is
 * built in one call, which takes its descriptive cells from pileRowTexts and puts each cell
 * through csvField. Nothing is kept between calls; results go into returned strings or the string
 * passed in.
 */
#include "BatchSummary.h"

#include <cmath>

#include "JsonWriter.h"
#include "PileJson.h"
#include "PileTexts.h"
#include "TextFormat.h"

namespace vardex {

namespace {

std::string depthText(double depth) {
    return formatFixed(depth, 2);
}

// Null when the index is negative or past the end of reasons, so callers must test it. The pointer
// leads into r and is good only while r.reasons stays unchanged.
const PileZone* decidingZone(const PileResult& r) {
    if (r.decidingZone < 0 || std::size_t(r.decidingZone) >= r.reasons.size())
        return nullptr;
    return &r.reasons[std::size_t(r.decidingZone)];
}

// RFC 4180 quoting, and an apostrophe before a text a spreadsheet would run as a formula.
std::string csvField(const std::string& text) {
    std::string t = text;
    // The apostrophe goes in before the quoting test, so it ends up inside the quotes: =1,"a"
    // becomes "'=1,""a""".
    if (!t.empty() &&
        (t[0] == '=' || t[0] == '+' || t[0] == '-' || t[0] == '@' || t[0] == '\t' || t[0] == '\r'))
        t.insert(t.begin(), '\'');
    if (t.find_first_of(",\"\r\n") == std::string::npos)
        return t;
    std::string q = "\"";
    for (char c : t) {
        if (c == '"')
            q += '"';
        q += c;
    }
    q += '"';
    return q;
}

void csvRow(std::string& out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i)
            out += ',';
        out += csvField(fields[i]);
    }
    out += "\r\n";
}

} // namespace

// Adds up the stored counts, not the lines themselves, so it still works once the lines have been
// dropped.
int pileLineCount(const PileResult& result) {
    int lines = 0;
    for (const PileProfileResult& p : result.profiles)
        lines += p.lineCount;
    return lines;
}

PileRowTexts pileRowTexts(const BatchPileEntry& entry) {
    const PileResult& r = entry.result;
    PileRowTexts t;
    t.suggestedClass = classLabel(r.suggestedClass);
    // There is no default case: a source not listed here would leave the text empty.
    switch (r.velocityCriticalSource) {
    case VelocityCriticalSource::PileMean:
        t.velocitySource = "各剖面 v0 的平均值";
        break;
    case VelocityCriticalSource::Hand:
        t.velocitySource = "人工输入";
        break;
    case VelocityCriticalSource::PerProfile:
        t.velocitySource = "各剖面取本剖面的 v0";
        break;
    }
    for (const PileProfileResult& p : r.profiles)
        t.profiles += (t.profiles.empty() ? "" : " ") + p.name;
    // The rule that gave the class and what the zone that met it is; its depths have
    // columns of their own.
    if (const PileZone* z = decidingZone(r))
        t.basis = std::string(ruleLabel(z->rule)) + "（" + zoneProfilesText(r, *z) + "，" +
                  zoneParametersText(*z) + "，" + severityLabel(z->severity) + "，" +
                  zoneContinuityText(*z) + "，横向 " + shareText(z->share) + "）";
    else
        t.basis = verdictBasisText(r);
    if (!entry.picked.empty()) {
        int picked = 0, unreliable = 0, noSignal = 0, byHand = 0, unwritten = 0;
        for (const BatchPileEntry::Picked& p : entry.picked) {
            picked += p.picked;
            unreliable += p.unreliable;
            noSignal += p.noSignal;
            byHand += p.keptByHand;
            unwritten += p.file.empty();
        }
        // The first number is the sum of three separate counts: 90 picked, 8 unreliable and 2
        // without signal read as 判读 100，需复核 8，无信号 2. Points kept by hand are outside that sum and
        // are named only when there are some.
        t.picks = strprintf("判读 %d，需复核 %d，无信号 %d", picked + unreliable + noSignal,
                            unreliable, noSignal);
        if (byHand)
            t.picks += strprintf("，手动保留 %d", byHand);
        if (unwritten)
            t.picks += strprintf("，%d 个文件未写出", unwritten);
    }
    for (const PileWarning& w : r.warnings)
        t.warnings += (t.warnings.empty() ? "" : "；") + w.text;
    // Continues the same string, so the separator also falls between the analysis's last warning
    // and the first file warning.
    for (const std::string& w : entry.warnings)
        t.warnings += (t.warnings.empty() ? "" : "；") + w;
    return t;
}

void appendSummaryPileJson(std::string& text, const BatchPileEntry& entry) {
    JsonWriter json(
        [&text](std::string_view piece) {
            text.append(piece);
            return true;
        },
        2);
    json.beginObject();
    json.field("folder", entry.folder);
    json.key("files").beginArray();
    for (const std::string& f : entry.files)
        json.string(f);
    json.endArray();
    // Writes into the object already open, so the analysis members sit beside "folder" and "files"
    // instead of in an object of their own.
    writePileMembers(json, entry.result, entry.warnings);
    if (!entry.report.empty())
        json.field("report", entry.report);
    if (!entry.picked.empty()) {
        json.key("picked").beginArray();
        for (const BatchPileEntry::Picked& p : entry.picked) {
            json.beginObject(true);
            json.field("file", p.file);
            // The bare count, unlike the 判读 number in the CSV, which also includes unreliable and
            // noSignal.
            json.field("picked", p.picked);
            json.field("unreliable", p.unreliable);
            json.field("noSignal", p.noSignal);
            json.field("keptByHand", p.keptByHand);
            json.endObject();
        }
        json.endArray();
    }
    json.endObject();
    // Must come last, so that text holds the whole object when the caller appends the next piece.
    json.flush();
}

std::string summaryJsonHead() {
    return "{\n  \"piles\": [";
}

// pileCount only chooses the layout of the closing bracket: with 0 piles the head and tail join as
// "piles": []. Neither writes the commas between piles.
std::string summaryJsonTail(std::size_t pileCount, const std::vector<BatchRefused>& refused) {
    std::string text = pileCount ? "\n  ]," : "],";
    text += "\n  \"refused\": [";
    for (std::size_t i = 0; i < refused.size(); ++i) {
        text += i ? ",\n    " : "\n    ";
        text += "{\"file\": " + JsonWriter::quoted(refused[i].file) +
                ", \"reason\": " + JsonWriter::quoted(refused[i].reason) + "}";
    }
    text += refused.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return text;
}

std::string summaryCsv(const std::vector<BatchPileEntry>& piles,
                       const std::vector<BatchRefused>& refused) {
    std::string out = "\xEF\xBB\xBF";
    // These 14 headings pair with the row below by position alone; csvRow checks no count, so a
    // column must be added or moved in both lists.
    csvRow(out, {"文件夹", "桩号", "剖面数", "测线数", "建议类别", "声速临界值(km/s)",
                 "声速临界值取法", "最不利区起始深度(m)", "最不利区终止深度(m)", "判定依据", "剖面",
                 "警告", "报告", "自动判读"});
    for (const BatchPileEntry& e : piles) {
        const PileResult& r = e.result;
        const PileRowTexts t = pileRowTexts(e);
        const PileZone* z = decidingZone(r);
        // Without a pile-wide critical velocity or a deciding zone the cells stay blank but keep
        // their place, so a missing value cannot be read as 0.
        csvRow(out,
               {e.folder, r.pile, std::to_string(r.profiles.size()),
                std::to_string(pileLineCount(r)), t.suggestedClass,
                r.pileVelocityCritical ? formatFixed(*r.pileVelocityCritical, 3) : "",
                t.velocitySource, z ? depthText(z->depthFrom) : "", z ? depthText(z->depthTo) : "",
                t.basis, t.profiles, t.warnings, e.report, t.picks});
    }
    if (!refused.empty()) {
        out += "\r\n";
        csvRow(out, {"未分析的文件", "原因"});
        for (const BatchRefused& f : refused)
            csvRow(out, {f.file, f.reason});
    }
    return out;
}

} // namespace vardex
