// SPDX-License-Identifier: Apache-2.0
// recognize and decode through the program: single pictures, batches, options and output.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include <zlib.h>

#include "cli_test_support.h"
#include "outcome_format.h"

using namespace clitest;

namespace {

// A symbol drawn by the program itself (quendil's drawing: one module of quiet zone), as a
// picture file in dir; empty when it cannot.
std::string EncodedSymbol(const TempDir& dir, const std::string& name, const std::string& text,
                          int moduleSize = 4) {
    const std::string path = dir / name;
    const RunResult run = RunCli({"encode", "--module", "quendil", "--module-size",
                                  std::to_string(moduleSize), "-o", path, text});
    return run.Status == 0 ? path : std::string();
}

// The symbol of text at moduleSize, in a white field of width x height at (left, top).
std::string PlacedSymbol(const TempDir& dir, const std::string& name, const std::string& text,
                         int moduleSize, int width, int height, int left, int top) {
    const std::string drawn = EncodedSymbol(dir, name + ".symbol.bmp", text, moduleSize);
    if (drawn.empty())
        return {};
    const std::string path = dir / name;
    tavlin::SaveBitmapFile(path, Placed(LoadPicture(drawn), width, height, left, top));
    return path;
}

std::string BlankPicture(const TempDir& dir) {
    const std::string path = dir / "blank.bmp";
    tavlin::SaveBitmapFile(path, tavlin::Picture24::Blank(120, 120));
    return path;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A PNG chunk: length, type, data and the CRC of type and data (ISO/IEC 15948, 5.3).
std::string PngChunk(const char* type, const std::string& data) {
    std::string chunk;
    for (const int shift : {24, 16, 8, 0})
        chunk.push_back(static_cast<char>(data.size() >> shift));
    const std::string body = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size());
    chunk += body;
    for (const int shift : {24, 16, 8, 0})
        chunk.push_back(static_cast<char>(crc >> shift));
    return chunk;
}

// A white one-bit gray PNG of width x height pixels, every row compressed in one stream.
std::string WhitePng(int width, int height) {
    std::string header;
    for (const int value : {width, height})
        for (const int shift : {24, 16, 8, 0})
            header.push_back(static_cast<char>(value >> shift));
    header +=
        std::string("\x01\x00\x00\x00\x00", 5); // 1 bit, gray, deflate, no filter, no interlace
    std::string row(1 + (width + 7) / 8, '\xff');
    row[0] = 0; // filter type none
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    std::string compressed;
    std::vector<unsigned char> out(1 << 16);
    for (int y = 0; y <= height; ++y) {
        stream.next_in = reinterpret_cast<Bytef*>(row.data());
        stream.avail_in = y < height ? static_cast<uInt>(row.size()) : 0;
        const int flush = y < height ? Z_NO_FLUSH : Z_FINISH;
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, flush);
            compressed.append(reinterpret_cast<char*>(out.data()), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) +
           PngChunk("IDAT", compressed) + PngChunk("IEND", "");
}

} // namespace

TEST(CliRecognize, ReadsTheShippedSample) {
    const RunResult run = RunCli({"recognize", kSample.string()});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "Hello, tavlin!\n");
    EXPECT_EQ(run.Err, "");
}

TEST(CliRecognize, BatchKeepsInputOrderLabelsResultsAndNamesEachProblem) {
    TempDir dir;
    const std::string first = EncodedSymbol(dir, "first.png", "FIRST 1");
    const std::string second = EncodedSymbol(dir, "second.bmp", "second two");
    ASSERT_FALSE(first.empty() || second.empty());
    const std::string blank = BlankPicture(dir);
    const std::string missing = dir / "missing.png";
    const std::string notPicture = dir / "notes.png";
    WriteFile(notPicture, "these are not pixels\n");

    const std::vector<std::string> files{first, missing, blank, second, notPicture};
    std::vector<std::string> args{"recognize", "--jobs", "1"};
    args.insert(args.end(), files.begin(), files.end());
    const RunResult serial = RunCli(args);
    EXPECT_EQ(serial.Status, 2); // an unreadable file outweighs an unread one
    EXPECT_EQ(serial.Out, first + ": FIRST 1\n" + second + ": second two\n");
    const std::vector<std::string> problems = Lines(serial.Err);
    ASSERT_EQ(problems.size(), 3u) << serial.Err;
    EXPECT_TRUE(Contains(problems[0], missing) && Contains(problems[0], "No such file"));
    EXPECT_TRUE(Contains(problems[1], blank) && Contains(problems[1], "not read"));
    EXPECT_TRUE(Contains(problems[2], notPicture) && Contains(problems[2], "cannot load"));

    args[2] = "3";
    const RunResult parallel = RunCli(args);
    EXPECT_EQ(parallel.Status, serial.Status);
    EXPECT_EQ(parallel.Out, serial.Out);
    EXPECT_EQ(parallel.Err, serial.Err);

    const RunResult unread = RunCli({"recognize", first, blank});
    EXPECT_EQ(unread.Status, 1);
    EXPECT_EQ(RunCli({"recognize", first, second}).Status, 0);
}

TEST(CliRecognize, JsonGivesOneObjectPerFileWithTheAgreedFields) {
    TempDir dir;
    const std::string blank = BlankPicture(dir);
    const std::string missing = dir / "missing.png";
    const RunResult run =
        RunCli({"recognize", "--json", kSample.string(), blank, missing, "--module", "all"});
    EXPECT_EQ(run.Status, 2);
    const auto objects = JsonLines(run);
    ASSERT_EQ(objects.size(), 3u) << run.Out;
    for (const auto& object : objects)
        ASSERT_TRUE(object.has_value()) << run.Out;

    const Json& read = *objects[0];
    const std::set<std::string> fields{"file",    "result",    "module",
                                       "text",    "corners",   "gs1",
                                       "eci",     "symbology", "structured_append",
                                       "message", "ms",        "symbols"};
    std::set<std::string> keys;
    for (const auto& [key, value] : read.Object())
        keys.insert(key);
    EXPECT_EQ(keys, fields);
    // Every symbol again, with its bytes exactly and its symbology's name; the first one's
    // fields also stand at the top.
    ASSERT_EQ(read["symbols"].Array().size(), 1u);
    const Json& symbol = read["symbols"].Array()[0];
    EXPECT_EQ(symbol["text"].String(), read["text"].String());
    EXPECT_EQ(symbol["bytes"].String(), "SGVsbG8sIHRhdmxpbiE="); // "Hello, tavlin!"
    EXPECT_EQ(symbol["format"].String(), "DataMatrix");
    EXPECT_EQ(symbol["symbology"].String(), read["symbology"].String());
    EXPECT_EQ(symbol["module"].String(), read["module"].String());
    ASSERT_EQ(symbol["corners"].Array().size(), 8u);
    EXPECT_EQ(symbol["corners"].Array()[0].Number(), read["corners"].Array()[0].Number());
    EXPECT_EQ(read["file"].String(), kSample.string());
    EXPECT_EQ(read["result"].Number(), 0);
    EXPECT_EQ(read["text"].String(), "Hello, tavlin!");
    EXPECT_EQ(read["message"].String(), "");
    EXPECT_GE(read["ms"].Number(), 0);
    const std::set<std::string> modules{"orlath", "quendil", "brisol_1", "brisol_2", "tessel"};
    EXPECT_TRUE(modules.count(read["module"].String()));
    // Corners in the file's pixels: the 136 x 136 sample's symbol fills most of it.
    ASSERT_EQ(read["corners"].Array().size(), 8u);
    for (const Json& coordinate : read["corners"].Array()) {
        EXPECT_GE(coordinate.Number(), 0);
        EXPECT_LT(coordinate.Number(), 136);
    }

    const Json& unread = *objects[1];
    EXPECT_NE(unread["result"].Number(), 0);
    EXPECT_TRUE(unread["text"].IsNull());
    EXPECT_TRUE(unread["corners"].IsNull());
    EXPECT_FALSE(unread["message"].String().empty());
    EXPECT_EQ(unread.Object().count("error"), 0u);
    EXPECT_TRUE(unread["symbols"].Array().empty());

    const Json& unreadable = *objects[2];
    EXPECT_EQ(unreadable["file"].String(), missing);
    EXPECT_TRUE(unreadable["module"].IsNull());
    EXPECT_TRUE(Contains(unreadable["error"].String(), "No such file"));
}

TEST(CliRecognize, TextIsConvertedFromLatin1UnlessRawAndJsonIsEscaped) {
    TempDir dir;
    // UTF-8 on the command line; the symbol holds ISO/IEC 8859-1 bytes.
    const std::string text = "caf\xC3\xA9 \"quoted\" back\\slash\ttab";
    const std::string symbol = PlacedSymbol(dir, "latin1.bmp", text, 4, 200, 200, 30, 30);
    ASSERT_FALSE(symbol.empty());

    const RunResult human = RunCli({"recognize", symbol});
    EXPECT_EQ(human.Out, text + "\n") << human.Err;
    // Raw output is the symbol's bytes and nothing else; several pictures keep labels and lines.
    const RunResult raw = RunCli({"recognize", "--raw", symbol});
    EXPECT_EQ(raw.Out, "caf\xE9 \"quoted\" back\\slash\ttab");
    const RunResult rawTwo = RunCli({"recognize", "--raw", symbol, symbol});
    EXPECT_EQ(rawTwo.Out, symbol + ": caf\xE9 \"quoted\" back\\slash\ttab\n" + symbol +
                              ": caf\xE9 \"quoted\" back\\slash\ttab\n");
    const RunResult json = RunCli({"recognize", "--json", symbol});
    EXPECT_TRUE(Contains(json.Out, R"(\"quoted\" back\\slash\ttab)")) << json.Out;
    const auto objects = JsonLines(json);
    ASSERT_EQ(objects.size(), 1u);
    ASSERT_TRUE(objects[0].has_value()) << json.Out;
    EXPECT_EQ((*objects[0])["text"].String(), text);
}

// Behind a file label each text keeps to its line: line breaks and other controls are escaped
// there, not in the unlabelled, raw or JSON forms. A file name that is not UTF-8 keeps its
// bytes in JSON beside the replaced name.
TEST(CliRecognize, LabelledTextsStayOnTheirLineAndJsonKeepsTheFileNamesBytes) {
    TempDir dir;
    const std::string text = "line one\nline\\two\x1d"
                             "end";
    const std::string symbol = PlacedSymbol(dir, "lines.bmp", text, 4, 200, 200, 30, 30);
    ASSERT_FALSE(symbol.empty());
    const std::string oddName = dir / "caf\xe9.bmp"; // ISO 8859-1, not UTF-8
    fs::copy_file(symbol, oddName);

    const struct {
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {{symbol}, text + "\n"},
        {{"--raw", symbol}, text},
        {{symbol, symbol},
         symbol + ": line one\\nline\\\\two\\x1dend\n" + symbol +
             ": line one\\nline\\\\two\\x1dend\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"recognize"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(RunCli(args).Out, c.expected) << args.back();
    }

    const RunResult json = RunCli({"recognize", "--json", symbol, oddName});
    const auto objects = JsonLines(json);
    ASSERT_EQ(objects.size(), 2u) << json.Out;
    ASSERT_TRUE(objects[0] && objects[1]) << json.Out;
    EXPECT_EQ((*objects[0])["text"].String(), text);
    EXPECT_FALSE(Contains(Lines(json.Out)[0], "file_bytes")); // UTF-8 names need none
    EXPECT_EQ((*objects[1])["file_bytes"].String(), tavlin::cli::Base64(oddName));
    EXPECT_EQ((*objects[1])["text"].String(), text);
}

// With every module tried, a failure reports the module that got furthest into the picture, not
// merely the last one tried.
TEST(CliRecognize, ModuleAllReportsTheMostInformativeFailure) {
    const fs::path aztec = kCorpus / "aztec" / "hello.png";
    ASSERT_TRUE(fs::exists(aztec)) << "no corpus";
    const RunResult brisol = RunCli({"recognize", "--json", "--module", "brisol_1", aztec});
    const auto alone = JsonLines(brisol);
    ASSERT_EQ(alone.size(), 1u);
    ASSERT_TRUE(alone[0].has_value()) << brisol.Out;
    if ((*alone[0])["result"].Number() == 0)
        GTEST_SKIP() << "brisol_1 reads this picture now; the case needs a damaged Aztec symbol";
    const RunResult all = RunCli({"recognize", "--json", "--module", "all", aztec});
    const auto objects = JsonLines(all);
    ASSERT_EQ(objects.size(), 1u);
    ASSERT_TRUE(objects[0].has_value()) << all.Out;
    const Json& outcome = *objects[0];
    if (outcome["result"].Number() == 0)
        GTEST_SKIP() << "another module reads this picture now";
    // brisol_1 found the bullseye and failed on the data; quendil, tried last, found nothing.
    EXPECT_EQ((*alone[0])["message"].String(), "A Mistake of decoding of the data");
    EXPECT_EQ(outcome["module"].String(), "brisol_1");
    EXPECT_EQ(outcome["message"].String(), "A Mistake of decoding of the data");
    EXPECT_TRUE(Contains(all.Err, "A Mistake of decoding of the data (brisol_1, code 9)"))
        << all.Err;
}

// The result and module of one picture read with the given options.
std::pair<int, std::string> ReadOutcome(std::vector<std::string> options, const std::string& file) {
    std::vector<std::string> arguments{"recognize", "--json"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(file);
    const auto objects = JsonLines(RunCli(arguments));
    if (objects.size() != 1 || !objects[0].has_value())
        return {-100, ""};
    return {static_cast<int>((*objects[0])["result"].Number()), (*objects[0])["module"].String()};
}

// After tessel fails the other modules are asked only where they can add a reading: by default
// for a symbol tessel found but could not decode in a small picture, never with --fast, always
// with --try-harder. The corpus's distorted symbol is one tessel finds and only orlath reads.
TEST(CliRecognize, OtherModulesFollowTesselOnlyWhereTheyCanAddAReading) {
    const fs::path distorted = kCorpus / "datamatrix" / "distorted.png";
    ASSERT_TRUE(fs::exists(distorted)) << "no corpus";
    TempDir dir;
    const std::string large = dir / "large.bmp";
    tavlin::SaveBitmapFile(large, Placed(LoadPicture(distorted), 1000, 800, 470, 370));
    for (const std::string& file : {distorted.string(), large}) {
        if (ReadOutcome({"--module", "tessel"}, file).first == 0)
            GTEST_SKIP() << "tessel reads " << file << " now; the case needs another symbol";
        ASSERT_EQ(ReadOutcome({"--module", "orlath"}, file).first, 0) << file;
    }
    const struct {
        std::string File;
        std::vector<std::string> Options;
        int Result;
        std::string Module; // that read it, or whose failure is reported
    } cases[] = {
        {distorted, {}, 0, "orlath"},
        {distorted, {"--fast"}, 4, "tessel"},
        {distorted, {"--try-harder"}, 0, "orlath"},
        {large, {}, 4, "tessel"},
        {large, {"--try-harder"}, 0, "orlath"},
    };
    for (const auto& c : cases) {
        const auto [result, module] = ReadOutcome(c.Options, c.File);
        const std::string option = c.Options.empty() ? "default" : c.Options[0];
        EXPECT_EQ(result, c.Result) << c.File << " " << option;
        EXPECT_EQ(module, c.Module) << c.File << " " << option;
    }
}

// The header of a PNG claiming width x height pixels, and no pixel data.
std::string PngClaiming(uint32_t width, uint32_t height) {
    std::string header;
    for (const uint32_t value : {width, height})
        for (const int shift : {24, 16, 8, 0})
            header.push_back(static_cast<char>(value >> shift));
    header += std::string("\x08\x00\x00\x00\x00", 5); // 8-bit gray
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header);
}

// Every refusal of a file names its cause, on standard error and in the JSON line, in the
// language of the messages; a FIFO is refused at once, never opened to wait for a writer.
TEST(CliRecognize, EachFileThatDoesNotLoadNamesItsCause) {
    TempDir dir;
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* cause;
    } cases[] = {
        {"huge.png", [](const std::string& p) { WriteFile(p, WhitePng(20000, 20000)); },
         "the picture is too large: 20000 x 20000 pixels, more than 200 megapixels"},
        {"long.png", [](const std::string& p) { WriteFile(p, PngClaiming(200'000'000, 1)); },
         "the picture is too large: 200000000 x 1 pixels"},
        {"cut.png", [](const std::string& p) { WriteFile(p, PngClaiming(20, 20)); },
         "the PNG picture is damaged and cannot be decoded"},
        {"notes.png", [](const std::string& p) { WriteFile(p, "these are not pixels\n"); },
         "not a picture in a format that can be read"},
        {"empty.png", [](const std::string& p) { WriteFile(p, ""); }, "the file is empty"},
        {"fifo.png", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
         "not a regular file"},
        {"folder.png", [](const std::string& p) { fs::create_directory(p); },
         "a folder, not a picture file"},
        {"missing.png", [](const std::string&) {},
         "the file cannot be opened: No such file or directory"},
    };
    for (const auto& c : cases) {
        const std::string path = dir / c.name;
        c.make(path);
        const RunResult human = RunCli({"recognize", path});
        EXPECT_EQ(human.Status, 2) << c.name;
        EXPECT_TRUE(Contains(human.Err, path + ": cannot load the picture: " + c.cause))
            << human.Err;
        const RunResult json = RunCli({"recognize", "--json", path});
        const auto objects = JsonLines(json);
        ASSERT_TRUE(objects.size() == 1 && objects[0].has_value()) << json.Out;
        EXPECT_EQ((*objects[0])["error"].String().rfind(c.cause, 0), 0u)
            << (*objects[0])["error"].String();
    }
    const RunResult russian = RunCli({"recognize", "--lang", "ru", "--json", dir / "long.png"});
    const auto objects = JsonLines(russian);
    ASSERT_TRUE(objects.size() == 1 && objects[0].has_value()) << russian.Out;
    EXPECT_EQ((*objects[0])["error"].String(),
              "изображение слишком велико: 200000000 x 1 пикселей, больше 200 мегапикселей или "
              "1000000 пикселей по стороне");
}

TEST(CliRecognize, ThresholdAdaptiveAndBlockReachThePreparation) {
    TempDir dir;
    // Grey modules (140) on white: above the default level 123, so a fixed threshold loses
    // them; a higher level or the local mean of small blocks keeps them.
    const std::string drawn = EncodedSymbol(dir, "grey.bmp", "GREY MODULES", 6);
    ASSERT_FALSE(drawn.empty());
    const std::string grey = dir / "grey-field.bmp";
    tavlin::SaveBitmapFile(grey,
                           Placed(Recoloured(LoadPicture(drawn), 140, 255), 600, 600, 200, 200));

    // The preparation is the original modules' path (tessel reads the gray picture).
    const auto reads = [&](std::vector<std::string> options) {
        options.insert(options.begin(), {"recognize", "--module", "quendil"});
        options.push_back(grey);
        const RunResult run = RunCli(options);
        return run.Status == 0 && run.Out == "GREY MODULES\n";
    };
    EXPECT_FALSE(reads({"--adaptive", "off"}));
    EXPECT_TRUE(reads({"--adaptive", "off", "--threshold", "16"}));
    EXPECT_FALSE(reads({"--adaptive", "off", "--threshold", "8"}));
    EXPECT_TRUE(reads({"--adaptive", "on", "--block", "100"}));
    EXPECT_FALSE(reads({"--adaptive", "on", "--block", "1000"})); // not below the width
}

TEST(CliRecognize, FilterReachesThePreparation) {
    TempDir dir;
    // Eroding (the 3 x 3 minimum) grows dark modules by a pixel on each side, closing light
    // modules of 3 pixels to 1.
    const std::string symbol =
        PlacedSymbol(dir, "filter.bmp", "FILTER TEST 2024", 3, 150, 150, 40, 40);
    ASSERT_FALSE(symbol.empty());
    // The preparation is the original modules' path (tessel reads the gray picture).
    EXPECT_EQ(RunCli({"recognize", "--module", "quendil", "--filter", "0", symbol}).Status, 0);
    EXPECT_EQ(RunCli({"recognize", "--module", "quendil", "--filter", "1", symbol}).Status, 1);
}

TEST(CliRecognize, ZoomDoublesThePictureAndCornersStayInFileCoordinates) {
    TempDir dir;
    // A 12 x 26 symbol of 4-pixel modules in the lower right of a 200 x 160 picture: the
    // symbol spans x 84 ... 187 and y 84 ... 131 (origin top left, quiet zone excluded).
    const std::string symbol = dir / "offset.bmp";
    {
        const std::string drawn = dir / "rect.bmp";
        ASSERT_EQ(RunCli({"encode", "--module", "quendil", "--size", "12x26", "--module-size", "4",
                          "-o", drawn, "OFFSET"})
                      .Status,
                  0);
        tavlin::SaveBitmapFile(symbol, Placed(LoadPicture(drawn), 200, 160, 80, 80));
    }
    for (const char* zoom : {"off", "on"}) {
        const RunResult run = RunCli({"recognize", "--json", "--zoom", zoom, symbol});
        ASSERT_EQ(run.Status, 0) << zoom << run.Err;
        const auto objects = JsonLines(run);
        ASSERT_TRUE(objects.size() == 1 && objects[0].has_value());
        const auto& corners = (*objects[0])["corners"].Array();
        ASSERT_EQ(corners.size(), 8u);
        for (int k = 0; k < 4; ++k) {
            const double x = corners[2 * k].Number(), y = corners[2 * k + 1].Number();
            EXPECT_TRUE(x >= 84 - 6 && x <= 187 + 6) << zoom << " corner " << k << " x " << x;
            EXPECT_TRUE(y >= 84 - 6 && y <= 131 + 6) << zoom << " corner " << k << " y " << y;
        }
    }
    // Doubled, a 900 x 700 picture is larger than the settings' 1600 x 1200.
    const std::string large = dir / "large.bmp";
    tavlin::SaveBitmapFile(large, Placed(LoadPicture(dir / "rect.bmp"), 900, 700, 300, 300));
    EXPECT_EQ(RunCli({"recognize", "--zoom", "off", large}).Status, 0);
    // The size limit is the original modules'; tessel reads any size.
    const RunResult refused = RunCli({"recognize", "--module", "quendil", "--zoom", "on", large});
    EXPECT_EQ(refused.Status, 1);
    EXPECT_TRUE(Contains(refused.Err, "larger than the settings allow")) << refused.Err;
}

TEST(CliRecognize, ModuleOptionChoosesWhoReadsAndReports) {
    for (const char* name : {"orlath", "quendil.so", "brisol_1"}) {
        const RunResult run = RunCli({"recognize", "--json", "--module", name, kSample.string()});
        const auto objects = JsonLines(run);
        ASSERT_TRUE(objects.size() == 1 && objects[0].has_value()) << name << run.Out;
        const std::string stem = std::string(name).substr(0, std::string(name).find('.'));
        EXPECT_EQ((*objects[0])["module"].String(), stem);
        if (stem == "brisol_1") { // an Aztec reader finds no Aztec symbol here
            EXPECT_EQ(run.Status, 1);
        } else {
            EXPECT_EQ((*objects[0])["text"].String(), "Hello, tavlin!") << name;
        }
    }
}

TEST(CliRecognize, TryHarderReadsALightOnDarkSymbol) {
    TempDir dir;
    const std::string drawn = EncodedSymbol(dir, "dark.bmp", "LIGHT ON DARK", 5);
    ASSERT_FALSE(drawn.empty());
    const std::string inverted = dir / "inverted.bmp";
    tavlin::SaveBitmapFile(inverted,
                           Recoloured(Placed(LoadPicture(drawn), 200, 200, 40, 40), 255, 0));

    // The original modules read it only when trying harder; tessel without being asked.
    bool originalRead = false;
    for (const char* module : {"orlath", "quendil"}) {
        EXPECT_EQ(RunCli({"recognize", "--module", module, inverted}).Status, 1) << module;
        const RunResult harder =
            RunCli({"recognize", "--try-harder", "--module", module, inverted});
        if (harder.Status == 0) {
            EXPECT_EQ(harder.Out, "LIGHT ON DARK\n") << module;
            originalRead = true;
        }
    }
    EXPECT_TRUE(originalRead);
    const RunResult plain = RunCli({"recognize", inverted});
    EXPECT_EQ(plain.Status, 0) << plain.Err;
    EXPECT_EQ(plain.Out, "LIGHT ON DARK\n");
    // "all" asks the module that reads the gray picture first, before the original ones.
    const auto objects = JsonLines(RunCli({"recognize", "--json", inverted}));
    ASSERT_TRUE(objects.size() == 1 && objects[0].has_value());
    EXPECT_EQ((*objects[0])["module"].String(), "tessel");
}

// Left and right exchanged, as a symbol seen through the back of a transparent label.
tavlin::Picture24 MirroredPicture(tavlin::Picture24 picture) {
    const tavlin::Picture24 source = picture;
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x)
            for (int c = 0; c < 3; ++c)
                picture.Pixel(x, y)[c] = source.Pixel(picture.Width - 1 - x, y)[c];
    return picture;
}

// The smallest picture holding every dark pixel: the symbol without its quiet zone.
tavlin::Picture24 CroppedToDark(tavlin::Picture24 picture) {
    int left = picture.Width, right = -1, top = picture.Height, bottom = -1;
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x)
            if (TopDownPixel(picture, x, y)[0] < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    tavlin::Picture24 cropped = tavlin::Picture24::Blank(right - left + 1, bottom - top + 1);
    for (int y = 0; y < cropped.Height; ++y)
        for (int x = 0; x < cropped.Width; ++x)
            for (int c = 0; c < 3; ++c)
                TopDownPixel(cropped, x, y)[c] = TopDownPixel(picture, left + x, top + y)[c];
    return cropped;
}

TEST(CliRecognize, TryHarderReadsMirroredAndTinyUnframedSymbols) {
    TempDir dir;
    const std::string drawn = EncodedSymbol(dir, "plain.bmp", "MIRROR IMAGE", 5);
    const std::string tinyDrawn = EncodedSymbol(dir, "tiny.bmp", "tiny", 1);
    ASSERT_FALSE(drawn.empty());
    ASSERT_FALSE(tinyDrawn.empty());
    const std::string mirrored = dir / "mirrored.bmp";
    tavlin::SaveBitmapFile(mirrored, MirroredPicture(Placed(LoadPicture(drawn), 200, 200, 40, 40)));
    const std::string tiny = dir / "unframed.bmp";
    tavlin::SaveBitmapFile(tiny, CroppedToDark(LoadPicture(tinyDrawn)));
    ASSERT_LT(LoadPicture(tiny).Width, 20); // one pixel a module, no quiet zone

    for (const auto& [file, text] :
         {std::pair{mirrored, "MIRROR IMAGE"}, std::pair{tiny, "tiny"}}) {
        for (const char* module : {"orlath", "quendil"}) // tessel reads these unasked
            EXPECT_EQ(RunCli({"recognize", "--module", module, file}).Status, 1) << file;
        const RunResult harder = RunCli({"recognize", "--try-harder", "--json", file});
        ASSERT_EQ(harder.Status, 0) << harder.Err;
        const auto objects = JsonLines(harder);
        ASSERT_EQ(objects.size(), 1u);
        ASSERT_TRUE(objects[0].has_value());
        const Json& o = *objects[0];
        EXPECT_EQ(o["text"].String(), text);
        // Corners in the file's own coordinates, within a pixel or two of the picture.
        const tavlin::Picture24 picture = LoadPicture(file);
        const auto& corners = o["corners"].Array();
        ASSERT_EQ(corners.size(), 8u);
        for (size_t i = 0; i < 8; ++i) {
            const double limit = i % 2 == 0 ? picture.Width : picture.Height;
            EXPECT_GE(corners[i].Number(), -2) << file << " coordinate " << i;
            EXPECT_LE(corners[i].Number(), limit + 1) << file << " coordinate " << i;
        }
    }
}

TEST(CliRecognize, WorkdirSettingsGiveDefaultsAndTheLanguageOfMessages) {
    TempDir work;
    fs::create_directories(work.Path() / "data");
    fs::create_directory_symlink(fs::path(TAVLIN_BIN_DIR) / "dll", work.Path() / "dll");
    fs::copy_file(fs::path(TAVLIN_BIN_DIR) / "data/text.ru", work.Path() / "data/text.ru");
    WriteFile(work / "data/config.dat",
              "LANG=ru\r\nMAXCODEX=1600\r\nMAXCODEY=1200\r\nWORKDLL=3\r\nCELLS=3\r\nZOOM=ON\r\n"
              "ADAPT=OFF\r\nBLOCK=400\r\n");
    const std::string blank = BlankPicture(work);

    // quendil's four messages in Russian, as UTF-8.
    const std::set<std::string> russian{"Ошибка в изображении",
                                        "Ошибка при нахождении кода на изображении",
                                        "Ошибка декодирования", "Ошибка декодирования 1"};
    // The messages' language: --lang, else the user's locale, else the settings' LANG=ru.
    const struct {
        const char* locale; // LANG of the environment; null: no locale variable at all
        std::vector<std::string> options;
        bool russianExpected;
    } languages[] = {
        {nullptr, {}, true},
        {"en_US.UTF-8", {}, false},
        {"C", {}, false},
        {"en_US.UTF-8", {"--lang", "ru"}, true},
        {"ru_RU.UTF-8", {"--lang", "en"}, false},
    };
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    for (const auto& language : languages) {
        if (language.locale != nullptr)
            setenv("LANG", language.locale, 1);
        else
            unsetenv("LANG");
        std::vector<std::string> args{
            "recognize", "--workdir", work.Path().string(), "--json", "--module", "quendil", blank};
        args.insert(args.begin() + 1, language.options.begin(), language.options.end());
        const RunResult run = RunCli(args);
        EXPECT_EQ(run.Status, 1);
        const auto objects = JsonLines(run);
        ASSERT_TRUE(objects.size() == 1 && objects[0].has_value()) << run.Out;
        const std::string message = (*objects[0])["message"].String();
        EXPECT_EQ(russian.count(message) == 1, language.russianExpected)
            << message << " under " << (language.locale ? language.locale : "no locale");
    }
    unsetenv("LANG");
    EXPECT_EQ(RunCli({"recognize", "--lang", "de", blank}).Status, 2);

    // ZOOM=ON from the settings doubles a 900 x 700 picture past the limit; --zoom overrides it.
    const std::string large = work / "large.bmp";
    tavlin::SaveBitmapFile(large, tavlin::Picture24::Blank(900, 700));
    const RunResult zoomed =
        RunCli({"recognize", "--workdir", work.Path().string(), "--json", large});
    const auto zoomedObjects = JsonLines(zoomed);
    ASSERT_TRUE(zoomedObjects.size() == 1 && zoomedObjects[0].has_value());
    EXPECT_TRUE((*zoomedObjects[0])["module"].IsNull()); // refused before any module ran
    const RunResult unzoomed =
        RunCli({"recognize", "--workdir", work.Path().string(), "--json", "--zoom", "off", large});
    const auto unzoomedObjects = JsonLines(unzoomed);
    ASSERT_TRUE(unzoomedObjects.size() == 1 && unzoomedObjects[0].has_value());
    EXPECT_FALSE((*unzoomedObjects[0])["module"].IsNull());

    // CELLS=3 from the settings: "123456" fits a 10 x 10 symbol, 12 modules with the quiet zone.
    const std::string drawn = work / "cells.png";
    ASSERT_EQ(RunCli({"encode", "--module", "quendil", "--workdir", work.Path().string(), "-o",
                      drawn, "123456"})
                  .Status,
              0);
    EXPECT_EQ(LoadPicture(drawn).Width, 36);
}

TEST(CliDecode, ReadsACleanSymbolPictureWithoutCorners) {
    TempDir dir;
    const std::string symbol = EncodedSymbol(dir, "clean.png", "CLEAN 42", 4);
    ASSERT_FALSE(symbol.empty());
    const RunResult run = RunCli({"decode", "--json", symbol, BlankPicture(dir)});
    EXPECT_EQ(run.Status, 1);
    const auto objects = JsonLines(run);
    ASSERT_EQ(objects.size(), 2u);
    ASSERT_TRUE(objects[0].has_value() && objects[1].has_value()) << run.Out;
    EXPECT_EQ((*objects[0])["text"].String(), "CLEAN 42") << run.Err;
    EXPECT_EQ((*objects[0])["module"].String(), "quendil");
    EXPECT_TRUE((*objects[0])["corners"].IsNull());
    EXPECT_NE((*objects[1])["result"].Number(), 0);
    EXPECT_EQ(RunCli({"decode", symbol}).Out, "CLEAN 42\n");
}
