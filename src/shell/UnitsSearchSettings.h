#pragma once
// The search of the units picker as Settings.ini keeps it between runs: the
// last kind of search and, per kind, the texts searched, the most recent
// first.

#include <QString>
#include <QStringList>

class TCustomIniFile;

enum TSearchType { stByTitle = 0, stByCode = 1, stByShortTitle = 2 };
inline constexpr int kSearchTypeCount = 3;
// History entries kept per kind across runs.
inline constexpr int kUnitsSearchHistoryKept = 10;

struct TUnitsSearchSettings
{
    TSearchType SearchType = stByTitle;
    QStringList History[kSearchTypeCount];

    static QString Section();          // "UnitsGuide_Search"
    static QString KeyPrefix(TSearchType type);

    // Reads every value of the section in file order: a "SearchType" key sets
    // the kind (ignored when it is no kind), the prefixed keys add to the
    // history of their kind.
    void Load(const TCustomIniFile &ini);
    // Erases the section and writes the kind and the first entries of each
    // history under the prefix and the positions 0 to 9.
    void Save(TCustomIniFile &ini) const;

    // Puts the text at the top of a history, moving it there when the history
    // already holds it.
    static void PushToTop(QStringList &history, const QString &text);
};
