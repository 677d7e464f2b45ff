// SPDX-License-Identifier: Apache-2.0
// The SYMBOL_INFO of RecognizeEx through a module call and the recognition workflow: it comes
// back with the text's full length, is not believed when garbled, and is asked for only on
// request.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tavlin/direct_call.h"
#include "tavlin/isolated_module_call.h"
#include "tavlin/workflows.h"
#include "test_support.h"

using namespace tavlin;
using namespace std::string_literals;

namespace {

constexpr int kTextSize = 16;

// What a module left in its buffers: the text bytes, and facts of the given length and size.
ModuleCallResult Answer(const std::string& bytes, int32_t textLength, int32_t size,
                        bool withInfo = true, int result = 0) {
    std::vector<char> text(kTextSize, '\0');
    std::copy(bytes.begin(), bytes.end(), text.begin());
    const int corners[contract::kCornerCount] = {7};
    SYMBOL_INFO info{};
    info.Size = size;
    info.TextLength = textLength;
    std::memcpy(info.Symbology, "]d2", 4);
    info.Gs1 = 1;
    info.EciCount = 1;
    info.Eci[0] = 26;
    return FinishModuleCall(result, text, corners, withInfo ? &info : nullptr, nullptr, 1);
}

} // namespace

TEST(SymbolInfoCall, InfoAndTextWithNulBytesComeBack) {
    const ModuleCallResult r = Answer("A\0B"s, 3, sizeof(SYMBOL_INFO));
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
        const ModuleCallResult r = Answer("A\0B"s, length, sizeof(SYMBOL_INFO));
        ASSERT_EQ(r.Result, 0);
        EXPECT_EQ(r.Text, "A");
        EXPECT_FALSE(r.Info);
    }
    const ModuleCallResult resized = Answer("AB", 2, 8);
    EXPECT_EQ(resized.Text, "AB");
    EXPECT_FALSE(resized.Info);
    // A shorter length than the text's does not cut it.
    EXPECT_EQ(Answer("ABC", 1, sizeof(SYMBOL_INFO)).Text, "ABC");
    // A text that fills the whole buffer without a terminator is cut, never overrun.
    EXPECT_EQ(Answer(std::string(kTextSize, 'x'), 0, 0, false).Text,
              std::string(kTextSize - 1, 'x'));
    const ModuleCallResult failed = Answer("", 0, sizeof(SYMBOL_INFO), true, 3);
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

    const ModuleCaller call = IsolatedCaller({ModuleWorkerProgram(), dir.Str()}, 0);
    const ReadingReport plain = RunRecognition(modules, picture, options, {}, "en", call);
    ASSERT_EQ(plain.Result, 0);
    EXPECT_FALSE(plain.Info);
    const ReadingReport withInfo = RunRecognition(modules, picture, options, {}, "en", call, true);
    ASSERT_EQ(withInfo.Result, 0);
    EXPECT_EQ(withInfo.Text, plain.Text);
    EXPECT_EQ(withInfo.Corners, plain.Corners);
    ASSERT_TRUE(withInfo.Info);
    EXPECT_STREQ(withInfo.Info->Symbology, "]d1");
    EXPECT_EQ(withInfo.Info->TextLength, 8);
}
