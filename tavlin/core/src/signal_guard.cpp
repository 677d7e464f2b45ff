// SPDX-License-Identifier: Apache-2.0
#include "tavlin/signal_guard.h"

#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <stdexcept>

namespace tavlin {
namespace {

// Ends the process with prepared texts and a prepared exit status when guarded work crashes, calls
// exit() or runs out of time. A SignalGuard installs one handler for the fatal signals and
// SIGALRM; the handler picks between the two sets of words given to SetLastWords, writes them and
// leaves. RestartClock arms the timer afresh with what PieceLimitMs allows. The words and the
// guarding flag are process-wide, so one guard can be active at a time.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS};
// Room for the handler and whatever a sanitizer's runtime puts on the stack around it.
constexpr std::size_t kOwnStackBytes = 256 * 1024;

// Read by the handler only; changed with the time limit's signal blocked.
LastWords crashedWords;
LastWords timedOutWords;
bool guarding = false;

// Uses write(2) alone, which a signal handler may call, unlike stdio. A short write goes on with
// the rest; an error other than EINTR drops it.
void WriteAll(int fd, const std::string& bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

extern "C" void EndWithLastWords(int signal) {
    const LastWords& words = signal == SIGALRM ? timedOutWords : crashedWords;
    WriteAll(STDOUT_FILENO, words.Out);
    WriteAll(STDERR_FILENO, words.Err);
    // _exit skips atexit handlers and stdio flushing, which are not fit to run inside a signal
    // handler.
    _exit(words.Status);
}

// A module that calls exit() ends the work as surely as a crash does.
extern "C" void EndIfGuarding() {
    if (guarding)
        EndWithLastWords(0);
}

// Fires once, as it_interval stays zero: 2500 becomes 2 s and 500000 us, and 0 disarms the timer.
void SetTimer(int milliseconds) {
    itimerval timer{};
    timer.it_value.tv_sec = milliseconds / 1000;
    timer.it_value.tv_usec = static_cast<suseconds_t>(milliseconds % 1000) * 1000;
    setitimer(ITIMER_REAL, &timer, nullptr);
}

// The time limit's signal held back while the words change, so that its handler never finds
// them half written.
class TimerSignalHeld {
  public:
    TimerSignalHeld() {
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        sigprocmask(SIG_BLOCK, &alarm, &previous_);
    }
    ~TimerSignalHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    TimerSignalHeld(const TimerSignalHeld&) = delete;
    TimerSignalHeld& operator=(const TimerSignalHeld&) = delete;

  private:
    sigset_t previous_{};
};

} // namespace

SignalGuard::SignalGuard(int timeoutMs, int totalTimeoutMs)
    : timeoutMs_(std::max(0, timeoutMs)), totalTimeoutMs_(std::max(0, totalTimeoutMs)),
      start_(std::chrono::steady_clock::now()) {
    if (guarding)
        throw std::logic_error("a signal guard is active already");
    guarding = true;
    // atexit cannot be undone, so the hook is registered once per process and guarding switches it
    // on and off.
    static const bool exitWatched = std::atexit(EndIfGuarding) == 0;
    (void)exitWatched;
    ownStack_.ss_sp = new char[kOwnStackBytes];
    ownStack_.ss_size = kOwnStackBytes;
    ownStack_.ss_flags = 0;
    sigaltstack(&ownStack_, &previousStack_);
    struct sigaction action {};
    action.sa_handler = EndWithLastWords;
    // A stack overflow leaves no room for a handler on the normal stack, so it runs on ownStack_.
    action.sa_flags = SA_ONSTACK;
    // Other maskable signals wait while the handler runs, so the alarm cannot cut into a crash's
    // last words.
    sigfillset(&action.sa_mask);
    static_assert(std::size(kFatalSignals) + 1 == sizeof previous_ / sizeof previous_[0]);
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
        sigaction(kFatalSignals[i], &action, &previous_[i]);
    sigaction(SIGALRM, &action, &previous_[std::size(kFatalSignals)]);
    RestartClock();
}

SignalGuard::~SignalGuard() {
    // The timer goes first: an alarm arriving once the old SIGALRM action is back could end the
    // process.
    SetTimer(0);
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
        sigaction(kFatalSignals[i], &previous_[i], nullptr);
    sigaction(SIGALRM, &previous_[std::size(kFatalSignals)], nullptr);
    sigaltstack(&previousStack_, nullptr);
    delete[] static_cast<char*>(ownStack_.ss_sp);
    {
        const TimerSignalHeld held;
        crashedWords = {};
        timedOutWords = {};
    }
    guarding = false;
}

void SignalGuard::SetLastWords(const LastWords& crashed, const LastWords& timedOut) {
    const TimerSignalHeld held;
    crashedWords = crashed;
    timedOutWords = timedOut;
}

// With 5000 ms a piece, 12000 in total and 9000 spent, the 3000 left wins over 5000. A result of 0
// means no limit at all.
int SignalGuard::PieceLimitMs() const {
    if (totalTimeoutMs_ == 0)
        return timeoutMs_;
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start_)
                           .count();
    // At least a millisecond: a timer of 0 would never fire.
    const int left = static_cast<int>(std::max<long long>(1, totalTimeoutMs_ - spent));
    return timeoutMs_ > 0 ? std::min(timeoutMs_, left) : left;
}

void SignalGuard::RestartClock() {
    if (const int limit = PieceLimitMs(); limit > 0)
        SetTimer(limit);
}

} // namespace tavlin
