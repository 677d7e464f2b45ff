// SPDX-License-Identifier: Apache-2.0
#include "tavlin/prepare_image.h"

#include <algorithm>

namespace tavlin {
namespace {

// Adaptive thresholding mixes the local mean and the fixed level half and half.
constexpr unsigned char kAdaptiveWeight = 50;

// Img24To8 only reads its source, so the caller's picture can be lent as it is.
bool ToGray(const Picture24& raw, bool zoom, LibraryImage& gray) {
    lisomat::IMG view;
    view.Data = const_cast<unsigned char*>(raw.Bits.data());
    view.Width = raw.Width;
    view.Height = raw.Height;
    view.LineBytes = raw.LineBytes;
    view.Valid = 1;
    view.Gray = 0;
    gray.Reset(lisomat::Img24To8(view));
    if (!gray.HasPixels())
        return false;
    if (zoom) {
        // The smaller image must stay alive until the enlarged one is made; the Reset below then
        // replaces it.
        lisomat::IMG enlarged = lisomat::IncreaseImg(gray.Get(), 2);
        enlarged.Valid = 1;
        enlarged.Gray = 1;
        gray.Reset(enlarged);
    }
    return gray.HasPixels();
}

// Each morphology step consumes its input and gives back a new picture.
bool ApplyPreFilter(LibraryImage& gray, int filterIndex) {
    using Step = lisomat::IMG (*)(lisomat::IMG);
    const Step erode = lisomat::Img_Erode;
    const Step dilate = lisomat::Img_Dilate;
    std::vector<Step> steps;
    switch (static_cast<PreFilter>(filterIndex)) {
    case PreFilter::Erode:
        steps = {erode};
        break;
    case PreFilter::Dilate:
        steps = {dilate};
        break;
    case PreFilter::ErodeDilate:
        steps = {erode, dilate};
        break;
    case PreFilter::DilateErode:
        steps = {dilate, erode};
        break;
    case PreFilter::ErodeDilateDilate:
        steps = {erode, dilate, dilate};
        break;
    // An index that matches no filter leaves the list empty, so the picture passes through
    // unchanged and counts as a success.
    default:
        break;
    }
    for (const Step step : steps) {
        // Release gives up ownership before the step consumes the picture; with Get, Reset would
        // free it a second time.
        gray.Reset(step(gray.Release()));
        if (!gray.HasPixels())
            return false;
    }
    return true;
}

} // namespace

// Positions 0 to 24 give levels 3 to 243 in steps of 10, so 12 gives 123. Clamping first keeps the
// result within a byte.
unsigned char ThresholdLevel(int trackPosition) {
    return static_cast<unsigned char>(10 * std::clamp(trackPosition, 0, 24) + 3);
}

// Converts to gray, enlarges if asked, applies the filter and thresholds last, so the filter works
// on gray levels. Gives nullopt if the source's sizes do not agree with its bytes or a step leaves
// no pixels.
std::optional<LibraryImage> PrepareGray(const Picture24& source, const PrepareOptions& options) {
    // ToGray passes the library a bare pointer without a length, so Bits must cover all the lines:
    // 10 x 4 pixels with 32-byte lines need 128 bytes.
    if (source.Empty() || source.LineBytes < 3 * source.Width ||
        source.Bits.size() < static_cast<std::size_t>(source.LineBytes) * source.Height)
        return std::nullopt;
    LibraryImage prepared;
    if (!ToGray(source, options.Zoom, prepared))
        return std::nullopt;
    if (!ApplyPreFilter(prepared, options.FilterIndex))
        return std::nullopt;
    // A reference, so thresholding works on the image that prepared owns and returns.
    lisomat::IMG& gray = prepared.Get();
    const unsigned char level = ThresholdLevel(options.TrackPosition);
    // A block size below 1 (possible only from a hand-edited settings file) cannot be used.
    if (options.Adapt && options.Block > 0 && options.Block < gray.Width)
        lisomat::Adaptive2ThresholdImage(gray, level, kAdaptiveWeight, 0, 0, gray.Width,
                                         gray.Height, options.Block);
    else
        lisomat::ThresholdImage(gray, level, 0, 0, gray.Width, gray.Height);
    return prepared;
}

// Keeps a copy of the source next to the thresholded picture, so both stay available. Nothing is
// built when PrepareGray fails.
std::optional<PreparedImage> PrepareImage(const Picture24& source, const PrepareOptions& options) {
    std::optional<LibraryImage> gray = PrepareGray(source, options);
    if (!gray)
        return std::nullopt;
    PreparedImage prepared;
    prepared.RawImg = source;
    prepared.GrayImg = std::move(*gray);
    // The edges are the last pixel indices, so a gray picture 200 pixels wide gives 199. They come
    // from the gray picture because zooming makes it larger than the source.
    prepared.RoiRight = prepared.GrayImg.Get().Width - 1;
    prepared.RoiBottom = prepared.GrayImg.Get().Height - 1;
    return prepared;
}

// One side over its limit is enough, and a side equal to its limit still fits.
bool ExceedsMaxSize(const lisomat::IMG& gray, int maxCodeX, int maxCodeY) {
    return gray.Width > maxCodeX || gray.Height > maxCodeY;
}

} // namespace tavlin
