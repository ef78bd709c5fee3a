#include "CsvExport.h"

#include <cmath>

#include "AtomicFile.h"
#include "CProfile.h"
#include "GbkText.h"
#include "TextFormat.h"

namespace vardex {

namespace {

void appendField(std::string& out, const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

std::string number(float value, int decimals) {
    return std::isfinite(value) ? formatFixed(value, decimals) : std::string();
}

} // namespace

std::string pointTableCsv(const CProfile& profile) {
    std::string out =
        "测点序号,位置(m),测距(mm),声时(us),幅度(dB),声速(km/s),频率(kHz),PSD(us^2/m)\n";
    out.reserve(out.size() + profile.points().size() * 56);
    for (const MeasPoint& p : profile.points()) {
        appendField(out, gbkToUtf8(fieldBytes(p.label, sizeof p.label)));
        for (const std::string& field :
             {number(p.position, 2), std::to_string(p.distance), number(p.soundTime, 2),
              number(p.amplitude, 2), number(p.velocity, 3), number(p.frequency, 2),
              number(p.psd, 2)}) {
            out += ',';
            out += field;
        }
        out += '\n';
    }
    return out;
}

bool exportCsv(const CProfile& profile, const std::string& path, std::string* error) {
    const std::string text = pointTableCsv(profile);
    const WriteResult saved = writeFileAtomically(path, text.data(), text.size());
    if (!saved.ok() && error)
        *error = saved.message;
    return saved.ok();
}

} // namespace vardex
