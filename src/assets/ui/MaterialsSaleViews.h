#pragma once
// The window " План реализации материальных ресурсов" (view 31): for each
// material row of the plan's expenses, the revenue from selling the material
// and the balance value of what was sold, by period; the footer shows the
// income from these sales.

#include "core/KvorRefs.h"
#include "views/IOPlanEcoForms.h"

// A material row: sub-column 0 the revenue (field 9), 1 the balance value
// sold (field 59), 2 the income (field 60, never below 0); money everywhere.
class TMatsSaleReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TMatsSaleReflector"; }

    TTypeEcoData DataType(int) override { return dtCost; }
    int ConvertIndex(int J) override;
    // The item's field of sub-column J.
    static int SaleField(int J);
    // Only the revenue is typed, and not into rows the model fills itself (item flag 4).
    bool GetCanEdit(int I, int J) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    int GetLevel() override { return TPlanEcoReflector::GetLevel() - 2; }
};

// The footer: the income from the sales (field 60) under the revenue of
// each period; the second sub-column stays empty.
class TMatsSaleIncomeReflector : public TMatsSaleReflector
{
public:
    using TMatsSaleReflector::TMatsSaleReflector;
    const char *ClassName() const override { return "TMatsSaleIncomeReflector"; }

    TTypeEcoData DataType(int J) override { return J == 0 ? dtCost : dtNone; }
    int ConvertIndex(int J) override { return J == 0 ? 60 : 0; }
    bool GetCanEdit(int, int) override { return false; }
    void GetData(Currency &AData, int I, int J) override;
};

class TMaterialsSaleForm : public TIOPlanEcoForm
{
    Q_OBJECT

public:
    TMaterialsSaleForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TMaterialsSaleForm"; }

    void UpdateItemList();
    // Advances the chart sub-column: 0, 1 and, with exactly one row marked, 2
    // (both sub-columns of that row).
    void ChangeGraphicFactor();

    int AddItem(TKvorItem *AItem) override;
    void CreateRootReflector() override;
    TReflector *GetFooterReflectors(int I) override;
    int GetCurrentFactor() override { return -1; }
    bool HasSubColumns() override { return false; }
    void GetFixedRowCaption(int Index, QString &S) override;
    void GetFirstColCaption(QString &S) override { S = QStringLiteral("Наименование материальных ресурсов"); }
    QString XLCaption() override { return QStringLiteral("Реализация матресурсов"); }
    // One sub-column of the marked rows, or both sub-columns of the one marked row.
    int GetGraphicReflectors(TGraphicReflexList *AList) override;
    // The sub-column captions, and the footer's income under the revenue of each period.
    void FillExportParams(TExportInfoStruct &Info) override;
    void AfterConstruction() override;

protected:
    void FormCreate() override;

private:
    TKvorRef<TKvorItem> FRootSt;
};
