#include "core/ExportSheets.h"

#include "core/TextHelpers.h"

#include <QSet>

#include <algorithm>

QString ValidSheetName(const QString &AName, const QStringList &Taken)
{
    QString name = AName;
    for (QChar &c : name)
        if (QStringView(u"[]:*?/\\").contains(c))
            c = u' ';
    name = name.trimmed().left(31).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Лист");
    QSet<QString> taken;
    for (const QString &t : Taken)
        taken.insert(t.toCaseFolded());
    if (!taken.contains(name.toCaseFolded()))
        return name;
    for (int n = 2;; ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        const QString candidate = name.left(31 - int(suffix.size())).trimmed() + suffix;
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
    QStringList taken;
    for (TCustomSheet *s : FNamedSheets)
        if (s != Sheet)
            taken << s->Caption();
    const QString name = ValidSheetName(Name, taken);
    Sheet->SetCaption(name);
    if (std::find(FNamedSheets.begin(), FNamedSheets.end(), Sheet) == FNamedSheets.end())
        FNamedSheets.push_back(Sheet);
    return name;
}

QStringList TSheetExporter::SheetNames() const
{
    QStringList names;
    for (TCustomSheet *s : FNamedSheets)
        names << s->Caption();
    return names;
}
