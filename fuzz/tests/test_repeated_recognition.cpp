// SPDX-License-Identifier: Apache-2.0
// A thousand recognitions in one process, alternating a readable symbol and noise: every
// call gives the same answer as the first (nothing is kept between calls) and the process
// does not grow. Built once per module; the sanitizer build's leak check covers the frees.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "module_contract.h"

#if defined(REPEAT_AZTEC)
#include "symbol_pictures.h"
#else
#include "ecc200.h"
#endif

MODULE_EXPORT int Recognize(lisomat::IMG picture, int left, int top, int right, int bottom,
                            int* points, char* text);

namespace {

constexpr char kSymbolText[] = "Repeat 1000";

// Gray rows, bottom row first, padded to 4 bytes.
struct GrayPicture {
    int width = 0, height = 0, lineBytes = 0;
    std::vector<uint8_t> rows;
};

#if defined(REPEAT_AZTEC)
GrayPicture SymbolPicture() {
    using namespace brisol::testing;
    BitStream bits;
    bits.PutBinary(kSymbolText);
    const Rendered r = Render(DrawAztec(bits, SymbolSpec{false, 2, 0}), Placement{4, 4, 0, false});
    return GrayPicture{r.width, r.height, r.lineBytes, r.pixels};
}
#else
GrayPicture SymbolPicture() {
    int error = 0;
    const auto encoded = ecc200::EncodeSymbol(ecc200::ENCODE_REQUEST{}, kSymbolText, error);
    EXPECT_TRUE(encoded.has_value()) << error;
    const ecc200::MODULE_MATRIX& m = encoded->Symbol;
    constexpr int kModule = 4, kQuiet = 3;
    GrayPicture p;
    p.width = (m.Columns + 2 * kQuiet) * kModule;
    p.height = (m.Rows + 2 * kQuiet) * kModule;
    p.lineBytes = (p.width + 3) / 4 * 4;
    p.rows.assign(size_t(p.lineBytes) * p.height, 255);
    for (int i = 0; i < m.Rows; ++i)
        for (int j = 0; j < m.Columns; ++j)
            if (m.At(i, j) != 0)
                for (int y = 0; y < kModule; ++y)
                    std::memset(
                        &p.rows[size_t(p.height - 1 - ((i + kQuiet) * kModule + y)) * p.lineBytes +
                                (j + kQuiet) * kModule],
                        0, kModule);
    return p;
}
#endif

// Random dark and light squares of module size: symbol-like texture that reads as nothing.
GrayPicture NoisePicture(int width, int height) {
    std::mt19937 random(11);
    GrayPicture p{width, height, (width + 3) / 4 * 4, {}};
    p.rows.resize(size_t(p.lineBytes) * height);
    std::vector<uint8_t> cells(size_t(width / 4 + 1) * (height / 4 + 1));
    for (auto& c : cells)
        c = (random() & 1) != 0 ? 255 : 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.rows[size_t(y) * p.lineBytes + x] = cells[size_t(y / 4) * (width / 4 + 1) + x / 4];
    return p;
}

struct Answer {
    int code = -100;
    std::string text;
    std::vector<int> corners;
    bool operator==(const Answer&) const = default;
};

// One call as the program makes it: the pixels from the library's heap, handed over.
Answer RecognizeOnce(const GrayPicture& p) {
    const lisomat::IMG view{
        const_cast<uint8_t*>(p.rows.data()), p.width, p.lineBytes, p.height, 1, 1};
    lisomat::IMG picture;
    EXPECT_EQ(lisomat::CopyIMG(view, &picture), 0);
    std::vector<char> text(contract::kRecognizeTextSize, 0);
    std::vector<int> corners(contract::kCornerCount, 0);
    Answer a;
    a.code = Recognize(picture, 0, 0, p.width - 1, p.height - 1, corners.data(), text.data());
    if (a.code == contract::kSuccess) {
        a.text = text.data();
        a.corners = corners;
    }
    return a;
}

// Resident set in kilobytes.
long ResidentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true; // freed memory sits in quarantine: the leak check judges
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

TEST(RepeatedRecognition, ThousandCallsGiveTheSameAnswersInBoundedMemory) {
    const GrayPicture symbol = SymbolPicture();
    const GrayPicture noise = NoisePicture(symbol.width, symbol.height);
    const Answer first = RecognizeOnce(symbol);
    EXPECT_EQ(first.code, contract::kSuccess);
    EXPECT_EQ(first.text, kSymbolText);
    const Answer noiseAnswer = RecognizeOnce(noise);
    EXPECT_NE(noiseAnswer.code, contract::kSuccess);

    long settledKilobytes = 0;
    for (int call = 0; call < 1000; call += 2) {
        if (call == 100)
            settledKilobytes = ResidentKilobytes();
        ASSERT_EQ(RecognizeOnce(symbol), first) << "call " << call;
        ASSERT_EQ(RecognizeOnce(noise), noiseAnswer) << "call " << call + 1;
    }
    // 900 calls that each lost only the picture (a few ten kilobytes) would add many
    // megabytes; allocator noise stays far below 4 MB.
    if (!kSanitized) {
        EXPECT_LT(ResidentKilobytes() - settledKilobytes, 4096);
    }
}

} // namespace
