// SPDX-License-Identifier: Apache-2.0
// Formats other than PNG and JPEG (BMP, GIF, PNM, TIFF with its pages, WebP, JPEG 2000 ...)
// through leptonica. Linking it would map leptonica and the dozen image libraries behind it
// at every start of every program built on this library, for pictures that rarely come; so
// it is loaded by its soname when the first such file comes, and its functions are bound
// once into a table. The header gives the types and the functions' exact signatures only.
#include <dlfcn.h>
#include <leptonica/allheaders.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "image_layout.h"
#include "picture_codecs.h"
#include "picture_limits.h"

namespace lisomat {
namespace {

constexpr const char* kLeptonicaSoname = "liblept.so.5";

struct Leptonica {
    decltype(&::setMsgSeverity) SetMsgSeverity = nullptr;
    decltype(&::leptSetStderrHandler) SetStderrHandler = nullptr;
    decltype(&::pixReadMem) ReadMem = nullptr;
    decltype(&::pixReadHeader) ReadHeader = nullptr;
    decltype(&::pixReadHeaderMem) ReadHeaderMem = nullptr;
    decltype(&::pixReadMemTiff) ReadMemTiff = nullptr;
    decltype(&::pixConvertTo32) ConvertTo32 = nullptr;
    decltype(&::pixAlphaBlendUniform) AlphaBlendUniform = nullptr;
    decltype(&::pixGetRGBPixel) GetRgbPixel = nullptr;
    decltype(&::pixGetWidth) GetWidth = nullptr;
    decltype(&::pixGetHeight) GetHeight = nullptr;
    decltype(&::pixGetDepth) GetDepth = nullptr;
    decltype(&::pixGetSpp) GetSpp = nullptr;
    decltype(&::pixGetWpl) GetWpl = nullptr;
    decltype(&::pixGetData) GetData = nullptr;
    decltype(&::pixDestroy) Destroy = nullptr;
};

template <class Fn> bool Bind(void* library, const char* name, Fn& function) {
    function = reinterpret_cast<Fn>(dlsym(library, name));
    return function != nullptr;
}

bool BindAll(void* library, Leptonica& l) {
    return Bind(library, "setMsgSeverity", l.SetMsgSeverity) &&
           Bind(library, "leptSetStderrHandler", l.SetStderrHandler) &&
           Bind(library, "pixReadMem", l.ReadMem) && Bind(library, "pixReadHeader", l.ReadHeader) &&
           Bind(library, "pixReadHeaderMem", l.ReadHeaderMem) &&
           Bind(library, "pixReadMemTiff", l.ReadMemTiff) &&
           Bind(library, "pixConvertTo32", l.ConvertTo32) &&
           Bind(library, "pixAlphaBlendUniform", l.AlphaBlendUniform) &&
           Bind(library, "pixGetRGBPixel", l.GetRgbPixel) &&
           Bind(library, "pixGetWidth", l.GetWidth) && Bind(library, "pixGetHeight", l.GetHeight) &&
           Bind(library, "pixGetDepth", l.GetDepth) && Bind(library, "pixGetSpp", l.GetSpp) &&
           Bind(library, "pixGetWpl", l.GetWpl) && Bind(library, "pixGetData", l.GetData) &&
           Bind(library, "pixDestroy", l.Destroy);
}

void IgnoreMessage(const char*) {}

// Leptonica reports problems on standard error, some past its severity setting (through its
// stderr handler), and sets libtiff's handlers to its own; this library reports problems by
// its results only. Both settings are made once, before any picture is decoded, so that
// standard error stays the host program's in every thread. (PNG and JPEG files never reach
// leptonica's decoders, whose libraries print on their own: this library decodes those.)
void Silence(const Leptonica& l) {
    l.SetMsgSeverity(L_SEVERITY_NONE);
    l.SetStderrHandler(IgnoreMessage);
}

// The table, bound on first use by whichever thread comes first; null when leptonica is not
// installed or lacks a function. The library stays loaded for the life of the process.
const Leptonica* Bound() {
    static Leptonica table;
    static bool usable = false;
    static std::once_flag once;
    std::call_once(once, [] {
        void* library = dlopen(kLeptonicaSoname, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        usable = BindAll(library, table);
        if (usable)
            Silence(table);
    });
    return usable ? &table : nullptr;
}

struct PixRelease {
    void operator()(PIX* pix) const {
        if (const Leptonica* l = Bound())
            l->Destroy(&pix);
    }
};
using PixHandle = std::unique_ptr<PIX, PixRelease>;

// Whether the file's bytes can hold the page its directory claims, by the least data its
// compression spends on a picture: a directory claiming gigabytes over a few bytes is refused
// before libtiff allocates for it. Schemes without such a bound (LZMA, Zstandard, JBIG ...)
// are held to the size limit only.
bool TiffPageFits(const TiffPage& page, size_t fileBytes) {
    const auto pixels = static_cast<uint64_t>(page.Width * page.Height);
    const uint64_t bytes = pixels * std::max<uint64_t>(page.BitsPerPixel, 1) / 8;
    switch (page.Compression) {
    case 1: // every sample is in the file
        return bytes <= fileBytes;
    case 32773: // PackBits: two bytes repeat one byte at most 128 times
        return bytes / 64 <= fileBytes;
    case 5: // LZW: a code of 9 bits or more stands for at most 4096 bytes
        return bytes / 3641 <= fileBytes;
    case 8:
    case 32946: // Deflate (RFC 1951): a 258-byte match costs at least 2 bits
        return bytes / 1032 <= fileBytes;
    case 6:
    case 7: // JPEG: at least one bit for each 8 x 8 block
        return pixels / 512 <= fileBytes;
    case 2:
    case 3:
    case 4: // CCITT: at least one bit for each row
        return static_cast<uint64_t>(page.Height) / 8 <= fileBytes;
    default:
        return true;
    }
}

// A one-pixel 32-bit bitmap file whose pixel is blue 1, green 2, red 3.
std::vector<l_uint8> ProbeBmp32() {
    std::vector<l_uint8> f(58, 0);
    const std::pair<int, l_uint32> fields[] = {{2, 58}, {10, 54}, {14, 40},
                                               {18, 1}, {22, 1},  {34, 4}};
    f[0] = 'B';
    f[1] = 'M';
    for (const auto& [at, value] : fields)
        for (int i = 0; i < 4; ++i)
            f[size_t(at + i)] = static_cast<l_uint8>(value >> (8 * i));
    f[26] = 1;
    f[28] = 32;
    f[54] = 1;
    f[55] = 2;
    f[56] = 3;
    return f;
}

// Some versions of leptonica read 32-bit bitmap files with red and blue exchanged. Which way
// this one reads is found once, from a pixel of known colour.
bool SwapsBmp32(const Leptonica& l) {
    static const bool swaps = [&l] {
        const std::vector<l_uint8> probe = ProbeBmp32();
        PixHandle pix(l.ReadMem(probe.data(), probe.size()));
        l_int32 r = 0, g = 0, b = 0;
        return pix && l.GetRgbPixel(pix.get(), 0, 0, &r, &g, &b) == 0 && r == 1 && b == 3;
    }();
    return swaps;
}

bool IsBmp32(FileBytes bytes) {
    return bytes.size() > 29 && bytes[0] == 'B' && bytes[1] == 'M' && bytes[28] == 32 &&
           bytes[29] == 0;
}

// 32 bits per pixel, transparent pictures laid on white as a viewer shows them.
PixHandle To32OnWhite(const Leptonica& l, PixHandle decoded) {
    if (!decoded || !PictureSizeAllowed(l.GetWidth(decoded.get()), l.GetHeight(decoded.get())))
        return {};
    if (l.GetDepth(decoded.get()) == 32 && l.GetSpp(decoded.get()) == 4)
        decoded.reset(l.AlphaBlendUniform(decoded.get(), 0xffffff00));
    if (!decoded)
        return {};
    return PixHandle(l.ConvertTo32(decoded.get()));
}

// Copies the decoded picture bottom row first, blue, green, red, rows padded to 4 bytes.
IMG ImageFromPix(const Leptonica& l, PIX* pix, bool swapRedBlue) {
    const int w = l.GetWidth(pix), h = l.GetHeight(pix);
    IMG rows = NewImage(w, h, false);
    if (rows.Data == nullptr)
        return rows;
    const int blueShift = swapRedBlue ? L_RED_SHIFT : L_BLUE_SHIFT;
    const int redShift = swapRedBlue ? L_BLUE_SHIFT : L_RED_SHIFT;
    const l_uint32* data = l.GetData(pix);
    const l_int32 wordsPerLine = l.GetWpl(pix);
    for (int y = 0; y < h; ++y) {
        const l_uint32* in = data + std::ptrdiff_t(h - 1 - y) * wordsPerLine;
        unsigned char* out = RowOf(rows, y);
        for (int x = 0; x < w; ++x, out += 3) {
            out[0] = static_cast<unsigned char>(in[x] >> blueShift);
            out[1] = static_cast<unsigned char>(in[x] >> L_GREEN_SHIFT);
            out[2] = static_cast<unsigned char>(in[x] >> redShift);
        }
        for (int pad = 3 * w; pad < rows.LineBytes; ++pad)
            RowOf(rows, y)[pad] = 0;
    }
    return rows;
}

// Copies the decoded picture into the library's layout, its transparent pixels laid on white.
IMG DecodedImage(const Leptonica& l, PixHandle decoded, bool swapRedBlue) {
    const PixHandle pix = To32OnWhite(l, std::move(decoded));
    if (!pix)
        return IMG{};
    return ImageFromPix(l, pix.get(), swapRedBlue);
}

} // namespace

bool IsTiffFile(FileBytes bytes) {
    return bytes.size() >= 8 &&
           ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0) ||
            (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42));
}

bool LeptonicaAvailable() {
    return Bound() != nullptr;
}

bool LeptonicaSize(const char* path, PictureSize& size) {
    const Leptonica* l = Bound();
    if (l == nullptr)
        return false;
    l_int32 format = 0, w = 0, h = 0, bps = 0, spp = 0, colormapped = 0;
    if (l->ReadHeader(path, &format, &w, &h, &bps, &spp, &colormapped) != 0)
        return false;
    size = {w, h};
    return true;
}

bool LeptonicaSizeOfBytes(FileBytes bytes, PictureSize& size) {
    const Leptonica* l = Bound();
    if (l == nullptr)
        return false;
    l_int32 format = 0, w = 0, h = 0, bps = 0, spp = 0, colormapped = 0;
    if (l->ReadHeaderMem(bytes.data(), bytes.size(), &format, &w, &h, &bps, &spp, &colormapped) !=
        0)
        return false;
    size = {w, h};
    return true;
}

IMG DecodeWithLeptonica(FileBytes bytes) {
    const Leptonica* l = Bound();
    if (l == nullptr)
        return IMG{};
    // The header is checked against the size limit before any pixel is decoded.
    l_int32 format = 0, w = 0, h = 0, bps = 0, spp = 0, colormapped = 0;
    if (l->ReadHeaderMem(bytes.data(), bytes.size(), &format, &w, &h, &bps, &spp, &colormapped) !=
            0 ||
        !PictureSizeAllowed(w, h))
        return IMG{};
    PixHandle decoded(l->ReadMem(bytes.data(), bytes.size()));
    return DecodedImage(*l, std::move(decoded), IsBmp32(bytes) && SwapsBmp32(*l));
}

IMG DecodeTiffPage(std::span<uint8_t> bytes, const TiffPage& page) {
    const Leptonica* l = Bound();
    if (l == nullptr || !PictureSizeAllowed(page.Width, page.Height) ||
        !TiffPageFits(page, bytes.size()) || page.NextFieldOffset + 4 > bytes.size())
        return IMG{};
    const bool little = bytes[0] == 'I';
    const auto put = [&](uint64_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + uint64_t(i)] = uint8_t(value >> (little ? 8 * i : 24 - 8 * i));
    };
    uint8_t firstField[4], nextField[4];
    std::copy_n(bytes.begin() + 4, 4, firstField);
    std::copy_n(bytes.begin() + std::ptrdiff_t(page.NextFieldOffset), 4, nextField);
    put(4, page.DirectoryOffset);
    put(page.NextFieldOffset, 0);
    PixHandle decoded(l->ReadMemTiff(bytes.data(), bytes.size(), 0));
    std::copy_n(nextField, 4, bytes.begin() + std::ptrdiff_t(page.NextFieldOffset));
    std::copy_n(firstField, 4, bytes.begin() + 4);
    return DecodedImage(*l, std::move(decoded), false);
}

} // namespace lisomat
