// SPDX-License-Identifier: Apache-2.0
#include "cli_options.h"

namespace tavlin::cli {
namespace {

// The text starts right after the opening parenthesis because a raw string keeps a line break
// placed there. The exit statuses describe the reading commands and follow StatusAfter in
// reading_command.cpp, where an unreadable file outweighs a picture that was not read: outcomes
// not read, unreadable, not read give 1, 2 and again 2. A failed write to standard output also
// ends in the usage status, through FinishStandardOutput. Encode gives status 1 a meaning of its
// own, in kEncode.
constexpr const char* kOverview =
    R"(Usage: tavlin-cli COMMAND [OPTIONS] ARGUMENTS

Reads Data Matrix (ECC200) and Aztec symbols from pictures and writes them, with the
symbology modules of the working folder's dll/ folder.

Commands:
  recognize FILE...   find and read the symbols in each picture
  decode FILE...      read clean pictures of a Data Matrix symbol
  encode -o OUT TEXT  draw TEXT as a Data Matrix or Aztec symbol into OUT (.png, .bmp, .svg)
  modules             list the symbology modules
  --version           print the program's version

'tavlin-cli COMMAND --help' describes a command's options.
Exit status: 0 every picture was read, 1 some were not, 2 bad usage or an unreadable file.
)";

constexpr const char* kReadingOptions =
    R"(Options:
  --module NAME|all   module to read with (file name, with or without .so); all (the
                      default) tries the active module first when it reads every symbol,
                      then, where it found a symbol it could not decode in a picture of
                      at most 0.5 megapixels, the other loaded modules in table order,
                      until one reads
  --threshold 0..24   threshold position: level 10 x position + 3 (default 12)
  --filter 0..5       pre-filter: 0 none, 1 erode, 2 dilate, 3 erode+dilate,
                      4 dilate+erode, 5 erode+dilate+dilate (default 0)
  --adaptive on|off   adaptive threshold when the block is narrower than the picture
  --block N           block size of the adaptive threshold
  --zoom on|off       enlarge the picture twice before reading
                      (--adaptive, --block and --zoom default to data/config.dat)
  --fast              one pass of the module that reads every symbol (tessel) and no
                      other module after it, where by default it tries further
                      binarisations and an enlargement while nothing is read
  --try-harder        when the first try fails, sweep thresholds, adaptive on/off, zoom,
                      light-on-dark inversion, the mirror image and, for pictures under
                      160 pixels, an enlargement in a white frame; stops at the first read
  --json              one JSON object per file (per page of a multi-page TIFF) and
                      line: file, result (0 when read), module, text, corners, gs1, eci,
                      symbology, structured_append, message, ms, and symbols: every
                      symbol read with its text, bytes (base64), format, symbology,
                      corners, gs1, eci, structured_append and module
  --raw               print the decoded bytes unchanged (default: UTF-8, read in the
                      character sets of the symbol's ECIs; without one, as UTF-8 when
                      they are valid UTF-8, else as ISO 8859-1)
  -j, --jobs N        pictures read in parallel (default: one per processor); results
                      keep the order of the files
  --timeout-ms N      time limit of one picture (one page): its reading is stopped and
                      it is reported timed out, code -11 (default 10000; 0 no limit)
  --file-timeout-ms N time limit of one file, all its pages: the page being read when
                      it ends is reported timed out, and the pages after it are not
                      read (default 600000; 0 no limit)
  --files-from FILE   also read the pictures listed in FILE, one path a line (- for
                      standard input)
  -r, --recursive DIR also read every picture in DIR and its subfolders (by extension:
                      png, jpg, jpeg, bmp, gif, tif, tiff, pnm, pbm, pgm, ppm, webp)
  --workdir DIR       working folder holding data/ and dll/ (default: the program's)
  --lang en|ru        language of the modules' messages (default: the locale's, from
                      LC_ALL, LC_MESSAGES or LANG; without one, the settings')

Text output: the decoded text, one line per symbol; with several files or symbols each
line starts with "FILE: ", and the text after it has its control characters escaped so
that it keeps to its line: \n, \r, \t, \\ for a backslash, \xHH for other controls
(\x1d the GS1 separator), \uHHHH for C1 controls and U+2028, U+2029.
)";

// Ends with an empty line because UsageText joins the options directly to it. The labelling
// described here is decided in RunReadingCommand: a result is labelled when there is more than one
// file, a page number above 0, or more than one symbol. A lone picture with one symbol therefore
// prints its bare text.
constexpr const char* kRecognize =
    R"(Usage: tavlin-cli recognize [OPTIONS] FILE...

Prepares each picture (gray, optional zoom, pre-filter, threshold) and has the modules
find and read the symbols in it. Prints each symbol's text; with several files or
symbols, each result is labelled with its file (and page). FILE - reads one picture from
standard input. Corners in JSON are the file's pixel coordinates, origin top left.

)";

// Ends with an empty line for the same reason as kRecognize. Both commands run through
// RunReadingCommand, which is why they can share one list of options; decode asks the modules for
// a different export and keeps them in table order, without moving the active one to the front.
constexpr const char* kDecode =
    R"(Usage: tavlin-cli decode [OPTIONS] FILE...

Reads clean pictures of a Data Matrix symbol (a symbol filling the picture, as drawn by
'encode') with the modules' clean-picture reader. Same options as recognize.

)";

// Complete in itself, since nothing is joined to it: options it has in common with the reading
// commands, such as --workdir and --lang, are written out again and need the same edits. The --raw
// here concerns the bytes going into a symbol, while in kReadingOptions it concerns the bytes
// coming out. By the defaults given, a 16x16 symbol has 2 light modules on each side and 8 pixels
// a module, so its picture is (16 + 4) x 8 = 160 pixels wide. The text must not contain a closing
// parenthesis followed directly by a double quote, which would end the literal early.
constexpr const char* kEncode =
    R"(Usage: tavlin-cli encode [OPTIONS] -o OUT TEXT

Draws TEXT (- reads standard input) as a Data Matrix or Aztec symbol and writes it as PNG,
BMP or SVG, chosen by OUT's extension. TEXT is UTF-8: it is written as ISO 8859-1 when every
character fits (under ECI 3 when those bytes would also read as UTF-8), otherwise as UTF-8
under ECI 26, so that readers show the same characters.
By default the module that writes module matrices encodes (fewest codewords, 8 pixels a
module, 2 modules of quiet zone: read back by this program, ZXingReader and dmtxread).

Options:
  -o, --output OUT      picture file to write (.png, .bmp or .svg); written whole or not at
                        all; a symbolic link is followed and its target written
  --mode MODE           Data Matrix: smallest (default), ascii, c40, text, x12, edifact or
                        base256
  --size auto|RxC       symbol size in modules, e.g. 16x16, 8x32 or a DMRE size such as 8x48
  --gs1                 TEXT is a GS1 element string: "(01)09501101530003(17)140704" or raw
                        with GS separators; checked (lengths, check digits) before writing
  --eci N               write TEXT in the character set of ECI designator N, under it
  --raw                 encode TEXT's bytes unchanged (NUL included through standard input)
  --module-size N       module edge in pixels, 1 to 100 (default 8)
  --dpi N               resolution written into the PNG and BMP; with --module-mm sets the
                        module size in pixels
  --module-mm X         module edge in millimetres (needs --dpi; not with --module-size); an
                        SVG measures exactly this
  --quiet-zone N        light modules around the symbol, 0 to 100 (default 2; at least 1
                        for Data Matrix readers)
  --symbology NAME      datamatrix (default) or aztec, in any letter case
  --ec-percent N        Aztec: error-correction share, 5 to 90 (default 23 and 3 words)
  --compact, --full     Aztec: compact or full-range symbols only
  --layers N            Aztec: exactly N layers (compact 1 to 4, full-range 1 to 32)
  --rune N              Aztec: the rune N (0 to 255); give no TEXT with it
  --module NAME         module to encode with (a module that draws pictures itself offers
                        only --mode, --size, --module-size, --raw)
  --workdir DIR         working folder holding data/ and dll/
  --lang en|ru          language of messages (default: the locale's, else the settings')

Options that contradict each other or do nothing for the symbology (a rune with a text,
--mode with Aztec, --layers with Data Matrix, --module-size with --module-mm) are refused.

Exit status: 0 written; 1 the text does not fit (too long, or not for --size, or a character
outside --mode); 2 bad or contradicting options, a malformed GS1 string, a text outside
--eci's character set, or an output file that cannot be written (nothing is left under its
name).
)";

// The usage line is the only place where this command's options appear, as no option list is
// joined to it, so a new option has to be added there.
constexpr const char* kModules =
    R"(Usage: tavlin-cli modules [--json] [--workdir DIR] [--lang en|ru]

Lists the modules found in the working folder's dll/ folder with their file names,
versions and descriptions; '*' marks the module the settings file makes active.
)";

} // namespace

// Returns a new string each time, ending in a line break, so a caller can print it without adding
// one.
std::string UsageText(Command command) {
    switch (command) {
    case Command::Recognize:
        // The first part is made a std::string because two plain character pointers cannot be
        // added; the options then follow it without a separator.
        return std::string(kRecognize) + kReadingOptions;
    case Command::Decode:
        return std::string(kDecode) + kReadingOptions;
    case Command::Encode:
        return kEncode;
    case Command::Modules:
        return kModules;
    // Any command without a case of its own gets the general overview, so a new command needs a
    // case here before its --help can describe it.
    default:
        return kOverview;
    }
}

} // namespace tavlin::cli
