#include "plessa/DocxParsers.h"

#include <QHash>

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
