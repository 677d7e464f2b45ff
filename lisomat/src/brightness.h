// SPDX-License-Identifier: Apache-2.0
// Brightness of a 24-bit pixel: L = 0.071 B + 0.707 G + 0.222 R, a real number.
#pragma once

namespace lisomat {

// L evaluated in double precision, in the order (0.071 B + 0.707 G) + 0.222 R.
inline double Brightness(const unsigned char* pixel) {
    return (0.071 * pixel[0] + 0.707 * pixel[1]) + 0.222 * pixel[2];
}

// 1000 L, exactly: the weights have three decimals.
inline int BrightnessMilli(const unsigned char* pixel) {
    return 71 * pixel[0] + 707 * pixel[1] + 222 * pixel[2];
}

// L > level as the double evaluation decides it. Away from a tie the exact integer form
// gives the same answer (the rounding error of the double sum is far below 0.001); on a tie
// the double form is what counts.
inline bool BrighterThan(const unsigned char* pixel, int level) {
    const int milli = BrightnessMilli(pixel);
    if (milli != 1000 * level)
        return milli > 1000 * level;
    return Brightness(pixel) > level;
}

} // namespace lisomat
