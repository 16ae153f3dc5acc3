/*
 * Splits a wide table into sub-tables that each fit a page and holds the state for writing them as
 * RTF. Callers set the row and column groups, weights and flags on TRtfTable, and UpdateLayout
 * fits the tree of rows and cells to those counts. RecalculateLayout then works from Settings(),
 * keeps its plan in m_Layout and gives the cells their widths, borders and merge marks, which
 * SaveToStream needs in place. Many setters just store a value, so a plan made earlier stays as it
 * was until the next recalculation.
 */
#pragma once
// Tables of the RTF library: the table (a paragraph whose children are its
// rows), its rows and cells, the page layout run before writing (through
// the layout shared with the DOCX library) and the RTF written for every
// sub-table.

#include "sorvane/RtfModel.h"

#include "subtables/SubTableLayout.h"

class TRtfRow;

class TRtfCell final : public TRtfParagraph, public virtual IRTFCell
{
public:
    TRtfCell();
    // The cell's shading takes the file's colour number as well.
    void Renumber(const std::vector<int> &Fonts, const std::vector<int> &Colors) override;

    double GetCellWidth() override { return FromTwips(m_xCellWidth); }
    // Lengths are kept as whole twips, and a negative width becomes 0. SetWidthTwips skips both
    // the conversion and this clamp, so its callers must pass twips that are already in range.
    void SetCellWidth(double Value) override { m_xCellWidth = qMax(ToTwips(Value), 0); }
    double GetBorderTop() override { return FromTwips(m_nBorder[0]); }
    void SetBorderTop(double Value) override { m_nBorder[0] = ToTwips(Value); }
    double GetBorderLeft() override { return FromTwips(m_nBorder[1]); }
    void SetBorderLeft(double Value) override { m_nBorder[1] = ToTwips(Value); }
    double GetBorderBottom() override { return FromTwips(m_nBorder[2]); }
    void SetBorderBottom(double Value) override { m_nBorder[2] = ToTwips(Value); }
    double GetBorderRight() override { return FromTwips(m_nBorder[3]); }
    void SetBorderRight(double Value) override { m_nBorder[3] = ToTwips(Value); }
    TRTFLinkUpType GetLinkUp() override { return m_eLinkUp; }
    void SetLinkUp(TRTFLinkUpType Value) override;
    TRTFLinkRightType GetLinkRight() override { return m_eLinkRight; }
    void SetLinkRight(TRTFLinkRightType Value) override;
    qint32 GetCellColor() override;
    void SetCellColor(qint32 Value) override;
    bool GetRotate() override { return m_bRotate; }
    void SetRotate(bool Value) override { m_bRotate = Value; }
    qint32 GetLevel() override { return m_nLevel; }
    void SetLevel(qint32 Value) override { m_nLevel = qMax(Value, 0); }
    qint32 GetRow(TRTFPtr<IRTFRow> &Row) override;
    qint32 GetTable(TRTFPtr<IRTFTable> &Table) override;
    // The steps are row first, then column: the left neighbour is (0, -1), the upper one (-1, 0).
    qint32 GetLeftCell(TRTFPtr<IRTFCell> &Cell) override { return Neighbour(Cell, 0, -1); }
    qint32 GetRightCell(TRTFPtr<IRTFCell> &Cell) override { return Neighbour(Cell, 0, 1); }
    qint32 GetUpperCell(TRTFPtr<IRTFCell> &Cell) override { return Neighbour(Cell, -1, 0); }
    qint32 GetLowerCell(TRTFPtr<IRTFCell> &Cell) override { return Neighbour(Cell, 1, 0); }
    qint32 GetRowIndex() override;
    // The column number is the cell's position among its row's children, so inserting or removing
    // a cell renumbers those after it.
    qint32 GetColIndex() override { return OwnIndex(); }
    // This library keeps no vertical alignment of its own.
    TRTFVertAlignment GetVertAlignment() override { return rvaTop; }
    void SetVertAlignment(TRTFVertAlignment) override {}

    TRtfRow *RowNode() const;
    TRtfTable *TableNode() const;
    int WidthTwips() const { return m_xCellWidth; }
    void SetWidthTwips(int Value) { m_xCellWidth = Value; }
    // Gives write access to the stored twips. Side must be 0 to 3, in the order top, left, bottom,
    // right that the property accessors use; it is not checked here.
    int &Border(int Side) { return m_nBorder[Side]; }
    // Stores the mark and does nothing else, as does SetLinkRightMark.
    void SetLinkUpMark(TRTFLinkUpType Value) { m_eLinkUp = Value; }
    void SetLinkRightMark(TRTFLinkRightType Value) { m_eLinkRight = Value; }
    // Leading blanks of the first run give the outline level (two blanks a
    // level), which indents the cell; the run loses them.
    void ApplyLevelIndent();
    void CopyAttributesFrom(const TRtfObject &Source) override;
    // The cell definition: vertical merge, borders, shading, text
    // direction and the right edge.
    void WriteDefinition(QByteArray &Out, int RightEdge, bool FixedRow) const;
    void WriteContentProps(QByteArray &Out, bool FixedRow, bool Helper) const;
    void WriteRuns(QByteArray &Out);

private:
    // Private, so outside code can neither delete a cell directly nor put one on the stack.
    ~TRtfCell() override = default;
    qint32 Neighbour(TRTFPtr<IRTFCell> &Cell, int RowStep, int ColStep);

    int m_xCellWidth = 1701;
    int m_nBorder[4] = {10, 10, 10, 10};
    TRTFLinkUpType m_eLinkUp = luNone;
    // MergeSpans, in the shared layout, turns a row's marks into written cells. Root, merge, merge
    // gives one cell of three columns; merge, merge, root also gives one, with the alignment of
    // the root in the third; merge marks with no root beside them stay separate cells.
    TRTFLinkRightType m_eLinkRight = lrNone;
    int m_nLevel = 0;
    int m_nCellColorNo = 0;
    bool m_bRotate = false;
};

class TRtfRow final : public TRtfObject, public virtual IRTFRow
{
public:
    TRtfRow() : TRtfObject(rptRow) {}
    // The base must be named here, because a plain Count() would call this override again without
    // end.
    qint32 Count() override { return TRtfObject::Count(); }
    TRTFPtr<IRTFCell> GetCells(qint32 Index) override;
    // The cast is unchecked, so a row must have no children but TRtfCell objects. Row() in the
    // table relies on the same rule for its rows.
    TRtfCell *Cell(int Index) const { return static_cast<TRtfCell *>(Child(Index)); }
    TRtfTable *TableNode() const;
    // Keeps its first cells up to the table's column count, makes the rest.
    void UpdateLayout();

private:
    ~TRtfRow() override = default;
};

class TRtfTable final : public TRtfParagraph, public virtual IRTFTable
{
public:
    TRtfTable() : TRtfParagraph(rptTable) {}

    TRTFPtr<IRTFTable> GetAsTable() override { return TRTFPtr<IRTFTable>(this); }
    bool IsTable() override { return true; }
    bool IsConventionalTable() override { return m_eTableType == tkConventional; }
    // A table is a paragraph by inheritance but offers no text runs, so callers that treat it as a
    // paragraph must expect null here and from AddText.
    TRTFPtr<IRTFText> GetTexts(qint32) override { return nullptr; }
    TRTFPtr<IRTFText> AddText() override { return nullptr; }
    qint32 GetTextCount() override { return 0; }

    TRTFTableKind GetTableKind() override { return m_eTableType; }
    // A value other than tkHelper is stored as tkConventional.
    void SetTableKind(TRTFTableKind Value) override { m_eTableType = Value == tkHelper ? tkHelper : tkConventional; }
    qint32 GetTableIndex() override;
    qint32 GetTableNumber() override;
    qint32 GetColCount() override { return m_nColCount; }
    void SetColCount(qint32 Value) override { m_nColCount = qMax(Value, 0); }
    qint32 GetFixedCols() override { return m_nFixedCols; }
    // The count and its weights go to SetGroup together because the layout looks weights up by
    // position in the group; a column without a weight counts as 0 there.
    void SetFixedCols(qint32 Value) override { SetGroup(m_nFixedCols, m_FixedWidths, Value, 15); }
    qint32 GetPreCols() override { return m_nPreCols; }
    void SetPreCols(qint32 Value) override { SetGroup(m_nPreCols, m_PreWidths, Value, 30); }
    qint32 GetPostCols() override { return m_nPostCols; }
    void SetPostCols(qint32 Value) override { SetGroup(m_nPostCols, m_PostWidths, Value, 30); }
    // A stored 0 reads as 1. The shared layout treats a stored value below 1 differently: standard
    // columns then take weights by their own offset instead of repeating those of a period. With
    // two columns a period, offset 3 takes weight 3 % 2 = 1, the second.
    qint32 GetColsPerPeriod() override { return m_nColsPerPeriod == 0 ? 1 : m_nColsPerPeriod; }
    void SetColsPerPeriod(qint32 Value) override;
    qint32 GetStdCols() override { return m_nStdCols; }
    void SetStdCols(qint32 Value) override;
    qint32 GetFixedRows() override { return m_nFixedRows; }
    // Rows run fixed, body, footer. With 2, 5 and 1 of them, rows 0 and 1 are fixed, 2 to 6 body
    // and 7 footer.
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
    TRTFPtr<IRTFRow> GetRows(qint32 Index) override;
    TRTFPtr<IRTFCell> GetCells(qint32 Row, qint32 Column) override;
    void LinkHorz() override;
    void LinkVert() override;
    qint32 GetColumnsOnPage() override { return m_nColumnsOnPage; }
    void SetColumnsOnPage(qint32 Value) override { m_nColumnsOnPage = Value; }
    // Despite the name, these are relative weights, not twips. On a page 10000 twips wide, a fixed
    // column of 45 and four standard ones of 30 sum to 165, so a unit is 60 twips; the columns get
    // 2700 and 1800 each, and the remaining 100 go to the fixed column.
    qint32 GetFixedColWidth(qint32 Index) override { return WeightAt(m_FixedWidths, Index); }
    void SetFixedColWidth(qint32 Index, qint32 Value) override { SetWeight(m_FixedWidths, Index, Value); }
    qint32 GetPreColWidth(qint32 Index) override { return WeightAt(m_PreWidths, Index); }
    void SetPreColWidth(qint32 Index, qint32 Value) override { SetWeight(m_PreWidths, Index, Value); }
    qint32 GetPostColWidth(qint32 Index) override { return WeightAt(m_PostWidths, Index); }
    void SetPostColWidth(qint32 Index, qint32 Value) override { SetWeight(m_PostWidths, Index, Value); }
    qint32 GetStdColWidth(qint32 Index) override { return WeightAt(m_StdWidths, Index); }
    void SetStdColWidth(qint32 Index, qint32 Value) override { SetWeight(m_StdWidths, Index, Value); }
    qint32 GetPgBreakAfter() override { return m_nPgBreakAfter; }
    void SetPgBreakAfter(qint32 Value) override { m_nPgBreakAfter = Value < 1 ? 10 : Value; }
    bool GetSeparatePostCols() override { return m_bSeparatePostCols; }
    void SetSeparatePostCols(bool Value) override { m_bSeparatePostCols = Value; }
    bool GetUseBoldBorders() override { return m_bUseBoldBorders; }
    void SetUseBoldBorders(bool Value) override { m_bUseBoldBorders = Value; }
    bool GetAutoInitBorders() override { return m_bAutoInitBorders; }
    void SetAutoInitBorders(bool Value) override { m_bAutoInitBorders = Value; }
    void ReCalculateTable() override { RecalculateLayout(); }

    TRtfRow *Row(int Index) const { return static_cast<TRtfRow *>(Child(Index)); }
    TRtfCell *Cell(int Row, int Col) const;
    bool IsFixedRow(int Row) const { return Row < m_nFixedRows; }
    // The numbering caption, linked when the table is added.
    void SetTableNum(TRtfParagraph *Caption) { m_pTableNum = Caption; }
    TRtfParagraph *TableNum() const { return m_pTableNum; }
    TSubTableSettings Settings() const;
    // Refers to the member itself, so a later recalculation changes what the caller sees.
    const TSubTableLayout &Layout() const { return m_Layout; }
    // Resizes the rows to the row groups and every row to the column count.
    void UpdateLayout();
    // Sub-tables, widths, borders, alignment and the automatic merges.
    void RecalculateLayout();
    void CopyAttributesFrom(const TRtfObject &Source) override;
    void SaveToStream(QByteArray &Out) override;

private:
    ~TRtfTable() override;
    void SetGroup(int &Count, std::vector<int> &Widths, int Value, int Fill);
    void SetRowCount(int &Count, int Value);
    void ResizeColumns();
    static qint32 WeightAt(const std::vector<int> &Widths, int Index);
    static void SetWeight(std::vector<int> &Widths, int Index, int Value);
    // The narrowest width of every column: its cells' widest words.
    std::vector<int> WordWidths(const TSubTableSettings &S) const;
    void WriteCaption(QByteArray &Out, int SubTable) const;
    // Columns holds table column numbers, not positions within the sub-table. Fixed columns belong
    // to every sub-table, so the same cell can be written several times.
    void WriteRow(QByteArray &Out, int RowIndex, const std::vector<int> &Columns);

    TRTFTableKind m_eTableType = tkConventional;
    // Counts fixed columns too. When the layout rounds it, a remainder of about half a period or
    // more buys a whole one: with 1 fixed column and 3 a period, 6 leaves 5 % 3 = 2 and grows to
    // 7, while 5 leaves 1 and stays.
    int m_nColumnsOnPage = 5;
    int m_nColCount = 1;
    int m_nFixedCols = 1;
    int m_nPreCols = 0;
    int m_nPostCols = 0;
    int m_nStdCols = 0;
    int m_nColsPerPeriod = 1;
    int m_nFixedRows = 0;
    int m_nBodyRows = 0;
    int m_nFooterRows = 0;
    int m_nPgBreakAfter = 10;
    // The shared rule, AutoLinkRight, acts on row 0 if there are at least two fixed rows and more
    // than one column a period: the first column of each period is the root and the others merge
    // into it.
    bool m_bAutoLinkHorz = true;
    // The shared rule, AutoLinkUp, also needs two fixed rows. It roots row 0 and merges the fixed
    // rows below, but skips standard columns when a period has several, since their lower headings
    // differ from the one above.
    bool m_bAutoLinkVert = true;
    bool m_bAutoAllignCells = true;
    // Decides whether post columns may share the last sub-table. With room for 5 columns, 1 fixed,
    // 1 post and 10 one-column periods, sub-tables take 4, 4 and 2 periods with the post column
    // beside the last 2; when set, the post column gets a fourth sub-table.
    bool m_bSeparatePostCols = false;
    bool m_bUseBoldBorders = true;
    bool m_bAutoInitBorders = true;
    std::vector<int> m_FixedWidths{45};
    std::vector<int> m_PreWidths;
    // Holds the weights of one period, which repeat across the standard columns, so one entry
    // suits the default of one column a period.
    std::vector<int> m_StdWidths{30};
    std::vector<int> m_PostWidths;
    TRtfParagraph *m_pTableNum = nullptr;
    // The shared layout divides the page by weight, widens columns to their longest words, then
    // tries one period fewer per sub-table while the words do not fit and both the first and the
    // middle ones take more than one.
    TSubTableLayout m_Layout;
};
