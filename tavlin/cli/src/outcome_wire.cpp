// SPDX-License-Identifier: Apache-2.0
#include "outcome_wire.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace tavlin::cli {
namespace {

template <class T> void Put(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void PutText(std::string& out, const std::string& text) {
    Put<std::uint64_t>(out, text.size());
    out += text;
}

class WireReader {
  public:
    explicit WireReader(std::string_view bytes) : bytes_(bytes) {}
    template <class T> bool Get(T& value) {
        if (bytes_.size() - at_ < sizeof value)
            return false;
        std::memcpy(&value, bytes_.data() + at_, sizeof value);
        at_ += sizeof value;
        return true;
    }
    bool GetText(std::string& text) {
        std::uint64_t size = 0;
        if (!Get(size) || size > bytes_.size() - at_)
            return false;
        text.assign(bytes_.substr(at_, size));
        at_ += size;
        return true;
    }
    bool AtEnd() const { return at_ == bytes_.size(); }

  private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

void PutSymbol(std::string& out, const SymbolOutcome& symbol) {
    PutText(out, symbol.Text);
    PutText(out, symbol.Module);
    Put<std::int32_t>(out, symbol.Corners ? 1 : 0);
    for (const int coordinate : symbol.Corners.value_or(std::array<int, 8>{}))
        Put<std::int32_t>(out, coordinate);
    // The record is plain data and both ends are the same program: its bytes go as they are.
    static_assert(std::is_trivially_copyable_v<SYMBOL_INFO>);
    Put<std::int32_t>(out, symbol.Info ? 1 : 0);
    Put<SYMBOL_INFO>(out, symbol.Info.value_or(SYMBOL_INFO{}));
}

bool GetSymbol(WireReader& in, SymbolOutcome& symbol) {
    std::int32_t hasCorners = 0, hasInfo = 0;
    std::array<std::int32_t, 8> corners{};
    SYMBOL_INFO info{};
    bool ok = in.GetText(symbol.Text) && in.GetText(symbol.Module) && in.Get(hasCorners);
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
    std::string out;
    PutText(out, outcome.File);
    Put<std::int32_t>(out, outcome.Page);
    Put<std::int32_t>(out, static_cast<std::int32_t>(outcome.Status));
    Put<std::int32_t>(out, outcome.Result);
    PutText(out, outcome.Module);
    // The first symbol's fields stand at the top: they go as a symbol of their own.
    PutSymbol(out, SymbolOutcome{outcome.Text, {}, outcome.Corners, outcome.Info});
    Put<std::uint64_t>(out, outcome.Symbols.size());
    for (const SymbolOutcome& symbol : outcome.Symbols)
        PutSymbol(out, symbol);
    PutText(out, outcome.Message);
    PutText(out, outcome.Error);
    Put<double>(out, outcome.Milliseconds);
    return out;
}

std::optional<ReadingOutcome> DeserializeOutcome(std::string_view bytes) {
    WireReader in(bytes);
    ReadingOutcome outcome;
    std::int32_t page = 0, status = 0, result = 0;
    SymbolOutcome first;
    std::uint64_t symbolCount = 0;
    bool ok = in.GetText(outcome.File) && in.Get(page) && in.Get(status) && in.Get(result) &&
              in.GetText(outcome.Module) && GetSymbol(in, first) && in.Get(symbolCount) &&
              symbolCount <= kMostSymbols;
    for (std::uint64_t i = 0; ok && i < symbolCount; ++i)
        ok = GetSymbol(in, outcome.Symbols.emplace_back());
    ok = ok && in.GetText(outcome.Message) && in.GetText(outcome.Error) &&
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
