// SPDX-License-Identifier: Apache-2.0
// The built modules' Recognize export, loaded as the program loads it: full-range and compact
// reading per module, the corner and text buffers, and ownership of the picture.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "module_contract.h"
#include "symbol_pictures.h"

namespace brisol::testing {
namespace {

class ModuleRecognize : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int k = 0; k < 2; ++k) {
            const std::string path =
                std::string(TAVLIN_BIN_DIR) + "/dll/brisol_" + std::to_string(k + 1) + ".so";
            handles[k] = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            ASSERT_NE(handles[k], nullptr) << dlerror();
            recognize[k] = reinterpret_cast<RecognizeFn>(dlsym(handles[k], contract::kRecognize));
            ASSERT_NE(recognize[k], nullptr);
        }
    }
    void TearDown() override {
        for (void* h : handles)
            if (h != nullptr)
                dlclose(h);
    }

    struct Outcome {
        int code;
        std::string text;
        int points[8];
    };
    // Passes a library-owned copy of the picture over to module k (0: brisol_1, 1: brisol_2).
    Outcome Run(int k, const Rendered& picture) {
        Outcome out{};
        std::memset(out.points, 0x55, sizeof out.points);
        char text[contract::kRecognizeTextSize];
        std::memset(text, 'z', sizeof text);
        text[sizeof text - 1] = '\0';
        lisomat::IMG img = picture.TakeImg();
        out.code = recognize[k](img, 0, 0, img.Width - 1, img.Height - 1, out.points, text);
        out.text = text;
        return out;
    }

    void* handles[2] = {nullptr, nullptr};
    RecognizeFn recognize[2] = {nullptr, nullptr};
};

Rendered Symbol(bool compact, const std::string& text, int turns = 0) {
    BitStream s;
    s.PutBinary(text);
    return Render(DrawAztec(s, {compact, compact ? 2 : 3}), {4, 3, turns});
}

TEST_F(ModuleRecognize, FullRangeInBothModulesCompactOnlyInTheSecond) {
    const Rendered full = Symbol(false, "full-range symbol", 1);
    for (int k = 0; k < 2; ++k) {
        const Outcome r = Run(k, full);
        EXPECT_EQ(r.code, 0) << "brisol_" << k + 1;
        EXPECT_EQ(r.text, "full-range symbol");
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(r.points[i], full.corners[i], 2) << i;
    }
    const Rendered compact = Symbol(true, "compact");
    const Outcome refused = Run(0, compact);
    EXPECT_NE(refused.code, 0);
    EXPECT_EQ(refused.text, std::string(contract::kRecognizeTextSize - 1, 'z')); // untouched
    EXPECT_EQ(refused.points[0], 0x55555555);
    const Outcome read = Run(1, compact);
    EXPECT_EQ(read.code, 0);
    EXPECT_EQ(read.text, "compact");
}

// RecognizeEx reports what the text alone cannot carry: its length past a zero byte, the
// structured-append place, ECIs and the symbology identifier; a failure leaves the record.
TEST_F(ModuleRecognize, RecognizeExReportsTheSymbolsFacts) {
    struct Case {
        const char* name;
        BitStream data;
        std::string text;
        const char* symbology;
        int position, count, eci;
    };
    BitStream appended; // M/L, U/L, "BC": symbol 2 of 3
    appended.Put(29, 5).Put(29, 5).Put(3, 5).Put(4, 5).PutBinary("part");
    BitStream eci; // FLG(2) "26" (UTF-8), then the bytes
    eci.Put(0, 5).Put(0, 5).Put(2, 3).Put(4, 4).Put(8, 4).PutBinary("\xc3\xa9t\xc3\xa9");
    BitStream zero;
    zero.PutBinary(std::string("a\0b", 3));
    BitStream both; // the header of 2 of 3, then FLG(2) "26", then the bytes
    both.Put(29, 5).Put(29, 5).Put(3, 5).Put(4, 5);
    both.Put(0, 5).Put(0, 5).Put(2, 3).Put(4, 4).Put(8, 4).PutBinary("part");
    const Case cases[] = {
        {"zero byte", zero, std::string("a\0b", 3), "]z0", 0, 0, -1},
        {"structured append", appended, "part", "]z6", 2, 3, -1},
        {"ECI", eci, "\xc3\xa9t\xc3\xa9", "]z3", 0, 0, 26},
        {"structured append and ECI", both, "part", "]z9", 2, 3, 26},
    };
    for (int k = 0; k < 2; ++k) {
        const auto recognizeEx =
            reinterpret_cast<RecognizeExFn>(dlsym(handles[k], contract::kRecognizeEx));
        ASSERT_NE(recognizeEx, nullptr) << "brisol_" << k + 1;
        for (const Case& c : cases) {
            lisomat::IMG img = Render(DrawAztec(c.data, {false, 3}), {4, 3, 0}).TakeImg();
            SYMBOL_INFO info{};
            info.Size = sizeof info;
            char text[contract::kRecognizeTextSize] = {};
            int points[8];
            ASSERT_EQ(recognizeEx(img, 0, 0, img.Width - 1, img.Height - 1, points, text, &info), 0)
                << c.name;
            EXPECT_EQ(std::string(text, static_cast<size_t>(info.TextLength)), c.text) << c.name;
            EXPECT_STREQ(info.Symbology, c.symbology) << c.name;
            EXPECT_EQ(info.SequencePosition, c.position) << c.name;
            EXPECT_EQ(info.SequenceCount, c.count) << c.name;
            EXPECT_EQ(info.EciCount, c.eci < 0 ? 0 : 1) << c.name;
            if (c.eci >= 0) {
                EXPECT_EQ(info.Eci[0], c.eci) << c.name;
                EXPECT_EQ(info.EciOffset[0], 0) << c.name;
            }
        }
        SYMBOL_INFO untouched{};
        untouched.Size = sizeof untouched;
        untouched.TextLength = -7;
        char text[contract::kRecognizeTextSize];
        int points[8];
        EXPECT_NE(recognizeEx(lisomat::IMG{}, 0, 0, 10, 10, points, text, &untouched), 0);
        EXPECT_EQ(untouched.TextLength, -7);
    }
}

// A reader-initialisation symbol sets the top bit of the data-codeword count: read with the
// count without it, and reported as reader programming.
TEST_F(ModuleRecognize, ReaderInitialisationSymbolsAreReadAndReported) {
    BitStream data;
    data.PutBinary("$I");
    const auto recognizeEx =
        reinterpret_cast<RecognizeExFn>(dlsym(handles[1], contract::kRecognizeEx));
    ASSERT_NE(recognizeEx, nullptr);
    for (const bool compact : {false, true}) {
        SymbolSpec shape{compact, compact ? 1 : 2};
        shape.readerInit = true;
        lisomat::IMG img = Render(DrawAztec(data, shape), {4, 3, 0}).TakeImg();
        SYMBOL_INFO info{};
        info.Size = sizeof info;
        char text[contract::kRecognizeTextSize] = {};
        int points[8];
        ASSERT_EQ(recognizeEx(img, 0, 0, img.Width - 1, img.Height - 1, points, text, &info), 0)
            << "compact " << compact;
        EXPECT_STREQ(text, "$I");
        EXPECT_EQ(info.ReaderProgramming, 1);
    }
}

// A record with Valid 0 hands nothing over: neither read (no border marks) nor released.
TEST_F(ModuleRecognize, PictureNotValidIsLeftAlone) {
    const Rendered symbol = Symbol(false, "kept");
    std::vector<uint8_t> pixels = symbol.pixels;
    lisomat::IMG img{pixels.data(), symbol.width, symbol.lineBytes, symbol.height, 0, 1};
    int points[8];
    char text[contract::kRecognizeTextSize];
    EXPECT_EQ(recognize[1](img, 0, 0, img.Width - 1, img.Height - 1, points, text), 1);
    EXPECT_EQ(pixels, symbol.pixels);
}

TEST_F(ModuleRecognize, BadPicturesAndRectanglesFailWithoutHarm) {
    int points[8];
    char text[contract::kRecognizeTextSize];
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(recognize[k](lisomat::IMG{}, 0, 0, 10, 10, points, text), 1);
        const Rendered symbol = Symbol(false, "rectangle");
        lisomat::IMG img = symbol.TakeImg();
        // A rectangle reaching far beyond the picture is kept inside it.
        EXPECT_EQ(recognize[k](img, -50, -50, img.Width + 100, img.Height + 100, points, text), 0);
        EXPECT_STREQ(text, "rectangle");
        lisomat::IMG colour = symbol.TakeImg();
        colour.Gray = 0;
        EXPECT_NE(recognize[k](colour, 0, 0, colour.Width - 1, colour.Height - 1, points, text), 0);
        EXPECT_NE(recognize[k](symbol.TakeImg(), 0, 0, 20, 20, points, text), 0); // too small
    }
}

} // namespace
} // namespace brisol::testing
