// SPDX-License-Identifier: Apache-2.0
// TOKBottomDlg1: the About box, with the version, two lines of text and two links.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tavlin {

class TForm1;

class TOKBottomDlg1 : public QDialog {
    Q_OBJECT
  public:
    static const char* const kFirstAddress;  // Data Matrix symbology standard
    static const char* const kSecondAddress; // Aztec symbology standard

    explicit TOKBottomDlg1(QWidget* parent);
    void ApplyTexts(const TForm1& form);

  public slots:
    void Label2Click();
    void Label4Click();

  private:
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* OKBtn = nullptr;
};

// The About box's picture, 300 x 100: a banner with a drawn symbol.
QPixmap AboutPicture();

} // namespace tavlin
