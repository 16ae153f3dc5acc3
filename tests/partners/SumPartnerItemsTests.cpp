// What is derived from partner rows: summary rows, cash flows, the VAT of
// advances under the rules of 2009, and the checks with their messages.
#include "partners/PartnerFixtures.h"

#include "core/ErrorLists.h"
#include "partners/SumPartnerItems.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {


TSumPartnerItem *Summary(PartnerVariant &V, TPartnerStatus Status)
{
    auto *row = new TSumPartnerItem(V.Partners);
    TPartnerCreateStruct record;
    KvorInitPartnerCreateStruct(&record);
    record.ItemGroupNo = PartnerGroupOf(Status);
    record.ItemIdentNo = SumPartnerIdentOf(Status);
    record.ItemPartnerIdent = kSummaryPartnerId;
    record.ItemName = u"В целом"_s;
    record.ItemStatus = Status;
    row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    return row;
}

std::vector<int> Problems(PartnerVariant &V)
{
    std::vector<int> codes;
    if (TErrorList *list = V.Partners->ErrorList())
        for (int i = 0; i < list->Count(); ++i)
            codes.push_back(list->GetErrorCode(i));
    return codes;
}

TEST(PartnerChecks, ThePartsMustMakeUpTheWholeTurnover)
{
    PartnerVariant v;
    TPartnerItem *alpha = v.Partner(psCustomer, 21, u"Альфа"_s);
    alpha->SetData(Raw(999995), 2, 33);
    alpha->CheckPeriods(1, alpha->GetRange());
    EXPECT_TRUE(Problems(v).empty());

    alpha->SetData(Raw(999980), 2, 33);
    alpha->CheckPeriods(1, alpha->GetRange());
    ASSERT_EQ(Problems(v), std::vector<int>{15011});
    EXPECT_EQ(v.Partners->ErrorList()->GetStrings(0),
              u"В марте 2012 г. сумма процентов по статьям \"Продукция отгружена и оплачена\", \"Продукция отгружена в "
              u"счет полученных авансов\" и \"Продукция получена на условиях последующей оплаты\" для покупателя "
              u"\"Альфа\" не составляет 100% (см. \"Условия оплаты. Реализация продукции\")."_s);
    // A second evaluation replaces the row's problems of the range.
    alpha->SetData(Raw(1000000), 2, 33);
    alpha->CheckPeriods(1, alpha->GetRange());
    EXPECT_TRUE(Problems(v).empty());
}

TEST(PartnerChecks, TheMessageFollowsTheGroupAndTheActivity)
{
    struct {
        TCalcType Activity;
        TPartnerStatus Status;
        std::vector<int> Codes;
    } const cases[] = {
        {etTRADE, psCustomer, {15041}},   {etSERVICE, psCustomer, {15061}}, {etPRODUCTION, psSupplier, {15021}},
        {etTRADE, psSupplier, {15051}},   {etSERVICE, psSupplier, {15021}}, {etPRODUCTION, psInvestor, {15031}},
        // Debtors and creditors have no message for it: their rows are not checked.
        {etPRODUCTION, psDebts, {}},
    };
    for (const auto &c : cases) {
        PartnerVariant v(c.Activity);
        TPartnerItem *row = v.Partner(c.Status, 21, u"Альфа"_s);
        row->SetData(Raw(500000), 3, 33);
        row->CheckPeriods(1, row->GetRange());
        EXPECT_EQ(Problems(v), c.Codes) << int(c.Activity) << " " << int(c.Status);
    }
}

TEST(PartnerChecks, TheAdjustedVatMayDifferByOneUnitAtMost)
{
    PartnerVariant v;
    TPartnerItem *alpha = v.Partner(psCustomer, 21, u"Альфа"_s);
    alpha->SetData(Cur(1000), 2, 0);
    alpha->SetData(Cur(200), 2, 24);
    alpha->SetData(Cur(201), 2, 9);
    alpha->CheckPeriods(2, 2);
    EXPECT_TRUE(Problems(v).empty());
    alpha->SetData(Cur(201.5), 2, 9);
    alpha->CheckPeriods(2, 2);
    ASSERT_EQ(Problems(v), std::vector<int>{15111});
    EXPECT_TRUE(v.Partners->ErrorList()->GetStrings(0).contains(u"\"Альфа\" превышает сумму расчетного НДС"_s));
}

TEST(PartnerChecks, ExciseOfThePartsFollowsTheSharesOrMustAddUpWhenEntered)
{
    PartnerVariant v;
    TPartnerItem *alpha = v.Partner(psCustomer, 21, u"Альфа"_s);
    TestCustomerRow *row = v.Customer(v.PlanRow(301), alpha);
    row->SetOptions(TItemOptions{pioExcised});
    v.Link();
    // VAT of 20 % on the turnover and its excise.
    row->Put(2, 1000, 220, 1100, 100);
    alpha->SetData(Raw(600000), 2, 33);
    alpha->SetData(Raw(400000), 2, 35);
    alpha->Evaluate(1, alpha->GetRange());
    ASSERT_TRUE(alpha->IsCalcExciseByPrc());
    EXPECT_EQ(KindOf(alpha, 2, 16), Cur(100));
    EXPECT_EQ(KindOf(alpha, 2, 17), Cur(60));
    EXPECT_EQ(KindOf(alpha, 2, 19), Cur(40));
    // The VAT of a part is charged on its amount and its excise.
    EXPECT_EQ(KindOf(alpha, 2, 25), Cur(132));
    EXPECT_TRUE(Problems(v).empty());

    // Entered by hand, the parts must add up to the turnover's excise (and
    // the VAT charged on them no longer meets the computed VAT either).
    alpha->SetIsCalcExciseByPrc(false);
    alpha->SetData(Cur(50), 2, 17);
    alpha->CheckPeriods(2, 2);
    EXPECT_EQ(Problems(v), (std::vector<int>{15111, 15311}));
}

TEST(PartnerChecks, NoMoreExciseIsRepaidThanIsOwed)
{
    // Excise entered by hand: deferred in period 1 (row Deferred), repaid in period 2 (row Repaid).
    struct {
        TPartnerStatus Status;
        int Deferred, Repaid;
        double Amount;
        std::vector<int> Codes;
    } const cases[] = {
        {psCustomer, 19, 22, 30.5, {}},      {psCustomer, 19, 22, 31.5, {15375}},
        {psCustomer, 20, 23, 31.5, {15371}}, {psSupplier, 20, 23, 30.5, {}},
        {psSupplier, 20, 23, 31.5, {15381}},
    };
    for (const auto &c : cases) {
        PartnerVariant v;
        TPartnerItem *alpha = v.Partner(c.Status, 21, u"Альфа"_s);
        v.Customer(v.PlanRow(301), alpha)->SetOptions(TItemOptions{pioExcised});
        v.Link();
        alpha->SetIsCalcExciseByPrc(false);
        ASSERT_FALSE(alpha->IsCalcExciseByPrc());
        alpha->SetData(Cur(30), 1, 16);
        alpha->SetData(Cur(30), 1, c.Deferred);
        alpha->SetData(Cur(c.Amount), 2, c.Repaid);
        ASSERT_EQ(KindOf(alpha, 2, c.Repaid), Cur(c.Amount));
        alpha->CheckPeriods(1, 2);
        EXPECT_EQ(Problems(v), c.Codes) << int(c.Status) << " " << c.Repaid << " " << c.Amount;
        if (c.Codes == std::vector<int>{15375}) {
            EXPECT_EQ(v.Partners->ErrorList()->GetStrings(0),
                      u"В марте 2012 г. величина погашения краткосрочной дебиторской задолженности по акцизам для "
                      u"покупателя \"Альфа\" превышает величину этой задолженности (см. \"Условия оплаты\")."_s);
        }
    }
}

TEST(PartnerCashFlows, ACustomerReceivesItsPartAdvancesRepaymentsAndOpeningDebts)
{
    PartnerVariant v;
    TPartnerItem *alpha = v.Partner(psCustomer, 21, u"Альфа"_s);
    TestCustomerRow *opening = v.Customer(v.PlanRow(16210), alpha);
    ASSERT_EQ(opening->GetGroupNo(), 28210);
    opening->PutDebt(2, 40);
    alpha->SetData(Cur(1000), 2, 0);
    alpha->SetData(Cur(200), 2, 9);
    alpha->SetData(Cur(300), 2, 5);
    alpha->SetData(Cur(60), 2, 13);
    EXPECT_EQ(KindOf(alpha, 2, 151), Cur(1200));
    EXPECT_EQ(KindOf(alpha, 2, 152), Cur(360));
    EXPECT_EQ(KindOf(alpha, 2, 159), Cur(40));
    EXPECT_EQ(KindOf(alpha, 2, 153), Cur(40));
    EXPECT_EQ(KindOf(alpha, 2, 150), Cur(1600));
    EXPECT_EQ(KindOf(alpha, 2, 170), Currency());
    // The debt row does not count among the partner's customer rows.
    EXPECT_EQ(alpha->GetChildrenCount(), 0);
}

TEST(PartnerCashFlows, ASupplierPaysItsPartAdvancesAndOpeningPayables)
{
    PartnerVariant v;
    TPartnerItem *beta = v.Partner(psSupplier, 22, u"Бета"_s);
    TestCustomerRow *opening = v.Customer(v.PlanRow(10021), beta);
    ASSERT_EQ(opening->GetGroupNo(), 28021);
    opening->PutDebt(2, 15);
    beta->SetData(Cur(500), 2, 0);
    beta->SetData(Cur(100), 2, 9);
    beta->SetData(Cur(50), 2, 5);
    EXPECT_EQ(KindOf(beta, 2, 171), Cur(600));
    EXPECT_EQ(KindOf(beta, 2, 177), Cur(15));
    EXPECT_EQ(KindOf(beta, 2, 172), Cur(50));
    EXPECT_EQ(KindOf(beta, 2, 170), Cur(665));
    EXPECT_EQ(KindOf(beta, 2, 193), Cur(515));
    EXPECT_EQ(KindOf(beta, 2, 150), Currency());
}

TEST(PartnerCashFlows, PaymentsOfTheCashFlowStatementTakeVatFromTheirRows)
{
    PartnerVariant v;
    // A customer: part 1 with the VAT of its counted rows (not of its debt rows), and its repayments.
    TPartnerItem *alpha = v.Partner(psCustomer, 21, u"Альфа"_s);
    v.Customer(v.PlanRow(301), alpha)->PutVat(2, 30);
    TestCustomerRow *opening = v.Customer(v.PlanRow(16210), alpha);
    opening->PutVat(2, 1000);
    opening->PutDebt(2, 40);
    alpha->SetData(Cur(1000), 2, 0);
    alpha->SetData(Raw(500000), 2, 33);
    alpha->SetData(Raw(500000), 2, 34);
    EXPECT_EQ(KindOf(alpha, 2, 190), Cur(530));
    // Repayments planned as amounts, and the opening receivable of 40.
    v.Partners->ByPercent[12000] = false;
    alpha->Init(nullptr);
    alpha->SetData(Cur(25), 2, 6);
    alpha->SetData(Cur(10), 2, 7);
    ASSERT_EQ(KindOf(alpha, 2, 6), Cur(25));
    EXPECT_EQ(KindOf(alpha, 2, 192), Cur(75));

    // A supplier of assets: part 1, the long repayment and the opening payable, with the assets' VAT.
    TPartnerItem *beta = v.Partner(psSupplier, 22, u"Бета"_s);
    v.Customer(v.PlanRow(10021), beta)->PutDebt(2, 15);
    TestCustomerRow *asset = v.Customer(v.PlanRow(6101), beta);
    ASSERT_EQ(asset->GetGroupNo(), 24101);
    asset->PutVat(2, 18);
    beta->SetData(Cur(500), 2, 0);
    EXPECT_EQ(KindOf(beta, 2, 193), Cur(515));
    EXPECT_EQ(KindOf(beta, 2, 194), Cur(533));
}

TEST(PartnerAdvanceVat, TheRulesOfAdvancesSwitchAtTheStartOf2010)
{
    TVariantRecipe recipe = EcoRecipe(Plan);
    recipe.From = EncodeDate(2009, 1, 1);
    recipe.To = EncodeDate(2010, 12, 1);
    PartnerVariant v(recipe);
    TPartnerItem *beta = v.Partner(psSupplier, 22, u"Бета"_s);
    const int range = beta->GetRange();
    int switchAt = -1;
    for (int i = 1; i <= range && switchAt < 0; ++i)
        if (beta->GetDate(i - 1) >= EncodeDate(2010, 1, 1))
            switchAt = i;
    ASSERT_GT(switchAt, 2);
    const int first = qMax(1, beta->IndexOfDate(EncodeDate(2009, 1, 1)));
    beta->SetData(Cur(100), first, 13);
    beta->SetData(Cur(100), first, 14);
    for (int i = first + 1; i <= range; ++i) {
        beta->SetData(Cur(5), i, 10);
        beta->SetData(Cur(5), i, 11);
    }
    EXPECT_EQ(KindOf(beta, switchAt - 1, 90), Cur(5));
    EXPECT_EQ(KindOf(beta, switchAt, 90), Currency());
    EXPECT_EQ(KindOf(beta, switchAt - 1, 91), Currency());
    EXPECT_EQ(KindOf(beta, switchAt, 91), Cur(5));

    // The summary of suppliers answers the sums of its partners after the rules started.
    TSumPartnerItem *sum = Summary(v, psSupplier);
    EXPECT_EQ(KindOf(sum, switchAt, 91), Cur(5));
}

TEST(SumPartnerRow, ItTotalsItsPartnersAndDerivesTheirShares)
{
    PartnerVariant v;
    TPartnerItem *alpha = v.Partner(psCustomer, 21, u"Альфа"_s);
    TPartnerItem *beta = v.Partner(psCustomer, 22, u"Бета"_s);
    TPartnerItem *other = v.Partner(psSupplier, 23, u"Гамма"_s);
    TSumPartnerItem *sum = Summary(v, psCustomer);
    for (auto [row, s, part3] : {std::tuple{alpha, 1000.0, 200000}, {beta, 3000.0, 266667}, {other, 500.0, 1000000}}) {
        v.Customer(v.PlanRow(qint16(300 + row->GetIdentNo())), row)->Put(2, s, 0, 0);
        row->SetData(Raw(part3), 2, 35);
        row->SetData(Raw(1000000 - part3), 2, 33);
    }
    v.Link();
    sum->Evaluate(1, sum->GetRange());
    // Parts 3 of 200 and 800.001 of a turnover of 4000.
    EXPECT_EQ(KindOf(sum, 2, 0), Cur(4000));
    EXPECT_EQ(KindOf(sum, 2, 3), Cur(1000.001));
    EXPECT_EQ(KindOf(sum, 2, 35), Raw(250000));
    EXPECT_EQ(KindOf(sum, 2, 67), Raw(250000250));
    EXPECT_EQ(sum->GetChildrenCount(), 2);
    EXPECT_EQ(KindOf(sum, 2, 32), Raw(1000000));
    EXPECT_EQ(KindOf(sum, 2, 78), KindOf(alpha, 2, 78) + KindOf(beta, 2, 78));
    EXPECT_EQ(KindOf(sum, 2, 78), Cur(1000.001));
    // Its matrix ends at row 25: the kinds beyond it answer nothing.
    for (int k : {26, 27, 31, 58, 90})
        EXPECT_EQ(KindOf(sum, 2, k), Currency()) << k;
    // A percentage written into the summary becomes an amount.
    sum->SetData(Raw(500000), 2, 35);
    EXPECT_EQ(KindOf(sum, 2, 3), Cur(2000));
}

// The excise of the turnover the summary answers for the forecast (kind 199)
// is that of the partners that trade in excisable products, which their
// payments and debts carry: a partner without excise adds none, even where
// its rows hold an excise of the parts (as a strange file may).
TEST(SumPartnerRow, TheExciseOfTheTurnoverIsThatOfThePartnersWithExcise)
{
    PartnerVariant v;
    TPartnerItem *alpha = v.Partner(psCustomer, 21, u"Альфа"_s);
    TPartnerItem *beta = v.Partner(psCustomer, 22, u"Бета"_s);
    TSumPartnerItem *sum = Summary(v, psCustomer);
    TestCustomerRow *excised = v.Customer(v.PlanRow(301), alpha);
    excised->SetOptions(TItemOptions{pioExcised});
    v.Customer(v.PlanRow(302), beta)->Put(2, 500, 0, 0);
    v.Link();
    excised->Put(2, 1000, 0, 1000, 100);
    alpha->SetData(Raw(600000), 2, 33);
    alpha->SetData(Raw(400000), 2, 35);
    beta->SetData(Cur(30), 2, 17);
    sum->Evaluate(1, sum->GetRange());
    ASSERT_FALSE(beta->GetHasExcise());
    ASSERT_EQ(KindOf(sum, 2, 17) + KindOf(sum, 2, 19), Cur(60 + 30 + 40)) << "the parts as the rows hold them";
    EXPECT_EQ(KindOf(sum, 2, kPartnersTurnoverExciseKind), Cur(100));
    EXPECT_EQ(KindOf(sum, 1, kPartnersTurnoverExciseKind), Currency());
    EXPECT_EQ(KindOf(sum, 2, 151), Cur(600 + 60 + 500)) << "paid at once: the excise of Альфа only";
}

TEST(SumPartnerRow, ADataRecordCarriesKinds0To15AsAmounts)
{
    PartnerVariant v;
    TSumPartnerItem *sum = Summary(v, psCustomer);
    const int i = sum->IndexOfDate(sum->GetDate(1));
    ASSERT_GE(i, 1);
    sum->SetData(Cur(1000), i, 0);
    for (int k = 1; k <= 15; ++k)
        sum->SetData(Cur(10 * k), i, k);
    sum->SetData(Cur(99), i, 16);
    TPartnerDataStruct record;
    KvorInitPartnerDataStruct(&record);
    record.Date = sum->GetDate(1);
    sum->AskData(static_cast<TKvorCreateStruct *>(&record));
    EXPECT_EQ(record.S, Cur(1000));
    EXPECT_EQ(record.Shares[2], Cur(30));
    EXPECT_EQ(record.NDS[7], Cur(150));
    EXPECT_EQ(record.Excise, Currency());

    TSumPartnerItem *copy = Summary(v, psSupplier);
    copy->AssignData(static_cast<TKvorCreateStruct *>(&record));
    for (int k = 0; k <= 15; ++k)
        EXPECT_EQ(KindOf(copy, i, k), KindOf(sum, i, k)) << k;
    EXPECT_EQ(KindOf(copy, i, 16), Currency());
    EXPECT_EQ(KindOf(copy, i + 1, 0), Currency());

    // A record of a period outside the variant is a programming error.
    record.Date = EncodeDate(1990, 1, 1);
    EXPECT_THROW(copy->AssignData(static_cast<TKvorCreateStruct *>(&record)), EAssertionFailed);
}

} // namespace
