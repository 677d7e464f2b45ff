// SPDX-License-Identifier: Apache-2.0
// The English language file, built into the program for a working folder that lacks its own.
#pragma once

#include <string>

namespace tavlin {

std::string BuiltInEnglishTexts();

} // namespace tavlin
