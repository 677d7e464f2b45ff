// SPDX-License-Identifier: Apache-2.0
#include "about_box.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

#include "main_form.h"
#include "tavlin/version.h"
#include "vcl_controls.h"

namespace tavlin {

const char* const TOKBottomDlg1::kFirstAddress = "https://www.iso.org/standard/44230.html";
const char* const TOKBottomDlg1::kSecondAddress = "https://www.iso.org/standard/82441.html";

namespace {

// A link label: hand cursor, blue underlined address, opened when clicked.
class LinkLabel : public QLabel {
  public:
    LinkLabel(QWidget* parent, std::function<void()> onClick)
        : QLabel(parent), clicked(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    }

  protected:
    void mouseReleaseEvent(QMouseEvent*) override { clicked(); }

  private:
    std::function<void()> clicked;
};

void DrawModuleGrid(QPainter& p, QRect area, int modules) {
    const double cell = area.width() / double(modules);
    for (int row = 0; row < modules; ++row)
        for (int col = 0; col < modules; ++col) {
            const bool finder = col == 0 || row == modules - 1;
            const bool timing = (row == 0 && col % 2 == 0) || (col == modules - 1 && row % 2 == 1);
            const bool data =
                row > 0 && col < modules - 1 && ((row * 7 + col * 5 + row * col) % 3 == 0);
            if (finder || timing || data)
                p.fillRect(QRectF(area.x() + col * cell, area.y() + row * cell, cell, cell),
                           Qt::black);
        }
}

} // namespace

QPixmap AboutPicture() {
    QPixmap pixmap(300, 100);
    QPainter p(&pixmap);
    QLinearGradient sky(0, 0, 300, 100);
    sky.setColorAt(0, QColor(36, 64, 120));
    sky.setColorAt(1, QColor(120, 160, 210));
    p.fillRect(pixmap.rect(), sky);
    p.fillRect(QRect(14, 10, 80, 80), Qt::white);
    DrawModuleGrid(p, QRect(18, 14, 72, 72), 12);
    p.setPen(Qt::white);
    QFont title = p.font();
    title.setPixelSize(30);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(108, 14, 186, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tavlin"));
    title.setPixelSize(13);
    title.setBold(false);
    p.setFont(title);
    p.drawText(QRect(108, 56, 186, 34), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Data Matrix and Aztec"));
    return pixmap;
}

TOKBottomDlg1::TOKBottomDlg1(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("OKBottomDlg1"));
    // Laid out for the main window's design font; a window does not inherit its owner's font.
    if (parent != nullptr)
        setFont(parent->font());
    setFixedSize(300, 232);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 300, 100);
    Image1->setPixmap(AboutPicture());
    const auto fixedLabel = [this](const char* name, QRect geometry) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(geometry);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    };
    Label1 = fixedLabel("Label1", QRect(3, 104, 294, 33));
    Label3 = fixedLabel("Label3", QRect(3, 152, 294, 25));
    Label2 = new LinkLabel(this, [this] { Label2Click(); });
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(4, 136);
    Label2->setText(QString::fromLatin1(kFirstAddress));
    Label2->adjustSize();
    Label4 = new LinkLabel(this, [this] { Label4Click(); });
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->move(4, 184);
    Label4->setText(QString::fromLatin1(kSecondAddress));
    Label4->adjustSize();
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(111, 204, 75, 25);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

void TOKBottomDlg1::ApplyTexts(const TForm1& form) {
    setWindowTitle(form.GetText("VERSION") +
                   QString::asprintf(" - %5.3f", kProgramVersion * 0.001));
    Label1->setText(form.GetText("INFO1"));
    Label3->setText(form.GetText("INFO2"));
}

void TOKBottomDlg1::Label2Click() {
    OpenUrl(QUrl(QString::fromLatin1(kFirstAddress)));
}

void TOKBottomDlg1::Label4Click() {
    OpenUrl(QUrl(QString::fromLatin1(kSecondAddress)));
}

} // namespace tavlin
