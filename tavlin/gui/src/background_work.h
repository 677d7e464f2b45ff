// SPDX-License-Identifier: Apache-2.0
// Long work of the window (loading a picture, a reading) on a thread of its own, waited for in
// a local event loop: the window repaints, its timers fire and the user can cancel meanwhile.
// The work runs off the window's thread on purpose, where a module call once blocked the
// window until it returned: a module that never returned froze it for good.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "tavlin/isolation_runner.h"

class QEventLoop;

namespace tavlin {

class BackgroundWork {
  public:
    BackgroundWork() = default;
    ~BackgroundWork(); // cancels what still runs and waits for its thread
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Runs work on a new thread and handles the window's events until it returns or Cancel is
    // called; every tick of about a tenth of a second reports the seconds gone. Nothing when
    // cancelled: the work is told through its signal (the isolation runner then kills its
    // worker at once) and is no longer waited for; what it returns is dropped. The work must
    // own what it uses: it may outlive the call.
    template <class Result>
    std::optional<Result> Compute(std::function<Result(const CancelSignal& cancel)> work,
                                  const std::function<void(double seconds)>& tick) {
        auto result = std::make_shared<std::optional<Result>>();
        const bool done = Run([work = std::move(work),
                               result](const CancelSignal& cancel) { *result = work(cancel); },
                              tick);
        return done ? std::move(*result) : std::nullopt;
    }

    void Cancel();
    bool Busy() const { return loop_ != nullptr; }

  private:
    bool Run(std::function<void(const CancelSignal&)> work,
             const std::function<void(double)>& tick);
    void JoinPrevious();

    std::thread thread_;
    std::shared_ptr<CancelSignal> cancel_;
    QEventLoop* loop_ = nullptr; // while Run waits
};

} // namespace tavlin
