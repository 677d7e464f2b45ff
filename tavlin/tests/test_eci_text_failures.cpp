// SPDX-License-Identifier: Apache-2.0
// The ECI conversion when memory runs out: the converter it opened is closed all the same.
// This program counts the C library's iconv_open and iconv_close (its definitions come first)
// and can make one allocation of a chosen size fail.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <iconv.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "tavlin/eci_text.h"

namespace {
int opened = 0;
int closed = 0;
std::size_t failSize = 0; // an allocation of exactly this many bytes throws, once
} // namespace

extern "C" iconv_t iconv_open(const char* to, const char* from) {
    using Open = iconv_t (*)(const char*, const char*);
    static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "iconv_open"));
    const iconv_t handle = real(to, from);
    opened += handle != reinterpret_cast<iconv_t>(-1);
    return handle;
}

extern "C" int iconv_close(iconv_t handle) {
    using Close = int (*)(iconv_t);
    static const Close real = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "iconv_close"));
    ++closed;
    return real(handle);
}

void* operator new(std::size_t size) {
    if (size != 0 && size == failSize) {
        failSize = 0;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

TEST(EciTextFailures, ConverterClosedWhenAnAllocationThrows) {
    const std::string stretch(2000, 'A'); // ISO 8859-5 under ECI 7: goes through iconv
    const std::vector<tavlin::EciMark> marks{{7, 0}};
    EXPECT_EQ(tavlin::EciBytesToUtf8(stretch, marks), stretch);
    EXPECT_EQ(opened, closed);
    opened = closed = 0;
    failSize = stretch.size() + 1; // the converter's copy of its input
    EXPECT_THROW(tavlin::EciBytesToUtf8(stretch, marks), std::bad_alloc);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, opened);
}

} // namespace
