// SPDX-License-Identifier: Apache-2.0
// Test oracles: Debian's ZXingWriter draws reference symbols (read back as module matrices),
// ZXingReader reads pictures of ours; both through the shared test support.
#pragma once

#include <fstream>
#include <stdexcept>
#include <string>

#include "aztec.h"
#include "test_support/run_program.h"
#include "test_support/temp_folder.h"

namespace aztec::testing {

using test_support::ToolAvailable;
using test_support::ZXingReaderBytes;

// The module matrix ZXingWriter draws for the text (ecc: its level 0-8, -1 for its default);
// throws when the text does not fit its largest symbol.
inline ModuleMatrix ZxingAztec(const std::string& text, int ecc = -1) {
    auto drawn = test_support::ZXingWriterMatrix("Aztec", text, ecc);
    if (!drawn)
        throw std::runtime_error("ZXingWriter drew no Aztec symbol");
    return ModuleMatrix{drawn->Size, std::move(drawn->Modules)};
}

// Draws a matrix as a PGM picture (dark modules black) with a quiet zone, for ZXingReader.
inline std::string WritePgm(const ModuleMatrix& m, const std::string& name, int moduleSize = 3,
                            int margin = 3) {
    static const test_support::TempFolder folder("aztec-tests");
    const std::string path = folder / (name + ".pgm");
    const int side = (m.size + 2 * margin) * moduleSize;
    std::string pixels(static_cast<size_t>(side) * side, '\xff');
    for (int y = 0; y < m.size; ++y)
        for (int x = 0; x < m.size; ++x)
            if (m.At(x, y))
                for (int yy = 0; yy < moduleSize; ++yy)
                    for (int xx = 0; xx < moduleSize; ++xx)
                        pixels[static_cast<size_t>((margin + y) * moduleSize + yy) * side +
                               static_cast<size_t>((margin + x) * moduleSize + xx)] = '\0';
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << side << " " << side << "\n255\n" << pixels;
    return path;
}

// What ZXingReader prints for a picture (its whole report).
inline std::string ZxingReport(const std::string& picture) {
    return test_support::RunProgram({"ZXingReader", picture}).Out;
}

} // namespace aztec::testing
