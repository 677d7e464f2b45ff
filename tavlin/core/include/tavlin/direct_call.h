// SPDX-License-Identifier: Apache-2.0
// Module calls made directly in the calling process, for code that runs inside a supervised
// worker (tavlin/supervisor.h): a module that faults takes the worker down and the supervisor
// reports the picture, so no call needs a process of its own. The results are those of the
// protected calls (tavlin/protected_call.h).
#pragma once

#include "tavlin/module_table.h"
#include "tavlin/picture.h"
#include "tavlin/protected_call.h"

namespace tavlin {

// Recognize (through RecognizeEx when withInfo and the module exports it) on a copy of the
// prepared gray picture, which the module takes over and releases; the caller keeps gray.
// The search rectangle is the whole picture. ErrorsInfo follows a failure.
ModuleCallResult DirectRecognize(const ModuleTable& modules, int module, const lisomat::IMG& gray,
                                 int language, bool withInfo);

// Recognize of a module that declares OldFormat: it reads the captured 24-bit picture, which
// stays the caller's (the module must not release it).
ModuleCallResult DirectRecognizeOldFormat(const ModuleTable& modules, int module,
                                          const Picture24& captured, int language);

// Decode on a copy of the prepared gray picture, as DirectRecognize.
ModuleCallResult DirectDecode(const ModuleTable& modules, int module, const lisomat::IMG& gray,
                              int language);

} // namespace tavlin
