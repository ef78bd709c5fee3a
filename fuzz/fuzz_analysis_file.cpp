// Fuzz target of the analysis file beside a raw file: any bytes either load as a record that
// writes back to the same record, or are refused with a warning that names the file and an
// empty record; applying a loaded record to a small profile never reads or writes outside
// its points.

#include <cstdint>
#include <string>

#include "AnalysisFile.h"
#include "CProfile.h"
#include "FuzzSupport.h"

using namespace vardex;
using vardex::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The seeds are written for the fingerprint of "raw".
    const RawFingerprint raw = fingerprintOf("raw", 3);
    const AnalysisLoad load = parseAnalysis(text, raw, "f.CS.vardex");
    if (!load.applied()) {
        check(load.record.empty(), "a refused file gives an empty record");
        check(load.warning.find("f.CS.vardex") != std::string::npos, "the warning names the file");
        return 0;
    }
    const AnalysisLoad again = parseAnalysis(serializeAnalysis(load.record, raw), raw);
    check(again.applied(), "a written record loads");
    check(again.record == load.record, "a written record reads back the same");

    CProfile profile;
    profile.setPoints(std::vector<MeasPoint>(3));
    profile.setJudgeMode(1);
    applyAnalysis(profile, load.record);
    return 0;
}
