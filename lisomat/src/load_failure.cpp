// SPDX-License-Identifier: Apache-2.0
// One record per thread, so that threads loading pictures at once each learn their own cause
// and the loading functions keep their plain results.
#include "load_failure.h"

#include <algorithm>
#include <string_view>

#include "picture_limits.h"

namespace lisomat {
namespace {

// Keeps the cause of the calling thread's latest failed load. Every noting function goes through
// Noted, which starts a fresh record, and then adds the detail its cause has, such as a size or a
// page count. A load that succeeds writes nothing here, so ClearLoadFailure must run at its start
// or an older cause would still be reported.
thread_local PICTURE_LOAD_FAILURE lastFailure;

// Resetting first keeps details of an earlier failure out of the new record. The reference is to
// the thread's own record, so callers add their detail after this call.
PICTURE_LOAD_FAILURE& Noted(PictureLoadCause cause) {
    lastFailure = PICTURE_LOAD_FAILURE{};
    lastFailure.Cause = cause;
    lastFailure.LimitPixels = kMaxPicturePixels;
    lastFailure.LimitSide = kMaxPictureSide;
    lastFailure.LimitFileBytes = kMaxPictureFileBytes;
    return lastFailure;
}

bool StartsWith(FileBytes bytes, std::string_view magic) {
    return bytes.size() >= magic.size() &&
           std::equal(magic.begin(), magic.end(), bytes.begin(),
                      [](char m, uint8_t b) { return static_cast<uint8_t>(m) == b; });
}

} // namespace

void ClearLoadFailure() {
    lastFailure = PICTURE_LOAD_FAILURE{};
}

void NoteLoadFailure(PictureLoadCause cause) {
    Noted(cause);
}

void NoteOpenFailure(int systemError) {
    Noted(kPictureCannotOpen).SystemError = systemError;
}

void NoteFileTooLarge(int64_t fileBytes) {
    Noted(kPictureFileTooLarge).FileBytes = fileBytes;
}

void NotePictureTooLarge(int64_t width, int64_t height) {
    PICTURE_LOAD_FAILURE& failure = Noted(kPictureTooLarge);
    failure.Width = width;
    failure.Height = height;
}

void NoteNoSuchPage(int pages) {
    Noted(kPictureNoSuchPage).Pages = pages;
}

void NoteDecodeFailure(FileBytes bytes, int64_t claimedWidth, int64_t claimedHeight) {
    // Size is judged before format: a PNG claiming more than the limit is noted as too large, not
    // as undecodable.
    if (claimedWidth != 0 && !PictureSizeAllowed(claimedWidth, claimedHeight)) {
        NotePictureTooLarge(claimedWidth, claimedHeight);
        return;
    }
    const char* format = FormatNameOf(bytes);
    if (format == nullptr) {
        Noted(kPictureUnknownFormat);
        return;
    }
    Noted(kPictureUndecodable).Format = format;
}

// The signatures of the formats the decoders know.
const char* FormatNameOf(FileBytes bytes) {
    if (IsPngFile(bytes))
        return "PNG";
    if (IsJpegFile(bytes))
        return "JPEG";
    if (IsTiffFile(bytes))
        return "TIFF";
    if (StartsWith(bytes, "BM"))
        return "BMP";
    if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a"))
        return "GIF";
    // Bytes 4 to 7 hold the RIFF chunk's length and are skipped. The size test must come first, as
    // subspan(8) needs at least 8 bytes.
    if (bytes.size() >= 12 && StartsWith(bytes, "RIFF") && StartsWith(bytes.subspan(8), "WEBP"))
        return "WebP";
    // The length is given because the signature starts with a zero byte: measured as a C string it
    // would be empty, and an empty magic matches every file.
    if (StartsWith(bytes, std::string_view("\0\0\0\x0cjP  ", 8)) ||
        StartsWith(bytes, "\xff\x4f\xff\x51"))
        return "JPEG 2000";
    if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '7')
        return "PNM";
    return nullptr;
}

PICTURE_LOAD_FAILURE LastPictureLoadFailure() {
    return lastFailure;
}

} // namespace lisomat
