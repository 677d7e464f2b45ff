// SPDX-License-Identifier: Apache-2.0
// Why a picture file gave no picture, in words: the one wording every front end shows.
#pragma once

#include <functional>
#include <string>

#include "lisomat.h"

namespace tavlin {

// A text of the language file by key, in UTF-8, or english when the file lacks the key.
using TextLookup = std::function<std::string(const char* key, const char* english)>;

// English texts, for front ends that speak no other language.
std::string EnglishText(const char* key, const char* english);

// The cause the picture library noted, e.g. "the picture is too large: 60000 x 60000
// pixels, ...". %1, %2 ... in the language file's texts stand for the figures.
std::string PictureLoadCause(const lisomat::PICTURE_LOAD_FAILURE& failure,
                             const TextLookup& text = EnglishText);

// The cause of the calling thread's last failed load.
std::string LastPictureLoadCause(const TextLookup& text = EnglishText);

} // namespace tavlin
