// SPDX-License-Identifier: Apache-2.0
// lisomat: picture files held in memory for reading their pages one after another.
#pragma once

#include "lisomat.h"

namespace lisomat {

// The file is read and its pages found once, when it is opened, so that each page then costs
// its own decoding only (LoadPicturePage reads the file again for every page, which makes a
// document of thousands of pages cost the square of its length). Null, with pageCount (may be
// null) 0, when the file cannot be read; pageCount as LoadPicturePage gives it otherwise. The
// pages come as LoadPicturePage and LoadGrayPicturePage give them, and the file's bytes are
// held until the document is closed. A document may be read from several threads at once.
struct PICTURE_DOCUMENT;
using HDOCUMENT = PICTURE_DOCUMENT*;
LISOMAT_API HDOCUMENT OpenPictureDocument(const char* path, int* pageCount);
LISOMAT_API HBITMAP LoadDocumentPage(HDOCUMENT document, int page);
LISOMAT_API IMG LoadGrayDocumentPage(HDOCUMENT document, int page);
LISOMAT_API void ClosePictureDocument(HDOCUMENT document); // accepts null

} // namespace lisomat
