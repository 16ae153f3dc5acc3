// Opening debt rows: a partner's opening debt and its repayments, the first
// value that reaches the windows, a debt row split by partners (its edits go
// to a single partner and are refused with two), the standard partner that
// takes the debt a row had, and the titles of debt rows.
#include "partners/PartnerFixtures.h"

#include "partners/DebtItems.h"
#include "partners/PayDebtsItems.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TVariantRecipe UnitScalePlan(TCalcType Kind = etPRODUCTION)
{
    TVariantRecipe recipe = EcoRecipe(Plan, Kind);
    recipe.ScaleValue = 1;
    return recipe;
}

// Debt rows of family 32 mirroring rows of a global list (family 10032 stood in by family 132).
struct DebtCase {
    explicit DebtCase(TCalcType Kind = etPRODUCTION) : v(UnitScalePlan(Kind)) {}
    PartnerVariant v;

    TPayDebtsItem *DebtRow(qint16 Group, qint16 Ident, bool ByPartners, const QString &Name = u"Прочие дебиторы"_s)
    {
        auto *master = v.Row<TPlanEcoItem>(132, Group, Ident);
        master->SetName(Name);
        if (ByPartners)
            master->SetFlags(8, true);
        auto *row = new TPayDebtsItem(v.Family(32));
        row->SetMaster(master);
        return row;
    }
};

TEST(PartnerDebtRow, OpeningDebtLessItsRepayments)
{
    DebtCase d;
    TPartnerItem *others = d.v.Partner(psDebts, 11, u"Прочие"_s);
    TPayDebtsItem *debt = d.DebtRow(24, 210, true);
    debt->Init(nullptr);
    ASSERT_EQ(debt->Debts()->GetCount(), 1);
    auto *row = dynamic_cast<TPartnerDebtItem *>(debt->Debts()->GetItems(0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Master(), others);
    EXPECT_EQ(row->GetGroupNo(), 28210);
    EXPECT_EQ(row->GetPartnerGroupNo(), 28000);

    row->SetData(Cur(1000), 0, 73);
    row->SetData(Cur(300), 1, 73);
    row->SetData(Cur(200), 2, 73);
    const int range = d.v.Project->GetRange();
    EXPECT_EQ(KindOf(row, range + 1, 73), Cur(500));
    EXPECT_EQ(KindOf(row, 1, 217), Cur(700));
    EXPECT_EQ(KindOf(row, 0, 200), Cur(1000));
    EXPECT_EQ(KindOf(row, range + 2, 73), Currency());

    // The row shows its partner's totals.
    debt->Evaluate(1, range);
    EXPECT_EQ(KindOf(debt, 2, 73), Cur(200));
    EXPECT_EQ(KindOf(debt, 0, 73), Cur(1000));
    EXPECT_EQ(KindOf(debt, range + 1, 73), Cur(500));
}

TEST(PartnerDebtRow, TheFirstValueReachesTheWindowsOnce)
{
    DebtCase d;
    d.v.Partner(psDebts, 11, u"Прочие"_s);
    TPayDebtsItem *debt = d.DebtRow(24, 110, true);
    debt->Init(nullptr);
    auto *row = dynamic_cast<TPartnerDebtItem *>(debt->Debts()->GetItems(0));
    ASSERT_NE(row, nullptr);

    auto *windows = new PartnerWindows; // the manager frees it
    d.v.Manager->SetViewManagers(d.v.Manager->IndexOfProject(d.v.Project), windows);
    row->SetData(Cur(100), 0, 73);
    EXPECT_EQ(windows->FirstValues, 1);
    row->SetData(Cur(5), 1, 73);
    row->SetData(Cur(7), 2, 73);
    EXPECT_EQ(windows->FirstValues, 2);   // period 1 was the first repayment; period 2 follows it
}

TEST(PayDebtsRow, SplitByPartnersTakesEditsOnlyWithOnePartner)
{
    DebtCase d;
    d.v.Partner(psDebts, 13, u"Прочие"_s);
    TPartnerItem *beta = d.v.Partner(psDebts, 22, u"Бета"_s);
    TPayDebtsItem *debt = d.DebtRow(24, 22, true);
    // The values the row had before it was split (in a stored variant) go to its standard partner.
    debt->TSimpleItem::SetSValue(1, Cur(40));
    debt->TSimpleItem::SetSValue(2, Cur(60));
    debt->Init(nullptr);
    ASSERT_EQ(debt->Debts()->GetCount(), 1);
    auto *first = dynamic_cast<TPartnerDebtItem *>(debt->Debts()->GetItems(0));
    EXPECT_EQ(first->GetIdentNo(), 13);
    EXPECT_EQ(KindOf(first, 0, 73), Cur(100));
    EXPECT_EQ(KindOf(first, 2, 73), Cur(60));

    EXPECT_TRUE(debt->GetCanEdit(1, 0));
    EXPECT_FALSE(debt->GetCanEdit(0, 0));
    debt->SetData(Cur(70), 2, 0);
    EXPECT_EQ(KindOf(first, 2, 73), Cur(70));

    auto *second = d.v.Share<TPartnerDebtItem>(debt, beta);
    ASSERT_EQ(debt->Debts()->GetCount(), 2);
    EXPECT_FALSE(debt->GetCanEdit(1, 0));
    debt->SetData(Cur(90), 2, 0);
    EXPECT_EQ(KindOf(first, 2, 73), Cur(70));
    EXPECT_EQ(KindOf(second, 2, 73), Currency());
}

TEST(PayDebtsRow, StandardPartnersTitlesAndOpeningDebts)
{
    for (auto [ident, partner] : {std::pair{21, 12}, {22, 13}, {23, 14}, {110, 11}, {210, 11}, {200, 15}})
        EXPECT_EQ(StandardDebtPartnerOf(qint16(ident)), partner) << ident;

    DebtCase d;
    auto *parent = d.DebtRow(24, 100, false, u"Долгосрочная задолженность"_s);
    auto *debt = d.DebtRow(24, 101, false);
    debt->SetParent(parent);
    QString title;
    debt->GetInfo(&title, 2, 0, 0);
    EXPECT_EQ(title, u"Долгосрочная дебиторская задолженность"_s);
    auto *lone = d.DebtRow(24, 102, false);
    lone->SetParent(d.DebtRow(24, 103, false, u"Итого"_s));
    lone->GetInfo(&title, 2, 0, 0);
    EXPECT_EQ(title, u"дебиторская задолженность"_s);
    auto *budget = d.DebtRow(48, 10, false, u"бюджет"_s);
    budget->GetInfo(&title, 2, 0, 0);
    EXPECT_EQ(title, u"Бюджет"_s);

    // A row without partners and children: its own opening value.
    budget->TSimpleItem::SetSValue(0, Cur(25));
    EXPECT_EQ(KindOf(budget, 0, 200), Cur(25));

    // Debts to the budget of an "other" plan open at nothing.
    DebtCase other(etOTHER);
    other.v.Partner(psDebts, 15, u"Прочие"_s);
    TPayDebtsItem *owed = other.DebtRow(48, 10, true);
    owed->Init(nullptr);
    auto *row = dynamic_cast<TPartnerDebtItem *>(owed->Debts()->GetItems(0));
    ASSERT_NE(row, nullptr);
    row->SetData(Cur(500), 0, 73);
    EXPECT_EQ(KindOf(owed, 0, 73), Currency());
}

} // namespace
