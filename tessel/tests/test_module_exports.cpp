// SPDX-License-Identifier: Apache-2.0
// The module as the program sees it: loaded from the working folder, bound by name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ecc200.h"
#include "module_contract.h"
#include "tessel_pictures.h"

namespace {

using namespace tessel_test;

class LoadedModule : public testing::Test {
  protected:
    void SetUp() override {
        const std::string path = std::string(TAVLIN_BIN_DIR) + "/dll/tessel.so";
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
    }
    void TearDown() override {
        if (handle != nullptr)
            dlclose(handle);
    }
    template <typename Fn> Fn Bind(const char* name) {
        return reinterpret_cast<Fn>(dlsym(handle, name));
    }
    void* handle = nullptr;
};

// A drawn symbol as the program's prepared picture: a library buffer, bottom row first.
lisomat::IMG ProgramPicture(const Gray& g) {
    const int lineBytes = (g.width + 3) / 4 * 4;
    std::vector<unsigned char> rows(size_t(lineBytes) * g.height, 255);
    for (int y = 0; y < g.height; ++y)
        std::memcpy(&rows[size_t(g.height - 1 - y) * lineBytes], &g.pixels[size_t(y) * g.width],
                    size_t(g.width));
    lisomat::IMG source{rows.data(), g.width, lineBytes, g.height, 1, 1};
    lisomat::IMG copy{};
    EXPECT_EQ(lisomat::CopyIMG(source, &copy), 0);
    return copy;
}

Gray DrawnSymbol(const std::string& text, std::array<Pt, 4>* corners = nullptr) {
    ecc200::ENCODE_REQUEST request;
    int error = 0;
    const auto symbol = ecc200::EncodeSymbol(request, text, error);
    Modules m{symbol->Symbol.Rows, symbol->Symbol.Columns, symbol->Symbol.Modules};
    Gray g(120, 100, 255);
    const auto drawn = Draw(g, m, {60, 50, 5});
    if (corners != nullptr)
        *corners = drawn;
    return g;
}

TEST_F(LoadedModule, ExportsTheReadingContract) {
    for (const char* name :
         {contract::kVersion, contract::kInfo, contract::kErrorsInfo, contract::kRecognize,
          contract::kRecognizeEx, contract::kDecode, contract::kRecognizeAll})
        EXPECT_NE(dlsym(handle, name), nullptr) << name;
    EXPECT_EQ(dlsym(handle, contract::kOldFormat), nullptr);
    EXPECT_EQ(dlsym(handle, "ReadSymbols"), nullptr); // nothing but the contract
}

TEST_F(LoadedModule, MessagesInBothLanguages) {
    auto errorsInfo = Bind<ErrorsInfoFn>(contract::kErrorsInfo);
    struct Row {
        int code, language;
        const char* message;
    } rows[] = {
        {3, contract::kLanguageEnglish, "No symbol found"},
        {3, contract::kLanguageRussian, "\xca\xee\xe4 \xed\xe5 \xed\xe0\xe9\xe4\xe5\xed"},
        {-1, contract::kLanguageEnglish, "Unknown error"},
        {1, contract::kLanguageEnglish, ""}, // never returned: -1 is the internal error
        {3, 2, ""},
    };
    for (const Row& r : rows) {
        char message[contract::kMessageSize] = "untouched";
        errorsInfo(r.code, r.language, message);
        EXPECT_STREQ(message, r.message) << r.code << " " << r.language;
    }
    for (int code = 2; code <= 5; ++code) {
        char message[contract::kMessageSize] = {};
        errorsInfo(code, contract::kLanguageEnglish, message);
        EXPECT_GT(std::strlen(message), 0u) << code;
    }
}

// Recognize takes the prepared picture over and answers in buffer coordinates (bottom row
// first): the upright symbol's top left corner has the larger row number.
TEST_F(LoadedModule, RecognizeOnTheProgramsPicture) {
    auto recognizeEx = Bind<RecognizeExFn>(contract::kRecognizeEx);
    std::array<Pt, 4> drawn;
    const Gray g = DrawnSymbol("program picture", &drawn);
    int points[8] = {};
    char text[contract::kRecognizeTextSize] = {};
    SYMBOL_INFO info{};
    info.Size = sizeof info;
    const lisomat::IMG picture = ProgramPicture(g);
    ASSERT_EQ(
        recognizeEx(picture, 0, 0, picture.Width - 1, picture.Height - 1, points, text, &info), 0);
    EXPECT_STREQ(text, "program picture");
    EXPECT_EQ(info.TextLength, 15);
    EXPECT_STREQ(info.Symbology, "]d1");
    EXPECT_GT(points[1], points[7]); // top left above bottom left on the screen
    EXPECT_NEAR(points[0], drawn[0].x, 2);
    EXPECT_NEAR(points[1], g.height - drawn[0].y, 2);

    // A failure leaves the buffers alone.
    char untouched[contract::kRecognizeTextSize] = "before";
    int corners[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    const lisomat::IMG blank = ProgramPicture(Gray(50, 50, 255));
    EXPECT_EQ(Bind<RecognizeFn>(contract::kRecognize)(blank, 0, 0, 49, 49, corners, untouched), 3);
    EXPECT_STREQ(untouched, "before");
    EXPECT_EQ(corners[0], 9);

    char decoded[contract::kDecodeTextSize] = {};
    EXPECT_EQ(Bind<DecodeFn>(contract::kDecode)(ProgramPicture(g), decoded), 0);
    EXPECT_STREQ(decoded, "program picture");
}

// Arguments RecognizeAll cannot use give a negated code, and nothing is written.
TEST_F(LoadedModule, RecognizeAllRefusesWhatItCannotUse) {
    auto recognizeAll = Bind<RecognizeAllFn>(contract::kRecognizeAll);
    const Gray g = DrawnSymbol("rectangles");
    const GRAY_PICTURE view = g.View();
    GRAY_PICTURE narrow = view;
    narrow.Stride = view.Width - 1;
    SYMBOL_RESULT results[2] = {};
    results[0].Size = results[1].Size = sizeof(SYMBOL_RESULT);
    struct Call {
        const char* name;
        const GRAY_PICTURE* picture;
        int left, top, right, bottom, capacity;
        int expected;
    } calls[] = {
        {"no picture", nullptr, 0, 0, 120, 100, 2, -2},
        {"stride below width", &narrow, 0, 0, 120, 100, 2, -2},
        {"empty rectangle", &view, 50, 50, 50, 90, 2, -2},
        {"rectangle outside", &view, 200, 0, 300, 100, 2, -2},
        {"no room", &view, 0, 0, 120, 100, 0, -5},
        {"rectangle missing the symbol", &view, 0, 0, 15, 100, 2, -3},
        {"rectangle past the picture", &view, -50, -50, 500, 500, 2, 1},
        {"whole picture", &view, 0, 0, 120, 100, 2, 1},
    };
    for (const Call& c : calls) {
        std::memset(results[0].Text, 0, sizeof results[0].Text);
        EXPECT_EQ(
            recognizeAll(c.picture, c.left, c.top, c.right, c.bottom, nullptr, results, c.capacity),
            c.expected)
            << c.name;
        EXPECT_EQ(std::string(results[0].Text), c.expected == 1 ? "rectangles" : "") << c.name;
    }
    // A smaller result record from an older caller: nothing written past its Size.
    std::vector<unsigned char> small(2 * offsetof(SYMBOL_RESULT, Info) + 16, 0xAB);
    auto* first = reinterpret_cast<SYMBOL_RESULT*>(small.data());
    const int32_t size = offsetof(SYMBOL_RESULT, Info);
    std::memcpy(&first->Size, &size, sizeof size);
    EXPECT_EQ(recognizeAll(&view, 0, 0, 120, 100, nullptr, first, 2), 1);
    EXPECT_EQ(small[size], 0xAB);
}

} // namespace
