// SPDX-License-Identifier: Apache-2.0
// TForm1's commands: opening and saving pictures, recognise, decode, encode, the settings
// dialog, help and About.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSlider>

#include <algorithm>
#include <vector>

#include "about_box.h"
#include "help_window.h"
#include "main_form.h"
#include "settings_dialog.h"
#include "tavlin/bitmap_file.h"
#include "tavlin/control_characters.h"
#include "tavlin/isolated_module_call.h"
#include "tavlin/picture_load_failure.h"
#include "tavlin/reading_output.h"
#include "tavlin/recognize_all.h"
#include "tavlin/symbol_render.h"
#include "tavlin/text_encoding.h"
#include "tavlin/workflows.h"
#include "vcl_controls.h"
#include "work_progress.h"

namespace tavlin {
namespace {

// What the image library's picture loader reads.
const char* const kPictureFilter =
    "Pictures (*.bmp *.dib *.png *.jpg *.jpeg *.gif *.tif *.tiff *.pnm *.pbm *.pgm *.ppm "
    "*.webp);;All files (*)";

// What the right-hand picture can be saved as; the first is offered first. A symbol the module
// drew can also be saved as SVG, exact squares at any size.
const char* const kSaveFilters = "PNG (*.png);;BMP (*.bmp)";
const char* const kSymbolSaveFilters = "PNG (*.png);;BMP (*.bmp);;SVG (*.svg)";

// The file to write and its format: the one the name ends in, else the chosen filter's, whose
// extension is then added.
std::pair<QString, SymbolFileFormat> SaveTarget(const QString& name, const QString& filter) {
    const SymbolFileFormat named = SymbolFormatOfName(name.toStdString());
    if (named != SymbolFileFormat::Unknown)
        return {name, named};
    if (filter.contains(QStringLiteral("*.bmp")))
        return {name + QStringLiteral(".bmp"), SymbolFileFormat::Bmp};
    if (filter.contains(QStringLiteral("*.svg")))
        return {name + QStringLiteral(".svg"), SymbolFileFormat::Svg};
    return {name + QStringLiteral(".png"), SymbolFileFormat::Png};
}

// The module matrix of a symbol picture drawn by a module's Encode: cells pixels a module inside
// a light quiet zone one module wide; nothing when the picture is not of that shape.
std::optional<ModuleGrid> DrawnModules(const Picture24& picture, int cells) {
    if (cells <= 0 || picture.Width % cells != 0 || picture.Height % cells != 0)
        return std::nullopt;
    const int columns = picture.Width / cells, rows = picture.Height / cells;
    if (columns < 3 || rows < 3)
        return std::nullopt;
    const auto dark = [&](int row, int column) { // row 0 at the top
        const int y = picture.Height - 1 - (row * cells + cells / 2);
        return picture.Pixel(column * cells + cells / 2, y)[0] < 128;
    };
    ModuleGrid grid{rows - 2, columns - 2, {}};
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const bool quiet = row == 0 || column == 0 || row == rows - 1 || column == columns - 1;
            if (quiet && dark(row, column))
                return std::nullopt;
            if (!quiet)
                grid.Modules.push_back(dark(row, column) ? 1 : 0);
        }
    return grid;
}

// File names of the loaded modules, other than the active one, that export name.
QStringList OtherModulesWith(const ModuleTable& modules, const char* name) {
    QStringList names;
    for (int i = 0; i < modules.ModuleCount; ++i)
        if (i != modules.ActiveModule && modules.ModuleLoaded[i] &&
            modules.Lookup(i, name) != nullptr)
            names << QString::fromStdString(modules.ModuleNames[i]);
    return names;
}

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

namespace {

// A picture file as loaded on the work's thread: its pixels, or why there are none.
struct LoadedPicture {
    Picture24 Picture;
    lisomat::PICTURE_LOAD_FAILURE Failure{};
};

LoadedPicture LoadPicture(const std::string& path) {
    LoadedPicture loaded;
    lisomat::HBITMAP bitmap = lisomat::LoadPictureFile(path.c_str());
    if (bitmap == nullptr) {
        loaded.Failure = lisomat::LastPictureLoadFailure(); // noted per thread
        return loaded;
    }
    loaded.Picture = Picture24::FromBitmap(*bitmap);
    lisomat::DeletePictureFile(bitmap);
    return loaded;
}

} // namespace

bool TForm1::OpenPicture(const QString& path) {
    if (work.Busy())
        return false;
    // A picture of many megapixels takes seconds to load: the window goes on meanwhile.
    std::optional<LoadedPicture> loaded =
        WhileWorking<LoadedPicture>([file = path.toLocal8Bit().toStdString()](const CancelSignal&) {
            return LoadPicture(file);
        });
    if (!loaded)
        return false; // cancelled: the window keeps the picture it had
    Image1->SetPicture(std::move(loaded->Picture));
    ClearResult(); // whatever was read belonged to the previous picture
    if (!Image1->HasPicture()) {
        const QString cause = QString::fromStdString(
            PictureLoadCause(loaded->Failure, [this](const char* key, const char*) {
                return GetText(key).toStdString();
            }));
        const QString message =
            GetText("MES2") + (cause.isEmpty() ? QString() : QStringLiteral(": ") + cause);
        ShowMessageBox(this, QMessageBox::Critical, GetText("ERROR"), message);
        ShowStatus(message);
        return false;
    }
    ShowStatus(GetText("MES3") + path);
    return true;
}

// A picture that came without a file: the status names where from and how large it is.
bool TForm1::OpenImage(const QImage& image, const QString& origin) {
    if (work.Busy())
        return false;
    Image1->SetPicture(FromQImage(image));
    ClearResult();
    if (!Image1->HasPicture())
        return false;
    const QString size = QStringLiteral("%1 x %2").arg(image.width()).arg(image.height());
    ShowStatus(GetText("MES3") + (origin.isEmpty() ? size : origin + QStringLiteral(", ") + size));
    return true;
}

// A picture file named on the clipboard, or a picture itself; false when it holds neither.
bool TForm1::PastePicture() {
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    const QString file = FirstLocalFile(mime);
    if (!file.isEmpty()) {
        OpenPicture(file);
        return true;
    }
    if (mime == nullptr || !mime->hasImage())
        return false;
    OpenImage(qvariant_cast<QImage>(mime->imageData()), GetText("MES22"));
    return true;
}

void TForm1::PasteFromClipboard() {
    if (PastePicture())
        return;
    Memo1->setFocus();
    Memo1->paste();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!FirstLocalFile(event->mimeData()).isEmpty() || event->mimeData()->hasImage())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    if (work.Busy())
        return event->ignore();
    const QString file = FirstLocalFile(event->mimeData());
    if (!file.isEmpty())
        OpenPicture(file);
    else if (event->mimeData()->hasImage())
        OpenImage(qvariant_cast<QImage>(event->mimeData()->imageData()), QString());
    event->acceptProposedAction();
}

// The reading shown on the right and in the text box, taken away when another picture comes;
// text the user typed or changed stays.
void TForm1::ClearResult() {
    Image2->Clear();
    drawnSymbol.reset();
    if (!shownResult.isEmpty() && Memo1->toPlainText() == shownResult)
        Memo1->clear();
    shownResult.clear();
    shownTexts.clear();
}

// Texts read, into the text box as shown (control characters as visible pictures); copying
// takes the texts themselves while the box still shows them.
void TForm1::ShowTexts(const QStringList& texts, const QString& shown) {
    Memo1->setPlainText(shown);
    shownResult = Memo1->toPlainText();
    shownTexts = texts;
}

void TForm1::File121Click() {
    if (work.Busy())
        return;
    if (!Image2->HasPicture())
        return;
    QString filter;
    const QString name = QFileDialog::getSaveFileName(
        this, QString(), QString(),
        QString::fromLatin1(drawnSymbol ? kSymbolSaveFilters : kSaveFilters), &filter);
    if (!name.isEmpty())
        SaveRightPicture(name, filter);
}

bool TForm1::SaveRightPicture(const QString& chosenName, const QString& chosenFilter) {
    if (!Image2->HasPicture())
        return false;
    const auto [path, format] = SaveTarget(chosenName, chosenFilter);
    bool saved = false;
    if (format == SymbolFileFormat::Svg) {
        // Only a drawn symbol has modules to write as squares; a photograph has none.
        const RenderOptions render{settings.Cells, 1, 0};
        saved =
            drawnSymbol &&
            WriteSymbolFile(path.toLocal8Bit().toStdString(), format, *drawnSymbol, render).empty();
    } else if (format == SymbolFileFormat::Bmp) {
        saved = SaveBitmapFile(path.toLocal8Bit().toStdString(), Image2->MarkedPicture());
    } else {
        saved = ToQImage(Image2->MarkedPicture()).save(path, "PNG");
    }
    if (!saved) {
        const QString text = GetText("MES18") + path;
        ShowStatus(text);
        ShowMessageBox(this, QMessageBox::Critical, GetText("ERROR"), text);
        return false;
    }
    ShowStatus(GetText("MES17") + path);
    return true;
}

// The texts read, one a line, without the numbers that match them to their outlines and with
// their control characters (a GS1 separator) as they are; text the user changed as it stands.
void TForm1::File151Click() {
    const QString text =
        !shownResult.isEmpty() && Memo1->toPlainText() == shownResult
            ? shownTexts.join(QLatin1Char('\n'))
            : QString::fromStdString(ControlsFromPictures(Memo1->toPlainText().toStdString()));
    QApplication::clipboard()->setText(text);
    ShowStatus(GetText("MES20"));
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

// What a reading gives the window: the text, the display picture, and in the status line the
// outcome; nothing when the picture could not be prepared, an error when too large.
void TForm1::ShowReadingOutcome(const ReadingReport& report, const char* exportName) {
    if (!report.Prepared)
        return;
    if (report.TooLarge)
        return ShowError("MES12");
    Memo1->clear();
    shownResult.clear();
    shownTexts.clear();
    if (report.Result == contract::kSuccess) {
        const std::string text = CrLfToLf(DisplayText(report));
        ShowTexts({QString::fromStdString(text)}, QString::fromStdString(ShowControls(text)));
        ShowStatus(GetText("MES4"));
    } else {
        ShowStatus(FailureStatus(report.Result, report.ModuleMessage, exportName));
    }
    Image2->SetPicture(report.Display);
    drawnSymbol.reset();
}

// Every symbol the module read: outlined on the picture it read, the texts in reading order.
// Several are numbered alike on the picture and in the text box (1., 2., ...), so that each
// text can be matched to its symbol; one alone looks as a single reading does.
void TForm1::ShowAllSymbols(const AllSymbolsReport& report) {
    Memo1->clear();
    shownResult.clear();
    shownTexts.clear();
    drawnSymbol.reset();
    Image2->SetPicture(Image1->Picture());
    if (report.Result != contract::kSuccess)
        return ShowStatus(FailureStatus(report.Result, report.ModuleMessage, contract::kRecognize));
    const bool numbered = report.Symbols.size() > 1;
    QStringList texts, shown;
    std::vector<PictureMark> marks;
    for (size_t i = 0; i < report.Symbols.size(); ++i) {
        const FoundSymbol& symbol = report.Symbols[i];
        const QString number = numbered ? QString::number(i + 1) : QString();
        const std::string text = CrLfToLf(DisplayText(symbol.Text, &symbol.Info));
        texts << QString::fromStdString(text);
        const QString visible = QString::fromStdString(ShowControls(text));
        shown << (numbered ? number + QStringLiteral(". ") + visible : visible);
        QPolygonF outline;
        for (size_t k = 0; k + 1 < symbol.Corners.size(); k += 2)
            outline << QPointF(symbol.Corners[k], symbol.Corners[k + 1]);
        marks.push_back({outline, number});
    }
    ShowTexts(texts, shown.join(QLatin1Char('\n')));
    Image2->SetMarks(std::move(marks));
    ShowStatus(numbered ? GetText("MES21") + QString::number(report.Symbols.size())
                        : GetText("MES4"));
}

// Why nothing was read, which module tried, and which other modules could: a symbol of another
// symbology fails in the active module with a message about finding, not about the symbology.
QString TForm1::FailureStatus(int result, const std::optional<std::string>& moduleMessage,
                              const char* exportName) const {
    QString text = result == contract::kEscapedError ? GetText("MES6")
                   : result == kTimedOutResult
                       ? GetText("MES33").arg(QString::number(readingTimeLimitMs / 1000.0))
                   : result == kCancelledResult ? GetText("MES34")
                   : result != contract::kInternalError && moduleMessage && !moduleMessage->empty()
                       ? QString::fromStdString(Cp1251ToUtf8(*moduleMessage))
                       : GetText("MES5");
    const int active = modules.ActiveModule;
    if (active < 0 || active >= modules.ModuleCount)
        return text;
    text += QStringLiteral(" (") + QString::fromStdString(modules.ModuleNames[active]) +
            QStringLiteral(")");
    const QStringList others = OtherModulesWith(modules, exportName);
    if (!others.isEmpty())
        text += QStringLiteral(". ") + GetText("MES15") + others.join(QStringLiteral(", "));
    return text;
}

// Long work runs off the window's thread, so that a module that takes long, or never returns,
// leaves the window answering: it repaints, shows the seconds gone, and Cancel (or Esc) ends
// the work. The busy state shows only once the work has lasted a moment, so that quick work
// does not make the window flicker.
template <class Result>
std::optional<Result> TForm1::WhileWorking(std::function<Result(const CancelSignal& cancel)> job) {
    constexpr double kShowAfterSeconds = 0.3;
    bool shown = false;
    std::optional<Result> result =
        work.Compute<Result>(std::move(job), [this, &shown](double seconds) {
            if (!shown && seconds >= kShowAfterSeconds) {
                shown = true;
                ShowWorking(true);
            }
            if (shown)
                progress->Tick(seconds);
        });
    if (shown)
        ShowWorking(false);
    if (!result)
        ShowStatus(GetText("MES34"));
    return result;
}

// A reading of the prepared picture (zoom, pre-filter, threshold) by plan. The work keeps its
// own copy of the picture and of what it needs to know: the window may change either before
// the work ends.
std::optional<ReadingReport> TForm1::ReadPreparedPicture(const ReadingPlan& plan) {
    const auto picture = std::make_shared<const Picture24>(Image1->Picture());
    const ModuleWorker worker{ModuleWorkerProgram(), workDir};
    const PrepareOptions options = CurrentPrepareOptions();
    const SizeLimits limits{settings.MaxCodeX, settings.MaxCodeY};
    return WhileWorking<ReadingReport>(
        [=, lang = settings.Lang, limit = readingTimeLimitMs](const CancelSignal& cancel) {
            return RunReading(plan, *picture, options, limits, lang,
                              IsolatedCaller(worker, limit, &cancel));
        });
}

// A module that reads every symbol of a photograph gets the picture as loaded, at full size.
std::optional<AllSymbolsReport> TForm1::ReadAllSymbols(int module) {
    const auto picture = std::make_shared<const Picture24>(Image1->Picture());
    const ModuleWorker worker{ModuleWorkerProgram(), workDir};
    return WhileWorking<AllSymbolsReport>([=, name = modules.ModuleNames[module],
                                           lang = settings.Lang,
                                           limit = readingTimeLimitMs](const CancelSignal& cancel) {
        return RunModuleTaskIsolated(worker, AllSymbolsTask(name, lang, *picture), limit, &cancel);
    });
}

void TForm1::SpeedButton1Click() {
    if (!Image1->HasPicture() || work.Busy())
        return;
    if (const int active = modules.ActiveModule; active >= 0 && ReadsAllSymbols(modules, active)) {
        if (const std::optional<AllSymbolsReport> report = ReadAllSymbols(active))
            ShowAllSymbols(*report);
        return;
    }
    if (const std::optional<ReadingReport> report =
            ReadPreparedPicture(PlanRecognition(modules, true)))
        ShowReadingOutcome(*report, contract::kRecognize);
}

void TForm1::SpeedButton2Click() {
    if (!Image1->HasPicture() || work.Busy())
        return;
    if (const std::optional<ReadingReport> report = ReadPreparedPicture(PlanDecoding(modules)))
        ShowReadingOutcome(*report, contract::kDecode);
}

void TForm1::SpeedButton3Click() {
    if (work.Busy())
        return;
    // Control characters a reading showed as pictures are written as what they are.
    const std::string text = EncodeTextBytes(
        modules, LfToCrLf(ControlsFromPictures(Memo1->toPlainText().toStdString())));
    // The lists may show a part of the module's (the entries of one symbology): each entry
    // carries the module's own index.
    const auto moduleIndex = [](const QComboBox* list) {
        const QVariant index = list->currentData();
        return index.isValid() ? index.toInt() : list->currentIndex();
    };
    const EncodeReport report =
        RunEncoding(modules, text, settings.Cells, ComboBox2->currentIndex(),
                    moduleIndex(ComboBox3), moduleIndex(ComboBox4));
    if (!report.Called) {
        // The active module draws no symbols: say so, and which modules do.
        const QStringList able = OtherModulesWith(modules, contract::kEncode);
        return ShowStatus(GetText("MES16") +
                          (able.isEmpty() ? GetText("NONE") : able.join(QStringLiteral(", "))));
    }
    if (report.Result != contract::kSuccess)
        return ShowError("MES11");
    Image2->SetPicture(report.Symbol);
    drawnSymbol = DrawnModules(report.Symbol, settings.Cells);
    shownResult.clear(); // the text box holds the text drawn, not a reading
    ShowStatus(GetText("MES10"));
}

void TForm1::File131Click() {
    if (work.Busy())
        return;
    const int remembered = OKBottomDlg->LoadFrom(settings);
    const bool accepted = OKBottomDlg->exec() == QDialog::Accepted;
    // Only an accepted dialog stores a language; Cancel leaves texts and language as they were.
    if (accepted && OKBottomDlg->LanguageEntry() != remembered) {
        settings.Lang = OKBottomDlg->LanguageEntry() == 1 ? "ru" : "en";
        ReadKeyFile(workDir + "/data/text." + settings.Lang);
        // The texts empty the encoding lists; the active module fills them again, and the
        // choices made stay chosen.
        const int chosen[] = {ComboBox2->currentIndex(), ComboBox3->currentIndex(),
                              ComboBox4->currentIndex()};
        ApplyTexts();
        if (modules.ActiveModule >= 0) {
            FillEncoderLists();
            QComboBox* const lists[] = {ComboBox2, ComboBox3, ComboBox4};
            for (int i = 0; i < 3; ++i)
                if (chosen[i] >= 0 && chosen[i] < lists[i]->count())
                    lists[i]->setCurrentIndex(chosen[i]);
        }
    }
}

void TForm1::File211Click() {
    const QString page = QString::fromStdString(workDir + "/help/main_" + settings.Lang + ".html");
    if (!QFileInfo::exists(page)) {
        const QString text = GetText("MES19") + page;
        ShowStatus(text);
        return ShowMessageBox(this, QMessageBox::Critical, GetText("ERROR"), text);
    }
    // Without a browser registered on the desktop, the program shows the page itself.
    if (OpenUrl(QUrl::fromLocalFile(page)))
        return;
    if (helpWindow == nullptr)
        helpWindow = new HelpWindow(this);
    helpWindow->ShowPage(QUrl::fromLocalFile(page));
}

void TForm1::File221Click() {
    OKBottomDlg1->exec();
}

} // namespace tavlin
