// SPDX-License-Identifier: Apache-2.0
// Release of pixel buffers made by the library (its own heap: malloc/free inside this .so).
#include "lisomat.h"
#include "pixel_heap.h"

namespace lisomat {

void DeleteImg(IMG img) {
    FreePixels(img.Data);
}

void DeleteByte(unsigned char* p) {
    FreePixels(p);
}

} // namespace lisomat
