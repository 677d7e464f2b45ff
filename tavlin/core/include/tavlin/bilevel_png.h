// One-bit gray PNG files, the form drawn symbols are saved in: black and white only, the
// smallest file, and read by every viewer.
#pragma once

#include <functional>
#include <string>

namespace tavlin {

// Writes a width x height picture whose pixel (x, y), counted from the top left, is black
// when dark(x, y). dpi > 0 is stated in the file (pHYs). Empty on success, otherwise why the
// file could not be written (it may then be left incomplete).
std::string WriteBilevelPng(const std::string& path, int width, int height,
                            const std::function<bool(int x, int y)>& dark, int dpi);

} // namespace tavlin
