#pragma once
// The production volume window of a variant's products in natural units
// (produced, sold and, where products are used inside the enterprise, sent
// to production, with the stock under them), with the aggregation of kinds
// of product into a new summary row and the export of each product as
// sub-rows; and the row reflector that maps its sub-columns to the product
// data kinds. The plan production window and the reported products window
// derive from it.

#include "economics/ui/CustomProductViews.h"

class TProductReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TProductReflector"; }

    int ConvertIndex(int J) override;
    TTypeEcoData DataType(int J) override;
    bool GetCanEdit(int I, int J) override;
    // A produced quantity evaluates its row for that period at once.
    void SetData(Currency AData, int I, int J) override;
};

class TIOProductForm : public TIOCustomProductForm
{
    Q_OBJECT

public:
    TIOProductForm(TViewLink *AViewLink, quint16 AViewType,
                   const QString &DesignCaption = QStringLiteral(" План производства и реализации продукции"));
    const char *ClassName() const override { return "TIOProductForm"; }

    QAction *miGroup = nullptr;

    // ---- inherited operations answered here ----
    int AddItem(TKvorItem *AItem) override;
    void CreateRootReflector() override;
    void GetFirstColCaption(QString &S) override { S = QStringLiteral("Виды продукции"); }
    void GetFixedRowCaption(int SubColumn, QString &S) override;
    int GetSubColumnDataKind(int SubColumn) override;
    void ExportProductRows(TExportMaster *Export, TReflector *Reflector) override;
    void FillExportParams(TExportInfoStruct &Info) override;
    void CheckMenus(int ACol, int ARow) override;
    void grBottomEditCell(int ACol, int ARow, bool &CanEdit) override;

    // "Агрегирование ...": chosen kinds of product go under a new summary row.
    void miGroupClick();
};
