/*
 * Keeps the loan agreements of a variant together with six total rows, and evaluates, answers
 * queries about and copies them as one section. Agreements live in the family's item list; the
 * total rows are held apart in FTotalItems and reached by ident 1 to 6 or as group 0. An
 * evaluation runs the changed agreements first, sends every agreement the recalculation message,
 * and then has the total rows sum the agreements' data kinds column by column. The total rows must
 * match the variant's number of periods, so they are made in the constructor and checked again
 * after parsing.
 */
#include "loans/LoansFamily.h"

#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/PrivateMessages.h"
#include "loans/LeasingFamilies.h"
#include "loans/LeasingItems.h"
#include "loans/LoanItems.h"

#include <cmath>

using namespace Qt::StringLiterals;

// ---- the total rows ----------------------------------------------------------------------------

TTotalLoanItem::TTotalLoanItem(TKvorHostObject *AOwner) : TDescItem(AOwner, DefaultFieldsCount())
{
    auto *family = dynamic_cast<TFamily *>(AOwner);
    KVOR_ASSERT(family != nullptr, "TTotalLoanItem.Create");
    // The family owns its total rows through FTotalItems, so a row must not stay in the item list
    // as well: the loops over GetCount are meant to meet agreements.
    family->RemoveItemFromList(this);
}

void TTotalLoanItem::SetSeries(int Row, int I, Currency Value)
{
    if (I < 0 || I > GetRange())
        return;
    // Rounding comes before the comparison, so a sum that differs only beyond the second decimal
    // opens no update.
    const Currency v = RoundCurrency(Value, 2);
    if (v != MatrixValue(I, Row))
        RunInUpdate([&] { StoreMatrixValue(I, Row, v); });
}

void TTotalLoanItem::GetData(Currency &AData, int I, int J)
{
    // Kinds 0 to 3 are the stored rows and kind 4 reads row 0 a second time; any other kind gives
    // zero. SetData takes no kind 4.
    AData = J >= 0 && J <= 4 ? GetSeries(J == 4 ? 0 : J, I) : Currency();
}

void TTotalLoanItem::SetData(Currency AData, int I, int J)
{
    if (J >= 0 && J <= 3)
        SetSeries(J, I, AData);
}

void TTotalLoanItem::CreateParam(void *P)
{
    auto *r = CreateStructAs<TLoanItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TTotalLoanItem.CreateParam");
    FGroupNo = r->ItemGroupNo;
    FIdentNo = r->ItemIdentNo;
    // An empty name in the record leaves the present name of the row standing.
    if (!r->ItemName.isEmpty())
        FName = r->ItemName;
}

void TTotalLoanItem::AskParam(void *P)
{
    auto *r = CreateStructAs<TLoanItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TTotalLoanItem.AskParam");
    r->ItemGroupNo = FGroupNo;
    r->ItemIdentNo = FIdentNo;
}

void TTotalLoanItem::Init(void *)
{
    SetOnEvaluate(LoanTotalEvaluate);
}

// Decides which agreement groups a total row sums. The rows overlap: group 4 (loNewCredit) counts
// in rows 2, 3 and 6, so adding up all six rows would count money several times. Group 0 is taken
// by row 6 alone, so rows 1 and 2 need not add up to row 6 if such an agreement exists.
bool LoanTotalTakes(int Ident, int Group)
{
    switch (Ident) {
    case 1: return Group >= loOldCredit && Group <= loOldBudget;
    case 2: return Group >= loNewCredit && Group <= loNewBudget;
    case 3: return Group == loOldCredit || Group == loNewCredit;
    case 4: return Group == loOldLoan || Group == loNewLoan;
    case 5: return Group == loOldBudget || Group == loNewBudget;
    case 6: return Group >= 0 && Group <= loNewBudget;
    default: return false;
    }
}

void LoanTotalEvaluate(TKvorItem *Item, int Start, int Stop)
{
    auto *family = dynamic_cast<TLoansFamily *>(Item->Owner());
    KVOR_ASSERT(family != nullptr, "LoanProcs: the total row has no family");
    auto *total = static_cast<TTotalLoanItem *>(Item);
    const int ident = Item->GetIdentNo();
    // The agreements are chosen once, before the columns are walked. If none fits, the loop below
    // still writes zeros and so clears sums left from an earlier evaluation.
    std::vector<TLoanItem *> taken;
    for (int k = 0; k < family->GetCount(); ++k)
        if (TLoanItem *loan = family->Agreement(k); loan && LoanTotalTakes(ident, loan->GetGroupNo()))
            taken.push_back(loan);
    for (int i = Start; i <= Stop; ++i) {
        Currency sums[4];
        for (TLoanItem *loan : taken) {
            Currency v;
            loan->GetData(v, i, 11);
            sums[0] += v;
            loan->GetData(v, i, 12);
            sums[1] += v;
            loan->GetData(v, i, 13);
            sums[2] += v;
            // Interest comes from a different data kind for new agreements (21) than for the
            // others (15), and both go into the same row 3.
            loan->GetData(v, i, loan->IsNewAgreement() ? 21 : 15);
            sums[3] += v;
        }
        // SetSeries rounds the finished sum, not each agreement's share.
        for (int row = 0; row < 4; ++row)
            total->SetSeries(row, i, sums[row]);
    }
}

// ---- the family ------------------------------------------------------------------------------------

TLoansFamily::TLoansFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner)
{
    FIdentNo = kLoansFamilyNo;
    FPriority = 10;
    // The problem lists always describe the last evaluation.
    SetOnChanging([this](TStreamable *) {
        ClearErrors();
        ClearWarnings();
    });
    MakeTotalRows();
}

TLoansFamily::~TLoansFamily()
{
    // The rows refer to this family as their owner, so they are destroyed here, while the family
    // is still whole.
    for (auto &row : FTotalItems)
        row.reset();
}

TTotalLoanItem *TLoansFamily::TotalItem(int Ident) const
{
    // Idents count from 1, so slot 0 of the array stays unused; an ident outside 1 to 6 gives
    // null.
    return Ident >= 1 && Ident <= 6 ? FTotalItems[size_t(Ident)].get() : nullptr;
}

TLoanItem *TLoansFamily::Agreement(int Idx)
{
    // Gives null for an item that is not a loan agreement, which is why the loops here test the
    // result.
    return dynamic_cast<TLoanItem *>(GetItems(Idx));
}

void TLoansFamily::MakeTotalRows()
{
    static const QString names[] = {u"Всего по старым соглашениям"_s, u"Всего по новым соглашениям"_s,
                                    u"Всего по кредитам"_s,           u"Всего по займам"_s,
                                    u"Всего по бюджетным ссудам"_s,   u"Всего по всем соглашениям"_s};
    const int columns = GetRange() + 1;
    for (int ident = 1; ident <= 6; ++ident) {
        // A family made before its variant knew its periods makes its rows again.
        std::unique_ptr<TTotalLoanItem> &slot = FTotalItems[size_t(ident)];
        // A row whose matrix already has the right width is kept with its values. Replacing a row
        // destroys the old one, so pointers obtained from TotalItem must not be held across a
        // change of the period count.
        if (slot && slot->MatrixColumns() == columns)
            continue;
        TLoanItemCreateStruct record;
        KvorInitLoanItemCreateStruct(&record);
        record.ItemIdentNo = qint16(ident);
        record.ItemName = names[ident - 1];
        auto row = std::make_unique<TTotalLoanItem>(this);
        row->CreateParam(&record);
        slot = std::move(row);
    }
    SetTotalEvaluators();
}

void TLoansFamily::SetTotalEvaluators()
{
    for (int ident = 1; ident <= 6; ++ident)
        FTotalItems[size_t(ident)]->Init(nullptr);
}

void TLoansFamily::Parse()
{
    RunInUpdate([&] {
        // The inherited parsing runs first, so that the rows are measured against the range that
        // holds after it.
        TTreeFamily::Parse();
        MakeTotalRows();
    });
}

TKvorItem *TLoansFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    // Group 0 is reserved for the total rows here, so an agreement with group 0 cannot be found by
    // this search.
    if (AGroupNo == 0)
        return TotalItem(AIdentNo);
    return TTreeFamily::FindItemWord(AGroupNo, AIdentNo);
}

quint16 TLoansFamily::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    static const char *const kPlace = "TLoansFamily.GetInfo";
    const auto sumOf = [&](int Kind) {
        Currency sum;
        for (int k = 0; k < GetCount(); ++k)
            if (TLoanItem *loan = Agreement(k)) {
                Currency v;
                loan->GetData(v, I, Kind);
                sum += v;
            }
        Dst.Ref<Currency>(kPlace) = sum;
        return Code;
    };
    switch (Code) {
    case 420:
        Dst.Ref<TKvorObject *>(kPlace) = FindItemWord(qint16(I), qint16(J));
        return Code;
    case 2301: return sumOf(11);
    case 2302: {
        // The interest paid weighted by each agreement's share of its debt.
        // An agreement without debt and repayment in the period has no share:
        // it is passed over (it used to wipe out the sum of those before it).
        // Debt, repayment and interest are all read in the variant's currency.
        Currency result;
        try {
            for (int k = 0; k < GetCount(); ++k) {
                TLoanItem *loan = Agreement(k);
                if (!loan)
                    continue;
                Currency rest, paid, repaid;
                loan->GetData(rest, I, 11);
                loan->GetData(paid, I, 15);
                loan->GetData(repaid, I, 13);
                const double r = rest.ToDouble();
                const double g = r + repaid.ToDouble();
                if (g == 0)
                    continue;
                // With a debt of 300 left, 100 repaid and 40 interest paid, the share is 300 * 40
                // / 400 = 30. An agreement repaid in full within the period has r = 0 and adds
                // nothing.
                result += Currency::FromDouble(r * paid.ToDouble() / g);
            }
        } catch (const Exception &) {
            // A failure in one agreement discards the whole sum, so the answer is zero and not a
            // partial figure.
            result = Currency();
        }
        Dst.Ref<Currency>(kPlace) = result;
        return Code;
    }
    case 2303: return sumOf(1);
    case 2304: return sumOf(15);
    default: return TTreeFamily::GetInfo(Dst, Code, I, J);
    }
}

void TLoansFamily::Evaluate(int FromIndex, int ToIndex)
{
    // Column 0 holds the opening debt of the old agreements and is not recomputed.
    if (FromIndex <= 0)
        FromIndex = 1;
    if (GetModified() || GetInUse()) {
        RunInUpdate([&] {
            for (int k = 0; k < GetCount(); ++k) {
                TLoanItem *loan = Agreement(k);
                if (!loan)
                    continue;
                if (loan->GetModified())
                    loan->Evaluate(FromIndex, ToIndex);
                // Sent to every agreement, including those that were unchanged and skipped the
                // evaluation above.
                loan->Perform(VmRecalcSchedule, 0, 0);
            }
        });
    }
    const int range = GetRange();
    // The totals are rebuilt over the full range from column 0, whatever columns were asked for
    // and even when no agreement was evaluated.
    for (int ident = 1; ident <= 6; ++ident)
        FTotalItems[size_t(ident)]->Evaluate(0, range);
    SetModified(false);
}

void TLoansFamily::CloneItems(TFamily *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TLoansFamily.CloneItems");
    Dest->Clear();
    const TDateTime destFrom = Dest->GetFromTime();
    const TDateTime destTo = Dest->GetToTime();
    for (int k = 0; k < GetCount(); ++k) {
        TLoanItem *loan = Agreement(k);
        if (!loan)
            continue;
        TLoanItemCreateStruct record;
        KvorInitLoanItemCreateStruct(&record);
        loan->AskParam(&record);
        // A new agreement is left out when its term lies wholly outside the target's time range;
        // one that ends exactly on destFrom or begins exactly on destTo is still copied. Other
        // agreements are copied whatever their dates.
        if (loan->IsNewAgreement() && (record.ItemBeginDate > destTo || record.ItemEndDate < destFrom))
            continue;
        // The copy is created inside Dest by class name, so the loan classes must have been
        // registered beforehand.
        TKvorObject *copy = Dest->CreateNewKvorObject(QString::fromLatin1(loan->ClassName()));
        KVOR_ASSERT(copy != nullptr, "TLoansFamily.CloneItems: class not registered");
        loan->CloneTo(copy);
    }
}

void TLoansFamily::ChangedTimeRange(int nMonths)
{
    RunInUpdate([&] {
        // TLoanItem asks for this only when it is a new agreement; the old ones keep their columns
        // as they are.
        for (int k = 0; k < GetCount(); ++k)
            if (TLoanItem *loan = Agreement(k); loan && loan->NeedTimeRangeChanged())
                loan->ChangedTimeRange(nMonths);
    });
}

bool TLoansFamily::HandleMessage(TMessage &M)
{
    if (M.Msg == VmConvertInvestPlan) {
        // A new-investment project starts from nothing: no agreements of before.
        if (GetIsNewInvestPrj())
            for (int k = GetCount() - 1; k >= 0; --k)
                if (TLoanItem *loan = Agreement(k); loan && !loan->IsNewAgreement())
                    delete loan;
        // The message counts as handled even when nothing was deleted, and the inherited handler
        // does not see it.
        return true;
    }
    return TTreeFamily::HandleMessage(M);
}

KVOR_DEFINE_OBJECT_CLASS(TTotalLoanItem, TDescItem)
KVOR_DEFINE_OBJECT_CLASS(TLoansFamily, TTreeFamily)
