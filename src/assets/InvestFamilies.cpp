/*
 * Evaluates a plan's investment rows and spreads financing costs over the objects being built. The
 * tree family binds its root row in Parse, has that root evaluate the rows, and compares the
 * unfinished investment of period 0 with the opening balance. The other family borrows the same
 * root, turns interest and costs in progress into a share per period, and passes the shares to the
 * root's CalcInvest, which works out the values put into service. It therefore relies on
 * unfinished costs the first family has already filled in. Both skip the work when they are
 * neither modified nor in use.
 */
#include "assets/InvestFamilies.h"

#include "assets/AssetValues.h"
#include "assets/FundsItems.h"
#include "assets/InvestItems.h"
#include "assets/LoanServFamily.h"
#include "assets/OldInvestConversions.h"
#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/PrivateMessages.h"
#include "core/StreamFormat.h"
#include "core/StringResources.h"
#include "economics/EcoConsts.h"
#include "economics/OneDataItems.h"

#include <vector>

using namespace Qt::StringLiterals;
using AssetValues::KindOf;
using AssetValues::Require;
using AssetValues::ScaledWhole;

namespace {

// Evaluate fills the three number and currency pairs in this order: unfinished investment, balance
// figure, difference. Text and argument list have to change together.
const bool kInvestFamiliesTexts = RegisterStringResources({
    {11041, u"Величина незавершенных капвложений (%.3n %s) превышает их стоимость по исходному балансу (%.3n %s), на %.3n %s (см. \"Исходный баланс\", \"Незавершенные капвложения\")."_s},
});

} // namespace

// ---- TInvestFamily -----------------------------------------------------------------------------

TInvestFamily::TInvestFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner)
{
    FIdentNo = kInvestFamilyNo;
    FPriority = 20;
}

TFamilyNumbers TInvestFamily::GetWatchedFamilies()
{
    // The check in Evaluate reads a line of the balance family, so a change there concerns this
    // family too.
    TFamilyNumbers watched;
    watched.Include(quint8(eco::kBalanceFamily));
    return watched;
}

void TInvestFamily::Parse()
{
    RunInUpdate([&] {
        TTreeFamily::Parse();
        TKvorItem *root = nullptr;
        AssignStdItem(kInvestGroup, 0, root);
        FRoot = dynamic_cast<TInvestItem *>(root);
        KVOR_ASSERT(FRoot != nullptr, "TInvestFamily.Parse");
        // Objects read without a supplier get theirs once the list is linked:
        // a row made while the list is walked would upset the walk.
        std::vector<TNewInvestItem *> bare;
        for (int k = 0; k < GetCount(); ++k)
            if (auto *row = dynamic_cast<TNewInvestItem *>(GetItems(k)); row && row->NeedsSupplier())
                bare.push_back(row);
        // MakeDefaultSupplier clears the mark before it does anything else, so a later Parse does
        // not give the same object a second row.
        for (TNewInvestItem *row : bare)
            row->MakeDefaultSupplier();
    });
}

void TInvestFamily::Reorder(int &Index)
{
    // A family not linked yet (a template being written) finds its root by key.
    TKvorItem *root = FRoot ? FRoot : TTreeFamily::FindItemWord(kInvestGroup, 0);
    if (root)
        root->Reorder(Index);
    else
        TTreeFamily::Reorder(Index);
}

bool TInvestFamily::HandleMessage(TMessage &M)
{
    if (M.Msg != VmTaxesAskInvest)
        return TTreeFamily::HandleMessage(M);
    // Of the supplier rows, those with the customs option are affected. The root must be marked as
    // well, because its own Evaluate returns at once when it is neither modified nor in use.
    for (int k = 0; k < GetCount(); ++k)
        if (auto *row = dynamic_cast<TKvorItem *>(GetItems(k));
            row && row->GetGroupNo() >= 24000 && row->GetItemOptions().Contains(pioCustoms))
            row->SetModified(true);
    if (FRoot)
        FRoot->SetModified(true);
    return true;
}

void TInvestFamily::Evaluate(int FromIndex, int ToIndex)
{
    if (!GetModified() && !GetInUse())
        return;
    KVOR_ASSERT(FRoot != nullptr, "TInvestFamily.Evaluate");
    RunInUpdate([&] {
        // The root goes first: its pass over period 0 adds up the unfinished costs that the check
        // below reads. A recalculation from a later period stops after this and leaves an error
        // found earlier in place.
        FRoot->Evaluate(FromIndex, ToIndex);
        if (FromIndex != 0)
            return;
        ClearErrorsIn(0, 0, 0, 0);
        // A variant whose opening balance lacks the line has nothing to compare with.
        auto *line = dynamic_cast<TKvorObject *>(SearchObject(eco::kBalanceFamily, 0, 1300));
        if (!line)
            return;
        const Currency b = KindOf(line, 0, 0);
        const Currency n = KindOf(FRoot, 0, 12);
        // Equal amounts pass; the error is raised when the unfinished investment is strictly
        // larger than the balance line.
        if (!(b < n))
            return;
        // Both amounts are scaled before they are subtracted, so the figures in the message agree
        // with each other: 120 against 100 is reported as 20 too much.
        const Currency bs = ScaledWhole(this, b);
        const Currency ns = ScaledWhole(this, n);
        const QString money = GetScaledCurrencyName().toLower();
        AddErrorDescription(11041, 0, 0, 0, {ns, money, bs, money, ns - bs, money});
    });
    SetModified(false);
}

void TInvestFamily::LoadTailFromStream(TStream &Stream)
{
    TTreeFamily::LoadTailFromStream(Stream);
    // The conversion works on rows already in the list, so it has to follow the inherited loading.
    if (ReadingFormatVersion() <= 13)
        ConvertOldInvestmentsWith(this);
}

// ---- TSubInvestFamily ----------------------------------------------------------------------------

TSubInvestFamily::TSubInvestFamily(TKvorHostObject *AOwner) : TFamily(AOwner)
{
    FIdentNo = 27;
    FPriority = 21;
    // The row is taken out of the family's list again, which leaves the unique_ptr as its owner.
    const auto row = [&](int Ident) {
        auto item = std::make_unique<TStorageItem>(this);
        RemoveItemFromList(item.get());
        item->SetIdentNo(qint16(Ident));
        return item;
    };
    FSumCost = row(1);
    FCostNA = row(2);
    FSumOPF = row(4);
    FInterest = row(5);
}

TSubInvestFamily::~TSubInvestFamily() = default;

// Gives null for other numbers, 3 included. The family keeps ownership of the row.
TKvorItem *TSubInvestFamily::Row(int Ident) const
{
    switch (Ident) {
    case 1: return FSumCost.get();
    case 2: return FCostNA.get();
    case 4: return FSumOPF.get();
    case 5: return FInterest.get();
    default: return nullptr;
    }
}

TFamilyNumbers TSubInvestFamily::GetWatchedFamilies()
{
    TFamilyNumbers watched;
    watched.Include(quint8(kInvestFamilyNo));
    watched.Include(quint8(29));
    return watched;
}

void TSubInvestFamily::Parse()
{
    // Cleared first, so that a plan without the investment family leaves it null and Evaluate does
    // nothing.
    FInvest = nullptr;
    if (auto *family = dynamic_cast<TInvestFamily *>(SearchObject(kInvestFamilyNo, 0, 0)))
        FInvest = family->Root();
    // Each Parse sets this binding anew, so a row given through SetInvestPercents has to be given
    // after it.
    FInvestPercents = SearchObject(kLoanServicingFamilyNo, 0, 0) ? FInterest.get() : nullptr;
}

// The interest of new investment loans paid in each period from FromIndex on
// while something is being built: what the other expenses leave out.
void TSubInvestFamily::EvaluateInterest(int FromIndex)
{
    TKvorItem *rouble = dynamic_cast<TKvorItem *>(SearchObject(kLoanServicingFamilyNo, 0, 19));
    TKvorItem *currency = dynamic_cast<TKvorItem *>(SearchObject(kLoanServicingFamilyNo, 0, 20));
    for (int i = FromIndex; i <= GetRange(); ++i) {
        Currency interest;
        // Both loan rows must exist and the root must have unfinished costs in the period;
        // otherwise the zero is stored, which also wipes an earlier result.
        if (rouble && currency && !KindOf(FInvest, i, 12).IsZero())
            interest = rouble->GetSValue(i) + currency->GetSValue(i);
        FInterest->SetSValue(i, interest);
    }
}

void TSubInvestFamily::Evaluate(int FromIndex, int ToIndex)
{
    // Nothing is capitalised in period 0, so a pass that ends there has no work here.
    if ((!GetModified() && !GetInUse()) || ToIndex == 0 || !FInvest)
        return;
    const int range = GetRange();
    FromIndex = std::max(FromIndex, 1);
    RunInUpdate([&] {
        // Without financing costs to capitalise the objects enter service at
        // their own costs; the root still totals them.
        if (!FInvestPercents) {
            // This return leaves just the lambda; the modified mark is still cleared below.
            FInvest->CalcInvest(nullptr);
            return;
        }
        // A row bound from outside is used as it stands, and just the family's own row is
        // refilled.
        if (FInvestPercents == FInterest.get())
            EvaluateInterest(FromIndex);
        // Resizing keeps the shares of the periods before FromIndex. They are still needed, as
        // CalcInvest adds up from period 1.
        FPartInvest.resize(size_t(range) + 1, 0.0);
        // The sums below are built by adding to what is stored, so the periods to be recalculated
        // start from zero.
        for (int i = FromIndex; i <= range; ++i) {
            for (TKvorItem *row : {FCostNA.get(), FSumCost.get(), FSumOPF.get()})
                row->SetSValue(i, Currency());
            FPartInvest[size_t(i)] = 0.0;
        }
        for (int k = 0; k < FInvest->GetCount(); ++k) {
            auto *row = dynamic_cast<TCustomInvestItem *>(FInvest->GetItems(k));
            KVOR_ASSERT(row != nullptr, "TSubInvestFamily.Evaluate");
            if (row->FlagSet(kFundsLand) || !row->FlagSet(kFundsFixedAsset))
                continue;
            for (int i = FromIndex; i <= range; ++i) {
                FSumOPF->SetSValue(i, FSumOPF->GetSValue(i) + KindOf(row, i, 15));
                // Rows of group 0 stay out of the base, just as the root leaves them out when it
                // hands the shares on.
                if (row->GetGroupNo() != 0)
                    FCostNA->SetSValue(i, FCostNA->GetSValue(i) + row->GetNAValue(i));
            }
        }
        for (int i = FromIndex; i <= range; ++i) {
            FSumCost->SetSValue(i, KindOf(FInvest, i, 72));
            // With interest of 30 and costs in progress of 600 the share is 0.05, so an object
            // that has cost 200 so far takes 10 for that period. Without costs in progress the
            // share stays 0 and nothing is divided by zero.
            if (const Currency na = FCostNA->GetSValue(i); !na.IsZero())
                FPartInvest[size_t(i)] = double(FInvestPercents->GetSValue(i).ToLongDouble() / na.ToLongDouble());
        }
        FInvest->CalcInvest(&FPartInvest);
    });
    SetModified(false);
}

void FillInvestFamilyRoot(TFamily *Family)
{
    auto *invest = dynamic_cast<TInvestFamily *>(Family);
    // The cast gives null for a family of another kind, and the key lookup keeps a second root
    // from being made.
    if (!invest || invest->TTreeFamily::FindItemWord(kInvestGroup, 0))
        return;
    auto *root = new TSumInvestItem(invest);
    TFundsItemCreateStruct record;
    KvorInitFundsItemCreateStruct(&record);
    record.ItemGroupNo = kInvestGroup;
    record.ItemName = u"ИНВЕСТИЦИИ, всего"_s;
    record.ItemFlags = kFundsSystem;
    root->CreateParam(static_cast<TKvorCreateStruct *>(&record));
}

KVOR_DEFINE_OBJECT_CLASS(TInvestFamily, TTreeFamily)
KVOR_DEFINE_OBJECT_CLASS(TSubInvestFamily, TFamily)
