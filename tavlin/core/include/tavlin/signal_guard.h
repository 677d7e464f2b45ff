// SPDX-License-Identifier: Apache-2.0
// Work run in the program's own process, with what a separate worker process would give:
// should the work die of a fatal signal (a module's crash or abort) or overrun a time limit,
// the process still ends with the report it would have printed for a lost worker.
//
// A worker process costs its start, loading the modules again and the page faults of
// everything it touches (a third of the CPU of reading one small picture or more). A run with a
// single file has no other file to go on with, so it can read in its own process and only needs its
// last words ready.
#pragma once

#include <signal.h>

#include <chrono>
#include <string>

namespace tavlin {

// What the process writes to standard output and error, and the status it exits with, when
// the guarded work is lost. Made beforehand: after a fatal signal nothing is safe but writing
// bytes and ending.
struct LastWords {
    std::string Out;
    std::string Err;
    int Status = 1;
};

// While it lives, fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS) and a call
// of exit() end the process with the crash words, and the time limit's expiry with the
// time-out words. Handlers
// run on a stack of their own, so that a stack overflow is caught too. One guard at a time;
// the previous handlers come back when it ends.
class SignalGuard {
  public:
    // timeoutMs: wall-clock limit from now and from each RestartClock; totalTimeoutMs: limit
    // of all the work from now, however often the clock restarts; 0 for none.
    explicit SignalGuard(int timeoutMs, int totalTimeoutMs = 0);
    ~SignalGuard();
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;

    // The words for the work from now on (set at least once before the work starts).
    void SetLastWords(const LastWords& crashed, const LastWords& timedOut);
    // The time limit counts again from now (after each piece of work reported), within what
    // is left of the total.
    void RestartClock();
    // The milliseconds a piece of work started now may take (0: no limit): the time limit, or
    // less when the total ends first.
    int PieceLimitMs() const;

  private:
    int timeoutMs_;
    int totalTimeoutMs_;
    std::chrono::steady_clock::time_point start_;
    stack_t ownStack_{};
    stack_t previousStack_{};
    struct sigaction previous_[7]{};
};

} // namespace tavlin
