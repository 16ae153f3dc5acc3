// The lines of a leasing agreement: one class per line (created by ident when
// an agreement builds its tree or is read), the computation of each line from
// the lines above it, and the table of the line classes for the class list.

#include "loans/LeasingItems.h"

#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "loans/LeasingMath.h"

#include <cmath>

using namespace Qt::StringLiterals;

// ---- the line classes --------------------------------------------------------------------------

#define LEASING_LINE(ClassT, BaseT, Ident, Text, Flags)                                  \
    class ClassT : public BaseT                                                            \
    {                                                                                      \
        KVOR_OBJECT_CLASS(ClassT)                                                          \
    public:                                                                                \
        explicit ClassT(TKvorHostObject *AOwner) : BaseT(AOwner) { Define(Ident, Text, Flags); } \
    };

// A use of this macro only declares Calc, so a body must follow further down, or the class will
// not link. Define runs after the base constructor and replaces the ident, name and flags set
// there.
#define LEASING_CALC_LINE(ClassT, BaseT, Ident, Text, Flags)                             \
    class ClassT : public BaseT                                                            \
    {                                                                                      \
        KVOR_OBJECT_CLASS(ClassT)                                                          \
    public:                                                                                \
        explicit ClassT(TKvorHostObject *AOwner) : BaseT(AOwner) { Define(Ident, Text, Flags); } \
        void Calc(int From, int To) override;                                              \
    };

// Input lines copy the user's values by date when an agreement is rebuilt.
#define LEASING_INPUT_LINE(ClassT, Ident, Text, Flags)                                   \
    class ClassT : public TLevelledLeasingItem                                             \
    {                                                                                      \
        KVOR_OBJECT_CLASS(ClassT)                                                          \
    public:                                                                                \
        explicit ClassT(TKvorHostObject *AOwner) : TLevelledLeasingItem(AOwner)            \
        {                                                                                  \
            Define(Ident, Text, Flags);                                                    \
            SetCopiesData(true);                                                           \
        }                                                                                  \
        void Calc(int From, int To) override;                                              \
    };

// The flags are sums of the kLeasing constants: 0x500 is kLeasingMainLine + kLeasingSumsChildren,
// 0x2800 is kLeasingComputed + kLeasingHidden, 0x1800 is kLeasingPercent + kLeasingHidden, and
// 0x4400 is kLeasingPropertyTaxLine + kLeasingMainLine. The percent flag matters beyond display,
// because ApplyPercent expects its second factor on that scale.
LEASING_CALC_LINE(TCountedPayments, TLevelledLeasingItem, llCountedPayments, u"Начисленные лизинговые платежи"_s, 0x500)
LEASING_CALC_LINE(TDepreciationLeasingItem, TLevelledLeasingItem, llDepreciation,
                  u"Амортизационные отчисления, причитающиеся лизингодателю"_s, 0)
LEASING_CALC_LINE(TLeasingObjPriceItem, TLevelledLeasingItem, llObjPrice, u"Стоимость объекта лизинга"_s, 0x2000)
LEASING_INPUT_LINE(TLeasingAmortizationNormItem, llNorm, u"Норма амортизации, %"_s, 0x1000)
LEASING_CALC_LINE(TCreditPaymentItem, TLevelledLeasingItem, llCreditPayment,
                  u"Плата лизингодателю за кредитные ресурсы, использованные им для приобретения имущества по договору лизинга"_s,
                  0)
LEASING_CALC_LINE(TLeasingStartPrice, TLevelledLeasingItem, llStartPrice,
                  u"Остаточная стоимость имущества на начало периода"_s, 0x2800)
LEASING_CALC_LINE(TLeasingStopPrice, TLevelledLeasingItem, llStopPrice,
                  u"Остаточная стоимость имущества на конец периода"_s, 0x2800)
LEASING_CALC_LINE(TLeasingAveragePrice, TLevelledLeasingItem, llAveragePrice,
                  u"Средняя за период остаточная стоимость имущества"_s, 0x2800)
LEASING_INPUT_LINE(TLeasingLoansPartItem, llLoansPart,
                   u"Доля заемных средств в общей стоимости приобретаемого лизингодателем имущества, %"_s, 0x1000)
LEASING_INPUT_LINE(TLeasingLoanRate, llLoanRate, u"Ставка по кредиту, %"_s, 0x1000)
LEASING_INPUT_LINE(TCreditReturn, llCreditReturn, u"Возврат кредита"_s, 0)
LEASING_CALC_LINE(TCreditRest, TLevelledLeasingItem, llCreditRest, u"Остаточная стоимость кредита на начало периода"_s, 0)
LEASING_INPUT_LINE(TRewardRateItem, llRewardRate, u"Ставка комиссионного вознаграждения, %"_s, 0x1800)
LEASING_CALC_LINE(TRewardItemVar1, TLevelledLeasingItem, llRewardAnnual, u"Комиссионное вознаграждение"_s, 0)
LEASING_CALC_LINE(TRewardItemVar2, TLevelledLeasingItem, llRewardBalance, u"Комиссионное вознаграждение"_s, 0)
LEASING_CALC_LINE(TRewardItemVar3, TLevelledLeasingItem, llRewardRest, u"Комиссионное вознаграждение"_s, 0)
LEASING_CALC_LINE(TAdditionalPayments, TLevelledLeasingItem, llAdditional,
                  u"Плата за дополнительные услуги лизингодателя"_s, 0x2000)
LEASING_CALC_LINE(TUseTax, TLevelledLeasingItem, llUseTax, u"Налог на имущество"_s, 0x4400)
// The rate is read from the tax section's property tax in each period.
class TUseTaxRate : public TLevelledLeasingItem
{
    KVOR_OBJECT_CLASS(TUseTaxRate)

public:
    // There is no Calc here: evaluating the line does nothing, and the rate is worked out in
    // GetData at each read.
    explicit TUseTaxRate(TKvorHostObject *AOwner) : TLevelledLeasingItem(AOwner)
    {
        Define(llUseTaxRate, u"Ставка налога на имущество, %"_s, 0x1800);
    }
    void GetData(Currency &AData, int I, int J) override;
};
LEASING_CALC_LINE(TUseTaxBase, TLevelledLeasingItem, llUseTaxBase, u"Налогооблагаемая база"_s, 0x800)
// The payments and the VAT to pay are entered too: a rebuilt agreement keeps them by date.
LEASING_INPUT_LINE(TPaymentsToPay, llPaymentsToPay, u"Лизинговые платежи к выплате"_s, 0x400)
LEASING_INPUT_LINE(TLeasingTaxRate, llTaxRate, u"Ставка НДС, %"_s, 0x1400)
LEASING_CALC_LINE(TLeasingTaxValue, TLevelledLeasingItem, llTaxValue, u"Начисленный НДС"_s, 0x2400)
LEASING_INPUT_LINE(TLeasingPayValue, llPayValue, u"НДС к выплате"_s, 0x400)

// A user line of additional services: its ident and name come from its creation record.
class TUserLeasingItem : public TLevelledLeasingItem
{
    KVOR_OBJECT_CLASS(TUserLeasingItem)

public:
    explicit TUserLeasingItem(TKvorHostObject *AOwner) : TLevelledLeasingItem(AOwner)
    {
        // 256 is a provisional ident. CreateLeasingLine or CreateParam puts the real one in its
        // place, and the name stays empty until it is set from outside.
        Define(llFirstUserLine, QString(), kLeasingUserLine);
        SetCopiesData(true);
    }
    // Takes group, ident, name and order from the creation record. AskParam writes the same four
    // fields back, so a field added to one belongs in the other too, or a line recreated from its
    // own record would lose it.
    void CreateParam(void *P) override
    {
        auto *r = CreateStructAs<TEcoItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
        // The record must be a TEcoItemCreateStruct; another kind of record fails the assertion
        // before any field is read.
        KVOR_ASSERT(r != nullptr, "TUserLeasingItem.CreateParam");
        SetGroupNo(r->ItemGroupNo);
        SetIdentNo(r->ItemIdentNo);
        SetName(r->ItemName);
        SetOrder(r->ItemOrder);
    }
    void AskParam(void *P) override
    {
        auto *r = CreateStructAs<TEcoItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
        KVOR_ASSERT(r != nullptr, "TUserLeasingItem.AskParam");
        r->ItemGroupNo = GetGroupNo();
        r->ItemIdentNo = GetIdentNo();
        r->ItemName = GetName();
        r->ItemOrder = GetOrder();
    }
};

// These idents are 100 above those of the agreement's lines: 111 for llObjPrice (11), 114 to 116
// for the residual values (14 to 16), 117 for llLoanRate and 118 for llRewardRate. The lines have
// no Calc and no name of their own, as they show another line.
LEASING_LINE(TSlaveObjPriceItem, TSlaveLeasingItem, 111, QString(), kLeasingComputed)
LEASING_LINE(TSlaveStartPrice, TSlaveLeasingItem, 114, QString(), kLeasingComputed)
LEASING_LINE(TSlaveStopPrice, TSlaveLeasingItem, 115, QString(), kLeasingComputed)
LEASING_LINE(TSlaveAveragePrice, TSlaveLeasingItem, 116, QString(), kLeasingComputed)
LEASING_LINE(TSlaveRewardRateItem, TSlaveLeasingItem, 118, QString(), kLeasingPercent)
LEASING_LINE(TSlaveLeasingLoanRate, TSlaveLeasingItem, 117, QString(), kLeasingComputed)

// Line 80: a caption row with the agreement's name.
class TSlaveTotalAggr : public TCustomSlaveTotal
{
    KVOR_OBJECT_CLASS(TSlaveTotalAggr)

public:
    explicit TSlaveTotalAggr(TKvorHostObject *AOwner) : TCustomSlaveTotal(AOwner) { Define(llTotalAggr, QString(), 0x42400); }
    // The row carries no numbers, so both ways of reading a value answer zero and the data type is
    // dtNone.
    void GetData(Currency &AData, int, int) override { AData = Currency(); }
    Currency GetSLValue(int) override { return Currency(); }
    TTypeEcoData GetDataType(int, int) override { return dtNone; }
};

// Line 81: the payments with VAT over the look-up step that ends at the period.
class TSlaveTotalWithNDS : public TCustomSlaveTotal
{
    KVOR_OBJECT_CLASS(TSlaveTotalWithNDS)

public:
    explicit TSlaveTotalWithNDS(TKvorHostObject *AOwner) : TCustomSlaveTotal(AOwner)
    {
        Define(llTotalWithNDS, u"Лизинговые платежи с учетом НДС"_s, 0x42000);
        // Without this the fixed caption set by Define would not count as the line's own name.
        FOwnName = true;
    }
    void GetData(Currency &AData, int I, int) override
    {
        // The window is cut off at period 1. With a step of 3, period 6 sums periods 4 to 6, while
        // period 2 would start at 0 and therefore sums 1 to 2. Periods outside 1..Range give 0
        // without calling GetRangeValue.
        AData = I >= 1 && I <= GetRange() ? GetRangeValue(std::max(I - GetLookUpStep() + 1, 1), I) : Currency();
    }
};

// Line 82: the running total of the payments with VAT.
class TSlaveGrandTotal : public TCustomSlaveTotal
{
    KVOR_OBJECT_CLASS(TSlaveGrandTotal)

public:
    explicit TSlaveGrandTotal(TKvorHostObject *AOwner) : TCustomSlaveTotal(AOwner)
    {
        Define(llGrandTotal, u"Платежи нарастающим итогом"_s, 0x42000);
        FOwnName = true;
    }
    void GetData(Currency &AData, int I, int) override
    {
        // The sum is taken afresh from period 1 at each read, so no running value is stored that
        // could go stale when an earlier period changes.
        AData = I >= 1 && I <= GetRange() ? GetRangeValue(1, I) : Currency();
    }
    // Index 0 alone carries the running total; other indexes answer zero. This override would hide
    // the remaining GetDataEx overloads of the base, which the using declaration below brings
    // back.
    void GetDataEx(Currency &AData, int I, int Idx, void *Obj, TPaintMode Mode) override
    {
        if (Idx != 0) {
            AData = Currency();
            return;
        }
        TCustomSlaveTotal::GetDataEx(AData, I, Idx, Obj, Mode);
    }
    using TKvorObject::GetDataEx;
};

// The one mapping from ident to class. The caller gets a new object built with Owner, or null for
// an ident that is neither listed nor in the user range, such as 0 (the agreement itself) or 19.
TCustomLeasingItem *CreateLeasingLine(TKvorHostObject *Owner, qint16 Ident)
{
    switch (Ident) {
    case llCountedPayments: return new TCountedPayments(Owner);
    case llPaymentsToPay: return new TPaymentsToPay(Owner);
    case llTaxRate: return new TLeasingTaxRate(Owner);
    case llTaxValue: return new TLeasingTaxValue(Owner);
    case llDepreciation: return new TDepreciationLeasingItem(Owner);
    case llCreditPayment: return new TCreditPaymentItem(Owner);
    case llRewardAnnual: return new TRewardItemVar1(Owner);
    case llRewardBalance: return new TRewardItemVar2(Owner);
    case llAdditional: return new TAdditionalPayments(Owner);
    case llRewardRest: return new TRewardItemVar3(Owner);
    case llObjPrice: return new TLeasingObjPriceItem(Owner);
    case llNorm: return new TLeasingAmortizationNormItem(Owner);
    case llLoansPart: return new TLeasingLoansPartItem(Owner);
    case llStartPrice: return new TLeasingStartPrice(Owner);
    case llStopPrice: return new TLeasingStopPrice(Owner);
    case llAveragePrice: return new TLeasingAveragePrice(Owner);
    case llLoanRate: return new TLeasingLoanRate(Owner);
    case llRewardRate: return new TRewardRateItem(Owner);
    case llUseTax: return new TUseTax(Owner);
    case llUseTaxRate: return new TUseTaxRate(Owner);
    case llUseTaxBase: return new TUseTaxBase(Owner);
    case llCreditReturn: return new TCreditReturn(Owner);
    case llCreditRest: return new TCreditRest(Owner);
    case llPayValue: return new TLeasingPayValue(Owner);
    case llTotalAggr: return new TSlaveTotalAggr(Owner);
    case llTotalWithNDS: return new TSlaveTotalWithNDS(Owner);
    case llGrandTotal: return new TSlaveGrandTotal(Owner);
    case 111: return new TSlaveObjPriceItem(Owner);
    case 114: return new TSlaveStartPrice(Owner);
    case 115: return new TSlaveStopPrice(Owner);
    case 116: return new TSlaveAveragePrice(Owner);
    case 117: return new TSlaveLeasingLoanRate(Owner);
    case 118: return new TSlaveRewardRateItem(Owner);
    default: break;
    }
    // Idents from 256 up share one class, so the ident has to be set after construction; otherwise
    // a line created as 257 would remain 256.
    if (Ident >= llFirstUserLine) {
        auto *line = new TUserLeasingItem(Owner);
        line->SetIdentNo(Ident);
        return line;
    }
    return nullptr;
}

// ---- the computation ----------------------------------------------------------------------------------
//
// L_k(p) below is the value of line k in period p; B and E are the agreement's
// first and last periods. Products of fixed-point values are taken on the raw
// integers in extended precision and rounded once, halves to even.

namespace {

// Expects the month in which a period ends. Callers first step back from the period's date,
// because a period is dated in the month after its end: the one dated in April closes March.
bool ClosesQuarterMonth(int Month)
{
    return Month == 3 || Month == 6 || Month == 9 || Month == 12;
}

// The period after the last January-dated period before R (down to B); B when there is none.
int FirstPaymentPeriod(TKvorObject *Item, int R, int B)
{
    for (int i = R - 1; i >= B; --i)
        if (MonthOfDate(Item->GetDate(i)) == 1)
            return i + 1;
    return B;
}

// Percent line P applied to value X: X x P / 100 / 10000.
Currency ApplyPercent(Currency X, Currency P, long double Divisor = 100.0L)
{
    return leasing::Rounded(leasing::RawOf(X) * leasing::RawOf(P) / Divisor / 10000.0L);
}

} // namespace

// Ignores the range passed in and uses the agreement's own term. The lines are evaluated first,
// then the VAT to pay may be filled from the accrued VAT, and the agreement's own row is summed
// last so that it includes that copy.
void TLeasingItem::Calc(int, int)
{
    const int b = std::max(BeginDateIndex(), 1);
    const int e = std::min(EndDateIndex(), GetRange());
    // The negative index is tested on the unclamped value, since the clamp above would turn it
    // into period 1. When the term does not overlap the plan's periods, nothing is written.
    if (BeginDateIndex() < 0 || b > e)
        return;
    for (int i = 0; i < GetCount(); ++i)
        EvaluateLine(Line(i), b, e);
    TCustomLeasingItem *pay = Locate(llPaymentsToPay);
    TCustomLeasingItem *vatToPay = Locate(llPayValue);
    // A one-time request: it overwrites the VAT to pay over the term and then clears itself, so
    // that later calculations keep what the user enters there. It has to follow the evaluation
    // loop, which brings the accrued VAT up to date.
    if (FlagSet(kLeasingCopyVATOnce)) {
        if (TCustomLeasingItem *vat = Locate(llTaxValue); vat && vatToPay)
            for (int p = b; p <= e; ++p)
                vatToPay->SetValue(p, vat->Value(p));
        SetFlags(kLeasingCopyVATOnce, false);
    }
    // The agreement's value is payments plus VAT to pay; a missing line counts as 0. Periods
    // outside the term are not touched.
    for (int p = b; p <= e; ++p)
        SetValue(p, (pay ? pay->Value(p) : Currency()) + (vatToPay ? vatToPay->Value(p) : Currency()));
}

// The user's input lines keep what was entered.
void TLeasingLoansPartItem::Calc(int, int) {}
// LEASING_INPUT_LINE declares Calc for its classes, so even an empty one needs a body. Other lines
// may still write into these rows: TCreditRest limits the repayments, and the agreement can copy
// VAT into the VAT to pay.
void TLeasingLoanRate::Calc(int, int) {}
void TCreditReturn::Calc(int, int) {}
void TPaymentsToPay::Calc(int, int) {}
void TLeasingPayValue::Calc(int, int) {}
void TRewardRateItem::Calc(int, int) {}

// Adds up the cost lines beneath it and, if the agreement asks for it, the property tax.
void TCountedPayments::Calc(int From, int To)
{
    TLeasingItem *agreement = GetLeasingItem();
    const bool withTax = agreement && agreement->FlagSet(kLeasingTaxInPayments);
    // The tax is looked up by ident rather than among the children, and stays null when the
    // agreement does not include it in the payments. It is then neither evaluated nor added here.
    TCustomLeasingItem *tax = withTax ? FindItemWithID(llUseTax) : nullptr;
    if (tax)
        EvaluateLine(tax, From, To);
    for (int i = 0; i < GetCount(); ++i)
        EvaluateLine(Line(i), From, To);
    for (int p = From; p <= To; ++p) {
        Currency sum;
        // The range 5 to 10 covers depreciation, credit charge, the three commission variants and
        // additional services. Property tax has ident 20 and so is not counted by this loop; it is
        // added separately below. A new cost line with an ident outside the range would be left
        // out of the sum.
        for (int i = 0; i < GetCount(); ++i)
            if (TCustomLeasingItem *line = Line(i); line && line->GetIdentNo() >= 5 && line->GetIdentNo() <= 10)
                sum += line->Value(p);
        if (tax)
            sum += tax->Value(p);
        SetValue(p, sum);
    }
}

namespace {

// A value entered once, in the agreement's first period, holds for its whole term.
void CopyFirstPeriodForward(TCustomLeasingItem *Line)
{
    const int b = Line->BeginDateIndex();
    const int e = std::min(Line->EndDateIndex(), Line->GetRange());
    // A term that starts before the first period has no entered value to carry forward, so the row
    // is left as it is.
    if (b < 1)
        return;
    for (int p = b + 1; p <= e; ++p)
        Line->SetValue(p, Line->Value(b));
}

} // namespace

// The range is ignored: the copy runs over the agreement's term. Depreciation and the residual
// values read the row afterwards and rely on its being filled for later periods.
void TLeasingObjPriceItem::Calc(int, int)
{
    CopyFirstPeriodForward(this);
}

// Spreads 100 % evenly over the term, unless the agreement is marked as edited by hand; then the
// user's norms stand.
void TLeasingAmortizationNormItem::Calc(int, int)
{
    if (!GetAutoCalc())
        return;
    const int b = BeginDateIndex();
    const int e = std::min(EndDateIndex(), GetRange());
    // An empty term must leave here, because the number of periods is the divisor below.
    if (b < 1 || b > e)
        return;
    // 1000000 raw is 100 % with four decimals. Over three periods c is 333333 (33.3333 %).
    const long double full = 1000000.0L;
    const Currency c = leasing::Rounded(full / (e - b + 1));
    Currency rest = Currency::FromRaw(1000000);
    for (int p = b; p < e; ++p) {
        SetValue(p, c);
        rest -= c;
    }
    // The last period takes what is left, so that the norms add up to exactly 100 %: for three
    // periods 1000000 - 2 x 333333 = 333334. Using c here too would leave a small part of the
    // object undepreciated.
    SetValue(e, rest);
}

// Depreciation is object value x norm, limited so that the total does not pass the object value.
// Both inputs are evaluated first because the loop reads their rows directly.
void TDepreciationLeasingItem::Calc(int From, int To)
{
    TCustomLeasingItem *price = Locate(llObjPrice);
    TCustomLeasingItem *norm = Locate(llNorm);
    EvaluateLine(price, From, To);
    EvaluateLine(norm, From, To);
    if (!price || !norm)
        return;
    // C keeps the uncapped sum: once the object value is reached, later periods give 0.
    Currency c;
    for (int p = From; p <= To; ++p) {
        const Currency value = price->Value(p);
        Currency d = ApplyPercent(value, norm->Value(p));
        const Currency previous = c;
        c += d;
        // For a value of 100 and a norm of 60 % in three periods: the first gives 60; the second
        // brings c to 120 and is cut to 100 - 60 = 40; in the third the formula gives 100 - 120 =
        // -20, which the next test turns into 0.
        if (value < c)
            d = value - previous;
        if (d < Currency())
            d = Currency();
        SetValue(p, d);
    }
}

namespace {

// The residual values: at the start of each period (Start) or at its end.
void ResidualValues(TCustomLeasingItem *Line, int From, int To, bool Start)
{
    TCustomLeasingItem *price = Line->FindItemWithID(llObjPrice);
    TCustomLeasingItem *depreciation = Line->FindItemWithID(llDepreciation);
    KVOR_ASSERT(price && depreciation, "TLeasingStartPrice.Calc");
    const int b = Line->BeginDateIndex();
    const Currency initial = price->Value(b);
    Currency s;
    for (int p = From; p <= To; ++p) {
        if (Start) {
            Line->SetValue(p, initial - s);
            s += depreciation->Value(p);
        } else {
            s += depreciation->Value(p);
            Line->SetValue(p, initial - s);
        }
    }
}

} // namespace

// The object value and depreciation are refreshed first, so the line can be computed before the
// agreement's loop has reached them. RefreshLine spares a repeated calculation when they are up to
// date.
void TLeasingStartPrice::Calc(int From, int To)
{
    RefreshLine(FindItemWithID(llObjPrice), From, To);
    RefreshLine(FindItemWithID(llDepreciation), From, To);
    ResidualValues(this, From, To, true);
}

void TLeasingStopPrice::Calc(int From, int To)
{
    RefreshLine(FindItemWithID(llObjPrice), From, To);
    RefreshLine(FindItemWithID(llDepreciation), From, To);
    ResidualValues(this, From, To, false);
}

void TLeasingAveragePrice::Calc(int From, int To)
{
    TCustomLeasingItem *start = Need(llStartPrice, "TLeasingAveragePrice.Calc");
    TCustomLeasingItem *stop = Need(llStopPrice, "TLeasingAveragePrice.Calc");
    RefreshLine(start, From, To);
    RefreshLine(stop, From, To);
    // The sum is halved before the single rounding, and halves go to the even digit: raw 5 and 8
    // give 6.5, stored as 6.
    for (int p = From; p <= To; ++p)
        SetValue(p, leasing::Rounded((leasing::RawOf(start->Value(p)) + leasing::RawOf(stop->Value(p))) * 0.5L));
}

// The charge for credit, by one of two methods. With cmCreditSum it is the outstanding credit x
// rate; otherwise it is average residual value x borrowed share x rate. The children are evaluated
// first, as the rows used below are read without a refresh.
void TCreditPaymentItem::Calc(int From, int To)
{
    for (int i = 0; i < GetCount(); ++i)
        EvaluateLine(Line(i), From, To);
    TCustomLeasingItem *rate = Need(llLoanRate, "TCreditPaymentItem.Calc");
    if (GetCreditPayment() == cmCreditSum) {
        TCustomLeasingItem *rest = Need(llCreditRest, "TCreditPaymentItem.Calc");
        // The rate is applied in full to each period, without being divided by the number of
        // periods in a year. The depreciation-based branch below treats it the same way.
        for (int p = From; p <= To; ++p)
            SetValue(p, ApplyPercent(rest->Value(p), rate->Value(p)));
        return;
    }
    TCustomLeasingItem *share = Need(llLoansPart, "TCreditPaymentItem.Calc");
    TCustomLeasingItem *average = Need(llAveragePrice, "TCreditPaymentItem.Calc");
    for (int p = From; p <= To; ++p) {
        // Both percentages are turned into one factor before the product is rounded once. For a
        // share of 80 % and a rate of 10 %, k is 0.08, and an average value of 1000 gives a charge
        // of 80.
        double k = 1.0 * double(share->Value(p).Raw()) / 100 / 10000;
        k = k * double(rate->Value(p).Raw()) / 100 / 10000;
        SetValue(p, leasing::Rounded(leasing::RawOf(average->Value(p)) * k));
    }
}

// Outstanding credit is the previous balance less the previous repayment. The balance of From is
// read but not written: it is the opening credit and must already be in the row. Periods have to
// go in ascending order, since each builds on the one before.
void TCreditRest::Calc(int From, int To)
{
    TCustomLeasingItem *repaid = Need(llCreditReturn, "TCreditRest.Calc");
    for (int p = From + 1; p <= To; ++p) {
        const Currency r = Value(p - 1);
        const Currency q = repaid->Value(p - 1);
        // The user's repayment is corrected in place: never negative, never above the credit.
        if (q < Currency())
            repaid->SetValue(p - 1, Currency());
        else if (q > r)
            repaid->SetValue(p - 1, r);
        // The repayment is read again because it may just have been corrected. With a credit of
        // 1000 and repayments of 300 and 800, the balances are 1000, 700 and 0, and the second
        // repayment is stored as 700.
        SetValue(p, r - repaid->Value(p - 1));
    }
}

namespace {

// Commission is base line x commission rate, shared by the three variants, which differ in the
// base. The rate and base are read as they stand and not refreshed here, so they must have been
// evaluated earlier. A missing line fails the assertion.
void Commission(TCustomLeasingItem *Line, qint16 BaseLine, int From, int To)
{
    TCustomLeasingItem *rate = Line->FindItemWithID(llRewardRate);
    TCustomLeasingItem *base = Line->FindItemWithID(BaseLine);
    KVOR_ASSERT(rate && base, "TRewardItem.Calc");
    for (int p = From; p <= To; ++p) {
        // A rate of 1.5 % is 15000 raw; k becomes 1.5 and then 0.015, so a base of 2000 gives 30.
        double k = double(rate->Value(p).Raw()) / 10000;
        k = 0.01 * k;
        Line->SetValue(p, leasing::Rounded(leasing::RawOf(base->Value(p)) * k));
    }
}

} // namespace

// This variant charges the commission on the average residual value of the period.
void TRewardItemVar1::Calc(int From, int To)
{
    Commission(this, llAveragePrice, From, To);
}

// The base is the full object value, so depreciation does not reduce this commission.
void TRewardItemVar2::Calc(int From, int To)
{
    Commission(this, llObjPrice, From, To);
}

// The base is the residual value at the end of the period, after that period's depreciation.
void TRewardItemVar3::Calc(int From, int To)
{
    Commission(this, llStopPrice, From, To);
}

// Sums the user lines without evaluating them, since TUserLeasingItem has no Calc and holds
// entered values. With no user lines the row is set to 0.
void TAdditionalPayments::Calc(int From, int To)
{
    for (int p = From; p <= To; ++p) {
        Currency sum;
        for (int i = 0; i < GetCount(); ++i)
            if (TCustomLeasingItem *line = Line(i))
                sum += line->Value(p);
        SetValue(p, sum);
    }
}

// The VAT rate counts from the agreement's first period only; rates in later periods of the term
// are replaced by it.
void TLeasingTaxRate::Calc(int, int)
{
    CopyFirstPeriodForward(this);
}

// Payments of 1200 at 20 % give 240. The rate row is not evaluated here, so TLeasingTaxRate must
// already have carried the rate through the term.
void TLeasingTaxValue::Calc(int From, int To)
{
    TCustomLeasingItem *pay = Need(llPaymentsToPay, "TLeasingTaxValue.Calc");
    TCustomLeasingItem *rate = Need(llTaxRate, "TLeasingTaxValue.Calc");
    // VAT is charged on the payments made, not on the accrued ones.
    for (int p = From; p <= To; ++p)
        SetValue(p, ApplyPercent(pay->Value(p), rate->Value(p)));
}

// Answers from the tax section at each read instead of from a stored row, so a change of rate
// there shows up without a copy to keep in step. Other columns, periods outside the range and a
// missing tax item give 0.
void TUseTaxRate::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (J != 0 || I < 1 || I > GetRange())
        return;
    auto *tax = dynamic_cast<TKvorItem *>(SearchObject(23, 48, 9));
    if (!tax)
        return;
    Currency k;
    tax->GetData(k, I, 95);
    // Scales the value read up to the percent format that ApplyPercent expects: 0.0220 (raw 220)
    // becomes raw 22000, which is 2.2 %.
    AData = leasing::Rounded(100.0L * leasing::RawOf(k));
}

// Property tax by period. Up to the advance date a closing period pays the rate on its base as
// given; after it, the first three quarters pay a quarter of the year's tax in advance and the
// period closing December settles the remainder.
void TUseTax::Calc(int From, int To)
{
    TCustomLeasingItem *rate = Locate(llUseTaxRate);
    TCustomLeasingItem *base = Locate(llUseTaxBase);
    EvaluateLine(rate, From, To);
    EvaluateLine(base, From, To);
    if (!rate || !base)
        return;
    const TTimeType type = GetTimeType();
    const int b = BeginDateIndex();
    const TDateTime advances = LeasingAdvanceDate();
    // The year's tax less what this same row already holds for earlier periods of the year. The
    // outer loop must therefore run forwards. With a year's tax of 100 and advances of 25, 24 and
    // 23, the last payment is 28.
    const auto yearTaxLessAdvances = [&](int p) {
        Currency paid;
        for (int q = FirstPaymentPeriod(this, p, b); q <= p - 1; ++q)
            paid += Value(q);
        return ApplyPercent(base->Value(p), rate->Value(p)) - paid;
    };
    // Sets the payment according to the plan's period length; the branches for quarters and months
    // find the closing month in different ways.
    for (int p = From; p <= To; ++p) {
        const Currency full = ApplyPercent(rate->Value(p), base->Value(p));
        switch (type) {
        case ttYEAR: SetValue(p, full); break;
        case ttQUARTER: {
            // On or before the advance date TUseTaxBase has already divided the quarter's base by
            // four, so the full rate is applied here and must not be divided again.
            if (GetDate(p) <= advances) {
                SetValue(p, full);
                break;
            }
            const int m = MonthOfDate(IncMonth(GetDate(p), -1));
            // 400 is the 100 of the percentage times four quarters: a base of 1000 at 2 % gives an
            // advance of 5.
            if (m == 3 || m == 6 || m == 9)
                SetValue(p, ApplyPercent(rate->Value(p), base->Value(p), 400.0L));
            else if (m == 12)
                SetValue(p, yearTaxLessAdvances(p));
            break;
        }
        case ttMONTH: {
            // Months that close no quarter pay nothing, so the row is cleared first and then
            // filled only in closing months.
            SetValue(p, Currency());
            // The date of the preceding index falls in the month that period p covers. For p = 1
            // this reads the date at index 0.
            const int m = MonthOfDate(GetDate(p - 1));
            if (GetDate(p) > advances) {
                if (m == 3 || m == 6 || m == 9)
                    SetValue(p, ApplyPercent(rate->Value(p), base->Value(p), 400.0L));
                else if (m == 12)
                    SetValue(p, yearTaxLessAdvances(p));
            } else if (ClosesQuarterMonth(m)) {
                SetValue(p, full);
            }
            break;
        }
        default: break;
        }
    }
}

// The taxable base, by one of two algorithms chosen by the agreement's flag and for years,
// quarters or months. Its scale depends on the advance date, and TUseTax relies on that: before
// the date the base is a quarter's share, after it the corrected algorithm gives the average for
// the year so far.
void TUseTaxBase::Calc(int From, int To)
{
    TCustomLeasingItem *start = Need(llStartPrice, "TUseTaxBase.Calc");
    TCustomLeasingItem *stop = Need(llStopPrice, "TUseTaxBase.Calc");
    TCustomLeasingItem *average = Need(llAveragePrice, "TUseTaxBase.Calc");
    const bool corrected = !GetWrongAlgorithm();
    const int b = BeginDateIndex();
    const int e = EndDateIndex();
    const int range = GetRange();
    const TDateTime advances = LeasingAdvanceDate();
    // V(x): the end-of-period residual value of the period dated x; 0 for no such period.
    const auto valueAt = [&](TDateTime Date) {
        const int i = IndexOfDate(Date);
        return i >= 1 && i <= range ? stop->Value(i) : Currency();
    };
    // The average of the start of the year and the ends of the periods of the year so far.
    const auto yearAverage = [&](int G) {
        const int f = FirstPaymentPeriod(this, G, b);
        Currency t;
        int n = 0;
        for (int q = f; q <= G; ++q, ++n)
            t += stop->Value(q);
        t += start->Value(f);
        return leasing::Rounded(leasing::RawOf(t) / (n + 1));
    };
    // Evaluating the average line also refreshes the start and end values it depends on. The other
    // algorithm does not use the average, so it evaluates those two lines directly.
    if (corrected)
        EvaluateLine(average, From, To);
    else {
        EvaluateLine(start, From, To);
        EvaluateLine(stop, From, To);
    }
    switch (GetTimeType()) {
    case ttYEAR:
        if (corrected) {
            // Covers the whole range of the plan rather than From..To, so periods outside the term
            // take the average line's value as well.
            for (int p = 1; p <= range; ++p)
                SetValue(p, average->Value(p));
        } else {
            for (int p = From; p <= To; ++p) {
                // The opening value of the first period counts as 0. With values going from 100 to
                // 80 and then to 60, the bases are (0 + 80) / 2 = 40 and (80 + 60) / 2 = 70.
                const Currency s = p == From ? Currency() : start->Value(p);
                SetValue(p, leasing::Rounded((leasing::RawOf(s) + leasing::RawOf(stop->Value(p))) / 2));
            }
        }
        break;
    case ttQUARTER:
        if (corrected) {
            for (int g = 1; g <= range; ++g) {
                // After the advance date periods outside the term are set to 0, since yearAverage
                // looks back from a period within it. Up to that date the quarter's average is
                // divided by four, which makes it a share of the yearly base.
                if (GetDate(g) > advances)
                    SetValue(g, g >= b && g <= e ? yearAverage(g) : Currency());
                else
                    SetValue(g, leasing::Rounded(leasing::RawOf(average->Value(g)) / 4));
            }
        } else {
            for (int g = From; g <= To; ++g) {
                SetValue(g, Currency());
                // The mean of the end values of the previous and this quarter, divided by four:
                // 100 and 80 give 22.5. A previous quarter before the plan's first period counts
                // as 0 through valueAt.
                if (ClosesQuarterMonth(MonthOfDate(IncMonth(GetDate(g), -1))))
                    SetValue(g, leasing::Rounded((leasing::RawOf(valueAt(IncMonth(GetDate(g), -3))) + leasing::RawOf(valueAt(GetDate(g)))) *
                                        0.5L / 4));
            }
        }
        break;
    case ttMONTH:
        for (int p = From; p <= To; ++p) {
            const int m = MonthOfDate(GetDate(p - 1));
            if (corrected) {
                if (GetDate(p) > advances) {
                    SetValue(p, ClosesQuarterMonth(m) ? yearAverage(p) : Currency());
                } else if (ClosesQuarterMonth(m)) {
                    Currency q;
                    // The sum of three months over 12 is their mean divided by four: 120 + 110 +
                    // 100 = 330 gives 27.5. The lower bound keeps the first periods of the plan
                    // from reading below index 1.
                    for (int k = p - 2; k <= p; ++k)
                        if (k >= 1)
                            q += average->Value(k);
                    SetValue(p, leasing::Rounded(leasing::RawOf(q) / 12));
                } else {
                    SetValue(p, Currency());
                }
                continue;
            }
            SetValue(p, Currency());
            int y = 0, mm = 0, d = 0;
            // The date is moved back one month before it is split, so that a period dated in
            // January belongs to December of the year it closes and y is that year.
            DecodeDate(IncMonth(GetDate(p), -1), y, mm, d);
            if (!ClosesQuarterMonth(mm))
                continue;
            // A cumulative base from the start of year y to month M. Later closing months add
            // inner points to the mean of the first and last ones, and the sum is then divided by
            // four.
            const auto f = [&](int M) {
                if (M == 0)
                    return Currency();
                // M + 2 would be month 14 for December, which is no valid date, so that case moves
                // to February of the next year.
                const TDateTime x = M == 12 ? EncodeDate(y + 1, 2, 1) : EncodeDate(y, M + 2, 1);
                Currency w = leasing::Rounded((leasing::RawOf(valueAt(EncodeDate(y, 2, 1))) + leasing::RawOf(valueAt(x))) * 0.5L);
                if (M >= 6)
                    w += valueAt(EncodeDate(y, 5, 1));
                if (M >= 9)
                    w += valueAt(EncodeDate(y, 8, 1));
                if (M == 12)
                    w += valueAt(EncodeDate(y, 11, 1));
                return leasing::Rounded(leasing::RawOf(w) * 0.25L);
            };
            // The quarter's base is the growth of the cumulative base since the previous quarter:
            // f(6) - f(3) for June. For March, f(0) is 0 and the whole of f(3) remains.
            SetValue(p, f(mm) - f(mm - 3));
        }
        break;
    default: break;
    }
}

// Installs the evaluation of the sum row instead of computing at once. The handler captures
// nothing and gets its object as an argument.
void TRootLeasingItem::Init(void *)
{
    SetOnEvaluate([](TKvorItem *Item, int, int) {
        auto *root = static_cast<TRootLeasingItem *>(Item);
        TKvorHostObject *family = root->Owner();
        if (!family)
            return;
        // The whole range is summed, whatever range the evaluation was asked for.
        const int range = root->GetRange();
        const int guide = root->GetGuideID();
        const int familyScale = family->GetScaleID();
        for (int p = 1; p <= range; ++p) {
            Currency pay, vat;
            for (int k = 0; k < family->GetCount(); ++k) {
                auto *agreement = dynamic_cast<TLeasingItem *>(family->GetItems(k));
                if (!agreement)
                    continue;
                // Agreements may have different scales, so the rate is fetched for each one and
                // for the date of the period before its values are added.
                const long double rate = root->GetCurrRate(guide, agreement->GetScaleID(), familyScale, root->GetDate(p));
                Currency v;
                agreement->GetInfo(&v, 704, p, 0);
                // The running sum is rounded to four decimals after each agreement, not once at
                // the end. The VAT below is accumulated in the same way.
                pay = leasing::Rounded(rate * leasing::RawOf(v) + leasing::RawOf(pay));
                agreement->GetInfo(&v, 705, p, 0);
                vat = leasing::Rounded(rate * leasing::RawOf(v) + leasing::RawOf(vat));
            }
            // Rows 0 and 1 are stored after all agreements are added. The third kind,
            // kLeasingRootVATToRecover, gets no row here.
            root->StoreMatrixValue(p, 0, pay);
            root->StoreMatrixValue(p, 1, vat);
        }
    });
}

// The second argument repeats the direct base of the class declaration. A new line class needs an
// entry here, in CreateLeasingLine and in LeasingLineClasses; since agreements store their lines
// by class name, a class missing from the registered list could not be found when an agreement is
// read.
KVOR_DEFINE_OBJECT_CLASS(TCountedPayments, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TDepreciationLeasingItem, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TLeasingObjPriceItem, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TLeasingAmortizationNormItem, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TCreditPaymentItem, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TLeasingStartPrice, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TLeasingStopPrice, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TLeasingAveragePrice, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TLeasingLoansPartItem, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TLeasingLoanRate, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TCreditReturn, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TCreditRest, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TRewardRateItem, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TRewardItemVar1, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TRewardItemVar2, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TRewardItemVar3, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TAdditionalPayments, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TUserLeasingItem, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TUseTax, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TUseTaxRate, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TUseTaxBase, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TPaymentsToPay, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TLeasingTaxRate, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TLeasingTaxValue, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TLeasingPayValue, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TSlaveObjPriceItem, TSlaveLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TSlaveStartPrice, TSlaveLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TSlaveStopPrice, TSlaveLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TSlaveAveragePrice, TSlaveLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TSlaveRewardRateItem, TSlaveLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TSlaveLeasingLoanRate, TSlaveLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TSlaveTotalAggr, TCustomSlaveTotal)
KVOR_DEFINE_OBJECT_CLASS(TSlaveTotalWithNDS, TCustomSlaveTotal)
KVOR_DEFINE_OBJECT_CLASS(TSlaveGrandTotal, TCustomSlaveTotal)

std::span<const TKvorObjectClass> LeasingLineClasses()
{
    // The array is static because the returned span only points to it; a local array would be gone
    // once the function returns.
    static const TKvorObjectClass lines[] = {
        &TCountedPayments::ClassInfo,      &TDepreciationLeasingItem::ClassInfo, &TLeasingObjPriceItem::ClassInfo,
        &TLeasingAmortizationNormItem::ClassInfo, &TCreditPaymentItem::ClassInfo, &TLeasingStartPrice::ClassInfo,
        &TLeasingStopPrice::ClassInfo,     &TLeasingAveragePrice::ClassInfo,     &TLeasingLoansPartItem::ClassInfo,
        &TLeasingLoanRate::ClassInfo,      &TCreditReturn::ClassInfo,            &TCreditRest::ClassInfo,
        &TRewardRateItem::ClassInfo,       &TRewardItemVar1::ClassInfo,          &TRewardItemVar2::ClassInfo,
        &TRewardItemVar3::ClassInfo,       &TAdditionalPayments::ClassInfo,      &TUserLeasingItem::ClassInfo,
        &TUseTax::ClassInfo,               &TUseTaxRate::ClassInfo,              &TUseTaxBase::ClassInfo,
        &TPaymentsToPay::ClassInfo,        &TLeasingTaxRate::ClassInfo,          &TLeasingTaxValue::ClassInfo,
        &TLeasingPayValue::ClassInfo,      &TSlaveObjPriceItem::ClassInfo,       &TSlaveStartPrice::ClassInfo,
        &TSlaveStopPrice::ClassInfo,       &TSlaveAveragePrice::ClassInfo,       &TSlaveRewardRateItem::ClassInfo,
        &TSlaveLeasingLoanRate::ClassInfo, &TSlaveTotalAggr::ClassInfo,          &TSlaveTotalWithNDS::ClassInfo,
        &TSlaveGrandTotal::ClassInfo,
    };
    return lines;
}
