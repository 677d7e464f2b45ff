// The test-only writer draws symbols that an independent reader (ZXingReader) decodes: this
// validates the fixtures the recognition tests rely on.
#include <gtest/gtest.h>

#include "oracle_tools.h"

namespace brisol::testing {
namespace {

class AztecWriterOracle : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!ToolAvailable("ZXingReader"))
            GTEST_SKIP() << "ZXingReader not installed";
    }
};

TEST_F(AztecWriterOracle, FullRangeAndCompactSymbolsOfEverySize) {
    struct Case {
        bool compact;
        int layers;
        int length;
    };
    const Case cases[] = {{false, 1, 5},  {false, 2, 14},  {false, 3, 30},   {false, 4, 50},
                          {false, 5, 70}, {false, 9, 200}, {false, 11, 300}, {true, 1, 4},
                          {true, 2, 15},  {true, 4, 50}};
    for (const Case& c : cases) {
        std::string text;
        for (int i = 0; i < c.length; ++i)
            text += static_cast<char>(i % 2 ? 'a' + i % 26 : 0xE0 + i % 31);
        BitStream s;
        s.PutBinary(text);
        const ModuleMatrix m = DrawAztec(s, {c.compact, c.layers});
        std::string name = c.compact ? "c" : "f";
        name += std::to_string(c.layers);
        EXPECT_EQ(ZxingBytes(WritePgm(Render(m, {3, 3}), name)), Hex(text)) << name;
    }
}

TEST_F(AztecWriterOracle, FlagCharacters) {
    // "AB", FLG(0) (FNC1 inside the data: group separator), 'C'
    BitStream fnc1;
    fnc1.Put(2, 5).Put(3, 5).Put(0, 5).Put(0, 5).Put(0, 3).Put(4, 5);
    EXPECT_EQ(ZxingBytes(WritePgm(Render(DrawAztec(fnc1, {false, 1}), {3, 3}), "fnc1")),
              "41 42 1D 43");
    // 'A', FLG(2) with ECI 26, then two bytes through a binary shift
    BitStream eci;
    eci.Put(2, 5).Put(0, 5).Put(0, 5).Put(2, 3).Put(4, 4).Put(8, 4).PutBinary("\xC3\xA9");
    EXPECT_EQ(ZxingBytes(WritePgm(Render(DrawAztec(eci, {false, 2}), {3, 3}), "eci")), "41 C3 A9");
}

} // namespace
} // namespace brisol::testing
