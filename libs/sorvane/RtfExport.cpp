// The document and the export: adding nodes with the attributes they
// inherit, and the RTF file of a new document.
#include "sorvane/RtfDesktops.h"
#include "sorvane/RtfModel.h"
#include "sorvane/RtfTables.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QByteArray Number(int Value)
{
    return QByteArray::number(Value);
}

} // namespace

// ---- documents -----------------------------------------------------------------------------

TRTFPtr<IRTFParagraph> TRtfDocument::GetParagraphs(qint32 Index)
{
    // Tables count as paragraphs here; a picture, or an index without a child, gives null, so a
    // caller walking the indexes must check each result.
    TRtfObject *child = Child(Index);
    if (child && (child->Kind() == rptParagraph || child->Kind() == rptTable))
        return TRTFPtr<IRTFParagraph>(static_cast<TRtfParagraph *>(child));
    return nullptr;
}

// The cast drops null and objects of other classes. A cell is a TRtfParagraph too, so its kind is
// tested separately: it must not stand directly in a document. A refused value leaves the old
// child in place without any error.
void TRtfDocument::SetParagraphs(qint32 Index, IRTFParagraph *Value)
{
    if (auto *para = dynamic_cast<TRtfParagraph *>(Value); para && para->Kind() != rptCell)
        ReplaceChild(Index, para);
}

TRTFPtr<IRTFParagraph> TRtfDocument::AddParagraph()
{
    auto *para = new TRtfParagraph;
    // The holder takes the node before it is appended, and is what the caller gets back.
    TRTFPtr<IRTFParagraph> result(para);
    AppendChild(para);
    // A paragraph continues whatever stands before it.
    para->CopyAttributesFrom(Count() > 1 ? *Child(Count() - 2) : static_cast<const TRtfObject &>(*this));
    return result;
}

TRTFPtr<IRTFTable> TRtfDocument::AddTable()
{
    auto *table = new TRtfTable;
    TRTFPtr<IRTFTable> result(table);
    const TRtfObject *source = this;
    // The search runs before AppendChild; afterwards the new table would find itself as the
    // nearest one. The first table of a document takes its attributes from the document.
    for (int i = Count() - 1; i >= 0; --i)
        if (Child(i)->Kind() == rptTable) {
            source = Child(i);
            break;
        }
    AppendChild(table);
    table->CopyAttributesFrom(*source);
    // Comes after the copy, so that this document's orientation decides the column count and not
    // the table copied from.
    table->SetColumnsOnPage(m_eOrientation == roLandscape ? 9 : 5);
    // The caption that numbers the table stands one or two items before it.
    const int at = Count() - 1;
    // A table at index 4 looks at item 3, then item 2, and links to the nearer caption. Below
    // index 3 no link is made. The link is set on both sides, so code that breaks it must clear
    // both.
    if (at >= 3) {
        for (int i = at - 1; i >= at - 2; --i) {
            TRtfObject *item = Child(i);
            auto *para = item->Kind() == rptParagraph ? static_cast<TRtfParagraph *>(item) : nullptr;
            if (para && para->IsTableNumCaption()) {
                table->SetTableNum(para);
                para->SetLinkedTable(table);
                break;
            }
        }
    }
    return result;
}

TRTFPtr<IRTFPicture> TRtfDocument::AddPicture()
{
    auto *picture = new TRtfPicture;
    TRTFPtr<IRTFPicture> result(picture);
    const TRtfObject *source = this;
    for (int i = Count() - 1; i >= 0; --i)
        if (Child(i)->Kind() == rtpPicture) {
            source = Child(i);
            break;
        }
    AppendChild(picture);
    picture->CopyAttributesFrom(*source);
    // The number comes from a counter of the export, so pictures are numbered across its
    // documents; without an export the picture keeps the number it had.
    if (TRtfExport *root = Manager())
        picture->SetPictureNo(root->NextPictureNo());
    return result;
}

TRTFPtr<IRTFExport> TRtfDocument::GetExport()
{
    return TRTFPtr<IRTFExport>(Manager());
}

void TRtfDocument::SetOrientation(TRTFOrientation Value)
{
    m_eOrientation = Value == roLandscape ? roLandscape : roPortrait;
}

bool TRtfDocument::GetNotNumberedTables()
{
    const TRtfExport *root = Manager();
    // The getter isn't const, hence the cast. A document outside an export answers false.
    return root && const_cast<TRtfExport *>(root)->GetNotNumberedTables();
}

void TRtfDocument::CopyAttributesFrom(const TRtfObject &Source)
{
    TRtfAlignedObject::CopyAttributesFrom(Source);
    // The source is the previous document, or the export for the first one. Changing the export's
    // orientation therefore doesn't reach documents added after the first: they follow their
    // predecessor.
    if (const auto *document = dynamic_cast<const TRtfDocument *>(&Source))
        m_eOrientation = document->m_eOrientation;
    else if (const auto *root = dynamic_cast<const TRtfExport *>(&Source))
        m_eOrientation = const_cast<TRtfExport *>(root)->GetOrientation();
}

void TRtfDocument::SaveToStream(QByteArray &Out)
{
    const bool landscape = m_eOrientation == roLandscape;
    auto line = [&Out](const QByteArray &Text) {
        Out += Text;
        Out += kCrLf;
    };
    line("{");
    // Resets the section to its defaults, so it must come before the size, margin and landscape
    // words, which it would otherwise undo.
    line("\\sectd ");
    if (landscape)
        line("\\lndscpsxn ");
    line("\\pgwsxn" + Number(PaperW()) + ' ');
    line("\\pghsxn" + Number(PaperH()) + ' ');
    line("\\psz9 ");
    line("\\linex0 ");
    line("\\headery709 ");
    line("\\footery709 ");
    line("\\colsx708 ");
    line("\\endnhere \\sectlinegrid360 ");
    line("\\sectdefaultcl ");
    SaveChildren(Out);
    // Ends the section, and so stands after the children and inside the group that holds the
    // section's settings.
    line("\\sect ");
    line("}");
}

// ---- the export ----------------------------------------------------------------------------

QString TRtfExport::DefaultNotice()
{
    return u"Экспорт документов в формате RTF"_s;
}

TRtfExport::TRtfExport(std::vector<TRtfFontDesc> Fonts, QString Notice)
    : TRtfAlignedObject(rptExport), m_strNotice(std::move(Notice)), m_Fonts(std::move(Fonts))
{
    // Arial is font 0 whatever the machine has installed: the text always
    // names font 0, and the document is read elsewhere.
    m_nFontNo = m_Fonts.AddFont(u"Arial"_s);
    // Still empty even after AddFont: the table is replaced by one holding Arial alone, so that
    // font 0 exists in the file.
    if (m_Fonts.Count() == 0) {
        m_Fonts = TRtfFontTable({{u"Arial"_s, 2}});
        m_nFontNo = m_Fonts.AddFont(u"Arial"_s);
    }
    m_nFontSize = 12;
    // Keeps the colour's number in the table, not the colour. The value is 0x996666 with red in
    // the low byte: red 102, green 102, blue 153. AppendedTo translates the number when the export
    // joins an existing file.
    m_nHeaderColorNo = m_Colors.AddColor(10053222);
}

TRTFPtr<IRTFDocument> TRtfExport::GetDocuments(qint32 Index)
{
    // The unchecked cast holds because AddDocument and SetDocuments put nothing but TRtfDocument
    // nodes here.
    return TRTFPtr<IRTFDocument>(static_cast<TRtfDocument *>(Child(Index)));
}

void TRtfExport::SetDocuments(qint32 Index, IRTFDocument *Value)
{
    if (auto *document = dynamic_cast<TRtfDocument *>(Value))
        ReplaceChild(Index, document);
}

TRTFPtr<IRTFDocument> TRtfExport::AddDocument()
{
    auto *document = new TRtfDocument;
    TRTFPtr<IRTFDocument> result(document);
    AppendChild(document);
    document->CopyAttributesFrom(Count() > 1 ? *Child(Count() - 2) : static_cast<const TRtfObject &>(*this));
    return result;
}

void TRtfExport::SetDocViewKind(TRTFDocViewKind Value)
{
    m_eDocViewKind = (Value >= dvkPageLayout && Value <= dvkOnlineLayout) ? Value : dvkNormalView;
}

void TRtfExport::SetOrientation(TRTFOrientation Value)
{
    m_eOrientation = Value == roLandscape ? roLandscape : roPortrait;
}

void TRtfExport::SetExportType(TRTFExportType Value)
{
    m_eExportType = (Value < etCommon || Value > etResume) ? etCommon : Value;
}

// Counts conventional tables through the documents in order, starting at 1: after a document with
// two of them, the first in the next document is 3. The number is worked out on each call, so it
// shifts when an earlier table is added or replaced. A table that isn't conventional, or isn't a
// direct child of a document, gets 0.
int TRtfExport::TableNumber(const TRtfTable *Table) const
{
    int number = 0;
    for (int d = 0; d < Count(); ++d) {
        const TRtfObject *document = Child(d);
        for (int i = 0; i < document->Count(); ++i) {
            TRtfObject *item = document->Child(i);
            if (item->Kind() != rptTable || !static_cast<TRtfTable *>(item)->IsConventionalTable())
                continue;
            ++number;
            if (item == Table)
                return number;
        }
    }
    return 0;
}

QString TRtfExport::PictureFolder() const
{
    if (m_strFileName.trimmed().isEmpty())
        return {};
    const QFileInfo info(m_strFileName);
    // Only the last suffix is cut: "out/report.v2.rtf" gives "out/report.v2", and a bare
    // "report.rtf" gives "./report".
    return info.path() + u'/' + info.completeBaseName();
}

void TRtfExport::WriteHeader(QByteArray &Out) const
{
    Out += "{\\header \\pard\\plain \\qr \\li0\\ri0\\widctlpar\\faauto\\adjustright\\rin0\\lin0\\itap0 "
           "\\fs16\\i\\b\\lang1049\\langfe1049\\cgrid\\langnp1049\\langfenp1049";
    // Colour 0 is the automatic one and needs no word.
    if (m_nHeaderColorNo != 0 && m_bColorPrinter)
        Out += "\\cf" + Number(m_nHeaderColorNo);
    // The caller's text: braces and backslashes in it are text, never RTF.
    WriteRtfString(Out, m_strHeader, true);
    Out += "{\\b\\i\\fs16\\lang1033\\langfe1049\\langnp1033";
    WriteRtfString(Out, m_strNotice, true);
    // Ends the paragraph, then closes the notice's group and the header's.
    Out += " \\par}}";
    Out += kCrLf;
}

void TRtfExport::WriteSettings(QByteArray &Out) const
{
    const bool landscape = m_eOrientation == roLandscape;
    // Sizes are in twips, 1440 to the inch: 11906 by 16838 is A4, swapped for landscape. They
    // follow the export's own orientation; each document writes its page size again for its
    // section.
    Out += "\\paperw" + Number(landscape ? 16838 : 11906) + "\\paperh" + Number(landscape ? 11906 : 16838) +
           "\\margl" + Number(m_nMargl) + "\\margr" + Number(m_nMargr) + "\\margt" +
           Number(m_nMargt) + "\\margb" + Number(m_nMargb) + "\\gutter" + Number(m_nGutter) +
           "\\deftab567\\widowctrl\\ftnbj\\aenddoc\\noxlattoyen\\expshrtn\\noultrlspc\\dntblnsbdb\\nospaceforul"
           "\\formshade\\horzdoc\\dgmargin\\dghspace180\\dgvspace180\\dghorigin1701\\dgvorigin1984\\dghshow1"
           "\\dgvshow1\\jexpand\\viewkind" +
           Number(m_eDocViewKind) + "\\viewscale100\\pgbrdrhead\\pgbrdrfoot\\fet0 \\hyphauto1 ";
    Out += kCrLf;
}

// The font and colour tables come first because the header and the text refer to their entries by
// number. AppendedTo uses this whole output only for an empty file; otherwise it takes just the
// documents.
QByteArray TRtfExport::ToRtf()
{
    QByteArray out;
    out += "{\\rtf1\\ansi\\ansicpg1251\\uc1 \\deff0\\deflang1049\\deflangfe1049";
    out += kCrLf;
    m_Fonts.Write(out);
    m_Colors.Write(out);
    // An empty header text drops the whole header, the notice included.
    if (m_bUseHeader && !m_strHeader.isEmpty())
        WriteHeader(out);
    if (m_bUseFooter) {
        out += "{\\footer \\pard\\plain \\qc \\li0\\ri0\\widctlpar\\tqc\\tx4677\\tqr\\tx9355\\aspalpha\\aspnum\\faauto"
               "\\adjustright\\rin0\\lin0\\itap0 \\fs20\\lang1049\\langfe1049\\cgrid\\langnp1049\\langfenp1049"
               "{- }{\\field {\\*\\fldinst { PAGE }}{\\fldrslt }}{ -}{\\par }}";
        out += kCrLf;
    }
    WriteSettings(out);
    // Indexed by level - 1, so it needs one entry for each of the nine levels of the loop.
    static const char *const numbering[] = {"\\pnucrm", "\\pnucltr", "\\pndec",   "\\pnlcltr", "\\pndec",
                                            "\\pnlcltr", "\\pnlcrm",  "\\pnlcltr", "\\pnlcrm"};
    for (int level = 1; level <= 9; ++level) {
        out += "{\\*\\pnseclvl" + Number(level) + numbering[level - 1] + "\\pnstart1\\pnindent720\\pnhang";
        // Levels 1 to 3 end in a full stop, as "1."; level 4 reads "a)"; levels 5 to 9 stand in
        // brackets, as "(1)".
        out += level <= 3 ? "{\\pntxta .}" : level == 4 ? "{\\pntxta )}" : "{\\pntxtb (}{\\pntxta )}";
        out += "}";
        out += kCrLf;
    }
    WriteDocuments(out);
    out += "}";
    out += kCrLf;
    return out;
}

// Shared by ToRtf and AppendedTo: it adds only the sections to what Out already holds, and the
// caller writes the closing brace.
void TRtfExport::WriteDocuments(QByteArray &out)
{
    std::unique_ptr<IRtfProgress> progress;
    if (Count() >= 3)
        progress = RtfDesktop().MakeProgress ? RtfDesktop().MakeProgress() : NewProgressWindow(m_pWindow, false);
    // The maker may answer null, so each use of the window is guarded.
    if (progress)
        progress->SetRange(Count());
    for (int i = 0; i < Count(); ++i) {
        if (progress) {
            progress->SetTitle(static_cast<TRtfDocument *>(Child(i))->GetName());
            // Set before the document is written, so it tells how many are done: three documents
            // show 0, 1 and 2.
            progress->SetPosition(i);
        }
        Child(i)->SaveToStream(out);
        // A cancelled run is reported like any failed one; the target is
        // only replaced after the last document, so nothing is written.
        if (progress && progress->Terminated())
            throw ERtfError(u"Вывод прерван пользователем"_s);
    }
}
