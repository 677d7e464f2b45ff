// SPDX-License-Identifier: Apache-2.0
// What the module says it is, in both languages (Russian as Windows-1251 bytes).
#pragma once

namespace tessel {

inline constexpr const char* kDescriptionEnglish =
    "Data Matrix and Aztec module for photographs and scans: reads every symbol of the picture, "
    "under perspective, light on dark and mirrored; writes both symbologies.";
// "Модуль Data Matrix и Aztec для фотографий и сканов: читает все символы изображения, в
// перспективе, светлые на тёмном и зеркальные; пишет обе символики."
inline constexpr const char* kDescriptionRussian =
    "\xcc\xee\xe4\xf3\xeb\xfc Data Matrix \xe8 Aztec \xe4\xeb\xff \xf4\xee\xf2\xee\xe3\xf0\xe0"
    "\xf4\xe8\xe9 \xe8 \xf1\xea\xe0\xed\xee\xe2: \xf7\xe8\xf2\xe0\xe5\xf2 \xe2\xf1\xe5 "
    "\xf1\xe8\xec\xe2\xee\xeb\xfb \xe8\xe7\xee\xe1\xf0\xe0\xe6\xe5\xed\xe8\xff, \xe2 "
    "\xef\xe5\xf0\xf1\xef\xe5\xea\xf2\xe8\xe2\xe5, \xf1\xe2\xe5\xf2\xeb\xfb\xe5 \xed\xe0 "
    "\xf2\xb8\xec\xed\xee\xec \xe8 \xe7\xe5\xf0\xea\xe0\xeb\xfc\xed\xfb\xe5; \xef\xe8\xf8\xe5\xf2 "
    "\xee\xe1\xe5 \xf1\xe8\xec\xe2\xee\xeb\xe8\xea\xe8.";

} // namespace tessel
