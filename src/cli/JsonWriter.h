#pragma once
// A streaming JSON writer for the machine-readable output of vardex-cli.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vardex::cli {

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

} // namespace vardex::cli
