/*
 * Turns command-line text into checked values and walks the argument list for a command. The parse
 * functions accept a text only as a whole and end in usageError(), which throws, so a returned
 * value has passed its checks. Args keeps one position, m_at, that moves forward as arguments are
 * taken. A command loops until done(), asks nextIsOption(), then calls take() followed by value()
 * for an option that has one, or operand() for the rest. An inline "=value" waits in m_inlineValue
 * between take() and value().
 */
#include "Args.h"

#include <charconv>
#include <cmath>

#include "CProfile.h"
#include "GbkText.h"
#include "TextFormat.h"
#include "ValueRanges.h"

namespace vardex::cli {

namespace {

std::string quoted(std::string_view text) {
    std::string q;
    q.reserve(text.size() + 2);
    q += '"';
    q += text;
    q += '"';
    return q;
}

std::string badNumber(std::string_view text, std::string_view what) {
    return std::string(what) + " 需要一个数字，" + quoted(text) + " 不是";
}

// A leading "+" is accepted as well as "-"; nothing else may precede the digits.
std::string_view withoutPlus(std::string_view text) {
    // std::from_chars reads a "-" but no "+", so the plus is cut off: "+5" becomes "5". "+-5",
    // "++5" and a lone "+" keep theirs and then fail as numbers.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+')
        return text.substr(1);
    return text;
}

[[noreturn]] void outOfRange(std::string_view text, std::string_view what,
                             const ValueRange& range) {
    usageError(std::string(what) + "：" + range.describe() + "，" + quoted(text) + " 超出范围");
}

} // namespace

// --- strict numbers ----------------------------------------------------------------------

long long parseInteger(std::string_view text, std::string_view what, long long min, long long max) {
    std::string_view t = withoutPlus(text);
    long long v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // For a number too large for long long, from_chars still moves end past all the digits. Such a
    // text passes this test and is reported as out of range below, not as something that is no
    // number.
    if (t.empty() || ec == std::errc::invalid_argument || end != t.data() + t.size())
        usageError(badNumber(text, what));
    if (ec == std::errc::result_out_of_range || v < min || v > max)
        usageError(
            strprintf("%.*s 的取值范围是 %lld 到 %lld，", int(what.size()), what.data(), min, max) +
            quoted(text) + " 超出范围");
    return v;
}

float parseFloat(std::string_view text, std::string_view what) {
    std::string_view t = withoutPlus(text);
    float v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec == std::errc::invalid_argument || end != t.data() + t.size())
        usageError(badNumber(text, what));
    // from_chars accepts "inf" and "nan" as valid text, so they have to be refused by value.
    if (ec == std::errc::result_out_of_range || !std::isfinite(v))
        usageError(std::string(what) + " 的数值 " + quoted(text) + " 超出单精度浮点数的范围");
    return v;
}

float parseInRange(std::string_view text, std::string_view what, const ValueRange& range) {
    std::string_view t = withoutPlus(text);
    // Parsing straight to float could round a value onto the limit. With a maximum of 1000,
    // "1000.00001" is refused here, though as a float it would be exactly 1000.
    double v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Unlike in parseFloat, "inf" and "nan" are reported here as not being numbers.
    if (t.empty() || ec == std::errc::invalid_argument || end != t.data() + t.size() ||
        (ec == std::errc() && !std::isfinite(v)))
        usageError(badNumber(text, what));
    // The range is judged on the number as typed, then the stored single-precision value.
    if (ec == std::errc::result_out_of_range || !range.contains(v))
        outOfRange(text, what, range);
    return float(v);
}

std::string rangeText(const ValueRange& range) {
    return strprintf("%g 到 %g %s", range.min, range.max, range.unit);
}

int parseIntegerInRange(std::string_view text, std::string_view what, const ValueRange& range) {
    std::string_view t = withoutPlus(text);
    long long v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec == std::errc::invalid_argument || end != t.data() + t.size())
        usageError(std::string(what) + " 需要一个整数，" + quoted(text) + " 不是");
    if (ec == std::errc::result_out_of_range || !range.contains(double(v)))
        outOfRange(text, what, range);
    // Only the range check guards this cast, so the caller's range must lie within int.
    return int(v);
}

// --- points ------------------------------------------------------------------------------

int parsePointNumber(std::string_view text, std::string_view what) {
    std::string_view t = withoutPlus(text);
    long long v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec == std::errc::invalid_argument || end != t.data() + t.size())
        usageError(std::string(what) + " 需要测点号（从 1 起），" + quoted(text) + " 不是");
    if (ec == std::errc::result_out_of_range || v < 1 || v > kMaxPoints)
        usageError(
            strprintf("%.*s：测点号从 1 起，最大 %d，", int(what.size()), what.data(), kMaxPoints) +
            quoted(text) + " 超出范围");
    // The table's point 1 is index 0, and kMaxPoints becomes kMaxPoints - 1.
    return int(v - 1);
}

PointValue parsePointValue(std::string_view text, std::string_view what) {
    // The first "=" splits the text, so the value may hold more of them: "12=a=b" gives index 11
    // and the value "a=b". An empty value passes and is left to the caller.
    std::size_t eq = text.find('=');
    if (eq == std::string_view::npos)
        usageError(std::string(what) + " 需要 N=值 的形式（N 为测点号，从 1 起），" + quoted(text) +
                   " 不是");
    return {parsePointNumber(text.substr(0, eq), what), std::string(text.substr(eq + 1))};
}

// --- texts -------------------------------------------------------------------------------

std::string checkFieldText(std::string_view text, std::string_view what, const char* fieldName,
                           std::size_t fieldBytes) {
    // fieldBytes must be at least 1, or the unsigned subtraction wraps round.
    const std::size_t room = fieldBytes - 1; // the NUL ends the field
    // The length is measured after conversion, as UTF-8 and GBK differ in size. A field of 10
    // bytes has room for 9: four Chinese characters take 8 and fit, five need 10 and are refused.
    std::optional<std::string> gbk = utf8ToGbkExact(text);
    if (!gbk)
        usageError(strprintf("%.*s：%s（最多 %zu 字节，GBK 编码）写不下 ", int(what.size()),
                             what.data(), fieldName, room) +
                   quoted(text) + "：其中有 GBK 编码没有的字符");
    if (gbk->size() > room)
        usageError(strprintf("%.*s：%s最多 %zu 字节（GBK 编码，一个汉字占 2 字节），",
                             int(what.size()), what.data(), fieldName, room) +
                   quoted(text) + strprintf(" 有 %zu 字节", gbk->size()));
    return std::string(text);
}

// --- scanning ------------------------------------------------------------------------------

Args::Args(std::vector<std::string> args, std::vector<Option> options)
    : m_args(std::move(args)), m_options(std::move(options)) {}

void Args::skipEndOfOptions() {
    // Only the first "--" is dropped. Once m_optionsEnded is set, a later "--" is an ordinary
    // operand.
    if (!m_optionsEnded && m_at < m_args.size() && m_args[m_at] == "--") {
        m_optionsEnded = true;
        ++m_at;
    }
}

bool Args::done() {
    skipEndOfOptions();
    return m_at >= m_args.size();
}

bool Args::nextIsOption() {
    skipEndOfOptions();
    return !m_optionsEnded && m_at < m_args.size() && m_args[m_at].size() > 1 &&
           m_args[m_at][0] == '-';
}

const std::string& Args::peek() {
    skipEndOfOptions();
    // at() throws std::out_of_range when nothing is left, so callers check done() first.
    return m_args.at(m_at);
}

const Option* Args::find(std::string_view name) const {
    // The alias is tested for null before the comparison, since a string_view cannot be made from
    // a null pointer.
    for (const Option& o : m_options)
        if (name == o.name || (o.alias && name == o.alias))
            return &o;
    return nullptr;
}

std::string Args::take() {
    // The caller must have seen done() return false; at the end of the arguments peek() would
    // throw std::out_of_range instead of giving a usage error.
    if (!nextIsOption())
        usageError("多余的参数 " + peek());
    // Drops a value left over from the option before, so that value() cannot hand it to this one.
    m_inlineValue.reset();
    std::string arg = m_args[m_at++];
    // Only long options are split: "--depth=3" becomes "--depth" with the value "3", while "-o=x"
    // is looked up whole. "--depth=" gives an empty value, which still counts as given.
    if (arg.rfind("--", 0) == 0) {
        std::size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            m_inlineValue = arg.substr(eq + 1);
            arg.resize(eq);
        }
    }
    const Option* option = find(arg);
    if (!option)
        usageError("未知的选项 " + arg);
    if (m_inlineValue && !option->value)
        usageError(std::string(option->name) + " 不带取值");
    m_option = option->name;
    return m_option;
}

std::string Args::value() {
    // The inline value is handed out once; a second call would take the next argument.
    if (m_inlineValue) {
        std::string v = std::move(*m_inlineValue);
        m_inlineValue.reset();
        return v;
    }
    if (m_at >= m_args.size())
        usageError(m_option + " 后缺少取值");
    // The argument is not examined, so a value may begin with "-", as in a negative number, and
    // even "--" is taken as a value.
    return m_args[m_at++];
}

void Args::outputValue(std::optional<std::string>& out) {
    if (out)
        usageError("只能给出一个 -o");
    out = value();
}

std::string Args::operand(std::string_view what) {
    if (done())
        usageError("缺少" + std::string(what));
    if (nextIsOption())
        usageError("未知的选项 " + m_args[m_at]);
    return m_args[m_at++];
}

bool Args::takeFileOperand(std::optional<std::string>& path) {
    if (done() || nextIsOption())
        return false;
    if (path)
        usageError("只能给出一个文件，多余的参数 " + peek());
    path = operand("文件");
    return true;
}

bool Args::wantsHelp() const {
    // Scans from the start whatever m_at is, and takes nothing. "--name=value" matches no option
    // name here, so the argument after it is still examined.
    for (std::size_t i = 0; i < m_args.size(); ++i) {
        const std::string& a = m_args[i];
        if (a == "--")
            return false;
        if (a == "--help" || a == "-h")
            return true;
        // The value of an option is no option ("--project -h" names a project "-h").
        if (const Option* o = find(a); o && o->value)
            ++i;
    }
    return false;
}

} // namespace vardex::cli
