#include "CsvExport.h"

#include <cmath>

#include "AtomicFile.h"
#include "CProfile.h"
#include "PointFields.h"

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

} // namespace

std::string pointTableCsv(const CProfile& profile) {
    static constexpr PointField kFields[] = {
        PointField::Position, PointField::Distance,  PointField::SoundTime, PointField::Amplitude,
        PointField::Velocity, PointField::Frequency, PointField::Psd};
    std::string out =
        "测点序号,位置(m),测距(mm),声时(us),幅度(dB),声速(km/s),频率(kHz),PSD(us^2/m)\n";
    out.reserve(out.size() + profile.points().size() * 56);
    for (const MeasPoint& p : profile.points()) {
        appendField(out, pointLabelText(p));
        for (PointField field : kFields) {
            out += ',';
            out += formatPointField(p, field, PointOutput::Csv);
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
