// SPDX-License-Identifier: Apache-2.0
#include "work_progress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

namespace tavlin {

// Lays out a hidden row of elapsed time, moving bar and cancel button. SetTexts has to come before
// Start, which fills the label from the stored text at once, and a click on the button is only
// passed on as CancelRequested: ending the work and calling Stop is left to the owner.
WorkProgress::WorkProgress(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("WorkProgress"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    busyBar = new QProgressBar(this);
    busyBar->setObjectName(QStringLiteral("BusyBar"));
    busyBar->setRange(0, 0); // how long a reading takes is not known: a moving bar
    busyBar->setTextVisible(false);
    busyBar->setFixedSize(96, 12);
    elapsed = new QLabel(this);
    elapsed->setObjectName(QStringLiteral("ElapsedTime"));
    cancelButton = new QToolButton(this);
    cancelButton->setObjectName(QStringLiteral("CancelButton"));
    cancelButton->setAutoRaise(false);
    connect(cancelButton, &QToolButton::clicked, this, &WorkProgress::CancelRequested);
    layout->addWidget(elapsed);
    layout->addWidget(busyBar);
    layout->addWidget(cancelButton);
    hide();
}

void WorkProgress::SetTexts(const QString& cancel, const QString& working) {
    cancelButton->setText(cancel);
    workingText = working;
}

void WorkProgress::Start() {
    // Resetting the label before the row appears keeps the last run's time from showing again.
    Tick(0);
    show();
}

void WorkProgress::Tick(double seconds) {
    elapsed->setText(workingText.arg(QString::number(seconds, 'f', 1)));
}

void WorkProgress::Stop() {
    hide();
}

} // namespace tavlin
