#pragma once
// The base of the windows that show one agreement at a time (the loan
// agreement schedule, the repayment of opening loans): an input grid under an
// agreement line (a list of the variant's agreements and the add, edit and
// delete buttons) and a description panel that descendants fill with the
// terms of the selected agreement. The grid shows the selected agreement
// only; its rows are the descendant's. The base fixes the command flow, the
// row copy and clearing, and the document and workbook exports of one or all
// agreements through the loan export managers.

#include "views/IOEcoForms.h"

class QComboBox;
class QGridLayout;
class QLabel;
class TfmBaseOneLoan;
class QToolButton;
class TCustomExcelExporter;
class TExportManHolder;
class TFrameExportManager;
class TLoanItem;
struct TLoanItemCreateStruct;

enum TLoanViewKind : quint8 { lvkUnknown, lvkOldLoans, lvkNewLoans, lvkLeasing };

// Lets a window say which item is current when it is not the selected
// agreement's loan: the handler may replace Item.
using TGetCurrentItemEvent = std::function<void(QObject *Sender, TKvorItem *&Item)>;

// A row of these windows: not indented, no value of its own; descendants map
// the row to a series of the window's current agreement.
class TCustomLoansReflector : public TReflector
{
public:
    using TReflector::TReflector;
    const char *ClassName() const override { return "TCustomLoansReflector"; }
    int GetLevel() override { return 0; }
    void GetData(Currency &AData, int, int) override { AData = Currency(); }
    void SetData(Currency, int, int) override {}
    // No colour of the item's own: figures take the window's colours, grey
    // where a cell cannot be edited.
    TColor GetColors(int, int) override { return 0; }
};

class TfmPrimaryLoans : public TIOEcoForm
{
    Q_OBJECT

public:
    TfmPrimaryLoans(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption);
    const char *ClassName() const override { return "TfmPrimaryLoans"; }

    // ---- components ----
    QFrame *paTop = nullptr;
    QLabel *laAgreements = nullptr;
    QComboBox *cbAgreements = nullptr;
    QFrame *paButtons = nullptr;
    QToolButton *buAdd = nullptr;
    QToolButton *buEdit = nullptr;
    QToolButton *buDelete = nullptr;
    QFrame *paDescription = nullptr;
    QAction *actCopyStr = nullptr;
    QAction *actDelStr = nullptr;
    // The agreement commands of the grid's menu (BuildAgreementMenu).
    QAction *miAdd = nullptr;
    QAction *miEdit = nullptr;
    QAction *miDelete = nullptr;
    TGetCurrentItemEvent OnGetCurrentItemEvent;

    // ---- properties ----
    // Null while the window closes, with an empty list or no selection.
    TLoanItem *GetCurrentLoan();
    // The loan of list entry Index; null outside the list and for an entry of another kind.
    TLoanItem *LoanAt(int Index);
    // Selects the entry of Value (none when absent) without the change handler.
    void SetCurrentLoan(TLoanItem *Value);
    bool IsExportingToExcel() const { return m_nExcelCount > 0; }
    TLoanViewKind LoanViewKind() const { return m_eLoanViewKind; }
    // OnGetCurrentItemEvent's answer when assigned (starting from the current
    // loan), else the current loan.
    TKvorItem *GetCurrentItem();

    // ---- operations introduced, in the class's own order ----
    virtual void UpdateButtons();
    virtual void CreateReflectors() = 0;
    virtual void ArrangeHeader() {}
    virtual void AddAgreement() {}
    virtual void EditAgreement(TLoanItem *) {}
    // Asks, marks the agreement deleted, updates the windows that show it,
    // frees it and recalculates the variant.
    virtual void DeleteAgreement(TLoanItem *AItem);
    virtual void AgreementChanged() {}
    // Under a themed style the window's tool buttons are drawn raised.
    virtual void ApplyStyleToButtons();
    // Dynamic operations.
    virtual void ExportLoanToWord(TKvorItem *ALoan, IRTFExport *ADoc);
    virtual void ExportLoanToExcel(TKvorItem *ALoan, TCustomExcelExporter *AExporter);
    virtual void ExportAllToWorkbook(TCustomExcelExporter *AExporter);
    virtual void FillLoanSubManager(int AIndex, TCustomExcelExporter *AExporter, TFrameExportManager *ASubManager);
    // The agreement the exports write: the current loan here.
    virtual TKvorItem *ExportedAgreement();
    // The creation record of an agreement as its export managers read it,
    // its own free pointer at Currency (the agreement's scaled currency name).
    virtual std::unique_ptr<TKvorCreateStruct> AgreementRecord(TKvorItem *AItem, QString *Currency);
    // The workbook export of every agreement of the list.
    virtual std::unique_ptr<TExportManHolder> CreateWorkbookManager();

    // ---- inherited operations answered here ----
    bool CanShowGraphics() override;
    bool CanExportToExcel() override;
    bool ExportToWord(IRTFExport *Document) override;
    bool ExportToExcel(TCustomExcelExporter *Exporter) override;
    std::unique_ptr<TExportManager> CreateExportManager(TKvorObject *AOwner) override;
    void InitFooter() override;
    // Wide enough for the agreement line and its description as well.
    int MissingOpeningWidth() override;
    // The buttons follow the read-only state.
    void SetReadOnly(bool Value) override;
    // An edit in a loan window recalculates to the last period.
    int GetRecalcStopIndex(int) override { return Range(); }
    void AfterConstruction() override;
    // The row copy and clear commands are offered only where they can act.
    void PreparePopupMenu() override;
    // The name column's header shows its caption whatever the sub-columns.
    void DrawFixedColText(int ACol, int ARow, const QRect &ARect) override;

    // ---- commands and events ----
    void cbAgreementsChange();
    void CopyStrExecute();
    void DelStrExecute();
    // The grid's edit test of a cell (true without a handler).
    bool DoEditCell(int ACol, int ARow);
    // The grid column of period index P.
    int ColumnOfPeriod(int P);
    // The number of a new agreement: the largest ident among the family's
    // agreements of the groups (0 to 7) whose bit is in AGroupMask, plus 1.
    static int GetNextLoanNo(TKvorHostObject *AFamily, quint32 AGroupMask);

protected:
    void FormCreate() override;
    void resizeEvent(QResizeEvent *Event) override;
    // Gives the grid the focus when this is the window the user works in: a
    // refresh after an edit in another window must not bring this one forward.
    void FocusGridIfActive();
    // A right-button press on a cell that can be edited makes it current
    // before the grid (and its menu) sees the press.
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    // Cells that cannot be edited show grey figures on the info background.
    TColor ReadOnlyCellTextColor() override;
    // Whether the row commands apply to the current cell: a period column of
    // a row with a reflector that the window lets edit.
    virtual bool RowCommandsApply();
    // Appends the agreement commands and the row commands to the grid's menu.
    void BuildAgreementMenu(const QString &EditCaption, const QStringList &Hints = {});
    // The loans family of the window's variant (asserted).
    TKvorHostObject *LoansFamily();
    // Fills the list, in family order, with the agreements Shown accepts
    // (deleted ones never), selects the last and shows it.
    void RefillAgreements(const std::function<bool(TLoanItem *)> &Shown);
    // Runs the dialog on a new agreement numbered after the groups of
    // AGroupMask; on OK the agreement is made, the list refilled and the
    // other windows told. Null when the dialog was cancelled.
    TLoanItem *AddWithDialog(TfmBaseOneLoan &Dialog, quint32 AGroupMask, double AScaleValue, qint32 AScaleID);
    // Runs the dialog on an agreement's terms; on OK the agreement takes them
    // (its schedule cleared outside its term when ResetSchedule) and the
    // variant is recalculated. The selection is kept either way.
    void EditWithDialog(TLoanItem *AItem, TfmBaseOneLoan &Dialog, bool ResetSchedule);
    // A caption and a bold value label in row Row of a description grid.
    static QLabel *AddDescriptionLine(QGridLayout *Layout, int Row, const QString &Caption);
    // Recalculates the variant from the window's family and tells every other window.
    void RecalcAndNotify(int AFrom);
    // Prepares the export record of an agreement, which carries its creation record.
    std::unique_ptr<TKvorCreateStruct> PrepareLoanExport(TKvorItem *ALoan, TExportInfoStruct &Info,
                                                         QString &CurrencyName, IRTFExport *ADoc,
                                                         TCustomExcelExporter *AExporter);
    // Runs Action for every entry, each selected in turn; the selection is restored afterwards.
    void ForEachEntry(const std::function<void(int Index)> &Action);
    // "кредитные" or "лизинговые", as the export messages name the window's agreements.
    QString AgreementsWord() const;

    TLoanViewKind m_eLoanViewKind = lvkUnknown;
    int m_nExcelCount = 0;

private:
    // The menu's agreement commands take the state of the matching buttons.
    void SyncMenuWithButtons();
};
