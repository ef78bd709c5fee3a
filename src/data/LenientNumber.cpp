#include "LenientNumber.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace vardex {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t skipBlanks(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && isBlank(t[i]))
        ++i;
    return i;
}

// The value of a decimal text too large or too small for a double: held at the range's end
// when its magnitude is huge, 0 when it is tiny. The magnitude's decimal exponent is found
// from where the first significant digit stands and the written exponent.
double outOfRangeValue(std::string_view number) {
    bool neg = !number.empty() && number[0] == '-';
    long long magnitude = 0; // decimal exponent of the first significant digit
    bool seenPoint = false, seenDigit = false;
    std::size_t k = 0;
    for (; k < number.size() && number[k] != 'e' && number[k] != 'E'; ++k) {
        char c = number[k];
        if (c == '.') {
            seenPoint = true;
        } else if (isDigit(c)) {
            if (!seenDigit && c != '0')
                seenDigit = true;
            if (seenDigit && !seenPoint)
                ++magnitude;
            else if (!seenDigit && seenPoint)
                --magnitude;
        }
    }
    if (k < number.size()) {
        long long e = 0;
        bool eneg = false;
        ++k;
        if (k < number.size() && (number[k] == '+' || number[k] == '-'))
            eneg = number[k++] == '-';
        for (; k < number.size() && isDigit(number[k]); ++k)
            if (e < 1000000)
                e = e * 10 + (number[k] - '0');
        magnitude += eneg ? -e : e;
    }
    if (magnitude <= 0)
        return 0.0;
    return neg ? -DBL_MAX : DBL_MAX;
}

} // namespace

double lenientToDouble(std::string_view text) {
    std::size_t i = skipBlanks(text);
    std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0.0;
    // An exponent counts only when at least one digit follows it ("1e" is 1).
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    // from_chars reads the C locale's form whatever the process locale is; it takes no
    // leading '+'.
    std::size_t first = start;
    if (text[first] == '+')
        ++first;
    double v = 0.0;
    auto [ptr, ec] = std::from_chars(text.data() + first, text.data() + i, v);
    (void)ptr;
    if (ec == std::errc::result_out_of_range)
        v = outOfRangeValue(text.substr(start, i - start));
    if (std::isnan(v))
        return 0.0;
    if (std::isinf(v))
        return v > 0 ? DBL_MAX : -DBL_MAX;
    return v;
}

float lenientToFloat(std::string_view text) {
    return finiteFloat(lenientToDouble(text));
}

int lenientToInt(std::string_view text) {
    std::size_t i = skipBlanks(text);
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        neg = text[i++] == '-';
    long long v = 0;
    while (i < text.size() && isDigit(text[i])) {
        if (v < static_cast<long long>(INT_MAX) + 1)
            v = v * 10 + (text[i] - '0');
        ++i;
    }
    if (neg)
        v = -v;
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

int clampToInt16(double value) {
    if (std::isnan(value))
        return 0;
    double t = std::trunc(value);
    if (t > INT16_MAX)
        return INT16_MAX;
    if (t < INT16_MIN)
        return INT16_MIN;
    return static_cast<int>(t);
}

} // namespace vardex
