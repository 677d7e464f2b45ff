// SPDX-License-Identifier: Apache-2.0
// The isolation runner: tasks run in spawned worker processes, each reported once and in
// order, whatever a task does to its worker.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tavlin/isolation_runner.h"
#include "test_support.h"

using namespace tavlin;

namespace {

// The test worker program (programs/runner_test_worker.cpp) reads the letters of a plan.
WorkerStarter TestWorkers() {
    // RUNNER_TEST_WORKER is the path of the worker program, defined outside this source.
    return SpawnedWorkers(RUNNER_TEST_WORKER, {"test"});
}

// One call of the report callback, kept so that tests can check the order of the calls as well as
// their content.
struct Seen {
    std::size_t Index;
    TaskReport Report;
};

// Turns each letter of the plan into one request, its position serving as the task's index: "fa"
// with the suffix ":x" becomes "f0:x" and "a1:x". Returns the reports in the order they arrived.
std::vector<Seen> RunPlan(const std::string& plan, int jobs, int timeoutMs,
                          const std::string& suffix = "") {
    std::vector<std::string> requests;
    for (std::size_t i = 0; i < plan.size(); ++i)
        requests.push_back(plan[i] + std::to_string(i) + suffix);
    std::vector<Seen> seen;
    RunTasks(requests, {jobs, timeoutMs}, TestWorkers(), [&](std::size_t index, TaskReport report) {
        seen.push_back({index, std::move(report)});
    });
    return seen;
}

} // namespace

TEST(IsolationRunner, EveryTaskIsReportedOnceInOrderWhateverItDoesToItsWorker) {
    // Tasks that finish stand after ones that crash or hang, so the run has to go on once a worker
    // is lost.
    const std::string plan = "fafh2pskffnm";
    for (const int jobs : {1, 2, 3}) {
        const std::vector<Seen> seen = RunPlan(plan, jobs, 300);
        // Stops here on a wrong count, because the loop below indexes seen by the plan's
        // positions.
        ASSERT_EQ(seen.size(), plan.size()) << "jobs " << jobs;
        for (std::size_t i = 0; i < plan.size(); ++i) {
            SCOPED_TRACE("task " + std::to_string(i) + " jobs " + std::to_string(jobs));
            const TaskReport& report = seen[i].Report;
            EXPECT_EQ(seen[i].Index, i);
            const std::string frame = "frame" + std::to_string(i);
            switch (plan[i]) {
            case 'f':
                EXPECT_EQ(report.End, TaskEnd::Finished);
                EXPECT_EQ(report.Frames, std::vector<std::string>{frame});
                break;
            case 'a':
            case 'k':
                EXPECT_EQ(report.End, TaskEnd::Crashed);
                EXPECT_TRUE(report.Frames.empty());
                break;
            case 'h':
                EXPECT_EQ(report.End, TaskEnd::TimedOut);
                // The hanging task sends nothing, so the time since its last piece covers at least
                // the whole 300 ms limit.
                EXPECT_GE(report.LastPieceMs, 300.0);
                break;
            case '2':
                EXPECT_EQ(report.End, TaskEnd::Finished);
                EXPECT_EQ(report.Frames, (std::vector<std::string>{frame + "a", frame + "b"}));
                break;
            case 'p': // what was sent before the hang is kept
                EXPECT_EQ(report.End, TaskEnd::TimedOut);
                EXPECT_EQ(report.Frames, std::vector<std::string>{frame});
                break;
            case 's':
                // No frames here either, as with a crash; only End tells the two apart.
                EXPECT_EQ(report.End, TaskEnd::Finished);
                EXPECT_TRUE(report.Frames.empty());
                break;
            case 'n': // the note says what the lost task was on
                EXPECT_EQ(report.End, TaskEnd::TimedOut);
                EXPECT_EQ(report.Note, "note" + std::to_string(i));
                break;
            case 'm': // a frame after the note: the note was done with
                EXPECT_EQ(report.End, TaskEnd::Crashed);
                EXPECT_EQ(report.Frames, std::vector<std::string>{frame});
                EXPECT_EQ(report.Note, "");
                break;
            }
        }
    }
}

TEST(IsolationRunner, NoTasksStartsNoWorkerAndMoreJobsThanTasksIsFine) {
    EXPECT_TRUE(RunPlan("", 4, 0).empty());
    // A time limit of 0 means none, here and in the tests below.
    const std::vector<Seen> seen = RunPlan("f", 8, 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Report.End, TaskEnd::Finished);
}

TEST(IsolationRunner, EveryWorkerCrashingOnEveryTaskStillEndsTheRun) {
    // Each abort takes a worker process with it, so two jobs have to get through six deaths.
    const std::vector<Seen> seen = RunPlan("aaaaaa", 2, 0);
    ASSERT_EQ(seen.size(), 6u);
    for (const Seen& s : seen)
        EXPECT_EQ(s.Report.End, TaskEnd::Crashed);
}

TEST(IsolationRunner, AWorkerProgramThatCannotStartReportsEveryTaskCrashed) {
    std::vector<TaskReport> reports;
    const std::vector<std::string> requests{"f0", "f1"};
    // With no time limit set, a start that failed unnoticed would leave this call waiting for
    // good.
    RunTasks(requests, {2, 0}, SpawnedWorkers("/nonexistent/worker", {}),
             [&](std::size_t, TaskReport report) { reports.push_back(std::move(report)); });
    ASSERT_EQ(reports.size(), 2u);
    for (const TaskReport& report : reports)
        EXPECT_EQ(report.End, TaskEnd::Crashed);
}

TEST(IsolationRunner, WhatATaskPrintsStaysOutOfTheProgramsOutput) {
    // The capture redirects descriptor 1 itself, which a spawned process would inherit, so a
    // worker's printing would show up here if it were let through.
    testing::internal::CaptureStdout();
    const std::vector<Seen> seen = RunPlan("oo", 2, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(seen.size(), 2u);
    // The frame still arrives, as it travels over the worker's socket and not over standard
    // output.
    EXPECT_EQ(seen[1].Report.Frames, std::vector<std::string>{"frame1"});
}

TEST(IsolationRunner, ACancelEndsTheRunningTasksAtOnce) {
    CancelSignal cancel;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel.Cancel();
    });
    std::vector<TaskReport> reports;
    // With a single job, f0 finishes, h1 is hanging when the cancel comes after 200 ms, and h2 is
    // still waiting its turn; both of the latter are reported as cancelled.
    const std::vector<std::string> requests{"f0", "h1", "h2"};
    const auto start = std::chrono::steady_clock::now();
    RunTasks(
        requests, {1, 0}, TestWorkers(),
        [&](std::size_t, TaskReport report) { reports.push_back(std::move(report)); }, &cancel);
    // Joined before any ASSERT can return, since destroying a thread that is still joinable ends
    // the process.
    canceller.join();
    // Nothing else would end h1, so the generous bound only has to tell a working cancel from a
    // hang.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].End, TaskEnd::Finished);
    EXPECT_EQ(reports[1].End, TaskEnd::Cancelled);
    EXPECT_EQ(reports[2].End, TaskEnd::Cancelled);
}

// A program killed outright (no handler runs) must not leave its workers reading on without a
// time limit. The test process adopts the orphans so that it can see how they ended.
TEST(IsolationRunner, WorkersEndWhenTheProgramIsKilled) {
    // Set before the fork, so that workers orphaned by the kill become children of this process
    // and waitpid can be used on them.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const tavlin_test::TempDir dir;
    const std::string pids = dir.Str() + "/pids";
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        // The requests read "w0:<path>" and "w1:<path>": each worker appends its process id to the
        // file and hangs, which keeps the forked program inside RunPlan until it is killed.
        RunPlan("ww", 2, 0, ":" + pids);
        // Leaves without running the test framework's exit code a second time in the forked copy.
        _exit(0);
    }
    std::vector<pid_t> workers;
    // Waits up to 200 * 50 ms = 10 s for both ids, reading the file afresh each time.
    for (int tries = 0; tries < 200 && workers.size() < 2; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        workers.clear();
        std::ifstream in(pids);
        for (pid_t worker = 0; in >> worker;)
            workers.push_back(worker);
    }
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
    // Checked only after the kill, so that a failure here does not leave the forked program
    // running.
    ASSERT_EQ(workers.size(), 2u);
    for (const pid_t w : workers) {
        int status = 0;
        pid_t ended = 0;
        for (int tries = 0; tries < 200 && ended == 0; ++tries) {
            // Gives 0 while the worker still runs, its process id once it has ended.
            ended = waitpid(w, &status, WNOHANG);
            if (ended == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (ended == 0) { // still reading: clean up before failing
            kill(w, SIGKILL);
            waitpid(w, nullptr, 0);
        }
        EXPECT_EQ(ended, w) << "worker " << w << " outlived the program";
        // For a worker that outlived the program, status is still 0, so this fails as well.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    // The setting belongs to the whole process and would otherwise carry over into later tests.
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}
