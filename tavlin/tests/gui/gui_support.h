// SPDX-License-Identifier: Apache-2.0
// Helpers for driving the program's windows in tests (offscreen Qt platform).
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTimer>
#include <memory>
#include <vector>

#include "main_form.h"
#include "test_support.h"
#include "vcl_controls.h"

namespace tavlin_test {

// One application for the whole test program, on the offscreen platform.
inline QApplication& EnsureApp() {
    static int argc = 1;
    static char name[] = "tavlin-test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own globals may be gone by the time static objects are.
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

struct RecordedBox {
    QMessageBox::Icon Icon;
    QString Caption;
    QString Text;
};

// Records message boxes instead of showing them, for the lifetime of the object.
class MessageRecorder {
  public:
    MessageRecorder() {
        tavlin::SetMessageBoxHandler(
            [this](QWidget*, QMessageBox::Icon icon, const QString& caption, const QString& text) {
                Boxes.push_back({icon, caption, text});
            });
    }
    ~MessageRecorder() { tavlin::SetMessageBoxHandler({}); }
    std::vector<RecordedBox> Boxes;
};

// A working folder with the shipped data/ and help/ files, an optional settings file, and
// stand-in modules in dll/ (sorted names, so entry i is the i-th of the list).
class WorkFolder {
  public:
    explicit WorkFolder(const std::vector<std::pair<std::string, fs::path>>& modules = {},
                        const std::string& config = {}) {
        const fs::path source = fs::path(TAVLIN_SOURCE_DIR);
        fs::create_directories(Path() / "data");
        for (const char* file : {"text.en", "text.ru"})
            fs::copy_file(source / "data" / file, Path() / "data" / file);
        fs::create_directories(Path() / "help");
        if (!config.empty())
            WriteFile(Path() / "data" / "config.dat", config);
        for (const auto& [name, module] : modules)
            AddModule(Path(), module, name);
    }
    fs::path Path() const { return dir.Path(); }
    std::string Str() const { return dir.Str(); }

  private:
    TempDir dir;
};

inline std::string Config(int workDll, const std::string& extra = {}) {
    return "LANG=en\r\nMAXCODEX=1600\r\nMAXCODEY=1200\r\nWORKDLL=" + std::to_string(workDll) +
           "\r\nCELLS=2\r\nZOOM=OFF\r\nADAPT=ON\r\nBLOCK=400\r\n" + extra;
}

template <class W> W* Child(QObject* parent, const char* name) {
    return parent->findChild<W*>(QString::fromLatin1(name));
}

inline QStringList Entries(QComboBox* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    return entries;
}

// Runs action once the next modal dialog has started, then closes any dialog still open.
template <class Action> void WhenModal(QDialog* dialog, Action action) {
    QTimer::singleShot(0, dialog, [dialog, action] {
        action();
        if (dialog->isVisible())
            dialog->reject();
    });
}

} // namespace tavlin_test
