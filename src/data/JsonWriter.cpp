/*
 * Streams JSON text into a memory buffer and passes it in large pieces to a sink or a stdio file.
 * A stack of open containers, each with its element count and inline flag, decides the commas,
 * line breaks and indentation. Each value and key goes through beforeValue() before its own text,
 * so that the enclosing level counts it and separates it from the one before. Write errors do not
 * interrupt the calls: they set a flag that flush() and finish() report.
 */
#include "JsonWriter.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "TextFormat.h"

namespace vardex {

namespace {

// Appends s as JSON string content: UTF-8 checked, invalid sequences as U+FFFD.
void appendEscaped(std::string& out, std::string_view s) {
    static const char kHex[] = "0123456789abcdef";
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        // A run of plain ASCII goes in as it is.
        std::size_t plain = i;
        while (plain < n && p[plain] >= 0x20 && p[plain] < 0x80 && p[plain] != '"' &&
               p[plain] != '\\')
            ++plain;
        if (plain > i) {
            out.append(reinterpret_cast<const char*>(p + i), plain - i);
            i = plain;
            // Back to the loop test, since the run may have reached the end of s, where p[i] must
            // not be read.
            continue;
        }
        unsigned char c = p[i];
        if (c < 0x80) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += char(c);
                }
            }
            ++i;
            continue;
        }
        // The length of a well-formed sequence starting here, or 0.
        std::size_t len = 0;
        if (c >= 0xC2 && c <= 0xDF)
            len = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            len = 3;
        else if (c >= 0xF0 && c <= 0xF4)
            len = 4;
        bool ok = len > 0 && i + len <= n;
        for (std::size_t k = 1; ok && k < len; ++k)
            ok = (p[i + k] & 0xC0) == 0x80;
        if (ok && len == 3) {
            unsigned char c1 = p[i + 1];
            // The lead and continuation checks alone would let ED A0 80 through, which encodes the
            // surrogate U+D800.
            ok = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0); // overlong, surrogate
        } else if (ok && len == 4) {
            unsigned char c1 = p[i + 1];
            ok = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90); // overlong, > U+10FFFF
        }
        if (ok) {
            out.append(reinterpret_cast<const char*>(p + i), len);
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            // Skips one byte, not the presumed length, so valid text after a broken sequence
            // survives: E2 82 41 gives two U+FFFD and then "A".
            ++i;
        }
    }
}

} // namespace

std::string exactFloat(double v) {
    // JSON has no infinity or NaN; the caller gets an empty string for them.
    if (!std::isfinite(v))
        return {};
    return strprintf("%.9g", v);
}

JsonWriter::JsonWriter(std::FILE* out) : m_out(out) {}
JsonWriter::JsonWriter(Sink sink, std::size_t baseDepth)
    : m_sink(std::move(sink)), m_baseDepth(baseDepth) {}
JsonWriter::~JsonWriter() {
    // The outcome of this last write is lost; call flush() or finish() first to learn of a
    // failure.
    if (!m_buffer.empty())
        put(m_buffer);
}

bool JsonWriter::put(std::string_view text) {
    if (m_sink)
        return m_sink(text);
    // A short write counts as a failure, as does a null file.
    return m_out && std::fwrite(text.data(), 1, text.size(), m_out) == text.size();
}

void JsonWriter::raw(std::string_view text) {
    m_buffer.append(text);
}

void JsonWriter::newline(std::size_t depth) {
    m_buffer += '\n';
    m_buffer.append((m_baseDepth + depth) * 2, ' ');
}

void JsonWriter::flushIfLarge() {
    // Runs when a container closes or a preformatted piece is added, so a long flat array stays in
    // memory until its end. The limit is 65536 bytes.
    if (m_buffer.size() < (1u << 16))
        return;
    if (!put(m_buffer))
        m_failed = true;
    // Cleared after a failure too: the piece is not retried, and m_failed remembers the loss.
    m_buffer.clear();
}

void JsonWriter::beforeValue() {
    // The key already wrote the comma and the indentation for this member, so its value follows on
    // the same line and is not counted again.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_levels.empty())
        return;
    Level& l = m_levels.back();
    if (l.count++ > 0)
        raw(l.inlined ? ", " : ",");
    if (!l.inlined)
        newline(m_levels.size());
}

JsonWriter& JsonWriter::key(std::string_view name) {
    beforeValue();
    m_buffer += '"';
    appendEscaped(m_buffer, name);
    m_buffer += "\": ";
    m_afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::beginObject(bool inlined) {
    beforeValue();
    raw("{");
    // Everything nested in an inlined container is inlined too, whatever the argument says.
    bool parentInlined = !m_levels.empty() && m_levels.back().inlined;
    m_levels.push_back({true, inlined || parentInlined, 0});
    return *this;
}

JsonWriter& JsonWriter::beginArray(bool inlined) {
    beforeValue();
    raw("[");
    bool parentInlined = !m_levels.empty() && m_levels.back().inlined;
    m_levels.push_back({false, inlined || parentInlined, 0});
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    return endArray();
}

JsonWriter& JsonWriter::endArray() {
    // Needs an open container. The level itself remembers which bracket closes it, which is why
    // endObject() can share this code.
    Level l = m_levels.back();
    m_levels.pop_back();
    // The level is popped first, so the bracket lines up with the line that opened it; an empty
    // container stays "[]" or "{}".
    if (!l.inlined && l.count > 0)
        newline(m_levels.size());
    raw(l.object ? "}" : "]");
    flushIfLarge();
    return *this;
}

JsonWriter& JsonWriter::string(std::string_view utf8) {
    beforeValue();
    m_buffer += '"';
    appendEscaped(m_buffer, utf8);
    m_buffer += '"';
    return *this;
}

JsonWriter& JsonWriter::integer(long long v) {
    beforeValue();
    char text[24];
    auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    (void)ec;
    m_buffer.append(text, end);
    return *this;
}

JsonWriter& JsonWriter::number(double v) {
    // Must come before beforeValue(), because null() calls it itself and the element would
    // otherwise be counted twice.
    if (!std::isfinite(v))
        return null();
    beforeValue();
    // std::to_chars with a precision writes what "%.9g" writes, without printf's overhead.
    char text[40];
    auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 9);
    (void)ec;
    m_buffer.append(text, end);
    return *this;
}

JsonWriter& JsonWriter::boolean(bool v) {
    beforeValue();
    raw(v ? "true" : "false");
    return *this;
}

JsonWriter& JsonWriter::null() {
    beforeValue();
    raw("null");
    return *this;
}

JsonWriter& JsonWriter::preformatted(std::string_view json) {
    // The text counts as one element and is neither checked nor indented again.
    beforeValue();
    raw(json);
    flushIfLarge();
    return *this;
}

bool JsonWriter::flush() {
    if (!m_buffer.empty() && !put(m_buffer))
        m_failed = true;
    m_buffer.clear();
    // ferror also catches an error left on the stream by an earlier write.
    if (m_out && (std::fflush(m_out) != 0 || std::ferror(m_out)))
        m_failed = true;
    return !m_failed;
}

bool JsonWriter::finish() {
    m_buffer += '\n';
    return flush();
}

std::string JsonWriter::quoted(std::string_view utf8) {
    std::string out = "\"";
    appendEscaped(out, utf8);
    out += '"';
    return out;
}

} // namespace vardex
