// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "tavlin/key_file.h"
#include "tavlin/settings.h"
#include "tavlin/text_encoding.h"
#include "test_support.h"

using namespace tavlin;

namespace {

// Every text key the program looks up.
const char* const kTextKeys[] = {
    "CAPTION", "ACTIVE", "F1F", "F11F", "F12F", "F13F", "F14F", "F2F", "F21F", "F22F", "GB1", "L1",
    "L2", "H1", "FILTER1", "FILTER2", "FILTER3", "FILTER4", "FILTER5", "FILTER6", "H2", "GB2", "L3",
    "L4", "L5", "H3", "NONE", "DIALOG1", "DIALOG1_1", "DIALOG1_2", "DIALOG1_3", "DIALOG1_4",
    "DIALOG1_5", "DIALOG1_6", "DIALOG1_7", "DIALOG1_8", "DIALOG1_9", "DIALOG1_10", "DIALOG1_H1",
    "DIALOG1_H2", "DIALOG1_H3", "DIALOG1_H4", "OK", "CANCEL", "VERSION", "INFO1", "INFO2", "MES1",
    "MES2", "MES3", "MES4", "MES5", "MES6", "MES7", "MES8", "MES9", "MES10", "MES11", "MES12",
    "ERROR", "WARNING",
    // The program's own additions: copy, the messages that say what went wrong and where, and
    // the count of symbols read from one picture; the Edit menu, the hint of controls the
    // active module does not use, the name of a pasted picture, and the dialog's group of the
    // module size and the language.
    "F15F", "MES13", "MES14", "MES15", "MES16", "MES17", "MES18", "MES19", "MES20", "MES21", "F3F",
    "F31F", "H4", "MES22", "DIALOG1_11",
    // Why a picture file gives no picture.
    "MES23", "MES24", "MES25", "MES26", "MES27", "MES28", "MES29", "MES30", "MES31", "MES32",
    // A reading that overran the time limit or was cancelled, and the work under way; the
    // reading lost to the time limit as the command line and the library tell it.
    "MES33", "MES34", "MES35", "MES36"};

std::string DataFile(const char* name) {
    return std::string(TAVLIN_SOURCE_DIR) + "/data/" + name;
}

} // namespace

TEST(LanguageFiles, BothLanguagesHoldEveryKey) {
    static_assert(std::size(kTextKeys) == 90);
    for (const char* file : {"text.en", "text.ru"}) {
        KeyTable table;
        ASSERT_EQ(table.ReadKeyFile(DataFile(file)), 0) << file;
        EXPECT_EQ(table.LineCount(), static_cast<int>(std::size(kTextKeys))) << file;
        for (const char* key : kTextKeys)
            EXPECT_FALSE(table.GetText(key).empty()) << file << " " << key;
    }
}

TEST(LanguageFiles, RussianTextsAreWindows1251) {
    KeyTable table;
    ASSERT_EQ(table.ReadKeyFile(DataFile("text.ru")), 0);
    const std::string bytes = table.GetText("ERROR");
    EXPECT_EQ(bytes, "\xce\xf8\xe8\xe1\xea\xe0"); // "Ошибка"
    EXPECT_EQ(Cp1251ToUtf8(bytes), "Ошибка");
}

TEST(LanguageFiles, ShippedSettingsMakeTheFifthModuleActive) {
    // dll/ holds brisol_1.so, brisol_2.so, orlath.so, quendil.so and tessel.so: sorted, tessel
    // is entry 4.
    KeyTable table;
    Settings settings;
    ASSERT_EQ(LoadSettings(DataFile("config.dat"), table, settings), 0);
    EXPECT_EQ(settings.WorkDll, 4);
    EXPECT_EQ(tavlin_test::ReadFile(DataFile("config.dat")), FormatSettings(settings));
}
