// Appending to an existing document of this library: its body is read back
// into documents of the export (paragraphs, pictures, section breaks), its
// tables are kept as XML, and the whole file is then written anew with the
// export's own documents after the ones read.
#include "plessa/DocxImplement.h"
#include "plessa/DocxParsers.h"
#include "plessa/DocxStreams.h"
#include "plessa/DocxUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Compares only the local part of the node's name and ignores case, so "w:pgSz" and "pgsz" both
// match "pgSz" whatever prefix the producer chose.
bool NamedAs(const QDomNode &Node, const QString &Name)
{
    return StripPrefix(Node.nodeName()).compare(Name, Qt::CaseInsensitive) == 0;
}

} // namespace

// ---- kept tables -----------------------------------------------------------------------

bool TDocxExtraTable::AssignNode(const QDomNode &Node)
{
    // The check comes before the assignment, so a refused table leaves m_pRoot null and
    // SaveToStream then writes nothing for it.
    if (!PrepareKeptTable(Node))
        return false;
    m_pRoot = Node;
    return true;
}

void TDocxExtraTable::SaveToStream(TCustomDocxStream &Stream)
{
    if (!m_pRoot.isNull())
        WriteKeptTable(Stream, m_pRoot);
}

// ---- the documents read ----------------------------------------------------------------

TDocxExtraTable *TDocxDocument::AddExtraTable()
{
    auto *table = new TDocxExtraTable;
    AppendChild(table);
    return table;
}

// A false result ends the reading of the body: TDocxExport::ParseNodeXML stops its loop on it. The
// node may also lead ParseSection or ParseParagraph to add a further document to the export, so
// this object need not be the last one afterwards.
bool TDocxDocument::ParseNodeXML(const QDomNode &Node)
{
    switch (TagOfName(Node.nodeName())) {
    case tgSection:
        return ParseSection(Node);
    case tgPara:
        return ParseParagraph(Node);
    case tgTable:
        // A table nested past any depth this library writes stops the
        // reading.
        return AddExtraTable()->AssignNode(Node);
    default:
        return false;
    }
}

// The order of the tests decides what a paragraph becomes: first a picture, then a section break,
// and only then text. An element without children adds nothing but counts as read.
bool TDocxDocument::ParseParagraph(const QDomNode &Node)
{
    if (!Node.hasChildNodes())
        return true;
    if (!FindNamedNode(Node, u"w:pict"_s).isNull()) {
        // AddPicture returns the interface only, so the object itself is fetched as the last
        // child; AddPicture has just appended it there.
        const TRTFPtr<IRTFPicture> added = AddPicture();
        auto *picture = static_cast<TDocxPicture *>(Child(Count() - 1));
        picture->SetImported(true);
        return picture->ParseNodeXML(Node);
    }
    const QDomNode section = FindFirstTag(Node, {tgSection});
    if (!section.isNull()) {
        // The page size must be settled before the next document is added, because AddDocument
        // copies the orientation of the last one. After a landscape section the new document
        // starts landscape until its own section says otherwise.
        const bool ok = ParseSection(section);
        if (ok && Manager())
            Manager()->AddDocument();
        return ok;
    }
    const TRTFPtr<IRTFParagraph> added = AddParagraph();
    auto *paragraph = static_cast<TDocxParagraph *>(Child(Count() - 1));
    if (!FindFirstTag(Node, {tgPStyle}).isNull())
        return paragraph->ParseParagraphNode(Node);
    return paragraph->ParseNodeXML(Node);
}

bool TDocxDocument::ParseSection(const QDomNode &Node)
{
    bool ok = true;
    // Only the page size is taken from the section; its margins and its header and footer
    // references are passed over.
    for (QDomNode c = Node.firstChild(); !c.isNull() && ok; c = c.nextSibling())
        if (c.isElement() && NamedAs(c, u"pgSz"_s))
            ok = ParsePageSize(c);
    // Section properties with more after them, not inside a paragraph,
    // close this document.
    if (ok && !Node.nextSibling().isNull() && !NamedAs(Node.parentNode(), u"p"_s) && Manager())
        Manager()->AddDocument();
    return ok;
}

bool TDocxDocument::ParsePageSize(const QDomNode &Node)
{
    const QDomElement size = Node.toElement();
    // An explicit landscape mark settles the matter without looking at the numbers.
    if (size.attribute(u"w:orient"_s).trimmed().compare(u"landscape"_s, Qt::CaseInsensitive) == 0) {
        SetOrientation(roLandscape);
        return true;
    }
    int width = 0;
    int height = 0;
    // A size that can't be read falls back to the portrait default for that side. The two sides
    // are then only compared, not kept: w 16838 with h 11906 gives landscape, equal sides give
    // portrait.
    if (!ReadIntAttr(size.attribute(u"w:w"_s), width))
        width = kPaperWidth;
    if (!ReadIntAttr(size.attribute(u"w:h"_s), height))
        height = kPaperHeight;
    SetOrientation(height < width ? roLandscape : roPortrait);
    return true;
}

// ---- the export ------------------------------------------------------------------------

void TDocxExport::ReadExistingDocument(const QString &FileName)
{
    // The parser stays a member after this call because imported pictures look up their files
    // through Parser().
    m_pParser = std::make_unique<TDocxDocumentParser>();
    if (!m_pParser->AnalyseDocXFile(FileName))
        throw ERTFException(m_pParser->ErrorText());
    // The encoding of the file read replaces the export's own, as the whole package is written
    // anew in one encoding.
    m_eEncode = EncodingOfName(m_pParser->Encoding());
    const QDomElement root = m_pParser->Document().documentElement();
    if (!root.isNull())
        ParseNodeXML(root);
}

bool TDocxExport::ParseNodeXML(const QDomNode &Node)
{
    if (Node.nodeName() == u"#text"_s || HoldsOnlyText(Node))
        return true;
    // The first section, paragraph or table found marks the level of the body; from there the loop
    // walks its siblings.
    const QDomNode first = FindFirstTag(Node, {tgSection, tgPara, tgTable});
    if (first.isNull())
        return false;
    AddDocument();
    bool ok = true;
    for (QDomNode n = first; !n.isNull() && ok; n = n.nextSibling()) {
        const TXMLTag tag = TagOfName(n.nodeName());
        // The last document is fetched again for each node, since a section break read in the
        // previous step may have added a new one. Siblings with other tags are skipped without
        // ending the loop.
        if (tag == tgSection || tag == tgPara || tag == tgTable)
            ok = static_cast<TDocxDocument *>(Child(Count() - 1))->ParseNodeXML(n);
    }
    RestoreTOC();
    return ok;
}

void TDocxExport::RestoreTOC()
{
    std::vector<TDocxParagraph *> paragraphs;
    // The list is taken before a holder is added, so a new holder is not in it and can't be
    // removed by the loop at the end.
    CollectParagraphs(paragraphs);
    const auto first = std::find_if(paragraphs.begin(), paragraphs.end(),
                                    [](const TDocxParagraph *P) { return P->IsTOCMember(); });
    // Only a contents line standing directly in a document gets a holder; one whose owner is some
    // other node has no place in a document's list to put it.
    if (first != paragraphs.end() && (*first)->Owner() && (*first)->Owner()->GetRTFType() == dxptDocument) {
        auto *document = static_cast<TDocxDocument *>((*first)->Owner());
        const int at = (*first)->OwnIndex();
        TDocxObject *before = document->Child(at - 1);
        if (before && before->GetRTFType() == dxptParagraph) {
            static_cast<TDocxParagraph *>(before)->SetTOCHolder(true);
        } else {
            const TRTFPtr<IRTFParagraph> added = document->AddParagraph();
            // AddParagraph appends at the end, so the holder is picked up there and then moved
            // toward the old contents.
            auto *holder = static_cast<TDocxParagraph *>(document->Child(document->Count() - 1));
            document->MoveChild(document->Count() - 1, std::max(at - 1, 0));
            holder->SetTOCHolder(true);
        }
    }
    // The holder writes the contents anew.
    for (TDocxParagraph *paragraph : paragraphs)
        if (paragraph->IsTOCMember() && paragraph->Owner())
            paragraph->Owner()->RemoveChild(paragraph);
}

// ---- pictures read ---------------------------------------------------------------------

bool TDocxPicture::ParseNodeXML(const QDomNode &Node)
{
    // Follows the relationship id of the image to the file the parser holds for it. An empty id,
    // no export, no parser or an unknown relationship fails the picture, and with it the reading.
    const QString id = FindNamedNode(Node, u"v:imagedata"_s).toElement().attribute(u"r:id"_s);
    TDocxExport *exporter = Manager();
    if (id.isEmpty() || !exporter || !exporter->Parser())
        return false;
    const QString file = exporter->Parser()->RelationshipFile(id);
    if (file.isEmpty())
        return false;
    // The suffix is lowered before the comparison, so "image1.PNG" is looked up as ".png". With no
    // match the picture keeps the kind it had.
    const QString suffix = u'.' + QFileInfo(file).suffix().toLower();
    for (const TRTFPictureType kind : {rptBitmap, rptIcon, rptMetaFile, rptJpeg, rptPng})
        if (Extension(kind) == suffix)
            m_ePictureKind = kind;
    const QString path = GetPicturePath();
    // QFile::copy refuses to overwrite, so a file already at the path has to count as success by
    // itself.
    return !path.isEmpty() && (QFile::exists(path) || QFile::copy(file, path));
}
