/*
 * Splits the accrual of the salary or a tax in each period into a part paid at once, a part
 * covered by advances and a deferred part, and carries the resulting debt and its repayment from
 * period to period. The figures sit in the item's matrix and are reached by kind number through
 * GetData and SetData, which turn amounts into percentages and back. Init links a row to the
 * salary or tax row it pays for and binds its default terms; Evaluate then follows the debts,
 * checks the terms and, for a tax, hands the paid sums back. The in-use state, the modified mark
 * and FInDebts decide whether a write sets off another evaluation.
 */
#include "assets/PayItems.h"

#include "core/CurrencyGuides.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/FlagLetters.h"
#include "core/KvorTypes.h"
#include "core/StreamFormat.h"
#include "core/StringResources.h"
#include "economics/EcoConsts.h"
#include "statements/FinInputChecks.h"
#include "statements/PeriodLists.h"

#include <QLocale>

#include <algorithm>
#include <bit>
#include <cmath>

using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TPaymentItem, TKvorItem)
KVOR_DEFINE_OBJECT_CLASS(TSalaryPaymentItem, TPaymentItem)
KVOR_DEFINE_OBJECT_CLASS(TTaxPaymentItem, TPaymentItem)

namespace {

constexpr quint32 kDeletedFlag = 128;
// 100 % as the share kinds give it.
constexpr qint64 kFullShare = 1000000;
// The salary tax row, deducted from the salary before it is paid.
constexpr qint16 kSalaryTaxGroup = 0;
constexpr qint16 kSalaryTaxIdent = 15;

// The initializer registers the texts during static initialization. RunChecks must pass its
// arguments in the order of the placeholders, which differs between texts: 15221 takes period, sum
// and currency, while 15225 and 15231 take the row name first.
const bool kPayItemsTexts = RegisterStringResources({
    {15211, u"В %s сумма процентов по статьям \"начислено и выплачено\", \"начислено в счет уплаченного аванса\" и \"начислено для последующей оплаты\" для показателя \"Оплата труда\" не составляет 100%% (см. \"Условия оплаты. Оплата труда\")."_s},
    {15215, u"В %s сумма процентов по статьям \"начислено и выплачено\", \"начислено в счет уплаченного аванса\" и \"начислено для последующей оплаты\" для показателя \"%s\" не составляет 100%% (см. \"Условия оплаты. Налоги и начисления\")."_s},
    {15221, u"Сумма погашения кредиторской задолженности по оплате труда в %s превысит имеющуюся задолженность на %.3n %s (см. \"Условия оплаты. Оплата труда\")."_s},
    {15225, u"Сумма погашения кредиторской задолженности по статье \"%s\" в %s превысит имеющуюся задолженность на %.3n %s (см. \"Условия оплаты. Налоги и начисления\")."_s},
    {15231, u"Планируемая сумма начислений в счет авансов по статье \"%s\" превысит в %s величину выплаченных ранее авансов на %.3n %s (см. \"Условия оплаты\")."_s},
});

// Percentages share the matrix with money, so a percentage cell holds the bit pattern of a double.
// Such a cell must be read through here; taken as money it gives a meaningless sum.
double DoubleOf(Currency Cell)
{
    return std::bit_cast<double>(Cell.Raw());
}

Currency CellOf(double Value)
{
    return Currency::FromRaw(std::bit_cast<qint64>(Value));
}

// A percentage as the share kinds give it (100 % = 1000000); a cell that holds
// no usable number (a damaged file) reads as 0.
qint64 ShareRaw(double Percent)
{
    // 75 % becomes 750000. The magnitude limit keeps the scaled value well inside the 64-bit range
    // before it is rounded.
    const long double scaled = static_cast<long double>(Percent) * 10000;
    if (!std::isfinite(Percent) || std::fabs(scaled) > 9.0e17L)
        return 0;
    return RoundHalfEvenToInt64(scaled);
}

// A money value times a percentage, rounded after the product and after the division.
Currency PercentOf(Currency Value, double Percent)
{
    if (!std::isfinite(Percent))
        return Currency();
    // For 200 at 37.5 % the product is 7500 and the result 75. Merging the two roundings into one
    // could change the last digit of stored sums.
    const Currency product = Currency::FromLongDouble(Value.ToLongDouble() * Percent);
    return Currency::FromLongDouble(product.ToLongDouble() / 100);
}

// Value as a percentage of Base; 0 when Base is 0.
double PercentOfBase(Currency Value, Currency Base)
{
    // The raw values are divided directly, as their common scale cancels out: 50 of a base of 200
    // gives 25.
    if (Base.IsZero())
        return 0.0;
    return double(static_cast<long double>(Value.Raw()) * 100 / static_cast<long double>(Base.Raw()));
}

bool MonthIn(int Month, std::initializer_list<int> Months)
{
    return std::find(Months.begin(), Months.end(), Month) != Months.end();
}

[[noreturn]] void RaiseMissingRow(qint16 Family, qint16 Group, qint16 Ident)
{
    throw EDataObjError(
        u"Раздел \"Условия оплаты\" не может быть связан: в варианте нет строки (%1; %2, %3)."_s.arg(Family).arg(Group).arg(Ident));
}

} // namespace

// ---- TPaymentItem -------------------------------------------------------------------------------

TPaymentItem::TPaymentItem(TKvorHostObject *AOwner) : TKvorItem(AOwner, DefaultFieldsCount())
{
    // Flag words of files before version 16 were packed another way.
    SetOnReadFlags([](TKvorItem *, quint32 &Value) {
        // Version 0 means that no file is being read, so flags set in memory are left as they are.
        if (StreamFormatVersion > 0 && StreamFormatVersion < 16)
            Value = RemapItemFlags(Value);
    });
}

TPaymentItem::~TPaymentItem()
{
    // The master belongs to its own section, so the pointer is dropped and nothing is deleted.
    FMaster = nullptr;
}

bool TPaymentItem::FamilyByPercent(quint32 Flags)
{
    // Percent mode is the answer when the row has no owner or the owner leaves the variable
    // untouched.
    bool byPercent = true;
    if (TKvorObject *owner = OwnerObject())
        owner->GetInfo(&byPercent, kInfoPaymentByPercent, int(Flags), 0);
    return byPercent;
}

bool TPaymentItem::GetIsByPercentCalc()
{
    // During loading the section is asked, because the row's own copy may not be set yet;
    // afterwards the copy counts.
    return GetLoading() ? FamilyByPercent(FFlags) : FIsByPercentCalc;
}

Currency TPaymentItem::GetDebtsValue(int I)
{
    // Period 0 and periods outside the plan have no debt, so the first period finds nothing to
    // repay.
    return I >= 1 && I <= GetRange() ? MatrixValue(I, fDebt) : Currency();
}

double TPaymentItem::GetShareValue(int I, int Field)
{
    if (I < 1 || I > GetRange())
        return 0.0;
    return DoubleOf(MatrixValue(I, Field));
}

void TPaymentItem::SetShareValue(int I, int Field, double Value)
{
    if (I < 1 || I > GetRange())
        return;
    // The cells are compared as stored, so writing the same percentage again ends here and
    // triggers no evaluation.
    if (MatrixValue(I, Field) == CellOf(Value))
        return;
    StoreMatrixValue(I, Field, CellOf(Value));
    // While the item is in use the new share is stored, but neither the row nor its master is
    // marked, and no evaluation starts.
    if (GetInUse())
        return;
    SetModified(true);
    if (FMaster) {
        FMaster->SetModified(true);
        // The flag tested is the master's, not the row's own. Evaluate is virtual, so a salary row
        // refreshes its accrual and debts here.
        if (FMaster->FlagSet(kPaySalaryFlag))
            Evaluate(I, I);
    }
}

Currency TPaymentItem::AccrualPart(int I, int Field) const
{
    const Currency s = MatrixValue(I, fAccrual);
    // Period 0 has no shares, so its part is zero even when it has an accrual. For an accrual of
    // 1000 and a share of 60 the part is 600.
    return s.IsZero() ? Currency() : PercentOf(s, I >= 1 ? DoubleOf(MatrixValue(I, Field)) : 0.0);
}

// The paid part of the accrual (kind 65), the advance (68) and the
// repayment (69), read from the matrix with one check of the period: the
// tax rows and the forecast balance ask for it period after period.
Currency TPaymentItem::GetPaidValue(int I)
{
    if (I < 0 || I > GetRange())
        return Currency();
    // An accrual of 1000 with 60 % paid at once, an advance of 50 and a repayment of 200 gives
    // 850.
    return AccrualPart(I, fPaidShare) + MatrixValue(I, fAdvance) + MatrixValue(I, fRepayment);
}

void TPaymentItem::AutoPrognosis()
{
    // Without a rule bound by BindAutoRule this does nothing.
    if (FOnAutoCalc)
        FOnAutoCalc();
}

void TPaymentItem::GetData(Currency &AData, int I, int J)
{
    // The result is cleared first, so an unknown kind or a period out of range reads as zero.
    AData = Currency();
    if (I < 0 || I > GetRange())
        return;
    switch (J) {
    case 0: AData = MatrixValue(I, fAccrual); break;
    case 65:
    case 66:
    case 67:
        // Kinds 65 to 67 are the amounts and 75 to 77 the percentages of the same three share
        // fields, numbered 1 to 3; hence the offsets 64 and 74.
        AData = AccrualPart(I, J - 64);
        break;
    case 68: AData = MatrixValue(I, fAdvance); break;
    case 69: AData = MatrixValue(I, fRepayment); break;
    case 73: AData = GetDebtsValue(I); break;
    case 74:
        // One positive share is enough to show 100 %. The real sum of the shares is tested in
        // RunChecks.
        if (GetShareValue(I, fPaidShare) > 0 || GetShareValue(I, fDeferredShare) > 0 ||
            GetShareValue(I, fAdvanceShare) > 0)
            AData = Currency::FromRaw(kFullShare);
        break;
    case 75:
    case 76:
    case 77: AData = Currency::FromRaw(ShareRaw(GetShareValue(I, J - 74))); break;
    case 79: AData = Currency::FromRaw(ShareRaw(GetShareValue(I, fRepaymentPercent))); break;
    // What is paid in the period, as the tax rows and the forecast balance read it.
    case 61: AData = GetPaidValue(I); break;
    case kPaidBeyondAccruedKind: {
        Currency beyond;
        for (int i = 1; i <= I; ++i)
            beyond += GetPaidValue(i) - MatrixValue(i, fAccrual);
        AData = std::max(beyond, Currency());
        break;
    }
    default: break;
    }
}

void TPaymentItem::SetData(Currency AData, int I, int J)
{
    if (I < 0 || I > GetRange())
        return;
    // The derived kinds, such as the debt 73, the total 74 and the paid sum 61, cannot be written
    // and are ignored.
    const bool known = J == 0 || (J >= 65 && J <= 69) || (J >= 75 && J <= 79);
    if (!known)
        return;
    RunInUpdate([&] {
        switch (J) {
        case 0:
        case 68:
        case 69: {
            const int field = J == 0 ? fAccrual : J == 68 ? fAdvance : fRepayment;
            if (MatrixValue(I, field) == AData)
                return;
            StoreMatrixValue(I, field, AData);
            if (!GetInUse())
                SetModified(true);
            // In amount mode the entered sum leads and its percentage of the previous period's
            // debt follows. The share is stored directly, not through kind 79, so the two branches
            // do not call each other in a circle.
            if (J == 69 && !GetIsByPercentCalc())
                SetShareValue(I, fRepaymentPercent, PercentOfBase(AData, GetDebtsValue(I - 1)));
            return;
        }
        case 65:
        case 66:
        case 67: {
            const Currency s = MatrixValue(I, fAccrual);
            // An amount is kept as its share of the accrual. With a zero accrual no share can be
            // derived, so the amount is dropped and the old share stays.
            if (!s.IsZero())
                SetShareValue(I, J - 64, PercentOfBase(AData, s));
            return;
        }
        case 78: return;
        default: {
            // The raw value 750000 becomes 75.0, the form in which the matrix keeps percentages.
            const double share = double(AData.Raw()) / 10000;
            SetShareValue(I, J == 79 ? int(fRepaymentPercent) : J - 74, share);
            // In percent mode the percentage leads, so the amount is recalculated at once: 50 % of
            // a previous debt of 300 stores a repayment of 150.
            if (J == 79 && GetIsByPercentCalc()) {
                const Currency debt = GetDebtsValue(I - 1);
                SetData(debt.IsZero() ? Currency() : PercentOf(debt, share), I, 69);
            }
            return;
        }
        }
    });
}

// Raises FInDebts while the chain is followed, so that the repayments written on the way do not
// make a tax row evaluate itself again. The former state comes back on both exits, so a nested
// call leaves the flag raised for the outer one.
void TPaymentItem::CalcDebts(int F)
{
    const bool outer = !FInDebts;
    FInDebts = true;
    try {
        FollowDebts(F);
    } catch (...) {
        FInDebts = !outer;
        throw;
    }
    FInDebts = !outer;
}

// Debt of a period = previous debt less repayment, not below zero, plus the deferred accrual. A
// debt of 100 repaid in full with 40 deferred leaves 40. A start below 1 begins at period 1 with
// no debt.
void TPaymentItem::FollowDebts(int F)
{
    Currency d;
    if (F < 1)
        F = 1;
    else
        d = GetDebtsValue(F - 1);
    for (int i = F; i <= GetRange(); ++i) {
        Currency repaid, deferred;
        // The repayment has to be read after the previous pass: SetDebtsValue of the period before
        // may just have recalculated it.
        GetData(repaid, i, 69);
        d = d - repaid;
        if (d < Currency())
            d = Currency();
        GetData(deferred, i, 67);
        d = d + deferred;
        SetDebtsValue(i, d);
    }
}

void TPaymentItem::SetDebtsValue(int I, Currency D)
{
    // An unchanged debt stops here and leaves the next period's repayment and percentage alone.
    if (I < 1 || I > GetRange() || MatrixValue(I, fDebt) == D)
        return;
    StoreMatrixValue(I, fDebt, D);
    if (I >= GetRange())
        return;
    const int n = I + 1;
    // The new debt moves whichever figure is derived in the next period. If it falls from 200 to
    // 100, percent mode at 50 % turns a repayment of 100 into 50, while amount mode keeps the 100
    // and makes it 100 %.
    if (GetIsByPercentCalc()) {
        SetData(D.IsZero() ? Currency() : PercentOf(D, GetShareValue(n, fRepaymentPercent)), n, 69);
    } else {
        Currency repayment;
        GetData(repayment, n, 69);
        SetShareValue(n, fRepaymentPercent, PercentOfBase(repayment, D));
    }
}

QString TPaymentItem::DoGetNames(int Idx)
{
    switch (Idx) {
    case 0: return GetName();
    case 1: return u"Начислено, всего"_s;
    case 2: return u"- начислено и выплачено"_s;
    case 3: return u"- начислено в счет уплаченного аванса"_s;
    case 4: return u"- начислено для последующей оплаты"_s;
    case 5: return u"Авансовый платеж"_s;
    case 6: return u"Погашение кредиторской задолженности"_s;
    default: return QString();
    }
}

void TPaymentItem::AssignHead(TKvorObject *Source)
{
    auto *source = dynamic_cast<TPaymentItem *>(Source);
    if (!source) {
        TKvorItem::AssignHead(Source);
        return;
    }
    RunInUpdate([&] {
        TKvorItem::AssignHead(Source);
        FMasterFamily = source->FMasterFamily;
        // The mode is taken through the getter, so a source still being loaded gives the answer of
        // its section.
        FIsByPercentCalc = source->GetIsByPercentCalc();
    });
}

void TPaymentItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        // The reading order must match SaveHeadToStream: base head, master family, mode.
        TKvorItem::LoadHeadFromStream(Stream);
        FMasterFamily = qint16(ReadInteger(Stream));
        FIsByPercentCalc = ReadBoolean(Stream);
        // FReadingHead tells ApplyRuleAtOnce that this Init belongs to a head being read. It must
        // be lowered on failure too, or a later Init would take the row for one still being read.
        FReadingHead = true;
        try {
            Init(nullptr);
        } catch (...) {
            FReadingHead = false;
            throw;
        }
        FReadingHead = false;
    });
}

void TPaymentItem::SaveHeadToStream(TStream &Stream)
{
    TKvorItem::SaveHeadToStream(Stream);
    WriteInteger(Stream, FMasterFamily);
    WriteBoolean(Stream, GetIsByPercentCalc());
}

void TPaymentItem::CreateParam(void *P)
{
    auto *r = CreateStructAs<TEcoItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TPaymentItem.CreateParam");
    SetGroupNo(r->ItemGroupNo);
    SetIdentNo(r->ItemIdentNo);
    // Both sets of flags end up in one word, which is why AskParam can hand out FFlags alone.
    SetFlags(r->ItemFlags | ConvertEcoFlagsToStd(r->ItemEcoFlags));
    SetParentGroupNo(r->ItemParentGroupNo);
    SetParentIdentNo(r->ItemParentIdentNo);
    // The import family names the section of the row that is paid for; group and ident are shared
    // with that row.
    FMasterFamily = r->ItemImportFamily;
    SetOrder(r->ItemOrder);
}

void TPaymentItem::AskParam(void *P)
{
    auto *r = CreateStructAs<TEcoItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TPaymentItem.AskParam");
    r->ItemGroupNo = GetGroupNo();
    r->ItemIdentNo = GetIdentNo();
    r->ItemName = GetName();
    r->ItemFlags = FFlags;
    r->ItemHelpContext = GetHelpContext();
    r->ItemParentGroupNo = GetParentGroupNo();
    r->ItemParentIdentNo = GetParentIdentNo();
    r->ItemImportFamily = FMasterFamily;
    // The master has the same group and ident as this row, so no separate import key is given.
    r->ItemImportGroupNo = 0;
    r->ItemImportIdentNo = 0;
    r->ItemOrder = GetOrder();
}

void TPaymentItem::AssignData(void *P)
{
    // A record of another type or a date outside the plan is ignored here, whereas AskData asserts
    // on both.
    auto *r = CreateStructAs<TPayItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r)
        return;
    const int i = IndexOfDate(r->Date);
    if (i < 1 || i > GetRange())
        return;
    RunInUpdate([&] {
        SetShareValue(i, fPaidShare, r->PaidShare);
        SetShareValue(i, fAdvanceShare, r->AdvanceShare);
        SetShareValue(i, fDeferredShare, r->DeferredShare);
        SetData(r->AdvancePay, i, 68);
        // Repayment holds a percentage or an amount depending on the mode of the receiving row, so
        // that mode must be set before the data arrive.
        if (GetIsByPercentCalc())
            SetShareValue(i, fRepaymentPercent, r->Repayment);
        else
            SetData(Currency::FromDouble(r->Repayment), i, 69);
    });
}

void TPaymentItem::AskData(void *P)
{
    auto *r = CreateStructAs<TPayItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TPaymentItem.AskData");
    const int i = IndexOfDate(r->Date);
    KVOR_ASSERT(i >= 1 && i <= GetRange(), "TPaymentItem.AskData");
    r->PaidShare = GetShareValue(i, fPaidShare);
    r->AdvanceShare = GetShareValue(i, fAdvanceShare);
    r->DeferredShare = GetShareValue(i, fDeferredShare);
    r->AdvancePay = MatrixValue(i, fAdvance);
    r->Repayment = GetIsByPercentCalc() ? GetShareValue(i, fRepaymentPercent) : MatrixValue(i, fRepayment).ToDouble();
}

void TPaymentItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    KVOR_ASSERT(Dest != nullptr, "TPaymentItem.ImproveData");
    TPayItemDataStruct r;
    KvorInitPayItemDataStruct(&r);
    r.Date = ADate;
    AskData(&r);
    if (!r.AdvancePay.IsZero() && Dest->GetCurrencyCode() != GetCurrencyCode()) {
        // The rate is rounded to four decimals before use: 1.234567 becomes 12346, and an advance
        // of 100 becomes 123.46.
        const double factor = double(RoundHalfEvenToInt64(
            static_cast<long double>(GetCurrencyScaleRate(GetGuideID(), GetScaleID(), Dest->GetScaleID(), ADate)) * 10000));
        r.AdvancePay = Currency::FromLongDouble(r.AdvancePay.ToLongDouble() * factor / 10000);
        if (!GetIsByPercentCalc())
            r.Repayment = r.Repayment * factor / 10000;
    }
    Dest->AssignData(&r);
}

void TPaymentItem::CloneItemTo(TKvorItem *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TPaymentItem.CloneItemTo");
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    AskParam(&record);
    Dest->CreateParam(&record);
    // The mode has to be copied before the periods, because AssignData interprets the repayment by
    // it.
    if (auto *dest = dynamic_cast<TPaymentItem *>(Dest))
        dest->SetIsByPercentCalc(GetIsByPercentCalc());
    for (int i = 1; i <= Dest->GetRange(); ++i) {
        const TDateTime date = Dest->GetDate(i);
        const int own = IndexOfDate(date);
        // Periods are matched by date, not by index. A period of the destination whose date this
        // row does not cover is left as it is, which also keeps AskData from asserting.
        if (own >= 1 && own <= GetRange())
            ImproveData(Dest, date);
    }
}

void TPaymentItem::Evaluate(int FromIndex, int ToIndex)
{
    // A deleted row is not checked and keeps its modified mark. The derived classes calculate the
    // debts before they come here, since the checks read them.
    if (FlagSet(kDeletedFlag))
        return;
    RunChecks(FromIndex, ToIndex);
    SetModified(false);
}

void TPaymentItem::RunChecks(int FromIndex, int ToIndex)
{
    const int range = GetRange();
    FromIndex = std::max(FromIndex, 1);
    ToIndex = std::min(ToIndex, range);
    ClearErrorsIn(FromIndex, range);
    if (FromIndex > ToIndex)
        return;
    const bool salary = FlagSet(kPaySalaryFlag);
    // A scale of 0 counts as 1, so that the division below stays valid.
    const double scale = GetScaleValue() != 0 ? GetScaleValue() : 1.0;
    const auto scaled = [scale](Currency Value) { return Currency::FromLongDouble(Value.ToLongDouble() / scale); };
    const auto currency = [this] { return QLocale(QLocale::Russian).toLower(GetScaledCurrencyName()); };
    const auto kind = [this](int I, int J) {
        Currency value;
        GetData(value, I, J);
        return value;
    };
    // Advances paid before the period, and the accruals they covered from the second period on.
    Currency paid, covered;
    for (int i = 1; i < FromIndex; ++i) {
        paid += kind(i, 68);
        if (i >= 2)
            covered += kind(i, 66);
    }
    for (int i = FromIndex; i <= ToIndex; ++i) {
        // Titles are made only for the periods that report something.
        const auto title = [this, i] {
            QString text;
            GetPeriodTitle(GetTimeType(), true, 1, text, GetDate(i - 1));
            return text;
        };
        if (!MatrixValue(i, fAccrual).IsZero()) {
            const qint64 sum = kind(i, 75).Raw() + kind(i, 76).Raw() + kind(i, 77).Raw();
            // Rounded shares may miss 100 % slightly: 999980 to 1000010 passes, so three shares of
            // 33.3333 %, together 999999, raise no message.
            if (sum > 1000010 || sum < 999980) {
                if (salary)
                    AddErrorDescription(15211, i, GetGroupNo(), GetIdentNo(), {title()});
                else
                    AddErrorDescription(15215, i, GetGroupNo(), GetIdentNo(), {title(), GetName()});
            }
        }
        // The first period is left out, as it has no earlier debt to compare with. Later, a
        // repayment of 520 against a debt of 500 is reported with an excess of 20 at scale 1; less
        // than ten raw units is ignored.
        if (i != 1 && kind(i, 69) > Currency()) {
            const Currency excess = scaled(kind(i, 69) - GetDebtsValue(i - 1));
            if (excess.Raw() >= 10) {
                if (salary)
                    AddErrorDescription(15221, i, GetGroupNo(), GetIdentNo(), {title(), excess, currency()});
                else
                    AddErrorDescription(15225, i, GetGroupNo(), GetIdentNo(), {GetName(), title(), excess, currency()});
            }
        }
        const Currency advanced = kind(i, 66);
        if (i != 1 && advanced > Currency()) {
            // Here paid holds the advances of earlier periods only. With 100 paid in period 1,
            // accruals of 60 in period 2 and 70 in period 3 exceed the advances by 30 in period 3.
            const Currency excess = scaled(covered + advanced - paid);
            if (excess.Raw() >= 10)
                AddErrorDescription(15231, i, GetGroupNo(), GetIdentNo(), {GetName(), title(), excess, currency()});
        }
        // Added after the check, so an advance paid in a period can cover accruals from the next
        // period on.
        paid += kind(i, 68);
        if (i >= 2)
            covered += advanced;
    }
}

bool TPaymentItem::GetCanEdit(int I, int J)
{
    // Period 0 has no debt before it that could be repaid. The accrual and the debt are calculated
    // and cannot be edited in any period.
    if ((J == 69 || J == 79) && I == 0)
        return false;
    return (J >= 65 && J <= 69) || (J >= 75 && J <= 79);
}

TTypeEcoData TPaymentItem::GetDataType(int J, int)
{
    if (J == 0 || (J >= 65 && J <= 69) || J == 73)
        return dtCost;
    if (J >= 74 && J <= 79)
        return dtPercent;
    return dtNone;
}

Currency TPaymentItem::GetSValue(int I)
{
    return I >= 1 && I <= GetRange() ? MatrixValue(I, fAccrual) : Currency();
}

bool TPaymentItem::ApplyRuleAtOnce()
{
    // A head read from a file of version 14 on carries its terms; a new row
    // (no file being read) and the rows of older files get the defaults. A
    // variant made from its template is new too: the template keeps no
    // figures, so its rows start with the defaults over the new periods.
    if (StreamFormatVersion > 0)
        return StreamFormatVersion < 14 || GetIsCreateNewProject();
    // With no file version set, a new row gets the defaults, but a row whose head is just being
    // read from a stream does not.
    return !FReadingHead;
}

void TPaymentItem::BindAutoRule(TAutoRule Rule)
{
    // The rule is stored, not run. The period type and range are read at each call, so the same
    // rule fits a plan whose periods have changed since.
    FOnAutoCalc = [this, Rule] {
        const TTimeType type = GetTimeType();
        const qint64 full = kFullShare;
        for (int i = 1; i <= GetRange(); ++i) {
            const int month = MonthOfDate(GetDate(i));
            const int monthBefore = MonthOfDate(GetDate(i - 1));
            qint64 paid = 0, deferred = 0, repaid = 0;
            switch (Rule) {
            case TAutoRule::PaidAtOnce: paid = full; break;
            case TAutoRule::SalaryLike:
                // A year pays eleven twelfths at once and a quarter two thirds; the last month's
                // part is deferred and repaid in full in the next period. Monthly periods defer
                // everything. The first period repays nothing.
                paid = type == ttYEAR ? 916667 : type == ttQUARTER ? 666667 : 0;
                deferred = full - paid;
                repaid = i == 1 ? 0 : full;
                break;
            case TAutoRule::Quarterly:
                paid = type == ttYEAR ? 750000 : 0;
                if (type == ttMONTH) {
                    // Monthly periods defer the whole accrual when the period's date falls in
                    // month 1, 4, 7 or 10 and repay it one period later; the remaining months get
                    // no shares. A yearly period pays three quarters at once.
                    deferred = MonthIn(month, {1, 4, 7, 10}) ? full : 0;
                    repaid = i > 1 && MonthIn(monthBefore, {1, 4, 7, 10}) ? full : 0;
                } else {
                    deferred = full - paid;
                    repaid = i == 1 ? 0 : full;
                }
                break;
            case TAutoRule::HalfYearly:
                paid = type == ttYEAR ? 500000 : 0;
                deferred = type == ttYEAR ? 500000 : MonthIn(month, {1, 7}) ? full : 0;
                if (i > 1)
                    repaid = type == ttYEAR                ? full
                             : type == ttMONTH             ? (MonthIn(month, {4, 8}) ? full : 0)
                             : MonthIn(month, {4, 10}) ? full : 0;
                break;
            }
            SetData(Currency::FromRaw(paid), i, 75);
            SetData(Currency::FromRaw(deferred), i, 77);
            SetData(Currency::FromRaw(repaid), i, 79);
            // Advances and their share are cleared in each period, so the rule replaces earlier
            // terms instead of mixing with them.
            SetData(Currency(), i, 68);
            SetData(Currency(), i, 76);
        }
    };
}

// ---- TSalaryPaymentItem -----------------------------------------------------------------------------

QString TSalaryPaymentItem::GetName()
{
    return u"Оплата труда"_s;
}

void TSalaryPaymentItem::Init(void *P)
{
    // A null P, as on creation or reading, binds the rule and may fill the defaults. Any other P
    // means that the variant's rows can be searched: it is tested but not used, and a missing
    // salary or tax row raises EDataObjError.
    if (P) {
        FMaster = dynamic_cast<TKvorItem *>(SearchObject(FMasterFamily, GetGroupNo(), GetIdentNo()));
        if (!FMaster)
            RaiseMissingRow(FMasterFamily, GetGroupNo(), GetIdentNo());
        FTaxSt = dynamic_cast<TKvorItem *>(SearchObject(eco::kTaxesFamily, kSalaryTaxGroup, kSalaryTaxIdent));
        if (!FTaxSt)
            RaiseMissingRow(eco::kTaxesFamily, kSalaryTaxGroup, kSalaryTaxIdent);
        FIsByPercentCalc = FamilyByPercent(kPaySalaryFlag);
        return;
    }
    BindAutoRule(TAutoRule::SalaryLike);
    if (ApplyRuleAtOnce())
        AutoPrognosis();
}

void TSalaryPaymentItem::Evaluate(int FromIndex, int ToIndex)
{
    // Until Init has linked both rows there is no accrual to work out.
    if (!FMaster || !FTaxSt)
        return;
    RunInUpdate([&] {
        // The accrual is the salary less the tax withheld from it: 1000 with a tax of 130 gives
        // 870.
        for (int i = std::max(FromIndex, 0); i <= std::min(ToIndex, GetRange()); ++i)
            SetData(FMaster->GetSValue(i) - FTaxSt->GetSValue(i), i, 0);
        // An accrual that did not change leaves the row unmodified, and the debt chain is skipped.
        // While in use, writes set no mark, so the chain is followed regardless.
        if (GetModified() || GetInUse()) {
            CalcDebts(FromIndex);
            TPaymentItem::Evaluate(FromIndex, ToIndex);
            // Needed besides the base call, which returns for a deleted row before clearing the
            // mark.
            SetModified(false);
        }
    });
}

// ---- TTaxPaymentItem --------------------------------------------------------------------------------

QString TTaxPaymentItem::GetName()
{
    return FMaster ? FMaster->GetName() : QString();
}

void TTaxPaymentItem::SetData(Currency AData, int I, int J)
{
    TPaymentItem::SetData(AData, I, J);
    // Nothing follows while the item is in use or when the base call left the row unmodified.
    if (GetInUse() || !GetModified())
        return;
    const qint16 group = GetGroupNo();
    // The debt chain that is being followed re-evaluates the rest itself.
    if (((group & 6) != 0 || group == 0) && J != 0 && !FInDebts)
        Evaluate(I, GetRange());
    if (group != 6 || GetIdentNo() != 9 || !FMaster || !(GetDate(I) > EncodeDate(2010, 1, 1)))
        return;
    // From 2010 the terms of this tax are those of its sub-taxes.
    const int kind = J >= 65 && J <= 67 ? J + 10 : J == 69 ? 79 : J;
    if (kind != 75 && kind != 76 && kind != 77 && kind != 79)
        return;
    const Currency share = Currency::FromRaw(ShareRaw(GetShareValue(I, kind == 79 ? int(fRepaymentPercent) : kind - 74)));
    // Every row held, deleted ones too: the live count would stop short of the last rows.
    for (int k = 0; k < FMaster->GetCount(); ++k)
        if (TPaymentItem *sub = PaymentRowOf(FMaster->GetChildren(k)))
            sub->SetData(share, I, kind);
}

void TTaxPaymentItem::Init(void *P)
{
    // Unlike in the salary row, P is the master itself. Null keeps the present link.
    if (P)
        FMaster = dynamic_cast<TKvorItem *>(static_cast<TKvorObject *>(P));
    // A repeated call, as from ProvidePaymentRow for an existing row, may renew the master, but
    // mode, rule and entered terms stay.
    if (HasAutoFill())
        return;
    FIsByPercentCalc = FamilyByPercent(kPayTaxFlag);
    const qint16 g = GetGroupNo(), id = GetIdentNo();
    const auto is = [g, id](qint16 G, qint16 I) { return g == G && id == I; };
    // The key selects the default terms; a tax not listed here is paid in full in the period of
    // its accrual.
    if (is(6, 9) || is(0, 15) || is(4, 22) || is(48, 7) || is(64, 1) || is(4, 41))
        BindAutoRule(TAutoRule::SalaryLike);
    else if (is(48, 9) || is(48, 12) || is(4, 25))
        BindAutoRule(TAutoRule::Quarterly);
    else if (is(64, 2))
        BindAutoRule(TAutoRule::HalfYearly);
    else
        BindAutoRule(TAutoRule::PaidAtOnce);
    if (ApplyRuleAtOnce())
        AutoPrognosis();
}

void TTaxPaymentItem::Evaluate(int FromIndex, int ToIndex)
{
    RunInUpdate([&] {
        // Cleared before anything is written, so that a mark seen later comes from this
        // evaluation.
        SetModified(false);
        const qint16 ident = GetIdentNo();
        // While in use, SetData does not pass terms down from the parent, so these rows fetch them
        // here. This must come before CalcDebts, which works from the shares.
        if (GetInUse() && GetGroupNo() == 6 && ident >= 101 && ident <= 104) {
            if (!FMaster)
                return;
            // These taxes pay on the terms of the tax they belong to.
            if (TPaymentItem *parent = PaymentRowOf(FMaster->GetParent()))
                for (int i = std::max(FromIndex, 1); i <= std::min(ToIndex, GetRange()); ++i) {
                    for (int f : {int(fPaidShare), int(fAdvanceShare), int(fDeferredShare)})
                        SetShareValue(i, f, parent->GetShareValue(i, f));
                    Currency repaid;
                    parent->GetData(repaid, i, 79);
                    // Written through SetData, unlike the three shares, so that in percent mode
                    // the repayment amount is recalculated too.
                    SetData(repaid, i, 79);
                }
        }
        CalcDebts(FromIndex);
        TPaymentItem::Evaluate(FromIndex, ToIndex);
        if (FMaster)
            for (int i = std::max(FromIndex, 0); i <= GetRange(); ++i)
                FMaster->SetData(GetPaidValue(i), i, 61);
    });
}

// ---- service --------------------------------------------------------------------------------------

TPaymentItem *PaymentRowOf(TKvorItem *TaxRow)
{
    // A tax row without a parent passes null here, so callers need test the result only. A null
    // result also means that no payment row has this key.
    if (!TaxRow)
        return nullptr;
    return dynamic_cast<TPaymentItem *>(TaxRow->SearchObject(kPaymentFamilyNo, TaxRow->GetGroupNo(), TaxRow->GetIdentNo()));
}
