// SPDX-License-Identifier: Apache-2.0
// Control characters of decoded text: escaped on one line, shown as pictures, taken back.
#include <gtest/gtest.h>

#include "tavlin/control_characters.h"

using namespace tavlin;

// Runs tables of text through the two ways of making control characters visible. Escaping is
// checked one way only, while pictures are checked in both directions because the original text
// must come back byte for byte. Texts holding a NUL are built with an explicit length, since a
// plain literal would end there.
TEST(ControlCharacters, EscapedOnOneLine) {
    const struct {
        const char* name;
        std::string text;
        std::string escaped;
    } cases[] = {
        {"plain text passes", "Hello, tavlin!", "Hello, tavlin!"},
        {"line breaks cannot break the line", "one\ntwo\r\nthree", "one\\ntwo\\r\\nthree"},
        {"a backslash is doubled, so escapes stay unambiguous", "C:\\n", "C:\\\\n"},
        {"GS1 separator", std::string("(01)1\x1d(10)A"), "(01)1\\x1d(10)A"},
        {"NUL and DEL", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
        {"tab", "a\tb", "a\\tb"},
        {"C1 next line and the Unicode line separator",
         "a\xc2\x85"
         "b\xe2\x80\xa8"
         "c",
         "a\\u0085b\\u2028c"},
        {"other characters pass", "\xd0\x9f\xd1\x80\xd0\xb8", "\xd0\x9f\xd1\x80\xd0\xb8"},
        {"bytes that are not UTF-8 pass", "\xff\n", "\xff\\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeControls(c.text), c.escaped) << c.name;
}

TEST(ControlCharacters, ShownAsPicturesAndTakenBackExactly) {
    // A control below 0x20 shows as U+2400 plus its code, so 0x1D gives U+241D; DEL has its own
    // picture, U+2421. Literals are split after a hex escape where the next character is a hex
    // digit, which the escape would otherwise swallow.
    const struct {
        const char* name;
        std::string text;
        std::string shown;
    } cases[] = {
        {"GS shows as U+241D",
         std::string("01\x1d"
                     "10"),
         "01\xe2\x90\x9d"
         "10"},
        {"line feed and tab stay", "a\nb\tc", "a\nb\tc"},
        {"a lone carriage return shows", "a\rb",
         "a\xe2\x90\x8d"
         "b"},
        {"NUL and DEL", std::string("\0\x7f", 2), "\xe2\x90\x80\xe2\x90\xa1"},
        {"text without controls is unchanged", "\xd0\x9f GS1", "\xd0\x9f GS1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShowControls(c.text), c.shown) << c.name;
        // Line feed and tab have no picture in the shown text, so the way back must leave them
        // alone too.
        EXPECT_EQ(ControlsFromPictures(c.shown), c.text) << c.name;
    }
}
