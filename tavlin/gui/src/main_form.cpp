// SPDX-License-Identifier: Apache-2.0
// TForm1: construction, layout, start-up, texts and closing.
#include "main_form.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QShortcut>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>

#include "about_box.h"
#include "built_in_texts.h"
#include "button_glyphs.h"
#include "settings_dialog.h"
#include "tavlin/recognize_all.h"
#include "tavlin/text_encoding.h"
#include "tavlin/workflows.h"
#include "vcl_controls.h"
#include "work_progress.h"

namespace tavlin {
namespace {

// Widgets keep the form designer's names as object names.
template <class W> W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QComboBox* FixedList(QWidget* parent, const char* name, QRect geometry) {
    auto* list = Named(new QComboBox(parent), name);
    list->setEditable(false); // the fixed-list style: choose, never type
    list->setGeometry(geometry);
    return list;
}

QToolButton* SpeedButton(QWidget* parent, const char* name, QRect geometry, const QIcon& glyph) {
    auto* button = Named(new QToolButton(parent), name);
    button->setGeometry(geometry);
    button->setIcon(glyph);
    button->setIconSize(QSize(32, 32));
    button->setAutoRaise(true);
    return button;
}

QLabel* PlacedLabel(QWidget* parent, const char* name, QPoint place) {
    auto* label = Named(new QLabel(parent), name);
    label->move(place);
    return label;
}

void SetLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

} // namespace

TForm1::TForm1(const std::string& folder, QWidget* parent) : QMainWindow(parent), workDir(folder) {
    setObjectName(QStringLiteral("Form1"));
    QFont designFont = font();
    designFont.setPixelSize(11);
    setFont(designFont);
    BuildControls();
    BuildMenu();
    OKBottomDlg = new TOKBottomDlg(this);
    OKBottomDlg1 = new TOKBottomDlg1(this);
    setAcceptDrops(true);
    // The text box takes Ctrl+V itself (its text paste); a picture on the clipboard must still
    // reach the window from there.
    Memo1->installEventFilter(this);
    FormCreate();
    // The window cannot become smaller than its design size; the client area's own minimum
    // makes the main window's layout enforce that.
    client->setMinimumSize(kDesignWidth - kFrameWidth,
                           kDesignHeight - kFrameHeight - kDesignStatusHeight);
    client->installEventFilter(this);
    resize(minimumSizeHint());
}

TForm1::~TForm1() = default;

void TForm1::BuildControls() {
    client = Named(new QWidget(this), "ClientArea");
    setCentralWidget(client);
    BuildRecognitionGroup(client);
    BuildEncodingGroup(client);
    BuildPictures(client);
    Memo1 = Named(new QPlainTextEdit(client), "Memo1");
    Memo1->setGeometry(8, 408, 713, 145);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setSizeGripEnabled(false);
    // In the status bar only while work goes on: the bar keeps its height otherwise.
    progress = new WorkProgress(statusBar());
    connect(progress, &WorkProgress::CancelRequested, this, &TForm1::CancelWork);
    Named(new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &TForm1::CancelWork),
          "CancelShortcut");
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1.start();
}

void TForm1::BuildRecognitionGroup(QWidget* parent) {
    GroupBox1 = Named(new QGroupBox(parent), "GroupBox1");
    GroupBox1->setGeometry(8, 0, 289, 65);
    Label1 = PlacedLabel(GroupBox1, "Label1", QPoint(20, 48));
    Label2 = PlacedLabel(GroupBox1, "Label2", QPoint(144, 48));
    ComboBox1 = FixedList(GroupBox1, "ComboBox1", QRect(141, 19, 92, 21));
    SpeedButton1 = SpeedButton(GroupBox1, "SpeedButton1", QRect(240, 16, 41, 41), RecognizeGlyph());
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    TrackBar1 = Named(new QSlider(Qt::Horizontal, parent), "TrackBar1");
    TrackBar1->setGeometry(16, 16, 129, 33);
    TrackBar1->setRange(0, 24);
    TrackBar1->setTickInterval(1);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setPageStep(1);
    TrackBar1->setValue(12);
    SpeedButton2 = SpeedButton(parent, "SpeedButton2", QRect(304, 16, 41, 41), DecodeGlyph());
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
}

void TForm1::BuildEncodingGroup(QWidget* parent) {
    GroupBox2 = Named(new QGroupBox(parent), "GroupBox2");
    GroupBox2->setGeometry(352, 0, 369, 65);
    ComboBox2 = FixedList(GroupBox2, "ComboBox2", QRect(8, 19, 97, 21));
    ComboBox3 = FixedList(GroupBox2, "ComboBox3", QRect(112, 19, 97, 21));
    // The size list belongs to the window itself, drawn over the encoding group.
    ComboBox4 = FixedList(parent, "ComboBox4", QRect(568, 19, 97, 21));
    ComboBox4->raise();
    // Names such as "Aztec compact 2 layers 19x19" are wider than the list: the hint shows the
    // whole name of the size chosen.
    connect(ComboBox4, &QComboBox::currentTextChanged, ComboBox4, &QComboBox::setToolTip);
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] {
        if (modules.ActiveModule >= 0)
            FillModesAndSizes();
    });
    Label3 = PlacedLabel(GroupBox2, "Label3", QPoint(8, 48));
    Label4 = PlacedLabel(GroupBox2, "Label4", QPoint(112, 48));
    Label5 = PlacedLabel(GroupBox2, "Label5", QPoint(216, 48));
    SpeedButton3 = SpeedButton(GroupBox2, "SpeedButton3", QRect(320, 16, 41, 41), EncodeGlyph());
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm1::SpeedButton3Click);
}

void TForm1::BuildPictures(QWidget* parent) {
    const auto panel = [&](const char* name, QRect geometry) {
        auto* frame = Named(new QFrame(parent), name);
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        frame->setGeometry(geometry);
        return frame;
    };
    Panel1 = panel("Panel1", QRect(8, 72, 353, 330));
    Image1 = Named(new PictureView(Panel1), "Image1");
    Image1->setGeometry(8, 8, 329, 313);
    Panel2 = panel("Panel2", QRect(368, 72, 353, 330));
    Image2 = Named(new PictureView(Panel2), "Image2");
    Image2->setGeometry(8, 8, 329, 313);
}

void TForm1::BuildMenu() {
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    File11 = Named(menuBar()->addMenu(QString()), "File11");
    File111 = Named(File11->addAction(QString(), this, &TForm1::File111Click), "File111");
    File121 = Named(File11->addAction(QString(), this, &TForm1::File121Click), "File121");
    File151 = Named(File11->addAction(QString(), this, &TForm1::File151Click), "File151");
    File111->setShortcut(QKeySequence::Open);
    File121->setShortcut(QKeySequence::Save);
    // Inside the text box Ctrl+C copies its selection, as every text box does; elsewhere the
    // window copies the whole text.
    File151->setShortcut(QKeySequence::Copy);
    File131 = Named(File11->addAction(QString(), this, &TForm1::File131Click), "File131");
    Named(File11->addSeparator(), "N1");
    File141 = Named(File11->addAction(QString(), this, &TForm1::File141Click), "File141");
    File31 = Named(menuBar()->addMenu(QString()), "File31");
    File311 = Named(File31->addAction(QString(), this, &TForm1::PasteFromClipboard), "File311");
    File311->setShortcut(QKeySequence::Paste);
    File21 = Named(menuBar()->addMenu(QString()), "File21");
    File211 = Named(File21->addAction(QString(), this, &TForm1::File211Click), "File211");
    Named(File21->addSeparator(), "N2");
    File221 = Named(File21->addAction(QString(), this, &TForm1::File221Click), "File221");
}

void TForm1::FormCreate() {
    settings = Settings{}; // the defaults stand when the settings file cannot be read
    LoadSettings(SettingsFile(workDir), table, settings);
    FirstShow = true;
    ReadLanguageTexts();
    modules.Discover(workDir, settings.WorkDll);
    if (modules.ModuleCount == 0)
        startProblems << GetText("MES14") + QString::fromStdString(workDir + "/dll");
    TrackBar1->setValue(12);
    ShowStatus(GetText("MES1"));
}

// The language file of the settings; without it the English texts built into the program,
// so that the window keeps its menus and captions, and the user is told which file is amiss.
void TForm1::ReadLanguageTexts() {
    const std::string path = workDir + "/data/text." + settings.Lang;
    if (table.ReadKeyFile(path) == 0)
        return;
    table.ReadKeyText(BuiltInEnglishTexts());
    startProblems << GetText("MES13") + QString::fromStdString(path);
}

void TForm1::ReportStartProblems() {
    if (startProblems.isEmpty())
        return;
    const QString text = startProblems.join(QLatin1Char('\n'));
    startProblems.clear();
    ShowStatus(text);
    ShowMessageBox(this, QMessageBox::Warning, GetText("WARNING"), text);
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FormShow();
}

void TForm1::FormShow() {
    if (!FirstShow)
        return;
    FirstShow = false;
    ApplyTexts();
    OKBottomDlg->FillModuleList(modules);
    if (modules.ActiveModule >= 0)
        FillEncoderLists();
    UpdateReadingControls();
    // Told once the window stands, so that the box has a window to belong to.
    QTimer::singleShot(0, this, &TForm1::ReportStartProblems);
}

// The layout follows the client area: its size plus the design frame and status bar gives
// the outer size the proportional layout is computed from.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client && event->type() == QEvent::Resize)
        FormResize(client->width() + kFrameWidth,
                   client->height() + kDesignStatusHeight + kFrameHeight);
    if (watched == Memo1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) && PastePicture())
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::FormResize(int outerWidth, int outerHeight) {
    const int w = std::max(outerWidth, kDesignWidth);
    const int h = std::max(outerHeight, kDesignHeight);
    const int panelWidth = (w - 32) / 2;
    const int panelHeight = h - 301;
    Panel1->setGeometry(Panel1->x(), Panel1->y(), panelWidth, panelHeight);
    Panel2->setGeometry(panelWidth + 15, Panel2->y(), panelWidth, panelHeight);
    Memo1->setGeometry(Memo1->x(), panelHeight + 78, w - 27, Memo1->height());
    Image1->resize(panelWidth - 24, panelHeight - 17);
    Image2->resize(panelWidth - 24, panelHeight - 17);
}

void TForm1::closeEvent(QCloseEvent* event) {
    work.Cancel(); // a reading under way ends with the window
    FormClose();
    QMainWindow::closeEvent(event);
}

void TForm1::FormClose() {
    if (closed)
        return;
    closed = true;
    modules.FreeModules();
    settings.WorkDll = modules.ActiveModule;
    WriteSettings(SettingsFileForWriting(workDir), settings); // silently skipped when it fails
}

void TForm1::File141Click() {
    close();
}

void TForm1::Timer1Timer() {
    if (statusTicks <= 0)
        return;
    if (--statusTicks == 0)
        statusBar()->showMessage(QString());
}

void TForm1::CancelWork() {
    work.Cancel();
}

void TForm1::ShowStatus(const QString& text) {
    statusTicks = 5;
    statusText = text;
    statusBar()->showMessage(text);
}

QString TForm1::GetText(const char* key) const {
    return QString::fromStdString(Cp1251ToUtf8(table.GetText(key)));
}

void TForm1::UpdateCaption() {
    QString caption = GetText("CAPTION");
    const int active = modules.ActiveModule;
    if (active >= 0 && active < modules.ModuleCount)
        caption += QStringLiteral(" - ") + GetText("ACTIVE") +
                   QString::fromStdString(modules.ModuleNames[active]);
    setWindowTitle(caption);
}

void TForm1::ApplyTexts() {
    UpdateCaption();
    const std::pair<QAction*, const char*> menuTexts[] = {{File11->menuAction(), "F1F"},
                                                          {File111, "F11F"},
                                                          {File121, "F12F"},
                                                          {File151, "F15F"},
                                                          {File131, "F13F"},
                                                          {File141, "F14F"},
                                                          {File31->menuAction(), "F3F"},
                                                          {File311, "F31F"},
                                                          {File21->menuAction(), "F2F"},
                                                          {File211, "F21F"},
                                                          {File221, "F22F"}};
    for (const auto& [action, key] : menuTexts)
        action->setText(GetText(key));
    GroupBox1->setTitle(GetText("GB1"));
    SetLabelText(Label1, GetText("L1"));
    SetLabelText(Label2, GetText("L2"));
    SpeedButton1->setToolTip(GetText("H1"));
    ComboBox1->clear();
    for (const char* key : {"FILTER1", "FILTER2", "FILTER3", "FILTER4", "FILTER5", "FILTER6"})
        ComboBox1->addItem(GetText(key));
    ComboBox1->setCurrentIndex(0);
    SpeedButton2->setToolTip(GetText("H2"));
    GroupBox2->setTitle(GetText("GB2"));
    SetLabelText(Label3, GetText("L3"));
    SetLabelText(Label4, GetText("L4"));
    SetLabelText(Label5, GetText("L5"));
    for (QComboBox* list : {ComboBox2, ComboBox3, ComboBox4}) {
        const QSignalBlocker quiet(list); // the placeholder is not a symbology to follow
        list->clear();
        list->addItem(GetText("NONE"));
        list->setCurrentIndex(0);
    }
    SpeedButton3->setToolTip(GetText("H3"));
    progress->SetTexts(GetText("CANCEL"), GetText("MES35"));
    UpdateReadingControls();
    OKBottomDlg->ApplyTexts(*this);
    OKBottomDlg1->ApplyTexts(*this);
}

int TForm1::ModuleLanguageNumber() const {
    return ModuleLanguage(settings.Lang);
}

namespace {

// Puts names into list with the module's index of each as the entry's data; nothing without
// names (the module lacks the query).
void FillList(QComboBox* list, const std::optional<std::vector<std::string>>& names,
              const std::vector<int>& indexes) {
    if (!names)
        return;
    const QSignalBlocker quiet(list);
    list->clear();
    for (std::size_t i = 0; i < names->size(); ++i)
        list->addItem(QString::fromStdString(Cp1251ToUtf8((*names)[i])),
                      i < indexes.size() ? QVariant(indexes[i]) : QVariant());
    list->setCurrentIndex(0);
}

} // namespace

void TForm1::FillEncoderLists() {
    const EncoderChoices choices = QueryEncoderChoices(
        modules, std::max(ComboBox2->currentIndex(), 0), ModuleLanguageNumber());
    FillList(ComboBox2, choices.Codes, {});
    FillModesAndSizes();
}

// The mode and size lists of the symbology chosen: a module that writes several symbologies
// offers each its own (an Aztec symbol has layers, not the Data Matrix sizes).
void TForm1::FillModesAndSizes() {
    const EncoderChoices choices = QueryEncoderChoices(
        modules, std::max(ComboBox2->currentIndex(), 0), ModuleLanguageNumber());
    FillList(ComboBox3, choices.Modes, choices.ModeIndexes);
    FillList(ComboBox4, choices.Sizes, choices.SizeIndexes);
}

void TForm1::ActiveModuleChanged() {
    UpdateCaption();
    FillEncoderLists();
    UpdateReadingControls();
}

// A module that reads the gray picture as loaded (every symbol, RecognizeAll) uses neither
// the threshold nor the pre-filter: they are disabled, and their hint says why.
void TForm1::UpdateReadingControls() {
    const int active = modules.ActiveModule;
    const bool grayReader = active >= 0 && ReadsAllSymbols(modules, active);
    const QString why = grayReader ? GetText("H4") : QString();
    for (QWidget* control : {static_cast<QWidget*>(TrackBar1), static_cast<QWidget*>(ComboBox1),
                             static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2)}) {
        control->setEnabled(!grayReader);
        control->setToolTip(why);
    }
}

// While work goes on, the commands that would start other work or change what it reads are
// disabled; the window itself, its pictures and Cancel stay live.
void TForm1::ShowWorking(bool working) {
    for (QWidget* control : {static_cast<QWidget*>(GroupBox1), static_cast<QWidget*>(GroupBox2),
                             static_cast<QWidget*>(SpeedButton2), static_cast<QWidget*>(TrackBar1),
                             static_cast<QWidget*>(ComboBox4), static_cast<QWidget*>(menuBar())})
        control->setEnabled(!working);
    if (working) {
        statusBar()->addPermanentWidget(progress);
        progress->Start();
    } else {
        UpdateReadingControls();
        statusBar()->removeWidget(progress);
        progress->Stop();
    }
}

} // namespace tavlin
