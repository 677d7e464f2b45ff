// Reading picture files for the batch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tavlin/picture.h"

namespace tavlin::cli {

// A picture file as loaded. A module reading every symbol takes only its gray levels, which
// the image library decodes straight from the file; the 24-bit picture the other modules take
// is decoded from the file when first asked for, so that a reading the first module settles
// never holds the picture in 24 bits.
class LoadedPicture {
  public:
    // gray: the stored picture's levels, top row first; orientation: its EXIF orientation.
    LoadedPicture(std::string path, int page, int orientation, std::vector<uint8_t> gray, int width,
                  int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // One gray byte per pixel, top row first, as shown (EXIF orientation applied).
    const std::vector<uint8_t>& Gray() const { return gray_; }
    // The picture as the program holds it: 24-bit, bottom row first, as shown; empty when the
    // file no longer loads.
    const Picture24& Colour();

  private:
    std::string path_;
    int page_ = 0;
    int orientation_ = 1;
    std::vector<uint8_t> gray_;
    int width_ = 0, height_ = 0;
    std::optional<Picture24> colour_;
};

// Page page (0 first; only a multi-page TIFF has more) of a file, and the file's page count
// (0 when it cannot be read); nothing, with the cause, when the file cannot be opened or the
// page is not a picture the image library can decode.
std::optional<LoadedPicture> LoadPicture(const std::string& path, int page, int& pageCount,
                                         std::string& cause);

} // namespace tavlin::cli
