// SPDX-License-Identifier: Apache-2.0
// The language a command-line program speaks in: the user's, not the desktop program's settings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavlin {

// The language code of a locale name: "ru" for ru, ru_RU.UTF-8 and the like, "en" for every
// other (C, POSIX, de_DE ...: the program speaks only these two); nothing for an empty name.
std::optional<std::string> LanguageOfLocale(std::string_view locale);

// given (a --lang option) when set; else the locale of messages the environment names (the
// first of LC_ALL, LC_MESSAGES and LANG that is set and not empty, as the C library takes
// them); else the settings' language.
std::string MessageLanguage(const std::optional<std::string>& given,
                            const std::string& settingsLang);

} // namespace tavlin
