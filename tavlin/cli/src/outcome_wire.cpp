// SPDX-License-Identifier: Apache-2.0
#include "outcome_wire.h"

#include <cstdint>
#include <type_traits>

#include "tavlin/byte_wire.h"

namespace tavlin::cli {
namespace {

void PutSymbol(ByteWriter& out, const SymbolOutcome& symbol) {
    out.PutString(symbol.Text);
    out.PutString(symbol.Module);
    out.Put<std::int32_t>(symbol.Corners ? 1 : 0);
    for (const int coordinate : symbol.Corners.value_or(std::array<int, 8>{}))
        out.Put<std::int32_t>(coordinate);
    // The record is plain data and both ends are the same program: its bytes go as they are.
    static_assert(std::is_trivially_copyable_v<SYMBOL_INFO>);
    out.Put<std::int32_t>(symbol.Info ? 1 : 0);
    out.Put<SYMBOL_INFO>(symbol.Info.value_or(SYMBOL_INFO{}));
}

bool GetSymbol(ByteReader& in, SymbolOutcome& symbol) {
    std::int32_t hasCorners = 0, hasInfo = 0;
    std::array<std::int32_t, 8> corners{};
    SYMBOL_INFO info{};
    bool ok = in.GetBytes(symbol.Text) && in.GetBytes(symbol.Module) && in.Get(hasCorners);
    for (std::int32_t& coordinate : corners)
        ok = ok && in.Get(coordinate);
    ok = ok && in.Get(hasInfo) && in.Get(info);
    if (ok && hasCorners) {
        std::array<int, 8> copied{};
        for (std::size_t k = 0; k < copied.size(); ++k)
            copied[k] = corners[k];
        symbol.Corners = copied;
    }
    if (ok && hasInfo)
        symbol.Info = info;
    return ok;
}

constexpr std::uint64_t kMostSymbols = 1u << 16;

} // namespace

std::string SerializeOutcome(const ReadingOutcome& outcome) {
    ByteWriter out;
    out.PutString(outcome.File);
    out.Put<std::int32_t>(outcome.Page);
    out.Put<std::int32_t>(static_cast<std::int32_t>(outcome.Status));
    out.Put<std::int32_t>(outcome.Result);
    out.PutString(outcome.Module);
    // The first symbol's fields stand at the top: they go as a symbol of their own.
    PutSymbol(out, SymbolOutcome{outcome.Text, {}, outcome.Corners, outcome.Info});
    out.Put<std::uint64_t>(outcome.Symbols.size());
    for (const SymbolOutcome& symbol : outcome.Symbols)
        PutSymbol(out, symbol);
    out.PutString(outcome.Message);
    out.PutString(outcome.Error);
    out.Put<double>(outcome.Milliseconds);
    return out.Take();
}

std::optional<ReadingOutcome> DeserializeOutcome(std::string_view bytes) {
    ByteReader in(bytes);
    ReadingOutcome outcome;
    std::int32_t page = 0, status = 0, result = 0;
    SymbolOutcome first;
    std::uint64_t symbolCount = 0;
    bool ok = in.GetBytes(outcome.File) && in.Get(page) && in.Get(status) && in.Get(result) &&
              in.GetBytes(outcome.Module) && GetSymbol(in, first) && in.Get(symbolCount) &&
              symbolCount <= kMostSymbols;
    for (std::uint64_t i = 0; ok && i < symbolCount; ++i)
        ok = GetSymbol(in, outcome.Symbols.emplace_back());
    ok = ok && in.GetBytes(outcome.Message) && in.GetBytes(outcome.Error) &&
         in.Get(outcome.Milliseconds) && in.AtEnd();
    if (!ok || status < 0 || status > static_cast<std::int32_t>(ReadingStatus::Unreadable))
        return std::nullopt;
    outcome.Page = page;
    outcome.Status = static_cast<ReadingStatus>(status);
    outcome.Result = result;
    outcome.Text = std::move(first.Text);
    outcome.Corners = first.Corners;
    outcome.Info = first.Info;
    return outcome;
}

} // namespace tavlin::cli
