// Reading picture files for the batch, from several threads at once.
#pragma once

#include <optional>
#include <string>

#include "tavlin/picture.h"

namespace tavlin::cli {

// The picture of a file as the program holds it; nothing, with the cause, when the file
// cannot be opened or is not a picture the image library can decode.
std::optional<Picture24> LoadPicture(const std::string& path, std::string& cause);

} // namespace tavlin::cli
