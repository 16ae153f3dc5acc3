/*
 * Keeps the groups and units in two lists that Load fills together or leaves empty together. Every
 * look-up, the copy into a TUnitDef and the conversion factor read FUnits, and the pointers handed
 * out come straight from that list, not from copies.
 */
#include "shell/UnitsDictionaries.h"

#include "shell/UnitsData.h"

using namespace Qt::StringLiterals;

TUnitsDictionary::TUnitsDictionary()
{
    FNoUnit.IdentNo = -1;
    FNoUnit.SetCode(-1);
    FNoUnit.Title = NoUnitTitle();
}

TUnitsDictionary::~TUnitsDictionary() = default;

QString TUnitsDictionary::NoUnitTitle()
{
    return u"  --- не определена --- "_s;
}

void TUnitsDictionary::Load(const TdmOKEI &data)
{
    try {
        data.LoadUnitGroupsFromDB(&FGroups);
        data.LoadUnitsFromDB(&FUnits);
    } catch (...) {
        // A failure in the second read would leave groups without units, so both lists are emptied
        // before the exception goes on to the caller.
        FGroups.Clear();
        FUnits.Clear();
        throw;
    }
}

std::vector<const TCustomUnitInfo *> TUnitsDictionary::UnitsOfGroup(qint32 groupIdent) const
{
    std::vector<const TCustomUnitInfo *> units;
    for (const TCustomUnitInfo *unit : FUnits)
        if (unit && unit->GetGroupNo() == groupIdent)
            units.push_back(unit);
    return units;
}

bool TUnitsDictionary::GetUnitInfo(TUnitDef &def) const
{
    const TCustomUnitInfo *unit = nullptr;
    if (def.Code >= 1)
        unit = FindByCode(def.Code);
    else if (def.Ident >= 1)
        unit = FindByIdent(def.Ident);
    if (!unit)
        return false;
    CopyUnitToDef(*unit, def);
    return true;
}

double TUnitsDictionary::GetUnitRate(qint32 srcCode, qint32 dstCode) const
{
    if (srcCode <= 0 || dstCode <= 0)
        return 0;
    const TCustomUnitInfo *src = FindByCode(srcCode);
    if (!src || src->GetBasicCode() <= 0)
        return 0;
    const TCustomUnitInfo *dst = FindByCode(dstCode);
    // The source base is already known to be above 0, so equality alone also rules out a
    // destination without a base.
    if (!dst || dst->GetBasicCode() != src->GetBasicCode())
        return 0;
    // With rates 1000 and 10 the factor is 100; a destination rate of 0 gives 0 instead of a
    // division by zero.
    const double dstRate = dst->GetRate();
    return dstRate == 0 ? 0.0 : src->GetRate() / dstRate;
}
