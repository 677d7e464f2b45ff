// SPDX-License-Identifier: Apache-2.0
// The supervisor: tasks run in forked workers, each reported once and in order, whatever a
// task does to its worker.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tavlin/supervisor.h"

using namespace tavlin;

namespace {

// What each task does, by index: the letters are read by Behave.
//   f: send "frame<i>" and finish   a: abort   h: hang   2: send two frames, then finish
//   p: send a frame, then hang      s: finish without sending    k: kill itself with SIGKILL
void Behave(char what, std::size_t index, const FrameSender& send) {
    // The index in the frame lets a test notice a frame that was credited to the wrong task.
    const std::string frame = "frame" + std::to_string(index);
    switch (what) {
    case 'f':
        send(frame);
        return;
    case 'a':
        std::abort();
    case 'h':
        // pause() returns once a signal handler has run, so the loop is what makes the hang
        // endless.
        for (;;)
            pause();
    case '2':
        send(frame + "a");
        send(frame + "b");
        return;
    case 'p':
        send(frame);
        for (;;)
            pause();
    case 'k':
        raise(SIGKILL);
        return;
    // The letter s ends up here: the task returns normally without having sent anything.
    default:
        return;
    }
}

struct Seen {
    std::size_t Index;
    TaskReport Report;
};

// Runs one task per letter of the plan and collects the reports in the order they are delivered. A
// plan with h or p needs a timeoutMs above 0, since 0 sets no time limit and those tasks never
// return.
std::vector<Seen> RunPlan(const std::string& plan, int jobs, int timeoutMs) {
    std::vector<Seen> seen;
    Supervise(
        plan.size(), {jobs, timeoutMs},
        [&](std::size_t index, const FrameSender& send) { Behave(plan[index], index, send); },
        [&](std::size_t index, TaskReport report) {
            seen.push_back({index, std::move(report)});
        });
    return seen;
}

} // namespace

TEST(Supervisor, EveryTaskIsReportedOnceInOrderWhateverItDoesToItsWorker) {
    // Tasks 1 and 7 kill their worker and tasks 3 and 5 hang, each with later tasks behind it, so
    // the run has to carry on after every kind of bad end.
    const std::string plan = "fafh2pskff";
    // With two or three jobs, task 4 can finish while task 3 is still waiting out its 300 ms, yet
    // its report must come second.
    for (const int jobs : {1, 2, 3}) {
        const std::vector<Seen> seen = RunPlan(plan, jobs, 300);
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
            // An abort and a SIGKILL are reported alike, and neither task sent a frame before it
            // died.
            case 'a':
            case 'k':
                EXPECT_EQ(report.End, TaskEnd::Crashed);
                EXPECT_TRUE(report.Frames.empty());
                break;
            case 'h':
                EXPECT_EQ(report.End, TaskEnd::TimedOut);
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
                EXPECT_EQ(report.End, TaskEnd::Finished);
                EXPECT_TRUE(report.Frames.empty());
                break;
            }
        }
    }
}

TEST(Supervisor, NoTasksStartsNoWorkerAndMoreJobsThanTasksIsFine) {
    EXPECT_TRUE(RunPlan("", 4, 0).empty());
    const std::vector<Seen> seen = RunPlan("f", 8, 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Report.End, TaskEnd::Finished);
}

// Each abort ends the process it runs in, so six tasks use up six workers although only two run at
// a time; dead workers must be replaced until the plan is done.
TEST(Supervisor, EveryWorkerCrashingOnEveryTaskStillEndsTheRun) {
    const std::vector<Seen> seen = RunPlan("aaaaaa", 2, 0);
    ASSERT_EQ(seen.size(), 6u);
    for (const Seen& s : seen)
        EXPECT_EQ(s.Report.End, TaskEnd::Crashed);
}

TEST(Supervisor, WhatATaskPrintsStaysOutOfTheProgramsOutput) {
    // The capture redirects the file descriptor itself, which forked workers inherit, so their
    // printing would show up here too.
    testing::internal::CaptureStdout();
    std::vector<TaskReport> reports;
    Supervise(
        2, {2, 0},
        [](std::size_t index, const FrameSender& send) {
            std::printf("a module's own printing\n");
            // Without the flush the text could stay in the worker's buffer and be lost, and the
            // test would pass without having tested anything.
            std::fflush(stdout);
            send("frame" + std::to_string(index));
        },
        [&](std::size_t, TaskReport report) { reports.push_back(std::move(report)); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(reports.size(), 2u);
    // The frame still arrives, so keeping printed text out does not cut off what the task sends.
    EXPECT_EQ(reports[1].Frames, std::vector<std::string>{"frame1"});
}

// A program killed outright (no handler runs) must not leave its workers reading on without a
// time limit. The test process adopts the orphans so that it can see how they ended.
TEST(Supervisor, WorkersEndWhenTheProgramIsKilled) {
    // Orphaned workers are then handed to this process instead of init, which is what allows
    // waitpid on them below.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int pidPipe[2];
    ASSERT_EQ(pipe(pidPipe), 0);
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        close(pidPipe[0]);
        Supervise(
            2, {2, 0},
            [&](std::size_t, const FrameSender&) {
                const pid_t self = getpid();
                // A write this small to a pipe is atomic, so the ids of the two workers cannot
                // mix.
                if (write(pidPipe[1], &self, sizeof self) != sizeof self)
                    _exit(1);
                for (;;)
                    pause();
            },
            [](std::size_t, TaskReport) {});
        _exit(0);
    }
    // With this copy of the write end open, the read loop would never see the end of the pipe if
    // the workers died before reporting.
    close(pidPipe[1]);
    std::vector<pid_t> workers;
    pid_t worker = 0;
    // Having both ids means both workers are inside their tasks before the program is killed.
    while (workers.size() < 2 && read(pidPipe[0], &worker, sizeof worker) == sizeof worker)
        workers.push_back(worker);
    close(pidPipe[0]);
    kill(program, SIGKILL);
    // Once the program has been reaped, its workers have already passed to this process; waiting
    // for them earlier could fail because they were not yet its children.
    waitpid(program, nullptr, 0);
    ASSERT_EQ(workers.size(), 2u);
    for (const pid_t w : workers) {
        int status = 0;
        pid_t ended = 0;
        // Allows each worker about 10 seconds, 200 tries of 50 ms. waitpid gives 0 while the
        // worker runs; its id or -1 ends the loop, and -1 then fails the check below.
        for (int tries = 0; tries < 200 && ended == 0; ++tries) {
            ended = waitpid(w, &status, WNOHANG);
            if (ended == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (ended == 0) { // still reading: clean up before failing
            kill(w, SIGKILL);
            waitpid(w, nullptr, 0);
        }
        EXPECT_EQ(ended, w) << "worker " << w << " outlived the program";
        // The cleanup above does not store a status, so a worker killed there leaves it at 0 and
        // fails this check as well.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    // The setting belongs to the whole process, so it is switched off again for the tests that
    // follow.
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}
