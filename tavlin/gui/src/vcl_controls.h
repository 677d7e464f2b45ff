// Small stand-ins for the few control behaviours the forms rely on that Qt does not offer
// as such: a picture control that stretches its picture, message boxes and link opening
// that tests can intercept, and picture conversions.
#pragma once

#include <QImage>
#include <QMessageBox>
#include <QUrl>
#include <QWidget>
#include <functional>

#include "tavlin/picture.h"

namespace tavlin {

// Copies between the program's pictures (bottom row first) and Qt images (top row first).
QImage ToQImage(const Picture24& picture);
Picture24 FromQImage(const QImage& image);

// A picture control: holds one picture, shows it stretched over its whole area.
class StretchedImage : public QWidget {
    Q_OBJECT
  public:
    explicit StretchedImage(QWidget* parent = nullptr);

    bool HasPicture() const { return !picture.Empty(); }
    const Picture24& Picture() const { return picture; }
    void SetPicture(Picture24 next);
    void Clear();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Picture24 picture;
    QImage shown;
};

// Message boxes: modal by default; a test installs its own handler to record them.
using MessageBoxHandler = std::function<void(QWidget* owner, QMessageBox::Icon icon,
                                             const QString& caption, const QString& text)>;
void SetMessageBoxHandler(MessageBoxHandler handler); // empty: back to the modal box
void ShowMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                    const QString& text);

// Opening documents and web pages with the desktop's default handler (never a shell).
using UrlOpener = std::function<void(const QUrl& url)>;
void SetUrlOpener(UrlOpener opener); // empty: back to the desktop's handler
void OpenUrl(const QUrl& url);

} // namespace tavlin
