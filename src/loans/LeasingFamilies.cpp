/*
 * Keeps the leasing agreements of a variant as a tree family, with a root row and two total rows
 * held beside the list. Parse links the tree and installs the change handler; after that
 * LeasingListChanged refills the total rows from the agreements and tells the windows concerned.
 * The total rows only point at lines the agreements own, so the removing methods unlink those
 * lines first. Evaluate works from the agreements up to the root row and then copies its payments
 * into an expense row, while the total rows compute their sums from the root row when asked.
 */
#include "loans/LeasingFamilies.h"

#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/PrivateMessages.h"

#include <set>

using namespace Qt::StringLiterals;

// ---- the family's total rows ---------------------------------------------------------------------

TRootTotalWithNDS::TRootTotalWithNDS(TKvorHostObject *AOwner) : TSlaveLeasingItem(AOwner)
{
    // The row stands outside the family's list and lists the agreements' lines without owning them.
    if (auto *family = dynamic_cast<TFamily *>(AOwner))
        family->RemoveItemFromList(this);
    SetShouldDelete(false);
    // The 2 is also the number by which FindItemWord and code 708 of GetInfo find this row.
    Define(2, u"Лизинговые платежи с учетом НДС"_s, kLeasingTotalLine);
    FGroupNo = 0;
    FOwnName = true;
}

// Adds columns 0 and 1 of the root row over periods A to B, cut to 1 through GetRange, each period
// weighted by its currency factor. Raw values count ten-thousandths: payments of 100 and 20 at
// factor 1.5 give 150 + 30 = 180, returned as raw 1800000. The sum is rounded once at the end, so
// rounding errors of single periods do not pile up. Without a leasing family as owner the result
// is zero.
Currency TRootTotalWithNDS::Sum(int A, int B)
{
    auto *family = dynamic_cast<TLeasingFamily *>(Owner());
    if (!family)
        return Currency();
    TRootLeasingItem *root = family->RootItem();
    long double sum = 0;
    for (int q = std::max(A, 1); q <= std::min(B, GetRange()); ++q) {
        Currency pay, vat;
        root->GetData(pay, q, 0);
        root->GetData(vat, q, 1);
        const long double f = GetCurrencyFactor(q);
        sum += static_cast<long double>(pay.Raw()) * f / 10000.0L;
        sum += static_cast<long double>(vat.Raw()) * f / 10000.0L;
    }
    return Currency::FromRaw(RoundHalfEvenToInt64(sum * 10000.0L));
}

void TRootTotalWithNDS::GetData(Currency &AData, int I, int)
{
    // Sums the look-up step that ends at I: with a step of 3, I = 6 covers periods 4 to 6, and I =
    // 2 is cut to 1 and 2. An index outside the range gives zero.
    AData = I >= 1 && I <= GetRange() ? Sum(std::max(I - GetLookUpStep() + 1, 1), I) : Currency();
}

quint16 TRootTotalWithNDS::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    switch (Code) {
    case 2:
        Dst.Ref<QString>("TRootTotalWithNDS.GetInfo(2)") = u"%1 (всего)"_s.arg(GetName());
        return Code;
    case 711:
        // The cast tells the running total from the plain one, so the derived row needs no GetInfo
        // of its own.
        Dst.StoreInteger(dynamic_cast<TRootGrandTotal *>(this) ? 1 : 0, "TRootTotalWithNDS.GetInfo(711)");
        return Code;
    default: return TSlaveLeasingItem::GetInfo(Dst, Code, I, J);
    }
}

TRootGrandTotal::TRootGrandTotal(TKvorHostObject *AOwner) : TRootTotalWithNDS(AOwner)
{
    // The base constructor has already defined the row as number 2; this second call gives it
    // number 3 and its own caption.
    Define(3, u"Платежи нарастающим итогом"_s, kLeasingTotalLine);
    FGroupNo = 0;
}

void TRootGrandTotal::GetData(Currency &AData, int I, int)
{
    // Starts at period 1 whatever the look-up step is, so each value includes those before it.
    AData = I >= 1 && I <= GetRange() ? Sum(1, I) : Currency();
}

void TRootGrandTotal::GetDataEx(Currency &AData, int I, int Idx, void *Obj, TPaintMode Mode)
{
    // The running total exists for index 0 only; other indexes answer zero without asking the base
    // class.
    if (Idx != 0) {
        AData = Currency();
        return;
    }
    TRootTotalWithNDS::GetDataEx(AData, I, Idx, Obj, Mode);
}

// ---- the family -----------------------------------------------------------------------------------

TLeasingFamily::TLeasingFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner)
{
    FIdentNo = kLeasingFamilyNo;
    FPriority = 35;
    FRootItem.reset(new TRootLeasingItem(this));
    // The root row leaves the list at once, so the smart pointer alone owns it and the loops over
    // GetCount do not meet it. The total rows do the same in their own constructors.
    RemoveItemFromList(FRootItem.get());
    FRootItem->Init(nullptr);
    FRootTotalWithNDS.reset(new TRootTotalWithNDS(this));
    FRootGrandTotal.reset(new TRootGrandTotal(this));
}

TLeasingFamily::~TLeasingFamily()
{
    // The handler and the flag go first, so a change raised during teardown cannot refill rows
    // that are being freed. The total rows are freed before the root row they read.
    SetOnChange(nullptr);
    FParsed = false;
    FRootGrandTotal.reset();
    FRootTotalWithNDS.reset();
    FRootItem.reset();
}

void TLeasingFamily::SetShowOption(TLeasingShowOpt Opt, bool Enable)
{
    if (Opt > lsoObject)
        return;
    // Each option is one bit of the mask: option 2 has the value 4. Values above lsoObject were
    // turned away above.
    const quint8 bit = quint8(1u << Opt);
    FShowOptions = Enable ? quint8(FShowOptions | bit) : quint8(FShowOptions & ~bit);
}

// Takes the two total lines of an agreement out of the family rows that list them. An object of
// another class, or null, is ignored, and the IndexOf tests allow for lines that were never added.
void TLeasingFamily::DetachTotals(TKvorObject *Agreement)
{
    auto *agreement = dynamic_cast<TLeasingItem *>(Agreement);
    if (!agreement)
        return;
    for (qint16 ident : {llTotalWithNDS, llGrandTotal})
        if (TCustomLeasingItem *line = agreement->FindSubItem(ident)) {
            if (FRootTotalWithNDS && FRootTotalWithNDS->IndexOf(line) >= 0)
                FRootTotalWithNDS->RemoveFromList(line);
            if (FRootGrandTotal && FRootGrandTotal->IndexOf(line) >= 0)
                FRootGrandTotal->RemoveFromList(line);
        }
}

void TLeasingFamily::Remove(TKvorObject *AItem)
{
    // An agreement that leaves takes its totals out of the family's rows first.
    DetachTotals(AItem);
    TTreeFamily::Remove(AItem);
}

void TLeasingFamily::Delete(int Idx)
{
    // The item has to be fetched before the base class deletes it, since afterwards the index no
    // longer leads to it.
    DetachTotals(GetItems(Idx));
    TTreeFamily::Delete(Idx);
}

void TLeasingFamily::Clear()
{
    // The total rows are emptied before the agreements go, or they would be left pointing at lines
    // that no longer exist.
    if (FRootTotalWithNDS)
        FRootTotalWithNDS->Clear();
    if (FRootGrandTotal)
        FRootGrandTotal->Clear();
    TTreeFamily::Clear();
}

void TLeasingFamily::LeasingListChanged()
{
    // Before Parse has finished, and while the family is being destroyed, a change is ignored.
    if (!FParsed || GetDestroying())
        return;
    // The totals follow the list even while the variant is being opened;
    // only the windows wait for the end of it.
    FRootTotalWithNDS->Clear();
    FRootGrandTotal->Clear();
    // Filling from empty rows keeps the lines in the order of the agreements and lists none of
    // them twice.
    for (int k = 0; k < GetCount(); ++k)
        if (TLeasingItem *agreement = Agreement(k)) {
            if (TCustomLeasingItem *line = agreement->FindSubItem(llTotalWithNDS))
                FRootTotalWithNDS->Add(line);
            if (TCustomLeasingItem *line = agreement->FindSubItem(llGrandTotal))
                FRootGrandTotal->Add(line);
        }
    if (GetInUse())
        return;
    // Every window that shows a total, an agreement or a line of one is told once.
    std::set<TReflectorWindow *> windows;
    const auto collect = [&](TKvorItem *Item) {
        for (TReflectorLink *r = Item->GetRootReflector(); r; r = r->Next())
            if (r->Window())
                windows.insert(r->Window());
    };
    collect(FRootTotalWithNDS.get());
    collect(FRootGrandTotal.get());
    // A std::function is used because the lambda calls itself to reach the lines below a line.
    std::function<void(TCustomLeasingItem *)> walk = [&](TCustomLeasingItem *Line) {
        collect(Line);
        for (int i = 0; i < Line->GetCount(); ++i)
            if (TCustomLeasingItem *child = Line->Line(i))
                walk(child);
    };
    for (int k = 0; k < GetCount(); ++k)
        if (TLeasingItem *agreement = Agreement(k))
            walk(agreement);
    // Messages go out only after the collecting is done, so no reflector chain is being walked
    // while the windows react.
    for (TReflectorWindow *window : windows)
        window->PerformMessage(VmUpdateOtherViews, 0, 0);
}

void TLeasingFamily::LoadFromStream(TStream &Stream)
{
    TTreeFamily::LoadFromStream(Stream);
    // A second pass, run once the base class has loaded the whole list.
    for (int k = 0; k < GetCount(); ++k)
        if (TLeasingItem *agreement = Agreement(k))
            agreement->MakeAdditionalInitialization();
}

quint16 TLeasingFamily::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    static const char *const kPlace = "TLeasingFamily.GetInfo";
    switch (Code) {
    case 701: {
        // Answers the highest group number among the agreements, or 0 for an empty list.
        qint16 most = 0;
        for (int k = 0; k < GetCount(); ++k)
            if (TLeasingItem *agreement = Agreement(k))
                most = std::max(most, agreement->GetGroupNo());
        Dst.StoreInteger(most, kPlace);
        return Code;
    }
    case 702:
        Dst.StoreInteger(FStoredGroupNo, kPlace);
        return Code;
    // Writes the number that code 702 reads. Dst is the input here and may hold a qint16 or an
    // int; another type leaves the number as it was. CloneItems uses this code to hand the number
    // to a copy.
    case 703:
        if (const qint16 *v = Dst.As<qint16>())
            FStoredGroupNo = *v;
        else if (const int *v = Dst.As<int>())
            FStoredGroupNo = qint16(*v);
        return Code;
    case 708:
        Dst.Ref<TKvorObject *>(kPlace) = J == 2   ? static_cast<TKvorObject *>(FRootTotalWithNDS.get())
                                         : J == 3 ? static_cast<TKvorObject *>(FRootGrandTotal.get())
                                                  : static_cast<TKvorObject *>(FRootItem.get());
        return Code;
    default: return TTreeFamily::GetInfo(Dst, Code, I, J);
    }
}

void TLeasingFamily::Reorder(int &)
{
    for (int k = 0; k < GetCount(); ++k)
        if (TLeasingItem *agreement = Agreement(k)) {
            // Numbering starts again at 0 for each agreement, and the caller's counter is left
            // untouched.
            int counter = 0;
            for (int i = 0; i < agreement->GetCount(); ++i)
                if (TCustomLeasingItem *line = agreement->Line(i))
                    line->Reorder(counter);
        }
}

void TLeasingFamily::Evaluate(int FromIndex, int ToIndex)
{
    if (FromIndex < 1)
        FromIndex = 1;
    // Nothing is recalculated when the family is unchanged and no update is running.
    if (!GetModified() && !GetInUse())
        return;
    RunInUpdate([&] {
        for (int k = 0; k < GetCount(); ++k) {
            TLeasingItem *agreement = Agreement(k);
            if (!agreement)
                continue;
            // Only changed agreements are evaluated, but every one is told to recalculate its
            // schedule.
            if (agreement->GetModified())
                agreement->Evaluate(FromIndex, ToIndex);
            agreement->Perform(VmRecalcSchedule, 0, 0);
        }
        const int range = GetRange();
        // The root row follows the agreements and covers the full range, whatever FromIndex and
        // ToIndex were.
        FRootItem->Evaluate(0, range);
        auto *expense = dynamic_cast<TKvorItem *>(SearchObject(qint16(GetExpensesFamilyNo(GetEntType())), 4, 55));
        if (expense) {
            // Flag 128 tells whether every payment copied to the expense row is zero: 0, 0, 5
            // clears it. It is written only when it differs from the present state.
            bool allZero = true;
            for (int p = 1; p <= range; ++p) {
                Currency v;
                FRootItem->GetData(v, p, 0);
                expense->SetData(v, p, 0);
                allZero = allZero && v.IsZero();
            }
            if (expense->FlagSet(128) != allZero)
                expense->SetFlags(128, allZero);
        }
        SetModified(false);
    });
}

void TLeasingFamily::ChangedTimeRange(int nMonths)
{
    RunInUpdate([&] {
        for (int k = 0; k < GetCount(); ++k)
            if (TLeasingItem *agreement = Agreement(k); agreement && agreement->NeedTimeRangeChanged())
                agreement->ChangedTimeRange(nMonths);
    });
}

void TLeasingFamily::CloneItems(TFamily *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TLeasingFamily.CloneItems");
    auto *dest = dynamic_cast<TLeasingFamily *>(Dest);
    if (dest) {
        // Only a leasing family can take over the stored number and the show options; another
        // family still receives the agreements.
        qint16 stored = FStoredGroupNo;
        dest->GetInfo(&stored, 703, 0, 0);
        dest->SetShowOptions(FShowOptions);
    }
    Dest->Clear();
    int counter = 0;
    Reorder(counter);
    // Agreements that begin after the copy ends are left out of it; this
    // variant keeps them.
    const TDateTime destTo = Dest->GetToTime();
    for (int k = 0; k < GetCount(); ++k) {
        TLeasingItem *agreement = Agreement(k);
        // The comparison is strict, so an agreement that begins exactly at the end of the copy is
        // still taken.
        if (!agreement || agreement->GetBeginDate() > destTo)
            continue;
        // The copy is created by class name, which keeps the agreement's actual class; a name that
        // cannot be created stops the cloning with an assertion.
        TKvorObject *copy = Dest->CreateNewKvorObject(QString::fromLatin1(agreement->ClassName()));
        KVOR_ASSERT(copy != nullptr, "TLeasingFamily.CloneItems: class not registered");
        agreement->CloneTo(copy);
    }
}

// Group 0 holds the family's own rows, other groups the agreements. So (0, 3) finds the running
// total, (5, 0) the agreement of group 5 and (5, 2) its line with ID 2. An unknown group gives
// null.
TKvorItem *TLeasingFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    if (AGroupNo == 0) {
        switch (AIdentNo) {
        case 1: return FRootItem.get();
        case 2: return FRootTotalWithNDS.get();
        case 3: return FRootGrandTotal.get();
        default: return nullptr;
        }
    }
    auto *agreement = dynamic_cast<TLeasingItem *>(TTreeFamily::FindItemWord(AGroupNo, 0));
    if (!agreement || AIdentNo == 0)
        return agreement;
    return agreement->FindItemWithID(AIdentNo);
}

void TLeasingFamily::Parse()
{
    // As the tree family links its items, but without initialising them:
    // an agreement's lines come from the stream.
    ParseTree(false);
    // The flag must be set before the call below, which would otherwise return at once. The
    // handler is installed after the tree is linked, so the totals are filled once by that call.
    FParsed = true;
    SetOnChange([this](TStreamable *) { LeasingListChanged(); });
    LeasingListChanged();
}

// Each entry pairs a class with its direct base and has to follow any change of base class.
KVOR_DEFINE_OBJECT_CLASS(TRootTotalWithNDS, TSlaveLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TRootGrandTotal, TRootTotalWithNDS)
KVOR_DEFINE_OBJECT_CLASS(TLeasingFamily, TTreeFamily)
