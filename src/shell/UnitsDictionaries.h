#pragma once
// The headless dictionary of units of measure: the groups and units of the
// two reference files, look-ups by code and identifier, and the factor that
// converts a quantity between two units of one base.

#include "shell/UnitLists.h"

#include <QString>
#include <QtGlobal>

#include <vector>

class TdmOKEI;

class TUnitsDictionary
{
public:
    TUnitsDictionary();
    ~TUnitsDictionary();
    TUnitsDictionary(const TUnitsDictionary &) = delete;
    TUnitsDictionary &operator=(const TUnitsDictionary &) = delete;

    // Reads the groups, then the units; EDatabaseError when a file cannot be
    // read (the dictionary is then empty).
    void Load(const TdmOKEI &data);

    const TUnitList &Groups() const { return FGroups; }
    const TUnitList &Units() const { return FUnits; }
    // The pseudo-unit offered for "no unit": ident and code -1.
    const TUnitInfo &NoUnit() const { return FNoUnit; }
    static QString NoUnitTitle();

    // The units whose group is the given one, in file order (wherever they
    // stand in the file).
    std::vector<const TCustomUnitInfo *> UnitsOfGroup(qint32 groupIdent) const;
    const TCustomUnitInfo *FindByCode(qint32 code) const { return FUnits.FindByCode(code); }
    const TCustomUnitInfo *FindByIdent(qint32 ident) const { return FUnits.FindByIdent(ident); }

    // Fills the record from the unit with its Code when Code >= 1, else with
    // its Ident when Ident >= 1; false when there is no such unit.
    bool GetUnitInfo(TUnitDef &def) const;
    // The factor that turns a quantity in the source unit into the
    // destination unit: source rate / destination rate when both units exist
    // and share one base above 0; 0 in every other case.
    double GetUnitRate(qint32 srcCode, qint32 dstCode) const;

private:
    TUnitList FGroups;
    TUnitList FUnits;
    TUnitInfo FNoUnit;
};
