#pragma once
// A streaming JSON writer for the machine-readable outputs: vardex-cli's --json and the
// batch summary. Plain C++.

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vardex {

// A streaming JSON writer. Objects are written one member per line, indented; containers
// opened with `inlined` (and everything inside them) stay on one line, which keeps a
// waveform of 512 numbers or a point record on a line of its own. Strings are written as
// UTF-8 with the escapes JSON requires; invalid UTF-8 becomes U+FFFD. Floats are written
// with "%.9g" (enough to give back the same single-precision value); a non-finite float is
// written as null.
//
// The text goes to a stdio stream or to a sink (a function given each piece, in order, that
// returns false when it could not take it). A writer whose document is a value inside
// another document (a pile inside the batch summary) starts at that document's indentation
// depth, and the outer writer takes its text with `preformatted`.
class JsonWriter {
public:
    using Sink = std::function<bool(std::string_view text)>;

    explicit JsonWriter(std::FILE* out);
    explicit JsonWriter(Sink sink, std::size_t baseDepth = 0);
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
    // A value already written as JSON (by a writer started at this writer's depth).
    JsonWriter& preformatted(std::string_view json);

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
    // Hands what is buffered to the output without ending the document (no newline); false
    // when the output failed.
    bool flush();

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
    bool put(std::string_view text);

    std::FILE* m_out = nullptr;
    Sink m_sink;
    std::size_t m_baseDepth = 0;
    std::string m_buffer;
    std::vector<Level> m_levels;
    bool m_afterKey = false;
    bool m_failed = false;
};

// The "%.9g" text of a float; "" when it is not finite (CSV leaves the cell empty).
std::string exactFloat(double v);

} // namespace vardex
