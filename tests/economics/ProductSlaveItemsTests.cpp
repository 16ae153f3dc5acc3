// Dependent rows of products: work in progress carried from period to
// period in quantity and in money, its checks against the product's
// work-in-progress percent, and the opening values never entered.

#include "common/EcoFixtures.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "economics/EcoConsts.h"
#include "economics/ProductItems.h"
#include "economics/ProductSlaveItems.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// A product whose work in progress is calculated, with a percent per period.
class WipProduct : public TProductItem
{
public:
    using TProductItem::TProductItem;
    double Percent = 0;
    double Opening = 0;
    double Consumed = 0;                       // kind 25: taken by consumers
    std::map<std::pair<int, int>, double> Kinds;   // (period, kind) -> value, before all else
    double NormOne = 0;                        // info 173 for any expense row
    bool Wip = true;
    bool GetNZPCalculation() override { return Wip; }
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override
    {
        if (auto *q = Dst.As<TRowInfoDouble>(); q && Code == 173) {
            q->Value = NormOne;
            return Code;
        }
        return TProductItem::GetInfo(Dst, Code, I, J);
    }
    void GetData(Currency &AData, int I, int J) override
    {
        if (auto it = Kinds.find({I, J}); it != Kinds.end()) {
            AData = Cur(it->second);
            return;
        }
        if (J == 25) {
            AData = Cur(Consumed);
            return;
        }
        if (J == 23) {
            AData = Cur(Percent);
            return;
        }
        if (J == 6 && I == 0) {
            AData = Cur(Opening);
            return;
        }
        TProductItem::GetData(AData, I, J);
    }
};

// Product 301 and an expense row (quantities in group 1, money elsewhere)
// with the dependent row of the product; the expense row's price is 12.
struct WipVariant {
    explicit WipVariant(qint16 OwnerGroup) : v(Plan)
    {
        product = new WipProduct(v.Family(20));
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        record.ItemGroupNo = 1;
        record.ItemIdentNo = 301;
        record.ItemName = QStringLiteral("Кирпич");
        product->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        owner = v.Row<TestCostRow>(21, OwnerGroup, 310);
        owner->InTotal = meINTOTAL;
        row = new TProductSlaveItem(owner->Links.get());
        row->SetMasterIdent(301);
        v.Link();
        owner->RunInUpdate([&] {
            for (int t = 0; t <= v.Project->GetRange(); ++t)
                owner->SetCValue(t, Cur(12));
        });
    }
    std::vector<EcoProblem> Errors(int Code)
    {
        return EcoProblems(dynamic_cast<TFamily *>(owner->Owner())->ErrorList(), Code);
    }

    EcoVariant v;
    WipProduct *product = nullptr;
    TestCostRow *owner = nullptr;
    TProductSlaveItem *row = nullptr;
};

TEST(ProductWip, AQuantityRowValuesItsOutputFromTheEarlierWorkInProgressFirst)
{
    WipVariant w(1);
    ASSERT_FALSE(w.row->GetIsNormByCost());
    ASSERT_TRUE(w.row->GetNZPCalculation());
    // 10 units worth 100 in progress at the end of period 1.
    w.row->SetAddData(132, 1, 10.0);
    w.row->SetAddData(133, 1, 100.0);
    struct Case {
        double Input, Output, OutputValue, ClosingNat, ClosingValue;
    } cases[] = {
        {3, 4, 40, 9, 60 + 3 * 12},   // covered by the earlier stock, at its average of 10
        {7, 15, 160, 2, 2 * 12},      // all of the earlier 100 plus 5 units at 12
    };
    for (const Case &c : cases) {
        w.row->SetValue(c.Input, 2, 34);
        w.row->SetValue(c.Output, 2, 0);
        w.row->CalcCurrentCost(2);
        EXPECT_DOUBLE_EQ(w.row->GetValue(2, 14), c.OutputValue) << c.Output;
        EXPECT_DOUBLE_EQ(w.row->GetAddData(132, 2), c.ClosingNat) << c.Output;
        EXPECT_DOUBLE_EQ(w.row->GetAddData(133, 2), c.ClosingValue) << c.Output;
    }
    EXPECT_TRUE(w.Errors(11551).empty());
}

// Costing hands a norm link its product's produced quantity instead of
// letting each link ask for it: the link answers as it would alone, for rows
// in quantity and in money, with and without work in progress, per unit and
// per product, and with nothing produced; a quantity handed for another
// product is not taken.
TEST(ProductWip, ALinkAnswersAlikeWithItsProductsQuantityHandedToIt)
{
    constexpr int P = 2;
    for (const qint16 group : {qint16(1), qint16(2)})
        for (const bool wip : {true, false})
            for (const TVarExpenses mode : {meFORUNIT, meFOREACH})
                for (const double produced : {8.0, 0.0}) {
                    WipVariant w(group);
                    w.product->Wip = wip;
                    w.owner->InTotal = mode;
                    w.product->Kinds[{P, eco::kKindQuantity}] = produced;
                    w.row->SetDataValue(TProductSlaveItem::drNorm, P, 2.5);
                    w.row->SetDataValue(TProductSlaveItem::drMoney, P, 45);
                    w.row->SetDataValue(TProductSlaveItem::drInput, P, 30);
                    for (const int kind : {0, eco::kKindQuantity, eco::kKindSAlias14, eco::kKindNormPerUnit, eco::kKindNormByNat,
                                           eco::kKindSAlias33, eco::kKindNAlias34, 130}) {
                        const double alone = w.row->GetValue(P, kind);
                        EXPECT_DOUBLE_EQ(TProductSlaveItem::ValueWithQuantity(w.row, w.product, P, kind, &produced, nullptr),
                                         alone)
                            << "group " << group << " wip " << wip << " mode " << int(mode) << " produced " << produced
                            << " kind " << kind;
                        const double other = 1000, norm = 2.5;
                        EXPECT_DOUBLE_EQ(TProductSlaveItem::ValueWithQuantity(w.row, w.owner, P, kind, &other, nullptr),
                                         alone)
                            << "another master; kind " << kind;
                        // The norm as a costing walk copied it, the quantity asked of the product.
                        EXPECT_DOUBLE_EQ(TProductSlaveItem::ValueWithQuantity(w.row, w.product, P, kind, nullptr, &norm),
                                         alone)
                            << "copied norm; kind " << kind;
                    }
                }
}

// An expense row sums its norms over several periods at once, link by link:
// each period's sum is what asking the list period by period gives, for
// rows in quantity and in money, with and without work in progress, and
// beyond the variant's last period.
TEST(ProductWip, ARowsNormsSummedOverPeriodsAnswerAsPeriodByPeriod)
{
    for (const qint16 group : {qint16(1), qint16(2)})
        for (const bool wip : {true, false})
            for (const TVarExpenses mode : {meFORUNIT, meFOREACH}) {
                WipVariant w(group);
                w.product->Wip = wip;
                w.owner->InTotal = mode;
                auto *second = new TProductSlaveItem(w.owner->Links.get());
                second->SetMasterIdent(301);
                w.v.Link();
                const int range = w.v.Project->GetRange();
                for (int t = 1; t <= range; ++t) {
                    w.product->Kinds[{t, eco::kKindQuantity}] = t % 3 == 0 ? 0.0 : 4.0 + t;
                    for (TProductSlaveItem *link : {w.row, second}) {
                        const double k = link == w.row ? 1.0 : 0.37;
                        link->SetDataValue(TProductSlaveItem::drNorm, t, k * (2.5 + t % 4));
                        link->SetDataValue(TProductSlaveItem::drMoney, t, k * (45 + t));
                        link->SetDataValue(TProductSlaveItem::drInput, t, k * (30 - t % 5));
                    }
                }
                for (const int kind : {0, eco::kKindQuantity, eco::kKindSAlias14, eco::kKindSAlias33, eco::kKindNAlias34, 130})
                    for (const auto &[from, to] : {std::pair{1, range}, std::pair{2, range + 2}, std::pair{0, 1}}) {
                        const std::vector<Currency> sums = w.owner->Links->GetPeriodsData(from, to, kind);
                        ASSERT_EQ(sums.size(), size_t(to - from + 1));
                        for (int t = from; t <= to; ++t) {
                            Currency alone;
                            w.owner->Links->GetData(alone, t, kind);
                            EXPECT_EQ(sums[size_t(t - from)], alone)
                                << "group " << group << " wip " << wip << " mode " << int(mode) << " kind " << kind
                                << " period " << t;
                        }
                    }
            }
}

TEST(ProductWip, AShortfallCountsOnlyBeyondATenThousandthOfAUnit)
{
    WipVariant w(1);
    w.row->SetAddData(132, 1, 10.0);
    w.row->SetAddData(133, 1, 100.0);
    w.row->SetValue(15.0, 2, 0);
    w.row->SetValue(4.99995, 2, 34);           // 0.00005 short: rounding
    w.row->CalcCurrentCost(2);
    EXPECT_TRUE(w.Errors(11551).empty());
    EXPECT_EQ(w.row->GetAddData(132, 2), 0.0);
    w.row->SetValue(4.9998, 2, 34);
    w.row->CalcCurrentCost(2);
    const auto errors = w.Errors(11551);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Period, 2);
    EXPECT_EQ(errors[0].Group, 310);           // keyed by the expense row and the product
    EXPECT_EQ(errors[0].Ident, 301);
    EXPECT_EQ(w.row->GetAddData(132, 2), 0.0);
}

TEST(ProductWip, AllInProgressKeepsEverythingAndTheProblemBelongsToItsPeriod)
{
    WipVariant w(2);                           // a money row
    ASSERT_TRUE(w.row->GetIsNormByCost());
    w.product->SetEcoFlags(TEcoFlags{efNZPBYPERCENT}, true);
    w.product->Percent = 100;
    w.row->SetAddData(133, 1, 50.0);
    w.row->SetValue(30.0, 2, 33);              // input
    w.row->SetValue(20.0, 2, 0);               // output entered anyway
    w.row->CalcCurrentCost(2);
    auto errors = w.Errors(11591);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Period, 2);
    EXPECT_DOUBLE_EQ(w.row->GetAddData(133, 2), 80.0);   // output 0: all stays in progress
    // The next calculation of the period clears its own problem.
    w.row->SetValue(0.0, 2, 0);
    w.row->CalcCurrentCost(2);
    EXPECT_TRUE(w.Errors(11591).empty());
}

TEST(ProductWip, AnOpeningNeverEnteredComesFromTheFirstInputAndIsStoredFromVersion33)
{
    WipVariant w(2);
    w.product->Opening = 1;                    // the product has opening work in progress
    EXPECT_EQ(w.row->GetAddData(133, 0), -1.0);
    w.row->SetValue(40.0, 1, 33);
    EXPECT_DOUBLE_EQ(w.row->GetValue(0, 6), 0.0);   // no ratio of the product: nothing
    w.row->SetValue(25.0, 0, 6);               // entered by the user
    EXPECT_DOUBLE_EQ(w.row->GetValue(0, 6), 25.0);

    for (int version : {32, 33}) {
        TStreamFormatVersionGuard guard(version);
        TMemoryStream stream;
        w.row->SaveHeadToStream(stream);
        auto *copy = new TProductSlaveItem(w.owner->Links.get());
        stream.SetPosition(0);
        copy->LoadHeadFromStream(stream);
        EXPECT_EQ(copy->GetAddData(133, 0), version == 33 ? 25.0 : -1.0) << version;
        // A figure of a period asked for afterwards keeps the openings read.
        copy->SetAddData(130, 1, 5.0);
        EXPECT_EQ(copy->GetAddData(133, 0), version == 33 ? 25.0 : -1.0) << version;
        EXPECT_EQ(copy->GetAddData(132, 0), version == 33 ? w.row->GetAddData(132, 0) : -1.0) << version;
        EXPECT_EQ(copy->GetAddData(130, 1), 5.0) << version;
        delete copy;
    }
}

TEST(ProductWip, TheStockCostFromAnExpenseAveragesTheStockHeldAndThePeriodsOutput)
{
    WipVariant w(2);
    w.row->SetValue(90.0, 2, 0);               // 90 of this expense in the output of period 2
    w.row->SetAddData(130, 1, 5.0);            // 5 per unit of the stock at the end of period 1
    struct Case {
        double Stock, Produced, UnitCost;
    } cases[] = {
        {10, 30, (50 + 90) / 40.0},
        {-5, 30, 90 / 30.0},                   // a negative stock holds nothing
        {10, 0, 5},                            // nothing made: the stock's own cost
        {0, 0, 0},
    };
    for (const Case &c : cases) {
        w.product->Kinds[{1, 7}] = c.Stock;
        w.product->Kinds[{2, 3}] = c.Produced;
        EXPECT_DOUBLE_EQ(w.row->CalcRealizeData(2), c.UnitCost) << c.Stock << " " << c.Produced;
        EXPECT_DOUBLE_EQ(w.row->GetValue(2, 130), c.UnitCost);
        EXPECT_EQ(w.row->GetValue(2, 131), 0.0);   // a money row has no quantity per unit
    }
    // Sold 4 units: their cost from this expense.
    w.product->Kinds[{2, 1}] = 4;
    EXPECT_DOUBLE_EQ(w.row->GetValue(2, 100), 0.0);
    w.row->SetAddData(130, 2, 3.5);
    EXPECT_DOUBLE_EQ(w.row->GetValue(2, 100), 14.0);
}

// ---- links to semi-finished products ------------------------------------------------------

// A semi-finished product (group 1, ident 320) with its consumer list: its
// unit cost by component per period, and a unit cost and a norm per unit
// from any expense row.
class SemiRow : public TProductItem
{
public:
    explicit SemiRow(TKvorHostObject *AOwner) : TProductItem(AOwner), Links(std::make_unique<TMasterObject>(this)) {}
    std::map<std::pair<int, int>, double> Kinds;   // (period, kind) -> value
    std::map<int, double> CostOne;                 // period -> info 282
    double NormOne = 0;                            // info 173
    TNZPMethod Method = nzpFULLCOST;
    TVarExpenses GetNormMethod() override { return meINTOTAL; }
    TNZPMethod GetNZPMethod() override { return Method; }
    void GetData(Currency &AData, int I, int J) override
    {
        if (auto it = Kinds.find({I, J}); it != Kinds.end()) {
            AData = Cur(it->second);
            return;
        }
        TProductItem::GetData(AData, I, J);
    }
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override
    {
        if (auto *q = Dst.As<TRowInfoDouble>(); q && (Code == 282 || Code == 173)) {
            q->Value = Code == 282 ? CostOne[I] : NormOne;
            return Code;
        }
        return TProductItem::GetInfo(Dst, Code, I, J);
    }
    std::unique_ptr<TMasterObject> Links;
};

// Product 301 consumes the semi-finished product 320 through one link; the
// link's norms are totals (quantities put in and finished per period).
struct SemiVariant {
    SemiVariant() : v(Plan)
    {
        product = Make<WipProduct>(301, u"Кирпич"_s);
        semi = Make<SemiRow>(320, u"Глина"_s);
        link = new TSemiProductLinkItem(semi->Links.get());
        link->SetMasterIdent(301);
        v.Link();
        semi->Links->Init(nullptr);
    }
    template <class T>
    T *Make(qint16 Ident, const QString &Name)
    {
        auto *row = new T(v.Family(20));
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        record.ItemGroupNo = 1;
        record.ItemIdentNo = Ident;
        record.ItemName = Name;
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        return row;
    }
    // Period P: Input units put in, Output finished; components per unit.
    void Period(int P, double Input, double Output, std::array<double, 4> Unit)
    {
        link->SetValue(Input, P, 34);
        link->SetValue(Output, P, 0);
        for (int k = 0; k < 4; ++k)
            semi->Kinds[{P, 173 + k}] = Unit[size_t(k)];
        semi->CostOne[P] = Unit[0];
        link->CalcCurrentCost(P);
    }

    EcoVariant v;
    WipProduct *product = nullptr;
    SemiRow *semi = nullptr;
    TSemiProductLinkItem *link = nullptr;
};

TEST(SemiProductLinks, ComponentsLeaveTheConsumersWorkInProgressFirstInFirstOut)
{
    SemiVariant s;
    ASSERT_FALSE(s.link->GetIsNormByCost());
    ASSERT_EQ(s.link->GetInTotal(), meINTOTAL);    // the semi-finished product's norm method
    ASSERT_TRUE(s.link->GetNZPCalculation());
    // Period 1: 10 units in at 5.00 (3.00 materials, 1.50 wages, 0.50 insurance), 6 out.
    s.Period(1, 10, 6, {5, 3, 1.5, 0.5});
    EXPECT_DOUBLE_EQ(s.link->GetValue(1, 166), 30.0);
    EXPECT_DOUBLE_EQ(s.link->GetValue(1, 177), 20.0);
    EXPECT_DOUBLE_EQ(s.link->GetValue(1, 167), 18.0);
    EXPECT_DOUBLE_EQ(s.link->GetValue(1, 179), 6.0);
    EXPECT_DOUBLE_EQ(s.link->GetValue(1, 155), 3.0);
    EXPECT_DOUBLE_EQ(s.link->GetAddData(132, 1), 4.0);
    struct Case {
        double Output, Out173, Closing173, Out174;
    } cases[] = {
        {8, 20 + 4 * 6, 0, 12 + 4 * 4},   // the 4 units held at 5.00 first, then 4 at 6.00
        {2, 10, 34, 6},                   // within the earlier units: at their average
    };
    for (const Case &c : cases) {
        s.Period(2, 4, c.Output, {6, 4, 1.5, 0.5});
        EXPECT_DOUBLE_EQ(s.link->GetValue(2, 166), c.Out173) << c.Output;
        EXPECT_DOUBLE_EQ(s.link->GetValue(2, 177), c.Closing173) << c.Output;
        EXPECT_DOUBLE_EQ(s.link->GetValue(2, 167), c.Out174) << c.Output;
        // The same split asked for one expense article whose unit cost is the component's.
        TRowInfoDouble q{s.semi, 0};
        s.link->GetInfo(&q, 266, 2, 0);
        EXPECT_DOUBLE_EQ(q.Value, c.Closing173) << c.Output;
        s.link->GetInfo(&q, 166, 2, 0);
        EXPECT_DOUBLE_EQ(q.Value, c.Out173) << c.Output;
        s.link->GetInfo(&q, 280, 2, 0);
        EXPECT_DOUBLE_EQ(q.Value, c.Out173) << c.Output;
    }
    // The first period values the output at the average of opening and input.
    TRowInfoDouble q{s.semi, 0};
    s.link->GetInfo(&q, 166, 1, 0);
    EXPECT_DOUBLE_EQ(q.Value, 30.0);

    // Valued by materials only: the material part mirrors the total, wages and insurance stay 0.
    s.semi->Method = nzpMATRES;
    s.Period(2, 4, 2, {6, 4, 1.5, 0.5});
    EXPECT_DOUBLE_EQ(s.link->GetValue(2, 167), 10.0);
    EXPECT_DOUBLE_EQ(s.link->GetValue(2, 178), 34.0);
    for (int kind : {169, 179, 155, 180})
        EXPECT_EQ(s.link->GetValue(2, kind), 0.0) << kind;
}

TEST(SemiProductLinks, TheNormPerUnitAndAnOutputWithoutWorkInProgress)
{
    SemiVariant s;
    s.semi->NormOne = 2.5;
    s.product->SetData(Cur(4), 1, 3);          // 4 units of the product made
    s.link->SetValue(8.0, 1, 34);
    TRowInfoDouble q{s.semi, 0};
    s.link->GetInfo(&q, 173, 1, 0);
    EXPECT_DOUBLE_EQ(q.Value, 2.5 * 8 / 4);    // per unit of the consumer's output
    s.product->SetData(Cur(0), 1, 3);
    s.link->GetInfo(&q, 173, 1, 0);
    EXPECT_EQ(q.Value, 0.0);
}

TEST(SemiProductLinks, ASemiFinishedMastersExpenseReachesItThroughItsConsumers)
{
    // The dependent row of an expense on a semi-finished product answers its
    // output from the product's norm and the quantity its consumers took.
    WipVariant w(2);
    w.product->SetEcoFlags(TEcoFlags{efSEMIPRODUCT}, true);
    w.product->NormOne = 1.5;
    w.row->SetValue(30.0, 1, 0);
    EXPECT_EQ(w.row->GetValue(1, 300), 0.0);   // nothing consumed (kind 25)
    w.product->Consumed = 4;
    EXPECT_DOUBLE_EQ(w.row->GetValue(1, 300), 6.0);
    EXPECT_EQ(w.row->GetValue(1, 301), 0.0);   // its quantity is its consumers'
    w.product->SetEcoFlags(TEcoFlags{efSEMIPRODUCT}, false);
    EXPECT_DOUBLE_EQ(w.row->GetValue(1, 300), 30.0);
}

} // namespace
