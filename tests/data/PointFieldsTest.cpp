// The catalogue of point fields: each output's text of an ordinary point, of values that are
// not finite and of values too long for the output's cells, and the exact form of the command
// line's CSV, which must give printf's "%.9g" byte for byte.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "PointFields.h"

using namespace vardex;

namespace {

MeasPoint ordinaryPoint() {
    MeasPoint p;
    std::memcpy(p.label, "007", 4);
    p.position = 1.75f;
    p.distance = 400;
    p.soundTime = 123.456f;
    p.amplitude = 95.5f;
    p.velocity = 3.2401f;
    p.frequency = 40.2f;
    p.psd = 12.5f;
    p.waveDelay = -12;
    return p;
}

constexpr PointField kNumbers[] = {PointField::Position,  PointField::SoundTime,
                                   PointField::Amplitude, PointField::Velocity,
                                   PointField::Frequency, PointField::Psd};

constexpr PointOutput kOutputs[] = {
    PointOutput::Table,          PointOutput::TableEditor, PointOutput::Panel,
    PointOutput::ReportAbnormal, PointOutput::ReportData,  PointOutput::Word,
    PointOutput::Excel,          PointOutput::Csv,         PointOutput::CliText,
    PointOutput::CliCsv,         PointOutput::WavePicture};

std::string printfG9(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

} // namespace

TEST(PointFields, EveryOutputWritesAnOrdinaryPointInItsFormat) {
    const MeasPoint p = ordinaryPoint();
    struct Row {
        PointOutput output;
        // label, position, distance, sound time, amplitude, velocity, frequency, psd, delay
        std::vector<std::string> texts;
    };
    const std::vector<std::string> shown = {"007",   "1.75",  "400",   "123.46", "95.50",
                                            "3.240", "40.20", "12.50", "-12"};
    const Row rows[] = {
        {PointOutput::Table, shown},
        {PointOutput::Panel, shown},
        {PointOutput::ReportAbnormal, shown},
        {PointOutput::ReportData, shown},
        {PointOutput::Word, shown},
        {PointOutput::Excel, shown},
        {PointOutput::Csv, shown},
        {PointOutput::CliText, shown},
        // The picture has always printed 声速 with two decimals.
        {PointOutput::WavePicture,
         {"007", "1.75", "400", "123.46", "95.50", "3.24", "40.20", "12.50", "-12"}},
        // The stored single-precision values, exactly.
        {PointOutput::CliCsv,
         {"007", "1.75", "400", "123.456001", "95.5", "3.24009991", "40.2000008", "12.5", "-12"}},
    };
    const PointField fields[] = {
        PointField::Label,     PointField::Position,  PointField::Distance,
        PointField::SoundTime, PointField::Amplitude, PointField::Velocity,
        PointField::Frequency, PointField::Psd,       PointField::WaveDelay};
    for (const Row& row : rows)
        for (std::size_t k = 0; k < std::size(fields); ++k) {
            SCOPED_TRACE(testing::Message() << "output " << int(row.output) << ", field " << k);
            EXPECT_EQ(formatPointField(p, fields[k], row.output), row.texts[k]);
            std::string appended = "x";
            appendPointField(appended, p, fields[k], row.output);
            EXPECT_EQ(appended, "x" + row.texts[k]);
        }
}

TEST(PointFields, ValuesThatAreNotFiniteShowADashOrLeaveTheFieldEmpty) {
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    for (float v : {nan, -nan, inf, -inf}) {
        MeasPoint p = ordinaryPoint();
        p.position = p.soundTime = p.amplitude = p.velocity = p.frequency = p.psd = v;
        for (PointOutput output : kOutputs)
            for (PointField field : kNumbers) {
                SCOPED_TRACE(testing::Message() << v << " output " << int(output));
                const bool spreadsheet =
                    output == PointOutput::Csv || output == PointOutput::CliCsv;
                EXPECT_EQ(formatPointField(p, field, output), spreadsheet ? "" : "--");
            }
    }
}

TEST(PointFields, AValueTooLongForItsCellTakesAShortExponentFormThatFits) {
    struct Case {
        double value;
        PointField field;
        PointOutput output;
        const char* text;
    } cases[] = {
        {FLT_MAX, PointField::SoundTime, PointOutput::Table, "3.40e+38"},
        {-FLT_MAX, PointField::Velocity, PointOutput::Table, "-3.403e+38"},
        {1e38, PointField::Psd, PointOutput::ReportData, "1.00e+38"},
        {-FLT_MAX, PointField::Velocity, PointOutput::ReportData, "-3.40e+38"},
        {FLT_MAX, PointField::Amplitude, PointOutput::ReportAbnormal, "3.40e+38"},
        {FLT_MAX, PointField::Position, PointOutput::Word, "3.40e+38"},
        {FLT_MAX, PointField::Frequency, PointOutput::Excel, "3.40e+38"},
        {FLT_MAX, PointField::SoundTime, PointOutput::Panel, "3.40e+38"},
        {FLT_MAX, PointField::Velocity, PointOutput::WavePicture, "3.40e+38"},
        // Just past what a cell of 9 holds, and a value that rounds up to one more digit.
        {1234567.0, PointField::SoundTime, PointOutput::ReportData, "1.23e+06"},
        {999999.996, PointField::SoundTime, PointOutput::ReportData, "1.00e+06"},
        // The cells that set no width keep every digit.
        {1e38, PointField::SoundTime, PointOutput::CliText,
         "99999996802856924650656260769173209088.00"},
        {1e38, PointField::SoundTime, PointOutput::Csv,
         "99999996802856924650656260769173209088.00"},
        {1e38, PointField::SoundTime, PointOutput::TableEditor,
         "99999996802856924650656260769173209088.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const double stored = double(float(c.value));
        const std::string text = formatPointValue(stored, c.field, c.output);
        EXPECT_EQ(text, c.text);
        const int width = pointFieldFormat(c.field, c.output).width;
        if (width > 0) {
            EXPECT_LE(int(text.size()), width);
        }
        EXPECT_NEAR(std::strtod(text.c_str(), nullptr) / stored, 1.0, 0.01);
    }

    // The mark the report writes in front of an abnormal value is taken from the width.
    const int width = pointFieldFormat(PointField::Velocity, PointOutput::ReportAbnormal).width;
    EXPECT_LE(int(formatPointValue(-FLT_MAX, PointField::Velocity, PointOutput::ReportAbnormal, 2)
                      .size()),
              width - 2);
}

TEST(PointFields, EveryValueATestCanPhysicallyHoldKeepsItsFixedForm) {
    // The ends of the physical ranges of what is typed or derived: 声时 up to 100 000 us,
    // 幅值 from −100 dB, 声速 and 位置 with their widest plausible digits.
    struct Case {
        double value;
        PointField field;
    } cases[] = {{100000.0, PointField::SoundTime}, {-100.0, PointField::Amplitude},
                 {300.0, PointField::Amplitude},    {-99999.99, PointField::Position},
                 {99999.999, PointField::Velocity}, {99999.0, PointField::Frequency},
                 {-99999.99, PointField::Psd}};
    for (PointOutput output : kOutputs) {
        if (output == PointOutput::CliCsv)
            continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.value << " output " << int(output));
            const std::string text = formatPointValue(c.value, c.field, output);
            EXPECT_EQ(text.find('e'), std::string::npos) << text;
        }
    }
}

TEST(PointFields, TheExactFormIsPrintfsNineDigitsByteForByte) {
    // The edges of "%.9g": signed zeros, the subnormals, the float limits, the switch to the
    // exponent form below 1e-4 and from 1e9 on, values that round up to a power of ten, and
    // the integers a float holds exactly around 2^24.
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 std::numeric_limits<float>::denorm_min(),
                                 -std::numeric_limits<float>::denorm_min(),
                                 FLT_MIN,
                                 std::nextafter(FLT_MIN, 0.0f),
                                 FLT_MAX,
                                 -FLT_MAX,
                                 1e-4f,
                                 std::nextafter(1e-4f, 0.0f),
                                 9.99999997e-5f,
                                 1e9f,
                                 std::nextafter(1e9f, 0.0f),
                                 999999999.0f,
                                 123456789.0f,
                                 16777216.0f,
                                 16777217.0f,
                                 0.1f,
                                 1.0f / 3.0f,
                                 100.0f,
                                 4.0f / 3.0f * 1e20f};
    // And a spread of arbitrary bit patterns (every finite float is a valid case).
    std::mt19937 random(20240305);
    for (int i = 0; i < 200000; ++i) {
        std::uint32_t bits = random();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (std::isfinite(f))
            values.push_back(f);
    }
    for (float v : values) {
        SCOPED_TRACE(printfG9(v));
        ASSERT_EQ(exactFloatText(v), printfG9(v));
    }
}
