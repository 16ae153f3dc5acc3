// The totals a user reads in the expense windows of every plan made from the
// shipped templates add up their children: with staff, contributions and the
// property and land taxes charged to the costs, every row that totals the
// rows under it holds their sum, and so does its part in the cost price.
#include "ShippedTemplateFixtures.h"
#include "common/FilledPlans.h"

#include "assets/FundsFamily.h"
#include "assets/FundsItems.h"
#include "core/FlagLetters.h"
#include "economics/EcoItems.h"
#include "partners/PartnerItems.h"
#include "shell/FamilySets.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

std::vector<TemplateKind> PlansOfEveryKind()
{
    std::vector<TemplateKind> plans;
    for (const TemplateKind &k : kTemplateKinds)
        if (!k.IsFact)
            plans.push_back(k);
    return plans;
}

class TotalsOfPlanTemplates : public ShippedTemplates, public ::testing::WithParamInterface<TemplateKind>
{
protected:
    // A quarterly plan of 2016 and 2017 with staff in its first staff rows,
    // the contributions typed, a land plot and fixed assets whose taxes are
    // charged to the costs.
    TProject *FilledPlan()
    {
        TProjectCreateStruct record = NewVariantRecord(GetParam());
        record.PrjFromTime = EncodeDate(2016, 4, 1);
        record.PrjToTime = EncodeDate(2018, 1, 1);
        TProject *v = CreateProjectFromTemplate(&Manager, record);
        EXPECT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
        if (!v)
            return nullptr;
        const qint16 costs = qint16(GetExpensesFamilyNo(v->GetEntType()));
        if (auto *funds = dynamic_cast<TFundsFamily *>(v->GetFamilies(25)); funds && funds->LandItem()) {
            auto *plot = new TOldFundsItem(funds);
            TFundsItemCreateStruct land;
            KvorInitFundsItemCreateStruct(&land);
            land.ItemGroupNo = 8192;
            land.ItemIdentNo = 101;
            land.ItemName = u"Участок"_s;
            land.ItemFlags = kFundsLand;
            land.ItemParentGroupNo = 8192;
            land.ItemParentIdentNo = funds->LandItem()->GetIdentNo();
            land.ItemOrder = 101;
            land.ItemLandCost = Currency::FromInt(1200000);
            plot->CreateParam(static_cast<TKvorCreateStruct *>(&land));
            v->ParseFamilies();
        }
        if (auto *line = InputLine(v, 104, 0, 1220)) {
            line->SetFinData(0, 0, Currency::FromInt(1000000));
            line->SetFinData(0, 1, Currency::FromInt(1000000));
        }
        for (int t = 1; t <= v->GetRange(); ++t) {
            for (const auto &[group, ident, rate] : {std::tuple<qint16, qint16, int>{48, 12, 1500}, {48, 9, 2200},
                                                     {6, 105, 22000}, {6, 102, 2900}, {6, 103, 5100}})
                if (TKvorObject *tax = v->SearchObject(23, group, ident))
                    tax->SetData(Currency::FromInt(rate), t, 2);
            for (const auto &[group, ident, staff] : {std::tuple<qint16, qint16, int>{4, 33, 10}, {2, 7, 4}})
                if (TKvorItem *row = FirstLeaf(v->SearchObject(costs, group, ident))) {
                    row->SetData(Currency::FromInt(staff), t, 1);
                    row->SetData(Currency::FromInt(2500), t, 2);
                }
        }
        v->SetPropertyTaxInMainCost(true);
        v->SetLandTaxInMainCost(true);
        v->RecalcProject(-1, 0, v->GetRange());
        return v;
    }
    static TKvorItem *FirstLeaf(TKvorObject *Row)
    {
        auto *row = dynamic_cast<TKvorItem *>(Row);
        while (row && row->GetCount() > 0)
            row = dynamic_cast<TKvorItem *>(row->GetItems(0));
        return row;
    }
    static Currency Kind(TKvorObject *Row, int I, int J)
    {
        Currency value;
        Row->GetData(value, I, J);
        return value;
    }
};

} // namespace

TEST_P(TotalsOfPlanTemplates, EveryTotalRowOfTheExpensesAddsUpItsChildrenInEveryPeriod)
{
    TProject *v = FilledPlan();
    ASSERT_NE(v, nullptr);
    const qint16 costsNo = qint16(GetExpensesFamilyNo(v->GetEntType()));
    auto *costs = dynamic_cast<TFamily *>(v->GetFamilies(costsNo));
    ASSERT_NE(costs, nullptr);
    int totals = 0;
    bool someFigure = false;
    for (int k = 0; k < costs->GetCount(); ++k) {
        auto *row = dynamic_cast<TCustomEcoItem *>(costs->GetItems(k));
        if (!row || row->GetCount() == 0 || row->GetDeleted() ||
            !(row->EcoFlagSet(efTOTAL) || row->EcoFlagSet(efSUBTOTAL) || row->EcoFlagSet(efSUBSUBTOTAL)))
            continue;
        ++totals;
        for (int t = 1; t <= v->GetRange(); ++t) {
            Currency sum, inCost, childrenInCost;
            for (int c = 0; c < row->GetCount(); ++c) {
                auto *child = dynamic_cast<TCustomEcoItem *>(row->GetItems(c));
                if (!child || child->GetDeleted())
                    continue;
                sum += Kind(child, t, 0);
                childrenInCost += Kind(child, t, 100);
            }
            someFigure = someFigure || !sum.IsZero();
            SCOPED_TRACE(u"(%1; %2, %3) \"%4\", period %5"_s.arg(costsNo)
                             .arg(row->GetGroupNo())
                             .arg(row->GetIdentNo())
                             .arg(row->GetName())
                             .arg(t)
                             .toStdString());
            EXPECT_EQ(Kind(row, t, 0).ToDouble(), sum.ToDouble()) << "the row";
            // Only the plans that make products compute a part in the cost price.
            if (costsNo == 21 && (v->GetEntType() == etPRODUCTION || v->GetEntType() == etAGRO))
                EXPECT_EQ(Kind(row, t, 100).ToDouble(), childrenInCost.ToDouble()) << "its part in the cost price";
        }
    }
    EXPECT_GT(totals, 3);
    EXPECT_TRUE(someFigure);
    // The land tax charged to the costs is among the figures walked.
    if (auto *land = dynamic_cast<TCustomEcoItem *>(v->SearchObject(costsNo, 4, 47)); land && !land->GetDeleted())
        EXPECT_EQ(Kind(land, 1, 0).ToDouble(), 1200000 * 0.015 / 4);
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, TotalsOfPlanTemplates, ::testing::ValuesIn(PlansOfEveryKind()),
                         TemplateTestName);

// The total rows of every other section of a filled plan of every kind, each
// held against the sum of the rows it totals, worked out here. Which rows are
// totals, of which rows and kinds, is the sections' own rule:
//  - taxes: the taxes in the cost price add up the positive amounts of their
//    members, the taxes among the other expenses and those paid from profit
//    their members' amounts, and each of the three what its taxes paid (kind
//    61); the insurance contributions add up their live rows, the pension
//    fund's from 2012 its live rows, the land tax its plots' amounts and
//    bases; the VAT base from sales the positive sales of its members (the
//    materials sold, the rent, the fixed assets sold);
//  - partners: the summary of each status the turnover, the parts, the
//    payments, the VAT and the excise of its partner rows (the computed VAT
//    of each as its VAT), their balances and what they paid or were paid;
//  - other income and expenses, other cash flows, use of profit: each group
//    row its rows, the result of other operations the income less the
//    expenses;
//  - goods: a group the values of its rows, and their quantities when they
//    share a unit;
//  - loans: the six totals the principal outstanding, received and repaid
//    and the interest paid of the agreements of their kinds, to the kopeck.
namespace {

struct FilledTotals : public ShippedTemplates, public ::testing::WithParamInterface<FilledPlanKind> {
    static Currency Value(TKvorObject *Row, int I, int J)
    {
        Currency v;
        if (Row)
            Row->GetData(v, I, J);
        return v;
    }
    static std::vector<TKvorItem *> ChildrenOf(TKvorItem *Row, bool LiveOnly = true)
    {
        std::vector<TKvorItem *> rows;
        for (int k = 0; Row && k < Row->GetCount(); ++k)
            if (auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(k)); child && !(LiveOnly && child->FlagSet(kFlagDeleted)))
                rows.push_back(child);
        return rows;
    }
    // Kind J of Total in every period is the sum of the Term of each of Rows.
    void ExpectSum(TKvorItem *Total, const std::vector<TKvorItem *> &Rows, int J,
                   const std::function<Currency(TKvorItem *, int)> &Term, const std::function<bool(int)> &InPeriod = {})
    {
        ASSERT_NE(Total, nullptr);
        ++Checked;
        for (int t = 1; t <= Total->GetRange(); ++t) {
            if (InPeriod && !InPeriod(t))
                continue;
            Currency sum;
            for (TKvorItem *row : Rows)
                sum += Term(row, t);
            Figures = Figures || !sum.IsZero();
            EXPECT_EQ(Value(Total, t, J), sum) << "(" << Total->GetFamilyNo() << "; " << Total->GetGroupNo() << ", "
                                               << Total->GetIdentNo() << ") kind " << J << ", period " << t;
        }
    }
    void ExpectSumOfKind(TKvorItem *Total, const std::vector<TKvorItem *> &Rows, int J, int RowKind = -1)
    {
        const int kind = RowKind < 0 ? J : RowKind;
        ExpectSum(Total, Rows, J, [kind](TKvorItem *Row, int T) { return Value(Row, T, kind); });
    }
    TKvorItem *Row(qint16 Family, qint16 Group, qint16 Ident)
    {
        return dynamic_cast<TKvorItem *>(V->SearchObject(Family, Group, Ident));
    }

    TProject *V = nullptr;
    int Checked = 0;
    bool Figures = false;
};

} // namespace

TEST_P(FilledTotals, EveryTotalRowOfTheOtherSectionsAddsUpItsRowsInEveryPeriod)
{
    V = CreateProjectFromTemplate(&Manager, FilledPlanRecord(GetParam()));
    ASSERT_NE(V, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    const FilledPlan plan = FillPlan(V);
    ASSERT_TRUE(plan.Missing.isEmpty()) << qPrintable(plan.Missing.join(u'\n'));
    const auto positive = [](TKvorItem *Row, int T) { return std::max(Value(Row, T, 0), Currency()); };

    // Taxes.
    {
        TKvorItem *inCosts = Row(23, 6, 35);
        ExpectSum(inCosts, ChildrenOf(inCosts, false), 0, positive);
        ExpectSumOfKind(inCosts, ChildrenOf(inCosts, false), 61);
        for (const auto &[group, ident] : {std::pair<qint16, qint16>{48, 35}, {64, 0}}) {
            TKvorItem *total = Row(23, group, ident);
            ExpectSumOfKind(total, ChildrenOf(total, false), 0);
            ExpectSumOfKind(total, ChildrenOf(total, false), 61);
        }
        TKvorItem *contributions = Row(23, 6, 9);
        ExpectSumOfKind(contributions, ChildrenOf(contributions), 0);
        if (TKvorItem *pension = Row(23, 6, 101); pension && pension->GetCount() > 1)
            ExpectSumOfKind(pension, ChildrenOf(pension), 0);
        if (TKvorItem *land = Row(23, 48, 12); land && land->GetCount() > 0) {
            ExpectSumOfKind(land, ChildrenOf(land, false), 0);
            ExpectSumOfKind(land, ChildrenOf(land, false), 1);
        }
        TKvorItem *salesBase = Row(23, 2048, 0);
        ExpectSum(salesBase, ChildrenOf(salesBase, false), 0, [](TKvorItem *Member, int T) {
            const int kind = Member->GetFamilyNo() == 21 ? 9 : Member->GetFamilyNo() == 25 ? 5 : 0;
            return std::max(Value(Member, T, kind), Currency());
        });
    }

    // Partners: the summary of each status and its partner rows.
    for (const auto &[group, ident] : {std::pair<qint16, qint16>{12000, 1}, {18000, 2}, {24000, 3}}) {
        TKvorItem *summary = Row(80, group, ident);
        std::vector<TKvorItem *> partners;
        for (int k = 0; k < V->GetFamilies(80)->GetCount(); ++k)
            if (auto *row = dynamic_cast<TPartnerItem *>(V->GetFamilies(80)->GetItems(k));
                row && row->GetGroupNo() == group && row->PartnerIdent() >= 0)
                partners.push_back(row);
        ASSERT_FALSE(partners.empty()) << group;
        for (int kind = 0; kind <= 23; ++kind)
            ExpectSumOfKind(summary, partners, kind, kind == 8 ? 24 : kind);
        ExpectSumOfKind(summary, partners, 73);
        if (group == 12000)
            ExpectSumOfKind(summary, partners, 78);
        for (int kind : group == 12000 ? std::vector<int>{150, 151, 152, 153, 156} : std::vector<int>{170, 171, 172, 176, 181})
            ExpectSumOfKind(summary, partners, kind);
    }

    // Other income and expenses, other cash flows, use of profit.
    for (const auto &[family, group, ident] : {std::tuple<qint16, qint16, qint16>{22, 16, 0}, {22, 32, 0}, {31, 16, 0},
                                               {31, 32, 0}, {34, 96, 20}, {34, 96, 30}}) {
        TKvorItem *total = Row(family, group, ident);
        ExpectSumOfKind(total, ChildrenOf(total), 0);
    }
    ExpectSum(Row(22, 48, 0), {Row(22, 16, 0), Row(22, 32, 0)}, 0, [](TKvorItem *Row, int T) {
        return Row->GetGroupNo() == 16 ? Value(Row, T, 0) : -Value(Row, T, 0);
    });

    // Goods: every group of a trade plan.
    std::vector<TKvorItem *> groups;
    if (TKvorHostObject *goods = V->GetEntType() == etTRADE ? V->GetFamilies(kGoodsFamilyNo) : nullptr) {
        for (int k = 0; k < goods->GetCount(); ++k)
            if (auto *row = dynamic_cast<TKvorItem *>(goods->GetItems(k)); row && row->GetCount() > 0)
                groups.push_back(row);
        EXPECT_FALSE(groups.empty());
    }
    for (TKvorItem *group : groups) {
        // The sale and purchase values, the stock value, the VAT, the
        // customs payments and the purchase cost of the goods sold.
        for (int kind : {0, 4, 9, 13, 17, 22, 24, 25, 28, 50})
            ExpectSumOfKind(group, ChildrenOf(group), kind);
        if (group->EcoFlagSet(efHASNATDATA))
            for (int kind : {1, 5, 7, 8})
                ExpectSumOfKind(group, ChildrenOf(group), kind);
    }

    // Loans: the agreements of each total's kinds, rounded to the kopeck.
    auto *loans = dynamic_cast<TLoansFamily *>(V->GetFamilies(kLoansFamilyNo));
    ASSERT_NE(loans, nullptr);
    const std::vector<int> kindsOfTotal[] = {{}, {1, 2, 3}, {4, 5, 6}, {1, 4}, {2, 5}, {3, 6}, {0, 1, 2, 3, 4, 5, 6}};
    for (int ident = 1; ident <= 6; ++ident) {
        std::vector<TKvorItem *> agreements;
        for (int k = 0; k < loans->GetCount(); ++k)
            if (TLoanItem *loan = loans->Agreement(k);
                loan && std::count(kindsOfTotal[ident].begin(), kindsOfTotal[ident].end(), loan->GetGroupNo()))
                agreements.push_back(loan);
        TKvorItem *total = Row(kLoansFamilyNo, 0, qint16(ident));
        for (int series = 0; series <= 3; ++series)
            ExpectSum(total, agreements, series, [series](TKvorItem *Agreement, int T) {
                const bool old = Agreement->GetGroupNo() <= 3;
                return Value(Agreement, T, series == 3 ? (old ? 15 : 21) : 11 + series);
            });
        // (The rounding to the kopeck is the totals' own: the sums of these plans hold none finer.)
    }

    EXPECT_GT(Checked, 40);
    EXPECT_TRUE(Figures);
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, FilledTotals, ::testing::ValuesIn(kFilledPlanKinds),
                         [](const ::testing::TestParamInfo<FilledPlanKind> &Info) {
                             return FilledPlanKindName(Info.param);
                         });
