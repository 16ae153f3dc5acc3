/*
 * Holds the descriptive head of a row (numbers, name, flags, help context, import source) and
 * moves it between items, parameter records and streams. Each class calls its base for AssignHead
 * and the stream methods and then adds its own fields, while CreateParam and AskParam are written
 * out in full per class. From TCustomHeaderItem on, the marks exist twice, as a set of letters and
 * as a flag word, and the setters keep the two together. Fields must be loaded in the order they
 * are saved.
 */
#include "core/DescItems.h"

#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorTypes.h"
#include "core/StreamFormat.h"

KVOR_DEFINE_OBJECT_CLASS(TDescItem, TKvorItem)
KVOR_DEFINE_OBJECT_CLASS(TCustomHeaderItem, TDescItem)
KVOR_DEFINE_OBJECT_CLASS(THeaderItem, TCustomHeaderItem)
KVOR_DEFINE_OBJECT_CLASS(TGlobalItem, THeaderItem)
KVOR_DEFINE_OBJECT_CLASS(TDataItem, TKvorItem)

namespace {

// Turns the untyped pointer back into the full record. The pointer must have been made from a
// TKvorCreateStruct pointer, and a record of another kind raises EAssertionFailed naming the
// calling method.
TEcoItemCreateStruct *EcoRecord(void *P, const char *Place)
{
    auto *record = CreateStructAs<TEcoItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!record)
        throw EAssertionFailed(QStringLiteral("Assertion failed: Size = 62 (%1)").arg(QLatin1StringView(Place)));
    return record;
}

TEcoFlags ReadEcoFlags(TStream &Stream)
{
    TEcoFlags flags;
    StrToFinFlags(TStreamable::ReadString(Stream), flags);
    return flags;
}

} // namespace

// ---- TDescItem ----------------------------------------------------------------------------

TDescItem::TDescItem(TKvorHostObject *AOwner, int AFieldsCount) : TKvorItem(AOwner, AFieldsCount)
{
    // The hook upgrades a flag word as it is read, by the version of the stream then being loaded.
    SetOnReadFlags([](TKvorItem *, quint32 &Value) { Value = UpgradeStreamFlags(Value, StreamFormatVersion); });
}

quint32 TDescItem::UpgradeStreamFlags(quint32 Flags, qint32 Version)
{
    // Version 0: no file is being read, the word is of the current layout.
    if (Version <= 0 || Version >= 31)
        return Flags;
    // Versions 1 to 15 are remapped and then lose kFlagNoData; versions 16 to 30 only lose that
    // bit. The remap has to come first, because the mask is in terms of the current layout.
    if (Version <= 15)
        Flags = RemapItemFlags(Flags);
    return Flags & ~kFlagNoData;
}

void TDescItem::SetName(const QString &Value)
{
    if (Value == FName)
        return;
    FName = Value;
    // A new name marks the item dirty only while GetInUse is false.
    if (!GetInUse())
        SetDirty(true);
}

void TDescItem::SetDeleted(bool Value)
{
    if (Value == GetDeleted())
        return;
    SetFlags(kFlagDeleted, Value);
    // Deleting cleared the fields, so taking the mark off does not bring the old data back; the
    // item is only marked dirty.
    if (!Value) {
        SetDirty(true);
        return;
    }
    ClearFields();
    const int range = GetRange();
    ClearErrorsIn(0, range);
    ClearWarningsIn(0, range);
    // The change is reported to the parent row, or to the owner for a row without one.
    if (FParent)
        FParent->SetModified(true);
    else
        RequireOwner()->SetModified(true);
}

int TDescItem::DoGetHelpContext()
{
    // Zero means no context of its own, and the question then goes to the parent.
    if (FHelpCtx != 0)
        return FHelpCtx;
    return FParent ? FParent->GetHelpContext() : 0;
}

TColor TDescItem::GetTextColor()
{
    return FlagSet(kFlagTotal) ? clNavy : clWindowText;
}

void TDescItem::AssignHead(TKvorObject *Source)
{
    TKvorItem::AssignHead(Source);
    // A source of another class still hands over what the base class can take; only the name and
    // help context are left out.
    if (auto *src = dynamic_cast<TDescItem *>(Source)) {
        SetName(src->FName);
        FHelpCtx = src->FHelpCtx;
    }
}

void TDescItem::CreateParam(void *P)
{
    TEcoItemCreateStruct *r = EcoRecord(P, "TDescItem.CreateParam");
    SetGroupNo(r->ItemGroupNo);
    SetIdentNo(r->ItemIdentNo);
    SetName(r->ItemName);
    // The record can carry marks in either form, so both are merged into the one word this class
    // keeps.
    SetFlags(ConvertEcoFlagsToStd(r->ItemEcoFlags) | r->ItemFlags);
    SetHelpContext(r->ItemHelpContext);
    SetParentGroupNo(r->ItemParentGroupNo);
    SetParentIdentNo(r->ItemParentIdentNo);
    SetOrder(r->ItemOrder);
}

void TDescItem::AskParam(void *P)
{
    TEcoItemCreateStruct *r = EcoRecord(P, "TDescItem.AskParam");
    r->ItemGroupNo = GetGroupNo();
    r->ItemIdentNo = GetIdentNo();
    r->ItemName = GetName();
    r->ItemFlags = GetFlags();
    // This class has no code and no import source, so those fields are blanked and a reused record
    // does not pass on old values.
    r->ItemCode.clear();
    r->ItemHelpContext = GetHelpContext();
    r->ItemParentGroupNo = GetParentGroupNo();
    r->ItemParentIdentNo = GetParentIdentNo();
    r->ItemImportFamily = 0;
    r->ItemImportGroupNo = 0;
    r->ItemImportIdentNo = 0;
    r->ItemOrder = GetOrder();
}

void TDescItem::CloneItemTo(TKvorItem *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TDescItem.CloneItemTo");
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    // The cast to the base struct comes before the conversion to void pointer because EcoRecord
    // casts back to that same type.
    AskParam(static_cast<TKvorCreateStruct *>(&record));
    Dest->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    const int range = GetRange();
    const int destRange = Dest->GetRange();
    for (int p = 1; p <= destRange; ++p) {
        // Periods are matched by date, not by number, as the two items may cover different spans:
        // if period 1 of Dest has the date of period 3 here, the data for that date is passed on.
        // Dates that this item lacks, or has only at index 0, are skipped.
        const TDateTime date = Dest->GetDate(p);
        const int a = IndexOfDate(date);
        if (a > 0 && a <= range)
            ImproveData(Dest, date);
    }
}

void TDescItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TKvorItem::LoadHeadFromStream(Stream);
        SetName(ReadString(Stream));
        FHelpCtx = ReadInteger(Stream);
    });
}

void TDescItem::SaveHeadToStream(TStream &Stream)
{
    TKvorItem::SaveHeadToStream(Stream);
    WriteString(Stream, FName);
    WriteInteger(Stream, FHelpCtx);
}

// ---- TCustomHeaderItem ------------------------------------------------------------------

void TCustomHeaderItem::SetEcoFlags(const TEcoFlags &Value)
{
    // An equal set returns early and leaves the flag word as it is.
    if (Value == FEcoFlags)
        return;
    FEcoFlags = Value;
    // The word is replaced as a whole, so a bit that no member of the set stands for is lost. The
    // overload with Enable changes only the marks it is given.
    FFlags = ConvertEcoFlagsToStd(Value);
}

void TCustomHeaderItem::SetFlags(quint32 Value, bool Enable)
{
    // Going through the set keeps the letters and the word in step.
    SetEcoFlags(ConvertFlagsToEco(Value), Enable);
}

void TCustomHeaderItem::SetEcoFlags(const TEcoFlags &Value, bool Enable)
{
    FEcoFlags = Enable ? FEcoFlags + Value : FEcoFlags - Value;
    // Marks with no bit in the word live in the set alone, and then there is nothing to pass to
    // the base class.
    if (const quint32 word = ConvertEcoFlagsToStd(Value))
        TKvorItem::SetFlags(word, Enable);
}

bool TCustomHeaderItem::EcoFlagSet(const TEcoFlags &Value)
{
    // The double difference is the intersection, so one common mark is enough: with {a, b} set,
    // asking for {b, c} leaves {b} and answers true. An empty Value answers false.
    return !(FEcoFlags - (FEcoFlags - Value)).IsEmpty();
}

void TCustomHeaderItem::AssignHead(TKvorObject *Source)
{
    TDescItem::AssignHead(Source);
    if (auto *src = dynamic_cast<TCustomHeaderItem *>(Source))
        FEcoFlags = src->FEcoFlags;
}

void TCustomHeaderItem::CreateParam(void *P)
{
    TEcoItemCreateStruct *r = EcoRecord(P, "TCustomHeaderItem.CreateParam");
    SetGroupNo(r->ItemGroupNo);
    SetIdentNo(r->ItemIdentNo);
    SetName(r->ItemName);
    // Marks travel in ItemEcoFlags alone here: AskParam of this class does not fill ItemFlags, and
    // this method does not read it.
    SetEcoFlags(r->ItemEcoFlags);
    SetHelpContext(r->ItemHelpContext);
    SetParentGroupNo(r->ItemParentGroupNo);
    SetParentIdentNo(r->ItemParentIdentNo);
    SetOrder(r->ItemOrder);
}

void TCustomHeaderItem::AskParam(void *P)
{
    TEcoItemCreateStruct *r = EcoRecord(P, "TCustomHeaderItem.AskParam");
    r->ItemGroupNo = GetGroupNo();
    r->ItemIdentNo = GetIdentNo();
    r->ItemName = GetName();
    r->ItemCode.clear();
    r->ItemEcoFlags = FEcoFlags;
    r->ItemHelpContext = GetHelpContext();
    r->ItemParentGroupNo = GetParentGroupNo();
    r->ItemParentIdentNo = GetParentIdentNo();
    r->ItemImportFamily = 0;
    r->ItemImportGroupNo = 0;
    r->ItemImportIdentNo = 0;
    r->ItemOrder = GetOrder();
}

void TCustomHeaderItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TDescItem::LoadHeadFromStream(Stream);
        // Files from the version given by GetHeaderCode on carry the letters as a string after the
        // base fields.
        if (ReadingFormatVersion() >= GetHeaderCode())
            SetEcoFlags(ReadEcoFlags(Stream));
        else
            // Older files carry no letters: the marks are in the flag word
            // alone (a deleted row, a total, ...), so the set is derived from
            // it. The word is kept as read; bit 31 has no member to give.
            FEcoFlags = ConvertFlagsToEco(FFlags);
    });
}

void TCustomHeaderItem::SaveHeadToStream(TStream &Stream)
{
    TDescItem::SaveHeadToStream(Stream);
    WriteString(Stream, EcoFlagsToStr(FEcoFlags));
}

// ---- THeaderItem and TGlobalItem --------------------------------------------------------

THeaderItem::~THeaderItem()
{
    // An exception leaving a destructor would end the program, so a failure to clear the errors is
    // dropped.
    try {
        // The errors of this row are kept by the family under its group and ident numbers, so they
        // are removed with the row. Nothing is done when the owner is not a family or
        // GetDestroying is true.
        if (auto *family = dynamic_cast<TFamily *>(FOwner); family && !GetDestroying())
            family->ClearErrorsIn(GetGroupNo(), GetIdentNo(), 1, GetRange());
    } catch (...) {
    }
}

void THeaderItem::AssignHead(TKvorObject *Source)
{
    TCustomHeaderItem::AssignHead(Source);
    if (auto *src = dynamic_cast<THeaderItem *>(Source)) {
        FImportFamily = src->FImportFamily;
        FImportGroup = src->FImportGroup;
        FImportIdent = src->FImportIdent;
    }
}

void THeaderItem::CreateParam(void *P)
{
    TEcoItemCreateStruct *r = EcoRecord(P, "THeaderItem.CreateParam");
    SetGroupNo(r->ItemGroupNo);
    SetIdentNo(r->ItemIdentNo);
    SetName(r->ItemName);
    // Both forms are merged, so the marks arrive whether the record was filled by TDescItem, which
    // writes only the word, or by TCustomHeaderItem, which writes only the letters.
    SetEcoFlags(r->ItemEcoFlags + ConvertFlagsToEco(r->ItemFlags));
    SetHelpContext(r->ItemHelpContext);
    SetParentGroupNo(r->ItemParentGroupNo);
    SetParentIdentNo(r->ItemParentIdentNo);
    SetImportFamily(r->ItemImportFamily);
    SetImportGroupNo(r->ItemImportGroupNo);
    SetImportIdentNo(r->ItemImportIdentNo);
    SetCharCode(r->ItemCode);
    SetOrder(r->ItemOrder);
}

void THeaderItem::AskParam(void *P)
{
    TEcoItemCreateStruct *r = EcoRecord(P, "THeaderItem.AskParam");
    r->ItemGroupNo = GetGroupNo();
    r->ItemIdentNo = GetIdentNo();
    r->ItemName = GetName();
    r->ItemFlags = GetFlags();
    r->ItemEcoFlags = FEcoFlags;
    r->ItemHelpContext = GetHelpContext();
    r->ItemParentGroupNo = GetParentGroupNo();
    r->ItemParentIdentNo = GetParentIdentNo();
    r->ItemImportFamily = FImportFamily;
    r->ItemImportGroupNo = FImportGroup;
    r->ItemImportIdentNo = FImportIdent;
    r->ItemCode = GetCharCode();
    r->ItemOrder = GetOrder();
}

void THeaderItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TCustomHeaderItem::LoadHeadFromStream(Stream);
        // Stored as full integers but kept as 16-bit numbers: a stored 65535 is read as -1.
        FImportFamily = qint16(ReadInteger(Stream));
        FImportGroup = qint16(ReadInteger(Stream));
        FImportIdent = qint16(ReadInteger(Stream));
    });
}

void THeaderItem::SaveHeadToStream(TStream &Stream)
{
    TCustomHeaderItem::SaveHeadToStream(Stream);
    WriteInteger(Stream, FImportFamily);
    WriteInteger(Stream, FImportGroup);
    WriteInteger(Stream, FImportIdent);
}

void TGlobalItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        THeaderItem::LoadHeadFromStream(Stream);
        // Version 25 alone has a second string of letters after the import numbers. It must be
        // read to keep the stream in place, and it replaces the set taken from the header part.
        if (ReadingFormatVersion() == 25)
            FEcoFlags = ReadEcoFlags(Stream);
    });
}

// ---- TDataItem ------------------------------------------------------------------------------

int TDataItem::DoGetHelpContext()
{
    const int own = TKvorItem::DoGetHelpContext();
    // The item's own context wins; the master is asked only when that is 0, and without a master
    // the answer is 0.
    if (own != 0)
        return own;
    return FMaster ? FMaster->GetHelpContext() : 0;
}
