#pragma once
// " План реализации основных средств" (view 29, family 25): per period the
// revenue from selling fixed assets, the initial cost and the accumulated
// wear of what is sold, for the objects marked for sale and their groups.
// The footer shows the income from the sale; a loss shows as 0 there (it is
// booked among the other expenses).

#include "core/KvorRefs.h"
#include "views/IOPlanEcoForms.h"

class TOPFSaleReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TOPFSaleReflector"; }

    int ConvertIndex(int J) override;
    TTypeEcoData DataType(int) override { return dtCost; }
    QString GetName() override;
    int GetLevel() override;
    bool CanBeExpanded() override;
    void GetData(Currency &AData, int I, int J) override;
};

class TOPFSaleForm : public TIOPlanEcoForm
{
    Q_OBJECT

public:
    TOPFSaleForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TOPFSaleForm"; }
    void AfterConstruction() override;

    int AddItem(TKvorItem *AItem) override;
    void GetFixedRowCaption(int AIndex, QString &S) override;
    TReflector *GetFooterReflectors(int AIndex) override;
    void ItemsToList(TKvorItem *AItem, quint32 ExclueFlags) override;
    void CalcFixedRowHeights() override;
    int GetRecalcStopIndex(int) override;
    void CreateRootReflector() override;
    int GetCurrentFactor() override { return -1; }
    void GetFirstColCaption(QString &S) override { S = QStringLiteral("Наименование ОС"); }
    void DrawFooterCell(int ACol, int ARow, const QRect &ARect) override;
    void FillExportParams(TExportInfoStruct &Info) override;
    // The revenue, cost and wear columns one at a time, or the three of the
    // one marked row together.
    int GetGraphicColumn(TReflector *R, int ARow, bool AFooter) override;
    int GetGraphicReflectors(TGraphicReflexList *AList) override;
    void miChangeGraphicFactorClick();
    void grItemsRowMarkChanged();

protected:
    void FormCreate() override;

private:
    void UpdateItemList();
    TKvorRef<TKvorItem> FOPFSt;
};

// The chart's next sub-column: past the last one comes the index of all the
// sub-columns of one row together, offered only while one row is marked.
int NextChartIndex(int Current, int SubColumns, int MarkedRows);
// The first marked data row, else the first marked footer row; null without one.
TReflector *FirstMarkedReflector(TPrimaryGridForm *Form);
