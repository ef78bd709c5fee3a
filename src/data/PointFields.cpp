#include "PointFields.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "GbkText.h"
#include "TextFormat.h"

namespace vardex {

namespace {

// The form of each field wherever it is shown, before an output's own rule.
FieldFormat baseFormat(PointField field) {
    switch (field) {
    case PointField::Label:
        return {FieldForm::Text, 0};
    case PointField::Distance:
    case PointField::WaveDelay:
        return {FieldForm::Integer, 0};
    case PointField::Velocity:
        return {FieldForm::Fixed, 3};
    case PointField::Position:
    case PointField::SoundTime:
    case PointField::Amplitude:
    case PointField::Frequency:
    case PointField::Psd:
        break;
    }
    return {FieldForm::Fixed, 2};
}

// The characters a cell of each output holds, the widest value a test can physically hold
// ("100000.00" of 声时) fitting everywhere a width is set:
// - the table's columns of 75 pixels;
// - the report's abnormal cells of 1440 twips at 11 points, its point cells of 1008 twips at
//   10 points (half-width digits of 0.5 em);
// - the Word table's six columns over the text width, at 10.5 points less the cell margins;
// - the sheet's columns, which are made as wide as their texts up to this;
// - the panel's read-outs and the wave picture's texts, placed side by side.
int outputWidth(PointOutput output) {
    switch (output) {
    case PointOutput::Table:
    case PointOutput::Panel:
        return 10;
    case PointOutput::ReportAbnormal:
    case PointOutput::Word:
        return 11;
    case PointOutput::ReportData:
    case PointOutput::WavePicture:
        return 9;
    case PointOutput::Excel:
        return 12;
    case PointOutput::TableEditor:
    case PointOutput::Csv:
    case PointOutput::CliText:
    case PointOutput::CliCsv:
        break;
    }
    return 0;
}

void appendNumber(std::string& out, double value, const FieldFormat& f, int width) {
    if (!std::isfinite(value)) {
        if (f.nonFinite == NonFiniteText::Dash)
            out += "--";
        return;
    }
    switch (f.form) {
    case FieldForm::Integer: {
        char buffer[24];
        auto [end, ec] =
            std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
        (void)ec; // a long long always fits
        out.append(buffer, end);
        return;
    }
    case FieldForm::Exact:
        appendExactFloat(out, value);
        return;
    case FieldForm::Fixed:
    case FieldForm::Text:
        break;
    }
    out += fittedNumberText(value, f.decimals, width);
}

int cellWidth(const FieldFormat& f, int reserved) {
    return f.width > 0 ? std::max(1, f.width - reserved) : 0;
}

} // namespace

FieldFormat pointFieldFormat(PointField field, PointOutput output) {
    FieldFormat f = baseFormat(field);
    f.width = outputWidth(output);
    switch (output) {
    case PointOutput::Csv:
        f.nonFinite = NonFiniteText::Empty;
        break;
    case PointOutput::CliCsv:
        f.nonFinite = NonFiniteText::Empty;
        if (f.form == FieldForm::Fixed)
            f.form = FieldForm::Exact;
        break;
    case PointOutput::WavePicture:
        // The picture has always printed 声速 with two decimals.
        if (field == PointField::Velocity)
            f.decimals = 2;
        break;
    default:
        break;
    }
    return f;
}

double pointFieldValue(const MeasPoint& p, PointField field) {
    switch (field) {
    case PointField::Label:
        return 0;
    case PointField::Position:
        return p.position;
    case PointField::Distance:
        return p.distance;
    case PointField::SoundTime:
        return p.soundTime;
    case PointField::Amplitude:
        return p.amplitude;
    case PointField::Velocity:
        return p.velocity;
    case PointField::Frequency:
        return p.frequency;
    case PointField::Psd:
        return p.psd;
    case PointField::WaveDelay:
        return p.waveDelay;
    }
    return 0;
}

std::string pointLabelText(const MeasPoint& point) {
    return gbkToUtf8(fieldBytes(point.label, sizeof point.label));
}

std::string formatPointField(const MeasPoint& point, PointField field, PointOutput output,
                             int reserved) {
    if (field == PointField::Label)
        return pointLabelText(point);
    return formatPointValue(pointFieldValue(point, field), field, output, reserved);
}

void appendPointField(std::string& out, const MeasPoint& point, PointField field,
                      PointOutput output) {
    if (field == PointField::Label) {
        out += pointLabelText(point);
        return;
    }
    appendPointField(out, point, field, pointFieldFormat(field, output));
}

void appendPointField(std::string& out, const MeasPoint& point, PointField field,
                      const FieldFormat& format) {
    if (field == PointField::Label) {
        out += pointLabelText(point);
        return;
    }
    appendNumber(out, pointFieldValue(point, field), format, cellWidth(format, 0));
}

std::string formatPointValue(double value, PointField field, PointOutput output, int reserved) {
    const FieldFormat f = pointFieldFormat(field, output);
    std::string out;
    appendNumber(out, value, f, cellWidth(f, reserved));
    return out;
}

bool fixedTextOverflows(double value, int decimals, int width) {
    if (width <= 0 || !std::isfinite(value))
        return false;
    // A double's fixed text has at most 309 integer digits.
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                   std::clamp(decimals, 0, 20));
    return ec != std::errc() || end - buffer > width;
}

std::string fittedNumberText(double value, int decimals, int width) {
    if (!fixedTextOverflows(value, decimals, width))
        return formatFixed(value, decimals);
    char buffer[64];
    for (int d = decimals; d >= 0; --d) {
        auto [end, ec] =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, d);
        if (ec == std::errc() && (end - buffer <= width || d == 0))
            return std::string(buffer, end);
    }
    return formatFixed(value, decimals);
}

std::string exactFloatText(double value) {
    std::string out;
    appendExactFloat(out, value);
    return out;
}

namespace {

// The eight decimal digits of v (below 10^8) as eight characters, the first digit in the
// lowest byte (so that a store puts them in reading order), without a division: each step
// halves the groups with a multiplication that divides exactly in the groups' range.
std::uint64_t eightDigits(std::uint32_t v) {
    std::uint64_t merged = (v / 10000u) | (std::uint64_t(v % 10000u) << 32);
    const std::uint64_t hundreds = ((merged * 10486u) >> 20) & 0x0000007F0000007Full;
    merged = hundreds | ((merged - 100u * hundreds) << 16);
    const std::uint64_t tens = ((merged * 103u) >> 10) & 0x000F000F000F000Full;
    return (tens | ((merged - 10u * tens) << 8)) + 0x3030303030303030ull;
}

void store8(char* at, std::uint64_t bytes) {
    std::memcpy(at, &bytes, sizeof bytes);
}

// "%.9g" of a value that a float holds, for the common magnitudes, with integer arithmetic
// only: the value is m · 2^e exactly, so m · 10^p / 2^-e rounded half to even is the nine
// significant digits printf writes. Null when the value lies outside that range (then the
// library's general conversion does it); else the end of the text written at `at`.
char* writeNineDigits(char* at, double value) {
    using u128 = unsigned __int128;
    if (!std::isfinite(value) || value == 0)
        return nullptr;
    const float asFloat = static_cast<float>(value);
    if (static_cast<double>(asFloat) != value)
        return nullptr; // not a float's value: keep the exact general path
    const double a = std::fabs(value);
    if (a < 1e-15 || a >= 1e9)
        return nullptr;
    // The float's own bits: a = m · 2^e with m of 24 bits (normal floats only here).
    std::uint32_t bits;
    std::memcpy(&bits, &asFloat, sizeof bits);
    const int biased = int((bits >> 23) & 0xFF);
    std::uint64_t m = (bits & 0x7FFFFF) | 0x800000;
    int e = biased - 150;
    static constexpr std::uint64_t kPow10[] = {1ull,
                                               10ull,
                                               100ull,
                                               1000ull,
                                               10000ull,
                                               100000ull,
                                               1000000ull,
                                               10000000ull,
                                               100000000ull,
                                               1000000000ull,
                                               10000000000ull,
                                               100000000000ull,
                                               1000000000000ull,
                                               10000000000000ull,
                                               100000000000000ull,
                                               1000000000000000ull,
                                               10000000000000000ull,
                                               100000000000000000ull,
                                               1000000000000000000ull};
    // The decimal exponent X of the first significant digit, then the nine digits
    // D = round(a · 10^(8 − X)); a first guess of X is corrected by what D comes out as.
    // log10(2) ≈ 1233 / 4096 gives x or x − 1; a comparison with the power of ten above it
    // settles most cases (the loop below corrects the rare one it gets wrong).
    static constexpr double kPow10Double[] = {
        1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3,
        1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10};
    int x = ((e + 23) * 1233) >> 12;
    if (x + 1 >= -15 && x + 1 <= 10 && a >= kPow10Double[x + 1 + 15])
        ++x;
    std::uint64_t digits = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int p = 8 - x; // 0 .. 23 in the range above
        if (p < 0 || p > 23)
            return nullptr;
        // 10^p as two factors that each fit 64 bits.
        u128 n = u128(m) * kPow10[std::min(p, 18)];
        if (p > 18)
            n *= kPow10[p - 18];
        if (e >= 0) {
            digits = static_cast<std::uint64_t>(n << e);
        } else {
            const int shift = -e;
            if (shift >= 127)
                return nullptr;
            const u128 q = n >> shift;
            const u128 r = n - (q << shift);
            const u128 half = u128(1) << (shift - 1);
            digits = static_cast<std::uint64_t>(q);
            if (r > half || (r == half && (digits & 1)))
                ++digits;
        }
        if (digits >= 1000000000ull)
            ++x;
        else if (digits < 100000000ull)
            --x;
        else
            break;
        if (attempt == 2)
            return nullptr;
    }
    // The first digit d0, then the other eight as one word (their characters d1…d8 in
    // reading order). Everything is written with whole-word stores straight into the output:
    // a store may run past the text, the next one (or the end) overwrites what is too much.
    const auto d0 = char('0' + digits / 100000000u);
    const std::uint64_t rest = eightDigits(static_cast<std::uint32_t>(digits % 100000000u));
    // The last digit kept (0 … 8): trailing zeros go, as %g drops them.
    const std::uint64_t nonZero = rest ^ 0x3030303030303030ull;
    const int last = nonZero ? 1 + (63 - std::countl_zero(nonZero)) / 8 : 0;
    char* t = at;
    *t = '-';
    t += value < 0;
    if (x < -4) {
        t[0] = d0;
        t[1] = '.';
        store8(t + 2, rest);
        t += last > 0 ? 2 + last : 1;
        const int ex = -x;
        t[0] = 'e';
        t[1] = '-';
        t[2] = char('0' + ex / 10);
        t[3] = char('0' + ex % 10);
        return t + 4;
    }
    if (x >= 0) {
        // x + 1 digits before the point (all nine when x is 8).
        t[0] = d0;
        store8(t + 1, rest);
        if (last <= x)
            return t + 1 + x;
        t[x + 1] = '.';
        store8(t + x + 2, rest >> (8 * x));
        return t + last + 2;
    }
    // 0.000ddd: "0." and −x − 1 zeros before the digits.
    std::memcpy(t, "0.000000", 8);
    t += 1 - x;
    t[0] = d0;
    store8(t + 1, rest);
    return t + 1 + last;
}

} // namespace

char* writeExactFloat(char* at, double value) {
    if (char* end = writeNineDigits(at, value))
        return end;
    // to_chars with a precision writes what printf's "%.9g" writes, in every locale.
    auto [end, ec] = std::to_chars(at, at + kExactFloatRoom, value, std::chars_format::general, 9);
    if (ec == std::errc())
        return end;
    const std::string text = strprintf("%.9g", value);
    const std::size_t n = std::min(text.size(), kExactFloatRoom);
    std::memcpy(at, text.data(), n);
    return at + n;
}

void appendExactFloat(std::string& out, double value) {
    char text[kExactFloatRoom];
    out.append(text, std::size_t(writeExactFloat(text, value) - text));
}

} // namespace vardex
