/*
 * Holds the values of statement lines by period and column and computes them from other lines. On
 * linking, a line takes from its catalogue line, edition by edition, the arguments of its
 * calculation and of its checks, resolves them to objects of the variant and enters itself as a
 * dependant of the statement lines it calculates from. A change runs along these back links and
 * marks the dependants; evaluation then brings the arguments up to date before it runs the formula
 * of a period. Input lines add their own formulas, checks, data records that carry values between
 * variants, and a stream form for user lines. Links must exist before evaluation, and both ends of
 * a link are kept in step when a line is relinked or destroyed.
 */
#include "statements/FinLocalItems.h"

#include "core/ClassCasts.h"
#include "core/CurrencyGuides.h"
#include "core/DateManagers.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/PrivateMessages.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <unordered_set>

KVOR_DEFINE_OBJECT_CLASS(TFinLocalBaseItem, TDataItem)
KVOR_DEFINE_OBJECT_CLASS(TFinLocalInpItem, TFinLocalBaseItem)

TTypeEcoData DataTypeOfFlags(const TFinFlags &Flags, bool MoneyByDefault)
{
    // The tests run from weak to strong and a later one overrides an earlier one: ffEdit with
    // ffKoeff and ffInteger goes from dtCost over dtIndex to dtInteger. Their order is the rule of
    // precedence.
    TTypeEcoData type = dtNone;
    if (Flags.Contains(ffCalc) || Flags.Contains(ffEdit) || MoneyByDefault)
        type = dtCost;
    if (Flags.Contains(ffKoeff))
        type = dtIndex;
    if (Flags.Contains(ffNotMoney) || Flags.Contains(ffQuantity))
        type = dtNat;
    if (Flags.Contains(ffAlwaysPercent))
        type = dtPercent;
    if (Flags.Contains(ffDays))
        type = dtDays;
    if (Flags.Contains(ffInteger))
        type = dtInteger;
    return type;
}

namespace {

// Periods without arguments point to this one list, so readers of a period find an empty list and
// not a null.
const TArgDefList *EmptyArguments()
{
    static const TArgDefList empty;
    return &empty;
}

// The lines being marked right now; a line met again is part of a cycle.
std::unordered_set<const TFinLocalBaseItem *> &LinesBeingMarked()
{
    // The set is shared by the whole process and has no lock, so marking has to stay on one
    // thread.
    static std::unordered_set<const TFinLocalBaseItem *> lines;
    return lines;
}

// Fixed-point tolerance of the checks: 0.001 of a unit.
constexpr qint64 kCheckTolerance = 10;

int YearAndMonthOfDate(TDateTime Date, int *Month = nullptr)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(Date, y, m, d);
    if (Month)
        *Month = m;
    return y;
}

bool OneOf(int Value, std::initializer_list<int> Values)
{
    return std::find(Values.begin(), Values.end(), Value) != Values.end();
}

// The value of one argument of an input formula for column aStart of period aEnd.
Currency ArgumentValue(const TArgDef &Arg, int aStart, int aEnd)
{
    if (Arg.IsFixedValue)
        return Arg.FixedValue;
    // A statement line answers through DynaData with the start first and the period second;
    // GetData below takes the period first. For input formulas the start is the column.
    if (auto *line = dynamic_cast<TFinLocalBaseItem *>(Arg.Item.Get()))
        return line->DynaData(aStart, aEnd);
    // Stays zero when the item has been cleared.
    Currency value;
    if (Arg.Item)
        Arg.Item->GetData(value, aEnd, aStart);
    return value;
}

// A ratio of two fixed-point values times Factor, as a fixed-point value.
Currency Ratio(Currency Numerator, Currency Denominator, long double Factor)
{
    // The denominator must not be zero; CorrectAnalyze calls this only with a positive one. The
    // division runs in long double and is rounded once at the end, half to even.
    const long double r = Numerator.ToLongDouble() / Denominator.ToLongDouble() * Factor;
    return Currency::FromRaw(RoundHalfEvenToInt64(r * Currency::kScale));
}

} // namespace

// ---- TPeriodArgLists ----------------------------------------------------------------------

void TPeriodArgLists::Reset(size_t Periods)
{
    // The pointers by period do not own their lists, so both members are reset together; otherwise
    // a period would point to a released list.
    FKept.clear();
    FByPeriod.assign(Periods, EmptyArguments());
}

void TPeriodArgLists::Set(size_t P, const TArgDefListPtr &List)
{
    // FKept holds the ownership. Consecutive periods with the same list add one entry, so twelve
    // periods of one edition keep one list.
    if (FKept.empty() || FKept.back() != List)
        FKept.push_back(List);
    FByPeriod[P] = List.get();
}

// ---- TFinLocalBaseItem --------------------------------------------------------------------

TFinLocalBaseItem::TFinLocalBaseItem(TKvorHostObject *AOwner, int AFieldsCount) : TDataItem(AOwner, AFieldsCount)
{
    // Periods run from 0 to the range inclusive, hence the one more; a negative range still gives
    // one period.
    const size_t periods = size_t(std::max(0, GetRange()) + 1);
    FImports.Reset(periods);
    FChecks.Reset(periods);
}

TFinLocalBaseItem::~TFinLocalBaseItem()
{
    // Both directions are undone: the dependants drop this line from their arguments, and the
    // arguments drop it from their dependants. A pointer left on either side would be followed by
    // a later marking or relinking.
    for (TFinLocalBaseItem *line : std::vector(FGlobalExport))
        line->ForgetLine(this);
    for (TFinLocalBaseItem *line : std::vector(FOwnArguments))
        line->ForgetLine(this);
}

TFinGlobalBaseItem *TFinLocalBaseItem::Master() const
{
    // Asked per period and argument when the lines are linked and evaluated.
    thread_local TClassCast<TFinGlobalBaseItem> asGlobal;
    return asGlobal(FMaster);
}

// A null master leaves the stored numbers as they are, so the line keeps the last key it had.
void TFinLocalBaseItem::SetMaster(TKvorItem *Value)
{
    // The stored numbers follow the master, so that searches by key that look
    // at them find the line.
    if (Value) {
        // The stub's setters are called directly, because the line's own ones refuse a key change
        // while a master is set and would throw when one master replaces another.
        TItemStub::SetGroupNo(Value->GetGroupNo());
        TItemStub::SetIdentNo(Value->GetIdentNo());
    }
    TDataItem::SetMaster(Value);
}

// While there is a master its key counts, and the stored number is only the fallback of a line
// without one.
qint16 TFinLocalBaseItem::GetGroupNo()
{
    return FMaster ? FMaster->GetGroupNo() : FGroupNo;
}

qint16 TFinLocalBaseItem::GetIdentNo()
{
    return FMaster ? FMaster->GetIdentNo() : FIdentNo;
}

// The key of a linked line belongs to its catalogue line. Changing it here would part the two, so
// the attempt throws with the operation, the class and the current key.
void TFinLocalBaseItem::RefuseKeyChange(const char *Operation)
{
    if (FMaster)
        throw EDataObjError(QStringLiteral("%1%2 %3 %4")
                                .arg(QLatin1StringView(Operation), QLatin1StringView(ClassName()))
                                .arg(GetGroupNo())
                                .arg(GetIdentNo()));
}

void TFinLocalBaseItem::SetGroupNo(qint16 Value)
{
    RefuseKeyChange("TFinLocalBaseItem.SetGroupNo");
    TDataItem::SetGroupNo(Value);
}

void TFinLocalBaseItem::SetIdentNo(qint16 Value)
{
    RefuseKeyChange("TFinLocalBaseItem.SetIdentNo ");
    TDataItem::SetIdentNo(Value);
}

// Turns a period into the index of the catalogue edition valid on its date. The X methods go
// through it, so they need a master and a date that some edition covers.
int TFinLocalBaseItem::IndexToDate(int I)
{
    TFinGlobalBaseItem *master = Master();
    KVOR_ASSERT(master != nullptr, "TFinLocalBaseItem.IndexToDate");
    const int edition = master->EditionOf(GetDate(I));
    KVOR_ASSERT(edition != -1, "TFinLocalBaseItem.IndexToDate");
    return edition;
}

TItemIdentsList *TFinLocalBaseItem::GetMasterCalcItems(int I)
{
    KVOR_ASSERT(Master() != nullptr, "TFinLocalBaseItem.GetMasterCalcItems");
    return Master()->XGetImportList(IndexToDate(I));
}

TItemIdentsList *TFinLocalBaseItem::GetMasterCheckItems(int I)
{
    KVOR_ASSERT(Master() != nullptr, "TFinLocalBaseItem.GetMasterCheckItems");
    return Master()->XGetCheckList(IndexToDate(I));
}

qint16 TFinLocalBaseItem::XGetCalcFormula(int I)
{
    KVOR_ASSERT(Master() != nullptr, "TFinLocalBaseItem.GetCalcFormula");
    return Master()->XGetCalcFormula(IndexToDate(I));
}

qint16 TFinLocalBaseItem::XGetCheckFormula(int I)
{
    KVOR_ASSERT(Master() != nullptr, "TFinLocalBaseItem.GetCheckFormula");
    return Master()->XGetCheckFormula(IndexToDate(I));
}

const TArgDefList *TFinLocalBaseItem::XGetImportList(int I) const
{
    return FImports.At(I);
}

const TArgDefList *TFinLocalBaseItem::XGetCheckList(int I)
{
    return FChecks.At(I);
}

// Periods and columns outside the matrix are a programming error here; the input line's override
// answers 0 for a period outside the range.
Currency TFinLocalBaseItem::GetFinData(int I, int J)
{
    KVOR_ASSERT(I >= 0 && I <= GetRange() && J >= 0 && J < MatrixFields(), "TFinLocalInpItem.GetData");
    return MatrixValue(I, J);
}

void TFinLocalBaseItem::SetFinData(int I, int J, Currency Value)
{
    KVOR_ASSERT(I >= 0 && I <= GetRange() && J >= 0 && J < MatrixFields(), "TFinLocalInpItem.SetData");
    if (MatrixValue(I, J) != Value)
        StoreMatrixValue(I, J, Value);
}

Currency TFinLocalBaseItem::ScaledValue(Currency Value, int I, int J)
{
    return IsScaledMoneyType(GetDataType(J, I)) ? Value * GetCurrencyFactor(I) : Value;
}

void TFinLocalBaseItem::GetLookUpData(Currency &AData, int I, int J)
{
    Currency value;
    GetData(value, I, J);
    // Only dtCost takes the currency factor here, while ScaledValue asks IsScaledMoneyType. Both
    // pass the column before the period to GetDataType.
    AData = GetDataType(J, I) == dtCost ? value * GetCurrencyFactor(I) : value;
}

// Only overflow and invalid operation turn into 0; other exceptions go on to the caller.
Currency TFinLocalBaseItem::RunFormula(const std::function<Currency()> &Formula)
{
    // Fixed-point results beyond the 64-bit range are the invalid operations
    // of the formulas: the result is 0.
    try {
        return Formula();
    } catch (const EOverflow &) {
        return Currency();
    } catch (const EInvalidOp &) {
        return Currency();
    }
}

Currency TFinLocalBaseItem::SuperCalculator(int, int, const TArgDefList *, int)
{
    return Currency();
}

// Callers only have to test for a negative answer, since an index beyond the range becomes -1 too.
int TFinLocalBaseItem::PeriodOfDate(TDateTime ADate)
{
    const int period = IndexOfDate(ADate);
    return period >= 0 && period <= GetRange() ? period : -1;
}

// ---- arguments ----

void TFinLocalBaseItem::AddDependant(TFinLocalBaseItem *Line)
{
    // Several periods or formulas may name the same line; it is entered once, so a marking visits
    // it once.
    if (std::find(FGlobalExport.begin(), FGlobalExport.end(), Line) == FGlobalExport.end())
        FGlobalExport.push_back(Line);
}

void TFinLocalBaseItem::ForgetLine(TFinLocalBaseItem *Line)
{
    std::erase(FGlobalExport, Line);
    std::erase(FOwnArguments, Line);
    // The arguments naming the line keep their places: the line's destruction
    // clears them, and a cleared argument reads nothing, as one of another
    // family does.
}

// FOwnArguments is the only record of where this line is entered as a dependant, so it is walked
// before it is cleared. The line's own dependants stay, since they go on reading it.
void TFinLocalBaseItem::ClearArguments()
{
    for (TFinLocalBaseItem *line : FOwnArguments)
        std::erase(line->FGlobalExport, this);
    FOwnArguments.clear();
    const size_t periods = size_t(std::max(0, GetRange()) + 1);
    FImports.Reset(periods);
    FChecks.Reset(periods);
}

// Turns one catalogue list into objects of this variant. The result is never null, and order
// follows the catalogue, which matters to formulas that subtract by position.
TArgDefListPtr TFinLocalBaseItem::ResolveCalcArguments(const TItemIdentsList *MasterList)
{
    auto list = std::make_shared<TArgDefList>();
    if (!MasterList)
        return list;
    auto *family = dynamic_cast<TFamily *>(GetFamily());
    TKvorObject *project = GetProject();
    const qint16 group = GetGroupNo();
    // Additional report data of product input (groups 100..200) exists only
    // for a kind of activity; a fact variant of mixed activity has none.
    const bool dropProductData =
        group < 99 && GetIsFact() && GetEntType() == etNONE && !OneOf(group, {33, 34, 43});
    for (int k = 0; k < MasterList->Count(); ++k) {
        const TItemIdents *arg = MasterList->Items(k);
        if (arg->IsFixedValue) {
            list->emplace_back(arg->FixedValue);
            continue;
        }
        // -1 stands for a statement line. The family's FindItemWord may still answer with a line
        // of another statement family when that one holds the group.
        if (arg->FamilyNo == -1) {
            if (dropProductData && arg->GroupNo >= 100 && arg->GroupNo <= 200)
                continue;
            // A line that is not found gets no placeholder, so the arguments after it move up and
            // the formulas count only what was found.
            TKvorItem *line = family ? family->FindItemWord(qint16(arg->GroupNo), qint16(arg->IdentNo)) : nullptr;
            if (!line)
                continue;
            list->emplace_back(line, arg->IdxNo);
            // A line that names itself is not entered as its own dependant.
            if (auto *fin = dynamic_cast<TFinLocalBaseItem *>(line); fin && fin != this) {
                fin->AddDependant(this);
                // The same line may be an argument in several editions; one entry is enough to
                // undo the link.
                if (std::find(FOwnArguments.begin(), FOwnArguments.end(), fin) == FOwnArguments.end())
                    FOwnArguments.push_back(fin);
            }
            continue;
        }
        qint32 familyNo = arg->FamilyNo;
        // Numbers of the catalogue are mapped to families of the variant. For the input catalogue,
        // group 4 gives 111, group 50 gives 154 and group 103 gives 104. Otherwise a number above
        // 10000 loses that offset, so 10105 becomes 105.
        if (familyNo == 1)
            familyNo = GetCostPriceFamilyNo();
        else if (familyNo == kFinInputCatalogueNo)
            familyNo = arg->GroupNo == 4 ? 111 : arg->GroupNo < 103 ? arg->GroupNo + 104 : arg->GroupNo + 1;
        else if (familyNo > 10000)
            familyNo -= 10000;
        TKvorObject *line =
            project ? project->SearchObject(qint16(familyNo), qint16(arg->GroupNo), qint16(arg->IdentNo)) : nullptr;
        // Objects found through the project are not told of this line, so a change in them does
        // not mark it by way of the dependant lists.
        if (line)
            list->emplace_back(line, arg->IdxNo);
    }
    return list;
}

// Like the calculation arguments, but no dependants are entered: Check reads its arguments when
// asked and stores no result that could become stale.
TArgDefListPtr TFinLocalBaseItem::ResolveCheckArguments(const TItemIdentsList *MasterList)
{
    auto list = std::make_shared<TArgDefList>();
    if (!MasterList)
        return list;
    auto *family = dynamic_cast<TFamily *>(GetFamily());
    TKvorObject *project = GetProject();
    for (int k = 0; k < MasterList->Count(); ++k) {
        const TItemIdents *arg = MasterList->Items(k);
        if (arg->IsFixedValue) {
            list->emplace_back(arg->FixedValue);
            continue;
        }
        TKvorObject *line = nullptr;
        if (arg->FamilyNo == -1) {
            // Within the statements only statement lines are taken; another kind of item under
            // that key is left out.
            line = family ? dynamic_cast<TFinLocalBaseItem *>(
                                family->FindItemWord(qint16(arg->GroupNo), qint16(arg->IdentNo)))
                          : nullptr;
        } else {
            // Check arguments name their family plainly: the input catalogue
            // number is not mapped to the family of the group here.
            qint32 familyNo = arg->FamilyNo;
            if (familyNo == 1)
                familyNo = GetCostPriceFamilyNo();
            else if (familyNo > 10000)
                familyNo -= 10000;
            line = project ? project->SearchObject(qint16(familyNo), qint16(arg->GroupNo), qint16(arg->IdentNo))
                           : nullptr;
        }
        if (line)
            list->emplace_back(line, arg->IdxNo);
    }
    return list;
}

void TFinLocalBaseItem::MakeImportList()
{
    TFinGlobalBaseItem *master = Master();
    KVOR_ASSERT(master != nullptr, "TFinLocalBaseItem.MakeImportList");
    // Links of an earlier run go first, so linking again after a change of the catalogue leaves no
    // dependant entries behind.
    ClearArguments();
    const int range = std::max(0, GetRange());
    // Consecutive periods of one edition name the same catalogue list and
    // share one resolved list; the lists of an edition are asked of the
    // catalogue line once for the periods it runs through.
    const TItemIdentsList *calcSource = nullptr;
    const TItemIdentsList *checkSource = nullptr;
    TArgDefListPtr calc, check;
    // Must differ from -1, which is what EditionOf answers when no edition covers the date.
    constexpr int kNoEdition = -2;
    int lastEdition = kNoEdition;
    // Periods before the first date index keep the empty list they got in ClearArguments and are
    // not calculated.
    for (int p = std::max(0, GetMinDateIndex()); p <= range; ++p) {
        try {
            // The edition of the period names both of its lists.
            const int edition = master->EditionOf(GetDate(p));
            KVOR_ASSERT(edition != -1, "TFinLocalBaseItem.IndexToDate");
            const bool sameEdition = edition == lastEdition;
            lastEdition = kNoEdition; // until both lists of the period are taken
            const TItemIdentsList *calcList = sameEdition ? calcSource : master->XGetImportList(edition);
            // The test for an empty pointer matters at the first period and after an exception: a
            // null catalogue list would equal the null source, and no list would be made.
            if (!calc || calcList != calcSource) {
                calc = ResolveCalcArguments(calcList);
                calcSource = calcList;
            }
            FImports.Set(size_t(p), calc);
            const TItemIdentsList *checkList = sameEdition ? checkSource : master->XGetCheckList(edition);
            if (!check || checkList != checkSource) {
                check = ResolveCheckArguments(checkList);
                checkSource = checkList;
            }
            FChecks.Set(size_t(p), check);
            lastEdition = edition;
        } catch (const Exception &) {
            // The period keeps no arguments; the next one is resolved afresh.
            calc.reset();
            check.reset();
            lastEdition = kNoEdition;
        }
    }
}

void TFinLocalBaseItem::Init(void *)
{
    MakeImportList();
}

// ---- marking and evaluation ----

void TFinLocalBaseItem::SetModify()
{
    // The line's own flag is set before the dependants are visited. An exception that gets this
    // far takes the flag back.
    try {
        SetModified(true);
        SetModifyToAll();
    } catch (const Exception &) {
        SetModified(false);
    }
}

// The marking goes depth first: a dependant's SetModify comes back here for its own dependants.
// With A read by B and B read by A, the second visit to A finds it in the set and ends.
void TFinLocalBaseItem::SetModifyToAll()
{
    auto &marking = LinesBeingMarked();
    if (!marking.insert(this).second)
        return;
    // The line leaves the set on every way out. One left in it would be taken for part of a cycle,
    // and its dependants would no longer be marked.
    struct Leave {
        std::unordered_set<const TFinLocalBaseItem *> &Lines;
        const TFinLocalBaseItem *Line;
        ~Leave() { Lines.erase(Line); }
    } leave{marking, this};
    // Counts down and looks at the size again, as the calls below may shorten the list. A
    // dependant that throws does not keep the others from being marked.
    for (size_t k = FGlobalExport.size(); k-- > 0;) {
        if (k >= FGlobalExport.size())
            continue;
        try {
            FGlobalExport[k]->SetModify();
        } catch (const Exception &) {
        }
    }
}

// Brings the arguments up to date and then the line, period by period in ascending order. A line
// that is not marked returns at once, which keeps a repeated request cheap.
void TFinLocalBaseItem::Evaluate(int FromIndex, int ToIndex)
{
    // A line already being evaluated further up is not entered again, so that
    // arguments naming each other end.
    if (FEvaluating || !GetModified() || !IsFinBaseGroupNo(quint32(quint16(GetGroupNo()))))
        return;
    FEvaluating = true;
    struct Leave {
        bool &Flag;
        ~Leave() { Flag = false; }
    } leave{FEvaluating};
    const qint16 group = GetGroupNo();
    const qint16 ident = GetIdentNo();
    const TArgDefList *handled = nullptr;
    // Periods without a place in the argument lists are not calculated, whatever end the caller
    // asks for.
    const int last = std::min(ToIndex, int(FImports.Size()) - 1);
    for (int p = std::max(0, FromIndex); p <= last; ++p) {
        const TArgDefList *list = FImports.At(p);
        if (!list || list->empty())
            continue;
        // Periods of one edition share a list, so its arguments are evaluated once for the run,
        // from this period to the end, and again only when the list changes.
        if (list != handled) {
            for (auto it = list->rbegin(); it != list->rend(); ++it) {
                // A row deleted since the arguments were resolved reads nothing.
                if (it->IsFixedValue || !it->Item)
                    continue;
                if (auto *line = dynamic_cast<TFinLocalBaseItem *>(it->Item.Get())) {
                    line->Evaluate(p, ToIndex);
                    // Evaluating an argument clears its mark. One of the same group with a higher
                    // ident is marked again, so that it is still evaluated when its own turn
                    // comes.
                    if (line->GetGroupNo() == group && line->GetIdentNo() > ident)
                        line->SetModified(true);
                }
            }
            handled = list;
        }
        EvaluatePeriod(p);
    }
    // Cleared after the last period and not before, since EvaluatePeriod does nothing for a line
    // without the mark.
    SetModified(false);
}

// Passes the period before as the start, so the result covers this one period, and stores it in
// column 0. Input lines override this and fill several columns.
void TFinLocalBaseItem::EvaluatePeriod(int Period)
{
    if (!GetModified() || !IsFinBaseGroupNo(quint32(quint16(GetGroupNo()))))
        return;
    const TArgDefList *list = XGetImportList(Period);
    if (!list || list->empty())
        return;
    const int formula = XGetCalcFormula(Period);
    StoreMatrixValue(Period, 0, RunFormula([&] { return SuperCalculator(Period - 1, Period, list, formula); }));
}

// Answers for a range without storing anything. Arguments and formula are those of the edition
// valid at the end period, also when the range began under an earlier one.
Currency TFinLocalBaseItem::Calculate(int nStart, int nEnd)
{
    const TArgDefList *list = XGetImportList(nEnd);
    if (!list)
        return Currency();
    const int formula = XGetCalcFormula(nEnd);
    return RunFormula([&] { return SuperCalculator(nStart, nEnd, list, formula); });
}

// ---- analysis view ----

void TFinLocalBaseItem::CorrectAnalyze(Currency &AData, int I, int J)
{
    // The value is scaled and annualised before the comparison; lookUp does the same to the base,
    // so both sides are in the same terms.
    Currency v = ScaledValue(AData, I, J);
    AnnualiseForAnalysis(v, I, J);
    AData = v;
    const TAnlCalcType calcType = GetAnlCalcType();
    const TAnlBasic basis = GetAnlBasic();
    // Bases without a base period compare with nothing: the value stays as it is.
    if (calcType == atOriginal || basis == btNone || basis == btFixed || basis == btBegYear)
        return;
    const bool fact = GetIsFact();
    // J is the column of an input line; a calculated line has one column and
    // J is the start of its range.
    const int column = IsOutItem() ? 0 : J;
    // Only a fact variant has empty periods; in a plan a zero balance is a value like any other.
    auto emptyPeriod = [&](int P) { return fact && ZeroBalanceValue(P, column) && ZeroGainValue(P, column); };
    // The look-up value carries the currency factor once, as v does.
    const int step = std::max(1, GetLookUpStep());
    // Reads a value to compare with, annualised over one look-up step that does not begin before
    // period 0.
    auto lookUp = [&](int P) {
        Currency value;
        GetLookUpData(value, P, J);
        AnnualiseForAnalysis(value, P, std::max(P - step, 0));
        return value;
    };
    int basePeriod = I;
    Currency b;
    switch (basis) {
    case btFirst:
        basePeriod = GetLookUpStartIndex();
        b = lookUp(basePeriod);
        break;
    case btPrev:
        // A step that would land before period 1 goes to the first look-up period instead: with a
        // step of 4, period 5 compares with 1, but period 4 with the start index.
        basePeriod = I - step < 1 ? GetLookUpStartIndex() : I - step;
        b = lookUp(basePeriod);
        break;
    case btRange:
        basePeriod = I + GetBasicDataIdx() * step;
        b = lookUp(basePeriod);
        break;
    default: {
        // Minimum, maximum and mean start from the current value, unless it is the zero of an
        // empty period; then the first period with data starts them.
        bool started = !(v.IsZero() && emptyPeriod(I));
        Currency running = started ? v : Currency();
        long double sum = started ? v.ToLongDouble() : 0;
        int count = started ? 1 : 0;
        for (int p = GetLookUpStartIndex(); p <= GetLookUpStopIndex(); p += step) {
            // The current period is already counted in the start value, and empty periods must not
            // pull the minimum or the mean towards zero.
            if (p == I || emptyPeriod(p))
                continue;
            const Currency x = lookUp(p);
            if (!started) {
                started = true;
                running = x;
                sum = x.ToLongDouble();
                count = 1;
                basePeriod = p;
                continue;
            }
            // A strict comparison keeps the earlier candidate on equal values, and basePeriod
            // follows the value that won.
            if ((basis == btMin && x < running) || (basis == btMax && x > running)) {
                running = x;
                basePeriod = p;
            }
            sum += x.ToLongDouble();
            ++count;
        }
        b = running;
        // The mean includes the current period: 10 now with 20 and 30 elsewhere gives 60 / 3 = 20.
        // The sum runs in long double and is rounded once.
        if (basis == btArithMean && count > 1)
            b = Currency::FromRaw(RoundHalfEvenToInt64(sum / count * Currency::kScale));
        break;
    }
    }
    // An empty current period or an empty base leaves nothing to compare, and the answer is 0. A
    // mean has no single base period, so only the current one is tested for it.
    if (emptyPeriod(I) || (basis != btArithMean && basePeriod != I && emptyPeriod(basePeriod))) {
        AData = Currency();
        return;
    }
    const TCommSettingsFlags flags = GetCommonSettingsFlags();
    const Currency zero;
    // Raw units are ten-thousandths, so 1000000 is 100.
    const Currency hundredPercent = Currency::FromRaw(1000000);
    AData = RunFormula([&]() -> Currency {
        switch (calcType) {
        case atAbsDifference:
            return v - b;
        case atRelDifference:
            // A zero base allows no division. With the matching setting a rise from zero is shown
            // as 100 and a fall as -100; without it the result is the 0 at the end.
            if (b == zero && v > zero && flags.Contains(csfZeroPlusNotX))
                return hundredPercent;
            if (b == zero && v < zero && flags.Contains(csfZeroMinusNotX))
                return -hundredPercent;
            if (b < zero && v == zero && flags.Contains(csfMinusZeroNotX))
                return hundredPercent;
            // Dividing by the negated base keeps the sign of the change: from -100 to 50 gives 150
            // / 100 * 100 = 150. Without the setting for the sign of the new value the answer is
            // 0, and an unchanged value gives 0 as well.
            if (b < zero && ((v > zero && flags.Contains(csfMinusPlusNotX)) ||
                             (v < zero && flags.Contains(csfMinusMinusNotX)) || v == b))
                return Ratio(v - b, -b, 100);
            if (b > zero)
                return Ratio(v - b, b, 100);
            return zero;
        case atIndex:
            // An index needs a positive base. When the previous period turns out to be the current
            // one, there is nothing before it and the answer is 0 instead of 1.
            if (b > zero && !(basis == btPrev && basePeriod == I))
                return Ratio(v, b, 1);
            return zero;
        default:
            return v;
        }
    });
}

// ---- TFinLocalInpItem ---------------------------------------------------------------------

TFinGlobalInpItem *TFinLocalInpItem::InpMaster() const
{
    // Input lines work only with an input catalogue line as master, and the methods that come
    // through here fail the assertion without one.
    auto *master = dynamic_cast<TFinGlobalInpItem *>(FMaster);
    KVOR_ASSERT(master != nullptr, "TFinLocalInpItem: master");
    return master;
}

QString TFinLocalInpItem::XGet_Name(int I) { return InpMaster()->XGetName(IndexToDate(I)); }
qint16 TFinLocalInpItem::XGetHelpCtx(int I) { return InpMaster()->XGetHelpCtx(IndexToDate(I)); }
qint16 TFinLocalInpItem::XGetLevel(int I) { return InpMaster()->XGetLevel(IndexToDate(I)); }
qint32 TFinLocalInpItem::XGetOrder(int I) { return InpMaster()->XGetOrder(IndexToDate(I)); }
qint32 TFinLocalInpItem::XGetCode(int I) { return InpMaster()->XGetCode(IndexToDate(I)); }
qint32 TFinLocalInpItem::XGetCode2007() { return InpMaster()->XGetCode2007(); }

QString TFinLocalInpItem::GetName()
{
    // The name without a period is that of period 0, so it may differ from the name a later
    // edition gives the line.
    return XGet_Name(0);
}

// Starts from the flags of the catalogue edition and then settles whether the line is entered or
// calculated in this variant. Code that decides on editing or calculation must ask here and not
// the catalogue line.
TFinFlags TFinLocalInpItem::XGetFlags(int I)
{
    TFinFlags flags = InpMaster()->XGetFlags(IndexToDate(I));
    const qint16 group = GetGroupNo();
    const qint16 ident = GetIdentNo();
    auto makeCalculated = [&](bool Calculated) {
        if (Calculated) {
            flags.Exclude(ffEdit);
            flags.Include(ffCalc);
        } else {
            flags.Include(ffEdit);
            flags.Exclude(ffCalc);
        }
    };
    // The families answer 936 and 908 with a bool.
    auto familyAnswer = [&](quint16 Code) {
        // Stays false when the line has no family, so such a line is treated as entered where code
        // 936 is asked.
        bool answer = false;
        if (TKvorHostObject *family = GetFamily())
            family->GetInfo(&answer, Code, I, 0);
        return answer;
    };
    // For these lines from 2004 on, the family's answer replaces the catalogue flags in both
    // directions: true makes the line calculated, false makes it entered.
    if (GetDate(I) >= EncodeDate(2004, 1, 1) &&
        ((group == 1 && OneOf(ident, {500, 1400, 1900, 2080})) || (group == 104 && ident == 1900))) {
        makeCalculated(familyAnswer(936));
    } else if (group == 2 && flags.Contains(ffEdit)) {
        if (ident != 8000 || (I != 0 && familyAnswer(908)))
            makeCalculated(true);
    }
    return flags;
}

QString TFinLocalInpItem::CodeText(int I)
{
    if (XGetFlags(I).Contains(ffNoCode))
        return QString();
    const qint32 code = XGetCode(I);
    if (code <= 0)
        return QString();
    if (code <= 10000) {
        // Two-digit codes get a leading zero, so 10 is shown as 010; codes of other lengths stay
        // as they are.
        QString text = QString::number(code);
        if (text.size() == 2)
            text.prepend(u'0');
        return text;
    }
    // Above 10000 the last digit is a subcode: 12105 is shown as 1210.5.
    return QStringLiteral("%1.%2").arg(code / 10).arg(code % 10);
}

int TFinLocalInpItem::GetDefaultFieldsCount()
{
    // Files up to version 30 kept two values per period.
    if (StreamFormatVersion > 0 && StreamFormatVersion <= 30)
        return 2;
    return TFinLocalBaseItem::GetDefaultFieldsCount();
}

// A period outside the range reads as 0, so formulas may reach before the start of the variant.
// Writing there is refused by the assertion in SetFinData.
Currency TFinLocalInpItem::GetFinData(int I, int J)
{
    KVOR_ASSERT(J >= 0 && J <= 2, "TFinLocalInpItem.GetFinData");
    if (I < 0 || I > GetRange())
        return Currency();
    return MatrixValue(I, J);
}

void TFinLocalInpItem::SetFinData(int I, int J, Currency Value)
{
    KVOR_ASSERT(I >= 0 && I <= GetRange() && J >= 0 && J <= 2, "TFinLocalInpItem.SetFinData");
    StoreMatrixValue(I, J, Value);
}

// The third column does not count as data.
bool TFinLocalInpItem::HasData(int Index)
{
    return !GetFinData(Index, 0).IsZero() || !GetFinData(Index, 1).IsZero();
}

// Groups 1, 2 and 104 always hold amounts for a period and groups 0 and 103 never do; for the
// remaining groups the flags of the edition decide.
bool TFinLocalInpItem::IsForPeriodData(int I)
{
    const qint16 group = GetGroupNo();
    if (OneOf(group, {1, 2, 104}))
        return true;
    if (group == 0 || group == 103)
        return false;
    return XGetFlags(I).Contains(ffPeriodData);
}

bool TFinLocalInpItem::CanBeExpanded()
{
    return GetIsFact() && OneOf(GetGroupNo(), {0, 1, 103, 104}) && GetCount() > 0;
}

// Chooses the stream form of the head for both saving and loading. A change of the idents or
// groups here would make files already written unreadable.
bool TFinLocalInpItem::IsUserHeadLine()
{
    return GetIdentNo() >= kFirstUserLineIdent && OneOf(GetGroupNo(), {0, 1, 103, 104});
}

const TArgDefList *TFinLocalInpItem::XGetCheckList(int I)
{
    // A calculated catalogue line that the user may enter is checked against
    // its own calculation.
    if (InpMaster()->XGetFlags(IndexToDate(I)).Contains(ffCalc) && XGetFlags(I).Contains(ffEdit))
        return XGetImportList(I);
    return TFinLocalBaseItem::XGetCheckList(I);
}

// The condition must match the one in XGetCheckList, otherwise the arguments of one formula would
// be given to the other.
qint16 TFinLocalInpItem::XGetCheckFormula(int I)
{
    if (InpMaster()->XGetFlags(IndexToDate(I)).Contains(ffCalc) && XGetFlags(I).Contains(ffEdit))
        return XGetCalcFormula(I);
    return TFinLocalBaseItem::XGetCheckFormula(I);
}

// Answers by how much the stored value differs from what the check formula gives, or 0 when there
// is nothing to check or they agree. J is passed as the start, which the input formulas read as
// the column.
Currency TFinLocalInpItem::Check(int I, int J)
{
    const TArgDefList *list = XGetCheckList(I);
    if (!list || list->empty())
        return Currency();
    const int formula = XGetCheckFormula(I);
    Currency c = RunFormula([&] { return SuperCalculator(J, I, list, formula); });
    // For this line the values of its sublines are added to the expected amount before the
    // comparison.
    if (GetIdentNo() == 1500)
        for (int k = 0; k < GetCount(); ++k)
            if (auto *sub = dynamic_cast<TFinLocalBaseItem *>(GetItems(k)))
                c += sub->GetFinData(I, J);
    const Currency difference = GetFinData(I, J) - c;
    // The bound is inclusive: a difference of 0.0010 counts as none and 0.0011 is reported with
    // its sign.
    return std::abs(difference.Raw()) <= kCheckTolerance ? Currency() : difference;
}

void TFinLocalInpItem::EvaluatePeriod(int Period)
{
    if (!GetModified() || !IsFinBaseGroupNo(quint32(quint16(GetGroupNo()))))
        return;
    const TArgDefList *list = XGetImportList(Period);
    // The flags of the period decide, so a line calculated in one edition and entered in another
    // keeps what the user typed there.
    if (!list || list->empty() || !XGetFlags(Period).Contains(ffCalc))
        return;
    const int formula = XGetCalcFormula(Period);
    const qint16 group = GetGroupNo();
    // The third column (the year before) exists from the 2011 balance sheet on.
    const bool thirdColumn = GetDate(Period) >= EncodeDate(2011, 2, 1) && (group == 0 || group == 103);
    // The column goes in as the start, so a formula reads the same column of its arguments that it
    // fills here.
    for (int column = 0; column < (thirdColumn ? 3 : 2); ++column)
        SetFinData(Period, column, RunFormula([&] { return SuperCalculator(column, Period, list, formula); }));
}

Currency TFinLocalInpItem::SuperCalculator(int aStart, int aEnd, const TArgDefList *DateList, int aFormula)
{
    static const TArgDefList none;
    return InputFormula(aStart, aEnd, DateList ? *DateList : none, aFormula);
}

// Applies the numbered formula to the arguments for one column and period. A formula with fewer
// arguments than it needs answers 0 instead of a partial result.
Currency TFinLocalInpItem::InputFormula(int aStart, int aEnd, const TArgDefList &Args, int aFormula)
{
    const int k = int(Args.size());
    auto x = [&](int n) { return ArgumentValue(Args[size_t(n)], aStart, aEnd); };
    // x(from) + ... + x(to), 0-based and inclusive.
    auto sum = [&](int From, int To) {
        Currency s;
        for (int n = From; n <= To; ++n)
            s += x(n);
        return s;
    };
    // For 100, 50, 30, 20 and 10 formula 1 gives 210, formula 2 gives 100 - 110 = -10, formula 5
    // gives 200 - 10 = 190, formula 11 gives 150 - 60 = 90, formula 14 gives 180 - 30 = 150 and
    // formula 35 gives 150 - 60 = 90.
    switch (aFormula) {
    case 0:
        return k == 1 ? x(0) : Currency();
    case 1:
        return sum(0, k - 1);
    case 2:
        return k == 0 ? Currency() : x(0) - sum(1, k - 1);
    case 5:
        return k >= 2 ? sum(0, k - 2) - x(k - 1) : Currency();
    case 11:
        return k >= 3 ? x(0) + x(1) - sum(2, k - 1) : Currency();
    case 14:
        return k >= 3 ? sum(0, k - 3) - x(k - 2) - x(k - 1) : Currency();
    case 35:
        return k >= 4 ? sum(0, k - 4) - x(k - 3) - x(k - 2) - x(k - 1) : Currency();
    case 17: {
        // Outside group 2 this formula is the product of the arguments; inside it builds an amount
        // that runs on through the year.
        if (GetGroupNo() != 2) {
            if (k == 0)
                return Currency();
            Currency product = x(0);
            for (int n = 1; n < k; ++n)
                product = product * x(n);
            return product;
        }
        // With another number of arguments the line keeps the value it has, since the caller
        // stores whatever is answered here.
        if (k != 2)
            return DynaData(aStart, aEnd);
        // Period 0 has no period before it to go on from.
        if (aEnd <= 0)
            return Currency();
        // The first argument brings its amount of data kind 100; within a
        // year the line adds its own value of the period before.
        KVOR_ASSERT(!Args[0].IsFixedValue, "TFinLocalInpItem.SuperCalculator");
        TKvorObject *source = Args[0].Item;
        // The row it read was deleted.
        if (!source)
            return Currency();
        Currency result;
        source->GetData(result, aEnd, 100);
        int month = 0;
        YearAndMonthOfDate(GetDate(aEnd - 1), &month);
        // A date in January closes the year before, so the amount starts afresh after it. With
        // quarters, 1 April follows 1 January and takes only its own amount, while 1 July adds the
        // total of 1 April. That total must already be stored, which the ascending order of
        // Evaluate provides.
        if (month != 1)
            result += DynaData(aStart, aEnd - 1);
        return result;
    }
    case 92: {
        // The first argument's value one year earlier; this line is the sender
        // whose flags say whether the amount is cumulative.
        if (k == 0 || Args[0].IsFixedValue || !Args[0].Item)
            return Currency();
        TKvorObject *source = Args[0].Item;
        const TTimeType timeType = GetTimeType();
        // A time type beyond the table counts as 0 periods a year, so no shift is made.
        const int b = timeType < PeriodsInYear.size() ? PeriodsInYear[timeType] : 0;
        const qint16 group = GetGroupNo();
        // The receiver gets a void pointer and reads it as a TKvorObject, so it must be converted
        // to that type before it loses its own.
        auto *sender = static_cast<TKvorObject *>(this);
        // The period a year earlier is not in the variant, so kind 1 of the current period is
        // asked instead. With quarters, period 4 goes this way (4 - 4 is below 1), and period 5
        // reads period 1 below.
        if ((group == 1 || group == 104) && aEnd - b < 1)
            return source->GetPeriodData(1, -1234, aEnd, sender);
        return source->GetPeriodData(0, aStart - b, aEnd - b, sender);
    }
    default:
        return Currency();
    }
}

// Answers the amount of one column at period E, made cumulative from S when the sender asks for
// it, and in money divided by the denomination of E. Sender must point to a TKvorObject or be
// null.
Currency TFinLocalInpItem::GetPeriodData(int Idx, int S, int E, void *Sender)
{
    // Data kind 3 is the line's value at the start of the variant (period 0,
    // column 0) whatever the period asked: a plan carries its source balance
    // from there into its plan periods.
    if (Idx == kOpeningBalanceKind) {
        if (E < 0 || E > GetRange())
            return Currency();
        const Currency r = GetFinData(0, 0);
        return XGetFlags(0).Contains(ffNotMoney) ? r : r / GetDenominationFactor(0);
    }
    int column = Idx;
    // Kind -1 leaves the column to the start: the mark -1234 stands for column 1 over the single
    // period before E, and other starts mean column 0.
    if (Idx == -1) {
        if (S == -1234) {
            column = 1;
            S = E - 1;
        } else {
            column = 0;
        }
    }
    if (column < 0 || column > 2 || E < 0 || E > GetRange())
        return Currency();
    Currency r = GetFinData(E, column);
    auto *sender = dynamic_cast<TFinLocalBaseItem *>(static_cast<TKvorObject *>(Sender));
    const TFinValuesKind kind = GetPerPeriod();
    // Amounts of group 1 run from the start of their year, so a range over several years has to be
    // put together from them. For the two grand total kinds the value is answered as stored.
    if (GetGroupNo() == 1 && sender && kind != fvGRANDTOTAL && kind != fvALLWAYSGRANDTOTAL) {
        TFinFlags senderFlags;
        sender->GetInfo(&senderFlags, 902, E, 0);
        // The sender's flags decide, not this line's: the same line may serve one reader with a
        // total from S and another with the stored value.
        if (senderFlags.Contains(ffUseRaschet)) {
            // A cumulative amount needs the date of its start: a start before
            // period 0 has none, and the amount is 0.
            if (S < 0)
                return Currency();
            int ms = 0, me = 0;
            const int ys = YearAndMonthOfDate(GetDate(S), &ms);
            int ye = YearAndMonthOfDate(GetDate(E), &me);
            // A date in January closes the year before, so its own value is already in r and must
            // not be added again by the loop.
            if (me == 1)
                --ye;
            // From 1 April 2005 to 1 July 2006 this takes the value of 1 July 2006, less that of 1
            // April 2005, plus that of 1 January 2006, which closes 2005. A start in January
            // begins a year, and there is nothing to subtract.
            if (ms != 1)
                r -= GetFinData(S, column);
            // Adds the closing value of each year between the two ends; a 1 January that is not a
            // period of the variant adds nothing.
            for (int y = ys + 1; y <= ye; ++y)
                if (const int p = PeriodOfDate(EncodeDate(y, 1, 1)); p >= 0)
                    r += GetFinData(p, column);
        }
    }
    if (!XGetFlags(E).Contains(ffNotMoney))
        r = r / GetDenominationFactor(E);
    return r;
}

// Returning the code tells the caller that the request was answered. Dst must be of the type named
// in the branch for that code.
quint16 TFinLocalInpItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    switch (Code) {
    case 187:
        Dst.Ref<QString>("TFinLocalInpItem.GetInfo(187)") = CodeText(I);
        return Code;
    case 191: {
        TFinFlags flags = XGetFlags(I);
        // A user line is an income or an expense as its standard line is.
        if (GetIdentNo() > 20000)
            if (auto *parent = dynamic_cast<TFinLocalInpItem *>(GetParent()))
                flags = parent->XGetFlags(I);
        Dst.StoreInteger(flags.Contains(ffRashod) ? 2 : 1, "TFinLocalInpItem.GetInfo(191)");
        return Code;
    }
    case 197:
        // Coefficients are never scaled.
        Dst.Ref<Currency>("TFinLocalInpItem.GetInfo(197)") =
            ScaleMoneyValue(GetFinData(I, J), XGetFlags(I).Contains(ffKoeff) ? dtNone : dtCost, GetScaleValue());
        return Code;
    case 901: {
        Currency value = GetFinData(I, J);
        // Coefficients leave as they are, other values in the variant's currency; unlike 197 the
        // display scale is not applied.
        if (!XGetFlags(I).Contains(ffKoeff))
            value = value * GetCurrencyFactor(I);
        Dst.Ref<Currency>("TFinLocalInpItem.GetInfo(901)") = value;
        return Code;
    }
    case 902:
        Dst.Ref<TFinFlags>("TFinLocalInpItem.GetInfo(902)") = XGetFlags(I);
        return Code;
    default:
        return TFinLocalBaseItem::GetInfo(Dst, Code, I, J);
    }
}

// ---- data records ----

void TFinLocalInpItem::AskData(void *P)
{
    auto *record = CreateStructAs<TFinItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(record != nullptr, "TFinLocalInpItem.AskData");
    TFinGlobalInpItem *master = InpMaster();
    // The date is the caller's question and is saved first, because the record is initialised as a
    // whole.
    const TDateTime date = record->Date;
    KvorInitFinItemDataStruct(record);
    record->Date = date;
    // Group and ident in one number: group 1 with ident 500 gives 65536 + 500 = 66036.
    record->Key = qint32(GetGroupNo()) * 65536 + GetIdentNo();
    const int edition = master->EditionOf(date);
    // A line that does not exist or has no name on that date answers with date and key only.
    if (edition < 0 || master->XGetName(edition).isEmpty())
        return;
    // Tells AssignData to which edition of the forms the values belong.
    record->EditionDate = master->GetDate(edition);
    if (const int period = PeriodOfDate(date); period >= 0)
        for (int j = 0; j < 3; ++j)
            record->Values[j] = GetFinData(period, j);
}

// The counterpart of AskData, mostly run on a line of another variant. A date that is no period of
// this variant stores nothing, but the family may already have been told of an older edition.
void TFinLocalInpItem::AssignData(void *P)
{
    auto *record = CreateStructAs<TFinItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(record != nullptr, "TFinLocalInpItem.AssignData");
    TFinGlobalInpItem *master = InpMaster();
    // Values of an older edition of the forms: the family learns from which
    // edition on it has to convert them. A loaded calendar has no
    // identifiers, so the family is told the edition's index.
    if (record->EditionDate > 0 && GetIdentNo() < 20000 && GetUnionStatus() != 1) {
        const int dataEdition = master->EditionOf(record->Date);
        if (master->EditionOf(record->EditionDate) < dataEdition)
            if (TKvorHostObject *family = GetFamily())
                family->Perform(VmConvertDataIndex, 0, dataEdition);
    }
    if (const int period = PeriodOfDate(record->Date); period >= 0)
        for (int j = 0; j < 3; ++j)
            SetFinData(period, j, record->Values[j]);
}

// ---- copying ----

void TFinLocalInpItem::CopyData(int J, int FromIndex, int ToIndex)
{
    if (J < 0 || J > 2)
        return;
    TFinLocalBaseItem::CopyData(J, FromIndex, ToIndex);
    // A line with sublines also writes its own cells here, repeating its value of FromIndex in the
    // periods after it.
    if (GetCount() > 0 && FromIndex < ToIndex) {
        const Currency value = GetFinData(FromIndex, J);
        for (int p = FromIndex + 1; p <= ToIndex; ++p)
            SetFinData(p, J, value);
    }
}

// As in CopyData, a line with sublines clears its own cells in addition to what the inherited
// method does. Here FromIndex itself is included.
void TFinLocalInpItem::ClearData(int J, int FromIndex, int ToIndex)
{
    if (J < 0 || J > 2)
        return;
    TFinLocalBaseItem::ClearData(J, FromIndex, ToIndex);
    if (GetCount() > 0)
        for (int p = FromIndex; p <= ToIndex; ++p)
            SetFinData(p, J, Currency());
}

// Column numbers other than 0 to 2 are ignored without an error. The sublines do the same copy
// themselves, and the line's own value is then set from its own source cell.
void TFinLocalInpItem::CopyColToCol(int JFrom, int JTo, int FromIndex, int ToIndex)
{
    if (JFrom < 0 || JFrom > 2 || JTo < 0 || JTo > 2)
        return;
    for (int k = 0; k < GetCount(); ++k)
        if (auto *sub = dynamic_cast<TKvorItem *>(GetItems(k)))
            sub->CopyColToCol(JFrom, JTo, FromIndex, ToIndex);
    // Taken before the loop, so writing cannot change the source. The amount leaves the
    // denomination of the source period and enters that of the period after it.
    const Currency value =
        GetFinData(FromIndex, JFrom) / GetDenominationFactor(FromIndex) * GetDenominationFactor(FromIndex + 1);
    for (int p = FromIndex + 1; p <= ToIndex; ++p)
        SetFinData(p, JTo, value);
}

// Unlike CopyColToCol this fills one cell, at ToIndex, and not the periods in between. The amount
// is brought from the denomination of the source period to that of the target.
void TFinLocalInpItem::CopyAnyColToAnyCol(int JFrom, int JTo, int FromIndex, int ToIndex)
{
    if (JFrom < 0 || JFrom > 2 || JTo < 0 || JTo > 2)
        return;
    for (int k = 0; k < GetCount(); ++k)
        if (auto *sub = dynamic_cast<TKvorItem *>(GetItems(k)))
            sub->CopyAnyColToAnyCol(JFrom, JTo, FromIndex, ToIndex);
    SetFinData(ToIndex, JTo,
               GetFinData(FromIndex, JFrom) / GetDenominationFactor(FromIndex) * GetDenominationFactor(ToIndex));
}

// Periods are matched by date, since the same index may mean another date in the destination. A
// line not editable in the last period is left out, as its values come from its calculation.
void TFinLocalInpItem::JoinTo(TJoinStruct *P)
{
    KVOR_ASSERT(P != nullptr, "TFinLocalInpItem.JoinTo");
    if (!XGetFlags(GetRange()).Contains(ffEdit))
        return;
    auto *dest = dynamic_cast<TFinLocalInpItem *>(P->Dest);
    KVOR_ASSERT(dest != nullptr, "TFinLocalInpItem.JoinTo");
    // Every period of this variant that the destination has as well.
    bool changed = false;
    for (int p = 0; p <= GetRange(); ++p) {
        const int q = dest->PeriodOfDate(GetDate(p));
        if (q < 0)
            continue;
        // Only differing values are written, so that a join without news does not mark the
        // destination and what depends on it.
        for (int j = 0; j < 3; ++j)
            if (dest->GetFinData(q, j) != GetFinData(p, j)) {
                dest->SetFinData(q, j, GetFinData(p, j));
                changed = true;
            }
    }
    if (changed)
        dest->SetModify();
}

void TFinLocalInpItem::CloneItemTo(TKvorItem *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TFinLocalInpItem.CloneItemTo");
    const qint16 group = GetGroupNo();
    for (int i = 0; i <= Dest->GetRange(); ++i) {
        const TDateTime d = Dest->GetDate(i);
        int month = 0;
        YearAndMonthOfDate(d, &month);
        // A fact line leaves the destination's period 0 alone for group 0, and for group 1 when
        // that period is dated in January.
        if (i == 0 && GetIsFact() && (group == 0 || (group == 1 && month == 1)))
            continue;
        // For a date this variant lacks, AskData would bring no values, and passing such a record
        // on would overwrite those of the destination.
        if (PeriodOfDate(d) >= 0)
            ImproveData(Dest, d);
    }
}

// Carries the values of one date to another variant's line, converted when the two scales differ.
// With equal scales the record goes over as it is. CloneItemTo calls this in ascending order of
// periods, which the cumulative amounts below rely on.
void TFinLocalInpItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    KVOR_ASSERT(Dest != nullptr, "TFinLocalInpItem.ImproveData");
    TFinItemDataStruct a;
    KvorInitFinItemDataStruct(&a);
    a.Date = ADate;
    AskData(&a);
    const int s1 = GetScaleID();
    const int s2 = Dest->GetScaleID();
    if (s1 != s2) {
        int y = 0, m = 0, day = 0;
        DecodeDate(ADate, y, m, day);
        // Scales before and after the 1998 redenomination differ by 1000.
        auto rate = [&](TDateTime At, bool Adjusted) {
            double r = GetCurrencyScaleRate(GetGuideID(), s1, s2, At);
            if (Adjusted) {
                if (s1 < 0 && s2 >= 0)
                    r *= 1000;
                else if (s1 >= 0 && s2 < 0)
                    r /= 1000;
            }
            return r;
        };
        // True when the date a year earlier lies between February 1997 and January 1998, so that
        // the column of the year before needs the step of 1000.
        const bool previousYearAdjusted = (y == 1998 && m != 1) || (y == 1999 && m == 1);
        const TDateTime yearEarlier = IncMonth(ADate, -12);
        const qint16 group = GetGroupNo();
        const TTimeType timeType = GetTimeType();
        // The first reporting date of a year, 1 February for months and 1 April for quarters. The
        // period before it belongs to the old year, so there is nothing to build on.
        const bool firstOfYear = (timeType == ttMONTH && m == 2) || (timeType == ttQUARTER && m == 4);
        if (group == 0) {
            // A date in January closes the year before, so its year began a year earlier: for 1
            // January 2006 the second column is converted at the rate of 1 January 2005.
            const int startYear = m == 1 ? y - 1 : y;
            a.Values[0] = a.Values[0] * rate(ADate, false);
            a.Values[1] = a.Values[1] * rate(EncodeDate(startYear, 1, 1), startYear == 1998);
        } else if (group == 1 && (timeType == ttMONTH || timeType == ttQUARTER) && !firstOfYear) {
            const TDateTime previous = IncMonth(ADate, timeType == ttMONTH ? -1 : -3);
            TFinItemDataStruct b;
            KvorInitFinItemDataStruct(&b);
            b.Date = previous;
            AskData(&b);
            // A cumulative amount is converted by its growth, each part at its own rate. With 200
            // before and 300 now, a rate of 0.5 and 110 already in the destination, the result is
            // 110 + 50 = 160.
            const Currency increment0 = (a.Values[0] - b.Values[0]) * rate(ADate, false);
            const Currency increment1 = (a.Values[1] - b.Values[1]) * rate(yearEarlier, previousYearAdjusted);
            KvorInitFinItemDataStruct(&b);
            b.Date = previous;
            // The earlier amount comes from the destination, already converted, so its earlier
            // period must have been filled first. The record is initialised anew, which is why the
            // date is set again.
            Dest->AskData(&b);
            // A zero in the source stays zero and does not turn into the earlier amount of the
            // destination.
            if (!a.Values[0].IsZero())
                a.Values[0] = b.Values[0] + increment0;
            if (!a.Values[1].IsZero())
                a.Values[1] = b.Values[1] + increment1;
        } else if (group == 1) {
            // The first amount of a year has no earlier part and is converted as a whole, its
            // second column at the rate of a year earlier.
            a.Values[0] = a.Values[0] * rate(ADate, false);
            a.Values[1] = a.Values[1] * rate(yearEarlier, previousYearAdjusted);
        } else {
            a.Values[0] = a.Values[0] * rate(ADate, false);
            a.Values[1] = a.Values[1] * rate(ADate, false);
        }
    }
    Dest->AssignData(&a);
}

void TFinLocalInpItem::Init(void *P)
{
    TFinLocalBaseItem::Init(P);
    // After linking, the line is marked for calculation, except while a new project is being
    // created and not loaded.
    if (!GetIsCreateNewProject() || GetLoading())
        SetModified(true);
}

// ---- stream ----

void ReadUserLineHead(TStream &Stream, TFinUserLineHead &Head, bool WithValues, int Fields, int Columns,
                      Currency *Values)
{
    // The fields must be read in the order in which SaveHeadToStream writes them, as nothing in
    // the stream names them.
    Head.Name = TStreamable::ReadString(Stream);
    Head.Flags = TStreamable::ReadString(Stream);
    Head.ParentGroupNo = TStreamable::ReadInteger(Stream);
    Head.ParentIdentNo = TStreamable::ReadInteger(Stream);
    // Read only to move on: SaveHeadToStream writes a single blank in this place.
    TStreamable::ReadString(Stream);
    Head.Level = TStreamable::ReadInteger(Stream);
    Head.Order = TStreamable::ReadInteger(Stream);
    if (!WithValues)
        return;
    // Multiplied in 64 bits, so large counts cannot overflow an int.
    const qint64 count = qint64(Fields) * Columns;
    for (qint64 k = 0; k < count; ++k) {
        unsigned char b[8];
        // The bytes are read even when the caller gives no place for the values, so that the
        // stream stands behind the block.
        Stream.ReadBuffer(b, 8);
        if (Values)
            Values[k] = Currency::FromRaw(qFromLittleEndian<qint64>(b));
    }
}

void TFinLocalInpItem::SaveHeadToStream(TStream &Stream)
{
    if (!IsUserHeadLine()) {
        TFinLocalBaseItem::SaveHeadToStream(Stream);
        return;
    }
    // A user line has one name and one set of flags in the file, those of the last period.
    const int last = GetRange();
    TKvorItem *master = GetMaster();
    WriteString(Stream, XGet_Name(last));
    WriteString(Stream, FinFlagsSetToStr(XGetFlags(last)));
    // The parent is taken from the catalogue line while there is one, so that the file names the
    // key by which the parent can be found again.
    WriteInteger(Stream, master ? master->GetParentGroupNo() : GetParentGroupNo());
    WriteInteger(Stream, master ? master->GetParentIdentNo() : GetParentIdentNo());
    WriteString(Stream, QStringLiteral(" "));
    WriteInteger(Stream, XGetLevel(last));
    WriteInteger(Stream, XGetOrder(last));
    // Without the matrix part the block is left out with no mark of it here; the loading side has
    // to come to the same answer by itself.
    if (!MatrixPartPresent())
        return;
    // Written column by column with the periods inside, three columns of range + 1 values in
    // little-endian raw units. LoadHeadFromStream counts on this order.
    for (int j = 0; j < 3; ++j)
        for (int p = 0; p <= last; ++p) {
            unsigned char b[8];
            qToLittleEndian(MatrixValue(p, j).Raw(), b);
            Stream.WriteBuffer(b, 8);
        }
}

void TFinLocalInpItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        if (IsUserHeadLine()) {
            const int fields = ReadingFormatVersion() <= 30 ? 2 : 3;
            const int columns = GetRange() + 1;
            const bool withValues = MatrixPartPresent();
            // Stays empty when the file has no values; ReadUserLineHead then returns before it
            // would use the pointer.
            std::vector<Currency> values(withValues ? size_t(fields) * size_t(columns) : 0);
            TFinUserLineHead head;
            // Only the values are kept. Name, flags, parent, level and order are read to pass them
            // and are dropped, since the line takes them from its catalogue line.
            ReadUserLineHead(Stream, head, withValues, fields, columns, values.data());
            // The block is laid out by column: with 5 periods, column 1 of period 2 is value 1 * 5
            // + 2 = 7. Files with two columns do not touch the third.
            for (int j = 0; j < fields && withValues; ++j)
                for (int p = 0; p < columns; ++p)
                    StoreMatrixValue(p, j, values[size_t(j) * size_t(columns) + size_t(p)]);
            return;
        }
        TFinLocalBaseItem::LoadHeadFromStream(Stream);
        // Files up to version 31 kept the additional balance data in column 1.
        if (ReadingFormatVersion() <= 31 && GetGroupNo() == 4)
            for (int p = 0; p <= GetRange(); ++p) {
                // The value must be copied before column 1 is cleared in the next step.
                StoreMatrixValue(p, 0, MatrixValue(p, 1));
                StoreMatrixValue(p, 1, Currency());
            }
    });
}
