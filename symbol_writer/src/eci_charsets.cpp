// SPDX-License-Identifier: Apache-2.0
#include "eci_charsets.h"

#include <iconv.h>

namespace symbol_writer {

// Several designators share a set: 0 and 2 give CP437, 1 and 3 give ISO-8859-1. The names are
// string literals, so a returned view stays valid after the call. Numbers without a case, among
// them 14, 19 and the -1 that stands for no designator, give an empty view, which a caller has to
// test for before using it as a name.
std::string_view EciCharset(int eci) {
    switch (eci) {
    case 0:
    case 2:
        return "CP437";
    case 1:
    case 3:
        return "ISO-8859-1";
    case 4:
        return "ISO-8859-2";
    case 5:
        return "ISO-8859-3";
    case 6:
        return "ISO-8859-4";
    case 7:
        return "ISO-8859-5";
    case 8:
        return "ISO-8859-6";
    case 9:
        return "ISO-8859-7";
    case 10:
        return "ISO-8859-8";
    case 11:
        return "ISO-8859-9";
    case 12:
        return "ISO-8859-10";
    case 13:
        return "ISO-8859-11";
    case 15:
        return "ISO-8859-13";
    case 16:
        return "ISO-8859-14";
    case 17:
        return "ISO-8859-15";
    case 18:
        return "ISO-8859-16";
    case 20:
        return "SHIFT_JIS";
    case 21:
        return "CP1250";
    case 22:
        return "CP1251";
    case 23:
        return "CP1252";
    case 24:
        return "CP1256";
    case 25:
        return "UTF-16BE";
    case 26:
        return "UTF-8";
    case 27:
        return "ASCII";
    case 28:
        return "BIG5";
    case 29:
        return "GB18030";
    case 30:
        return "EUC-KR";
    default:
        return {}; // 899 (8-bit binary data) and unassigned designators: bytes as they are
    }
}

std::optional<std::string> ConvertCharset(std::string_view bytes, std::string_view from,
                                          std::string_view to) {
    // iconv_open reads null-terminated names, which a string_view does not promise, hence the
    // copies.
    const std::string fromName(from), toName(to);
    // Closed however the conversion ends, an allocation that throws included.
    struct Converter {
        iconv_t handle;
        ~Converter() {
            if (handle != reinterpret_cast<iconv_t>(-1))
                iconv_close(handle);
        }
    } const holder{iconv_open(toName.c_str(), fromName.c_str())};
    // iconv_open reports a pair of sets it cannot convert between with this value; the caller gets
    // the same empty result as for invalid input.
    if (holder.handle == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // iconv takes a pointer to non-const input, so it works on a copy of the view.
    std::string in(bytes);
    // Four bytes a byte hold any of these sets' characters in UTF-8 or UTF-32.
    std::string out(bytes.size() * 4 + 16, '\0');
    char* inPointer = in.data();
    size_t inLeft = in.size();
    char* outPointer = out.data();
    size_t outLeft = out.size();
    // The first call converts and moves the pointers and counts along. The second, with null
    // input, writes whatever a stateful target set still needs to return to its initial state, so
    // it has to come before the length is taken.
    const bool complete =
        iconv(holder.handle, &inPointer, &inLeft, &outPointer, &outLeft) !=
            static_cast<size_t>(-1) &&
        inLeft == 0 &&
        iconv(holder.handle, nullptr, nullptr, &outPointer, &outLeft) != static_cast<size_t>(-1);
    if (!complete)
        return std::nullopt;
    // outLeft is the unused tail. The single byte E9 from ISO-8859-1 to UTF-8 gets a buffer of 20
    // and leaves 18, so 2 bytes remain.
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace symbol_writer
