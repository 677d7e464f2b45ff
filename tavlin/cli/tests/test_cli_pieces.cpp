// The front end's own pieces: JSON strings, character conversion and the try-harder sweep.
#include <gtest/gtest.h>

#include "outcome_wire.h"
#include "reading_attempts.h"
#include "text_output.h"

using namespace tavlin::cli;

TEST(CliText, JsonStringsEscapeQuotesBackslashesAndControls) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", R"("plain")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\dir", R"("C:\\dir")"},
        {"a\nb\r\tc", R"("a\nb\r\tc")"},
        {std::string("nul\0end", 7), R"("nul\u0000end")"},
        {"\x1b[0m\x7f", R"("\u001b[0m)"
                        "\x7f\""},
        {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(JsonString(in), out);
}

TEST(CliText, Latin1BytesBecomeTheirCodePointsAndBadUtf8IsReplaced) {
    EXPECT_EQ(Latin1ToUtf8("A\xE9\xFF\x80"), "A\xC3\xA9\xC3\xBF\xC2\x80");
    EXPECT_EQ(Latin1ToUtf8(std::string("\0", 1)), std::string("\0", 1));
    const std::pair<std::string, std::string> cases[] = {
        {"ok \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "ok \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"bad \xE9 byte", "bad \xEF\xBF\xBD byte"},
        {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ValidUtf8(in), out) << in;
}

TEST(CliAttempts, SweepStartsWithTheChosenPreparationAndHoldsNoRepeats) {
    tavlin::PrepareOptions base;
    base.TrackPosition = 2;
    base.Adapt = true;
    base.Block = 400;
    EXPECT_EQ(ReadingAttempts(base, false, 300).size(), 1u);

    const auto attempts = ReadingAttempts(base, true, 300);
    ASSERT_GE(attempts.size(), 6u);
    EXPECT_EQ(attempts[0].Options.TrackPosition, 2);
    EXPECT_FALSE(attempts[0].Invert);
    bool inverted = false, zoomed = false, adaptiveActs = false;
    for (std::size_t i = 1; i < attempts.size(); ++i) {
        const auto& o = attempts[i].Options;
        EXPECT_GE(o.TrackPosition, 0);
        EXPECT_LE(o.TrackPosition, 24);
        inverted |= attempts[i].Invert;
        zoomed |= o.Zoom;
        // The block of 400 does nothing on a 300-pixel picture: switched on, adaptive
        // thresholding must use a block that fits.
        adaptiveActs |= !o.Zoom && o.Adapt && o.Block < 300;
        for (std::size_t j = 0; j < i; ++j) {
            const auto& p = attempts[j].Options;
            const bool same = attempts[i].Invert == attempts[j].Invert && o.Zoom == p.Zoom &&
                              o.TrackPosition == p.TrackPosition && o.Adapt == p.Adapt &&
                              o.Block == p.Block;
            EXPECT_FALSE(same) << "attempt " << i << " repeats " << j;
        }
    }
    EXPECT_TRUE(inverted);
    EXPECT_TRUE(zoomed);
    EXPECT_TRUE(adaptiveActs);
}

TEST(CliWire, OutcomeCrossesBetweenProcessesWholeAndDamageIsRefused) {
    FileOutcome outcome;
    outcome.File = "dir/a b.png";
    outcome.Status = FileStatus::Read;
    outcome.Result = 0;
    outcome.Module = "quendil";
    outcome.Text = std::string("bytes\0\xff", 7);
    outcome.Corners = std::array<int, 8>{1, -2, 3, 4, 5, 6, 7, 8};
    SYMBOL_INFO info{};
    info.Gs1 = 1;
    info.EciCount = 1;
    info.Eci[0] = 26;
    outcome.Info = info;
    outcome.Milliseconds = 12.5;
    const std::string bytes = SerializeOutcome(outcome);
    const auto back = DeserializeOutcome(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->File, outcome.File);
    EXPECT_EQ(back->Status, FileStatus::Read);
    EXPECT_EQ(back->Module, "quendil");
    EXPECT_EQ(back->Text, outcome.Text);
    EXPECT_EQ(back->Corners, outcome.Corners);
    ASSERT_TRUE(back->Info.has_value());
    EXPECT_EQ(back->Info->Gs1, 1);
    EXPECT_EQ(back->Info->Eci[0], 26);
    EXPECT_EQ(back->Milliseconds, 12.5);

    FileOutcome unread;
    unread.File = "missing.png";
    unread.Status = FileStatus::Unreadable;
    unread.Error = "No such file or directory";
    const auto unreadBack = DeserializeOutcome(SerializeOutcome(unread));
    ASSERT_TRUE(unreadBack.has_value());
    EXPECT_FALSE(unreadBack->Corners.has_value());
    EXPECT_FALSE(unreadBack->Info.has_value());
    EXPECT_EQ(unreadBack->Error, unread.Error);

    EXPECT_FALSE(DeserializeOutcome(bytes.substr(0, bytes.size() - 1)).has_value());
    EXPECT_FALSE(DeserializeOutcome(bytes + "x").has_value());
}
