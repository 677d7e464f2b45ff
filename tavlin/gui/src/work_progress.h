// SPDX-License-Identifier: Apache-2.0
// What the status bar shows while the window works: a busy bar, the seconds gone and a Cancel
// button, so that long work is seen to go on and can be ended.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QToolButton;

namespace tavlin {

class WorkProgress : public QWidget {
    Q_OBJECT
  public:
    explicit WorkProgress(QWidget* parent = nullptr);

    // The texts: the button's, and the label's with %1 for the seconds.
    void SetTexts(const QString& cancel, const QString& working);
    void Start();              // shown, at 0 seconds
    void Tick(double seconds); // the seconds gone
    void Stop();               // hidden
    QToolButton* CancelButton() const { return cancelButton; }

  signals:
    void CancelRequested();

  private:
    QString workingText;
    QProgressBar* busyBar = nullptr;
    QLabel* elapsed = nullptr;
    QToolButton* cancelButton = nullptr;
};

} // namespace tavlin
