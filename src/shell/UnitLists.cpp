/*
 * Keeps unit descriptions in a list that owns them, finds them by linear search, and copies or
 * translates them for callers. Deletion frees an element through Notify, replacement through Put.
 */
#include "shell/UnitLists.h"

TUnitList::~TUnitList()
{
    // Clear has to run here: once the base destructor runs, Notify no longer reaches this class's
    // override.
    Clear();
}

void TUnitList::Put(int index, TCustomUnitInfo *item)
{
    TCustomUnitInfo *old = Get(index);
    TemplateList::Put(index, item);
    if (old != item)
        delete old;
}

TCustomUnitInfo *TUnitList::FindByIdent(qint32 ident) const
{
    for (TCustomUnitInfo *unit : *this)
        if (unit && unit->IdentNo == ident)
            return unit;
    return nullptr;
}

TCustomUnitInfo *TUnitList::FindByCode(qint32 code) const
{
    for (TCustomUnitInfo *unit : *this)
        if (unit && unit->GetCode() == code)
            return unit;
    return nullptr;
}

void TUnitList::Notify(TCustomUnitInfo *const &item, TIntListNotification action)
{
    TemplateList::Notify(item, action);
    if (action == ilnDeleted)
        delete item;
}

void CopyUnitToDef(const TCustomUnitInfo &unit, TUnitDef &def)
{
    def.Ident = unit.IdentNo;
    def.Code = unit.GetCode();
    def.Title = unit.Title;
    def.ShortTitle = unit.GetShortTitle();
    def.BasicCode = unit.GetBasicCode();
    def.Coeff = unit.GetRate();
}

qint16 UnitIdOfStoredId(qint32 Stored)
{
    switch (Stored) {
    case 50:
        return 51;
    case 159:
        return 114;
    default:
        // A bare cast would wrap, turning 65537 into unit 1; the range check makes it -1.
        return Stored >= -1 && Stored <= 32767 ? qint16(Stored) : qint16(-1);
    }
}
