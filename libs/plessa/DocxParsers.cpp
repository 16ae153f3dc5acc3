#include "plessa/DocxParsers.h"

#include <QHash>

#include <algorithm>
#include <functional>

QString StripPrefix(const QString &Name)
{
    return Name.mid(Name.indexOf(u':') + 1).trimmed();
}

TXMLTag TagOfName(const QString &Name)
{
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
        while (n != Node && n.nextSibling().isNull())
            n = n.parentNode();
        if (n == Node)
            return {};
        n = n.nextSibling();
    }
    return {};
}

QDomNode FindFirst(const QDomNode &Node, const std::function<bool(const QDomNode &)> &Matches)
{
    return Walk(Node, Matches);
}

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
        return false;
    });
    return text;
}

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
