#pragma once
// The units-of-measure facade through which the rest of the program asks for
// units: data questions go to the headless dictionary, the choice of a unit
// to the picker window, which the windowed part of the program installs
// through SetUnitsPickerFactory. The dictionary is read on the first question
// that needs it; when its files cannot be read the user is told once and every
// question answers as for an unknown unit from then on.

#include "shell/UnitLists.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class TUnitsDictionary;

// The picker window as the facade sees it.
class IUnitsPicker
{
public:
    virtual ~IUnitsPicker() = default;
    // True: browsing only (no choice, no not-defined row).
    virtual void SetOnlyLookup(bool value) = 0;
    // Shows the picker modally; aUnitDef (may be null) brings the current unit
    // and receives the chosen one; allowedChangingUnit 0 offers every unit,
    // a code only that unit. True when the user confirmed a choice.
    virtual bool Execute(TUnitDef *aUnitDef, qint32 allowedChangingUnit) = 0;
};

using TUnitsPickerFactory = std::function<std::unique_ptr<IUnitsPicker>(const TUnitsDictionary &)>;
// Installs the maker of picker windows and returns the previous one.
TUnitsPickerFactory SetUnitsPickerFactory(TUnitsPickerFactory factory);

class TUnitsGuideDrv
{
public:
    TUnitsGuideDrv();
    ~TUnitsGuideDrv();
    TUnitsGuideDrv(const TUnitsGuideDrv &) = delete;
    TUnitsGuideDrv &operator=(const TUnitsGuideDrv &) = delete;

    void ShowOKEIGuide();
    bool SelectUnitData(TUnitDef &aUnitDef, qint32 allowedChangingUnit);
    bool GetInfoForUnit(TUnitDef &aUnitDef);
    QString GetTitleUnitByCode(qint32 code);
    QString GetShortTitleUnitByCode(qint32 code);
    // -1 for an unknown unit and for a unit without a base.
    qint32 GetBasicUnitByCode(qint32 code);
    double GetUnitRate(qint32 srcCode, qint32 dstCode);
    qint32 GetIdUnitByCode(qint32 code);
    qint32 GetCodeUnitById(qint32 id);
    QString GetTitleUnitById(qint32 id);

    // Reads the dictionary on first need; false when it cannot be read.
    bool Available();
    // Null before the first successful read.
    const TUnitsDictionary *Dictionary() const { return FDictionary.get(); }

private:
    IUnitsPicker *Picker();

    std::unique_ptr<TUnitsDictionary> FDictionary;
    bool FLoadTried = false;
    std::unique_ptr<IUnitsPicker> FUnitsGuide;
};

// The facade of the running program (the last one created and not yet
// destroyed), or null.
TUnitsGuideDrv *CurrentUnitsDriver();
