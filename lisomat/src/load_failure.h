// SPDX-License-Identifier: Apache-2.0
// The record of why the last picture load of a thread failed, filled where the failure is met.
#pragma once

#include "lisomat.h"
#include "picture_codecs.h"

namespace lisomat {

// Starts a load: the record says "loaded" until a failure is noted.
void ClearLoadFailure();
void NoteLoadFailure(PictureLoadCause cause);
void NoteOpenFailure(int systemError);
void NoteFileTooLarge(int64_t fileBytes);
void NotePictureTooLarge(int64_t width, int64_t height);
void NoteNoSuchPage(int pages);
// A decoder gave no picture: a claimed size beyond the limit (0 x 0: none claimed), else the
// file's first bytes tell an unknown format from a known one whose data is damaged.
void NoteDecodeFailure(FileBytes bytes, int64_t claimedWidth, int64_t claimedHeight);

// The format the file's first bytes name ("PNG", "BMP" ...), or null.
const char* FormatNameOf(FileBytes bytes);

} // namespace lisomat
