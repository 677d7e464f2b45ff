// TForm1's commands: opening and saving pictures, recognise, decode, encode, the settings
// dialog, help and About.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSlider>

#include <algorithm>
#include <vector>

#include "about_box.h"
#include "main_form.h"
#include "settings_dialog.h"
#include "tavlin/bitmap_file.h"
#include "tavlin/reading_output.h"
#include "tavlin/text_encoding.h"
#include "tavlin/workflows.h"
#include "vcl_controls.h"

namespace tavlin {
namespace {

// What the image library's picture loader reads.
const char* const kPictureFilter =
    "Pictures (*.bmp *.dib *.png *.jpg *.jpeg *.gif *.tif *.tiff *.pnm *.pbm *.pgm *.ppm "
    "*.webp);;All files (*)";

QString FirstLocalFile(const QMimeData* mime) {
    if (mime == nullptr || !mime->hasUrls())
        return {};
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

} // namespace

void TForm1::File111Click() {
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      QString::fromLatin1(kPictureFilter));
    if (!path.isEmpty())
        OpenPicture(path);
}

bool TForm1::OpenPicture(const QString& path) {
    lisomat::HBITMAP bitmap = lisomat::LoadPictureFile(path.toLocal8Bit().constData());
    Picture24 picture;
    if (bitmap != nullptr) {
        picture = Picture24::FromBitmap(*bitmap);
        lisomat::DeletePictureFile(bitmap);
    }
    Image1->SetPicture(std::move(picture));
    if (!Image1->HasPicture()) {
        ShowMessageBox(this, QMessageBox::Critical, GetText("ERROR"), GetText("MES2"));
        ShowStatus(GetText("MES2"));
        return false;
    }
    ShowStatus(GetText("MES3") + path);
    return true;
}

bool TForm1::OpenImage(const QImage& image, const QString& origin) {
    Image1->SetPicture(FromQImage(image));
    if (!Image1->HasPicture())
        return false;
    ShowStatus(GetText("MES3") + origin);
    return true;
}

void TForm1::PasteFromClipboard() {
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    const QString file = FirstLocalFile(mime);
    if (!file.isEmpty())
        OpenPicture(file);
    else if (mime != nullptr && mime->hasImage())
        OpenImage(qvariant_cast<QImage>(mime->imageData()), QString());
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!FirstLocalFile(event->mimeData()).isEmpty() || event->mimeData()->hasImage())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const QString file = FirstLocalFile(event->mimeData());
    if (!file.isEmpty())
        OpenPicture(file);
    else if (event->mimeData()->hasImage())
        OpenImage(qvariant_cast<QImage>(event->mimeData()->imageData()), QString());
    event->acceptProposedAction();
}

void TForm1::File121Click() {
    if (!Image2->HasPicture())
        return;
    const QString name =
        QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("Bitmaps (*.bmp)"));
    if (!name.isEmpty())
        SaveRightPicture(name);
}

bool TForm1::SaveRightPicture(const QString& chosenName) {
    if (!Image2->HasPicture())
        return false;
    const std::string path = BitmapSaveName(chosenName.toLocal8Bit().toStdString());
    return SaveBitmapFile(path, Image2->Picture());
}

PrepareOptions TForm1::CurrentPrepareOptions() const {
    PrepareOptions options;
    options.Zoom = settings.Zoom;
    options.FilterIndex = std::max(ComboBox1->currentIndex(), 0);
    options.TrackPosition = TrackBar1->value();
    options.Adapt = settings.Adapt;
    options.Block = settings.Block;
    return options;
}

void TForm1::ShowError(const char* key) {
    ShowStatus(GetText(key));
    ShowMessageBox(this, QMessageBox::Critical, GetText("ERROR"), GetText(key));
}

// What a reading gives the window: the module's message in the status line, the text, the
// display picture; nothing when the picture could not be prepared, an error when too large.
void TForm1::ShowReadingOutcome(const ReadingReport& report) {
    if (!report.Prepared)
        return;
    if (report.TooLarge)
        return ShowError("MES12");
    if (report.ModuleMessage)
        ShowStatus(QString::fromStdString(Cp1251ToUtf8(*report.ModuleMessage)));
    Memo1->clear();
    const int result = report.Result;
    if (result == contract::kSuccess) {
        Memo1->setPlainText(QString::fromStdString(CrLfToLf(DisplayText(report))));
        ShowStatus(GetText("MES4"));
    } else if (result == contract::kInternalError) {
        ShowStatus(GetText("MES5"));
    } else if (result == contract::kEscapedError) {
        ShowStatus(GetText("MES6"));
    }
    Image2->SetPicture(report.Display);
}

void TForm1::SpeedButton1Click() {
    if (!Image1->HasPicture())
        return;
    ShowReadingOutcome(RunRecognition(modules, Image1->Picture(), CurrentPrepareOptions(),
                                      {settings.MaxCodeX, settings.MaxCodeY}, settings.Lang, true));
}

void TForm1::SpeedButton2Click() {
    if (!Image1->HasPicture())
        return;
    ShowReadingOutcome(RunDecoding(modules, Image1->Picture(), CurrentPrepareOptions(),
                                   {settings.MaxCodeX, settings.MaxCodeY}, settings.Lang));
}

void TForm1::SpeedButton3Click() {
    const std::string text = Utf8ToSymbolBytes(LfToCrLf(Memo1->toPlainText().toStdString()));
    const EncodeReport report =
        RunEncoding(modules, text, settings.Cells, ComboBox2->currentIndex(),
                    ComboBox3->currentIndex(), ComboBox4->currentIndex());
    if (!report.Called)
        return;
    if (report.Result != contract::kSuccess)
        return ShowError("MES11");
    Image2->SetPicture(report.Symbol);
    ShowStatus(GetText("MES10"));
}

void TForm1::File131Click() {
    const int remembered = OKBottomDlg->LoadFrom(settings);
    const bool accepted = OKBottomDlg->exec() == QDialog::Accepted;
    // Only an accepted dialog stores a language; Cancel leaves texts and language as they were.
    if (accepted && OKBottomDlg->LanguageEntry() != remembered) {
        settings.Lang = OKBottomDlg->LanguageEntry() == 1 ? "ru" : "en";
        ReadKeyFile(workDir + "/data/text." + settings.Lang);
        ApplyTexts();
    }
}

void TForm1::File211Click() {
    const QString page = QString::fromStdString(workDir + "/help/main_" + settings.Lang + ".html");
    OpenUrl(QUrl::fromLocalFile(page));
}

void TForm1::File221Click() {
    OKBottomDlg1->exec();
}

} // namespace tavlin
