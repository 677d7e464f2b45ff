// tavlin: the desktop reader and writer of 2D barcodes.
//
// Options: --workdir DIR   take data/, dll/ and help/ from DIR instead of the program's folder
//          --screenshot FILE   show the window, save a picture of it to FILE (PNG) and exit
#include <QApplication>
#include <QTimer>
#include <cstring>

#include "main_form.h"
#include "tavlin/work_dir.h"

namespace {

QString ScreenshotPath(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--screenshot") == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    return {};
}

} // namespace

int main(int argc, char** argv) {
    const std::string workDir = tavlin::ResolveWorkDir(argc, argv);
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
