// The built modules' Recognize export, loaded as the program loads it: full-range and compact
// reading per module, the corner and text buffers, and ownership of the picture.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "aztec_test_writer.h"
#include "module_contract.h"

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

TEST_F(ModuleRecognize, PictureMarkedInPlaceAndKeptWhenNotValid) {
    const Rendered symbol = Symbol(false, "kept");
    std::vector<uint8_t> pixels = symbol.pixels;
    lisomat::IMG img{pixels.data(), symbol.width, symbol.lineBytes, symbol.height, 0, 1};
    int points[8];
    char text[contract::kRecognizeTextSize];
    recognize[1](img, 0, 0, img.Width - 1, img.Height - 1, points, text);
    // Still ours (the module must not have released it): light pixels by dark ones read 128.
    int marked = 0;
    for (uint8_t v : pixels)
        marked += v == 128;
    EXPECT_GT(marked, 100);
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
