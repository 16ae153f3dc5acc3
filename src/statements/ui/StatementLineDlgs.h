#pragma once
// The small modal dialogs of the statement windows and commands: a user line
// under a statement line, the names of the income statement's own lines, the
// destination of a column copy, and the additional tax data of the income
// statement. Each is driven by one entry function that answers the user's
// choice; questions and refusals go through the message service.

#include <QDialog>
#include <QStringList>

#include <vector>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFinGlobalInpItem;
class TFinLocalInpItem;
class TKvorHostObject;
class TNumInp;
class TProjectManager;

// "Добавление статьи": a new line under a statement line, typed or chosen
// among the catalogue's lines under it that the variant does not have yet.
class TAddUserStDlg : public QDialog
{
    Q_OBJECT

public:
    TAddUserStDlg(TFinLocalInpItem *AParentSt, int ACurrentPeriod, QWidget *AParent = nullptr);

    // The catalogue line for the new line (null when cancelled); GlbSt2 the
    // one for its mirror under the other of the income statement's lines 100
    // and 200, when the parent is one of them.
    static TFinGlobalInpItem *ExecuteAddUserSt(TFinLocalInpItem *AParentSt, int ACurrentPeriod,
                                               TFinGlobalInpItem *&GlbSt2);

    QLabel *ParentStName = nullptr;
    QComboBox *cbItemName = nullptr;
    QPushButton *buOK = nullptr;
    QPushButton *buCancel = nullptr;

    TFinGlobalInpItem *ReturnGlbSt = nullptr;
    TFinGlobalInpItem *ReturnGlbSt2 = nullptr;

private:
    void buOKClick();
    // The other of the lines 100 and 200 of group 1 for one of them; null otherwise.
    TFinGlobalInpItem *MirrorParent();

    TFinLocalInpItem *ParentSt;
    int CurrentPeriod;
};

// The names of the income statement's lines 011 .. 018 and 021 .. 028.
class TRenameReportItemsDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TRenameReportItemsDlg(TProjectManager *AManager, QWidget *AParent = nullptr);

    // True when names were written into the catalogue.
    static bool ExecuteRenameReportItemsDlg(TProjectManager *AManager);

    // Name110 .. Name180 in order.
    std::vector<QLineEdit *> Names;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *HelpBtn = nullptr;

private:
    // Writes the edits into the lines; false when every name stayed as it was.
    bool Apply();
    TFinGlobalInpItem *CatalogueLine(qint16 Ident);

    TProjectManager *FManager;
};

// Renames the income statement's own lines, refreshes every window of every
// variant and writes the global information file.
void RenameReportItems(TProjectManager *AManager);

// "Копирование данных": the period and the column a column is copied to.
class TExpDestDlg : public QDialog
{
    Q_OBJECT

public:
    TExpDestDlg(TKvorHostObject *AProject, int ABegDateIdx, int AEndDateIdx, const std::vector<QStringList> &AColumns,
                int ACurrentDateIdx, int ANumCol, QWidget *AParent = nullptr);

    // On entry ASelectDateIdx and ANumCol name the source; on OK they hold
    // the destination. AColumns: the column captions of each period from
    // ABegDateIdx on.
    static bool Execute(TKvorHostObject *AProject, int ABegDateIdx, int AEndDateIdx,
                        const std::vector<QStringList> &AColumns, int &ASelectDateIdx, int &ANumCol);

    QComboBox *cbDate = nullptr;
    QGroupBox *rgColumn = nullptr;
    QLabel *FromTimeLabel = nullptr;
    QLabel *FromColumnLabel = nullptr;
    QPushButton *btOk = nullptr;
    QPushButton *btCancel = nullptr;

    int SelectedDateIdx() const;
    int SelectedColumn() const;

private:
    void RebuildColumns();
    void UpdateOkButton();
    void FitHeight();

    int FBegDateIdx;
    int FEndDateIdx;
    int FCurrentDateIdx;
    int FNumCol;
    std::vector<QStringList> FExpDestDlgArray;
    QButtonGroup *FColumnButtons = nullptr;
};

// "Копирование данных" of the single-column windows: from the current
// period to a period chosen in a list.
class TMonoExpDestDlg : public QDialog
{
    Q_OBJECT

public:
    // ADates: the texts of the list; APeriods: the period index beside each.
    TMonoExpDestDlg(const QString &AFromText, const QStringList &ADates, const std::vector<int> &APeriods,
                    QWidget *AParent = nullptr);

    // True on OK with a date chosen; the chosen period goes to APeriod.
    static bool Execute(const QString &AFromText, const QStringList &ADates, const std::vector<int> &APeriods,
                        int &APeriod);

    QLabel *FromTimeLabel = nullptr;
    QComboBox *cbDate = nullptr;
    QPushButton *btOk = nullptr;
    QPushButton *btCancel = nullptr;

    // The period of the chosen entry; -1 without one.
    int SelectedPeriod() const;

private:
    std::vector<int> FPeriods;
};

// "Добавление статьи" of the single-column windows: one of the hidden lines
// under a line, chosen by name.
class TAddFixedUserStDlg : public QDialog
{
    Q_OBJECT

public:
    TAddFixedUserStDlg(const QString &AParentName, const QStringList &ANames, QWidget *AParent = nullptr);

    // The index of the chosen name; -1 when cancelled.
    static int Execute(const QString &AParentName, const QStringList &ANames);

    QLabel *ParentStName = nullptr;
    QComboBox *cbItemName = nullptr;
    QPushButton *buOK = nullptr;
    QPushButton *buCancel = nullptr;
};

// A caption on one line: line breaks as blanks, trimmed, no double blanks.
QString CleanColumnCaption(const QString &S);

// "Дополнительные данные": the tax base, the unified agricultural tax paid
// and the depreciation of the income statement, in the base period.
class TfmDopData : public QDialog
{
    Q_OBJECT

public:
    explicit TfmDopData(TKvorHostObject *AProject, QWidget *AParent = nullptr);

    // True when the user confirmed; a variant of years gets no dialog.
    static bool ExecuteDopData(TKvorHostObject *AProject);

    TNumInp *NalProfit = nullptr;
    TNumInp *ECXNTax = nullptr;
    TNumInp *niDeprecation = nullptr;
    QLabel *NalProfitLabel = nullptr;
    QLabel *ECXNTaxLabel = nullptr;
    QPushButton *buOK = nullptr;
    QPushButton *buCancel = nullptr;
    QPushButton *buHelp = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void Store();

    TKvorHostObject *FProject;
    bool FAgro = false;
};

// What remains of a number being typed into the additional data: an empty
// text becomes "0"; a text that reads as a number stays; otherwise it is cut
// at the character that stops the reading (a second decimal separator is
// dropped). Caret: where the caret goes (at least 1).
QString FilterDopDataText(const QString &Text, QChar DecimalSeparator, QChar ThousandSeparator, int &Caret);
