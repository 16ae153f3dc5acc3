#pragma once
// The labour windows: per period the wage fund, the average headcount and
// the average wage of each labour row (value, quantity and price of the
// row). `TCanInsertThreeForm` adds, renames, deletes and moves rows of a
// three-sub-column window; `TIOSalaryForm` shows the labour rows with the
// data at the start of planning (period 0) and, on request, the average
// monthly wage; `TIOPromSalaryForm` adds the norms, the indirect-cost tuning
// and the additional insurance rates of a production plan;
// `TOtherPlanSalaryForm` is the plain labour window of other activities.
// The registered windows derive from them and set the family or the root.

#include "core/KvorRefs.h"
#include "views/IOThreeForms.h"

class QToolButton;

// A labour row: headcount from the natural quantity, and in monthly mode the
// wage of a longer period shown and typed per month.
class TSalaryReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TSalaryReflector"; }

    int ConvertIndex(int J) override { return J == 1 ? 34 : J; }
    int GetLevel() override;
    bool GetCanEdit(int I, int J) override;
    TColor GetColors(int I, int J) override;
    TFontStyles GetStyles(int I, int J) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;

private:
    // Months per period when the wage of period I, sub-column J is shown per
    // month; 0 when it is shown as stored.
    int MonthlyDivisor(int I, int J);
};

class TCanInsertThreeForm : public TIOThreeForm
{
    Q_OBJECT

public:
    TCanInsertThreeForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption = QString());
    const char *ClassName() const override { return "TCanInsertThreeForm"; }

    QAction *miCanSum = nullptr;
    QAction *miNorma = nullptr;
    QAction *miSub = nullptr;
    QAction *miRename = nullptr;
    QAction *miInsert = nullptr;
    QAction *miDelete = nullptr;
    QAction *miN2 = nullptr;

    // ---- inherited operations answered here ----
    void CheckMenus(int ACol, int ARow) override;
    void InsertNewItem(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent) override;
    TKvorItem *GetItemParent(TKvorItem *AItem) override;
    int GetGraphicReflectors(TGraphicReflexList *AList) override;

    // ---- menu events ----
    virtual void miInsertClick() { InsertNewItem(nullptr, nullptr); }

protected:
    TKvorItem *CurrentItem();
};

class TIOSalaryForm : public TCanInsertThreeForm
{
    Q_OBJECT

public:
    TIOSalaryForm(TViewLink *AViewLink, quint16 AViewType,
                  const QString &DesignCaption = QStringLiteral("Трудовые ресурсы"));
    const char *ClassName() const override { return "TIOSalaryForm"; }

    QToolButton *sbOnMonth = nullptr;

    // The wage sub-column shows and takes the average monthly wage.
    bool GetIsMonthSalary() const;

    // ---- inherited operations answered here ----
    int AddItem(TKvorItem *AItem) override;
    void GetTestString(QString &S) override { S = QStringLiteral(" Среднемесячная "); }
    void GetFixedRowCaption(int Index, QString &S) override;
    void CalcFixedRowHeights() override;
    int GetRecalcStopIndex(int AFrom) override;
    TKvorItem *GetItemParent(TKvorItem *AItem) override;
    void InitCreateStruct(TKvorItem *AParent, TEcoFlags &Flags) override;
    void DrawFixedRow(int ACol, int ARow, const QRect &ARect) override;
    void DrawFixedColText(int ACol, int ARow, const QRect &ARect) override;
    int DoGetLookUpStartIndex() override;
    int DoGetRange() override;
    void FillExportParams(TExportInfoStruct &Info) override;
    int GetGraphicReflectors(TGraphicReflexList *AList) override;

    // ---- grid, button and menu events ----
    void sbOnMonthClick();
    void miInsertClick() override;
    void grItemsRowMoved(int FromIndex, int ToIndex);
};

class TIOPromSalaryForm : public TIOSalaryForm
{
    Q_OBJECT

public:
    TIOPromSalaryForm(TViewLink *AViewLink, quint16 AViewType,
                      const QString &DesignCaption = QStringLiteral("Трудовые ресурсы"));
    const char *ClassName() const override { return "TIOPromSalaryForm"; }

    QToolButton *sbNormative = nullptr;
    QToolButton *sbIndirectCostsTuning = nullptr;
    QToolButton *sbTax = nullptr;
    QAction *actNormative = nullptr;       // the norms button's command; the menu's is miNorma
    QAction *actIndirectCosts = nullptr;   // also the popup item miIndirectCosts
    QAction *miGroupRename = nullptr;

    // ---- inherited operations answered here ----
    void CreateRootReflector() override;
    TKvorItem *BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P) override;
    void RenameCurrentItem() override;
    void CheckMenus(int ACol, int ARow) override;

    // ---- action and menu events ----
    void miNormaClick();
    void actNormativeUpdate();
    void sbTaxClick();
    void miGroupRenameClick();
    void actIndirectCostsExecute();
    void actIndirectCostsUpdate();

protected:
    void FormCreate() override;

private:
    // Some labour row under the root pays the additional insurance rates.
    bool AnyAdditionalInsurance();

    TKvorRef<TKvorItem> FGainSt;
};

class TOtherPlanSalaryForm : public TIOSalaryForm
{
    Q_OBJECT

public:
    TOtherPlanSalaryForm(TViewLink *AViewLink, quint16 AViewType,
                         const QString &DesignCaption = QStringLiteral("Планирование трудовых ресурсов"));
    const char *ClassName() const override { return "TOtherPlanSalaryForm"; }

    // ---- inherited operations answered here ----
    void CreateRootReflector() override;
    TKvorItem *BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P) override;
    void CheckMenus(int ACol, int ARow) override;
};
