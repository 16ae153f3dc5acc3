// The taxes section of trade plans made from the shipped templates: the
// template carries the rows of the global tax list, and the plan evaluates
// the sums of the purchase and sales sides, is saved and reopens with them.
#include "ShippedTemplateFixtures.h"

#include "assets/FundsFamily.h"
#include "assets/FundsItems.h"
#include "assets/PayItems.h"
#include "assets/TaxFamily.h"
#include "assets/TaxItems.h"
#include "common/VariantFingerprints.h"
#include "economics/EcoConsts.h"
#include "economics/GainItems.h"

#include <QTemporaryDir>

#include <set>

using namespace Qt::StringLiterals;

namespace {

class TaxesOfTradeTemplates : public ShippedTemplates, public ::testing::WithParamInterface<TemplateKind>
{
protected:
    static void ExpectStandardRows(TProject *V)
    {
        for (const auto &[group, ident] : {std::pair<qint16, qint16>{0, 1}, {0, 15}, {0, 23}, {0, 24}, {0, 200}, {6, 9},
                                           {6, 105}, {48, 9}, {48, 12}, {1, 1}})
            EXPECT_NE(V->SearchObject(23, group, ident), nullptr) << group << "," << ident;
        // The unified agricultural tax is no tax of a trade plan.
        EXPECT_EQ(V->SearchObject(23, 6, 1), nullptr);
    }
};

const TemplateKind kTradePlans[] = {
    {"PlanTradeInput.PLN", false, etTRADE, ptPlan},
    {"StratTradeInput.PLN", false, etTRADE, ptStrategic},
};

} // namespace

TEST_P(TaxesOfTradeTemplates, OpenEvaluateAndReopenWithTheirTaxRows)
{
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(GetParam()));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    auto *taxes = dynamic_cast<TTaxFamily *>(v->GetFamilies(23));
    ASSERT_NE(taxes, nullptr);
    ExpectStandardRows(v);
    ASSERT_NE(taxes->CostTax(), nullptr);
    EXPECT_EQ(taxes->SumNDS(), v->SearchObject(23, 0, 1));

    auto *property = dynamic_cast<TTaxesItem *>(v->SearchObject(23, 48, 9));
    ASSERT_NE(property, nullptr);
    property->SetCValue(1, Currency::FromInt(2200));
    v->SetInUse(true);
    EXPECT_NO_THROW(v->EvaluateAll());
    v->SetInUse(false);
    Currency goodsVAT;
    v->SearchObject(35, 1, 0)->GetData(goodsVAT, 1, 13);
    EXPECT_EQ(dynamic_cast<TKvorItem *>(v->SearchObject(23, 0, 24))->GetSValue(1), goodsVAT);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    v->SaveToFile(path);
    TProject *reopened = nullptr;
    ASSERT_NO_THROW(reopened = ReopenSavedVariant(Manager, path));
    ExpectStandardRows(reopened);
    Currency rate;
    reopened->SearchObject(23, 48, 9)->GetData(rate, 1, tax::kKindStoredRate);
    EXPECT_EQ(rate, Currency::FromInt(2200));
    delete reopened;
}

// The payment terms of a new trade plan are those it reopens with: the tax
// rows the trade costs take from the template (the other taxes and levies)
// have their payment rows from the start.
TEST_P(TaxesOfTradeTemplates, PaymentRowsOfANewPlanAreThoseItReopensWith)
{
    const auto paymentRows = [](TProject *V) {
        std::set<std::pair<qint16, qint16>> keys;
        auto *payments = dynamic_cast<TFamily *>(V->GetFamilies(37));
        for (int k = 0; payments && k < payments->GetCount(); ++k)
            if (auto *row = dynamic_cast<TKvorItem *>(payments->GetItems(k)))
                keys.insert({row->GetGroupNo(), row->GetIdentNo()});
        return keys;
    };
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(GetParam()));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    const auto created = paymentRows(v);
    EXPECT_TRUE(created.count({4, 15})) << "other taxes and levies";
    EXPECT_NE(v->SearchObject(36, 4, 15), nullptr);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    v->SaveToFile(path);
    TProject *reopened = nullptr;
    ASSERT_NO_THROW(reopened = ReopenSavedVariant(Manager, path));
    EXPECT_EQ(paymentRows(reopened), created);
    delete reopened;
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, TaxesOfTradeTemplates, ::testing::ValuesIn(kTradePlans),
                         TemplateTestName);

// ---- the taxes of a production plan, through its whole evaluation ----

namespace {

// A quarterly production plan of 2016 and 2017 from the shipped template: a
// land plot, the opening value of the fixed assets and a labour row typed
// as a user types them, the rates of the taxes typed in every period.
class TaxesOfAProductionPlan : public ShippedTemplates
{
protected:
    void SetUp() override
    {
        ShippedTemplates::SetUp();
        TProjectCreateStruct record =
            MakeCreateRecord({.IsFact = false, .Kind = etPRODUCTION, .TimeType = ttQUARTER,
                              .From = EncodeDate(2016, 4, 1), .To = EncodeDate(2018, 1, 1), .VarNum = kProjectNone});
        record.PrjProjectType = ptPlan;
        V = CreateProjectFromTemplate(&Manager, record);
        ASSERT_NE(V, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
        // Periods dated 1 April 2016 .. 1 January 2018 after the base period.
        ASSERT_EQ(V->GetRange(), 8);
        ASSERT_EQ(V->GetDate(0), EncodeDate(2016, 1, 1));
    }
    TKvorItem *Row(qint16 Family, qint16 Group, qint16 Ident)
    {
        auto *row = dynamic_cast<TKvorItem *>(V->SearchObject(Family, Group, Ident));
        EXPECT_NE(row, nullptr) << Family << ";" << Group << "," << Ident;
        return row;
    }
    static double Kind(TKvorObject *Row, int I, int J)
    {
        Currency value;
        Row->GetData(value, I, J);
        return value.ToDouble();
    }
    void TypeRate(qint16 Group, qint16 Ident, double Rate)
    {
        TKvorItem *row = Row(23, Group, Ident);
        for (int i = 1; i <= V->GetRange(); ++i)
            row->SetData(Currency::FromDouble(Rate), i, 2);
    }
    void Recalc() { V->RecalcProject(-1, 0, V->GetRange()); }

    TProject *V = nullptr;
};

} // namespace

TEST_F(TaxesOfAProductionPlan, TheLandTaxThePropertyTaxAndTheContributionRatesFollowWhatTheUserTyped)
{
    // A plot of a cadastral value of 1 200 000 at 1.5 %; fixed assets worth
    // 1 000 000 at the start of planning and of its year at 2.2 %;
    // contributions at 22 %, 2.9 % and 5.1 %.
    auto *funds = dynamic_cast<TFundsFamily *>(V->GetFamilies(25));
    ASSERT_NE(funds, nullptr);
    auto *plot = new TOldFundsItem(funds);
    TFundsItemCreateStruct record;
    KvorInitFundsItemCreateStruct(&record);
    record.ItemGroupNo = 8192;
    record.ItemIdentNo = 101;
    record.ItemName = u"Участок"_s;
    record.ItemFlags = kFundsLand;
    record.ItemParentGroupNo = 8192;
    record.ItemParentIdentNo = funds->LandItem()->GetIdentNo();
    record.ItemOrder = 101;
    record.ItemLandCost = Currency::FromInt(1200000);
    plot->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    V->ParseFamilies();
    TypeRate(48, 12, 1500);
    TypeRate(48, 9, 2200);
    auto *line = InputLine(V, 104, 0, 1220);
    ASSERT_NE(line, nullptr);
    line->SetFinData(0, 0, Currency::FromInt(1000000));
    line->SetFinData(0, 1, Currency::FromInt(1000000));
    TypeRate(6, 105, 22000);
    TypeRate(6, 102, 2900);
    TypeRate(6, 103, 5100);
    Recalc();

    // The land tax: a quarter of 1.5 % of the value at each quarter's end,
    // and the year's 18 000 less the 13 500 paid at the year's end.
    TKvorItem *land = Row(23, 48, 12);
    for (int t = 1; t <= V->GetRange(); ++t)
        EXPECT_EQ(Kind(land, t, 0), 1200000 * 0.015 / 4) << "land tax, period " << t;
    // The property tax: the average value 1 000 000 at 2.2 % a year, a
    // quarter as each advance, the year less the advances in January.
    TKvorItem *property = Row(23, 48, 9);
    for (int t = 1; t <= V->GetRange(); ++t) {
        EXPECT_EQ(Kind(property, t, 1), 1000000) << "property tax base, period " << t;
        EXPECT_EQ(Kind(property, t, 0), 1000000 * 0.022 / 4) << "property tax, period " << t;
    }
    // The payment terms take the amounts accrued.
    for (int t = 1; t <= V->GetRange(); ++t) {
        EXPECT_EQ(Kind(Row(37, 48, 9), t, 0), 5500) << "property tax accrued, period " << t;
        EXPECT_EQ(Kind(Row(37, 48, 12), t, 0), 4500) << "land tax accrued, period " << t;
    }
    // The contributions: the rates typed, summed on the total.
    TKvorItem *contributions = Row(23, 6, 9);
    for (int t = 1; t <= V->GetRange(); ++t)
        EXPECT_EQ(Kind(contributions, t, 2), 22000 + 2900 + 5100) << "rate of the contributions, period " << t;

    // Charged to the cost price, the property tax reaches the costs'
    // row of it in the same evaluation.
    V->SetPropertyTaxInMainCost(true);
    for (int t = 1; t <= V->GetRange(); ++t)
        EXPECT_EQ(Kind(Row(21, 4, 46), t, 0), 5500) << "property tax in the costs, period " << t;
    // And the whole evaluation agrees with itself.
    const VariantFingerprint before = FingerprintOf(V);
    Recalc();
    EXPECT_EQ(Differences(before, FingerprintOf(V)), QStringList());
}

TEST_F(TaxesOfAProductionPlan, TheVATAndTheVATPaidLaterArePaidByTheirRulesInTheWholeEvaluation)
{
    // A quarterly plan pays the VAT of a quarter in the next one: the VAT
    // total of the third quarter is the VAT charged on the products sold in
    // it, 90 at 50 with a VAT of 20 %. The VAT paid later is paid a month
    // and a half after it accrues: half of a quarter's in that quarter, half
    // in the next.
    TKvorItem *vat = Row(23, 0, 1);
    TKvorItem *delayed = Row(23, 0, 22);
    auto *product = dynamic_cast<TGainItem *>(Row(20, 1, 256));
    ASSERT_TRUE(vat && delayed && product);
    ASSERT_EQ(dynamic_cast<TTaxesItem *>(vat)->PaymentItem(), nullptr);
    ASSERT_EQ(dynamic_cast<TTaxesItem *>(delayed)->PaymentItem(), nullptr);
    product->SetNDSRate(Currency::FromInt(20));
    product->SetData(Currency::FromInt(90), 3, eco::kKindQuantity);
    product->SetData(Currency::FromInt(90), 3, 41);
    product->SetData(Currency::FromInt(50), 3, 42);
    delayed->SetData(Currency::FromInt(900), 1, 0);
    delayed->SetData(Currency::FromInt(300), 2, 0);
    Recalc();

    ASSERT_EQ(Kind(vat, 3, 0), 90 * 50 * 0.2);
    for (int t = 1; t <= V->GetRange(); ++t)
        EXPECT_EQ(Kind(vat, t, 61), t == 4 ? 900 : 0) << "VAT paid, period " << t;
    const double paid[] = {0, 900 / 3 * 1.5, 300 / 3 * 1.5 + 900 / 3 * 1.5, 300 / 3 * 1.5};
    for (int t = 1; t <= V->GetRange(); ++t)
        EXPECT_EQ(Kind(delayed, t, 61), t < 4 ? paid[t] : 0) << "VAT paid later, period " << t;

    // A changed amount is paid anew by the evaluation that follows it.
    delayed->SetData(Currency::FromInt(600), 2, 0);
    V->RecalcProject(23, 2, 2);
    EXPECT_EQ(Kind(delayed, 2, 61), 600 / 3 * 1.5 + 900 / 3 * 1.5);
    EXPECT_EQ(Kind(delayed, 3, 61), 600 / 3 * 1.5);
    const VariantFingerprint before = FingerprintOf(V);
    Recalc();
    EXPECT_EQ(Differences(before, FingerprintOf(V)), QStringList());
}

TEST_F(TaxesOfAProductionPlan, TheContributionsAtTheTypedRatesAreCostsOfThePlanAndLowerItsProfit)
{
    // Ten managers paid 30 000 a quarter each and five workers paid 20 000,
    // the contributions at 22 %, 2.9 % and 5.1 % of their pay: every
    // quarter 90 000 on the managers' 300 000 and 30 000 on the workers'
    // 100 000, well below the yearly limits of the bases.
    TKvorItem *managers = Row(21, 4, 33);
    TKvorItem *workers = Row(21, 2, 7);
    ASSERT_TRUE(managers && workers);
    for (int t = 1; t <= V->GetRange(); ++t) {
        managers->SetData(Currency::FromInt(10), t, 1);
        managers->SetData(Currency::FromInt(30000), t, 2);
        workers->SetData(Currency::FromInt(5), t, 1);
        workers->SetData(Currency::FromInt(20000), t, 2);
    }
    TypeRate(6, 105, 22000);
    TypeRate(6, 102, 2900);
    TypeRate(6, 103, 5100);
    Recalc();

    const double rate = (22 + 2.9 + 5.1) / 100, managersPay = 10 * 30000, workersPay = 5 * 20000;
    TKvorItem *indirect = Row(21, 4, 9), *direct = Row(21, 2, 27);
    ASSERT_TRUE(indirect && direct);
    for (int t = 1; t <= V->GetRange(); ++t) {
        EXPECT_EQ(Kind(indirect, t, 0), managersPay * rate) << "charges on the managers' pay, period " << t;
        EXPECT_EQ(Kind(direct, t, 0), workersPay * rate) << "charges on the workers' pay, period " << t;
        EXPECT_EQ(Kind(Row(21, 6, 9), t, 0), (managersPay + workersPay) * rate) << "charges of the plan, period " << t;
        EXPECT_EQ(Kind(Row(23, 6, 9), t, 0), (managersPay + workersPay) * rate) << "contributions, period " << t;
        EXPECT_EQ(Kind(Row(21, 6, 0), t, 0), (managersPay + workersPay) * (1 + rate)) << "cost price, period " << t;
        EXPECT_EQ(Kind(Row(24, 128, 1), t, 0), -(managersPay + workersPay) * (1 + rate))
            << "profit before tax, period " << t;
    }
    // A rate typed later reaches the costs in the evaluation that follows it.
    Row(23, 6, 105)->SetData(Currency::FromInt(20000), 2, 2);
    V->RecalcProject(23, 2, V->GetRange());
    EXPECT_DOUBLE_EQ(Kind(indirect, 2, 0), managersPay * (20 + 2.9 + 5.1) / 100);
    const VariantFingerprint before = FingerprintOf(V);
    Recalc();
    EXPECT_EQ(Differences(before, FingerprintOf(V)), QStringList());
}

// ---- the payment terms a new plan starts with ----

// A monthly production plan of 2016 made from the shipped template, whose
// payment terms nobody typed: five workers paid 20 000 a month each with the
// income tax at 13 %, and fixed assets worth 1 000 000 taxed at 2.2 % a
// year. The wages (less the income tax) and the income tax are paid the
// month after they are earned; the property tax of a quarter, accrued in
// its last month, is paid in the month after the quarter.
TEST_F(ShippedTemplates, ANewPlanPaysItsWagesTheNextMonthAndItsPropertyTaxQuarterly)
{
    TProjectCreateStruct record =
        MakeCreateRecord({.IsFact = false, .Kind = etPRODUCTION, .TimeType = ttMONTH,
                          .From = EncodeDate(2016, 2, 1), .To = EncodeDate(2017, 1, 1), .VarNum = kProjectNone});
    record.PrjProjectType = ptPlan;
    TProject *v = CreateProjectFromTemplate(&Manager, record);
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    ASSERT_EQ(v->GetRange(), 12);
    const auto row = [v](qint16 Family, qint16 Group, qint16 Ident) {
        auto *found = dynamic_cast<TKvorItem *>(v->SearchObject(Family, Group, Ident));
        EXPECT_NE(found, nullptr) << Family << ";" << Group << "," << Ident;
        return found;
    };
    const auto kind = [](TKvorObject *Row, int I, int J) {
        Currency value;
        Row->GetData(value, I, J);
        return value.ToDouble();
    };
    TKvorItem *workers = row(21, 2, 7), *incomeTax = row(23, 0, 15), *property = row(23, 48, 9);
    TKvorItem *salaryTerms = row(kPaymentFamilyNo, 0, 2), *propertyTerms = row(kPaymentFamilyNo, 48, 9);
    auto *opening = InputLine(v, 104, 0, 1220);
    ASSERT_TRUE(workers && incomeTax && property && salaryTerms && propertyTerms && opening);
    for (int i = 1; i <= 12; ++i) {
        workers->SetData(Currency::FromInt(5), i, 1);
        workers->SetData(Currency::FromInt(20000), i, 2);
        incomeTax->SetData(Currency::FromInt(13000), i, 2);
        property->SetData(Currency::FromInt(2200), i, 2);
    }
    opening->SetFinData(0, 0, Currency::FromInt(1000000));
    opening->SetFinData(0, 1, Currency::FromInt(1000000));
    v->RecalcProject(-1, 0, v->GetRange());

    const double pay = 5 * 20000, tax = pay * 0.13, quarter = 1000000 * 0.022 / 4;
    for (int i = 1; i <= 12; ++i) {
        SCOPED_TRACE("month " + std::to_string(i));
        EXPECT_EQ(kind(salaryTerms, i, 0), pay - tax);
        EXPECT_EQ(kind(salaryTerms, i, 61), i == 1 ? 0 : pay - tax);
        EXPECT_EQ(kind(incomeTax, i, 0), tax);
        EXPECT_EQ(kind(incomeTax, i, 61), i == 1 ? 0 : tax);
        // March, June, September and December close the quarters.
        const bool closes = i % 3 == 0, after = i > 1 && (i - 1) % 3 == 0;
        EXPECT_EQ(kind(property, i, 0), closes ? quarter : 0);
        EXPECT_EQ(kind(property, i, 61), after ? quarter : 0);
        EXPECT_EQ(kind(propertyTerms, i, 73), closes ? quarter : 0) << "property tax owed";
    }

    // Saved and reopened, the plan keeps the terms it holds, typed ones too:
    // the wages of May are paid at once.
    salaryTerms->SetData(Currency::FromRaw(1000000), 5, 75);
    salaryTerms->SetData(Currency(), 5, 77);
    v->RecalcProject(-1, 0, v->GetRange());
    ASSERT_EQ(kind(salaryTerms, 5, 61), 2 * (pay - tax));
    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    v->SaveToFile(path);
    TProject *reopened = nullptr;
    ASSERT_NO_THROW(reopened = ReopenSavedVariant(Manager, path));
    TKvorItem *terms = dynamic_cast<TKvorItem *>(reopened->SearchObject(kPaymentFamilyNo, 0, 2));
    ASSERT_NE(terms, nullptr);
    for (int i = 1; i <= 12; ++i) {
        SCOPED_TRACE("reopened, month " + std::to_string(i));
        EXPECT_EQ(kind(terms, i, 75), i == 5 ? 100 : 0) << "paid at once, percent";
        EXPECT_EQ(kind(terms, i, 61), i == 1 ? 0 : i == 5 ? 2 * (pay - tax) : i == 6 ? 0 : pay - tax);
    }
    delete reopened;
}

// A new plan charges the VAT of its other sales at the general rate in force
// in each of its periods: 20 % to 2003, 18 % from 2004, 20 % from 2019 and
// 22 % from 1 January 2026. A quarterly plan from the last quarter of 2025
// to the end of 2026 charges a rent of 1 000 at 20 % in its first quarter and
// at 22 % in the four of 2026; one spanning 2018 and 2019 at 18 %, then 20 %.
TEST_F(ShippedTemplates, ANewPlanChargesTheVatOfOtherSalesAtTheRateInForceInEachPeriod)
{
    const struct {
        TDateTime From, To;   // the first days after the first and the last quarter
        std::vector<double> Rates;
    } cases[] = {
        {EncodeDate(2026, 1, 1), EncodeDate(2027, 1, 1), {20, 22, 22, 22, 22}},
        {EncodeDate(2018, 10, 1), EncodeDate(2019, 7, 1), {18, 18, 20, 20}},
        {EncodeDate(2003, 10, 1), EncodeDate(2004, 4, 1), {20, 20, 18}},
    };
    for (const auto &c : cases) {
        TProjectCreateStruct record = MakeCreateRecord(
            {.IsFact = false, .Kind = etPRODUCTION, .TimeType = ttQUARTER, .From = c.From, .To = c.To,
             .VarNum = kProjectNone});
        record.PrjProjectType = ptPlan;
        TProject *v = CreateProjectFromTemplate(&Manager, record);
        ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
        SCOPED_TRACE(DateTimeToQDate(v->GetDate(0)).toString(Qt::ISODate).toStdString());
        ASSERT_EQ(v->GetRange(), int(c.Rates.size()));
        auto *rent = dynamic_cast<TKvorItem *>(v->SearchObject(22, 16, 4));
        auto *otherSales = dynamic_cast<TKvorItem *>(v->SearchObject(23, 0, 25));
        ASSERT_TRUE(rent && otherSales);
        for (int t = 1; t <= v->GetRange(); ++t)
            rent->SetSValue(t, Currency::FromInt(1000));
        v->RecalcProject(-1, 0, v->GetRange());
        for (int t = 1; t <= v->GetRange(); ++t) {
            const double rate = c.Rates[size_t(t - 1)];
            Currency charged;
            otherSales->GetData(charged, t, 0);
            EXPECT_EQ(charged, Currency::FromDouble(1000 * rate / 100)) << "quarter " << t;
            Currency shown;
            otherSales->GetData(shown, t, 95);
            EXPECT_EQ(shown, Currency::FromDouble(rate / 100)) << "quarter " << t;
        }
        Manager.CloseAllProjects(true);
    }
}
