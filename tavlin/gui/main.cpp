// tavlin: the desktop reader and writer of 2D barcodes.
//
// Options: --workdir DIR   take data/, dll/ and help/ from DIR instead of the program's folder
//          --screenshot FILE   show the window, save a picture of it to FILE (PNG) and exit
//          --help, --version   print and exit, without a window
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "main_form.h"
#include "tavlin/version.h"
#include "tavlin/work_dir.h"

namespace {

constexpr int kExitUsage = 2;

const char kUsage[] = "Usage: tavlin [--workdir DIR] [--screenshot FILE]\n"
                      "\n"
                      "The desktop reader of Data Matrix and Aztec symbols and writer of Data "
                      "Matrix symbols.\n"
                      "\n"
                      "  --workdir DIR      take data/, dll/ and help/ from DIR (default: the "
                      "program's folder)\n"
                      "  --screenshot FILE  show the window, save a picture of it to FILE (PNG) "
                      "and exit\n"
                      "  --help             print this text and exit\n"
                      "  --version          print the program's version and exit\n"
                      "\n"
                      "Qt's own options (-platform, -style, ...) are accepted as well.\n";

QString ScreenshotPath(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--screenshot") == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    return {};
}

// Handles the options answered without a window; -1 when the program is to start.
int AnswerWithoutWindow(int argc, char** argv, const std::string& workDir) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tavlin %s\n", std::string(tavlin::kProgramVersionText).c_str());
            return 0;
        }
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
    const std::string workDir = tavlin::ResolveWorkDir(argc, argv);
    if (const int status = AnswerWithoutWindow(argc, argv, workDir); status >= 0)
        return status;
    const QString screenshot = ScreenshotPath(argc, argv);
    QApplication app(argc, argv);
    tavlin::TForm1 form(workDir);
    form.show();
    if (!screenshot.isEmpty()) {
        QTimer::singleShot(500, &form, [&form, screenshot] {
            const bool saved = form.grab().save(screenshot, "PNG");
            form.close();
            QApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
