// SPDX-License-Identifier: Apache-2.0
// Decoded data under its ECI designators: each stretch in its own character set, anything
// that does not convert kept as ISO/IEC 8859-1 so that no byte is lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavlin/eci_text.h"

using tavlin::EciMark;

namespace {

struct Case {
    const char* name;
    std::string bytes;
    std::vector<EciMark> marks;
    std::string utf8;
};

TEST(EciBytesToUtf8, EachStretchInItsCharacterSet) {
    const Case cases[] = {
        {"no designator: ISO 8859-1", "\xB6\xE9", {}, "\xC2\xB6\xC3\xA9"},
        {"ECI 7 (ISO 8859-5) after one byte", "\xB6\xB6", {{7, 1}}, "\xC2\xB6\xD0\x96"},
        {"ECI 26 UTF-8", "\xC3\xA9t\xC3\xA9", {{26, 0}}, "\xC3\xA9t\xC3\xA9"},
        {"ECI 22 Windows-1251", "\xC6", {{22, 0}}, "\xD0\x96"},
        {"ECI 20 Shift JIS", "\x82\xA0", {{20, 0}}, "\xE3\x81\x82"},
        {"ECI 25 UTF-16BE", std::string("\x04\x16", 2), {{25, 0}}, "\xD0\x96"},
        {"two switches", "a\xB6\xB6\xB6", {{7, 1}, {3, 3}}, "a\xD0\x96\xD0\x96\xC2\xB6"},
        {"invalid UTF-8 stays ISO 8859-1", "\xFF\xFE", {{26, 0}}, "\xC3\xBF\xC3\xBE"},
        // iconv lets this through from UTF-8 to UTF-8: past U+10FFFF, no character.
        {"beyond U+10FFFF stays ISO 8859-1",
         "\xF4\x90\x80\x80",
         {{26, 0}},
         "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
        {"odd UTF-16BE stays ISO 8859-1", "\x04", {{25, 0}}, "\x04"},
        {"binary data (899) as bytes", "\xB6", {{899, 0}}, "\xC2\xB6"},
        {"unassigned designator as bytes", "\xB6", {{123456, 0}}, "\xC2\xB6"},
        {"offsets past the end or backwards are clamped",
         "\xB6\xB6",
         {{7, 5}, {26, 1}},
         "\xC2\xB6\xC2\xB6"},
        {"zero bytes pass", std::string("a\0b", 3), {{26, 0}}, std::string("a\0b", 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tavlin::EciBytesToUtf8(c.bytes, c.marks), c.utf8) << c.name;
}

} // namespace
