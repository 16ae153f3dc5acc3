#pragma once
// Argument lists of statement formulas and the constant rules about statement
// groups that several statement classes share.
//
// A formula's arguments are written as text: entries separated by blanks,
// brackets, operators, commas and semicolons; an entry is either a line
// reference of decimal numbers joined by underscores (G_I, or F_G_I_X with a
// family and an index) or a fixed number.

#include "core/CalcTypes.h"
#include "core/Currency.h"
#include "core/FlagLetters.h"
#include "core/KvorObjects.h"
#include "core/KvorRefs.h"
#include "core/Streamables.h"

#include <QString>

#include <memory>

// A reference to one statement line, or a fixed number.
class TItemIdents
{
public:
    // -1: not given; the line that resolves the reference looks in its own family.
    qint32 FamilyNo = -1;
    qint32 GroupNo = 0;
    qint32 IdentNo = 0;
    // Passed on to the resolved argument; -1: none.
    qint32 IdxNo = -1;
    bool IsFixedValue = false;
    Currency FixedValue;

    // Copies all six fields; a null source changes nothing.
    void Assign(const TItemIdents *Source);
};

// A list of references that owns its entries.
//
// Stream form: the number of entries, then per entry FamilyNo, GroupNo,
// IdentNo and IdxNo, each an integer. Fixed values are not part of the form:
// a fixed entry reads back as a reference with its four integers
// (IsFixedValue false). Lists that carry fixed numbers are therefore kept
// only in memory; the stored catalogue uses references alone. Loading
// appends to the entries already present.
//
// The list is a registered streamable class, so it can stand in a slot of
// sparse date data (a catalogue line's formula by date) and be recreated by
// name when the slot is read or copied.
class TItemIdentsList : public TStreamableList
{
public:
    TItemIdentsList() = default;
    ~TItemIdentsList() override;
    const char *ClassName() const override { return "TItemIdentsList"; }

    // From another list: its entries replace this list's, each copied whole
    // (fixed values included). Any other source is refused as by TStreamable.
    void Assign(TStreamable *Source) override;

    // Takes ownership of Item.
    int Add(TItemIdents *Item) { return TStreamableList::Add(Item); }
    TItemIdents *Items(int Index) const { return static_cast<TItemIdents *>(GetItem(Index)); }
    // Removes the entry at Index and frees it.
    void Delete(int Index) override;

    void LoadOneItemFromStream(void *&Item, TStream &Stream) override;
    void SaveOneItemToStream(int Index, TStream &Stream) override;

private:
    using TStreamableList::Add;
};

// One resolved argument of a formula: a line (not owned) or a fixed value.
class TArgDef
{
public:
    TArgDef(TKvorObject *AItem, qint32 AIdxNo) : Item(AItem), IdxNo(AIdxNo) {}
    explicit TArgDef(Currency AFixedValue) : IsFixedValue(true), FixedValue(AFixedValue) {}

    // The line or row read; null once it is deleted.
    TKvorRef<TKvorObject> Item;
    qint32 IdxNo = 0;
    bool IsFixedValue = false;
    Currency FixedValue;
};

// Set while the statement calculation computes a value integrated over
// several periods; it chooses how values are summed.
extern bool IntegralCalcInProgress;

// Parses an argument list (see above); an empty text gives an empty list. A
// fixed number that cannot be read counts as 0. A reference part that is not
// a decimal integer raises EAssertionFailed "MakeSubItemsList ошибка при
// разборе списка аргументов: " followed by the text; the catalogue loader
// catches it like any other error of a bad file.
std::unique_ptr<TItemIdentsList> MakeSubItemsList(const QString &Text);

// Index itself; an index below -1 (-1 is "no norm") raises EAssertionFailed "Norm".
qint32 CheckNormIndex(qint32 Index);

// Groups 11, 55, 111 and 511.
bool IsFinTotalGroupNo(quint32 GroupNo);
// Groups 0 to 19, 55, 103, 104, 110, 111, 204, 205, 206, 510 and 511.
bool IsFinBaseGroupNo(quint32 GroupNo);
// The family that holds a statement group; kNoFamilyNo (65535) for none.
quint16 FamilyNoOfFinGroup(quint16 GroupNo, TProjectType ProjectType);

// The class of a value on a four-step scale: 1 above 20, 2 above 10, 3 above 3, else 4.
Currency FinStepByValueA(Currency Value);
// 1 above 16, 2 above 8, 3 above 2, else 4.
Currency FinStepByValueB(Currency Value);

// Whether a line whose flags restrict it to some kinds of activity applies to
// a variant of the given kind; an unrestricted line always applies.
bool FinFlagsFitCalcType(TCalcType CalcType, const TFinFlags &Flags);
