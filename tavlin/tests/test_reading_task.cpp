// SPDX-License-Identifier: Apache-2.0
// A reading as a task of a worker process: its outcome crosses between processes unchanged.
#include <gtest/gtest.h>

#include "tavlin/reading_task.h"

using namespace tavlin;

// Sends two outcomes through the byte form and back, one with corners and symbol facts and one
// with neither, then offers damaged copies of the first record.
TEST(ReadingTask, AnOutcomeCrossesBetweenProcessesWholeAndDamageIsRefused) {
    ReadingOutcome outcome;
    outcome.File = "dir/a b.png";
    outcome.Status = ReadingStatus::Read;
    outcome.Result = 0;
    outcome.Module = "quendil";
    // The explicit length of 7 keeps the NUL and the 0xff after it; built from the bare literal,
    // the string would stop at "bytes".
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
    EXPECT_EQ(back->Status, ReadingStatus::Read);
    EXPECT_EQ(back->Module, "quendil");
    EXPECT_EQ(back->Text, outcome.Text);
    EXPECT_EQ(back->Corners, outcome.Corners);
    ASSERT_TRUE(back->Info.has_value());
    EXPECT_EQ(back->Info->Gs1, 1);
    EXPECT_EQ(back->Info->Eci[0], 26);
    EXPECT_EQ(back->Milliseconds, 12.5);

    ReadingOutcome unread;
    unread.File = "missing.png";
    unread.Status = ReadingStatus::Unreadable;
    unread.Error = "No such file or directory";
    const auto unreadBack = DeserializeOutcome(SerializeOutcome(unread));
    ASSERT_TRUE(unreadBack.has_value());
    // Optionals that were never set must come back empty, not as zeroed corners or facts that
    // would look like a reading.
    EXPECT_FALSE(unreadBack->Corners.has_value());
    EXPECT_FALSE(unreadBack->Info.has_value());
    EXPECT_EQ(unreadBack->Error, unread.Error);

    // One byte missing and one byte too many are both refused, so a record has to fill its buffer
    // exactly.
    EXPECT_FALSE(DeserializeOutcome(bytes.substr(0, bytes.size() - 1)).has_value());
    EXPECT_FALSE(DeserializeOutcome(bytes + "x").has_value());
}
