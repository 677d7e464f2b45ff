// SPDX-License-Identifier: Apache-2.0
// The SYMBOL_INFO of RecognizeEx through the protected call and the recognition workflow:
// it comes back from the child with the text's full length, is not believed when garbled,
// and is asked for only on request.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tavlin/protected_call.h"
#include "tavlin/workflows.h"
#include "test_support.h"

using namespace tavlin;
using namespace std::string_literals;

namespace {

constexpr int kTextSize = 16;

ReadingCallWithInfo Answering(const std::string& text, int32_t textLength, int32_t size) {
    return [=](int* corners, char* out, SYMBOL_INFO* info) {
        corners[0] = 7;
        std::memcpy(out, text.data(), text.size());
        if (info == nullptr)
            return 0;
        info->Size = size;
        info->TextLength = textLength;
        std::memcpy(info->Symbology, "]d2", 4);
        info->Gs1 = 1;
        info->EciCount = 1;
        info->Eci[0] = 26;
        return 0;
    };
}

} // namespace

TEST(SymbolInfoCall, InfoAndTextWithNulBytesComeBack) {
    const ModuleCallResult r =
        RunProtectedWithInfo(Answering("A\0B"s, 3, sizeof(SYMBOL_INFO)), kTextSize, nullptr, 1);
    ASSERT_EQ(r.Result, 0);
    EXPECT_EQ(r.Text, "A\0B"s);
    EXPECT_EQ(r.Corners[0], 7);
    ASSERT_TRUE(r.Info);
    EXPECT_STREQ(r.Info->Symbology, "]d2");
    EXPECT_EQ(r.Info->Gs1, 1);
    EXPECT_EQ(r.Info->Eci[0], 26);
}

TEST(SymbolInfoCall, GarbledOrFailedAnswersBringNoInfo) {
    // A length beyond the buffer, or a record whose Size the module changed: the text up to its
    // first NUL only, no record.
    for (const int32_t length : {kTextSize, -1}) {
        const ModuleCallResult r = RunProtectedWithInfo(
            Answering("A\0B"s, length, sizeof(SYMBOL_INFO)), kTextSize, nullptr, 1);
        ASSERT_EQ(r.Result, 0);
        EXPECT_EQ(r.Text, "A");
        EXPECT_FALSE(r.Info);
    }
    const ModuleCallResult resized =
        RunProtectedWithInfo(Answering("AB", 2, 8), kTextSize, nullptr, 1);
    EXPECT_EQ(resized.Text, "AB");
    EXPECT_FALSE(resized.Info);
    // A shorter length than the text's does not cut it.
    const ModuleCallResult shorter =
        RunProtectedWithInfo(Answering("ABC", 1, sizeof(SYMBOL_INFO)), kTextSize, nullptr, 1);
    EXPECT_EQ(shorter.Text, "ABC");
    const ReadingCallWithInfo failing = [](int*, char*, SYMBOL_INFO* info) {
        info->TextLength = 0;
        return 3;
    };
    const ModuleCallResult failed = RunProtectedWithInfo(failing, kTextSize, nullptr, 1);
    EXPECT_EQ(failed.Result, 3);
    EXPECT_FALSE(failed.Info);
}

TEST(SymbolInfoCall, RecognitionAsksForInfoOnlyOnRequest) {
    tavlin_test::TempDir dir;
    tavlin_test::AddModule(dir.Path(), tavlin_test::WorkingModule("quendil"), "quendil.so");
    ModuleTable modules;
    modules.Discover(dir.Str(), 0);
    const EncodeReport encoded = RunEncoding(modules, "GS1 0123", 4, 0, 0, 0);
    ASSERT_EQ(encoded.Result, 0);
    PrepareOptions options;
    options.Adapt = false;
    // Some quiet zone around the symbol.
    Picture24 picture = Picture24::Blank(encoded.Symbol.Width + 40, encoded.Symbol.Height + 40);
    for (int y = 0; y < encoded.Symbol.Height; ++y)
        std::memcpy(picture.Pixel(20, y + 20), encoded.Symbol.Pixel(0, y),
                    3 * static_cast<size_t>(encoded.Symbol.Width));

    const ReadingReport plain = RunRecognition(modules, picture, options, {}, "en");
    ASSERT_EQ(plain.Result, 0);
    EXPECT_FALSE(plain.Info);
    const ReadingReport withInfo = RunRecognition(modules, picture, options, {}, "en", true);
    ASSERT_EQ(withInfo.Result, 0);
    EXPECT_EQ(withInfo.Text, plain.Text);
    EXPECT_EQ(withInfo.Corners, plain.Corners);
    ASSERT_TRUE(withInfo.Info);
    EXPECT_STREQ(withInfo.Info->Symbology, "]d1");
    EXPECT_EQ(withInfo.Info->TextLength, 8);
}
