/*
 * Builds the XML parts of a DOCX package as UTF-8 text in memory and describes them to the
 * package. The writing methods append to one buffer, m_data, and the block tags move one
 * indentation level, m_nLevel, so opening and closing calls have to pair up. The buffer is either
 * handed to a sink block by block or stored as a file at the end. Header, footer and styles fill
 * themselves through MakePara, and for the package's lists a part yields its content type entry
 * and its relationship.
 */
#include "plessa/DocxStreams.h"

#include "plessa/DocxUtils.h"

#include "core/FileReplacements.h"

#include <QDir>
#include <QFileInfo>

#include <charconv>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

const QString kOpenXmlBase = u"http://schemas.openxmlformats.org"_s;
const QString kWordMain = u"application/vnd.openxmlformats-officedocument.wordprocessingml."_s;

// The maker's notice after the page-header text.
const QString kMakerNotice = u"© Zorv"_s;

// Inline tags get no indentation and don't change the level; WriteTag ends the line only after
// their closing tag. The default branch relies on the order of the enumeration: tgHeaderReference
// and whatever follows it count as inline, so the place of a new tag there decides its layout.
bool IsInlineTag(TXMLTag Tag)
{
    switch (Tag) {
    case tgDeafault:
    case tgOverride:
    case tgTitle:
    case tgText:
    case tgAreaProps:
    case tgParaProps:
        return true;
    default:
        return Tag >= tgHeaderReference;
    }
}

} // namespace

// Attributes for a root element. A prefix used in the body must be declared here, such as v:, o:
// and r: in the markup of pictures, or the XML is not namespace-valid.
QString DocumentNamespaces()
{
    return u"xmlns:ve=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
           "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
           "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
           "xmlns:v=\"urn:schemas-microsoft-com:vml\" "
           "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
           "xmlns:w10=\"urn:schemas-microsoft-com:office:word\" "
           "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
           "xmlns:wne=\"http://schemas.microsoft.com/office/word/2006/wordml\""_s;
}

QString StylesNamespaces()
{
    return u"xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
           "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""_s;
}

QString ContentTypesNamespace()
{
    // A default namespace without a prefix, because the Default and Override entries are written
    // without one.
    return u"xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\""_s;
}

QString RelationshipsNamespace()
{
    return u"xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\""_s;
}

QString ColorToHex(qint32 Color)
{
    // Red is the lowest byte of the number and comes first in the text: 0x0000FF gives "FF0000",
    // 0xFF0000 gives "0000FF".
    const quint32 c = quint32(Color);
    return QString::asprintf("%.2X%.2X%.2X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The reverse of ColorToHex: red and blue change places while green stays where it is, so "0000FF"
// gives 0xFF0000. Only the first six characters count, and a text that is no hexadecimal number,
// such as "auto", gives 0, the same as black.
qint32 HexToColor(const QString &Text)
{
    bool ok = false;
    const uint rgb = Text.left(6).toUInt(&ok, 16);
    if (!ok)
        return 0;
    return qint32(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

// ---- TCustomDocxStream -----------------------------------------------------------------

TCustomDocxStream::TCustomDocxStream(TStreamType Type, const QString &FileName, const QString &DirName)
    : m_strFileName(FileName), m_strDirName(DirName), m_StreamType(Type), m_bCreateSub(!DirName.isEmpty())
{
    // An XML declaration may stand only at the very start, so it enters the buffer before a caller
    // can write anything.
    WriteProlog();
}

void TCustomDocxStream::WriteProlog()
{
    WriteText(u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"_s);
    NewLine();
}

QString TCustomDocxStream::PartName() const
{
    // The name inside the package, always with "/" whatever the platform: folder "word" and file
    // "document.xml" give "word/document.xml".
    return m_bCreateSub ? m_strDirName + u'/' + m_strFileName : m_strFileName;
}

QString TCustomDocxStream::GetRelationsSchema() const
{
    return u"officeDocument"_s;
}

QString TCustomDocxStream::DefaultContent() const
{
    return u"<Default Extension=\"xml\" ContentType=\"application/xml\"/>"_s;
}

QString TCustomDocxStream::OverrideContent() const
{
    // The template holds %1 where the part name belongs. A part with an empty template gets no
    // entry of its own and relies on the default for its extension.
    const QString tmpl = GetContentTypeTemplate().trimmed();
    return tmpl.isEmpty() ? QString() : tmpl.arg(PartName());
}

// Does nothing by default; the header, footer and styles parts override it with their content.
void TCustomDocxStream::MakePara(const QString &) {}

void TCustomDocxStream::WriteText(const QString &Text)
{
    WriteUtf8(Text);
}

namespace {

// Appends the text in UTF-8, with the five XML special characters as
// entities when Escape is set. Characters of the basic plane are encoded
// here; from the first surrogate on, Qt's encoder takes the rest, so that a
// pair, or a lone surrogate, comes out exactly as QString::toUtf8 gives it.
void AppendUtf8(std::string &Out, QStringView Text, bool Escape)
{
    const char16_t *const begin = Text.utf16();
    const char16_t *const end = begin + Text.size();
    for (const char16_t *p = begin; p != end; ++p) {
        const char16_t c = *p;
        if (c < 0x80) {
            // Each continue below goes on with the next character of the loop, so the character
            // itself is not added after its entity.
            if (Escape) {
                switch (c) {
                case u'\'':
                    Out.append("&apos;", 6);
                    continue;
                case u'"':
                    Out.append("&quot;", 6);
                    continue;
                case u'&':
                    Out.append("&amp;", 5);
                    continue;
                case u'<':
                    Out.append("&lt;", 4);
                    continue;
                case u'>':
                    Out.append("&gt;", 4);
                    continue;
                default:
                    break;
                }
            }
            Out.push_back(char(c));
        } else if (c < 0x800) {
            // Two bytes: U+0416 becomes D0 96, its upper five bits in the first byte and its lower
            // six in the second.
            const char bytes[] = {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
            Out.append(bytes, 2);
        } else if (!QChar::isSurrogate(c)) {
            // Three bytes, carrying four, six and six bits: U+20AC becomes E2 82 AC.
            const char bytes[] = {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
            Out.append(bytes, 3);
        } else {
            // The whole remainder goes over in one piece, so a surrogate pair is never split, and
            // the loop ends here.
            const QStringView rest(p, end);
            const QByteArray bytes = Escape ? EscapeXml(rest.toString()).toUtf8() : rest.toUtf8();
            Out.append(bytes.constData(), std::size_t(bytes.size()));
            return;
        }
    }
}

// Space and the characters from tab to carriage return count as blank; an empty text is blank too.
bool IsBlank(std::string_view Text)
{
    return std::all_of(Text.begin(), Text.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

} // namespace

void TCustomDocxStream::Flush()
{
    // Without a sink the text stays in the buffer, from where StoreToFile takes it.
    if (!m_sink || m_data.empty())
        return;
    m_sink(m_data);
    // The block's memory serves the next block.
    m_data.clear();
}

void TCustomDocxStream::WriteUtf8(QStringView Text)
{
    AppendUtf8(m_data, Text, false);
}

void TCustomDocxStream::WriteEscaped(QStringView Text)
{
    AppendUtf8(m_data, Text, true);
}

void TCustomDocxStream::WriteNumber(qint64 Value)
{
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room and the error needs no check.
    char digits[24];
    const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), Value);
    m_data.append(digits, std::size_t(end - digits));
}

// Indents by two spaces a level, and lines after the first by one more: at level 2 the first line
// gets 4 spaces and the next ones 5. Breaks given as LF or CRLF both come out as the stream's own.
// No break is added at the end, and nothing is escaped.
void TCustomDocxStream::WriteLeveledString(const QString &Text)
{
    // Each line is encoded by itself, as it always was.
    QStringView rest(Text);
    for (bool first = true;; first = false) {
        const qsizetype lf = rest.indexOf(u'\n');
        QStringView line = lf < 0 ? rest : rest.first(lf);
        if (!first)
            NewLine();
        if (line.endsWith(u'\r'))
            line.chop(1);
        m_data.append(std::size_t(2) * m_nLevel + (first ? 0 : 1), ' ');
        WriteUtf8(line);
        if (lf < 0)
            break;
        rest = rest.sliced(lf + 1);
    }
}

void TCustomDocxStream::WriteLeveledBytes(std::string_view Text)
{
    // The same layout as WriteLeveledString for text already in UTF-8. Searching for a single byte
    // is enough, since the bytes of a longer UTF-8 character are all 0x80 or above and can't be
    // taken for a line feed.
    for (bool first = true;; first = false) {
        const std::size_t lf = Text.find('\n');
        std::string_view line = Text.substr(0, lf);
        if (!first)
            NewLine();
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        m_data.append(std::size_t(2) * m_nLevel + (first ? 0 : 1), ' ');
        m_data.append(line);
        if (lf == std::string_view::npos)
            break;
        Text.remove_prefix(lf + 1);
    }
}

void TCustomDocxStream::WriteLeveledStringLN(const QString &Text)
{
    WriteLeveledString(Text);
    NewLine();
}

// The text goes in as it is and must not hold "--", which XML forbids inside a comment.
void TCustomDocxStream::WriteComment(const QString &Text, bool LineBreakFirst)
{
    if (LineBreakFirst)
        NewLine();
    WriteLeveledStringLN(u"<!-- %1  -->"_s.arg(Text));
}

// The text is not escaped here, so the caller passes it with its entities in place. Both values
// are filled in by one arg call, so a "%1" inside them stays as it is.
void TCustomDocxStream::WriteTaggedText(const QString &Attributes, const QString &Text)
{
    const QString attributes = Attributes.trimmed();
    WriteLeveledStringLN(attributes.isEmpty() ? u"<w:t>%1</w:t>"_s.arg(Text)
                                              : u"<w:t %1>%2</w:t>"_s.arg(attributes, Text));
}

void TCustomDocxStream::OpenTag(TXMLTag Tag, const QString &Attributes)
{
    if (Attributes.trimmed().isEmpty()) {
        WriteTag(Tag, std::string_view(), true);
        return;
    }
    const QByteArray bytes = Attributes.toUtf8();
    WriteTag(Tag, std::string_view(bytes.constData(), std::size_t(bytes.size())), true);
}

void TCustomDocxStream::WriteTag(TXMLTag Tag, std::string_view Attributes, bool Opening)
{
    // A block tag stands on a line of its own and moves the level. A closing one lowers the level
    // before it is written, so it lines up with its opening tag: opened at level 1 it gets 2
    // spaces and its content 4, and the closing tag gets 2 again. The level never drops below 0.
    const bool block = !IsInlineTag(Tag);
    if (block && !Opening && m_nLevel > 0)
        --m_nLevel;
    // A closing tag ignores its attributes, and blank ones leave no stray space before the ">".
    const bool attributes = Opening && !IsBlank(Attributes);
    if (block && attributes && Attributes.find('\n') != std::string_view::npos) {
        // Rare: the tag runs over several lines.
        std::string text("<");
        text += XMLTagBytes(Tag);
        text += ' ';
        text += Attributes;
        text += '>';
        // The tag is put together first because the line splitting has to see the name and the
        // attributes as one text. The level rises only afterwards, so the tag keeps the
        // indentation of its parent's content.
        WriteLeveledBytes(text);
        ++m_nLevel;
        NewLine();
        return;
    }
    if (block)
        WriteIndent();
    m_data.append(Opening ? "<" : "</");
    m_data.append(XMLTagBytes(Tag));
    if (attributes) {
        m_data.push_back(' ');
        m_data.append(Attributes);
    }
    m_data.push_back('>');
    if (block) {
        if (Opening)
            ++m_nLevel;
        // An opening inline tag gets no line break, because its text follows directly; a break
        // there would become part of the element's content.
        NewLine();
    } else if (!Opening) {
        NewLine();
    }
}

void TCustomDocxStream::PutBold()
{
    WriteLine("<w:b />");
}

void TCustomDocxStream::PutItalic()
{
    WriteLine("<w:i/>");
}

void TCustomDocxStream::PutUnderline()
{
    // Without a value the underline would read as none.
    WriteLine("<w:u w:val=\"single\" />");
}

// Sizes are in half points, so 20 means 10 pt. The face is escaped because it stands inside
// attributes; w:cs and w:szCs repeat face and size for complex scripts, which do not use the plain
// ones.
void TCustomDocxStream::PutFont(const QString &Face, int HalfPoints)
{
    const QString face = EscapeXml(Face);
    WriteLeveledStringLN(u"<w:rFonts w:ascii=\"%1\" w:hAnsi=\"%1\" w:cs=\"%1\" />"_s.arg(face));
    WriteLeveledStringLN(u"<w:sz w:val=\"%1\" />"_s.arg(HalfPoints));
    WriteLeveledStringLN(u"<w:szCs w:val=\"%1\" />"_s.arg(HalfPoints));
}

void TCustomDocxStream::PutAlign(const QString &Value)
{
    WriteLeveledStringLN(u"<w:jc w:val=\"%1\" /> "_s.arg(Value));
}

// The position is in twips, twentieths of a point.
void TCustomDocxStream::PutTab(const QString &Kind, int Position)
{
    WriteLeveledStringLN(u"<w:tab w:val=\"%1\" w:pos=\"%2\" />"_s.arg(Kind).arg(Position));
}

// Space is the xml:space value: with "preserve" blanks at the ends of the text survive, as the
// footer needs for "- ". The text is written unescaped.
void TCustomDocxStream::PutText(const QString &Text, const QString &Space)
{
    if (Space.trimmed().isEmpty())
        WriteLeveledStringLN(u"<w:t>%1</w:t>"_s.arg(Text));
    else
        WriteLeveledStringLN(u" <w:t xml:space=\"%1\">%2</w:t>"_s.arg(Space, Text));
}

// A field is made of "begin", the instruction, "separate", the result shown so far and "end", in
// that order; MakeArea of the footer shows the whole sequence.
void TCustomDocxStream::PutField(const QString &Kind)
{
    WriteLeveledStringLN(u"<w:fldChar w:fldCharType=\"%1\" />"_s.arg(Kind));
}

void TCustomDocxStream::PutInstr(const QString &Instruction)
{
    // Raises the whole instruction to upper case, switches and arguments included: "Page" becomes
    // "PAGE".
    WriteLeveledStringLN(u"<w:instrText xml:space=\"preserve\">%1</w:instrText>"_s.arg(Instruction.toUpper()));
}

namespace {

// ColorToHex into a buffer.
std::string_view HexOfColor(qint32 Color, char (&Buffer)[6])
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const quint32 c = quint32(Color);
    const quint32 parts[] = {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF};
    // Splits a byte into its two hexadecimal digits: 0x3C gives '3' and 'C'.
    for (std::size_t i = 0; i < 3; ++i) {
        Buffer[2 * i] = digits[parts[i] >> 4];
        Buffer[2 * i + 1] = digits[parts[i] & 0xF];
    }
    return std::string_view(Buffer, 6);
}

} // namespace

void TCustomDocxStream::PutTextColor(qint32 Color)
{
    // Colour 0 writes no element, so the text keeps the colour it inherits.
    if (Color == 0)
        return;
    char hex[6];
    WriteIndent();
    WriteBytes("<w:color w:val=\"");
    WriteBytes(HexOfColor(Color, hex));
    WriteBytes("\" />\r\n");
}

void TCustomDocxStream::PutCellColor(qint32 Color)
{
    // Colour 0 means no shading here, so a black fill cannot be asked for with it.
    if (Color == 0)
        return;
    char hex[6];
    WriteIndent();
    WriteBytes("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"");
    WriteBytes(HexOfColor(Color, hex));
    WriteBytes("\" />\r\n");
}

// Index counts from 0 and the id from 1 with at least two digits: index 0 gives "rId01". A part in
// a folder gets a target relative to the source, such as "word/document.xml", and one without a
// folder a target from the package root, with a leading "/".
QString TCustomDocxStream::ExtractRelations(int Index) const
{
    const QString type = kOpenXmlBase + u"/%1/2006/relationships/%2"_s.arg(GetRelationsSchema(), GetRelationType());
    const QString target = m_bCreateSub ? PartName() : u'/' + m_strFileName;
    return u"<Relationship Id=\"rId%1\" Type=\"%2\" Target=\"%3\"/>"_s.arg(Index + 1, 2, 10, QChar(u'0'))
        .arg(type, target);
}

// Writes what the buffer holds at this moment under the part's name, below the given folder. The
// part's own folder is made first if it is missing, and an exception tells when that fails.
void TCustomDocxStream::StoreToFile(const QString &Folder) const
{
    QDir dir(Folder);
    if (m_bCreateSub) {
        if (!QFileInfo(dir.filePath(m_strDirName)).isDir() && !dir.mkpath(m_strDirName))
            throw ERTFException(u"Ошибка при создании подкаталога \"%1\""_s.arg(m_strDirName));
        dir.setPath(dir.filePath(m_strDirName));
    }
    const QString name = dir.filePath(m_strFileName);
    ReplaceFileWith(name, QByteArrayView(m_data.data(), qsizetype(m_data.size())));
}

// ---- the parts -------------------------------------------------------------------------

QString TWordStream::GetContentTypeTemplate() const
{
    // The %1 stays in the returned text; OverrideContent puts the part name there.
    return u"<Override PartName=\"/%1\" ContentType=\""_s + kWordMain + u"document.main+xml\"/>"_s;
}

QString TRelsStream::DefaultContent() const
{
    // Relationship parts are typed by their extension alone, so one entry serves all of them.
    return u"<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"_s;
}

QString THeaderStream::GetContentTypeTemplate() const
{
    return u"<Override PartName=\"/%1\" ContentType=\""_s + kWordMain + u"header+xml\"/>"_s;
}

QString TFooterStream::GetContentTypeTemplate() const
{
    return u"<Override PartName=\"/%1\" ContentType=\""_s + kWordMain + u"footer+xml\"/>"_s;
}

QString TStylesStream::GetContentTypeTemplate() const
{
    return u"<Override PartName=\"/%1\" ContentType=\""_s + kWordMain + u"styles+xml\" />"_s;
}

namespace {

const QString kRevisionAttributes = u"w:rsidR=\"00EE2139\" w:rsidRDefault=\"00EE2139\""_s;

// The same properties are needed twice, for the paragraph mark and for the text, since the text
// does not take over the mark's properties. Size 16 is 8 pt.
void WriteHeaderRunProps(TCustomDocxStream &S)
{
    for (const QString &line : {u"<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/>"_s, u"<w:b/>"_s, u"<w:bCs/>"_s,
                                u"<w:i/>"_s, u"<w:iCs/>"_s, u"<w:color w:val=\"666699\"/>"_s,
                                u"<w:sz w:val=\"16\"/>"_s, u"<w:szCs w:val=\"16\"/>"_s})
        S.WriteLeveledStringLN(line);
}

} // namespace

void THeaderStream::MakePara(const QString &Text)
{
    // Control characters go first, as most of them are not allowed in XML even as entities. A text
    // that is blank after that leaves a formatted paragraph with neither text nor notice.
    const QString text = StripControlChars(Text).trimmed();
    OpenTag(tgPara, kRevisionAttributes);
    OpenTag(tgParaProps);
    WriteLeveledStringLN(u"<w:autoSpaceDE w:val=\"0\"/>"_s);
    WriteLeveledStringLN(u"<w:autoSpaceDN w:val=\"0\"/>"_s);
    WriteLeveledStringLN(u"<w:jc w:val=\"right\"/>"_s);
    OpenTag(tgAreaProps);
    WriteHeaderRunProps(*this);
    if (!text.isEmpty())
        WriteLeveledStringLN(u"<w:lang w:val=\"en-US\"/>"_s);
    CloseTag(tgAreaProps);
    CloseTag(tgParaProps);
    if (!text.isEmpty()) {
        OpenTag(tgArea);
        OpenTag(tgAreaProps);
        WriteHeaderRunProps(*this);
        CloseTag(tgAreaProps);
        OpenTag(tgText);
        // Only the given text is escaped; joining comes after that, so the entities are not
        // escaped a second time.
        WriteLeveledString(EscapeXml(text) + u"    "_s + kMakerNotice);
        CloseTag(tgText);
        CloseTag(tgArea);
    }
    CloseTag(tgPara);
}

void TFooterStream::MakePara(const QString &)
{
    OpenTag(tgPara, kRevisionAttributes);
    MakeTabs();
    MakeArea();
    CloseTag(tgPara);
}

// The tab stops lie at the middle and the right edge of a line of 9355 twips, 4677 being half of
// it. They have to be inside the paragraph properties, before the alignment.
void TFooterStream::MakeTabs()
{
    OpenTag(tgParaProps);
    OpenTag(tgTabs);
    PutTab(u"center"_s, 4677);
    PutTab(u"right"_s, 9355);
    CloseTag(tgTabs);
    PutAlign(u"center"_s);
    CloseTag(tgParaProps);
}

// Shows the page number as "- 1 -". The "1" is only the result stored in the file, which the word
// processor replaces with the real number when it updates the field.
void TFooterStream::MakeArea()
{
    OpenTag(tgArea);
    OpenTag(tgAreaProps);
    PutFont(u"Arial"_s, 20);
    CloseTag(tgAreaProps);
    PutText(u"- "_s, u"preserve"_s);
    PutField(u"begin"_s);
    PutInstr(u"Page"_s);
    PutField(u"separate"_s);
    PutText(u"1"_s);
    PutField(u"end"_s);
    PutText(u" -"_s, u"preserve"_s);
    CloseTag(tgArea);
}

// Document defaults come first, then the latent styles, then the styles, an order the schema
// prescribes. Paragraphs refer to a style by its styleId, so an id changed here has to change
// where it is used, while Word knows its built-in styles by names such as "heading 1" and "toc 1".
void TStylesStream::MakePara(const QString &)
{
    const QString tnr = u"Times New Roman"_s;
    OpenTag(tgDocDefaults);
    OpenTag(tgDefaultProps);
    OpenTag(tgAreaProps);
    WriteLeveledStringLN(u"<w:rFonts w:ascii=\"%1\" w:eastAsia=\"%1\" w:hAnsi=\"%1\" w:cs=\"%1\" />"_s.arg(tnr));
    // In half points: 22 is 11 pt, the size of text that sets none of its own.
    WriteLeveledStringLN(u"<w:sz w:val=\"22\" />"_s);
    WriteLeveledStringLN(u"<w:szCs w:val=\"22\" />"_s);
    WriteLeveledStringLN(u"<w:lang w:val=\"ru-RU\" w:eastAsia=\"ru-RU\" w:bidi=\"ar-SA\" />"_s);
    CloseTag(tgAreaProps);
    CloseTag(tgDefaultProps);
    CloseTag(tgDocDefaults);
    NewLine();

    OpenTag(tgLatent);
    WriteLeveledStringLN(u"<w:lsdException w:name=\"Normal\" w:locked=\"1\" w:semiHidden=\"0\" w:uiPriority=\"0\" "
                         "w:unhideWhenUsed=\"0\" w:qFormat=\"1\"  />"_s);
    CloseTag(tgLatent);
    NewLine();

    // The default style: paragraphs that name no style get it, and the other paragraph styles
    // below build on it.
    OpenTag(tgStyle, u"w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\""_s);
    WriteLeveledStringLN(u"<w:name w:val=\"Normal\" />"_s);
    WriteLeveledStringLN(u"<w:qFormat />"_s);
    CloseTag(tgStyle);
    NewLine();

    OpenTag(tgStyle, u"w:type=\"paragraph\" w:styleId=\"TOC1\""_s);
    WriteLeveledStringLN(u"<w:name w:val=\"toc 1\" />"_s);
    WriteLeveledStringLN(u"<w:basedOn w:val=\"Normal\" />"_s);
    WriteLeveledStringLN(u"<w:next w:val=\"Normal\" />"_s);
    WriteLeveledStringLN(u"<w:autoRedefine />"_s);
    WriteLeveledStringLN(u"<w:uiPriority w:val=\"99\" />"_s);
    WriteLeveledStringLN(u"<w:semiHidden /> "_s);
    WriteLeveledStringLN(u"<w:locked /> "_s);
    OpenTag(tgParaProps);
    WriteLeveledStringLN(u"<w:ind w:left=\"10\" />"_s);
    CloseTag(tgParaProps);
    OpenTag(tgAreaProps);
    WriteLeveledStringLN(u"<w:rFonts w:ascii=\"%1\" w:hAnsi=\"%1\" w:cs=\"%1\" />"_s.arg(tnr));
    WriteLeveledStringLN(u"<w:i/> "_s);
    WriteLeveledStringLN(u"<w:sz w:val=\"22\" />"_s);
    WriteLeveledStringLN(u"<w:szCs w:val=\"22\" />"_s);
    CloseTag(tgAreaProps);
    CloseTag(tgStyle);

    OpenTag(tgStyle, u"w:type=\"paragraph\" w:styleId=\"Heading1\""_s);
    WriteLeveledStringLN(u"<w:name w:val=\"heading 1\" />"_s);
    WriteLeveledStringLN(u"<w:basedOn w:val=\"Normal\" />"_s);
    WriteLeveledStringLN(u"<w:next w:val=\"Normal\" />"_s);
    WriteLeveledStringLN(u"<w:uiPriority w:val=\"99\" />"_s);
    WriteLeveledStringLN(u"<w:qFormat /> "_s);
    WriteLeveledStringLN(u"<w:locked /> "_s);
    OpenTag(tgParaProps);
    // Keeps a heading on the same page as the paragraph after it.
    WriteLeveledStringLN(u"<w:keepNext />"_s);
    // In twips: 12 pt before the heading and 3 pt after it.
    WriteLeveledStringLN(u"<w:spacing w:before=\"240\" w:after=\"60\" />"_s);
    PutAlign(u"center"_s);
    WriteLeveledStringLN(u"<w:outlineLvl w:val=\"3\" />"_s);
    CloseTag(tgParaProps);
    OpenTag(tgAreaProps);
    WriteLeveledStringLN(u"<w:rFonts w:ascii=\"%1\" w:hAnsi=\"%1\" w:cs=\"%1\" />"_s.arg(tnr));
    PutBold();
    WriteLeveledStringLN(u"<w:sz w:val=\"28\" />"_s);
    WriteLeveledStringLN(u"<w:szCs w:val=\"28\" />"_s);
    CloseTag(tgAreaProps);
    CloseTag(tgStyle);

    // The paragraph after which the table of contents stands.
    OpenTag(tgStyle, u"w:type=\"paragraph\" w:styleId=\"1\""_s);
    WriteLeveledStringLN(u"<w:name w:val=\"toc holder\" />"_s);
    WriteLeveledStringLN(u"<w:basedOn w:val=\"Normal\" />"_s);
    WriteLeveledStringLN(u"<w:uiPriority w:val=\"99\" />"_s);
    CloseTag(tgStyle);

    // The entries of the table of contents are links to the headings.
    OpenTag(tgStyle, u"w:type=\"character\" w:styleId=\"Hyperlink\""_s);
    WriteLeveledStringLN(u"<w:name w:val=\"Hyperlink\" />"_s);
    WriteLeveledStringLN(u"<w:uiPriority w:val=\"99\" />"_s);
    OpenTag(tgAreaProps);
    WriteLeveledStringLN(u"<w:color w:val=\"0000FF\" />"_s);
    WriteLine("<w:u w:val=\"single\" />");
    CloseTag(tgAreaProps);
    CloseTag(tgStyle);
}
