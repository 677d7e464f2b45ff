// Picture files in any format the decoder knows (PNG, JPEG, BMP, GIF, PNM, TIFF and WebP
// among others), turned into 24-bit bottom-up bitmaps and IMG records.
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <leptonica/allheaders.h>
#include <unistd.h>

#include "image_layout.h"
#include "lisomat.h"
#include "picture_limits.h"

namespace lisomat {

namespace {

struct PixRelease {
    void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using PixHandle = std::unique_ptr<PIX, PixRelease>;

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileClose>;

// The decoder reports problems on stderr; the library reports them by its results only.
void SilenceDecoder() {
    static const bool silenced = [] {
        setMsgSeverity(L_SEVERITY_NONE);
        return true;
    }();
    (void)silenced;
}

// The PNG and JPEG libraries under the decoder print their own warnings and errors on
// stderr, past the decoder's severity setting. While a picture is decoded, file descriptor 2
// points at /dev/null; this is process-wide, which suits the program's single thread.
class StderrMuted {
  public:
    StderrMuted() {
        std::fflush(stderr);
        saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && devNull >= 0)
            ::dup2(devNull, STDERR_FILENO);
        if (devNull >= 0)
            ::close(devNull);
    }
    ~StderrMuted() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    StderrMuted(const StderrMuted&) = delete;
    StderrMuted& operator=(const StderrMuted&) = delete;

  private:
    int saved_ = -1;
};

std::optional<std::vector<l_uint8>> ReadWholeFile(const char* path) {
    FileHandle file(std::fopen(path, "rb"));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return std::nullopt;
    const long size = std::ftell(file.get());
    if (size <= 0 || size > kMaxPictureFileBytes || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return std::nullopt;
    std::vector<l_uint8> bytes(static_cast<size_t>(size));
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        return std::nullopt;
    return bytes;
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

// Some versions of the decoder read 32-bit bitmap files with red and blue exchanged. Which
// way this one reads is found once, from a pixel of known colour.
bool DecoderSwapsBmp32() {
    static const bool swaps = [] {
        const std::vector<l_uint8> probe = ProbeBmp32();
        PixHandle pix(pixReadMem(probe.data(), probe.size()));
        l_int32 r = 0, g = 0, b = 0;
        return pix && pixGetRGBPixel(pix.get(), 0, 0, &r, &g, &b) == 0 && r == 1 && b == 3;
    }();
    return swaps;
}

struct DecodedPicture {
    PixHandle pix; // 32 bits per pixel
    bool swapRedBlue = false;
};

// Decodes to 32 bits per pixel. The header is checked against the size limit before any
// pixel is decoded; transparent pictures are laid on white, as a viewer shows them.
DecodedPicture DecodeTo32(const std::vector<l_uint8>& bytes) {
    l_int32 format = 0, w = 0, h = 0, bps = 0, spp = 0, colormapped = 0;
    PixHandle decoded;
    {
        const StderrMuted muted;
        if (pixReadHeaderMem(bytes.data(), bytes.size(), &format, &w, &h, &bps, &spp,
                             &colormapped) != 0 ||
            !PictureSizeAllowed(w, h))
            return {};
        decoded.reset(pixReadMem(bytes.data(), bytes.size()));
    }
    if (!decoded || !PictureSizeAllowed(pixGetWidth(decoded.get()), pixGetHeight(decoded.get())))
        return {};
    if (pixGetDepth(decoded.get()) == 32 && pixGetSpp(decoded.get()) == 4)
        decoded.reset(pixAlphaBlendUniform(decoded.get(), 0xffffff00));
    if (!decoded)
        return {};
    const bool bmp32 = format == IFF_BMP && bytes.size() > 29 && bytes[28] == 32 && bytes[29] == 0;
    return DecodedPicture{PixHandle(pixConvertTo32(decoded.get())), bmp32 && DecoderSwapsBmp32()};
}

// Copies the decoded picture bottom row first, blue, green, red, rows padded to 4 bytes.
HBITMAP BitmapFromPix(PIX* pix, bool swapRedBlue) {
    const int w = pixGetWidth(pix), h = pixGetHeight(pix);
    IMG rows = NewImage(w, h, false);
    if (rows.Data == nullptr)
        return nullptr;
    const int blueShift = swapRedBlue ? L_RED_SHIFT : L_BLUE_SHIFT;
    const int redShift = swapRedBlue ? L_BLUE_SHIFT : L_RED_SHIFT;
    const l_uint32* data = pixGetData(pix);
    const l_int32 wordsPerLine = pixGetWpl(pix);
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
    HBITMAP bitmap =
        new (std::nothrow) BITMAP_PICTURE{rows.Width, rows.Height, rows.LineBytes, rows.Data};
    if (bitmap == nullptr)
        DeleteImg(rows);
    return bitmap;
}

bool IsTiff(const std::vector<l_uint8>& bytes) {
    l_int32 format = IFF_UNKNOWN;
    return bytes.size() >= 12 && findFileFormatBuffer(bytes.data(), &format) == 0 &&
           L_FORMAT_IS_TIFF(format);
}

// Pages of a TIFF file (documents scanned page by page); 1 for every other format.
int PageCount(const std::vector<l_uint8>& bytes) {
    if (!IsTiff(bytes))
        return 1;
    const StderrMuted muted;
    FileHandle file(fopenReadFromMemory(bytes.data(), bytes.size()));
    l_int32 pages = 0;
    if (!file || tiffGetCount(file.get(), &pages) != 0 || pages < 1)
        return 1;
    return pages;
}

// Page page (from 0) of a multi-page TIFF, checked against the size limit like any picture.
DecodedPicture DecodeTiffPage(const std::vector<l_uint8>& bytes, int page) {
    PixHandle decoded;
    {
        const StderrMuted muted;
        decoded.reset(pixReadMemTiff(bytes.data(), bytes.size(), page));
    }
    if (!decoded || !PictureSizeAllowed(pixGetWidth(decoded.get()), pixGetHeight(decoded.get())))
        return {};
    if (pixGetDepth(decoded.get()) == 32 && pixGetSpp(decoded.get()) == 4)
        decoded.reset(pixAlphaBlendUniform(decoded.get(), 0xffffff00));
    if (!decoded)
        return {};
    return DecodedPicture{PixHandle(pixConvertTo32(decoded.get())), false};
}

} // namespace

HBITMAP LoadPicturePage(const char* path, int page, int* pageCount) {
    if (pageCount != nullptr)
        *pageCount = 0;
    if (path == nullptr || *path == '\0' || page < 0)
        return nullptr;
    SilenceDecoder();
    try {
        const std::optional<std::vector<l_uint8>> bytes = ReadWholeFile(path);
        if (!bytes)
            return nullptr;
        const int pages = PageCount(*bytes);
        if (pageCount != nullptr)
            *pageCount = pages;
        if (page >= pages)
            return nullptr;
        const DecodedPicture decoded =
            page == 0 ? DecodeTo32(*bytes) : DecodeTiffPage(*bytes, page);
        return decoded.pix ? BitmapFromPix(decoded.pix.get(), decoded.swapRedBlue) : nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr; // a file too large for the memory left
    }
}

HBITMAP LoadPictureFile(const char* path) {
    return LoadPicturePage(path, 0, nullptr);
}

int CheckPictureFile(const char* path, int* width, int* height) {
    constexpr int kKnown = 0, kUnknown = 1, kTooLarge = 2;
    if (width != nullptr)
        *width = 0;
    if (height != nullptr)
        *height = 0;
    if (path == nullptr || *path == '\0')
        return kUnknown;
    SilenceDecoder();
    FileHandle file(std::fopen(path, "rb"));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return kUnknown;
    const long size = std::ftell(file.get());
    if (size > kMaxPictureFileBytes)
        return kTooLarge;
    file.reset();
    l_int32 format = 0, w = 0, h = 0, bps = 0, spp = 0, colormapped = 0;
    {
        const StderrMuted muted;
        if (size <= 0 || pixReadHeader(path, &format, &w, &h, &bps, &spp, &colormapped) != 0)
            return kUnknown;
    }
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    return PictureSizeAllowed(w, h) ? kKnown : kTooLarge;
}

void DeletePictureFile(HBITMAP bitmap) {
    if (bitmap == nullptr)
        return;
    FreePixels(bitmap->Bits);
    delete bitmap;
}

// The decoded bitmap's rows already have the IMG layout; the record takes them over.
IMG OpenGraphFile(const char* path) {
    IMG img;
    HBITMAP bitmap = LoadPictureFile(path);
    if (bitmap == nullptr)
        return img;
    img.Data = bitmap->Bits;
    img.Width = bitmap->Width;
    img.Height = bitmap->Height;
    img.LineBytes = bitmap->LineBytes;
    img.Gray = 0;
    img.Valid = 1;
    delete bitmap;
    return img;
}

} // namespace lisomat
