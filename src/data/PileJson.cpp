/*
 * Streams one pile's analysis into the caller's JsonWriter, so the JSON's member order is simply
 * the order of the calls here. The pile's own values come first, then the profiles with their
 * lines, the zones, the settings and the warnings. Nothing is analysed on the way: values are
 * copied from the PileResult, and enumerations go through the key functions. Zones refer to
 * profiles by index, so a zone can only be written together with the result it came from.
 */
#include "PileJson.h"

#include <optional>

namespace vardex {

namespace {

// Writes the key in both cases, so a missing value shows up as null and the member itself never
// disappears.
void optionalNumber(JsonWriter& json, const char* name, const std::optional<double>& value) {
    json.key(name);
    if (value)
        json.number(*value);
    else
        json.null();
}

void writeProfile(JsonWriter& json, const PileProfileResult& p) {
    json.beginObject();
    json.field("file", p.file);
    json.field("name", p.name);
    optionalNumber(json, "velocityMean", p.velocityMean);
    optionalNumber(json, "velocityStdDev", p.velocityStdDev);
    optionalNumber(json, "velocityCv", p.velocityCv);
    optionalNumber(json, "lambda", p.lambda);
    json.field("excludedLow", p.excludedLow);
    json.field("excludedHigh", p.excludedHigh);
    optionalNumber(json, "velocityProfileCritical", p.velocityProfileCritical);
    optionalNumber(json, "velocityCritical", p.velocityCritical);
    optionalNumber(json, "amplitudeMean", p.amplitudeMean);
    optionalNumber(json, "amplitudeCritical", p.amplitudeCritical);
    json.key("lines").beginArray();
    for (const PileLine& line : p.lines) {
        json.beginObject(true);
        json.field("point", line.point);
        json.field("depth", line.depth);
        json.field("velocity", line.velocity);
        json.field("amplitude", line.amplitude);
        json.field("psd", line.psd);
        json.field("frequency", line.frequency);
        json.field("velocityAbnormal", line.velocityAbnormal);
        json.field("amplitudeAbnormal", line.amplitudeAbnormal);
        json.field("severity", severityKey(line.severity));
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

// A zone does not know its own place in the list, so the caller works out whether it decided the
// class and passes that in.
void writeZone(JsonWriter& json, const PileResult& pile, const PileZone& zone, bool deciding) {
    json.beginObject();
    json.field("depthFrom", zone.depthFrom);
    json.field("depthTo", zone.depthTo);
    json.key("profiles").beginArray(true);
    // An index outside the pile's profiles is skipped without a trace; the array of names can then
    // be shorter than zone.profiles.
    for (int j : zone.profiles)
        if (j >= 0 && std::size_t(j) < pile.profiles.size())
            json.string(pile.profiles[std::size_t(j)].name);
    json.endArray();
    json.field("lineCount", zone.lineCount);
    json.key("parameters").beginArray(true);
    // A missing arrival takes the place of the velocity entry: a zone with velocity, amplitude and
    // noArrival set gives "amplitude" and "noArrival" only. zoneParametersText applies the same
    // rule.
    if (zone.velocity && !zone.noArrival)
        json.string("velocity");
    if (zone.amplitude)
        json.string("amplitude");
    if (zone.psd)
        json.string("psd");
    if (zone.noArrival)
        json.string("noArrival");
    json.endArray();
    json.field("severity", severityKey(zone.severity));
    json.field("level", severityKey(zone.level));
    json.field("continuous", zone.continuous);
    json.field("share", zone.share);
    json.field("overridden", zone.overridden);
    // The rule goes out twice: as a key, and as the label that verdictBasisText also shows.
    json.field("rule", ruleKey(zone.rule));
    json.field("ruleText", ruleLabel(zone.rule));
    json.field("class", classKey(zone.zoneClass));
    json.field("deciding", deciding);
    json.endObject();
}

// Writes its own key, unlike writeProfile and writeZone, so it must be called inside an open
// object and not inside an array.
void writeSettings(JsonWriter& json, const PileSettings& s) {
    json.key("settings").beginObject();
    optionalNumber(json, "lowVelocity", s.lowVelocity);
    optionalNumber(json, "coreVelocity", s.coreVelocity);
    json.field("runLines", s.runLines);
    json.field("obviousRatio", s.obviousRatio);
    json.field("severeRatio", s.severeRatio);
    json.field("obviousDb", s.obviousDb);
    json.field("severeDb", s.severeDb);
    json.field("amplitudeDropDb", s.amplitudeDropDb);
    json.field("psdCriterion", s.psdCriterion);
    json.field("psdThreshold", s.psdThreshold);
    json.field("psdSeverity", severityKey(s.psdSeverity));
    json.endObject();
}

} // namespace

// The caller must have an object open and must close it. It may add members of its own before or
// after these, as long as their keys differ.
void writePileMembers(JsonWriter& json, const PileResult& pile,
                      const std::vector<std::string>& extraWarnings) {
    json.field("pile", pile.pile);
    json.field("class", classKey(pile.finalClass));
    optionalNumber(json, "pileVelocityCritical", pile.pileVelocityCritical);
    json.key("profiles").beginArray();
    for (const PileProfileResult& p : pile.profiles)
        writeProfile(json, p);
    json.endArray();
    json.key("reasons").beginArray();
    // decidingZone indexes this same list: with 1 the second entry is the deciding one, and a
    // value outside the list marks none.
    for (std::size_t z = 0; z < pile.reasons.size(); ++z)
        writeZone(json, pile, pile.reasons[z], int(z) == pile.decidingZone);
    json.endArray();
    writeSettings(json, pile.settings);
    json.key("warnings").beginArray();
    for (const PileWarning& w : pile.warnings)
        json.string(w.text);
    // Both sources share one array, and a text present in both appears twice.
    for (const std::string& w : extraWarnings)
        json.string(w);
    json.endArray();
}

void writePileJson(JsonWriter& json, const PileResult& pile,
                   const std::vector<std::string>& extraWarnings) {
    json.beginObject();
    writePileMembers(json, pile, extraWarnings);
    json.endObject();
}

} // namespace vardex
