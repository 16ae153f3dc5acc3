#pragma once
// The window "Лизинговое соглашение" (view 90): the leasing agreements of a
// plan variant, one at a time. The grid lists the lines of the selected
// agreement with one column per period of its term and a total column; two
// footer rows give the payments with VAT and their running total. The user
// enters the input lines; every edit evaluates the agreement and recalculates
// the variant from the leasing family, telling the expense windows when the
// leasing-payments row appears or goes.

#include "core/KvorRefs.h"
#include "loans/ui/PrimLoansForms.h"

class QLabel;
class QMenu;
class QStatusBar;
class TLeasingItem;
class TCustomLeasingItem;

// A row of the window: one line of the agreement, in the agreement's scale
// (percent lines unscaled); past the term the summed lines show their total.
class TLeasingReflector : public TReflector
{
public:
    TLeasingReflector(TKvorItem *AItem, TPrimaryForm *AForm, const QString &AnAlias = QString());
    const char *ClassName() const override { return "TLeasingReflector"; }
    int GetLevel() override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    bool GetNoEdit() override;
    TTypeEcoData DataType(int J) override;
    QString FormatData(Currency C, int I, int J) override;
    QString FormatDataForEditor(Currency C, int I, int J) override;
    TColor GetColors(int, int) override { return 0; }

protected:
    TCustomLeasingItem *Line();
    double Scale();
};

// The second footer row: the running sum of the shown payments with VAT.
class TFooterReflector : public TLeasingReflector
{
public:
    using TLeasingReflector::TLeasingReflector;
    const char *ClassName() const override { return "TFooterReflector"; }
    void GetData(Currency &AData, int I, int J) override;
};

class TfmLeasings : public TfmPrimaryLoans
{
    Q_OBJECT

public:
    TfmLeasings(TViewLink *AViewLink, quint16 AViewType);
    ~TfmLeasings() override;
    const char *ClassName() const override { return "TfmLeasings"; }
    void AfterConstruction() override;

    // ---- components ----
    QWidget *PaintBox = nullptr;
    QStatusBar *LeasingStatus = nullptr;
    QLabel *laCurrency = nullptr;
    QToolButton *btnCopy = nullptr;
    QToolButton *btnNDS = nullptr;
    QToolButton *sbRevert = nullptr;
    QMenu *GridMenu = nullptr;
    QAction *miCopyLine = nullptr;
    QAction *pmiAddItem = nullptr;
    QAction *pmiEditItem = nullptr;
    QAction *pmiDeleteItem = nullptr;
    QAction *miRevertBis = nullptr;
    QAction *miCopyFrom = nullptr;
    QAction *miUniformly = nullptr;
    QAction *miCopyNDS = nullptr;
    // The window's own menu: the copy of the accrued payments (hidden, for
    // a right press on that line) and the restore of the norm.
    QAction *miCopy = nullptr;
    QAction *miRevert = nullptr;

    TLeasingItem *CurrentLeasing() const;
    TReflector *FooterReflector() const { return FFooterReflector; }
    // The grid column of period P of the current agreement.
    int ColumnOfLeasingPeriod(int P);

    // ---- line commands ----
    void CopyAccrued();
    void SpreadAccrued();
    void CopyVAT();
    void RestoreNorm();
    void CopyLine();
    void AddUserLine();
    void RenameUserLine();
    void DeleteUserLine();
    // A user line dragged from row FromIndex onto row ToIndex moves among
    // the lines of its host; every other move snaps back.
    void MoveUserLine(int FromIndex, int ToIndex);

    // ---- inherited operations answered here ----
    void UpdateButtons() override;
    void PreparePopupMenu() override;
    void CreateReflectors() override;
    void AddAgreement() override;
    void EditAgreement(TLoanItem *) override;
    void DeleteAgreement(TLoanItem *) override;
    void AgreementChanged() override;
    void InitColCount() override;
    void GetColumnCaption(int ACol, QString &S) override;
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;
    void DrawFooterCell(int ACol, int ARow, const QRect &ARect) override;
    void FreeRootReflector() override;
    // The exports write the current agreement with its terms.
    TKvorItem *ExportedAgreement() override;
    std::unique_ptr<TKvorCreateStruct> AgreementRecord(TKvorItem *AItem, QString *Currency) override;
    std::unique_ptr<TExportManHolder> CreateWorkbookManager() override;
    std::unique_ptr<TExportManager> CreateExportManager(TKvorObject *AOwner) override;
    // The exported columns are captioned as the grid's: the periods of the term, then "Итого".
    void FillExportParams(TExportInfoStruct &Info) override;
    void EditFinished(TQivCustomGrid *Sender, int ACol, int ARow, const QString &Value, bool Ok);

protected:
    void FormCreate() override;
    int DoGetLookUpStartIndex() override;
    int DoGetLookUpStopIndex() override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    bool HandleMessage(TMessage &M) override;

private:
    TKvorHostObject *LeasingFamily();
    void RefillList();
    // The agreement of entry At of the list, when the family still holds it.
    TLeasingItem *ListedAgreement(int At);
    void SelectRemembered();
    void SetCurrentLeasing(TLeasingItem *Value);
    // Rebuilds the rows, lays the grid out and tells the other windows.
    void RowsChanged();
    void RebuildRows();
    void ListLines(TCustomLeasingItem *Line);
    // Evaluates the agreement from Start and recalculates the variant, telling
    // the windows when the expense row's all-zero flag is no longer WasEmpty.
    void Recalculate(int Start, bool WasEmpty);
    void AfterLineCommand(bool WasEmpty);
    // The expense row that receives the leasing payments, and its all-zero flag.
    TKvorItem *ExpenseRow();
    bool ExpenseRowEmpty();
    TCustomLeasingItem *CurrentLine();
    TCustomLeasingItem *LineOfRow(int ARow);
    void ShowGridMenu(const QPoint &At);

    // The agreement shown, which another window or an import may delete
    // while this one is open: it then reads null, as with no agreement.
    TKvorRef<TLeasingItem> FCurrentLeasing;
    qint16 FCurrLeasingNum = -1;
    bool FStarted = false;
    TReflector *FFooterReflector = nullptr;
    bool m_bCopyZEnabled = false;
};
