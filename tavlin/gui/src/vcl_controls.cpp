#include "vcl_controls.h"

#include <QDesktopServices>
#include <QPainter>
#include <cstring>

namespace tavlin {
namespace {

MessageBoxHandler& MessageBoxSlot() {
    static MessageBoxHandler handler;
    return handler;
}

UrlOpener& UrlOpenerSlot() {
    static UrlOpener opener;
    return opener;
}

} // namespace

QImage ToQImage(const Picture24& picture) {
    if (picture.Empty())
        return {};
    QImage image(picture.Width, picture.Height, QImage::Format_RGB888);
    for (int y = 0; y < picture.Height; ++y) {
        const unsigned char* src = picture.Pixel(0, picture.Height - 1 - y);
        uchar* dst = image.scanLine(y);
        for (int x = 0; x < picture.Width; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return image;
}

Picture24 FromQImage(const QImage& image) {
    if (image.isNull())
        return {};
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    Picture24 picture = Picture24::Blank(rgb.width(), rgb.height());
    for (int y = 0; y < picture.Height; ++y) {
        const uchar* src = rgb.constScanLine(y);
        unsigned char* dst = picture.Pixel(0, picture.Height - 1 - y);
        for (int x = 0; x < picture.Width; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return picture;
}

StretchedImage::StretchedImage(QWidget* parent) : QWidget(parent) {}

void StretchedImage::SetPicture(Picture24 next) {
    picture = std::move(next);
    shown = ToQImage(picture);
    update();
}

void StretchedImage::Clear() {
    SetPicture(Picture24{});
}

void StretchedImage::paintEvent(QPaintEvent*) {
    if (shown.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(rect(), shown);
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
    MessageBoxSlot() = std::move(handler);
}

void ShowMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                    const QString& text) {
    if (MessageBoxSlot()) {
        MessageBoxSlot()(owner, icon, caption, text);
        return;
    }
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

void SetUrlOpener(UrlOpener opener) {
    UrlOpenerSlot() = std::move(opener);
}

void OpenUrl(const QUrl& url) {
    if (UrlOpenerSlot()) {
        UrlOpenerSlot()(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

} // namespace tavlin
