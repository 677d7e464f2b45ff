// Batches under supervision: a module that crashes or hangs on some pictures costs only those
// pictures; inputs from lists, folders, standard input and multi-page files.
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <regex>

#include "cli_test_support.h"
#include "test_support/corpus.h"

using namespace clitest;

namespace {

// A working folder whose only module is the unruly stand-in (tavlin/tests/modules).
class UnrulyWorkDir {
  public:
    UnrulyWorkDir() {
        fs::create_directories(dir_.Path() / "dll");
        fs::copy(fs::path(TAVLIN_BIN_DIR) / "data", dir_.Path() / "data",
                 fs::copy_options::recursive);
        fs::copy_file(fs::path(TAVLIN_TEST_MODULE_DIR) / "unruly_reader.so",
                      dir_.Path() / "dll" / "unruly_reader.so");
    }
    std::string Path() const { return dir_.Path().string(); }
    // A white picture whose width tells the module what to do (13 abort, 17 hang, 19 fail).
    std::string Picture(int width, const std::string& name = "") const {
        const std::string path =
            dir_ / (name.empty() ? "w" + std::to_string(width) + ".bmp" : name);
        tavlin::SaveBitmapFile(path, tavlin::Picture24::Blank(width, 8));
        return path;
    }

  private:
    TempDir dir_;
};

// The output without the one field that differs from run to run.
std::string WithoutMs(const std::string& out) {
    return std::regex_replace(out, std::regex(R"("ms":[0-9.]+)"), "\"ms\":0");
}

RunResult RunUnruly(const UnrulyWorkDir& work, std::vector<std::string> args,
                    const std::string& input = "") {
    args.insert(args.begin(), {"recognize", "--workdir", work.Path(), "--json"});
    return RunCli(args, input);
}

} // namespace

TEST(CliBatch, CrashAndHangCostOnlyTheirPicturesAndJobsDoNotChangeTheOutput) {
    const UnrulyWorkDir work;
    const std::vector<int> widths{10, 13, 11, 17, 12, 19, 14, 13, 15};
    std::vector<std::string> files;
    for (const int width : widths)
        files.push_back(work.Picture(width));
    std::vector<std::string> args{"--timeout-ms", "1500", "--jobs", "1"};
    args.insert(args.end(), files.begin(), files.end());
    const RunResult one = RunUnruly(work, args);
    EXPECT_EQ(one.Status, 1) << one.Err;
    const auto lines = JsonLines(one);
    ASSERT_EQ(lines.size(), widths.size()) << one.Out;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        ASSERT_TRUE(lines[i].has_value()) << one.OutLines()[i];
        const Json& line = *lines[i];
        EXPECT_EQ(line["file"].String(), files[i]);
        const double result = line["result"].Number();
        switch (widths[i]) {
        case 13:
            EXPECT_EQ(result, -10);
            EXPECT_EQ(line["message"].String(), "The module failed unexpectedly");
            EXPECT_EQ(line["module"].String(), "unruly_reader");
            break;
        case 17:
            EXPECT_EQ(result, -11);
            EXPECT_EQ(line["message"].String(), "The reading took longer than the time limit");
            // The time it took: at least the limit, not the 0 of a picture never started.
            EXPECT_GE(line["ms"].Number(), 1500.0);
            break;
        case 19:
            EXPECT_EQ(result, 2);
            EXPECT_EQ(line["message"].String(), "Not found");
            EXPECT_TRUE(line["symbols"].Array().empty());
            break;
        default:
            EXPECT_EQ(result, 0);
            EXPECT_EQ(line["text"].String(), "W" + std::to_string(widths[i]) + "x8");
            ASSERT_EQ(line["symbols"].Array().size(), 1u);
        }
    }
    // Each lost picture is named on standard error with its code.
    EXPECT_NE(one.Err.find(files[1] + ": not read: The module failed unexpectedly"),
              std::string::npos)
        << one.Err;
    EXPECT_NE(one.Err.find(files[3] + ": not read: The reading took longer than the time limit "
                                      "(unruly_reader, code -11)"),
              std::string::npos)
        << one.Err;

    args[3] = "2";
    const RunResult two = RunUnruly(work, args);
    EXPECT_EQ(two.Status, one.Status);
    EXPECT_EQ(WithoutMs(two.Out), WithoutMs(one.Out));
    EXPECT_EQ(two.Err, one.Err);
}

TEST(CliBatch, SymbolsCarryBytesInBase64AndTheFirstSymbolStaysAtTheTop) {
    const UnrulyWorkDir work;
    const RunResult run = RunUnruly(work, {work.Picture(21)});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const auto lines = JsonLines(run);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_TRUE(lines[0].has_value()) << run.Out;
    const Json& symbol = (*lines[0])["symbols"].Array().at(0);
    EXPECT_EQ(symbol["text"].String(), "W21x8");
    EXPECT_EQ(symbol["bytes"].String(), "VzIxeDg="); // base64 of "W21x8"
    EXPECT_EQ(symbol["module"].String(), "unruly_reader");
    EXPECT_TRUE(symbol["format"].IsNull()); // a module without RecognizeEx names none
    EXPECT_EQ(symbol["corners"].Array().size(), 8u);
    EXPECT_EQ((*lines[0])["text"].String(), "W21x8");
}

TEST(CliBatch, ListsFoldersAndStandardInputFeedOneBatchInOrder) {
    const UnrulyWorkDir work;
    const std::string a = work.Picture(10), b = work.Picture(11);
    const std::string list = work.Path() + "/list.txt";
    WriteFile(list, a + "\r\n\n" + b + "\n");
    const fs::path tree = fs::path(work.Path()) / "tree";
    fs::create_directories(tree / "inner");
    tavlin::SaveBitmapFile((tree / "inner" / "deep.BMP").string(), tavlin::Picture24::Blank(12, 8));
    tavlin::SaveBitmapFile((tree / "top.bmp").string(), tavlin::Picture24::Blank(14, 8));
    WriteFile((tree / "notes.txt").string(), "not a picture by its name, left out");
    const std::string piped = ReadFile(work.Picture(15));

    const RunResult run = RunCli({"recognize", "--workdir", work.Path(), "-", "--files-from", list,
                                  "--recursive", tree.string()},
                                 piped);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "-: W15x8\n" + a + ": W10x8\n" + b + ": W11x8\n" +
                           (tree / "inner" / "deep.BMP").string() + ": W12x8\n" +
                           (tree / "top.bmp").string() + ": W14x8\n");

    // The list itself on standard input.
    const RunResult fromStdin =
        RunCli({"recognize", "--workdir", work.Path(), "--files-from", "-"}, a + "\n" + b + "\n");
    EXPECT_EQ(fromStdin.Out, a + ": W10x8\n" + b + ": W11x8\n");

    // Usage errors: status 2 and a cause, nothing read.
    struct Case {
        std::vector<std::string> Args;
        const char* Cause;
    };
    const Case usage[] = {
        {{"--files-from", work.Path() + "/missing.txt"}, "missing.txt"},
        {{"--recursive", a}, "not a folder"},
        {{"--files-from", "-", "-"}, "standard input"},
        {{"--timeout-ms", "-5", a}, "--timeout-ms"},
    };
    for (const Case& c : usage) {
        std::vector<std::string> args{"recognize", "--workdir", work.Path()};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const RunResult bad = RunCli(args);
        EXPECT_EQ(bad.Status, 2) << c.Cause;
        EXPECT_EQ(bad.Out, "") << c.Cause;
        EXPECT_NE(bad.Err.find(c.Cause), std::string::npos) << bad.Err;
    }
}

TEST(CliBatch, BadFilesAreReportedOnTheirOwnLineAndTheBatchGoesOn) {
    const UnrulyWorkDir work;
    const std::string good = work.Picture(10);
    const std::string truncated = work.Path() + "/truncated.bmp";
    WriteFile(truncated, ReadFile(work.Picture(40, "whole.bmp")).substr(0, 70));
    const std::string text = work.Path() + "/text.png";
    WriteFile(text, "no pixels here\n");
    const std::string empty = work.Path() + "/empty.png";
    WriteFile(empty, "");
    const std::string folder = work.Path() + "/dll";
    const std::string missing = work.Path() + "/missing.png";
    const std::string after = work.Picture(11);

    const RunResult run = RunUnruly(work, {good, truncated, text, empty, folder, missing, after});
    EXPECT_EQ(run.Status, 2);
    const auto lines = JsonLines(run);
    ASSERT_EQ(lines.size(), 7u) << run.Out;
    EXPECT_EQ((*lines[0])["result"].Number(), 0);
    EXPECT_EQ((*lines[6])["result"].Number(), 0);
    for (std::size_t i = 1; i < 6; ++i) {
        ASSERT_TRUE(lines[i].has_value());
        EXPECT_FALSE((*lines[i])["error"].String().empty()) << run.OutLines()[i];
    }
    EXPECT_NE((*lines[4])["error"].String().find("folder"), std::string::npos);
    EXPECT_NE((*lines[5])["error"].String().find("No such file"), std::string::npos);
    EXPECT_EQ(Lines(run.Err).size(), 5u) << run.Err;
}

TEST(CliBatch, EveryPageOfAMultiPageTiffIsReportedWithItsNumber) {
    const UnrulyWorkDir work;
    const std::string tiff = work.Path() + "/pages.tif";
    const char* mode = "w";
    for (const int width : {10, 19, 12}) {
        PIX* page = pixCreate(width, 8, 8);
        pixSetAll(page);
        ASSERT_EQ(pixWriteTiff(tiff.c_str(), page, IFF_TIFF_ZIP, mode), 0);
        pixDestroy(&page);
        mode = "a";
    }
    const RunResult run = RunUnruly(work, {tiff});
    EXPECT_EQ(run.Status, 1);
    const auto lines = JsonLines(run);
    ASSERT_EQ(lines.size(), 3u) << run.Out;
    for (int page = 1; page <= 3; ++page) {
        ASSERT_TRUE(lines[page - 1].has_value());
        EXPECT_EQ((*lines[page - 1])["page"].Number(), page);
    }
    EXPECT_EQ((*lines[0])["text"].String(), "W10x8");
    EXPECT_EQ((*lines[1])["result"].Number(), 2);
    EXPECT_EQ((*lines[2])["text"].String(), "W12x8");

    const RunResult text = RunCli({"recognize", "--workdir", work.Path(), tiff});
    EXPECT_EQ(text.Out, tiff + " (page 1): W10x8\n" + tiff + " (page 3): W12x8\n");
    EXPECT_NE(text.Err.find(tiff + " (page 2): not read"), std::string::npos) << text.Err;
}

// A lone file is read without a worker process; a page lost there to a crash, a module's
// exit() or the time limit must still be reported as a worker's supervisor reports it, pages
// before it kept.
TEST(CliBatch, ALoneFileLostToACrashAnExitOrTheTimeLimitIsReportedAsInABatch) {
    const UnrulyWorkDir work;
    const std::string tiff = work.Path() + "/crash-on-page-2.tif";
    const char* mode = "w";
    for (const int width : {10, 13}) {
        PIX* page = pixCreate(width, 8, 8);
        pixSetAll(page);
        ASSERT_EQ(pixWriteTiff(tiff.c_str(), page, IFF_TIFF_ZIP, mode), 0);
        pixDestroy(&page);
        mode = "a";
    }
    const std::string fine = work.Picture(11), hang = work.Picture(17), quit = work.Picture(23);
    for (const std::string& lone : {tiff, hang, quit}) {
        const RunResult alone = RunUnruly(work, {"--timeout-ms", "700", lone});
        const RunResult batch = RunUnruly(work, {"--timeout-ms", "700", "--jobs", "1", fine, lone});
        EXPECT_EQ(alone.Status, 1) << alone.Err;
        EXPECT_EQ(batch.Status, 1) << batch.Err;
        std::vector<std::string> aloneLines = alone.OutLines(), batchLines = batch.OutLines();
        ASSERT_EQ(batchLines.size(), aloneLines.size() + 1) << batch.Out;
        for (std::size_t i = 0; i < aloneLines.size(); ++i)
            EXPECT_EQ(WithoutMs(aloneLines[i]), WithoutMs(batchLines[i + 1])) << lone;
        EXPECT_EQ(alone.Err, batch.Err);
        const std::string lost = lone == tiff   ? tiff + " (page 2): not read: The module failed"
                                 : lone == hang ? hang + ": not read: The reading took longer"
                                                : quit + ": not read: The module failed";
        EXPECT_NE(alone.Err.find(lost), std::string::npos) << alone.Err;
    }
    const auto hung = JsonLines(RunUnruly(work, {"--timeout-ms", "700", hang}));
    ASSERT_EQ(hung.size(), 1u);
    ASSERT_TRUE(hung[0].has_value());
    EXPECT_EQ((*hung[0])["ms"].Number(), 700.0);
    const auto lines = JsonLines(RunUnruly(work, {tiff}));
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_TRUE(lines[0] && lines[1]);
    EXPECT_EQ((*lines[0])["text"].String(), "W10x8");
    EXPECT_EQ((*lines[1])["result"].Number(), -10);
    EXPECT_EQ((*lines[1])["page"].Number(), 2);
}

#if TAVLIN_HEAVY_TESTS
// A list far longer than a command line, of real corpus pictures read by the real modules.
TEST(CliBatch, TenThousandLineListIsReadInOrderWithTheSameResultsAsSingleRuns) {
    std::vector<std::string> corpus;
    for (const auto& sample : test_support::CorpusSamples(test_support::CorpusFolder("datamatrix")))
        corpus.push_back(sample.Picture.string());
    ASSERT_FALSE(corpus.empty()) << "no corpus at " << kCorpus;
    corpus.resize(std::min<std::size_t>(corpus.size(), 4));
    std::map<std::string, std::string> single;
    for (const std::string& file : corpus)
        single[file] = WithoutMs(RunCli({"recognize", "--json", "--module", "quendil", file}).Out);
    constexpr std::size_t kLines = 10000;
    std::string list;
    for (std::size_t i = 0; i < kLines; ++i)
        list += corpus[i % corpus.size()] + "\n";
    TempDir dir;
    WriteFile(dir / "list.txt", list);
    const RunResult run =
        RunCli({"recognize", "--json", "--module", "quendil", "--files-from", dir / "list.txt"});
    const std::vector<std::string> lines = run.OutLines();
    ASSERT_EQ(lines.size(), kLines) << run.Err.substr(0, 2000);
    for (std::size_t i = 0; i < kLines; ++i)
        ASSERT_EQ(WithoutMs(lines[i] + "\n"), single[corpus[i % corpus.size()]]) << "line " << i;
}
#endif
