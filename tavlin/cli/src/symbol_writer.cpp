#include "symbol_writer.h"

#include <leptonica/allheaders.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tavlin/bitmap_file.h"

namespace tavlin::cli {
namespace {

struct PixRelease {
    void operator()(PIX* pix) const { pixDestroy(&pix); }
};

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string WritePng(const std::string& path, const Picture24& symbol) {
    setMsgSeverity(L_SEVERITY_NONE); // failures are reported by the result
    std::unique_ptr<PIX, PixRelease> pix(pixCreate(symbol.Width, symbol.Height, 1));
    if (!pix)
        return "out of memory";
    // One-bit pictures hold 1 for black. The symbol's rows run bottom row first.
    for (int y = 0; y < symbol.Height; ++y)
        for (int x = 0; x < symbol.Width; ++x)
            if (symbol.Pixel(x, symbol.Height - 1 - y)[0] < 128)
                pixSetPixel(pix.get(), x, y, 1);
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return std::strerror(errno);
    if (pixWriteStream(file.get(), pix.get(), IFF_PNG) != 0 || std::fflush(file.get()) != 0)
        return "cannot write the PNG file";
    return {};
}

std::string WriteBmp(const std::string& path, const Picture24& symbol) {
    std::unique_ptr<std::FILE, FileClose> probe(std::fopen(path.c_str(), "wb"));
    if (!probe)
        return std::strerror(errno);
    probe.reset();
    return SaveBitmapFile(path, symbol) ? std::string() : "cannot write the BMP file";
}

} // namespace

std::string WriteSymbolPicture(const std::string& path, SymbolFileFormat format,
                               const Picture24& symbol) {
    if (symbol.Empty())
        return "no picture to write";
    switch (format) {
    case SymbolFileFormat::Png:
        return WritePng(path, symbol);
    case SymbolFileFormat::Bmp:
        return WriteBmp(path, symbol);
    default:
        return "unknown picture format";
    }
}

} // namespace tavlin::cli
