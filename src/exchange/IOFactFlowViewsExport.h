#pragma once
// The reported cash-flow statement as the official form "Отчёт о движении
// денежных средств" (OKUD 0710004): the frame of the statutory forms (title,
// code block, signature block) around the window's own rows; no template is
// read. The form before 2011 and the form of 2011 differ in the code block,
// the main table and the cells of a row.

#include "exchange/FinStdFormsExport.h"

class TIOFactFlowExportManager : public TFinStdExportManager_2004
{
public:
    using TFinStdExportManager_2004::TFinStdExportManager_2004;
    const char *ClassName() const override { return "TIOFactFlowExportManager"; }
    QStringList RequiredTemplates() const override { return {}; }
    void ExportTableToRTF(IRTFDocument *Doc) override;
    void FillMainTable(IRTFTable *Table) override;
    int XLFillFixedColumns(TCustomSheet *Sheet, TxlCellRect CellRect) override;
};

class TIOFactMoneyFlowExportManager : public TIOFactFlowExportManager
{
public:
    explicit TIOFactMoneyFlowExportManager(TKvorObject *AOwner);
    const char *ClassName() const override { return "TIOFactMoneyFlowExportManager"; }

    bool YearTotal() const { return m_bYearTotal; }
    void SetYearTotal(bool Value) { m_bYearTotal = Value; }
    TStdTextEvent OnGetReportFmtDate;
    QString GetReportFmtDate();
    // "за 9 месяцев 2012 г." of a year total.
    QString GetYearTotalFmtDate();
    // The period that ends at the export date: "2012", "2-й квартал 2012", "Февраль 2012".
    QString GetNormalFmtDate();

    QString GetForPeriodCaption(TDateTime Date) const override;
    void FillRTFRow(IRTFTable *Table, TExportReflector *R, int Row) override;
    void MakeMainTableHeader(IRTFTable *Table) override;

protected:
    // How the cells of a row are laid out: the 2011 form left-aligns and
    // indents the name, centres headings and codes and trims the names.
    virtual bool Is2011Row() const { return false; }

private:
    bool m_bYearTotal = false;
};

class TIOFactMoneyFlowExportManager2011 : public TIOFactMoneyFlowExportManager
{
public:
    explicit TIOFactMoneyFlowExportManager2011(TKvorObject *AOwner);
    const char *ClassName() const override { return "TIOFactMoneyFlowExportManager2011"; }

    QString GetFmtDay() const override;
    QString GetFmtMonth() const override;
    QString GetFmtYear() const override;
    void ExportHeaderToRTF(IRTFTable *Table) override;
    void DrawHeaderBorders(IRTFTable *Table, double Width) override;
    void AlignHeaderCells(IRTFTable *Table) override;
    void FillHeaderTable(IRTFTable *Table) override;
    void MakeMainTableHeader(IRTFTable *Table) override;
    void ExportMainTableToRTF(IRTFDocument *Doc) override;
    void ExportSubscription(IRTFDocument *Doc) override;

protected:
    bool Is2011Row() const override { return true; }
};

// A cash-flow manager by its class name; null for another name.
std::unique_ptr<TFinStdExportManager> CreateFactFlowExportManager(const QString &ManagerName, TKvorObject *Owner);
