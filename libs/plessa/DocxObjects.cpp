/*
 * Holds the shared behaviour of document tree nodes, writes aligned blocks and text runs as
 * WordprocessingML, and reads run attributes back. A question about paper, margins, fonts, colours
 * or header data climbs from owner to owner until an override answers it, and a node with no owner
 * returns a fixed default. Saving runs the other way: SaveChildren goes down the child list in
 * order and puts two hooks around each child's SaveToStream. The font and colour tables turn names
 * and colours into small stable numbers, and the conversion functions keep lengths as whole twips.
 */
#include "plessa/DocxObjects.h"

#include "plessa/DocxParsers.h"
#include "plessa/DocxStreams.h"
#include "plessa/DocxUtils.h"

#include "core/MessageService.h"

#include <QDomElement>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

// An inch is 1440 twips and 2.54 cm, so centimetres are scaled by 144000 / 254: both 2.54 cm and 1
// inch give 1440. Any other unit is taken as twips already and is only rounded and clamped.
int ToTwipsIn(TRTFUnits Units, double Value)
{
    double twips = Value;
    if (Units == ruCentimeters)
        twips = Value * 144000 / 254;
    else if (Units == ruInches)
        twips = Value * 1440;
    // A length far outside any page is held at the integer range, never wrapped.
    if (!std::isfinite(twips))
        return 0;
    // The clamp works on the double, because casting a value outside the int range is undefined
    // behaviour. In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. NaN has to be gone
    // by now, since clamp would hand it on to the cast.
    return int(std::clamp(std::nearbyint(twips), -2147483648.0, 2147483647.0));
}

// The cast to double comes before the multiplication, so a large length cannot overflow int and
// the fraction survives: 720 twips give 1.27 cm or 0.5 inch.
double FromTwipsIn(TRTFUnits Units, int Twips)
{
    if (Units == ruCentimeters)
        return double(Twips) * 254 / 144000;
    if (Units == ruInches)
        return double(Twips) / 1440;
    return Twips;
}

// ---- installed fonts -------------------------------------------------------------------

namespace {

// Setter and reader share this one value through the reference. It is built on first use, so it
// also works for a call made during static initialisation.
std::optional<QStringList> &FontOverride()
{
    static std::optional<QStringList> families;
    return families;
}

} // namespace

QStringList InstalledFontFamilies()
{
    QStringList families;
    // An override that is set but empty still counts as set: the font database is then not asked,
    // and only the two fixed families are returned.
    if (FontOverride())
        families = *FontOverride();
    else if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        families = QFontDatabase::families();
    // The test ignores case, so a list that already holds "arial" does not get a second entry for
    // it.
    for (const QString &always : {u"Times New Roman"_s, u"Arial"_s})
        if (!families.contains(always, Qt::CaseInsensitive))
            families << always;
    return families;
}

// A font table built earlier is not affected, because its constructor took its list by value.
void SetInstalledFontFamilies(std::optional<QStringList> Families)
{
    FontOverride() = std::move(Families);
}

// ---- font and colour tables ------------------------------------------------------------

TDocxFontTable::TDocxFontTable(QStringList AllFonts) : m_pAllFonts(std::move(AllFonts))
{
    // std::unique drops only neighbours that are equal, so the sort must come first and use the
    // same case-blind comparison. "Arial" and "ARIAL" then stand side by side and one of them
    // goes.
    std::sort(m_pAllFonts.begin(), m_pAllFonts.end(),
              [](const QString &A, const QString &B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    m_pAllFonts.erase(std::unique(m_pAllFonts.begin(), m_pAllFonts.end(),
                                  [](const QString &A, const QString &B) {
                                      return A.compare(B, Qt::CaseInsensitive) == 0;
                                  }),
                      m_pAllFonts.end());
    // The two fonts every document may name stay fonts 0 and 1.
    m_pFonts << u"Times New Roman"_s << u"Arial"_s;
}

// "times new roman" becomes "Times New Roman". A hyphen is not a separator, so "MS-GOTHIC" becomes
// "Ms-gothic".
QString TDocxFontTable::NormalizedName(const QString &Name)
{
    static const QString separators = u"\t\n\r !,.;?"_s;
    QString result = Name.toLower();
    bool start = true;
    for (QChar &c : result) {
        if (start)
            c = c.toUpper();
        // The flag describes the character just handled and applies to the next one, so several
        // separators in a row still lead to a capital.
        start = separators.contains(c);
    }
    return result;
}

// The number of a font is its position in m_pFonts. Entries must therefore not be removed or
// reordered once numbers have been given out.
int TDocxFontTable::IndexOfFont(const QString &Name) const
{
    const QString name = NormalizedName(Name);
    for (qsizetype i = 0; i < m_pFonts.size(); ++i)
        if (m_pFonts[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// New fonts go to the end, so numbers given out earlier stay valid; the first one added to a fresh
// table gets 2. A repeated name returns its old number.
int TDocxFontTable::AddFont(const QString &Name)
{
    const int known = IndexOfFont(Name);
    if (known >= 0)
        return known;
    // An uninstalled font is replaced by font 0, "Times New Roman", and the caller gets no other
    // sign of it.
    if (!m_pAllFonts.contains(Name, Qt::CaseInsensitive))
        return 0;
    m_pFonts << NormalizedName(Name);
    return int(m_pFonts.size()) - 1;
}

QString TDocxFontTable::FontName(int Index) const
{
    return Index >= 0 && Index < m_pFonts.size() ? m_pFonts[Index] : u"???"_s;
}

// Colour 0 is never stored, which keeps number 0 free for automatic. In an empty table 255 gets 1,
// then 65280 gets 2, and 255 again returns 1.
int TDocxColorTable::AddColor(qint32 Color)
{
    if (Color == 0)
        return 0;
    const auto at = std::find(m_pColors.begin(), m_pColors.end(), Color);
    if (at != m_pColors.end())
        return int(at - m_pColors.begin()) + 1;
    m_pColors.push_back(Color);
    return int(m_pColors.size());
}

// The range is tested before the cast, as a number of 0 or less would turn into a huge index. A
// number outside the table reads as automatic.
qint32 TDocxColorTable::Color(int Number) const
{
    return Number >= 1 && Number <= int(m_pColors.size()) ? m_pColors[std::size_t(Number - 1)] : 0;
}

// ---- TDocxObject -----------------------------------------------------------------------

TDocxObject::TDocxObject(TDocxObjectType Type) : m_Type(Type) {}

TDocxObject::~TDocxObject()
{
    // The children a caller still holds live on without an owner.
    ReleaseChildren();
}

// The type is tested at the top because the root of a detached subtree can be any node. A node
// without an owner tests itself.
const TDocxObject *TDocxObject::ExportRoot() const
{
    const TDocxObject *root = this;
    while (root->m_pOwner)
        root = root->m_pOwner;
    return root->m_Type == dxptExport ? root : nullptr;
}

// This and the similar questions below are asked anew on every call and nothing is cached, so a
// node that is moved answers with the values of its new owner at once.
int TDocxObject::PaperH() const
{
    return m_pOwner ? m_pOwner->PaperH() : kPaperHeight;
}

int TDocxObject::PaperW() const
{
    return m_pOwner ? m_pOwner->PaperW() : kPaperWidth;
}

TRTFUnits TDocxObject::Units() const
{
    return m_pOwner ? m_pOwner->Units() : ruCentimeters;
}

TPermissionType TDocxObject::Permission() const
{
    return m_pOwner ? m_pOwner->Permission() : ptNone;
}

void TDocxObject::SetPermission(TPermissionType) {}

int TDocxObject::PictureCount() const
{
    return m_pOwner ? m_pOwner->PictureCount() : 0;
}

int TDocxObject::IndexOfPicture(const TDocxPicture *Picture) const
{
    return m_pOwner ? m_pOwner->IndexOfPicture(Picture) : -1;
}

bool TDocxObject::NotNumberedTables() const
{
    return m_pOwner && m_pOwner->NotNumberedTables();
}

IDocxProgress *TDocxObject::Progress() const
{
    return m_pOwner ? m_pOwner->Progress() : nullptr;
}

int TDocxObject::LeftMarginInTwips() const
{
    return m_pOwner ? m_pOwner->LeftMarginInTwips() : kDefaultLeftMargin;
}

int TDocxObject::RightMarginInTwips() const
{
    return m_pOwner ? m_pOwner->RightMarginInTwips() : kDefaultRightMargin;
}

int TDocxObject::TopMarginInTwips() const
{
    return m_pOwner ? m_pOwner->TopMarginInTwips() : kDefaultTopMargin;
}

int TDocxObject::BottomMarginInTwips() const
{
    return m_pOwner ? m_pOwner->BottomMarginInTwips() : kDefaultBottomMargin;
}

int TDocxObject::GutterInTwips() const
{
    return m_pOwner ? m_pOwner->GutterInTwips() : 0;
}

// Without an owner the answer is null and not an empty list, so a caller has to test it before
// walking it.
const std::vector<TDocxParagraph *> *TDocxObject::ParagraphList() const
{
    return m_pOwner ? m_pOwner->ParagraphList() : nullptr;
}

TDocxParagraph *TDocxObject::TOC() const
{
    return m_pOwner ? m_pOwner->TOC() : nullptr;
}

bool TDocxObject::UseHeaderPart() const
{
    return m_pOwner && m_pOwner->UseHeaderPart();
}

QString TDocxObject::HeaderText() const
{
    return m_pOwner ? m_pOwner->HeaderText() : QString();
}

int TDocxObject::HeaderPosition() const
{
    return m_pOwner ? m_pOwner->HeaderPosition() : 0;
}

int TDocxObject::FooterPosition() const
{
    return m_pOwner ? m_pOwner->FooterPosition() : 0;
}

int TDocxObject::HeaderID() const
{
    return m_pOwner ? m_pOwner->HeaderID() : 0;
}

int TDocxObject::FooterID() const
{
    return m_pOwner ? m_pOwner->FooterID() : 0;
}

QString TDocxObject::WorkFolder() const
{
    return m_pOwner ? m_pOwner->WorkFolder() : QString();
}

QString TDocxObject::FontNameAt(int Index) const
{
    return m_pOwner ? m_pOwner->FontNameAt(Index) : u"???"_s;
}

// A detached node has no table to put the name in. It gets 0, the same number that stands for a
// font that is not installed.
int TDocxObject::AddFont(const QString &Name)
{
    return m_pOwner ? m_pOwner->AddFont(Name) : 0;
}

qint32 TDocxObject::ColorAt(int Number) const
{
    return m_pOwner ? m_pOwner->ColorAt(Number) : 0;
}

int TDocxObject::AddColor(qint32 Color)
{
    return m_pOwner ? m_pOwner->AddColor(Color) : 0;
}

TRTFOrientation TDocxObject::Orientation() const
{
    return m_pOwner ? m_pOwner->Orientation() : roPortrait;
}

// On a node without an owner the request is dropped silently.
void TDocxObject::ChangeOrientation(TRTFOrientation Value)
{
    if (m_pOwner)
        m_pOwner->ChangeOrientation(Value);
}

TXMLEncode TDocxObject::Encoding() const
{
    return m_pOwner ? m_pOwner->Encoding() : enWindows1251;
}

// SaveChildren calls this on every child, so a class that can be a child and is written must
// override it. Otherwise the exception ends the save of the whole tree.
void TDocxObject::SaveToStream(TCustomDocxStream &)
{
    RaiseNotImplemented("SaveToStream");
}

void TDocxObject::SaveChildren(TCustomDocxStream &Stream)
{
    // The count and the child are read afresh in each round, so a hook that changes the list
    // leaves no dangling iterator behind.
    for (int i = 0; i < Count(); ++i) {
        TDocxObject *child = m_pList[std::size_t(i)];
        BeforeChild(Stream, i, child);
        child->SaveToStream(Stream);
        AfterChild(Stream, i, child);
    }
}

void TDocxObject::WriteEmptyParagraph(TCustomDocxStream &Stream)
{
    Stream.WriteLine("<w:p />");
}

// The walk goes depth first in child order, so paragraphs arrive in document order. They are
// appended, and what the list already holds stays.
void TDocxObject::CollectParagraphs(std::vector<TDocxParagraph *> &List)
{
    for (TDocxObject *child : m_pList)
        child->CollectParagraphs(List);
}

void TDocxObject::CopyAttributesFrom(const TDocxObject &Source)
{
    CopyTextAttributesFrom(Source);
}

bool TDocxObject::ParseRunProps(const QDomNode &Props)
{
    for (QDomElement e = Props.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // The prefix is cut and the rest lowered, so "w:rFonts" arrives as "rfonts". The literals
        // compared below must therefore be in lower case.
        const QString name = StripPrefix(e.nodeName()).toLower();
        if (name == u"b"_s)
            m_bBold = true;
        else if (name == u"i"_s)
            m_bItalic = true;
        else if (name == u"u"_s)
            m_bUnderline = true;
        else if (name == u"rfonts"_s)
            SetFontName(e.attribute(u"w:ascii"_s));
        else if (name == u"sz"_s) {
            // The file counts in half points: 24 gives 12, and integer division turns 23 into 11.
            // The value is read into a local, so an unreadable attribute leaves the size as it
            // was.
            int halfPoints = 0;
            if (ReadIntAttr(e.attribute(u"w:val"_s), halfPoints))
                m_nFontSize = halfPoints / 2;
        } else if (name == u"color"_s)
            SetTextColor(HexToColor(e.attribute(u"w:val"_s)));
    }
    return true;
}

// ClassName is virtual, so the message names the class of the object at hand, provided that class
// overrides it.
void TDocxObject::RaiseNotImplemented(const char *Method) const
{
    throw ERTFException(u"Метод \"%1\" не реализован в классе %2"_s.arg(QLatin1StringView(Method),
                                                                          QLatin1StringView(ClassName())));
}

// ---- TDocxAlgnedObject -----------------------------------------------------------------

int TDocxAlgnedObject::GetPageWidth() const
{
    // The first operand is widened to 64 bits, so the whole chain is computed there and extreme
    // margins cannot overflow on the way. With the defaults and no indents it is 11906 - 1701 -
    // 851 = 9354.
    return ClampedTwips(qint64(PaperW()) - LeftMarginInTwips() - RightMarginInTwips() - GutterInTwips() -
                        m_nLeftIndent - m_nRightIndent);
}

int TDocxAlgnedObject::GetPageHeight() const
{
    // The defaults give 16838 - 1134 - 1134 = 14570. Indents are horizontal and play no part here.
    return ClampedTwips(qint64(PaperH()) - TopMarginInTwips() - BottomMarginInTwips());
}

void TDocxAlgnedObject::WriteProps(TCustomDocxStream &Stream)
{
    // The alignment value is the index into this table, so the entries must stay in the order of
    // the enumeration.
    static constexpr std::string_view alignments[] = {"<w:jc w:val=\"left\" />", "<w:jc w:val=\"right\" />",
                                                      "<w:jc w:val=\"both\" />", "<w:jc w:val=\"center\" />"};
    // The schema fixes the order of elements in "w:pPr": the indents come before the alignment,
    // and what WriteExtraProps adds has to belong before both.
    Stream.OpenTag(tgParaProps);
    WriteExtraProps(Stream);
    if (m_nLeftIndent != 0 || m_nRightIndent != 0 || m_nFirstLineIndent > 0) {
        Stream.WriteIndent();
        Stream.WriteBytes("<w:ind");
        // Name brings the equals sign and the opening quote with it, and the lambda adds the
        // closing one: 567 for the left indent gives w:left="567".
        const auto attribute = [&Stream](std::string_view Name, qint64 Value) {
            Stream.WriteBytes(Name);
            Stream.WriteNumber(Value);
            Stream.WriteBytes("\"");
        };
        if (m_nLeftIndent != 0)
            attribute(" w:left=\"", m_nLeftIndent);
        if (m_nRightIndent != 0)
            attribute(" w:right=\"", m_nRightIndent);
        if (m_nFirstLineIndent > 0)
            attribute(" w:firstLine=\"", m_nFirstLineIndent);
        else if (m_nFirstLineIndent < 0)
            attribute(" w:hanging=\"", -qint64(m_nFirstLineIndent));
        Stream.WriteBytes(" />\r\n");
    }
    Stream.WriteLine(alignments[std::size_t(m_eHorzAlignment)]);
    Stream.CloseTag(tgParaProps);
}

void TDocxAlgnedObject::CopyAttributesFrom(const TDocxObject &Source)
{
    TDocxObject::CopyAttributesFrom(Source);
    // A source without alignment, such as a text run, makes the cast null. Only the text
    // attributes are taken over then.
    if (const auto *aligned = dynamic_cast<const TDocxAlgnedObject *>(&Source))
        CopyAlignmentFrom(*aligned);
}

// ---- TDocxText -------------------------------------------------------------------------

void TDocxText::SetText(const QString &Value)
{
    m_Text = Value;
    if (m_Text.contains(u"&nbsp;"_s))
        m_Text.replace(u"&nbsp;"_s, QString(QChar(0x13)), Qt::CaseInsensitive);
}

namespace {

// A text that ReplaceSymbols would leave as it is: no control character and
// none of the two non-characters XML forbids. Such a text is written
// escaped, in one text element.
bool IsPlainRunText(QStringView Text)
{
    for (const QChar c : Text) {
        const char16_t u = c.unicode();
        // The bound also catches tab and line feed, so a text with either takes the longer way
        // through ReplaceSymbols.
        if (u < 0x20 || u == 0xFFFE || u == 0xFFFF)
            return false;
    }
    return true;
}

} // namespace

void TDocxText::SaveToStream(TCustomDocxStream &Stream)
{
    // An empty run leaves no trace in the file, so its attributes are not written either.
    if (m_Text.isEmpty())
        return;
    // Word drops blanks at the ends of a text element without this attribute. With siblings in the
    // paragraph, "Hello " followed by "world" would lose the space between them.
    const bool preserve = m_pOwner && m_pOwner->Count() > 1;
    Stream.OpenTag(tgArea);
    WriteProps(Stream);
    // Most of the work is skipped here: the text is escaped straight into the stream, with no
    // converted copy and no search for elements.
    if (IsPlainRunText(m_Text)) {
        Stream.WriteIndent();
        Stream.WriteBytes(preserve ? std::string_view("<w:t xml:space=\"preserve\">") : std::string_view("<w:t>"));
        Stream.WriteEscaped(m_Text);
        Stream.WriteBytes("</w:t>\r\n");
        Stream.CloseTag(tgArea);
        return;
    }
    // Escaping must come first. Angle brackets of the text itself are then already entities, and
    // the pattern below finds only elements that ReplaceSymbols put in.
    const QString converted = ReplaceSymbols(EscapeXml(m_Text), GetFontName());
    const QString space = preserve ? u"xml:space=\"preserve\""_s : QString();
    // The break and symbol elements stand between the text elements.
    static const QRegularExpression element(u"<w:[^>]*/>"_s);
    // Marks the end of what has been written. For a converted text a<w:br/>b the match spans 1 to
    // 8: "a" is written, then the break, and "b" is left for after the loop.
    qsizetype at = 0;
    for (auto it = element.globalMatch(converted); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() > at)
            Stream.WriteTaggedText(space, converted.mid(at, m.capturedStart() - at));
        Stream.WriteLeveledStringLN(m.captured());
        at = m.capturedEnd();
    }
    // A text that ends in an element leaves nothing over, and no empty text element is written.
    if (at < converted.size())
        Stream.WriteTaggedText(space, converted.mid(at));
    Stream.CloseTag(tgArea);
}

namespace {

// The text of the first text element below the node; none when there is no
// text element.
std::optional<QString> FirstText(const QDomNode &Node)
{
    // A text element that is present but empty gives an empty string, not nullopt, and
    // ParseNodeXML then does not look for a break.
    const QDomNode text = FindFirstTag(Node, {tgText});
    if (text.isNull())
        return std::nullopt;
    return text.toElement().text();
}

} // namespace

// Text wins over a break. It is stored directly, without the replacement SetText makes, and a run
// with neither leaves the text unchanged.
bool TDocxText::ParseNodeXML(const QDomNode &Node)
{
    const QDomNode props = FindChildTag(Node, {tgAreaProps});
    if (!props.isNull() && !ParseRunProps(props))
        return false;
    // A run that holds only a break keeps it, with or without properties.
    if (const std::optional<QString> text = FirstText(Node))
        m_Text = *text;
    else if (!FindNamedNode(Node, u"w:br"_s).isNull())
        AddLineBreak();
    return true;
}

void TDocxText::WriteProps(TCustomDocxStream &Stream)
{
    // The order of the calls follows the schema of "w:rPr", where the underline comes after the
    // sizes. ParseRunProps does not depend on that order.
    Stream.OpenTag(tgAreaProps);
    const QString face = GetFontName();
    if (face.contains(u'\n')) {
        // A name over several lines is laid out as a leveled string.
        Stream.WriteLeveledStringLN(u"<w:rFonts w:ascii=\"%1\" w:hAnsi=\"%1\" w:cs=\"%1\" />"_s.arg(EscapeXml(face)));
    } else {
        Stream.WriteIndent();
        Stream.WriteBytes("<w:rFonts w:ascii=\"");
        Stream.WriteEscaped(face);
        Stream.WriteBytes("\" w:hAnsi=\"");
        Stream.WriteEscaped(face);
        Stream.WriteBytes("\" w:cs=\"");
        Stream.WriteEscaped(face);
        Stream.WriteBytes("\" />\r\n");
    }
    if (m_bBold)
        Stream.PutBold();
    if (m_bItalic)
        Stream.PutItalic();
    Stream.PutTextColor(GetTextColor());
    // "w:szCs" is the size for complex scripts and gets the same value. Both count half points, so
    // 12 points are written as 24, doubled in 64 bits to avoid overflow.
    for (const std::string_view element : {std::string_view("<w:sz w:val=\""), std::string_view("<w:szCs w:val=\"")}) {
        Stream.WriteIndent();
        Stream.WriteBytes(element);
        Stream.WriteNumber(2 * qint64(m_nFontSize));
        Stream.WriteBytes("\" />\r\n");
    }
    if (m_bUnderline)
        Stream.PutUnderline();
    Stream.CloseTag(tgAreaProps);
}
