/*
 * Checks that control and invisible characters come out spelled as plain text. ASCII control bytes
 * and invalid UTF-8 become hex escapes, byte by byte, while valid but invisible code points become
 * their U+ number in angle brackets. A separate test covers the length limit.
 */
#include "text/visible_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    // Becomes the suffix of the test's name, so it must be unique and free of spaces and
    // punctuation.
    const char* name;
    // Not a C string, which would end at the zero byte of the NUL case.
    std::string text;
    std::string shown;
};

class VisibleText : public ::testing::TestWithParam<Case> {};

TEST_P(VisibleText, ShowsWhatTheBytesAreAndNothingTheyDo)
{
    EXPECT_EQ(visibleText(GetParam().text), GetParam().shown);
}

// One case a line, as a table reads.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Text, VisibleText,
    ::testing::Values(
        Case{"plain", "2.5e3", "2.5e3"},
        Case{"cyrillic_stays", "пять №1 ✓", "пять №1 ✓"},
        Case{"clear_screen", "\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},
        Case{"retitle", "\x1b]0;pwned\x07", "\\x1b]0;pwned\\x07"},
        Case{"nul_and_delete", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
        Case{"tab_and_newline", "a\tb\nc\r", "a\\x09b\\x0ac\\x0d"},
        Case{"backslash_is_doubled", "a\\x1b", "a\\\\x1b"},
        Case{"byte_order_mark", "\xEF\xBB\xBF" "2", "<U+FEFF>2"},
        Case{"zero_width_and_direction", "1\u200B2\u202E3\u2066", "1<U+200B>2<U+202E>3<U+2066>"},
        Case{"no_break_space", "1\u00A02", "1<U+00A0>2"},
        Case{"c1_control", "a\u0085b\u009Bc", "a<U+0085>b<U+009B>c"},
        Case{"tag_character", "x\U000E0041", "x<U+E0041>"},
        Case{"invalid_byte", "a\xFF" "b", "a\\xffb"},
        Case{"truncated_sequence", "a\xD0", "a\\xd0"},
        Case{"overlong_slash", "\xC0\xAF", "\\xc0\\xaf"},
        Case{"surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"}),
    [](const auto& test) { return std::string(test.param.name); });
// clang-format on

TEST(VisibleTextLimit, CutsAfterSoManyCharactersWithoutSplittingOne)
{
    // The ellipsis comes on top of the three characters kept; text of exactly three gets none.
    EXPECT_EQ(visibleText("abcdef", 3), "abc…");
    EXPECT_EQ(visibleText("abc", 3), "abc");
    EXPECT_EQ(visibleText("жжжж", 2), "жж…");                  // characters, not bytes
    EXPECT_EQ(visibleText("\x1b\x1b\x1b", 2), "\\x1b\\x1b…");  // an escape is one character
}

}  // namespace
