// SPDX-License-Identifier: Apache-2.0
#include "tavlin/message_language.h"

#include <cstdlib>

namespace tavlin {

// Chooses the message language: one given explicitly wins, then the first non-empty variable of
// LC_ALL, LC_MESSAGES and LANG, then the settings. A locale starting with "ru" gives ru; other
// non-empty ones, "C" and "de_DE" included, give en.
std::optional<std::string> LanguageOfLocale(std::string_view locale) {
    if (locale.empty())
        return std::nullopt;
    return std::string(locale.substr(0, 2) == "ru" ? "ru" : "en");
}

std::string MessageLanguage(const std::optional<std::string>& given,
                            const std::string& settingsLang) {
    if (given)
        return *given;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An unset variable counts as an empty one, and the next is tried.
        if (const auto language = LanguageOfLocale(value != nullptr ? value : ""))
            return *language;
    }
    return settingsLang;
}

} // namespace tavlin
