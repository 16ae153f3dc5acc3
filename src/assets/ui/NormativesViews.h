#pragma once
// The norms windows of a resource: which products consume an expense row
// and how much of it one product takes per period. The material norms
// window (view 36) shows the links of a material row to its products; the
// user chooses the products in a check-list dialog and types the norms. In
// a plan a norm per unit typed in one period holds for the rest of the plan.

#include "core/KvorRefs.h"
#include "economics/ui/ProductChoiceDlgs.h"
#include "views/CustomChangedDlgs.h"
#include "views/IOPlanEcoForms.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class TDependentItem;
class TMasterObject;

// The root row: the expense row whose norms are shown.
class TSumExpensesReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TSumExpensesReflector"; }

    virtual bool NormsByCost();
    TTypeEcoData DataType(int J) override;
    int ConvertIndex(int J) override;
    int GetLevel() override { return -1; }
    bool GetCanEdit(int, int) override { return false; }
    // With the units shown, a natural root row names the unit of its material.
    QString GetName() override;
};

// A product group heading in tree mode.
class TSumProductReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TSumProductReflector"; }

    TTypeEcoData DataType(int) override { return dtNone; }
    bool GetCanEdit(int, int) override { return false; }
    int GetLevel() override { return TPlanEcoReflector::GetLevel() - 1; }
};

// One norm row: the values are the link's, the name is the product's.
class TResourceNormReflector : public TPlanEcoReflector
{
public:
    TResourceNormReflector(TDependentItem *AMaster, TPrimaryForm *AForm);
    const char *ClassName() const override { return "TResourceNormReflector"; }

    TDependentItem *Master() const;
    TKvorItem *OwnerItem();
    virtual bool NormsByCost();
    // Whether the norms are given per unit of each product (meFORUNIT).
    virtual TVarExpenses OwnerInTotal();
    // Whether the link computes the work in progress of its product.
    bool GetNZPCalculation();
    // The link's work in progress at the start of the plan.
    Currency OpeningWip();

    TTypeEcoData DataType(int J) override;
    int ConvertIndex(int J) override;
    bool GetCanEdit(int I, int J) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    void CopyData(int J, int FromIndex, int ToIndex) override;
    void ClearData(int J, int FromIndex, int ToIndex) override;
    // An exact zero is an empty cell; a norm below one shows at least two
    // significant digits.
    QString FormatData(Currency C, int I, int J) override;
    QString FormatDataForEditor(Currency C, int I, int J) override;
    // With the units shown, a natural norm names the unit of its product.
    QString GetName() override;

private:
    int Kind(int I, int J);
    void EvaluateOwner(int FromIndex, int ToIndex);

    // The norm link: another window may delete it (the product unticked,
    // the resource or the product deleted) while this row stands; the row
    // then shows nothing and takes nothing.
    TKvorRef<TDependentItem> FMaster;
};

// The footer "Затраты в НЗП": the work in progress of the current norm row,
// under the current costs of each period.
class TNZPFooterReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TNZPFooterReflector"; }

    TTypeEcoData DataType(int J) override;
    bool GetCanEdit(int, int) override { return false; }
    void GetData(Currency &AData, int I, int J) override;
    int GetLevel() override { return -1; }
    TResourceNormReflector *CurrentRow();
};

// The product check list of a norms window, with a title naming the resource.
class TfmNormChoiceDlg : public TfmProductChoiceDlg
{
    Q_OBJECT

public:
    explicit TfmNormChoiceDlg(QWidget *parent = nullptr);

    QLabel *lbTitle = nullptr;

    void InitDialog(TKvorItem *AGainSt, TKvorItem *AItem, const QString &AName, TProductChoiceList *AList,
                    bool IsSemiProduct) override;
};

// Runs the norms' product choice; true on OK, the ticked entries chosen.
bool ExecNormChoice(TKvorItem *GainSt, TKvorItem *Item, const QString &Name, bool IsSemiProduct,
                    TProductChoiceList *List);

class TExpensesNormativesForm : public TIOPlanEcoForm
{
    Q_OBJECT

public:
    TExpensesNormativesForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TExpensesNormativesForm"; }
    // Wide enough for the names and one period, and for the tool bar's unit
    // label whole.
    int MissingOpeningWidth() override;

    QToolButton *btnShowUnit = nullptr;
    QToolButton *btnTree = nullptr;
    QToolButton *sbSort = nullptr;
    QToolButton *btnSelectProduct = nullptr;
    QLabel *lbExpenseUnit = nullptr;
    QAction *miSelectProduct = nullptr;
    // The editor of the opening work in progress of a norm row (Ctrl+Enter).
    QLineEdit *edNZP0 = nullptr;
    QAction *miM0 = nullptr;
    QAction *miNZP0 = nullptr;
    QAction *miNZP = nullptr;

    TKvorItem *RootItem() const { return FRootSt; }
    bool ShowTree() const { return FShowTree; }
    bool ShowUnit() const { return FShowUnit; }

    // ---- operations introduced, in the class's own order ----
    virtual TMasterObject *MasterList();
    virtual TDependentItem *CreateNormLink();
    virtual void SetRootItem(TKvorItem *Value);
    virtual void UpdateNormCaption() {}
    virtual bool CanLinkProduct(TKvorItem *) { return true; }
    virtual bool NormsByCost();
    virtual bool IsSemiProductChoice() { return false; }
    virtual bool NormsPerTotal();
    virtual void AddNormRow(TDependentItem *Link);
    // The root row for the root item.
    virtual TReflector *CreateRootRow(TKvorItem *Root);

    void UpdateItemList();
    // Production and agricultural plans that compute the work in progress
    // show the current costs beside the norms: two sub-columns, the opening
    // work in progress in a second fixed column and the root row in a second
    // fixed row.
    bool WipMode();
    void miSelectProductClick();
    // Switches the computed sub-column between the norm (0) and the current costs (1).
    void miChangeActiveFactorClick();
    void miNZP0Click();
    void miNZPClick();
    void sbSortClick();
    void btnTreeClick();
    void btnShowUnitClick();

    // ---- inherited operations answered here ----
    void AfterConstruction() override;
    int GetRecalcStopIndex(int AFrom) override;
    int AfterValueTyped(TReflector *R, int P, int S) override;
    void GetShortSheetName(QString &S) override { S = QStringLiteral("Нормы_расхода"); }
    void CheckMenus(int ACol, int ARow) override;
    int GetCurrentFactor() override;
    void SetCurrentFactor(int Value) override;
    void GetFixedRowCaption(int Index, QString &S) override;
    TReflector *GetFooterReflectors(int I) override;
    void InitGrid() override;
    void CalcFixedRowHeights() override;
    void DrawFixedColText(int ACol, int ARow, const QRect &ARect) override;
    void DrawFixedRow(int ACol, int ARow, const QRect &ARect) override;
    void DrawFixedCol(int ACol, int ARow, const QRect &ARect) override;
    void DrawFooterCell(int ACol, int ARow, const QRect &ARect) override;
    // The title names the measure of the norms; with the current costs shown
    // the opening work in progress goes first, "НЗП на начало".
    void FillExportParams(TExportInfoStruct &Info) override;
    void ExportRow(TReflector *R, TExportReflector *ER) override;
    // The period columns of a sheet share one width.
    std::unique_ptr<TExportManager> CreateExportManager(TKvorObject *AOwner) override;
    ~TExpensesNormativesForm() override;

protected:
    void FormCreate() override;
    bool HandleMessage(TMessage &M) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    // Sets the sub-columns, fixed columns and fixed rows for the variant's work-in-progress setting.
    void ApplyWipColumns();
    void StoreOpeningWip();
    TNZPFooterReflector *FNZPFooter = nullptr;
    void UpdateUnitLabel();
    void AddTreeRows(TKvorItem *Parent);
    bool HasLinkBelow(TKvorItem *Item);
    TDependentItem *LinkOf(TKvorItem *Product);

    QString FOldCaption;
    bool FShowTree = false;
    bool FShowUnit = false;
    // Keeps the tree and unit choices of a saved variant.
    void WriteSettings();
    // The unit button is off for norms by cost per whole volume.
    void UpdateShowUnitButton();
    TKvorRef<TKvorItem> FRootSt;
    TKvorRef<TKvorItem> FGainSt;
};

class TMatNormativesForm : public TExpensesNormativesForm
{
    Q_OBJECT

public:
    using TExpensesNormativesForm::TExpensesNormativesForm;
    const char *ClassName() const override { return "TMatNormativesForm"; }

    TMasterObject *MasterList() override;
    void SetRootItem(TKvorItem *Value) override;

protected:
    void FormCreate() override;
};

// The norm row of a variable expense or labour cost.
class TVarExpensesNormReflector : public TResourceNormReflector
{
public:
    using TResourceNormReflector::TResourceNormReflector;
    const char *ClassName() const override { return "TVarExpensesNormReflector"; }
};

// The norms of a variable expense or a labour cost (view 77).
class TVarExpensesNormativesForm : public TExpensesNormativesForm
{
    Q_OBJECT

public:
    using TExpensesNormativesForm::TExpensesNormativesForm;
    const char *ClassName() const override { return "TVarExpensesNormativesForm"; }

    QAction *miM2 = nullptr;
    // Planning in indices: offered, does nothing in this window.
    QAction *miPlanIndex = nullptr;

    TMasterObject *MasterList() override;
    void UpdateNormCaption() override;
    void AddNormRow(TDependentItem *Link) override;

protected:
    void FormCreate() override;
};

// The root row of the semi-product norms: the product's consumption.
class TRootItemReflector : public TSumExpensesReflector
{
public:
    using TSumExpensesReflector::TSumExpensesReflector;
    const char *ClassName() const override { return "TRootItemReflector"; }

    bool NormsByCost() override { return false; }
    int ConvertIndex(int J) override;
};

// A consumer of a semi-finished product and its norm.
class TMasterProductReflector : public TResourceNormReflector
{
public:
    using TResourceNormReflector::TResourceNormReflector;
    const char *ClassName() const override { return "TMasterProductReflector"; }

    bool NormsByCost() override { return false; }
    TVarExpenses OwnerInTotal() override;
};

// The consumers of a semi-finished product and its norms (view 44).
class TfmSemiProductNormatives : public TExpensesNormativesForm
{
    Q_OBJECT

public:
    using TExpensesNormativesForm::TExpensesNormativesForm;
    const char *ClassName() const override { return "TfmSemiProductNormatives"; }

    QAction *miNormMethod = nullptr;

    TMasterObject *MasterList() override;
    TDependentItem *CreateNormLink() override;
    void SetRootItem(TKvorItem *Value) override;
    bool CanLinkProduct(TKvorItem *Product) override;
    bool NormsByCost() override { return false; }
    bool IsSemiProductChoice() override { return true; }
    bool NormsPerTotal() override;
    void AddNormRow(TDependentItem *Link) override;
    TReflector *CreateRootRow(TKvorItem *Root) override;
    QString XLCaption() override { return QStringLiteral("Расход полуфабрикатов"); }

    void miNormMethodClick();

protected:
    void FormCreate() override;
};

// How the norms of a semi-finished product are entered: per unit (0) or per
// whole volume (1) of each consuming product.
class TSemiproductChangedDialog : public TCustomChangedDialog
{
    Q_OBJECT

public:
    explicit TSemiproductChangedDialog(QWidget *parent = nullptr);

    QLineEdit *edName = nullptr;
    QGroupBox *rgInputNormMethod = nullptr;
    QRadioButton *rbPerUnit = nullptr;
    QRadioButton *rbPerVolume = nullptr;

    // True on OK with the other method chosen, then in Method.
    bool Execute(const QString &Name, quint8 &Method);

protected:
    void done(int Result) override;

private:
    int Selected() const;
    void UpdateOkButton();

    quint8 FNormMethod = 0;
};

bool ExecSemiproductChanged(const QString &Name, quint8 &Method);
