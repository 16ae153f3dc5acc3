#pragma once
// The statutory statement forms: the balance sheet and the income statement
// of a fact variant written into a document in the official layout of their
// date. A form is a code block on the right ("Коды": form code, date,
// requisites, unit), the main table with the line codes and two value
// columns, for the forms up to 2007 an appendix table on a page of its own,
// and the signature block.
//
// The lines of a form come from its template (StdFormTemplates.h), copied
// into a working copy with the rows that the form adds, drops or re-captions;
// every template a form needs is read before anything is written, so a
// missing template stops the export with nothing written. The values are
// the variant's statement lines at the form's date.
//
// `TFinStdExportManager` holds what all forms share; the forms of 2000 and
// 2004 to 2007 derive from it here, those from 2011 in
// FinStdFormsExport2011.h, the cash-flow forms in IOFactFlowViewsExport.h.

#include "core/DocumentLibraries.h"
#include "core/ExportManagers.h"
#include "exchange/FinRequisites.h"
#include "exchange/StdFormTemplates.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class TKvorItem;
class TFinStdExportManager;

using TFinExportReflectorEvent = std::function<void(TFinStdExportManager *Sender, TExportReflector *R)>;
using TExportTableEvent = std::function<void(TFinStdExportManager *Sender, IRTFTable *Table)>;
using TExportDocumentEvent = std::function<void(TFinStdExportManager *Sender, IRTFDocument *Doc)>;
using TStdTextEvent = std::function<void(TFinStdExportManager *Sender, QString &S)>;
using TStdFilterEvent = std::function<void(const TStdFormRow &Row, bool &Accept)>;

// The texts of a statement line at the form's date.
struct TStdLineValue {
    Currency Value;
    TTypeEcoData Type = dtCost;
    int SignMode = 0;
};

class TFinStdExportManager : public TSheetExportManager
{
public:
    explicit TFinStdExportManager(TKvorObject *AOwner);
    const char *ClassName() const override { return "TFinStdExportManager"; }

    TDateTime GetExportDate() const { return DoGetExportDate(); }
    void SetExportDate(TDateTime Value) { FExportDate = Value; }
    TAllStdFinForm FormNo() const { return FFormNo; }
    bool StdUserReportMode() const { return m_bUserReportMode; }
    void SetUserReportMode(bool Value) { m_bUserReportMode = Value; }
    // The rows of the last main table, as the form laid them out.
    const TStdFormTemplate &MemoryData() const { return m_memoryData; }

    // ---- requisites ----
    QString GetFullEntName(bool DeleteQuotes = false) const;
    QString GetINN() const;
    QString GetOKPO() const;
    QString GetOKDP() const { return {}; }
    QString GetBRUNCH() const { return {}; }
    QString GetKFS() const;
    QString GetOPF() const;
    QString GetAddress() const;
    QString GetScale() const;
    QString GetActivity() const;
    QString GetOKVED() const;
    TFinRequisites Requisites() const { return TFinRequisites(GetProject()); }

    // ---- dates ----
    virtual QString GetFmtDay() const;
    virtual QString GetFmtMonth() const;
    virtual QString GetFmtYear() const;
    QString GetFmtDate();
    // "01 января 2012"; "9 месяцев 2012" and the other period texts.
    void DoGetBalanceDate(TFinStdExportManager *Sender, QString &S);
    void DoGetReportPeriod(TFinStdExportManager *Sender, QString &S);
    static QString BalanceDateText(TDateTime Date);
    static QString ReportPeriodText(TDateTime Date);

    // The period index of the form's date; -1 without a variant.
    int FormPeriodIndex() const;
    // The statement line of a row; null when the variant has none.
    TKvorObject *FindLine(qint16 FamilyNo, qint16 GroupNo, qint16 IdentNo) const;
    TStdLineValue LineValue(TKvorObject *Line, int Column) const;
    // The reflector of a line among the window's body rows; null for none.
    TExportReflector *FindReflector(qint16 FamilyNo, qint16 GroupNo, qint16 IdentNo) const;
    void AppendTemplateRow(const QString &Caption, const QString &Flags, qint16 FamilyNo, qint16 GroupNo,
                           qint16 IdentNo);

    // ---- events ----
    TStdTextEvent OnGetFmtDate;
    TFinExportReflectorEvent OnInsertSubItems;
    TExportTableEvent OnPrintActivity;
    TExportTableEvent OnPrintAddress;
    TStdTextEvent OnGetAdditionalTableTitle;
    TExportTableEvent OnPrepareAdditionalTable;
    TExportTableEvent OnFillAdditionalTable;
    TExportTableEvent OnMakeAdditionalTableTitle;
    TExportTableEvent OnFillMainTable;
    std::function<void(TFinStdExportManager *Sender)> OnInitMemoryData;

    // ---- the spreadsheet ----
    // The window's names with the form's line codes beside them.
    int XLFillFixedColumns(TCustomSheet *Sheet, TxlCellRect CellRect) override;
    // The values signed as their lines are at the form's date.
    int XLFillStdColumns(TCustomSheet *Sheet, TxlCellRect CellRect) override;
    // The fixed column names, then the names of the period's sub-columns.
    void XLFillOneLineHeader(TCustomSheet *Sheet, TxlCellRect &Rect) override;

    // ---- the document ----
    // Reads every template the form needs, then writes the form.
    void ExportDocumentToRTF(IRTFDocument *Document) override;
    void ExportInfoToRTF(IRTFDocument *Document) override;
    void ExportHeaderToRTF(IRTFTable *Table) override;
    void ExportTableNo(IRTFDocument *Document) override;
    void ExportTableToRTF(IRTFDocument *Document) override;

    // ---- operations introduced, in the class's own order ----
    virtual void DrawHeaderBorders(IRTFTable *Table, double Width);
    virtual void AlignHeaderCells(IRTFTable *Table);
    virtual void FillHeaderTable(IRTFTable *Table);
    virtual void PrintFormCaption(IRTFTable *) {}
    virtual TDateTime DoGetExportDate() const { return FExportDate; }
    virtual void FillMainTable(IRTFTable *Table);
    virtual void MakeMainTableHeader(IRTFTable *Table);
    virtual void InitMemoryData(bool AllSubItems);
    virtual void AfterTemplateRow(qint16, qint16, qint16) {}
    virtual bool AcceptTemplateRow(qint16, qint16, qint16) { return true; }
    virtual bool GetRowCode(qint16 FamilyNo, qint16 GroupNo, QString &Code, qint16 IdentNo);
    virtual void ExportMainTableToRTF(IRTFDocument *Doc);
    virtual void ExportSubscription(IRTFDocument *Doc);
    // The templates a document of the form reads.
    virtual QStringList RequiredTemplates() const;

    // ---- handlers the forms install ----
    void DoPrintActivity(TFinStdExportManager *Sender, IRTFTable *Table);
    void DoPrintAddress(TFinStdExportManager *Sender, IRTFTable *Table);
    void DoInsertUserSubItems(TFinStdExportManager *Sender, TExportReflector *R);
    void DoGetOffBalanceTitle(TFinStdExportManager *Sender, QString &S);
    void DoPrepareOffBalanceTable(TFinStdExportManager *Sender, IRTFTable *Table);
    void DoMakeOffBalanceTitle(TFinStdExportManager *Sender, IRTFTable *Table);
    void DoFillOffBalanceTable(TFinStdExportManager *Sender, IRTFTable *Table);
    void DoGetBreakdownTitle(TFinStdExportManager *Sender, QString &S);
    void DoPrepareBreakdownTable(TFinStdExportManager *Sender, IRTFTable *Table);
    void DoMakeBreakdownTitle(TFinStdExportManager *Sender, IRTFTable *Table);
    void DoFillBreakdownTable(TFinStdExportManager *Sender, IRTFTable *Table);
    void InstallOffBalanceAppendix();
    void InstallBreakdownAppendix();

protected:
    void SetFormNo(TAllStdFinForm Value) { FFormNo = Value; }
    void ExportAdditionalTableToRTF(IRTFDocument *Doc);
    void NumberTableColumns(IRTFTable *Table);
    void ShadeFixedRows(IRTFTable *Table);
    // The template read for this document (read first by ExportDocumentToRTF).
    const TStdFormTemplate &Template(const QString &Name);
    // The template rows of the main table, through the form's filter.
    TStdFormTemplate MainTemplateRows();
    // Shapes a code block: fonts, rows, columns, weights and joined runs
    // (each run a first and a last column; the last holds its text). The
    // answer is the table's border width, read before any border is set.
    double LayoutCodeBlock(IRTFTable *Table, const QString &Font, int Size, int Rows, const std::vector<int> &Weights,
                         const std::vector<std::vector<std::pair<int, int>>> &Runs);
    void FrameCodeColumns(IRTFTable *Table, double Width, int FirstCodeColumn, int LastFramedRow);
    // A signature line of R3 with the name after its no-break space.
    static QString SignatureLine(const QString &Name);
    // The signature block of the head and the chief accountant, with the
    // accountant's certificate line or without.
    void WriteSignatures(IRTFDocument *Doc, bool WithCertificate);
    // The base titles and the titles of the two value columns.
    void MakeValueTitles(IRTFTable *Table, const QString &Second, const QString &Third);
    // The texts and alignments of the ten-column code block of the forms
    // from 2011: the organisation label, the second line of the legal-form
    // cell, and the last row whose code cells are centred.
    void FillCodeBlock10(IRTFTable *Table, const QString &Organisation, const QString &FormLine);
    void AlignCodeBlock10(IRTFTable *Table, int LastCentredRow);
    // The cells of row Row of a table.
    TRTFPtr<IRTFCell> Cell(IRTFTable *Table, int Row, int Col, const char *Place);
    void FillAppendixRows(IRTFTable *Table, bool WithValues);

    TStdFilterEvent m_templateFilter;
    TStdFormTemplate m_memoryData;
    bool m_bReportTitleDone = false;

private:
    TDateTime FExportDate = 0;
    TAllStdFinForm FFormNo = sffUnknown;
    bool m_bUserReportMode = false;
    std::vector<std::pair<QString, TStdFormTemplate>> m_templates;
};

// The form of 2000 of the balance sheet and the income statement.
class TFactBalanceExportManager : public TFinStdExportManager
{
public:
    explicit TFactBalanceExportManager(TKvorObject *AOwner);
    const char *ClassName() const override { return "TFactBalanceExportManager"; }
    void PrintFormCaption(IRTFTable *Table) override;
    void MakeMainTableHeader(IRTFTable *Table) override;
    bool GetRowCode(qint16 FamilyNo, qint16 GroupNo, QString &Code, qint16 IdentNo) override;
};

class TFactReportManager : public TFinStdExportManager
{
public:
    explicit TFactReportManager(TKvorObject *AOwner);
    const char *ClassName() const override { return "TFactReportManager"; }
    void PrintFormCaption(IRTFTable *Table) override;
    void MakeMainTableHeader(IRTFTable *Table) override;
    // Rows 105 and 205 stand only over lines of theirs the window shows, and
    // bring those lines with them.
    bool AcceptTemplateRow(qint16 FamilyNo, qint16 GroupNo, qint16 IdentNo) override;
    void AfterTemplateRow(qint16 FamilyNo, qint16 GroupNo, qint16 IdentNo) override;
};

// The forms from 2004: a title over the code block, the activity and the
// address in it, line codes from the catalogue, and rows only for the lines
// the window shows.
class TFinStdExportManager_2004 : public TFinStdExportManager
{
public:
    explicit TFinStdExportManager_2004(TKvorObject *AOwner);
    const char *ClassName() const override { return "TFinStdExportManager_2004"; }

    TStdTextEvent OnGetFormTitle;
    TExportDocumentEvent OnPrintConfirmation;
    TStdFilterEvent OnFilterTemplate;

    QString GetFormTitle();
    void ExportTitleToRTF(IRTFDocument *ADoc) override;
    void ExportConfirmationToRTF(IRTFDocument *ADoc);
    void ExportInfoToRTF(IRTFDocument *Document) override;
    void FillMainTable(IRTFTable *Table) override;
    void InitMemoryData(bool AllSubItems) override;
    bool GetRowCode(qint16 FamilyNo, qint16 GroupNo, QString &Code, qint16 IdentNo) override;
    int XLFillCommonInfo(TCustomSheet *Sheet, int ARow) override;
    virtual void DoPrintConfirmation(TFinStdExportManager *Sender, IRTFDocument *Doc);
    void DoPrintOKVED(TFinStdExportManager *Sender, IRTFTable *Table);
    void DoPrintAddress2004(TFinStdExportManager *Sender, IRTFTable *Table);

protected:
    void TuneConfirmationTable(IRTFTable *Table);
    void FillConfirmationTable(IRTFTable *Table);
    // Appends the child lines of a row's statement line.
    void AppendChildLines(const TStdFormRow &Row, bool All);
};

class TFactBalanceExportManager_2004 : public TFinStdExportManager_2004
{
public:
    explicit TFactBalanceExportManager_2004(TKvorObject *AOwner);
    const char *ClassName() const override { return "TFactBalanceExportManager_2004"; }
    void MakeMainTableHeader(IRTFTable *Table) override;
    void DoGetBalanceFormTitle(TFinStdExportManager *Sender, QString &Value);
};

class TFactReportManager_2004 : public TFinStdExportManager_2004
{
public:
    explicit TFactReportManager_2004(TKvorObject *AOwner);
    const char *ClassName() const override { return "TFactReportManager_2004"; }
    void MakeMainTableHeader(IRTFTable *Table) override;
    void DoGetReportFormTitle(TFinStdExportManager *Sender, QString &Value);
};

class TFactReportManager_2007 : public TFactReportManager_2004
{
public:
    explicit TFactReportManager_2007(TKvorObject *AOwner);
    const char *ClassName() const override { return "TFactReportManager_2007"; }
};

// The statements before the forms of 2000: the window's own table, with the
// sign of every value taken at the form's date.
class TFinAncientExportManager : public TSheetExportManager
{
public:
    using TSheetExportManager::TSheetExportManager;
    const char *ClassName() const override { return "TFinAncientExportManager"; }
    TDateTime ExportDate() const { return FExportDate; }
    void SetExportDate(TDateTime Value) { FExportDate = Value; }
    int GetStdGroupIndex(int Index) const override;
    // Rows of lines the variant does not hold stay empty.
    int XLFillStdColumns(TCustomSheet *Sheet, TxlCellRect CellRect) override;

private:
    TDateTime FExportDate = 0;
};

// "(1 500)" for a positive value, the magnitude for a negative one, "( )" for zero.
QString FormatInvertedValue(TTypeEcoData DataType, Currency Value);
