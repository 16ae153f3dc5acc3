#pragma once
// Tables, their rows and cells. A table keeps fixed, pre, standard (one
// group per period) and post columns and a column budget; before it is
// written it is laid out (sub-tables, widths, borders, alignment, header
// merges) by the layout both document libraries share, and each sub-table
// is written as a table of its own, introduced by a continuation caption.
// A cell is a paragraph with a width, borders, shading, vertical alignment,
// rotation, an outline level and merge marks.
//
// Horizontal merges are made on what is written, never on the model: a
// merged cell written for one sub-table leaves the cells as they were, so a
// table can be written again and every sub-table gets the same widths.

#include "plessa/DocxParagraphs.h"

#include "subtables/SubTableLayout.h"

#include <array>

class TDocxTable;
class TDocxRow;

class TDocxCell final : public TDocxParagraph, public virtual IRTFCell
{
public:
    TDocxCell();

    // ---- IRTFCell ----
    double GetCellWidth() override { return FromTwips(m_xCellWidth); }
    void SetCellWidth(double Value) override { SetUserLength(m_xCellWidth, Value); }
    double GetBorderTop() override { return FromTwips(m_nBorderT); }
    void SetBorderTop(double Value) override { SetUserLength(m_nBorderT, Value); }
    double GetBorderLeft() override { return FromTwips(m_nBorderL); }
    void SetBorderLeft(double Value) override { SetUserLength(m_nBorderL, Value); }
    double GetBorderBottom() override { return FromTwips(m_nBorderB); }
    void SetBorderBottom(double Value) override { SetUserLength(m_nBorderB, Value); }
    double GetBorderRight() override { return FromTwips(m_nBorderR); }
    void SetBorderRight(double Value) override { SetUserLength(m_nBorderR, Value); }
    TRTFLinkUpType GetLinkUp() override { return m_eLinkUp; }
    void SetLinkUp(TRTFLinkUpType Value) override;
    TRTFLinkRightType GetLinkRight() override { return m_eLinkRight; }
    void SetLinkRight(TRTFLinkRightType Value) override;
    qint32 GetCellColor() override { return ColorAt(m_nCellColorNo); }
    void SetCellColor(qint32 Value) override { m_nCellColorNo = AddColor(Value); }
    bool GetRotate() override { return m_bRotate; }
    void SetRotate(bool Value) override { m_bRotate = Value; }
    qint32 GetLevel() override { return m_nLevel; }
    void SetLevel(qint32 Value) override;
    qint32 GetRow(TRTFPtr<IRTFRow> &Row) override;
    qint32 GetTable(TRTFPtr<IRTFTable> &Table) override;
    qint32 GetLeftCell(TRTFPtr<IRTFCell> &Cell) override { return Neighbour(Cell, 0, -1); }
    qint32 GetRightCell(TRTFPtr<IRTFCell> &Cell) override { return Neighbour(Cell, 0, 1); }
    qint32 GetUpperCell(TRTFPtr<IRTFCell> &Cell) override { return Neighbour(Cell, -1, 0); }
    qint32 GetLowerCell(TRTFPtr<IRTFCell> &Cell) override { return Neighbour(Cell, 1, 0); }
    qint32 GetRowIndex() override;
    qint32 GetColIndex() override { return OwnIndex(); }
    TRTFVertAlignment GetVertAlignment() override { return m_eVertAlignment; }
    void SetVertAlignment(TRTFVertAlignment Value) override;

    // ---- the node ----
    TDocxRow *Row() const;
    TDocxTable *Table() const;
    // The border width no element is written for: 10 in framed tables, 0 in
    // helper tables (10 without a table).
    int DefBorderWidth() const;
    bool IsHeader() const override { return false; }
    void SetHeader(bool) override {}
    TDocxText *NewText() override;
    void CopyAttributesFrom(const TDocxObject &Source) override;
    const char *ClassName() const override { return "TDocxCell"; }

    int WidthInTwips() const { return m_xCellWidth; }
    void SetWidthInTwips(int Value) { m_xCellWidth = Value; }
    // Top, left, bottom, right.
    std::array<int, 4> Borders() const { return {m_nBorderT, m_nBorderL, m_nBorderB, m_nBorderR}; }
    void SetBorders(const std::array<int, 4> &Value);
    int GridSpan() const { return m_nGridSpan; }
    bool IsUserDefined() const { return m_bUserDef; }
    // The marks as the layout sets them, leaving the table's automatic
    // merging as it is.
    void SetLinkUpMark(TRTFLinkUpType Value) { m_eLinkUp = Value; }
    void SetLinkRightMark(TRTFLinkRightType Value) { m_eLinkRight = Value; }
    // The outline level from the leading blanks of the first run: the level
    // is half their number, the left indent grows by the level times the
    // run's size times 8 twips, and the run loses the blanks.
    void ApplyLevelIndent();

    // "w:tc" for the cells from this one on that one merged cell stands for:
    // the summed width, the widest right border, the runs of all of them,
    // the alignment of the given cell.
    static void WriteMerged(TCustomDocxStream &Stream, const std::vector<TDocxCell *> &Cells,
                            TDocxCell &AlignFrom, bool HeaderRow);

private:
    ~TDocxCell() override = default;
    void SetUserLength(int &Field, double Value);
    qint32 Neighbour(TRTFPtr<IRTFCell> &Cell, int RowStep, int ColStep);

    bool m_bUserDef = false;
    int m_xCellWidth = 1701;
    int m_nGridSpan = 1;
    int m_nBorderT = 10;
    int m_nBorderL = 10;
    int m_nBorderB = 10;
    int m_nBorderR = 10;
    TRTFLinkUpType m_eLinkUp = luNone;
    TRTFLinkRightType m_eLinkRight = lrNone;
    int m_nLevel = 0;
    int m_nCellColorNo = 0;
    bool m_bRotate = false;
    TRTFVertAlignment m_eVertAlignment = rvaTop;
};

class TDocxRow final : public TDocxObject, public virtual IRTFRow
{
public:
    TDocxRow() : TDocxObject(dxptRow) {}

    // ---- IRTFRow ----
    qint32 Count() override { return TDocxObject::Count(); }
    TRTFPtr<IRTFCell> GetCells(qint32 Index) override { return TRTFPtr<IRTFCell>(Cell(Index)); }

    TDocxCell *Cell(int Index) const { return static_cast<TDocxCell *>(Child(Index)); }
    TDocxTable *Table() const;
    bool IsFixedRow() const;
    // Keeps as many cells as the table has columns.
    void UpdateLayout() override;
    // "w:tr" with the cells of the given columns, merged horizontally; a
    // header row repeats on every page.
    void WriteForColumns(TCustomDocxStream &Stream, const std::vector<int> &Columns, bool Header);
    const char *ClassName() const override { return "TDocxRow"; }

private:
    ~TDocxRow() override = default;
};

class TDocxTable final : public TDocxParagraph, public virtual IRTFTable
{
public:
    TDocxTable();

    // ---- IRTFTable ----
    TRTFTableKind GetTableKind() override { return m_eTableType; }
    void SetTableKind(TRTFTableKind Value) override;
    qint32 GetTableIndex() override;
    qint32 GetTableNumber() override;
    qint32 GetColCount() override { return m_nColCount; }
    void SetColCount(qint32 Value) override { m_nColCount = Value; }
    qint32 GetFixedCols() override { return m_nFixedCols; }
    void SetFixedCols(qint32 Value) override { SetGroup(m_nFixedCols, m_pFixedColsWidths, Value, 15); }
    qint32 GetPreCols() override { return m_nPreCols; }
    void SetPreCols(qint32 Value) override { SetGroup(m_nPreCols, m_pPreColsWidths, Value, 30); }
    qint32 GetPostCols() override { return m_nPostCols; }
    void SetPostCols(qint32 Value) override { SetGroup(m_nPostCols, m_pPostColsWidths, Value, 30); }
    qint32 GetColsPerPeriod() override { return m_nColsPerPeriod == 0 ? 1 : m_nColsPerPeriod; }
    void SetColsPerPeriod(qint32 Value) override;
    qint32 GetStdCols() override { return m_nStdCols; }
    void SetStdCols(qint32 Value) override;
    qint32 GetFixedRows() override { return m_nFixedRows; }
    void SetFixedRows(qint32 Value) override { SetRowCount(m_nFixedRows, Value); }
    qint32 GetBodyRows() override { return m_nBodyRows; }
    void SetBodyRows(qint32 Value) override { SetRowCount(m_nBodyRows, Value); }
    qint32 GetFooterRows() override { return m_nFooterRows; }
    void SetFooterRows(qint32 Value) override { SetRowCount(m_nFooterRows, Value); }
    bool GetAutoLinkHorz() override { return m_bAutoLinkHorz; }
    void SetAutoLinkHorz(bool Value) override { m_bAutoLinkHorz = Value; }
    bool GetAutoLinkVert() override { return m_bAutoLinkVert; }
    void SetAutoLinkVert(bool Value) override { m_bAutoLinkVert = Value; }
    bool GetAutoAllignCells() override { return m_bAutoAllignCells; }
    void SetAutoAllignCells(bool Value) override { m_bAutoAllignCells = Value; }
    TRTFPtr<IRTFRow> GetRows(qint32 Index) override { return TRTFPtr<IRTFRow>(Row(Index)); }
    TRTFPtr<IRTFCell> GetCells(qint32 Row, qint32 Column) override { return TRTFPtr<IRTFCell>(Cell(Row, Column)); }
    void LinkHorz() override;
    void LinkVert() override;
    qint32 GetColumnsOnPage() override { return m_nColomnsOnPage; }
    void SetColumnsOnPage(qint32 Value) override { m_nColomnsOnPage = Value; }
    qint32 GetFixedColWidth(qint32 Index) override { return WeightAt(m_pFixedColsWidths, Index); }
    void SetFixedColWidth(qint32 Index, qint32 Value) override { SetWeightAt(m_pFixedColsWidths, Index, Value); }
    qint32 GetPreColWidth(qint32 Index) override { return WeightAt(m_pPreColsWidths, Index); }
    void SetPreColWidth(qint32 Index, qint32 Value) override { SetWeightAt(m_pPreColsWidths, Index, Value); }
    qint32 GetPostColWidth(qint32 Index) override { return WeightAt(m_pPostColsWidths, Index); }
    void SetPostColWidth(qint32 Index, qint32 Value) override { SetWeightAt(m_pPostColsWidths, Index, Value); }
    qint32 GetStdColWidth(qint32 Index) override { return WeightAt(m_pStdColsWidths, Index); }
    void SetStdColWidth(qint32 Index, qint32 Value) override { SetWeightAt(m_pStdColsWidths, Index, Value); }
    qint32 GetPgBreakAfter() override { return m_nPgBreakAfter; }
    void SetPgBreakAfter(qint32 Value) override { m_nPgBreakAfter = Value < 1 ? 10 : Value; }
    bool GetSeparatePostCols() override { return m_bSeparatePostCols; }
    void SetSeparatePostCols(bool Value) override { m_bSeparatePostCols = Value; }
    bool GetUseBoldBorders() override { return m_bUseBoldBorders; }
    void SetUseBoldBorders(bool Value) override { m_bUseBoldBorders = Value; }
    bool GetAutoInitBorders() override { return m_bAutoInitBorders; }
    void SetAutoInitBorders(bool Value) override { m_bAutoInitBorders = Value; }
    void ReCalculateTable() override { RecalculateLayout(); }

    // ---- the node ----
    TDocxRow *Row(int Index) const { return static_cast<TDocxRow *>(Child(Index)); }
    TDocxCell *Cell(int Row, int Column) const;
    int TotalRowCount() const { return m_nFixedRows + m_nBodyRows + m_nFooterRows; }
    int DefBorderWidth() const { return m_eTableType == tkHelper ? 0 : 10; }
    IRTFTable *AsTableObject() override { return this; }
    bool IsTableKind() const override { return true; }
    bool IsHeader() const override { return false; }
    void SetHeader(bool) override {}
    // Keeps TotalRowCount rows, each with a cell per column.
    void UpdateLayout() override;
    // Sub-tables, widths, borders, alignment and automatic merges.
    void RecalculateLayout();
    // The caption paragraph before the table ("Таблица N"), set by the document.
    void SetTableNum(TDocxParagraph *Value) { m_pTableNum = TRTFPtr<TDocxParagraph>(Value); }
    TDocxParagraph *TableNum() const { return m_pTableNum.Get(); }
    const TSubTableLayout &Layout() const { return m_Layout; }
    TSubTableSettings Settings() const;
    // Every sub-table with its caption; nothing for a table without rows.
    void SaveToStream(TCustomDocxStream &Stream) override;
    const char *ClassName() const override { return "TDocxTable"; }

private:
    ~TDocxTable() override = default;
    void SetGroup(int &Field, TIntArray &Weights, int Value, qint32 Fill);
    void SetRowCount(int &Field, int Value);
    void RecomputeColumns();
    static qint32 WeightAt(const TIntArray &Weights, int Index);
    static void SetWeightAt(TIntArray &Weights, int Index, qint32 Value);
    void ApplyBorders();
    void AlignCells();
    void PropagateRotation();
    // The narrowest width of every column: its cells' widest words.
    std::vector<int> WordWidths(const TSubTableSettings &S) const;
    void WriteCaption(TCustomDocxStream &Stream, int SubTable);
    void WriteSubTable(TCustomDocxStream &Stream, const std::vector<int> &Columns);

    TRTFTableKind m_eTableType = tkConventional;
    int m_nColCount = 2;
    int m_nFixedCols = 1;
    int m_nPreCols = 0;
    int m_nStdCols = 0;
    int m_nPostCols = 0;
    int m_nColomnsOnPage = 5;
    int m_nColsPerPeriod = 1;
    int m_nFixedRows = 0;
    int m_nBodyRows = 0;
    int m_nFooterRows = 0;
    int m_nPgBreakAfter = 10;
    TRTFPtr<TDocxParagraph> m_pTableNum;
    bool m_bSeparatePostCols = false;
    bool m_bAutoAllignCells = true;
    bool m_bAutoLinkHorz = true;
    bool m_bAutoLinkVert = true;
    bool m_bUseBoldBorders = true;
    bool m_bAutoInitBorders = true;
    TIntArray m_pFixedColsWidths{45};
    TIntArray m_pPreColsWidths;
    TIntArray m_pStdColsWidths{30};
    TIntArray m_pPostColsWidths;
    TSubTableLayout m_Layout;
};
