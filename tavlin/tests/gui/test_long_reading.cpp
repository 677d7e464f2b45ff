// SPDX-License-Identifier: Apache-2.0
// A reading that takes long, or never ends, leaves the window live: its events are handled
// meanwhile, it shows that it works, and Cancel, Esc or the time limit end the reading.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QToolButton>
#include <chrono>
#include <functional>

#include "gui/gui_support.h"
#include "tavlin/bitmap_file.h"
#include "work_progress.h"

using namespace tavlin;
using namespace tavlin_test;

namespace {

// unruly_reader never returns from a picture 17 pixels wide.
constexpr int kHangingWidth = 17;

class LongReading : public ::testing::Test {
  protected:
    void SetUp() override {
        Picture24 picture = Picture24::Blank(kHangingWidth, 40);
        path = (pictures.Path() / "hangs.bmp").string();
        ASSERT_TRUE(SaveBitmapFile(path, picture));
        form.show();
        ASSERT_TRUE(form.OpenPicture(QString::fromStdString(path)));
    }

    // Presses Recognize with a timer of 100 ms running; once it has fired `after` times, what
    // the window shows is noted and then `act` runs (if any). Returns the seconds the press
    // took and how often the timer fired.
    std::pair<double, int> RecognizeWhile(int after, const std::function<void()>& act) {
        int ticks = 0;
        QTimer timer;
        timer.setInterval(100);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (++ticks != after)
                return;
            seenWorking = form.Working() && form.Progress()->isVisible();
            seenElapsed = Child<QLabel>(form.Progress(), "ElapsedTime")->text();
            seenDisabled = !Child<QToolButton>(&form, "SpeedButton2")->isEnabled();
            if (act)
                act();
        });
        timer.start();
        const auto start = std::chrono::steady_clock::now();
        Child<QToolButton>(&form, "SpeedButton1")->click();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        return {took.count(), ticks};
    }

    QApplication& app = EnsureApp(); // before any widget
    WorkFolder work{{{"unruly.so", TestModule("unruly_reader")}}, Config(0)};
    TForm1 form{work.Str()};
    TempDir pictures;
    std::string path;
    bool seenWorking = false;
    bool seenDisabled = false;
    QString seenElapsed;
};

} // namespace

TEST_F(LongReading, CancelEndsAReadingThatNeverReturnsWhileTheWindowGoesOn) {
    const auto [seconds, ticks] =
        RecognizeWhile(5, [this] { form.Progress()->CancelButton()->click(); });
    EXPECT_GE(ticks, 5); // the window's timers fired while the module ran
    EXPECT_LT(seconds, 10.0);
    EXPECT_TRUE(seenWorking);
    EXPECT_TRUE(seenDisabled);
    EXPECT_TRUE(seenElapsed.startsWith(QStringLiteral("Working: 0.")));
    EXPECT_FALSE(form.Working());
    EXPECT_FALSE(form.Progress()->isVisible());
    EXPECT_TRUE(Child<QToolButton>(&form, "SpeedButton2")->isEnabled());
    EXPECT_EQ(form.StatusText(), QStringLiteral("The reading was cancelled"));

    // Esc does the same, and the window reads again afterwards.
    const auto [again, ticksAgain] =
        RecognizeWhile(3, [this] { emit Child<QShortcut>(&form, "CancelShortcut")->activated(); });
    EXPECT_GE(ticksAgain, 3);
    EXPECT_LT(again, 10.0);
    EXPECT_EQ(form.StatusText(), QStringLiteral("The reading was cancelled"));
}

TEST_F(LongReading, TheTimeLimitEndsAReadingWithAStatusOfItsOwn) {
    form.SetReadingTimeLimit(1000);
    const auto [seconds, ticks] = RecognizeWhile(6, {});
    EXPECT_GE(ticks, 6);
    EXPECT_GE(seconds, 1.0);
    EXPECT_LT(seconds, 10.0);
    EXPECT_TRUE(seenWorking);
    EXPECT_EQ(form.StatusText(),
              QStringLiteral("The module did not finish within the time limit of 1 s (unruly.so)"));
    EXPECT_TRUE(Child<QPlainTextEdit>(&form, "Memo1")->toPlainText().isEmpty());

    // In Russian, from its own language file.
    form.CurrentSettings().Lang = "ru";
    form.ReadKeyFile(work.Str() + "/data/text.ru");
    RecognizeWhile(1, {});
    EXPECT_TRUE(form.StatusText().startsWith(
        QString::fromUtf8("Модуль не закончил работу за отведённое время, 1 с")));
}
