// SPDX-License-Identifier: Apache-2.0
// Interleaved Reed-Solomon blocks of one symbol (ISO/IEC 16022, 5.7.2): splitting the
// codeword sequence, joining it back, adding check words and the default block corrector.
#include <vector>

#include "ecc200.h"
#include "ecc200_rs.h"

namespace ecc200 {

// Spreads a symbol's codewords over its Reed-Solomon blocks and gathers them back, with check word
// generation and the default corrector built on that layout. SplitIntoBlocks and JoinBlocks share
// one index rule, so joining whole blocks restores a complete sequence. AddCheckWords splits the
// data, computes parity inside each block and joins everything into the buffer, while
// CorrectBlockOwnCodec repairs one block that has already been split. Codewords missing from a
// short input are read as zeros, not reported.
std::vector<std::vector<uint8_t>> SplitIntoBlocks(std::span<const uint8_t> codewords,
                                                  const SIZE_ROW& row) {
    const int blocks = row.Blocks;
    const int check = BlockCheckLength(row);
    std::vector<std::vector<uint8_t>> out(static_cast<size_t>(blocks));
    for (int b = 0; b < blocks; ++b) {
        const int length = BlockDataLength(row, b) + check;
        auto& block = out[static_cast<size_t>(b)];
        block.reserve(static_cast<size_t>(length));
        for (int j = 0; j < length; ++j) {
            // Data codewords sit at b + B*j; check words at D + b + B*(j - data).
            const int dataLength = BlockDataLength(row, b);
            // With 2 blocks and 6 data codewords, block 1 takes its last data word (j = 2) from
            // index 5 and its first check word (j = 3) from index 7.
            const size_t index =
                j < dataLength
                    ? static_cast<size_t>(b + blocks * j)
                    : static_cast<size_t>(row.DataCodewords + b + blocks * (j - dataLength));
            block.push_back(index < codewords.size() ? codewords[index] : uint8_t{0});
        }
    }
    return out;
}

std::vector<uint8_t> JoinBlocks(const std::vector<std::vector<uint8_t>>& blocks,
                                const SIZE_ROW& row, JoinPart part) {
    const int count = row.Blocks;
    const int check = BlockCheckLength(row);
    const int total =
        part == JoinPart::DataOnly ? row.DataCodewords : row.DataCodewords + row.CheckWords;
    std::vector<uint8_t> out(static_cast<size_t>(total), 0);
    for (int b = 0; b < count && b < static_cast<int>(blocks.size()); ++b) {
        const auto& block = blocks[static_cast<size_t>(b)];
        const int dataLength = BlockDataLength(row, b);
        // DataOnly has to stop at the data length, since out then has no room for check word
        // indexes.
        const int length = part == JoinPart::DataOnly ? dataLength : dataLength + check;
        for (int j = 0; j < length && j < static_cast<int>(block.size()); ++j) {
            const int index =
                j < dataLength ? b + count * j : row.DataCodewords + b + count * (j - dataLength);
            out[static_cast<size_t>(index)] = block[static_cast<size_t>(j)];
        }
    }
    return out;
}

bool AddCheckWords(CW_BUFFER& buffer, const SIZE_ROW& row) {
    if (buffer.Length < row.DataCodewords)
        return false;
    // Only the data codewords are passed on, so the check positions lie past the end of the span
    // and come back as zeros, which reserves the space parity_rs_char fills.
    auto blocks = SplitIntoBlocks(buffer.Held().first(static_cast<size_t>(row.DataCodewords)), row);
    const int check = BlockCheckLength(row);
    for (auto& block : blocks) {
        const int dataLength = static_cast<int>(block.size()) - check;
        rs::CodecPtr codec = rs::MakeEcc200Codec(check, static_cast<int>(block.size()));
        if (!codec)
            return false;
        rs::parity_rs_char(codec.get(), block.data(), block.data() + dataLength);
    }
    // The buffer is replaced only after every block has its parity, so a failed codec leaves it
    // unchanged.
    std::vector<uint8_t> all = JoinBlocks(blocks, row, JoinPart::WholeBlocks);
    buffer.Codewords = std::move(all);
    buffer.Length = static_cast<int32_t>(buffer.Codewords.size());
    return true;
}

int CorrectBlockOwnCodec(std::span<uint8_t> block, int nroots, std::span<const int> erasures) {
    const int length = static_cast<int>(block.size());
    rs::CodecPtr codec = rs::MakeEcc200Codec(nroots, length);
    if (!codec)
        return -1;
    // The codec counts erasures in the 255-symbol word, where the shortened block starts after pad
    // symbols: in a block of 12, pad is 243 and erasure 2 becomes 245.
    const int pad = 255 - length;
    // Too many erasures to use: correct as if none were known.
    std::vector<int> positions(static_cast<size_t>(nroots) + 1, 0);
    int count = 0;
    if (static_cast<int>(erasures.size()) <= nroots) {
        for (int e : erasures)
            positions[static_cast<size_t>(count++)] = e + pad;
    }
    return rs::decode_rs_char(codec.get(), block.data(), positions.data(), count);
}

} // namespace ecc200
