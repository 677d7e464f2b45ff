// SPDX-License-Identifier: Apache-2.0
// The command line itself: help, bad usage and the module list.
#include <gtest/gtest.h>

#include "cli_test_support.h"

using namespace clitest;

// Runs the command-line program through RunCli and checks its exit status, standard output and
// standard error separately. Successful runs exit with 0 and print to standard output; bad usage
// and a working folder without modules exit with 2 and explain themselves on standard error. Each
// test starts its own runs and shares no state with the others. The module list test depends on
// the shipped modules and settings, so changing either means changing its expected rows.
TEST(CliUsage, HelpDescribesEveryCommandAndSucceeds) {
    const RunResult overview = RunCli({"--help"});
    EXPECT_EQ(overview.Status, 0);
    // Only the presence of each name is checked, so the wording and layout of the help can change
    // freely.
    for (const char* command : {"recognize", "decode", "encode", "modules"})
        EXPECT_NE(overview.Out.find(command), std::string::npos) << command;

    const RunResult recognize = RunCli({"recognize", "--help"});
    EXPECT_EQ(recognize.Status, 0);
    for (const char* option : {"--module", "--threshold", "--filter", "--adaptive", "--block",
                               "--zoom", "--try-harder", "--json", "--jobs", "--workdir", "--raw"})
        EXPECT_NE(recognize.Out.find(option), std::string::npos) << option;

    const RunResult encode = RunCli({"encode", "--help"});
    EXPECT_EQ(encode.Status, 0);
    for (const char* option : {"--mode", "--size", "--module-size", "-o"})
        EXPECT_NE(encode.Out.find(option), std::string::npos) << option;
}

TEST(CliUsage, VersionIsTheProgramsOne) {
    const RunResult run = RunCli({"--version"});
    EXPECT_EQ(run.Status, 0);
    // Compared whole, newline included, so a new program version has to be entered here too.
    EXPECT_EQ(run.Out, "tavlin-cli 1.010\n");
}

TEST(CliUsage, BadUsageExitsWithTwoAndSaysWhy) {
    // A picture is supplied so that a bad option value is what gets reported, not the "no picture
    // file" error.
    const std::string sample = kSample.string();
    struct Case {
        // Arguments after the program name; an empty list is a run without any command.
        std::vector<std::string> Args;
        std::string Said; // part of the error message
    };
    // Values are tried both as a separate argument and attached with '=', and "12x" shows that a
    // number followed by other characters is refused. In the "needs a value" row the option comes
    // last, so nothing is left for it to take.
    const Case cases[] = {
        {{}, "no command"},
        {{"scan", sample}, "unknown command 'scan'"},
        {{"recognize"}, "no picture file"},
        {{"recognize", "--threshold", "25", sample}, "--threshold"},
        {{"recognize", "--threshold=-1", sample}, "--threshold"},
        {{"recognize", "--threshold", "12x", sample}, "--threshold"},
        {{"recognize", "--filter", "6", sample}, "--filter"},
        {{"recognize", "--adaptive", "yes", sample}, "--adaptive"},
        {{"recognize", "--zoom", "2", sample}, "--zoom"},
        {{"recognize", "--block", "0", sample}, "--block"},
        {{"recognize", "--jobs", "0", sample}, "--jobs"},
        {{"recognize", "--module", "nosuch", sample}, "no module named 'nosuch'"},
        {{"recognize", sample, "--threshold"}, "needs a value"},
        {{"recognize", "--bogus", sample}, "unknown option --bogus"},
        {{"decode", "--module", "orlath", sample}, "has no Decode"},
        {{"encode", "text"}, "no output file"},
        {{"encode", "-o", "x.png"}, "no text"},
        {{"encode", "-o", "x.png", "a", "b"}, "one argument"},
        {{"encode", "--mode", "ascii85", "-o", "x.png", "a"}, "--mode"},
        {{"encode", "--size", "big", "-o", "x.png", "a"}, "--size"},
        {{"encode", "--module-size", "0", "-o", "x.png", "a"}, "--module-size"},
        {{"encode", "-o", "x.gif", "a"}, ".png, .bmp or .svg"},
        {{"modules", "extra"}, "unexpected argument"},
    };
    for (const Case& c : cases) {
        // Labels a failure with the command that caused it; for the row without arguments the
        // label is empty.
        std::string joined;
        for (const std::string& a : c.Args)
            joined += a + " ";
        const RunResult run = RunCli(c.Args);
        EXPECT_EQ(run.Status, 2) << joined;
        EXPECT_NE(run.Err.find(c.Said), std::string::npos) << joined << "\n" << run.Err;
        // Errors must leave standard output empty, so that a caller reading results from it never
        // takes a message for one.
        EXPECT_TRUE(run.Out.empty()) << joined;
    }
}

TEST(CliUsage, ModulesListsTheTableWithVersionsAndTheActiveEntry) {
    const RunResult text = RunCli({"modules"});
    ASSERT_EQ(text.Status, 0) << text.Err;
    const std::vector<std::string> lines = text.OutLines();
    // Fatal on mismatch, because the loop below indexes expected by line number and a sixth line
    // would read past its five rows.
    ASSERT_EQ(lines.size(), 5u) << text.Out;
    const char* expected[][2] = {{"brisol_1.so", "1.000"},
                                 {"brisol_2.so", "1.000"},
                                 {"orlath.so", "2.000"},
                                 {"quendil.so", "1.010"},
                                 {"tessel.so", "1.000"}};
    // Rows are matched by position, so the order of the table is checked along with names and
    // versions.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NE(lines[i].find(expected[i][0]), std::string::npos) << lines[i];
        EXPECT_NE(lines[i].find(expected[i][1]), std::string::npos) << lines[i];
    }
    // The settings file shipped in data/ makes entry 4, tessel, active.
    EXPECT_EQ(lines[4].rfind("* 4", 0), 0u) << lines[4];
    EXPECT_NE(lines[0].find("Aztec"), std::string::npos);

    const RunResult json = RunCli({"modules", "--json"});
    ASSERT_EQ(json.Status, 0);
    const auto objects = JsonLines(json);
    ASSERT_EQ(objects.size(), 5u);
    // Both entries are dereferenced below, which is undefined for an empty optional, so the test
    // stops here if either is missing.
    ASSERT_TRUE(objects[3].has_value() && objects[4].has_value()) << json.Out;
    // JSON gives the module name without its suffix: "quendil" here, "quendil.so" in the text
    // list.
    EXPECT_EQ((*objects[3])["module"].String(), "quendil");
    EXPECT_EQ((*objects[3])["version"].String(), "1.010");
    // std::get throws when the field is not a boolean, so a string "false" would fail the test as
    // well.
    EXPECT_FALSE(std::get<bool>((*objects[3])["active"].Value));
    EXPECT_EQ((*objects[4])["module"].String(), "tessel");
    EXPECT_TRUE(std::get<bool>((*objects[4])["active"].Value));
    EXPECT_NE((*objects[2])["description"].String().find("Data Matrix"), std::string::npos);
}

TEST(CliUsage, WorkdirWithoutModulesIsAnError) {
    TempDir empty;
    // The dll folder exists but is empty, so the error comes from having no modules rather than
    // from a missing folder.
    fs::create_directories(empty.Path() / "dll");
    // The first list spells out its type because the element type is deduced from it; bare nested
    // braces give none.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"modules"},
                                                 {"recognize", kSample.string()},
                                                 {"encode", "-o", empty / "x.png", "a"}}) {
        std::vector<std::string> all = args;
        // The option goes right after the command name: recognize, picture becomes recognize,
        // --workdir, folder, picture. Every list therefore needs at least its command.
        all.insert(all.begin() + 1, {"--workdir", empty.Path().string()});
        const RunResult run = RunCli(all);
        EXPECT_EQ(run.Status, 2) << args[0];
        // The message must name the folder that was searched, so the user can see which working
        // folder was used.
        EXPECT_NE(run.Err.find(empty.Path().string() + "/dll"), std::string::npos) << run.Err;
    }
}
