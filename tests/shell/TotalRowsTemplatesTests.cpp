// The totals a user reads in the expense windows of every plan made from the
// shipped templates add up their children: with staff, contributions and the
// property and land taxes charged to the costs, every row that totals the
// rows under it holds their sum, and so does its part in the cost price.
#include "ShippedTemplateFixtures.h"

#include "assets/FundsFamily.h"
#include "assets/FundsItems.h"
#include "core/FlagLetters.h"
#include "economics/EcoItems.h"
#include "shell/FamilySets.h"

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
