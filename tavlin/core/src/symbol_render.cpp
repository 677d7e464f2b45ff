// SPDX-License-Identifier: Apache-2.0
// Module matrix to picture and file. PNG goes out as a one-bit picture with its resolution,
// BMP through the program's own bitmap writer, SVG is written here.
#include "tavlin/symbol_render.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tavlin/bilevel_png.h"
#include "tavlin/bitmap_file.h"
#include "tavlin/safe_output_file.h"

namespace tavlin {
namespace {

// Checks, draws and writes one symbol as PNG, BMP or SVG. WriteSymbolFile is where the pieces
// meet: it validates the grid and options, follows links to the real file and hands
// WriteFileSafely a callback that writes the chosen format. The pixel formats share one mapping,
// in which the pixel divided by the module size, less the quiet zone, gives the module, and
// positions outside the grid are light; SVG works in module units instead. The checks and writers
// return an error text, empty on success.
bool EndsWith(const std::string& name, const std::string& suffix) {
    return name.size() >= suffix.size() &&
           std::equal(suffix.begin(), suffix.end(), name.end() - suffix.size(), [](char a, char b) {
               // The first character comes from the suffix and is compared as it stands, so
               // suffixes must be lower case; LABEL.PNG then matches .png.
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

std::string WritePng(std::FILE* stream, const ModuleGrid& grid, const RenderOptions& options) {
    const int m = options.ModulePixels;
    const int q = options.QuietZone;
    const int width = (grid.Columns + 2 * q) * m;
    const int height = (grid.Rows + 2 * q) * m;
    const auto dark = [&](int x, int y) {
        // With m = 3 and q = 4, x = 11 gives column -1, still quiet zone, and x = 12 gives column
        // 0.
        const int r = y / m - q, c = x / m - q;
        return r >= 0 && r < grid.Rows && c >= 0 && c < grid.Columns && grid.Dark(r, c);
    };
    return WriteBilevelPng(stream, width, height, dark, options.Dpi);
}

std::string WriteText(std::FILE* stream, const std::string& text) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() || std::fflush(stream) != 0)
        return errno != 0 ? std::strerror(errno) : "cannot write the file";
    return {};
}

// The file a path names: a symbolic link is followed to its target (which may not exist
// yet), so that writing replaces the target and leaves the link in place.
std::string LinkTarget(const std::string& path) {
    constexpr int kMaxLinks = 40; // as the kernel's limit: a loop ends here
    std::filesystem::path target(path);
    std::error_code error;
    for (int i = 0; i < kMaxLinks && std::filesystem::is_symlink(target, error); ++i) {
        const std::filesystem::path next = std::filesystem::read_symlink(target, error);
        if (error)
            break;
        // A relative link counts from the folder that holds the link, not from the working folder.
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target.string();
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    std::string s = text;
    // 0.330000 becomes 0.33, and 29.000000 becomes "29.", whose point goes next. The point also
    // keeps the zeros of a whole number such as 100 from being stripped.
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
        s.pop_back();
    return s;
}

} // namespace

SymbolFileFormat SymbolFormatOfName(const std::string& path) {
    if (EndsWith(path, ".png"))
        return SymbolFileFormat::Png;
    if (EndsWith(path, ".bmp"))
        return SymbolFileFormat::Bmp;
    if (EndsWith(path, ".svg"))
        return SymbolFileFormat::Svg;
    return SymbolFileFormat::Unknown;
}

std::string CheckRenderOptions(const RenderOptions& options) {
    if (options.ModulePixels < 1 || options.ModulePixels > kMaxModulePixels)
        return "the module size must be 1 to " + std::to_string(kMaxModulePixels) +
               " pixels, not " + std::to_string(options.ModulePixels);
    if (options.QuietZone < 0 || options.QuietZone > kMaxQuietZone)
        return "the quiet zone must be 0 to " + std::to_string(kMaxQuietZone) + " modules, not " +
               std::to_string(options.QuietZone);
    // Written as a negation so that NaN, for which >= is false, is refused too.
    if (!(options.ModuleMm >= 0) || options.ModuleMm > kMaxModuleMm)
        return "the module size must be at most " + std::to_string(kMaxModuleMm) + " mm";
    // 0 is let through as no resolution given: SymbolSvg then writes sizes without a unit, unless
    // ModuleMm is set.
    if (options.Dpi < 0 || options.Dpi > 10000)
        return "the resolution must be 1 to 10000 dpi, not " + std::to_string(options.Dpi);
    return {};
}

int ModulePixelsFor(double moduleMm, int dpi) {
    if (!(moduleMm > 0) || dpi <= 0)
        return 0;
    const double pixels = std::round(moduleMm * dpi / 25.4);
    // 0.5 mm at 300 dpi is 5.9, so 6 pixels; a tiny size still gets 1. Too large a size returns
    // one over the limit, so that CheckRenderOptions refuses it instead of a smaller module being
    // drawn unasked. The comparison comes before the cast, which a huge double would overflow.
    return pixels > kMaxModulePixels ? kMaxModulePixels + 1 : std::max(1, static_cast<int>(pixels));
}

DrawingSize DrawnSize(const ModuleGrid& grid, const RenderOptions& options) {
    const auto side = [&](int modules) {
        // Widened to 64 bits because this runs before the size is known to fit; WritePng and
        // RenderSymbol compute the same sides in int and count on CheckDrawingSize having passed.
        return (std::int64_t{modules} + 2 * std::int64_t{options.QuietZone}) * options.ModulePixels;
    };
    return {side(grid.Columns), side(grid.Rows)};
}

std::string CheckDrawingSize(const ModuleGrid& grid, const RenderOptions& options) {
    const DrawingSize size = DrawnSize(grid, options);
    // Each side is checked alone first, so that their product cannot overflow.
    if (size.Width > 0 && size.Height > 0 && size.Width <= kMaxDrawingPixels &&
        size.Height <= kMaxDrawingPixels && size.Width * size.Height <= kMaxDrawingPixels)
        return {};
    return "the drawing would be " + std::to_string(size.Width) + " x " +
           std::to_string(size.Height) + " pixels, more than the " +
           std::to_string(kMaxDrawingPixels / 1'000'000) +
           " megapixels allowed (use a smaller module size or quiet zone)";
}

Picture24 RenderSymbol(const ModuleGrid& grid, const RenderOptions& options) {
    if (!CheckRenderOptions(options).empty() || !CheckDrawingSize(grid, options).empty())
        return {};
    const int m = options.ModulePixels;
    const int q = options.QuietZone;
    Picture24 picture = Picture24::Blank((grid.Columns + 2 * q) * m, (grid.Rows + 2 * q) * m);
    // Picture24 keeps the bottom row first.
    for (int y = 0; y < picture.Height; ++y) {
        // For 21 rows, m = 3 and q = 4 the height is 87: y = 0 gives row 24, below the symbol, and
        // y = 74 gives row 0.
        const int r = (picture.Height - 1 - y) / m - q;
        for (int x = 0; x < picture.Width; ++x) {
            const int c = x / m - q;
            if (r >= 0 && r < grid.Rows && c >= 0 && c < grid.Columns && grid.Dark(r, c))
                std::memset(picture.Pixel(x, y), 0, 3);
        }
    }
    return picture;
}

std::string SymbolSvg(const ModuleGrid& grid, const RenderOptions& options) {
    const int q = options.QuietZone;
    const int width = grid.Columns + 2 * q;
    const int height = grid.Rows + 2 * q;
    // A vector picture needs no whole pixels: millimetres exactly as asked, else the module
    // size's pixels at the resolution in millimetres, else pixels.
    const std::string unit = options.ModuleMm > 0 || options.Dpi > 0 ? "mm" : "";
    // 12 pixels at 300 dpi make 12 * 25.4 / 300 = 1.016 mm a module, so 29 modules, quiet zone
    // included, are 29.464 mm wide.
    const double scale = options.ModuleMm > 0 ? options.ModuleMm
                         : options.Dpi > 0    ? options.ModulePixels * 25.4 / options.Dpi
                                              : options.ModulePixels;
    // The viewBox counts modules, so the path below needs whole numbers only and the scale shows
    // just in width and height.
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
                      Number(width * scale) + unit + "\" height=\"" + Number(height * scale) +
                      unit + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                      std::to_string(height) + "\" shape-rendering=\"crispEdges\">\n";
    svg += "<rect width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" fill=\"#fff\" stroke=\"none\"/>\n<path fill=\"#000\" stroke=\"none\" d=\"";
    // Each run of dark modules in a row is one rectangle of whole modules: no seams between
    // neighbours for a renderer to anti-alias.
    for (int r = 0; r < grid.Rows; ++r) {
        for (int c = 0; c < grid.Columns;) {
            if (!grid.Dark(r, c)) {
                ++c;
                continue;
            }
            int end = c;
            while (end < grid.Columns && grid.Dark(r, end))
                ++end;
            // Seven dark modules from column 0 of row 0 with a quiet zone of 4 give M4 4h7v1h-7z:
            // right, down one, back, close.
            const std::string run = std::to_string(end - c);
            svg.append("M").append(std::to_string(c + q)).append(" ");
            svg.append(std::to_string(r + q)).append("h").append(run);
            svg.append("v1h-").append(run).append("z");
            c = end;
        }
    }
    svg += "\"/>\n</svg>\n";
    return svg;
}

std::string WriteSymbolFile(const std::string& path, SymbolFileFormat format,
                            const ModuleGrid& grid, const RenderOptions& options) {
    // The module count must match the sides before Dark is asked about a position. This and the
    // checks below come before WriteFileSafely, so a refusal leaves an existing file as it was.
    if (grid.Rows <= 0 || grid.Columns <= 0 ||
        grid.Modules.size() != static_cast<size_t>(grid.Rows) * grid.Columns)
        return "no symbol to write";
    std::string invalid = CheckRenderOptions(options);
    // An SVG holds modules, not pixels: its size does not grow with the module size.
    if (invalid.empty() && format != SymbolFileFormat::Svg)
        invalid = CheckDrawingSize(grid, options);
    if (!invalid.empty())
        return invalid;
    if (format == SymbolFileFormat::Unknown)
        return "unknown picture type (the name must end in .png, .bmp or .svg)";
    // An error text returned by the callback keeps the temporary file from replacing the old one.
    return WriteFileSafely(LinkTarget(path), [&](std::FILE* stream) {
        switch (format) {
        case SymbolFileFormat::Png:
            return WritePng(stream, grid, options);
        case SymbolFileFormat::Bmp:
            // RenderSymbol repeats the checks already passed above, so they do not make it return
            // its empty picture here.
            return WriteBitmap(stream, RenderSymbol(grid, options), options.Dpi);
        default:
            return WriteText(stream, SymbolSvg(grid, options));
        }
    });
}

} // namespace tavlin
