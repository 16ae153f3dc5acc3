#pragma once
// Export managers that write a window's table into sheets of a workbook:
// `TSheetExportManager` keeps the export description record and the three
// row masters and writes one table (title lines, a one-line header, the fixed
// name columns and the period columns) at a given row of a sheet;
// `TFrameExportManager` is such a table as one of several; `TExportManHolder`
// holds one frame manager per table and exports them together.
//
// Windows with several tables (multi-page windows) build their own managers
// on these. The document route and the fuller sheet layout (period captions,
// borders, print set-up) belong to the export code; these managers write what
// a window's own managers tune.

#include "core/ExportReflectors.h"
#include "core/CustomExcelExporters.h"
#include "views/ViewExports.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class TSheetExportManager;

// A spreadsheet hook: the sheet and a rectangle of it (the rectangle may be
// changed by the hook; either may be null).
using TXLRectEvent = std::function<void(TSheetExportManager *Sender, TCustomSheet *Sheet, TxlCellRect *CellRect)>;

class TSheetExportManager : public TExportManager
{
public:
    TSheetExportManager();
    ~TSheetExportManager() override;
    TSheetExportManager(const TSheetExportManager &) = delete;
    TSheetExportManager &operator=(const TSheetExportManager &) = delete;
    virtual const char *ClassName() const { return "TSheetExportManager"; }

    // ---- the export contract ----
    // Keeps a copy of the record; a record whose size tag is wrong is a
    // programming error.
    void CreateParam(const TExportInfoStruct &Info) override;
    // Builds the three row masters and lets the record's fill events fill
    // them: fixed rows, body, footer.
    void Init(const TExportInfoStruct *Info) override;
    // The document route is the export code's: not available here.
    void ExportToWord() override;
    // Into the record's spreadsheet target, from its first row.
    void ExportToExcel() override;
    void SetBeforeFillTable(TBeforeFillTableEvent Handler) override { BeforeFillTable = std::move(Handler); }

    // ---- the spreadsheet route ----
    // Writes the table into a sheet of the exporter; the result is the row
    // after it (StartRow when no sheet could be had).
    virtual int DirectExportToExcel(TSheetExporter *AManager, int StartRow);
    // Writes the table at StartRow of Sheet; the result is the row after it.
    virtual int SubExportToExcel(TCustomSheet *Sheet, int StartRow);
    // The title lines above the table; the result is the next row.
    virtual int XLFillCommonInfo(TCustomSheet *Sheet, int ARow);
    // The header over Rect; the result is the row after it.
    virtual int XLFillHeader(TCustomSheet *Sheet, TxlCellRect &Rect);
    // The fixed name columns from the top left of CellRect down through the
    // rows of the three masters; the result is the row after the last.
    virtual int XLFillFixedColumns(TCustomSheet *Sheet, TxlCellRect CellRect);
    // The period columns from the top left of CellRect; hidden sub-columns
    // leave no column.
    virtual int XLFillStdColumns(TCustomSheet *Sheet, TxlCellRect CellRect);
    // With a sheet, fit the widths of the columns, or the heights of the rows,
    // of the rectangle to their contents.
    virtual void XLAutoFitCol(TCustomSheet *Sheet, const TxlCellRect &CellRect);
    virtual void XLAutoFitRow(TCustomSheet *Sheet, const TxlCellRect &CellRect);
    // Raises OnXLFinalTuneColumns over the used part of the sheet.
    virtual void XLFinalTuneColumns(TCustomSheet *Sheet);

    // A header handler that windows install: the rectangle becomes one row
    // high and gets the one-line header (the captions of the fixed columns).
    virtual void XLHeaderPlugIn_1(TSheetExportManager *Sender, TCustomSheet *Sheet, TxlCellRect *CellRect);
    // A handler that windows install: one common width, the widest, for all
    // period columns.
    virtual void XLStdColsPlugIn_1(TSheetExportManager *Sender, TCustomSheet *Sheet, TxlCellRect *CellRect);

    // ---- what the record gave ----
    bool HasParam() const { return FHasParam; }
    const TExportInfoStruct &Info() const { return FInfo; }
    QString Caption() const { return FInfo.EICaption; }
    QString XLCaption() const { return FInfo.EIXLCaption; }
    QString EntName() const { return FInfo.EIEntName; }
    QString PrjName() const { return FInfo.EIPrjName; }
    QString CurrencyName() const { return FInfo.EICurrencyName; }
    int FixedCols() const { return FFixedCols; }
    int FixedRows() const { return FFixedRows; }
    int StdCols() const { return FStdCols; }
    int ColsInPeriod() const { return FPeriod; }
    // Sub-columns of a period that are written (the hidden ones are not).
    int ExportedColsInPeriod() const;
    bool SubColumnExported(int SubCol) const;
    int ColCount() const { return FFixedCols + FStdCols * ExportedColsInPeriod(); }
    // Null before Init.
    TExportMaster *FixedRowsMaster() const { return FMasters[0].get(); }
    TExportMaster *BodyMaster() const { return FMasters[1].get(); }
    TExportMaster *FooterMaster() const { return FMasters[2].get(); }
    // Rows of the three masters together.
    int MasterRowCount() const;

    TBeforeFillTableEvent BeforeFillTable;
    TXLRectEvent OnXLDrawHeader;
    TXLRectEvent OnXLAfterDrawFixed;
    TXLRectEvent OnXLFinalTuneColumns;

protected:
    // The sheet an export starts on: a new sheet of a connected exporter, or
    // the current sheet of one that connects now. Null when none.
    static TCustomSheet *ObtainSheet(TSheetExporter *AManager);
    // Writes Text into the cell; false when the sheet has no such cell.
    static bool PutText(TCustomSheet *Sheet, int Row, int Col, const QString &Text);
    // The rows of the masters in table order; an entry may be null.
    std::vector<TExportReflector *> TableRows() const;

    TExportInfoStruct FInfo;
    bool FHasParam = false;

private:
    // What the rows of the masters ask: the record's layout.
    class TRowsAnswers final : public TExportRowsOwner
    {
    public:
        explicit TRowsAnswers(const TSheetExportManager &Manager) : m(Manager) {}
        int ColsInPeriod() const override { return m.FPeriod; }
        int ColCount() const override { return m.FInfo.EIColCount; }
        int FixedCols() const override { return m.FFixedCols; }
        int PreCols() const override { return std::max(0, m.FInfo.EIPreCols); }
        int PostCols() const override { return std::max(0, m.FInfo.EIPostCols); }
        int StdCols() const override { return m.FStdCols; }
        int StdSubCols() const override { return m.FPeriod; }
        // The windows write their period columns 1 .. StdCols.
        int GetRange() const override { return std::max(m.FInfo.EIRange, m.FStdCols); }
        TTimeType GetTimeType() const override { return m.FInfo.EITimeType; }
        int LookUpStartIndex() const override { return 1; }
        int LookUpStopIndex() const override { return GetRange(); }
        int LookUpStep() const override { return std::max(1, m.FInfo.EILookupStep); }
        TDateTime GetDate(int Index) const override;
        bool ShouldShowYearTotal() const override { return false; }
        bool ShouldShowTotal() const override { return false; }
        TKvorObject *GetProject() const override { return m.FInfo.EIProject; }

    private:
        const TSheetExportManager &m;
    };
    TRowsAnswers FRowsAnswers{*this};

protected:
    int FFixedCols = 1;
    int FFixedRows = 0;
    int FStdCols = 0;
    int FPeriod = 1;
    std::unique_ptr<TExportMaster> FMasters[3];
};

// One table among several on a sheet.
class TFrameExportManager : public TSheetExportManager
{
public:
    const char *ClassName() const override { return "TFrameExportManager"; }
    // "Закладка: %s" with the caption, one row below ARow.
    int XLFillCommonInfo(TCustomSheet *Sheet, int ARow) override;
};

class TExportManHolder;
using TExportManagerClass = std::function<std::unique_ptr<TFrameExportManager>()>;
using TGetSubmanClassEvent = std::function<void(TExportManHolder *Sender, int AOrder, TExportManagerClass &Ref)>;

// Holds one frame manager per table.
class TExportManHolder : public TSheetExportManager
{
public:
    TExportManHolder();
    ~TExportManHolder() override;
    const char *ClassName() const override { return "TExportManHolder"; }

    // A new sub-manager of the class OnGetSubmanagerClass names for the next
    // order number, owned by the holder; null without a class.
    TFrameExportManager *AddSubManager();
    int SubCount() const { return int(FMgrList.size()); }
    // Null outside the list.
    TFrameExportManager *SubManagers(int Idx) const;

    // The tables one below the other on one sheet, under the title lines.
    int DirectExportToExcel(TSheetExporter *AManager, int StartRow) override;
    // Every used column gets the width recorded for its contents.
    void XLFinalTuneColumns(TCustomSheet *Sheet) override;

    TGetSubmanClassEvent OnGetSubmanagerClass;

private:
    std::vector<std::unique_ptr<TFrameExportManager>> FMgrList;
};
