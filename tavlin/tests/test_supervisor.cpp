// The supervisor: tasks run in forked workers, each reported once and in order, whatever a
// task does to its worker.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "tavlin/supervisor.h"

using namespace tavlin;

namespace {

// What each task does, by index: the letters are read by Behave.
//   f: send "frame<i>" and finish   a: abort   h: hang   2: send two frames, then finish
//   p: send a frame, then hang      s: finish without sending    k: kill itself with SIGKILL
void Behave(char what, std::size_t index, const FrameSender& send) {
    const std::string frame = "frame" + std::to_string(index);
    switch (what) {
    case 'f':
        send(frame);
        return;
    case 'a':
        std::abort();
    case 'h':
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
    default:
        return;
    }
}

struct Seen {
    std::size_t Index;
    TaskReport Report;
};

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
    const std::string plan = "fafh2pskff";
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

TEST(Supervisor, EveryWorkerCrashingOnEveryTaskStillEndsTheRun) {
    const std::vector<Seen> seen = RunPlan("aaaaaa", 2, 0);
    ASSERT_EQ(seen.size(), 6u);
    for (const Seen& s : seen)
        EXPECT_EQ(s.Report.End, TaskEnd::Crashed);
}
