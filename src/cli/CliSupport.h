#pragma once
// What every command of vardex-cli shares: the exit codes, argument scanning with strict
// numbers, loading a raw data file with its one-line refusal, and a small JSON writer.
//
// A command is a function `int run(Args& args)`; it throws CliError to stop with an exit
// code and a message (main prints "vardex-cli <command>: <message>" on stderr, and for a
// usage error the command's usage line too).

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "CVardexDoc.h"

namespace vardex::cli {

enum ExitCode {
    kExitOk = 0,
    kExitBadFile = 1, // an input file is missing or not a valid raw file; an output failed
    kExitUsage = 2,
};

class CliError : public std::runtime_error {
public:
    CliError(int code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

[[noreturn]] void usageError(const std::string& message);
[[noreturn]] void fileError(const std::string& message);

// --- strict numbers ----------------------------------------------------------------------
// The whole text must be the number: "12a", "", " 12" and "0x10" are usage errors, so are
// "inf", "nan" and values outside [min, max]. `what` names the option in the message.
long long parseInteger(std::string_view text, std::string_view what, long long min, long long max);
float parseFloat(std::string_view text, std::string_view what);
// "I=VALUE": a point index and a value, each strict.
struct IndexedValue {
    int index;
    std::string value;
};
IndexedValue parseIndexed(std::string_view text, std::string_view what);

// --- argument scanning ---------------------------------------------------------------------
// The arguments after the command's name, taken in order. Options begin with "-" (a
// lone "-" is an operand); "--name=value" is the same as "--name value".
class Args {
public:
    explicit Args(std::vector<std::string> args);

    bool done() const { return m_at >= m_args.size(); }
    // The next argument, without consuming it.
    const std::string& peek() const { return m_args[m_at]; }
    bool nextIsOption() const;
    // Consumes the next argument; when it is "--name=value" the value is kept for value().
    std::string take();
    // The value of the option just taken: its "=value" part or the next argument.
    std::string value(std::string_view option);
    // Consumes the next argument as an operand (usage error when it is an option).
    std::string operand(std::string_view what);
    // When the next argument is an operand, takes it as the command's one file (a usage
    // error when path already holds one) and returns true; otherwise false.
    bool takeFileOperand(std::optional<std::string>& path);
    // True when "--help" or "-h" is anywhere in the arguments.
    bool wantsHelp() const;

private:
    std::vector<std::string> m_args;
    std::size_t m_at = 0;
    std::optional<std::string> m_inlineValue;
};

// --- loading -------------------------------------------------------------------------------
// A raw data file loaded as the window loads it (the document reads it and recomputes).
// A refused file throws CliError(kExitBadFile) with its one-line message; warnings
// (truncated, extra bytes) are printed to stderr and kept for the JSON.
struct LoadedFile {
    std::string path;
    std::unique_ptr<CVardexDoc> doc;
    std::vector<std::string> warnings;
    CProfile& profile() const { return *doc->currentProfile(); }
};
LoadedFile loadFile(const std::string& path);

// Writes the profile to path (temporary file and rename); CliError(kExitBadFile) on failure.
void saveFile(const CProfile& profile, const std::string& path);

// --- JSON -----------------------------------------------------------------------------------
// A streaming JSON writer. Objects are written one member per line, indented; containers
// opened with `inlined` (and everything inside them) stay on one line, which keeps a
// waveform of 512 numbers or a point record on a line of its own. Strings are written as
// UTF-8 with the escapes JSON requires; invalid UTF-8 becomes U+FFFD. Floats are written
// with "%.9g" (enough to give back the same single-precision value); a non-finite float is
// written as null.
class JsonWriter {
public:
    explicit JsonWriter(std::FILE* out);
    ~JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    JsonWriter& beginObject(bool inlined = false);
    JsonWriter& endObject();
    JsonWriter& beginArray(bool inlined = false);
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);

    JsonWriter& string(std::string_view utf8);
    JsonWriter& integer(long long v);
    JsonWriter& number(double v); // as a float of the data model: "%.9g", null when not finite
    JsonWriter& boolean(bool v);
    JsonWriter& null();

    // key + value in one call.
    JsonWriter& field(std::string_view name, std::string_view utf8) {
        return key(name).string(utf8);
    }
    JsonWriter& field(std::string_view name, const char* utf8) { return key(name).string(utf8); }
    JsonWriter& field(std::string_view name, int v) { return key(name).integer(v); }
    JsonWriter& field(std::string_view name, long long v) { return key(name).integer(v); }
    JsonWriter& field(std::string_view name, float v) { return key(name).number(v); }
    JsonWriter& field(std::string_view name, double v) { return key(name).number(v); }
    JsonWriter& field(std::string_view name, bool v) { return key(name).boolean(v); }

    // Ends the document with a newline and flushes; false when the output failed.
    bool finish();

    // The JSON text of a string, quotes included (for tests and CSV-free callers).
    static std::string quoted(std::string_view utf8);

private:
    struct Level {
        bool object;
        bool inlined;
        int count;
    };
    void beforeValue();
    void raw(std::string_view text);
    void newline(std::size_t depth);
    void flushIfLarge();

    std::FILE* m_out;
    std::string m_buffer;
    std::vector<Level> m_levels;
    bool m_afterKey = false;
    bool m_failed = false;
};

// The "%.9g" text of a float; "" when it is not finite (CSV leaves the cell empty).
std::string exactFloat(double v);

// --- info -----------------------------------------------------------------------------------
// What `info` shows after its own members. A later layer adds a key (for example the
// report's `reportPageCount`) by registering an InfoExtra in installInfoExtras() of
// main.cpp, before any command runs. `json` writes one or more key/value pairs into the
// info object; `text`, when set, appends lines ("报告页数: 5\n") to the text form.
struct InfoExtra {
    std::function<void(JsonWriter& json, const LoadedFile& file)> json;
    std::function<void(std::string& text, const LoadedFile& file)> text;
};
std::vector<InfoExtra>& infoExtras();

// The body of `info --json` for a loaded file, without the enclosing braces: file, header,
// stats, abnormalPointCount, warnings and the extras. `edit --json` writes the same.
void writeInfoMembers(JsonWriter& json, const LoadedFile& file);

} // namespace vardex::cli
