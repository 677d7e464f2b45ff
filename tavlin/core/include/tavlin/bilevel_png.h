// SPDX-License-Identifier: Apache-2.0
// One-bit gray PNG files, the form drawn symbols are saved in: black and white only, the
// smallest file, and read by every viewer.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace tavlin {

using DarkPixel = std::function<bool(int x, int y)>;

// Writes a width x height picture whose pixel (x, y), counted from the top left, is black
// when dark(x, y). dpi > 0 is stated in the file (pHYs). Empty on success, otherwise why the
// file could not be written. The file is replaced only when complete (WriteFileSafely).
std::string WriteBilevelPng(const std::string& path, int width, int height, const DarkPixel& dark,
                            int dpi);

// The same into an open stream, which stays open.
std::string WriteBilevelPng(std::FILE* stream, int width, int height, const DarkPixel& dark,
                            int dpi);

} // namespace tavlin
