// Reading picture files for the batch, from several threads at once.
#pragma once

#include <optional>
#include <string>

#include "tavlin/picture.h"

namespace tavlin::cli {

// The picture of a file as the program holds it; nothing, with the cause, when the file
// cannot be opened or is not a picture the image library can decode.
std::optional<Picture24> LoadPicture(const std::string& path, std::string& cause);

// The light-on-dark inversion: every level l becomes 255 - l.
Picture24 Inverted(const Picture24& picture);

} // namespace tavlin::cli
