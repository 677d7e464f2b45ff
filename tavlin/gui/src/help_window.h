// SPDX-License-Identifier: Apache-2.0
// HelpWindow: the help pages shown in a window of the program itself, for desktops where no
// browser is registered to open them.
#pragma once

#include <QUrl>
#include <QWidget>

class QTextBrowser;

namespace tavlin {

class HelpWindow : public QWidget {
    Q_OBJECT
  public:
    explicit HelpWindow(QWidget* parent);

    // Shows the page (a local HTML file); its links to other local pages open here too, links
    // to the web in the desktop's browser.
    void ShowPage(const QUrl& page);
    QUrl Page() const;
    QString PageText() const;

  private:
    QTextBrowser* browser = nullptr;
};

} // namespace tavlin
