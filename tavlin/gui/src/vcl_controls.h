// SPDX-License-Identifier: Apache-2.0
// Small stand-ins for the few control behaviours the forms rely on that Qt does not offer
// as such: a picture control that zooms and pans, message boxes and link opening
// that tests can intercept, and picture conversions.
#pragma once

#include <QImage>
#include <QMessageBox>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <vector>

#include "picture_marks.h"
#include "tavlin/picture.h"

namespace tavlin {

// Copies between the program's pictures (bottom row first) and Qt images (top row first).
QImage ToQImage(const Picture24& picture);
Picture24 FromQImage(const QImage& image);

// A picture control: holds one picture and shows it whole, keeping its aspect ratio. The
// wheel zooms about the point under the cursor, dragging pans, a double click fits it again.
// A new picture of the same size keeps the view (the same photograph read again); another
// size starts fitted. Marks (outlines and numbers of symbols) are drawn over the picture at the
// screen's size whatever the zoom; a new picture takes them away.
class PictureView : public QWidget {
    Q_OBJECT
  public:
    static constexpr double kWheelStep = 1.25; // zoom factor of one wheel notch
    static constexpr double kMaxZoom = 64;     // relative to the fitted view

    explicit PictureView(QWidget* parent = nullptr);

    bool HasPicture() const { return !picture.Empty(); }
    const Picture24& Picture() const { return picture; }
    void SetPicture(Picture24 next);
    void Clear();
    void SetMarks(std::vector<PictureMark> next);
    const std::vector<PictureMark>& Marks() const { return marks; }
    // The picture with its marks drawn into it, as a saved picture shows them.
    Picture24 MarkedPicture() const;

    // Where the picture is drawn, in the control's coordinates.
    QRectF PictureRect() const;
    double Zoom() const { return zoom; } // 1 when fitted
    void ZoomAbout(QPointF place, double factor);
    void FitPicture();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    double FitScale() const;

    Picture24 picture;
    QImage shown;
    std::vector<PictureMark> marks;
    double zoom = 1;
    QPointF pan;      // offset of the picture's centre from the control's centre
    QPointF dragFrom; // last mouse position of a drag
    bool dragging = false;
};

// Message boxes: modal by default; a test installs its own handler to record them.
using MessageBoxHandler = std::function<void(QWidget* owner, QMessageBox::Icon icon,
                                             const QString& caption, const QString& text)>;
void SetMessageBoxHandler(MessageBoxHandler handler); // empty: back to the modal box
void ShowMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                    const QString& text);

// Opening documents and web pages with the desktop's default handler (never a shell); false
// when no handler took it (no browser registered).
using UrlOpener = std::function<bool(const QUrl& url)>;
void SetUrlOpener(UrlOpener opener); // empty: back to the desktop's handler
bool OpenUrl(const QUrl& url);

} // namespace tavlin
