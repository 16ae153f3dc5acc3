/*
 * Guards a dictionary that is loaded at most once per driver and a picker built on top of it. Most
 * questions reject codes below 1, then call Available, which loads on first use, and then ask
 * FDictionary. The three questions that turn on an identifier can be answered by the data module
 * while no load has been tried. The picker needs both a loaded dictionary and an installed
 * factory.
 */
#include "shell/UnitsGuideDrvs.h"

#include "core/MessageService.h"
#include "shell/FixedAsciiDatasets.h"
#include "shell/UnitsData.h"
#include "shell/UnitsDictionaries.h"

namespace {

TUnitsPickerFactory &PickerFactory()
{
    static TUnitsPickerFactory factory;
    return factory;
}

TUnitsGuideDrv *&Current()
{
    static TUnitsGuideDrv *current = nullptr;
    return current;
}

} // namespace

TUnitsPickerFactory SetUnitsPickerFactory(TUnitsPickerFactory factory)
{
    // After the swap the parameter holds the former factory, so the caller can put it back later.
    std::swap(PickerFactory(), factory);
    return factory;
}

TUnitsGuideDrv *CurrentUnitsDriver()
{
    return Current();
}

TUnitsGuideDrv::TUnitsGuideDrv()
{
    dmOKEI();
    Current() = this;
}

TUnitsGuideDrv::~TUnitsGuideDrv()
{
    // With two drivers alive the newer one is registered; destroying the older one must not
    // unregister it.
    if (Current() == this)
        Current() = nullptr;
    // The picker was made with a reference to *FDictionary, so it has to go before the dictionary
    // does.
    FUnitsGuide.reset();
}

bool TUnitsGuideDrv::Available()
{
    if (!FLoadTried) {
        // Set before the attempt, so a failed load is not repeated and its message appears once.
        FLoadTried = true;
        // Filled through a local pointer and moved over only after success: a non-null FDictionary
        // therefore means a completed load.
        auto dictionary = std::make_unique<TUnitsDictionary>();
        try {
            dictionary->Load(*dmOKEI());
            FDictionary = std::move(dictionary);
        } catch (const EDatabaseError &e) {
            ShowError(e.Message());
        }
    }
    return FDictionary != nullptr;
}

IUnitsPicker *TUnitsGuideDrv::Picker()
{
    // Available must come before FDictionary is dereferenced. When no factory is installed the
    // result is null, and the next call tries again.
    if (!FUnitsGuide && Available() && PickerFactory())
        FUnitsGuide = PickerFactory()(*FDictionary);
    return FUnitsGuide.get();
}

void TUnitsGuideDrv::ShowOKEIGuide()
{
    if (IUnitsPicker *picker = Picker()) {
        picker->SetOnlyLookup(true);
        picker->Execute(nullptr, 0);
    }
}

bool TUnitsGuideDrv::SelectUnitData(TUnitDef &aUnitDef, qint32 allowedChangingUnit)
{
    IUnitsPicker *picker = Picker();
    if (!picker)
        return false;
    picker->SetOnlyLookup(false);
    return picker->Execute(&aUnitDef, allowedChangingUnit);
}

bool TUnitsGuideDrv::GetInfoForUnit(TUnitDef &aUnitDef)
{
    // Code alone decides here: a record with Code 0 and Ident 5 is refused, although the
    // dictionary itself would search by Ident.
    if (aUnitDef.Code <= 0 || !Available())
        return false;
    return FDictionary->GetUnitInfo(aUnitDef);
}

QString TUnitsGuideDrv::GetTitleUnitByCode(qint32 code)
{
    if (code <= 0 || !Available())
        return QString();
    const TCustomUnitInfo *unit = FDictionary->FindByCode(code);
    return unit ? unit->Title : QString();
}

QString TUnitsGuideDrv::GetShortTitleUnitByCode(qint32 code)
{
    if (code <= 0 || !Available())
        return QString();
    const TCustomUnitInfo *unit = FDictionary->FindByCode(code);
    return unit ? unit->GetShortTitle() : QString();
}

qint32 TUnitsGuideDrv::GetBasicUnitByCode(qint32 code)
{
    if (code <= 0 || !Available())
        return -1;
    const TCustomUnitInfo *unit = FDictionary->FindByCode(code);
    return unit ? unit->GetBasicCode() : -1;
}

double TUnitsGuideDrv::GetUnitRate(qint32 srcCode, qint32 dstCode)
{
    if (srcCode <= 0 || dstCode <= 0 || !Available())
        return 0;
    return FDictionary->GetUnitRate(srcCode, dstCode);
}

qint32 TUnitsGuideDrv::GetIdUnitByCode(qint32 code)
{
    // Three states are told apart: a failed load answers -1, no load yet asks the data module
    // without triggering one, and a loaded dictionary answers itself. GetCodeUnitById and
    // GetTitleUnitById follow the same pattern.
    if (code <= 0 || (FLoadTried && !FDictionary))
        return -1;
    if (!FDictionary)
        return dmOKEI()->GetUnitIdByCode(code);
    const TCustomUnitInfo *unit = FDictionary->FindByCode(code);
    return unit ? unit->IdentNo : -1;
}

qint32 TUnitsGuideDrv::GetCodeUnitById(qint32 id)
{
    if (id <= 0 || (FLoadTried && !FDictionary))
        return -1;
    if (!FDictionary)
        return dmOKEI()->GetUnitCodeByID(id);
    const TCustomUnitInfo *unit = FDictionary->FindByIdent(id);
    return unit ? unit->GetCode() : -1;
}

QString TUnitsGuideDrv::GetTitleUnitById(qint32 id)
{
    if (id <= 0 || (FLoadTried && !FDictionary))
        return QString();
    if (!FDictionary)
        return dmOKEI()->GetUnitTitleByID(id);
    const TCustomUnitInfo *unit = FDictionary->FindByIdent(id);
    return unit ? unit->Title : QString();
}
