/*
 * Computes up to four rows of sums over the indirect cost rows and shows them together with rows
 * borrowed from other families of the same variant. Parse fits the family's own rows to the
 * current range and then links the borrowed ones, so it has to run once the variant knows its
 * periods. FindItemWord maps a group and ident to the family that holds the row, and both Parse
 * and Evaluate go through it. Evaluate reads the cost rows period by period and stores the sums in
 * the own rows. Borrowed rows share the list with own rows but are told apart by address, because
 * this family must not free them.
 */
#include "economics/AnlEcoFamilies.h"

#include "economics/EcoConsts.h"
#include "economics/OneDataItems.h"

using namespace eco;

KVOR_DEFINE_OBJECT_CLASS(TAnlEcoFamily, TFamily)

namespace {

TOneDataEcoItem *OwnRow(TFamily *Family, qint16 Group, qint16 Ident)
{
    auto *row = new TOneDataEcoItem(Family);
    row->SetGroupNo(Group);
    row->SetIdentNo(Ident);
    return row;
}

Currency Reported(TKvorItem *Row, int T)
{
    Currency v;
    Row->GetData(v, T, kKindSRounded);
    return v;
}

void StoreSum(TOneDataEcoItem *Row, int T, Currency Value)
{
    // Inside an update of the row: a computed value does not mark it edited.
    Row->RunInUpdate([&] { Row->SetSValue(T, Value); });
}

} // namespace

TAnlEcoFamily::TAnlEcoFamily(TKvorHostObject *AOwner) : TFamily(AOwner)
{
    FIdentNo = kAnlEcoFamily;
    FPriority = kAnlEcoPriority;
    MakeOwnRows();
}

// Frees the previous own rows before making new ones, so a pointer to an own row kept elsewhere
// does not survive a change of range. The four fields must be null or valid on entry.
void TAnlEcoFamily::MakeOwnRows()
{
    for (TOneDataEcoItem *row : {FOtherExps, FOtherSalary, FOtherCommercial, FOtherConst})
        delete row;
    // These two are made again only for production and agro; for other kinds they must be null,
    // since IsOwnRow compares against them and Evaluate tests them.
    FOtherSalary = FOtherCommercial = nullptr;
    FOtherExps = OwnRow(this, kIndirectGroup, 23);
    const TCalcType kind = GetEntType();
    if (kind == etPRODUCTION || kind == etAGRO) {
        FOtherSalary = OwnRow(this, kIndirectGroup, 52);
        FOtherCommercial = OwnRow(this, kIndirectGroup, 53);
    }
    FOtherConst = OwnRow(this, 0, 71);
}

TAnlEcoFamily::~TAnlEcoFamily()
{
    // Borrowed rows may be gone already (their family can go first): they
    // are told apart from the own rows by address only, never touched.
    for (int i = GetCount() - 1; i >= 0; --i)
        if (TKvorObject *row = GetItems(i); !IsOwnRow(row))
            RemoveFromList(row);
}

bool TAnlEcoFamily::IsOwnRow(TKvorObject *Row) const
{
    return Row && (Row == FOtherExps || Row == FOtherSalary || Row == FOtherCommercial || Row == FOtherConst);
}

int TAnlEcoFamily::BorrowedCount()
{
    int n = 0;
    for (int i = 0; i < GetCount(); ++i)
        n += IsOwnRow(GetItems(i)) ? 0 : 1;
    return n;
}

// The row stays the property of its own family, which is why the destructor takes it out of this
// list again.
void TAnlEcoFamily::Borrow(TKvorItem *Row)
{
    // A second link of the variant finds the row borrowed already.
    if (Row && IndexOf(Row) < 0)
        RunInUpdate([&] { Insert(GetCount(), Row); });
}

void TAnlEcoFamily::Parse()
{
    TKvorObject *project = GetProject();
    if (!project)
        return;
    // The family may be made before the variant knows its periods: its rows,
    // computed anew at every evaluation, are then made again for the range.
    if (FOtherExps->MatrixColumns() != GetRange() + 1)
        MakeOwnRows();
    if (GetEntType() == etTRADE)
        Borrow(dynamic_cast<TKvorItem *>(project->SearchObject(kTradeFamily, 6, 5)));
    // A fact variant borrows at most the trade row above.
    if (GetIsFact())
        return;
    if (GetEntType() != etTRADE)
        Borrow(FindItemWord(0, 2));
    Borrow(FindItemWord(0, 100));
    Borrow(FindItemWord(64, 0));
    Borrow(FindItemWord(128, 1));
    Borrow(FindItemWord(128, 0));
}

// Rows already in this family win; otherwise the group decides which family of the variant is
// asked.
TKvorItem *TAnlEcoFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    if (TKvorItem *own = TFamily::FindItemWord(AGroupNo, AIdentNo))
        return own;
    TKvorObject *project = GetProject();
    if (!project)
        return nullptr;
    const bool trade = GetEntType() == etTRADE;
    const auto search = [&](qint16 Family) {
        return Family > 0 ? dynamic_cast<TKvorItem *>(project->SearchObject(Family, AGroupNo, AIdentNo)) : nullptr;
    };
    if (GetIsFact()) {
        if (AGroupNo == 1)
            return search(trade ? kTradeFamily : kFactGainFamily);
        // For a fact variant the group alone decides and there is no second attempt: (0, 2) goes
        // to the costs family, (128, 1) to the profit family.
        return search(AGroupNo < 64 ? kFactCostsFamily : kFactProfitFamily);
    }
    qint16 family = 0;
    switch (AGroupNo) {
    case 0: case 2: case 4: case 6: family = GetCostPriceFamilyNo(); break;
    case 1: family = trade ? kTradeFamily : kPlanProductFamily; break;
    case 16: case 32: case 48: family = kPlanStaffFamily; break;
    case 128: family = kPlanProfitFamily; break;
    default: break;
    }
    // A group without a case, such as 64, leaves the family at 0, so this search yields null and
    // the taxes family is asked. The same fallback serves a listed group whose family lacks the
    // row.
    if (TKvorItem *row = search(family))
        return row;
    return search(kTaxesFamily);
}

// Numbers added here must lie within 1 to 36, the span ForWatchedFamilies scans.
TFamilyNumbers TAnlEcoFamily::GetWatchedFamilies()
{
    const bool trade = GetEntType() == etTRADE;
    TFamilyNumbers numbers;
    if (GetIsFact()) {
        for (quint8 n : {quint8(kFactCostsFamily), quint8(kFactProfitFamily)})
            numbers.Include(n);
        numbers.Include(quint8(trade ? kTradeFamily : kFactGainFamily));
    } else if (trade) {
        numbers.Include(quint8(kTradeFamily));
        numbers.Include(quint8(kTradeCostsFamily));
    } else {
        numbers.Include(quint8(kPlanProductFamily));
        numbers.Include(quint8(kPlanExpensesFamily));
    }
    return numbers;
}

template <class F>
void TAnlEcoFamily::ForWatchedFamilies(F &&Visit)
{
    const TFamilyNumbers watched = GetWatchedFamilies();
    TKvorObject *project = GetProject();
    for (int n = 1; n <= 36 && project; ++n)
        if (watched.Contains(quint8(n)))
            if (TKvorObject *family = project->SearchObject(qint16(n), 0, 0))
                Visit(family);
}

// The watched families come before the own rows, so an action reaches the source rows before the
// sums built on them.
void TAnlEcoFamily::ForEach(const TActionProc &Action, void *Arg)
{
    RunInUpdate([&] {
        ForWatchedFamilies([&](TKvorObject *family) { family->ForEach(Action, Arg); });
        TFamily::ForEach(Action, Arg);
    });
}

void TAnlEcoFamily::ForEachEx(const TActionProcEx &Action, void *Arg)
{
    RunInUpdate([&] {
        ForWatchedFamilies([&](TKvorObject *family) { family->ForEachEx(Action, Arg); });
        TFamily::ForEachEx(Action, Arg);
    });
}

void TAnlEcoFamily::Evaluate(int FromIndex, int ToIndex)
{
    if (!GetModified() && !GetInUse())
        return;
    // Sums start at period 1; with ToIndex at 0 or below nothing is computed and only the modified
    // flag is cleared.
    FromIndex = std::max(FromIndex, 1);
    if (ToIndex > 0) {
        TKvorItem *indirect = FindItemWord(kIndirectGroup, 0);
        TKvorItem *deduct = GetEntType() == etTRADE ? nullptr : FindItemWord(kIndirectGroup, 14);
        if (indirect)
            for (int t = FromIndex; t <= ToIndex; ++t) {
                Currency other, constant;
                for (int i = 0; i < indirect->GetCount(); ++i) {
                    auto *row = dynamic_cast<TKvorItem *>(indirect->GetItems(i));
                    // A child of another class counts as zero and is dropped by the check below,
                    // before row is dereferenced.
                    const Currency v = row ? Reported(row, t) : Currency();
                    if (v.IsZero())
                        continue;
                    const qint16 ident = row->GetIdentNo();
                    // The two sums are independent, so a row can enter both. With idents 10, 12
                    // and 300 of the indirect group at 100, 40 and 25, other becomes 125 and
                    // constant 125; a deduct row of 5 then lowers constant to 120.
                    if (ident > 255 || ident == 10 || ident == 23)
                        other += v;
                    if (row->GetGroupNo() == kIndirectGroup && ident != 9 && ident != 12 && ident != 14 && ident != 33)
                        constant += v;
                }
                if (deduct)
                    constant -= Reported(deduct, t);
                StoreSum(FOtherExps, t, other);
                StoreSum(FOtherConst, t, constant);
            }
        // Sums only the user-made rows below one parent. A null target, as for kinds without these
        // rows, or a missing parent leaves everything untouched.
        const auto userRows = [&](TOneDataEcoItem *Target, qint16 Ident) {
            TKvorItem *parent = Target ? FindItemWord(kIndirectGroup, Ident) : nullptr;
            if (!parent)
                return;
            for (int t = FromIndex; t <= ToIndex; ++t) {
                Currency sum;
                for (int i = 0; i < parent->GetCount(); ++i)
                    if (auto *row = dynamic_cast<TKvorItem *>(parent->GetItems(i)); row && row->IsUserItem())
                        sum += Reported(row, t);
                StoreSum(Target, t, sum);
            }
        };
        userRows(FOtherSalary, 33);
        userRows(FOtherCommercial, 32);
    }
    SetModified(false);
}
