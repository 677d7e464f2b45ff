// SPDX-License-Identifier: Apache-2.0
// encode through the module that writes module matrices: default options read back by this
// program and by Debian's ZXingReader and dmtxread (independent readers, tests only), every
// mode, the DMRE sizes, GS1, ECI 26, Aztec, SVG rasterised, and bad input refused whole.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "cli_test_support.h"

using namespace clitest;

namespace {

// Only WritesMatrices opens this path. Encode passes no --module option, so the tests themselves
// leave the choice of module to the program.
const fs::path kMatrixModule = fs::path(TAVLIN_BIN_DIR) / "dll/tessel.so";

// True when the file exists and this process may execute it. access does not search PATH, so
// callers give the full path.
bool Installed(const char* program) {
    return access(program, X_OK) == 0;
}

// The module is there for reading before it writes: it must export EncodeMatrix.
bool WritesMatrices() {
    // RTLD_NOW resolves every function at load time, so a library with an unresolved one fails
    // here and counts as absent instead of failing at a later call. RTLD_LOCAL keeps its symbols
    // from being used to resolve those of libraries loaded afterwards.
    void* handle = dlopen(kMatrixModule.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return false;
    // Only the yes or no is kept: the address dlsym returns must not be used once dlclose has
    // released the library.
    const bool writes = dlsym(handle, "EncodeMatrix") != nullptr;
    dlclose(handle);
    return writes;
}

// A macro and not a function because GTEST_SKIP returns from the function it stands in: inside a
// helper it would leave only the helper, and the test would run on. Use it as a statement in the
// test body, before anything that encodes.
#define REQUIRE_MATRIX_MODULE()                                                                    \
    if (!WritesMatrices())                                                                         \
    GTEST_SKIP() << "no module that writes module matrices"

// The text ZXingReader reads from the picture ("Text:" line, its ECIs applied), or "".
std::string ZXingText(const std::string& path, const std::string& field = "Text") {
    // The exit status is not looked at. A run that prints no line for the field ends in the empty
    // string below, so an unread picture shows up as a failed comparison in the caller.
    const RunResult run = test_support::RunProgram({"/usr/bin/ZXingReader", path});
    for (const std::string& line : Lines(run.Out)) {
        const std::string key = field + ":";
        // Searching backwards from position 0 can match only at the start of the line, so a
        // "Text:" further along is passed over. The colon in the key keeps a longer field name
        // that begins alike from matching.
        if (line.rfind(key, 0) == 0) {
            const size_t open = line.find_first_not_of(' ', key.size());
            std::string value = line.substr(open);
            // The quotes come off only as a pair: "X" in quotes gives X, while ]d2 is returned as
            // it is. The length check keeps a lone quote character from counting as both ends.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return value;
        }
    }
    return "";
}

// -N1 stops after the first symbol found. The output is returned untouched, with no newline
// removed, so callers can compare it byte for byte, NULs included.
std::string DmtxBytes(const std::string& path) {
    return test_support::RunProgram({"/usr/bin/dmtxread", "-N1", path}).Out;
}

// args is a copy, so the caller's list stays as it was when the subcommand is put in front. input
// becomes the program's standard input, which the tests use with "-" in place of a text.
RunResult Encode(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), "encode");
    return RunCli(args, input);
}

// Takes off one newline at most, the one that ends the printed line, so a newline belonging to the
// text itself would stay. The exit status is ignored: a picture that is not read fails the
// caller's comparison.
std::string OurText(const std::string& path) {
    const RunResult run = RunCli({"recognize", path});
    std::string out = run.Out;
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

} // namespace

// Default options: written, then read by this program and both Debian readers. Latin-1
// texts go as ISO 8859-1 bytes (dmtxread shows them), others as UTF-8 under ECI 26.
TEST(CliEncodeMatrix, DefaultOptionsReadBackEverywhere) {
    REQUIRE_MATRIX_MODULE();
    TempDir dir;
    struct Case {
        std::string Text;
        std::string Latin1; // the bytes dmtxread prints; empty: not ISO 8859-1
    };
    // 7 and 26 have no common factor, so the letters run a, h, o, v, c and on through all 26
    // before the sequence repeats.
    std::string thousand;
    for (int i = 0; i < 1000; ++i)
        thousand += static_cast<char>('a' + (i * 7) % 26);
    // The literals break off before "e aus" because a hex escape takes in every hex digit that
    // follows, and that e would be one. K\xC3\xB6ln needs no break, as l is not a hex digit.
    const Case cases[] = {
        {"HELLO WORLD ABC", "HELLO WORLD ABC"},
        {"X", "X"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e aus K\xC3\xB6ln",
         "Gr\xFC\xDF"
         "e aus K\xF6ln"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", ""}, // two Japanese characters
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E text 123", ""},
        {thousand, thousand},
    };
    for (const Case& c : cases) {
        const std::string path = dir / "x.png";
        const RunResult run = Encode({"-o", path, c.Text});
        // Has to be an ASSERT: the cases share one path, and going on after a failed write would
        // read the picture of the case before.
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(OurText(path), c.Text) << c.Text.substr(0, 20);
        if (Installed("/usr/bin/ZXingReader")) {
            EXPECT_EQ(ZXingText(path), c.Text) << c.Text.substr(0, 20);
        }
        if (Installed("/usr/bin/dmtxread") && !c.Latin1.empty()) {
            EXPECT_EQ(DmtxBytes(path), c.Latin1) << c.Text.substr(0, 20);
        }
    }
}

TEST(CliEncodeMatrix, EveryModeReadByTheIndependentReader) {
    REQUIRE_MATRIX_MODULE();
    if (!Installed("/usr/bin/ZXingReader"))
        GTEST_SKIP() << "ZXingReader not installed";
    TempDir dir;
    const char* texts[] = {"HELLO WORLD 2024", "lower case text 99", "ABC*123>XYZ 456",
                           "EDIFACT:DATA?+123", "Mixed Case, digits 0123456789 & more!"};
    for (const char* mode : {"smallest", "ascii", "c40", "text", "x12", "edifact", "base256"}) {
        for (const char* text : texts) {
            const std::string path = dir / "m.png";
            const RunResult run = Encode({"--mode", mode, "-o", path, text});
            // Only status 1 is passed over, whichever mode returns it. Any other failure, such as
            // an option refused with status 2, still stops the test below.
            if (run.Status == 1) // a character the mode cannot write (x12, edifact)
                continue;
            ASSERT_EQ(run.Status, 0) << mode << run.Err;
            EXPECT_EQ(ZXingText(path), text) << mode;
        }
    }
}

// Every DMRE size written through the command line and read by ZXingReader (this program's
// own module-matrix decoding of them is in the ecc200 tests).
TEST(CliEncodeMatrix, EveryDmreSize) {
    REQUIRE_MATRIX_MODULE();
    if (!Installed("/usr/bin/ZXingReader"))
        GTEST_SKIP() << "ZXingReader not installed";
    TempDir dir;
    // Rows come first, then columns: 8x48 is 8 modules high and 48 wide.
    const char* sizes[] = {"8x48",  "8x64",  "8x80",  "8x96",  "8x120", "8x144",
                           "12x64", "12x88", "16x64", "20x36", "20x44", "20x64",
                           "22x48", "24x48", "24x64", "26x40", "26x48", "26x64"};
    for (const char* size : sizes) {
        const std::string path = dir / "d.png";
        // The text names its own size, so a picture left over from the size before cannot pass for
        // this one.
        const std::string text = std::string("DMRE ") + size;
        const RunResult run = Encode({"--size", size, "-o", path, text});
        ASSERT_EQ(run.Status, 0) << size << run.Err;
        EXPECT_EQ(ZXingText(path), text) << size;
    }
}

TEST(CliEncodeMatrix, Gs1ReadsBackAsElementStringWithSeparators) {
    REQUIRE_MATRIX_MODULE();
    TempDir dir;
    const std::string path = dir / "g.png";
    // (10) is variable-length and not last: a GS follows it.
    const std::string inputs[] = {"(01)09501101530003(10)AB-123(17)140704", "0109501101530003"
                                                                            "10AB-123\x1d"
                                                                            "17140704"};
    // The bracketed form and the plain element string with its GS (0x1D) must end up as the same
    // data, so one set of expectations serves both. (01) has a fixed length and gets no separator
    // after it.
    for (const std::string& input : inputs) {
        const RunResult run = Encode({"--gs1", "-o", path, input});
        ASSERT_EQ(run.Status, 0) << run.Err;
        const auto objects = JsonLines(RunCli({"recognize", "--json", "--raw", path}));
        ASSERT_EQ(objects.size(), 1u);
        ASSERT_TRUE(objects[0]);
        // std::get throws when the member holds another type than bool, so a missing or
        // differently typed "gs1" fails the test as well.
        EXPECT_TRUE(std::get<bool>((*objects[0])["gs1"].Value));
        if (Installed("/usr/bin/ZXingReader")) {
            EXPECT_EQ(ZXingText(path, "Content"), "GS1");
            // ]d2 is the symbology identifier of a Data Matrix symbol that begins with FNC1, the
            // mark of GS1 data.
            EXPECT_EQ(ZXingText(path, "Identifier"), "]d2");
            EXPECT_EQ(ZXingText(path), "01095011015300031"
                                       "0AB-123\x1d"
                                       "17140704");
        }
    }
    // A text that merely begins with '(' stays a text without --gs1.
    ASSERT_EQ(Encode({"-o", path, "(01)09501101530003"}).Status, 0);
    EXPECT_EQ(OurText(path), "(01)09501101530003");
}

TEST(CliEncodeMatrix, RawBytesWithNulThroughStandardInput) {
    REQUIRE_MATRIX_MODULE();
    TempDir dir;
    const std::string path = dir / "n.png";
    // The length is given because the constructor would otherwise stop at the NUL: a, NUL, b, FF,
    // 01, space, e, n, d make 9 bytes.
    const std::string bytes("a\0b\xff\x01 end", 9);
    // The bytes go through standard input because a command-line argument ends at its first NUL
    // and would deliver only "a".
    ASSERT_EQ(Encode({"--raw", "-o", path, "-"}, bytes).Status, 0);
    if (Installed("/usr/bin/dmtxread")) {
        EXPECT_EQ(DmtxBytes(path), bytes);
    }
}

TEST(CliEncodeMatrix, SvgRasterisedReadsBack) {
    REQUIRE_MATRIX_MODULE();
    if (!Installed("/usr/bin/rsvg-convert") || !Installed("/usr/bin/ZXingReader"))
        GTEST_SKIP() << "rsvg-convert or ZXingReader not installed";
    TempDir dir;
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{},
          std::vector<std::string>{"--dpi", "300", "--module-mm", "0.5"},
          std::vector<std::string>{"--symbology", "aztec"}}) {
        const std::string svg = dir / "s.svg";
        const std::string png = dir / "s.png";
        std::vector<std::string> args{"-o", svg};
        // The options go between the output path and the text. The first case adds none and so
        // covers the default SVG.
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("SVG TEXT 0123");
        const RunResult run = Encode(args);
        // extra is empty in the first case, so that is checked before extra[0] is touched. Only
        // the Aztec case may be passed over; a Data Matrix failure reaches the ASSERT.
        if (run.Status != 0 && !extra.empty() && extra[0] == "--symbology")
            continue; // Aztec not built into the module
        ASSERT_EQ(run.Status, 0) << run.Err;
        // Rasterised at 150 dpi in both directions, a module of 0.5 mm is 0.5 / 25.4 x 150 = 2.95
        // pixels wide, so module edges need not fall on whole pixels.
        ASSERT_EQ(test_support::RunProgram(
                      {"/usr/bin/rsvg-convert", "-d", "150", "-p", "150", "-o", png, svg})
                      .Status,
                  0);
        EXPECT_EQ(ZXingText(png), "SVG TEXT 0123");
    }
}

// ImageMagick's own SVG renderer (as convert uses it) draws our SVG so that both readers read
// it: the path and background carry no stroke it would otherwise draw around every run.
TEST(CliEncodeMatrix, SvgRasterisedByImageMagickReadsBack) {
    REQUIRE_MATRIX_MODULE();
    if (!Installed("/usr/bin/convert") || !Installed("/usr/bin/ZXingReader"))
        GTEST_SKIP() << "ImageMagick or ZXingReader not installed";
    TempDir dir;
    for (const char* symbology : {"datamatrix", "aztec"}) {
        const std::string svg = dir / "m.svg";
        const std::string png = dir / "m.png";
        ASSERT_EQ(Encode({"--symbology", symbology, "-o", svg, "MAGICK 2026"}).Status, 0);
        ASSERT_EQ(test_support::RunProgram({"/usr/bin/convert", svg, png}).Status, 0);
        EXPECT_EQ(OurText(png), "MAGICK 2026") << symbology;
        EXPECT_EQ(ZXingText(png), "MAGICK 2026") << symbology;
    }
}

// Aztec of every size: compact 1..4 and full-range 1..32 layers, read by ZXingReader.
TEST(CliEncodeMatrix, AztecOfEverySize) {
    REQUIRE_MATRIX_MODULE();
    if (!Installed("/usr/bin/ZXingReader"))
        GTEST_SKIP() << "ZXingReader not installed";
    TempDir dir;
    const std::string path = dir / "a.png";
    // A trial symbol decides whether the test runs at all. Once it has been written, every failure
    // below counts as a real one.
    if (Encode({"--symbology", "aztec", "-o", path, "A"}).Status != 0)
        GTEST_SKIP() << "the module writes no Aztec";
    struct Form {
        const char* Flag;
        int Layers;
    };
    // 4 compact and 32 full-range symbols, 36 in all, each carrying its layer count as text so
    // that a picture from the round before cannot pass.
    for (const Form form : {Form{"--compact", 4}, Form{"--full", 32}}) {
        for (int layers = 1; layers <= form.Layers; ++layers) {
            const std::string text = "Aztec " + std::to_string(layers);
            const RunResult run =
                Encode({"--symbology", "aztec", form.Flag, "--layers", std::to_string(layers),
                        "--module-size", "3", "-o", path, text});
            ASSERT_EQ(run.Status, 0) << form.Flag << layers << run.Err;
            EXPECT_EQ(ZXingText(path), text) << form.Flag << " " << layers;
        }
    }
    // For the rune only the exit status is checked; its picture is overwritten by the next call
    // without being read.
    ASSERT_EQ(Encode({"--symbology", "aztec", "--rune", "25", "-o", path}).Status, 0);
    ASSERT_EQ(Encode({"--symbology", "aztec", "--ec-percent", "50", "-o", path, "EC 50"}).Status,
              0);
    EXPECT_EQ(ZXingText(path), "EC 50");
}

// Symbology and mode names in any letter case.
TEST(CliEncodeMatrix, NamesInAnyLetterCase) {
    REQUIRE_MATRIX_MODULE();
    TempDir dir;
    const std::string path = dir / "c.png";
    const struct {
        std::vector<std::string> Args;
        const char* Identifier; // of the symbology read
    } cases[] = {
        {{"--symbology", "Aztec"}, "]z"},
        {{"--symbology", "AZTEC"}, "]z"},
        {{"--symbology", "DataMatrix", "--mode", "C40"}, "]d"},
        {{"--mode", "Base256", "--size", "Auto"}, "]d"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.Args;
        // The text must come last, after the case's own options.
        args.insert(args.end(), {"-o", path, "NAMES 42"});
        const RunResult run = Encode(args);
        ASSERT_EQ(run.Status, 0) << c.Args[1] << ": " << run.Err;
        const auto objects = JsonLines(RunCli({"recognize", "--json", path}));
        ASSERT_EQ(objects.size(), 1u);
        ASSERT_TRUE(objects[0]);
        // Only the bracket and the code letter are compared. The third character of an identifier
        // is a modifier that varies with the kind of symbol and its data.
        EXPECT_EQ(std::get<std::string>((*objects[0])["symbology"].Value).substr(0, 2),
                  c.Identifier)
            << c.Args[1];
    }
}

// -o onto a symbolic link writes the file it points to and leaves the link a link.
TEST(CliEncodeMatrix, OutputThroughASymbolicLinkWritesItsTarget) {
    REQUIRE_MATRIX_MODULE();
    TempDir dir;
    fs::create_directory(dir / "real");
    WriteFile(dir / "real/old.png", "old contents");
    // A relative target is resolved from the folder the link lies in, not from the working
    // directory, so both links lead into dir/real. The second target does not exist until encode
    // creates it.
    fs::create_symlink("real/old.png", dir / "link.png");
    fs::create_symlink("real/new.png", dir / "dangling.png");
    for (const char* name : {"link.png", "dangling.png"}) {
        const RunResult run = Encode({"-o", dir / name, "LINKED"});
        ASSERT_EQ(run.Status, 0) << run.Err;
        // is_symlink looks at the link itself. Renaming a finished file over the link's name would
        // leave a regular file there and fail this check.
        EXPECT_TRUE(fs::is_symlink(dir / name)) << name;
    }
    EXPECT_EQ(OurText(dir / "real/old.png"), "LINKED");
    EXPECT_EQ(OurText(dir / "real/new.png"), "LINKED");
}

// A vector picture is sized in exact millimetres; PNG and BMP state the resolution asked.
TEST(CliEncodeMatrix, PrintUnitsReachEveryFileType) {
    REQUIRE_MATRIX_MODULE();
    TempDir dir;
    // 12 x 12 symbol and 2 modules of quiet zone on each side: 16 modules of 1 mm.
    const std::string svg = dir / "u.svg";
    ASSERT_EQ(
        Encode({"--dpi", "96", "--module-mm", "1", "--size", "12x12", "-o", svg, "MM"}).Status, 0);
    const std::string text = ReadFile(svg);
    // At 96 dpi a module of 1 mm is 3.78 pixels. Rounded to 4 pixels it would be 1.058 mm and the
    // picture 16.93 mm wide, so exactly 16mm shows that no pixel rounding got in. The viewBox
    // counts in modules.
    EXPECT_NE(text.find("width=\"16mm\" height=\"16mm\""), std::string::npos) << text;
    EXPECT_NE(text.find("viewBox=\"0 0 16 16\""), std::string::npos) << text;
    const std::string bmp = dir / "u.bmp";
    ASSERT_EQ(Encode({"--dpi", "300", "-o", bmp, "DPI"}).Status, 0);
    const std::string bytes = ReadFile(bmp);
    // The last byte read below is at 42 + 3 = 45.
    ASSERT_GT(bytes.size(), 46u);
    // Reads four bytes, lowest first, as BMP stores its numbers: 23 2E 00 00 gives 0x23 + 0x2E x
    // 256 = 35 + 11776 = 11811. Going through unsigned char keeps a byte of 0x80 or more from
    // being sign-extended over the higher ones.
    const auto u32 = [&](size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 3])) << 24;
    };
    // 300 / 0.0254 = 11811.02, stored as a whole number. Offsets 38 and 42 hold the horizontal and
    // the vertical resolution.
    EXPECT_EQ(u32(38), 11811u); // 300 dpi in dots per metre, both directions
    EXPECT_EQ(u32(42), 11811u);
}

// Not guarded by REQUIRE_MATRIX_MODULE, since no picture is written here.
TEST(CliEncodeMatrix, HelpNamesBothSymbologies) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"encode", "--help"}}) {
        const RunResult run = RunCli(args);
        EXPECT_NE(run.Out.find("Data Matrix or Aztec"), std::string::npos) << run.Out;
    }
}

TEST(CliEncodeMatrix, BadInputSaysWhyAndLeavesNoFile) {
    REQUIRE_MATRIX_MODULE();
    TempDir dir;
    const std::string out = dir / "out.png";
    struct Case {
        std::vector<std::string> Args;
        int Status;
        std::string Said;
    };
    // Status 1 stands for a text too long for the symbol, status 2 for options or data refused as
    // given. The check digit of 0950110153000, weighted 3, 1, 3 and so on, comes from the sum 47:
    // 3 are missing to 50. The largest Data Matrix symbol holds 3116 digits, fewer than the 3200
    // here.
    const Case cases[] = {
        {{"--gs1", "(01)09501101530004"}, 2, "(01): check digit is 4, 3 expected"},
        {{"--gs1", "(17)1407"}, 2, "(17): 6 characters expected"},
        {{"--gs1", "(10)A#B"}, 2, "(10): character '#'"},
        {{std::string(3200, '7')}, 1, "too long for any Data Matrix symbol"},
        {{"--size", "10x10", "too long for ten"}, 1, "does not fit the 10x10 symbol"},
        {{"--module-size", "0", "A"}, 2, "--module-size"},
        {{"--module-size", "10000", "A"}, 2, "--module-size"},
        {{"--module-mm", "0.5", "A"}, 2, "needs --dpi"},
        {{"--eci", "3", "\xE6\x97\xA5"}, 2, "does not fit the character set of ECI 3"},
        // Options that contradict each other or do nothing for the symbology.
        {{"--layers", "3", "A"}, 2, "Aztec's, not Data Matrix's"},
        {{"--symbology", "aztec", "--rune", "5", "text"}, 2, "a rune carries no data"},
        {{"--symbology", "aztec", "--mode", "c40", "A"}, 2, "Aztec has no c40 mode"},
        {{"--symbology", "aztec", "--size", "16x16", "A"}, 2, "Aztec sizes are chosen by layers"},
        {{"--symbology", "aztec", "--compact", "--layers", "5", "A"}, 2, "1 to 4 layers"},
        {{"--module-size", "4", "--module-mm", "1", "--dpi", "96", "A"}, 2, "give one"},
        {{"--size", "9x9", "A"}, 2, "no Data Matrix symbol is 9x9"},
        {{"--gs1", "--mode", "edifact", "0109501101530003"}, 2, "GS1 data needs the smallest"},
        {{"--symbology", "qr", "A"}, 2, "datamatrix or aztec"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"-o", out};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const RunResult run = Encode(args);
        EXPECT_EQ(run.Status, c.Status) << c.Said << ": " << run.Err;
        EXPECT_NE(run.Err.find(c.Said), std::string::npos) << run.Err;
        // All cases share this path, so a file left by one would fail the later ones too; the
        // first case reported is the one to look at.
        EXPECT_FALSE(fs::exists(out)) << c.Said;
    }
    const RunResult missing = Encode({"-o", dir / "no/such/folder.png", "A"});
    EXPECT_EQ(missing.Status, 2);
    EXPECT_NE(missing.Err.find("no/such/folder.png"), std::string::npos);
    // Looks at the whole folder after all the cases, so it also catches leftovers under names
    // other than out.png.
    EXPECT_TRUE(fs::is_empty(dir.Path())) << "a temporary file was left behind";
}
