/*
 * Goods rows keep sales, purchases, stock and losses per period in a matrix, and this code reads,
 * writes and converts them. Windows and reports reach the values by numeric kind through GetData
 * and SetData, which pass to one getter or setter per value. The setters write mostly through
 * Store, whose answer tells them whether anything changed, and only then recompute a price, check
 * the stock or mark rows modified. AskData and AssignData move one date's values through a record,
 * and ImproveData and CloneItemTo build on them to copy rows. Position 0 holds the opening stock,
 * so stock values accept it.
 */
#include "partners/GoodsItems.h"

#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/RowValues.h"
#include "core/StreamFormat.h"
#include "core/StringResources.h"
#include "shell/UnitLists.h"
#include "economics/CustomerItems.h"
#include "economics/EcoConsts.h"
#include "economics/GainItems.h"
#include "statements/PeriodLists.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TCustomGoodsItem, TCustomEcoItem)
KVOR_DEFINE_OBJECT_CLASS(TCustomPlanGoodsItem, TCustomGoodsItem)

namespace {

// Must equal the key registered below. CheckStock supplies the two %s of that text in order: the
// period title, then the quoted name of the row.
constexpr int kMsgNegativeStock = 14171;

const bool kGoodsItemsTexts = RegisterStringResources({
    {14171, u"В %s объем реализации товара %s превысит суммарную величину закупленных в этом периоде товаров и имеющихся на начало периода запасов на складе. Необходимо снизить объем реализации товаров либо увеличить их закупку (см. \"Закупка и реализация товаров\")."_s},
});

// Positions inside the stored matrix, which are not the kinds GetData and SetData take: BS lies at
// 3 but is asked for as kind 4, and GR lies at 6 but is kind 7. The position of GL is not fixed
// here, as GLRow() supplies it.
enum : int { kS = 0, kN = 1, kC = 2, kBS = 3, kBN = 4, kBC = 5, kGR = 6 };

// Labels of the report lines a goods row names itself in, by table and data kind.
QString ReportLabel(int Table, int Kind)
{
    if (Table == 121 || Table == 374) {
        switch (Kind) {
        case 1: return u"Реализовано"_s;
        case 5: return u"Закуплено"_s;
        case 7: case 17: return u"Остаток на конец периода"_s;
        case 8: return u"Потери"_s;
        case 50: return u"Себестоимость реализованных товаров"_s;
        case 52: return u"Затраты на приобретение"_s;
        case 267: case 277: return u"Остаток на начало периода"_s;
        }
    } else if (Table == 375) {
        switch (Kind) {
        case 2: return u"Цена реализации"_s;
        case 6: return u"Закупочная стоимость"_s;
        case 49: return u"Издержки обращения"_s;
        case 51: return u"Торговая надбавка"_s;
        case 54: return u"Прибыль (убыток)"_s;
        case 55: return u"Рентабельность"_s;
        case 58: return u"Надбавка/Выручка"_s;
        case 59: return u"Надбавка/Закупочная стоимость"_s;
        }
    }
    return QString();
}

// A quotient of two raw values times Scale, rounded to the raw unit; 0 for a zero divisor.
Currency GoodsRatio(Currency A, Currency B, long double Scale = 1.0L)
{
    // Both raw values carry the same scale, so it cancels in the division and Scale has to put it
    // back. With a scale of 10000, 50 over 200 is 500000 * 10000 / 2000000 = 2500 raw, that is
    // 0.25.
    if (B.IsZero())
        return Currency();
    const long double q = static_cast<long double>(A.Raw()) * Scale / static_cast<long double>(B.Raw());
    // The limit lies just under the largest qint64, about 9.22e18. It is tested before rounding
    // because llroundl has no defined result for a value that does not fit; such a quotient gives
    // 0.
    return std::isfinite(q) && std::fabs(q) < 9.2e18L ? Currency::FromRaw(qint64(std::llroundl(q))) : Currency();
}

} // namespace

// ---- TCustomGoodsItem -----------------------------------------------------------------------------

TCustomGoodsItem::TCustomGoodsItem(TKvorHostObject *AOwner, int AFieldsCount) : TCustomEcoItem(AOwner, AFieldsCount) {}

bool TCustomGoodsItem::Store(int I, int Row, Currency Value)
{
    // False means that nothing was written, either because the position does not exist or because
    // the value is already there. Callers stop on it, so setting an equal value triggers no
    // recalculation and no modified mark.
    if (!HasMatrix() || I < 0 || I >= MatrixColumns() || Row >= MatrixFields() || MatrixValue(I, Row) == Value)
        return false;
    RunInUpdate([&] { StoreMatrixValue(I, Row, Value); });
    return true;
}

Currency TCustomGoodsItem::GetBSValue(int I)
{
    return InRange(I) ? MatrixValue(I, kBS) : Currency();
}

void TCustomGoodsItem::SetBSValue(int I, Currency Value)
{
    if (!InRange(I) || !Store(I, kBS, Value))
        return;
    // A new purchase sum moves the unit price and leaves the quantity alone. While loading, the
    // price comes from the data itself and must not be replaced by a quotient of values that may
    // be only partly read.
    if (!GetLoading())
        SetBCValue(I, EcoDivide(Value, PurchasePriceBase(I)));
}

Currency TCustomGoodsItem::GetBCValue(int I)
{
    return InRange(I) ? MatrixValue(I, kBC) : Currency();
}

void TCustomGoodsItem::SetBCValue(int I, Currency Value)
{
    if (InRange(I))
        Store(I, kBC, Value);
}

Currency TCustomGoodsItem::GetBNValue(int I)
{
    return InRange(I) ? MatrixValue(I, kBN) : Currency();
}

void TCustomGoodsItem::SetBNValue(int I, Currency Value)
{
    if (!InRange(I) || !Store(I, kBN, Value) || GetLoading())
        return;
    // A plan row keeps its purchase sum and adapts the price: with a sum of 1000, a quantity going
    // from 40 to 50 takes the price from 25 to 20. Other goods rows only note the change, and only
    // when they have no rows below them.
    if (dynamic_cast<TCustomPlanGoodsItem *>(this))
        SetBCValue(I, EcoDivide(GetBSValue(I), Value));
    else if (GetCount() == 0)
        SetModified(true);
}

Currency TCustomGoodsItem::GetGRValue(int I)
{
    // InStockRange, unlike the InRange used for purchases and sales, admits position 0, the stock
    // at the start of the plan.
    return InStockRange(I) ? MatrixValue(I, kGR) : Currency();
}

void TCustomGoodsItem::SetGRValue(int I, Currency Value)
{
    if (!InStockRange(I))
        return;
    // Read before Store, which opens an update of its own, so that the test below reflects the
    // state of the caller.
    const bool wasUpdating = Updating();
    if (!Store(I, kGR, Value))
        return;
    // Only rows without children are checked, so a shortage is reported on the goods themselves
    // and not again on their groups. Position 0 has no earlier stock to compare with.
    if (I > 0 && GetCount() == 0)
        CheckStock(I);
    if (I == 0 && !GetLoading() && !wasUpdating)
        SetModified(true);
}

void TCustomGoodsItem::CheckStock(int I)
{
    ClearErrorsIn(I, I);
    // Only the step from a non-negative to a negative stock is reported. With stocks of 5, -3 and
    // -7 the message belongs to the -3; the -7 merely continues the same shortage.
    if (!(GetGRValue(I) < Currency()) || GetGRValue(I - 1) < Currency())
        return;
    QString period;
    GetPeriodTitle(GetTimeType(), true, 1, period, GetDate(I - 1));
    AddError(kMsgNegativeStock, I, {period, u'"' + GetName() + u'"'});
}

Currency TCustomGoodsItem::GetGLValue(int I)
{
    return InRange(I) ? MatrixValue(I, GLRow()) : Currency();
}

void TCustomGoodsItem::SetGLValue(int I, Currency Value)
{
    if (InRange(I) && Store(I, GLRow(), Value) && !GetInUse())
        SetModified(true);
}

Currency TCustomGoodsItem::GetGoodsPriceValue(int I)
{
    return EcoDivide(GetGoodsSumValue(I), GetNValue(I));
}

Currency TCustomGoodsItem::GetNDSRate()
{
    // The rate is looked up through the parents until one answers with its own or the parent is no
    // goods row. The last row reached then answers 18 percent, held as 180000 raw.
    if (auto *parent = dynamic_cast<TCustomGoodsItem *>(GetParent()))
        return parent->GetNDSRate();
    return Currency::FromRaw(180000);
}

void TCustomGoodsItem::GetData(Currency &AData, int I, int J)
{
    switch (J) {
    case 4: AData = GetBSValue(I); return;
    case 5: AData = GetBNValue(I); return;
    case 6: AData = GetBCValue(I); return;
    case 7: AData = GetGRValue(I); return;
    case 8: AData = GetGLValue(I); return;
    case 50: AData = GetGoodsSumValue(I); return;
    // Sales less the cost of the goods sold: 1200 - 900 gives 300. It is computed on each request
    // and has no setter.
    case 51: AData = GetSValue(I) - GetGoodsSumValue(I); return;
    case 204: AData = GetLValue(4, I); return;
    case 248:
        // Group rows of goods in different units have no unit cost: the caller's value stays.
        if (SummableQuantities())
            AData = GoodsRatio(GetLValue(50, I), GetUValue(1, I), Currency::kScale);
        return;
    case 250: AData = GetLValue(50, I); return;
    case 251: AData = GetLValue(51, I); return;
    default: TCustomEcoItem::GetData(AData, I, J);
    }
}

void TCustomGoodsItem::SetData(Currency AData, int I, int J)
{
    // Kinds that have no setter, such as the margin 51 or the unit cost 248, fall to the default
    // and are ignored. CopyData and ClearData may therefore be called with a computed kind and
    // change nothing.
    switch (J) {
    case 0: SetSValue(I, AData); return;
    case 1: SetNValue(I, AData); return;
    case 2: SetCValue(I, AData); return;
    case 4: SetBSValue(I, AData); return;
    case 5: SetBNValue(I, AData); return;
    case 6: SetBCValue(I, AData); return;
    case 7: SetGRValue(I, AData); return;
    case 8: SetGLValue(I, AData); return;
    default: return;
    }
}

bool TCustomPlanGoodsItem::PlanCaption(int I, int J, QString &Caption)
{
    int kind = -1;
    // Kinds from 200 up fold onto their basic kind, so 205 is captioned like 5, as a purchase.
    // Kind 201 is left out, and the false returned for it makes GetInfo build the caption.
    if (I == 120 && J != 201)
        kind = J % 200;
    else if (I == 221 && J != 1)
        kind = J;
    if (kind < 0)
        return false;
    // Number 0 is taken as the total row, which is captioned by what it sums instead of by its
    // name. For other rows kinds 0 and 2 read as sales, kinds above 2 as purchases, and kind 1
    // keeps the bare name.
    if (GetIdentNo() == 0)
        Caption = kind <= 2 ? u"Выручка от реализации товаров"_s : u"Закупочная стоимость реализованных товаров"_s;
    else if (kind == 0 || kind == 2)
        Caption = GetName() + u" (продажа)"_s;
    else if (kind > 2)
        Caption = GetName() + u" (закупка)"_s;
    else
        Caption = GetName();
    return true;
}

quint16 TCustomGoodsItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    constexpr const char *kPlace = "TCustomGoodsItem.GetInfo";
    switch (Code) {
    case 2: {
        QString caption;
        if (!PlanCaption(I, J, caption)) {
            caption = GetName();
            if (I == 121 || I == 374 || I == 375)
                caption += u" ("_s + QLocale(QLocale::Russian).toLower(ReportLabel(I, J)) + u')';
        }
        Dst.Ref<QString>(kPlace) = caption;
        return Code;
    }
    case 213:
        Dst.Ref<qint64>(kPlace) = GoodsRatio(GetLValue(50, I), GetLValue(50, J), Currency::kScale).Raw();
        return Code;
    case 215: {
        Currency index;
        if (SummableQuantities()) {
            // Both start at zero, and the index stays 0 unless both periods have a unit cost.
            Currency unitI, unitJ;
            GetData(unitI, I, 248);
            GetData(unitJ, J, 248);
            if (!unitI.IsZero() && !unitJ.IsZero())
                index = I == J ? Currency::FromRaw(Currency::kScale) : GoodsRatio(unitI, unitJ, Currency::kScale);
        } else {
            // Without a common unit there is no unit cost to compare, so the cost index is divided
            // by the quantity index. A cost index of 1.2 and a quantity index of 1.5 give 0.8.
            const Currency quantity = GetNIndices(I, J);
            if (!quantity.IsZero())
                index = GoodsRatio(GoodsRatio(GetLValue(50, I), GetLValue(50, J), Currency::kScale), quantity, Currency::kScale);
        }
        Dst.Ref<qint64>(kPlace) = index.Raw();
        return Code;
    }
    case 205: {
        // The row's share of the distribution costs (in the share of its
        // revenue in the variant's) over the quantity sold; 0 whenever a part is missing.
        Currency perUnit;
        const Currency nq = GetSumValue(1, I, J);
        const Currency sv = GetIntegralUnitValue(0, I, J);
        auto *costs = dynamic_cast<TKvorItem *>(GetSumCostItem());
        auto *revenue = dynamic_cast<TKvorItem *>(GetGainItem());
        if (!nq.IsZero() && !sv.IsZero() && costs && revenue) {
            const long double e = costs->GetIntegralUnitValue(0, I, J).ToLongDouble();
            const long double r = revenue->GetIntegralUnitValue(0, I, J).ToLongDouble();
            if (e != 0 && r != 0) {
                // With a row revenue of 200, costs of 50, a total revenue of 1000 and 10 units
                // sold, this is 200 * (50 / 1000) / 10 = 1 per unit.
                const long double v = sv.ToLongDouble() * (e / r) / nq.ToLongDouble();
                // The bound is in whole money units: multiplied by the scale of 10000 it comes to
                // 9.2e18, the most a raw qint64 can take.
                if (std::isfinite(v) && std::fabs(v) < 9.2e14L)
                    perUnit = Currency::FromLongDouble(v);
            }
        }
        Dst.Ref<qint64>(kPlace) = perUnit.Raw();
        return Code;
    }
    default: return TCustomEcoItem::GetInfo(Dst, Code, I, J);
    }
}

void TCustomGoodsItem::CopyData(int J, int FromIndex, int ToIndex)
{
    Currency value;
    // The source is read once, before any write, and the loop starts after it. Each write goes
    // through SetData, so copying a quantity also adapts the prices of the target periods.
    GetData(value, FromIndex, J);
    for (int p = FromIndex + 1; p <= ToIndex; ++p)
        SetData(value, p, J);
}

void TCustomGoodsItem::ClearData(int J, int FromIndex, int ToIndex)
{
    for (int p = FromIndex; p <= ToIndex; ++p)
        SetData(Currency(), p, J);
}

// ---- parameters ----------------------------------------------------------------------------------

void TCustomGoodsItem::CreateParam(void *P)
{
    KVOR_ASSERT(P != nullptr, "TCustomGoodsItem.CreateParam");
    auto *base = static_cast<TKvorCreateStruct *>(P);
    // A goods record fills the whole head, including the goods code, the goods id and the unit.
    // Its ItemNDSRate is not read here; a plan row receives the rate in AssignData together with
    // the opening position.
    if (auto *r = CreateStructAs<TGoodsItemCreateStruct>(base)) {
        SetGroupNo(r->ItemGroupNo);
        SetIdentNo(r->ItemIdentNo);
        SetName(r->ItemName);
        SetEcoFlags(r->ItemFlags);
        SetHelpContext(r->ItemHelpContext);
        SetParentGroupNo(r->ItemParentGroupNo);
        SetParentIdentNo(r->ItemParentIdentNo);
        FItemCode = r->ItemGoodsCode;
        FGoodsId = r->ItemGoodsId;
        SetOrder(r->ItemOrder);
        SetUnitCode(r->ItemUnitCode);
    } else if (CreateStructAs<TEcoItemCreateStruct>(base)) {
        TCustomEcoItem::CreateParam(P);
        // A plain record carries no unit of measure, and -1 stands for none.
        FUnitCode = -1;
    }
}

void TCustomGoodsItem::AskParam(void *P)
{
    KVOR_ASSERT(P != nullptr, "TCustomGoodsItem.AskParam");
    auto *r = CreateStructAs<TGoodsItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r) {
        TCustomEcoItem::AskParam(P);
        return;
    }
    r->ItemGroupNo = GetGroupNo();
    r->ItemIdentNo = GetIdentNo();
    r->ItemName = GetName();
    r->ItemFlags = FEcoFlags;
    r->ItemHelpContext = GetHelpContext();
    r->ItemParentGroupNo = GetParentGroupNo();
    r->ItemParentIdentNo = GetParentIdentNo();
    r->ItemOrder = GetOrder();
    r->ItemGoodsCode = FItemCode;
    r->ItemGoodsId = FGoodsId;
    // The record's percent as money (18.0) is the row's raw percent x 10000.
    r->ItemNDSRate = GetNDSRate();
    r->ItemUnitCode = FUnitCode;
}

void TCustomGoodsItem::AssignHead(TKvorObject *Source)
{
    auto *source = dynamic_cast<TCustomGoodsItem *>(Source);
    KVOR_ASSERT(source != nullptr, "TCustomGoodsItem.AssignHead");
    RunInUpdate([&] {
        TCustomEcoItem::AssignHead(Source);
        FGoodsId = source->FGoodsId;
        // Written to the field directly, so copying a head does not go through SetUnitCode and its
        // handling of the attached row.
        FUnitCode = source->FUnitCode;
    });
}

void TCustomGoodsItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TCustomEcoItem::LoadHeadFromStream(Stream);
        // The unit follows the base part in the stream, and only for rows that are not totals, in
        // files of format 12 or later. The efTOTAL test must match the one in SaveHeadToStream, or
        // every later read is shifted by one integer.
        if (!EcoFlagSet(efTOTAL) && ReadingFormatVersion() >= 12) {
            FUnitCode = UnitIdOfStoredId(ReadInteger(Stream));
        }
    });
}

void TCustomGoodsItem::SaveHeadToStream(TStream &Stream)
{
    TCustomEcoItem::SaveHeadToStream(Stream);
    if (!EcoFlagSet(efTOTAL))
        WriteInteger(Stream, FUnitCode);
}

void TCustomGoodsItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    KVOR_ASSERT(Dest != nullptr, "TCustomGoodsItem.ImproveData");
    TGoodsItemDataStruct record;
    KvorInitGoodsItemDataStruct(&record);
    record.Date = ADate;
    AskData(static_cast<TKvorCreateStruct *>(&record));
    if (Dest->GetCurrencyCode() != GetCurrencyCode()) {
        const double rate = RoundedScaleRate(GetGuideID(), GetScaleID(), Dest->GetScaleID(), ADate);
        // Only sums and prices are converted; the quantities N, BN, GR and GL do not depend on the
        // currency. At the opening position BS carries the cost of the stock, so that cost is
        // converted too.
        for (Currency *v : {&record.S, &record.C, &record.BS, &record.BC})
            *v = *v * rate;
    }
    Dest->AssignData(static_cast<TKvorCreateStruct *>(&record));
}

void TCustomGoodsItem::CloneItemTo(TKvorItem *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TCustomGoodsItem.CloneItemTo");
    TGoodsItemCreateStruct record;
    KvorInitGoodsItemCreateStruct(&record);
    AskParam(static_cast<TKvorCreateStruct *>(&record));
    Dest->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    // Periods are matched by date and not by position, because the two rows may cover different
    // periods. The loop starts at 0 to bring the opening stock along, and dates this row does not
    // have leave the destination as it was.
    for (int p = 0; p <= Dest->GetRange(); ++p) {
        const TDateTime date = Dest->GetDate(p);
        const int mine = IndexOfDate(date);
        if (mine >= 0 && mine <= GetRange())
            ImproveData(Dest, date);
    }
}

// ---- units of measure ----------------------------------------------------------------------------

void TCustomGoodsItem::SetUnitCode(int Value)
{
    if (Value == FUnitCode)
        return;
    FUnitCode = qint16(Value);
    // A row not yet attached to a parent only takes the code, as happens when CreateParam fills a
    // new row. Once attached, it is also marked dirty and the base class handles the change.
    if (FParent) {
        SetDirty(true);
        TCustomEcoItem::SetUnitCode(Value);
    }
}

bool TCustomGoodsItem::CanNatSum()
{
    if (EcoFlagSet(efHASNATDATA))
        return true;
    const bool total = EcoFlagSet(efTOTAL);
    // A single kind of goods with a known unit can be summed by itself. Totals and rows without a
    // unit are decided by their children below.
    if (!total && FUnitCode > 0)
        return true;
    // An empty total row has nothing whose quantities could disagree.
    if (GetCount() == 0)
        return total;
    auto *first = dynamic_cast<TKvorItem *>(GetItems(0));
    // A total has no unit of its own, so its first child sets the one the others must share.
    // Children in kilograms, kilograms and pieces give false at the third, and so does a child
    // that lacks efHASNATDATA.
    const int unit = total ? (first ? first->GetUnitCode() : -1) : FUnitCode;
    for (int i = 0; i < GetCount(); ++i) {
        auto *child = dynamic_cast<TKvorItem *>(GetItems(i));
        if (!child || child->GetUnitCode() != unit || !child->EcoFlagSet(efHASNATDATA))
            return false;
    }
    return true;
}

int TCustomGoodsItem::GetAllowedChangingUnit()
{
    return AllowedChangingUnit(this, FUnitCode);
}

void TCustomGoodsItem::Insert(int Idx, TKvorObject *AItem)
{
    TCustomEcoItem::Insert(Idx, AItem);
    auto *child = dynamic_cast<TKvorItem *>(AItem);
    if (GetInUse() || !child)
        return;
    if (!child->EcoFlagSet(efHASNATDATA)) {
        SetEcoFlags(TEcoFlags{efHASNATDATA}, false);
        return;
    }
    bool differs = false;
    // The base Insert has already put the child into the list, so it is skipped here to compare it
    // only with its siblings.
    for (int i = 0; i < GetCount(); ++i)
        if (auto *other = dynamic_cast<TKvorItem *>(GetItems(i)); other && other != child)
            differs = differs || other->GetUnitCode() != child->GetUnitCode();
    if (EcoFlagSet(efTOTAL)) {
        if (EcoFlagSet(efHASNATDATA) && differs)
            SetEcoFlags(TEcoFlags{efHASNATDATA}, false);
    } else if (child->GetUnitCode() != FUnitCode) {
        // A group has a unit of its own, and a child in another unit costs it both the quantity
        // flag and that unit. A total loses only the flag. Nothing here sets the flag again.
        SetEcoFlags(TEcoFlags{efHASNATDATA}, false);
        FUnitCode = -1;
    }
}

void TCustomGoodsItem::SetNewUnitValue(int ACode, int RecalcMode, double ARate)
{
    // Only rows without children hold figures to convert. A zero rate is excluded because the
    // prices below are divided by it.
    if (ACode != FUnitCode && GetCount() == 0 && RecalcMode != 0 && ARate != 0) {
        RunInUpdate([&] {
            SetGRValue(0, GetGRValue(0) * ARate);
            for (int i = 1; i <= GetRange(); ++i) {
                // Quantities are multiplied by the rate while the sums stay. At a rate of 1000, a
                // quantity of 2 at 500 becomes 2000, and the price is taken again from the sum,
                // 1000 / 2000 = 0.5. Where only a price is entered there is no sum to derive it
                // from, so the price itself is divided.
                if (const Currency bn = GetBNValue(i); !bn.IsZero()) {
                    SetBNValue(i, bn * ARate);
                    SetBCValue(i, EcoDivide(GetBSValue(i), GetBNValue(i)));
                } else if (const Currency bc = GetBCValue(i); !bc.IsZero()) {
                    SetBCValue(i, bc / ARate);
                }
                if (const Currency n = GetNValue(i); !n.IsZero()) {
                    SetNValue(i, n * ARate);
                    SetCValue(i, EcoDivide(GetSValue(i), GetNValue(i)));
                } else if (const Currency c = GetCValue(i); !c.IsZero()) {
                    SetCValue(i, c / ARate);
                }
                SetGLValue(i, GetGLValue(i) * ARate);
            }
        });
        // Needed because SetGRValue does not mark the row modified inside an update.
        SetModified(true);
    }
    // Runs for every mode, and last, because the condition above compares ACode with the unit the
    // row had before the change.
    TCustomEcoItem::SetNewUnitValue(ACode, RecalcMode, ARate);
}

// ---- TCustomPlanGoodsItem -------------------------------------------------------------------------

int TCustomPlanGoodsItem::GetDefaultFieldsCount()
{
    // Older formats stored fewer fields per period: 16 before version 9 and 17 in versions 9 and
    // 10. Version 0 and later versions take the current count.
    const qint32 version = ReadingFormatVersion();
    if (version > 0 && version < 9)
        return 16;
    if (version == 9 || version == 10)
        return 17;
    return DefaultFieldsCount();
}

void TCustomPlanGoodsItem::SetSValue(int I, Currency Value)
{
    if (!InRange(I) || !Store(I, kS, Value) || GetLoading())
        return;
    if (FParent)
        FParent->SetModified(true);
    // The quantity is held and the price follows the sum: 1000 over 40 units gives 25. The early
    // return above keeps a loaded price from being replaced in this way.
    SetCValue(I, EcoDivide(Value, GetNValue(I)));
}

void TCustomPlanGoodsItem::RecalcByNValue(int I, Currency N)
{
    SetCValue(I, EcoDivide(GetSValue(I), N));
}

void TCustomPlanGoodsItem::SetGLValue(int I, Currency Value)
{
    if (InRange(I) && Store(I, fGL, Value) && !GetLoading())
        SetModified(true);
}

void TCustomPlanGoodsItem::SetCostRestValue(int I, Currency Value)
{
    const bool wasUpdating = Updating();
    // Only the opening cost, changed outside loading and outside an update, marks the row
    // modified. Values at later positions are stored without that mark.
    if (InStockRange(I) && Store(I, fCostRest, Value) && !GetLoading() && I == 0 && !wasUpdating)
        SetModified(true);
}

void TCustomPlanGoodsItem::SetCPValue(int I, Currency Value)
{
    const bool wasUpdating = Updating();
    if (InRange(I) && Store(I, fCP, Value) && !GetLoading() && !wasUpdating)
        SetModified(true);
}

void TCustomPlanGoodsItem::SetNDSValue(int I, Currency Value)
{
    // The parent is marked, not this row, and a row without a parent marks nothing.
    if (InRange(I) && Store(I, fNDS, Value) && !GetLoading() && FParent)
        FParent->SetModified(true);
}

void TCustomPlanGoodsItem::SetPayNDSValue(int I, Currency Value)
{
    if (InRange(I))
        StoreMatrixValue(I, fPayNDS, Value);
}

void TCustomPlanGoodsItem::SetImpNDSValue(int I, Currency Value)
{
    if (InRange(I))
        Store(I, fImpNDS, Value);
}

void TCustomPlanGoodsItem::SetImpExciseValue(int I, Currency Value)
{
    if (InRange(I))
        Store(I, fImpExcise, Value);
}

void TCustomPlanGoodsItem::SetExpCPValue(int I, Currency Value)
{
    if (InRange(I))
        Store(I, fExpCP, Value);
}

void TCustomPlanGoodsItem::SetGoodsSumValue(int I, Currency Value)
{
    if (InRange(I))
        Store(I, fGoodsSum, Value);
}

void TCustomPlanGoodsItem::GetData(Currency &AData, int I, int J)
{
    switch (J) {
    // The kinds a window edits through the only partner row read as the row's own.
    case 40: case 41: case 42:
    case 44: case 45: case 46: GetData(AData, I, J - 40); return;
    case 9: AData = GetNDSValue(I); return;
    case 13: AData = GetExpCPValue(I); return;
    case 17: AData = GetCostRestValue(I); return;
    case eco::kKindStockChange:
        AData = Currency();
        if (!InRange(I))
            return;
        // A group adds up its rows: an evaluation from the first plan period
        // leaves its own figure of the start as it was.
        if (GetCount() == 0)
            AData = GetCostRestValue(I) - GetCostRestValue(0);
        for (int k = 0; k < GetCount(); ++k)
            if (auto *row = dynamic_cast<TCustomPlanGoodsItem *>(GetItems(k)))
                AData += KindOf(row, I, J);
        return;
    case 18:
    case 20: AData = Currency(); return;
    // The full import-side sum of the three parts that kinds 22, 24 and 25 return singly: 100 + 20
    // + 5 gives 125.
    case 21: AData = GetCPValue(I) + GetImpNDSValue(I) + GetImpExciseValue(I); return;
    case 22: AData = GetCPValue(I); return;
    case 24: AData = GetImpNDSValue(I); return;
    case 25: AData = GetImpExciseValue(I); return;
    case 28: AData = GetPayNDSValue(I); return;
    case 52: AData = AcquisitionCost(I); return;
    case 53:
        // The cost of losses is what remains of the stock: opening 500 plus acquired 1000, less
        // closing 300 and sold 1150, leaves 50. Without a lost quantity the answer is 0 whatever
        // the remainder. The test also keeps I - 1 from being used outside the range, where
        // GetGLValue gives zero.
        AData = GetGLValue(I).IsZero() ? Currency()
                                       : GetCostRestValue(I - 1) + AcquisitionCost(I) - GetCostRestValue(I) -
                                             GetGoodsSumValue(I);
        return;
    case 205:
        if (SummableQuantities())
            AData = GetUValue(5, I);
        return;
    case 206:
        // As with kind 205, the caller's value stays when the quantities have no common unit, so
        // callers should set AData beforehand.
        if (SummableQuantities()) {
            const Currency quantity = GetUValue(5, I);
            AData = GoodsRatio(GetLValue(4, I), quantity, Currency::kScale);
        }
        return;
    case 252: AData = GetLValue(52, I); return;
    case 253: AData = GetLValue(53, I); return;
    default: TCustomGoodsItem::GetData(AData, I, J);
    }
}

void TCustomPlanGoodsItem::SetData(Currency AData, int I, int J)
{
    switch (J) {
    case 9: SetNDSValue(I, AData); return;
    case 13: SetExpCPValue(I, AData); return;
    case 17: SetCostRestValue(I, AData); return;
    case 22: SetCPValue(I, AData); return;
    case 24: SetImpNDSValue(I, AData); return;
    case 25: SetImpExciseValue(I, AData); return;
    case 28: SetPayNDSValue(I, AData); return;
    case 50: SetGoodsSumValue(I, AData); return;
    default: TCustomGoodsItem::SetData(AData, I, J);
    }
}

void TCustomPlanGoodsItem::AskData(void *P)
{
    auto *r = CreateStructAs<TGoodsItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r) {
        TCustomGoodsItem::AskData(P);
        return;
    }
    const int p = IndexOfDate(r->Date);
    // A date outside the row is an error for the reader, whereas AssignData quietly ignores it.
    // CloneItemTo therefore checks the date before it asks.
    KVOR_ASSERT(InStockRange(p), "TCustomPlanGoodsItem.AskData");
    r->NDS = GetNDSRate();
    r->GR = GetGRValue(p);
    // The opening position has no sales or purchases. BS carries the cost of the opening stock
    // instead of a purchase sum, and AssignData reads it back in the same sense.
    if (p == 0) {
        r->S = r->N = r->C = r->BN = r->BC = r->GL = Currency();
        r->BS = GetCostRestValue(0);
        return;
    }
    r->S = GetSValue(p);
    r->N = GetNValue(p);
    r->C = GetCValue(p);
    r->BS = GetBSValue(p);
    r->BN = GetBNValue(p);
    r->BC = GetBCValue(p);
    r->GL = GetGLValue(p);
    r->CP = GetCPValue(p);
    r->ImpExcise = GetImpExciseValue(p);
    r->ImpNDS = GetImpNDSValue(p);
    r->ExpCP = GetExpCPValue(p);
    r->PayNDS = GetPayNDSValue(p);
}

void TCustomPlanGoodsItem::AssignData(void *P)
{
    auto *r = CreateStructAs<TGoodsItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r)
        return;
    const int p = IndexOfDate(r->Date);
    if (!InStockRange(p))
        return;
    // The sums come last in each group of three because, outside loading, setting a quantity or a
    // changed sum recomputes the price. The given sum is thus what stays, with the price fitted to
    // it; while loading, the sum setters leave the given prices alone.
    if (p > 0) {
        SetNValue(p, r->N);
        SetCValue(p, r->C);
        SetSValue(p, r->S);
        SetBNValue(p, r->BN);
        SetBCValue(p, r->BC);
        SetBSValue(p, r->BS);
        SetGLValue(p, r->GL);
        // These amounts are accepted only while loading; at other times the values in the record
        // are ignored.
        if (GetLoading()) {
            SetNDSValue(p, r->NDS);
            SetPayNDSValue(p, r->PayNDS);
            SetImpExciseValue(p, r->ImpExcise);
            SetCPValue(p, r->CP);
            SetImpNDSValue(p, r->ImpNDS);
            SetExpCPValue(p, r->ExpCP);
        }
    } else {
        SetCostRestValue(0, r->BS);
        // At the opening position NDS is the rate of the row, while the loading branch above
        // stores the same field as the amount of a period.
        SetNDSRate(r->NDS);
    }
    // Shared by both branches, since the stock quantity exists at the opening position too. At a
    // later position of a row without children, a changed value also runs CheckStock.
    SetGRValue(p, r->GR);
}
