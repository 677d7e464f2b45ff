// SPDX-License-Identifier: Apache-2.0
// The module-support pieces every module relies on at its boundary.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "module_support.h"
#include "test_support/release_log.h"

namespace {

// Checks the boundary helpers on small hand-made records: the release of a handed-over picture,
// the picture check, the text and corner copies, and the filling of SYMBOL_INFO. The hand-over
// tests share this fixture, which resets the release log before each test and then judges the
// result by the number of releases logged. The symbol tests start from ManyFacts and differ in the
// text length and record size they pass.
class HandOver : public ::testing::Test {
  protected:
    void SetUp() override {
        test_support::ResetReleases();
        test_support::OwnedByTest(pixels.data());
        picture = lisomat::IMG{pixels.data(), 4, 4, 4, 1, 1};
    }
    std::vector<unsigned char> pixels = std::vector<unsigned char>(16, 255);
    lisomat::IMG picture{};
};

TEST_F(HandOver, ReleasesOnceOnSuccessFailureAndException) {
    EXPECT_EQ(contract::ReadHandedOverPicture(picture, [] { return 0; }), 0);
    EXPECT_EQ(contract::ReadHandedOverPicture(picture, [] { return 3; }), 3);
    EXPECT_EQ(
        contract::ReadHandedOverPicture(picture, []() -> int { throw std::runtime_error("x"); }),
        contract::kInternalError);
    // The same record went through three calls, so one release per call gives 3; the equal total
    // below shows that no other buffer was released.
    EXPECT_EQ(test_support::ReleasesOf(pixels.data()), 3);
    EXPECT_EQ(test_support::AllReleases(), 3u);
}

// Only Valid 1 hands a buffer over; a Valid 0 record's Data may be anything.
TEST_F(HandOver, LeavesRecordsThatAreNotValidOne) {
    // The value 2 proves that the hand-over tests for exactly 1, not for any non-zero value.
    for (uint8_t valid : {0, 2}) {
        picture.Valid = valid;
        EXPECT_EQ(contract::ReadHandedOverPicture(picture, [] { return 1; }), 1);
    }
    lisomat::IMG unset{};
    unset.Data = reinterpret_cast<unsigned char*>(0x10); // garbage the module must not free
    contract::ReadHandedOverPicture(unset, [] { return 1; });
    EXPECT_EQ(test_support::AllReleases(), 0u);
}

TEST(PictureCheck, RefusesWhatCannotBeWalked) {
    unsigned char byte = 0;
    const lisomat::IMG good{&byte, 1, 4, 1, 1, 1};
    EXPECT_TRUE(contract::UsableGrayPicture(good));
    // Each case copies the good record and spoils one field, so a refusal can only come from that
    // field.
    auto changed = [&](auto change) {
        lisomat::IMG p = good;
        change(p);
        return contract::UsableGrayPicture(p);
    };
    EXPECT_FALSE(changed([](lisomat::IMG& p) { p.Valid = 0; }));
    EXPECT_FALSE(changed([](lisomat::IMG& p) { p.Gray = 0; }));
    EXPECT_FALSE(changed([](lisomat::IMG& p) { p.Data = nullptr; }));
    EXPECT_FALSE(changed([](lisomat::IMG& p) { p.Width = 0; }));
    EXPECT_FALSE(changed([](lisomat::IMG& p) { p.Height = -1; }));
    // A row length of 0 is shorter than the positive width, so rows would overlap.
    EXPECT_FALSE(changed([](lisomat::IMG& p) { p.LineBytes = 0; }));
}

TEST(CopyOut, TextIsCutToTheBufferAndKeepsInnerNul) {
    char buffer[5];
    std::memset(buffer, 'x', sizeof buffer);
    // The explicit length 7 carries the view past the inner NUL. A buffer of 5 leaves room for 4
    // bytes: a, b, NUL and c.
    EXPECT_EQ(contract::CopyText(std::string_view("ab\0cdef", 7), buffer, sizeof buffer), 4);
    // A string comparison would stop at the inner NUL, so all 5 bytes are compared, terminator
    // included.
    EXPECT_EQ(std::memcmp(buffer, "ab\0c\0", 5), 0);
    EXPECT_EQ(contract::CopyText(std::string_view("abc"), nullptr, 5), 0);
    EXPECT_EQ(contract::CopyText(std::string_view("abc"), buffer, 0), 0);
    // With size 0 not even a terminator may be written, so the first byte is still the one from
    // the first copy.
    EXPECT_EQ(buffer[0], 'a');
}

TEST(CopyOut, CornersInOrder) {
    const lisomat::C_POINT corners[4] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    int points[8] = {};
    contract::CopyCorners(corners, points);
    EXPECT_EQ(std::vector<int>(points, points + 8), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

symbol_facts::SymbolFacts ManyFacts() {
    symbol_facts::SymbolFacts facts;
    facts.Identifier = "]d2";
    facts.Fnc1 = symbol_facts::Fnc1Position::First;
    facts.Macro = 5;
    facts.SequencePosition = 2;
    facts.SequenceCount = 3;
    facts.FileId = 258;
    // Mark i gets number 26 + i and offset i, so a misplaced entry shows up in either value.
    for (int i = 0; i < 10; ++i)
        facts.Ecis.push_back({26 + i, i});
    return facts;
}

TEST(SymbolInfo, FilledWholeWithEciListCut) {
    SYMBOL_INFO info{};
    // Size has to be set before the call; left at 0, the record would not be filled at all.
    info.Size = sizeof info;
    contract::FillSymbolInfo(ManyFacts(), 12, &info);
    EXPECT_EQ(info.Size, static_cast<int>(sizeof info));
    EXPECT_EQ(info.TextLength, 12);
    EXPECT_STREQ(info.Symbology, "]d2");
    EXPECT_EQ(info.Gs1, 1);
    EXPECT_EQ(info.AimIndicator, 0);
    EXPECT_EQ(info.Macro, 5);
    EXPECT_EQ(info.FileId, 258);
    // The count still reports all ten marks, whatever the length of the list in the record.
    EXPECT_EQ(info.EciCount, 10);
    EXPECT_EQ(info.Eci[contract::kMaxEciMarks - 1], 26 + contract::kMaxEciMarks - 1);
    EXPECT_EQ(info.EciOffset[contract::kMaxEciMarks - 1], contract::kMaxEciMarks - 1);
}

// A text cut short by the caller's buffer: no ECI offset points past what was handed out.
// FNC1 in the second position is an application indicator, not GS1 data.
TEST(SymbolInfo, EciOffsetsInsideTheCutTextAndFnc1Second) {
    symbol_facts::SymbolFacts facts = ManyFacts();
    facts.Fnc1 = symbol_facts::Fnc1Position::Second;
    SYMBOL_INFO info{};
    info.Size = sizeof info;
    // With 4 bytes handed out, offsets 0 to 3 stay as they are, 4 is allowed as the end of the
    // text, and larger ones come down to 4.
    contract::FillSymbolInfo(facts, 4, &info);
    EXPECT_EQ(info.TextLength, 4);
    EXPECT_EQ(info.EciOffset[3], 3);
    EXPECT_EQ(info.EciOffset[4], 4);
    EXPECT_EQ(info.EciOffset[contract::kMaxEciMarks - 1], 4);
    EXPECT_EQ(info.Gs1, 0);
    EXPECT_EQ(info.AimIndicator, 1);
}

// An older caller's shorter record: nothing written at or past its Size.
TEST(SymbolInfo, NothingPastTheCallersSize) {
    // The array behind the record catches writes that run past its end.
    struct {
        SYMBOL_INFO info;
        unsigned char after[16];
    } block;
    // The fill comes before Size is set, since it overwrites the whole block.
    std::memset(&block, 0xAB, sizeof block);
    // Ending the record just before Gs1 makes the first byte of Gs1 the first one that must keep
    // its fill value.
    const int shortSize = offsetof(SYMBOL_INFO, Gs1);
    block.info.Size = shortSize;
    contract::FillSymbolInfo(ManyFacts(), 12, &block.info);
    EXPECT_EQ(block.info.Size, shortSize);
    EXPECT_EQ(block.info.TextLength, 12);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&block);
    // The scan covers the rest of the record as well as the array behind it.
    for (size_t i = shortSize; i < sizeof block; ++i)
        ASSERT_EQ(bytes[i], 0xAB) << "byte " << i;
    contract::FillSymbolInfo(ManyFacts(), 12, nullptr); // no record: nothing to do
}

} // namespace
