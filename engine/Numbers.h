#pragma once
// Floating-point numbers to and from text, as std::to_chars and std::from_chars write and read
// them. Some standard libraries (libc++ 14, which the WebAssembly toolchain ships) lack the
// floating-point overloads; there the portable versions below stand in, so the numbers a run
// prints are the same text on every platform.
#include <charconv>
#include <string>
#include <type_traits>

namespace engine {

// The shortest text that reads back as exactly `value`: plain or scientific notation,
// whichever is shorter (plain on a tie); "inf", "-inf", "nan" for the values without digits.
std::string ShortestText(double value);
std::string ShortestText(float value);

// Reads a number at the start of [first, last) as std::from_chars does (general format: an
// optional '-', digits with an optional point and exponent, or inf, infinity, nan).
std::from_chars_result ParseFloat(const char* first, const char* last, double& value);

// std::from_chars for every arithmetic type, floating-point included.
template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
    if constexpr (std::is_floating_point_v<T>) {
        double wide = 0;
        auto result = ParseFloat(first, last, wide);
        if (result.ec == std::errc()) value = static_cast<T>(wide);
        return result;
    } else {
        return std::from_chars(first, last, value);
    }
}

namespace detail {
// The portable versions, built everywhere so that tests hold them to the standard ones.
std::string ShortestTextPortable(double value);
std::string ShortestTextPortable(float value);
std::from_chars_result ParseFloatPortable(const char* first, const char* last, double& value);
}  // namespace detail

}  // namespace engine
