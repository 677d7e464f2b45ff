// SPDX-License-Identifier: Apache-2.0
#include "tavlin/direct_call.h"

#include <cstring>
#include <vector>

namespace tavlin {
namespace {

// A library-heap copy of the prepared picture for a module to take over; an invalid record
// when the copy fails (the module then refuses it like any bad picture).
lisomat::IMG ModuleCopy(const lisomat::IMG& gray) {
    lisomat::IMG copy;
    if (lisomat::CopyIMG(gray, &copy) != 0 || copy.Data == nullptr)
        return {};
    copy.Valid = 1;
    return copy;
}

// The text's length: up to its first NUL, or further when the module's TextLength says so
// and lies inside the buffer (a text with NUL bytes).
std::size_t TextLength(const std::vector<char>& text, const SYMBOL_INFO* info) {
    const std::size_t upToNul = std::strlen(text.data());
    if (info == nullptr || info->TextLength < 0 ||
        static_cast<std::size_t>(info->TextLength) >= text.size() ||
        static_cast<std::size_t>(info->TextLength) <= upToNul)
        return upToNul;
    return static_cast<std::size_t>(info->TextLength);
}

} // namespace

ModuleCallResult FinishModuleCall(int result, std::vector<char>& text, const int* corners,
                                  const SYMBOL_INFO* info, ErrorsInfoFn errorsInfo, int language) {
    ModuleCallResult out;
    out.Result = result;
    text.back() = '\0';
    if (result == contract::kSuccess) {
        std::memcpy(out.Corners.data(), corners, sizeof(int) * contract::kCornerCount);
        // A record whose Size the module changed, or whose length is out of range, is not
        // believed.
        const bool infoValid =
            info != nullptr && info->Size == static_cast<int32_t>(sizeof(SYMBOL_INFO)) &&
            info->TextLength >= 0 && static_cast<std::size_t>(info->TextLength) < text.size();
        out.Text.assign(text.data(), TextLength(text, infoValid ? info : nullptr));
        if (infoValid) {
            out.Info = *info;
            out.Info->Symbology[sizeof out.Info->Symbology - 1] = '\0';
        }
        return out;
    }
    if (errorsInfo != nullptr) {
        std::vector<char> message(contract::kMessageSize, '\0');
        errorsInfo(result, language, message.data());
        message.back() = '\0';
        out.HasMessage = true;
        out.Message = message.data();
    }
    return out;
}

ModuleCallResult DirectRecognize(const ModuleTable& modules, int module, const lisomat::IMG& gray,
                                 int language, bool withInfo) {
    const auto recognize = modules.LookupFunction<RecognizeFn>(module, contract::kRecognize);
    if (recognize == nullptr)
        return {};
    const auto recognizeEx =
        withInfo ? modules.LookupFunction<RecognizeExFn>(module, contract::kRecognizeEx) : nullptr;
    const auto errorsInfo = modules.LookupFunction<ErrorsInfoFn>(module, contract::kErrorsInfo);
    std::vector<char> text(contract::kRecognizeTextSize, '\0');
    int corners[contract::kCornerCount] = {};
    SYMBOL_INFO info{};
    info.Size = sizeof(SYMBOL_INFO);
    const int right = gray.Width - 1, bottom = gray.Height - 1;
    const int result =
        recognizeEx != nullptr
            ? recognizeEx(ModuleCopy(gray), 0, 0, right, bottom, corners, text.data(), &info)
            : recognize(ModuleCopy(gray), 0, 0, right, bottom, corners, text.data());
    return FinishModuleCall(result, text, corners, recognizeEx != nullptr ? &info : nullptr,
                            errorsInfo, language);
}

ModuleCallResult DirectRecognizeOldFormat(const ModuleTable& modules, int module,
                                          const Picture24& captured, int language) {
    const auto recognize = modules.LookupFunction<RecognizeFn>(module, contract::kRecognize);
    if (recognize == nullptr)
        return {};
    const auto errorsInfo = modules.LookupFunction<ErrorsInfoFn>(module, contract::kErrorsInfo);
    // The module reads but never releases the captured picture: a private copy keeps the
    // caller's pixels safe from a module that writes into what it is given.
    Picture24 lent = captured;
    const lisomat::IMG raw = lent.View();
    std::vector<char> text(contract::kRecognizeTextSize, '\0');
    int corners[contract::kCornerCount] = {};
    const int result = recognize(raw, 0, 0, raw.Width - 1, raw.Height - 1, corners, text.data());
    return FinishModuleCall(result, text, corners, nullptr, errorsInfo, language);
}

ModuleCallResult DirectDecode(const ModuleTable& modules, int module, const lisomat::IMG& gray,
                              int language) {
    const auto decode = modules.LookupFunction<DecodeFn>(module, contract::kDecode);
    if (decode == nullptr)
        return {};
    const auto errorsInfo = modules.LookupFunction<ErrorsInfoFn>(module, contract::kErrorsInfo);
    std::vector<char> text(contract::kDecodeTextSize, '\0');
    const int corners[contract::kCornerCount] = {};
    const int result = decode(ModuleCopy(gray), text.data());
    return FinishModuleCall(result, text, corners, nullptr, errorsInfo, language);
}

} // namespace tavlin
