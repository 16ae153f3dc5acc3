#pragma once
// The export manager: it turns one window's table into a block of a
// spreadsheet sheet or a table of a document. A window fills an export
// description record (ExportInfos.h), creates its manager with the variant
// as owner, hands the record to CreateParam, lets Init fill the three row
// masters (fixed rows, body, footer) and calls ExportToExcel or ExportToWord.
//
// Windows hold the abstract `TExportManager`; the manager that does the work
// is `TSheetExportManager`, and windows hook into it (its events and
// ready-made plug-ins) through dynamic_cast. It answers the questions of its
// rows (column counts, period range, dates) from the record and its own
// export calendar, and everything else from the variant of the record.
//
// The spreadsheet route writes through the sheet model (ExportSheets.h) of a
// workbook exporter; the document route through the document interfaces
// (OfficeConsts.h) of an exporter the window was handed. Missing masters,
// rows, cells or document objects are programming errors raised naming the
// operation, in every build.

#include "core/CustomExcelExporters.h"
#include "core/ExportDateManagers.h"
#include "core/ExportInfos.h"
#include "core/ExportReflectors.h"
#include "core/OfficeConsts.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <unordered_map>

class TExportManager;
class TSheetExportManager;
class TStringList;

using TBeforeFillTableEvent = std::function<void(TExportManager *Sender, IRTFTable *Table)>;

// The manager that exports one window to a document table or a spreadsheet.
class TExportManager
{
public:
    virtual ~TExportManager() = default;
    // Refuses (raises) a record whose size tag is not kExportInfoSize.
    virtual void CreateParam(const TExportInfoStruct &Info) = 0;
    // Prepares the export (Info null: the record given to CreateParam).
    virtual void Init(const TExportInfoStruct *Info) = 0;
    virtual void ExportToWord() = 0;
    virtual void ExportToExcel() = 0;
    // The handler raised before each document table is filled.
    virtual void SetBeforeFillTable(TBeforeFillTableEvent Handler) = 0;
};

// A spreadsheet hook: the sheet and a rectangle of it (the hook may change
// the rectangle; either may be null).
using TXLRectEvent = std::function<void(TSheetExportManager *Sender, TCustomSheet *Sheet, TxlCellRect *CellRect)>;
using TRTFDocEvent = std::function<void(TSheetExportManager *Sender, IRTFDocument *Document)>;
using TExportGetIntEvent = std::function<void(TSheetExportManager *Sender, int &Value)>;
using TExportGetStringsEvent = std::function<void(TSheetExportManager *Sender, TStringList &AList)>;
using TTextGetStringEvent = std::function<void(TSheetExportManager *Sender, QString &S)>;
using TExportColNameEv = std::function<void(TSheetExportManager *Sender, int ICol, QString &S)>;
// The alignment (a TRTFHorzAlignment ordinal) of the name column Col.
using TExportColAlignmentEvent = std::function<void(TSheetExportManager *Sender, int Col, int &N)>;
using TExportReflectorEvent = std::function<void(TSheetExportManager *Sender, TExportReflector *R, quint16 &Section)>;
using TExportReflBoolEvent = std::function<void(TSheetExportManager *Sender, TExportReflector *R, bool &Skip)>;

// The OKEI code of the money scale of a variant in roubles ("384" for
// thousands of roubles); empty without variant, for another currency or
// another scale.
QString GetCurrencyCodeOKEI(TKvorObject *Project);
// An internal error naming the operation unless Ok: what export code raises
// for a missing document object, master, row or cell.
// The fonts of the printed forms.
inline const QString kTimesNewRoman = QStringLiteral("Times New Roman");
inline const QString kArial = QStringLiteral("Arial");

void CheckExport(bool Ok, const char *Place);
// Object, after CheckExport of it.
template <typename T>
TRTFPtr<T> Need(TRTFPtr<T> Object, const char *Place)
{
    CheckExport(bool(Object), Place);
    return Object;
}
// The number format of a spreadsheet cell of a data type: "#,##0" with the
// sheet's separators and the type's decimals, then signed by the kind
// (ikPROFIT: negatives in parentheses; ikCOSTS: positives in parentheses,
// negatives plain, zero as parentheses round a no-break space).
QString XLMakeFmtHead(QChar ThousandSeparator);
QString XLMakeFormatString(const QString &S, TItemKind Kind);

// At program start: every workbook exporter the factory makes carries the
// print flags of the settings (bit 0 the header, bit 1 the footer). At the
// end the hook, and the flags it set, go again.
void InstallExportFrame();
void RemoveExportFrame();

// The export manager classes known by name (letter case ignored), each with
// the number it was registered under; the frame registers "TExportManager"
// as 0 when it is installed and forgets the list when it is removed. A name
// registered twice raises.
int RegisterExportManagerClass(const QString &Name);
// The number of a registered class, -1 for an unknown name.
int ExportManagerClassNumber(const QString &Name);
// Registers each of the names that is not registered yet.
void RegisterExportManagerClasses(const QStringList &Names);

class TSheetExportManager : public TExportManager, public TExportRowsOwner
{
public:
    // Owner: the variant (questions the record does not answer go to it).
    explicit TSheetExportManager(TKvorObject *AOwner = nullptr);
    ~TSheetExportManager() override;
    TSheetExportManager(const TSheetExportManager &) = delete;
    TSheetExportManager &operator=(const TSheetExportManager &) = delete;
    virtual const char *ClassName() const { return "TSheetExportManager"; }

    // ---- the export contract ----
    // Keeps a copy of the record and takes the layout, captions, flags and
    // fill events from it; a record whose size tag is wrong is refused.
    void CreateParam(const TExportInfoStruct &Info) override;
    // Fires the fill events of the masters: fixed rows, body, footer.
    void Init(const TExportInfoStruct *Info) override;
    // Into the document the record named (nothing without one).
    void ExportToWord() override;
    // Into the record's workbook exporter, from its first row; raises
    // "Отсутствует менеджер экспорта в XLS" without one.
    void ExportToExcel() override;
    void SetBeforeFillTable(TBeforeFillTableEvent Handler) override { BeforeFillTable = std::move(Handler); }

    // ---- what the rows of the masters ask ----
    int ColsInPeriod() const override { return FPeriod; }
    // The record's column count, plus the sequence column.
    int ColCount() const override { return FColCount; }
    int FixedCols() const override { return FFixedCols; }
    int PreCols() const override { return FPreCols; }
    int PostCols() const override { return FPostCols; }
    int StdCols() const override { return FStdCols; }
    int StdSubCols() const override { return FPeriod; }
    int GetRange() const override;
    TTimeType GetTimeType() const override { return FTimeType; }
    // The variant's look-up window; 1 without variant.
    int LookUpStartIndex() const override;
    int LookUpStopIndex() const override;
    int LookUpStep() const override { return m_nLookupStep; }
    // Date Index of the export calendar (0 without one).
    TDateTime GetDate(int Index) const override;
    bool ShouldShowYearTotal() const override { return m_bShowYearTotal; }
    bool ShouldShowTotal() const override { return m_bShowTotal; }
    TKvorObject *GetProject() const override { return m_pProject; }
    // The highest period index whose calendar date is not after Date; -1.
    int IndexOfDate(TDateTime Date) const;
    // Enterprise name, then ": " and the variant name when there is one.
    QString GetFullName() const;

    // ---- what the record gave ----
    const TExportInfoStruct &Info() const { return m_eiStruct; }
    // The address of the manager's copy of the record.
    const TExportInfoStruct *EIS() const { return &m_eiStruct; }
    TKvorObject *Owner() const { return FOwner; }
    // The caption as OnGetCaption lets it be.
    QString Caption() const;
    void SetCaption(const QString &Value) { FName = Value; }
    QString XLCaption() const { return m_strXLCaption; }
    QString EntName() const { return FEntName; }
    QString PrjName() const { return FPrjName; }
    QString CurrencyName() const { return FCurrencyName; }
    QString CodeINN() const { return FCodeINN; }
    QString CodeOKPO() const { return FCodeOKPO; }
    int EntNum() const { return FEntNum; }
    int VarNum() const { return FVarNum; }
    void SetFixedCols(int Value) { FFixedCols = Value; }
    int FixedRows() const { return FFixedRows; }
    bool HasHeader() const { return FHasHeader; }
    int BodyDelta1() const { return FBodyDelta1; }
    int BodyDelta2() const { return FBodyDelta2; }
    int BreakAfter() const { return FBreakAfter; }
    bool IsFact() const { return FIsFact; }
    TDateTime FromTime() const { return FFromTime; }
    TDateTime ToTime() const { return FToTime; }
    bool IsFinAnalysisType() const { return FFinAnalysisType; }
    bool IsFinAnalysisView() const { return m_bIsFinAnalysisView; }
    QString CalcMethod() const { return m_strCalcMethod; }
    QString PerPeriod() const { return m_strPerPeriod; }
    bool CheckBreak() const { return m_bCheckBreak; }
    bool Landscape() const { return m_eOrientation == roLandscape; }
    int ColumnsOnPage() const { return m_nColumnsOnPage; }
    int DateCount() const { return FCalendar ? FCalendar->Count() : 0; }
    quint32 StdInvisible() const { return m_nStdInvisible; }
    bool NeedSequence() const { return m_bNeedSequence; }
    bool ShowTitleInTOC() const { return m_bShowTitleInTOC; }
    quint16 Section() const { return m_nSection; }
    // SectionChanged follows a change of value.
    void SetSection(quint16 Value);
    QString FirstFixedName() const { return m_strFirstFixedName; }
    bool HideTitle() const { return m_bHideTitle; }
    bool UserReportMode() const { return m_bUserReportMode; }
    const TExportDateManager *Calendar() const { return FCalendar.get(); }
    bool ShowFloatZeros() const { return m_bShowFloatZeros; }
    void SetShowFloatZeros(bool Value) { m_bShowFloatZeros = Value; }
    int MainTableFontSize() const { return m_nMainTableFontSize; }
    void SetMainTableFontSize(int Value) { m_nMainTableFontSize = Value; }
    IRTFExport *RTFMan() const { return FRTFMan.Get(); }
    // The export goes to a document.
    bool ToRTF() const { return FRTFMan.Get() != nullptr; }
    // No conventional table in the exporter's documents up to and including
    // this one.
    bool IsDocEmpty(IRTFDocument *Document) const;
    TCustomExcelExporter *XLMan() const { return FXLMan; }
    // The variant is a small-business fact variant.
    bool IsSMP() const;

    // The masters, made with the manager.
    TExportMaster *FixedRowsMaster() const { return FMasters[0].get(); }
    TExportMaster *BodyMaster() const { return FMasters[1].get(); }
    TExportMaster *FooterMaster() const { return FMasters[2].get(); }
    // Rows of the three masters together.
    int MasterRowCount() const;
    // Sub-column SubCol of a period is exported (its bit of StdInvisible is clear).
    bool SubColumnExported(int SubCol) const;
    // The exported sub-columns of a period.
    int ExportedColsInPeriod() const;
    // The columns a sheet table takes: fixed, pre, exported standard and post.
    int ExportedColCount() const;

    // ---- captions ----
    // The caption of period date Index: OnGetFmtDate, else the standard one.
    QString FormattedDate(int Index) const;
    QString ColNames(int Index) const;
    // The caption of group Index with a no-break space before "г.".
    QString StdGroupNames(int Index) const;
    QString FixedColNames(int Index) const;
    QString PreColNames(int Index) const;
    QString PostColNames(int Index) const;
    QString SubNames(int Group, int Sub) const;
    TRTFHorzAlignment NameAlignment(int Index) const;
    // "за %s" or "с %s по %s" for the exported period window.
    QString DisplayRange() const;

    // ---- operations introduced, in the class's own order ----
    // The document route.
    virtual void ExportHeaderToRTF(IRTFTable *Table);
    // Values of the variant fields (19..23) of a header value list.
    virtual void GetHeaderFieldValues(TStringList &List);
    virtual void ModifyTotalLineCount(int &Count);
    virtual void ModifyHeaderFieldsList(TStringList &List);
    virtual QString GetStdGroupNames(int Index) const;
    // "за март 2021 г." of a fact variant, "март 2021 г." of a plan: the
    // period that ends the day before Date.
    virtual QString GetForPeriodCaption(TDateTime Date) const;
    virtual QString GetPeriodCaption(TDateTime Date) const;
    virtual int GetStdGroupIndex(int Index) const { return Index; }
    virtual void ExportDocumentToRTF(IRTFDocument *Document);
    virtual void ExportInfoToRTF(IRTFDocument *Document);
    virtual void ExportTOCToRTF(IRTFDocument *Document);
    virtual void ExportTitleToRTF(IRTFDocument *Document);
    virtual void ExportTableNo(IRTFDocument *Document);
    virtual int CountRTFTables(IRTFDocument *Document);
    virtual int FindRTFTableNo(IRTFDocument *Document, IRTFParagraph *Table);
    virtual int GetDocContentCount(IRTFDocument *Document);
    virtual void ExportTableToRTF(IRTFDocument *Document);
    virtual void InitRTFTableLayout(IRTFTable *Table);
    virtual void FillRTFTableTitles(IRTFTable *Table);
    virtual void FillRTFTableBody(IRTFTable *Table);
    // Writes the rows of a master from table row Row on; the next row.
    virtual int FillRTFMasterRows(IRTFTable *Table, TExportMaster *Master, int Row);
    virtual void FillRTFRow(IRTFTable *Table, TExportReflector *R, int Row);
    virtual void DoAfterInfo(IRTFDocument *Document);
    virtual void TuneRTFTableColumns(IRTFTable *Table);
    virtual void SectionChanged() {}
    virtual QString GetSubName(int Group, int Sub) const { return SubNames(Group, Sub); }
    virtual QString GetFixedColNames(int Index) const { return FixedColNames(Index); }
    virtual QString GetGroupTitle(int Index) const;
    virtual TItemKind GetCellDataKind(TExportReflector *R, int Col, int Sub) const;
    virtual void ExportToRTF();
    // The spreadsheet route.
    virtual QString DisplayFinRange() const;
    // Writes the table into a sheet of the exporter; the result is the row
    // after the body (StartRow when no sheet could be had).
    virtual int DirectExportToExcel(TCustomExcelExporter *AManager, int StartRow);
    // The header block above the table; the result is the next row.
    virtual int XLFillCommonInfo(TCustomSheet *Sheet, int ARow);
    // The column captions over Rect; the result is the row after them.
    virtual int XLFillHeader(TCustomSheet *Sheet, TxlCellRect &Rect);
    virtual int XLFillFixedColumns(TCustomSheet *Sheet, TxlCellRect CellRect);
    virtual int XLFillPreColumns(TCustomSheet *Sheet, TxlCellRect CellRect);
    virtual int XLFillStdColumns(TCustomSheet *Sheet, TxlCellRect CellRect);
    virtual int XLFillPostColumns(TCustomSheet *Sheet, TxlCellRect CellRect);
    virtual void XLAutoFitCol(TCustomSheet *Sheet, const TxlCellRect &CellRect);
    virtual void XLAutoFitRow(TCustomSheet *Sheet, const TxlCellRect &CellRect);
    virtual void XLFillOneLineHeader(TCustomSheet *Sheet, TxlCellRect &Rect);
    virtual void XLFillTwoLinesHeader(TCustomSheet *Sheet, TxlCellRect &Rect);
    virtual void XLDoAfterFillRect(TCustomSheet *Sheet, TxlCellRect &Rect);
    // Raises OnXLFinalTuneColumns over the used part of the sheet.
    virtual void XLFinalTuneColumns(TCustomSheet *Sheet);
    // A first column wider than four default widths is narrowed to them
    // and its texts wrap.
    virtual void XLCheckFirstColumn(TCustomSheet *Sheet, const TxlCellRect &CellRect);
    virtual void DoXLFinalOperations(TCustomSheet *Sheet, TxlCellRect &CellRect);
    virtual QString XLMakeFormatString(const QString &S, TItemKind Kind) const;
    // Double quotes become spaces.
    virtual void ClearBadSimbol(QString &Text) const;

    // The header rectangle of a table whose header starts at Row, column Col.
    TxlCellRect XLGetHeaderRect(TCustomSheet *Sheet, int Row, int Col);
    // The number format of a data type on a sheet (with its separators).
    QString XLTypeFormat(TCustomSheet *Sheet, TTypeEcoData Type) const;

    // ---- ready-made handlers windows install ----
    // OnXLDrawHeader: a one-line header whatever the caption rows.
    void XLHeaderPlugIn_1(TSheetExportManager *Sender, TCustomSheet *Sheet, TxlCellRect *CellRect);
    // OnXLFinalTuneColumns: the widest width for every standard column.
    void XLStdColsPlugIn_1(TSheetExportManager *Sender, TCustomSheet *Sheet, TxlCellRect *CellRect);
    // OnXLAfterDrawFixed: the fixed columns after the first centred.
    void XLCenterFixedPlugIn_1(TSheetExportManager *Sender, TCustomSheet *Sheet, TxlCellRect *CellRect);
    // OnModifyTotalLineCount: one line less while the analysis period is
    // selected outside a user report.
    void DoModifyTotalLineCount(TSheetExportManager *Sender, int &Value);
    // OnModifyHeaderFieldsList: the analysis period leaves the list outside
    // a user report.
    void DoModifyHeaderFieldsList(TSheetExportManager *Sender, TStringList &AList);

    // ---- events ----
    TExportColAlignmentEvent OnGetNameAlignment;
    TRTFDocEvent AfterInfo;
    TBeforeFillTableEvent OnInitRTFTable;
    TBeforeFillTableEvent BeforeFillTable;
    TExportReflectorEvent BeforePrintRow;
    TExportReflectorEvent AfterPrintRow;
    TExportReflBoolEvent OnSkipRow;
    TXLRectEvent OnXLDrawHeader;
    TXLRectEvent OnXLAfterDrawHeader;
    TXLRectEvent OnXLFinalTuneColumns;
    TXLRectEvent OnXLGetHeaderRect;
    TXLRectEvent OnXLAfterDrawFixed;
    TXLRectEvent OnXLFinalOperations;
    TExportGetIntEvent OnModifyTotalLineCount;
    TExportGetStringsEvent OnModifyHeaderFieldsList;
    TTextGetStringEvent OnGetCaption;
    TExportColNameEv OnGetGroupTitle;

protected:
    // The sheet an export starts on: a new sheet of a connected exporter, or
    // the current sheet of one that connects now. Null when none.
    static TCustomSheet *ObtainSheet(TCustomExcelExporter *AManager);
    // Writes Text into the cell; false when the sheet has no such cell.
    static bool PutText(TCustomSheet *Sheet, int Row, int Col, const QString &Text);
    // The cell (Row, Col), raised naming Place when the sheet gives none.
    static IxlCellObject *NeedCell(TCustomSheet *Sheet, int Row, int Col, const char *Place);
    // The rows of the masters in table order.
    std::vector<TExportReflector *> TableRows() const;
    // The table rectangle of the standard block from column Left.
    int StdBlockWidth() const;
    // The caption of standard group g (group titles with totals shown).
    QString GroupCaption(int Group) const;
    // The header names of the selected fields (passed through the handler)
    // and their values for the variant (none without its enterprise card).
    void HeaderFieldNames(TStringList &Names);
    void HeaderFieldValues(TStringList &Values);
    // A pre-column (Post false) or post-column cell of a row.
    struct TSideCell {
        TTypeEcoData Type = dtNone;
        TItemKind Kind = ikNONE;
        Currency Value;
        QString Text;
        TColor Color = 0;
    };
    TSideCell SideCell(TExportReflector *R, bool Post, int Idx) const;
    int XLFillSideColumns(TCustomSheet *Sheet, TxlCellRect CellRect, bool Post);
    // Writes one value cell by its data type and sign mode; the cell written,
    // null when the type writes nothing. Standard: a cell of the standard
    // block (staff numbers as numbers, float zeros as the settings say).
    IxlCellObject *WriteValueCell(TCustomSheet *Sheet, int Row, int Col, TTypeEcoData Type, TItemKind Kind,
                                  Currency Value, const QString &Text, bool Standard);
    // The standard block the way the statement forms write it: every
    // exported cell of a row for which RowWritten answers true, signed by the
    // kind Kind answers for (row, group, sub-column); dates are left out and
    // staff numbers written whole. The rectangle's bottom.
    using TStdCellKind = std::function<TItemKind(TExportReflector *R, int Group, int Sub)>;
    int XLFillStdCellsAtKinds(TCustomSheet *Sheet, const TxlCellRect &CellRect, const TStdCellKind &Kind,
                              const std::function<bool(TExportReflector *R)> &RowWritten, bool CentreVertically);
    // Visits every exported standard cell of the rows with data (row, group,
    // sub-column, sheet row and column), then fits the block's columns; the
    // number of table rows.
    using TStdCellVisitor = std::function<void(TExportReflector *R, int Row, int Group, int Sub, int Col)>;
    int XLFillStdBlock(TCustomSheet *Sheet, const TxlCellRect &CellRect, const TStdCellVisitor &Visit);
    // Columns First to First + the standard block's width - 1 all take the
    // largest width among them.
    void XLEqualizeStdColWidths(TCustomSheet *Sheet, int First);
    // The cell text of a table cell of the document, "|" breaking lines;
    // null for a cell that continues a merge.
    TRTFPtr<IRTFText> SetCellText(IRTFTable *Table, int Row, int Col, const QString &Text);

private:
    static bool WritesText(TTypeEcoData Type);
    // The number format of a value cell, built once per sheet, type and kind.
    const QString &CellFormat(TCustomSheet *Sheet, TTypeEcoData Type, TItemKind Kind);
    QString StandardDateCaption(int Index, TDateTime Date) const;

    TKvorObject *FOwner = nullptr;
    QString FName;
    int FEntNum = 0;
    int FVarNum = 0;
    QString FEntName;
    QString FPrjName;
    QString FCurrencyName;
    QString FCodeINN;
    QString FCodeOKPO;
    TRTFPtr<IRTFExport> FRTFMan;
    TCustomExcelExporter *FXLMan = nullptr;
    TExportInfoStruct m_eiStruct;
    int FPeriod = 1;
    bool FHasHeader = false;
    int FBodyDelta1 = 0;
    int FBodyDelta2 = 0;
    TTimeType FTimeType = ttNONE;
    TDateTime FFromTime = 0;
    TDateTime FToTime = 0;
    bool FIsFact = false;
    int FRange = 0;
    std::unique_ptr<TExportDateManager> FCalendar;
    int FColCount = 0;
    int FFixedCols = 1;
    int FStdCols = 0;
    int FPreCols = 0;
    int FPostCols = 0;
    int FFixedRows = 0;
    int FBreakAfter = 0;
    bool FFinAnalysisType = false;
    QString m_strCalcMethod;
    QString m_strPerPeriod;
    QString m_strXLCaption;
    bool m_bCheckBreak = false;
    int m_nColumnsOnPage = 0;
    quint32 m_nStdInvisible = 0;
    quint16 m_nSection = 0;
    QString m_strFirstFixedName;
    bool m_bHideTitle = false;
    bool m_bUserReportMode = false;
    TKvorObject *m_pProject = nullptr;
    int m_nLookupStep = 0;
    int m_nMainTableFontSize = 12;
    bool m_bIsFinAnalysisView = false;
    bool m_bShowFloatZeros = false;
    bool m_bNeedSequence = false;
    bool m_bShowTitleInTOC = false;
    bool m_bShowYearTotal = false;
    bool m_bShowTotal = false;
    TRTFOrientation m_eOrientation = roPortrait;
    std::unique_ptr<TExportMaster> FMasters[3];
    TCustomSheet *m_cellFormatSheet = nullptr;
    std::unordered_map<int, QString> m_cellFormats;
};

// Gives the standard columns of a sheet their widest width once it is
// filled (XLStdColsPlugIn_1), when Manager writes sheets; nothing otherwise.
void TuneStdColumnsToWidest(TExportManager *Manager);
