// SPDX-License-Identifier: Apache-2.0
#include "tavlin/picture_load_failure.h"

#include <cstring>
#include <initializer_list>

namespace tavlin {
namespace {

// text with %1, %2 ... replaced by the figures in turn.
std::string Filled(std::string text, std::initializer_list<std::string> figures) {
    char number = '1'; // nine figures at most
    for (const std::string& figure : figures) {
        // The braces make a two-character string such as "%1"; with parentheses the first
        // character would be taken as a repeat count.
        const std::string mark{'%', number++};
        // The first occurrence is replaced, and a missing mark is skipped while the numbering goes
        // on, so a translation may reorder or drop figures.
        if (const size_t at = text.find(mark); at != std::string::npos)
            text.replace(at, mark.size(), figure);
    }
    return text;
}

std::string Number(int64_t value) {
    return std::to_string(value);
}

} // namespace

// Fits where a TextLookup is expected when no translation is wanted: the key is ignored and the
// English text returned.
std::string EnglishText(const char*, const char* english) {
    return english;
}

// Looks up the wording for a cause by key, with the English text as the second argument, and fills
// in the figures afterwards, so a translation has to use the same marks. A loaded picture gives an
// empty string, and a cause not listed gives the general message.
std::string PictureLoadCause(const lisomat::PICTURE_LOAD_FAILURE& failure, const TextLookup& text) {
    switch (failure.Cause) {
    case lisomat::kPictureLoaded:
        return {};
    case lisomat::kPictureCannotOpen:
        return Filled(text("MES23", "the file cannot be opened: %1"),
                      {std::strerror(failure.SystemError)});
    case lisomat::kPictureNotRegularFile:
        return text("MES24", "not a regular file");
    case lisomat::kPictureFolder:
        return text("MES32", "a folder, not a picture file");
    case lisomat::kPictureEmptyFile:
        return text("MES25", "the file is empty");
    case lisomat::kPictureFileTooLarge:
        return Filled(text("MES26", "the file is too large: %1 bytes, more than %2"),
                      {Number(failure.FileBytes), Number(failure.LimitFileBytes)});
    // Integer division shows the limit in whole megapixels: 2'500'000 pixels would read as 2.
    case lisomat::kPictureTooLarge:
        return Filled(text("MES27", "the picture is too large: %1 x %2 pixels, more than %3 "
                                    "megapixels or %4 pixels a side"),
                      {Number(failure.Width), Number(failure.Height),
                       Number(failure.LimitPixels / 1'000'000), Number(failure.LimitSide)});
    case lisomat::kPictureUnknownFormat:
        return text("MES28", "not a picture in a format that can be read");
    case lisomat::kPictureUndecodable:
        // Format may be null, and a std::string must not be built from a null pointer.
        return Filled(text("MES29", "the %1 picture is damaged and cannot be decoded"),
                      {failure.Format != nullptr ? failure.Format : ""});
    case lisomat::kPictureNoSuchPage:
        return Filled(text("MES30", "no such page: the file has %1"), {Number(failure.Pages)});
    case lisomat::kPictureOutOfMemory:
        return text("MES31", "not enough memory for the picture");
    default:
        return text("MES2", "The picture cannot be loaded");
    }
}

// Describes whatever failure the library reports at this moment, so call it straight after the
// failed load, before another one starts.
std::string LastPictureLoadCause(const TextLookup& text) {
    return PictureLoadCause(lisomat::LastPictureLoadFailure(), text);
}

} // namespace tavlin
