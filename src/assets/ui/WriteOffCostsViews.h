#pragma once
// "Учет расходов по ОС, НА и земельным участкам" (view 91, family 25): the
// acquisition costs of fixed assets, intangible assets and land written off
// against the unified agricultural tax. Costs and the period's share are
// entered in the periods dated January and July only (those that close June
// and December); the object's value is shown beside them. The window exists
// only for agricultural plans that pay that tax.

#include "core/KvorRefs.h"
#include "views/IOPlanEcoForms.h"

class QToolButton;

class TOSCostsReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TOSCostsReflector"; }

    int ConvertIndex(int J) override;
    TTypeEcoData DataType(int J) override { return J == 2 ? dtPercent : dtCost; }
    QString GetName() override;
    int GetLevel() override;
    TColor GetColors(int I, int J) override;
    bool GetCanEdit(int I, int J) override;
    // The value of the first period goes to the later January and July
    // periods; a value stops at the first of them without an object value.
    void CopyData(int J, int FromIndex, int ToIndex) override;
};

class TfmWriteOffCostsOS : public TIOPlanEcoForm
{
    Q_OBJECT

public:
    TfmWriteOffCostsOS(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TfmWriteOffCostsOS"; }
    void AfterConstruction() override;

    QToolButton *sbAutoCalc = nullptr;

    int AddItem(TKvorItem *AItem) override;
    void Reinit() override;
    void GetFixedRowCaption(int AIndex, QString &S) override;
    TReflector *GetFooterReflectors(int AIndex) override;
    void InitGrid() override;
    int CalcFirstColWidth() override;
    void CalcFixedRowHeights() override;
    void CreateRootReflector() override;
    int GetCurrentFactor() override { return FCalcDataIndex; }
    void SetCurrentFactor(int Value) override;
    void DrawFooterCell(int ACol, int ARow, const QRect &ARect) override;
    void FillExportParams(TExportInfoStruct &Info) override;
    void CheckMenus(int ACol, int ARow) override;
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;

    void sbAutoCalcClick();

protected:
    void FormCreate() override;

private:
    void UpdateItemList();
    void UpdateAutoCalcButton();
    TKvorRef<TKvorItem> FRootSt;
    int FCalcDataIndex = -1;
};
