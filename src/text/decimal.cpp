/*
 * Holds a decimal number as a 64-bit integer mantissa and a count of decimal places, the value
 * being mantissa × 10^−scale. Text, doubles and results of arithmetic pass through fromParts,
 * which brings equal values to the same parts. Sums, products and comparisons work on 128-bit
 * integers while the numbers allow it, and otherwise fall back to doubles.
 */
#include "text/decimal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

__extension__ using Int128 = __int128;

// 10^18 is the largest power of ten in 64 bits, so a shift must be checked to be at most 18 before
// it indexes this table.
constexpr std::int64_t kPow10[19] = {1,
                                     10,
                                     100,
                                     1000,
                                     10000,
                                     100000,
                                     1000000,
                                     10000000,
                                     100000000,
                                     1000000000,
                                     10000000000,
                                     100000000000,
                                     1000000000000,
                                     10000000000000,
                                     100000000000000,
                                     1000000000000000,
                                     10000000000000000,
                                     100000000000000000,
                                     1000000000000000000};

}  // namespace

void Decimal::normalise()
{
    // Zero must leave here: 0 % 10 is 0, so the loop below would never end.
    if (m_mantissa == 0) {
        m_scale = 0;
        return;
    }
    // The scale may go below zero: 1500 with scale 0 becomes 15 with scale −2.
    while (m_mantissa % 10 == 0) {
        m_mantissa /= 10;
        --m_scale;
    }
}

Decimal Decimal::fromParts(std::int64_t mantissa, int scale)
{
    Decimal d;
    d.m_mantissa = mantissa;
    d.m_scale = scale;
    d.normalise();
    return d;
}

Decimal Decimal::fromDouble(double value)
{
    // Infinities and NaN have no decimal form and give the same default value as zero.
    if (!std::isfinite(value) || value == 0)
        return {};
    // 15 significant digits: d.dddddddddddddde±x
    std::array<char, 40> buf{};
    // Rounding to 15 digits drops binary noise: 0.1 + 0.2 prints as 3.00000000000000e-01 and ends
    // as mantissa 3, scale 1.
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific, 14);
    const std::string_view text(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
    const auto e = text.find('e');
    std::int64_t mantissa = 0;
    for (const char c : text.substr(0, e))
        if (c >= '0' && c <= '9')
            mantissa = mantissa * 10 + (c - '0');
    if (text[0] == '-')
        mantissa = -mantissa;
    int exponent = 0;
    std::string_view expText = text.substr(e + 1);
    // std::from_chars takes no leading plus, and the exponent would stay 0.
    if (!expText.empty() && expText.front() == '+')
        expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    // The mantissa holds 14 digits after the point: 250 has exponent 2, so scale 12, which
    // normalising turns into 25 with scale −1.
    return fromParts(mantissa, 14 - exponent);
}

std::optional<Decimal> Decimal::parse(std::string_view text, std::string_view separator)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int64_t mantissa = 0;
    int scale = 0;
    int digits = 0;
    bool anyDigit = false;
    bool fraction = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            // Leading zeros are not counted, so 0.05 has one digit but scale 2. The limit of 18
            // keeps the mantissa within 64 bits.
            if (mantissa != 0 || c != '0')
                ++digits;
            if (digits > 18)
                return std::nullopt;
            mantissa = mantissa * 10 + (c - '0');
            if (fraction)
                ++scale;
            ++i;
            continue;
        }
        // After the point or separator only digits may follow, so 1.2.3 is refused.
        if (fraction)
            return std::nullopt;
        if (text.substr(i, 1) == ".") {
            fraction = true;
            ++i;
        } else if (!separator.empty() && text.substr(i, separator.size()) == separator) {
            fraction = true;
            i += separator.size();
        } else {
            return std::nullopt;
        }
    }
    // Refuses empty text, a lone sign and a lone point, while "5." and ".5" pass.
    if (!anyDigit)
        return std::nullopt;
    return fromParts(negative ? -mantissa : mantissa, scale);
}

double Decimal::toDouble() const
{
    // mantissa e −scale, read back correctly rounded and locale-free.
    const std::string text = std::to_string(m_mantissa) + "e" + std::to_string(-m_scale);
    // std::from_chars leaves this 0 when the number is out of a double's range, which
    // checkSourceOneFitsTheFields in the session relies on.
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string Decimal::toFixed(int places, std::string_view separator) const
{
    std::int64_t m = m_mantissa;
    int scale = m_scale;
    if (scale > places) {
        const int drop = scale - places;
        if (drop > 18) {
            m = 0;
        } else {
            const std::int64_t p = kPow10[drop];
            const std::int64_t q = m / p;
            const std::int64_t r = m % p;
            // Halves round away from zero: 2.5 to no places gives 3 and −2.5 gives −3. The sign
            // comes from m, since q may already be 0.
            m = q + (std::llabs(r) * 2 >= p ? (m < 0 ? -1 : 1) : 0);
        }
        scale = places;
    }
    // Taken after rounding, so −0.04 to one place prints as 0.0 without a minus.
    const bool negative = m < 0;
    std::string digits = std::to_string(negative ? -m : m);
    if (scale < 0) {
        digits.append(static_cast<std::size_t>(-scale), '0');
        scale = 0;
    }
    // Pad the fraction to the requested places.
    std::string fractionDigits;
    if (scale > 0) {
        // Leaves at least one digit before the point: 5 with scale 3 becomes 0005, split into 0
        // and 005.
        if (static_cast<int>(digits.size()) <= scale)
            digits.insert(0, static_cast<std::size_t>(scale - static_cast<int>(digits.size()) + 1), '0');
        fractionDigits = digits.substr(digits.size() - static_cast<std::size_t>(scale));
        digits.erase(digits.size() - static_cast<std::size_t>(scale));
    }
    fractionDigits.append(static_cast<std::size_t>(places - scale), '0');
    std::string out = (negative && m != 0 ? "-" : "") + digits;
    if (places > 0)
        out += std::string(separator) + fractionDigits;
    return out;
}

Decimal Decimal::operator+(const Decimal& other) const
{
    const int scale = m_scale > other.m_scale ? m_scale : other.m_scale;
    const int da = scale - m_scale;
    const int db = scale - other.m_scale;
    Int128 a = m_mantissa, b = other.m_mantissa;
    // A mantissa under 10^19 times at most 10^18 stays far inside 128 bits. For 1.5 + 0.25 the
    // common scale is 2, and 150 + 25 gives 1.75.
    if (da <= 18 && db <= 18) {
        a *= kPow10[da];
        b *= kPow10[db];
        const Int128 sum = a + b;
        if (sum >= INT64_MIN && sum <= INT64_MAX)
            return fromParts(static_cast<std::int64_t>(sum), scale);
    }
    // This way is rounded to 15 significant digits by fromDouble.
    return fromDouble(toDouble() + other.toDouble());
}

Decimal Decimal::operator*(int factor) const
{
    // The product is formed in 128 bits, so it can't overflow before the range check.
    const Int128 product = static_cast<Int128>(m_mantissa) * factor;
    if (product >= INT64_MIN && product <= INT64_MAX)
        return fromParts(static_cast<std::int64_t>(product), m_scale);
    return fromDouble(toDouble() * factor);
}

bool Decimal::operator<(const Decimal& other) const
{
    const int scale = m_scale > other.m_scale ? m_scale : other.m_scale;
    const int da = scale - m_scale;
    const int db = scale - other.m_scale;
    // Compares exactly at the common scale; with a wider gap, values that round to the same double
    // count as not less.
    if (da <= 18 && db <= 18)
        return static_cast<Int128>(m_mantissa) * kPow10[da] < static_cast<Int128>(other.m_mantissa) * kPow10[db];
    return toDouble() < other.toDouble();
}
