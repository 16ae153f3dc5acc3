#pragma once
// The general settings of exported documents and spreadsheets, once for all
// variants: the header fields of an exported table and their order, opening
// the document after the export, the contents and numbering of the user
// report, the colour printer, what the spreadsheet export covers and for
// which language of the office package it writes, the decimal and thousand
// separators, and the forms in which statements are exported. The values
// live in the program's export settings and number settings; the document
// and spreadsheet keys are written to Settings.ini on OK.

#include "views/CustomDlgs.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QTabWidget;
class QToolButton;
class TIDComboBox;
class TRadioGroup;

inline constexpr int kOfficeExportHelpContext = 10029;

class TTuneOfficeExportDlg : public TfmCustomDlg
{
    Q_OBJECT
public:
    // Reads the document and spreadsheet keys of Settings.ini.
    explicit TTuneOfficeExportDlg(QWidget *parent = nullptr);

    // Shows the dialog; on OK takes the settings. True when closed with OK. A
    // Settings.ini that cannot be written raises after the spreadsheet kind
    // was announced, and the header, statement and separator choices are then
    // not taken.
    bool Execute();

    QTabWidget *pcMain = nullptr;
    // " Шапка "
    QWidget *tsHeader = nullptr;
    QCheckBox *cbxPrintHeader = nullptr;
    QGroupBox *gbHeader = nullptr;
    QLabel *laEnterprises = nullptr;
    QListWidget *clbEnterprises = nullptr;
    QToolButton *buSelectAllEnterprises = nullptr;
    QToolButton *buClearAllEnterprises = nullptr;
    QToolButton *sbEnterprisesUp = nullptr;
    QToolButton *sbEnterprisesDn = nullptr;
    QLabel *laProjects = nullptr;
    QListWidget *clbProjects = nullptr;
    QToolButton *buSelectAllProjects = nullptr;
    QToolButton *buClearAllProjects = nullptr;
    QToolButton *sbProjectsUp = nullptr;
    QToolButton *sbProjectsDn = nullptr;
    // " Основные  "
    QWidget *tsOther = nullptr;
    QGroupBox *gbAutoStart = nullptr;
    QCheckBox *cbAutoStart = nullptr;
    QCheckBox *cbxColorPrinter = nullptr;
    QCheckBox *cbxAutoContent = nullptr;
    QCheckBox *cbShowTableNumbers = nullptr;
    TRadioGroup *rgExportToExcel = nullptr;
    TRadioGroup *rgExcelLanguage = nullptr;
    QGroupBox *gbSeparators = nullptr;
    QLabel *lbDecSep = nullptr;
    QLabel *lbThouSep = nullptr;
    TIDComboBox *cbDecSep = nullptr;
    TIDComboBox *cbThouSep = nullptr;
    // " Бухотчетность "
    QWidget *cxtFinance = nullptr;
    TRadioGroup *rgFinExportToWord = nullptr;
    TRadioGroup *rgFinExportToExcel = nullptr;
    TRadioGroup *rgUserReport = nullptr;
    QCheckBox *cbExportData = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One of the two header field lists with its four buttons.
    struct THeaderList {
        QListWidget *List;
        QToolButton *SelectAll;
        QToolButton *ClearAll;
        QToolButton *Up;
        QToolButton *Down;
    };
    QWidget *BuildHeaderPage();
    QWidget *BuildOtherPage();
    QWidget *BuildFinancePage();
    void ConnectHeaderList(const THeaderList &H);
    void FillHeaderList(QListWidget *List, bool Enterprise);
    void FillSeparatorLists();
    void ShowSeparators();
    void UpdateButtons();
    void UpdateListButtons(const THeaderList &H, bool Enabled);
    void SetAllChecked(QListWidget *List, bool Checked);
    void MoveSelected(QListWidget *List, int Step);
    void SeparatorChanged(TIDComboBox *Changed, TIDComboBox *Other);
    void cbShowTableNumbersClick();
    void TakeSettings();

    THeaderList FEnterprises{};
    THeaderList FProjects{};
    // Set while the dialog itself changes the separator lists.
    bool m_bCombosChanging = false;
};
