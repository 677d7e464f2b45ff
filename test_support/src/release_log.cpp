// SPDX-License-Identifier: Apache-2.0
#include "test_support/release_log.h"

#include <dlfcn.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace test_support {
namespace {

struct Log {
    std::mutex lock;
    std::vector<const void*> released;
    std::vector<const void*> owned;
};

Log& TheLog() {
    static Log log;
    return log;
}

} // namespace

void ResetReleases() {
    Log& log = TheLog();
    const std::lock_guard guard(log.lock);
    log.released.clear();
    log.owned.clear();
}

int ReleasesOf(const void* p) {
    Log& log = TheLog();
    const std::lock_guard guard(log.lock);
    return static_cast<int>(std::count(log.released.begin(), log.released.end(), p));
}

std::size_t AllReleases() {
    Log& log = TheLog();
    const std::lock_guard guard(log.lock);
    return log.released.size();
}

void OwnedByTest(const void* p) {
    Log& log = TheLog();
    const std::lock_guard guard(log.lock);
    log.owned.push_back(p);
}

} // namespace test_support

// Interposes the image library's DeleteByte (see release_log.h).
namespace lisomat {
__attribute__((visibility("default"))) void DeleteByte(unsigned char* p) {
    using Real = void (*)(unsigned char*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "_ZN7lisomat10DeleteByteEPh"));
    auto& log = test_support::TheLog();
    {
        const std::lock_guard guard(log.lock);
        log.released.push_back(p);
        if (std::find(log.owned.begin(), log.owned.end(), p) != log.owned.end())
            return;
    }
    if (real != nullptr)
        real(p);
}
} // namespace lisomat
