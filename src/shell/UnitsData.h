#pragma once
// The two reference files of the units of measure in the Templates folder:
// "UNITSGROUP.dat" (table UNITSGROUP: ID, TITLE) and "UNITS.dat" (table
// UNITS: ID, CODE, TITLE, SHORTTITLE, ID_GROUP, BASIC_ID, CALC_KOEF). Both are
// SQLite databases; records are read in the order they were stored. The files
// are opened read-only and checked field by field: a file that is missing, is
// no database, lacks its table or holds a value of the wrong kind raises
// EDatabaseError naming the file.

#include "shell/FixedAsciiDatasets.h"
#include "shell/UnitLists.h"

#include <QString>
#include <QtGlobal>

#include <memory>

inline constexpr const char *kUnitGroupsFileName = "UNITSGROUP.dat";
inline constexpr const char *kUnitsFileName = "UNITS.dat";

class TdmOKEI
{
public:
    // An empty folder means the Templates folder beside the program.
    explicit TdmOKEI(QString folder = QString());
    ~TdmOKEI();
    TdmOKEI(const TdmOKEI &) = delete;
    TdmOKEI &operator=(const TdmOKEI &) = delete;

    // Clear the list, then append a group (a TCustomUnitInfo), resp. a unit
    // (a TUnitInfo), per record, in one change of the list. A null list is a
    // programming error.
    void LoadUnitGroupsFromDB(TUnitList *list) const;
    void LoadUnitsFromDB(TUnitList *list) const;

    // Look-ups in the units file; -1 (or empty) for arguments of 0 or less,
    // unknown ones and an unreadable file.
    qint32 GetUnitIdByCode(qint32 code);
    qint32 GetUnitCodeByID(qint32 id);
    QString GetUnitTitleByID(qint32 id);

    QString FilePath(const char *fileName) const;

private:
    const TUnitList *Units();

    QString m_folder;
    std::unique_ptr<TUnitList> m_units;
    QString m_unitsPath;
};

// The program's single units data module, created on first use.
TdmOKEI *dmOKEI();
