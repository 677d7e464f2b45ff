// SPDX-License-Identifier: Apache-2.0
// Which pixel buffers went back to the image library, seen from a test. A test program that
// links test_support_release_log defines lisomat::DeleteByte itself: that definition counts
// each call and then hands the buffer on to the library's own. The program exports it
// (ENABLE_EXPORTS), so modules loaded with dlopen call it too.
#pragma once

#include <cstddef>

namespace test_support {

// Forgets what was counted so far.
void ResetReleases();
// How many times DeleteByte was called with p since the last reset.
int ReleasesOf(const void* p);
// Every DeleteByte call since the last reset.
std::size_t AllReleases();
// A buffer the test owns (not from the library's heap): counted, never handed on.
void OwnedByTest(const void* p);

} // namespace test_support
