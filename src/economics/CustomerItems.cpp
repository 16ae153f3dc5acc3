/*
 * Splits a plan row's figures among partners: each customer row hangs both in a list under its
 * plan row and under a master, the partner row that gives it its name and ident. Init attaches the
 * master and SetParent chooses the list, and both links are undone before a row goes, from
 * whichever side the destruction starts. Reads on a list add its rows up, while a row that becomes
 * modified marks its master and has the plan row evaluated again. The rest moves rows between
 * records, streams and variants, and converts amounts at rates rounded to four decimals.
 */
#include "economics/CustomerItems.h"

#include "core/ClassCasts.h"
#include "core/CurrencyGuides.h"
#include "core/Families.h"
#include "core/StreamFormat.h"

#include <algorithm>
#include <cmath>

// ---- TPartnerLinksObject --------------------------------------------------------------

TPartnerLinksObject::TPartnerLinksObject(TKvorHostObject *AOwner) : TKvorHostObject(AOwner)
{
    // The list refers to its rows; they belong to the family of the plan row.
    SetShouldDelete(false);
    // A virtual call made in a constructor stays in this class, so the sort order set here is
    // TPartnerLinksObject's own.
    Init(nullptr);
}

TPartnerLinksObject::~TPartnerLinksObject()
{
    // A list freed with its plan row frees its rows; a list freed while the
    // whole variant goes only lets them go (their family frees them).
    const bool freeRows = !FDestroying && !TKvorHostObject::DoGetDestroying();
    TKvorItem *plan = OwnerItem();
    // Walks from the end because every pass takes a row out. Freeing one row may shorten the list
    // by more than one, so the index is checked against the count again.
    for (int i = GetCount() - 1; i >= 0; --i) {
        if (i >= GetCount())
            continue;
        auto *row = dynamic_cast<TCustomerItem *>(GetItems(i));
        // Rows whose parent is another plan row are neither detached nor freed here.
        if (!row || row->GetParent() != plan)
            continue;
        // Detaching comes before the delete: it clears the row's FLinks, so the row's destructor
        // no longer reaches into this half-destroyed list.
        row->SetParent(nullptr);
        if (freeRows)
            delete row;
    }
}

TKvorItem *TPartnerLinksObject::OwnerItem() const
{
    return dynamic_cast<TKvorItem *>(FOwner);
}

int TPartnerLinksObject::Add(TKvorObject *AItem)
{
    return TKvorHostObject::Add(AItem);
}

// Taking a row out counts as a change of the plan, except while the list or its surroundings are
// being destroyed, when the owner must not be marked any more.
void TPartnerLinksObject::Delete(int Idx)
{
    TKvorHostObject::Delete(Idx);
    if (!FDestroying && !TKvorHostObject::DoGetDestroying())
        SetModified(true);
}

TKvorItem *TPartnerLinksObject::FindByPartnerId(qint32 Ident)
{
    for (int i = 0; i < GetCount(); ++i) {
        auto *row = dynamic_cast<TKvorItem *>(GetItems(i));
        qint32 id = 0;
        // TCustomerItem answers code 195 with its master's PartnerIdent, and the returned code
        // shows that the question was understood. A row without a master stores kUnsetRecordValue,
        // so it is not taken for partner 0 merely because it lacks a partner.
        if (row && row->GetInfo(&id, 195, 0, 0) == 195 && id == Ident)
            return row;
    }
    return nullptr;
}

// Index goes by reference through the rows in list order, so each row can carry on from the number
// the one before it left.
void TPartnerLinksObject::Reorder(int &Index)
{
    for (int i = 0; i < GetCount(); ++i)
        if (TKvorObject *row = GetItems(i))
            row->Reorder(Index);
}

void TPartnerLinksObject::Init(void *)
{
    // Sorting is off while the compare function is exchanged, and goes on again only once the new
    // order is in place.
    SetSorted(false);
    SetOnCompareFunc(CompareItemOrders);
    SetSorted(true);
}

void TPartnerLinksObject::LoadTailFromStream(TStream &Stream)
{
    TKvorHostObject::LoadTailFromStream(Stream);
    // The order is set up again after the base class has read the tail, so it does not depend on
    // what reading left in the list.
    Init(nullptr);
}

// A single row answers for every kind of data. With several rows only money and quantities are
// summed: quantities 30 and 20 give 50, but prices 4 and 5 give zero, not 9. An empty list gives
// zero too. The kind is judged by the first row alone, so the rows must agree on what field J
// means.
void TPartnerLinksObject::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    const int n = GetCount();
    if (n == 0)
        return;
    thread_local TClassCast<TKvorItem> asRow;
    auto *first = asRow(GetItems(0));
    if (!first)
        return;
    if (n == 1) {
        first->GetData(AData, I, J);
        return;
    }
    // Prices and shares of several partners do not add up.
    const TTypeEcoData type = first->GetDataType(J, I);
    if (type != dtCost && type != dtNat)
        return;
    for (int i = 0; i < n; ++i)
        if (auto *row = asRow(GetItems(i))) {
            Currency v;
            row->GetData(v, I, J);
            AData += v;
        }
}

// The list has no key of its own: group, ident and family are those of its owner, or zero without
// one.
qint16 TPartnerLinksObject::GetGroupNo()
{
    return FOwner ? FOwner->GetGroupNo() : qint16(0);
}

qint16 TPartnerLinksObject::GetIdentNo()
{
    return FOwner ? FOwner->GetIdentNo() : qint16(0);
}

qint16 TPartnerLinksObject::DoGetFamilyNo()
{
    return FOwner ? FOwner->GetFamilyNo() : qint16(0);
}

bool TPartnerLinksObject::DoGetModified()
{
    if (FModified)
        return true;
    for (int i = 0; i < GetCount(); ++i)
        if (TKvorObject *row = GetItems(i); row && row->GetModified())
            return true;
    return false;
}

// Clearing goes down to every row, since DoGetModified would otherwise still answer true because
// of a modified row. Setting leaves the rows alone and goes up to the plan row, but only when that
// one has no children.
void TPartnerLinksObject::DoSetModified(bool Value)
{
    if (!Value) {
        for (int i = 0; i < GetCount(); ++i)
            if (TKvorObject *row = GetItems(i))
                row->SetModified(false);
    } else if (TKvorItem *plan = OwnerItem(); plan && plan->GetCount() == 0) {
        plan->SetModified(true);
    }
    FModified = Value;
}

// ---- TCustomerItem --------------------------------------------------------------------

TCustomerItem::TCustomerItem(TKvorHostObject *AOwner, int AFieldsCount) : TCustomEcoItem(AOwner, AFieldsCount)
{
    FItemScaleID = GetScaleID();
    FItemCurrencyCode = GetCurrencyCode();
    FItemScaleValue = GetScaleValue();
}

// The links are dropped one by one, master first. When the list's destructor has already called
// SetParent(nullptr), FLinks is null and the list is not touched a second time.
TCustomerItem::~TCustomerItem()
{
    DetachFromMaster();
    if (FLinks)
        FLinks->RemoveFromList(this);
    FLinks = nullptr;
    FParent = nullptr;
}

void TCustomerItem::DoSetOptions(const TItemOptions &Value)
{
    if (Value == FOptions)
        return;
    FOptions = Value;
    if (!GetInUse())
        SetDirty(true);
}

// WasImport is the caller's knowledge of the state before the change, and a call that keeps it
// unchanged only stores the options. Customs are cleared while FOptions still holds the old
// options, which matters to a ClearCustoms that looks at them.
void TCustomerItem::SetImportOptions(const TItemOptions &Value, bool WasImport, void (*ClearCustoms)(TCustomerItem &Row, int I))
{
    const bool import = Value.Contains(pioCustoms);
    auto *master = dynamic_cast<IPartnerRow *>(FMaster);
    if (WasImport && !import) {
        for (int i = 1; i <= GetRange(); ++i)
            ClearCustoms(*this, i);
        if (master)
            master->SetIsForImport(false);
    } else if (!WasImport && import && !GetInUse() && master) {
        master->SetIsForImport(true);
    }
    SetModified(true);
    // The qualified call stores the options without virtual dispatch, so an override of
    // DoSetOptions that calls this method is not entered again.
    TCustomerItem::DoSetOptions(Value);
}

void TCustomerItem::ScaleQuantities(double ARate, int ValueRow, int NatRow, int PriceRow, const TPeriodSetter &SetNat,
                                    const TPeriodSetter &SetPrice)
{
    if (ARate == 0)
        return;
    // With rate 1000, a quantity of 10 worth 500 becomes 10000 at a price of 0.05; with no
    // quantity, a price of 50 becomes 0.05. The value is read after SetNat has run, so SetNat must
    // leave field ValueRow as it was.
    RunInUpdate([&] {
        for (int i = 1; i <= GetRange(); ++i) {
            const Currency n = MatrixValue(i, NatRow);
            if (!n.IsZero()) {
                const Currency nn = n * ARate;
                SetNat(i, nn);
                SetPrice(i, EcoDivide(MatrixValue(i, ValueRow), nn));
            } else if (!MatrixValue(i, PriceRow).IsZero()) {
                SetPrice(i, MatrixValue(i, PriceRow) / ARate);
            }
        }
    });
    SetModified(true);
}

void TCustomerItem::ConvertRows(int FromID, int ToID, int RowA, int RowB, const TPeriodSetter &SetA,
                                const TPeriodSetter &SetB)
{
    RunInUpdate([&] {
        for (int i = 1; i <= GetRange(); ++i) {
            // The rate is looked up for each period, since it depends on the period's date. RowB
            // is read after SetA has run, so SetA must not alter that field.
            const double rate = RoundedScaleRate(GetGuideID(), FromID, ToID, GetDate(i));
            SetA(i, MatrixValue(i, RowA) * rate);
            SetB(i, MatrixValue(i, RowB) * rate);
        }
    });
}

void TCustomerItem::SetHasExcise(bool Value)
{
    if (auto *master = dynamic_cast<IPartnerRow *>(FMaster))
        master->SetHasExcise(Value);
}

// The row takes its ident from the new master, so its key changes and KeyChanged must follow.
// Setting null keeps the old ident, by which AttachToMaster can find a partner again.
void TCustomerItem::SetMaster(TKvorItem *Value)
{
    if (Value == FMaster)
        return;
    if (FMaster) {
        TKvorItem *old = FMaster;
        // FMaster is cleared before Remove, so that a call coming back from the old master finds
        // the link already gone.
        FMaster = nullptr;
        old->Remove(this);
    }
    if (!Value)
        return;
    Value->Add(this);
    FMaster = Value;
    FIdentNo = Value->GetIdentNo();
    KeyChanged();
}

// Looks the partner up by group and ident, so the ident must be set and the partner row must exist
// beforehand; the assertion fails otherwise. The group comes from GetPartnerGroupNo, which derived
// rows answer.
void TCustomerItem::AttachToMaster()
{
    auto *master = dynamic_cast<TKvorItem *>(SearchObject(kPartnersFamilyNo, GetPartnerGroupNo(), GetIdentNo()));
    KVOR_ASSERT(master != nullptr, "TCustomerItem.AttachToMaster");
    SetMaster(master);
}

TPartnerStatus TCustomerItem::PartnerStatus()
{
    auto *master = dynamic_cast<IPartnerRow *>(FMaster);
    return master ? master->PartnerStatus() : psCustomer;
}

// If the row goes from 10 to 25 and the catch-all row holds 40, the latter drops to 25; going back
// to 10 returns it to 40. If it holds only 8 it stops at zero, and the total grows by the missing
// 7. An edit of the catch-all row itself is stored as it is.
void TCustomerItem::SetDataTakingFromRest(Currency AData, int I, int J)
{
    auto *links = dynamic_cast<TPartnerLinksObject *>(FLinks);
    TKvorItem *rest = links ? links->FindByPartnerId(0) : nullptr;
    Currency before;
    GetData(before, I, J);
    SetData(AData, I, J);
    if (!rest || rest == this)
        return;
    // The difference is taken from the value read back, not from AData, so it counts what the row
    // really answers after storing.
    Currency after, held;
    GetData(after, I, J);
    rest->GetData(held, I, J);
    const Currency left = std::max(Currency(), held - (after - before));
    if (left != held)
        rest->SetData(left, I, J);
}

void TCustomerItem::SetItemScaleID(int Value)
{
    FItemScaleID = Value;
    if (!GetLoading())
        SetDirty(true);
}

void TCustomerItem::SetItemScaleValue(double Value)
{
    if (Value != FItemScaleValue)
        FItemScaleValue = Value;
}

QString TCustomerItem::ItemScaledCurrencyName()
{
    return GetScaledCurrencyNameByCode(FItemCurrencyCode, FItemScaleValue);
}

QString TCustomerItem::GetName()
{
    return FMaster ? FMaster->GetName() : QString();
}

// The old list is left before the new one is entered, so the row never stands in two lists. With a
// null parent, FParentGroupNo and FParentIdentNo keep their last values.
void TCustomerItem::SetParent(TKvorItem *Value)
{
    if (Value == FParent)
        return;
    if (FLinks) {
        TKvorHostObject *old = FLinks;
        FLinks = nullptr;
        old->Remove(this);
    }
    FParent = Value;
    if (!Value)
        return;
    TKvorHostObject *list = Value->GetPartnerList(GetPartnerGroupNo());
    KVOR_ASSERT(list != nullptr, "TCustomerItem.SetParent");
    list->Add(this);
    FLinks = list;
    FParentGroupNo = Value->GetGroupNo();
    FParentIdentNo = Value->GetIdentNo();
}

void TCustomerItem::Init(void *)
{
    AttachToMaster();
    // The master must be attached by now, since its trade flags decide the options. For a row not
    // in use they replace the whole option set rather than add to it.
    if (!GetInUse()) {
        if (auto *master = dynamic_cast<IPartnerRow *>(FMaster)) {
            const qint16 group = GetPartnerGroupNo();
            if (group == 12000 && master->IsForExport())
                FOptions = TItemOptions{pioExpCustoms};
            else if ((group == 18000 || group == 24000) && master->IsForImport())
                FOptions = TItemOptions{pioCustoms};
        }
    } else if (GetVarNum() < 0) {
        // A variant not stored yet keeps its rows in its own currency.
        FItemCurrencyCode = GetCurrencyCode();
        FItemScaleValue = GetScaleValue();
    }
}

// Covers the catch-all partner 0 and negative idents; a row without a master is not a system row.
bool TCustomerItem::IsSystemItem()
{
    auto *master = dynamic_cast<IPartnerRow *>(FMaster);
    return master && master->PartnerIdent() < 1;
}

// Accepts two kinds of record. A customer record fills the fields directly; a plain economic one
// goes through the base class, and the row then takes the variant's currency and scale with no
// options. A record of neither kind changes nothing.
void TCustomerItem::CreateParam(void *P)
{
    KVOR_ASSERT(P != nullptr, "TCustomerItem.CreateParam");
    auto *base = static_cast<TKvorCreateStruct *>(P);
    if (auto *r = CreateStructAs<TCustomerCreateStruct>(base)) {
        FGroupNo = r->ItemGroupNo;
        FIdentNo = r->ItemIdentNo;
        TEcoFlags flags = r->ItemFlags;
        // Every row made from a customer record carries efNOANL, whatever flags the record
        // brought.
        flags.Include(efNOANL);
        SetEcoFlags(flags);
        FItemCurrencyCode = r->ItemCScaleId;
        FItemScaleValue = r->ItemCScaleValue;
        FItemScaleID = kUnsetRecordValue;
        SetOptions(r->ItemOptions);
        FParentGroupNo = r->ItemParentGroupNo;
        FParentIdentNo = r->ItemParentIdentNo;
        FOrder = r->ItemOrder;
        KeyChanged();
    } else if (CreateStructAs<TEcoItemCreateStruct>(base)) {
        TCustomEcoItem::CreateParam(P);
        FItemScaleValue = GetScaleValue();
        FItemCurrencyCode = GetCurrencyCode();
        FItemScaleID = kUnsetRecordValue;
        FOptions = TItemOptions();
    }
}

// The counterpart of CreateParam, used by CloneItemTo to carry a row over. The name is filled in
// from the master for the reader of the record; CreateParam does not take it back.
void TCustomerItem::AskParam(void *P)
{
    KVOR_ASSERT(P != nullptr, "TCustomerItem.AskParam");
    auto *r = CreateStructAs<TCustomerCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TCustomerItem.AskParam");
    r->ItemGroupNo = FGroupNo;
    r->ItemIdentNo = FIdentNo;
    r->ItemName = GetName();
    r->ItemCScaleId = FItemCurrencyCode;
    r->ItemCScaleValue = FItemScaleValue;
    r->ItemOptions = FOptions;
    r->ItemFlags = FEcoFlags;
    r->ItemParentGroupNo = FParentGroupNo;
    r->ItemParentIdentNo = FParentIdentNo;
    r->ItemOrder = FOrder;
}

void TCustomerItem::AssignHead(TKvorObject *Source)
{
    auto *source = dynamic_cast<TCustomerItem *>(Source);
    KVOR_ASSERT(source != nullptr, "TCustomerItem.AssignHead");
    RunInUpdate([&] {
        TCustomEcoItem::AssignHead(Source);
        FOptions = source->FOptions;
        FItemScaleID = source->FItemScaleID;
        FItemScaleValue = source->FItemScaleValue;
        FItemCurrencyCode = source->FItemCurrencyCode;
    });
}

void TCustomerItem::CloneItemTo(TKvorItem *Dest)
{
    TCustomerCreateStruct record;
    KvorInitCustomerCreateStruct(&record);
    AskParam(static_cast<TKvorCreateStruct *>(&record));
    // A row kept in its own variant's currency is to follow the destination variant's, not to stay
    // in the old one.
    if (FItemCurrencyCode == GetCurrencyCode())
        record.ItemCScaleId = Dest->GetScaleID();
    Dest->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    // Periods are matched by date, not by number, because the two variants may begin at different
    // dates. Destination periods whose date falls outside this row's range are left alone.
    for (int p = 1; p <= Dest->GetRange(); ++p) {
        const TDateTime date = Dest->GetDate(p);
        const int mine = IndexOfDate(date);
        if (mine >= 1 && mine <= GetRange())
            ImproveData(Dest, date);
    }
    Dest->SetModified(true);
}

// Only a real change of the flag gets past the first test, and only setting it travels upwards;
// clearing stays with the row.
void TCustomerItem::DoSetModified(bool Value)
{
    if (Value == GetModified())
        return;
    TCustomEcoItem::DoSetModified(Value);
    if (!Value)
        return;
    if (FMaster)
        FMaster->SetModified(true);
    if (FParent)
        FParent->Evaluate(1, GetRange());
}

quint16 TCustomerItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    switch (Code) {
    case 2: {
        KVOR_ASSERT(FParent != nullptr, "TCustomerItem.GetInfo");
        QString parentTitle;
        // In family 32 the plan row is asked for its title through code 2; elsewhere its plain
        // name is used. Either way the result reads as partner, full stop, plan row.
        if (GetFamilyNo() == 32)
            FParent->GetInfo(&parentTitle, 2, I, J);
        else
            parentTitle = FParent->GetName();
        Dst.Ref<QString>("TCustomerItem.GetInfo(2)") = GetName() + QStringLiteral(". ") + parentTitle;
        return Code;
    }
    case 181:
        // Excise is reported only for trade inside the country: either customs option turns the
        // answer to false.
        Dst.Ref<bool>("TCustomerItem.GetInfo(181)") =
            GetHasExcise() && !FOptions.Contains(pioCustoms) && !FOptions.Contains(pioExpCustoms);
        return Code;
    case 195: {
        auto *master = dynamic_cast<IPartnerRow *>(FMaster);
        Dst.StoreInteger(master ? master->PartnerIdent() : kUnsetRecordValue, "TCustomerItem.GetInfo(195)");
        return Code;
    }
    default:
        return TCustomEcoItem::GetInfo(Dst, Code, I, J);
    }
}

void TCustomerItem::LoadHeadFromStream(TStream &Stream)
{
    const qint32 version = ReadingFormatVersion();
    RunInUpdate([&] {
        TCustomEcoItem::LoadHeadFromStream(Stream);
        // The fields must be read in exactly the order SaveHeadToStream writes them: options,
        // scale ident, scale value, currency code. The version is needed for the last one, whose
        // meaning depends on the format.
        FOptions = StrToItemFlags(ReadString(Stream));
        FItemScaleID = ReadInteger(Stream);
        FItemScaleValue = ReadFloat(Stream);
        FItemCurrencyCode = StoredCurrencyCode(ReadInteger(Stream), version, GetCurrencyCode());
    });
}

void TCustomerItem::SaveHeadToStream(TStream &Stream)
{
    TCustomEcoItem::SaveHeadToStream(Stream);
    WriteString(Stream, ItemFlagsToStr(FOptions));
    WriteInteger(Stream, FItemScaleID);
    WriteFloat(Stream, FItemScaleValue);
    WriteInteger(Stream, FItemCurrencyCode);
}

Currency TCustomerItem::ToVariantCurrency(Currency Value, int I)
{
    if (Value.IsZero() || FItemCurrencyCode == GetCurrencyCode())
        return Value;
    return Value * RoundedScaleRate(GetGuideID(), ItemScaleID(), GetScaleID(), GetDate(I));
}

double TCustomerItem::RateToVariantOf(TKvorItem *Dest, TDateTime ADate)
{
    if (Dest->GetCurrencyCode() == GetCurrencyCode())
        return 1.0;
    return RoundedScaleRate(GetGuideID(), GetScaleID(), Dest->GetScaleID(), ADate);
}

void TCustomerItem::ImproveSupplierData(TKvorItem *Dest, TDateTime ADate,
                                        std::initializer_list<TSupplierAmount> InItemScale,
                                        std::initializer_list<TSupplierAmount> Always)
{
    KVOR_ASSERT(Dest != nullptr, "TCustomerItem.ImproveSupplierData");
    TSupplierDataStruct record;
    record.Date = ADate;
    // The record is a local copy, so the conversion below leaves this row's own figures unchanged.
    AskData(static_cast<TKvorCreateStruct *>(&record));
    if (Dest->GetCurrencyCode() != GetCurrencyCode()) {
        const double rate = RateToVariantOf(Dest, ADate);
        if (ItemScaleID() == GetScaleID())
            for (TSupplierAmount amount : InItemScale)
                record.*amount = record.*amount * rate;
        // An amount named in both lists would be multiplied twice while the row keeps the
        // variant's scale, so the lists must not overlap.
        for (TSupplierAmount amount : Always)
            record.*amount = record.*amount * rate;
    }
    Dest->AssignData(static_cast<TKvorCreateStruct *>(&record));
}

int TCustomerItem::PartnersCurrentFactor()
{
    // The row lives in its plan row's family, whose windows type into it:
    // that family's factor names the figure those windows compute. The
    // partners family's factor stands only where the owning family keeps none.
    if (const int own = GetCurrentFactor(); own >= 0 && own <= 2)
        return own;
    auto *family = dynamic_cast<TKvorObject *>(SearchObject(kPartnersFamilyNo, 0, 0));
    const int partners = family ? family->GetCurrentFactor() : 1;
    return partners >= 0 && partners <= 2 ? partners : 1;
}

double RoundedScaleRate(qint32 GuideId, qint32 FromId, qint32 ToId, TDateTime Date)
{
    // A rate of 0.123456 becomes 1234.56, is rounded to 1235 and gives 0.1235. A positive rate
    // below 0.00005 comes out as zero.
    return std::round(GetCurrencyScaleRate(GuideId, FromId, ToId, Date) * 10000.0) / 10000.0;
}

qint32 StoredCurrencyCode(qint32 Stored, qint32 Version, qint32 VariantCode)
{
    // The sign is tested after the conversion, so an old identity that converts to a negative code
    // also falls back to the variant's currency.
    const qint32 code = Version < 24 ? CurrencyIdToISOCode(Stored) : Stored;
    return code < 0 ? VariantCode : code;
}

KVOR_DEFINE_OBJECT_CLASS(TPartnerLinksObject, TKvorHostObject)
KVOR_DEFINE_OBJECT_CLASS(TCustomerItem, TCustomEcoItem)

TKvorItem *NewDefaultPartnerRow(TKvorItem *Row, const QString &ClassName, int GroupBase, qint16 Ident,
                                const QString &Name)
{
    auto *family = Row ? dynamic_cast<TKvorHostObject *>(Row->Owner()) : nullptr;
    auto *partner = family ? dynamic_cast<TKvorItem *>(family->CreateNewKvorObject(ClassName)) : nullptr;
    if (!partner)
        return nullptr;
    TCustomerCreateStruct record;
    KvorInitCustomerCreateStruct(&record);
    // With base 12000 and a plan row of ident 5 the group is 12005. The sum must fit a qint16, so
    // base 24000 leaves room for idents up to 8767.
    record.ItemGroupNo = qint16(Row->GetIdentNo() + GroupBase);
    record.ItemIdentNo = Ident;
    record.ItemName = Name;
    record.ItemFlags = TEcoFlags{efHASNATDATA};
    record.ItemCScaleId = Row->GetCurrencyCode();
    record.ItemCScaleValue = Row->GetScaleValue();
    record.ItemParentGroupNo = Row->GetGroupNo();
    record.ItemParentIdentNo = Row->GetIdentNo();
    record.ItemOrder = 1;
    // The record is applied before SetParent, so the row already has its group, ident and order
    // when it enters the sorted list. Attaching to a master is left to Init.
    partner->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    partner->SetParent(Row);
    return partner;
}

void PreparePartnersForTemplateKind(TKvorObject *Member)
{
    // Rows are made only while the partners family is empty, so calling this before every kind
    // does not add to rows that are already there.
    if (auto *partners = dynamic_cast<TFamily *>(Member->SearchObject(kPartnersFamilyNo, 0, 0));
        partners && partners->GetCount() == 0)
        partners->CreateItemsForNewProject();
}

// The result is a separate vector of pointers, so a caller can change the list while walking it.
// It does not own the rows, and a pointer is of no use once its row is freed.
std::vector<TKvorItem *> PartnerRows(TPartnerLinksObject *List)
{
    std::vector<TKvorItem *> rows;
    thread_local TClassCast<TKvorItem> asRow;
    for (int i = 0; List && i < List->GetCount(); ++i)
        if (auto *row = asRow(List->GetItems(i)))
            rows.push_back(row);
    return rows;
}
