#include "partners/SumPartnerItems.h"

#include "core/ClassCasts.h"
#include "core/Families.h"

#include <algorithm>

using namespace PartnerUnits;

namespace {

constexpr int kSumLongBalanceRow = 24;
constexpr int kSumShortBalanceRow = 25;
// The rules of advances' VAT apply to summaries of periods after this date.
TDateTime AdvancePaymentRulesDate()
{
    return EncodeDate(2009, 1, 1);
}

} // namespace

std::vector<TPartnerItem *> TSumPartnerItem::PartnerRows()
{
    return Partners();
}

const std::vector<TPartnerItem *> &TSumPartnerItem::Partners()
{
    TKvorHostObject *family = GetFamily();
    if (family == FPartnersFamily && family && family->ListGeneration() == FPartnersGeneration &&
        FGroupNo == FPartnersGroup)
        return FPartners;
    FPartners.clear();
    FPartnersFamily = family;
    FPartnersGroup = FGroupNo;
    if (!family)
        return FPartners;
    FPartnersGeneration = family->ListGeneration();
    thread_local TClassCast<TPartnerItem> asPartner;
    for (int i = 0; i < family->GetCount(); ++i)
        if (auto *row = asPartner(family->GetItems(i)); row && row->GetGroupNo() == FGroupNo)
            FPartners.push_back(row);
    return FPartners;
}

Currency TSumPartnerItem::SumOfPartners(int I, int J)
{
    Currency sum;
    for (TPartnerItem *row : Partners()) {
        Currency v;
        row->GetData(v, I, J);
        sum += v;
    }
    return sum;
}

// Only a partner that trades in excisable products settles the excise of its
// turnover (a partner without excise is paid none, whatever its rows hold).
// A partner whose rows hold no excise adds nothing either way, and is not asked.
Currency TSumPartnerItem::TurnoverExcise(int I)
{
    Currency sum;
    for (TPartnerItem *row : Partners()) {
        Currency v[4];
        bool any = false;
        for (int k = 0; k < 4; ++k) {
            row->GetData(v[k], I, 17 + k);
            any = any || !v[k].IsZero();
        }
        if (!any || !row->GetHasExcise())
            continue;
        for (const Currency &value : v)
            sum += value;
    }
    return sum;
}

int TSumPartnerItem::GetChildrenCount()
{
    int n = 0;
    for (TPartnerItem *row : PartnerRows())
        if (row->GetChildrenCount() > 0)
            ++n;
    return n;
}

void TSumPartnerItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (J < 0 || I < 0 || I > GetRange())
        return;
    const Currency s = Row(I, 0);
    if (J >= 33 && J <= 36) {
        const Currency a = Row(I, J - 32);
        if (!a.IsZero() && !s.IsZero())
            AData = RoundRaw(static_cast<long double>(a.Raw()) / s.Raw() * 100 * 10000);
        return;
    }
    if (J >= 65 && J <= 68) {
        const Currency a = Row(I, J - 64);
        if (!a.IsZero() && !s.IsZero())
            AData = RoundRaw(static_cast<long double>(a.Raw()) / s.Raw() * kFullShare);
        return;
    }
    switch (J) {
    case 24:
        AData = Row(I, 8);
        return;
    case 32:
        AData = Currency::FromRaw(kFullPercent);
        return;
    case 73:
        AData = Row(I, kSumLongBalanceRow);
        return;
    case 78:
        if (FGroupNo == 12000)
            AData = Row(I, kSumShortBalanceRow);
        return;
    case 83:
    case 84:
    case 88:
    case 89:
        AData = SumOfPartners(I, J);
        return;
    case 90:
    case 91:
        if (FGroupNo != 12000 && FGroupNo != 28000 && I >= 1 && GetDate(I - 1) > AdvancePaymentRulesDate())
            AData = SumOfPartners(I, J);
        return;
    default:
        break;
    }
    if (J == kPartnersTurnoverExciseKind) {
        if (I >= 1)
            AData = TurnoverExcise(I);
        return;
    }
    if ((J >= kPartnersDebitChangeKind && J <= kPartnersLongCreditChangeKind) || J == kPartnersAdvancesPaidChangeKind ||
        J == kPartnersAdvancesReceivedChangeKind) {
        const int k = J >= kPartnersDebitChangeKind ? J - kPartnersDebitChangeKind : 3 + J - kPartnersAdvancesPaidChangeKind;
        const std::vector<Currency> &changes = FBalanceChanges[k];
        if (size_t(I) < changes.size())
            AData = changes[size_t(I)];
        return;
    }
    if (J >= 150 && J <= 182) {
        const int kind = J == 161 ? 150 : J;
        const bool customers = FGroupNo == 12000;
        if ((customers && kind >= 150 && kind <= 160) || (!customers && kind >= 170))
            AData = SumOfPartners(I, kind);
        return;
    }
    // The other kinds read their row; the kinds past the matrix answer nothing.
    if (J % 32 < DefaultFieldsCount() && J < 150)
        AData = Row(I, J % 32);
}

void TSumPartnerItem::SetData(Currency AData, int I, int J)
{
    const bool known = (J >= 0 && J <= 23) || (J >= 33 && J <= 36) || (J >= 65 && J <= 68);
    if (!known || I < 0 || I > GetRange())
        return;
    const Currency s = Row(I, 0);
    Currency value = AData;
    if (J >= 33 && J <= 36)
        value = RoundRaw(static_cast<long double>(AData.Raw()) / 10000 / 100 * s.Raw());
    else if (J >= 65 && J <= 68)
        value = RoundRaw(static_cast<long double>(AData.Raw()) / kFullShare * s.Raw());
    TBasePartnerItem::SetData(value, I, J % 32);
}

void TSumPartnerItem::Evaluate(int FromIndex, int ToIndex)
{
    RunInUpdate([&] {
        const auto rows = PartnerRows();
        for (TPartnerItem *row : rows)
            row->Evaluate(FromIndex, ToIndex);
        for (int p = qMax(FromIndex, 0); p <= qMin(ToIndex, GetRange()); ++p) {
            for (int k = 0; k <= 23; ++k)
                PutRow(p, k, SumOfPartners(p, k == 8 ? 24 : k));
            PutRow(p, kSumLongBalanceRow, SumOfPartners(p, 73));
            if (FGroupNo == 12000)
                PutRow(p, kSumShortBalanceRow, SumOfPartners(p, 78));
        }
        EvaluateBalances();
    });
    SetModified(false);
}

// A partner's balances since the start of planning run over every period,
// each amount with its VAT, as the partner pays it or is paid, and each
// stands on its own: the advances paid or received and not yet shipped or
// supplied against, the credit of up to a year less its repayments, and the
// credit of more than a year less its repayments. A customer owes what was
// shipped on credit and not repaid, and is owed the advances it paid ahead
// of its goods; a supplier is owed what it supplied on credit and not paid
// yet, and owes back the advances paid it ahead of its supplies. None of
// these is set off against another, even of the same partner; a balance that
// turns to the other side (a credit repaid beyond itself, goods shipped
// against advances that were not paid) stands there among the debts.
void TSumPartnerItem::EvaluateBalances()
{
    const int range = GetRange();
    for (std::vector<Currency> &changes : FBalanceChanges)
        changes.assign(size_t(std::max(range, 0)) + 1, Currency());
    const bool customers = FGroupNo == 12000;
    if (!customers && FGroupNo != 18000 && FGroupNo != 24000)
        return;
    for (TPartnerItem *row : PartnerRows()) {
        const auto kind = [row](int I, int J) {
            Currency v;
            row->GetData(v, I, J);
            return v;
        };
        // The excise of a partner with excise is settled with the amounts, as
        // its payments carry it.
        const bool excise = row->GetHasExcise();
        const auto excised = [&](int I, int J) { return excise ? kind(I, J) : Currency(); };
        // Debit positive: the advances, the short-term and the long-term
        // position.
        Currency advance, shortTerm, longTerm, before[5];
        for (int p = 1; p <= range; ++p) {
            // Each amount with its VAT and excise: that of an advance (13, 21)
            // and of the part shipped against advances (10, 18), of the credit
            // (11, 12; 19, 20) and of its repayments (14, 15; 22, 23).
            const Currency advances =
                kind(p, 5) + kind(p, 13) + excised(p, 21) - kind(p, 2) - kind(p, 10) - excised(p, 18);
            const Currency credit = kind(p, 3) + kind(p, 11) + excised(p, 19) - kind(p, 6) - kind(p, 14) - excised(p, 22);
            const Currency longCredit =
                kind(p, 4) + kind(p, 12) + excised(p, 20) - kind(p, 7) - kind(p, 15) - excised(p, 23);
            advance += customers ? -advances : advances;
            shortTerm += customers ? credit : -credit;
            longTerm += customers ? longCredit : -longCredit;
            const Currency zero;
            const Currency advanceDebit = std::max(advance, zero), advanceCredit = std::max(-advance, zero);
            const Currency longOwed = std::max(-longTerm, zero);
            const Currency now[5] = {
                std::max(shortTerm, zero) + std::max(longTerm, zero) + (customers ? advanceDebit : zero),
                std::max(-shortTerm, zero) + (customers ? longOwed : advanceCredit),
                customers ? zero : longOwed,
                customers ? zero : advanceDebit,
                customers ? advanceCredit : zero,
            };
            for (int k = 0; k < 5; ++k) {
                FBalanceChanges[k][size_t(p)] += now[k] - before[k];
                before[k] = now[k];
            }
        }
    }
}

quint16 TSumPartnerItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    if (Code == 2) {
        Dst.Ref<QString>("TSumPartnerItem.GetInfo(2)") = GetName();
        return Code;
    }
    return TBasePartnerItem::GetInfo(Dst, Code, I, J);
}

void TSumPartnerItem::AskData(void *P)
{
    auto *record = CreateStructAs<TPartnerDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(record != nullptr, "TSumPartnerItem.AskData");
    AskRecordValues(*record, RecordPeriod(*record, "TSumPartnerItem.AskData"));
}

void TSumPartnerItem::AssignData(void *P)
{
    auto *record = CreateStructAs<TPartnerDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(record != nullptr, "TSumPartnerItem.AssignData");
    const int i = RecordPeriod(*record, "TSumPartnerItem.AssignData");
    SetData(record->S, i, 0);
    for (int k = 0; k < 4; ++k)
        SetData(record->Shares[k], i, 1 + k);
    for (int k = 0; k < 3; ++k)
        SetData(record->Payments[k], i, 5 + k);
    for (int k = 0; k < 8; ++k)
        SetData(record->NDS[k], i, 8 + k);
}

KVOR_DEFINE_OBJECT_CLASS(TSumPartnerItem, TBasePartnerItem)
