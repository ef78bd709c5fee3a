#pragma once
// Argument scanning for the commands of vardex-cli: the options a command declares, strict
// numbers within their physical range, point numbers as the table counts them, and texts
// that must fit a field of the file.
//
// Options begin with "-" (a lone "-" is an operand: standard input or output); "--name=value"
// is the same as "--name value"; "--" ends the options, so that every argument after it is
// an operand (a file whose name begins with "-").

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CliError.h"

namespace vardex {
struct ValueRange;
}

namespace vardex::cli {

// One option of a command, as the scanner takes it and the command's --help shows it.
struct Option {
    const char* name;            // "--point"
    const char* value;           // the placeholder of its value ("N", "OUT.pdf"); null: a flag
    std::string help;            // one line: what it does, its unit and its default
    const char* alias = nullptr; // a short spelling ("-o")
};

// --- strict numbers ----------------------------------------------------------------------
// The whole text must be the number: "12a", "", " 12" and "0x10" are usage errors, so are
// "inf", "nan" and values outside [min, max]. `what` names the option in the message.
long long parseInteger(std::string_view text, std::string_view what, long long min, long long max);
float parseFloat(std::string_view text, std::string_view what);
// A number within the physical range of its quantity: outside is a usage error naming the
// option and the range.
float parseInRange(std::string_view text, std::string_view what, const ValueRange& range);
// "-1000 到 1000 us", for the help of an option.
std::string rangeText(const ValueRange& range);
int parseIntegerInRange(std::string_view text, std::string_view what, const ValueRange& range);

// --- points ------------------------------------------------------------------------------
// A point is named by its number as the table counts it: 1 is the first point (label
// 001). These give the index in the profile's points (from 0).
int parsePointNumber(std::string_view text, std::string_view what);
// "N=VALUE": a point number and the value's text, not yet parsed.
struct PointValue {
    int index; // from 0
    std::string value;
};
PointValue parsePointValue(std::string_view text, std::string_view what);

// --- texts -------------------------------------------------------------------------------
// A text (UTF-8 from the command line) for a fixed GBK field of `fieldBytes` bytes with
// its NUL: a text that needs more bytes, or holds a character GBK has no code for, is a
// usage error naming the option, the field and its size. Returns the text unchanged.
std::string checkFieldText(std::string_view text, std::string_view what, const char* fieldName,
                           std::size_t fieldBytes);

// --- scanning ------------------------------------------------------------------------------
// The arguments after the command's name, taken in order, against the command's options.
class Args {
public:
    Args(std::vector<std::string> args, std::vector<Option> options);

    // True when every argument is taken (a last "--" is taken here).
    bool done();
    // The next argument is an option (a "--" before it is taken here and ends the options).
    bool nextIsOption();
    // The next argument, without taking it.
    const std::string& peek();
    // Takes the next argument as an option and returns its name (an alias gives the name
    // it stands for). An option the command does not have, or "--flag=value" for one
    // without a value, is a usage error.
    std::string take();
    // The value of the option just taken: its "=value" part or the next argument, as it is.
    std::string value();
    // The value of -o/--output just taken into out; a second -o is a usage error.
    void outputValue(std::optional<std::string>& out);
    // Takes the next argument as an operand (a usage error when it is an option).
    std::string operand(std::string_view what);
    // When the next argument is an operand, takes it as the command's one file (a usage
    // error when path already holds one) and returns true; otherwise false.
    bool takeFileOperand(std::optional<std::string>& path);
    // True when "--help" or "-h" stands among the options (not as an option's value, nor
    // after "--").
    bool wantsHelp() const;

    const std::vector<Option>& options() const { return m_options; }

private:
    const Option* find(std::string_view name) const;
    void skipEndOfOptions();

    std::vector<std::string> m_args;
    std::vector<Option> m_options;
    std::size_t m_at = 0;
    bool m_optionsEnded = false;
    std::string m_option; // the option just taken
    std::optional<std::string> m_inlineValue;
};

} // namespace vardex::cli
