#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A decimal number as the window's numeric fields hold it: what is assigned is kept
// unrounded, 2.5 equals 2.50, and a double put into it keeps 15 significant digits.
// Stored as mantissa · 10^(−scale), normalised (no trailing zeros in the mantissa).
class Decimal {
public:
    Decimal() = default;

    static Decimal fromDouble(double value);
    static Decimal fromParts(std::int64_t mantissa, int scale);
    // Parses [+-]digits[.digits] with '.' or the given separator; up to 18 digits.
    static std::optional<Decimal> parse(std::string_view text, std::string_view separator = ".");

    double toDouble() const;
    // Rounded half away from zero to the given places, with the given separator.
    std::string toFixed(int places, std::string_view separator = ".") const;

    Decimal operator+(const Decimal& other) const;
    Decimal operator*(int factor) const;
    friend bool operator==(const Decimal&, const Decimal&) = default;
    bool operator<(const Decimal& other) const;
    bool operator>(const Decimal& other) const { return other < *this; }

private:
    void normalise();
    std::int64_t m_mantissa = 0;
    int m_scale = 0;
};
