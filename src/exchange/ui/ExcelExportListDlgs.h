#pragma once
// The choice and order of the windows of a spreadsheet export run, and of
// the back end (directly or through a file), with a find window for long
// lists.

#include <QDialog>
#include <QPoint>

#include <memory>
#include <vector>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QToolButton;
class TPrimaryForm;
class TURFindDlg;
struct TExportServices;

inline constexpr int kExcelExportListHelpContext = 80356;

class TExcelExporListDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TExcelExporListDlg(QWidget *AParent = nullptr);
    ~TExcelExporListDlg() override;

    // Offers the windows of Source that can export to a spreadsheet, the last
    // one checked; with OK, Destination gets the checked ones in list order
    // and the back end chosen is kept. True when closed with OK.
    bool Execute(const std::vector<TPrimaryForm *> *Source, std::vector<TPrimaryForm *> *Destination);

    TURFindDlg *FindDialog() const { return m_pFindDialog; }

    QListWidget *lbxForms = nullptr;
    QToolButton *sbSelectAll = nullptr;
    QToolButton *sbClear = nullptr;
    QToolButton *sbUp = nullptr;
    QToolButton *sbDown = nullptr;
    QToolButton *sbSearch = nullptr;
    QRadioButton *rbDirect = nullptr;
    QRadioButton *rbViaFile = nullptr;
    QPushButton *buOK = nullptr;
    QPushButton *buCancel = nullptr;
    QPushButton *buHelp = nullptr;

private:
    void Recount();
    void Toggle(QListWidgetItem *Item);
    void SetAllChecked(bool Checked);
    void MoveSelected(int Delta);
    void StartSearch();
    void Search();
    void StoreResult(std::vector<TPrimaryForm *> &Destination);

    TURFindDlg *m_pFindDialog = nullptr;
    QPoint m_ptFindDlgPos;
    bool m_bSearchMode = false;
    int m_nTotalCount = 0;
    int m_nCheckedCount = 0;
};

// Makes the dialog the export services' choice of windows for a
// spreadsheet export run.
void InstallExcelExportList(TExportServices &Services);
