#pragma once
// The catalogue of a measuring point's fields, the one place that says how a point's values
// are written out: for each field its form (a text, an integer, a number with so many
// decimals) and what stands in place of a value that is not a finite number (a damaged file
// may hold NaN or infinity), and for each output the width of its cells. The section data
// table, the panel's read-outs, the report's rows, the Word and Excel exports, the CSV
// export, the command line's text and CSV and the wave picture all format a point's values
// through it. The headers above the values stay with each output: they word the same field
// differently on purpose (声时(μs), 声时(us), soundTime).
//
// A number whose fixed text would not fit its output's cell (FLT_MAX with two decimals is 39
// digits) is written in a short exponent form that fits ("3.40e+38"), so it never runs into
// the neighbouring cells nor is cut to a plausible-looking number. The widths are chosen so
// that every value a test can physically hold keeps its fixed form.

#include <string>

#include "MeasPoint.h"

namespace vardex {

enum class PointField {
    Label,     // 测点序号, the stored GBK text
    Position,  // 位置, m
    Distance,  // 测距, mm (the point's, or the test's in the sheet)
    SoundTime, // 声时, us
    Amplitude, // 幅值, dB
    Velocity,  // 声速, km/s
    Frequency, // 主频, kHz
    Psd,       // PSD, us²/m
    WaveDelay, // sample offset of the stored waveform
};

enum class PointOutput {
    Table,          // the section data table
    TableEditor,    // the text a table cell's editor starts with: whole, whatever its width
    Panel,          // the panel's 序号 / T / A / V read-outs
    ReportAbnormal, // the report's table of abnormal points (marked values carry "* ")
    ReportData,     // the report's two-sided point table
    Word,           // the Word report's point table
    Excel,          // the Excel sheet's point rows
    Csv,            // export csv, for the user's own tools
    CliText,        // vardex-cli points, the table as text
    CliCsv,         // vardex-cli points --csv: the stored single-precision values exactly
    WavePicture,    // the parameter texts of the wave picture
};

enum class FieldForm {
    Text,    // the label, GBK decoded to UTF-8
    Integer, // "%d"
    Fixed,   // "%.*f" with the format's decimals
    Exact,   // "%.9g": enough digits to give back the same single-precision value
};

enum class NonFiniteText {
    Dash,  // "--": no "nan" or "inf" reaches a screen, a report or a document
    Empty, // an empty field: a spreadsheet reads it as a missing value
};

struct FieldFormat {
    FieldForm form = FieldForm::Fixed;
    int decimals = 0;
    NonFiniteText nonFinite = NonFiniteText::Dash;
    // Characters a cell of the output holds; 0 when the output sets no limit.
    int width = 0;
};

FieldFormat pointFieldFormat(PointField field, PointOutput output);

// The field's stored value as a number (0 for the label).
double pointFieldValue(const MeasPoint& point, PointField field);
// The label as UTF-8.
std::string pointLabelText(const MeasPoint& point);

// The field of point as output writes it. reserved: characters of the cell that the output
// fills itself (the report's "* " mark), taken from the width.
std::string formatPointField(const MeasPoint& point, PointField field, PointOutput output,
                             int reserved = 0);
// The same, appended to out: the command line's CSV of 32 767 points makes no string per
// value.
void appendPointField(std::string& out, const MeasPoint& point, PointField field,
                      PointOutput output);
// The same with the format pointFieldFormat gave for field, for a column written many times.
void appendPointField(std::string& out, const MeasPoint& point, PointField field,
                      const FieldFormat& format);
// A number as output writes field (for the test's 测距 in the sheet's point rows, or a typed
// value that is not stored in a point).
std::string formatPointValue(double value, PointField field, PointOutput output, int reserved = 0);

// Whether value's fixed text with decimals is longer than width characters (width 0: never).
bool fixedTextOverflows(double value, int decimals, int width);
// The fixed text of value with decimals, or its short exponent form when that does not fit
// width characters: the most decimals (up to `decimals`) that fit, "%.*e" as printf writes
// it in the C locale. A value that is not finite gives "--".
std::string fittedNumberText(double value, int decimals, int width);

// The "%.9g" text of a float, as printf writes it in the C locale.
std::string exactFloatText(double value);
// The same, appended to out without a temporary string.
void appendExactFloat(std::string& out, double value);
// The same written at `at`, which must have kExactFloatRoom bytes of room (the text itself
// is at most 16 characters; the rest may be written over): the end of the text. The CSV of
// 32 767 points writes its values straight into its output this way.
constexpr std::size_t kExactFloatRoom = 32;
char* writeExactFloat(char* at, double value);

} // namespace vardex
