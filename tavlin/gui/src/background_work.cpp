// SPDX-License-Identifier: Apache-2.0
#include "background_work.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>

namespace tavlin {
namespace {

// How often the window looks whether the work has ended: often enough that the end seems
// immediate and the elapsed time runs smoothly, seldom enough to cost nothing.
constexpr int kTickMs = 100;

} // namespace

BackgroundWork::~BackgroundWork() {
    if (cancel_)
        cancel_->Cancel();
    JoinPrevious();
}

void BackgroundWork::Cancel() {
    if (cancel_)
        cancel_->Cancel();
}

// Work that was cancelled may still be running (a picture's preparation cannot be stopped
// midway): it ends before other work starts, so that two never run at once.
void BackgroundWork::JoinPrevious() {
    if (thread_.joinable())
        thread_.join();
}

bool BackgroundWork::Run(std::function<void(const CancelSignal&)> work,
                         const std::function<void(double)>& tick) {
    JoinPrevious();
    cancel_ = std::make_shared<CancelSignal>();
    const auto finished = std::make_shared<std::atomic<bool>>(false);
    // The thread owns its share of the signal and of the flag: it may outlive this call.
    thread_ = std::thread([work = std::move(work), cancel = cancel_, finished] {
        work(*cancel);
        *finished = true;
    });
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    // The window's thread looks at the flag on a timer rather than being called from the work's
    // thread: nothing of the window is ever touched from there.
    QTimer poll;
    poll.setInterval(kTickMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (*finished || cancel_->Cancelled())
            return loop.quit();
        if (tick)
            tick(static_cast<double>(clock.elapsed()) / 1000.0);
    });
    poll.start();
    loop_ = &loop;
    if (!*finished && !cancel_->Cancelled())
        loop.exec();
    loop_ = nullptr;
    if (*finished)
        thread_.join();
    else
        cancel_->Cancel(); // the application may be quitting: its worker goes too
    // Work that ended after a cancel ended because of it: what it gives is dropped alike.
    return *finished && !cancel_->Cancelled();
}

} // namespace tavlin
