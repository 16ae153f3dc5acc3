#include "core/ExportSheets.h"

#include "core/TextHelpers.h"

#include <QSet>

#include <algorithm>

namespace {

// Characters a sheet name may not hold, or that read badly in one; each becomes "_".
bool IsSheetNameBreak(QChar c)
{
    switch (c.unicode()) {
    case u' ': case u'!': case u'#': case u'$': case u'&': case u'*': case u',': case u'.':
    case u'/': case u':': case u';': case u'?': case u'\\': case u'|': case u'[': case u']':
    case 0x00A0: case 0x00B9:
        return true;
    default:
        return false;
    }
}

} // namespace

QString TCustomSheet::NormalizedCaption(const QString &S)
{
    QString name;
    name.reserve(S.size());
    for (const QChar c : S) {
        const QChar out = IsSheetNameBreak(c) ? QChar(u'_') : c;
        // No underscore first and none doubled.
        if (out == u'_' && (name.isEmpty() || name.back() == u'_'))
            continue;
        name.append(out);
    }
    // A name may neither begin nor end with an apostrophe.
    qsizetype first = 0;
    while (first < name.size() && (name[first] == u'\'' || name[first] == u'_'))
        ++first;
    name.remove(0, first);
    if (name.endsWith(u'_'))
        name.chop(1);
    while (!name.isEmpty() && !name.back().isLetterOrNumber())
        name.chop(1);
    if (name.size() > kMaxSheetNameLength) {
        name.truncate(kMaxSheetNameLength);
        if (name.back().isHighSurrogate())
            name.chop(1);
        while (name.endsWith(u'\''))
            name.chop(1);
    }
    return name;
}

QString ValidSheetName(const QString &AName, const QStringList &Taken, int Position)
{
    QString name = TCustomSheet::NormalizedCaption(AName);
    if (name.isEmpty())
        name = QStringLiteral("Лист%1").arg(Position);
    QSet<QString> taken;
    for (const QString &t : Taken)
        taken.insert(t.toCaseFolded());
    if (!taken.contains(name.toCaseFolded()))
        return name;
    for (int n = 2;; ++n) {
        const QString suffix = QStringLiteral("_%1").arg(n);
        QString base = name.left(kMaxSheetNameLength - suffix.size());
        if (!base.isEmpty() && base.back().isHighSurrogate())
            base.chop(1);
        while (base.endsWith(u'_'))
            base.chop(1);
        const QString candidate = base + suffix;
        if (!taken.contains(candidate.toCaseFolded()))
            return candidate;
    }
}

QString TCustomSheet::LocalizeFormatString(const QString &Format) const
{
    QStringList sections = Format.split(u';');
    for (QString &section : sections)
        section = TrimBlanks(section);
    return sections.join(u';');
}

QString TSheetExporter::NameSheet(TCustomSheet *Sheet, const QString &Name)
{
    if (!Sheet)
        return QString();
    if (std::find(FNamedSheets.begin(), FNamedSheets.end(), Sheet) == FNamedSheets.end())
        FNamedSheets.push_back(Sheet);
    QStringList taken;
    int position = 0;
    for (std::size_t i = 0; i < FNamedSheets.size(); ++i) {
        if (FNamedSheets[i] == Sheet)
            position = int(i) + 1;
        else
            taken << FNamedSheets[i]->Caption();
    }
    const QString name = ValidSheetName(Name, taken, position);
    Sheet->SetCaption(name);
    return name;
}

QStringList TSheetExporter::SheetNames() const
{
    QStringList names;
    for (TCustomSheet *s : FNamedSheets)
        names << s->Caption();
    return names;
}
