// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <iconv.h>

#include "tavlin/text_encoding.h"

using namespace tavlin;

namespace {

// The C library's own converter, as an independent reference.
std::string IconvCp1251(const std::string& bytes) {
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return "?";
    std::string in = bytes;
    std::string out(16, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1))
        return "?";
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace

TEST(TextEncoding, Cp1251TableAgreesWithTheCLibrary) {
    for (int b = 0x20; b <= 0xFF; ++b) {
        if (b == 0x98 || b == 0x7F)
            continue; // 0x98 is unassigned
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(Cp1251ToUtf8(byte), IconvCp1251(byte)) << std::hex << b;
    }
    EXPECT_EQ(Cp1251ToUtf8("\x98"), "\xEF\xBF\xBD");
    EXPECT_EQ(Cp1251ToUtf8("\xcf\xf0\xe8\xe2\xe5\xf2, A"), "Привет, A");
}

TEST(TextEncoding, SymbolBytesAreUtf8WhenValidElseLatin1) {
    EXPECT_EQ(SymbolBytesToUtf8("abc"), "abc");
    EXPECT_EQ(SymbolBytesToUtf8("caf\xe9"), "café");
    EXPECT_EQ(SymbolBytesToUtf8("Жук"), "Жук");
    EXPECT_EQ(SymbolBytesToUtf8("\xc0\x80"), "\xc3\x80\xc2\x80"); // overlong form is not UTF-8
    EXPECT_EQ(Utf8ToSymbolBytes("café"), "caf\xe9");
    EXPECT_EQ(Utf8ToSymbolBytes("Жук"), "Жук");
    EXPECT_EQ(SymbolBytesToUtf8(Utf8ToSymbolBytes("grüße")), "grüße");
}

TEST(TextEncoding, LineEnds) {
    EXPECT_EQ(CrLfToLf("a\r\nb\rc\n"), "a\nb\rc\n");
    EXPECT_EQ(LfToCrLf("a\nb\n"), "a\r\nb\r\n");
    EXPECT_EQ(LfToCrLf("one"), "one");
}

// Every plane: four bytes from U+10000 on (RFC 3629, 3); what is no character becomes U+FFFD.
TEST(TextEncoding, AppendUtf8WritesEveryCodePoint) {
    const struct {
        std::uint32_t code;
        std::string utf8;
    } cases[] = {
        {0x41, "A"},
        {0xE9, "\xC3\xA9"},
        {0x416, "\xD0\x96"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        std::string out;
        AppendUtf8(out, c.code);
        EXPECT_EQ(out, c.utf8) << std::hex << c.code;
        std::uint32_t back = 0;
        EXPECT_EQ(Utf8SequenceLength(out, 0, back), out.size()) << std::hex << c.code;
    }
}
