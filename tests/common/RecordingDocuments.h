/*
 * Keeps what is written through the IRTF interfaces in public fields and owned child objects. The
 * exporter creates documents, a document its paragraphs and tables, and these their texts, while a
 * table makes its rows and cells at the first request. Callers receive TRTFPtr wrappers, but the
 * owning unique_ptr stays in the parent, and back pointers lead from a cell or paragraph to its
 * document and on to the exporter. A table's counts have to be set before its cells are requested,
 * since a request outside them gives null.
 */
#pragma once
// An in-memory document exporter: documents, paragraphs, tables, rows, cells
// and texts that keep everything written to them, so a test can read back
// what an export manager wrote. Objects belong to their parents and live as
// long as the exporter; reference counts are kept but never free anything.
// Table cells exist for the rows and columns the table's counts give.

#include "common/NullRTFObjects.h"

#include <algorithm>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// Declared ahead because the paragraph template points to its document and the document to its
// exporter, both defined further down.
class RecDocument;
class RecExporter;

// Reference counts kept, nothing freed: the parents own their children.
template <class Base>
class RecCounted : public Base
{
public:
    int Refs = 0;
    void AddRef() override { ++Refs; }
    // Reaching zero has no effect here: a delete would free an object that its parent's unique_ptr
    // frees again.
    void Release() override { --Refs; }
};

class RecText final : public RecCounted<NullRTFText>
{
public:
    QString Text;
    QString Font;
    int Size = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    QString GetText() override { return Text; }
    void SetFontName(const QString &V) override { Font = V; }
    // Replaces the whole text, including tabs and line breaks added before; AppendText keeps them.
    void SetText(const QString &V) override { Text = V; }
    void SetBold(bool V) override { Bold = V; }
    void SetItalic(bool V) override { Italic = V; }
    void SetUnderline(bool V) override { Underline = V; }
    void SetFontSize(qint32 V) override { Size = V; }
    void AddLineBreak() override { Text += u'\n'; }
    void AddTab() override { Text += u'\t'; }
    // A count below 1 still adds one tab: AddTabs(0) adds one, AddTabs(3) adds three.
    void AddTabs(qint32 Count) override { Text += QString(std::max(1, Count), u'\t'); }
    void AppendText(const QString &V) override { Text += V; }
};

// What a paragraph, a cell or a table keeps of its paragraph operations.
template <class NullBase>
class RecParagraphOf : public RecCounted<NullBase>
{
public:
    // Not owned. The document sets it for its paragraphs and tables, and a table passes its own on
    // to its cells.
    RecDocument *Doc = nullptr;
    TRTFHorzAlignment Align = rhaLeft;
    double Indent = 0;
    QString Font;
    qint32 Color = 0;
    bool Bold = false;
    int Size = 0;
    double SpaceBefore = 0;
    double SpaceAfter = 0;
    double FirstLineIndent = 0;
    bool KeepWithNext = false;
    bool KeepTogether = false;
    bool Header = false;
    // Held by pointer, so a text handed out earlier keeps its address when the vector grows.
    std::vector<std::unique_ptr<RecText>> Texts;

    // The texts joined.
    QString Text() const
    {
        QString s;
        for (const auto &t : Texts)
            s += t->Text;
        return s;
    }
    const RecText *LastText() const { return Texts.empty() ? nullptr : Texts.back().get(); }

    void SetHorzAlignment(TRTFHorzAlignment V) override { Align = V; }
    void SetLeftIndent(double V) override { Indent = V; }
    void SetFontName(const QString &V) override { Font = V; }
    void SetTextColor(qint32 V) override { Color = V; }
    TRTFPtr<IRTFText> AddText() override
    {
        Texts.push_back(std::make_unique<RecText>());
        return TRTFPtr<IRTFText>(Texts.back().get());
    }
    void AddLineBreak() override
    {
        // The break has to go into some text, and back() on an empty vector is undefined. An empty
        // paragraph therefore gains a text, after which GetTextCount gives 1.
        if (Texts.empty())
            AddText();
        Texts.back()->AddLineBreak();
    }
    void SetBold(bool V) override { Bold = V; }
    void SetFontSize(qint32 V) override { Size = V; }
    void SetSpaceBefore(double V) override { SpaceBefore = V; }
    void SetSpaceAfter(double V) override { SpaceAfter = V; }
    void SetFirstLineIndent(double V) override { FirstLineIndent = V; }
    void SetKeepWithNext(bool V) override { KeepWithNext = V; }
    void SetKeepTogether(bool V) override { KeepTogether = V; }
    void SetIsHeader(bool V) override { Header = V; }
    qint32 GetTextCount() override { return qint32(Texts.size()); }
    // Defined after RecDocument, because converting the pointer to the interface needs the
    // complete type.
    TRTFPtr<IRTFDocument> GetDocument() override;
};

using RecParagraph = RecParagraphOf<NullRTFParagraph>;

class RecCell final : public RecParagraphOf<NullRTFCell>
{
public:
    // Links are only recorded. Linked cells keep their separate texts, and nothing is merged when
    // a row is read back.
    TRTFLinkUpType Up = luNone;
    TRTFLinkRightType Right = lrNone;
    TRTFLinkUpType GetLinkUp() override { return Up; }
    void SetLinkUp(TRTFLinkUpType V) override { Up = V; }
    TRTFLinkRightType GetLinkRight() override { return Right; }
    void SetLinkRight(TRTFLinkRightType V) override { Right = V; }
};

class RecRow final : public RecCounted<NullRTFRow>
{
public:
    int Cols = 0;
    // Set by RecTable::GetRows, so that a cell reached through its row passes the same range check
    // and creation as one requested from the table. The row itself holds no cells.
    std::function<TRTFPtr<IRTFCell>(qint32)> CellAt;
    qint32 Count() override { return Cols; }
    TRTFPtr<IRTFCell> GetCells(qint32 Index) override { return CellAt(Index); }
};

// Cells exist for the rows and columns the table's counts give.
class RecTable final : public RecParagraphOf<NullRTFTable>
{
public:
    TRTFTableKind Kind = tkConventional;
    // Cols is the width used for range checks. It is either set directly or recomputed by Total
    // from the other counts, and the last write wins.
    int Cols = 0, Fixed = 0, Pre = 0, Post = 0, PerPeriod = 1, Std = 0;
    // Row indexes run through the three bands in turn: with 2 fixed, 5 body and 1 footer rows, the
    // footer is row 7.
    int FixedRowCount = 0, BodyRowCount = 0, FooterRowCount = 0;
    bool LinkHorz = true, LinkVert = true, AutoAlign = true, AutoBorders = false;
    int ColumnsOnPage = 0, BreakAfter = 0;
    std::map<int, int> FixedWidths, StdWidths;
    // Keyed by row, then column, and filled by GetCells alone. A missing key means the cell was
    // never requested, and entries stay when the counts shrink.
    std::map<std::pair<int, int>, std::unique_ptr<RecCell>> CellMap;
    std::map<int, std::unique_ptr<RecRow>> RowMap;

    int RowCount() const { return FixedRowCount + BodyRowCount + FooterRowCount; }
    // The text of a cell, empty when none was written.
    QString CellText(int Row, int Col) const
    {
        // Uses find because operator[] would insert an entry, and reading back must not alter the
        // record.
        const auto it = CellMap.find({Row, Col});
        return it == CellMap.end() ? QString() : it->second->Text();
    }
    RecCell *CellObject(int Row, int Col) const
    {
        const auto it = CellMap.find({Row, Col});
        return it == CellMap.end() ? nullptr : it->second.get();
    }
    // A row's cell texts joined with "|".
    QString RowText(int Row) const
    {
        QStringList cells;
        // Runs over the full width, so cells without text still show as empty fields: with Cols 4
        // and texts "a" and "b" in columns 0 and 2, the row reads "a||b|".
        for (int c = 0; c < Cols; ++c)
            cells << CellText(Row, c);
        return cells.join(u'|');
    }

    TRTFTableKind GetTableKind() override { return Kind; }
    void SetTableKind(TRTFTableKind V) override { Kind = V; }
    bool IsTable() override { return true; }
    bool IsConventionalTable() override { return Kind == tkConventional; }
    qint32 GetColCount() override { return Cols; }
    // Leaves the part counts alone, so a later part setter overrides it: on a new table,
    // SetColCount(5) followed by SetFixedCols(1) leaves Cols at 1.
    void SetColCount(qint32 V) override { Cols = V; }
    qint32 GetFixedCols() override { return Fixed; }
    void SetFixedCols(qint32 V) override { Fixed = V, Total(); }
    qint32 GetPreCols() override { return Pre; }
    void SetPreCols(qint32 V) override { Pre = V, Total(); }
    qint32 GetPostCols() override { return Post; }
    void SetPostCols(qint32 V) override { Post = V, Total(); }
    qint32 GetColsPerPeriod() override { return PerPeriod; }
    void SetColsPerPeriod(qint32 V) override { PerPeriod = V, Total(); }
    qint32 GetStdCols() override { return Std; }
    void SetStdCols(qint32 V) override { Std = V, Total(); }
    qint32 GetFixedRows() override { return FixedRowCount; }
    void SetFixedRows(qint32 V) override { FixedRowCount = V; }
    qint32 GetBodyRows() override { return BodyRowCount; }
    void SetBodyRows(qint32 V) override { BodyRowCount = V; }
    qint32 GetFooterRows() override { return FooterRowCount; }
    void SetFooterRows(qint32 V) override { FooterRowCount = V; }
    bool GetAutoLinkHorz() override { return LinkHorz; }
    void SetAutoLinkHorz(bool V) override { LinkHorz = V; }
    bool GetAutoLinkVert() override { return LinkVert; }
    void SetAutoLinkVert(bool V) override { LinkVert = V; }
    bool GetAutoAllignCells() override { return AutoAlign; }
    void SetAutoAllignCells(bool V) override { AutoAlign = V; }
    TRTFPtr<IRTFRow> GetRows(qint32 Index) override
    {
        if (Index < 0 || Index >= RowCount())
            return nullptr;
        auto &row = RowMap[Index];
        if (!row) {
            row = std::make_unique<RecRow>();
            // The lambda keeps the table's address. This holds because the table owns the row and
            // sits behind a unique_ptr that does not move it.
            row->CellAt = [this, Index](qint32 Col) { return GetCells(Index, Col); };
        }
        // Refreshed at each request, as the width may have changed since the row was made. A row
        // held from earlier reports its old Count until the row is requested again.
        row->Cols = Cols;
        return TRTFPtr<IRTFRow>(row.get());
    }
    TRTFPtr<IRTFCell> GetCells(qint32 Row, qint32 Col) override
    {
        // Has to come before the map access: operator[] would leave a null entry for a cell
        // outside the table, which CellText would then dereference.
        if (Row < 0 || Row >= RowCount() || Col < 0 || Col >= Cols)
            return nullptr;
        auto &cell = CellMap[{Row, Col}];
        if (!cell) {
            cell = std::make_unique<RecCell>();
            cell->Doc = Doc;
        }
        return TRTFPtr<IRTFCell>(cell.get());
    }
    qint32 GetColumnsOnPage() override { return ColumnsOnPage; }
    void SetColumnsOnPage(qint32 V) override { ColumnsOnPage = V; }
    // Indexes are not checked against the column counts, and a second width for the same column
    // replaces the first.
    void SetFixedColWidth(qint32 I, qint32 V) override { FixedWidths[I] = V; }
    void SetStdColWidth(qint32 I, qint32 V) override { StdWidths[I] = V; }
    // Zero and negative values are stored as 10, others as given. BreakAfter is 0 only while this
    // has not been called.
    void SetPgBreakAfter(qint32 V) override { BreakAfter = V <= 0 ? 10 : V; }
    void SetAutoInitBorders(bool V) override { AutoBorders = V; }

private:
    // With Fixed 2, Pre 0, Std 3, PerPeriod 2 and Post 1, the width is 2 + 0 + 6 + 1 = 9.
    void Total() { Cols = Fixed + Pre + Std * PerPeriod + Post; }
};

class RecDocument final : public RecCounted<NullRTFDocument>
{
public:
    RecExporter *Exporter = nullptr;
    QString Name;
    TRTFOrientation Orientation = roPortrait;
    // Paragraphs and tables in document order; a table is a paragraph too.
    std::vector<std::unique_ptr<IRTFParagraph>> Items;

    // An index out of range throws std::out_of_range, a negative one too, as the cast makes it
    // huge. A paragraph at that index gives null.
    RecTable *TableAt(int I) const { return dynamic_cast<RecTable *>(Items.at(size_t(I)).get()); }
    // The last table of the document; null without one.
    RecTable *LastTable() const
    {
        // Searches from the end, so paragraphs written after the table are passed over.
        for (auto it = Items.rbegin(); it != Items.rend(); ++it)
            if (auto *t = dynamic_cast<RecTable *>(it->get()))
                return t;
        return nullptr;
    }
    // Gives null for a table: RecTable derives from another instance of the paragraph template,
    // not from RecParagraph.
    RecParagraph *ParagraphAt(int I) const { return dynamic_cast<RecParagraph *>(Items.at(size_t(I)).get()); }
    // One line per item: a paragraph's text, or "[table]"/"[helper]" for a table.
    QStringList Outline() const
    {
        QStringList lines;
        for (const auto &item : Items) {
            // The table test decides the branch; the other one dereferences its cast unchecked and
            // relies on Items holding only what AddParagraph and AddTable put there.
            if (auto *t = dynamic_cast<RecTable *>(item.get()))
                lines << (t->Kind == tkHelper ? QStringLiteral("[helper]") : QStringLiteral("[table]"));
            else
                lines << dynamic_cast<RecParagraph *>(item.get())->Text();
        }
        return lines;
    }

    QString GetName() override { return Name; }
    void SetName(const QString &V) override { Name = V; }
    TRTFPtr<IRTFParagraph> GetParagraphs(qint32 Index) override
    {
        // Callers of the interface get null for a bad index, where ParagraphAt and TableAt throw.
        if (Index < 0 || Index >= qint32(Items.size()))
            return nullptr;
        return TRTFPtr<IRTFParagraph>(Items[size_t(Index)].get());
    }
    TRTFPtr<IRTFParagraph> AddParagraph() override
    {
        auto p = std::make_unique<RecParagraph>();
        p->Doc = this;
        Items.push_back(std::move(p));
        return TRTFPtr<IRTFParagraph>(Items.back().get());
    }
    TRTFPtr<IRTFTable> AddTable() override
    {
        auto t = std::make_unique<RecTable>();
        t->Doc = this;
        // Taken before the move empties t. Items.back() would only give an IRTFParagraph, while
        // the caller needs the table interface.
        RecTable *table = t.get();
        Items.push_back(std::move(t));
        return TRTFPtr<IRTFTable>(table);
    }
    TRTFPtr<IRTFExport> GetExport() override;
    qint32 GetCount() override { return qint32(Items.size()); }
    TRTFOrientation GetOrientation() override { return Orientation; }
    void SetOrientation(TRTFOrientation V) override { Orientation = V; }
    bool GetNotNumberedTables() override;
};

class RecExporter final : public RecCounted<NullRTFExport>
{
public:
    // Held by pointer, so documents handed out earlier stay valid as more are added.
    std::vector<std::unique_ptr<RecDocument>> Docs;
    QString Header;
    bool NotNumbered = false;
    bool ColorPrinter = false;
    double Left = 0, Right = 0, Top = 0, Bottom = 0, Gutter = 0;

    RecDocument *Doc(int I) const { return Docs.at(size_t(I)).get(); }

    TRTFPtr<IRTFDocument> GetDocuments(qint32 Index) override
    {
        if (Index < 0 || Index >= qint32(Docs.size()))
            return nullptr;
        return TRTFPtr<IRTFDocument>(Docs[size_t(Index)].get());
    }
    TRTFPtr<IRTFDocument> AddDocument() override
    {
        Docs.push_back(std::make_unique<RecDocument>());
        // Not owned; the exporter has to stay at this address for as long as its documents are
        // used.
        Docs.back()->Exporter = this;
        return TRTFPtr<IRTFDocument>(Docs.back().get());
    }
    void SetHeader(const QString &V) override { Header = V; }
    qint32 GetDocCount() override { return qint32(Docs.size()); }
    void SetBottomMargin(double V) override { Bottom = V; }
    void SetLeftMargin(double V) override { Left = V; }
    void SetRightMargin(double V) override { Right = V; }
    void SetTopMargin(double V) override { Top = V; }
    void SetGutter(double V) override { Gutter = V; }
    void SetColorPrinter(bool V) override { ColorPrinter = V; }
    bool GetNotNumberedTables() override { return NotNumbered; }
    void SetNotNumberedTables(bool V) override { NotNumbered = V; }
};

template <class NullBase>
TRTFPtr<IRTFDocument> RecParagraphOf<NullBase>::GetDocument()
{
    return TRTFPtr<IRTFDocument>(Doc);
}

inline TRTFPtr<IRTFExport> RecDocument::GetExport()
{
    return TRTFPtr<IRTFExport>(Exporter);
}

inline bool RecDocument::GetNotNumberedTables()
{
    // Reads the exporter's present setting, so a change made after the document was added still
    // applies. Without an exporter the answer is false.
    return Exporter && Exporter->NotNumbered;
}
