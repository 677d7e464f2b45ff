// SPDX-License-Identifier: Apache-2.0
#include "vcl_controls.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavlin {
namespace {

// Shows a picture that can be zoomed and dragged, converts pictures to and from QImage, and opens
// message boxes and links through replaceable handlers. PictureView holds the picture twice, as
// given and as the QImage it paints; SetPicture replaces both together. Wheel and mouse events
// change zoom and pan and ask for a repaint, and PictureRect turns these two into the rectangle
// that paintEvent draws, so picture and marks move as one. The handlers live in function-local
// statics until a setter replaces them.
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
        // QImage counts rows from the top, Picture24 from the bottom: with 3 rows, y = 0 reads row
        // 2. Bytes 0 and 2 swap below because Picture24 stores blue first.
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
    // The loop reads three bytes a pixel, so other formats have to be converted first.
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

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::OpenHandCursor);
}

void PictureView::SetPicture(Picture24 next) {
    // Compared before picture is overwritten. A picture of the same size keeps the current zoom
    // and pan.
    const bool sameSize = next.Width == picture.Width && next.Height == picture.Height;
    picture = std::move(next);
    shown = ToQImage(picture);
    marks.clear();
    if (!sameSize)
        FitPicture();
    update();
}

void PictureView::Clear() {
    SetPicture(Picture24{});
}

void PictureView::SetMarks(std::vector<PictureMark> next) {
    marks = std::move(next);
    update();
}

Picture24 PictureView::MarkedPicture() const {
    return marks.empty() ? picture : FromQImage(MarkedImage(shown, marks));
}

double PictureView::FitScale() const {
    if (shown.isNull())
        return 1;
    // The smaller ratio makes the whole picture fit: 800 x 400 in a 400 x 300 control gives
    // min(0.5, 0.75) = 0.5. A small picture gets more than 1 and is enlarged.
    return std::min(width() / double(shown.width()), height() / double(shown.height()));
}

QRectF PictureView::PictureRect() const {
    if (shown.isNull())
        return {};
    const double scale = FitScale() * zoom;
    const QSizeF size(shown.width() * scale, shown.height() * scale);
    const QPointF centre = QPointF(width() / 2.0, height() / 2.0) + pan;
    return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
}

void PictureView::FitPicture() {
    zoom = 1;
    pan = {};
    update();
}

void PictureView::ZoomAbout(QPointF place, double factor) {
    const double next = std::clamp(zoom * factor, 1.0, kMaxZoom);
    if (shown.isNull() || next == zoom)
        return;
    // The picture point under place stays there: its offset from the centre scales.
    const QPointF centre = QPointF(width() / 2.0, height() / 2.0) + pan;
    // For a control 400 wide with pan 0, zooming from 1 to 2 at x = 300 moves the centre from 200
    // to 300 + (200 - 300) * 2 = 100, so pan becomes -100.
    const QPointF nextCentre = place + (centre - place) * (next / zoom);
    zoom = next;
    // At zoom 1 the picture is centred again, since dragging is refused there and could not bring
    // it back.
    pan = zoom == 1 ? QPointF() : nextCentre - QPointF(width() / 2.0, height() / 2.0);
    update();
}

void PictureView::paintEvent(QPaintEvent*) {
    if (shown.isNull())
        return;
    QPainter painter(this);
    // Enlarged modules stay sharp squares; reduced photographs are smoothed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom * FitScale() < 1);
    const QRectF place = PictureRect();
    painter.drawImage(place, shown);
    const double scale = place.width() / shown.width();
    PaintMarks(
        painter, marks, [&](QPointF p) { return place.topLeft() + p * scale; }, 1, QRectF(rect()));
}

void PictureView::wheelEvent(QWheelEvent* event) {
    // A standard wheel notch is 120; finer devices send parts of it, and 60 gives the square root
    // of kWheelStep.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0 || shown.isNull())
        return event->ignore();
    ZoomAbout(event->position(), std::pow(kWheelStep, notches));
    event->accept();
}

void PictureView::mousePressEvent(QMouseEvent* event) {
    // Panning only means something once the picture is larger than the control.
    if (event->button() != Qt::LeftButton || shown.isNull() || zoom == 1)
        return QWidget::mousePressEvent(event);
    dragging = true;
    dragFrom = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void PictureView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging)
        return QWidget::mouseMoveEvent(event);
    pan += event->position() - dragFrom;
    // Follows the pointer, or the next event would add this distance again.
    dragFrom = event->position();
    update();
}

void PictureView::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging)
        return QWidget::mouseReleaseEvent(event);
    dragging = false;
    setCursor(Qt::OpenHandCursor);
}

// Replaces Qt's default, which would pass the second press to mousePressEvent and could start a
// drag.
void PictureView::mouseDoubleClickEvent(QMouseEvent*) {
    FitPicture();
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
    MessageBoxSlot() = std::move(handler);
}

void ShowMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                    const QString& text) {
    // A handler takes the place of the window; without one, exec blocks until the box is closed.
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

bool OpenUrl(const QUrl& url) {
    if (UrlOpenerSlot())
        return UrlOpenerSlot()(url);
    return QDesktopServices::openUrl(url);
}

} // namespace tavlin
