#include "assets/FundsItems.h"

#include "assets/DepreciationItems.h"

#include "assets/AssetValues.h"
#include "assets/InvestItems.h"
#include "core/CurrencyGuides.h"
#include "core/DateManagers.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorTypes.h"
#include "core/MessageService.h"
#include "core/StreamFormat.h"
#include "core/PrivateMessages.h"
#include "core/StringResources.h"
#include "economics/EcoConsts.h"
#include "economics/EcoItems.h"
#include "statements/PeriodLists.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;
using AssetValues::KindOf;
using AssetValues::Require;

namespace {

const QString kSeeStart = u" (см. \"Основные средства на начало планирования\", \"Реализация ОС\""_s;

const bool kFundsItemsTexts = RegisterStringResources({
    {11101, u"Реализация основных средств %s в %s невозможна, т.к. первоначальная стоимость данного вида действующих ОС равна нулю (см. \"Основные средства на начало планирования\", \"Реализация основных средств\")."_s},
    {11111, u"Первоначальная стоимость реализуемых в %s основных средств %s (%.3n %s) превышает первоначальную стоимость данного вида действующих основных средств (%.3n %s) на %.3n %s"_s + kSeeStart + u")."_s},
    {11381, u"Остаточная стоимость реализуемых в %s основных средств %s (%.3n %s) превышает остаточную стоимость действующих основных средств этого вида (%.3n %s)"_s + kSeeStart + u", \"Амортизационные отчисления\")."_s},
    {11121, u"Начисленный износ по реализуемым в %s основным средствам %s (%.3n %s) превышает начисленный износ по данному виду действующих основных средств (%.3n %s) на %.3n %s"_s + kSeeStart + u", \"Амортизационные отчисления\")."_s},
    {11391, u"Не заданы нормы амортизации по статье \"%s\" за %s (см. \"Амортизационные отчисления\")."_s},
    {11171, u"Сумма начисленного износа по действующим основным средствам %s в %s превысит их первоначальную стоимость на %.3n %s (см. \"Амортизационные отчисления\")."_s},
    {11181, u"Сумма начисленного износа по действующим нематериальным активам в %s превысит их первоначальную стоимость на %.3n %s (см. \"Амортизационные отчисления\")."_s},
    {11175, u"Сумма начисленного износа по приобретенным основным средствам %s в %s превысит их первоначальную стоимость на %.3n %s (см. \"Амортизационные отчисления\")."_s},
    {11185, u"Сумма начисленного износа по приобретенным нематериальным активам в %s превысит их первоначальную стоимость на %.3n %s (см. \"Амортизационные отчисления\")."_s},
    {11131, u"В %s сумма списания расходов по объекту \"%s\" для расчета ЕСХН превысила стоимость этого объекта на начало планирования (см. \"Учет расходов по ОС и НА\", \"Основные средства на начало планирования\")."_s},
    {10901, u"В %s расходы по приобретению объекта \"%s\", учитываемые для целей налогообложения ЕСХН, привысили затраты на приобретение данного объекта основных средств (см. \"Учет расходов по ОС и НА\", \"Планирование приобретения основных средств и НА\")."_s},
    {10911, u"В %s расходы по приобретению нема \"%s\", учитываемые для целей налогообложения ЕСХН, привысили затраты на приобретение данного вида нематериальных активов (см. \"Учет расходов по ОС и НА\", \"Планирование приобретения основных средств и НА\")."_s},
});

const Currency kOne = Currency::FromInt(1);

// A x B / C rounded to four decimals, halves to even; 0 when C is 0.
Currency MulDiv(Currency A, long double B, long double C)
{
    if (C == 0)
        return Currency();
    return Currency::FromLongDouble(A.ToLongDouble() * B / C);
}

Currency Percent(Currency Value, Currency Base)
{
    return Base.IsZero() ? Currency() : MulDiv(Value, 100, Base.ToLongDouble());
}

Currency PartOf(Currency Base, Currency PercentValue)
{
    return MulDiv(Base, PercentValue.ToLongDouble(), 100);
}

} // namespace

// ---- TCustomFundsItem ------------------------------------------------------------------------

Currency TCustomFundsItem::Cell(int I, int R, int First, const char *Place)
{
    Require(HasMatrix() && R < MatrixFields() && I >= First && I < MatrixColumns(), Place);
    return MatrixValue(I, R);
}

void TCustomFundsItem::PutCell(int I, int R, int First, Currency Value, const char *Place)
{
    Require(HasMatrix() && R < MatrixFields() && I >= First && I < MatrixColumns(), Place);
    StoreMatrixValue(I, R, Value);
}

int TCustomFundsItem::MonthsPerPeriod()
{
    const int t = GetTimeType();
    return t >= 0 && t < int(MonthsInPeriod.size()) ? MonthsInPeriod[size_t(t)] : 0;
}

Currency TCustomFundsItem::Scaled(Currency Value)
{
    const double scale = GetScaleValue();
    return scale > 0 ? Currency::FromLongDouble(Value.ToLongDouble() / scale) : Value;
}

QString TCustomFundsItem::PeriodTitle(int I, int Case)
{
    // The title names the period that begins on the date given.
    QString title;
    GetPeriodTitle(GetTimeType(), true, qint16(Case), title, GetDate(I - 1));
    return title;
}

QString TCustomFundsItem::CurrencyName()
{
    return GetScaledCurrencyName().toLower();
}

void TCustomFundsItem::SetOptions(const TItemOptions &Value)
{
    if (!GetInUse() && FOptions.Contains(pioForSale) && !Value.Contains(pioForSale))
        for (int j : {5, 7, 6})
            for (int i = 1; i <= GetRange(); ++i)
                SetData(Currency(), i, j);
    FOptions = Value;
    SetDirty(true);
}

void TCustomFundsItem::SetOptions(const TItemOptions &Value, bool Enable)
{
    TItemOptions next = FOptions;
    for (int k = 0; k < kItemOptionCount; ++k)
        if (Value.Contains(TItemOption(k))) {
            if (Enable)
                next.Include(TItemOption(k));
            else
                next.Exclude(TItemOption(k));
        }
    if (next == FOptions)
        return;
    SetOptions(next);
    SetModified(true);
}

void TCustomFundsItem::DoSetDirty(bool Value)
{
    FDirty = Value;
    if (Value && FOwner)
        FOwner->SetDirty(true);
}

Currency TCustomFundsItem::GetDepreciationValue(int I)
{
    return Cell(I, 1, 1, "TCustomFundsItem.GetDepreciationValue");
}

void TCustomFundsItem::SetDepreciationValue(int I, Currency Value)
{
    const bool changed = Value != Cell(I, 1, 1, "TCustomFundsItem.SetDepreciationValue");
    PutCell(I, 1, 1, Value, "TCustomFundsItem.SetDepreciationValue");
    if (!changed || !UserEdit())
        return;
    SetModified(true);
    SetFlags(kFundsAmountEntered, true);
    PutCell(I, 3, 1, Percent(Value, GetOrginalCostValue(I)), "TCustomFundsItem.SetDepreciationValue");
}

Currency TCustomFundsItem::GetOrginalCostValue(int I)
{
    return Cell(I, 0, 0, "TCustomFundsItem.GetOrginalCostValue");
}

void TCustomFundsItem::SetOrginalCostValue(int I, Currency Value)
{
    PutCell(I, 0, 0, Value, "TCustomFundsItem.SetOrginalCostValue");
    if (UserEdit())
        SetModified(true);
}

Currency TCustomFundsItem::GetWValue(int I)
{
    return Cell(I, 2, 0, "TCustomFundsItem.GetWValue");
}

void TCustomFundsItem::SetWValue(int I, Currency Value)
{
    PutCell(I, 2, 0, Value, "TCustomFundsItem.SetWValue");
    if (I == 0 && UserEdit())
        SetModified(true);
}

Currency TCustomFundsItem::GetRateValue(int I)
{
    return Cell(I, 3, 1, "TCustomFundsItem.GetRateValue");
}

void TCustomFundsItem::SetRateValue(int I, Currency Value)
{
    const bool changed = Value != Cell(I, 3, 1, "TCustomFundsItem.SetRateValue");
    PutCell(I, 3, 1, Value, "TCustomFundsItem.SetRateValue");
    if (!changed || !UserEdit())
        return;
    SetModified(true);
    SetFlags(kFundsAmountEntered, false);
    PutCell(I, 1, 1, PartOf(GetOrginalCostValue(I), Value), "TCustomFundsItem.SetRateValue");
}

Currency TCustomFundsItem::GetECXNRestoreValue(int I)
{
    Currency sum;
    for (int k = 0; k < GetCount(); ++k)
        if (auto *child = dynamic_cast<TCustomFundsItem *>(GetItems(k)))
            sum += child->GetECXNRestoreValue(I);
    return sum;
}

void TCustomFundsItem::CalcOrginalCostValue(int I)
{
    if (I < 1)
        return;
    Currency p = GetOrginalCostValue(I - 1);
    const Currency w = GetWValue(I - 1);
    if (w >= p)
        p = Currency();
    SetOrginalCostValue(I, p);
    SetWValue(I, w);
    if (FlagSet(kFundsAmountEntered))
        PutCell(I, 3, 1, Percent(GetDepreciationValue(I), p), "TCustomFundsItem.CalcOrginalCostValue");
    else
        PutCell(I, 1, 1, PartOf(p, GetRateValue(I)), "TCustomFundsItem.CalcOrginalCostValue");
}

void TCustomFundsItem::CalcWValue(int I)
{
    if (I < 1)
        return;
    SetWValue(I, GetOrginalCostValue(I) > Currency() ? GetWValue(I) + GetDepreciationValue(I) : Currency());
}

void TCustomFundsItem::CalcCostsToECXN(int, int)
{
    if (FlagSet(kFundsAutoECXN))
        AutoCalcCostsToECXN();
}

Currency TCustomFundsItem::EnteredAmount(int I, Currency P, Currency W)
{
    Currency d = GetDepreciationValue(I);
    if (!d.IsZero() && P < W + d) {
        d = std::max(P - W, Currency());
        PutCell(I, 1, 1, d, "TCustomFundsItem.EnteredAmount");
    }
    PutCell(I, 3, 1, Percent(d, P), "TCustomFundsItem.EnteredAmount");
    return d;
}

void TCustomFundsItem::ReportSaleChecks(int I, Currency B, Currency R, Currency P, Currency W)
{
    const Currency sale = GetSaleValue(I);
    const Currency cost = GetCostSaleValue(I);
    const Currency worn = GetRWValue(I);
    if (sale > Currency() && B.IsZero()) {
        AddError(11101, I, {QuotedName(), PeriodTitle(I)});
        return;
    }
    if (!(B > Currency() && (cost > Currency() || worn > Currency())))
        return;
    const QString money = CurrencyName();
    if (cost > B + kOne)
        AddError(11111, I, {PeriodTitle(I), QuotedName(), Scaled(cost), money, Scaled(B), money, Scaled(cost - B), money});
    else if (R > Currency() && W > P + kOne)
        AddError(11381, I, {PeriodTitle(I), QuotedName(), Scaled(cost - worn), money, Scaled(R), money});
    if (R > Currency() && W < -kOne)
        AddError(11121, I, {PeriodTitle(I), QuotedName(), Scaled(worn), money, Scaled(worn + W), money, Scaled(-W), money});
}

void TCustomFundsItem::Evaluate(int FromIndex, int ToIndex)
{
    if (FlagSet(kFlagDeleted))
        return;
    ToIndex = std::min(ToIndex, MatrixColumns() - 1);
    RunInUpdate([&] {
        ClearErrorsIn(FromIndex, ToIndex);
        ClearWarningsIn(FromIndex, ToIndex);
        for (int i = std::max(FromIndex, 0); i <= ToIndex; ++i) {
            CalcOrginalCostValue(i);
            CalcWValue(i);
        }
        if (GetAgroWithECXN())
            CalcCostsToECXN(FromIndex, ToIndex);
    });
    SetModified(false);
}

void TCustomFundsItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (I < 0 || I >= MatrixColumns() || !HasMatrix())
        return;
    const bool period = I >= 1;
    switch (J) {
    case 0:
    case 21: AData = period ? GetDepreciationValue(I) : Currency(); return;
    case 1: AData = GetOrginalCostValue(I); return;
    case 2: AData = period ? GetRateValue(I) : Currency(); return;
    case 3: AData = GetWValue(I); return;
    case 4: AData = RestCostValue(I); return;
    case 5: AData = period ? GetSaleValue(I) : Currency(); return;
    case 6: AData = period ? GetCostSaleValue(I) : Currency(); return;
    case 7: AData = period ? GetRWValue(I) : Currency(); return;
    case 22: AData = period ? GetECXNBaseValue(I) : Currency(); return;
    case 23: AData = period ? GetECXNCostValue(I) : Currency(); return;
    case 24: AData = period ? GetECXNRateValue(I) : Currency(); return;
    case 26: AData = period ? GetECXNRestoreValue(I) : Currency(); return;
    case 60:
    case 99: AData = period ? GetIValue(I) : Currency(); return;
    // The changes since the start of planning, which the forecast balance reads.
    case kResidualChangeKind: AData = period ? RestCostValue(I) - RestCostValue(0) : Currency(); return;
    case kOriginalCostChangeKind: AData = period ? GetOrginalCostValue(I) - GetOrginalCostValue(0) : Currency(); return;
    default: return;
    }
}

void TCustomFundsItem::SetData(Currency AData, int I, int J)
{
    if (I < 0 || I >= MatrixColumns() || !HasMatrix())
        return;
    if (I == 0 && J != 1 && J != 3)
        return;
    switch (J) {
    case 0: SetDepreciationValue(I, AData); return;
    case 1: SetOrginalCostValue(I, AData); return;
    case 2: SetRateValue(I, AData); return;
    case 3: SetWValue(I, AData); return;
    case 5: SetSaleValue(I, AData); return;
    case 6: SetCostSaleValue(I, AData); return;
    case 7: SetRWValue(I, AData); return;
    case 23: SetECXNCostValue(I, AData); return;
    case 24: SetECXNRateValue(I, AData); return;
    default: return;
    }
}

TTypeEcoData TCustomFundsItem::GetDataType(int J, int)
{
    return J == 2 || J == 24 ? dtPercent : dtCost;
}

Currency TCustomFundsItem::GetSValue(int I)
{
    return I >= 1 && I < MatrixColumns() && HasMatrix() ? GetDepreciationValue(I) : Currency();
}

quint16 TCustomFundsItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    switch (Code) {
    case 200:
        Dst.Ref<Currency>("TCustomFundsItem.GetInfo(200)") = GetLValue(0, I);
        return Code;
    case 280: {
        auto &query = Dst.Ref<TRowInfoQuery>("TCustomFundsItem.GetInfo(280)");
        query.Value = CalcIndirectCostForProduct(I, query.Row);
        return Code;
    }
    case 283:
        Dst.Ref<TKvorItem *>("TCustomFundsItem.GetInfo(283)") = ExpenseItem(J == 1);
        return Code;
    case 301:
        Dst.Ref<Currency>("TCustomFundsItem.GetInfo(301)") = GetLValue(2, I);
        return Code;
    case 302:
        Dst.Ref<Currency>("TCustomFundsItem.GetInfo(302)") = GetLValue(10, I);
        return Code;
    case 313:
        Dst.Ref<bool>("TCustomFundsItem.GetInfo(313)") = FOptions.Contains(pioForSale);
        return Code;
    default: return TDescItem::GetInfo(Dst, Code, I, J);
    }
}

void TCustomFundsItem::SetInfo(const void *Param, quint16 Code, int I, int J)
{
    if (Code != 283) {
        TDescItem::SetInfo(Param, Code, I, J);
        return;
    }
    auto *row = static_cast<TKvorItem *>(const_cast<void *>(Param));
    if (!row)
        FreeLinkItem();
    else if (!FLinkItem)
        FLinkItem = row;
}

TCustomFundsItem::~TCustomFundsItem()
{
    // The linked row is alive while it is named here (it says when it goes).
    // A variant being closed frees it with its own family; otherwise the row
    // takes its linked row with it.
    if (auto *link = dynamic_cast<TLinkedDepreciationItem *>(FLinkItem); link && link->GetDestroying()) {
        link->MasterGone();
        FLinkItem = nullptr;
    }
    FreeLinkItem();
}

void TCustomFundsItem::FreeLinkItem()
{
    TKvorItem *link = std::exchange(FLinkItem, nullptr);
    delete link;
}

TKvorItem *TCustomFundsItem::ExpenseItem(bool Create)
{
    if (FLinkItem || !Create)
        return FLinkItem;
    TKvorItem *link = CreateLinkedDepreciationItem(this);
    if (!FLinkItem)
        FLinkItem = link;
    return FLinkItem;
}

void TCustomFundsItem::LinkItemGone(TKvorItem *Link)
{
    if (FLinkItem == Link)
        FLinkItem = nullptr;
}

bool TCustomFundsItem::HasLinkedDepreciation()
{
    if (FLinkItem)
        return true;
    for (int k = 0; k < GetCount(); ++k)
        if (auto *child = dynamic_cast<TCustomFundsItem *>(GetItems(k)); child && child->HasLinkedDepreciation())
            return true;
    return false;
}

Currency TCustomFundsItem::CalcIndirectCostForProduct(int I, TKvorItem *Product)
{
    // Rows with linked rows below answer for themselves first; the row's own
    // linked row then covers only the children that have none.
    bool linkedBelow = false;
    for (int k = 0; k < GetCount() && !linkedBelow; ++k)
        if (auto *child = dynamic_cast<TCustomFundsItem *>(GetItems(k)); child && child->HasLinkedDepreciation())
            linkedBelow = true;
    if (linkedBelow) {
        Currency sum;
        for (int k = 0; k < GetCount(); ++k)
            if (auto *child = dynamic_cast<TCustomFundsItem *>(GetItems(k)))
                sum += child->CalcIndirectCostForProduct(I, Product);
        return sum;
    }
    if (FLinkItem)
        return AskRowInfo(FLinkItem, 280, Product, I);
    const Currency d = GetDepreciationValue(I);
    if (d <= Currency())
        return Currency();
    auto *parent = dynamic_cast<TCustomFundsItem *>(GetParent());
    if (parent && parent->FLinkItem) {
        // The parent's own allocation: its answer as a whole would sum this row again.
        const Currency r = AskRowInfo(parent->FLinkItem, 280, Product, I);
        const Currency whole = parent->GetDepreciationValue(I);
        if (r.IsZero() || whole.IsZero())
            return Currency();
        return Currency::FromLongDouble(d.ToLongDouble() * r.ToLongDouble() / whole.ToLongDouble());
    }
    double share = 0.0;
    if (Product)
        Product->GetValue(&share, I, eco::kCostShare);
    return Currency::FromLongDouble(d.ToLongDouble() * share);
}

void TCustomFundsItem::SetIndirectCostByProduct(TIndirectCostsByProduct Value)
{
    for (int k = 0; k < GetCount(); ++k)
        if (auto *child = dynamic_cast<TCustomFundsItem *>(GetItems(k)))
            child->SetIndirectCostByProduct(Value);
    FreeLinkItem();
}

bool TCustomFundsItem::HandleMessage(TMessage &M)
{
    if (M.Msg != VmCalcIndirectRate)
        return TDescItem::HandleMessage(M);
    TCmdTarget::Perform(FLinkItem, VmCalcIndirectRate, quint16(M.WParam), M.LParam);
    for (int k = 0; k < GetCount(); ++k)
        TCmdTarget::Perform(dynamic_cast<TCmdTarget *>(GetItems(k)), VmCalcIndirectRate, quint16(M.WParam), M.LParam);
    return true;
}

void TCustomFundsItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    KVOR_ASSERT(Dest != nullptr, "TCustomFundsItem.ImproveData");
    TFundsDataStruct record;
    KvorInitFundsDataStruct(&record);
    record.ItemDate = ADate;
    AskData(static_cast<TKvorCreateStruct *>(&record));
    // The start of a copy that begins later than this row holds the wear
    // reached by then, not the depreciation of that one period.
    const int mine = IndexOfDate(ADate);
    if (Dest->IndexOfDate(ADate) == 0 && mine > 0)
        record.ItemDepreciation = GetWValue(mine);
    if (Dest->GetScaleID() != GetScaleID()) {
        // Rates and the write-off percent are no money.
        const Currency factor =
            Currency::FromDouble(GetCurrencyScaleRate(GetGuideID(), GetScaleID(), Dest->GetScaleID(), ADate));
        for (Currency *money : {&record.ItemDepreciation, &record.ItemOrigCost, &record.ItemSale,
                                &record.ItemCostSale, &record.ItemSaleWear, &record.ItemECXNCost})
            if (!money->IsZero())
                *money = *money * factor;
    }
    Dest->AssignData(static_cast<TKvorCreateStruct *>(&record));
}

void TCustomFundsItem::CloneItemTo(TKvorItem *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TCustomFundsItem.CloneItemTo");
    TFundsItemCreateStruct record;
    KvorInitFundsItemCreateStruct(&record);
    AskParam(static_cast<TKvorCreateStruct *>(&record));
    Dest->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    // An existing asset brings its values at the start too.
    const int first = dynamic_cast<TOldFundsItem *>(this) ? 0 : 1;
    for (int p = first; p <= Dest->GetRange(); ++p) {
        const TDateTime date = Dest->GetDate(p);
        const int mine = IndexOfDate(date);
        if (mine >= first && mine <= GetRange())
            ImproveData(Dest, date);
    }
}

void TCustomFundsItem::CreateParam(void *P)
{
    KVOR_ASSERT(P != nullptr, "TCustomFundsItem.CreateParam");
    auto *base = static_cast<TKvorCreateStruct *>(P);
    if (auto *r = CreateStructAs<TFundsItemCreateStruct>(base)) {
        SetGroupNo(r->ItemGroupNo);
        SetIdentNo(r->ItemIdentNo);
        SetName(r->ItemName);
        TKvorItem::SetFlags(r->ItemFlags);
        FOptions = r->ItemOptions;
        FPeriodOfUsed = r->ItemPeriod;
        SetParentGroupNo(r->ItemParentGroupNo);
        SetParentIdentNo(r->ItemParentIdentNo);
        SetOrder(r->ItemOrder);
    } else if (auto *e = CreateStructAs<TEcoItemCreateStruct>(base)) {
        TDescItem::CreateParam(P);
        FOptions = e->ItemOptions;
    }
}

void TCustomFundsItem::AskParam(void *P)
{
    auto *r = CreateStructAs<TFundsItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r)
        return;
    r->ItemGroupNo = GetGroupNo();
    r->ItemIdentNo = GetIdentNo();
    r->ItemName = GetName();
    r->ItemFlags = GetFlags();
    r->ItemPeriod = FPeriodOfUsed;
    r->ItemParentGroupNo = GetParentGroupNo();
    r->ItemParentIdentNo = GetParentIdentNo();
    r->ItemOrder = GetOrder();
    r->ItemOptions = FOptions;
}

void TCustomFundsItem::AssignData(void *P)
{
    // A record of another kind is refused: the dialogs and the copying of
    // variants pass only fixed-asset records here.
    auto *r = CreateStructAs<TFundsDataStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r)
        return;
    const int i = IndexOfDate(r->ItemDate);
    if (i < 1 || i > GetRange())
        return;
    SetDepreciationValue(i, r->ItemDepreciation);
    if (!dynamic_cast<TOldFundsItem *>(this))
        SetOrginalCostValue(i, r->ItemOrigCost);
    SetRateValue(i, r->ItemRate);
    SetSaleValue(i, r->ItemSale);
    SetCostSaleValue(i, r->ItemCostSale);
    SetRWValue(i, r->ItemSaleWear);
    if (!r->ItemECXNCost.IsZero() && RequireOwner()->GetAgroWithECXN()) {
        SetECXNCostValue(i, r->ItemECXNCost);
        SetECXNRateValue(i, r->ItemECXNRate);
    }
}

void TCustomFundsItem::AskData(void *P)
{
    auto *r = CreateStructAs<TFundsDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TCustomFundsItem.AskData");
    const int i = IndexOfDate(r->ItemDate);
    KVOR_ASSERT(i >= 1 && i <= GetRange(), "TCustomFundsItem.AskData");
    r->ItemDepreciation = GetDepreciationValue(i);
    r->ItemOrigCost = GetOrginalCostValue(i);
    r->ItemRate = GetRateValue(i);
    r->ItemSale = GetSaleValue(i);
    r->ItemCostSale = GetCostSaleValue(i);
    r->ItemSaleWear = GetRWValue(i);
    r->ItemShare = 1000000;
    r->ItemECXNCost = Currency();
    r->ItemECXNRate = Currency();
    if (RequireOwner()->GetAgroWithECXN()) {
        r->ItemECXNCost = GetECXNCostValue(i);
        r->ItemECXNRate = GetECXNRateValue(i);
    }
}

void TCustomFundsItem::CopyData(int J, int FromIndex, int ToIndex)
{
    if (J == -1 || J == -3 || J == -6 || J == -7 || J == -8)
        return;
    Currency value;
    GetData(value, FromIndex, J);
    for (int i = FromIndex + 1; i <= ToIndex; ++i)
        SetData(value, i, J);
}

void TCustomFundsItem::ClearData(int J, int FromIndex, int ToIndex)
{
    if (FlagSet(kFlagDeleted) || J == -1 || J == -3 || J == -6 || J == -7 || J == -8)
        return;
    if (GetCount() > 0) {
        for (int k = 0; k < GetCount(); ++k)
            if (auto *child = dynamic_cast<TKvorItem *>(GetItems(k)))
                child->ClearData(J, FromIndex, ToIndex);
        return;
    }
    for (int i = FromIndex; i <= ToIndex; ++i)
        SetData(Currency(), i, J);
}

void TCustomFundsItem::AssignHead(TKvorObject *Source)
{
    TDescItem::AssignHead(Source);
    if (auto *src = dynamic_cast<TCustomFundsItem *>(Source)) {
        FOptions = src->FOptions;
        FPeriodOfUsed = src->FPeriodOfUsed;
    }
}

int TCustomFundsItem::OldFieldsCount(int Version)
{
    return Version < 25 ? 4 : DefaultFieldsCount();
}

int TCustomFundsItem::GetDefaultFieldsCount()
{
    // Rows written before the matrix carried its count are read with the
    // count of their format; in memory a row always has its full matrix.
    if (StreamFormatVersion > 0 && StreamFormatVersion < 27)
        return std::min(OldFieldsCount(StreamFormatVersion), MatrixFields());
    return MatrixFields();
}

void TCustomFundsItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TDescItem::LoadHeadFromStream(Stream);
        const int version = ReadingFormatVersion();
        if (version > 13)
            FOptions = StrToItemFlags(ReadString(Stream));
        if (version > 26)
            FPeriodOfUsed = ReadInteger(Stream);
    });
}

void TCustomFundsItem::SaveHeadToStream(TStream &Stream)
{
    TDescItem::SaveHeadToStream(Stream);
    WriteString(Stream, ItemFlagsToStr(FOptions));
    WriteInteger(Stream, FPeriodOfUsed);
}

// ---- TFundsItem --------------------------------------------------------------------------------

Currency TFundsItem::GetSaleValue(int I)
{
    return Cell(I, 4, 1, "TFundsItem.GetSaleValue");
}

void TFundsItem::SetSaleValue(int I, Currency Value)
{
    PutCell(I, 4, 1, Value, "TFundsItem.SetSaleValue");
    if (GetInUse() || Updating())
        return;
    SetModified(true);
    // A sale entered alone proposes selling what the row holds.
    if (!Value.IsZero() && GetCostSaleValue(I).IsZero()) {
        PutCell(I, 5, 1, GetOrginalCostValue(I), "TFundsItem.SetSaleValue");
        PutCell(I, 6, 1, GetWValue(I - 1), "TFundsItem.SetSaleValue");
    }
}

Currency TFundsItem::GetCostSaleValue(int I)
{
    return Cell(I, 5, 1, "TFundsItem.GetCostSaleValue");
}

void TFundsItem::SetCostSaleValue(int I, Currency Value)
{
    if (Value < Cell(I, 6, 1, "TFundsItem.SetCostSaleValue") && UserEdit()) {
        ShowWarning(u"Первоначальная стоимость реализуемых ОС должна быть больше начисленного износа"_s);
        return;
    }
    PutCell(I, 5, 1, Value, "TFundsItem.SetCostSaleValue");
    if (UserEdit())
        SetModified(true);
}

Currency TFundsItem::GetRWValue(int I)
{
    return Cell(I, 6, 1, "TFundsItem.GetRWValue");
}

void TFundsItem::SetRWValue(int I, Currency Value)
{
    if (!GetInUse() && !Updating() && Value > Cell(I, 5, 1, "TFundsItem.SetRWValue")) {
        ShowWarning(u"Начисленный износ не может превышать первоначальную стоимость"_s);
        return;
    }
    PutCell(I, 6, 1, Value, "TFundsItem.SetRWValue");
    if (UserEdit())
        SetModified(true);
}

Currency TFundsItem::GetIValue(int I)
{
    return GetSaleValue(I) - (GetCostSaleValue(I) - GetRWValue(I));
}

Currency TFundsItem::GetECXNCostValue(int I)
{
    return Cell(I, 7, 1, "TFundsItem.GetECXNCostValue");
}

void TFundsItem::SetECXNCostValue(int I, Currency Value)
{
    PutCell(I, 7, 1, Value, "TFundsItem.SetECXNCostValue");
    if (!UserECXNEdit())
        return;
    SetModified(true);
    const Currency base = GetECXNBaseValue(I);
    if (!base.IsZero() && KeepsECXNRate())
        PutCell(I, 8, 1, Percent(Value, base), "TFundsItem.SetECXNCostValue");
}

Currency TFundsItem::GetECXNRateValue(int I)
{
    return KeepsECXNRate() ? Cell(I, 8, 1, "TFundsItem.GetECXNRateValue") : Currency();
}

void TFundsItem::SetECXNRateValue(int I, Currency Value)
{
    if (!KeepsECXNRate())
        return;
    PutCell(I, 8, 1, Value, "TFundsItem.SetECXNRateValue");
    if (!UserECXNEdit())
        return;
    SetModified(true);
    PutCell(I, 7, 1, PartOf(GetECXNBaseValue(I), Value), "TFundsItem.SetECXNRateValue");
}

quint16 TFundsItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    if (Code == 314 && IsLand()) {
        Dst.StoreInteger(ILandDate, "TFundsItem.GetInfo(314)");
        return Code;
    }
    return TCustomFundsItem::GetInfo(Dst, Code, I, J);
}

void TFundsItem::SetFlags(quint32 Value, bool Enable)
{
    const bool turnsOn = (Value & kFundsAutoECXN) && Enable && !FlagSet(kFundsAutoECXN);
    TCustomFundsItem::SetFlags(Value, Enable);
    if (turnsOn && FECXN && !GetInUse())
        CalcCostsToECXN(1, GetRange());
}

Currency TFundsItem::GetLandCost()
{
    if (!IsLand())
        return Currency();
    if (!FTaxItem)
        return FLandCost;
    const Currency cost = KindOf(FTaxItem, ILandDate, 60);
    if (cost != FLandCost)
        FLandCost = cost;
    return cost;
}

void TFundsItem::WriteLandCost(int FromIndex, Currency Value)
{
    if (!FTaxItem)
        return;
    FTaxItem->RunInUpdate([&] {
        for (int i = std::max(FromIndex, 0); i <= GetRange(); ++i)
            FTaxItem->SetData(Value, i, 60);
    });
    FTaxItem->SetModified(true);
}

void TFundsItem::SetLandCost(Currency Value)
{
    if (!IsLand() || Value == FLandCost)
        return;
    FLandCost = Value;
    if (!GetInUse())
        SetDirty(true);
    WriteLandCost(ILandDate, Value);
}

void TFundsItem::SetLandDateIdx(int Value)
{
    if (Value == ILandDate)
        return;
    if (!GetInUse() && FTaxItem) {
        if (Value < ILandDate) {
            if (FLandCost > Currency())
                FTaxItem->SetData(FLandCost, Value, 60);
        } else {
            for (int i = ILandDate; i < Value; ++i)
                FTaxItem->SetData(Currency(), i, 60);
        }
    }
    ILandDate = Value;
    if (!GetInUse())
        SetDirty(true);
}

TFundsItem::~TFundsItem()
{
    // A plot that goes takes its land-tax row with it; the tax row names the
    // plot and would otherwise point at a freed row. A variant being closed
    // frees the tax row with its own family.
    if (FTaxItem && !GetDestroying()) {
        TKvorItem *tax = std::exchange(FTaxItem, nullptr);
        if (TKvorItem *total = tax->GetParent())
            total->SetModified(true);
        delete tax;
    }
}

void TFundsItem::LinkLandTax()
{
    FTaxItem = nullptr;
    if (!IsLand() || FlagSet(kFundsGroupRow))
        return;
    // The land tax is charged only where the variant keeps a tax section.
    auto *taxes = dynamic_cast<TFamily *>(SearchObject(23, 0, 0));
    if (!taxes)
        return;
    TKvorItem *row = taxes->FindItemWord(GetGroupNo(), GetIdentNo());
    TKvorItem *parent = taxes->FindItemWord(48, 12);
    KVOR_ASSERT(parent != nullptr, "TFundsItem.Init");
    const bool created = row == nullptr;
    if (created) {
        row = dynamic_cast<TKvorItem *>(taxes->CreateNewKvorObject(u"TOneLandTaxItem"_s));
        KVOR_ASSERT(row != nullptr, "TFundsItem.Init");
        row->SetGroupNo(GetGroupNo());
        row->SetIdentNo(GetIdentNo());
        row->SetEcoFlags(TEcoFlags{efNODELETE, efNONAMEEDIT, efTAX, efLAND}, true);
    }
    parent->SetEcoFlags(TEcoFlags{efDELETED, efINVISIBLE}, false);
    row->SetParent(parent);
    if (created)
        for (int i = 1; i <= GetRange(); ++i)
            if (const Currency rate = KindOf(parent, i, 2); !rate.IsZero())
                row->SetData(rate, i, 2);
    FTaxItem = row;
    row->Init(this);
    if (!GetInUse()) {
        const Currency cost = FLandCost;
        FLandCost = Currency();
        SetLandCost(cost);
    }
}

void TFundsItem::Init(void *)
{
    LinkLandTax();
    FECXN = GetProject() ? GetProject()->GetAgroWithECXN() : false;
    if (!FECXN) {
        FECXNFromBegOfVar = false;
        return;
    }
    FECXNFromBegOfVar = GetProject()->GetAddOptions().Contains(quint8('e'));
    bool automatic = false;
    if (!GetInUse())
        automatic = GetGroupNo() != kFundsGroup || (FParent && FParent->FlagSet(kFundsAutoECXN) && !IsLand());
    else if (GetIsNewProject() && !GetSecondary() && StreamFormatVersion == 0)
        automatic = FECXNFromBegOfVar || GetGroupNo() != kFundsGroup;
    if (automatic)
        FFlags |= kFundsAutoECXN;
}

void TFundsItem::CreateParam(void *P)
{
    TCustomFundsItem::CreateParam(P);
    auto *r = CreateStructAs<TFundsItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r || !IsLand())
        return;
    ILandDate = r->ItemIDate > 0 ? std::max(IndexOfDate(r->ItemIDate), 0) : 0;
    SetLandCost(r->ItemLandCost);
}

void TFundsItem::AskParam(void *P)
{
    TCustomFundsItem::AskParam(P);
    auto *r = CreateStructAs<TFundsItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r || !IsLand())
        return;
    r->ItemLandCost = GetLandCost();
    r->ItemIDate = ILandDate > 0 ? GetDate(ILandDate) : 0;
}

// ---- TOldFundsItem -------------------------------------------------------------------------------

void TOldFundsItem::SetPeriodOfUsed(int Months)
{
    if (Months == FPeriodOfUsed)
        return;
    FPeriodOfUsed = Months;
    const int mpp = MonthsPerPeriod();
    if (GetInUse() || Months <= 0 || mpp == 0)
        return;
    const Currency rate = Currency::FromLongDouble(static_cast<long double>(mpp) * 100 / Months);
    for (int i = 1; i <= GetRange(); ++i)
        SetData(rate, i, 2);
    SetModified(true);
}

void TOldFundsItem::GetData(Currency &AData, int I, int J)
{
    if ((J == 22 || J == 24) && !IsLand() && !FlagSet(kFundsAutoECXN) && !FECXNFromBegOfVar) {
        AData = Currency();
        return;
    }
    TFundsItem::GetData(AData, I, J);
}

bool TOldFundsItem::GetCanEdit(int I, int J)
{
    switch (J) {
    case 1:
    case 3: return I == 0;
    case 0:
    case 2:
    case 4:
    case 5:
    case 6:
    case 7: return true;
    case 23:
    case 24: {
        if (FlagSet(kFundsAutoECXN) || (J == 24 && !IsLand()) || I < 1)
            return false;
        const Currency base = GetECXNBaseValue(I);
        Currency written;
        for (int p = 1; p < I; ++p)
            written += GetECXNCostValue(p);
        return !base.IsZero() && base > written;
    }
    default: return false;
    }
}

void TOldFundsItem::Evaluate(int FromIndex, int ToIndex)
{
    if (GetModified() || GetInUse())
        TFundsItem::Evaluate(FromIndex, ToIndex);
}

void TOldFundsItem::CalcOrginalCostValue(int I)
{
    if (IsLand() || I < 1)
        return;
    Currency p = GetOrginalCostValue(I - 1);
    Currency w = GetWValue(I - 1);
    if (w >= p)
        p = w = Currency();
    if (FlagSet(kFundsFixedAsset)) {
        Currency b = GetOrginalCostValue(0);
        for (int k = 1; k < I; ++k)
            b -= GetCostSaleValue(k);
        const Currency r = p - w;
        p -= GetCostSaleValue(I);
        w -= GetRWValue(I);
        ReportSaleChecks(I, b, r, p, w);
        if (p <= Currency() || w < Currency())
            p = w = Currency();
    }
    SetOrginalCostValue(I, p);
    SetWValue(I, w);
    Currency d;
    if (FlagSet(kFundsAmountEntered)) {
        d = EnteredAmount(I, p, w);
    } else {
        const Currency rate = GetRateValue(I);
        if (p >= kOne && rate.IsZero()) {
            AddWarning(11391, I, {GetName(), PeriodTitle(I, 0)});
        } else {
            d = PartOf(p, rate);
            if (!d.IsZero() && w + d - p > -kOne) {
                const Currency excess = w + d - p;
                if (Scaled(excess) > Currency::FromDouble(0.1)) {
                    if (GetIdentNo() >= 900)
                        AddWarning(11181, I, {PeriodTitle(I), Scaled(excess), CurrencyName()});
                    else
                        AddWarning(11171, I, {QuotedName(), PeriodTitle(I), Scaled(excess), CurrencyName()});
                }
                d = p - w;
            }
        }
        PutCell(I, 1, 1, d, "TOldFundsItem.CalcOrginalCostValue");
    }
}

void TOldFundsItem::AssignData(void *P)
{
    auto *r = CreateStructAs<TFundsDataStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r)
        return;
    const int i = IndexOfDate(r->ItemDate);
    if (i < 0 || i > GetRange())
        return;
    SetOrginalCostValue(i, r->ItemOrigCost);
    if (i == 0) {
        SetWValue(0, r->ItemDepreciation);
        return;
    }
    TFundsItem::AssignData(P);
}

void TOldFundsItem::AskData(void *P)
{
    auto *r = CreateStructAs<TFundsDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TOldFundsItem.AskData");
    if (IndexOfDate(r->ItemDate) != 0) {
        TFundsItem::AskData(P);
        return;
    }
    const TDateTime date = r->ItemDate;
    *r = TFundsDataStruct();
    r->ItemDate = date;
    r->ItemOrigCost = GetOrginalCostValue(0);
    r->ItemDepreciation = GetWValue(0);
    r->ItemShare = 1000000;
}

// ---- TNewFundsItem -------------------------------------------------------------------------------

TNewFundsItem::~TNewFundsItem()
{
    if (FInvestSt && !GetDestroying()) {
        TCustomInvestItem *invest = FInvestSt;
        FInvestSt = nullptr;
        invest->SetMaster(nullptr);
        delete invest;
    }
}

int TNewFundsItem::OldFieldsCount(int Version)
{
    if (Version < 25)
        return 4;
    return Version < 27 ? 6 : DefaultFieldsCount();
}

void TNewFundsItem::LoadHeadFromStream(TStream &Stream)
{
    TFundsItem::LoadHeadFromStream(Stream);
    // Before the sale rows came, an ECXN variant kept its write-off in rows 4 and 5.
    if (ReadingFormatVersion() < 27 && GetProject() && GetProject()->GetAgroWithECXN())
        for (int i = 1; i < MatrixColumns(); ++i) {
            StoreMatrixValue(i, 7, MatrixValue(i, 4));
            StoreMatrixValue(i, 8, MatrixValue(i, 5));
            StoreMatrixValue(i, 4, Currency());
            StoreMatrixValue(i, 5, Currency());
        }
}

int TNewFundsItem::GetInvestIDate()
{
    return FInvestSt ? FInvestSt->GetIDate() : 0;
}

Currency TNewFundsItem::GetSaleValue(int I)
{
    const int s = GetInvestIDate();
    return s > 0 && I >= s ? TFundsItem::GetSaleValue(I) : Currency();
}

Currency TNewFundsItem::GetCostSaleValue(int I)
{
    const int s = GetInvestIDate();
    return s > 0 && I >= s ? TFundsItem::GetCostSaleValue(I) : Currency();
}

Currency TNewFundsItem::GetRWValue(int I)
{
    const int s = GetInvestIDate();
    return s > 0 && I >= s ? TFundsItem::GetRWValue(I) : Currency();
}

void TNewFundsItem::SetCostSaleValue(int I, Currency Value)
{
    const Currency before = Cell(I, 5, 1, "TNewFundsItem.SetCostSaleValue");
    TFundsItem::SetCostSaleValue(I, Value);
    if (GetLoading() || Updating() || Cell(I, 5, 1, "TNewFundsItem.SetCostSaleValue") == before)
        return;
    // The wear of what is sold is proposed in proportion to what was held.
    const Currency held = GetOrginalCostValue(I - 1);
    PutCell(I, 6, 1, held.IsZero() ? Currency() : MulDiv(GetWValue(I - 1), Value.ToLongDouble(), held.ToLongDouble()),
            "TNewFundsItem.SetCostSaleValue");
    SetModified(true);
}

void TNewFundsItem::SetPeriodOfUsed(int Months)
{
    if (Months == FPeriodOfUsed)
        return;
    FPeriodOfUsed = Months;
    const int mpp = MonthsPerPeriod();
    const int s = GetInvestIDate();
    if (GetInUse() || Months <= 0 || mpp == 0 || s == 0)
        return;
    const Currency rate = Currency::FromLongDouble(static_cast<long double>(mpp) * 100 / Months);
    const int n = (Months - 1) / mpp;
    for (int i = s; i <= GetRange(); ++i)
        SetData(i <= s + n ? rate : Currency(), i, 2);
    SetModified(true);
}

void TNewFundsItem::MoveInService(int OldJ, int NewI)
{
    if (IsLand())
        return;
    const int range = GetRange();
    const int mpp = MonthsPerPeriod();
    Currency rate;
    int n = 0;
    if (FPeriodOfUsed > 0 && mpp > 0) {
        rate = Currency::FromLongDouble(static_cast<long double>(mpp) * 100 / FPeriodOfUsed);
        n = (FPeriodOfUsed - 1) / mpp;
    }
    const auto clear = [&](int T) {
        SetData(Currency(), T, 1);
        SetData(Currency(), T, 2);
    };
    if (NewI == 0) {
        for (int t = 1; t <= range; ++t)
            clear(t);
    } else if (OldJ != 0 && OldJ < NewI) {
        const int d = NewI - OldJ;
        for (int q = range; q >= NewI; --q)
            SetData(GetRateValue(q - d), q, 2);
        for (int t = 1; t < NewI; ++t)
            clear(t);
    } else if (OldJ != 0 && NewI < OldJ) {
        for (int q = OldJ; q <= range; ++q)
            SetData(GetRateValue(q), NewI + q - OldJ, 2);
        for (int t = NewI + range - OldJ + 1; t <= range; ++t) {
            if (t > NewI + n)
                clear(t);
            else
                SetData(rate, t, 2);
        }
    } else if (OldJ == 0 && FPeriodOfUsed > 0) {
        for (int t = 1; t <= range; ++t) {
            if (t < NewI)
                clear(t);
            else
                SetData(t <= NewI + n ? rate : Currency(), t, 2);
        }
    }
}

void TNewFundsItem::CalcOrginalCostValue(int I)
{
    KVOR_ASSERT(FInvestSt != nullptr, "TNewFundsItem.CalcOrginalCostValue");
    const int s = GetInvestIDate();
    if (IsLand() || I < 1 || I < s)
        return;
    Currency p = GetOrginalCostValue(I - 1);
    Currency w = GetWValue(I - 1);
    if (w >= p)
        p = w = Currency();
    p += FInvestSt->GetSValue(I);
    if (FlagSet(kFundsFixedAsset) && GetCostSaleValue(I) > Currency()) {
        const Currency b = p;
        const Currency r = p - w;
        p -= GetCostSaleValue(I);
        w -= GetRWValue(I);
        ReportSaleChecks(I, b, r, p, w);
        if (p <= Currency() || w < Currency())
            p = w = Currency();
    }
    SetOrginalCostValue(I, p);
    SetWValue(I, w);
    if (FlagSet(kFundsAmountEntered)) {
        EnteredAmount(I, p, w);
        return;
    }
    const Currency rate = GetRateValue(I);
    Currency d;
    if (p >= kOne && rate.IsZero()) {
        // The month of putting into service may go without depreciation.
        if (!(GetTimeType() == ttMONTH && I == s))
            AddWarning(11391, I, {GetName(), PeriodTitle(I, 0)});
    } else {
        d = PartOf(p, rate);
        if (!d.IsZero()) {
            if (p <= w + d) {
                if (Scaled(w + d - p) > Currency::FromDouble(0.01)) {
                    if (FlagSet(kFundsFixedAsset))
                        AddWarning(11175, I, {QuotedName(), PeriodTitle(I), Scaled(w + d - p), CurrencyName()});
                    else
                        AddWarning(11185, I, {PeriodTitle(I), Scaled(w + d - p), CurrencyName()});
                }
                d = p - w;
            } else if (p - (w + d) <= kOne) {
                d = p - w;
            }
        }
    }
    PutCell(I, 1, 1, d, "TNewFundsItem.CalcOrginalCostValue");
}

void TNewFundsItem::GetData(Currency &AData, int I, int J)
{
    switch (J) {
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 50:
    case 51:
        AData = FInvestSt ? KindOf(FInvestSt, I, J) : Currency();
        return;
    case 25: AData = I >= 1 && I < MatrixColumns() ? MatrixValue(I, 9) : Currency(); return;
    case 27: AData = I >= 1 && I < MatrixColumns() ? GetCostSaleNoVatValue(I) : Currency(); return;
    default: TFundsItem::GetData(AData, I, J);
    }
}

bool TNewFundsItem::GetCanEdit(int I, int J)
{
    if (FlagSet(kFundsSystem) || FlagSet(kFundsGroupRow))
        return false;
    const int s = GetInvestIDate();
    switch (J) {
    case 5:
    case 6:
        return FOptions.Contains(pioForSale) && s > 0 && I >= s &&
               (GetOrginalCostValue(I) > Currency() || GetCostSaleValue(I) > Currency());
    case 7:
    case 22: return false;
    case 23:
    case 24: {
        if (FlagSet(kFundsAutoECXN) || (J == 24 && !IsLand()) || I < 1)
            return false;
        const int month = MonthOfDate(GetDate(I));
        if (month != 1 && month != 7)
            return false;
        if ((IsLand() && I < ILandDate) || (FlagSet(kFundsFixedAsset) && (s == 0 || I < s)))
            return false;
        Currency written;
        for (int p = 1; p < I; ++p)
            written += GetECXNCostValue(p);
        return written < GetECXNBaseValue(I) || GetECXNCostValue(I) > Currency();
    }
    default: return true;
    }
}

quint16 TNewFundsItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    if (Code == 315) {
        Dst.Ref<double>("TNewFundsItem.GetInfo(315)") = GetInvestIDate();
        return Code;
    }
    return TFundsItem::GetInfo(Dst, Code, I, J);
}

void TNewFundsItem::SetInfo(const void *Param, quint16 Code, int I, int J)
{
    if (Code == 315) {
        MoveInService(I, J);
        return;
    }
    TFundsItem::SetInfo(Param, Code, I, J);
}

void TNewFundsItem::Init(void *P)
{
    auto *invest = dynamic_cast<TCustomInvestItem *>(SearchObject(kInvestFamilyNo, GetGroupNo(), GetIdentNo()));
    if (!invest && !GetInUse()) {
        auto *family = dynamic_cast<TFamily *>(SearchObject(kInvestFamilyNo, 0, 0));
        KVOR_ASSERT(family != nullptr, "TNewFundsItem.Init");
        TFundsItemCreateStruct record;
        KvorInitFundsItemCreateStruct(&record);
        AskParam(static_cast<TKvorCreateStruct *>(&record));
        record.ItemParentGroupNo = kInvestGroup;
        record.ItemParentIdentNo = 0;
        record.ItemIDate = 0;
        const QString kind = GetGroupNo() != 0 ? u"TNewInvestItem"_s : u"TOldInvestItem"_s;
        invest = dynamic_cast<TCustomInvestItem *>(family->CreateNewKvorObject(kind));
        KVOR_ASSERT(invest != nullptr, "TNewFundsItem.Init");
        invest->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        FInvestSt = invest;
        invest->Init(this);
    }
    KVOR_ASSERT(invest != nullptr, "TNewFundsItem.Init");
    FInvestSt = invest;
    if (!invest->GetMaster())
        invest->SetMaster(this);
    TFundsItem::Init(P);
}

// ---- ECXN write-off -------------------------------------------------------------------------------

int TOldFundsItem::LifeForECXN(int Fallback)
{
    if (FPeriodOfUsed > 0)
        return FPeriodOfUsed;
    const int mpp = MonthsPerPeriod();
    const Currency rate = GetRange() >= 1 ? GetRateValue(1) : Currency();
    if (mpp > 0 && rate > Currency())
        return int(static_cast<long double>(mpp) * 100 / rate.ToLongDouble());
    return Fallback;
}

void TOldFundsItem::ClearECXNErrors(int FromIndex, int ToIndex)
{
    // Filed under the next group so that the row's ordinary problems are cleared apart.
    if (auto *family = dynamic_cast<TFamily *>(FOwner))
        family->ClearErrorsIn(GetGroupNo() + 1, GetIdentNo(), FromIndex, ToIndex);
}

Currency TOldFundsItem::GetECXNBaseValue(int I)
{
    if (!IsLand() && GetRateValue(I).IsZero())
        return Currency();
    const Currency residual = RestCostValue(0);
    if (!FOptions.Contains(pioForSale))
        return residual;
    Currency sold;
    for (int k = 1; k <= I; ++k)
        sold += GetCostSaleValue(k);
    if (sold.IsZero())
        return residual;
    const Currency held = GetOrginalCostValue(0);
    if (sold >= held)
        return Currency();
    return MulDiv(residual, (held - sold).ToLongDouble(), held.ToLongDouble());
}

Currency TOldFundsItem::GetECXNRestoreValue(int I)
{
    if (!FOptions.Contains(pioForSale) || GetCostSaleValue(I).IsZero() || I <= 1 || !FECXNFromBegOfVar)
        return Currency();
    const int mpp = MonthsPerPeriod();
    if (mpp == 0)
        return Currency();
    const int n = (LifeForECXN(36) < 181 ? 36 : 120) / mpp;
    Currency written, depreciation;
    for (int k = 1; k < I; ++k) {
        written += GetECXNCostValue(k);
        depreciation += GetDepreciationValue(k);
    }
    if (n < I || written.IsZero())
        return Currency();
    return written - depreciation;
}

void TOldFundsItem::CalcCostsToECXN(int FromIndex, int ToIndex)
{
    TFundsItem::CalcCostsToECXN(FromIndex, ToIndex);
    if (FlagSet(kFundsAutoECXN))
        return;
    const int range = GetRange();
    FromIndex = std::max(FromIndex, 1);
    ClearECXNErrors(FromIndex, range);
    Currency total;
    for (int i = 1; i < FromIndex; ++i)
        total += GetECXNCostValue(i);
    const Currency residual = RestCostValue(0);
    bool checking = true;
    for (int i = FromIndex; i <= range; ++i) {
        const Currency base = GetECXNBaseValue(i);
        if (base.IsZero()) {
            SetECXNRateValue(i, Currency());
            SetECXNCostValue(i, Currency());
        } else if (IsLand()) {
            SetECXNCostValue(i, PartOf(base, GetECXNRateValue(i)));
        } else {
            const Currency written = GetECXNCostValue(i);
            SetECXNRateValue(i, FECXNFromBegOfVar && !written.IsZero() ? Percent(written, base) : Currency());
        }
        const Currency written = GetECXNCostValue(i);
        if (written.IsZero() || !checking)
            continue;
        total += written;
        if (residual < total) {
            AddErrorDescription(11131, i, qint16(GetGroupNo() + 1), GetIdentNo(), {PeriodTitle(i), GetName()});
            checking = false;
        }
    }
}

void TOldFundsItem::AutoCalcCostsToECXN()
{
    const int range = GetRange();
    ClearECXNErrors(1, range);
    if (IsLand())
        return;
    const int life = LifeForECXN(0);
    const int mpp = MonthsPerPeriod();
    const int startMonth = MonthOfDate(GetDate(0));
    if (mpp == 0 || startMonth < 1 || startMonth > 12) {
        for (int i = 1; i <= range; ++i) {
            SetECXNCostValue(i, Currency());
            SetECXNRateValue(i, Currency());
        }
        return;
    }
    // Payments twice a year halve the yearly share.
    const bool byYears = GetTimeType() == ttYEAR;
    const auto share = [&](int Whole) { return Currency::FromInt(Whole) / (byYears ? 1.0 : 2.0); };
    int years = life <= 36 ? 1 : life <= 180 ? 3 : 10;
    const bool threeYears = years == 3;
    Currency part = share(life <= 36 ? 100 : life <= 180 ? 50 : 10);
    for (int i = 1; i <= range; ++i) {
        Currency written, percent;
        const int month = years > 0 ? MonthOfDate(GetDate(i)) : 0;
        if (month == 1 || month == 7) {
            written = PartOf(GetECXNBaseValue(i), part);
            percent = part;
        }
        SetECXNCostValue(i, written);
        SetECXNRateValue(i, percent);
        if (month == 1) {
            --years;
            if (threeYears && years == 2)
                part = share(30);
            else if (threeYears && years == 1)
                part = share(20);
        }
    }
}

Currency TNewFundsItem::GetCostSaleNoVatValue(int I)
{
    const Currency cost = GetCostSaleValue(I);
    auto *invest = dynamic_cast<TNewInvestItem *>(FInvestSt);
    if (cost.IsZero() || !FECXN || !invest)
        return cost;
    return MulDiv(cost, 10000, 10000 + invest->NDSRate().ToLongDouble());
}

Currency TNewFundsItem::GetECXNBaseValue(int I)
{
    if (IsLand()) {
        if (ILandDate == 0 || I < ILandDate)
            return Currency();
    } else {
        bool rated = false;
        for (int k = std::max(I, 1); k <= GetRange() && !rated; ++k)
            rated = !GetRateValue(k).IsZero();
        if (!rated)
            return Currency();
    }
    Currency base = KindOf(FInvestSt, I, 19);
    if (FOptions.Contains(pioForSale)) {
        for (int k = 1; k <= I; ++k)
            base -= GetCostSaleNoVatValue(k);
        base = std::max(base, Currency());
    }
    return base;
}

Currency TNewFundsItem::GetECXNRestoreValue(int I)
{
    if (!FOptions.Contains(pioForSale) || GetCostSaleValue(I).IsZero())
        return Currency();
    const int mpp = MonthsPerPeriod();
    if (mpp == 0)
        return Currency();
    int first = 0;
    if (FlagSet(kFundsFixedAsset)) {
        first = GetInvestIDate();
        if (first == 0 || first >= I)
            return Currency();
    } else {
        for (int k = I; k >= 1 && first == 0; --k)
            if (GetOrginalCostValue(k) > Currency())
                first = k;
        if (first == 0)
            return Currency();
    }
    const Currency cost = GetCostSaleValue(I);
    long double share = cost.ToLongDouble() / (GetOrginalCostValue(I) + cost).ToLongDouble();
    share = std::min<long double>(share, 1);
    int last = first;
    for (int k = first + 1; k <= GetRange(); ++k)
        if (GetECXNCostValue(k) > Currency())
            last = k;
    int life = FPeriodOfUsed;
    if (life <= 0) {
        const Currency rate = GetRateValue(first);
        life = rate > Currency() ? int(static_cast<long double>(mpp) * 100 / rate.ToLongDouble()) : 36;
    }
    const int n = (life < 181 ? 36 : 120) / mpp;
    Currency written, vat, depreciation;
    for (int k = first; k < I; ++k) {
        written += GetECXNCostValue(k);
        vat += MatrixValue(k, 9);
        depreciation += GetDepreciationValue(k);
    }
    if (last + n < I || written.IsZero())
        return Currency();
    return Currency::FromLongDouble((written + vat - depreciation).ToLongDouble() * share);
}

void TNewFundsItem::CheckECXN(int FromIndex)
{
    const int range = GetRange();
    if (FlagSet(kFundsFixedAsset)) {
        const int s = GetInvestIDate();
        const Currency limit = GetECXNBaseValue(s);
        const int first = std::max(FromIndex, s);
        Currency total;
        if (s < first)
            for (int i = 1; i < first; ++i)
                total += GetECXNCostValue(i);
        ClearErrorsWithCode(10901, first, range);
        for (int i = first; i <= range; ++i) {
            const Currency written = GetECXNCostValue(i);
            if (written <= Currency())
                continue;
            total += written;
            if (limit < total) {
                AddError(10901, i, {PeriodTitle(i), GetName()});
                return;
            }
        }
        return;
    }
    ClearErrorsWithCode(10911, 1, range);
    Currency largest, total;
    for (int i = 1; i <= range; ++i) {
        largest = std::max(largest, GetECXNBaseValue(i));
        if (i >= FromIndex && GetECXNCostValue(i) > Currency())
            total += GetECXNCostValue(i);
        if (largest < total) {
            AddError(10911, i, {PeriodTitle(i), GetName()});
            return;
        }
    }
}

void TNewFundsItem::CalcECXNVat(int ToIndex)
{
    Currency vat;
    for (int i = 1; i <= ToIndex; ++i) {
        Currency part;
        const Currency base = GetECXNBaseValue(i);
        if (base > Currency()) {
            vat += KindOf(FInvestSt, i, 71);
            const Currency written = GetECXNCostValue(i);
            if (!vat.IsZero() && !written.IsZero())
                part = MulDiv(vat, written.ToLongDouble(), base.ToLongDouble());
        }
        StoreMatrixValue(i, 9, part);
    }
}

void TNewFundsItem::CalcCostsToECXN(int FromIndex, int ToIndex)
{
    TFundsItem::CalcCostsToECXN(FromIndex, ToIndex);
    if (IsLand())
        return;
    if (FlagSet(kFundsFixedAsset) && GetInvestIDate() == 0)
        return;
    if (!FlagSet(kFundsAutoECXN))
        CheckECXN(FromIndex);
    if (GetGroupNo() != 0)
        CalcECXNVat(std::min(ToIndex, GetRange()));
}

void TNewFundsItem::AutoCalcCostsToECXN()
{
    const int range = GetRange();
    if (IsLand()) {
        if (ILandDate == 0)
            return;
        int left = GetTimeType() == ttYEAR ? 7 : 14;
        const Currency share = Currency::FromLongDouble(100.0L / left);
        for (int i = 1; i <= range; ++i) {
            Currency written, percent;
            const int month = MonthOfDate(GetDate(i));
            if (i >= ILandDate && left > 0 && (month == 1 || month == 7)) {
                // A first point in January takes two half-year shares at once:
                // it counts as both, so the plot is written off exactly once.
                const int points = month == 1 && left == 14 ? 2 : 1;
                percent = share * double(points);
                written = PartOf(GetECXNBaseValue(i), percent);
                left -= points;
            }
            SetECXNCostValue(i, written);
            SetECXNRateValue(i, percent);
        }
        return;
    }
    if (!FlagSet(kFundsFixedAsset)) {
        Currency done;
        for (int i = 1; i <= range; ++i) {
            Currency written;
            const int month = MonthOfDate(GetDate(i));
            const Currency base = GetECXNBaseValue(i);
            if ((month == 1 || month == 7) && base > Currency()) {
                written = base - done;
                done = base;
            }
            SetECXNCostValue(i, written);
        }
        return;
    }
    const int s = GetInvestIDate();
    if (s == 0)
        return;
    Currency due = GetECXNBaseValue(s);
    int year = 0, month = 0, day = 0;
    DecodeDate(GetDate(s), year, month, day);
    int first = s, second = s;
    if (month != 1) {
        second = IndexOfDate(EncodeDate(year + 1, 1, 1));
        first = month <= 7 ? IndexOfDate(EncodeDate(year, 7, 1)) : second;
    }
    for (int i = 1; i <= range; ++i) {
        const Currency sold = GetCostSaleNoVatValue(i);
        if (sold > Currency())
            due -= sold;
        Currency now = due;
        if (!now.IsZero() && first != second)
            now = Currency::FromLongDouble(now.ToLongDouble() / 2);
        SetECXNCostValue(i, (i == first || i == second) && i > 0 ? now : Currency());
    }
}

// ---- TSubTotalFundsItem ---------------------------------------------------------------------------

TCustomFundsItem *TSubTotalFundsItem::Child(int K)
{
    auto *child = dynamic_cast<TCustomFundsItem *>(GetItems(K));
    KVOR_ASSERT(child != nullptr, "TSubTotalFundsItem.Evaluate");
    return child;
}

void TSubTotalFundsItem::Evaluate(int FromIndex, int ToIndex)
{
    ToIndex = std::min(ToIndex, MatrixColumns() - 1);
    RunInUpdate([&] {
        for (int k = 0; k < GetCount(); ++k)
            Child(k)->Evaluate(FromIndex, ToIndex);
        for (int i = std::max(FromIndex, 0); i <= ToIndex; ++i) {
            CalcOrginalCostValue(i);
            CalcWValue(i);
        }
        CalcCostsToECXN(FromIndex, ToIndex);
    });
    SetModified(false);
}

void TSubTotalFundsItem::CalcOrginalCostValue(int I)
{
    if (I == 0) {
        Currency sum;
        for (int k = 0; k < GetCount(); ++k)
            sum += Child(k)->GetOrginalCostValue(0);
        SetOrginalCostValue(0, sum);
        return;
    }
    Currency cost, depreciation, sale, costSale, worn;
    for (int k = 0; k < GetCount(); ++k) {
        TCustomFundsItem *child = Child(k);
        cost += child->GetOrginalCostValue(I);
        depreciation += child->GetDepreciationValue(I);
        sale += child->GetSaleValue(I);
        costSale += child->GetCostSaleValue(I);
        worn += child->GetRWValue(I);
    }
    SetOrginalCostValue(I, cost);
    SetDepreciationValue(I, depreciation);
    SetSaleValue(I, sale);
    SetCostSaleValue(I, costSale);
    SetRWValue(I, worn);
    SetIValue(I, sale - (costSale - worn));
    PutCell(I, 3, 1, Percent(depreciation, cost), "TSubTotalFundsItem.CalcOrginalCostValue");
}

void TSubTotalFundsItem::CalcWValue(int I)
{
    Currency sum;
    for (int k = 0; k < GetCount(); ++k) {
        TCustomFundsItem *child = Child(k);
        if (child->GetCount() > 0)
            child->CalcWValue(I);
        sum += child->GetWValue(I);
    }
    SetWValue(I, sum);
}

void TSubTotalFundsItem::CalcCostsToECXN(int FromIndex, int ToIndex)
{
    // Unlike the rows, a group's automatic write-off is its children's sum:
    // the automatic step must not come back here.
    if (!GetAgroWithECXN())
        return;
    ToIndex = std::min(ToIndex, MatrixColumns() - 1);
    for (int i = std::max(FromIndex, 1); i <= ToIndex; ++i) {
        Currency sum;
        for (int k = 0; k < GetCount(); ++k)
            sum += KindOf(Child(k), i, 23);
        SetECXNCostValue(i, sum);
    }
}

void TSubTotalFundsItem::AutoCalcCostsToECXN()
{
    CalcCostsToECXN(1, GetRange());
}

void TSubTotalFundsItem::GetData(Currency &AData, int I, int J)
{
    const auto sum = [&](auto Take) {
        Currency total;
        for (int k = 0; k < GetCount(); ++k)
            if (auto *child = dynamic_cast<TKvorItem *>(GetItems(k)); child && Take(child))
                total += KindOf(child, I, J);
        return total;
    };
    switch (J) {
    case 10:
    case 11:
    case 50:
    case 51:
    case 12:
    case 13:
    case 14:
        AData = sum([&](TKvorItem *c) {
            if (c->GetGroupNo() == kFundsGroup && !c->FlagSet(kFundsGroupRow))
                return false;
            return !((J == 10 || J == 11 || J == 50 || J == 51) && c->GetGroupNo() == 0);
        });
        return;
    case 25:
        AData = sum([](TKvorItem *c) {
            return !c->FlagSet(kFundsLand) && (c->FlagSet(kFundsGroupRow) || c->GetGroupNo() == kInvestGroup);
        });
        return;
    default: TCustomFundsItem::GetData(AData, I, J);
    }
}

bool TSubTotalFundsItem::GetCanBeDeleted()
{
    if (GetCount() > 0 || FlagSet(0x40) || FlagSet(kFundsSystem))
        return false;
    if (!FlagSet(kFundsFixedAsset))
        return true;
    int assets = 0;
    if (FParent)
        for (int k = 0; k < FParent->GetCount(); ++k)
            if (auto *c = dynamic_cast<TKvorItem *>(FParent->GetItems(k)); c && c->FlagSet(kFundsFixedAsset))
                ++assets;
    return assets >= 2;
}

quint16 TSubTotalFundsItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    if (Code >= 310 && Code <= 313) {
        bool found = false;
        for (int k = 0; k < GetCount() && !found; ++k) {
            auto *c = dynamic_cast<TCustomFundsItem *>(GetItems(k));
            if (!c)
                continue;
            found = Code == 310   ? c->GetGroupNo() == kFundsGroup
                    : Code == 311 ? c->GetGroupNo() == 0
                    : Code == 312 ? c->GetGroupNo() == kInvestGroup
                                  : c->Options().Contains(pioForSale);
        }
        Dst.Ref<bool>("TSubTotalFundsItem.GetInfo") = found;
        return Code;
    }
    return TCustomFundsItem::GetInfo(Dst, Code, I, J);
}

void TSubTotalFundsItem::SetFlags(quint32 Value, bool Enable)
{
    if ((Value & kFundsAutoECXN) && !GetInUse()) {
        const bool turnsOn = Enable && !FlagSet(kFundsAutoECXN);
        for (int k = 0; k < GetCount(); ++k)
            if (auto *c = dynamic_cast<TKvorItem *>(GetItems(k));
                c && c->GetGroupNo() == kFundsGroup && !c->FlagSet(kFundsLand))
                c->SetFlags(kFundsAutoECXN, Enable);
        if (turnsOn)
            CalcCostsToECXN(1, GetRange());
    }
    TCustomFundsItem::SetFlags(Value, Enable);
}

void TSubTotalFundsItem::Init(void *)
{
    if (!GetProject() || !GetProject()->GetAgroWithECXN())
        return;
    bool automatic = false;
    if (!GetInUse())
        automatic = FParent && FParent->FlagSet(kFundsAutoECXN);
    else if (GetIsNewProject())
        automatic = GetProject()->GetAddOptions().Contains(quint8('e'));
    if (automatic)
        FFlags |= kFundsAutoECXN;
}

// ---- TTotalFundsItem ------------------------------------------------------------------------------

TTotalFundsItem::TTotalFundsItem(TKvorHostObject *AOwner) : TCustomFundsItem(AOwner, 0)
{
    FGroupNo = kFundsGroup;
    FIdentNo = 12;
    FFlags = kFundsSystem;
}

void TTotalFundsItem::Init(void *)
{
    TKvorObject *project = GetProject();
    const qint16 family = project && project->GetEntType() == etTRADE ? 36 : 21;
    FMaster = dynamic_cast<TKvorItem *>(SearchObject(family, 4, 12));
    KVOR_ASSERT(FMaster != nullptr, "TTotalFundsItem.Init");
}

Currency TTotalFundsItem::MasterKind(int I, int J)
{
    return FMaster ? KindOf(FMaster, I, J) : Currency();
}

Currency TTotalFundsItem::GetDepreciationValue(int I)
{
    return FMaster ? FMaster->GetSValue(I) : Currency();
}

void TTotalFundsItem::SetDepreciationValue(int I, Currency Value)
{
    if (FMaster)
        FMaster->SetSValue(I, Value);
}

Currency TTotalFundsItem::GetOrginalCostValue(int I)
{
    return MasterKind(I, 1);
}

Currency TTotalFundsItem::GetRateValue(int I)
{
    return MasterKind(I, 2);
}

void TTotalFundsItem::GetData(Currency &AData, int I, int J)
{
    switch (J) {
    case 0:
    case 21: AData = GetDepreciationValue(I); return;
    case 1: AData = GetOrginalCostValue(I); return;
    case 2: AData = GetRateValue(I); return;
    default: AData = Currency();
    }
}

void TTotalFundsItem::SetName(const QString &Value)
{
    if (FMaster)
        FMaster->SetName(Value);
}

void TTotalFundsItem::CalcOrginalCostValue(int I)
{
    if (I < 1 || !FMaster || !FMain)
        return;
    Currency sum;
    for (int k = 0; k < FMain->GetCount(); ++k)
        if (auto *c = dynamic_cast<TCustomFundsItem *>(FMain->GetItems(k)); c && !c->IsLand())
            sum += c->GetDepreciationValue(I);
    FMaster->RunInUpdate([&] { FMaster->SetSValue(I, sum); });
}

void TTotalFundsItem::Evaluate(int FromIndex, int ToIndex)
{
    for (int i = std::max(FromIndex, 1); i <= ToIndex; ++i)
        CalcOrginalCostValue(i);
    SetModified(false);
}

Currency TTotalFundsItem::CalcIndirectCostForProduct(int I, TKvorItem *Product)
{
    TCustomFundsItem *main = MainRow();
    return main ? main->CalcIndirectCostForProduct(I, Product) : Currency();
}

void TTotalFundsItem::SetIndirectCostByProduct(TIndirectCostsByProduct Value)
{
    if (TCustomFundsItem *main = MainRow())
        main->SetIndirectCostByProduct(Value);
}

bool TTotalFundsItem::HandleMessage(TMessage &M)
{
    if (M.Msg != VmCalcIndirectRate)
        return TCustomFundsItem::HandleMessage(M);
    TCmdTarget::Perform(MainRow(), VmCalcIndirectRate, quint16(M.WParam), M.LParam);
    return true;
}

// ---- registration -------------------------------------------------------------------------------

KVOR_DEFINE_OBJECT_CLASS(TCustomFundsItem, TDescItem)
KVOR_DEFINE_OBJECT_CLASS(TFundsItem, TCustomFundsItem)
KVOR_DEFINE_OBJECT_CLASS(TOldFundsItem, TFundsItem)
KVOR_DEFINE_OBJECT_CLASS(TNewFundsItem, TFundsItem)
KVOR_DEFINE_OBJECT_CLASS(TSubTotalFundsItem, TCustomFundsItem)
KVOR_DEFINE_OBJECT_CLASS(TTotalFundsItem, TCustomFundsItem)

void RegisterFundsItemClasses()
{
    RegisterDescItemClasses();
    for (TKvorObjectClass c : {&TCustomFundsItem::ClassInfo, &TOldFundsItem::ClassInfo, &TNewFundsItem::ClassInfo,
                               &TSubTotalFundsItem::ClassInfo})
        RegisterKvorClass(c);
}
