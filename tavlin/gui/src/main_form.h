// SPDX-License-Identifier: Apache-2.0
// TForm1: the main window. Recognition, decoding and encoding on the active module, the
// module table, the settings and the language texts.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

#include "background_work.h"
#include "tavlin/key_file.h"
#include "tavlin/module_table.h"
#include "tavlin/prepare_image.h"
#include "tavlin/settings.h"
#include "tavlin/symbol_render.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSlider;
class QToolButton;

namespace tavlin {

struct AllSymbolsReport;
struct ReadingPlan;
struct ReadingReport;

class HelpWindow;
class PictureView;
class TOKBottomDlg;
class TOKBottomDlg1;
class WorkProgress;

class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    // Design size of the window's outer frame, and what the frame adds around the client
    // area (menu excluded).
    static constexpr int kDesignWidth = 740;
    static constexpr int kDesignHeight = 631;
    static constexpr int kFrameWidth = 8;
    static constexpr int kFrameHeight = 54;
    static constexpr int kDesignStatusHeight = 19; // the status bar inside the client area
    // How long a module may read before it is stopped: a photograph of many megapixels takes
    // seconds, a module that never returns is ended after this.
    static constexpr int kReadingTimeLimitMs = 60000;

    // Runs FormCreate: settings, language texts, module discovery under workDir.
    explicit TForm1(const std::string& workDir, QWidget* parent = nullptr);
    ~TForm1() override;

    // Operations the other windows use.
    void ShowStatus(const QString& text);
    QString GetText(const char* key) const;
    int ReadKeyFile(const std::string& path) { return table.ReadKeyFile(path); }
    void ApplyTexts();
    void FillEncoderLists();
    void UpdateCaption();
    // Another module was made active: caption, encoding lists and the controls that apply.
    void ActiveModuleChanged();

    // Opening and saving without the file dialogs (drops, the clipboard and tests use these).
    // Saving writes the format the name ends in (.png, .bmp, .svg for a drawn symbol), else the
    // chosen filter's, and adds that extension; the status line says where the picture went.
    bool OpenPicture(const QString& path);
    bool OpenImage(const QImage& image, const QString& origin);
    bool SaveRightPicture(const QString& chosenName, const QString& chosenFilter = {});

    // State, for the dialogs and for tests.
    const std::string& WorkDir() const { return workDir; }
    Settings& CurrentSettings() { return settings; }
    ModuleTable& Modules() { return modules; }
    const QString& StatusText() const { return statusText; }
    int StatusTicks() const { return statusTicks; }
    TOKBottomDlg* SettingsDialog() const { return OKBottomDlg; }
    TOKBottomDlg1* AboutBox() const { return OKBottomDlg1; }
    PictureView* LeftImage() const { return Image1; }
    PictureView* RightImage() const { return Image2; }
    HelpWindow* HelpPages() const { return helpWindow; }
    void SetReadingTimeLimit(int milliseconds) { readingTimeLimitMs = milliseconds; }
    // Long work (loading, reading) runs off the window's thread; meanwhile the window handles
    // its events, shows the work's progress and can cancel it (the Cancel button, Esc).
    bool Working() const { return work.Busy(); }
    WorkProgress* Progress() const { return progress; }

  public slots:
    void File111Click();      // open picture
    void File121Click();      // save picture
    void File131Click();      // settings
    void File141Click();      // exit
    void File151Click();      // copy the text to the clipboard
    void File211Click();      // help
    void File221Click();      // About
    void SpeedButton1Click(); // recognise
    void SpeedButton2Click(); // decode
    void SpeedButton3Click(); // encode
    void Timer1Timer();
    // Edit, Paste (Ctrl+V anywhere): a picture on the clipboard (or a picture file's name) is
    // opened, wherever the focus is; text goes into the text box.
    void PasteFromClipboard();
    void CancelWork();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void FormCreate();
    void FormShow();
    void FormResize(int outerWidth, int outerHeight);
    void FormClose();
    void BuildControls();
    void BuildRecognitionGroup(QWidget* client);
    void BuildEncodingGroup(QWidget* client);
    void BuildPictures(QWidget* client);
    void BuildMenu();
    PrepareOptions CurrentPrepareOptions() const;
    void ShowError(const char* key);
    template <class Result>
    std::optional<Result> WhileWorking(std::function<Result(const CancelSignal& cancel)> job);
    void ShowWorking(bool working);
    std::optional<ReadingReport> ReadPreparedPicture(const ReadingPlan& plan);
    std::optional<AllSymbolsReport> ReadAllSymbols(int module);
    void ShowReadingOutcome(const ReadingReport& report, const char* exportName);
    void ShowAllSymbols(const AllSymbolsReport& report);
    QString FailureStatus(int result, const std::optional<std::string>& moduleMessage,
                          const char* exportName) const;
    void ClearResult();
    void ShowTexts(const QStringList& texts, const QString& shown);
    bool PastePicture();
    void FillModesAndSizes();
    void UpdateReadingControls();
    int ModuleLanguageNumber() const;
    void ReadLanguageTexts();
    void ReportStartProblems();

    std::string workDir;
    Settings settings;
    KeyTable table;
    ModuleTable modules;
    bool FirstShow = true;
    QString statusText;
    int statusTicks = 0;
    bool closed = false;
    int readingTimeLimitMs = kReadingTimeLimitMs;
    QString shownResult;       // the text a reading put into Memo1, until it is edited
    QStringList shownTexts;    // the texts behind it, as read (no numbers, controls as such)
    QStringList startProblems; // what the working folder lacks, told once the window shows
    std::optional<ModuleGrid> drawnSymbol; // the modules of the symbol Image2 shows, if drawn

    QWidget* client = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QSlider* TrackBar1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QComboBox* ComboBox4 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QWidget* Panel1 = nullptr;
    PictureView* Image1 = nullptr;
    QWidget* Panel2 = nullptr;
    PictureView* Image2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QTimer Timer1;
    QMenu* File11 = nullptr;
    QMenu* File21 = nullptr;
    QAction* File111 = nullptr;
    QAction* File121 = nullptr;
    QAction* File131 = nullptr;
    QAction* File141 = nullptr;
    QAction* File151 = nullptr;
    QAction* File211 = nullptr;
    QAction* File221 = nullptr;
    QMenu* File31 = nullptr;
    QAction* File311 = nullptr;
    TOKBottomDlg* OKBottomDlg = nullptr;
    TOKBottomDlg1* OKBottomDlg1 = nullptr;
    HelpWindow* helpWindow = nullptr; // made when help first needs a window of its own
    WorkProgress* progress = nullptr;
    BackgroundWork work; // declared last, so ended first: no work outlives the window
};

} // namespace tavlin
