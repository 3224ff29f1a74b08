/*
 * Escapes text for display in one pass over its bytes. At each position decode yields a code point
 * and its length, or length 0 for malformed bytes, and visibleText picks the output from that.
 * Each turn consumes at least one byte, so the loop ends on malformed input too.
 */
#include "text/visible_text.h"

#include <cstdint>
#include <cstdio>

namespace {

// The code point of the UTF-8 sequence at text[pos] and its length, or length 0
// where the bytes are not well-formed UTF-8 (overlong forms and surrogates included).
std::size_t decode(std::string_view text, std::size_t pos, char32_t& cp)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[pos + k]); };
    const unsigned char b0 = byte(0);
    std::size_t length = 0;
    char32_t least = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, cp = b0 & 0x1F, least = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, cp = b0 & 0x0F, least = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, cp = b0 & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (pos + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(k) & 0x3F);
    }
    // ED A0 80 assembles to 0xD800 and is refused as a surrogate; E0 80 80 gives 0, below the
    // 0x800 that a three-byte form must reach.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

// Characters that draw nothing, or draw a gap that passes for a separator.
bool invisible(char32_t c)
{
    return (c >= 0x80 && c <= 0xA0) || c == 0xAD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 ||
           c == 0x1680 || c == 0x17B4 || c == 0x17B5 || (c >= 0x180B && c <= 0x180F) || (c >= 0x2000 && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0x3164 ||
           (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFFB) || c == 0xFFFE ||
           c == 0xFFFF || (c >= 0xE0000 && c <= 0xE0FFF);
}

}  // namespace

std::string visibleText(std::string_view text, std::size_t maxChars)
{
    std::string out;
    std::size_t chars = 0;
    char buf[16];
    for (std::size_t pos = 0; pos < text.size();) {
        // The limit counts source characters, not the length of their escapes, and is tested only
        // while input remains: with 3, "abc" comes back whole and "abcd" gives "abc…".
        if (chars == maxChars)
            return out + "…";
        char32_t cp = 0;
        const std::size_t length = decode(text, pos, cp);
        if (length == 0 || cp < 0x20 || cp == 0x7F) {
            // Only this one byte is consumed, so decoding resumes right after it: E2 41 becomes
            // \xe2A.
            std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(text[pos]));
            out += buf;
            pos += 1;
        } else if (cp == '\\') {
            // Doubled so that a backslash in the text cannot be taken for the start of an escape.
            out += "\\\\";
            pos += 1;
        } else if (invisible(cp)) {
            std::snprintf(buf, sizeof buf, "<U+%04X>", static_cast<unsigned>(cp));
            out += buf;
            pos += length;
        } else {
            out.append(text.substr(pos, length));
            pos += length;
        }
        ++chars;
    }
    return out;
}
