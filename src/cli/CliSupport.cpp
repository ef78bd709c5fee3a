/*
 * Supports the commands with number parsing, argument scanning, loading and saving of files, and
 * JSON output. Usage and file failures are thrown as CliError with their exit code, while problems
 * in a file that still loads become warnings. JsonWriter collects text in m_buffer and keeps a
 * stack of open levels, from which beforeValue() works out commas and line breaks. Long output is
 * written out as containers close, and a failed write is remembered in m_failed until finish()
 * returns the verdict, so finish() must come last.
 */
#include "CliSupport.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "CProfile.h"
#include "RawFile.h"
#include "TextFormat.h"

namespace vardex::cli {

void usageError(const std::string& message) {
    throw CliError(kExitUsage, message);
}
void fileError(const std::string& message) {
    throw CliError(kExitBadFile, message);
}

// --- strict numbers ----------------------------------------------------------------------

namespace {

std::string badNumber(std::string_view text, std::string_view what) {
    return strprintf("%.*s 需要一个数字，\"%.*s\" 不是", int(what.size()), what.data(),
                     int(text.size()), text.data());
}

// A leading "+" is accepted as well as "-"; nothing else may precede the digits.
std::string_view withoutPlus(std::string_view text) {
    // std::from_chars takes a "-" but no "+", so "+5" is passed on as "5". "+-5" and "++5" keep
    // their plus and fail.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+')
        return text.substr(1);
    return text;
}

} // namespace

long long parseInteger(std::string_view text, std::string_view what, long long min, long long max) {
    std::string_view t = withoutPlus(text);
    long long v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Comparing end with the end of the text refuses "12a". Digits too many for long long are
    // still read to their end, so they reach the range message below.
    if (t.empty() || ec == std::errc::invalid_argument || end != t.data() + t.size())
        usageError(badNumber(text, what));
    if (ec == std::errc::result_out_of_range || v < min || v > max)
        usageError(strprintf("%.*s 的取值范围是 %lld 到 %lld，\"%.*s\" 超出范围", int(what.size()),
                             what.data(), min, max, int(text.size()), text.data()));
    return v;
}

float parseFloat(std::string_view text, std::string_view what) {
    std::string_view t = withoutPlus(text);
    float v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec == std::errc::invalid_argument || end != t.data() + t.size())
        usageError(badNumber(text, what));
    // "inf" and "nan" are valid text to from_chars and are stopped here by value.
    if (ec == std::errc::result_out_of_range || !std::isfinite(v))
        usageError(strprintf("%.*s 的数值 \"%.*s\" 超出单精度浮点数的范围", int(what.size()),
                             what.data(), int(text.size()), text.data()));
    return v;
}

IndexedValue parseIndexed(std::string_view text, std::string_view what) {
    std::size_t eq = text.find('=');
    if (eq == std::string_view::npos)
        usageError(strprintf("%.*s 需要 I=值 的形式（I 为测点序号，从 0 起），\"%.*s\" 不是",
                             int(what.size()), what.data(), int(text.size()), text.data()));
    // The index counts from 0 and is used as typed: "5=1.2" gives index 5 and the value "1.2". The
    // split is at the first "=", so the value may contain others.
    int index = int(parseInteger(text.substr(0, eq), what, 0, kMaxPoints - 1));
    return {index, std::string(text.substr(eq + 1))};
}

// --- argument scanning -----------------------------------------------------------------------

Args::Args(std::vector<std::string> args) : m_args(std::move(args)) {}

bool Args::nextIsOption() const {
    // A lone "-" has size 1 and is therefore an operand.
    return !done() && m_args[m_at].size() > 1 && m_args[m_at][0] == '-';
}

std::string Args::take() {
    // Clears a value the option before did not use, so that value() cannot return it for this one.
    m_inlineValue.reset();
    // Throws std::out_of_range when no argument is left; check done() first. The name is returned
    // as typed, and recognising it is up to the caller.
    std::string arg = m_args.at(m_at++);
    if (arg.rfind("--", 0) == 0) {
        std::size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            m_inlineValue = arg.substr(eq + 1);
            arg.resize(eq);
        }
    }
    return arg;
}

std::string Args::value(std::string_view option) {
    // "--name=value" was split by take(), so its value comes first and is given out once.
    // Otherwise the next argument is taken as it is, even when it begins with "-".
    if (m_inlineValue) {
        std::string v = std::move(*m_inlineValue);
        m_inlineValue.reset();
        return v;
    }
    if (done())
        usageError(strprintf("%.*s 后缺少取值", int(option.size()), option.data()));
    return m_args[m_at++];
}

std::string Args::operand(std::string_view what) {
    if (done())
        usageError(strprintf("缺少%.*s", int(what.size()), what.data()));
    if (nextIsOption())
        usageError(strprintf("未知的选项 %s", m_args[m_at].c_str()));
    return m_args[m_at++];
}

bool Args::takeFileOperand(std::optional<std::string>& path) {
    if (done() || nextIsOption())
        return false;
    if (path)
        usageError("只能给出一个文件");
    path = operand("文件");
    return true;
}

bool Args::wantsHelp() const {
    for (const std::string& a : m_args)
        if (a == "--help" || a == "-h")
            return true;
    return false;
}

// --- loading ---------------------------------------------------------------------------------

namespace {

// Messages come from the data layer; a refusal must stay on one line.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

} // namespace

LoadedFile loadFile(const std::string& path) {
    LoadedFile file;
    file.path = path;
    file.doc = std::make_unique<CVardexDoc>();
    ReadResult result = file.doc->OnOpenDocument(path);
    // A document without a current profile counts as refused too. The general message is used when
    // the reader listed no problems.
    if (result.refused() || !file.doc->currentProfile())
        fileError(oneLine(result.problems.empty() ? "无法读取 " + path : result.message()));
    // The file was accepted, so its problems are only warnings. They go to stderr, which keeps
    // standard output for the result, and stay in the LoadedFile for the caller.
    for (const FileIssue& issue : result.problems) {
        file.warnings.push_back(oneLine(issue.message));
        std::fprintf(stderr, "vardex-cli: 警告：%s\n", file.warnings.back().c_str());
    }
    return file;
}

void saveFile(const CProfile& profile, const std::string& path) {
    if (WriteResult saved = writeProfile(profile, path); !saved.ok())
        fileError(oneLine(saved.message));
}

// --- JSON ------------------------------------------------------------------------------------

namespace {

// Appends s as JSON string content: UTF-8 checked, invalid sequences as U+FFFD.
void appendEscaped(std::string& out, std::string_view s) {
    static const char kHex[] = "0123456789abcdef";
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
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
        // The lead byte gives the length. 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1
        // could only begin overlong forms, and bytes above 0xF4 lie beyond Unicode, so these leave
        // len at 0.
        if (c >= 0xC2 && c <= 0xDF)
            len = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            len = 3;
        else if (c >= 0xF0 && c <= 0xF4)
            len = 4;
        // Checked before the bytes are read, so a sequence cut off by the end of the text is not
        // read past it.
        bool ok = len > 0 && i + len <= n;
        for (std::size_t k = 1; ok && k < len; ++k)
            ok = (p[i + k] & 0xC0) == 0x80;
        if (ok && len == 3) {
            // The second byte settles the special cases: ED A0 80 would be the surrogate U+D800,
            // while ED 9F BF is the valid U+D7FF.
            unsigned char c1 = p[i + 1];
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
            // Only one byte is skipped, so that a valid character behind the damage survives: E4
            // B8 41 gives two replacement characters and then "A".
            ++i;
        }
    }
}

} // namespace

std::string exactFloat(double v) {
    if (!std::isfinite(v))
        return {};
    // Nine significant digits are enough to read any single-precision value back unchanged.
    return strprintf("%.9g", v);
}

JsonWriter::JsonWriter(std::FILE* out) : m_out(out) {}
JsonWriter::~JsonWriter() {
    // finish() leaves the buffer empty, so this writes only when text was added without a finish()
    // after it. The stream is not closed here and must still be open.
    if (!m_buffer.empty())
        std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_out);
}

void JsonWriter::raw(std::string_view text) {
    m_buffer.append(text);
}

void JsonWriter::newline(std::size_t depth) {
    m_buffer += '\n';
    m_buffer.append(depth * 2, ' ');
}

void JsonWriter::flushIfLarge() {
    // Collects at least 64 KiB before writing. A short write sets m_failed, and nothing clears it
    // again.
    if (m_buffer.size() < (1u << 16))
        return;
    if (std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_out) != m_buffer.size())
        m_failed = true;
    m_buffer.clear();
}

void JsonWriter::beforeValue() {
    // The key has already placed the comma and line break and counted the pair, so its value
    // follows directly on the same line.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_levels.empty())
        return;
    Level& l = m_levels.back();
    // The count goes up with each element, and all but the first get a comma in front. In an
    // inlined level the comma carries a blank instead of a line break.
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
    // Everything inside an inlined container is inlined too, whatever the caller passes.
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
    // endArray() picks the bracket from the level's own record, so one body serves both.
    return endArray();
}

JsonWriter& JsonWriter::endArray() {
    // A container must be open, since back() on an empty vector is undefined.
    Level l = m_levels.back();
    m_levels.pop_back();
    // The level is already popped, so the bracket lines up with the line that opened it. An empty
    // container closes at once, as "{}" or "[]".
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
    // The longest value, -9223372036854775808, has 20 characters, so the conversion cannot run out
    // of room.
    char text[24];
    auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    (void)ec;
    m_buffer.append(text, end);
    return *this;
}

JsonWriter& JsonWriter::number(double v) {
    // JSON has no NaN or infinity. This comes before beforeValue() because null() calls it itself,
    // and a second call would count the element twice.
    if (!std::isfinite(v))
        return null();
    beforeValue();
    char text[40];
    int n = std::snprintf(text, sizeof text, "%.9g", v);
    m_buffer.append(text, std::size_t(n));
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

bool JsonWriter::finish() {
    // Ends the output with a line break and writes what is left, even if an earlier write failed.
    m_buffer += '\n';
    if (std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_out) != m_buffer.size())
        m_failed = true;
    m_buffer.clear();
    // Buffered output may fail only when it is flushed, for example on a full disk, so success is
    // judged after the flush.
    if (std::fflush(m_out) != 0 || std::ferror(m_out))
        m_failed = true;
    return !m_failed;
}

std::string JsonWriter::quoted(std::string_view utf8) {
    std::string out = "\"";
    appendEscaped(out, utf8);
    out += '"';
    return out;
}

// --- info ------------------------------------------------------------------------------------

std::vector<InfoExtra>& infoExtras() {
    // Created on the first call, so the list can be used from static initialisers in any file,
    // whatever their order. All callers share this one list.
    static std::vector<InfoExtra> extras;
    return extras;
}

} // namespace vardex::cli
