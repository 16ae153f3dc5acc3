/*
 * Keeps a loan agreement as a matrix of money series by period and calculates its balance and
 * interest schedule. The terms come from a creation record or a stream; Init then picks one of
 * three evaluators by the group and the compound interest flag. The evaluators walk forward
 * through the periods, taking receipts and repayments as given and building on the remainder of
 * the period before. SetSeries rounds what is stored and decides whether a new schedule is called
 * for, while GetData derives the higher data kinds from the stored rows on reading. CheckAgreement
 * finally compares what was received with what was repaid and reports the difference.
 */
#include "loans/LoanItems.h"

#include "core/CurrencyGuides.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/MessageService.h"
#include "core/PeriodCaptions.h"
#include "core/PrivateMessages.h"
#include "core/StreamFormat.h"
#include "core/StringResources.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// The constant exists for its initialiser, which registers the texts during static initialisation.
// A message is split into two halves with adjacent numbers, and CheckAgreement names only the
// first while passing the arguments of both. Their order must therefore follow the placeholders
// through both halves: 20021 takes four values and 20022 the next four.
const bool kLoanItemsTexts = RegisterStringResources({
    {20011, u"Сумма возврата по %s \"%s\" меньше величины задолженности, имевшейся"_s},
    {20012, u" на начало планирования, на %.3n %s"_s},
    {11441, u"Сумма возврата по %s \"%s\" превысила величину задолженности, имевшейся"_s},
    {11442, u" на начало планирования, на %.3n %s"_s},
    {20021, u"Сумма возврата по %s \"%s\" (%.3n %s) меньше полученной по заемному"_s},
    {20022, u" соглашению суммы (%.3n %s) на %.3n %s"_s},
    {11451, u"Сумма возврата по %s \"%s\" (%.3n %s) превысила полученную по заемному"_s},
    {11452, u" соглашению сумму (%.3n %s) на %.3n %s"_s},
});

// Whole calendar years from A to B (B not before A); a year counts only when its day is reached.
int WholeYearsBetween(TDateTime A, TDateTime B)
{
    // Reversed dates are exchanged, so the result is not negative.
    if (B < A)
        std::swap(A, B);
    int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
    DecodeDate(A, y1, m1, d1);
    DecodeDate(B, y2, m2, d2);
    int years = y2 - y1;
    // From 15 March to 14 March of the next year the difference of the years is 1, but the day is
    // not reached and the result is 0; one day later it is 1.
    if (m2 < m1 || (m2 == m1 && d2 < d1))
        --years;
    return years;
}

// Money units times 10000, held as a double, rounded to a stored value.
Currency RoundedMoney(double Units)
{
    // A tie goes to the even raw value: 12.5 becomes 12 and 13.5 becomes 14.
    return Currency::FromRaw(RoundHalfEvenToInt64(static_cast<long double>(Units) * Currency::kScale));
}

} // namespace

QString LoanLineCaption(int Group, int J)
{
    static const QString credit[] = {u"Получение кредита"_s, u"Возврат кредита"_s, u"Остаток непогашенного кредита"_s,
                                     u"Процентная ставка по кредиту, %"_s, u"Начисленные проценты по кредиту"_s};
    static const QString loan[] = {u"Получение займа"_s, u"Возврат займа"_s, u"Остаток непогашенного займа"_s,
                                   u"Процентная ставка по займу, %"_s, u"Начисленные проценты по займу"_s};
    static const QString budget[] = {u"Получение ссуды"_s, u"Возврат ссуды"_s, u"Остаток непогашенной ссуды"_s,
                                     u"Процентная ставка по ссуде, %"_s, u"Начисленные проценты по ссуде"_s};
    static const QString common[] = {u"Проценты к выплате"_s, u"Погашение долга по выплате процентов"_s,
                                     u"Остаток невыплаченных процентов"_s,
                                     u"Остаток невыплаченных процентов нарастающим итогом"_s};
    // Only new agreements have captioned lines. Old groups and lines outside 0 to 8 give an empty
    // text, which also keeps the table lookups below in bounds.
    if (Group < loNewCredit || Group > loNewBudget || J < 0 || J > 8)
        return QString();
    if (J >= 5)
        return common[J - 5];
    const QString *table = Group == loNewCredit ? credit : Group == loNewLoan ? loan : budget;
    return table[J];
}

QString LoanKindWord(int Group)
{
    switch (Group) {
    case loOldCredit:
    case loNewCredit: return u"кредиту"_s;
    case loOldLoan:
    case loNewLoan: return u"займу"_s;
    default: return u"бюджетной ссуде"_s;
    }
}

// ---- construction and terms -------------------------------------------------------------------

TLoanItem::TLoanItem(TKvorHostObject *AOwner) : TDescItem(AOwner, DefaultFieldsCount())
{
    SetOnReadFlags(nullptr);
}

TLoanItem::~TLoanItem() = default;

void TLoanItem::MarkDirty()
{
    // Values set while loading come from storage and are not edits, so they leave the object
    // unmarked.
    if (!GetLoading())
        SetDirty(true);
}

void TLoanItem::SetCreditor(const QString &Value)
{
    if (Value == FCreditor)
        return;
    RunInUpdate([&] { FCreditor = Value; });
    MarkDirty();
}

void TLoanItem::SetDay(qint32 &Field, TDateTime Value)
{
    // The time of day is dropped before the comparison, so another hour of the same day is not a
    // change.
    const qint32 day = TruncDays(Value);
    if (day == Field)
        return;
    RunInUpdate([&] { Field = day; });
    MarkDirty();
}

void TLoanItem::SetBeginDate(TDateTime Value) { SetDay(FBeginDate, Value); }
void TLoanItem::SetEndDate(TDateTime Value) { SetDay(FEndDate, Value); }
void TLoanItem::SetStartPayDate(TDateTime Value) { SetDay(FStartPayDate, Value); }

// Tells the setter whether anything changed, so that storing an equal value does not mark the
// object dirty. The comparison is exact, for the double scale as well.
template <class T>
static bool ChangeField(T &Field, T Value)
{
    if (Field == Value)
        return false;
    Field = Value;
    return true;
}

void TLoanItem::SetUsage(TLoanUsage Value)
{
    if (ChangeField(FUsage, Value))
        MarkDirty();
}

void TLoanItem::SetLoanScaleValue(double Value)
{
    if (ChangeField(FLoanScaleValue, Value))
        MarkDirty();
}

void TLoanItem::SetLoanScaleID(qint32 Value)
{
    if (ChangeField(FLoanScaleID, Value))
        MarkDirty();
}

void TLoanItem::SetLoanCurrencyCode(qint32 Value)
{
    if (ChangeField(FLoanCurrencyCode, Value))
        MarkDirty();
}

void TLoanItem::SetPercentage(Currency Value)
{
    if (ChangeField(FPercentage, Value))
        MarkDirty();
}

void TLoanItem::SetCalcPercentMode(TCalcPercentMode Value)
{
    if (ChangeField(FCalcPercentMode, Value))
        MarkDirty();
}

void TLoanItem::SetOfComplexPercent(bool Value)
{
    // The compound choice is kept twice and both copies must change together: Init picks the
    // evaluator by the flag, while AskParam and SaveHeadToStream also write out the mode.
    SetFlags(kLoanComplexPercent, Value);
    SetCalcPercentMode(Value ? loComplex : loSimple);
}

void TLoanItem::SetCanBeSmart(bool Value)
{
    // The ability is stored inverted, as a prohibiting flag. Allowing it again also switches both
    // smart modes off, so the item starts without either in use.
    if (!Value) {
        SetFlags(kLoanNotSmart, true);
        return;
    }
    SetFlags(kLoanNotSmart, false);
    SetOfSmartMainSum(false);
    SetOfSmartPercent(false);
}

void TLoanItem::SetDeleted(bool Value)
{
    if (Value == GetDeleted())
        return;
    SetFlags(kLoanDeleted, Value);
    // Restoring a deleted item only takes the flag back; what ClearFields removed at deletion does
    // not return.
    if (!Value) {
        SetDirty(true);
        return;
    }
    ClearFields();
    RequireOwner()->SetModified(true);
}

// ---- the series ---------------------------------------------------------------------------------

int TLoanItem::SeriesDigits(int Row)
{
    // Gives the decimals a row is stored with; -1 means no rounding, so that a period rate such as
    // 1.0417 keeps its four places. Interest rows get a third decimal when GetScaleValue() is 10
    // or more. That is not the agreement's own FLoanScaleValue, which the rounding in SetTI and in
    // the compound evaluator uses.
    switch (Row) {
    case lsPercentRate: return -1;
    case lsPercentValue:
    case lsPercentLiabilities:
    case lsPercentTotal:
    case lsPercentsToPay: return GetScaleValue() >= 10 ? 3 : 2;
    default: return 2;
    }
}

Currency TLoanItem::SeriesValue(int Row, int I)
{
    // A period outside the range reads as zero, so a look one period before the first finds an
    // empty balance instead of failing.
    return I >= 0 && I <= GetRange() ? MatrixValue(I, Row) : Currency();
}

void TLoanItem::SetSeries(int Row, int I, Currency Value)
{
    // Writes outside the range are dropped silently, unlike in SetTI and SetPercentRate, which
    // assert.
    if (I < 0 || I > GetRange())
        return;
    const int digits = SeriesDigits(Row);
    const Currency v = digits >= 0 ? RoundCurrency(Value, digits) : Value;
    // Compared after rounding, so a difference below the stored digits is no change: with two
    // digits 100.004 equals a stored 100.00.
    if (v == MatrixValue(I, Row))
        return;
    // Tells whether a surrounding batch was already open before this store opens its own update.
    // Rows other than receipts and repayments, when written inside such a batch, do not ask for a
    // new schedule here.
    const bool batch = GetUpdating();
    RunInUpdate([&] { StoreMatrixValue(I, Row, v); });
    // Receipts and repayments are the user's figures: a change of them always
    // calls for a new schedule, also inside a batch.
    if (Row == lsCreditObtain || Row == lsCreditReturn || !batch)
        SetModified(true);
}

Currency TLoanItem::GetTI(int I)
{
    // There is no lower bound in the assertion on purpose of the next line: an index of -1 reads
    // as zero, the start of an accumulation.
    KVOR_ASSERT(I <= GetRange(), "TLoanItem.GetTI");
    return I < 0 ? Currency() : MatrixValue(I, lsTI);
}

void TLoanItem::SetTI(int I, Currency V)
{
    KVOR_ASSERT(I >= 0 && I <= GetRange(), "TLoanItem.SetTI");
    Currency v;
    // With a scale of 10 or more the amount is rounded to three places in scale units and
    // multiplied back. At scale 1000, 1234567.89 becomes 1234.568 and is stored as 1234568.
    // Smaller scales round to two places of the plain amount.
    if (FLoanScaleValue >= 10)
        v = Currency::FromLongDouble(RoundCurrency(V / FLoanScaleValue, 3).ToLongDouble() * FLoanScaleValue);
    else
        v = RoundCurrency(V, 2);
    // Unlike SetSeries, a change here does not set the modified mark.
    if (v != MatrixValue(I, lsTI))
        RunInUpdate([&] { StoreMatrixValue(I, lsTI, v); });
}

Currency TLoanItem::GetPercentRate(int I)
{
    KVOR_ASSERT(I <= GetRange(), "TLoanItem.GetPercentRate");
    return I < 0 ? Currency() : MatrixValue(I, lsPercentRate);
}

void TLoanItem::SetPercentRate(int I, Currency V)
{
    KVOR_ASSERT(I >= 0 && I <= GetRange(), "TLoanItem.SetPercentRate");
    // SeriesDigits answers -1 for this row, so the rate is stored unrounded.
    SetSeries(lsPercentRate, I, V);
}

Currency TLoanItem::PeriodRate()
{
    int perYear = 1;
    switch (GetTimeType()) {
    case ttQUARTER: perYear = 4; break;
    case ttMONTH: perYear = 12; break;
    default: break;
    }
    // The yearly rate is divided evenly, without compounding: 12.5 percent by months is 125000 /
    // 12 = 10416.67 raw, rounded to 10417, that is 1.0417 percent. Time types other than quarter
    // and month keep the yearly rate whole.
    return Currency::FromRaw(RoundHalfEvenToInt64(static_cast<long double>(FPercentage.Raw()) / perYear));
}

// ---- data kinds ------------------------------------------------------------------------------------

Currency TLoanItem::Converted(int J, int I)
{
    Currency value;
    GetData(value, I, J);
    // Zero needs no rate, so the lookup is skipped.
    if (value.IsZero())
        return value;
    // The rate is that of the period's own date, so equal amounts in different periods may convert
    // differently.
    const double rate = GetCurrRate(GetGuideID(), FLoanScaleID, GetScaleID(), GetDate(I));
    return Currency::FromLongDouble(value.ToLongDouble() * rate);
}

void TLoanItem::GetData(Currency &AData, int I, int J)
{
    // Cleared first, so that kinds without a branch below answer zero.
    AData = Currency();
    if (J >= 0 && J <= 10) {
        switch (J) {
        // This row is only an accumulator of the simple interest evaluator and is not given out
        // here.
        case lsTI: return;
        case lsPercentRate: AData = GetPercentRate(I); return;
        default: AData = SeriesValue(J, I); return;
        }
    }
    if (J >= 11 && J <= 21) {
        // Kinds 11 to 21 are rows 0 to 10 converted by Converted; 17 and 18 stay zero.
        if (J != 17 && J != 18)
            AData = Converted(J - 11, I);
        return;
    }
    if ((J >= 22 && J <= 31) || (J >= 33 && J <= 42)) {
        // The debt of a new agreement after its end is the debt at its end.
        if ((J == 22 || J == 33) && IsNewAgreement())
            I = std::min(I, EndDateIndex());
        GetData(AData, I, J - 22);
    }
}

void TLoanItem::SetData(Currency AData, int I, int J)
{
    KVOR_ASSERT(J >= 0 && J <= 10, "TLoanItem.SetData");
    // Only stored rows can be written. The accumulator and the interest to pay are results of the
    // evaluators, so values for them are ignored without an error.
    switch (J) {
    case lsTI:
    case lsPercentsToPay: return;
    case lsPercentRate: SetPercentRate(I, AData); return;
    default: SetSeries(J, I, AData); return;
    }
}

void TLoanItem::GetDataEx(Currency &AData, int I, int Idx, void *, TPaintMode Mode)
{
    if (Mode == pmYearSum)
        GetYearData(AData, I, Idx);
    else
        GetData(AData, I, Idx);
}

void TLoanItem::GetYearData(Currency &AData, int I, int J)
{
    AData = Currency();
    // A step of zero would keep the loop below on the same period forever.
    const int step = std::max(1, GetLookUpStep());
    const int start = GetLookUpStartIndex();
    // The day before the period's date decides the year, so a period dated 1 January counts to the
    // year that has just ended.
    const int year = YearOfDate(GetDate(I) - 1);
    for (int p = I; p >= start && YearOfDate(GetDate(p) - 1) >= year; p -= step) {
        Currency v;
        GetData(v, p, J);
        AData += v;
    }
}

quint16 TLoanItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    switch (Code) {
    case 2:
        // A new agreement has several captioned lines, so J selects one; an old one is shown by
        // its name alone.
        Dst.Ref<QString>("TLoanItem.GetInfo(2)") = IsNewAgreement() ? LoanLineCaption(FGroupNo, J) : GetName();
        return Code;
    case 9:
        Dst.StoreInteger(GetDeleted() ? 1 : 0, "TLoanItem.GetInfo(9)");
        return Code;
    default:
        return TDescItem::GetInfo(Dst, Code, I, J);
    }
}

QString TLoanItem::DoGetScaledCurrencyName()
{
    return GetScaledCurrencyNameByCode(FLoanCurrencyCode, FLoanScaleValue);
}

// ---- the head ----------------------------------------------------------------------------------------

void TLoanItem::LoadHeadFromStream(TStream &Stream)
{
    // The reading order must mirror SaveHeadToStream field by field, since the values carry no
    // tags. The fields are assigned directly, past the setters and their dirty marks.
    RunInUpdate([&] {
        TDescItem::LoadHeadFromStream(Stream);
        FCreditor = ReadString(Stream);
        FBeginDate = ReadInteger(Stream);
        FEndDate = ReadInteger(Stream);
        FStartPayDate = ReadInteger(Stream);
        // Numbers other than loOther are read as loInvestments, so an unexpected one cannot put
        // the field outside its two values. The mode of interest below is treated likewise.
        FUsage = ReadInteger(Stream) == loOther ? loOther : loInvestments;
        FLoanScaleValue = ReadFloat(Stream);
        FLoanScaleID = ReadInteger(Stream);
        FLoanCurrencyCode = ReadInteger(Stream);
        // Files before version 24 kept the directory's number of the currency.
        if (ReadingFormatVersion() < 24)
            FLoanCurrencyCode = CurrencyIdToISOCode(FLoanCurrencyCode);
        // The file holds the rate in percent, and the scale turns it into a raw value: 12.5
        // becomes 125000. The range test has to come before the rounding to a 64-bit integer.
        const double rate = ReadFloat(Stream) * Currency::kScale;
        // A rate no fixed-point value can hold is a damaged file, not an agreement.
        if (!std::isfinite(rate) || std::fabs(rate) > 9.0e17)
            throw EReadError(u"Неверное значение процентной ставки по заемному соглашению \"%1\""_s.arg(FName));
        FPercentage = Currency::FromRaw(RoundHalfEvenToInt64(rate));
        FCalcPercentMode = ReadInteger(Stream) == loComplex ? loComplex : loSimple;
    });
}

void TLoanItem::SaveHeadToStream(TStream &Stream)
{
    // The order of the writes is the file format; a change here needs the same change in
    // LoadHeadFromStream and a distinction by version there.
    TDescItem::SaveHeadToStream(Stream);
    WriteString(Stream, FCreditor);
    WriteInteger(Stream, FBeginDate);
    WriteInteger(Stream, FEndDate);
    WriteInteger(Stream, FStartPayDate);
    WriteInteger(Stream, FUsage);
    WriteFloat(Stream, FLoanScaleValue);
    WriteInteger(Stream, FLoanScaleID);
    WriteInteger(Stream, FLoanCurrencyCode);
    WriteFloat(Stream, double(FPercentage.Raw()) / Currency::kScale);
    WriteInteger(Stream, FCalcPercentMode);
}

// ---- records -----------------------------------------------------------------------------------------

void TLoanItem::Init(void *)
{
    // The choice depends on the group and the compound flag, so both must be set before this call.
    // The casts hold because the handler is installed on this very item.
    if (!IsNewAgreement())
        SetOnEvaluate([](TKvorItem *Item, int F, int T) { static_cast<TLoanItem *>(Item)->EvaluateOldLoan(F, T); });
    else if (FlagSet(kLoanComplexPercent))
        SetOnEvaluate(
            [](TKvorItem *Item, int F, int T) { static_cast<TLoanItem *>(Item)->EvaluateCompoundPercentLoan(F, T); });
    else
        SetOnEvaluate(
            [](TKvorItem *Item, int F, int T) { static_cast<TLoanItem *>(Item)->EvaluateSimplePercentLoan(F, T); });
}

void TLoanItem::CreateParam(void *P)
{
    auto *r = CreateStructAs<TLoanItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TLoanItem.CreateParam");
    // Must precede the copying of the flags below. The bit is set in the caller's record, so the
    // caller sees it too, and it is only added here, not taken away when the term is shorter. Old
    // agreements keep the flag they came with.
    if (r->ItemGroupNo >= loNewCredit && r->ItemGroupNo <= loNewBudget &&
        WholeYearsBetween(r->ItemBeginDate, r->ItemEndDate) >= 1)
        r->ItemFlags |= kLoanLongDuration;
    RunInUpdate([&] {
        SetGroupNo(r->ItemGroupNo);
        SetIdentNo(r->ItemIdentNo);
        SetName(r->ItemName);
        SetCreditor(r->ItemCreditor);
        quint32 flags = r->ItemFlags;
        // The budget letter is turned into flag bits added to those of the record; AskParam turns
        // them back into the letter.
        if (r->ItemBudgetKind == u'L')
            flags |= kLoanLocalBudget;
        else if (r->ItemBudgetKind == u'R')
            flags |= kLoanRegionalBudget;
        // Replaces the whole flag word through the base class. It must stand before
        // SetCalcPercentMode below, which derives the mode from the flag and not from the record's
        // ItemCalcPercentMode.
        TKvorItem::SetFlags(flags);
        SetHelpContext(r->ItemHelpContext);
        SetBeginDate(r->ItemBeginDate);
        // The end is cut to the end of the planning time, whereas the long-term test above used
        // the full date.
        SetEndDate(std::min(r->ItemEndDate, GetToTime()));
        SetStartPayDate(r->ItemStartPayDate);
        SetUsage(TLoanUsage(quint8(r->ItemUsage)) == loOther ? loOther : loInvestments);
        SetLoanScaleValue(r->ItemScaleValue);
        // ItemScaleID of the record carries the currency code here; the scale number is left
        // unset.
        SetLoanCurrencyCode(r->ItemScaleID);
        SetLoanScaleID(kUnsetRecordValue);
        SetPercentage(Currency::FromRaw(RoundHalfEvenToInt64(static_cast<long double>(r->ItemPercentage) * 10000)));
        SetCalcPercentMode(FlagSet(kLoanComplexPercent) ? loComplex : loSimple);
        SetOrder(r->ItemOrder);
    });
}

void TLoanItem::AskParam(void *P)
{
    auto *r = CreateStructAs<TLoanItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TLoanItem.AskParam");
    r->ItemGroupNo = FGroupNo;
    r->ItemIdentNo = FIdentNo;
    r->ItemName = FName;
    r->ItemCreditor = FCreditor;
    r->ItemFlags = FFlags;
    // The regional flag wins if both are set; a blank stands for neither.
    r->ItemBudgetKind = FlagSet(kLoanRegionalBudget) ? u'R' : FlagSet(kLoanLocalBudget) ? u'L' : u' ';
    r->ItemHelpContext = FHelpCtx;
    r->ItemBeginDate = FBeginDate;
    r->ItemEndDate = FEndDate;
    r->ItemStartPayDate = FStartPayDate;
    r->ItemUsage = FUsage;
    r->ItemScaleValue = FLoanScaleValue;
    // The currency code travels in ItemScaleID, the same way CreateParam reads it.
    r->ItemScaleID = FLoanCurrencyCode;
    r->ItemPercentage = double(FPercentage.Raw()) / Currency::kScale;
    r->ItemCalcPercentMode = FCalcPercentMode;
    r->ItemOrder = FOrder;
    // The debt at period 0 is given for information: CreateParam does not read it, so CloneItemTo
    // copies it separately.
    r->ItemArrears = GetCreditRest(0);
}

void TLoanItem::AssignData(void *P)
{
    auto *r = CreateStructAs<TLoanItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TLoanItem.AssignData");
    const int i = IndexOfDate(r->ItemDate);
    // Data for a date outside the time range is dropped, so a caller may offer dates this item
    // does not have. AskData asserts instead, as it would have nothing to answer.
    if (i < 0 || i > GetRange())
        return;
    // ItemValue has two meanings: the receipt of the period for a new agreement, the remaining
    // debt for an old one. AskData must make the same choice.
    if (IsNewAgreement())
        SetCreditObtain(i, r->ItemValue);
    else
        SetCreditRest(i, r->ItemValue);
    SetPercentRate(i, r->ItemRate);
    SetCreditReturn(i, r->ItemReturn);
    SetPercentValue(i, r->ItemPercent);
    SetPercentReturn(i, r->ItemPercentReturn);
    SetPercentLiabilities(i, r->ItemLiabilities);
}

void TLoanItem::AskData(void *P)
{
    auto *r = CreateStructAs<TLoanItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TLoanItem.AskData");
    const int i = IndexOfDate(r->ItemDate);
    KVOR_ASSERT(i >= 0 && i <= GetRange(), "TLoanItem.AskData");
    r->ItemValue = IsNewAgreement() ? GetCreditObtain(i) : GetCreditRest(i);
    r->ItemRate = GetPercentRate(i);
    r->ItemReturn = GetCreditReturn(i);
    r->ItemPercent = GetPercentValue(i);
    r->ItemPercentReturn = GetPercentReturn(i);
    r->ItemLiabilities = GetPercentLiabilities(i);
}

void TLoanItem::Reset()
{
    // The balance of an old agreement starts from a debt that was entered, so nothing is cleared
    // for it.
    if (!IsNewAgreement())
        return;
    RunInUpdate([&] {
        const int b = BeginDateIndex();
        const int e = EndDateIndex();
        // Period 0 is not touched. From period 1 on the remaining debt is cleared, while the
        // figures entered within the term stay and those outside it are overwritten with an empty
        // record.
        for (int i = 1; i <= GetRange(); ++i) {
            SetCreditRest(i, Currency());
            if (i >= b && i <= e)
                continue;
            TLoanItemDataStruct zero;
            KvorInitLoanItemDataStruct(&zero);
            zero.ItemDate = GetDate(i);
            AssignData(&zero);
        }
    });
}

void TLoanItem::CloneItemTo(TKvorItem *Dest)
{
    auto *dest = dynamic_cast<TLoanItem *>(Dest);
    KVOR_ASSERT(dest != nullptr, "TLoanItem.CloneItemTo");
    TLoanItemCreateStruct record;
    KvorInitLoanItemCreateStruct(&record);
    AskParam(&record);
    const bool old = !IsNewAgreement();
    // An old agreement has no currency of its own, so the copy takes the scale of its destination
    // and the amounts are converted below.
    if (old) {
        record.ItemScaleID = dest->GetScaleID();
        record.ItemScaleValue = dest->GetScaleValue();
    }
    dest->CreateParam(&record);
    if (old) {
        // The opening figures are set apart from the loop, which skips period 0 when its date does
        // not occur in this item.
        dest->SetCreditRest(0, GetCreditRest(0));
        dest->SetCreditReturn(0, GetCreditReturn(0));
        dest->SetPercentReturn(0, GetPercentReturn(0));
    }
    const bool rescale = old && dest->GetScaleID() != GetScaleID();
    for (int k = 0; k <= dest->GetRange(); ++k) {
        const TDateTime date = dest->GetDate(k);
        // Periods are matched by date and not by index, since the two items may cover different
        // time ranges. Destination periods without a counterpart here are left as they are.
        const int own = IndexOfDate(date);
        if (own < 0 || own > GetRange())
            continue;
        TLoanItemDataStruct data;
        KvorInitLoanItemDataStruct(&data);
        data.ItemDate = date;
        AskData(&data);
        if (rescale) {
            // The factor is taken anew for the date of the period. The interest rate is a
            // percentage and is not multiplied.
            const double f = GetCurrencyScaleRate(GetGuideID(), GetScaleID(), dest->GetScaleID(), date);
            for (Currency *money : {&data.ItemValue, &data.ItemReturn, &data.ItemPercentReturn, &data.ItemPercent})
                *money = Currency::FromLongDouble(money->ToLongDouble() * f);
        }
        dest->AssignData(&data);
    }
}

void TLoanItem::FillLoanData(bool ToLoanItem)
{
    // Periods run from 0 to GetRange() inclusive, hence the added one.
    const qint64 count = qint64(DefaultFieldsCount()) * (GetRange() + 1);
    if (!FSavedData) {
        FSavedData = std::make_unique<Currency[]>(size_t(count));
    }
    // One method works in both directions: false takes a snapshot of the matrix and the flags,
    // true writes them back. A restore therefore needs an earlier call with false.
    if (ToLoanItem) {
        TKvorItem::SetFlags(FSavedFlags);
        FillData(FSavedData.get(), count * qint64(sizeof(Currency)), true);
    } else {
        FSavedFlags = FFlags;
        FillData(FSavedData.get(), count * qint64(sizeof(Currency)), false);
    }
    // Set after a snapshot is taken and cleared after it is put back.
    FWasAutoCalc = !ToLoanItem;
}

void TLoanItem::ChangedTimeRange(int nMonths)
{
    // The three dates move by the same number of months, in one update, so the term keeps its
    // place relative to the schedule.
    RunInUpdate([&] {
        SetBeginDate(IncMonth(FBeginDate, nMonths));
        SetEndDate(IncMonth(FEndDate, nMonths));
        SetStartPayDate(IncMonth(FStartPayDate, nMonths));
    });
}

bool TLoanItem::HandleMessage(TMessage &M)
{
    if (M.Msg == VmRecalcSchedule) {
        // The message is answered with the check of the totals; no evaluator is called from here.
        CheckAgreement();
        M.Result = 1;
        return true;
    }
    return TDescItem::HandleMessage(M);
}

// ---- the evaluators -------------------------------------------------------------------------------

void TLoanItem::EvaluateOldLoan(int, int)
{
    // Period 0 holds the opening debt, and the passed range is ignored: the balance is rebuilt
    // from the start. A debt of 100 with repayments of 30 and 30 gives 70 and 40. It is not
    // stopped at zero, because CheckAgreement recognises an excess repayment by a negative rest.
    for (int i = 0; i < GetRange(); ++i)
        SetCreditRest(i + 1, GetCreditRest(i) - GetCreditReturn(i + 1));
}

void TLoanItem::EvaluateSimplePercentLoan(int FromIndex, int)
{
    const int s = FromIndex;
    // Nothing is calculated after the end of the agreement, nor past the matrix.
    const int e = std::min(EndDateIndex(), GetRange());
    if (s > e)
        return;
    const int begin = BeginDateIndex();
    const int startPay = StartPayIndex();
    const bool edited = GetManuallyEdited();
    const bool autoCalc = FlagSet(kLoanAutoCalcRunning);
    // Rates edited by hand are kept; otherwise they are filled from the yearly rate, with zero
    // before the begin date.
    if (!edited) {
        const Currency rate = PeriodRate();
        for (int i = s; i <= e; ++i)
            SetPercentRate(i, i >= begin ? rate : Currency());
    }
    // The balances are finished before the interest loop, which reads them. The remainder at s - 1
    // must already be right when the evaluation starts in the middle.
    for (int i = s; i <= e; ++i)
        SetCreditRest(i, GetCreditRest(i - 1) + GetCreditObtain(i) - GetCreditReturn(i));
    for (int i = s; i <= e; ++i) {
        // Adding the repayment back gives the debt before it, so interest is charged on what was
        // owed during the period. With 1000 owed and 200 repaid the rest is 800 and the base 1000.
        const Currency base = GetCreditRest(i) + GetCreditReturn(i);
        // The raw rate is percent times 10000, and another 100 turns percent into a fraction: 1
        // percent is 10000 raw, giving 0.01. On a base of 1000 the interest is 10.
        const double f = double(GetPercentRate(i).Raw()) / 1000000.0;
        const double interest = double(base.Raw()) * f / Currency::kScale;
        const Currency accrued = RoundedMoney(interest);
        SetTI(i, (i > 0 ? GetTI(i - 1) : Currency()) + accrued);
        SetPercentValue(i, accrued);
        // Interest payments entered by hand survive unless the automatic calculation is running.
        // Otherwise nothing is paid before the start of payments, and from then on the accrued
        // interest is paid in full.
        if (!edited || autoCalc)
            SetPercentReturn(i, i < startPay ? Currency() : accrued);
        SetPercentsRest(i, GetPercentValue(i) - GetPercentReturn(i));
        // Carries the unpaid interest forward: 20 from before, 10 accrued but unpaid now and 5 of
        // old debt settled give 25. Nothing is carried into the begin period itself.
        SetPercentTotal(i, GetPercentsRest(i) + (begin < i ? GetPercentTotal(i - 1) : Currency()) -
                               GetPercentLiabilities(i));
        SetPercentsToPay(i, GetPercentLiabilities(i) + GetPercentReturn(i));
    }
}

void TLoanItem::EvaluateCompoundPercentLoan(int FromIndex, int)
{
    const int s = FromIndex;
    const int e = std::min(EndDateIndex(), GetRange());
    if (s > e)
        return;
    const int begin = BeginDateIndex();
    const int startPay = StartPayIndex();
    const bool edited = GetManuallyEdited();
    const bool autoCalc = FlagSet(kLoanAutoCalcRunning);
    if (!edited) {
        const Currency rate = PeriodRate();
        for (int i = s; i <= e; ++i)
            SetPercentRate(i, i >= begin ? rate : Currency());
    }
    for (int i = s; i <= e; ++i)
        SetCreditRest(i, GetCreditRest(i - 1) + GetCreditObtain(i) - GetCreditReturn(i));
    const double scale = FLoanScaleValue;
    for (int i = s; i <= e; ++i) {
        // Unpaid interest of earlier periods joins the base, which is what makes the interest
        // compound. The loop must therefore run forward, as the total of one period feeds the
        // next. With 1000 owed, 20 unpaid and a rate of 1 percent the interest is 10.20.
        const Currency previous = begin < i ? GetPercentTotal(i - 1) : Currency();
        const Currency base = GetCreditReturn(i) + GetCreditRest(i) + previous;
        const double f = double(GetPercentRate(i).Raw()) / 1000000.0;
        const double interest = double(base.Raw()) * f / Currency::kScale;
        Currency accrued;
        // Rounded to three places in scale units and multiplied back: at scale 1000 an interest of
        // 1234.567 becomes 1.2346, then 1.235, and is stored as 1235.
        if (std::fabs(scale) >= 10)
            accrued = Currency::FromLongDouble(RoundCurrency(RoundedMoney(interest / scale), 3).ToLongDouble() * scale);
        else
            accrued = RoundCurrency(RoundedMoney(interest), 2);
        SetPercentValue(i, accrued);
        // The same rule as for simple interest: payments edited by hand are kept unless the
        // automatic calculation is running.
        if (!edited || autoCalc)
            SetPercentReturn(i, i < startPay ? Currency() : accrued);
        SetPercentsRest(i, GetPercentValue(i) - GetPercentReturn(i));
        SetPercentTotal(i, GetPercentsRest(i) + previous - GetPercentLiabilities(i));
        SetPercentsToPay(i, GetPercentLiabilities(i) + GetPercentReturn(i));
    }
}

// ---- the check -----------------------------------------------------------------------------------------

void TLoanItem::CheckAgreement()
{
    const QString word = LoanKindWord(FGroupNo);
    if (IsNewAgreement()) {
        const int b = BeginDateIndex();
        const int e = EndDateIndex();
        // A begin or end date without a period leaves nothing to compare.
        if (b < 0 || e < 0)
            return;
        Currency received, repaid;
        for (int i = b; i <= e; ++i) {
            received += GetCreditObtain(i);
            repaid += GetCreditReturn(i);
        }
        const double scale = FLoanScaleValue != 0 ? FLoanScaleValue : 1.0;
        // The difference is taken in scale units, so one too small for four decimals counts as
        // none: 0.04 at scale 1000 is 0.00004 and becomes zero.
        const Currency difference = (received - repaid) / scale;
        if (difference.IsZero())
            return;
        const QString caption = DoGetScaledCurrencyName().toLower();
        // Repaying less than was received is only a warning; repaying more is an error, and the
        // sign is turned so that the message shows a positive excess.
        if (difference > Currency())
            AddWarningDescription(20021, e, FGroupNo, FIdentNo,
                                  {word, GetName(), repaid / scale, caption, received / scale, caption, difference,
                                   caption});
        else
            AddErrorDescription(11451, e, FGroupNo, FIdentNo,
                                {word, GetName(), repaid / scale, caption, received / scale, caption, -difference,
                                 caption});
        return;
    }
    const int range = GetRange();
    const double scale = GetScaleValue() != 0 ? GetScaleValue() : 1.0;
    const Currency rest = GetCreditRest(range) / scale;
    // The debt is told in the variant's currency, not the agreement's.
    TKvorObject *project = GetProject();
    const QString caption = (project ? project->GetScaledCurrencyName() : QString()).toLower();
    // The raw value counts ten-thousandths, so a rest of up to 0.0005 scale units passes without a
    // message. On the other side there is no such tolerance: a negative rest is reported as an
    // excess repayment.
    if (rest.Raw() > 5)
        AddWarningDescription(20011, range, FGroupNo, FIdentNo, {word, GetName(), rest, caption});
    else if (rest.Raw() < 0)
        AddErrorDescription(11441, range, FGroupNo, FIdentNo, {word, GetName(), -rest, caption});
}

KVOR_DEFINE_OBJECT_CLASS(TLoanItem, TDescItem)
