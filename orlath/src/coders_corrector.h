// Reed-Solomon correction of one ECC200 block through the external codec library (coders).
#pragma once

#include <cstdint>
#include <span>

namespace orlath {

// Corrects one block (data codewords, then nroots check words) in place over GF(256) with
// the ECC200 field polynomial 0x12D and first root alpha^1 (ISO/IEC 16022, 5.7). erasures
// are positions within the block. Returns the number of corrected codewords, or -1 when the
// block cannot be corrected; the block is then left as it was.
int CorrectBlockWithCoders(std::span<uint8_t> block, int nroots, std::span<const int> erasures);

} // namespace orlath
