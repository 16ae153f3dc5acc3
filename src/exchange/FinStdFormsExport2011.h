#pragma once
// The statutory forms from 2011: the balance sheets of 2011, 2011 "Y" and
// 2012, the income statement of 2011, and the simplified balance sheet and
// income statement of small enterprises. A code block of ten columns, a
// main table with an explanations column and up to three value columns,
// four-digit line codes, the last day of the period in every date, and no
// appendix or confirmation table.

#include "exchange/FinStdFormsExport.h"

class TFinStdExportManager_2011 : public TFinStdExportManager_2004
{
public:
    explicit TFinStdExportManager_2011(TKvorObject *AOwner);
    const char *ClassName() const override { return "TFinStdExportManager_2011"; }

    TStdTextEvent OnGetReportFmtDate;
    QString GetReportFmtDate();

    QString GetFmtDay() const override;
    QString GetFmtMonth() const override;
    QString GetFmtYear() const override;
    void DoGetBalanceFmtDate(TFinStdExportManager *Sender, QString &Value);
    void DoPrintOKVED(TFinStdExportManager *Sender, IRTFTable *Table);
    void DoPrintAddress2012(TFinStdExportManager *Sender, IRTFTable *Table);
    bool HasReflector(qint16 FamilyNo, qint16 GroupNo, qint16 IdentNo) const
    {
        return FindReflector(FamilyNo, GroupNo, IdentNo) != nullptr;
    }

    void ExportHeaderToRTF(IRTFTable *Table) override;
    void DrawHeaderBorders(IRTFTable *Table, double Width) override;
    void AlignHeaderCells(IRTFTable *Table) override;
    void FillHeaderTable(IRTFTable *Table) override;
    bool GetRowCode(qint16 FamilyNo, qint16 GroupNo, QString &Code, qint16 IdentNo) override;
    void ExportTableToRTF(IRTFDocument *Document) override;
    void ExportSubscription(IRTFDocument *Doc) override;
    void DoPrintConfirmation(TFinStdExportManager *, IRTFDocument *) override {}

    // The window's names of the columns after the explanations, the
    // captions indented as the form indents them.
    int XLFillFixedColumns(TCustomSheet *Sheet, TxlCellRect CellRect) override;

protected:
    virtual int XLCaptionIndent(TExportReflector *R) const { return R->Level(); }
    // The explanations column a seventh wider; a caption column wider than
    // Times default widths narrowed to them with its captions wrapped, and
    // with FitCodes the code column after it fitted.
    void XLNarrowCaptionColumn(TCustomSheet *Sheet, const TxlCellRect &CellRect, int Times, bool FitCodes);
    // The main table's frame: fixed columns with their weights, value
    // columns, and the header row of their titles.
    TRTFPtr<IRTFTable> AddMainTable(IRTFDocument *Doc, const std::vector<int> &FixedWeights, int ValueColumns,
                                    int ValueWeight, const QStringList &FixedTitles);
};

class TFactBalanceExportManager_2011 : public TFinStdExportManager_2011
{
public:
    explicit TFactBalanceExportManager_2011(TKvorObject *AOwner);
    const char *ClassName() const override { return "TFactBalanceExportManager_2011"; }
    void ExportMainTableToRTF(IRTFDocument *Doc) override;
    void FillMainTable(IRTFTable *Table) override;
    void DoGetBalanceFormTitle(TFinStdExportManager *Sender, QString &Value);
    // Rows of the view type: "x" all, "y" the full views, "z" the 2011 one.
    void DoFilterTemplate(const TStdFormRow &Row, bool &Accept) const;
    void DoInitMemoryData(TFinStdExportManager *Sender);
    // The value columns all as wide as the widest of them.
    void DoEqualizeStdColWidths(TSheetExportManager *Sender, TCustomSheet *Sheet, TxlCellRect *Rect);
    void XLCheckFirstColumn(TCustomSheet *Sheet, const TxlCellRect &CellRect) override;
};

class TFactBalanceExportManager_2011Y : public TFactBalanceExportManager_2011
{
public:
    explicit TFactBalanceExportManager_2011Y(TKvorObject *AOwner);
    const char *ClassName() const override { return "TFactBalanceExportManager_2011Y"; }
};

class TFactBalanceExportManager_2012 : public TFactBalanceExportManager_2011
{
public:
    explicit TFactBalanceExportManager_2012(TKvorObject *AOwner);
    const char *ClassName() const override { return "TFactBalanceExportManager_2012"; }
};

class TFactReportManager_2011 : public TFinStdExportManager_2011
{
public:
    explicit TFactReportManager_2011(TKvorObject *AOwner);
    const char *ClassName() const override { return "TFactReportManager_2011"; }
    void ExportMainTableToRTF(IRTFDocument *Doc) override;
    void FillMainTable(IRTFTable *Table) override;
    void DoGetReportFormTitle(TFinStdExportManager *Sender, QString &Value);
    void XLCheckFirstColumn(TCustomSheet *Sheet, const TxlCellRect &CellRect) override;

protected:
    int XLCaptionIndent(TExportReflector *R) const override;
};

// The small-enterprise forms: the window's own rows under the 2011 frame.
class TFinSMPCustomExportManager : public TFinStdExportManager_2011
{
public:
    using TFinStdExportManager_2011::TFinStdExportManager_2011;
    const char *ClassName() const override { return "TFinSMPCustomExportManager"; }
    void FillMainTable(IRTFTable *Table) override;
    void MakeMainTableHeader(IRTFTable *Table) override;
    void FillRTFTableTitles(IRTFTable *) override {}

protected:
    void ExportSMPTable(IRTFDocument *Doc, int ValueColumns);
};

class TFinSMPBalanceExportManager : public TFinSMPCustomExportManager
{
public:
    explicit TFinSMPBalanceExportManager(TKvorObject *AOwner);
    const char *ClassName() const override { return "TFinSMPBalanceExportManager"; }
    void ExportMainTableToRTF(IRTFDocument *Doc) override { ExportSMPTable(Doc, 3); }
};

class TFinSMPReportExportManager : public TFinSMPCustomExportManager
{
public:
    explicit TFinSMPReportExportManager(TKvorObject *AOwner);
    const char *ClassName() const override { return "TFinSMPReportExportManager"; }
    void ExportMainTableToRTF(IRTFDocument *Doc) override { ExportSMPTable(Doc, 2); }
};

// A manager of this unit by its class name; null for another name.
std::unique_ptr<TFinStdExportManager> CreateStdFormManager2011(const QString &ManagerName, TKvorObject *Owner);
