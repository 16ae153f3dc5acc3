#include "assets/ProfitFamily.h"

#include "assets/AssetValues.h"
#include "assets/FundsItems.h"
#include "assets/PayItems.h"
#include "assets/TaxFamily.h"
#include "assets/TaxRules.h"
#include "core/DateManagers.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/StreamFormat.h"
#include "economics/EcoConsts.h"
#include "economics/OneDataItems.h"
#include "economics/ProductItems.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using AssetValues::KindOf;
using AssetValues::OwnRowRecord;
using AssetValues::RequiredRow;

KVOR_DEFINE_OBJECT_CLASS(TGlbProfitFamily, TFamily)
KVOR_DEFINE_OBJECT_CLASS(TProfitFamily, TByGlbFamily)

namespace {

// The cost of the goods lost in period I under a goods row, leaf by leaf (a
// group's quantities need not add up).
Currency GoodsLost(TKvorItem *Row, int I)
{
    if (Row->GetCount() == 0)
        return Row->FlagSet(kFlagDeleted) ? Currency() : KindOf(Row, I, 53);
    Currency sum;
    for (int k = 0; k < Row->GetCount(); ++k)
        if (auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(k)))
            sum += GoodsLost(child, I);
    return sum;
}

constexpr qint16 kPlanProfitGroup = 128;
constexpr qint16 kPaidFromProfitGroup = 64;
constexpr qint16 kReportedFamily = 105;
constexpr qint16 kTaxesFamilyNo = 23;
constexpr qint16 kOperationsFamily = 22;
// The rows of the agricultural tax base that are deducted from the profit.
constexpr qint16 kAgroWriteOffIdent = 9;
constexpr qint16 kPastLossesIdent = 10;
// The data kinds of a fixed-assets row: the costs written off for the
// agricultural tax in a period and the costs an early sale restores.
constexpr int kAgroWrittenOffKind = 23;
constexpr int kAgroRestoredKind = 26;

template <class T>
T *MakeOwnRow(TProfitFamily *Family, const TEcoItemCreateStruct &Record)
{
    auto *row = new T(Family);
    TEcoItemCreateStruct record = Record;
    row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    return row;
}

// V x the rate of data kind 95 (a fraction x 10000, 2000 for 20 %), rounded.
Currency AtRate(Currency V, Currency Rate95)
{
    return Currency::FromLongDouble(V.ToLongDouble() * Rate95.ToLongDouble());
}

// Period I opens a year: the period before it ended in December.
bool OpensYear(TKvorObject *O, int I)
{
    return MonthOfDate(O->GetDate(I - 1)) == 1;
}

} // namespace

TGlbProfitFamily::TGlbProfitFamily(TKvorHostObject *AOwner) : TFamily(AOwner)
{
    FIdentNo = qint16(kProfitFamilyNo + 10000);
}

TProfitFamily::TProfitFamily(TKvorHostObject *AOwner) : TByGlbFamily(AOwner, kProfitFamilyNo, 75)
{
    FProfit = MakeOwnRow<TOneDataEcoItem>(
        this, OwnRowRecord(kPlanProfitGroup, 0, u"Чистая прибыль (убыток)"_s, TEcoFlags{efTOTAL, efNOEDIT}, 0));
    FValProfit = MakeOwnRow<TOneDataEcoItem>(this, OwnRowRecord(kPlanProfitGroup, 1, u"Прибыль (убыток) до налогообложения"_s,
                                                                TEcoFlags{efTOTAL, efNOEDIT}, 5100));
    FNalProfit = MakeOwnRow<TOneDataItem>(this, OwnRowRecord(kPlanProfitGroup, 2, u"Налоговая база для налога на прибыль"_s,
                                                             TEcoFlags{}, 5200, eco::kNotEditableFlag));
}

TProfitFamily::~TProfitFamily()
{
    ReleaseLinkedRows();
}

void TProfitFamily::ReleaseLinkedRows()
{
    // The profit rows only refer to the rows they add up (of other sections,
    // which may be gone already).
    for (TKvorItem *row : {static_cast<TKvorItem *>(FValProfit), static_cast<TKvorItem *>(FNalProfit),
                           static_cast<TKvorItem *>(FProfit)})
        while (row && row->GetCount() > 0)
            row->RemoveFromList(row->GetItems(row->GetCount() - 1));
    FCostOfSales = nullptr;
    FProducts = nullptr;
    FGoods = nullptr;
}

Currency TProfitFamily::CostOfSales(int I)
{
    Currency cost = FCostOfSales->GetSValue(I);
    if (FProducts)
        cost -= KindOf(FProducts, I, eco::kKindStockChange) - KindOf(FProducts, I - 1, eco::kKindStockChange);
    // The goods lost leave the stock at their cost without being sold: the
    // purchase cost of the goods sold leaves them out, and the profit
    // charges them here, so that what the stock loses reaches the equity.
    if (FGoods)
        cost += GoodsLost(FGoods, I);
    return cost;
}

void TProfitFamily::LinkProfitRows()
{
    ReleaseLinkedRows();
    const auto row = [this](TKvorObject *O) { return dynamic_cast<TKvorItem *>(O); };
    TKvorItem *revenue = row(DoGetGainItem());
    FCostOfSales = row(DoGetCostPriceItem());
    // A service plan's family of that number holds its services, which keep no stock.
    FProducts = dynamic_cast<TCustomProductItem *>(SearchObject(eco::kPlanProductFamily, 1, 0));
    FGoods = dynamic_cast<TKvorItem *>(SearchObject(eco::kTradeFamily, 1, 0));
    TKvorItem *other = row(SearchObject(kOperationsFamily, 48, 0));
    FValProfit->RunInUpdate([&] {
        for (TKvorItem *child : {revenue, FCostOfSales, other})
            if (child)
                FValProfit->Add(child);
    });
    FValProfit->SetOnEvaluate([this](TKvorItem *Item, int FromIndex, int ToIndex) {
        for (int t = std::max(FromIndex, 1); t <= ToIndex; ++t) {
            Currency sum;
            for (int k = 0; k < Item->GetCount(); ++k)
                if (auto *child = dynamic_cast<TKvorItem *>(Item->GetItems(k)))
                    sum = child == FCostOfSales ? sum - CostOfSales(t) : sum + child->GetSValue(t);
            Item->SetSValue(t, sum);
        }
    });
    // The profit tax is charged on the profit before tax, which the base by
    // calculation (128, 3) shows. The unified agricultural tax deducts from
    // it what the agricultural base window lists below it: the costs of
    // fixed assets, intangibles and land written off (128, 9) and the losses
    // of past years the user typed (128, 10).
    FNalProfit->SetOnEvaluate([this](TKvorItem *Item, int FromIndex, int ToIndex) {
        TKvorItem *writeOff = FAgroECXN ? FindItemWord(kPlanProfitGroup, kAgroWriteOffIdent) : nullptr;
        TKvorItem *losses = FAgroECXN ? FindItemWord(kPlanProfitGroup, kPastLossesIdent) : nullptr;
        for (int t = std::max(FromIndex, 1); t <= ToIndex; ++t) {
            Currency base = FValProfit->GetSValue(t);
            if (FCalcNalProfit)
                FCalcNalProfit->SetSValue(t, base);
            for (TKvorItem *deducted : {writeOff, losses})
                if (deducted)
                    base -= deducted->GetSValue(t);
            Item->SetSValue(t, base);
        }
    });

    auto *taxes = dynamic_cast<TTaxFamily *>(SearchObject(kTaxesFamilyNo, 0, 0));
    TKvorItem *paidFromProfit = taxes ? taxes->CTotal() : nullptr;
    FProfit->RunInUpdate([&] {
        FProfit->Add(FValProfit);
        // The total of the taxes paid from profit is a subtracted row.
        if (paidFromProfit)
            FProfit->Add(paidFromProfit);
    });
    FProfit->SetOnEvaluate(SumEcoItemEvaluate);
}

TProfitFamily::TPeriodOperation TProfitFamily::MethodAddress(const QString &Name)
{
    if (Name.compare(u"ProfitTaxEvaluate"_s, Qt::CaseInsensitive) == 0)
        return &TProfitFamily::ProfitTaxEvaluate;
    return nullptr;
}

void TProfitFamily::BindProfitTaxRows(TKvorItem *CTotal, TKvorItem *ProfitTax, TKvorItem *ProfitTaxSum,
                                      TKvorItem *AgroTax)
{
    FCTotal = CTotal;
    FProfitTax = ProfitTax;
    FProfitTaxSum = ProfitTaxSum;
    FAgroTax = AgroTax;
}

TKvorObject *TProfitFamily::DoGetProfitItem()
{
    return FProfit;
}

bool TProfitFamily::NeedStoreChild(TKvorObject *AChild)
{
    // Beside the taxes paid from profit, the losses of past years are typed
    // by the user: they are kept with the variant like every typed figure.
    return AChild &&
           (AChild->GetGroupNo() == kPaidFromProfitGroup ||
            (AChild->GetGroupNo() == kPlanProfitGroup && AChild->GetIdentNo() == kPastLossesIdent)) &&
           TByGlbFamily::NeedStoreChild(AChild);
}

TKvorItem *TProfitFamily::StoredRow(qint16 Group, qint16 Ident)
{
    const int version = ReadingFormatVersion();
    // Before version 25 the cumulative rows were computed by other rules: their values do not count.
    if (version < 25 && Group == kPlanProfitGroup && (Ident == 3 || Ident == 5 || Ident == 6))
        return nullptr;
    if (version < 11 && Group == kPlanProfitGroup && Ident == 4) {
        FOldRow = std::make_unique<TOneDataEcoItem>(this);
        RemoveItemFromList(FOldRow.get());
        return FOldRow.get();
    }
    TKvorItem *row = FindItemWord(Group, Ident);
    // A new variant takes the mirrored rows of its template empty.
    if (row && GetIsNewProject() && row->KvorClassType() == &TSimpleItem::ClassInfo)
        return nullptr;
    return row;
}

void TProfitFamily::LoadTailFromStream(TStream &Stream)
{
    try {
        TByGlbFamily::LoadTailFromStream(Stream);
    } catch (...) {
        FOldRow.reset();
        throw;
    }
    FOldRow.reset();
}

void TProfitFamily::Parse()
{
    TByGlbFamily::Parse();
    FCalcNalProfit = FindItemWord(kPlanProfitGroup, 3);
    FSumNalProfit = FindItemWord(kPlanProfitGroup, 5);
    FSumProfitTax = FindItemWord(kPlanProfitGroup, 6);
    LinkProfitRows();
}

void TProfitFamily::Evaluate(int FromIndex, int ToIndex)
{
    // The tax rows are looked up at each evaluation: the taxes section makes
    // them anew when the variant starts or stops paying the agricultural tax.
    auto *taxes = dynamic_cast<TTaxFamily *>(SearchObject(kTaxesFamilyNo, 0, 0));
    BindProfitTaxRows(taxes ? taxes->CTotal() : nullptr, taxes ? taxes->FindItemWord(64, 1) : nullptr, FProfit,
                      taxes ? taxes->FindItemWord(64, 2) : nullptr);
    SetAgroECXN(GetEntType() == etAGRO && GetAgroWithECXN());
    if (ToIndex < 1)
        return;
    const int from = std::max(FromIndex, 1);
    // Without the row of its tax (a variant without a taxes section, or a
    // section mirrored before the variant paid the agricultural tax, which
    // lacks the write-off row that tax reads) the profit is computed without
    // a tax: it never stays unevaluated.
    const bool taxed = FCTotal && (FAgroECXN ? FAgroTax != nullptr : FProfitTax != nullptr) &&
                       (!FAgroECXN || (FindItemWord(kPlanProfitGroup, kAgroWriteOffIdent) &&
                                       SearchObject(kFundsFamilyNo, 8192, 0)));
    RunInUpdate([&] {
        for (int i = from; i <= ToIndex; ++i) {
            if (taxed) {
                ProfitTaxEvaluate(i);
                continue;
            }
            for (TKvorItem *row : {static_cast<TKvorItem *>(FValProfit), static_cast<TKvorItem *>(FNalProfit), FCTotal,
                                   static_cast<TKvorItem *>(FProfit)})
                if (row)
                    row->Evaluate(i, i);
        }
        // The payment terms come before this section: what they pay of the
        // two taxes follows the amounts just computed.
        for (TKvorItem *tax : {FProfitTax, FAgroTax})
            if (TPaymentItem *payment = PaymentRowOf(tax))
                payment->Evaluate(from, ToIndex);
    });
    SetModified(false);
}

Currency TProfitFamily::TaxDueEarlierInYear(int I)
{
    Currency recorded;
    int k = I - 1;
    for (; k >= 1; --k) {
        recorded += FProfitTax->GetSValue(k);
        if (OpensYear(this, k))
            return recorded;
    }
    // The year began before the plan: the tax the statements report for it counts as recorded.
    return recorded + KindOf(RequiredRow(this, kReportedFamily, 1, 1500, "TProfitFamily.ProfitTaxEvaluate"), 0, 0);
}

void TProfitFamily::ProfitTaxEvaluate(int I)
{
    if (I <= 0)
        return;
    constexpr const char *place = "TProfitFamily.ProfitTaxEvaluate";
    for (TKvorItem *bound : {static_cast<TKvorItem *>(FValProfit), static_cast<TKvorItem *>(FNalProfit), FSumNalProfit,
                             FSumProfitTax, FCTotal, FProfitTaxSum, FAgroECXN ? FAgroTax : FProfitTax})
        KVOR_ASSERT(bound != nullptr, "TProfitFamily.ProfitTaxEvaluate");
    FValProfit->Evaluate(I, I);
    if (FAgroECXN) {
        // The costs of fixed assets, intangibles and land the agricultural
        // tax deducts in the period are those its schedule writes off (data
        // kind 23 of the fixed-assets total) less those an early sale
        // restores (kind 26), which the base takes back.
        TKvorItem *funds = RequiredRow(this, kFundsFamilyNo, 8192, 0, place);
        TKvorItem *writeOff = RequiredRow(this, kProfitFamilyNo, kPlanProfitGroup, kAgroWriteOffIdent, place);
        writeOff->SetSValue(I, KindOf(funds, I, kAgroWrittenOffKind) - KindOf(funds, I, kAgroRestoredKind));
    }
    FNalProfit->Evaluate(I, I);
    Currency v = FNalProfit->GetSValue(I);
    if (!OpensYear(this, I)) {
        if (I == 1) {
            Currency earlier = KindOf(RequiredRow(this, kReportedFamily, 1, 9, place), 0, 0);
            if (earlier.IsZero() && !FAgroECXN)
                earlier = KindOf(RequiredRow(this, kReportedFamily, 1, 1400, place), 0, 0);
            v += std::max(earlier, Currency());
        } else {
            v += FSumNalProfit->GetSValue(I - 1);
        }
    }
    FSumNalProfit->SetSValue(I, v);

    if (FAgroECXN) {
        const int month = MonthOfDate(GetDate(I));
        Currency t, due;
        if ((month == 1 || month == 7) && v > Currency()) {
            t = AtRate(v, KindOf(FAgroTax, I, 95));
            due = t;
            const int n = PeriodsInYear[size_t(std::clamp(int(GetTimeType()), 0, 4))];
            if (month == 1 && n > 1) {
                const int half = I - n / 2;
                const Currency firstHalf = half >= 1 ? FSumProfitTax->GetSValue(half)
                                                     : KindOf(RequiredRow(this, kReportedFamily, 1, 7, place), 0, 0);
                due = std::max(t - firstHalf, Currency());
            }
        }
        FSumProfitTax->SetSValue(I, t);
        FAgroTax->SetSValue(I, due);
    } else {
        FProfitTax->SetSValue(I, Currency());
        const Currency t = v > Currency() ? AtRate(v, KindOf(FProfitTax, I, 95)) : Currency();
        FSumProfitTax->SetSValue(I, t);
        // What falls due is the year's tax so far less what its earlier periods
        // recorded as due: a period whose cumulative tax fell pays nothing, and
        // the next one does not pay that fall a second time.
        const Currency due = OpensYear(this, I) ? t : t - TaxDueEarlierInYear(I);
        if (due > Currency())
            FProfitTax->SetSValue(I, due);
        FProfitTax->Evaluate(I, I);
    }
    FCTotal->Evaluate(I, I);
    FCTotal->SetModified(false);
    FProfitTaxSum->Evaluate(I, I);
}
