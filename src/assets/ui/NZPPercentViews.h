#pragma once
// The window "Процент затрат в незавершенном производстве" (view 78): for
// every product of a plan that keeps its work in progress as a share of its
// costs, the share by period. A copied or cleared share recalculates the
// current costs of the product's semi-product links from the first changed
// period to the end of the plan.

#include "core/KvorRefs.h"
#include "views/IOPlanEcoForms.h"

// A product's work-in-progress share of one period (kind 23), in percent.
class TNZPPercentReflector : public TIOEcoReflector
{
public:
    using TIOEcoReflector::TIOEcoReflector;
    const char *ClassName() const override { return "TNZPPercentReflector"; }

    TTypeEcoData DataType(int) override { return dtPercent; }
    int ConvertIndex(int) override;
    // Only a product that computes its work in progress by percent is typed into.
    bool GetCanEdit(int I, int J) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    void CopyData(int J, int FromIndex, int ToIndex) override;
    void ClearData(int J, int FromIndex, int ToIndex) override;

private:
    // The links' costs from period FromIndex to the end of the plan.
    void RecalcLinks(int FromIndex);
};

class TNZPPercentForm : public TIOPlanEcoForm
{
    Q_OBJECT

public:
    TNZPPercentForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TNZPPercentForm"; }

    // Removes every row and adds one for each product that has none below
    // it and keeps its work in progress by percent, in tree order.
    void UpdateItemList();

    int AddItem(TKvorItem *AItem) override;
    void CreateRootReflector() override;
    void GetFirstColCaption(QString &S) override { S = QStringLiteral("Виды продукции"); }
    // A share counts to the end of the plan.
    int GetRecalcStopIndex(int AFrom) override;
    QString XLCaption() override { return QStringLiteral("Процент в НЗП"); }
    void AfterConstruction() override;

protected:
    void FormCreate() override;

private:
    void AddProducts(TKvorItem *Parent);

    TKvorRef<TKvorItem> FGainSt;
};
