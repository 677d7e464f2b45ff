// SPDX-License-Identifier: Apache-2.0
#include "settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "main_form.h"
#include "tavlin/text_encoding.h"
#include "tavlin/workflows.h"
#include "vcl_controls.h"

namespace tavlin {
namespace {

// Lets the user edit the settings and pick the active module, with the main form as the source of
// texts, settings and module table. The constructor only builds and places the controls;
// ApplyTexts then gives them their words and fills the language list, so it has to run before
// LoadFrom can select a language. Edits stay in the controls until OKBtnClick has checked them and
// writes them to the form's settings. Choosing a module is different: it acts on the form at once,
// and Cancel does not take it back.
constexpr int kMinBlock = 50, kMaxBlock = 500;
constexpr int kMinCells = 1, kMaxCells = 10;

// The geometry is in pixels relative to the widget's parent. Returning the pointer with its own
// type lets a control be created, placed and stored in one expression.
template <class W> W* Placed(W* widget, const char* name, QRect geometry) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

// Gets a position but no size, which depends on the text that SetLabelText sets later.
QLabel* PlacedLabel(QWidget* parent, const char* name, QPoint place) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(place);
    return label;
}

// No layout manages these labels, so without the resize a longer translation would be cut off.
void SetLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

} // namespace

TOKBottomDlg::TOKBottomDlg(TForm1* owner) : QDialog(owner), form(owner) {
    setObjectName(QStringLiteral("OKBottomDlg"));
    // Laid out for the main window's design font; a window does not inherit its owner's font.
    setFont(owner->font());
    setFixedSize(484, 226);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // Made before the groups because later siblings lie on top: the frame's rectangle covers all
    // three groups, and above them it would take their mouse clicks.
    auto* bevel = Placed(new QFrame(this), "Bevel1", QRect(8, 8, 465, 185));
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    BuildBinarisationGroup();
    BuildGeneralGroup();
    BuildModuleGroup();
    Button3 = Placed(new QPushButton(this), "Button3", QRect(384, 197, 88, 25));
    OKBtn = Placed(new QPushButton(this), "OKBtn", QRect(167, 196, 75, 25));
    OKBtn->setDefault(true);
    CancelBtn = Placed(new QPushButton(this), "CancelBtn", QRect(247, 196, 75, 25));
    connect(Button3, &QPushButton::clicked, this, &TOKBottomDlg::Button3Click);
    connect(OKBtn, &QPushButton::clicked, this, &TOKBottomDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TOKBottomDlg::BuildBinarisationGroup() {
    GroupBox1 = Placed(new QGroupBox(this), "GroupBox1", QRect(16, 16, 265, 105));
    CheckBox1 = Placed(new QCheckBox(GroupBox1), "CheckBox1", QRect(16, 24, 233, 17));
    Label1 = PlacedLabel(GroupBox1, "Label1", QPoint(16, 52));
    Edit1 = Placed(new QLineEdit(GroupBox1), "Edit1", QRect(184, 48, 73, 21));
    CheckBox2 = Placed(new QCheckBox(GroupBox1), "CheckBox2", QRect(16, 80, 241, 17));
}

// The module size and the language in a group of their own, so that neither reads as part of
// the binarisation above them; the edits line up with the binarisation's block size.
void TOKBottomDlg::BuildGeneralGroup() {
    GroupBox3 = Placed(new QGroupBox(this), "GroupBox3", QRect(16, 124, 265, 65));
    Label2 = PlacedLabel(GroupBox3, "Label2", QPoint(16, 21));
    Edit2 = Placed(new QLineEdit(GroupBox3), "Edit2", QRect(184, 17, 73, 21));
    Label3 = PlacedLabel(GroupBox3, "Label3", QPoint(16, 44));
    // Ends at x = 96 + 161 = 257, flush with the edits at 184 + 73.
    ComboBox1 = Placed(new QComboBox(GroupBox3), "ComboBox1", QRect(96, 40, 161, 21));
}

void TOKBottomDlg::BuildModuleGroup() {
    GroupBox2 = Placed(new QGroupBox(this), "GroupBox2", QRect(288, 16, 177, 169));
    ListBox1 = Placed(new QListWidget(GroupBox2), "ListBox1", QRect(8, 24, 161, 105));
    Button1 = Placed(new QPushButton(GroupBox2), "Button1", QRect(8, 136, 75, 25));
    Button2 = Placed(new QPushButton(GroupBox2), "Button2", QRect(88, 136, 75, 25));
    connect(Button1, &QPushButton::clicked, this, &TOKBottomDlg::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TOKBottomDlg::Button2Click);
}

int TOKBottomDlg::LoadFrom(const Settings& settings) {
    CheckBox1->setChecked(settings.Adapt);
    CheckBox2->setChecked(settings.Zoom);
    Edit1->setText(QString::number(settings.Block));
    Edit2->setText(QString::number(settings.Cells));
    // Tests for a prefix: "ru" and "ru_RU" give 1, anything else, an empty string included, gives
    // 0. The numbers follow the order of entries in ApplyTexts, on which OKBtnClick relies too.
    const int entry = settings.Lang.rfind("ru", 0) == 0 ? 1 : 0;
    ComboBox1->setCurrentIndex(entry);
    return entry;
}

int TOKBottomDlg::LanguageEntry() const {
    return ComboBox1->currentIndex();
}

void TOKBottomDlg::ApplyTexts(const TForm1& texts) {
    setWindowTitle(texts.GetText("DIALOG1"));
    GroupBox1->setTitle(texts.GetText("DIALOG1_1"));
    CheckBox1->setText(texts.GetText("DIALOG1_2"));
    SetLabelText(Label1, texts.GetText("DIALOG1_3"));
    CheckBox2->setText(texts.GetText("DIALOG1_4"));
    SetLabelText(Label2, texts.GetText("DIALOG1_5"));
    SetLabelText(Label3, texts.GetText("DIALOG1_6"));
    GroupBox3->setTitle(texts.GetText("DIALOG1_11"));
    GroupBox2->setTitle(texts.GetText("DIALOG1_7"));
    Button1->setText(texts.GetText("DIALOG1_8"));
    Button2->setText(texts.GetText("DIALOG1_9"));
    Button3->setText(texts.GetText("DIALOG1_10"));
    OKBtn->setText(texts.GetText("OK"));
    CancelBtn->setText(texts.GetText("CANCEL"));
    CheckBox1->setToolTip(texts.GetText("DIALOG1_H1"));
    CheckBox2->setToolTip(texts.GetText("DIALOG1_H2"));
    Button3->setToolTip(texts.GetText("DIALOG1_H3"));
    Button2->setToolTip(texts.GetText("DIALOG1_H4"));
    // Refilling loses the selected language and leaves English shown, so the caller has to select
    // the entry again afterwards.
    ComboBox1->clear();
    ComboBox1->addItem(QStringLiteral("English (Английский)"));
    ComboBox1->addItem(QStringLiteral("Russian (Русский)"));
    ComboBox1->setCurrentIndex(0);
}

void TOKBottomDlg::FillModuleList(const ModuleTable& modules) {
    ListBox1->clear();
    // One line for each module in table order, so a row number is also the module's index;
    // SelectedLoadedModule depends on this.
    for (int i = 0; i < modules.ModuleCount; ++i)
        ListBox1->addItem(QString::fromStdString(modules.ListLine(i)));
}

void TOKBottomDlg::Refuse(const char* key) {
    ShowMessageBox(this, QMessageBox::Critical, form->GetText("ERROR"), form->GetText(key));
}

void TOKBottomDlg::OKBtnClick() {
    // Both fields are checked before the first setting is written, so a refusal changes nothing
    // and leaves the dialog open. The limits themselves are accepted: 50 and 500 pass, 49 and 501
    // do not.
    const int block = ParseDecimal(Edit1->text().toStdString());
    if (block < kMinBlock || block > kMaxBlock)
        return Refuse("MES7");
    const int cells = ParseDecimal(Edit2->text().toStdString());
    if (cells < kMinCells || cells > kMaxCells)
        return Refuse("MES8");
    Settings& settings = form->CurrentSettings();
    settings.Block = block;
    settings.Adapt = CheckBox1->isChecked();
    settings.Zoom = CheckBox2->isChecked();
    settings.Cells = cells;
    settings.Lang = ComboBox1->currentIndex() == 0 ? "en" : "ru";
    accept();
}

// Only the controls change; the settings keep their values until OK. Language and module are left
// alone.
void TOKBottomDlg::Button3Click() {
    Edit1->setText(QStringLiteral("400"));
    Edit2->setText(QStringLiteral("2"));
    CheckBox1->setChecked(true);
    CheckBox2->setChecked(false);
}

int TOKBottomDlg::SelectedLoadedModule() {
    const ModuleTable& modules = form->Modules();
    const int i = ListBox1->currentRow();
    // With no line selected currentRow is -1. The range tests come first so that ModuleLoaded is
    // not read outside the table.
    if (i >= 0 && i < modules.ModuleCount && modules.ModuleLoaded[i])
        return i;
    ShowMessageBox(this, QMessageBox::Warning, form->GetText("WARNING"), form->GetText("MES9"));
    return -1;
}

void TOKBottomDlg::Button2Click() {
    const int i = SelectedLoadedModule();
    if (i < 0)
        return;
    const ModuleTable& modules = form->Modules();
    // Versions are kept in thousandths: 2150 is shown as "2.150".
    const QString caption = form->GetText("VERSION") +
                            QString::fromStdString(modules.ModuleNames[i]) + QStringLiteral(" ") +
                            QString::asprintf("%5.3f", modules.ModuleVersions[i] * 0.001);
    // Goes by the stored language, not by one picked in ComboBox1 but not yet confirmed.
    const std::string description =
        ModuleDescription(modules, i, ModuleLanguage(form->CurrentSettings().Lang));
    // fromStdString expects UTF-8, hence the conversion.
    ShowMessageBox(this, QMessageBox::Information, caption,
                   QString::fromStdString(Cp1251ToUtf8(description)));
}

void TOKBottomDlg::Button1Click() {
    const int i = SelectedLoadedModule();
    if (i < 0)
        return;
    form->Modules().MakeActive(i);
    form->ActiveModuleChanged();
    // Rebuilding the list clears its selection, so the row is chosen again afterwards.
    FillModuleList(form->Modules());
    ListBox1->setCurrentRow(i);
}

} // namespace tavlin
