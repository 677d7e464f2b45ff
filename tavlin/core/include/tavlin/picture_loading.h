// SPDX-License-Identifier: Apache-2.0
// Picture files and pixels in memory as the reading pipeline reads them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lisomat_documents.h"
#include "tavlin/picture.h"
#include "tavlin/picture_load_failure.h"

namespace tavlin {

// A picture file opened for reading its pages: read and its pages found once, shared by the
// pages loaded from it.
using PictureDocument = std::shared_ptr<lisomat::PICTURE_DOCUMENT>;

// A picture file as loaded. A module reading every symbol takes only its gray levels, which
// the image library decodes straight from the file; the 24-bit picture the other modules take
// is decoded from the file when first asked for, so that a reading the first module settles
// never holds the picture in 24 bits.
class LoadedPicture {
  public:
    // gray: the stored picture's levels, top row first; orientation: its EXIF orientation.
    LoadedPicture(PictureDocument document, int page, int orientation, std::vector<uint8_t> gray,
                  int width, int height);
    // Pixels in memory: gray, top row first, as shown; the 24-bit picture is made from them.
    LoadedPicture(std::vector<uint8_t> gray, int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // One gray byte per pixel, top row first, as shown (EXIF orientation applied).
    const std::vector<uint8_t>& Gray() const { return gray_; }
    // The picture as the program holds it: 24-bit, bottom row first, as shown; empty when the
    // file no longer loads.
    const Picture24& Colour();

  private:
    PictureDocument document_;
    int page_ = 0;
    int orientation_ = 1;
    std::vector<uint8_t> gray_;
    int width_ = 0, height_ = 0;
    std::optional<Picture24> colour_;
};

// The file at path opened, and its page count (only a multi-page TIFF has more than one);
// null, with the cause in the language of text, when the file cannot be opened or read.
PictureDocument OpenPictureFile(const std::string& path, int& pageCount, std::string& cause,
                                const TextLookup& text = EnglishText);

// Page page (0 first) of a file opened from path; nothing, with the cause in the language of
// text, when the page is not a picture the image library can decode.
std::optional<LoadedPicture> LoadPicture(const PictureDocument& document, const std::string& path,
                                         int page, std::string& cause,
                                         const TextLookup& text = EnglishText);

} // namespace tavlin
