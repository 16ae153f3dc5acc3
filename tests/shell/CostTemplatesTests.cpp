// The sections of every plan made from the shipped templates: the revenue,
// the expenses, the taxes and their payment terms, the fixed assets,
// investments and leasing link each other's rows, a cost typed into the plan
// reaches the expense totals of the period, and the plan is saved and
// reopens with them.
#include "ShippedTemplateFixtures.h"

#include "common/VariantFingerprints.h"
#include "core/RowValues.h"

#include "assets/DepreciationItems.h"
#include "assets/FundsFamily.h"
#include "assets/InvestFamilies.h"
#include "assets/PayFamily.h"
#include "assets/PayItems.h"
#include "assets/PlanExpensesFamily.h"
#include "assets/PlanGainFamily.h"
#include "assets/TaxFamily.h"
#include "economics/PlanExpensesFamilies.h"
#include "economics/PlanServiceFamily.h"
#include "economics/ProductFamily.h"
#include "loans/LeasingFamilies.h"
#include "partners/GoodsFamilies.h"
#include "statements/FinOutItems.h"

#include <QTemporaryDir>

#include <cmath>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

// The first row without children at or below Row.
TKvorItem *FirstLeaf(TKvorObject *Row)
{
    auto *row = dynamic_cast<TKvorItem *>(Row);
    while (row && row->GetCount() > 0)
        row = dynamic_cast<TKvorItem *>(row->GetItems(0));
    return row;
}

// A line of the forecast balance at the end of a period.
Currency ForecastLine(TProject *V, qint16 Ident, int Period)
{
    auto *line = dynamic_cast<TFinLocalOutItem *>(V->SearchObject(108, 10, Ident));
    return line ? line->GetPeriodData(0, Period - 1, Period, nullptr) : Currency::FromRaw(-1);
}

class SectionsOfPlanTemplates : public ShippedTemplates, public ::testing::WithParamInterface<TemplateKind>
{
protected:
    // Staff and the rates of the contributions typed into a new plan made
    // by Record: the contributions are among its costs.
    void ExpectContributionsAmongTheCosts(const TProjectCreateStruct &Record);
    static Currency S(TProject *V, qint16 Family, qint16 Group, qint16 Ident, int Period)
    {
        Currency value;
        if (TKvorObject *row = V->SearchObject(Family, Group, Ident))
            row->GetData(value, Period, 0);
        return value;
    }
    // The class of the revenue and of the expense family each kind holds.
    static std::pair<const char *, const char *> RevenueAndCosts(TCalcType Kind)
    {
        switch (Kind) {
        case etPRODUCTION:
        case etAGRO: return {"TProductFamily", "TCostPriceFamily"};
        case etSERVICE: return {"TPlanServiceFamily", "TPlanExpensesFamily"};
        case etTRADE: return {nullptr, "TExpensesFamily"};
        default: return {"TPlanGainFamily", "TPlanExpensesFamily"};
        }
    }
    static void ExpectLinkedSections(TProject *V)
    {
        const qint16 costsNo = qint16(GetExpensesFamilyNo(V->GetEntType()));
        const auto [revenue, costs] = RevenueAndCosts(V->GetEntType());
        auto *family = dynamic_cast<TFamily *>(V->GetFamilies(costsNo));
        ASSERT_NE(family, nullptr);
        EXPECT_STREQ(family->ClassName(), costs);
        if (revenue) {
            ASSERT_NE(V->GetFamilies(20), nullptr);
            EXPECT_STREQ(V->GetFamilies(20)->ClassName(), revenue);
            EXPECT_NE(V->GetGainItem(), nullptr);
        }
        if (V->GetEntType() != etTRADE) {
            EXPECT_NE(V->GetCostPriceItem(), nullptr);
            EXPECT_EQ(V->GetCostPriceItem(), family->FindItemWord(6, 0));
        }
        EXPECT_NE(dynamic_cast<TFundsFamily *>(V->GetFamilies(25)), nullptr);
        EXPECT_NE(dynamic_cast<TInvestFamily *>(V->GetFamilies(26)), nullptr);
        EXPECT_NE(dynamic_cast<TSubInvestFamily *>(V->GetFamilies(27)), nullptr);
        EXPECT_NE(dynamic_cast<TLeasingFamily *>(V->GetFamilies(kLeasingFamilyNo)), nullptr);
        // The depreciation of the expenses is what the fixed assets write off.
        auto *depreciation = dynamic_cast<TDepreciationItem *>(family->FindItemWord(4, 12));
        ASSERT_NE(depreciation, nullptr);
        if (V->GetEntType() != etTRADE) {
            EXPECT_EQ(depreciation->GetImportFamily(), 25);
        }
        // The material costs of a production cost family hold the standard
        // groups, beside which the materials window adds the user's resources.
        if (std::string_view(costs) == "TCostPriceFamily") {
            TKvorItem *materials = family->FindItemWord(2, 91);
            ASSERT_NE(materials, nullptr);
            for (qint16 ident : {1, 3, 4, 5}) {
                TKvorItem *group = family->FindItemWord(2, ident);
                ASSERT_NE(group, nullptr) << ident;
                EXPECT_EQ(group->GetParent(), materials) << ident;
                EXPECT_EQ(group->GetInTotal(), meINTOTAL) << ident;
            }
        }
        // The leasing payments have their row, hidden until an agreement pays.
        EXPECT_NE(family->FindItemWord(4, 55), nullptr);
        // The taxes section counts the taxes charged to costs in its total,
        // and every tax it pays has its payment terms beside the salary's.
        auto *taxes = dynamic_cast<TTaxFamily *>(V->GetFamilies(23));
        ASSERT_NE(taxes, nullptr);
        EXPECT_NE(taxes->CostTax(), nullptr);
        auto *payments = dynamic_cast<TPaymentFamily *>(V->GetFamilies(kPaymentFamilyNo));
        ASSERT_NE(payments, nullptr);
        EXPECT_NE(payments->FindItemWord(0, 2), nullptr);
        auto *property = dynamic_cast<TKvorItem *>(V->SearchObject(23, 48, 9));
        ASSERT_NE(property, nullptr);
        EXPECT_NE(PaymentRowOf(property), nullptr);
    }
};

const std::vector<TemplateKind> &PlanTemplates()
{
    static const std::vector<TemplateKind> plans = [] {
        std::vector<TemplateKind> list;
        for (const TemplateKind &k : kTemplateKinds)
            if (!k.IsFact)
                list.push_back(k);
        return list;
    }();
    return plans;
}

// A new plan of the template's kind over eight quarters from April of Year.
// Up to 2015 the contributions are charged at one rate, the sum of the funds'
// rates; from 2015 on each fund's rate is charged on a base of its own.
TProjectCreateStruct EightQuartersFrom(const TemplateKind &K, int Year)
{
    TProjectCreateStruct record =
        MakeCreateRecord({.IsFact = false, .Kind = K.Kind, .TimeType = ttQUARTER, .From = EncodeDate(Year, 4, 1),
                          .To = EncodeDate(Year + 2, 1, 1), .VarNum = kProjectNone});
    record.PrjProjectType = K.Type;
    return record;
}

} // namespace

TEST_P(SectionsOfPlanTemplates, LinkEvaluateAndReopenWithEverySection)
{
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(GetParam()));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    ExpectLinkedSections(v);
    const bool trade = v->GetEntType() == etTRADE;
    const qint16 costs = qint16(GetExpensesFamilyNo(v->GetEntType()));

    // Wages of the managing staff are a fixed cost of the period they are
    // paid in (a trade plan's distribution costs have tests of their own).
    if (!trade) {
        auto *staff = dynamic_cast<TKvorItem *>(v->SearchObject(costs, 4, 33));
        ASSERT_NE(staff, nullptr);
        staff->SetSValue(2, Currency::FromInt(1200));
    }
    v->SetInUse(true);
    EXPECT_NO_THROW(v->EvaluateAll());
    v->SetInUse(false);
    const Currency total = S(v, costs, 6, trade ? 1 : 0, 2);
    if (!trade) {
        EXPECT_GE(S(v, costs, 4, 0, 2), Currency::FromInt(1200));
        EXPECT_EQ(total, S(v, costs, 2, 0, 2) + S(v, costs, 4, 0, 2));
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    v->SaveToFile(path);
    for (int round = 0; round < 2; ++round) {
        TProject *reopened = nullptr;
        ASSERT_NO_THROW(reopened = ReopenSavedVariant(Manager, path)) << "round " << round;
        ExpectLinkedSections(reopened);
        if (!trade) {
            EXPECT_EQ(S(reopened, costs, 4, 33, 2), Currency::FromInt(1200));
        }
        EXPECT_EQ(S(reopened, costs, 6, trade ? 1 : 0, 2), total);
        reopened->SaveToFile(path);
        delete reopened;
    }
}

TEST_P(SectionsOfPlanTemplates, TheContributionsOnEachStaffsPayAreCostsOfThePlan)
{
    for (int year : {2012, 2016})
        ExpectContributionsAmongTheCosts(EightQuartersFrom(GetParam(), year));
}

void SectionsOfPlanTemplates::ExpectContributionsAmongTheCosts(const TProjectCreateStruct &Record)
{
    SCOPED_TRACE("a plan from " + std::to_string(YearOfDate(Record.PrjFromTime)));
    TProject *v = CreateProjectFromTemplate(&Manager, Record);
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    const bool trade = v->GetEntType() == etTRADE;
    // Ten managers paid 3 000 a quarter each and four workers paid 2 500,
    // the contributions typed at 22 %, 2.9 % and 5.1 % in every quarter. A
    // trade plan keeps its staff in the rows under its two staff groups.
    const qint16 costs = qint16(GetExpensesFamilyNo(v->GetEntType()));
    TKvorItem *managers = FirstLeaf(v->SearchObject(costs, 4, 33));
    TKvorItem *workers = FirstLeaf(v->SearchObject(costs, 2, 7));
    ASSERT_TRUE(managers && workers);
    for (int t = 1; t <= v->GetRange(); ++t) {
        managers->SetData(Currency::FromInt(10), t, 1);
        managers->SetData(Currency::FromInt(3000), t, 2);
        workers->SetData(Currency::FromInt(4), t, 1);
        workers->SetData(Currency::FromInt(2500), t, 2);
        for (const auto &[ident, rate] : {std::pair<qint16, int>{105, 22000}, {102, 2900}, {103, 5100}})
            v->SearchObject(23, 6, ident)->SetData(Currency::FromInt(rate), t, 2);
    }
    v->SetInUse(true);
    EXPECT_NO_THROW(v->EvaluateAll());
    v->SetInUse(false);
    // Each charges row takes the contributions on its staff's pay (the one
    // charges row of a trade plan those on the whole payroll), and the costs
    // of the plan, its profit before tax and its payables hold them. Nothing is
    // sold, and the plan starts from an empty balance.
    const double rate = (22 + 2.9 + 5.1) / 100, managersPay = 10 * 3000, workersPay = 4 * 2500;
    const double pay = managersPay + workersPay;
    // No payment terms are typed: the wages and the contributions are paid
    // by the default terms of wages, two thirds of a quarter's (66.6667 %,
    // rounded to 0.0001) in the quarter and the rest in the next one.
    const auto twoThirds = [](double X) { return std::round(X * 0.666667 * 10000) / 10000; };
    const double owed = pay * (1 + rate) - twoThirds(pay) - twoThirds(pay * rate);
    for (int t = 1; t <= v->GetRange(); ++t) {
        SCOPED_TRACE("period " + std::to_string(t));
        if (trade) {
            EXPECT_DOUBLE_EQ(S(v, costs, 4, 9, t).ToDouble(), pay * rate) << "charges";
            EXPECT_DOUBLE_EQ(S(v, costs, 6, 1, t).ToDouble(), pay * rate) << "distribution costs";
        } else {
            EXPECT_DOUBLE_EQ(S(v, costs, 4, 9, t).ToDouble(), managersPay * rate) << "managers";
            EXPECT_DOUBLE_EQ(S(v, costs, 2, 27, t).ToDouble(), workersPay * rate) << "workers";
        }
        EXPECT_DOUBLE_EQ(S(v, costs, 6, 0, t).ToDouble(), pay * (1 + rate)) << "costs";
        EXPECT_DOUBLE_EQ(S(v, 24, 128, 1, t).ToDouble(), -pay * (1 + rate)) << "profit before tax";
        // What is not yet paid stays among the payables: the last third.
        EXPECT_DOUBLE_EQ(ForecastLine(v, 2600, t).ToDouble(), -(t * pay * (1 + rate) - owed)) << "cash";
        EXPECT_DOUBLE_EQ(ForecastLine(v, 6200, t).ToDouble(), owed) << "payables";
    }

    // A wage and a rate typed later reach the costs in the evaluation that
    // follows each, which leaves the plan as a whole recalculation would.
    managers->SetData(Currency::FromInt(4000), 3, 2);
    v->RecalcProject(costs, 3, v->GetRange());
    v->SearchObject(23, 6, 105)->SetData(Currency::FromInt(20000), 5, 2);
    v->RecalcProject(23, 5, v->GetRange());
    const double managersPay3 = 10 * 4000, rate5 = (20 + 2.9 + 5.1) / 100;
    EXPECT_DOUBLE_EQ(S(v, costs, 6, 0, 3).ToDouble(), (managersPay3 + workersPay) * (1 + rate));
    EXPECT_DOUBLE_EQ(S(v, 24, 128, 1, 5).ToDouble(), -pay * (1 + rate5));
    const VariantFingerprint before = FingerprintOf(v);
    v->RecalcProject(-1, 0, v->GetRange());
    EXPECT_EQ(Differences(before, FingerprintOf(v)), QStringList());
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, SectionsOfPlanTemplates, ::testing::ValuesIn(PlanTemplates()),
                         TemplateTestName);

TEST_F(ShippedTemplates, APlanSavedWithoutThePayrollChargesRowsOpensAndKeepsItsCosts)
{
    // A production plan as templates made it before they had the charges
    // rows: its contributions were no costs, and opening it adds no rows.
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord({"PlanInput.PLN", false, etPRODUCTION, ptPlan}));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    auto *costs = dynamic_cast<TFamily *>(v->GetFamilies(21));
    ASSERT_NE(costs, nullptr);
    TKvorItem *charges = costs->FindItemWord(6, 9);
    ASSERT_NE(charges, nullptr);
    for (const auto &[group, ident] : {std::pair<qint16, qint16>{2, 27}, {4, 9}}) {
        TKvorItem *row = costs->FindItemWord(group, ident);
        ASSERT_NE(row, nullptr) << group << "," << ident;
        charges->RemoveFromList(row);
        delete row;
    }
    auto *managers = dynamic_cast<TKvorItem *>(costs->FindItemWord(4, 33));
    ASSERT_NE(managers, nullptr);
    managers->SetData(Currency::FromInt(10), 2, 1);
    managers->SetData(Currency::FromInt(3000), 2, 2);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    v->SaveToFile(path);

    TProject *reopened = nullptr;
    ASSERT_NO_THROW(reopened = ReopenSavedVariant(Manager, path));
    std::unique_ptr<TProject> owned(reopened);
    auto *family = dynamic_cast<TFamily *>(reopened->GetFamilies(21));
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->FindItemWord(2, 27), nullptr);
    EXPECT_EQ(family->FindItemWord(4, 9), nullptr);
    EXPECT_NO_THROW(reopened->RecalcProject(-1, 0, reopened->GetRange()));
    Currency cost;
    family->FindItemWord(6, 0)->GetData(cost, 2, 0);
    EXPECT_EQ(cost, Currency::FromInt(30000));
}

TEST_F(ShippedTemplates, ATradePlanSavedWithPlainStaffRowsOpensWithTheContributionsInItsCosts)
{
    // Trade plans used to make the staff rows under their two staff groups
    // of the plain row class, which keeps no payroll data, and their files
    // name that class. Such a plan: ten managers paid 3 000 a quarter, the
    // contributions at 22 %, 2.9 % and 5.1 %.
    TProject *v =
        CreateProjectFromTemplate(&Manager, EightQuartersFrom({"PlanTradeInput.PLN", false, etTRADE, ptPlan}, 2016));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    auto *family = dynamic_cast<TFamily *>(v->GetFamilies(36));
    ASSERT_NE(family, nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    // Files name the class of each row in UTF-16.
    const QString plainClass = u"TPlanEcoItem"_s;
    const QByteArray plainName(reinterpret_cast<const char *>(plainClass.utf16()), plainClass.size() * 2);
    const auto plainRowsInFile = [&] {
        v->SaveToFile(path);
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count(plainName) : qsizetype(-1);
    };
    const qsizetype plainRows = plainRowsInFile();
    TKvorItem *staffGroup = family->FindItemWord(2, 7);
    ASSERT_NE(staffGroup, nullptr);
    for (TKvorItem *row : {FirstLeaf(staffGroup), staffGroup, FirstLeaf(family->FindItemWord(4, 33))}) {
        ASSERT_TRUE(row && row->EcoFlagSet(efSALARY));
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        row->AskParam(&record);
        auto *plain = dynamic_cast<TKvorItem *>(family->CreateNewKvorObject(u"TPlanEcoItem"_s));
        ASSERT_NE(plain, nullptr);
        plain->CreateParam(&record);
        ReplaceRowWith(family, row, plain);
    }
    TKvorItem *managers = FirstLeaf(family->FindItemWord(4, 33));
    for (int t = 1; t <= v->GetRange(); ++t) {
        managers->SetData(Currency::FromInt(10), t, 1);
        managers->SetData(Currency::FromInt(3000), t, 2);
        for (const auto &[ident, rate] : {std::pair<qint16, int>{105, 22000}, {102, 2900}, {103, 5100}})
            v->SearchObject(23, 6, ident)->SetData(Currency::FromInt(rate), t, 2);
    }
    ASSERT_EQ(plainRowsInFile(), plainRows + 3);

    // It opens with its staff rows as salary rows, its wages kept and the
    // contributions on them among its costs.
    std::unique_ptr<TProject> reopened(ReopenEvaluated(Manager, path));
    const double pay = 10 * 3000, charges = pay * (22 + 2.9 + 5.1) / 100;
    TKvorItem *staff = FirstLeaf(reopened->SearchObject(36, 4, 33));
    ASSERT_NE(staff, nullptr);
    EXPECT_STREQ(staff->ClassName(), "TCostItem");
    EXPECT_STREQ(reopened->SearchObject(36, 2, 7)->ClassName(), "TCostItem");
    for (int t = 1; t <= reopened->GetRange(); ++t) {
        EXPECT_EQ(KindOf(staff, t, 0).ToDouble(), pay) << "period " << t;
        EXPECT_DOUBLE_EQ(KindOf(reopened->SearchObject(36, 4, 9), t, 0).ToDouble(), charges) << "period " << t;
        EXPECT_DOUBLE_EQ(KindOf(reopened->SearchObject(36, 6, 0), t, 0).ToDouble(), pay + charges) << "period " << t;
    }
}
