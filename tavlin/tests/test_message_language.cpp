// SPDX-License-Identifier: Apache-2.0
// The command line speaks the user's language: --lang, else the locale, else the settings.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tavlin/message_language.h"

using namespace tavlin;

namespace {

// A null pointer means the variable is unset, while "" sets it to an empty value; the table below
// needs both.
struct Environment {
    const char* LcAll;
    const char* LcMessages;
    const char* Lang;
};

// The change applies to the whole process and outlasts the test. The last argument of setenv makes
// it replace a value that is already there.
void Set(const char* name, const char* value) {
    if (value == nullptr)
        unsetenv(name);
    else
        setenv(name, value, 1);
}

} // namespace

TEST(MessageLanguage, OptionThenLocaleThenSettings) {
    // Except in the "no locale" row, the settings name the other language than the expected one,
    // so an answer wrongly taken from the settings fails. For {"", nullptr, "ru_RU"} the empty
    // LC_ALL is passed over, LANG decides, and "ru" wins over the settings' "en".
    const struct {
        const char* name;
        Environment environment;
        std::optional<std::string> option;
        const char* settings;
        const char* expected;
    } cases[] = {
        {"an English locale outranks Russian settings",
         {nullptr, nullptr, "en_GB.UTF-8"},
         {},
         "ru",
         "en"},
        {"the C locale means English", {nullptr, nullptr, "C"}, {}, "ru", "en"},
        {"a Russian locale", {nullptr, nullptr, "ru_RU.UTF-8"}, {}, "en", "ru"},
        {"LC_ALL outranks LANG", {"ru_RU.UTF-8", nullptr, "en_US.UTF-8"}, {}, "en", "ru"},
        {"LC_MESSAGES outranks LANG", {nullptr, "en_US.UTF-8", "ru_RU.UTF-8"}, {}, "ru", "en"},
        {"an empty variable does not count", {"", nullptr, "ru_RU"}, {}, "en", "ru"},
        {"other languages get English", {nullptr, nullptr, "de_DE.UTF-8"}, {}, "ru", "en"},
        {"no locale: the settings", {nullptr, nullptr, nullptr}, {}, "ru", "ru"},
        {"--lang outranks everything", {"en_US.UTF-8", nullptr, nullptr}, "ru", "en", "ru"},
    };
    for (const auto& c : cases) {
        // All three variables are set or removed for each row, so neither the shell that started
        // the tests nor the previous row can influence the result.
        Set("LC_ALL", c.environment.LcAll);
        Set("LC_MESSAGES", c.environment.LcMessages);
        Set("LANG", c.environment.Lang);
        EXPECT_EQ(MessageLanguage(c.option, c.settings), c.expected) << c.name;
    }
}
