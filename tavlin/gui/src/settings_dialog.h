// SPDX-License-Identifier: Apache-2.0
// TOKBottomDlg: the settings dialog (binarisation, module size, language, active module).
#pragma once

#include <QDialog>

#include "tavlin/module_table.h"
#include "tavlin/settings.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tavlin {

class TForm1;

class TOKBottomDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TOKBottomDlg(TForm1* form);

    // Puts the current settings into the controls; returns the language entry shown.
    int LoadFrom(const Settings& settings);
    int LanguageEntry() const;
    void ApplyTexts(const TForm1& form);
    void FillModuleList(const ModuleTable& modules);

  public slots:
    void OKBtnClick();
    void Button1Click(); // make the selected module active
    void Button2Click(); // the selected module's version and description
    void Button3Click(); // defaults into the controls

  private:
    void BuildBinarisationGroup();
    void BuildGeneralGroup();
    void BuildModuleGroup();
    // The selected line when it names a loaded module; otherwise the warning and -1.
    int SelectedLoadedModule();
    void Refuse(const char* key);

    TForm1* form;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QGroupBox* GroupBox3 = nullptr; // module size and language
    QLabel* Label3 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};

} // namespace tavlin
