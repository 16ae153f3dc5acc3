/*
 * Keeps the figures of a plan's tax rows: for each period a base, a rate, a sum, the value paid
 * and the shares of three budgets. A base, rate or sum typed by the user makes the setters derive
 * the figure that depends on it, while during an update or a load they mostly just store.
 * Evaluation runs the rule bound to the row, then hands each period's sum to a separate payment
 * row and evaluates that. Records keyed by date carry one period's figures from a row to its
 * counterpart in another variant, recounting money when the currency differs.
 */
#include "assets/TaxItems.h"

#include "assets/AssetValues.h"
#include "assets/PayFamily.h"
#include "assets/PayItems.h"
#include "assets/TaxRules.h"
#include "core/CurrencyGuides.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorTypes.h"
#include "core/RowValues.h"
#include "core/StreamFormat.h"
#include "core/StringResources.h"
#include "economics/EcoConsts.h"
#include "statements/PeriodLists.h"

using namespace Qt::StringLiterals;
using namespace tax;
using namespace eco;

KVOR_DEFINE_OBJECT_CLASS(TTaxesItem, TCustomEcoItem)
KVOR_DEFINE_OBJECT_CLASS(TExpensesTaxItem, TExpensesItem)
KVOR_DEFINE_OBJECT_CLASS(TLandTaxItem, TTaxesItem)
KVOR_DEFINE_OBJECT_CLASS(TOneLandTaxItem, TCustomEcoItem)
KVOR_DEFINE_OBJECT_CLASS(TMineralTaxItem, TExpensesItem)
KVOR_DEFINE_OBJECT_CLASS(TSumMineralTaxItem, TExpensesTaxItem)

namespace {

// The two texts read as one sentence with three placeholders. CheckShares supplies them in this
// order: period title, row name, and the word for below or above.
const bool kTaxItemsTexts = RegisterStringResources({
    {15201, u"В %s распределение процентов в Федеральный, Региональный и Местный бюджеты"_s},
    {15202, u" по показателю \"%s\" %s 100%% (см. \"Распределение налогов по бюджетам\")."_s},
});

// An ad-valorem rate of 20 % is held as 20000, so that 500 * 20000 / 100000 gives 100.
constexpr long double kAdValorem = 100000.0L;
// Both limits are raw currency values with four decimals, where 1000000 is 100 %. The margin lets
// rounded shares pass: three times 333333 is 999999, which is still above the lower limit.
constexpr qint64 kSharesLow = 999900;    // 99.99 %
constexpr qint64 kSharesHigh = 1000100;  // 100.01 %

// Relies on the federal, regional and local kinds having consecutive values; the share fields are
// found by the same offsets.
bool IsShareKind(int J)
{
    return J >= kKindFederal && J <= kKindLocal;
}

// A value of another currency scale at a date, rounded to the nearest.
Currency Converted(Currency Value, double Rate)
{
    return Currency::FromLongDouble(Value.ToLongDouble() * Rate);
}

double ConversionRate(TKvorItem *From, TKvorItem *To, TDateTime ADate)
{
    if (To->GetCurrencyCode() == From->GetCurrencyCode())
        return 1.0;
    return GetCurrencyScaleRate(From->GetGuideID(), From->GetScaleID(), To->GetScaleID(), ADate);
}

// A non-null P must point to a TKvorCreateStruct, since the cast can't check it. A null result
// sends the caller on to its base class.
TTaxItemDataStruct *TaxRecord(void *P)
{
    return P ? CreateStructAs<TTaxItemDataStruct>(static_cast<TKvorCreateStruct *>(P)) : nullptr;
}

// The two tax row classes take and hand over a tax record alike: they differ
// only in how a budget share is stored (StoreShare) and where the rate is kept
// (AskRate).
template <class Row, class ShareStore>
void AssignTaxRecord(Row *Item, const TTaxItemDataStruct &r, ShareStore StoreShare)
{
    // A date outside periods 1 to GetRange() is skipped silently, because the receiving variant
    // may cover other dates than the source.
    const int t = Item->IndexOfDate(r.ItemDate);
    if (t < 1 || t > Item->GetRange())
        return;
    // The order matters: setting the rate or the base may recompute the sum, so the sum of the
    // record is set after both and prevails.
    Item->SetCValue(t, r.ItemRate);
    Item->SetNValue(t, r.ItemBase);
    Item->SetSValue(t, r.ItemSum);
    Item->SetData(r.ItemPaid, t, kKindPaid);
    // Three zero shares mean that the record carries none, and the row keeps the shares it has.
    if (r.ItemFederal.IsZero() && r.ItemRegional.IsZero() && r.ItemLocal.IsZero())
        return;
    StoreShare(t, kKindFederal, r.ItemFederal);
    StoreShare(t, kKindRegional, r.ItemRegional);
    StoreShare(t, kKindLocal, r.ItemLocal);
}

template <class Row, class RateAsk>
void AskTaxRecord(Row *Item, TTaxItemDataStruct &r, const char *Place, RateAsk AskRate)
{
    const int t = Item->IndexOfDate(r.ItemDate);
    // Reading is stricter than assigning: the caller must ask for a date within the row's periods,
    // and period 0 is refused too.
    Require(t >= 1 && t <= Item->GetRange(), Place);
    AskRate(t, r.ItemRate);
    r.ItemBase = Item->GetNValue(t);
    r.ItemSum = Item->GetSValue(t);
    Item->GetData(r.ItemPaid, t, kKindPaid);
    Item->GetData(r.ItemFederal, t, kKindFederal);
    Item->GetData(r.ItemRegional, t, kKindRegional);
    Item->GetData(r.ItemLocal, t, kKindLocal);
}

// Copies a tax row's record of a date into another variant's row. In
// another currency the amount, the paid value and the priced figure (the
// base, or the rate of a tax charged per unit of cost) are recounted.
void CopyTaxRecord(TKvorItem *Source, TKvorItem *Dest, TDateTime ADate, Currency TTaxItemDataStruct::*Priced)
{
    TTaxItemDataStruct record;
    record.ItemDate = ADate;
    Source->AskData(&record);
    if (const double rate = ConversionRate(Source, Dest, ADate); rate != 1.0) {
        // Budget shares and an ad-valorem rate are ratios and stay as they are. At a conversion
        // rate of 0.001 a base of 50000 and a sum of 10000 become 50 and 10, and the tax rate of
        // 20000 still fits them.
        record.*Priced = Converted(record.*Priced, rate);
        record.ItemSum = Converted(record.ItemSum, rate);
        record.ItemPaid = Converted(record.ItemPaid, rate);
    }
    Dest->AssignData(&record);
}

// Fills periods 1 to GetRange() and leaves period 0 alone. Store receives a matrix field, not a
// data kind, and the raw values are taken over without scaling.
void StoreShares(TKvorItem *Row, const qint64 Shares[3], auto &&Store)
{
    for (int t = 1; t <= Row->GetRange(); ++t)
        for (int k = 0; k < 3; ++k)
            Store(t, tfFederal + k, Currency::FromRaw(Shares[k]));
}

// A tax row's amount and rate: per natural unit when the row holds natural data, else an
// ad-valorem rate in hundred-thousandths of the base.
Currency TaxAmountOf(bool PerUnit, Currency N, Currency C)
{
    // With natural data 500 units at 3 give 1500; without it a base of 500 at a rate of 20000
    // gives 100.
    return PerUnit ? EcoMultiply(N, C) : EcoMultiply(N, C, 1.0L / kAdValorem);
}

Currency TaxRateOf(bool PerUnit, Currency S, Currency N)
{
    // The reverse of TaxAmountOf: a sum of 100 on a base of 500 gives 100 * 100000 / 500 = 20000.
    // A zero base yields a zero rate instead of a division by zero.
    if (N.IsZero())
        return Currency();
    return Currency::FromLongDouble(S.ToLongDouble() * (PerUnit ? 1.0L : kAdValorem) / N.ToLongDouble());
}

// Runs a tax row's bound rule over the periods, then hands each period's
// amount to the row's payment terms and evaluates them; a row without payment
// terms gives each amount to Unpaid instead. The row's modified flag is
// cleared however the rule ends.
template <class TaxRow, class WithoutPayment>
void EvaluateTaxRow(TaxRow *Self, TKvorItem *Payment, int FromIndex, int ToIndex, WithoutPayment Unpaid)
{
    // Period 0 carries no tax, so a run from 0 starts at 1. The loop below is held to the row's
    // range, while the rule and the payment row get ToIndex as it came.
    const int from = FromIndex == 0 ? 1 : FromIndex;
    const int to = std::min(ToIndex, Self->GetRange());
    struct ClearModified {
        TKvorItem *Row;
        // Runs on an exception too, and only after the update below has ended, so a modified mark
        // that the rule puts on the row itself is dropped as well.
        ~ClearModified() { Row->SetModified(false); }
    } clear{Self};
    // Inside an update the setters called by the rule just store its figures; outside one, setting
    // a sum would derive the rate again.
    Self->RunInUpdate([&] {
        if (Self->OnEvaluate())
            Self->OnEvaluate()(Self, from, ToIndex);
        // The sums of the whole range are handed over before the payment row is evaluated once, so
        // it never works on a half-filled range.
        for (int t = from; t <= to; ++t) {
            if (Payment)
                Payment->SetData(Self->GetSValue(t), t, 0);
            else
                Unpaid(t, Self->GetSValue(t));
        }
        if (Payment)
            Payment->Evaluate(from, ToIndex);
    });
}

} // namespace

// ---- payment rows -----------------------------------------------------------------------------------

TKvorItem *FindTaxPaymentRow(TKvorItem *Tax, bool Create)
{
    // The rows of the global tax list belong to no variant and pay nothing.
    if (!Tax->GetProject())
        return nullptr;
    // With Create the caller gets a row even if the tax had none. Without it only an existing row
    // is looked up and bound to the tax again, and the result may be null.
    if (Create)
        return ProvidePaymentRow(Tax);
    TPaymentItem *row = PaymentRowOf(Tax);
    if (row)
        row->Init(Tax);
    return row;
}

void DeleteTaxPaymentRow(TKvorItem *Tax, TKvorItem *Payment, bool Deleted)
{
    // The payment row is flagged rather than freed, so the pointer the tax holds to it stays valid
    // through deletion and restoring.
    Payment->SetFlags(kFlagDeleted, Deleted);
    if (Deleted) {
        Payment->ClearFields();
        if (Tax->IsUserItem())
            Payment->Init(nullptr);
    } else {
        Payment->Init(nullptr);
    }
}

// ---- default shares -----------------------------------------------------------------------------------

bool DefaultTaxShares(qint16 Group, qint16 Ident, TCalcType Kind, bool AgroWithECXN, qint64 Shares[3])
{
    // Shares are raw values with 1000000 for the whole, and a new split has to add up to that or
    // CheckShares will report it once a share is edited.
    const auto set = [&](qint64 F, qint64 R, qint64 L) {
        Shares[0] = F;
        Shares[1] = R;
        Shares[2] = L;
        return true;
    };
    const auto key = [&](qint16 G, qint16 I) { return Group == G && Ident == I; };
    // The VAT of the other sales goes to the federal budget as the VAT does.
    if ((Group == 0 && (Ident == 1 || Ident == 22 || Ident == 23 || Ident == 24 || Ident == kOtherSalesVATIdent)) ||
        (Group == 6 && Ident >= 101 && Ident <= 103))
        return set(kWholeShare, 0, 0);
    if (key(6, 9)) {
        // Outside etAGRO a tax of 1000 splits into about 923.08 federal and 76.92 local. Within
        // etAGRO it is 940 and 60, or all federal when AgroWithECXN is set.
        if (Kind != etAGRO)
            return set(923077, 0, 76923);
        return AgroWithECXN ? set(kWholeShare, 0, 0) : set(940000, 0, 60000);
    }
    if (key(64, 1))
        return set(100000, 900000, 0);
    if (key(48, 12) || key(6, 104))
        return set(0, 0, kWholeShare);
    if (key(48, 9) || key(4, 25))
        return set(0, kWholeShare, 0);
    if (key(64, 2))
        return set(0, 300000, 700000);
    if (key(0, 15))
        return set(0, 700000, 300000);
    // Has to stay after the keys above, because it takes whatever row with an ident from 256 up
    // they have not claimed.
    if (Ident >= 256)
        return set(0, 0, kWholeShare);
    // Shares is left unwritten here, so a caller may read it only after a true result.
    return false;
}

// Keeps to the contract of DefaultTaxShares, with its own table: on false nothing is written and
// the row's shares stay as they are.
bool DefaultExpensesTaxShares(qint16 Group, qint16 Ident, qint64 Shares[3])
{
    const auto set = [&](qint64 F, qint64 R, qint64 L) {
        Shares[0] = F;
        Shares[1] = R;
        Shares[2] = L;
        return true;
    };
    if (Group == 4 && Ident == 25)
        return set(0, kWholeShare, 0);
    if (Group == 4 && Ident == 41)
        return set(kWholeShare, 0, 0);
    if (Ident >= 256)
        return set(0, 0, kWholeShare);
    return false;
}

// ---- TTaxesItem -------------------------------------------------------------------------------------

bool TTaxesItem::OnlyStores(bool WasUpdating)
{
    // When true, a setter stores its value and neither derives the other figures nor marks the row
    // modified. The ident alone is tested, so this holds for ident 1 in whatever group.
    return GetLoading() || WasUpdating || GetIdentNo() == 1;
}

Currency TTaxesItem::AmountOf(Currency N, Currency C)
{
    return TaxAmountOf(EcoFlagSet(efHASNATDATA), N, C);
}

Currency TTaxesItem::RateOf(Currency S, Currency N)
{
    return TaxRateOf(EcoFlagSet(efHASNATDATA), S, N);
}

// These rows get no payment row from Init or CreateParam. Two of them, (0, 1) and (0, 22), have
// their paid values computed by FOnPaidEvaluate instead.
bool TTaxesItem::PaysNothing()
{
    if (FlagSet(kVATFlag))
        return true;
    if (GetGroupNo() == 0)
        return GetIdentNo() == 1 || (GetIdentNo() >= 21 && GetIdentNo() <= 24);
    return GetGroupNo() == 6 && GetIdentNo() >= 105 && GetIdentNo() <= 107;
}

void TTaxesItem::ApplyDefaultShares()
{
    qint64 shares[3];
    TKvorObject *project = GetProject();
    // A row of the global tax list has no project to ask, so etNONE is used; for (6, 9) that
    // selects the split used outside etAGRO.
    const TCalcType kind = project ? GetEntType() : etNONE;
    const bool ecxn = project && GetAgroWithECXN();
    // The values go straight into the matrix, so applying defaults neither checks the shares nor
    // marks the family modified.
    if (DefaultTaxShares(GetGroupNo(), GetIdentNo(), kind, ecxn, shares))
        StoreShares(this, shares, [this](int T, int F, Currency V) { StoreMatrixValue(T, F, V); });
}

void TTaxesItem::GetData(Currency &AData, int I, int J)
{
    // Reads the matrix directly, because GetCValue can report zero for an insurance row that does
    // have a rate. A period outside the range reads as zero.
    if (J == kKindStoredRate) {
        AData = I >= 0 && I <= GetRange() ? MatrixValue(I, tfRate) : Currency();
        return;
    }
    if (J >= kKindPaid && J <= kKindLocal) {
        AData = I >= 0 && I <= GetRange() ? MatrixValue(I, tfPaid + J - kKindPaid) : Currency();
        return;
    }
    TCustomEcoItem::GetData(AData, I, J);
}

void TTaxesItem::SetData(Currency AData, int I, int J)
{
    if (J == kKindPaid) {
        // Only a real change marks the row modified, and a load never does.
        if (I >= 0 && I <= GetRange() && AData != MatrixValue(I, tfPaid)) {
            StoreMatrixValue(I, tfPaid, AData);
            if (!GetLoading())
                SetModified(true);
        }
        return;
    }
    if (IsShareKind(J)) {
        SetShare(I, J, AData);
        return;
    }
    TCustomEcoItem::SetData(AData, I, J);
}

void TTaxesItem::SetShare(int I, int J, Currency Value)
{
    // Period 0 is not accepted here, although the paid value and the sum can be stored for it.
    KVOR_ASSERT(I >= 1 && I <= GetRange() && IsShareKind(J), "TTaxesItem.SetShare");
    const int field = tfFederal + J - kKindFederal;
    if (Value == MatrixValue(I, field))
        return;
    StoreMatrixValue(I, field, Value);
    // Outside of use each changed share marks the family and is checked at once. In use the check
    // waits for the local share, which AssignTaxRecord stores last, so a half-replaced set raises
    // no error.
    if (!GetInUse()) {
        if (TFamily *family = OwnerFamily())
            family->SetModified(true);
        CheckShares(I);
    } else if (J == kKindLocal) {
        CheckShares(I);
    }
}

void TTaxesItem::CheckShares(int I)
{
    // Earlier errors of the period go first, so a set that has been corrected loses its message
    // even though the method then returns early.
    ClearErrorsIn(I, I);
    // For example 923077 + 0 + 76923 = 1000000 passes, while 600000 + 300000 + 0 = 900000 is
    // reported as too low.
    const qint64 sum = MatrixValue(I, tfFederal).Raw() + MatrixValue(I, tfRegional).Raw() + MatrixValue(I, tfLocal).Raw();
    QString word;
    if (sum < kSharesLow)
        word = u"меньше"_s;
    else if (sum > kSharesHigh)
        word = u"превышает"_s;
    else
        return;
    QString title;
    GetPeriodTitle(GetTimeType(), true, 1, title, GetDate(I - 1));
    AddError(15201, I, {title, GetName(), word});
}

void TTaxesItem::LoadHeadFromStream(TStream &Stream)
{
    TCustomEcoItem::LoadHeadFromStream(Stream);
    // Runs after the base class has read the row, so the defaults replace what was loaded. Files
    // up to format 10 need this because they hold three fields a period and no shares.
    if ((GetProject() && GetIsNewProject()) || ReadingFormatVersion() <= 10)
        ApplyDefaultShares();
}

int TTaxesItem::GetDefaultFieldsCount()
{
    // A version of 0 means that no file is being read, and the row then has its full set of
    // fields.
    return StreamFormatVersion > 0 && StreamFormatVersion <= 10 ? 3 : DefaultFieldsCount();
}

void TTaxesItem::Init(void *P)
{
    FOnPaidEvaluate = nullptr;
    // A rule found by key replaces the base class's Init altogether; the base class is asked only
    // for rows without such a rule, and not for (0, 1).
    if (TEvaluateProc rule = TaxRuleForKey(GetGroupNo(), GetIdentNo()))
        SetOnEvaluate(rule);
    else if (!IsKey(0, 1))
        TCustomEcoItem::Init(P);
    // A row read from a file without its payment row gets one. A variant
    // made from its template is read from a file too: a row the template
    // keeps in another class (the other taxes of the trade costs) becomes a
    // tax row there and gets its payment row now, as it would on reopening.
    if (!FPaymentItem && !PaysNothing())
        FPaymentItem = FindTaxPaymentRow(this, StreamFormatVersion > 0 || GetIsCreateNewProject());
    // The payment row and FOnPaidEvaluate exclude each other: Evaluate takes paid values from one
    // of them, never from both.
    if (!FPaymentItem) {
        if (IsKey(0, 1))
            FOnPaidEvaluate = NDSPaidEvaluate;
        else if (IsKey(0, 22))
            FOnPaidEvaluate = DelayedPaidEvaluate;
    }
}

void TTaxesItem::CreateParam(void *P)
{
    TCustomEcoItem::CreateParam(P);
    ApplyDefaultShares();
    FPaymentItem = nullptr;
    // While a file is read the row stays without a payment row here, and Init finds or makes one
    // later.
    if (StreamFormatVersion == 0 && !PaysNothing())
        FPaymentItem = FindTaxPaymentRow(this, true);
}

void TTaxesItem::AssignData(void *P)
{
    // Shares pass through SetShare, so a copied set is checked like a typed one.
    if (const TTaxItemDataStruct *r = TaxRecord(P))
        AssignTaxRecord(this, *r, [this](int T, int J, Currency V) { SetShare(T, J, V); });
    else
        TCustomEcoItem::AssignData(P);
}

void TTaxesItem::AskData(void *P)
{
    // Asks for the stored rate, since GetCValue may hide the rate of an insurance row and the copy
    // would then lose it.
    if (TTaxItemDataStruct *r = TaxRecord(P))
        AskTaxRecord(this, *r, "TTaxesItem.AskData",
                     [this](int T, Currency &Rate) { GetData(Rate, T, kKindStoredRate); });
    else
        TCustomEcoItem::AskData(P);
}

void TTaxesItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    KVOR_ASSERT(Dest != nullptr, "TTaxesItem.ImproveData");
    CopyTaxRecord(this, Dest, ADate,
                  FlagSet(kRateIsCostFlag) ? &TTaxItemDataStruct::ItemRate : &TTaxItemDataStruct::ItemBase);
}

void TTaxesItem::Evaluate(int FromIndex, int ToIndex)
{
    // The row's rule computes its base and amount (a land-tax total sums its
    // plots, the property tax taxes its base, the contributions follow their
    // rates); its payment terms take the amounts accrued. A row without
    // payment terms (the VAT total, the VAT paid later) computes what is paid
    // by its own rule from the amounts just computed.
    if (ToIndex == 0)
        return;
    EvaluateTaxRow(this, FPaymentItem, FromIndex, ToIndex, [](int, Currency) {});
    // Comes after the sums are final and the modified flag is cleared. The range is clipped as for
    // the sums: 0 to 20 in a row of 12 periods becomes 1 to 12.
    if (!FPaymentItem && FOnPaidEvaluate)
        FOnPaidEvaluate(this, FromIndex == 0 ? 1 : FromIndex, std::min(ToIndex, GetRange()));
}

bool TTaxesItem::GetCanEdit(int I, int J)
{
    if (IsShareKind(J))
        return true;
    // For these taxes only the rate is open to typing; the base and the sum are refused, in
    // contrast to the shares, which are editable in each row.
    if (IsKey(6, 9) || IsKey(48, 9) || IsKey(64, 1) || IsKey(64, 2) || IsKey(48, 12))
        return J == kKindC || J == kKindRateFraction;
    return TCustomEcoItem::GetCanEdit(I, J);
}

TTypeEcoData TTaxesItem::GetDataType(int J, int)
{
    // Hundreds in J are dropped, so 102 counts as kind 2: an index for an ad-valorem row that has
    // a rate, a cost for a row charged per unit.
    const int kind = J % 100;
    if (kind == 0)
        return dtCost;
    if (IsShareKind(kind))
        return dtPercent;
    if (!EcoFlagSet(efHASNATDATA)) {
        if (FlagSet(kNoRateFlag))
            return dtNone;
        return kind == 2 ? dtIndex : dtCost;
    }
    return kind == 1 ? dtNat : dtCost;
}

void TTaxesItem::SetDeleted(bool Value)
{
    if (FPaymentItem)
        DeleteTaxPaymentRow(this, FPaymentItem, Value);
    TCustomEcoItem::SetDeleted(Value);
}

void TTaxesItem::SetSValue(int I, Currency Value)
{
    if (I < 0 || I > GetRange() || Value == MatrixValue(I, tfSum))
        return;
    const bool wasUpdating = Updating();
    StoreMatrixValue(I, tfSum, Value);
    if (OnlyStores(wasUpdating))
        return;
    // The base is taken as given and the rate follows: a sum of 125 on a base of 500 gives 25000.
    // With a zero base the old rate stays.
    if (const Currency n = MatrixValue(I, tfBase); !n.IsZero())
        StoreMatrixValue(I, tfRate, RateOf(Value, n));
    SetModified(true);
}

void TTaxesItem::SetNValue(int I, Currency Value)
{
    KVOR_ASSERT(HasMatrix(), "TTaxesItem.SetNValue");
    if (I < 1 || I > GetRange() || Value == MatrixValue(I, tfBase))
        return;
    const bool wasUpdating = Updating();
    StoreMatrixValue(I, tfBase, Value);
    if (OnlyStores(wasUpdating))
        return;
    if (FParent)
        FParent->SetModified(true);
    // Stored directly because SetSValue would derive the rate back from the rounded sum. At a rate
    // of 20000 a base of 600 gives 120.
    StoreMatrixValue(I, tfSum, AmountOf(Value, MatrixValue(I, tfRate)));
    SetModified(true);
}

Currency TTaxesItem::GetCValue(int I)
{
    const Currency c = TCustomEcoItem::GetCValue(I);
    // An insurance row that has a sum but no base shows a zero rate. While the row is being stored
    // the true rate is returned, so it is not lost from the file.
    if (EcoFlagSet(efINSURANCETAX) && !c.IsZero() && !GetStoring() && MatrixValue(I, tfBase).IsZero() &&
        !MatrixValue(I, tfSum).IsZero())
        return Currency();
    return c;
}

void TTaxesItem::SetCValue(int I, Currency Value)
{
    KVOR_ASSERT(HasMatrix(), "TTaxesItem.SetCValue");
    if (I < 1 || I > GetRange() || Value == MatrixValue(I, tfRate))
        return;
    const bool wasUpdating = Updating();
    StoreMatrixValue(I, tfRate, Value);
    if (OnlyStores(wasUpdating))
        return;
    if (FParent)
        FParent->SetModified(true);
    else
        SetDirty(true);
    // The marked rows depend on these contribution rates and would otherwise keep figures worked
    // out from the old one. The row in family 21 is left out for etTRADE.
    if (IsKey(6, 9) || (GetGroupNo() == 6 && EcoFlagSet(efADDINSURANCETAX))) {
        if (GetEntType() != etTRADE)
            if (auto *row = dynamic_cast<TKvorItem *>(SearchObject(21, 2, 27)))
                row->SetModified(true);
        if (auto *row = dynamic_cast<TKvorItem *>(SearchObject(qint16(GetExpensesFamilyNo(GetEntType())), 4, 9)))
            row->SetModified(true);
    }
    if (EcoFlagSet(efINSURANCETAX)) {
        // A fund's rate takes effect through the nearest ancestor with ident 9, which is evaluated
        // at once for this period only. The search stops there, and the code below is not reached
        // for such rows.
        for (TKvorItem *p = FParent; p; p = p->GetParent())
            if (p->GetIdentNo() == 9) {
                p->Evaluate(I, I);
                break;
            }
        return;
    }
    // A row with an import keeps its sum when the rate changes.
    if (!HasImport())
        StoreMatrixValue(I, tfSum, AmountOf(MatrixValue(I, tfBase), Value));
    SetModified(true);
    // When the tax is part of the cost price, that section's totals contain it and must be
    // evaluated again.
    if ((IsKey(48, 9) && GetPropertyTaxInMainCost()) || (IsKey(48, 12) && GetLandTaxInMainCost()))
        if (auto *costs = dynamic_cast<TKvorObject *>(SearchObject(GetCostPriceFamilyNo(), 0, 0)))
            costs->SetModified(true);
}

void TTaxesItem::CopyData(int J, int FromIndex, int ToIndex)
{
    // The first period is tested for the whole range; the later ones are not asked again.
    if (!GetCanEdit(FromIndex, J))
        return;
    Currency value;
    GetData(value, FromIndex, J);
    for (int t = FromIndex + 1; t <= ToIndex; ++t)
        SetData(value, t, J);
}

void TTaxesItem::ClearData(int J, int FromIndex, int ToIndex)
{
    if (!GetCanEdit(FromIndex, J))
        return;
    for (int t = FromIndex; t <= ToIndex; ++t)
        SetData(Currency(), t, J);
}

bool TTaxesItem::IsSystemItem()
{
    if (IsKey(48, 7) || IsKey(48, 10))
        return false;
    return TCustomEcoItem::IsSystemItem();
}

// ---- TExpensesTaxItem ---------------------------------------------------------------------------------

Currency TExpensesTaxItem::AmountOf(Currency N, Currency C)
{
    return TaxAmountOf(EcoFlagSet(efHASNATDATA), N, C);
}

Currency TExpensesTaxItem::RateOf(Currency S, Currency N)
{
    return TaxRateOf(EcoFlagSet(efHASNATDATA), S, N);
}

void TExpensesTaxItem::ApplyDefaultShares()
{
    qint64 shares[3];
    if (DefaultExpensesTaxShares(GetGroupNo(), GetIdentNo(), shares))
        StoreShares(this, shares, [this](int T, int F, Currency V) { StoreMatrixValue(T, F, V); });
}

void TExpensesTaxItem::GetData(Currency &AData, int I, int J)
{
    if (J >= kKindPaid && J <= kKindLocal) {
        AData = I >= 0 && I <= GetRange() ? MatrixValue(I, tfPaid + J - kKindPaid) : Currency();
        return;
    }
    TExpensesItem::GetData(AData, I, J);
}

void TExpensesTaxItem::SetData(Currency AData, int I, int J)
{
    if (J >= kKindPaid && J <= kKindLocal) {
        const int field = tfPaid + J - kKindPaid;
        if (I < 0 || I > GetRange() || AData == MatrixValue(I, field))
            return;
        StoreMatrixValue(I, field, AData);
        // Only a share changed outside of use marks the family. A paid value is a result of
        // evaluation and marks nothing.
        if (!GetInUse() && J != kKindPaid)
            if (TFamily *family = OwnerFamily())
                family->SetModified(true);
        return;
    }
    TExpensesItem::SetData(AData, I, J);
}

void TExpensesTaxItem::LoadHeadFromStream(TStream &Stream)
{
    TExpensesItem::LoadHeadFromStream(Stream);
    if ((GetProject() && GetIsNewProject()) || ReadingFormatVersion() <= 10)
        ApplyDefaultShares();
}

void TExpensesTaxItem::Init(void *P)
{
    TExpensesItem::Init(P);
    // Row (4, 40) has no payment row, here or in CreateParam, so Evaluate counts its sums as paid
    // in the period they accrue.
    if (FPaymentItem || (GetGroupNo() == 4 && GetIdentNo() == 40))
        return;
    const int version = StreamFormatVersion;
    // Only files of formats 1 to 13 have a missing payment row made for them; in other cases an
    // existing one is looked up, and null is a valid outcome.
    FPaymentItem = FindTaxPaymentRow(this, version >= 1 && version <= 13);
}

void TExpensesTaxItem::CreateParam(void *P)
{
    TExpensesItem::CreateParam(P);
    ApplyDefaultShares();
    if (StreamFormatVersion == 0 && !(GetGroupNo() == 4 && GetIdentNo() == 40))
        FPaymentItem = FindTaxPaymentRow(this, true);
}

void TExpensesTaxItem::AssignData(void *P)
{
    if (const TTaxItemDataStruct *r = TaxRecord(P))
        AssignTaxRecord(this, *r, [this](int T, int J, Currency V) { SetData(V, T, J); });
    else
        TExpensesItem::AssignData(P);
}

void TExpensesTaxItem::AskData(void *P)
{
    if (TTaxItemDataStruct *r = TaxRecord(P))
        AskTaxRecord(this, *r, "TExpensesTaxItem.AskData", [this](int T, Currency &Rate) { Rate = GetCValue(T); });
    else
        TExpensesItem::AskData(P);
}

void TExpensesTaxItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    KVOR_ASSERT(Dest != nullptr, "TExpensesTaxItem.ImproveData");
    CopyTaxRecord(this, Dest, ADate, &TTaxItemDataStruct::ItemBase);
}

void TExpensesTaxItem::Evaluate(int FromIndex, int ToIndex)
{
    // Without payment terms the whole sum counts as paid in its own period. It is written to the
    // matrix directly, past SetData.
    EvaluateTaxRow(this, FPaymentItem, FromIndex, ToIndex,
                   [this](int t, Currency S) { StoreMatrixValue(t, tfPaid, S); });
}

void TExpensesTaxItem::SetDeleted(bool Value)
{
    if (FPaymentItem)
        DeleteTaxPaymentRow(this, FPaymentItem, Value);
    TExpensesItem::SetDeleted(Value);
}

void TExpensesTaxItem::RecalcBySValue(int I, Currency S)
{
    if (I < 1 || I > GetRange())
        return;
    // With a zero base there is nothing to divide by, and the rate is left alone rather than reset
    // to zero.
    if (const Currency n = GetNValue(I); !n.IsZero())
        SetCValue(I, RateOf(S, n));
}

void TExpensesTaxItem::RecalcByCValue(int I, Currency C)
{
    if (I >= 1 && I <= GetRange())
        SetSValue(I, AmountOf(GetNValue(I), C));
}

void TExpensesTaxItem::SetNValue(int I, Currency Value)
{
    if (I < 1 || I > GetRange() || Value == MatrixValue(I, tfBase))
        return;
    // Has to be read before RunInUpdate, inside which the row always counts as updating.
    const bool wasUpdating = Updating();
    RunInUpdate([&] {
        StoreMatrixValue(I, tfBase, Value);
        if (wasUpdating || GetLoading())
            return;
        if (FParent)
            FParent->SetModified(true);
        // With the flag the sum is fixed and the rate follows: a sum of 100 with the base cut from
        // 500 to 400 gives 25000. Without it the rate is fixed and the sum follows.
        if (FlagSet(kRateFromSumFlag))
            SetCValue(I, RateOf(GetSValue(I), Value));
        else
            SetSValue(I, AmountOf(Value, GetCValue(I)));
    });
}

// ---- TLandTaxItem -------------------------------------------------------------------------------------

void TLandTaxItem::GetData(Currency &AData, int I, int J)
{
    if (J == kKindN) {
        AData = Currency();
        // In a monthly plan the base shows only in the months that close a quarter; the others
        // read as zero.
        if (GetTimeType() == ttMONTH && !ClosesQuarter(this, I))
            return;
        AData = GetNValue(I);
        return;
    }
    // For a land tax this kind gives the base of the period without the quarterly masking above.
    if (J == kKindStoredRate) {
        AData = GetNValue(I);
        return;
    }
    TTaxesItem::GetData(AData, I, J);
}

void TLandTaxItem::Evaluate(int FromIndex, int ToIndex)
{
    // Must come before the inherited Evaluate, which clears the modified flag tested here.
    if (GetModified() && !GetInUse() && !GetPropertyTaxInMainCost())
        if (auto *row = dynamic_cast<TKvorItem *>(SearchObject(22, 32, 0)))
            row->SetModified(true);
    TTaxesItem::Evaluate(FromIndex, ToIndex);
}

void TLandTaxItem::SetCValue(int I, Currency Value)
{
    if (I < 1 || I > GetRange())
        return;
    const bool inUse = GetInUse();
    // An ordinary update drops the rate; in use it is stored, but nothing is marked or passed to
    // the plots.
    if (Updating() && !inUse)
        return;
    StoreMatrixValue(I, tfRate, Value);
    if (inUse)
        return;
    SetModified(true);
    // The rate typed on the total serves as a default for plots without one: with plots at 0 and
    // 1500, typing 300 leaves them at 300 and 1500.
    for (int k = 0; k < GetCount(); ++k)
        if (auto *plot = dynamic_cast<TKvorItem *>(GetItems(k)); plot && AssetValues::KindOf(plot, I, kKindC).IsZero())
            plot->SetData(Value, I, kKindC);
}

// ---- TOneLandTaxItem ----------------------------------------------------------------------------------

QString TOneLandTaxItem::GetName()
{
    return FLandItem ? FLandItem->GetName() : TCustomEcoItem::GetName();
}

void TOneLandTaxItem::GetData(Currency &AData, int I, int J)
{
    if (J == kKindN || J == kKindStoredRate) {
        AData = GetNValue(I);
        return;
    }
    TCustomEcoItem::GetData(AData, I, J);
}

void TOneLandTaxItem::SetData(Currency AData, int I, int J)
{
    if (J != kKindN && J != kKindStoredRate) {
        TCustomEcoItem::SetData(AData, I, J);
        return;
    }
    if (AData == GetNValue(I))
        return;
    // Only a nonzero value written as kKindN is carried on, and it overwrites what the later
    // periods held. A zero, or a write as kKindStoredRate, changes this period alone.
    SetNValue(I, AData);
    // A base typed in a year's first period holds for the periods after it.
    if (J == kKindN && !AData.IsZero())
        for (int t = I + 1; t <= GetRange(); ++t)
            SetNValue(t, AData);
}

void TOneLandTaxItem::Init(void *P)
{
    // P is the land row the plot's tax belongs to. A later Init with null keeps the link made
    // before.
    if (P)
        FLandItem = static_cast<TKvorItem *>(P);
    TCustomEcoItem::Init(nullptr);
}

void TOneLandTaxItem::CreateParam(void *P)
{
    TCustomEcoItem::CreateParam(P);
}

void TOneLandTaxItem::AssignData(void *P)
{
    TTaxItemDataStruct *r = TaxRecord(P);
    if (!r) {
        TCustomEcoItem::AssignData(P);
        return;
    }
    // Period 0 is let through here, but SetCValue ignores it, so only the base and the sum can be
    // stored for it. The paid value and shares of the record are not used.
    const int t = IndexOfDate(r->ItemDate);
    if (t < 0 || t > GetRange())
        return;
    SetCValue(t, r->ItemRate);
    SetNValue(t, r->ItemBase);
    SetSValue(t, r->ItemSum);
}

void TOneLandTaxItem::AskData(void *P)
{
    TTaxItemDataStruct *r = TaxRecord(P);
    if (!r) {
        TCustomEcoItem::AskData(P);
        return;
    }
    const int t = IndexOfDate(r->ItemDate);
    KVOR_ASSERT(t >= 0 && t <= GetRange(), "TOneLandTaxItem.AskData");
    r->ItemRate = GetCValue(t);
    r->ItemBase = GetNValue(t);
    r->ItemSum = GetSValue(t);
}

void TOneLandTaxItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    KVOR_ASSERT(Dest != nullptr, "TOneLandTaxItem.ImproveData");
    TTaxItemDataStruct record;
    record.ItemDate = ADate;
    AskData(&record);
    // The rate is an index and not money, so only the sum and the base are recounted.
    if (const double rate = ConversionRate(this, Dest, ADate); rate != 1.0) {
        record.ItemSum = Converted(record.ItemSum, rate);
        record.ItemBase = Converted(record.ItemBase, rate);
    }
    Dest->AssignData(&record);
}

void TOneLandTaxItem::Evaluate(int FromIndex, int ToIndex)
{
    if (GetModified() || GetInUse())
        OneLandTaxEvaluate(this, FromIndex, ToIndex);
}

bool TOneLandTaxItem::GetCanEdit(int I, int J)
{
    if (J == kKindS)
        return false;
    if (J != kKindN)
        return true;
    // The base can be typed only where a period starts in January, and not in the first period. In
    // a monthly plan that begins in January, period 13 is the first one open.
    if (I < 2 || I > GetRange() || MonthOfDate(GetDate(I - 1)) != 1)
        return false;
    // For land of this group the land row itself reports the first period from which typing is
    // allowed; a zero answer closes all periods.
    if (FLandItem && FLandItem->GetGroupNo() == 4096) {
        int from = 0;
        FLandItem->GetInfo(&from, 314, 0, 0);
        return from != 0 && I >= from;
    }
    return true;
}

TTypeEcoData TOneLandTaxItem::GetDataType(int J, int)
{
    return J % 100 == 2 ? dtIndex : dtCost;
}

Currency TOneLandTaxItem::GetNValue(int I)
{
    return I >= 0 && I <= GetRange() ? MatrixValue(I, tfBase) : Currency();
}

void TOneLandTaxItem::Changed()
{
    // Once the row is modified, further changes need no more marks. In use nothing is marked, so
    // evaluation doesn't trigger itself.
    if (GetModified() || GetInUse())
        return;
    if (GetLandTaxInMainCost())
        if (auto *costs = dynamic_cast<TKvorObject *>(SearchObject(GetCostPriceFamilyNo(), 0, 0)))
            costs->SetModified(true);
    SetModified(true);
}

void TOneLandTaxItem::SetNValue(int I, Currency Value)
{
    if (I < 0 || I > GetRange() || Value == MatrixValue(I, tfBase))
        return;
    // The sum is not touched here; OneLandTaxEvaluate works it out when the row is next evaluated.
    StoreMatrixValue(I, tfBase, Value);
    Changed();
}

void TOneLandTaxItem::SetCValue(int I, Currency Value)
{
    if (I < 1 || I > GetRange() || Value == MatrixValue(I, tfRate))
        return;
    StoreMatrixValue(I, tfRate, Value);
    Changed();
}

// ---- mineral extraction tax ---------------------------------------------------------------------------

TTypeEcoData TMineralTaxItem::GetDataType(int J, int I)
{
    if (FlagSet(kRateIsCostFlag))
        return J % 100 == 1 ? dtNat : dtCost;
    return TExpensesItem::GetDataType(J, I);
}

void TMineralTaxItem::SetNValue(int I, Currency Value)
{
    if (I < 1 || I > GetRange() || Value == MatrixValue(I, tfBase))
        return;
    // Read before the update begins, as in TExpensesTaxItem; inside it the answer would always be
    // true.
    const bool wasUpdating = Updating();
    RunInUpdate([&] {
        StoreMatrixValue(I, tfBase, Value);
        if (wasUpdating || GetLoading())
            return;
        if (FParent)
            FParent->SetModified(true);
        const bool perUnit = FlagSet(kRateIsCostFlag);
        // Per unit, a fixed sum of 3000 on a base of 250 gives a rate of 12, and a fixed rate of
        // 15 on a base of 200 gives a sum of 3000. A zero base gives a zero rate.
        if (FlagSet(kRateFromSumFlag)) {
            const long double factor = perUnit ? 1.0L : kAdValorem;
            SetCValue(I, Value.IsZero() ? Currency()
                                        : Currency::FromLongDouble(GetSValue(I).ToLongDouble() * factor /
                                                                   Value.ToLongDouble()));
        } else {
            SetSValue(I, EcoMultiply(Value, GetCValue(I), perUnit ? 1.0L : 1.0L / kAdValorem));
        }
    });
}

Currency TMineralTaxItem::GetIndirectCostForProduct(int I, TKvorItem *Product)
{
    // The row belongs to the product that shares its ident; another product, or none, bears
    // nothing of this tax.
    return Product && Product->GetIdentNo() == GetIdentNo() ? GetSValue(I) : Currency();
}

void TSumMineralTaxItem::Insert(int Idx, TKvorObject *AItem)
{
    TExpensesTaxItem::Insert(Idx, AItem);
    // The total exists only while it has rows to sum: the first one inserted brings it and its
    // payment row back.
    if (GetCount() == 1)
        SetDeleted(false);
}

void TSumMineralTaxItem::Delete(int Idx)
{
    TExpensesTaxItem::Delete(Idx);
    // Flagging is skipped during destruction, as SetDeleted would also work on the payment row.
    if (GetCount() == 0 && !GetDestroying())
        SetDeleted(true);
}

qint64 tax::GeneralVATFraction(TDateTime Date)
{
    struct Step {
        TDateTime From;
        qint64 Fraction;
    };
    static constexpr Step steps[] = {
        {KeyDateOf(2026, 1, 1), 2200}, {KeyDateOf(2019, 1, 1), 2000}, {KeyDate20040101, 1800}};
    // Steps run from the newest to the oldest and the first match wins, so a new rate goes in
    // front. A date in 2010 fails the first two and gets 1800, in ten-thousandths 18 %.
    for (const Step &s : steps)
        if (Date >= s.From)
            return s.Fraction;
    // Dates before 2004 match no step and get 20 %.
    return 2000;
}
