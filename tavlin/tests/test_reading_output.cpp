// SPDX-License-Identifier: Apache-2.0
// The one output rule of both front ends: display text and corners in the file's pixels.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tavlin/reading_output.h"
#include "tavlin/workflows.h"

namespace {

SYMBOL_INFO InfoWith(std::vector<std::pair<int, int>> ecis) {
    SYMBOL_INFO info{};
    info.Size = sizeof info;
    info.EciCount = static_cast<int>(ecis.size());
    for (size_t i = 0; i < ecis.size() && i < contract::kMaxEciMarks; ++i) {
        info.Eci[i] = ecis[i].first;
        info.EciOffset[i] = ecis[i].second;
    }
    return info;
}

TEST(DisplayText, EciStretchesElseUtf8ElseLatin1) {
    const SYMBOL_INFO noEci = InfoWith({});
    const SYMBOL_INFO cyrillic = InfoWith({{7, 1}}); // ISO 8859-5 from the second byte
    struct Case {
        const char* name;
        std::string bytes;
        const SYMBOL_INFO* info;
        std::string shown;
    } const cases[] = {
        {"ASCII", "Hello", nullptr, "Hello"},
        {"valid UTF-8 without an ECI stays", "\xC3\xA9t\xC3\xA9", nullptr, "\xC3\xA9t\xC3\xA9"},
        {"valid UTF-8, facts without an ECI", "\xD0\x96", &noEci, "\xD0\x96"},
        {"not UTF-8: ISO 8859-1", "\xE9t\xE9", nullptr, "\xC3\xA9t\xC3\xA9"},
        {"not UTF-8, facts without an ECI", "\xB6", &noEci, "\xC2\xB6"},
        // The same bytes that would pass as UTF-8 are read in the ECI's set when one is named.
        {"ECI stretch in its set", "\xB6\xB6", &cyrillic, "\xC2\xB6\xD0\x96"},
        {"UTF-8 bytes under an ECI are not UTF-8", "a\xD0\x96", &cyrillic, "a\xD0\xB0\xC2\x96"},
        {"zero bytes kept", std::string("a\0b", 3), nullptr, std::string("a\0b", 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tavlin::DisplayText(c.bytes, c.info), c.shown) << c.name;
}

TEST(DisplayText, OfAReportUsesItsFacts) {
    tavlin::ReadingReport report;
    report.Text = "\xB6\xB6";
    EXPECT_EQ(tavlin::DisplayText(report), "\xC2\xB6\xC2\xB6");
    report.Info = InfoWith({{7, 1}});
    EXPECT_EQ(tavlin::DisplayText(report), "\xC2\xB6\xD0\x96");
}

TEST(CornersInFile, RowsFlippedAndEnlargementUndone) {
    const std::array<int, 8> corners{0, 0, 9, 0, 9, 9, 0, 9};
    EXPECT_EQ(tavlin::CornersInFile(corners, 1, 10), (std::array<int, 8>{0, 9, 9, 9, 9, 0, 0, 0}));
    // Enlarged by 2: pixel 9 of the enlarged picture is pixel 4 of the file.
    EXPECT_EQ(tavlin::CornersInFile(corners, 2, 5), (std::array<int, 8>{0, 4, 4, 4, 4, 0, 0, 0}));
    // A corner just outside the enlarged picture stays outside the file (floor, not truncation).
    const std::array<int, 8> outside{-1, -1, 0, 0, 0, 0, 0, 0};
    const auto mapped = tavlin::CornersInFile(outside, 2, 5);
    EXPECT_EQ(mapped[0], -1);
    EXPECT_EQ(mapped[1], 5);
}

} // namespace
