/*
 * Keeps the figures of product rows by period: production, sales, prices, stocks and costs, held
 * by the leaves and summed in groups. A change of production or sales on a leaf rolls its stock
 * forward or, where stocks are entered by hand, checks them against the movement. Costing a period
 * goes through the tree in a fixed order: CalcDirectCostProduct clears the period and gathers
 * direct costs, CalcIndirectRate finds the product's share, and CalcCostProduct applies the share
 * and stores the full cost. The results stay in a cost table, from which GetData, GetValue and
 * GetInfo answer.
 */
#include "economics/ProductItems.h"

#include "core/CurrencyGuides.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorTypes.h"
#include "core/RowValues.h"
#include "core/StringResources.h"
#include "economics/EcoConsts.h"
#include "economics/NormLinkIndexes.h"
#include "shell/ProjectOptions.h"
#include "statements/PeriodLists.h"

#include <algorithm>
#include <cmath>

using namespace eco;
using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TCustomProductItem, TNewGainItem)
KVOR_DEFINE_OBJECT_CLASS(TProductItem, TCustomProductItem)

namespace {

Currency FiniteCurrency(double Value)
{
    // An infinite or undefined ratio becomes zero here instead of reaching the currency
    // conversion.
    return std::isfinite(Value) ? Currency::FromDouble(Value) : Currency();
}

// Captions of the analysis tables a product row names itself in.
QString AnalysisCaption(int Table, int Kind)
{
    // A pair that is not listed gives an empty string, and GetInfo then shows the name without
    // brackets.
    switch (Table) {
    case 103:
        switch (Kind) {
        case 7: case 287: return u"Остаток на конец периода"_s;
        case 201: return u"Реализовано"_s;
        case 203: return u"Произведено"_s;
        case 224: return u"Использовано"_s;
        case 267: return u"Остаток на начало периода"_s;
        }
        break;
    case 215:
        switch (Kind) {
        case 54: return u"Прибыль (убыток)"_s;
        case 55: return u"Рентабельность"_s;
        case 56: return u"Коммерческая маржа"_s;
        case 57: return u"Уровень коммерческой маржи"_s;
        case 153: return u"Себестоимость"_s;
        case 202: return u"Цена"_s;
        }
        break;
    case 209:
        switch (Kind) {
        case 80: return u"Запас продукции к производству"_s;
        case 81: return u"Запас продукции к реализации"_s;
        case 82: return u"Коэффициент реализации"_s;
        case 83: return u"Коэффициент реализации произведенной продукции"_s;
        }
        break;
    }
    return QString();
}

bool IndexSkipped(TKvorItem *Item)
{
    return Item->EcoFlagSet(efNOIDX) || Item->EcoFlagSet(efONLYCOST);
}

// The look-up-step price of a row in period T: revenue over quantity, 0 without quantity.
long double StepPrice(TCustomProductItem *Row, int T)
{
    const long double n = Row->GetUValue(kKindN, T).ToLongDouble();
    return n == 0 ? 0 : Row->GetUValue(kKindS, T).ToLongDouble() / n;
}

// Sums F over the leaves with natural data below (or at) Row, skipping
// rows kept out of indices.
template <class F>
long double OverNatLeaves(TCustomProductItem *Row, F &&Value)
{
    // A skipped row takes everything below it out of the sum as well.
    if (IndexSkipped(Row))
        return 0;
    // A row with natural data is valued as a whole even when it has children, and they are not
    // visited, so nothing is counted twice. A leaf without natural data adds zero.
    if (Row->GetCount() == 0 || Row->EcoFlagSet(efHASNATDATA))
        return Row->EcoFlagSet(efHASNATDATA) ? Value(Row) : 0;
    long double sum = 0;
    for (int i = 0; i < Row->GetCount(); ++i)
        if (auto *child = dynamic_cast<TCustomProductItem *>(Row->GetItems(i)))
            sum += OverNatLeaves(child, Value);
    return sum;
}

// Long messages are cut into pieces under neighbouring numbers, and the placeholders run on from
// one piece to the next. For 11081 and 11082 they are the product, the period, the computed stock
// and the entered stock, in the order CheckProductRest passes them.
const bool kProductItemsTexts = RegisterStringResources({
    {11071, u"В %s объем реализованной продукции %s превысит суммарную величину "_s},
    {11072, u"произведенной в этом периоде продукции и имеющихся на начало периода запасов на складе. "_s},
    {11073, u"Необходимо снизить реализацию продукции либо увеличить ее производство "_s},
    {11074, u"(см. \"Выпуск и реализация продукции\")."_s},
    {11077, u"В %s объем реализованной продукции %s превышает суммарную величину "_s},
    {11078, u"произведенной в этом периоде продукции и имеющихся на начало периода запасов на складе."_s},
    {11081, u"Рассчитанный остаток по продукции \"%s\" на конец %s (%.2n) "_s},
    {11082, u"отличается от внесенных данных по остатку этой продукции на начало следующего периода (%.2n)."_s},
});

} // namespace

// ---- TCustomProductItem: values ------------------------------------------------------------------

Currency TCustomProductItem::GetPNValue(int P)
{
    // Production has no base period value. Periods outside the range read as zero instead of
    // failing, which lets sums run past the edges.
    return P >= 1 && P <= PassRange() ? MatrixValue(P, GetPNDataIndex()) : Currency();
}

Currency TCustomProductItem::GetPSValue(int P)
{
    return P >= 1 && P <= PassRange() ? MatrixValue(P, GetPSDataIndex()) : Currency();
}

void TCustomProductItem::SetPSValue(int P, Currency Value)
{
    if (P >= 1 && P <= GetRange())
        StoreMatrixValue(P, GetPSDataIndex(), Value);
}

Currency TCustomProductItem::GetQValue(int P)
{
    // Period 0 is valid here, unlike for production: it holds the opening stock from which the
    // later stocks are built.
    return P >= 0 && P <= GetRange() ? MatrixValue(P, kQField) : Currency();
}

Currency TCustomProductItem::GetQSValue(int P)
{
    // This getter asserts where GetQValue returns zero, so callers such as GetData test the period
    // first.
    KVOR_ASSERT(P >= 0 && P <= GetRange(), "TCustomProductItem.GetQSValue");
    return MatrixValue(P, kQSField);
}

void TCustomProductItem::SetQSValue(int P, Currency Value)
{
    KVOR_ASSERT(P >= 0 && P <= GetRange(), "TCustomProductItem.SetQSValue");
    StoreMatrixValue(P, kQSField, Value);
}

Currency TCustomProductItem::GetPCValue(int P)
{
    // A group adds the values of its products, because its own price is an average over sales and
    // not over production. Products of 10 pieces at 5 and 20 pieces at 2 give 90.
    if (!IsLeaf()) {
        Currency sum;
        ForEachProduct([&](TCustomProductItem *child) { sum += child->GetPCValue(P); });
        return sum;
    }
    const Currency pn = GetPNValue(P);
    return pn.IsZero() ? Currency() : pn * GetCValue(P);
}

Currency TCustomProductItem::GetSemiProductData(int P, int Kind)
{
    Currency sum;
    // A leaf gives zero at this level; only groups collect, and only when the plan has
    // semi-finished products.
    if (GetHasSemiFinishedProduct() && !IsLeaf())
        ForEachProduct([&](TCustomProductItem *child) { sum += child->GetSemiProductData(P, Kind); });
    return sum;
}

Currency TCustomProductItem::GetIntegralPNValue(int T1, int T2)
{
    Currency sum;
    for (int t = std::max(T1, 1); t <= T2; ++t)
        sum += GetPNValue(t);
    return sum;
}

Currency TCustomProductItem::GetStepPNValue(int T)
{
    // With a step of 3, period 5 sums periods 3 to 5. Period 2 would start at 0, and
    // GetIntegralPNValue moves that start to 1.
    return GetIntegralPNValue(T - GetLookUpStep() + 1, T);
}

// ---- costing slots -------------------------------------------------------------------------------

void TCustomProductItem::CalcDirectCostProduct(int I)
{
    // At this level the costing methods only hand the call down; the figures are worked out by the
    // overrides in TProductItem.
    ForEachProduct([&](TCustomProductItem *child) { child->CalcDirectCostProduct(I); });
}

void TCustomProductItem::CalcCostProduct(int I)
{
    ForEachProduct([&](TCustomProductItem *child) { child->CalcCostProduct(I); });
}

void TCustomProductItem::CalcCostOneRealize(int I, double Rate)
{
    ForEachProduct([&](TCustomProductItem *child) { child->CalcCostOneRealize(I, Rate); });
}

void TCustomProductItem::CalcDirectCostRealize(int FromIndex, int ToIndex)
{
    // Each period is completed for all the products before the next one begins.
    for (int t = FromIndex; t <= ToIndex; ++t)
        ForEachProduct([&](TCustomProductItem *child) { child->CalcOneDirectCost(t); });
}

void TCustomProductItem::CalcRealizeCost(TKvorItem *AItem, int T, Currency &AData)
{
    AData = Currency();
    ForEachProduct([&](TCustomProductItem *child) {
        // Each child gets a variable of its own, because the call overwrites its result argument
        // instead of adding to it.
        Currency part;
        child->CalcRealizeCost(AItem, T, part);
        AData += part;
    });
}

// ---- stocks ---------------------------------------------------------------------------------------

bool TCustomProductItem::NeedRestAutoCalc()
{
    // A plan computes its stocks in every case. Otherwise the family's option decides, and a row
    // without a family counts as having stocks entered by hand.
    if (GetIsPlan())
        return true;
    TFamily *family = OwnerFamily();
    return family && family->GetAddOptions().Contains(ProjectOptions::ProductStocksComputed);
}

void TCustomProductItem::RecalcProductRest(int FromIndex, int ToIndex)
{
    // Period 0 is given and not computed, and period 1 already needs it as its predecessor.
    KVOR_ASSERT(FromIndex >= 1, "TCustomProductItem.RecalcProductRest");
    ToIndex = std::min(ToIndex, GetRange());
    // The order must be ascending, as each stock rests on the one before. An opening stock of 10
    // with 5 made and 8 sold leaves 7; then 4 made and 6 sold leaves 5. SetQValue starts a new
    // recalculation only for period 0, so this loop does not call itself again.
    for (int t = FromIndex; t <= ToIndex; ++t)
        SetQValue(t, GetQValue(t - 1) + GetPNValue(t) - GetNValue(t));
}

Currency TCustomProductItem::StepEndRest(int P)
{
    if (NeedRestAutoCalc())
        return GetQValue(P);
    // Stocks entered by hand: the stock held at the start of the step moved by
    // the step's production and sales, also when nothing moved (then the
    // stock held is still there).
    const int b = std::max(P - GetLookUpStep(), 0);
    // With a step of 3 and P = 6, b is 3: the stock at the end of period 3, plus production of
    // periods 4 to 6, less the sales of the same periods. For P = 2 the start is the opening
    // stock.
    return GetQValue(b) + GetSumValue(kKindQuantity, b + 1, P) - GetSumValue(kKindN, b + 1, P);
}

QString TCustomProductItem::PeriodTitle(int P, qint16 ACase)
{
    QString title;
    // A period is titled from the date one index before it, so period 1 takes the base date.
    GetPeriodTitle(GetTimeType(), true, ACase, title, GetDate(P - 1));
    return title;
}

// ---- production index ----------------------------------------------------------------------------

Currency TCustomProductItem::GetProductionIndex(int I, int J)
{
    const auto asIndex = [](long double Ratio) {
        return std::isfinite(Ratio) ? Currency::FromLongDouble(Ratio) : Currency();
    };
    // The plain ratio of the two periods is the fallback. It stays when a step sum below is zero,
    // and it is zero when period J had no production.
    Currency result = GetPNValue(J);
    if (!result.IsZero())
        result = asIndex(GetPNValue(I).ToLongDouble() / GetPNValue(J).ToLongDouble());
    if (EcoFlagSet(efHASNATDATA)) {
        // A row with natural data has one unit throughout, so the quantities of the two steps can
        // be divided directly without prices.
        const long double a = GetStepPNValue(I).ToLongDouble(), b = GetStepPNValue(J).ToLongDouble();
        if (a != 0 && b != 0)
            result = I == J ? Currency::FromInt(1) : asIndex(a / b);
        return result;
    }
    if (GetCount() == 1) {
        auto *child = dynamic_cast<TCustomProductItem *>(GetItems(0));
        return child ? child->GetProductionIndex(I, J) : result;
    }
    // Several children: production of the two periods valued at one price;
    // a missing price is taken from the other period through the price index X.
    long double revenue = 0, atBasePrice = 0;
    ForEachProduct([&](TCustomProductItem *child) {
        // Only products sold in both periods enter the price index, since a price change cannot be
        // seen for the others.
        if (IndexSkipped(child) || child->GetUValue(kKindS, J).IsZero() || child->GetUValue(kKindS, I).IsZero())
            return;
        revenue += child->GetUValue(kKindS, I).ToLongDouble();
        atBasePrice += OverNatLeaves(child, [&](TCustomProductItem *leaf) {
            return leaf->GetUValue(kKindN, I).ToLongDouble() * StepPrice(leaf, J);
        });
    });
    long double x = atBasePrice != 0 ? revenue / atBasePrice : 1.0L;
    // The value is used as a divisor below, so zero is replaced by 1, which means no price change.
    if (x == 0)
        x = 1.0L;
    // Gives the production of the step ending at B, priced at the earlier of the two periods.
    const auto valued = [&](int A, int B) {
        long double sum = 0;
        ForEachProduct([&](TCustomProductItem *child) {
            sum += OverNatLeaves(child, [&](TCustomProductItem *leaf) {
                long double price = leaf->GetCValue(A < B ? A : B).ToLongDouble();
                if (price == 0)
                    price = A < B ? leaf->GetCValue(B).ToLongDouble() / x : x * leaf->GetCValue(A).ToLongDouble();
                return leaf->GetStepPNValue(B).ToLongDouble() * price;
            });
        });
        return sum;
    };
    const long double base = valued(I, J);
    return base != 0 ? asIndex(valued(J, I) / base) : Currency();
}

// ---- data kinds ------------------------------------------------------------------------------------

void TCustomProductItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    switch (J) {
    case kKindQuantity: AData = GetPNValue(I); return;
    case kKindQ: case kKindQL: AData = GetQValue(I); return;
    case kKindKind8: AData = GetKind8Value(I); return;
    case kKindKind13: AData = GetKind13Value(I); return;
    case kKindSAlias14: AData = GetPSValue(I); return;
    case kKindQS:
        if (I >= 0 && I <= GetRange())
            AData = GetQSValue(I);
        return;
    case kKindExcise: AData = GetExciseValue(I); return;
    case kKindQPThousands: AData = GetQPValue(I) / 1000.0; return;
    case kKindQP: AData = GetQPValue(I); return;
    case kKindPC: AData = GetPCValue(I); return;
    case kKindUnitCost: AData = FiniteCurrency(GetRSValue(I)); return;
    case kKindStepPN: AData = GetStepPNValue(I); return;
    case kKindStepEndRest: AData = StepEndRest(I); return;
    case kKindStockChange: AData = StockChange(I); return;
    default: TNewGainItem::GetData(AData, I, J); return;
    }
}

Currency TCustomProductItem::StockChange(int I)
{
    // The change is zero for the base period and outside the range. A group adds up its products
    // and does not use its own stock value.
    Currency change;
    if (I < 1 || I > GetRange())
        return change;
    if (!IsLeaf()) {
        ForEachProduct([&](TCustomProductItem *child) { change += KindOf(child, I, kKindStockChange); });
        return change;
    }
    // A semi-finished product keeps the value of its opening stock apart.
    const Currency opening = GetIsSemiFinishedProduct() ? KindOf(this, 0, 43) : GetQSValue(0);
    // Closing stock and work in progress, less both opening values: 120 + 30 - 100 - 20 = 30.
    return GetQSValue(I) + GetNZPValue(I) - opening - GetNZPValue(0);
}

void TCustomProductItem::SetData(Currency AData, int I, int J)
{
    switch (J) {
    case kKindS: case kKindN: case kKindC: TNewGainItem::SetData(AData, I, J); return;
    case kKindQuantity: SetPNValue(I, AData); return;
    case kKindQ: SetQValue(I, AData); return;
    case kKindKind8: SetKind8Value(I, AData); return;
    case kKindVAT: SetNDSValue(I, AData); return;
    case kKindKind13: SetKind13Value(I, AData); return;
    case kKindQS:
        if (I >= 0 && I <= GetRange())
            SetQSValue(I, AData);
        return;
    case kKindExcise: SetExciseValue(I, AData); return;
    case kKindQPThousands: SetQPValue(I, AData * 1000.0); return;
    case kKindQP: SetQPValue(I, AData); return;
    // Kinds that are only computed, such as the step sums, the production value and the stock
    // change, can be read through GetData, but writing them is ignored without a message.
    default: return;
    }
}

quint16 TCustomProductItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    switch (Code) {
    case kInfoRowTitle: {
        const QString caption = AnalysisCaption(I, J);
        // The caption is added in lower case after the name.
        Dst.Ref<QString>("TCustomProductItem.GetInfo") =
            caption.isEmpty() ? GetName() : GetName() + u" ("_s + caption.toLower() + u')';
        return Code;
    }
    case kInfoName:
        Dst.Ref<QString>("TCustomProductItem.GetInfo") = I == 217 ? GetName() : QString();
        return Code;
    case kInfoProductionIndex: {
        const Currency index = GetProductionIndex(I, J);
        // The caller may pass either a Currency or a 64-bit integer. The integer receives the raw
        // value and must be turned back with Currency::FromRaw.
        if (auto *c = Dst.As<Currency>())
            *c = index;
        else
            Dst.Ref<qint64>("TCustomProductItem.GetInfo") = index.Raw();
        return Code;
    }
    default:
        return TNewGainItem::GetInfo(Dst, Code, I, J);
    }
}

bool TCustomProductItem::GetCanEdit(int, int J)
{
    // Groups cannot be edited, as their figures come from their children.
    return IsLeaf() && J >= 0 && J <= 3;
}

TTypeEcoData TCustomProductItem::GetDataType(int J, int)
{
    // Only the last two digits decide, so column 203 is treated like 3 as a natural quantity and
    // 202 like 2 as a price.
    switch (J % 100) {
    case 1: case 3: case 8: return dtNat;
    case 2: return dtPrice;
    default: return dtCost;
    }
}

// ---- groups --------------------------------------------------------------------------------------

void TCustomProductItem::Init(void *)
{
    // A leaf holds its own data and needs no evaluator. A group gets one, chosen by whether its
    // products can be added up in natural units.
    if (IsLeaf()) {
        SetOnEvaluate(nullptr);
        return;
    }
    SetSumEvaluator(EcoFlagSet(efHASNATDATA));
    ClearErrorsIn(1, GetRange());
}

void TCustomProductItem::SetSumEvaluator(bool Enable)
{
    if (Enable) {
        SetOnEvaluate(ProductEvaluate);
        return;
    }
    // A group without natural data is summed by TotalEvaluate. What it stored before is cleared,
    // so old quantities do not remain in it, except while the row is in use.
    if (!GetInUse())
        ClearAllData(0, GetRange());
    SetOnEvaluate(TotalEvaluate);
}

void ProductEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    auto *row = dynamic_cast<TCustomProductItem *>(Item);
    KVOR_ASSERT(row != nullptr, "ProductEvaluate");
    std::vector<TCustomProductItem *> children;
    for (int i = 0; i < row->GetCount(); ++i)
        if (auto *child = dynamic_cast<TCustomProductItem *>(row->GetItems(i)))
            children.push_back(child);
    // The children are brought up to date first, since the sums below read their stored values.
    for (TCustomProductItem *child : children)
        child->Evaluate(FromIndex, ToIndex);
    const auto sum = [&](auto &&Value, int T) {
        Currency s;
        for (TCustomProductItem *child : children)
            s += Value(child, T);
        return s;
    };
    const auto q = [](TCustomProductItem *C, int T) { return C->GetQValue(T); };
    row->RunInUpdate([&] {
        // The base period has only a stock to sum; sales, production and price begin at period 1.
        if (FromIndex == 0) {
            row->StoreQ(0, sum(q, 0));
            FromIndex = 1;
        }
        for (int t = FromIndex; t <= ToIndex; ++t) {
            const Currency s = sum([](TCustomProductItem *C, int T) { return C->GetSValue(T); }, t);
            const Currency n = sum([](TCustomProductItem *C, int T) { return C->GetNValue(T); }, t);
            const Currency pn = sum([](TCustomProductItem *C, int T) { return C->GetPNValue(T); }, t);
            row->SetSValue(t, s);
            row->SetNValue(t, n);
            row->SetPNValue(t, pn);
            // The group's price is the average over sales. 10 pieces at 5 and 30 pieces at 3 give
            // 140 / 40 = 3.5.
            row->SetCValue(t, EcoDivide(s, n));
        }
        // The stock is summed to the end of the range: an earlier period's
        // change moves every later stock of the children.
        for (int t = FromIndex; t <= row->GetRange(); ++t)
            row->StoreQ(t, sum(q, t));
    });
}

// ---- records ---------------------------------------------------------------------------------------

void TCustomProductItem::AssignData(void *P)
{
    KVOR_ASSERT(P != nullptr, "TCustomProductItem.AssignData");
    // A record of another type is left to the inherited method.
    auto *r = CreateStructAs<TProductDataStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r) {
        TNewGainItem::AssignData(P);
        return;
    }
    // The record's date is turned into a period; a date outside the range or before the row's
    // first data period is ignored without an error.
    const int period = IndexOfDate(r->Date);
    if (period < 0 || period > GetRange() || period < GetBegEcoDateIndex())
        return;
    // The stock is written first. Where stocks are computed, a change of production or sales
    // written after it rolls the stock anew and replaces this figure.
    SetQValue(period, r->Q);
    SetQSValue(period, r->QS);
    if (period < 1)
        return;
    SetPNValue(period, r->PN);
    SetSValue(period, r->S);
    SetNValue(period, r->N);
    SetCValue(period, r->C);
}

void TCustomProductItem::AskData(void *P)
{
    KVOR_ASSERT(P != nullptr, "TCustomProductItem.AskData");
    auto *record = static_cast<TKvorCreateStruct *>(P);
    if (auto *r = CreateStructAs<TProductDataStruct>(record)) {
        const int period = IndexOfDate(r->Date);
        // A date after the range is a caller's error, while one before the base period leaves the
        // record untouched.
        KVOR_ASSERT(period <= GetRange(), "TCustomProductItem.AskData");
        if (period < 0)
            return;
        if (period >= 1) {
            r->S = GetSValue(period);
            r->N = GetNValue(period);
            r->C = GetCValue(period);
            r->PN = GetPNValue(period);
        } else {
            // The base period has no flows, so these fields are set to zero and do not keep what
            // the caller had in them.
            r->S = r->N = r->C = r->PN = Currency();
        }
        r->Q = GetQValue(period);
        r->QS = GetQSValue(period);
        return;
    }
    if (auto *r = CreateStructAs<TItemDataStruct>(record)) {
        const int period = IndexOfDate(r->Date);
        if (period >= 1 && period <= GetRange())
            r->Value = GetSRValue(period);
        return;
    }
    TNewGainItem::AskData(P);
}

void TCustomProductItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    KVOR_ASSERT(Dest != nullptr, "TCustomProductItem.ImproveData");
    TProductDataStruct record;
    KvorInitProductDataStruct(&record);
    record.Date = ADate;
    AskData(static_cast<TKvorCreateStruct *>(&record));
    if (Dest->GetScaleID() != GetScaleID()) {
        const double rate = GetCurrencyScaleRate(GetGuideID(), GetScaleID(), Dest->GetScaleID(), ADate);
        // Revenue and price are money and follow the currency scale; the quantities N and PN keep
        // their figures.
        record.S = record.S * rate;
        record.C = record.C * rate;
        if (EcoFlagSet(efTOTAL)) {
            record.Q = record.Q * rate;
            record.QS = record.QS * rate;
        }
    }
    Dest->AssignData(static_cast<TKvorCreateStruct *>(&record));
}

void TCustomProductItem::CloneItemTo(TKvorItem *Dest)
{
    TNewGainItem::CloneItemTo(Dest);
    // The opening stock is part of a product's data too.
    const TDateTime opening = Dest->GetDate(0);
    // Copied only when both rows have the same base date. Otherwise the stock of some other period
    // would become the opening stock of the copy.
    if (IndexOfDate(opening) == 0)
        ImproveData(Dest, opening);
}

// ---- TProductCostTable --------------------------------------------------------------------------------

void TProductCostTable::Reset(int Kinds, int Columns)
{
    // Negative sizes count as zero, which leaves an empty table. All the cells start at zero.
    FKinds = std::max(0, Kinds);
    FColumns = std::max(0, Columns);
    FCells.assign(size_t(FKinds) * size_t(FColumns), 0);
}

namespace {
void RequireCell(bool Holds, const char *Place)
{
    // Throws an exception that carries the caller's name, so a wrong kind or period stops the work
    // before a cell outside the table is touched.
    if (!Holds)
        throw EAssertionFailed(QStringLiteral("Assertion failure (%1)").arg(QLatin1StringView(Place)));
}
} // namespace

qint64 &TProductCostTable::Cell(int Kind, int P, const char *Place)
{
    RequireCell(Has(Kind) && P >= 0 && P < FColumns, Place);
    // The cells lie period by period, with all the kinds of a period together. With 10 kinds, the
    // kind at offset 2 in period 2 is cell 22. PeriodCells and SetPeriodCells rely on this layout
    // when they copy a whole period.
    return FCells[size_t(P) * size_t(FKinds) + size_t(Kind - kFirstKind)];
}

const qint64 &TProductCostTable::Cell(int Kind, int P, const char *Place) const
{
    RequireCell(Has(Kind) && P >= 0 && P < FColumns, Place);
    return FCells[size_t(P) * size_t(FKinds) + size_t(Kind - kFirstKind)];
}

void TProductCostTable::SetPeriodCells(int P, const qint64 *Values, const char *Place)
{
    // A table without kinds has nothing to copy, so the period is not checked either.
    if (FKinds == 0)
        return;
    RequireCell(P >= 0 && P < FColumns, Place);
    std::copy_n(Values, FKinds, FCells.data() + size_t(P) * size_t(FKinds));
}

void TProductCostTable::PeriodCells(int P, qint64 *Values, const char *Place) const
{
    if (FKinds == 0)
        return;
    std::copy_n(PeriodAt(P, Place), FKinds, Values);
}

const qint64 *TProductCostTable::PeriodAt(int P, const char *Place) const
{
    RequireCell(P >= 0 && P < FColumns, Place);
    // The pointer covers FKinds cells and must not be kept across a Reset, which may move the
    // storage.
    return FCells.data() + size_t(P) * size_t(FKinds);
}

// ---- TProductItem ------------------------------------------------------------------------------------

TProductItem::TProductItem(TKvorHostObject *AOwner, int AFieldsCount) : TCustomProductItem(AOwner, AFieldsCount)
{
    CreateSlaveList();
}

TProductCostTable &TProductItem::Costs()
{
    // The table gets its size on first use, with one column more than the range because period 0
    // has a column too. Once filled, it is not resized here.
    if (FCosts.IsEmpty())
        FCosts.Reset(GetCostDataCount(), GetRange() + 1);
    return FCosts;
}

Currency TProductItem::GetCostData(int Kind, int P)
{
    return Costs().Cost(Kind, P, "TProductItem.GetCostData");
}

void TProductItem::SetCostData(int Kind, int P, Currency Value)
{
    Costs().SetCost(Kind, P, Value, "TProductItem.SetCostData");
}

double TProductItem::GetRateData(int Kind, int P)
{
    return Costs().Rate(Kind, P, "TProductItem.GetRateData");
}

void TProductItem::SetRateData(int Kind, int P, double Value)
{
    Costs().SetRate(Kind, P, Value, "TProductItem.SetRateData");
}

double TProductItem::GetRSValue(int P)
{
    // Reads outside the range give zero, because the cost table itself would throw.
    return P >= 0 && P <= GetRange() ? GetRateData(kCostUnitRS, P) : 0.0;
}

void TProductItem::SetRSValue(int P, double Value)
{
    KVOR_ASSERT(P >= 0 && P <= GetRange(), "TProductItem.SetRSValue");
    SetRateData(kCostUnitRS, P, Value);
}

// ---- stock -------------------------------------------------------------------------------------------

void TProductItem::SetPNValue(int P, Currency Value)
{
    // An equal value ends the call at once, so nothing is marked as changed and no stock is rolled
    // for it.
    if (P < 1 || P > GetRange() || Value == MatrixValue(P, GetPNDataIndex()))
        return;
    RunInUpdate([&] {
        StoreMatrixValue(P, GetPNDataIndex(), Value);
        // A group only stores its sum, and a row being loaded must not recalculate from figures
        // that are still incomplete.
        if (!IsLeaf() || GetLoading())
            return;
        if (!GetInUse()) {
            // Rows linked to the product and the group above depend on its production, so both are
            // marked for evaluation.
            if (FSlaveList && FSlaveList->GetCount() > 0)
                FSlaveList->SetModified(true);
            if (FParent)
                FParent->SetModified(true);
        }
        // Production moves every later stock, so computed stocks are rolled to the end of the
        // range. Stocks entered by hand are not altered, only checked.
        if (NeedRestAutoCalc())
            RecalcProductRest(P, GetRange());
        else if (P < GetRange())
            CheckProductRest(P);
    });
}

void TProductItem::SetNValue(int I, Currency Value)
{
    if (I < 1 || I > GetRange() || Value == MatrixValue(I, 1))
        return;
    // This has to be asked before RunInUpdate, which opens an update itself. Inside a larger
    // update revenue and price are left alone, so the caller must set them.
    const bool wasUpdating = Updating();
    RunInUpdate([&] {
        StoreMatrixValue(I, 1, Value);
        if (!IsLeaf() || GetLoading())
            return;
        if (!wasUpdating) {
            RecalcByNValue(I, Value);
            // What gets marked depends on who uses the sales. With linked rows the product itself
            // is marked as modified; without them it is the parent if that has natural data, and
            // otherwise the row is only set dirty.
            if (!FSlaveList || FSlaveList->GetCount() == 0) {
                if (FParent && FParent->EcoFlagSet(efHASNATDATA))
                    FParent->SetModified(true);
                else
                    SetDirty(true);
            } else {
                SetModified(true);
            }
        }
        if (NeedRestAutoCalc())
            RecalcProductRest(I, GetRange());
        else if (!GetInUse() && I != GetRange())
            CheckProductRest(I);
    });
}

void TProductItem::RecalcByNValue(int I, Currency N)
{
    // Factor 0 keeps the price and any other factor keeps the revenue. When sales at a price of 5
    // go from 10 to 12, revenue becomes 60 in the first case; in the second it stays 50 and the
    // price falls to about 4.17.
    if (GetCurrentFactor() == 0) {
        SetSValue(I, GetCValue(I) * N);
        return;
    }
    SetCValue(I, EcoDivide(GetSValue(I), N));
}

void TProductItem::SetQValue(int P, Currency Value)
{
    if (P < 0 || P > GetRange() || Value == GetQValue(P))
        return;
    RunInUpdate([&] { StoreQ(P, Value); });
    if (!IsLeaf() || GetInUse())
        return;
    // Where stocks are computed, only the opening stock is an input, so only a change of period 0
    // rolls the later periods. A stock entered by hand affects no other period.
    if (!NeedRestAutoCalc()) {
        SetDirty(true);
    } else if (P == 0) {
        RecalcProductRest(1, GetRange());
        if (FParent)
            FParent->SetModified(true);
    }
}

void TProductItem::CheckProductRest(int P)
{
    if (!IsLeaf() || P < 1 || P > GetRange())
        return;
    // Old messages of this period go first, so a corrected figure loses its message.
    ClearErrorsIn(P, P);
    Currency v = GetQValue(P);
    if (!NeedRestAutoCalc() && P < GetRange()) {
        // Compares the movement with the stock entered by hand. 10 held, 5 made and 8 sold give 7,
        // so an entered 9 is reported with both figures. The last period is not compared, and the
        // shortage test below then uses the stored stock.
        const Currency computed = GetQValue(P - 1) + GetPNValue(P) - GetNValue(P);
        if (computed != v)
            AddErrorDescription(kMsgRestDiffers, P, GetGroupNo(), GetIdentNo(),
                                {GetName(), PeriodTitle(P, 2), computed, v});
        v = computed;
    }
    // A shortage is reported where it begins. 3 held, 2 made and 6 sold give -1 and a message; the
    // next period starts from -1 and gives none, even if it sells again.
    if (v < Currency() && GetNValue(P) > Currency() && GetQValue(P - 1) >= Currency())
        AddErrorDescription(GetIsFact() ? kMsgRestOverSaleFact : kMsgRestOverSalePlan, P, GetGroupNo(), GetIdentNo(),
                            {PeriodTitle(P, 1), u'"' + GetName() + u'"'});
}

void TProductItem::Init(void *P)
{
    TCustomProductItem::Init(P);
    if (!IsLeaf() || !GetInUse())
        return;
    // Work starts one period after the row's first data index, whose own stock is the starting
    // value. The test for b >= 1 keeps the assertion in RecalcProductRest satisfied.
    const int b = GetBegEcoDateIndex() + 1;
    if (NeedRestAutoCalc() && b >= 1)
        RecalcProductRest(b, GetRange());
    for (int t = std::max(b, 1); t <= GetRange(); ++t)
        CheckProductRest(t);
}

// ---- tree changes and evaluation ------------------------------------------------------------------------

void TProductItem::Insert(int Idx, TKvorObject *AItem)
{
    TCustomProductItem::Insert(Idx, AItem);
    auto *child = dynamic_cast<TGainItem *>(AItem);
    // A product that receives its first child is no longer a leaf, so the rows linked to it move
    // to the child, where direct costs are gathered. A child whose ident is not above this row's
    // does not cause the move.
    if (!GetInUse() && GetCount() == 1 && child && child->GetIdentNo() > GetIdentNo())
        MoveSlaveObjects(child);
}

void TProductItem::SetDeleted(bool Value)
{
    TCustomProductItem::SetDeleted(Value);
    if (!Value)
        return;
    auto *parent = dynamic_cast<TGainItem *>(FParent);
    // Reverses the move made in Insert: when the only child is deleted, its linked rows go back to
    // the parent. The deleted row is still in the parent's list at this point, hence the test for
    // one item.
    if (parent && parent->GetCount() == 1 && parent->GetItems(0) == this)
        MoveSlaveObjects(parent);
}

void TProductItem::Evaluate(int FromIndex, int ToIndex)
{
    // The product's own figures come first, because the owners of the linked rows are evaluated
    // from them.
    TCustomProductItem::Evaluate(FromIndex, ToIndex);
    if (GetInUse() || !FSlaveList)
        return;
    for (int i = 0; i < FSlaveList->GetCount(); ++i)
        if (auto *link = dynamic_cast<TSlaveLinkedObject *>(FSlaveList->GetItems(i)))
            if (TKvorItem *owner = link->OwnerItem())
                owner->Evaluate(FromIndex, ToIndex);
}

void TProductItem::DoSetModified(bool Value)
{
    TCustomProductItem::DoSetModified(Value);
    // Clearing the flag also clears it on the list of linked rows, but setting it is not passed
    // on; SetPNValue marks that list itself.
    if (!Value && FSlaveList)
        FSlaveList->SetModified(false);
}

void TProductItem::SetNewUnitValue(int ACode, int RecalcMode, double ARate)
{
    if (ACode == GetUnitCode())
        return;
    // Figures are converted only for a leaf, with a mode other than 0 and a rate that can be
    // divided by. Otherwise only the inherited call below is made.
    if (IsLeaf() && RecalcMode != 0 && ARate != 0) {
        RunInUpdate([&] {
            // Going from tonnes to kilograms with a rate of 1000, 2 at a price of 500 becomes 2000
            // at 0.5, and revenue stays 1000. The values are stored directly, because SetNValue
            // would recalculate revenue and roll the stock halfway through the conversion.
            StoreQ(0, GetQValue(0) * ARate);
            for (int t = 1; t <= GetRange(); ++t) {
                if (const Currency pn = GetPNValue(t); !pn.IsZero())
                    StoreMatrixValue(t, GetPNDataIndex(), pn * ARate);
                const Currency n = GetNValue(t);
                if (!n.IsZero()) {
                    const Currency scaled = n * ARate;
                    StoreMatrixValue(t, 1, scaled);
                    // The new price is taken from the unchanged revenue and the scaled quantity,
                    // so the three figures still agree.
                    StoreMatrixValue(t, 2, EcoDivide(GetSValue(t), scaled));
                } else if (const Currency c = GetCValue(t); !c.IsZero()) {
                    // Without sales there is no revenue to derive the price from, so the price
                    // itself is divided.
                    StoreMatrixValue(t, 2, c / ARate);
                }
            }
            if (FSlaveList)
                for (int i = 0; i < FSlaveList->GetCount(); ++i) {
                    auto *row = dynamic_cast<TDependentItem *>(FSlaveList->GetItems(i));
                    // Only norms given per unit of product depend on the unit, and they change
                    // inversely: 3 per tonne becomes 0.003 per kilogram.
                    if (!row || row->GetInTotal() != meFORUNIT)
                        continue;
                    for (int t = 1; t <= GetRange(); ++t)
                        if (const double v = row->GetValue(t, 0); v != 0)
                            row->SetValue(v / ARate, t, 0);
                }
        });
        SetModified(true);
    }
    TCustomProductItem::SetNewUnitValue(ACode, RecalcMode, ARate);
}

// ---- data of the cost table ------------------------------------------------------------------------------

void TProductItem::GetData(Currency &AData, int I, int J)
{
    // Asked only by the kinds that need it.
    const auto inRange = [&] { return I >= 0 && I <= GetRange(); };
    switch (J) {
    case kKindCostOfSales:
        // Sales multiplied by the unit cost. The unit cost is a double, so a result that is not
        // finite is turned into zero.
        AData = FiniteCurrency(GetNValue(I).ToDouble() * GetRSValue(I));
        return;
    case kKindCostOfSalesFull:
        // A table without the full unit cost has nothing to multiply.
        AData = inRange() && Costs().Has(kCostFullOne) ? GetNValue(I) * GetCostData(kCostFullOne, I) : Currency();
        return;
    case kCostOne: case kCostDirect: case kCostIndirect: case 158: case 159: case kCostGroupSum:
    case kCostMatres: case kCostSalary: case kCostAllDirect:
        // The range is tested first, because the cost table throws for a period it does not have.
        AData = inRange() ? GetCostData(J, I) : Currency();
        return;
    case kKindShareTotal:
        AData = inRange() ? GetNValue(I) * GetCostData(kCostOne, I) : Currency();
        return;
    default:
        TCustomProductItem::GetData(AData, I, J);
        return;
    }
}

void TProductItem::GetValue(void *AValue, int I, int J)
{
    // The share is a plain double, so the caller must pass a pointer to one.
    if (J == kCostShare) {
        *static_cast<double *>(AValue) = I >= 0 && I <= GetRange() ? GetRateData(kCostShare, I) : 0.0;
        return;
    }
    TCustomProductItem::GetValue(AValue, I, J);
}

// ---- costing of reported products ------------------------------------------------------------------------

namespace {

TKvorItem *RequiredRow(TKvorItem *Item, qint16 Family, qint16 Group, qint16 Ident, const char *Place)
{
    auto *row = dynamic_cast<TKvorItem *>(Item->SearchObject(Family, Group, Ident));
    // A row the costing cannot do without stops it with an exception instead of being counted as
    // zero.
    RequireCell(row != nullptr, Place);
    return row;
}

Currency SofRow(TKvorItem *Row, int I)
{
    return KindOf(Row, I, kKindS);
}

} // namespace

void TProductItem::CalcDirectCostProduct(int I)
{
    constexpr const char *kPlace = "TProductItem.CalcDirectCostProduct";
    // Everything the pass adds to is cleared first, as the sums below build on the stored values
    // and a second run would double them. The rate of -1 set below tells CalcIndirectRate that the
    // period has to be worked out again.
    SetPSValue(I, Currency());
    SetRSValue(I, 0.0);
    SetRateData(kCostShare, I, 0.0);
    for (int kind : {kCostDirect, kCostIndirect, kCostPayrollCharges, kCostAllDirect, kCostMatres, kCostSalary})
        SetCostData(kind, I, Currency());
    // A new pass: no allocation share of this period is known any more.
    SetIndirectCostsData(icmNONE, I, -1.0, Currency());
    if (!IsLeaf()) {
        // The children are computed first, since the group's sums read their results.
        ForEachProduct([&](TCustomProductItem *child) { child->CalcDirectCostProduct(I); });
        for (int kind : {kCostDirect, kCostAllDirect, kCostMatres, kCostSalary}) {
            Currency sum;
            ForEachProduct([&](TCustomProductItem *child) { sum += KindOf(child, I, kind); });
            SetCostData(kind, I, sum);
        }
        return;
    }
    RequireCell(FSlaveList != nullptr, kPlace);
    for (int i = 0; i < FSlaveList->GetCount(); ++i) {
        auto *row = dynamic_cast<TDependentItem *>(FSlaveList->GetItems(i));
        if (!row)
            continue;
        const double x = row->GetValue(I, kKindSAlias14);
        // Written as a negation so that an undefined value is skipped together with zero and
        // negative ones.
        if (!(x > 0))
            continue;
        const Currency cost = FiniteCurrency(x);
        SetCostData(kCostDirect, I, GetCostData(kCostDirect, I) + cost);
        TKvorItem *owner = row->OwnerItem();
        // The same amount is kept in the direct total and again by type, because materials and
        // salaries serve as separate bases for sharing indirect costs.
        if (owner && owner->EcoFlagSet(efMATRES))
            SetCostData(kCostMatres, I, GetCostData(kCostMatres, I) + cost);
        if (owner && owner->EcoFlagSet(efSALARY) && owner->GetGroupNo() == kDirectGroup)
            SetCostData(kCostSalary, I, GetCostData(kCostSalary, I) + cost);
    }
    // Taken before the payroll charges are added below, so this base does not contain them, while
    // the direct cost finally does.
    SetCostData(kCostAllDirect, I, GetCostData(kCostDirect, I));
    const TVarExpenses inTotal = GetInTotal();
    if (inTotal != meFORUNIT && inTotal != meFOREACH)
        return;
    TKvorItem *salary = RequiredRow(this, kFactCostsFamily, kDirectGroup, kSalaryIdent, kPlace);
    TKvorItem *charges = RequiredRow(this, kFactCostsFamily, kDirectGroup, kPayrollChargesIdent, kPlace);
    Currency x;
    const Currency chargesS = SofRow(charges, I), salaryS = SofRow(salary, I);
    // The charges are split in proportion to salary. A product with 200 of 1000 in salaries takes
    // 60 of 300 in charges. If the salary row is deleted or zero, the product gets none, which
    // also avoids dividing by zero.
    if (!chargesS.IsZero() && !salary->FlagSet(kFlagDeleted) && !salaryS.IsZero())
        x = Currency::FromLongDouble(GetCostData(kCostSalary, I).ToLongDouble() * chargesS.ToLongDouble() /
                                     salaryS.ToLongDouble());
    SetCostData(kCostPayrollCharges, I, x);
    SetCostData(kCostDirect, I, GetCostData(kCostDirect, I) + x);
}

void TProductItem::CalcIndirectRate(TIndirectCostsMetod AMetod, int I)
{
    // A rate of zero or more has already been found in this pass. CalcDirectCostProduct sets it to
    // -1, so that method must run first for the period.
    if (CalcData(AMetod, I).Rate >= 0)
        return;
    ForEachProduct([&](TCustomProductItem *child) { child->CalcIndirectRate(AMetod, I); });
    // The base of the whole section arrives as a raw currency value in an integer. If it stays
    // zero, the rate stays zero and no division takes place.
    qint64 total = 0;
    if (TKvorObject *gain = GetGainItem())
        gain->GetInfo(&total, kInfoIndirectBase, I, int(AMetod));
    Currency base;
    double rate = 0.0;
    if (total != 0) {
        switch (AMetod) {
        case icmGAIN: base = GetSValue(I); break;
        case icmMATRES: base = KindOf(this, I, kCostMatres); break;
        case icmSALARY: base = KindOf(this, I, kCostSalary); break;
        case icmALLDIRECT: base = KindOf(this, I, kCostAllDirect); break;
        case icmPRICE: base = GetCValue(I) * GetPNValue(I); break;
        default: base = GetPNValue(I); break;
        }
        // The share is the product's part of the common base: 250 of 1000 gives 0.25.
        rate = base.ToDouble() / Currency::FromRaw(total).ToDouble();
    }
    // Rates are kept for each method asked for, but only the method chosen for the family becomes
    // the share that CalcCostProduct applies.
    TFamily *family = OwnerFamily();
    if (family && family->GetCostSharing() == AMetod)
        SetRateData(kCostShare, I, rate);
    // The indirect cost is reset here, so CalcCostProduct has to follow before it is read.
    SetCostData(kCostIndirect, I, Currency());
    SetIndirectCostsData(AMetod, I, rate, base);
}

void TProductItem::CalcCostProduct(int I)
{
    constexpr const char *kPlace = "TProductItem.CalcCostProduct";
    if (!IsLeaf()) {
        // A group takes the sum of its products' full costs and applies no share of its own, which
        // would count the indirect costs twice.
        ForEachProduct([&](TCustomProductItem *child) { child->CalcCostProduct(I); });
        Currency ps, group;
        ForEachProduct([&](TCustomProductItem *child) {
            ps += child->GetPSValue(I);
            group += KindOf(child, I, kCostGroupSum);
        });
        SetPSValue(I, ps);
        SetCostData(kCostGroupSum, I, group);
        return;
    }
    const qint16 expenses = GetIsFact() ? kFactCostsFamily : kPlanExpensesFamily;
    const double share = GetRateData(kCostShare, I);
    Currency indirect;
    // When indirect costs are not spread over all products, the row of shares works out the amount
    // for this product, and the share read above is not used.
    if (GetIndirectCostByProduct() != icpAllProducts) {
        TKvorItem *shares = RequiredRow(this, expenses, kIndirectSharesGroup, 0, kPlace);
        indirect = AskRowInfo(shares, kInfoIndirectForProduct, this, I);
    } else {
        TKvorItem *direct = RequiredRow(this, expenses, kDirectGroup, 0, kPlace);
        for (int i = 0; i < direct->GetCount(); ++i) {
            auto *row = dynamic_cast<TKvorItem *>(direct->GetItems(i));
            if (!row || !(row->EcoFlagSet(efMATRES) || row->GetInTotal() == meINTOTAL))
                continue;
            // A material row gives only its indirect part, as the rest is already in the direct
            // costs of products; a row kept in total gives its whole sum. With a share of 0.25, a
            // sum of 400 adds 100.
            const Currency v = row->EcoFlagSet(efMATRES) ? KindOf(row, I, kCostIndirect) : SofRow(row, I);
            if (!v.IsZero())
                indirect += v * share;
        }
        TKvorItem *rest = RequiredRow(this, expenses, kIndirectGroup, 0, kPlace);
        indirect += KindOf(rest, I, kKindSAlias14) * share;
    }
    SetCostData(kCostIndirect, I, indirect);
    // The full cost needs the direct cost from CalcDirectCostProduct, payroll charges included.
    SetPSValue(I, GetCostData(kCostDirect, I) + indirect);
}

Currency TProductItem::GetExpenseCost(TKvorItem *J, int I)
{
    Currency sum;
    // For a row with children directly under a sub-subtotal, the product's links are matched by
    // their parent ident and added without going down the expense tree.
    if (J->GetCount() > 0 && J->GetParent() && J->GetParent()->EcoFlagSet(efSUBSUBTOTAL)) {
        if (FSlaveList)
            for (int i = 0; i < FSlaveList->GetCount(); ++i)
                if (auto *row = dynamic_cast<TDependentItem *>(FSlaveList->GetItems(i));
                    row && row->GetParentIdentNo() == J->GetIdentNo())
                    sum += FiniteCurrency(row->GetValue(I, kKindSAlias14));
        return sum;
    }
    if (J->GetCount() == 0) {
        TNormLinks links;
        NormLinksOfIdent(FSlaveList.get(), J->GetIdentNo(), links);
        // Only the first link found for the expense is used; a product without a link to it has no
        // such cost.
        return links.isEmpty() ? sum : FiniteCurrency(links.first()->GetValue(I, kKindSAlias14));
    }
    for (int i = 0; i < J->GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(J->GetItems(i)))
            sum += GetExpenseCost(child, I);
    return sum;
}

Currency TProductItem::CostFromExpenseRow(TKvorItem *J, int I)
{
    if (!J)
        return Currency();
    Currency sum;
    if (!IsLeaf()) {
        // Each child is asked through its GetInfo, which comes back to this method for the child,
        // so the groups are worked down to the leaves.
        ForEachProduct([&](TCustomProductItem *child) { sum += AskRowInfo(child, kInfoCostFromRow, J, I); });
        return sum;
    }
    // Subtotals are tested before the other cases and taken apart, since the rows under them can
    // each need a different rule.
    if (J->GetGroupNo() == kDirectGroup && (J->EcoFlagSet(efSUBTOTAL) || J->EcoFlagSet(efSUBSUBTOTAL))) {
        for (int i = 0; i < J->GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(J->GetItems(i)))
                sum += CostFromExpenseRow(child, I);
        return sum;
    }
    if (J->GetGroupNo() == 1)
        return AskRowInfo(this, kInfoNZPCostFromRow, J, I);
    // The expense row works out this product's part itself. Rows flagged efONREALISATION give zero
    // here.
    if (J->GetGroupNo() == kIndirectGroup || J->GetInTotal() == meINTOTAL)
        return J->EcoFlagSet(efONREALISATION) ? Currency() : AskRowInfo(J, kInfoIndirectForProduct, this, I);
    // The charges come from the cost table and not from a link, so CalcDirectCostProduct must have
    // run for this period.
    if (J->GetIdentNo() == kPayrollChargesIdent)
        return GetCostData(kCostPayrollCharges, I);
    return GetExpenseCost(J, I);
}

quint16 TProductItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    constexpr const char *kPlace = "TProductItem.GetInfo";
    switch (Code) {
    case kInfoCostFromRow: {
        auto &query = Dst.Ref<TRowInfoQuery>(kPlace);
        // The query carries the expense row in and the cost out, so the caller has to set Row
        // before asking.
        query.Value = CostFromExpenseRow(query.Row, I);
        return Code;
    }
    case kInfoCostFromRowStep: {
        auto &query = Dst.Ref<TRowInfoQuery>(kPlace);
        const int step = GetLookUpStep();
        Currency sum;
        // Each period is multiplied by its own currency factor before it is added, since the
        // factor can differ between periods. With a step of 3, period 5 takes 5, 4 and 3, and
        // period 2 stops at 1.
        for (int t = I; t >= std::max(I - step + 1, 1); --t)
            sum += Currency::FromLongDouble(CostFromExpenseRow(query.Row, t).ToLongDouble() * GetCurrencyFactor(t));
        query.Value = sum;
        return Code;
    }
    case kInfoMethodRate: {
        // A number outside the list of methods is read as icmNONE and not converted blindly to the
        // enumeration.
        const auto method = J >= 0 && J < kIndirectMethodCount ? TIndirectCostsMetod(J) : icmNONE;
        Dst.Ref<double>(kPlace) = CalcData(method, I).Rate;
        return Code;
    }
    default:
        return TCustomProductItem::GetInfo(Dst, Code, I, J);
    }
}
