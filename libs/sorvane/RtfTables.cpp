/*
 * Keeps the tree of tables, rows and cells in step with the column and row counts, and writes it
 * out as RTF table rows. Changing a count goes through UpdateLayout, which adds or cuts child
 * nodes. SaveToStream first calls RecalculateLayout, which stores widths, borders, alignment and
 * merge marks in the cells, and then WriteRow reads them for each sub-table, so the order matters.
 * Nodes find each other through Owner, checked by Kind, and a detached node answers with null, -1
 * or a failure code.
 */
#include "sorvane/RtfTables.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// ---- cells ---------------------------------------------------------------------------------

TRtfCell::TRtfCell() : TRtfParagraph(rptCell)
{
    m_bKeepTogether = true;
}

// The kind is checked before the static cast; a cell outside a row gives null, and the methods
// built on this pass that on.
TRtfRow *TRtfCell::RowNode() const
{
    return Owner() && Owner()->Kind() == rptRow ? static_cast<TRtfRow *>(Owner()) : nullptr;
}

TRtfTable *TRtfCell::TableNode() const
{
    const TRtfRow *row = RowNode();
    return row ? row->TableNode() : nullptr;
}

void TRtfCell::SetLinkUp(TRTFLinkUpType Value)
{
    // An unknown value becomes luNone. Setting a link by hand also turns off automatic vertical
    // linking for the whole table, since LinkVert could otherwise overwrite it at the next layout.
    m_eLinkUp = (Value < luNone || Value > luMerge) ? luNone : Value;
    if (TRtfTable *table = TableNode())
        table->SetAutoLinkVert(false);
}

void TRtfCell::SetLinkRight(TRTFLinkRightType Value)
{
    // Follows the same rule as SetLinkUp, for the horizontal links that LinkHorz makes.
    m_eLinkRight = (Value < lrNone || Value > lrMerge) ? lrNone : Value;
    if (TRtfTable *table = TableNode())
        table->SetAutoLinkHorz(false);
}

// The cell holds only a number in the document's colour table, so without a document there is
// nothing to look up and the answer is 0.
qint32 TRtfCell::GetCellColor()
{
    const TRtfExport *root = Manager();
    return root ? const_cast<TRtfExport *>(root)->Colors().Color(m_nCellColorNo) : 0;
}

void TRtfCell::SetCellColor(qint32 Value)
{
    // Outside a document there is no table to add the colour to, and the value is dropped.
    if (TRtfExport *root = Manager())
        m_nCellColorNo = root->Colors().AddColor(Value);
}

qint32 TRtfCell::GetRow(TRTFPtr<IRTFRow> &Row)
{
    Row = TRTFPtr<IRTFRow>(RowNode());
    return Row ? 0 : kRTFFailed;
}

qint32 TRtfCell::GetTable(TRTFPtr<IRTFTable> &Table)
{
    Table = TRTFPtr<IRTFTable>(TableNode());
    return Table ? 0 : kRTFFailed;
}

qint32 TRtfCell::GetRowIndex()
{
    const TRtfRow *row = RowNode();
    return row ? row->OwnIndex() : -1;
}

// Steps are relative to this cell, for instance -1 and 0 for the cell above. Cell is left null,
// with kRTFFailed returned, when the table has no cell there.
qint32 TRtfCell::Neighbour(TRTFPtr<IRTFCell> &Cell, int RowStep, int ColStep)
{
    const TRtfTable *table = TableNode();
    Cell = table ? TRTFPtr<IRTFCell>(table->Cell(GetRowIndex() + RowStep, GetColIndex() + ColStep)) : nullptr;
    return Cell ? 0 : kRTFFailed;
}

// Turns leading spaces into an indent, two spaces to a level. With 5 spaces and font size 10 the
// level is 5 / 2 = 2 and the left indent grows by 2 * 10 * 8 = 160. The blanks are then removed,
// so a second layout finds none and adds nothing.
void TRtfCell::ApplyLevelIndent()
{
    if (m_eLinkUp != luNone || m_eLinkRight != lrNone || Count() == 0)
        return;
    TRtfText *first = Run(0);
    if (!first)
        return;
    QString &text = first->Text();
    qsizetype blanks = 0;
    while (blanks < text.size() && text[blanks] == u' ')
        ++blanks;
    m_nLevel = int(blanks / 2);
    m_nLeftIndent += m_nLevel * first->FontSize() * 8;
    qsizetype skip = 0;
    // Only spaces count towards the level, but tabs and other control characters in front of the
    // text are removed as well.
    while (skip < text.size() && text[skip] <= u' ')
        ++skip;
    text.remove(0, skip);
}

void TRtfCell::CopyAttributesFrom(const TRtfObject &Source)
{
    TRtfParagraph::CopyAttributesFrom(Source);
    // The source may also be a row, when the first cell of a row is made; then only the paragraph
    // attributes are taken over. Links and colour are not copied here.
    if (const auto *cell = dynamic_cast<const TRtfCell *>(&Source)) {
        m_xCellWidth = cell->m_xCellWidth;
        std::copy(std::begin(cell->m_nBorder), std::end(cell->m_nBorder), std::begin(m_nBorder));
    }
}

void TRtfCell::WriteDefinition(QByteArray &Out, int RightEdge, bool FixedRow) const
{
    Out += kCrLf;
    // A cell merged to the right has no definition of its own; the root after it covers its space.
    // With three cells of 1000, the first two merging into the third, only "\cellx3000" is
    // written.
    if (m_eLinkRight == lrMerge)
        return;
    // "\clvmgf" opens a vertical merge and "\clvmrg" continues it in the rows below.
    if (m_eLinkUp == luRoot)
        Out += "\\clvmgf \\clvertalc";
    else if (m_eLinkUp == luMerge)
        Out += "\\clvmrg \\clvertalc";
    else
        Out += FixedRow ? "\\clvertalc " : "\\clvertalt ";
    Out += kCrLf;
    // The order top, left, bottom, right is that of the m_nBorder indexes, which RecalculateLayout
    // and WriteRow rely on too.
    static const char *const sides[] = {"\\clbrdrt", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr"};
    for (int side = 0; side < 4; ++side) {
        Out += sides[side];
        if (m_nBorder[side] < 1)
            Out += "\\brdrnone";
        else
            AppendRtfWord(Out, "\\brdrs\\brdrw", m_nBorder[side]);
        Out += kCrLf;
    }
    // Number 0 stands for no shading of its own, so nothing is written for it.
    if (m_nCellColorNo > 0 && CanPrintColors())
        Out += "\\clcbpat" + QByteArray::number(m_nCellColorNo);
    Out += m_bRotate ? "\\cltxbtlr" : "\\cltxlrtb";
    AppendRtfWord(Out, "\\cellx", RightEdge);
    Out += kCrLf;
}

void TRtfCell::WriteContentProps(QByteArray &Out, bool FixedRow, bool Helper) const
{
    Out += "\\pard \\intbl ";
    Out += AlignmentWord();
    AppendRtfWord(Out, "\\li", m_nLeftIndent);
    if (m_bKeepTogether)
        Out += "\\keep ";
    // "\keepn" ties a heading row to the paragraph after it, so that the heading is not left alone
    // at the foot of a page.
    if (FixedRow)
        Out += "\\keepn ";
    if (Helper)
        Out += "\\hyphpar0 ";
    Out += kCrLf;
}

void TRtfCell::WriteRuns(QByteArray &Out)
{
    // Run gives null for a child that is not text, and such children are passed over.
    for (int i = 0; i < Count(); ++i)
        if (TRtfText *run = Run(i))
            run->SaveInCell(Out);
}

// ---- rows ----------------------------------------------------------------------------------

TRTFPtr<IRTFCell> TRtfRow::GetCells(qint32 Index)
{
    return TRTFPtr<IRTFCell>(Cell(Index));
}

TRtfTable *TRtfRow::TableNode() const
{
    return Owner() && Owner()->Kind() == rptTable ? static_cast<TRtfTable *>(Owner()) : nullptr;
}

// Brings the number of cells to the table's column count. Surplus cells are cut from the right; a
// row outside a table has 0 columns and loses all its cells.
void TRtfRow::UpdateLayout()
{
    const TRtfTable *table = TableNode();
    const int columns = table ? std::max(const_cast<TRtfTable *>(table)->GetColCount(), 0) : 0;
    TruncateChildren(columns);
    while (TRtfObject::Count() < columns) {
        auto *cell = new TRtfCell;
        AppendChild(cell);
        const int count = TRtfObject::Count();
        // The new cell is already in the list, so its left neighbour stands at count - 2. The
        // first cell has no neighbour and copies from the row.
        if (count > 1)
            cell->CopyAttributesFrom(*Child(count - 2));
        else
            cell->CopyAttributesFrom(*this);
    }
}

// ---- tables --------------------------------------------------------------------------------

// A table and the paragraph of its number caption point at each other; the
// one freed first unlinks the other. Both ends stand here, beside the table.
TRtfParagraph::~TRtfParagraph()
{
    if (m_pLinkedTable)
        m_pLinkedTable->SetTableNum(nullptr);
}

TRtfTable::~TRtfTable()
{
    if (m_pTableNum)
        m_pTableNum->SetLinkedTable(nullptr);
}

TRtfCell *TRtfTable::Cell(int Row, int Col) const
{
    const TRtfRow *row = this->Row(Row);
    return row ? row->Cell(Col) : nullptr;
}

// Counts the conventional tables before this one among the document's children. After a helper
// table and one conventional table the index is 1; a helper table itself has -1.
qint32 TRtfTable::GetTableIndex()
{
    const TRtfObject *document = Owner();
    if (!document || !IsConventionalTable())
        return -1;
    int index = 0;
    for (int i = 0; i < document->Count(); ++i) {
        TRtfObject *item = document->Child(i);
        if (item == this)
            return index;
        if (item->Kind() == rptTable && static_cast<TRtfTable *>(item)->IsConventionalTable())
            ++index;
    }
    return -1;
}

qint32 TRtfTable::GetTableNumber()
{
    const TRtfExport *root = Manager();
    // TableNumber counts from one, this result from zero.
    return root ? root->TableNumber(this) - 1 : -1;
}

// Count is a reference to the caller's counter, and must be set before ResizeColumns adds the
// counters up. Widths already set are kept; only new columns get Fill.
void TRtfTable::SetGroup(int &Count, std::vector<int> &Widths, int Value, int Fill)
{
    Count = std::max(Value, 0);
    Widths.resize(std::size_t(Count), Fill);
    ResizeColumns();
}

// Zero means that every standard column has a weight of its own. Any other value gives one set of
// weights shared by all periods: 3 columns per period keep 3 weights, however many periods there
// are.
void TRtfTable::SetColsPerPeriod(qint32 Value)
{
    if (Value < 0)
        Value = 1;
    if (Value == m_nColsPerPeriod)
        return;
    m_nColsPerPeriod = Value;
    m_StdWidths.resize(std::size_t(Value == 0 ? m_nStdCols : Value), 30);
    ResizeColumns();
}

void TRtfTable::SetStdCols(qint32 Value)
{
    m_nStdCols = std::max(Value, 0);
    // With periods in use the number of weights depends on the period's length alone, so it stays
    // as it is here.
    if (m_nColsPerPeriod == 0)
        m_StdWidths.resize(std::size_t(m_nStdCols), 30);
    ResizeColumns();
}

void TRtfTable::ResizeColumns()
{
    // The total must be set before the rows are updated, since they size themselves by the table's
    // column count. With 3 columns per period, 4 periods, 1 fixed and 2 post columns it is 3 * 4 +
    // 1 + 0 + 2 = 15.
    m_nColCount = GetColsPerPeriod() * m_nStdCols + m_nFixedCols + m_nPreCols + m_nPostCols;
    for (int i = 0; i < Count(); ++i)
        Row(i)->UpdateLayout();
}

void TRtfTable::SetRowCount(int &Count, int Value)
{
    Value = std::max(Value, 0);
    // An unchanged count skips the walk over all rows and cells.
    if (Value == Count)
        return;
    Count = Value;
    UpdateLayout();
}

// -1 tells the caller that the column does not exist.
qint32 TRtfTable::WeightAt(const std::vector<int> &Widths, int Index)
{
    return Index >= 0 && Index < int(Widths.size()) ? Widths[std::size_t(Index)] : -1;
}

void TRtfTable::SetWeight(std::vector<int> &Widths, int Index, int Value)
{
    // An index outside the group is ignored; the vector grows only through the count setters.
    if (Index >= 0 && Index < int(Widths.size()))
        Widths[std::size_t(Index)] = Value;
}

// Rows are added and cut at the end only, and a row's role follows from its index. Going from 1 to
// 2 fixed rows over 3 body rows appends a fifth row, and the former first body row becomes a
// heading.
void TRtfTable::UpdateLayout()
{
    const int total = m_nFixedRows + m_nBodyRows + m_nFooterRows;
    TruncateChildren(total);
    while (Count() < total) {
        auto *row = new TRtfRow;
        AppendChild(row);
        if (Count() > 1)
            row->CopyAttributesFrom(*Child(Count() - 2));
        else
            row->CopyAttributesFrom(*this);
    }
    // A row just added has no cells yet, so this pass has to come after the rows are made.
    for (int i = 0; i < Count(); ++i)
        Row(i)->UpdateLayout();
}

TRTFPtr<IRTFRow> TRtfTable::GetRows(qint32 Index)
{
    return TRTFPtr<IRTFRow>(Row(Index));
}

TRTFPtr<IRTFCell> TRtfTable::GetCells(qint32 Row, qint32 Column)
{
    return TRTFPtr<IRTFCell>(Cell(Row, Column));
}

// Gathers the table's sizes and weights for the shared layout functions. It is a copy, so later
// changes to the table need a new call.
TSubTableSettings TRtfTable::Settings() const
{
    TSubTableSettings s;
    s.FixedCols = m_nFixedCols;
    s.PreCols = m_nPreCols;
    s.PostCols = m_nPostCols;
    s.Periods = m_nStdCols;
    s.StoredColsPerPeriod = m_nColsPerPeriod;
    s.ColumnsOnPage = m_nColumnsOnPage;
    s.SeparatePostCols = m_bSeparatePostCols;
    s.FixedWeights = m_FixedWidths;
    s.PreWeights = m_PreWidths;
    s.StdWeights = m_StdWidths;
    s.PostWeights = m_PostWidths;
    s.PageWidth = GetPageWidth();
    // RTF keeps the page's budget as given, and separate post columns always
    // share the page left beside the fixed columns.
    s.RoundBudget = false;
    s.OwnPostUnitFrom = 1;
    return s;
}

void TRtfTable::LinkHorz()
{
    const TSubTableSettings s = Settings();
    // The shared rule says which caption cells join; in RTF a period's
    // caption stands in its last column, the ones before merging into it.
    const int c = s.ColsPerPeriod();
    // Only row 0 holds period captions. If standard columns start at 1 and a period has 3, columns
    // 1 and 2 give remainders 1 and 2 and merge, and column 3 gives 0 and is the root.
    for (int col = 0; Row(0) && col < Row(0)->TRtfObject::Count(); ++col)
        if (AutoLinkRight(s, m_nFixedRows, 0, col))
            Cell(0, col)->SetLinkRightMark((col - s.FirstStdCol() + 1) % c == 0 ? lrRoot : lrMerge);
}

void TRtfTable::LinkVert()
{
    const TSubTableSettings s = Settings();
    for (int row = 0; row < std::min(m_nFixedRows, Count()); ++row)
        for (int col = 0; col < Row(row)->TRtfObject::Count(); ++col)
            if (const auto mark = AutoLinkUp(s, m_nFixedRows, row, col))
                Cell(row, col)->SetLinkUpMark(*mark);
}

std::vector<int> TRtfTable::WordWidths(const TSubTableSettings &S) const
{
    // The merges the layout makes: in RTF a period's caption stands in its
    // last column (see LinkHorz).
    const int c = S.ColsPerPeriod();
    // Works out the marks ahead of time, because LinkHorz sets them only after the widths are
    // known. Where the automatic rule does not apply, the mark on the cell counts.
    const auto mark = [&](int R, int C) {
        if (m_bAutoLinkHorz && AutoLinkRight(S, m_nFixedRows, R, C))
            return (C - S.FirstStdCol() + 1) % c == 0 ? lrRoot : lrMerge;
        TRtfCell *cell = Cell(R, C);
        return cell ? cell->GetLinkRight() : lrNone;
    };
    const auto need = [&](int R, int C) {
        TRtfCell *cell = Cell(R, C);
        // Rotated text does not run along the width, so such a cell asks for no minimum.
        if (!cell || cell->GetRotate())
            return 0;
        const auto run = [cell](int I) -> std::optional<TCellRun> {
            TRtfText *text = cell->Run(I);
            if (!text)
                return std::nullopt;
            return TCellRun{text->GetText(), text->GetFontSize(), text->GetBold()};
        };
        return CellWordWidth(C, cell->TRtfObject::Count(), run, cell->LeftIndentInTwips() + cell->RightIndentInTwips());
    };
    // The first row can stand for all of them, since UpdateLayout gives every row the same number
    // of cells.
    return ColumnWordWidths(Count(), Row(0) ? Row(0)->TRtfObject::Count() : 0, mark, need);
}

// The minimum widths must be known before the sub-tables are laid out, and the widths before the
// cells are filled in. Borders and alignment are set again on each call, so values set by hand can
// be overwritten while the automatic options are on.
void TRtfTable::RecalculateLayout()
{
    TSubTableSettings s = Settings();
    s.MinWidths = WordWidths(s);
    m_Layout = LayOutSubTables(s);
    for (int row = 0; row < Count(); ++row) {
        TRtfRow *r = Row(row);
        // The layout's list of widths can be shorter than the row, even empty when the table does
        // not fit; SaveToStream then raises the error.
        for (int col = 0; col < std::min(r->TRtfObject::Count(), int(m_Layout.Widths.size())); ++col) {
            TRtfCell *cell = r->Cell(col);
            cell->SetWidthTwips(m_Layout.Widths[std::size_t(col)]);
            // A helper table gets no bold borders, and its borders are cleared only when automatic
            // borders are on.
            if (m_eTableType == tkHelper) {
                if (m_bAutoInitBorders)
                    for (int side = 0; side < 4; ++side)
                        cell->Border(side) = 0;
            } else if (m_bUseBoldBorders) {
                const TBoldSides bold = BoldBorderSides(s, m_nFixedRows, m_nBodyRows, m_nFooterRows, row, col);
                const bool sides[] = {bold.Top, bold.Left, bold.Bottom, bold.Right};
                // Only the sides chosen are set to 30; the others keep the width they had.
                for (int side = 0; side < 4; ++side)
                    if (sides[side])
                        cell->Border(side) = 30;
            }
            if (m_bAutoAllignCells) {
                // The order of these tests decides. With 2 fixed columns a body row has column 0
                // left with its level indent, column 1 centred, and columns from 2 on right;
                // heading rows are centred throughout.
                if (row < m_nFixedRows) {
                    cell->SetHorzAlignment(rhaCentered);
                } else if (col >= m_nFixedCols) {
                    cell->SetHorzAlignment(rhaRight);
                } else if (col == 0) {
                    cell->SetHorzAlignment(rhaLeft);
                    cell->ApplyLevelIndent();
                } else {
                    cell->SetHorzAlignment(rhaCentered);
                }
            }
        }
    }
    if (m_bAutoLinkHorz)
        LinkHorz();
    if (m_bAutoLinkVert)
        LinkVert();
}

// Takes over paragraph attributes only; row and column counts and weights stay the table's own.
void TRtfTable::CopyAttributesFrom(const TRtfObject &Source)
{
    TRtfParagraph::CopyAttributesFrom(Source);
}

void TRtfTable::WriteCaption(QByteArray &Out, int SubTable) const
{
    const TRtfExport *root = Manager();
    // In a document without table numbers each sub-table, the first included, is preceded by an
    // empty paragraph instead of a caption.
    if (root && const_cast<TRtfExport *>(root)->GetNotNumberedTables()) {
        Out += "{\\par }";
        Out += kCrLf;
        return;
    }
    if (SubTable == 0)
        return;
    // With three sub-tables the first has no caption here, the second is marked as a continuation
    // and the third as the ending.
    const bool last = SubTable + 1 == int(m_Layout.SubTables.size());
    Out += kCrLf;
    Out += "{\\pard \\plain \\qr \\li0 \\ri0 \\fi0 \\faauto \\keepn\\f0 \\b0 \\i0 \\ul0 \\fs20 \\cgrid ";
    const int number = root ? root->TableNumber(this) : 0;
    WriteRtfString(Out, u"Таблица %1 (%2)"_s.arg(number).arg(last ? u"окончание"_s : u"продолжение"_s), true);
    Out += "\\par }";
    Out += kCrLf;
}

// Writes one table row, restricted to the given columns. It needs the widths and marks stored by
// RecalculateLayout.
void TRtfTable::WriteRow(QByteArray &Out, int RowIndex, const std::vector<int> &Columns)
{
    TRtfRow *row = Row(RowIndex);
    const bool fixed = IsFixedRow(RowIndex);
    std::vector<TRtfCell *> cells;
    for (const int col : Columns)
        if (TRtfCell *cell = row->Cell(col))
            cells.push_back(cell);
    // The last column of a sub-table closes it on the right, even where the whole table goes on in
    // the next one. Index 3 is the right side.
    if (!cells.empty() && m_eTableType == tkConventional && m_bUseBoldBorders)
        cells.back()->Border(3) = 30;

    Out += "{\\trowd \\trgaph108 ";
    AppendRtfWord(Out, "\\trleft", m_nLeftIndent);
    Out += "\\trkeep ";
    // "\trhdr" makes the row repeat at the top of each page the table runs on to.
    if (fixed)
        Out += "\\trhdr ";
    for (const char *side : {"t", "l", "b", "r", "h", "v"}) {
        Out += kCrLf;
        Out += "\\trbrdr";
        Out += side;
        Out += " \\brdrs \\brdrw10 ";
    }
    Out += kCrLf;
    Out += "\\pard \\plain \\intbl ";
    if (fixed)
        Out += "\\qc \\keepn";
    Out += kCrLf;
    const int pageWidth = GetPageWidth();
    int right = 0;
    for (TRtfCell *cell : cells) {
        // "\cellx" takes the right edge, not the width, so widths are summed: 1000 and 1500 give
        // edges 1000 and 2500. Merged cells count too, and the page width caps the result.
        right += cell->WidthTwips();
        cell->WriteDefinition(Out, std::min(right, pageWidth), fixed);
    }
    const bool helper = m_eTableType == tkHelper;
    // RTF wants all cell definitions of a row before its contents, hence the second pass. It
    // leaves out the same cells as WriteDefinition, so each definition has exactly one "\cell".
    for (TRtfCell *cell : cells) {
        if (cell->GetLinkRight() == lrMerge)
            continue;
        cell->WriteContentProps(Out, fixed, helper);
        Out += "{";
        const int col = cell->GetColIndex();
        if (cell->GetLinkUp() == luRoot) {
            cell->WriteRuns(Out);
            // The root shows the text of the whole vertical merge: the runs of the cells below are
            // added until one does not merge or the rows end.
            for (int below = RowIndex + 1; TRtfCell *lower = Cell(below, col); ++below) {
                if (lower->GetLinkUp() != luMerge)
                    break;
                lower->WriteRuns(Out);
            }
        } else if (cell->GetLinkRight() == lrRoot) {
            // The root stands last in its group, so the merged cells before it are found by
            // walking left, and their runs are written first to keep the text in column order.
            int first = col;
            while (first - 1 >= 1 && row->Cell(first - 1)->GetLinkRight() == lrMerge)
                --first;
            for (int c = first; c < col; ++c)
                row->Cell(c)->WriteRuns(Out);
            cell->WriteRuns(Out);
        } else if (cell->GetLinkUp() == luNone && cell->GetLinkRight() == lrNone) {
            // A cell merged upwards writes no text, as its root has already taken it, but still
            // gets its closing "\cell" below.
            cell->WriteRuns(Out);
        }
        Out += "\\cell }";
        Out += kCrLf;
    }
    Out += "\\row}";
    Out += kCrLf;
}

void TRtfTable::SaveToStream(QByteArray &Out)
{
    // Has to come first: the sub-tables, widths and marks used below are its results.
    RecalculateLayout();
    // No widths although there are columns means that no layout was found. A table without columns
    // is not an error.
    if (m_Layout.Widths.empty() && m_nColCount > 0)
        throw ERtfError(u"Таблица не может быть размещена на странице"_s);
    AppendRtfWord(Out, "\\pard \\sb", m_nSpaceBefore);
    Out += kCrLf;
    Out += "{";
    const TSubTableSettings s = Settings();
    const int subTables = int(m_Layout.SubTables.size());
    for (int k = 0; k < subTables; ++k) {
        WriteCaption(Out, k);
        Out += kCrLf;
        Out += "{";
        const std::vector<int> columns = SubTableColumns(s, m_Layout.SubTables[std::size_t(k)]);
        // Every sub-table repeats all the rows, each time with its own choice of columns.
        for (int row = 0; row < Count(); ++row)
            WriteRow(Out, row, columns);
        // The page break goes between sub-tables, not after the last, and only in a table with
        // more rows than m_nPgBreakAfter. With 20 rows, a limit of 10 and two sub-tables there is
        // one break.
        if (k + 1 < subTables && Count() > m_nPgBreakAfter)
            Out += "\\page";
        Out += "\\par}";
        Out += kCrLf;
    }
    Out += "}";
    Out += kCrLf;
}
