// SPDX-License-Identifier: Apache-2.0
#include "help_window.h"

#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tavlin {

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("HelpBrowser"));
    browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    resize(720, 600);
    // A window of its own closes as such windows do: Esc, or Ctrl+W.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
}

void HelpWindow::ShowPage(const QUrl& page) {
    browser->setSource(page);
    setWindowTitle(browser->documentTitle());
    show();
    raise();
    activateWindow();
}

QUrl HelpWindow::Page() const {
    return browser->source();
}

QString HelpWindow::PageText() const {
    return browser->toPlainText();
}

} // namespace tavlin
