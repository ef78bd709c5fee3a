#include "CsvExport.h"

#include "AtomicFile.h"
#include "CProfile.h"
#include "PointFields.h"

namespace vardex {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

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

// A text from the file as a spreadsheet should show it: one that starts like a formula gets
// the apostrophe that keeps it a text. The numbers are ours and never need one.
std::string neutralised(std::string text) {
    if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@'))
        text.insert(text.begin(), '\'');
    return text;
}

} // namespace

std::string pointTableCsv(const CProfile& profile, const CsvOptions& options) {
    static constexpr PointField kFields[] = {
        PointField::Position, PointField::Distance,  PointField::SoundTime, PointField::Amplitude,
        PointField::Velocity, PointField::Frequency, PointField::Psd};
    std::string out = options.byteOrderMark ? kByteOrderMark : "";
    out += "测点序号,位置(m),测距(mm),声时(us),幅度(dB),声速(km/s),频率(kHz),PSD(us^2/m)\n";
    out.reserve(out.size() + profile.points().size() * 56);
    for (const MeasPoint& p : profile.points()) {
        appendField(out, neutralised(pointLabelText(p)));
        for (PointField field : kFields) {
            out += ',';
            out += formatPointField(p, field, PointOutput::Csv);
        }
        out += '\n';
    }
    return out;
}

WriteResult exportCsv(const CProfile& profile, const std::string& path, const CsvOptions& options) {
    const std::string text = pointTableCsv(profile, options);
    return writeFileAtomically(path, text.data(), text.size());
}

} // namespace vardex
