// SPDX-License-Identifier: Apache-2.0
// Batches over the labelled corpus: one result per picture in input order, the same however
// many pictures are read at once. (How many each module reads: tests/test_corpus.cpp.)
#include <gtest/gtest.h>

#include "cli_test_support.h"
#include "tavlin/eci_text.h"
#include "test_support/corpus.h"

using namespace clitest;

namespace {

// Entry i of each vector belongs to the i-th output line that parsed as JSON, so the vectors
// always have equal length. Status stays -1 until a run fills it in.
struct BatchSummary {
    int Status = -1;
    std::vector<std::string> Files;                 // in output order
    std::vector<std::string> Texts;                 // UTF-8 text, empty when not read
    std::vector<std::vector<tavlin::EciMark>> Ecis; // the ECI designators reported
    std::vector<std::string> Modules;
    int Read = 0;
};

// Runs one recognize command over all the pictures and folds its JSON lines into a summary. The
// expectations in here are non-fatal, so one bad line still leaves a summary to compare.
BatchSummary RunBatch(const std::vector<std::string>& pictures, std::vector<std::string> options) {
    std::vector<std::string> args{"recognize", "--json"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), pictures.begin(), pictures.end());
    const RunResult run = RunCli(args);
    BatchSummary summary;
    summary.Status = run.Status;
    for (const auto& object : JsonLines(run)) {
        if (!object) {
            // The bad line adds no entry to any vector, so Files also comes out shorter than the
            // input and ExpectWellFormed fails too.
            ADD_FAILURE() << "output line is not JSON";
            continue;
        }
        const Json& o = *object;
        summary.Files.push_back(o["file"].String());
        const bool read = o["result"].Number() == 0;
        summary.Read += read;
        // An unread picture still gets an empty entry, which keeps later indexes in step.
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

// The labelled pictures of corpus folders, sorted within each folder.
std::vector<std::string> CorpusPictures(std::initializer_list<std::string> folders) {
    std::vector<std::string> pictures;
    for (const std::string& folder : folders)
        for (const auto& sample : test_support::CorpusSamples(test_support::CorpusFolder(folder)))
            pictures.push_back(sample.Picture.string());
    return pictures;
}

// Comparing whole lists catches a picture that is missing, repeated or out of place.
void ExpectWellFormed(const BatchSummary& batch, const std::vector<std::string>& pictures) {
    EXPECT_EQ(batch.Files, pictures); // one object per picture, in input order
    // A single unread picture turns the status to 1: with 40 pictures, 40 read expects 0 and 39
    // read expects 1.
    EXPECT_EQ(batch.Status, batch.Read == static_cast<int>(pictures.size()) ? 0 : 1);
}

} // namespace

TEST(CliCorpus, ParallelBatchGivesTheSameResultsAsSerial) {
    const std::vector<std::string> pictures = CorpusPictures({"datamatrix", "aztec"});
    // Stops here, since two empty batches would compare equal and prove nothing.
    ASSERT_FALSE(pictures.empty()) << "no corpus at " << kCorpus;
    const BatchSummary serial = RunBatch(pictures, {"--jobs", "1"});
    const BatchSummary parallel = RunBatch(pictures, {"--jobs", "2"});
    ExpectWellFormed(serial, pictures);
    ExpectWellFormed(parallel, pictures);
    // Both file lists were matched to the same input above, so equal indexes mean the same
    // picture. Reading times are not gathered, as they differ between runs.
    EXPECT_EQ(parallel.Texts, serial.Texts);
    EXPECT_EQ(parallel.Modules, serial.Modules);
    EXPECT_EQ(parallel.Status, serial.Status);
}
