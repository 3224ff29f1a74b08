/*
 * Turns doubles into text for the window and for reports through one shared general-format
 * conversion, so neither depends on the process locale.
 */
#include "text/number_text.h"

#include <array>
#include <charconv>
#include <cmath>

namespace {

std::string general(double value, int precision)
{
    // Ample at precision 15: the longest text, such as -1.23456789012345e-308, takes 22
    // characters.
    std::array<char, 64> buf{};
    // to_chars with a precision is defined as printf's %.*g in the C locale.
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::general, precision);
    return std::string(buf.data(), res.ptr);
}

}  // namespace

std::string windowNumber(double value, const std::string& decimalSeparator)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "∞" : "-∞";
    std::string text = general(value, 15);
    std::string out;
    out.reserve(text.size() + decimalSeparator.size());
    // With the separator "," the text 1.5e+20 becomes 1,5E+20.
    for (const char c : text) {
        if (c == '.')
            out += decimalSeparator;
        else if (c == 'e')
            out += 'E';
        else
            out += c;
    }
    return out;
}

std::string reportNumber(double value)
{
    return general(value, 6);
}
