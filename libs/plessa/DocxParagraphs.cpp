/*
 * Builds, reads and writes a paragraph as a list of text runs. NewText appends the runs, both when
 * a caller adds text and when ParseNodeXML reads a w:p. SaveToStream writes the properties, then
 * the runs, then the table of contents if the paragraph is its holder. Headings and contents meet
 * through the bookmark: a heading wraps its runs in it and WriteTOC points to the same name, so
 * SetBookmark has to run on the headings before anything is saved. Reading recognises the style
 * values and bookmarks that writing puts out.
 */
#include "plessa/DocxParagraphs.h"

#include "plessa/DocxParsers.h"
#include "plessa/DocxStreams.h"
#include "plessa/DocxUtils.h"

#include <QDomElement>

using namespace Qt::StringLiterals;

// Pads the number to at least four digits: 7 gives "_Toc314590007", while 12345 keeps its five.
QString TOCBookmarkName(int Number)
{
    return u"_Toc31459"_s + QString::asprintf("%.4d", Number);
}

TRTFPtr<IRTFText> TDocxParagraph::GetTexts(qint32 Index)
{
    return TRTFPtr<IRTFText>(Run(Index));
}

// Only a TDocxText can take the place; null or an object of another class is ignored and the old
// run stays.
void TDocxParagraph::SetTexts(qint32 Index, IRTFText *Value)
{
    if (auto *run = dynamic_cast<TDocxText *>(Value))
        ReplaceChild(Index, run);
}

TRTFPtr<IRTFText> TDocxParagraph::AddText()
{
    return TRTFPtr<IRTFText>(NewText());
}

TDocxText *TDocxParagraph::NewText()
{
    auto *run = new TDocxText;
    // The source is chosen before the new run is appended; afterwards the last child would be the
    // new run itself, copying its own defaults.
    const TDocxObject *source = Count() > 0 ? Child(Count() - 1) : this;
    run->CopyAttributesFrom(*source);
    AppendChild(run);
    m_pCurrentText = run;
    return run;
}

// The tab goes into the last run, so a paragraph without runs stays as it is. AddLineBreak follows
// the same rule.
void TDocxParagraph::AddTab()
{
    if (Count() > 0)
        Run(Count() - 1)->AddTab();
}

void TDocxParagraph::AddTabs(qint32 Count)
{
    // The parameter hides the object's Count() here. Zero and negative values still add one tab: 3
    // gives three, 0 gives one.
    for (int i = 0; i < std::max(Count, 1); ++i)
        AddTab();
}

void TDocxParagraph::AddLineBreak()
{
    if (Count() > 0)
        Run(Count() - 1)->AddLineBreak();
}

TRTFPtr<IRTFTable> TDocxParagraph::GetAsTable()
{
    return TRTFPtr<IRTFTable>(AsTableObject());
}

bool TDocxParagraph::IsConventionalTable()
{
    IRTFTable *table = AsTableObject();
    return table && table->GetTableKind() == tkConventional;
}

TRTFPtr<IRTFDocument> TDocxParagraph::GetDocument()
{
    // Climbs from the owner upwards. A paragraph not yet placed in a document runs out of owners
    // and gets null.
    for (TDocxObject *node = Owner(); node; node = node->Owner())
        if (node->GetRTFType() == dxptDocument)
            return TRTFPtr<IRTFDocument>(dynamic_cast<IRTFDocument *>(node));
    return nullptr;
}

QString TDocxParagraph::AsString() const
{
    QString text;
    for (int i = 0; i < Count(); ++i)
        text += Run(i)->GetText();
    return text;
}

bool TDocxParagraph::HasTexsts() const
{
    for (int i = 0; i < Count(); ++i)
        if (!Run(i)->GetText().isEmpty())
            return true;
    return false;
}

// Accepts "Таблица 12" and also "Таблица12", since the rest is trimmed before the conversion.
// "Таблица 1.2" fails, because toInt wants the whole remainder to be one integer.
bool TDocxParagraph::IsTableCaption()
{
    if (m_Type != dxptParagraph)
        return false;
    const QString text = AsString().trimmed();
    const QString word = u"Таблица"_s;
    if (!text.startsWith(word))
        return false;
    const QString rest = text.mid(word.size()).trimmed();
    bool number = false;
    rest.toInt(&number);
    if (rest.isEmpty() || !number)
        return false;
    // A positive answer changes the paragraph as well, so this is more than a query; a text that
    // is refused leaves the font alone.
    if (Count() > 0)
        m_nFontNo = Run(Count() - 1)->FontNo();
    return true;
}

void TDocxParagraph::SetBookmark(int ID, const QString &Name)
{
    m_nBookmarkID = ID;
    m_strBookmark = Name;
}

void TDocxParagraph::CopyAttributesFrom(const TDocxObject &Source)
{
    TDocxAlgnedObject::CopyAttributesFrom(Source);
    // A source of another class gives only what the base class takes over. The heading and holder
    // flags and the bookmark are not copied here, so taking over a format does not make a second
    // heading with the same bookmark id.
    if (const auto *paragraph = dynamic_cast<const TDocxParagraph *>(&Source)) {
        m_nSpaceBefore = paragraph->m_nSpaceBefore;
        m_nSpaceAfter = paragraph->m_nSpaceAfter;
        m_bKeepWithNext = paragraph->m_bKeepWithNext;
        m_bKeepTogether = paragraph->m_bKeepTogether;
    }
}

void TDocxParagraph::CollectParagraphs(std::vector<TDocxParagraph *> &List)
{
    // Tables and cells carry another type, so they pass the call on instead of listing themselves.
    if (m_Type == dxptParagraph)
        List.push_back(this);
    else
        TDocxAlgnedObject::CollectParagraphs(List);
}

bool TDocxParagraph::HasBookmark() const
{
    return m_Type == dxptParagraph && IsHeader() && !m_strBookmark.isEmpty() && m_nBookmarkID > 0 && TOC();
}

void TDocxParagraph::WriteBookmarkStart(TCustomDocxStream &Stream)
{
    // The number is filled in first and the name last, so a percent sign in the name is not taken
    // for a placeholder.
    Stream.WriteLeveledStringLN(
        u"<w:bookmarkStart w:id=\"%1\" w:name=\"%2\"/>"_s.arg(m_nBookmarkID).arg(m_strBookmark));
}

void TDocxParagraph::WriteBookmarkEnd(TCustomDocxStream &Stream)
{
    Stream.WriteLeveledStringLN(u"<w:bookmarkEnd w:id=\"%1\"/>"_s.arg(m_nBookmarkID));
}

// The elements go out as style, keepNext, keepLines, spacing, the order the WordprocessingML
// schema sets for paragraph properties. A new property has to be put in at its own place in that
// order.
void TDocxParagraph::WriteExtraProps(TCustomDocxStream &Stream)
{
    // One style only: the holder's when a paragraph is both.
    if (m_bIsTOCHolder)
        Stream.WriteLine("<w:pStyle w:val=\"1\"/>");
    else if (IsHeader())
        Stream.WriteLine("<w:pStyle w:val=\"Heading1\"/>");
    if (m_bKeepWithNext)
        Stream.WriteLine("<w:keepNext />");
    if (m_bKeepTogether || m_Type == dxptCell)
        Stream.WriteLine("<w:keepLines />");
    // Spacing is written even when both values are zero; without it the paragraph would fall back
    // on the spacing of its style. The values are twips, as stored.
    Stream.WriteIndent();
    Stream.WriteBytes("<w:spacing  w:before=\"");
    Stream.WriteNumber(m_nSpaceBefore);
    Stream.WriteBytes("\" w:after=\"");
    Stream.WriteNumber(m_nSpaceAfter);
    Stream.WriteBytes("\" />\r\n");
}

void TDocxParagraph::SaveToStream(TCustomDocxStream &Stream)
{
    // A second contents holder that says only "Оглавление" is left out.
    if (m_bHidden && AsString().trimmed().compare(u"Оглавление"_s, Qt::CaseInsensitive) == 0)
        return;
    Stream.OpenTag(tgPara);
    WriteProps(Stream);
    if (HasBookmark()) {
        WriteBookmarkStart(Stream);
        try {
            // If a run throws, the end mark is still written before the exception goes on, so the
            // start already in the stream has its partner.
            SaveChildren(Stream);
        } catch (...) {
            WriteBookmarkEnd(Stream);
            throw;
        }
        WriteBookmarkEnd(Stream);
    } else {
        SaveChildren(Stream);
    }
    Stream.CloseTag(tgPara);
    // Comes after the closing tag because the contents lines are paragraphs themselves and a w:p
    // cannot stand directly inside another.
    if (m_bIsTOCHolder)
        WriteTOC(Stream);
}

namespace {

// The text of a heading as its contents line shows it.
QString ContentsLineText(const QString &Heading)
{
    QString text = EscapeXml(Heading);
    // The replacements come before StripControlChars, so these characters no longer reach it and
    // words around a line feed stay apart: "A", line feed, "B" gives "A B".
    text.replace(QChar(0x0A), u' ');
    for (const QChar c : {QChar(0x0C), QChar(0x0D), QChar(0x13)})
        text.replace(c, u'_');
    return StripControlChars(text);
}

void WriteRun(TCustomDocxStream &Stream, const QStringList &Props, const QString &Content)
{
    Stream.OpenTag(tgArea);
    if (!Props.isEmpty()) {
        Stream.OpenTag(tgAreaProps);
        for (const QString &p : Props)
            Stream.WriteLeveledStringLN(p);
        Stream.CloseTag(tgAreaProps);
    }
    if (!Content.isEmpty())
        Stream.WriteLeveledStringLN(Content);
    Stream.CloseTag(tgArea);
}

} // namespace

// One outer field spans all lines: begin, instruction and separator stand in the first line's
// paragraph, the end mark in an extra paragraph after the last. Inside it every line has a PAGEREF
// field of its own, so each begin mark needs its end mark at the same level.
void TDocxParagraph::WriteTOC(TCustomDocxStream &Stream)
{
    const std::vector<TDocxParagraph *> *list = ParagraphList();
    if (!list)
        return;
    // Stays true until a heading passes the test below, so it tells where the outer field opens
    // and, after the loop, whether it was opened at all.
    bool first = true;
    for (TDocxParagraph *heading : *list) {
        if (!heading->IsHeader() || heading->BookmarkID() <= 0)
            continue;
        const QString name = heading->Bookmark();
        Stream.OpenTag(tgPara);
        Stream.OpenTag(tgParaProps);
        Stream.WriteLeveledStringLN(u"<w:pStyle w:val=\"TOC1\" />"_s);
        Stream.OpenTag(tgTabs);
        Stream.WriteLeveledStringLN(u"<w:tab w:val=\"right\" w:leader=\"dot\" w:pos=\"9345\" />"_s);
        Stream.CloseTag(tgTabs);
        Stream.OpenTag(tgAreaProps);
        for (const QString &p : {u"<w:i w:val=\"0\"/>"_s, u"<w:noProof/>"_s, u"<w:sz w:val=\"26\" />"_s,
                                 u"<w:szCs w:val=\"26\" />"_s})
            Stream.WriteLeveledStringLN(p);
        Stream.CloseTag(tgAreaProps);
        Stream.CloseTag(tgParaProps);
        if (first) {
            WriteRun(Stream, {}, u"<w:fldChar w:fldCharType=\"begin\" />"_s);
            WriteRun(Stream, {}, u"<w:instrText xml:space=\"preserve\">TOC \\o \"1-4\" \\h \\z \\u</w:instrText>"_s);
            WriteRun(Stream, {}, u"<w:fldChar w:fldCharType=\"separate\" />"_s);
            first = false;
        }
        const QStringList hidden{u"<w:noProof />"_s, u"<w:webHidden />"_s};
        Stream.OpenTag(tgHyperlink, u"w:anchor=\"%1\" w:history=\"1\""_s.arg(name));
        WriteRun(Stream, {u"<w:rStyle w:val=\"Hyperlink\"/>"_s, u"<w:noProof />"_s},
                 u"<w:t>%1</w:t>"_s.arg(ContentsLineText(heading->AsString())));
        WriteRun(Stream, hidden, u"<w:tab />"_s);
        WriteRun(Stream, hidden, u"<w:fldChar w:fldCharType=\"begin\" /> "_s);
        WriteRun(Stream, hidden, u"<w:instrText xml:space=\"preserve\">PAGEREF %1 \\h</w:instrText> "_s.arg(name));
        WriteRun(Stream, {u"<w:noProof />"_s}, QString());
        WriteRun(Stream, hidden, u"<w:fldChar w:fldCharType=\"separate\"/>"_s);
        // Text between the separate and end marks is the stored result of a field, so this dot
        // stands for the page number until the field is updated.
        WriteRun(Stream, hidden, u"<w:t>.</w:t>"_s);
        WriteRun(Stream, hidden, u"<w:fldChar w:fldCharType=\"end\"/>"_s);
        Stream.CloseTag(tgHyperlink);
        Stream.CloseTag(tgPara);
    }
    // Without a heading there is no field to close.
    if (!first) {
        Stream.OpenTag(tgPara);
        WriteRun(Stream, {}, u"<w:fldChar w:fldCharType=\"end\"/>"_s);
        Stream.CloseTag(tgPara);
    }
}

// The special styles are tested before the general path. "TOC1" and "1" are the values WriteTOC
// and WriteExtraProps put out. A contents line returns before any run is read, as WriteTOC builds
// the lines anew from the headings. Without a style the name is empty and neither test matches.
bool TDocxParagraph::ParseParagraphNode(const QDomNode &Node)
{
    const QDomElement style = FindFirstTag(Node, {tgPStyle}).toElement();
    const QString name = style.attribute(u"w:val"_s).toUpper();
    if (name.contains(u"TOC"_s)) {
        m_bIsTOCMember = true;
        return true;
    }
    if (name.trimmed() == u"1"_s) {
        m_bIsTOCHolder = true;
        SetHeader(false);
        const QDomNode props = FindChildTag(Node, {tgParaProps});
        return props.isNull() || ParseParaProps(props);
    }
    if (!FindNamedNode(Node, u"w:bookmarkStart"_s).isNull())
        SetHeader(true);
    return ParseNodeXML(Node);
}

bool TDocxParagraph::ParseParaProps(const QDomNode &Props)
{
    int value = 0;
    const QDomElement jc = FindChildNamed(Props, u"w:jc"_s).toElement();
    if (!jc.isNull()) {
        // The position in this list is cast to TRTFHorzAlignment, so the order has to follow that
        // enum; "both" is 2. An unknown word gives -1 and keeps the present alignment.
        static const QStringList alignments{u"left"_s, u"right"_s, u"both"_s, u"center"_s};
        const qsizetype at = alignments.indexOf(jc.attribute(u"w:val"_s).trimmed().toLower());
        if (at >= 0)
            m_eHorzAlignment = TRTFHorzAlignment(at);
    }
    if (!FindChildNamed(Props, u"w:keepLines"_s).isNull())
        m_bKeepTogether = true;
    if (!FindChildNamed(Props, u"w:keepNext"_s).isNull())
        m_bKeepWithNext = true;
    const QDomElement ind = FindChildNamed(Props, u"w:ind"_s).toElement();
    if (!ind.isNull()) {
        if (ReadIntAttr(ind.attribute(u"w:left"_s), value))
            m_nLeftIndent = value;
        if (ReadIntAttr(ind.attribute(u"w:right"_s), value))
            m_nRightIndent = value;
        if (ReadIntAttr(ind.attribute(u"w:firstLine"_s), value))
            m_nFirstLineIndent = value;
        // Read after firstLine, so it wins when both are given. A hanging indent is stored as a
        // negative first line: 360 becomes -360.
        if (ReadIntAttr(ind.attribute(u"w:hanging"_s), value))
            m_nFirstLineIndent = -value;
    }
    // Properties without w:spacing reset both values. The missing element then yields empty
    // attributes, which ReadIntAttr refuses, so the zeros stay.
    m_nSpaceBefore = 0;
    m_nSpaceAfter = 0;
    const QDomElement spacing = FindChildNamed(Props, u"w:spacing"_s).toElement();
    if (ReadIntAttr(spacing.attribute(u"w:before"_s), value))
        m_nSpaceBefore = value;
    if (ReadIntAttr(spacing.attribute(u"w:after"_s), value))
        m_nSpaceAfter = value;
    const QDomNode runProps = FindChildTag(Props, {tgAreaProps});
    return runProps.isNull() || ParseRunProps(runProps);
}

bool TDocxParagraph::ParseNodeXML(const QDomNode &Node)
{
    const QDomNode props = FindChildTag(Node, {tgParaProps});
    // The properties have to come before the runs, because the first NewText copies the attributes
    // of the paragraph.
    bool ok = props.isNull() || ParseParaProps(props);
    // The runs, whether the paragraph has properties or not: a paragraph of
    // another writer without them keeps its text.
    for (QDomNode run = FindChildTag(Node, {tgArea}); !run.isNull(); run = run.nextSibling()) {
        if (TagOfName(run.nodeName()) != tgArea)
            continue;
        TDocxText *text = NewText();
        if (ok && !text->ParseNodeXML(run))
            ok = false;
    }
    return ok;
}
