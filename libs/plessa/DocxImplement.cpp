/*
 * Builds the export's tree and writes it out as the main document part. The export holds
 * documents, each document holds paragraphs, tables and pictures, and a new node is first appended
 * and then given the attributes of a neighbour or of its parent. Writing starts at
 * WriteMainDocument, which prepares the contents and headings and then has each document write its
 * items and its section properties. While that runs, the export lends the nodes its paragraph list
 * and progress window through raw pointers, which have to be dropped when the run ends.
 */
#include "plessa/DocxImplement.h"

#include "plessa/DocxDesktops.h"
#include "plessa/DocxStreams.h"
#include "plessa/DocxTables.h"
#include "plessa/DocxUtils.h"

#include "core/MessageService.h"

#include <QDir>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

// Values reach the setters through the interface, so a number outside the enumeration can arrive;
// everything but landscape becomes portrait.
TRTFOrientation ValidOrientation(TRTFOrientation Value)
{
    return Value == roLandscape ? roLandscape : roPortrait;
}

} // namespace

// ---- TDocxDocument ---------------------------------------------------------------------

TRTFPtr<IRTFParagraph> TDocxDocument::GetParagraphs(qint32 Index)
{
    // An item of another kind at this index gives a null pointer, because the index counts tables
    // and pictures too.
    return TRTFPtr<IRTFParagraph>(dynamic_cast<TDocxParagraph *>(Child(Index)));
}

void TDocxDocument::SetParagraphs(qint32 Index, IRTFParagraph *Value)
{
    // Null or an object of another class is ignored and the old item stays.
    if (auto *paragraph = dynamic_cast<TDocxParagraph *>(Value))
        ReplaceChild(Index, paragraph);
}

TRTFPtr<IRTFParagraph> TDocxDocument::AddParagraph()
{
    auto *paragraph = new TDocxParagraph;
    // Read before the append; afterwards the last child would be the new paragraph itself.
    TDocxObject *previous = Child(Count() - 1);
    AppendChild(paragraph);
    // Formatting carries on from a paragraph directly before; after a table or picture, or in an
    // empty document, it starts again from the document's settings.
    paragraph->CopyAttributesFrom(previous && previous->GetRTFType() == dxptParagraph ? *previous : *this);
    m_pCurrentPara = paragraph;
    return TRTFPtr<IRTFParagraph>(paragraph);
}

TRTFPtr<IRTFTable> TDocxDocument::AddTable()
{
    auto *table = new TDocxTable;
    // The table is appended first, so the indices below count it: with a caption, a title and the
    // table, Count() is 3 and the caption sits at 0.
    AppendChild(table);
    // "Таблица N" two items before: the table's caption.
    if (auto *caption = dynamic_cast<TDocxParagraph *>(Child(Count() - 3)); caption && caption->IsTableCaption())
        table->SetTableNum(caption);
    const TDocxObject *source = this;
    // Searches backwards from the item before the new one, so the nearest earlier table is the
    // model; without one the document is.
    for (int i = Count() - 2; i >= 0; --i)
        if (Child(i)->GetRTFType() == dxptTable) {
            source = Child(i);
            break;
        }
    table->CopyAttributesFrom(*source);
    return TRTFPtr<IRTFTable>(table);
}

TRTFPtr<IRTFPicture> TDocxDocument::AddPicture()
{
    auto *picture = new TDocxPicture;
    AppendChild(picture);
    const TDocxObject *source = this;
    for (int i = Count() - 2; i >= 0; --i)
        if (Child(i)->GetRTFType() == dxtpPicture) {
            source = Child(i);
            break;
        }
    // A picture keeps its own (centred) alignment.
    const TRTFHorzAlignment alignment = picture->GetHorzAlignment();
    picture->CopyAttributesFrom(*source);
    picture->SetHorzAlignment(alignment);
    // The number is taken before the picture joins the export's list: with two pictures listed,
    // this one becomes 3. The list spans all documents, so numbering runs on from one to the next.
    picture->SetPictureNo(PictureCount() + 1);
    m_pCurrentPicture = picture;
    if (TDocxExport *exporter = Manager())
        exporter->AddToPictures(picture);
    return TRTFPtr<IRTFPicture>(picture);
}

qint32 TDocxDocument::GetOwnIndex()
{
    // A document outside an export has no index, whatever its place under another owner.
    return Owner() && Owner()->GetRTFType() == dxptExport ? OwnIndex() : -1;
}

TRTFPtr<IRTFExport> TDocxDocument::GetExport()
{
    if (!Owner() || Owner()->GetRTFType() != dxptExport)
        return nullptr;
    return TRTFPtr<IRTFExport>(static_cast<TDocxExport *>(Owner()));
}

void TDocxDocument::SetOrientation(TRTFOrientation Value)
{
    m_eOrientation = ValidOrientation(Value);
}

bool TDocxDocument::GetNotNumberedTables()
{
    TDocxExport *exporter = Manager();
    return exporter && exporter->GetNotNumberedTables();
}

int TDocxDocument::PaperH() const
{
    // The constants describe the upright sheet; landscape swaps them here and in PaperW, so both
    // must change together.
    return m_eOrientation == roLandscape ? kPaperWidth : kPaperHeight;
}

int TDocxDocument::PaperW() const
{
    return m_eOrientation == roLandscape ? kPaperHeight : kPaperWidth;
}

void TDocxDocument::CopyAttributesFrom(const TDocxObject &Source)
{
    TDocxAlgnedObject::CopyAttributesFrom(Source);
    // Only an export or a document passes on its orientation; copying from another kind of node
    // leaves the page as it is.
    if (Source.GetRTFType() == dxptExport || Source.GetRTFType() == dxptDocument)
        m_eOrientation = Source.Orientation();
}

void TDocxDocument::BeforeChild(TCustomDocxStream &Stream, int Index, TDocxObject *Child)
{
    // Two tables (or pictures) in a row would run into one another, and a
    // paragraph straight after a table would join its last cell.
    const TDocxObject *previous = this->Child(Index - 1);
    if (!previous)
        return;
    const TDocxObjectType kind = previous->GetRTFType();
    // Picture after picture, table after table and anything after a table get an empty paragraph
    // between them. Paragraph after paragraph gets none, and neither does a table after a
    // paragraph. The type's parameter hides the method Child, hence this-> above.
    if ((kind == Child->GetRTFType() && kind != dxptParagraph) || kind == dxptTable || kind == dxtpExtraTable)
        WriteEmptyParagraph(Stream);
}

void TDocxDocument::AfterChild(TCustomDocxStream &, int Index, TDocxObject *)
{
    // Index counts from 0 and the range set in SaveToStream is Count(), so the last item fills the
    // bar.
    if (IDocxProgress *progress = Progress())
        progress->SetSubPosition(Index + 1);
}

void TDocxDocument::SaveToStream(TCustomDocxStream &Stream)
{
    if (IDocxProgress *progress = Progress()) {
        progress->SetSubRange(Count());
        progress->SetSubPosition(0);
    }
    SaveChildren(Stream);
    // WordprocessingML keeps the properties of an earlier section inside the last paragraph of
    // that section, while those of the last section stand directly in the body. A document without
    // an owner is written as the last one.
    if (Owner() && !IsLastInList()) {
        // Every section keeps its own page: a landscape form after a portrait
        // one stays landscape.
        Stream.WriteComment(u"Задание параметров страницы секции (фиктивный параграф)"_s, false);
        Stream.OpenTag(tgPara);
        Stream.OpenTag(tgParaProps);
        // The schema places the run properties before the section properties within a paragraph's
        // properties, so this line has to stay ahead of the call below.
        Stream.WriteLeveledStringLN(u"<w:rPr />"_s);
        WriteSectionProps(Stream, false);
        Stream.CloseTag(tgParaProps);
        Stream.CloseTag(tgPara);
    } else {
        WriteSectionProps(Stream, true);
    }
}

void TDocxDocument::WriteSectionProps(TCustomDocxStream &Stream, bool Final)
{
    Stream.OpenTag(tgSection);
    if (Final)
        Stream.WriteComment(u"Задание параметров страницы документа"_s, false);
    // An ID of 0 means the part is absent and no reference is written. The number is padded to two
    // digits, 7 giving "rId07", and must match the Id in the relationships part exactly.
    if (FooterID() > 0)
        Stream.WriteLeveledStringLN(
            u"<w:footerReference w:type=\"default\" r:id=\"rId%1\" />"_s.arg(FooterID(), 2, 10, QChar(u'0')));
    if (HeaderID() > 0)
        Stream.WriteLeveledStringLN(
            u"<w:headerReference w:type=\"default\" r:id=\"rId%1\" />"_s.arg(HeaderID(), 2, 10, QChar(u'0')));
    const QString size = m_eOrientation == roLandscape ? u"<w:pgSz w:w=\"%1\" w:h=\"%2\" w:orient=\"landscape\" />"_s
                                                       : u"<w:pgSz w:w=\"%1\" w:h=\"%2\" />"_s;
    // PaperW and PaperH have already swapped the sides for landscape; the orient attribute is
    // added to the swapped size and does not turn the page by itself.
    Stream.WriteLeveledStringLN(size.arg(PaperW()).arg(PaperH()));
    QString margins = u"<w:pgMar"_s;
    const std::pair<const char16_t *, int> sides[] = {{u"left", LeftMarginInTwips()},
                                                      {u"right", RightMarginInTwips()},
                                                      {u"top", TopMarginInTwips()},
                                                      {u"bottom", BottomMarginInTwips()},
                                                      {u"gutter", GutterInTwips()}};
    // A zero margin is left out of the element instead of being written as 0.
    for (const auto &[name, value] : sides)
        if (value != 0)
            margins += u" w:%1=\"%2\""_s.arg(QString::fromUtf16(name)).arg(value);
    // The header distance is written only when there is header text to show, the same condition as
    // in HasHeaderPart; the footer distance is written in every case.
    if (UseHeaderPart() && !HeaderText().trimmed().isEmpty())
        margins += u" w:header=\"%1\""_s.arg(HeaderPosition());
    margins += u" w:footer=\"%1\" />"_s.arg(FooterPosition());
    Stream.WriteLeveledStringLN(margins);
    Stream.CloseTag(tgSection);
}

// ---- TDocxExport -----------------------------------------------------------------------

TDocxExport::TDocxExport() : TDocxAlgnedObject(dxptExport), m_pFontTable(InstalledFontFamilies())
{
    m_nFontSize = 12;
    m_nFontNo = m_pFontTable.IndexOfFont(u"Times New Roman"_s);
    m_nHeaderColorNo = AddColor(0x996666);
}

TDocxExport::~TDocxExport()
{
    // The list holds borrowed pointers to paragraphs, so it is emptied before the base class lets
    // the tree go. The folder is removed only if WorkFolder ever made one.
    m_pParaList.clear();
    m_pTOC = nullptr;
    if (!m_strTempDir.isEmpty())
        QDir(m_strTempDir).removeRecursively();
}

TRTFPtr<IRTFDocument> TDocxExport::GetDocuments(qint32 Index)
{
    // The cast is unchecked: it relies on the export's children being documents, which AddDocument
    // and SetDocuments keep to.
    return TRTFPtr<IRTFDocument>(static_cast<TDocxDocument *>(Child(Index)));
}

void TDocxExport::SetDocuments(qint32 Index, IRTFDocument *Value)
{
    if (auto *document = dynamic_cast<TDocxDocument *>(Value))
        ReplaceChild(Index, document);
}

TRTFPtr<IRTFDocument> TDocxExport::AddDocument()
{
    auto *document = new TDocxDocument;
    // Taken before the append for the same reason as in AddParagraph. The model is the last
    // document, so a page setting changed on the export later does not reach documents added after
    // the first through this copy.
    TDocxObject *previous = Child(Count() - 1);
    AppendChild(document);
    document->CopyAttributesFrom(previous ? *previous : *this);
    m_pCurrentDoc = document;
    return TRTFPtr<IRTFDocument>(document);
}

// The only node that knows the export's class: the rest of the tree reaches
// the export through the questions handed up to the owner.
TDocxExport *TDocxObject::Manager() const
{
    // A null root passes through both casts, so a node outside an export gets null and callers
    // test the result.
    return static_cast<TDocxExport *>(const_cast<TDocxObject *>(ExportRoot()));
}

// Compares addresses, not contents, and returns the position in the order of adding, or -1 for a
// picture that was not listed.
int TDocxExport::IndexOfPicture(const TDocxPicture *Picture) const
{
    for (std::size_t i = 0; i < m_pPictList.size(); ++i)
        if (m_pPictList[i].Get() == Picture)
            return int(i);
    return -1;
}

void TDocxExport::SetDocViewKind(TRTFDocViewKind Value)
{
    // A value out of range becomes the normal view, not the page layout a new export starts with.
    m_eDocViewKind = Value >= dvkPageLayout && Value <= dvkOnlineLayout ? Value : dvkNormalView;
}

void TDocxExport::SetUnits(TRTFUnits Value)
{
    m_eUnits = Value >= ruTwips && Value <= ruInches ? Value : ruCentimeters;
}

void TDocxExport::SetOrientation(TRTFOrientation Value)
{
    m_eOrientation = ValidOrientation(Value);
}

void TDocxExport::SetExportType(TRTFExportType Value)
{
    m_eExportType = Value >= etCommon && Value <= etResume ? Value : etCommon;
}

QString TDocxExport::WorkFolder() const
{
    // The member is mutable so that this const question can make the folder; later calls return
    // the same one until the destructor removes it.
    if (m_strTempDir.isEmpty())
        m_strTempDir = CreateTempDir();
    return m_strTempDir;
}

void TDocxExport::PrepareTOC()
{
    // Both are rebuilt on each run, since the tree may have changed and the old pointers may no
    // longer hold.
    m_pParaList.clear();
    m_pTOC = nullptr;
    CollectParagraphs(m_pParaList);
    for (TDocxParagraph *paragraph : m_pParaList) {
        if (!paragraph->IsTOCHolder())
            continue;
        if (!m_pTOC) {
            m_pTOC = paragraph;
        } else {
            // The change is made to the paragraph itself and not just for this run: an extra
            // holder stays hidden afterwards.
            paragraph->SetTOCHolder(false);
            paragraph->SetHidden(true);
        }
    }
    // Without a holder the headings get no bookmarks here and keep their own fonts.
    if (!m_pTOC)
        return;
    // Every heading, before or after the holder, gets its number now; the
    // headings all take the font and size of the first one.
    const TDocxParagraph *first = nullptr;
    int number = 0;
    for (TDocxParagraph *heading : m_pParaList) {
        if (!heading->IsHeader())
            continue;
        ++number;
        // Numbers start at 1 and follow the collected order, so the third heading gets number 3
        // and the name TOCBookmarkName(3).
        heading->SetBookmark(number, TOCBookmarkName(number));
        if (!first) {
            first = heading;
        } else {
            heading->SetFontNo(first->FontNo());
            heading->SetFontSize(first->PointSize());
        }
        // Runs carry a font of their own, so setting the heading alone would not be enough. The
        // first heading's runs are brought in line with it too.
        for (int i = 0; i < heading->Count(); ++i) {
            heading->Run(i)->SetFontNo(heading->FontNo());
            heading->Run(i)->SetFontSize(heading->PointSize());
        }
    }
}

void TDocxExport::WriteDocuments(TCustomDocxStream &Stream)
{
    // The maker set on this export goes before the desktop's; with neither, NewProgressWindow is
    // asked. The result may be null, so each use below is guarded.
    const TProgressMaker &maker = m_ProgressMaker ? m_ProgressMaker : DocxDesktop().MakeProgress;
    std::unique_ptr<IDocxProgress> progress = maker ? maker() : NewProgressWindow(m_pWindow, true);
    // The documents reach the window through Progress() while they write. The pointer is borrowed:
    // the guard is declared after the unique_ptr and so runs before it, clearing the pointer while
    // the window still exists.
    m_pProgress = progress.get();
    // The window goes whatever happens while writing.
    const auto done = qScopeGuard([this] { m_pProgress = nullptr; });
    bool terminated = false;
    if (progress) {
        progress->SetRange(Count());
        progress->SetPosition(0);
        progress->SetSubRange(100);
        progress->SetSubPosition(0);
        progress->SetTitle(QString());
    }
    for (int i = 0; i < Count() && !terminated; ++i) {
        auto *document = static_cast<TDocxDocument *>(Child(i));
        if (progress)
            progress->SetTitle(document->GetName());
        document->SaveToStream(Stream);
        if (progress) {
            progress->SetPosition(i + 1);
            progress->SetTitle(QString());
            // Cancel is looked at only between documents, so the current one is finished first. A
            // cancel during the last document still ends in the exception.
            terminated = progress->Terminated();
        }
    }
    if (terminated)
        throw ERTFException(u"Вывод прерван пользователем"_s);
}

void TDocxExport::WriteMainDocument(TCustomDocxStream &Stream)
{
    // Has to come before any writing: a contents holder may stand ahead of the headings it lists,
    // so their bookmarks must exist already.
    PrepareTOC();
    Stream.OpenTag(tgDocument, DocumentNamespaces());
    Stream.OpenTag(tgBody);
    try {
        WriteDocuments(Stream);
    } catch (...) {
        // Closes the two tags in reverse order so the stream's nesting is balanced again, then
        // passes the exception on to the caller.
        Stream.CloseTag(tgBody);
        Stream.CloseTag(tgDocument);
        m_pParaList.clear();
        throw;
    }
    Stream.CloseTag(tgBody);
    Stream.CloseTag(tgDocument);
    // The borrowed paragraph pointers are dropped here as in the failure path, so none of them
    // outlives a later change of the tree.
    m_pParaList.clear();
}
