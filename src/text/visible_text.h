#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text from a file or a path as a message may show it: control characters, bytes
// that are not UTF-8 and a backslash become \x1b, \xff, \\; characters that show
// nothing or pass for a space (byte-order mark, zero-width and direction marks,
// no-break spaces, C1 controls) become <U+FEFF>. Everything else stays, so a
// terminal or a message box shows exactly what the file holds and nothing the file
// could make it do. At most maxChars characters of the result are kept, then "…".
std::string visibleText(std::string_view text, std::size_t maxChars = std::string_view::npos);
