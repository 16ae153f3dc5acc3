#pragma once
// The window "Расчет налогов, сборов, начислений" (view 32, family 23): one
// row per tax row and, for every period, the rate, the base and the amount
// of the tax. The user types rates and bases, adds taxes through the
// new-tax dialog, deletes and reorders them, and opens the windows of the
// insurance contributions, the budget shares, the rates and the oil sections.
//
// An ad-valorem rate is kept in thousandths of a percent: the window shows
// and takes it in percent. A VAT sub-row takes its rate in the first planned
// period only, and that rate holds for every period.

#include "core/KvorRefs.h"
#include "views/IOPlanEcoForms.h"
#include "views/ItemEntryRoutines.h"

#include <QDialog>

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TStringList;

class TTaxReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TTaxReflector"; }

    // Whether the rate of the row is an ad-valorem one (thousandths of a percent).
    bool IsAdValorem();
    // A base cell shown as "X" (the base has no meaning for the row).
    bool ShowsCross(int I, int J);

    // ---- inherited operations answered here ----
    int ConvertIndex(int J) override;
    TTypeEcoData DataType(int J) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    void PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S, quint16 &F) override;
    TColor GetColors(int I, int J) override;
    bool GetNoEdit() override;
    bool GetCanEdit(int I, int J) override;
    int GetLevel() override;
    bool CanBeExpanded() override;
    bool GetNoNatEdit() override;
    // A cell shown as "X" is copied as the text "   X ".
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
};

class TTaxesForm : public TIOPlanEcoForm
{
    Q_OBJECT

public:
    TTaxesForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TTaxesForm"; }
    void AfterConstruction() override;

    // ---- components ----
    QToolButton *sbNalProfit = nullptr;
    QToolButton *sbInsurancePay = nullptr;
    QToolButton *sbBudgetParts = nullptr;
    QToolButton *sbRates = nullptr;
    QToolButton *sbOilSections = nullptr;
    QAction *actOilSections = nullptr;
    QAction *actInsurancePay = nullptr;
    QAction *miInsert = nullptr;
    QAction *miDelete = nullptr;
    QAction *miLoadTaxList = nullptr;
    QAction *miLoadRate = nullptr;

    TKvorItem *SumNDS() const { return FSumNDS; }
    TKvorItem *MainTax() const { return FMainTax; }
    TKvorItem *FinTax() const { return FFinTax; }
    TKvorItem *CTotal() const { return FCTotal; }
    TKvorItem *CostTax() const { return FCostTax; }

    // ---- operations introduced ----
    void UpdateItemList();
    // The entries of the new-tax dialog's group box with their group rows.
    void MakeGroupList(qint16 AType, TStringList *AList);
    // The entries of the dialog's base box: rows, nullptr for none, -1 for a tax per unit.
    void MakeBaseItemsList(TKvorItem *AParent, TStringList *AList);

    // ---- inherited operations answered here ----
    int AddItem(TKvorItem *AItem) override;
    qint16 AskFamilyNo(TReflector *R) override;
    void CalcFixedRowHeights() override;
    void GetFixedRowCaption(int Index, QString &S) override;
    void GetFirstColCaption(QString &S) override { S = QStringLiteral("Налоги и начисления"); }
    void DeleteCurrentItem() override;
    void InsertNewItem(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent) override;
    TKvorItem *BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P) override;
    TKvorItem *GetItemParent(TKvorItem *AItem) override;
    void CreateRootReflector() override;
    int GetCurrentFactor() override;
    void SetCurrentFactor(int Value) override;
    void DrawFixedRow(int ACol, int ARow, const QRect &ARect) override;
    // Painting asks whether cells may be edited: no attempt of the user's,
    // so the VAT rows tell nothing then.
    void DrawValue(int ACol, int ARow, const QRect &ARect, bool ASelected) override;
    void CheckMenus(int ACol, int ARow) override;
    void FillExportParams(TExportInfoStruct &Info) override;
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;
    void InitFooter() override;

    // ---- grid and menu events ----
    void grItemsRowMoved(int FromIndex, int ToIndex);
    void grItemsRowCanBeMarked(int ARow, bool &CanMark);
    void grItemsRowMarkChanged(int ARow, bool AMarked);
    int GetGraphicReflectors(TGraphicReflexList *AList) override;
    void miInsertClick();
    void sbNalProfitClick();
    // The button of the agricultural tax base, shown in a plan that pays that tax.
    void ShowAgroTaxBaseButton();
    void sbRatesClick();
    void sbBudgetPartsClick();
    void sbInsurancePayClick();
    void sbOilSectionsClick();
    void actInsurancePayUpdate();
    void actOilSectionsUpdate();

protected:
    void FormCreate() override;
    bool HandleMessage(TMessage &M) override;

private:
    void OpenView(quint16 Kind);
    TKvorItem *ProjectRow(qint16 Family, qint16 Group, qint16 Ident);
    qint16 ExpensesFamilyNo();
    // Places Row after Current in Total's member list (at the end when Current is not a member).
    static void PlaceMemberAfter(TKvorItem *Total, TKvorItem *Current, TKvorItem *Row);

    TKvorRef<TKvorItem> FSumNDS;
    TKvorRef<TKvorItem> FMainTax;
    TKvorRef<TKvorItem> FFinTax;
    TKvorRef<TKvorItem> FCTotal;
    TKvorRef<TKvorItem> FCostTax;
    bool FOilSections = false;
    bool FQuietEditCheck = false;
    // The data type in the chart's sub-column of the rows marked for a chart.
    TTypeEcoData FMarkDataType = dtNone;
    TReflector *FSelItem = nullptr;
};

// The dialog " Добавление нового налога": the group, the name and the base of a new tax.
class TNewTaxDialog : public QDialog, public ITaxInsertDialog
{
    Q_OBJECT

public:
    explicit TNewTaxDialog(QWidget *AParent = nullptr);

    QComboBox *cbGroup = nullptr;
    QLineEdit *edName = nullptr;
    QComboBox *cbBase = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *buHelp = nullptr;

    bool Execute(TKvorObject *&ParentHandle, TStringList *GroupList, TStringList *ItemList) override;
    QString NewItemName() const override;
    int BaseItemNumber() const override;
    void buHelpClick();

private:
    int FHelpContext = 0;
};

// The window "Распределение налогов по бюджетам" (view 95, family 23): the
// shares of the federal, regional and local budgets in each tax, entered as
// shares in percent or as the tax rate each budget receives.
class TTaxBudgetPathReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TTaxBudgetPathReflector"; }

    // Whether the row takes input in the mode (0 shares, 1 rates).
    bool CanEditInMode(int AMode);

    int ConvertIndex(int J) override { return J + 62; }
    TTypeEcoData DataType(int) override { return dtPercent; }
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    void PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S, quint16 &F) override;
    bool GetNoEdit() override { return false; }
    bool GetCanEdit(int, int) override;
    int GetLevel() override { return 0; }

private:
    int Mode();
};

class TAssessmentTaxForm : public TIOPlanEcoForm
{
    Q_OBJECT

public:
    TAssessmentTaxForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TAssessmentTaxForm"; }

    QComboBox *cbTypeAssessment = nullptr;
    // 0: shares in percent, 1: rates.
    int Mode() const;

    // ---- inherited operations answered here ----
    int AddItem(TKvorItem *AItem) override;
    void CalcFixedRowHeights() override;
    void GetTestString(QString &S) override { S = QStringLiteral("Региональный,"); }
    void DrawFixedRow(int ACol, int ARow, const QRect &ARect) override;
    void FillExportParams(TExportInfoStruct &Info) override;
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;

    void cbTypeAssessmentChange();

protected:
    void FormCreate() override;

private:
    void UpdateRows();
    void AddTree(TKvorItem *AItem);
    QString SubColumnCaption(int Sub) const;
};
