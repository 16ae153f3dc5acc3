/*
 * Implements the lines of a global statement catalogue: input lines, output lines and the family
 * that creates input lines. The base class keeps formula numbers and item lists in per-edition
 * slots, and input lines keep their name, flags, level and order in such slots too, while the mono
 * classes hold one plain value for the whole line. Values arrive through CreateParam records,
 * setters or a stream, and are read back through AskParam or through GetInfo, whose numeric codes
 * fall through to the base class when a level does not handle them. Streaming also runs base class
 * first, so save and load must list the same fields in the same order at each level.
 */
#include "statements/FinGlobalItems.h"

#include "core/Exceptions.h"
#include "core/FormatStrings.h"
#include "core/TextHelpers.h"

#include <algorithm>
#include <cmath>

// Each entry pairs a class with its direct base. GetNewGlobalUserInpItem asks the family for
// TFinGlobalUserInpItem by its name in text, so renaming that class means changing the string
// there as well.
KVOR_DEFINE_OBJECT_CLASS(TFinGlobalBaseItem, TDescItem)
KVOR_DEFINE_OBJECT_CLASS(TFinGlobalInpItem, TFinGlobalBaseItem)
KVOR_DEFINE_OBJECT_CLASS(TFinGlobalUserInpItem, TFinGlobalInpItem)
KVOR_DEFINE_OBJECT_CLASS(TGlobalMonoBaseItem, TFinGlobalBaseItem)
KVOR_DEFINE_OBJECT_CLASS(TFinGlobalOutItem, TGlobalMonoBaseItem)
KVOR_DEFINE_OBJECT_CLASS(TFinGlobalInMonoItem, TGlobalMonoBaseItem)
KVOR_DEFINE_OBJECT_CLASS(TFinGlobalInFamily, TGlbFamily)

namespace {

// One slot per edition of the calendar the line is created under.
std::unique_ptr<TSomeData> NewEditions(TKvorObject *Line)
{
    // The slot count is a 16-bit number, so the range is clamped before the cast: -1 gives 0 slots
    // and 70000 gives 65535, where a bare cast would wrap 70000 to 4464.
    return std::make_unique<TSomeData>(quint16(std::clamp(Line->GetRange(), 0, 0xFFFF)));
}

qint32 IntegerOf(TStreamable *Value)
{
    // A dynamic_cast of a null pointer yields null, so an empty slot and a slot holding another
    // type both read as 0. Callers cannot tell a stored 0 from a missing value.
    auto *holder = dynamic_cast<TStreamableInteger *>(Value);
    return holder ? holder->TheValue() : 0;
}

QString StringOf(TStreamable *Value)
{
    auto *holder = dynamic_cast<TStreamableString *>(Value);
    return holder ? holder->TheValue() : QString();
}

TFinFlags FlagsOf(TStreamable *Value)
{
    auto *holder = dynamic_cast<TStreamableFlags *>(Value);
    return holder ? holder->TheValue() : TFinFlags();
}

void StoreInteger(TSomeData &Data, int I, qint32 Value)
{
    // Integers are stored at 32 bits whatever the setter's parameter type; the qint16 getters
    // narrow them again on the way out.
    Data.Add(I, std::make_unique<TStreamableInteger>(Value));
}

// Turns the untyped pointer into a line record, or throws with Place in the message when it is
// another kind of record. P must have started as a TKvorCreateStruct pointer, because static_cast
// from void does no checking of its own.
TFinGlobalItemCreateStruct *LineRecord(void *P, const char *Place)
{
    auto *record = CreateStructAs<TFinGlobalItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!record)
        throw EAssertionFailed(QStringLiteral("Assertion failed: Size = 53 (%1)").arg(QLatin1StringView(Place)));
    return record;
}

// Writes the slot sets one after another with no tag or name between them, so the position in the
// list is all that identifies a set. LoadEditions must be given the same sets in the same order,
// or one set's data lands in another.
void SaveEditions(TStream &Stream, std::initializer_list<TSomeData *> Editions)
{
    for (TSomeData *data : Editions)
        data->SaveToStream(Stream);
}

void LoadEditions(TStream &Stream, std::initializer_list<TSomeData *> Editions)
{
    for (TSomeData *data : Editions)
        data->LoadFromStream(Stream);
}

TFinFlags ReadFlagLetters(TStream &Stream)
{
    // The set starts empty on each read, so no flag from the line's previous state can survive a
    // load.
    TFinFlags flags;
    StrToFinFlagsSet(TStreamable::ReadString(Stream), flags);
    return flags;
}

} // namespace

// ---- TFinGlobalBaseItem -------------------------------------------------------------------

TFinGlobalBaseItem::TFinGlobalBaseItem(TKvorHostObject *AOwner)
    : TDescItem(AOwner),
      FCalcFormuls(NewEditions(this)),
      FCheckFormuls(NewEditions(this)),
      FImportList(NewEditions(this)),
      FCheckList(NewEditions(this)),
      FGlobalExportList(std::make_unique<TItemIdentsList>())
{
}

TFinGlobalBaseItem::~TFinGlobalBaseItem() = default;

// Looks the list up with GetFixData, whereas InForceList goes through GetData. Both return null
// when the slot's object is not a TItemIdentsList, so callers have to check the result.
TItemIdentsList *TFinGlobalBaseItem::ExactList(const TSomeData &Data, int I) const
{
    return dynamic_cast<TItemIdentsList *>(Data.GetFixData(I));
}

TItemIdentsList *TFinGlobalBaseItem::InForceList(const TSomeData &Data, int I) const
{
    return dynamic_cast<TItemIdentsList *>(Data.GetData(I));
}

qint16 TFinGlobalBaseItem::XGetCalcFormula(int I) const
{
    return qint16(IntegerOf(FCalcFormuls->GetData(I)));
}

qint16 TFinGlobalBaseItem::XGetCheckFormula(int I) const
{
    return qint16(IntegerOf(FCheckFormuls->GetData(I)));
}

void TFinGlobalBaseItem::XSetCalcFormula(int I, qint16 Value)
{
    StoreInteger(*FCalcFormuls, I, Value);
}

void TFinGlobalBaseItem::XSetCheckFormula(int I, qint16 Value)
{
    StoreInteger(*FCheckFormuls, I, Value);
}

void TFinGlobalBaseItem::XSetImportList(int I, std::unique_ptr<TItemIdentsList> Value)
{
    FImportList->Add(I, std::move(Value));
}

void TFinGlobalBaseItem::XSetCheckList(int I, std::unique_ptr<TItemIdentsList> Value)
{
    FCheckList->Add(I, std::move(Value));
}

// Files a formula under the edition that ItemDate falls in. Type 0 sets the calculation formula
// with its import list, type 1 the check formula with its check list, and any other type changes
// nothing. The number and its list are replaced together, so an edition does not pair a new
// formula with an old list. The last two parameters are ignored at this level.
void TFinGlobalBaseItem::SetFormula(TDateTime ItemDate, int FrmlType, const QString &SubItems, int Formula,
                                    const QString &, const QString &)
{
    const int edition = EditionOf(ItemDate);
    // A date with no edition is rejected before any slot is touched, so a failed call leaves the
    // line as it was.
    if (edition < 0)
        throw EAssertionFailed(QStringLiteral("Assertion failed (TFinGlobalBaseItem.SetFormula)"));
    std::unique_ptr<TItemIdentsList> list = MakeSubItemsList(SubItems);
    if (FrmlType == 0) {
        // Formula numbers are kept as 16-bit values, so they must lie between -32768 and 32767 to
        // be read back unchanged.
        XSetCalcFormula(edition, qint16(Formula));
        XSetImportList(edition, std::move(list));
    } else if (FrmlType == 1) {
        XSetCheckFormula(edition, qint16(Formula));
        XSetCheckList(edition, std::move(list));
    }
}

void TFinGlobalBaseItem::SaveHeadToStream(TStream &Stream)
{
    TDescItem::SaveHeadToStream(Stream);
    SaveEditions(Stream, {FCalcFormuls.get(), FCheckFormuls.get(), FImportList.get(), FCheckList.get()});
}

void TFinGlobalBaseItem::LoadHeadFromStream(TStream &Stream)
{
    // The base class part is read inside the same update, and derived classes wrap this call in a
    // RunInUpdate of their own, so the updates nest one per class level.
    RunInUpdate([&] {
        TDescItem::LoadHeadFromStream(Stream);
        LoadEditions(Stream, {FCalcFormuls.get(), FCheckFormuls.get(), FImportList.get(), FCheckList.get()});
    });
}

// ---- TFinGlobalInpItem --------------------------------------------------------------------

TFinGlobalInpItem::TFinGlobalInpItem(TKvorHostObject *AOwner)
    : TFinGlobalBaseItem(AOwner),
      FNames(NewEditions(this)),
      FFlags(NewEditions(this)),
      FLevels(NewEditions(this)),
      FHelpCtxs(NewEditions(this)),
      FOrder(NewEditions(this)),
      FCode(NewEditions(this))
{
}

TFinGlobalInpItem::~TFinGlobalInpItem() = default;

// The name is fetched with GetFixData, while the flags, help context, level, order and code use
// GetData. Keep the two lookups apart when adding a getter.
QString TFinGlobalInpItem::XGetName(int I) const { return StringOf(FNames->GetFixData(I)); }
TFinFlags TFinGlobalInpItem::XGetFlags(int I) const { return FlagsOf(FFlags->GetData(I)); }
qint16 TFinGlobalInpItem::XGetHelpCtx(int I) const { return qint16(IntegerOf(FHelpCtxs->GetData(I))); }
qint16 TFinGlobalInpItem::XGetLevel(int I) const { return qint16(IntegerOf(FLevels->GetData(I))); }
qint32 TFinGlobalInpItem::XGetOrder(int I) const { return IntegerOf(FOrder->GetData(I)); }
qint32 TFinGlobalInpItem::XGetCode(int I) const { return IntegerOf(FCode->GetData(I)); }

void TFinGlobalInpItem::XSetName(int I, const QString &Value)
{
    FNames->Add(I, std::make_unique<TStreamableString>(Value));
}

void TFinGlobalInpItem::XSetFlags(int I, const TFinFlags &Value)
{
    FFlags->Add(I, std::make_unique<TStreamableFlags>(Value));
}

void TFinGlobalInpItem::XSetHelpCtx(int I, qint16 Value) { StoreInteger(*FHelpCtxs, I, Value); }
void TFinGlobalInpItem::XSetLevel(int I, qint16 Value) { StoreInteger(*FLevels, I, Value); }
void TFinGlobalInpItem::XSetOrder(int I, qint32 Value) { StoreInteger(*FOrder, I, Value); }
void TFinGlobalInpItem::XSetCode(int I, qint32 Value) { StoreInteger(*FCode, I, Value); }

qint32 TFinGlobalInpItem::XGetCode2007()
{
    return XGetCode(EditionOf(EncodeDate(2007, 1, 1)));
}

void TFinGlobalInpItem::LoadFlags(int I, const QString &Letters)
{
    TFinFlags flags;
    StrToFinFlagsSet(Letters, flags);
    XSetFlags(I, flags);
}

// Fills one edition only, the one named by the record's EditionIndex, while the group and ident
// numbers belong to the line as a whole. Calling it again with another index adds that edition's
// values and leaves the earlier ones in place.
void TFinGlobalInpItem::CreateParam(void *P)
{
    TFinGlobalItemCreateStruct *record = LineRecord(P, "TFinGlobalInpItem.CreateParam");
    SetGroupNo(record->GroupNo);
    SetIdentNo(record->IdentNo);
    const int i = record->EditionIndex;
    XSetName(i, record->Name);
    XSetFlags(i, record->Flags);
    XSetLevel(i, record->Level);
    XSetOrder(i, record->Order);
}

// Reads back the same fields that CreateParam stores. The caller sets EditionIndex in the record
// beforehand, since it selects the edition to report.
void TFinGlobalInpItem::AskParam(void *P)
{
    TFinGlobalItemCreateStruct *record = LineRecord(P, "TFinGlobalInpItem.AskParam");
    record->GroupNo = GetGroupNo();
    record->IdentNo = GetIdentNo();
    const int i = record->EditionIndex;
    record->Name = XGetName(i);
    record->Flags = XGetFlags(i);
    record->Level = XGetLevel(i);
    record->Order = XGetOrder(i);
}

void TFinGlobalInpItem::Init(void *P)
{
    // P has to be a TKvorItem pointer passed as void. A parent that is already set is kept, so a
    // second Init does not move the line.
    if (P && !GetParent())
        SetParent(static_cast<TKvorItem *>(P));
}

// Answers a query by writing into Dst and returning the code. The text passed to Dst names the
// class and code of the query being answered.
quint16 TFinGlobalInpItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    const int i = EditionIndex(I);
    switch (Code) {
    case 2:
        Dst.Ref<QString>("TFinGlobalInpItem.GetInfo(2)") = XGetName(i);
        return Code;
    case 902:
        Dst.Ref<TFinFlags>("TFinGlobalInpItem.GetInfo(902)") = XGetFlags(i);
        return Code;
    case 903: {
        // Code 903 ignores the requested edition. It takes the name from the edition of 1 January
        // 2007 and, if that is empty, the one from the edition of 1 February 2011, so a line named
        // only from 2011 on still gets a name.
        QString name = XGetName(EditionOf(EncodeDate(2007, 1, 1)));
        if (name.isEmpty())
            name = XGetName(EditionOf(EncodeDate(2011, 2, 1)));
        Dst.Ref<QString>("TFinGlobalInpItem.GetInfo(903)") = name;
        return Code;
    }
    case 904:
        Dst.StoreInteger(GetParentIdentNo(), "TFinGlobalInpItem.GetInfo(904)");
        return Code;
    case 905:
        Dst.StoreInteger(XGetLevel(i), "TFinGlobalInpItem.GetInfo(905)");
        return Code;
    case 906:
        Dst.StoreInteger(XGetOrder(i), "TFinGlobalInpItem.GetInfo(906)");
        return Code;
    default:
        // The base class receives the caller's original I, not the index already converted by
        // EditionIndex.
        return TFinGlobalBaseItem::GetInfo(Dst, Code, I, J);
    }
}

void TFinGlobalInpItem::SaveHeadToStream(TStream &Stream)
{
    TFinGlobalBaseItem::SaveHeadToStream(Stream);
    // These six sets follow the four of the base class in the stream. A new set has to be added at
    // the same position here and in LoadHeadFromStream, and doing so changes the layout of the
    // saved data.
    SaveEditions(Stream, {FNames.get(), FFlags.get(), FLevels.get(), FHelpCtxs.get(), FOrder.get(), FCode.get()});
}

void TFinGlobalInpItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TFinGlobalBaseItem::LoadHeadFromStream(Stream);
        LoadEditions(Stream, {FNames.get(), FFlags.get(), FLevels.get(), FHelpCtxs.get(), FOrder.get(), FCode.get()});
    });
}

// ---- TGlobalMonoBaseItem ------------------------------------------------------------------

void TGlobalMonoBaseItem::LoadFlags(const QString &Letters)
{
    // Cleared first so that the letters describe the whole set instead of adding to the flags
    // already there.
    FFlag = TFinFlags();
    StrToFinFlagsSet(Letters, FFlag);
}

quint16 TGlobalMonoBaseItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    switch (Code) {
    case 2:
        Dst.Ref<QString>("TGlobalMonoBaseItem.GetInfo(2)") = FName;
        return Code;
    case 902:
        Dst.Ref<TFinFlags>("TGlobalMonoBaseItem.GetInfo(902)") = FFlag;
        return Code;
    case 922:
        Dst.Ref<TFinItemScope>("TGlobalMonoBaseItem.GetInfo(922)") = GetItemScope();
        return Code;
    default:
        // The base class does use the index, so kLastEditionIndex is turned into 0 before the
        // call; other indexes pass unchanged.
        return TFinGlobalBaseItem::GetInfo(Dst, Code, I == kLastEditionIndex ? 0 : I, J);
    }
}

// ---- TFinGlobalOutItem --------------------------------------------------------------------

TFinItemScope TFinGlobalOutItem::GetItemScope()
{
    const qint16 group = GetGroupNo();
    const qint16 ident = GetIdentNo();
    auto oneOf = [](qint16 v, std::initializer_list<int> values) {
        return std::find(values.begin(), values.end(), v) != values.end();
    };
    switch (group) {
    case 99:
        // Only a calculated line with neither ffConstSt nor ffFactPlanUserPok gets past this test.
        // From there ffCalc with ffPlanUserPok gives fisPlanOnly, and ffCalc alone gives
        // fisFactOnly.
        if (!FFlag.Contains(ffCalc) || FFlag.Contains(ffConstSt) || FFlag.Contains(ffFactPlanUserPok))
            return fisFactPlan;
        return FFlag.Contains(ffPlanUserPok) ? fisPlanOnly : fisFactOnly;
    case 10:
        return fisPlanOnly;
    case 11:
        // The listed idents mean opposite things from group to group. In group 11 they are the
        // lines with both fact and plan, so 100 gives fisFactPlan and 110 gives fisFactOnly; in
        // groups 21 and 30 they are the fact-only exceptions, so 1130 in group 21 gives
        // fisFactOnly.
        return oneOf(ident, {100, 120, 190, 200, 500, 600, 700, 800, 1500, 1700, 2000}) ? fisFactPlan
                                                                                         : fisFactOnly;
    case 21:
        return oneOf(ident, {1130, 1131, 1135, 1136}) ? fisFactOnly : fisFactPlan;
    case 22:
        return ident == 6000 ? fisFactOnly : fisFactPlan;
    case 30:
        return oneOf(ident, {1400, 2100, 2150}) ? fisFactOnly : fisFactPlan;
    default:
        // Here it is the group that is looked up, not the ident. A group absent from the list,
        // such as 12, is fact only, so a new group with plan values must be added here or given
        // its own case.
        return oneOf(group, {14, 17, 18, 23, 24, 25, 26, 27, 31, 33, 34, 44, 98}) ? fisFactPlan : fisFactOnly;
    }
}

void TFinGlobalOutItem::SetFormula(TDateTime ItemDate, int FrmlType, const QString &SubItems, int Formula,
                                   const QString &FormulaTxt, const QString &FormulaArgs)
{
    QString arguments = SubItems;
    // Formula 58 carries a constant in SubItems instead of a list of items. For example, " 12,5 "
    // is trimmed, becomes "12.5" and is stored as 12.5; text that does not parse gives zero. The
    // argument text is then emptied so that the base class does not try to read the number as item
    // identifiers. The constant is held once per line, not per edition, so the latest call decides
    // it.
    if (Formula == 58) {
        QString number = SubItems.trimmed();
        number.replace(u',', u'.');
        Currency value;
        if (!ParseCurrencyText(number, value, u'.', QChar()).IsOk())
            value = Currency();
        FConstValue = value;
        arguments.clear();
    }
    TGlobalMonoBaseItem::SetFormula(ItemDate, FrmlType, arguments, Formula, FormulaTxt, FormulaArgs);
}

// Accepts two kinds of record: a line record sets the line's own attributes, and a formula record
// is passed on to SetFormula. Several formula records with different dates can therefore follow
// one line record. A record of any other kind is ignored.
void TFinGlobalOutItem::CreateParam(void *P)
{
    auto *record = static_cast<TKvorCreateStruct *>(P);
    if (auto *line = CreateStructAs<TFinGlobalItemCreateStruct>(record)) {
        SetGroupNo(line->GroupNo);
        SetIdentNo(line->IdentNo);
        FName = line->Name;
        FLevel = line->Level;
        FUnitCode = line->UnitCode;
        FEnglishName = line->EnglishName;
        FFlag = line->Flags;
    } else if (auto *formula = CreateStructAs<TFinFormulaCreateStruct>(record)) {
        SetFormula(formula->ItemDate, formula->FrmlType, formula->SubItems, formula->Formula, formula->FormulaTxt,
                   formula->FormulaArgs);
    }
}

void TFinGlobalOutItem::AskParam(void *P)
{
    // Unlike CreateParam, this accepts a line record only and throws for anything else, a formula
    // record included.
    TFinGlobalItemCreateStruct *record = LineRecord(P, "TFinGlobalOutItem.AskParam");
    record->GroupNo = GetGroupNo();
    record->IdentNo = GetIdentNo();
    record->Name = FName;
    record->EnglishName = FEnglishName;
    record->Flags = FFlag;
}

quint16 TFinGlobalOutItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    switch (Code) {
    case 938:
        Dst.Ref<QString>("TFinGlobalOutItem.GetInfo(938)") = FFormulaTxt;
        return Code;
    case 939:
        Dst.Ref<QString>("TFinGlobalOutItem.GetInfo(939)") = FFormulaArgs;
        return Code;
    default:
        return TGlobalMonoBaseItem::GetInfo(Dst, Code, I, J);
    }
}

// Appends the single-valued fields after the base class's edition sets. Flags travel as letters,
// which ReadFlagLetters turns back into a set on loading.
void TFinGlobalOutItem::SaveHeadToStream(TStream &Stream)
{
    TGlobalMonoBaseItem::SaveHeadToStream(Stream);
    WriteString(Stream, FEnglishName);
    WriteString(Stream, FName);
    WriteString(Stream, FinFlagsSetToStr(FFlag));
    WriteInteger(Stream, FLevel);
    WriteInteger(Stream, qint16(FHelpCtx));
    // The constant is held as a whole number of 1/kScale units, so dividing by the scale writes it
    // as an ordinary amount.
    WriteFloat(Stream, double(FConstValue.Raw()) / double(Currency::kScale));
}

void TFinGlobalOutItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TGlobalMonoBaseItem::LoadHeadFromStream(Stream);
        FEnglishName = ReadString(Stream);
        FName = ReadString(Stream);
        FFlag = ReadFlagLetters(Stream);
        FLevel = qint16(ReadInteger(Stream));
        FHelpCtx = qint16(ReadInteger(Stream));
        // The constant is written in units; a damaged value ends the read
        // instead of becoming an arbitrary number.
        const double units = ReadFloat(Stream);
        // Most decimal fractions have no exact binary form, so multiplying back by the scale can
        // land just beside the whole number that was saved. Rounding restores it, where plain
        // truncation could lose one unit.
        FConstValue = Currency::FromRaw(RoundHalfEvenToInt64(static_cast<long double>(units) * Currency::kScale));
    });
}

// ---- TFinGlobalInMonoItem -----------------------------------------------------------------

TFinItemScope TFinGlobalInMonoItem::GetItemScope()
{
    switch (GetGroupNo()) {
    case 9:
        if (FFlag.Contains(ffFactPlanUserPok))
            return fisFactPlan;
        return FFlag.Contains(ffPlanUserPok) ? fisPlanOnly : fisFactOnly;
    case 202:
        return fisFactPlan;
    default:
        return fisFactOnly;
    }
}

void TFinGlobalInMonoItem::CreateParam(void *P)
{
    auto *record = CreateStructAs<TFinGlobalItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    // A record of another type is skipped without an error, whereas TFinGlobalInpItem throws in
    // the same situation.
    if (!record)
        return;
    SetGroupNo(record->GroupNo);
    SetIdentNo(record->IdentNo);
    FName = record->Name;
    FFlag = record->Flags;
    FLevel = record->Level;
}

void TFinGlobalInMonoItem::AskParam(void *P)
{
    TFinGlobalItemCreateStruct *record = LineRecord(P, "TFinGlobalInMonoItem.AskParam");
    record->GroupNo = GetGroupNo();
    record->IdentNo = GetIdentNo();
    record->Name = FName;
    record->Flags = FFlag;
}

void TFinGlobalInMonoItem::Init(void *P)
{
    if (P && !GetParent())
        SetParent(static_cast<TKvorItem *>(P));
}

// Codes 903 to 905 match those of TFinGlobalInpItem, so a caller can ask either kind of input line
// for its name, parent ident and level. Here the edition index has no effect on them.
quint16 TFinGlobalInMonoItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    switch (Code) {
    case 903:
        Dst.Ref<QString>("TFinGlobalInMonoItem.GetInfo(903)") = FName;
        return Code;
    case 904:
        Dst.StoreInteger(GetParentIdentNo(), "TFinGlobalInMonoItem.GetInfo(904)");
        return Code;
    case 905:
        Dst.StoreInteger(FLevel, "TFinGlobalInMonoItem.GetInfo(905)");
        return Code;
    case 915:
        Dst.StoreInteger(GetParentGroupNo(), "TFinGlobalInMonoItem.GetInfo(915)");
        return Code;
    default:
        return TGlobalMonoBaseItem::GetInfo(Dst, Code, I, J);
    }
}

// Writes name, flags and level in that order. TFinGlobalOutItem puts its English name first and
// more fields after the level, so the two layouts are not interchangeable.
void TFinGlobalInMonoItem::SaveHeadToStream(TStream &Stream)
{
    TGlobalMonoBaseItem::SaveHeadToStream(Stream);
    WriteString(Stream, FName);
    WriteString(Stream, FinFlagsSetToStr(FFlag));
    WriteInteger(Stream, FLevel);
}

void TFinGlobalInMonoItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TGlobalMonoBaseItem::LoadHeadFromStream(Stream);
        FName = ReadString(Stream);
        FFlag = ReadFlagLetters(Stream);
        FLevel = qint16(ReadInteger(Stream));
    });
}

// ---- TFinGlobalInFamily -------------------------------------------------------------------

TFinGlobalInFamily::TFinGlobalInFamily(TKvorHostObject *AOwner) : TGlbFamily(AOwner)
{
    FIdentNo = kFinInputCatalogueNo;
    FDefaultRows = 5;
}

// Codes 907 and 916 act as factories: each query creates a new line with this family as its host
// and hands back the pointer. Asking twice yields two objects, so these codes must not be used as
// a mere lookup.
quint16 TFinGlobalInFamily::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    switch (Code) {
    case 907:
        Dst.Ref<TKvorObject *>("TFinGlobalInFamily.GetInfo(907)") = new TFinGlobalUserInpItem(this);
        return Code;
    case 916:
        Dst.Ref<TKvorObject *>("TFinGlobalInFamily.GetInfo(916)") = new TFinGlobalInMonoItem(this);
        return Code;
    default:
        return TGlbFamily::GetInfo(Dst, Code, I, J);
    }
}

// ---- new user lines -----------------------------------------------------------------------

TFinGlobalInpItem *GetNewGlobalUserInpItem(TFinGlobalInpItem *Parent, const QString &Name)
{
    KVOR_ASSERT(Parent != nullptr, "GetNewGlobalUserInpItem");
    const int e2000 = Parent->EditionOf(EncodeDate(2000, 4, 1));
    const int e2004 = Parent->EditionOf(EncodeDate(2004, 1, 1));
    auto *family = dynamic_cast<TFamily *>(Parent->GetFamily());
    KVOR_ASSERT(family != nullptr, "GetNewGlobalUserInpItem");

    // The lines under Parent, found by their parent numbers, so that lines
    // read from the global information file count as well as those linked in
    // this session.
    const qint16 parentGroup = Parent->GetGroupNo();
    // The children are gathered before the new line is created, so that line cannot turn up in the
    // name search or in the order count below.
    const qint16 parentIdent = Parent->GetIdentNo();
    std::vector<TFinGlobalInpItem *> children;
    for (int k = 0; k < family->GetCount(); ++k) {
        auto *line = dynamic_cast<TFinGlobalInpItem *>(family->GetItems(k));
        if (line && line != Parent &&
            (line->GetParent() == Parent ||
             (!line->GetParent() && line->GetParentGroupNo() == parentGroup &&
              line->GetParentIdentNo() == parentIdent)))
            children.push_back(line);
    }
    for (TFinGlobalInpItem *child : children)
        if (child->XGetName(e2000) == Name)
            return child;

    auto *line = dynamic_cast<TFinGlobalUserInpItem *>(family->CreateNewKvorObject(QStringLiteral("TFinGlobalUserInpItem")));
    KVOR_ASSERT(line != nullptr, "GetNewGlobalUserInpItem");
    line->SetGroupNo(parentGroup);
    // Takes the lowest ident in the user range that is not yet used within the parent's group, so
    // a number freed by a removed line can be given out again.
    for (int ident = kFirstUserLineIdent; ident <= kLastUserLineIdent; ++ident)
        if (!family->FindItemWord(parentGroup, qint16(ident))) {
            line->SetIdentNo(qint16(ident));
            break;
        }
    // The new line goes after its siblings: orders 1, 2 and 5 give 6, and the first child gets 1.
    // The gap left at 3 and 4 is not filled.
    qint32 order = 0;
    for (TFinGlobalInpItem *child : children)
        order = std::max(order, child->XGetOrder(e2000));
    line->XSetOrder(e2000, order + 1);
    // The level is one deeper than the parent's in the 2004 edition, so a parent at level 2 gives
    // 3. The same level is written to both editions below, even if the parent's level in the 2000
    // edition differs.
    const qint16 level = qint16(Parent->XGetLevel(e2004) + 1);
    for (int edition : {e2000, e2004}) {
        line->XSetName(edition, Name);
        line->LoadFlags(edition, QStringLiteral("E"));
        line->XSetLevel(edition, level);
    }
    // The parent's numbers are recorded as well as the pointer, because the search above
    // recognises a line without a linked parent by these numbers alone.
    line->SetParentGroupNo(parentGroup);
    line->SetParentIdentNo(parentIdent);
    line->SetParent(Parent);
    return line;
}
