#pragma once
// The own means a plan may spend on investments: the profit and the
// depreciation accumulated before the plan (items (48, 91) and (48, 92) of
// the opening-debts section, family 32):
//
// - "Собственные средства предприятия на начало планирования" (view 97):
//   the two amounts at the start;
// - "Планируемое использование средств предприятия на финансирование
//   инвестиций" (view 98): their planned use by period, beside the amount at
//   the start and what remains of it (red when more is used than there is).
//
// Every edit marks the section modified.

#include "assets/ui/OneDateForms.h"
#include "views/IOPlanEcoForms.h"

class QAction;

class TMeansReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TMeansReflector"; }
    // An amount taken from the opening balance (the accumulated profit
    // follows its balance line) is shown, not typed: the next evaluation
    // would replace a typed figure.
    bool GetNoEdit() override;
    void SetData(Currency AData, int I, int J) override;
};

class TUseMeansReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TUseMeansReflector"; }

    // Period Range + 1 is the remainder: the amount at the start less the uses.
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    TColor GetColors(int I, int J) override;
    bool KeepsColorOnHighlight(int I, int) override;
};

class TfmOwnMeans : public TIOOneDateForm
{
    Q_OBJECT

public:
    TfmOwnMeans(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TfmOwnMeans"; }

    int AddItem(TKvorItem *AItem) override;
    void GetTestString(QString &S) override { S = QStringLiteral("0 000 000 000 000.000"); }
    void DrawFixedColText(int ACol, int ARow, const QRect &ARect) override;
    void FillExportParams(TExportInfoStruct &Info) override;

protected:
    void FormCreate() override;

private:
    void UpdateItemList();
};

class TfmOwnMeansToInvest : public TIOEcoForm
{
    Q_OBJECT

public:
    TfmOwnMeansToInvest(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TfmOwnMeansToInvest"; }

    QAction *miCopyStr = nullptr;
    QAction *miDelStr = nullptr;

    int AddItem(TKvorItem *AItem) override;
    void DrawFixedColText(int ACol, int ARow, const QRect &ARect) override;
    void DrawFixedCol(int ACol, int ARow, const QRect &ARect) override;
    void FillExportParams(TExportInfoStruct &Info) override;
    void ExportRow(TReflector *Source, TExportReflector *Target) override;

    void miCopyStrClick();
    void miDelStrClick();

protected:
    void FormCreate() override;

private:
    void UpdateItemList();
};
