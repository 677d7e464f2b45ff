// SPDX-License-Identifier: Apache-2.0
// The modules and settings the library reads with, loaded once per process.
#pragma once

#include <mutex>
#include <string>

#include "tavlin/key_file.h"
#include "tavlin/module_table.h"
#include "tavlin/settings.h"

namespace tavlin::api::detail {

struct Runtime {
    std::string WorkDir;
    Settings Config;
    // Every entry is loaded at start (Discover): the reading pipeline's Load of a module then
    // only looks, so that threads share the table.
    mutable ModuleTable Modules;
    KeyTable EnglishTexts; // data/text.en
    KeyTable RussianTexts; // data/text.ru
    // Modules without RecognizeAll make no promise of re-entrance: their calls take turns.
    mutable std::mutex SerialCalls;
};

// Loaded on the first call from whichever thread makes it; read-only afterwards.
const Runtime& TheRuntime();

// The language file of messages in lang ("ru..." Russian, else English), and its path.
const KeyTable& LanguageTexts(const Runtime& runtime, const std::string& lang);
std::string LanguageFile(const Runtime& runtime, const std::string& lang);

// Entry of the module by stem; empty stem: the active module. -1 when none loaded.
int FindModule(const Runtime& runtime, const std::string& stem);

} // namespace tavlin::api::detail
