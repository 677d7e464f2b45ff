// Reading picture files for the batch.
#pragma once

#include <optional>
#include <string>

#include "tavlin/picture.h"

namespace tavlin::cli {

// Page page (0 first; only a multi-page TIFF has more) of a file as the program holds it,
// and the file's page count (0 when it cannot be read); nothing, with the cause, when the file
// cannot be opened or the page is not a picture the image library can decode.
std::optional<Picture24> LoadPicture(const std::string& path, int page, int& pageCount,
                                     std::string& cause);

// The first page.
std::optional<Picture24> LoadPicture(const std::string& path, std::string& cause);

} // namespace tavlin::cli
