// vardex-cli pile FILE... [--json] [criteria]: the files as the profiles of one pile, in the
// order given, judged by the sonic-transmission criteria: the pile's integrity class, the
// zones that gave it and a row of statistics per profile (text), or the whole analysis with
// every line (JSON, PileJson.h). `info --json` gains the single-profile verdict under "pile".

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "Command.h"
#include "InfoMembers.h"
#include "LoadedFile.h"
#include "PileJson.h"
#include "PileOptions.h"
#include "PileTexts.h"
#include "TextFormat.h"
#include "TextTable.h"

namespace vardex::cli {

namespace {

std::string pileText(const PileResult& r, const std::vector<std::string>& fileWarnings) {
    std::string out;
    auto line = [&out](const char* label, const std::string& text) {
        out += padRight(label, 14) + text + "\n";
    };
    line("桩号", r.pile.empty() ? std::string("—") : r.pile);
    line("建议类别", classLabel(r.suggestedClass));
    if (r.classSetByHand)
        line("判定类别", std::string(classLabel(r.finalClass)) + "（人工判定）");
    line("判定依据", verdictBasisText(r));
    line("声速临界值", velocityCriticalText(r));

    out += "\n";
    TextTable profiles({"剖面", "测线", "首波", "平均声速", "标准差", "离差", "λ", "k", "k'", "v0",
                        "vc", "平均波幅", "波幅临界值"});
    for (const PileProfileResult& p : r.profiles)
        profiles.addRow({p.name, std::to_string(p.lineCount), std::to_string(p.arrivalCount),
                         pileValueText(p.velocityMean, 3), pileValueText(p.velocityStdDev, 3),
                         pileValueText(p.velocityCv, 3), pileValueText(p.lambda, 2),
                         std::to_string(p.excludedLow), std::to_string(p.excludedHigh),
                         pileValueText(p.velocityProfileCritical, 3),
                         pileValueText(p.velocityCritical, 3), pileValueText(p.amplitudeMean, 2),
                         pileValueText(p.amplitudeCritical, 2)});
    out += profiles.render();
    out += "声速 km/s，波幅 dB\n";
    for (const PileProfileResult& p : r.profiles)
        out += "  " + padRight(p.name, 6) + p.file + "\n";

    out += "\n";
    if (r.reasons.empty()) {
        out += "异常区：无\n";
    } else {
        TextTable zones({"异常区", "深度(m)", "剖面", "异常参数", "程度", "连续", "横向", "判定"},
                        8);
        for (std::size_t z = 0; z < r.reasons.size(); ++z) {
            const PileZone& zone = r.reasons[z];
            zones.addRow({std::to_string(z + 1) + (int(z) == r.decidingZone ? " *" : ""),
                          zoneDepthText(zone), zoneProfilesText(r, zone), zoneParametersText(zone),
                          severityLabel(zone.severity), zoneContinuityText(zone),
                          shareText(zone.share),
                          std::string(classLabel(zone.zoneClass)) + "：" + ruleLabel(zone.rule)});
        }
        out += zones.render();
        out += "* 决定类别的异常区\n";
    }

    out += "\n判据：\n";
    for (const std::string& s : pileSettingsLines(r.settings))
        out += "  " + s + "\n";
    if (!r.warnings.empty() || !fileWarnings.empty()) {
        out += "\n警告：\n";
        for (const PileWarning& w : r.warnings)
            out += "  " + w.text + "\n";
        for (const std::string& w : fileWarnings)
            out += "  " + w + "\n";
    }
    return out;
}

int runPile(Args& args) {
    std::vector<std::string> paths;
    bool asJson = false;
    PileCriteria criteria;
    while (!args.done()) {
        if (!args.nextIsOption()) {
            paths.push_back(args.operand("文件"));
            continue;
        }
        std::string opt = args.take();
        if (opt == "--json")
            asJson = true;
        else
            takePileSetting(opt, args, criteria);
    }
    if (paths.empty())
        usageError("缺少文件");
    settingsOrExit(criteria);

    // Loaded as the window loads a pile: the engineer's decisions come from the analysis
    // files (each line's severity by hand, the settings, v_c and the class), the options
    // are laid over the settings.
    const LoadedFile pile = loadPile(paths);
    const CVardexDoc& doc = *pile.doc;
    const PileResult result = analysePile(
        doc.pileInputs(), settingsOrExit(criteria, doc.pileSettings()), doc.pileDecisions());
    const std::vector<std::string>& fileWarnings = pile.warnings; // the reader names the file

    if (asJson) {
        JsonWriter json(stdout);
        writePileJson(json, result, fileWarnings);
        if (!json.finish())
            stdoutError();
        return kExitOk;
    }
    const std::string out = pileText(result, fileWarnings);
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
        stdoutError();
    return kExitOk;
}

} // namespace

const Command& pileCommand() {
    static const Command command = [] {
        std::vector<Option> options{
            {"--json", nullptr, "以 JSON 输出（每个剖面的统计量和每条测线）；默认是文本"}};
        for (Option& o : pileSettingOptions())
            options.push_back(std::move(o));
        return Command{
            "pile",
            "FILE... [--json] [--low-velocity V] [--core-velocity V] [--run-lines N] "
            "[--obvious-ratio R] [--severe-ratio R] [--obvious-db D] [--severe-db D]",
            "一根桩的各剖面（每个文件一个剖面，按给出的顺序）：桩身完整性类别、判定依据和各剖面的统"
            "计量",
            std::move(options),
            {"声波透射法：各剖面的声速临界值由逐次剔除得到（三个及以上剖面时取其平均值），",
             "波幅临界值为平均波幅减 6 dB；异常测线按程度分轻微、明显、严重，",
             "由连续性（相邻测线）和横向范围（同一深度异常的剖面占比）判定 Ⅰ～Ⅳ 类。",
             "最多 6 个文件；文本输出中 * 标出决定类别的异常区。",
             "JSON 的成员: pile、class、pileVelocityCritical、profiles（每个剖面的统计量和 "
             "lines）、"
             "reasons（异常区）、settings、warnings。"},
            {"vardex-cli pile examples/demo-pile.CS",
             "vardex-cli pile examples/demo-pile.CS --low-velocity 3.5 --json"},
            runPile,
        };
    }();
    return command;
}

namespace {

// The loaded file judged as a pile of one profile, with the engineer's decisions of its
// analysis file, under the path the command reports (edit's output, say).
PileResult singleProfilePile(const LoadedFile& file) {
    std::vector<PileProfileInput> inputs = file.doc->pileInputs();
    if (!inputs.empty())
        inputs.front().file = file.path;
    return analysePile(inputs, file.doc->pileSettings(), file.doc->pileDecisions());
}

} // namespace

// info: "pile", the file judged as a pile of one profile, with the engineer's decisions of
// its analysis file.
void registerPileInfo() {
    infoExtras().push_back(InfoExtra{
        [](JsonWriter& json, const LoadedFile& file) {
            json.key("pile");
            writePileJson(json, singleProfilePile(file));
        },
        [](std::string& text, const LoadedFile& file) {
            if (!file.profile().isSingleColumn())
                return; // a member's grid is no pile (its JSON says so in its warnings)
            const PileResult r = singleProfilePile(file);
            text += padRight("桩身完整性", 16) + classLabel(r.suggestedClass) + "（单剖面）\n";
        }});
}

} // namespace vardex::cli
