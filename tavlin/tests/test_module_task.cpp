// SPDX-License-Identifier: Apache-2.0
// Module calls as tasks of a worker process: the module's answers come back as it gave them,
// and whatever the module does to its worker (a fault, an exception, never returning) costs
// only that call, reported as such.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tavlin/isolated_module_call.h"
#include "tavlin/module_task.h"
#include "test_support.h"

using namespace tavlin;
using namespace std::string_literals;
using tavlin_test::AddModule;
using tavlin_test::TempDir;
using tavlin_test::TestModule;

namespace {

// A working folder whose dll/ holds the stand-in modules under their own names.
struct Folder {
    Folder() {
        for (const char* module : {"fake_reader", "faulty_module", "unruly_reader"})
            AddModule(dir.Path(), TestModule(module), std::string(module) + ".so");
    }
    TempDir dir;
    ModuleWorker worker{ModuleWorkerProgram(), dir.Str()};
};

// A white gray picture as the window prepares it (library heap, rows padded).
ModuleTask GrayTask(ModuleCall call, const std::string& module, int width, int height,
                    const std::string& lang = "en") {
    const LibraryImage gray(lisomat::Img24To8(Picture24::Blank(width, height).View()));
    return ImageTask(call, module, lang, gray.Get());
}

struct CallCase {
    const char* Name;
    ModuleTask Task;
    int Result;
    std::string Text;
    std::optional<std::string> Message;
};

} // namespace

TEST(ModuleTask, AWorkerGivesTheModulesAnswersAndContainsItsFaults) {
    const Folder folder;
    const CallCase cases[] = {
        {"read", GrayTask(ModuleCall::Recognize, "fake_reader.so", 20, 10), 0,
         "20x10 gray=1 roi=0,0,19,9 black=0", std::nullopt},
        {"not read, English message", GrayTask(ModuleCall::Decode, "fake_reader.so", 4, 4), 2, "",
         "Not found"},
        {"not read, Russian message", GrayTask(ModuleCall::Decode, "fake_reader.so", 4, 4, "ru"), 2,
         "", "\xcd\xe5 \xed\xe0\xe9\xe4\xe5\xed\xee"},
        {"null dereference", GrayTask(ModuleCall::Recognize, "faulty_module.so", 8, 8),
         contract::kEscapedError, "", std::nullopt},
        {"escaping exception", GrayTask(ModuleCall::Recognize, "faulty_module.so", 1, 8),
         contract::kEscapedError, "", std::nullopt},
        {"ErrorsInfo faults after a failure",
         GrayTask(ModuleCall::Decode, "faulty_module.so", 8, 8), contract::kEscapedError, "",
         std::nullopt},
        {"no such module", GrayTask(ModuleCall::Recognize, "absent.so", 8, 8),
         contract::kInternalError, "", std::nullopt},
    };
    for (const CallCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const AllSymbolsReport report = RunModuleTaskIsolated(folder.worker, c.Task, 0);
        EXPECT_EQ(report.Result, c.Result);
        EXPECT_EQ(report.ModuleMessage, c.Message);
        if (c.Result == contract::kSuccess) {
            ASSERT_EQ(report.Symbols.size(), 1u);
            EXPECT_EQ(report.Symbols[0].Text, c.Text);
            EXPECT_EQ(report.Symbols[0].Corners,
                      (std::array<int, 8>{10, 10, 50, 10, 50, 50, 10, 50}));
            EXPECT_EQ(report.Symbols[0].Info.Size, 0); // Recognize gives no facts
        } else {
            EXPECT_TRUE(report.Symbols.empty());
        }
    }
}

TEST(ModuleTask, TheTimeLimitAndACancelEndAModuleThatNeverReturns) {
    const Folder folder;
    const ModuleTask hang = GrayTask(ModuleCall::Recognize, "unruly_reader.so", 17, 8);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunModuleTaskIsolated(folder.worker, hang, 300).Result, kTimedOutResult);

    CancelSignal cancel;
    std::thread user([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel.Cancel();
    });
    EXPECT_EQ(RunModuleTaskIsolated(folder.worker, hang, 0, &cancel).Result, kCancelledResult);
    user.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // A run cancelled before it starts starts no worker and reports the same.
    EXPECT_EQ(RunModuleTaskIsolated(folder.worker, hang, 0, &cancel).Result, kCancelledResult);
}

TEST(ModuleTask, TasksAndReportsKeepEveryByteThroughTheirSerialisation) {
    ModuleTask task = GrayTask(ModuleCall::RecognizeEx, "reader.so", 5, 3, "ru");
    task.Pixels[1] = 0;
    const std::optional<ModuleTask> back = DeserializeModuleTask(SerializeModuleTask(task));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Call, ModuleCall::RecognizeEx);
    EXPECT_EQ(back->Module, "reader.so");
    EXPECT_EQ(back->Lang, "ru");
    EXPECT_EQ(back->Stride, 8); // rows padded to four bytes
    EXPECT_EQ(back->Pixels, task.Pixels);

    AllSymbolsReport report;
    report.Result = 0;
    report.ModuleMessage = "";
    FoundSymbol symbol;
    symbol.Text = "fir\0st"s;
    symbol.Corners[7] = -3;
    symbol.Info.Size = sizeof(SYMBOL_INFO);
    symbol.Info.Eci[0] = 26;
    report.Symbols = {symbol, FoundSymbol{}};
    const std::string bytes = SerializeSymbolsReport(report);
    const std::optional<AllSymbolsReport> answer = DeserializeSymbolsReport(bytes);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->ModuleMessage, std::optional<std::string>(""));
    ASSERT_EQ(answer->Symbols.size(), 2u);
    EXPECT_EQ(answer->Symbols[0].Text, "fir\0st"s);
    EXPECT_EQ(answer->Symbols[0].Corners[7], -3);
    EXPECT_EQ(answer->Symbols[0].Info.Eci[0], 26);

    // Bytes cut short, or with something after the record, make no report or task.
    EXPECT_FALSE(DeserializeSymbolsReport(bytes.substr(0, bytes.size() - 1)));
    EXPECT_FALSE(DeserializeSymbolsReport(bytes + "x"));
    EXPECT_FALSE(DeserializeModuleTask(SerializeModuleTask(task).substr(0, 40)));
    EXPECT_FALSE(DeserializeModuleTask(""));
}
