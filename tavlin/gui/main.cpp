// SPDX-License-Identifier: Apache-2.0
// tavlin: the desktop reader and writer of 2D barcodes. `tavlin --help` lists the options.
#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <string>

#include "main_form.h"
#include "program_options.h"
#include "tavlin/version.h"
#include "tavlin/work_dir.h"

namespace {

constexpr int kExitUsage = 2;

// The name of the installed desktop entry (without .desktop) and of the icon in the theme:
// desktops match the window to its menu entry, icon and "Open with" choice through it.
constexpr char kDesktopEntry[] = TAVLIN_APP_ID;

// Answers what needs no window; -1 when the program is to start.
int AnswerWithoutWindow(const tavlin::ProgramOptions& options, const std::string& workDir) {
    switch (options.Chosen) {
    case tavlin::ProgramOptions::Action::Help:
        std::fputs(tavlin::ProgramUsage(), stdout);
        return 0;
    case tavlin::ProgramOptions::Action::Version:
        std::printf("tavlin %s\n", std::string(tavlin::kProgramVersionText).c_str());
        return 0;
    case tavlin::ProgramOptions::Action::Refuse:
        std::fprintf(stderr, "tavlin: %s\n\n", options.Problem.c_str());
        std::fputs(tavlin::ProgramUsage(), stderr);
        return kExitUsage;
    case tavlin::ProgramOptions::Action::Run:
        break;
    }
    // A folder that is not there cannot give the window its texts, settings or modules.
    std::error_code error;
    if (!std::filesystem::is_directory(workDir, error)) {
        std::fprintf(stderr, "tavlin: the working folder %s does not exist or is not a folder\n",
                     workDir.c_str());
        return kExitUsage;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    const tavlin::ProgramOptions options =
        tavlin::ParseProgramOptions({argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)});
    const std::string workDir = tavlin::ResolveWorkDir(argc, argv);
    if (const int status = AnswerWithoutWindow(options, workDir); status >= 0)
        return status;
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopEntry));
    QApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(kDesktopEntry)));
    tavlin::TForm1 form(workDir);
    form.show();
    // Opened once the window is up, so that a picture that cannot be read is reported over it.
    if (!options.Files.empty()) {
        const QString picture = QString::fromLocal8Bit(options.Files.front());
        QTimer::singleShot(0, &form, [&form, picture] { form.OpenPicture(picture); });
    }
    if (!options.Screenshot.empty()) {
        const QString screenshot = QString::fromLocal8Bit(options.Screenshot);
        QTimer::singleShot(500, &form, [&form, screenshot] {
            const bool saved = form.grab().save(screenshot, "PNG");
            form.close();
            QApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
