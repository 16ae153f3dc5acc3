/*
 * Searches DOM trees, opens an existing DocX package and carries its tables over into a new
 * stream. AnalyseDocXFile unpacks the file into a temporary folder, follows the package
 * relationships to the main part and loads it through LoadXmlSafely, which scans the raw XML
 * before a DOM is built. The folder and the part name stay in the parser, and RelationshipFile
 * depends on them. PrepareKeptTable checks the depth of a table and sets its cell margins;
 * WriteKeptTable writes a table out. Walks over whole trees use loops or an explicit stack, so
 * nesting does not use up the call stack.
 */
#include "plessa/DocxParsers.h"

#include "plessa/DocxStreams.h"
#include "plessa/DocxUtils.h"
#include "plessa/DocxZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

// "w:tbl" gives "tbl". Without a colon indexOf answers -1, so mid starts at 0 and keeps the whole
// name.
QString StripPrefix(const QString &Name)
{
    return Name.mid(Name.indexOf(u':') + 1).trimmed();
}

TXMLTag TagOfName(const QString &Name)
{
    // Built once, on the first call. The tags have to be numbered from 0 without gaps, with tgNone
    // after the last. If two names differ only in prefix or case, the later tag replaces the
    // earlier.
    static const QHash<QString, TXMLTag> tags = [] {
        QHash<QString, TXMLTag> h;
        for (int t = 0; t < tgNone; ++t)
            h.insert(StripPrefix(XMLTagName(TXMLTag(t))).toLower(), TXMLTag(t));
        return h;
    }();
    return tags.value(StripPrefix(Name).toLower(), tgNone);
}

namespace {

bool HasTag(const QDomNode &Node, const TXMLTags &Tags)
{
    return std::find(Tags.begin(), Tags.end(), TagOfName(Node.nodeName().trimmed())) != Tags.end();
}

// Compares the prefix too, which HasTag drops, so this is the test to use where the same local
// name occurs under several prefixes.
bool HasName(const QDomNode &Node, const QString &Name)
{
    return Node.nodeName().trimmed().compare(Name.trimmed(), Qt::CaseInsensitive) == 0;
}

// Visits the node and everything below it, depth first in document order,
// without recursion (a file read back may nest as deep as it likes), until
// the visitor answers true; answers the node it stopped at.
QDomNode Walk(const QDomNode &Node, const std::function<bool(const QDomNode &)> &Visit)
{
    if (Node.isNull())
        return {};
    QDomNode n = Node;
    while (!n.isNull()) {
        if (Visit(n))
            return n;
        if (!n.firstChild().isNull()) {
            n = n.firstChild();
            continue;
        }
        // Climbs to the nearest node with a next sibling, but not above the start, so siblings of
        // the start are left out. If a holds b and d, and b holds c, the order is a, b, c, d: from
        // c it climbs to b and steps on to d.
        while (n != Node && n.nextSibling().isNull())
            n = n.parentNode();
        if (n == Node)
            return {};
        n = n.nextSibling();
    }
    return {};
}

// The start node is tested first, so a search can return the very node it was given.
QDomNode FindFirst(const QDomNode &Node, const std::function<bool(const QDomNode &)> &Matches)
{
    return Walk(Node, Matches);
}

// Looks at direct children only, so the properties of something nested deeper are not taken for
// those of this node.
QDomNode FindChild(const QDomNode &Node, const std::function<bool(const QDomNode &)> &Matches)
{
    for (QDomNode n = Node.firstChild(); !n.isNull(); n = n.nextSibling())
        if (Matches(n))
            return n;
    return {};
}

} // namespace

QDomNode FindFirstTag(const QDomNode &Node, const TXMLTags &Tags)
{
    return FindFirst(Node, [&Tags](const QDomNode &N) { return HasTag(N, Tags); });
}

QDomNode FindNamedNode(const QDomNode &Node, const QString &Name)
{
    return FindFirst(Node, [&Name](const QDomNode &N) { return HasName(N, Name); });
}

QDomNode FindChildTag(const QDomNode &Node, const TXMLTags &Tags)
{
    return FindChild(Node, [&Tags](const QDomNode &N) { return HasTag(N, Tags); });
}

QDomNode FindChildNamed(const QDomNode &Node, const QString &Name)
{
    return FindChild(Node, [&Name](const QDomNode &N) { return HasName(N, Name); });
}

QString GetNodeText(const QDomNode &Node)
{
    QString text;
    Walk(Node, [&text](const QDomNode &N) {
        if (TagOfName(N.nodeName().trimmed()) == tgText)
            text += N.toElement().text();
        // False keeps the walk going, so text is gathered from the whole subtree.
        return false;
    });
    return text;
}

// " 12 " gives 12 and true. An empty string, "12.5" or a number beyond the range of int gives 0
// and false, so callers that want to keep an old value must test the answer before using Number.
bool ReadIntAttr(const QString &Value, int &Number)
{
    bool ok = false;
    Number = Value.trimmed().toInt(&ok);
    if (!ok)
        Number = 0;
    return ok;
}

bool ReadStrAttr(const QString &Value, QString &Text)
{
    Text = Value;
    return !Value.isEmpty();
}

// ---- reading an existing package --------------------------------------------------------

namespace {

// The relationships of a part: Id, target part (resolved) and whether the
// target is outside the package.
struct TRelationship {
    QString Id;
    QString Type;
    QString Part;
    bool Valid = false;
};

// A file that cannot be opened, is larger than 16 MiB (16 << 20) or does not load gives an empty
// list, just as one without relationships does.
std::vector<TRelationship> ReadRelationships(const QString &File, const QString &SourceFolder)
{
    std::vector<TRelationship> list;
    QFile in(File);
    if (!in.open(QIODevice::ReadOnly) || in.size() > (16 << 20))
        return list;
    QDomDocument xml;
    if (!LoadXmlSafely(in.readAll(), xml, nullptr, nullptr))
        return list;
    for (QDomElement e = xml.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (StripPrefix(e.tagName()) != u"Relationship"_s)
            continue;
        TRelationship r;
        r.Id = e.attribute(u"Id"_s);
        r.Type = e.attribute(u"Type"_s);
        const bool external = e.attribute(u"TargetMode"_s).compare(u"External"_s, Qt::CaseInsensitive) == 0;
        // External and unresolvable targets stay in the list with Valid false. A search by Id or
        // Type then meets the entry and can refuse it, instead of finding nothing or going on to
        // another one.
        r.Part = external ? QString() : ResolvePartName(SourceFolder, e.attribute(u"Target"_s));
        r.Valid = !r.Part.isEmpty();
        list.push_back(r);
    }
    return list;
}

// "word/document.xml" gives "word"; a part in the root of the package gives an empty string.
QString FolderOf(const QString &Part)
{
    const qsizetype slash = Part.lastIndexOf(u'/');
    return slash < 0 ? QString() : Part.left(slash);
}

} // namespace

// LoadXmlSafely compares this text with the comments of the main part, so after a change here
// documents carrying the old text are refused.
QString DocxOwnMarker()
{
    return u"Задание параметров страницы документа"_s;
}

QString ResolvePartName(const QString &SourceFolder, const QString &Target)
{
    QString target = Target.trimmed();
    // Done before the checks, so they and the split see one separator and a name with two leading
    // backslashes is caught as "//".
    target.replace(u'\\', u'/');
    // A URI with a scheme, a drive or a network name leads out of the package.
    if (target.isEmpty() || target.contains(u':') || target.startsWith(u"//"_s))
        return {};
    // A leading slash counts from the root of the package, any other target from the folder of the
    // part that names it.
    QStringList steps = target.startsWith(u'/') || SourceFolder.isEmpty() ? QStringList()
                                                                          : SourceFolder.split(u'/', Qt::SkipEmptyParts);
    for (const QString &step : target.split(u'/', Qt::SkipEmptyParts)) {
        if (step == u"."_s)
            continue;
        // From "word", "../media/a.png" gives "media/a.png". "../../a.png" would climb above the
        // root and gives an empty string, which ReadRelationships takes as not valid.
        if (step == u".."_s) {
            if (steps.isEmpty())
                return {};
            steps.removeLast();
            continue;
        }
        steps << step;
    }
    return steps.join(u'/');
}

// Goes over the data twice: a streaming scan that holds no tree makes all the checks, and only
// then is the DOM built. Error and Encoding may be null, and an empty RequiredComment asks for no
// comment.
bool LoadXmlSafely(const QByteArray &Data, QDomDocument &Document, QString *Encoding, QString *Error,
                   const QString &RequiredComment)
{
    const auto refuse = [Error](const QString &Why) {
        if (Error)
            *Error = Why;
        return false;
    };
    {
        QXmlStreamReader scan(Data);
        int depth = 0;
        bool commented = RequiredComment.isEmpty();
        while (!scan.atEnd()) {
            const QXmlStreamReader::TokenType token = scan.readNext();
            // A document type can declare entities that expand far beyond the size of the file, so
            // reading ends here, before any of them is used.
            if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
                return refuse(u"XML с объявлением типа документа не читается"_s);
            // The root counts as 1, and a depth of exactly kMaxXmlDepth is still accepted.
            if (token == QXmlStreamReader::StartElement && ++depth > kMaxXmlDepth)
                return refuse(u"Слишком глубокая вложенность элементов XML"_s);
            if (token == QXmlStreamReader::EndElement)
                --depth;
            // One match anywhere in the document is enough. Only the comment found is trimmed, so
            // RequiredComment has to come without outer blanks.
            if (token == QXmlStreamReader::Comment && !commented)
                commented = scan.text().trimmed() == RequiredComment;
            if (token == QXmlStreamReader::StartDocument && Encoding)
                *Encoding = scan.documentEncoding().toString().trimmed();
        }
        if (scan.hasError())
            return refuse(scan.errorString());
        if (!commented)
            return refuse(u"В XML нет отметки \"%1\""_s.arg(RequiredComment));
    }
    // The first reader is used up by the scan, so the DOM needs a new one. Namespace processing is
    // off: names stay as written, prefix included, as lookups such as "w:jc" expect.
    QXmlStreamReader reader(Data);
    QString why;
    if (!Document.setContent(&reader, false, &why))
        return refuse(why);
    return true;
}

bool TDocxDocumentParser::Refuse(const QString &Text)
{
    m_strError = Text;
    return false;
}

// A temporary folder that cannot be made throws; a file that is not accepted gives false. The
// refusals here share one message, whatever the cause.
bool TDocxDocumentParser::AnalyseDocXFile(const QString &FileName)
{
    const QString shown = QDir::toNativeSeparators(FileName);
    const QString notOurs = u"Файл \"%1\" не является документом DocX, записанным этой программой. Дозапись невозможна"_s.arg(shown);
    // Kept as a member because RelationshipFile reads the unpacked parts later; QTemporaryDir
    // removes the folder when it is destroyed.
    m_pDir = std::make_unique<QTemporaryDir>();
    if (!m_pDir->isValid())
        throw ERTFException(u"Ошибка при создании временного каталога \"%1\""_s.arg(m_pDir->path()));
    int count = 0;
    try {
        count = UnzipFile(m_pDir->path(), FileName);
    } catch (const ERTFException &) {
        return Refuse(notOurs);
    }
    if (count <= 0)
        return Refuse(notOurs);
    // The main document is the one the package names, wherever it stands.
    const QDir root(m_pDir->path());
    for (const TRelationship &r : ReadRelationships(root.filePath(u"_rels/.rels"_s), QString())) {
        // Only the end of the type is compared, as the transitional and strict forms of the format
        // differ in what stands before it. The first such entry decides.
        if (r.Type.endsWith(u"/officeDocument"_s)) {
            if (!r.Valid)
                return Refuse(notOurs);
            m_strMainPart = r.Part;
            break;
        }
    }
    if (m_strMainPart.isEmpty())
        return Refuse(notOurs);
    const QString main = root.filePath(m_strMainPart);
    const QFileInfo info(main);
    if (!info.isFile() || info.isSymLink() || info.size() > (256 << 20))
        return Refuse(notOurs);
    QFile in(main);
    if (!in.open(QIODevice::ReadOnly))
        return Refuse(notOurs);
    // Only a document of ours comes back whole: another writer's styles,
    // numbering and drawings would be lost. Its marker and its nesting are
    // checked before any DOM is built.
    QString why;
    if (!LoadXmlSafely(in.readAll(), m_Document, &m_strEncoding, &why, DocxOwnMarker()))
        return Refuse(notOurs);
    return true;
}

// Reads the relationships of the main part afresh on each call. An unknown Id, an external target
// or a missing file all give an empty string.
QString TDocxDocumentParser::RelationshipFile(const QString &Id) const
{
    if (!m_pDir || m_strMainPart.isEmpty())
        return {};
    const QString folder = FolderOf(m_strMainPart);
    // For "word/document.xml" the folder is "word" and mid(5) leaves "document.xml", which gives
    // "word/_rels/document.xml.rels". In the root it is "_rels/" and the name.
    const QString rels = (folder.isEmpty() ? QString() : folder + u'/') + u"_rels/"_s +
                         m_strMainPart.mid(folder.isEmpty() ? 0 : folder.size() + 1) + u".rels"_s;
    const QDir root(m_pDir->path());
    for (const TRelationship &r : ReadRelationships(root.filePath(rels), folder)) {
        if (r.Id != Id)
            continue;
        if (!r.Valid)
            return {};
        const QFileInfo file(root.filePath(r.Part));
        return file.isFile() && !file.isSymLink() ? file.filePath() : QString();
    }
    return {};
}

// ---- kept tables -----------------------------------------------------------------------

namespace {


// QDomElement is a handle to a shared node, so the change reaches the document although the
// parameter is passed by value. The unit "dxa" is a twentieth of a point, which makes 108 equal to
// 5.4 pt.
void SetMargin(QDomElement Side)
{
    Side.setAttribute(u"w:w"_s, u"108"_s);
    Side.setAttribute(u"w:type"_s, u"dxa"_s);
}

QDomElement ChildOrNew(QDomElement Parent, const QString &Name)
{
    QDomElement child = FindChildNamed(Parent, Name).toElement();
    if (child.isNull())
        child = Parent.appendChild(Parent.ownerDocument().createElement(Name)).toElement();
    return child;
}

} // namespace

// Works in two passes: the first checks the depth and collects the w:tblPr elements, nested tables
// included; the second changes them. A table that is too deep is therefore refused before anything
// in it is altered, and no node is added during the walk.
bool PrepareKeptTable(const QDomNode &Table)
{
    std::vector<std::pair<QDomNode, int>> stack{{Table, 1}};
    std::vector<QDomElement> properties;
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        if (depth > kMaxXmlDepth)
            return false;
        if (node.isElement() && node.nodeName().trimmed().compare(u"w:tblPr"_s, Qt::CaseInsensitive) == 0)
            properties.push_back(node.toElement());
        // Pushed from last to first, so the stack gives them back in document order.
        for (QDomNode c = node.lastChild(); !c.isNull(); c = c.previousSibling())
            stack.emplace_back(c, depth + 1);
    }
    for (const QDomElement &element : properties) {
        QDomElement margins = ChildOrNew(element, u"w:tblCellMar"_s);
        SetMargin(ChildOrNew(margins, u"w:left"_s));
        SetMargin(ChildOrNew(margins, u"w:right"_s));
    }
    return true;
}

void WriteKeptTable(TCustomDocxStream &Stream, const QDomNode &Table)
{
    // Without recursion: an element to open, or the name of one to close.
    struct Step {
        QDomElement Element;
        QString Close;
    };
    std::vector<Step> steps{{Table.toElement(), {}}};
    while (!steps.empty()) {
        // Copied out first, because pop_back destroys the entry.
        const Step step = steps.back();
        steps.pop_back();
        if (!step.Close.isEmpty()) {
            Stream.Indent(-1);
            Stream.WriteLeveledStringLN(u"</"_s + step.Close + u" >"_s);
            continue;
        }
        const QDomElement &element = step.Element;
        if (element.isNull())
            continue;
        const QString name = element.tagName();
        QString open = u"<"_s + name + u' ';
        const QDomNamedNodeMap attributes = element.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr attribute = attributes.item(i).toAttr();
            // The two-argument form of arg fills both places at once, so a "%1" inside an
            // attribute value stays as it is.
            open += u"%1=\"%2\" "_s.arg(attribute.name(), EscapeXml(attribute.value()));
        }
        // An element of text keeps its own name ("w:t", "w:instrText", ...).
        if (HoldsOnlyText(element)) {
            // Written on one line, since a line break or indent between the tags would become part
            // of the text.
            Stream.WriteLeveledStringLN(open + u'>' + EscapeXml(element.text()) + u"</"_s + name + u'>');
            continue;
        }
        if (element.firstChildElement().isNull()) {
            Stream.WriteLeveledStringLN(open + u" />"_s);
            continue;
        }
        Stream.WriteLeveledStringLN(open + u" >"_s);
        Stream.Indent(1);
        // The closing step goes under the children on the stack, so it comes up after all of them,
        // and its Indent(-1) undoes the Indent(1) above.
        steps.push_back({{}, name});
        for (QDomElement c = element.lastChildElement(); !c.isNull(); c = c.previousSiblingElement())
            steps.push_back({c, {}});
    }
}

// An element without children answers false, so WriteKeptTable writes it as a self-closing tag.
bool HoldsOnlyText(const QDomNode &Node)
{
    const QDomNodeList children = Node.childNodes();
    return children.count() == 1 && children.at(0).isText();
}
