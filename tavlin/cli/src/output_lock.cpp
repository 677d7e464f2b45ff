// SPDX-License-Identifier: Apache-2.0
#include "output_lock.h"

namespace tavlin::cli {

std::mutex& OutputLock() {
    static std::mutex lock;
    return lock;
}

} // namespace tavlin::cli
