#include "engine/Numbers.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <version>

namespace engine {
namespace detail {
namespace {

// A finite, non-zero value as its significant digits and decimal exponent:
// value = d.ddd x 10^exponent, with the fewest digits that read back as the value.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

template <class T>
T ReadBack(const std::string& text) {
    if constexpr (std::is_same_v<T, float>)
        return std::strtof(text.c_str(), nullptr);
    else
        return std::strtod(text.c_str(), nullptr);
}

// d.ddd x 10^exponent as text strtod reads.
std::string Scientific(const std::string& digits, int exponent) {
    return digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(exponent);
}

// The p-digit decimal next to `digits` upwards or downwards (carrying and borrowing).
std::optional<Decimal> Neighbour(Decimal d, int step) {
    std::string& s = d.digits;
    int i = static_cast<int>(s.size()) - 1;
    if (step > 0) {
        while (i >= 0 && s[i] == '9') s[i--] = '0';
        if (i < 0) {
            s.insert(s.begin(), '1');
            s.pop_back();
            ++d.exponent;
        } else {
            ++s[i];
        }
    } else {
        while (i >= 0 && s[i] == '0') s[i--] = '9';
        if (i < 0) return std::nullopt;
        --s[i];
        if (s[0] == '0') {
            if (s.size() == 1) return std::nullopt;
            s.erase(s.begin());
            s.push_back('9');
            --d.exponent;
        }
    }
    return d;
}

template <class T>
Decimal Shortest(T value) {
    constexpr int kMaxDigits = std::numeric_limits<T>::max_digits10;
    const double wide = value;
    Decimal best;
    for (int precision = 0; precision < kMaxDigits; ++precision) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*e", precision, wide);
        // "d.ddde±XX": the digits and the exponent apart.
        Decimal nearest;
        const char* p = text;
        for (; *p != 'e'; ++p)
            if (*p >= '0' && *p <= '9') nearest.digits += *p;
        nearest.exponent = std::atoi(p + 1);
        if (ReadBack<T>(Scientific(nearest.digits, nearest.exponent)) == value) return nearest;
        // The nearest decimal of this length can miss on the narrow side of a power of two
        // while its neighbour on the wide side still reads back.
        for (int step : {1, -1}) {
            auto other = Neighbour(nearest, step);
            if (other && ReadBack<T>(Scientific(other->digits, other->exponent)) == value)
                return *other;
        }
        best = nearest;
    }
    return best;
}

template <class T>
std::string ShortestPortable(T value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    const std::string sign = std::signbit(value) ? "-" : "";
    if (std::isinf(value)) return sign + "inf";
    if (value == 0) return sign + "0";
    const Decimal d = Shortest(std::fabs(value));
    const int n = static_cast<int>(d.digits.size());
    const int e = d.exponent;

    std::string scientific = d.digits.substr(0, 1);
    if (n > 1) scientific += "." + d.digits.substr(1);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", e < 0 ? '-' : '+', std::abs(e));
    scientific += exponent;

    std::string plain;
    if (e < 0)
        plain = "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + d.digits;
    else if (n <= e + 1) {
        // Every integer of this length is as short: the exact one is written, as the standard
        // asks (the closest of the shortest).
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(std::fabs(value)));
        plain = whole;
    } else {
        plain = d.digits.substr(0, e + 1) + "." + d.digits.substr(e + 1);
    }
    return sign + (plain.size() <= scientific.size() ? plain : scientific);
}

bool Letter(char c, char lower) {
    return c == lower || c == lower - 'a' + 'A';
}

// Whether [p, last) starts with `word`, ignoring case.
bool StartsWith(const char* p, const char* last, const char* word) {
    for (; *word; ++word, ++p)
        if (p == last || !Letter(*p, *word)) return false;
    return true;
}

bool Digit(const char* p, const char* last) {
    return p != last && *p >= '0' && *p <= '9';
}

}  // namespace

std::string ShortestTextPortable(double value) {
    return ShortestPortable(value);
}
std::string ShortestTextPortable(float value) {
    return ShortestPortable(value);
}

std::from_chars_result ParseFloatPortable(const char* first, const char* last, double& value) {
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;
    if (StartsWith(p, last, "inf")) {
        p += StartsWith(p, last, "infinity") ? 8 : 3;
        value = negative ? -std::numeric_limits<double>::infinity()
                         : std::numeric_limits<double>::infinity();
        return {p, std::errc()};
    }
    if (StartsWith(p, last, "nan")) {
        p += 3;
        // nan(n-char-sequence): taken whole when it closes, else only "nan".
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
            if (q != last && *q == ')') p = q + 1;
        }
        value = negative ? -std::numeric_limits<double>::quiet_NaN()
                         : std::numeric_limits<double>::quiet_NaN();
        return {p, std::errc()};
    }
    const char* start = p;
    while (Digit(p, last)) ++p;
    bool digits = p != start;
    if (p != last && *p == '.') {
        const char* fraction = ++p;
        while (Digit(p, last)) ++p;
        digits = digits || p != fraction;
    }
    if (!digits) return {first, std::errc::invalid_argument};
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (Digit(q, last)) {
            while (Digit(q, last)) ++q;
            p = q;
        }
    }
    // strtod reads the same grammar here: the text was checked above and ends where it should.
    const std::string text(first, p);
    errno = 0;
    const double parsed = std::strtod(text.c_str(), nullptr);
    if (errno == ERANGE && (std::isinf(parsed) || parsed == 0))
        return {p, std::errc::result_out_of_range};
    value = parsed;
    return {p, std::errc()};
}

}  // namespace detail

#if defined(__cpp_lib_to_chars)
namespace {
template <class T>
std::string ShortestStandard(T value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : detail::ShortestTextPortable(value);
}
}  // namespace
std::string ShortestText(double value) {
    return ShortestStandard(value);
}
std::string ShortestText(float value) {
    return ShortestStandard(value);
}
std::from_chars_result ParseFloat(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}
#else
std::string ShortestText(double value) {
    return detail::ShortestTextPortable(value);
}
std::string ShortestText(float value) {
    return detail::ShortestTextPortable(value);
}
std::from_chars_result ParseFloat(const char* first, const char* last, double& value) {
    return detail::ParseFloatPortable(first, last, value);
}
#endif

}  // namespace engine
