#pragma once
// Helpers of the reader of existing documents: element names without their
// prefixes and the tags they stand for, searches through the XML tree of a
// part, and attribute values read with a verdict.

#include "plessa/DocxTypes.h"

#include <QDomDocument>
#include <QDomNode>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using TXMLTags = std::vector<TXMLTag>;

// The name after its first ":", trimmed (the whole name, trimmed, without one).
QString StripPrefix(const QString &Name);
// The tag whose name without prefix equals the given one without prefix,
// letter case ignored; tgNone for any other name.
TXMLTag TagOfName(const QString &Name);

// The node itself when its tag is one of the tags, else the first such node
// below it, depth first in document order; a null node when there is none.
QDomNode FindFirstTag(const QDomNode &Node, const TXMLTags &Tags);
// The same by the node's trimmed name, letter case ignored.
QDomNode FindNamedNode(const QDomNode &Node, const QString &Name);
// The first direct child whose tag is one of the tags, or whose trimmed
// name is the name; a null node when there is none.
QDomNode FindChildTag(const QDomNode &Node, const TXMLTags &Tags);
// Whether the node's one child is a text.
bool HoldsOnlyText(const QDomNode &Node);
QDomNode FindChildNamed(const QDomNode &Node, const QString &Name);

// The texts of every "w:t" element at or below the node, in document order,
// joined.
QString GetNodeText(const QDomNode &Node);

// An attribute's value: false (with 0 or an empty text) when it is empty,
// and for a number, when it is no whole number.
bool ReadIntAttr(const QString &Value, int &Number);
bool ReadStrAttr(const QString &Value, QString &Text);

// ---- reading an existing package --------------------------------------------------------

// The comment every document.xml this library writes carries in its last
// section: appending is done only to such files.
QString DocxOwnMarker();

// An existing DOCX unpacked into a temporary folder of its own (removed
// with the reader) and its main document loaded. Every name that comes from
// the file is untrusted: entries that would land outside the folder,
// archives larger than any export, relationship targets outside the
// package or external, and XML with a document type declaration are
// refused.
class TDocxDocumentParser
{
public:
    // False, with the reason in ErrorText, when the file cannot be read as
    // a package of this library.
    bool AnalyseDocXFile(const QString &FileName);
    QString ErrorText() const { return m_strError; }

    QDomDocument &Document() { return m_Document; }
    // The encoding the main document declares ("UTF-8", "windows-1251").
    QString Encoding() const { return m_strEncoding; }
    // The file of a relationship of the main document inside the unpack
    // folder; empty for an unknown, external or escaping one, or a file
    // that is not there.
    QString RelationshipFile(const QString &Id) const;
    QString WorkDir() const { return m_pDir ? m_pDir->path() : QString(); }
    // The main part's name inside the package ("document.xml", "word/document.xml").
    QString MainPart() const { return m_strMainPart; }

private:
    bool Refuse(const QString &Text);

    std::unique_ptr<QTemporaryDir> m_pDir;
    QDomDocument m_Document;
    QString m_strEncoding;
    QString m_strMainPart;
    QString m_strError;
};

// A part name the relationship target names, from the folder of its source
// part ("" for the package root): "/" leads from the root, ".." steps up.
// Empty when the target leaves the package or is no plain path.
QString ResolvePartName(const QString &SourceFolder, const QString &Target);

// The deepest nesting of elements a part read back may have. What this
// library writes nests a few dozen levels; a DOM much deeper than this
// exhausts the stack when it is freed.
constexpr int kMaxXmlDepth = 256;

// Loads XML without document type declarations (and so without entities
// of its own) and nested no deeper than kMaxXmlDepth; with a comment given,
// only XML holding that comment. All of it is checked in one streaming pass
// before any DOM is built; false with the reason when the XML is refused.
bool LoadXmlSafely(const QByteArray &Data, QDomDocument &Document, QString *Encoding, QString *Error,
                   const QString &RequiredComment = {});

class TCustomDocxStream;

// A table of an existing document kept as XML: false, changing nothing,
// when it nests deeper than kMaxXmlDepth; else every table properties
// element gets left and right cell margins of 108 twips.
bool PrepareKeptTable(const QDomNode &Table);
// Writes the kept table back element by element, each under its own name.
void WriteKeptTable(TCustomDocxStream &Stream, const QDomNode &Table);
