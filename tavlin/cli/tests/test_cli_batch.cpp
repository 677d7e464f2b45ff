// SPDX-License-Identifier: Apache-2.0
// Batches under supervision: a module that crashes or hangs on some pictures costs only those
// pictures; inputs from lists, folders, standard input and multi-page files.
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <csignal>
#include <regex>
#include <thread>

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
    // Another stand-in module beside it, under a file name that puts it in its place in the
    // table (modules are listed in name order).
    void AddModule(const std::string& standIn, const std::string& fileName) const {
        fs::copy_file(fs::path(TAVLIN_TEST_MODULE_DIR) / (standIn + ".so"),
                      dir_.Path() / "dll" / fileName);
    }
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

// With every module tried, a module tried after another failed that then crashes is named in
// the report, in a worker and in a lone file's reading alike.
TEST(CliBatch, AFallBackModuleThatCrashesIsNamed) {
    const UnrulyWorkDir work;
    work.AddModule("unruly_reader", "a_unruly.so"); // not read: 19 pixels wide
    work.AddModule("faulty_module", "b_faulty.so"); // crashes on every picture
    fs::remove(fs::path(work.Path()) / "dll" / "unruly_reader.so");
    const std::string notRead = work.Picture(19);
    for (const std::vector<std::string>& files :
         {std::vector<std::string>{notRead}, {notRead, work.Picture(19, "again.bmp")}}) {
        std::vector<std::string> args{"--module", "all", "--jobs", "1"};
        args.insert(args.end(), files.begin(), files.end());
        const auto lines = JsonLines(RunUnruly(work, args));
        ASSERT_EQ(lines.size(), files.size());
        for (const auto& line : lines) {
            ASSERT_TRUE(line.has_value());
            EXPECT_EQ((*line)["result"].Number(), -10);
            EXPECT_EQ((*line)["module"].String(), "b_faulty") << files.size() << " files";
        }
    }
}

// A lone file's page stopped at the time limit while the picture library decodes it, before
// any module has it, is reported like any other (its report once went nowhere).
TEST(CliBatch, APageStoppedWhileItIsDecodedIsReported) {
    const UnrulyWorkDir work;
    const std::string tiff = work.Path() + "/wide-page-2.tif";
    PIX* small = pixCreate(10, 8, 8);
    pixSetAll(small);
    ASSERT_EQ(pixWriteTiff(tiff.c_str(), small, IFF_TIFF_ZIP, "w"), 0);
    pixDestroy(&small);
    PIX* wide = pixCreate(46000, 4000, 1); // blank: a few kilobytes of G4, seconds to decode
    ASSERT_EQ(pixWriteTiff(tiff.c_str(), wide, IFF_TIFF_G4, "a"), 0);
    pixDestroy(&wide);
    const RunResult run = RunUnruly(work, {"--timeout-ms", "300", tiff});
    EXPECT_EQ(run.Status, 1);
    const auto lines = JsonLines(run);
    ASSERT_EQ(lines.size(), 2u) << run.Out;
    ASSERT_TRUE(lines[0] && lines[1]);
    EXPECT_EQ((*lines[0])["text"].String(), "W10x8");
    EXPECT_EQ((*lines[1])["page"].Number(), 2);
    EXPECT_EQ((*lines[1])["result"].Number(), -11);
    EXPECT_NE(run.Err.find(tiff + " (page 2): not read: The reading took longer"),
              std::string::npos)
        << run.Err;
}

// The page limit starts again with every page; the file's limit does not, so that a
// document of many quick pages cannot run on without end. The page in hand when it ends is
// reported timed out, alone as in a batch, and no page after it is read.
TEST(CliBatch, ADocumentOfManyPagesIsStoppedAtTheFileLimit) {
    const UnrulyWorkDir work;
    const std::string tiff = work.Path() + "/slow-pages.tif";
    constexpr int kPages = 20, kSlowWidth = 29; // 50 ms each: a second in all
    const char* mode = "w";
    for (int page = 0; page < kPages; ++page) {
        PIX* pix = pixCreate(kSlowWidth, 8, 8);
        pixSetAll(pix);
        ASSERT_EQ(pixWriteTiff(tiff.c_str(), pix, IFF_TIFF_ZIP, mode), 0);
        pixDestroy(&pix);
        mode = "a";
    }
    const std::string fine = work.Picture(11);
    for (const bool alone : {true, false}) {
        std::vector<std::string> args{"--timeout-ms", "5000", "--file-timeout-ms", "400"};
        if (!alone)
            args.insert(args.end(), {"--jobs", "1", fine});
        args.push_back(tiff);
        const RunResult run = RunUnruly(work, args);
        EXPECT_EQ(run.Status, 1) << run.Err;
        auto lines = JsonLines(run);
        if (!alone) {
            ASSERT_FALSE(lines.empty());
            ASSERT_TRUE(lines.front().has_value());
            EXPECT_EQ((*lines.front())["text"].String(), "W11x8");
            lines.erase(lines.begin());
        }
        ASSERT_GE(lines.size(), 2u) << run.Out;
        ASSERT_LT(lines.size(), std::size_t(kPages)) << run.Out;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ASSERT_TRUE(lines[i].has_value());
            EXPECT_EQ((*lines[i])["page"].Number(), double(i + 1));
            if (i + 1 < lines.size()) {
                EXPECT_EQ((*lines[i])["text"].String(), "W29x8");
            }
        }
        const Json& lost = *lines.back();
        EXPECT_EQ(lost["result"].Number(), -11);
        EXPECT_EQ(lost["message"].String(), "The reading took longer than the time limit");
        EXPECT_LE(lost["ms"].Number(), 400.0);
        EXPECT_NE(run.Err.find("(page " + std::to_string(lines.size()) +
                               "): not read: The reading took longer"),
                  std::string::npos)
            << run.Err;
    }
}

namespace {

// The number of entries in folder.
std::ptrdiff_t EntriesIn(const std::string& folder) {
    return std::distance(fs::directory_iterator(folder), fs::directory_iterator{});
}

// Starts tavlin-cli with standard input from the file at input and its outputs discarded.
pid_t StartCli(std::vector<std::string> args, const std::string& input) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    args.insert(args.begin(), kCli);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawn(&child, kCli.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

} // namespace

// A picture on standard input is held in a file that no folder names, so that nothing is
// left in the temporary folder however the reading ends: read, timed out, crashed, or the
// program killed by a signal while it reads.
TEST(CliBatch, APictureOnStandardInputLeavesNoFileBehind) {
    const UnrulyWorkDir work;
    const TempDir tmp;
    const std::optional<std::string> previous =
        std::getenv("TMPDIR") != nullptr ? std::optional<std::string>(std::getenv("TMPDIR"))
                                         : std::nullopt;
    setenv("TMPDIR", tmp.Path().c_str(), 1);
    const std::string fine = work.Picture(11);
    for (const auto& [width, result] : {std::pair{11, 0}, {17, -11}, {13, -10}}) {
        const std::string picture = ReadFile(work.Picture(width));
        for (const bool alone : {true, false}) {
            std::vector<std::string> args{"--timeout-ms", "300"};
            if (!alone)
                args.insert(args.end(), {"--jobs", "1", fine});
            args.push_back("-");
            const auto lines = JsonLines(RunUnruly(work, args, picture));
            ASSERT_FALSE(lines.empty());
            ASSERT_TRUE(lines.back().has_value());
            EXPECT_EQ((*lines.back())["file"].String(), "-");
            EXPECT_EQ((*lines.back())["result"].Number(), result) << width;
            EXPECT_EQ(EntriesIn(tmp.Path()), 0) << width << (alone ? " alone" : " in a batch");
        }
    }
    const std::string hang = work.Picture(17);
    for (const int signal : {SIGTERM, SIGINT, SIGKILL}) {
        const pid_t child =
            StartCli({"recognize", "--workdir", work.Path(), "--timeout-ms", "0", "-"}, hang);
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(EntriesIn(tmp.Path()), 0) << "while it reads";
        kill(child, signal);
        waitpid(child, nullptr, 0);
        EXPECT_EQ(EntriesIn(tmp.Path()), 0) << "after signal " << signal;
    }
    if (previous)
        setenv("TMPDIR", previous->c_str(), 1);
    else
        unsetenv("TMPDIR");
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
