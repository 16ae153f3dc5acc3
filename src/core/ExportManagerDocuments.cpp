// The document route of the export manager: one document of the exporter
// per window, holding an optional header-fields table, the title with its
// table number and the table itself.
#include "core/ExportManagers.h"

#include "core/DataPrecisions.h"
#include "core/DocumentLibraries.h"
#include "core/Editions.h"
#include "core/Exceptions.h"
#include "core/ExportSettings.h"
#include "core/StringLists.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {


// The conventional tables of a document.
int ConventionalTables(IRTFDocument *Document)
{
    int n = 0;
    const int count = Document->GetCount();
    for (int i = 0; i < count; ++i)
        if (TRTFPtr<IRTFParagraph> p = Document->GetParagraphs(i); p && p->IsConventionalTable())
            ++n;
    return n;
}

// The conventional tables of the exporter's documents up to and including
// Document; -1 when the document is not the exporter's.
int TablesUpTo(IRTFDocument *Document)
{
    // Table numbers run through the whole exporter, not through one document. With two
    // conventional tables in document 0 and one in document 1, asking for document 1 gives 3 and
    // asking for document 0 gives 2.
    TRTFPtr<IRTFExport> owner = Document->GetExport();
    if (!owner)
        return -1;
    int n = 0;
    for (int d = 0; d < owner->GetDocCount(); ++d) {
        TRTFPtr<IRTFDocument> doc = owner->GetDocuments(d);
        if (!doc)
            continue;
        n += ConventionalTables(doc.Get());
        // The document's own tables have been added by now, so they belong to the result, while
        // documents behind it are not looked at.
        if (doc.Get() == Document)
            return n;
    }
    return -1;
}

void StyleText(IRTFText *Text, const QString &Font, int Size, bool Bold)
{
    Text->SetFontName(Font);
    Text->SetFontSize(Size);
    Text->SetBold(Bold);
}

} // namespace

// Judges by the tables of the exporter so far, not by the content of this document: a fresh second
// document is not empty once the first holds a conventional table. A null document and one foreign
// to the exporter, for which TablesUpTo gives -1, both count as empty.
bool TSheetExportManager::IsDocEmpty(IRTFDocument *Document) const
{
    return !Document || TablesUpTo(Document) <= 0;
}

// Takes the same route as ExportToRTF once the document library can be used. When it cannot,
// nothing is written and no exception is raised here.
void TSheetExportManager::ExportToWord()
{
    if (UseDocumentLibrary())
        ExportToRTF();
}

// Ends quietly without an exporter, whereas ExportToExcel throws when its manager is absent. The
// running header, margins and colour mode are set on the exporter, the orientation on the document
// added for this window.
void TSheetExportManager::ExportToRTF()
{
    IRTFExport *exporter = FRTFMan.Get();
    if (!exporter)
        return;
    QString program;
    if (const auto version = GetProgramVersionIntf())
        program = version->GetProgramCaption(true, false, false);
    // Without a version interface the program name stays empty and the quotes enclose nothing.
    exporter->SetHeader(u"Программный комплекс “%1”"_s.arg(program) + QString(2, QChar(0x00A0)));
    const TExportSettings &settings = ExportSettings();
    exporter->SetLeftMargin(settings.WordLeftMargin.ToDouble());
    exporter->SetRightMargin(settings.WordRightMargin.ToDouble());
    exporter->SetTopMargin(settings.WordTopMargin.ToDouble());
    exporter->SetBottomMargin(settings.WordBottomMargin.ToDouble());
    exporter->SetGutter(settings.WordGutter.ToDouble());
    exporter->SetColorPrinter(settings.ColorPrinter);
    TRTFPtr<IRTFDocument> document = Need(exporter->AddDocument(), "TExportManager.ExportToRTF");
    document->SetOrientation(m_eOrientation);
    ExportDocumentToRTF(document.Get());
}

// The order matters: the title block stands above the table, and ExportTableNo counts the tables
// before this one exists, which is why CountRTFTables adds one. Adding the table first would put
// it above its own caption and have it counted twice.
void TSheetExportManager::ExportDocumentToRTF(IRTFDocument *Document)
{
    KVOR_ASSERT(Document, "TExportManager.ExportDocumentToRTF");
    ExportInfoToRTF(Document);
    ExportTableToRTF(Document);
}

// Gives the zero-based place of the document among the exporter's documents, not an amount of
// content. The result is -1 for a null document, one without an exporter or one the exporter does
// not list; ExportInfoToRTF compares it with 0 to recognise the first document.
int TSheetExportManager::GetDocContentCount(IRTFDocument *Document)
{
    TRTFPtr<IRTFExport> owner = Document ? Document->GetExport() : nullptr;
    if (!owner)
        return -1;
    for (int d = 0; d < owner->GetDocCount(); ++d)
        if (owner->GetDocuments(d).Get() == Document)
            return d;
    return -1;
}

// The number the next table of this document takes, so it has to be asked before that table is
// added. Three conventional tables so far give 4. The -1 of an unlisted document is raised to 0
// and gives 1. An exporter that does not number its tables gives 0.
int TSheetExportManager::CountRTFTables(IRTFDocument *Document)
{
    TRTFPtr<IRTFExport> owner = Document ? Document->GetExport() : nullptr;
    if (!owner || owner->GetNotNumberedTables())
        return 0;
    return 1 + std::max(0, TablesUpTo(Document));
}

// Counts across the documents in the same order as TablesUpTo, but stops at the table itself. The
// result matches what CountRTFTables gave before the table was added, as long as no conventional
// table has been put in front of it since. Zero means that the table was not found.
int TSheetExportManager::FindRTFTableNo(IRTFDocument *Document, IRTFParagraph *Table)
{
    TRTFPtr<IRTFExport> owner = Document ? Document->GetExport() : nullptr;
    if (!owner || !Table)
        return 0;
    int n = 0;
    for (int d = 0; d < owner->GetDocCount(); ++d) {
        TRTFPtr<IRTFDocument> doc = owner->GetDocuments(d);
        for (int i = 0; doc && i < doc->GetCount(); ++i) {
            TRTFPtr<IRTFParagraph> p = doc->GetParagraphs(i);
            if (!p || !p->IsConventionalTable())
                continue;
            ++n;
            if (p.Get() == Table)
                return n;
        }
    }
    return 0;
}

void TSheetExportManager::ExportInfoToRTF(IRTFDocument *Document)
{
    Document->SetName(Caption());
    const int fields = ExportSettings().SelectedHeaderFieldCount();
    const bool first = GetDocContentCount(Document) == 0;
    // The header fields and the contents go into the first document only, unless m_bCheckBreak
    // asks for them in each one. The title below is written either way.
    if (first || m_bCheckBreak) {
        if (fields > 0) {
            // In a later document a paragraph holding just a form feed comes first, so that the
            // header fields start on a new page. Without selected fields there is no such break.
            if (!first) {
                TRTFPtr<IRTFParagraph> page = Need(Document->AddParagraph(), "TExportManager.ExportInfoToRTF");
                SetRTFText(Need(page->AddText(), "TExportManager.ExportInfoToRTF").Get(), QString(QChar(u'\f')));
            }
            TRTFPtr<IRTFTable> table = Need(Document->AddTable(), "TExportManager.ExportInfoToRTF");
            table->SetTableKind(tkHelper);
            ExportHeaderToRTF(table.Get());
        }
        ExportTOCToRTF(Document);
    }
    // The handler runs even when the header block was skipped, and before the title, so whatever
    // it adds to the document stands between the two.
    DoAfterInfo(Document);
    ExportTitleToRTF(Document);
}

void TSheetExportManager::ExportHeaderToRTF(IRTFTable *Table)
{
    const char *place = "TExportManager.ExportHeaderToRTF";
    CheckExport(Table != nullptr, place);
    TStringList names;
    if (ExportSettings().HeaderIsPrinted())
        HeaderFieldNames(names);
    int lines = names.Count();
    ModifyTotalLineCount(lines);
    // A blank method name drops the line here, while XLFillCommonInfo writes its method line for
    // every financial analysis, named or not.
    const bool method = FFinAnalysisType && !m_strCalcMethod.trimmed().isEmpty();
    if (method)
        ++lines;
    // Every line written gets its row, whatever the handlers made of the count.
    const int written = names.Count() + (method ? 1 : 0);

    Table->SetAutoInitBorders(true);
    Table->SetFontName(kTimesNewRoman);
    Table->SetFontSize(11);
    Table->SetFixedRows(0);
    Table->SetFixedCols(1);
    Table->SetStdCols(1);
    Table->SetColsPerPeriod(1);
    Table->SetFixedColWidth(0, method ? 42 : 36);
    Table->SetStdColWidth(0, 100);
    Table->SetAutoAllignCells(false);
    // With five names, a handler that lowers the count to 4 and a method line, lines is 5 but
    // written is 6, and six rows are made. Without the larger of the two, the method line would
    // fall outside the body. A count raised by a handler leaves blank rows at the end.
    Table->SetBodyRows(std::max(lines, written));

    auto put = [&](int Row, int Col, const QString &Text, bool Bold) {
        TRTFPtr<IRTFCell> cell = Need(Table->GetCells(Row, Col), place);
        TRTFPtr<IRTFText> text = Need(cell->AddText(), place);
        text->SetBold(Bold);
        SetRTFText(text.Get(), Text);
    };
    for (int r = 0; r < names.Count(); ++r)
        put(r, 0, names.Strings(r) + u':', false);
    if (method) {
        put(names.Count(), 0, u"Метод расчёта показателей:"_s, false);
        put(names.Count(), 1, m_strCalcMethod, true);
    }

    TStringList values;
    HeaderFieldValues(values);
    for (int r = 0; r < names.Count(); ++r) {
        const intptr_t field = names.Objects(r);
        // Names and values are matched by the field number kept as each entry's object, and the
        // same position is merely tried first. With names 19, 21, 22 and values 19, 22, row 1
        // finds nothing and gets an empty text, while row 2 finds its value at position 1.
        int at = r < values.Count() && values.Objects(r) == field ? r : values.IndexOfObject(field);
        put(r, 1, at >= 0 ? values.Strings(at).trimmed() : QString(), true);
    }
}

void TSheetExportManager::ExportTOCToRTF(IRTFDocument *)
{
    // The report title and the table of contents belong to a report set-up
    // that this program never makes.
}

void TSheetExportManager::DoAfterInfo(IRTFDocument *Document)
{
    if (AfterInfo)
        AfterInfo(this, Document);
}

void TSheetExportManager::ExportTitleToRTF(IRTFDocument *Document)
{
    const char *place = "TExportManager.ExportTitleToRTF";
    const bool empty = IsDocEmpty(Document);
    // Hiding the title also drops the per-period line, but the table number below is still
    // written.
    if (!m_bHideTitle) {
        TRTFPtr<IRTFParagraph> title = Need(Document->AddParagraph(), place);
        title->SetHorzAlignment(rhaCentered);
        title->SetSpaceBefore(empty ? 0.5 : 0);
        // This paragraph, the per-period line and the table number are each kept with the next
        // one, a chain that holds them on the page where the table starts.
        title->SetKeepWithNext(true);
        TRTFPtr<IRTFText> text = Need(title->AddText(), place);
        StyleText(text.Get(), kTimesNewRoman, 14, true);
        SetRTFText(text.Get(), Caption());
        if (m_bShowTitleInTOC)
            title->SetIsHeader(true);
        const QString perPeriod = m_strPerPeriod.trimmed();
        // The text is trimmed and put in lower case inside brackets, so " В месяц " prints as "(в
        // месяц)"; a blank one leaves no empty brackets behind.
        if (!perPeriod.isEmpty()) {
            TRTFPtr<IRTFParagraph> line = Need(Document->AddParagraph(), place);
            line->SetHorzAlignment(rhaRight);
            line->SetKeepWithNext(true);
            line->SetKeepTogether(true);
            TRTFPtr<IRTFText> lineText = Need(line->AddText(), place);
            StyleText(lineText.Get(), kArial, 11, false);
            lineText->SetItalic(true);
            SetRTFText(lineText.Get(), u'(' + perPeriod.toLower() + u')');
        }
    }
    ExportTableNo(Document);
}

void TSheetExportManager::ExportTableNo(IRTFDocument *Document)
{
    if (Document->GetNotNumberedTables())
        return;
    const char *place = "TExportManager.ExportTableNo";
    const int number = CountRTFTables(Document);
    TRTFPtr<IRTFParagraph> line = Need(Document->AddParagraph(), place);
    line->SetBold(true);
    line->SetHorzAlignment(rhaRight);
    line->SetKeepWithNext(true);
    TRTFPtr<IRTFText> text = Need(line->AddText(), place);
    StyleText(text.Get(), kArial, 10, false);
    SetRTFText(text.Get(), u"Таблица %1"_s.arg(number));
}

void TSheetExportManager::ExportTableToRTF(IRTFDocument *Document)
{
    TRTFPtr<IRTFTable> table = Need(Document->AddTable(), "TExportManager.ExportTableToRTF");
    table->SetFontName(kTimesNewRoman);
    table->SetFontSize(m_nMainTableFontSize);
    table->SetColumnsOnPage(m_nColumnsOnPage);
    if (m_bNeedSequence || OnGetNameAlignment)
        table->SetAutoAllignCells(false);
    if (OnInitRTFTable)
        OnInitRTFTable(this, table.Get());
    // The layout overwrites the row and column counts, so OnInitRTFTable cannot fix them, though
    // it can switch off the vertical links that TuneRTFTableColumns tests. BeforeFillTable runs
    // after the layout and sees the final dimensions while the cells are still unfilled.
    InitRTFTableLayout(table.Get());
    if (BeforeFillTable)
        BeforeFillTable(this, table.Get());
    FillRTFTableTitles(table.Get());
    FillRTFTableBody(table.Get());
}

void TSheetExportManager::InitRTFTableLayout(IRTFTable *Table)
{
    Table->SetColCount(FColCount);
    Table->SetFixedCols(FFixedCols);
    Table->SetStdCols(FStdCols);
    Table->SetPreCols(FPreCols);
    Table->SetPostCols(FPostCols);
    Table->SetColsPerPeriod(ExportedColsInPeriod());
    // The same sum gives the header height in XLGetHeaderRect, so both routes agree on it: one row
    // in the fixed master, FFixedRows of 2 and FBodyDelta1 of 1 make two caption rows. A change
    // here has to be made there too.
    Table->SetFixedRows(FixedRowsMaster()->Count() + FFixedRows - FBodyDelta1);
    Table->SetBodyRows(BodyMaster()->Count() + FBodyDelta2);
    Table->SetFooterRows(FooterMaster()->Count());
    Table->SetPgBreakAfter(FBreakAfter);
    TuneRTFTableColumns(Table);
}

void TSheetExportManager::TuneRTFTableColumns(IRTFTable *Table)
{
    const int perPeriod = Table->GetColsPerPeriod();
    // Goes on only when hiding has cut several sub-columns down to one or none under a caption of
    // at least two rows. In the other cases the table's own vertical linking stays as it is.
    if (!Table->GetAutoLinkVert() || Table->GetFixedRows() <= 1 || FStdCols < 1 || FPeriod <= 1 || perPeriod == FPeriod ||
        perPeriod > 1)
        return;
    Table->SetAutoLinkVert(false);
    std::vector<int> columns;
    for (int c = 0; c < FFixedCols + FPreCols; ++c)
        columns.push_back(c);
    // With one fixed column, one pre-column, three groups of one visible sub-column and one
    // post-column, post is 5 and the list holds 0, 1 and 5. The group columns 2 to 4 are left out,
    // so a group caption is not merged with the sub-column caption under it.
    const int post = FFixedCols + FPreCols + FStdCols * perPeriod;
    for (int c = post; c < post + FPostCols; ++c)
        columns.push_back(c);
    for (int r = 0; r < Table->GetFixedRows(); ++r)
        for (int c : columns)
            Need(Table->GetCells(r, c), "TExportManager.TuneRTFTableColumns")->SetLinkUp(r == 0 ? luRoot : luMerge);
}

TRTFPtr<IRTFText> TSheetExportManager::SetCellText(IRTFTable *Table, int Row, int Col, const QString &Text)
{
    const char *place = "TExportManager.SetCellText";
    TRTFPtr<IRTFCell> cell = Need(Table->GetCells(Row, Col), place);
    // A cell merged to the right passes its text on to the next column until one ends the merge.
    // If even the last column is still merged, there is no cell to write to and the caller gets
    // null.
    while (cell->GetLinkRight() == lrMerge && Col + 1 < Table->GetColCount())
        cell = Need(Table->GetCells(Row, ++Col), place);
    if (cell->GetLinkRight() == lrMerge)
        return nullptr;
    TRTFPtr<IRTFText> text = Need(cell->AddText(), place);
    // A bar starts a new line. "План |факт| итог" gives "План" with its trailing space cut, then
    // "факт" trimmed, then " итог" as it stands, since the last piece is not trimmed. A bar at the
    // very end adds the line break and no text after it.
    const int bar = Text.indexOf(u'|');
    if (bar < 0) {
        SetRTFText(text.Get(), Text);
        return text;
    }
    QString head = Text.left(bar);
    while (!head.isEmpty() && head.back() == u' ')
        head.chop(1);
    SetRTFText(text.Get(), head);
    text->AddLineBreak();
    const QStringList parts = Text.mid(bar + 1).split(u'|');
    for (int i = 0; i + 1 < parts.size(); ++i) {
        AppendRTFText(text.Get(), parts[i].trimmed());
        text->AddLineBreak();
    }
    if (!parts.constLast().isEmpty())
        AppendRTFText(text.Get(), parts.constLast());
    return text;
}

void TSheetExportManager::FillRTFTableTitles(IRTFTable *Table)
{
    const int captionRows = Table->GetFixedRows();
    if (captionRows < 1)
        return;
    auto caption = [&](int Row, int Col, const QString &Text) {
        TRTFPtr<IRTFCell> cell = Need(Table->GetCells(Row, Col), "TExportManager.FillRTFTableTitles");
        cell->SetHorzAlignment(rhaCentered);
        cell->SetKeepWithNext(true);
        SetCellText(Table, Row, Col, Text);
    };
    // The sequence column is already counted in FFixedCols and takes column 0, so the names shift
    // by one: table column 1 asks for FixedColNames(0).
    const int sequence = m_bNeedSequence ? 1 : 0;
    int c = 0;
    if (m_bNeedSequence)
        caption(0, c++, u"№\nп/п"_s);
    for (; c < FFixedCols; ++c)
        caption(0, c, FixedColNames(c - sequence));
    for (int i = 0; i < FPreCols; ++i, ++c)
        caption(0, c, PreColNames(i));

    const int s0 = FFixedCols + FPreCols;
    const int groups = Table->GetStdCols();
    const int perPeriod = Table->GetColsPerPeriod();
    const bool totals = m_bShowYearTotal || m_bShowTotal;
    auto groupText = [&](int Group) { return totals ? GetGroupTitle(Group) : StdGroupNames(Group); };
    // A single group with one caption row has no place for a group caption, so the names of its
    // visible sub-columns are written instead.
    if (groups == 1 && FPeriod > 1 && captionRows == 1) {
        int col = s0;
        for (int k = 0; k < FPeriod; ++k)
            if (SubColumnExported(k))
                caption(0, col++, GetSubName(0, k));
    } else if (FPeriod < 2) {
        const int s1 = s0 + groups * FPeriod - 1;
        for (int col = s0; col <= s1; ++col)
            caption(0, col, totals ? GetGroupTitle(col) : StdGroupNames(col - s0));
    } else {
        // Each group caption goes to the first visible column of its group: with s0 at 2 and three
        // visible sub-columns the captions land in columns 2, 5 and 8.
        for (int g = 0; g < groups; ++g)
            caption(0, s0 + g * perPeriod, groupText(g));
        if (captionRows > 1) {
            int col = s0;
            for (int g = 0; g < groups; ++g)
                for (int k = 0; k < FPeriod; ++k)
                    if (SubColumnExported(k))
                        caption(1, col++, GetSubName(g, k));
        }
    }

    const int p0 = s0 + groups * perPeriod;
    // The column count comes from FColCount and not from the sum of the blocks, so the second test
    // stops the captions at the table's edge.
    for (int i = 0; i < FPostCols && p0 + i < Table->GetColCount(); ++i)
        caption(0, p0 + i, PostColNames(i));
}

void TSheetExportManager::FillRTFTableBody(IRTFTable *Table)
{
    int row = Table->GetFixedRows();
    // Each master goes on at the row where the one before it stopped, so an empty master leaves no
    // gap.
    for (auto &master : FMasters)
        row = FillRTFMasterRows(Table, master.get(), row);
}

int TSheetExportManager::FillRTFMasterRows(IRTFTable *Table, TExportMaster *Master, int Row)
{
    KVOR_ASSERT(Master, "TExportManager.FillRTFMasterRows");
    for (int i = 0; i < Master->Count(); ++i) {
        TExportReflector *r = Master->GetReflectors(i);
        KVOR_ASSERT(r, "TExportManager.FillRTFMasterRows");
        FillRTFRow(Table, r, Row++);
    }
    return Row;
}

void TSheetExportManager::FillRTFRow(IRTFTable *Table, TExportReflector *R, int Row)
{
    // Running past the laid-out rows ends the export with the caption and the row number, before
    // any cell of that row is touched.
    if (!Table->GetRows(Row))
        throw EAssertionFailed(u"Document = \"%1\", CurrentRow = %2"_s.arg(Caption()).arg(Row));
    const char *place = "TExportManager.FillRTFRow";
    auto cellAt = [&](int Col) { return Need(Table->GetCells(Row, Col), place); };
    auto value = [&](int Col, const QString &Text, TRTFHorzAlignment Align, TColor Color) {
        TRTFPtr<IRTFCell> cell = cellAt(Col);
        cell->SetHorzAlignment(Align);
        cell->SetTextColor(qint32(Color));
        SetRTFText(Need(cell->AddText(), place).Get(), Text);
    };
    auto format = [](TTypeEcoData Type, TItemKind Kind, Currency V, bool Zero) {
        return KvorGetFormatStringSigned(Type, int(Kind), false, Zero, V);
    };

    const int sequence = m_bNeedSequence ? 1 : 0;
    if (m_bNeedSequence)
        value(0, QString::number(Row - FFixedRows + 1), rhaCentered, 0);

    for (int i = 0; i < R->NameCount() && i + sequence < FFixedCols; ++i) {
        TRTFPtr<IRTFCell> cell = cellAt(i + sequence);
        // Only the first name is indented, by a quarter per level: level 3 gives 0.75.
        if (i == 0)
            cell->SetLeftIndent(0.25 * R->Level());
        cell->SetTextColor(qint32(R->TextColors(i)));
        cell->SetHorzAlignment(NameAlignment(i));
        TRTFPtr<IRTFText> text = Need(cell->AddText(), place);
        const TFontStyles styles = R->NameStyles(i);
        text->SetBold(styles.Contains(fsBold));
        text->SetItalic(styles.Contains(fsItalic));
        text->SetUnderline(styles.Contains(fsUnderline));
        SetRTFText(text.Get(), R->Names(i));
    }

    // Pre- and post-columns: "X" centred, otherwise the value when not zero.
    auto sideCells = [&](bool Post, int FirstCol) {
        for (int j = 0; j < (Post ? FPostCols : FPreCols); ++j) {
            const TSideCell cell = SideCell(R, Post, j);
            if (cell.Type == dtEmpty) {
                value(FirstCol + j, u"X"_s, rhaCentered, 0);
                continue;
            }
            const TItemKind kind = GetCellDataKind(R, GetStdGroupIndex(j), 0);
            value(FirstCol + j, cell.Value.IsZero() ? QString() : format(cell.Type, kind, cell.Value, false),
                  rhaRight, cell.Color);
        }
    };
    sideCells(false, FFixedCols);

    const int visible = ExportedColsInPeriod();
    // A row without data leaves its period cells blank but still gets its pre- and post-columns.
    // The spreadsheet route skips such a row in those blocks as well.
    if (R->HasData()) {
        int col = FFixedCols + FPreCols;
        for (int g = 0; g < FStdCols; ++g)
            for (int k = 0; k < FPeriod; ++k) {
                // A hidden sub-column is passed over without moving col, which keeps the values
                // under the captions written by the same rule in FillRTFTableTitles.
                if (!SubColumnExported(k))
                    continue;
                const TTypeEcoData type = R->GetStdColDataType(g, k);
                const TItemKind kind = GetCellDataKind(R, GetStdGroupIndex(g), k);
                TColor color = 0;
                R->GetStdColColor(g, k, color);
                if (type == dtEmpty) {
                    value(col++, u"X"_s, rhaCentered, color);
                } else if (type == dtString) {
                    QString text;
                    R->GetStdColStringData(g, k, text);
                    value(col++, text, rhaCentered, color);
                } else {
                    Currency v;
                    R->GetStdColData(g, k, v);
                    value(col++, format(type, kind, v, true), rhaRight, color);
                }
            }
    }

    // The start is worked out rather than taken from col, so it also holds for a row without data.
    // Two fixed columns, one pre-column and four groups of three visible sub-columns put the first
    // post-column at 15.
    sideCells(true, FFixedCols + FPreCols + FStdCols * visible);
}
