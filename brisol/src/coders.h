// SPDX-License-Identifier: Apache-2.0
// The Reed-Solomon codec library `coders` (C functions; its header has no C++ guard).
#pragma once

extern "C" {
#include <fec.h>
}
