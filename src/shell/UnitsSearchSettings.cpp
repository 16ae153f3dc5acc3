/*
 * Moves the search kind and three text histories between memory and one ini section. Save numbers
 * the keys by position and Load appends values in file order, so the most recent text stays first.
 * Load does not clear the histories, so loading twice into one object doubles them.
 */
#include "shell/UnitsSearchSettings.h"

#include "core/IniFiles.h"

using namespace Qt::StringLiterals;

QString TUnitsSearchSettings::Section()
{
    return u"UnitsGuide_Search"_s;
}

QString TUnitsSearchSettings::KeyPrefix(TSearchType type)
{
    switch (type) {
    case stByTitle: return u"TitleSearch_"_s;
    case stByCode: return u"CodeSearch_"_s;
    case stByShortTitle: return u"ShTitleSearch_"_s;
    }
    return QString();
}

void TUnitsSearchSettings::Load(const TCustomIniFile &ini)
{
    const QString section = Section();
    for (const QString &key : ini.ReadSection(section)) {
        const QString value = ini.ReadString(section, key, QString());
        if (key.contains(u"SearchType"_s)) {
            qint32 type = 0;
            // Text that is no number, or one outside 0 to 2, leaves the present kind as it was.
            if (TryParseInt32(value, type) && type >= 0 && type < kSearchTypeCount)
                SearchType = TSearchType(type);
        } else if (key.startsWith(KeyPrefix(stByTitle))) {
            // "ShTitleSearch_0" also contains "TitleSearch_", so titles must match at the start of
            // the key; otherwise short titles would land in this history.
            History[stByTitle].append(value);
        } else if (key.contains(KeyPrefix(stByCode))) {
            History[stByCode].append(value);
        } else if (key.contains(KeyPrefix(stByShortTitle))) {
            History[stByShortTitle].append(value);
        }
    }
}

void TUnitsSearchSettings::Save(TCustomIniFile &ini) const
{
    const QString section = Section();
    // Without the erase, keys left from a longer history would come back at the next Load.
    ini.EraseSection(section);
    ini.WriteInteger(section, u"SearchType"_s, int(SearchType));
    for (int kind = 0; kind < kSearchTypeCount; ++kind) {
        const QStringList &history = History[kind];
        const QString prefix = KeyPrefix(TSearchType(kind));
        for (int i = 0; i < history.size() && i < kUnitsSearchHistoryKept; ++i)
            ini.WriteString(section, prefix + QString::number(i), history[i]);
    }
}

void TUnitsSearchSettings::PushToTop(QStringList &history, const QString &text)
{
    // Pushing "c" onto a, b, c gives c, a, b. The length is not limited here, only in Save.
    history.removeAll(text);
    history.prepend(text);
}
