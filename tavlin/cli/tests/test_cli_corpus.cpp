// Batches over the labelled corpus: every read must be right, in input order, and the same
// however many pictures are read at once.
#include <gtest/gtest.h>

#include "cli_test_support.h"
#include "tavlin/eci_text.h"

using namespace clitest;

namespace {

struct BatchSummary {
    int Status = -1;
    std::vector<std::string> Files;                 // in output order
    std::vector<std::string> Texts;                 // UTF-8 text, empty when not read
    std::vector<std::vector<tavlin::EciMark>> Ecis; // the ECI designators reported
    std::vector<std::string> Modules;
    int Read = 0;
};

BatchSummary RunBatch(const std::vector<std::string>& pictures, std::vector<std::string> options) {
    std::vector<std::string> args{"recognize", "--json"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), pictures.begin(), pictures.end());
    const RunResult run = RunCli(args);
    BatchSummary summary;
    summary.Status = run.Status;
    for (const auto& object : JsonLines(run)) {
        if (!object) {
            ADD_FAILURE() << "output line is not JSON";
            continue;
        }
        const Json& o = *object;
        summary.Files.push_back(o["file"].String());
        const bool read = o["result"].Number() == 0;
        summary.Read += read;
        summary.Texts.push_back(read ? o["text"].String() : "");
        std::vector<tavlin::EciMark> ecis;
        if (read && !o["eci"].IsNull())
            for (const Json& mark : o["eci"].Array())
                ecis.push_back({static_cast<int>(mark["number"].Number()),
                                static_cast<int>(mark["offset"].Number())});
        summary.Ecis.push_back(ecis);
        summary.Modules.push_back(o["module"].IsNull() ? "" : o["module"].String());
        if (read) {
            EXPECT_EQ(o["corners"].Array().size(), 8u) << o["file"].String();
        } else {
            EXPECT_FALSE(o["message"].String().empty()) << o["file"].String();
        }
    }
    return summary;
}

// Whether text, the UTF-8 the program prints for the decoded bytes, is the expected content:
// a text label as it stands (the program reads the bytes in the character sets of the
// symbol's ECIs, else as ISO/IEC 8859-1); a binary label after the same reading.
bool MatchesExpected(const std::string& picture, const std::string& text,
                     const std::vector<tavlin::EciMark>& ecis) {
    const auto expected = ExpectedContent(picture);
    if (!expected)
        return false;
    return text ==
           (expected->IsText ? expected->Bytes : tavlin::EciBytesToUtf8(expected->Bytes, ecis));
}

std::vector<std::string> DataMatrixPictures() {
    std::vector<std::string> pictures = CorpusPictures(kCorpus / "datamatrix");
    for (const char* subset : {"dm-pure", "dm-rotate", "dm-scale", "dm-perspective",
                               "dm-lowcontrast", "dm-blur-noise"}) {
        const auto more = CorpusPictures(kCorpus / "synthetic" / subset);
        pictures.insert(pictures.end(), more.begin(), more.end());
    }
    return pictures;
}

void ExpectWellFormed(const BatchSummary& batch, const std::vector<std::string>& pictures) {
    EXPECT_EQ(batch.Files, pictures); // one object per picture, in input order
    EXPECT_EQ(batch.Status, batch.Read == static_cast<int>(pictures.size()) ? 0 : 1);
}

} // namespace

TEST(CliCorpus, DataMatrixReadsAreRightAndTryHarderOnlyAdds) {
    const std::vector<std::string> pictures = DataMatrixPictures();
    if (pictures.empty())
        GTEST_SKIP() << "no corpus at " << kCorpus;
    const BatchSummary plain = RunBatch(pictures, {"--jobs", "2"});
    ExpectWellFormed(plain, pictures);
    for (std::size_t i = 0; i < plain.Texts.size(); ++i)
        if (!plain.Texts[i].empty()) {
            EXPECT_TRUE(MatchesExpected(pictures[i], plain.Texts[i], plain.Ecis[i]))
                << pictures[i] << " read by " << plain.Modules[i] << " as " << plain.Texts[i];
        }
    // The pure symbols and most of the rest are expected to read.
    EXPECT_GE(plain.Read * 2, static_cast<int>(pictures.size()));
    std::cout << "Data Matrix corpus: " << plain.Read << " of " << pictures.size() << " read\n";

    std::vector<std::string> unread;
    for (std::size_t i = 0; i < plain.Texts.size(); ++i)
        if (plain.Texts[i].empty())
            unread.push_back(pictures[i]);
    if (unread.empty())
        return;
    const BatchSummary harder = RunBatch(unread, {"--jobs", "2", "--try-harder"});
    ExpectWellFormed(harder, unread);
    for (std::size_t i = 0; i < harder.Texts.size(); ++i)
        if (!harder.Texts[i].empty()) {
            EXPECT_TRUE(MatchesExpected(unread[i], harder.Texts[i], harder.Ecis[i])) << unread[i];
        }
    std::cout << "--try-harder reads " << harder.Read << " of the " << unread.size()
              << " left unread\n";
}

TEST(CliCorpus, ParallelBatchGivesTheSameResultsAsSerial) {
    std::vector<std::string> pictures = CorpusPictures(kCorpus / "datamatrix");
    const auto aztec = CorpusPictures(kCorpus / "aztec");
    pictures.insert(pictures.end(), aztec.begin(), aztec.end());
    if (pictures.empty())
        GTEST_SKIP() << "no corpus at " << kCorpus;
    const BatchSummary serial = RunBatch(pictures, {"--jobs", "1"});
    const BatchSummary parallel = RunBatch(pictures, {"--jobs", "2"});
    ExpectWellFormed(serial, pictures);
    ExpectWellFormed(parallel, pictures);
    EXPECT_EQ(parallel.Texts, serial.Texts);
    EXPECT_EQ(parallel.Modules, serial.Modules);
    EXPECT_EQ(parallel.Status, serial.Status);
}
