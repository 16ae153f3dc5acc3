#include "plessa/DocxTables.h"

#include "plessa/DocxStreams.h"
#include "plessa/DocxUtils.h"

#include <algorithm>
#include <climits>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

constexpr std::string_view kSideNames[] = {"top", "left", "bottom", "right"};

} // namespace

// ---- TDocxCell -------------------------------------------------------------------------

TDocxCell::TDocxCell() : TDocxParagraph(dxptCell)
{
    m_bKeepTogether = true;
}

TDocxRow *TDocxCell::Row() const
{
    return m_pOwner && m_pOwner->GetRTFType() == dxptRow ? static_cast<TDocxRow *>(m_pOwner) : nullptr;
}

TDocxTable *TDocxCell::Table() const
{
    TDocxRow *row = Row();
    return row ? row->Table() : nullptr;
}

int TDocxCell::DefBorderWidth() const
{
    const TDocxTable *table = Table();
    return table ? table->DefBorderWidth() : 10;
}

void TDocxCell::SetUserLength(int &Field, double Value)
{
    const int twips = ToTwips(Value);
    if (twips == Field)
        return;
    Field = twips;
    m_bUserDef = true;
}

void TDocxCell::SetBorders(const std::array<int, 4> &Value)
{
    m_nBorderT = Value[0];
    m_nBorderL = Value[1];
    m_nBorderB = Value[2];
    m_nBorderR = Value[3];
}

void TDocxCell::SetLinkUp(TRTFLinkUpType Value)
{
    if (Value == m_eLinkUp)
        return;
    m_eLinkUp = Value >= luNone && Value <= luMerge ? Value : luNone;
    // The caller merges by hand from now on.
    if (TDocxTable *table = Table())
        table->SetAutoLinkVert(false);
}

void TDocxCell::SetLinkRight(TRTFLinkRightType Value)
{
    if (Value == m_eLinkRight)
        return;
    m_eLinkRight = Value >= lrNone && Value <= lrMerge ? Value : lrNone;
    if (TDocxTable *table = Table())
        table->SetAutoLinkHorz(false);
}

void TDocxCell::SetLevel(qint32 Value)
{
    TDocxTable *table = Table();
    if (!table)
        return;
    const bool keepsNone = Value < 0 || table->GetAutoAllignCells() || m_eHorzAlignment != rhaLeft ||
                           m_eLinkUp != luNone || m_eLinkRight != lrNone;
    m_nLevel = keepsNone ? 0 : Value;
}

qint32 TDocxCell::GetRow(TRTFPtr<IRTFRow> &Row)
{
    Row = TRTFPtr<IRTFRow>(this->Row());
    return Row ? 0 : kRTFFailed;
}

qint32 TDocxCell::GetTable(TRTFPtr<IRTFTable> &Table)
{
    Table = TRTFPtr<IRTFTable>(this->Table());
    return Table ? 0 : kRTFFailed;
}

qint32 TDocxCell::GetRowIndex()
{
    const TDocxRow *row = Row();
    return row ? row->OwnIndex() : -1;
}

qint32 TDocxCell::Neighbour(TRTFPtr<IRTFCell> &Cell, int RowStep, int ColStep)
{
    Cell = nullptr;
    const TDocxTable *table = Table();
    if (!table)
        return kRTFFailed;
    Cell = TRTFPtr<IRTFCell>(table->Cell(GetRowIndex() + RowStep, GetColIndex() + ColStep));
    return Cell ? 0 : kRTFFailed;
}

void TDocxCell::SetVertAlignment(TRTFVertAlignment Value)
{
    m_eVertAlignment = Value >= rvaTop && Value <= rvaCentered ? Value : rvaTop;
}

TDocxText *TDocxCell::NewText()
{
    TDocxText *run = TDocxParagraph::NewText();
    run->SetInTbl(true);
    return run;
}

void TDocxCell::CopyAttributesFrom(const TDocxObject &Source)
{
    TDocxParagraph::CopyAttributesFrom(Source);
    if (const auto *cell = dynamic_cast<const TDocxCell *>(&Source)) {
        m_xCellWidth = cell->m_xCellWidth;
        SetBorders(cell->Borders());
    }
    m_bUserDef = false;
}

void TDocxCell::ApplyLevelIndent()
{
    if (m_eHorzAlignment != rhaLeft || m_eLinkUp != luNone || m_eLinkRight != lrNone || Count() == 0)
        return;
    TDocxText *first = Run(0);
    const QString text = first->GetText();
    qsizetype blanks = 0;
    while (blanks < text.size() && text[blanks] == u' ')
        ++blanks;
    m_nLevel = int(blanks / 2);
    m_nLeftIndent += m_nLevel * first->PointSize() * 8;
    if (blanks > 0)
        first->SetText(text.mid(blanks));
}

void TDocxCell::WriteMerged(TCustomDocxStream &Stream, const std::vector<TDocxCell *> &Cells,
                            TDocxCell &AlignFrom, bool HeaderRow)
{
    TDocxCell &root = *Cells.front();
    qint64 width = 0;
    int rightBorder = 0;
    // The runs of the merged cells, each once; held while they are written.
    std::vector<TRTFPtr<TDocxText>> runs;
    for (TDocxCell *cell : Cells) {
        width += cell->m_xCellWidth;
        rightBorder = std::max(rightBorder, cell->m_nBorderR);
        for (int i = 0; i < cell->Count(); ++i) {
            TDocxText *run = cell->Run(i);
            if (std::none_of(runs.begin(), runs.end(), [run](const auto &r) { return r.Get() == run; }))
                runs.emplace_back(run);
        }
    }
    const int span = int(Cells.size());
    if (root.m_eLinkUp != luNone)
        root.m_bKeepWithNext = true;

    Stream.OpenTag(tgBodyCell);
    Stream.OpenTag(tgCellProps);
    Stream.WriteIndent();
    Stream.WriteBytes("<w:tcW w:w=\"");
    Stream.WriteNumber(std::clamp<qint64>(width, 0, INT_MAX));
    Stream.WriteBytes("\" w:type=\"dxa\" />\r\n");
    if (span > 1) {
        Stream.WriteIndent();
        Stream.WriteBytes("<w:gridSpan w:val=\"");
        Stream.WriteNumber(span);
        Stream.WriteBytes("\" />\r\n");
    }
    if (root.m_eLinkUp == luRoot)
        Stream.WriteLine("<w:vMerge w:val=\"restart\"/>");
    else if (root.m_eLinkUp == luMerge)
        Stream.WriteLine("<w:vMerge/>");
    Stream.OpenTag(tgCellBorders);
    const std::array<int, 4> borders{root.m_nBorderT, root.m_nBorderL, root.m_nBorderB, rightBorder};
    const int usual = root.DefBorderWidth();
    for (std::size_t side = 0; side < borders.size(); ++side) {
        if (borders[side] == usual)
            continue;
        Stream.WriteIndent();
        Stream.WriteBytes("<w:");
        Stream.WriteBytes(kSideNames[side]);
        if (borders[side] == 0) {
            Stream.WriteBytes(" w:val=\"nil\" />\r\n");
        } else {
            Stream.WriteBytes(" w:val=\"single\" w:sz=\"");
            Stream.WriteNumber(BorderToEighths(borders[side]));
            Stream.WriteBytes("\" w:space=\"0\" w:color=\"auto\" />\r\n");
        }
    }
    Stream.CloseTag(tgCellBorders);
    Stream.PutCellColor(root.GetCellColor());
    if (root.m_bRotate)
        Stream.WriteLine("<w:textDirection w:val=\"btLr\" />");
    // One vertical alignment: the cell's own, else centred in header rows.
    if (root.m_eVertAlignment != rvaTop || HeaderRow)
        Stream.WriteLine(root.m_eVertAlignment == rvaBottom ? "<w:vAlign w:val=\"bottom\" />"
                                                            : "<w:vAlign w:val=\"center\" />");
    Stream.CloseTag(tgCellProps);

    // The paragraph of the cell, with the alignment of the cell that gives it.
    Stream.OpenTag(tgPara);
    AlignFrom.WriteProps(Stream);
    for (const auto &run : runs)
        run->SaveToStream(Stream);
    Stream.CloseTag(tgPara);
    Stream.CloseTag(tgBodyCell);
}

// ---- TDocxRow --------------------------------------------------------------------------

TDocxTable *TDocxRow::Table() const
{
    return m_pOwner && m_pOwner->GetRTFType() == dxptTable ? static_cast<TDocxTable *>(m_pOwner) : nullptr;
}

bool TDocxRow::IsFixedRow() const
{
    TDocxTable *table = Table();
    return table && OwnIndex() < table->GetFixedRows();
}

void TDocxRow::UpdateLayout()
{
    TDocxTable *table = Table();
    const int columns = table ? std::max(table->GetColCount(), 0) : TDocxObject::Count();
    TruncateChildren(columns);
    while (TDocxObject::Count() < columns) {
        auto *cell = new TDocxCell;
        TDocxObject *previous = Child(TDocxObject::Count() - 1);
        AppendChild(cell);
        cell->CopyAttributesFrom(previous ? *previous : *this);
    }
}

void TDocxRow::WriteForColumns(TCustomDocxStream &Stream, const std::vector<int> &Columns, bool Header)
{
    Stream.OpenTag(tgRow);
    Stream.OpenTag(tgTblPropsEx);
    Stream.OpenTag(tgTblCellMar);
    for (const std::string_view line :
         {std::string_view("<w:top w:w=\"0\" w:type=\"dxa\" />"), std::string_view("<w:left w:w=\"108\" w:type=\"dxa\" />"),
          std::string_view("<w:bottom w:w=\"0\" w:type=\"dxa\" />"),
          std::string_view("<w:right w:w=\"108\" w:type=\"dxa\" />")})
        Stream.WriteLine(line);
    Stream.CloseTag(tgTblCellMar);
    Stream.CloseTag(tgTblPropsEx);
    const bool header = Header;
    Stream.OpenTag(tgTrPr);
    Stream.WriteLine("<w:cantSplit />");
    if (header)
        Stream.WriteLine("<w:tblHeader />");
    Stream.CloseTag(tgTrPr);

    std::vector<TDocxCell *> cells;
    std::vector<TRTFLinkRightType> marks;
    for (const int col : Columns)
        if (TDocxCell *cell = Cell(col)) {
            cells.push_back(cell);
            marks.push_back(cell->GetLinkRight());
        }
    for (const TMergeSpan &span : MergeSpans(marks)) {
        const std::vector<TDocxCell *> merged(cells.begin() + span.First, cells.begin() + span.First + span.Count);
        TDocxCell::WriteMerged(Stream, merged, *cells[std::size_t(span.AlignFrom)], header);
    }
    Stream.CloseTag(tgRow);
}

// ---- TDocxTable ------------------------------------------------------------------------

TDocxTable::TDocxTable() : TDocxParagraph(dxptTable)
{
    RecomputeColumns();
}

void TDocxTable::SetTableKind(TRTFTableKind Value)
{
    m_eTableType = Value == tkHelper ? tkHelper : tkConventional;
}

qint32 TDocxTable::GetTableIndex()
{
    if (!m_pOwner || m_pOwner->GetRTFType() != dxptDocument)
        return -1;
    int before = 0;
    int all = 0;
    bool passed = false;
    for (int i = 0; i < m_pOwner->Count(); ++i) {
        TDocxObject *item = m_pOwner->Child(i);
        if (item == this)
            passed = true;
        auto *table = dynamic_cast<TDocxTable *>(item);
        if (!table || table->m_eTableType != tkConventional)
            continue;
        ++all;
        if (!passed)
            ++before;
    }
    return m_eTableType == tkConventional ? before : all - 1;
}

qint32 TDocxTable::GetTableNumber()
{
    const TDocxObject *exporter = ExportRoot();
    if (!exporter || !m_pOwner || m_pOwner->Owner() != exporter)
        return -1;
    int earlier = 0;
    for (int d = 0; d < m_pOwner->OwnIndex(); ++d) {
        const TDocxObject *document = exporter->Child(d);
        for (int i = 0; i < document->Count(); ++i) {
            auto *table = dynamic_cast<TDocxTable *>(document->Child(i));
            if (table && table->m_eTableType == tkConventional)
                ++earlier;
        }
    }
    return earlier + GetTableIndex();
}

void TDocxTable::SetGroup(int &Field, TIntArray &Weights, int Value, qint32 Fill)
{
    // A negative count would end the caller's export from inside an
    // interface call: the table keeps its columns instead.
    if (Value < 0)
        return;
    SetIntArrayLength(Weights, Value, Fill);
    Field = Value;
    RecomputeColumns();
}

void TDocxTable::SetColsPerPeriod(qint32 Value)
{
    const int value = Value < 0 ? 1 : Value;
    if (value == m_nColsPerPeriod)
        return;
    m_nColsPerPeriod = value;
    RecomputeColumns();
}

void TDocxTable::SetStdCols(qint32 Value)
{
    if (Value < 0)
        return;
    m_nStdCols = Value;
    RecomputeColumns();
}

void TDocxTable::RecomputeColumns()
{
    SetIntArrayLength(m_pStdColsWidths, m_nColsPerPeriod == 0 ? m_nStdCols : m_nColsPerPeriod, 30);
    m_nColCount = GetColsPerPeriod() * m_nStdCols + m_nFixedCols + m_nPreCols + m_nPostCols;
    for (int i = 0; i < Count(); ++i)
        Row(i)->UpdateLayout();
}

void TDocxTable::SetRowCount(int &Field, int Value)
{
    if (Value == Field)
        return;
    Field = std::max(Value, 0);
    UpdateLayout();
}

void TDocxTable::UpdateLayout()
{
    const int rows = TotalRowCount();
    TruncateChildren(rows);
    while (Count() < rows) {
        auto *row = new TDocxRow;
        TDocxObject *previous = Child(Count() - 1);
        AppendChild(row);
        row->CopyAttributesFrom(previous ? *previous : *this);
    }
    for (int i = 0; i < Count(); ++i)
        Row(i)->UpdateLayout();
}

qint32 TDocxTable::WeightAt(const TIntArray &Weights, int Index)
{
    return Index >= 0 && Index < int(Weights.size()) ? Weights[std::size_t(Index)] : -1;
}

void TDocxTable::SetWeightAt(TIntArray &Weights, int Index, qint32 Value)
{
    if (Index >= 0 && Index < int(Weights.size()))
        Weights[std::size_t(Index)] = Value;
}

TDocxCell *TDocxTable::Cell(int Row, int Column) const
{
    const TDocxRow *row = this->Row(Row);
    return row ? row->Cell(Column) : nullptr;
}

TSubTableSettings TDocxTable::Settings() const
{
    TSubTableSettings s;
    s.FixedCols = m_nFixedCols;
    s.PreCols = m_nPreCols;
    s.PostCols = m_nPostCols;
    s.Periods = m_nStdCols;
    s.StoredColsPerPeriod = m_nColsPerPeriod;
    s.ColumnsOnPage = m_nColomnsOnPage;
    s.SeparatePostCols = m_bSeparatePostCols;
    s.FixedWeights = m_pFixedColsWidths;
    s.PreWeights = m_pPreColsWidths;
    s.StdWeights = m_pStdColsWidths;
    s.PostWeights = m_pPostColsWidths;
    s.PageWidth = GetPageWidth();
    s.RoundBudget = true;
    s.OwnPostUnitFrom = 3;
    return s;
}

void TDocxTable::LinkHorz()
{
    if (!m_bAutoLinkHorz)
        return;
    const TSubTableSettings s = Settings();
    for (int col = 0; col < (Row(0) ? Row(0)->TDocxObject::Count() : 0); ++col)
        if (const auto mark = AutoLinkRight(s, m_nFixedRows, 0, col))
            Cell(0, col)->SetLinkRightMark(*mark);
}

void TDocxTable::LinkVert()
{
    if (!m_bAutoLinkVert)
        return;
    const TSubTableSettings s = Settings();
    for (int row = 0; row < std::min(m_nFixedRows, Count()); ++row)
        for (int col = 0; col < Row(row)->TDocxObject::Count(); ++col)
            if (const auto mark = AutoLinkUp(s, m_nFixedRows, row, col))
                Cell(row, col)->SetLinkUpMark(*mark);
}

void TDocxTable::ApplyBorders()
{
    const TSubTableSettings s = Settings();
    for (int row = 0; row < Count(); ++row) {
        for (int col = 0; col < Row(row)->TDocxObject::Count(); ++col) {
            TDocxCell *cell = Cell(row, col);
            if (m_eTableType == tkHelper) {
                if (m_bAutoInitBorders)
                    cell->SetBorders({0, 0, 0, 0});
                continue;
            }
            if (!m_bUseBoldBorders)
                continue;
            const TBoldSides bold = BoldBorderSides(s, m_nFixedRows, m_nBodyRows, m_nFooterRows, row, col);
            std::array<int, 4> b = cell->Borders();
            const bool sides[] = {bold.Top, bold.Left, bold.Bottom, bold.Right};
            for (std::size_t i = 0; i < b.size(); ++i)
                if (sides[i])
                    b[i] = 30;
            cell->SetBorders(b);
        }
    }
}

void TDocxTable::AlignCells()
{
    for (int row = 0; row < Count(); ++row) {
        for (int col = 0; col < Row(row)->TDocxObject::Count(); ++col) {
            TDocxCell *cell = Cell(row, col);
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

void TDocxTable::PropagateRotation()
{
    for (int row = 1; row < Count(); ++row) {
        for (int col = 0; col < Row(row)->TDocxObject::Count(); ++col) {
            TDocxCell *cell = Cell(row, col);
            if (cell->GetLinkUp() != luMerge || !cell->GetRotate())
                continue;
            for (int above = row - 1; above >= 0; --above) {
                TDocxCell *upper = Cell(above, col);
                if (upper && upper->GetLinkUp() == luRoot) {
                    upper->SetRotate(true);
                    break;
                }
            }
        }
    }
}

std::vector<int> TDocxTable::WordWidths(const TSubTableSettings &S) const
{
    const auto mark = [&](int R, int C) {
        if (m_bAutoLinkHorz)
            if (const auto automatic = AutoLinkRight(S, m_nFixedRows, R, C))
                return *automatic;
        TDocxCell *cell = Cell(R, C);
        return cell ? cell->GetLinkRight() : lrNone;
    };
    const auto need = [&](int R, int C) {
        TDocxCell *cell = Cell(R, C);
        if (!cell || cell->GetRotate())
            return 0;
        const auto run = [cell](int I) -> std::optional<TCellRun> {
            auto *text = dynamic_cast<TDocxText *>(cell->Child(I));
            if (!text)
                return std::nullopt;
            return TCellRun{text->GetText(), text->GetFontSize(), text->GetBold()};
        };
        return CellWordWidth(C, cell->TDocxObject::Count(), run,
                             cell->LeftIndentInTwips() + cell->RightIndentInTwips());
    };
    return ColumnWordWidths(Count(), Row(0) ? Row(0)->TDocxObject::Count() : 0, mark, need);
}

void TDocxTable::RecalculateLayout()
{
    TSubTableSettings s = Settings();
    s.MinWidths = WordWidths(s);
    m_Layout = LayOutSubTables(s);
    for (int row = 0; row < Count(); ++row)
        for (int col = 0; col < std::min(Row(row)->TDocxObject::Count(), int(m_Layout.Widths.size())); ++col)
            Cell(row, col)->SetWidthInTwips(m_Layout.Widths[std::size_t(col)]);
    ApplyBorders();
    if (m_bAutoAllignCells)
        AlignCells();
    LinkHorz();
    LinkVert();
}

void TDocxTable::SaveToStream(TCustomDocxStream &Stream)
{
    // A table needs a row to be a table at all.
    if (Count() == 0)
        return;
    PropagateRotation();
    RecalculateLayout();
    const TSubTableSettings s = Settings();
    for (std::size_t i = 0; i < m_Layout.SubTables.size(); ++i) {
        WriteCaption(Stream, int(i));
        WriteSubTable(Stream, SubTableColumns(s, m_Layout.SubTables[i]));
    }
}

void TDocxTable::WriteCaption(TCustomDocxStream &Stream, int SubTable)
{
    if (NotNumberedTables()) {
        if (SubTable == 0)
            Stream.WriteLeveledStringLN(u"<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\"/></w:pPr></w:p>"_s);
        else
            WriteEmptyParagraph(Stream);
        return;
    }
    if (SubTable == 0)
        return;
    const bool last = SubTable + 1 == int(m_Layout.SubTables.size());
    const QString text =
        u"Таблица %1 (%2)"_s.arg(GetTableNumber() + 1).arg(last ? u"окончание"_s : u"продолжение"_s);
    Stream.OpenTag(tgPara);
    Stream.OpenTag(tgParaProps);
    Stream.WriteLeveledStringLN(u"<w:keepNext />"_s);
    Stream.WriteLeveledStringLN(u"<w:keepLines />"_s);
    Stream.WriteLeveledStringLN(u"<w:spacing w:before=\"600\"/>"_s);
    Stream.WriteLeveledStringLN(u"<w:jc w:val=\"right\" />"_s);
    Stream.CloseTag(tgParaProps);
    Stream.OpenTag(tgArea);
    Stream.OpenTag(tgAreaProps);
    Stream.PutFont(u"Arial"_s, 20);
    Stream.CloseTag(tgAreaProps);
    Stream.PutText(EscapeXml(text));
    Stream.CloseTag(tgArea);
    Stream.CloseTag(tgPara);
}

void TDocxTable::WriteSubTable(TCustomDocxStream &Stream, const std::vector<int> &Columns)
{
    Stream.OpenTag(tgTable);
    Stream.OpenTag(tgTblProps);
    Stream.WriteLine("<w:tblW w:w=\"0\" w:type=\"auto\" />");
    Stream.WriteLine("<w:tblInd w:w=\"108\" w:type=\"dxa\" />");
    Stream.OpenTag(tgTblBorders);
    for (const std::string_view side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
        Stream.WriteIndent();
        Stream.WriteBytes("<w:");
        Stream.WriteBytes(side);
        Stream.WriteBytes(m_eTableType == tkHelper ? " w:val=\"nil\" />\r\n"
                                                   : " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\" />\r\n");
    }
    Stream.CloseTag(tgTblBorders);
    Stream.WriteLine("<w:tblLayout w:type=\"fixed\" />");
    Stream.WriteLine("<w:tblLook w:val=\"0000\" />");
    Stream.CloseTag(tgTblProps);
    Stream.OpenTag(tgColumns);
    for (const int col : Columns)
        if (const TDocxCell *cell = Cell(0, col); cell && cell->WidthInTwips() > 0) {
            Stream.WriteIndent();
            Stream.WriteBytes("<w:gridCol w:w=\"");
            Stream.WriteNumber(cell->WidthInTwips());
            Stream.WriteBytes("\" />\r\n");
        }
    Stream.CloseTag(tgColumns);
    for (int row = 0; row < Count(); ++row)
        Row(row)->WriteForColumns(Stream, Columns, row < m_nFixedRows);
    Stream.CloseTag(tgTable);
}
