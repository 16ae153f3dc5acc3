// The forecast balance of plans made from the shipped templates: each line
// of every plan period starts from the opening balance and moves with the
// plan's own sections (other income and expenses, the profit tax, the use of
// profit, loans, fixed assets), the assets total equals the liabilities total
// to the cent in every plan period of every kind of plan, and a plan without
// an opening balance shows its forecast from zero.
#include "ShippedTemplateFixtures.h"
#include "common/DirectCash.h"
#include "common/PlanBuilders.h"
#include "common/MaterialSuppliers.h"

#include "assets/FundsFamily.h"
#include "assets/FundsItems.h"
#include "assets/InvestItems.h"
#include "assets/LoanServFamily.h"
#include "assets/PayItems.h"
#include "assets/TaxFamily.h"
#include "core/RowValues.h"
#include "economics/EcoConsts.h"
#include "economics/MatResourceItems.h"
#include "economics/OneDataItems.h"
#include "economics/GainItems.h"
#include "economics/ServiceMatExpenseItems.h"
#include "loans/LoanItems.h"
#include "economics/CustomerItems.h"
#include "partners/GoodsItems.h"
#include "partners/OPFSupplierItems.h"
#include "loans/LoansFamily.h"
#include "statements/FinOutItems.h"

#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

Currency Money(double V)
{
    return Currency::FromDouble(V);
}

TKvorItem *Row(TProject *V, qint16 Family, qint16 Group, qint16 Ident)
{
    return dynamic_cast<TKvorItem *>(V->SearchObject(Family, Group, Ident));
}

// The value of a line of the forecast balance at a period.
Currency Forecast(TProject *V, qint16 Ident, int Period)
{
    auto *line = dynamic_cast<TFinLocalOutItem *>(V->SearchObject(108, 10, Ident));
    if (!line)
        return Currency::FromRaw(-1);
    return line->GetPeriodData(0, Period - 1, Period, nullptr);
}

// The VAT a new plan charges on its other sales (the rent, the materials and
// the fixed assets sold): the general rate of these plans' years, 2012 and
// 2013, 18 %, received with them and, in these quarterly plans, paid to the
// budget in the quarter after; the plan owes it among the payables until then.
constexpr double kOtherSalesVAT = 0.18;

struct Opening {
    qint16 Ident;
    double Value;
};

// A balanced opening balance: assets 8 000, liabilities 8 000.
const Opening kOpening[] = {{1220, 5000}, {2100, 1500}, {2390, 800}, {2600, 700}, {4100, 3000},
                            {4700, 2000}, {5100, 1000}, {6100, 500}, {6200, 1500}};

void TypeOpening(TProject *V)
{
    for (const Opening &o : kOpening) {
        TFinLocalInpItem *line = InputLine(V, 104, 0, o.Ident);
        ASSERT_NE(line, nullptr) << o.Ident;
        line->SetFinData(0, 0, Money(o.Value));
        line->SetModify();
    }
}

void Evaluate(TProject *V)
{
    V->SetInUse(true);
    V->EvaluateAll();
    V->SetInUse(false);
}

// Every plan period: the assets total equals the liabilities total, each
// total is the sum of its section lines, and the cash is what the periods
// received less what they paid, summed from the plan's own sections.
void ExpectIdentity(TProject *V, const char *When)
{
    const std::vector<Currency> cash = DirectCash::CashByPeriod(V);
    const auto text = [](Currency C) { return C.ToString().toStdString(); };
    for (int i = 1; i <= V->GetRange(); ++i)
        EXPECT_EQ(Forecast(V, 2600, i), cash[size_t(i)]) << When << ", cash by its flows, period " << i << ": cash "
                                                         << text(Forecast(V, 2600, i)) << ", direct cash "
                                                         << text(cash[size_t(i)]);
    for (int i = 0; i <= V->GetRange(); ++i) {
        EXPECT_EQ(Forecast(V, 2960, i), Forecast(V, 7000, i))
            << When << ", period " << i << ": assets " << text(Forecast(V, 2960, i)) << ", liabilities "
            << text(Forecast(V, 7000, i));
        EXPECT_EQ(Forecast(V, 2960, i), Forecast(V, 1900, i) + Forecast(V, 2800, i)) << When << ", period " << i;
        EXPECT_EQ(Forecast(V, 7000, i), Forecast(V, 4870, i) + Forecast(V, 5900, i) + Forecast(V, 6800, i))
            << When << ", period " << i;
    }
}

Currency DepreciatedSoFar(TFundsItem *Row, int Period)
{
    Currency sum;
    for (int i = 1; i <= Period; ++i)
        sum += Row->GetDepreciationValue(i);
    return sum;
}

// A fixed asset bought in the plan (an investment), of group 4096 (to buy)
// or 0 (built), under the fixed-assets total; the families are linked again
// by the caller once its assets are added.
TNewFundsItem *AddBoughtAsset(TFundsFamily *Funds, qint16 Group, qint16 Ident, const QString &Name)
{
    auto *row = new TNewFundsItem(Funds);
    TFundsItemCreateStruct asset;
    KvorInitFundsItemCreateStruct(&asset);
    asset.ItemGroupNo = Group;
    asset.ItemIdentNo = Ident;
    asset.ItemName = Name;
    asset.ItemFlags = kFundsFixedAsset | kFundsDepreciable;
    asset.ItemParentGroupNo = 8192;
    asset.ItemParentIdentNo = Funds->MainItem()->GetIdentNo();
    asset.ItemOrder = Ident;
    row->CreateParam(static_cast<TKvorCreateStruct *>(&asset));
    return row;
}

class ForecastOfEveryPlan : public ShippedTemplates, public ::testing::WithParamInterface<TemplateKind>
{
protected:
    // The parameter's plan made from its template, its opening balance
    // typed; null for a fact template (it has no forecast) and when the
    // template does not open (then as a failure).
    TProject *PlanWithOpening()
    {
        const TemplateKind &k = GetParam();
        if (k.IsFact)
            return nullptr;
        TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(k));
        if (!v) {
            ADD_FAILURE() << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
            return nullptr;
        }
        TypeOpening(v);
        return v;
    }
};

} // namespace

// A quarterly plan from January 2012 (periods 1 to 4 are the quarters of
// 2012, period 5 opens 2013) with other income and expenses, a profit tax of
// 20 % and a use of profit: the cash, the reserve capital and the retained
// earnings of each period follow by hand; the other lines keep their opening.
// The plan's payment terms of the tax were never typed nor filled, so the
// tax is not paid: the payables carry it and the cash keeps it.
TEST_P(ForecastOfEveryPlan, CarriesTheOpeningBalanceAndFollowsTheProfitAndItsUse)
{
    TProject *v = PlanWithOpening();
    if (!v)
        return;
    TKvorItem *rent = Row(v, 22, 16, 4), *bank = Row(v, 22, 32, 19), *tax = Row(v, 23, 64, 1);
    TKvorItem *dividends = Row(v, 34, 96, 21), *reserve = Row(v, 34, 96, 22), *other = Row(v, 34, 96, 33);
    ASSERT_TRUE(rent && bank && tax && dividends && reserve && other);
    const double rentTyped[] = {0, 1000, 300, 0, 1000, 400};
    const double bankTyped[] = {0, 0, 500, 200, 0, 0};
    for (int i = 1; i <= 5; ++i) {
        rent->SetSValue(i, Money(rentTyped[i]));
        bank->SetSValue(i, Money(bankTyped[i]));
        tax->SetData(Currency::FromRaw(2000), i, 95); // 20 %
    }
    dividends->SetSValue(2, Money(40));
    Row(v, 31, 32, 1)->SetSValue(3, Money(40)); // the dividends paid
    reserve->SetSValue(4, Money(100));
    other->SetSValue(5, Money(10));
    Evaluate(v);

    const auto expect = [&](TProject *V, const char *When) {
        // Profit before tax 1000, -200, -200, 1000, 400; the tax of 2012 is
        // 20 % of its profit so far: 200 in the first quarter, 0.2 x 1600 -
        // 200 = 120 in the fourth; 2013 starts afresh.
        const double tax[] = {0, 200, 0, 0, 0.2 * (1000 - 200 - 200 + 1000) - 200, 0.2 * 400};
        const double net[] = {0, 1000 - 200, -200, -200, 1000 - 120, 400 - 80};
        const double use[] = {0, 0, 40, 0, 100, 10};
        // The reserve stays in the enterprise; the dividends are owed from
        // their declaration until they are paid.
        const double paidOut[] = {0, 0, 0, 40, 0, 10};
        const double dividendsOwed[] = {0, 0, 40, 0, 0, 0};
        double cash = 700, retained = 2000, reserveCapital = 0, taxOwed = 0;
        for (int i = 1; i <= 5; ++i) {
            // No payment terms are typed: the tax is paid by its default
            // terms, two thirds (66.6667 %) in its quarter and the rest in
            // the next one.
            const double paidNow = std::round(tax[i] * 0.666667 * 10000) / 10000;
            const double vat = rentTyped[i] * kOtherSalesVAT, vatOfLastQuarter = rentTyped[i - 1] * kOtherSalesVAT;
            cash += rentTyped[i] + vat - vatOfLastQuarter - bankTyped[i] - paidOut[i] - paidNow - taxOwed;
            taxOwed = tax[i] - paidNow;
            retained += net[i] - use[i];
            reserveCapital += i == 4 ? 100 : 0;
            SCOPED_TRACE(std::string(When) + ", period " + std::to_string(i));
            EXPECT_EQ(Forecast(V, 2600, i), Money(cash));
            EXPECT_EQ(Forecast(V, 4300, i), Money(reserveCapital));
            EXPECT_EQ(Forecast(V, 4700, i), Money(retained));
            EXPECT_EQ(Forecast(V, 4650, i), Money(2000));
            EXPECT_EQ(Forecast(V, 1220, i), Money(5000));
            EXPECT_EQ(Forecast(V, 2100, i), Money(1500));
            EXPECT_EQ(Forecast(V, 2390, i), Money(800));
            EXPECT_EQ(Forecast(V, 4100, i), Money(3000));
            EXPECT_EQ(Forecast(V, 5100, i), Money(1000));
            EXPECT_EQ(Forecast(V, 6100, i), Money(500));
            EXPECT_EQ(Forecast(V, 6200, i), Money(1500 + taxOwed + vat + dividendsOwed[i]));
            EXPECT_EQ(Forecast(V, 2960, i), Money(5000 + 1500 + 800 + cash));
            EXPECT_EQ(Forecast(V, 7000, i),
                      Money(3000 + reserveCapital + retained + 1000 + 500 + 1500 + taxOwed + vat + dividendsOwed[i]));
        }
        // Period 0 shows the opening balance.
        EXPECT_EQ(Forecast(V, 2600, 0), Money(700)) << When;
        EXPECT_EQ(Forecast(V, 2960, 0), Money(8000)) << When;
        EXPECT_EQ(Forecast(V, 7000, 0), Money(8000)) << When;
    };
    expect(v, "evaluated");
    ExpectIdentity(v, "evaluated");

    std::unique_ptr<TProject> reopened = SavedAndReopened(Manager, v);
    expect(reopened.get(), "reopened");

    // An edit of the other expenses reaches the cash and the retained
    // earnings of the periods after it, as a whole recalculation would.
    bank->SetSValue(1, Money(400));
    v->RecalcProject(22, 1, v->GetRange());
    // The tax of 120 is paid two thirds at once; the VAT of the rent, 180,
    // comes in with it and is owed until the next quarter.
    EXPECT_EQ(Forecast(v, 2600, 1), Money(700 + 1000 + 1000 * kOtherSalesVAT - 400 - 80));
    EXPECT_EQ(Forecast(v, 6200, 1), Money(1500 + 40 + 1000 * kOtherSalesVAT));
    EXPECT_EQ(Forecast(v, 4700, 1), Money(2000 + 600 - 0.2 * 600));
    ExpectIdentity(v, "after an edit");
}

// The payment terms of the profit tax typed as a user types them in
// "Условия оплаты": each quarter's tax left for later payment and repaid in
// full the quarter after. The tax owed waits among the payables and leaves
// the cash when it is paid; a repayment cut to half leaves the other half
// owed a quarter longer.
TEST_P(ForecastOfEveryPlan, TheProfitTaxIsPaidByItsPaymentTerms)
{
    TProject *v = PlanWithOpening();
    if (!v)
        return;
    TKvorItem *rent = Row(v, 22, 16, 4), *tax = Row(v, 23, 64, 1);
    auto *terms = dynamic_cast<TPaymentItem *>(Row(v, kPaymentFamilyNo, 64, 1));
    ASSERT_TRUE(rent && tax && terms);
    const double rentTyped[] = {0, 1000, 0, 0, 600, 400};
    const Currency full = Currency::FromRaw(1000000); // 100 %
    for (int i = 1; i <= v->GetRange(); ++i) {
        rent->SetSValue(i, Money(i <= 5 ? rentTyped[i] : 0));
        tax->SetData(Currency::FromRaw(2000), i, 95); // 20 %
        terms->SetData(Currency(), i, 75);
        terms->SetData(full, i, 77);
        if (i >= 2)
            terms->SetData(full, i, 79);
    }
    Evaluate(v);

    // The tax of 2012: 200 in the first quarter, 0.2 x 1600 - 200 = 120 in
    // the fourth; of 2013: 80 in its first quarter.
    const auto expect = [&](const double (&Paid)[6], const char *When) {
        const double accrued[] = {0, 200, 0, 0, 120, 80};
        double cash = 700, owed = 0;
        for (int i = 1; i <= 5; ++i) {
            SCOPED_TRACE(std::string(When) + ", period " + std::to_string(i));
            ASSERT_EQ(tax->GetSValue(i), Money(accrued[i]));
            const double vat = rentTyped[i] * kOtherSalesVAT, vatOfLastQuarter = rentTyped[i - 1] * kOtherSalesVAT;
            cash += rentTyped[i] + vat - vatOfLastQuarter - Paid[i];
            owed += accrued[i] - Paid[i];
            EXPECT_EQ(Forecast(v, 2600, i), Money(cash));
            EXPECT_EQ(Forecast(v, 6200, i), Money(1500 + owed + vat));
        }
        ExpectIdentity(v, When);
    };
    const double paidNextQuarter[] = {0, 0, 200, 0, 0, 120};
    expect(paidNextQuarter, "paid a quarter later");

    // Half of the first quarter's tax repaid in the second, the rest in the
    // third; typed, the row follows it and the plan is recalculated.
    terms->SetData(Currency::FromRaw(500000), 2, 79);
    terms->Evaluate(2, v->GetRange());
    v->RecalcProject(kPaymentFamilyNo, 2, v->GetRange());
    const double paidInHalves[] = {0, 0, 100, 100, 0, 120};
    expect(paidInHalves, "repaid in halves");
}

// A loan received and repaid in two parts with its interest, and an existing
// fixed asset depreciated in the costs: the identity holds in every period.
TEST_P(ForecastOfEveryPlan, BalancesWithALoanAndADepreciatedFixedAsset)
{
    TProject *v = PlanWithOpening();
    if (!v)
        return;
    auto *loans = dynamic_cast<TLoansFamily *>(v->GetFamilies(kLoansFamilyNo));
    ASSERT_NE(loans, nullptr);
    auto *loan = AddEquipmentLoan(v, loans);
    loan->SetCreditObtain(1, Money(1000));
    loan->SetCreditReturn(3, Money(400));
    loan->SetCreditReturn(4, Money(600));

    auto *funds = dynamic_cast<TFundsFamily *>(v->GetFamilies(25));
    ASSERT_NE(funds, nullptr);
    auto *machine = new TOldFundsItem(funds);
    TFundsItemCreateStruct asset;
    KvorInitFundsItemCreateStruct(&asset);
    asset.ItemGroupNo = 8192;
    asset.ItemIdentNo = 101;
    asset.ItemName = u"Станок"_s;
    asset.ItemParentGroupNo = 8192;
    asset.ItemParentIdentNo = funds->MainItem()->GetIdentNo();
    asset.ItemOrder = 101;
    machine->CreateParam(static_cast<TKvorCreateStruct *>(&asset));
    v->ParseFamilies();
    machine->SetOrginalCostValue(0, Money(6000));
    machine->SetWValue(0, Money(1000));
    for (int i = 1; i <= v->GetRange(); ++i)
        machine->SetData(Money(10), i, 2); // 10 % a year
    Row(v, 22, 16, 4)->SetSValue(2, Money(700));
    Row(v, 23, 64, 1)->SetData(Currency::FromRaw(2000), 2, 95);
    v->RecalcProject(-1, 0, v->GetRange());

    auto *servicing = dynamic_cast<TSubLoansFamily *>(v->GetFamilies(kLoanServicingFamilyNo));
    ASSERT_NE(servicing, nullptr);
    EXPECT_EQ(servicing->Value(8, 1), Money(1000));
    // The short-term loans: the opening 500 plus the 1 000 received less what
    // the schedule repaid so far; the fixed assets: the opening 5 000 less
    // the depreciation so far, down to nothing.
    Currency repaid, depreciated;
    for (int i = 1; i <= v->GetRange(); ++i) {
        repaid += servicing->Value(15, i);
        depreciated += machine->GetDepreciationValue(i);
        EXPECT_EQ(Forecast(v, 6100, i), Money(1500) - repaid) << i;
        EXPECT_EQ(Forecast(v, 1220, i), Money(5000) - depreciated) << i;
    }
    EXPECT_EQ(repaid, Money(1000));
    EXPECT_EQ(depreciated, Money(5000));
    EXPECT_EQ(Forecast(v, 1220, v->GetRange()), Money(0));
    ExpectIdentity(v, "a loan and a fixed asset");
}

// An investment loan pays its interest while a machine is being bought
// (periods 1 to 3, put into service in the third): that interest is no other
// expense, so the cash pays it apart; it is part of what the machine costs,
// waits with it among the investments in progress and enters the fixed
// assets with it, to be depreciated at the machine's rate. Once the machine
// works, the interest is an other expense. The machine itself is paid as it
// is bought.
TEST_P(ForecastOfEveryPlan, InterestPaidWhileInvestingIsPartOfTheMachineAndIsDepreciatedWithIt)
{
    TProject *v = PlanWithOpening();
    if (!v)
        return;
    auto *loans = dynamic_cast<TLoansFamily *>(v->GetFamilies(kLoansFamilyNo));
    ASSERT_NE(loans, nullptr);
    auto *loan = AddEquipmentLoan(v, loans);
    loan->SetFlags(kLoanInvestments, true);
    loan->SetCreditObtain(1, Money(1000));
    loan->SetCreditReturn(4, Money(1000));

    auto *funds = dynamic_cast<TFundsFamily *>(v->GetFamilies(25));
    ASSERT_NE(funds, nullptr);
    TNewFundsItem *machine = AddBoughtAsset(funds, 4096, 102, u"Линия"_s);
    v->ParseFamilies();
    auto *invest = dynamic_cast<TNewInvestItem *>(machine->InvestSt());
    ASSERT_NE(invest, nullptr);
    invest->SetIDate(3);
    for (int i = 3; i <= v->GetRange(); ++i)
        machine->SetData(Money(10), i, 2); // 10 % of its cost a quarter
    ASSERT_GT(invest->Suppliers()->GetCount(), 0);
    auto *supplier = dynamic_cast<TKvorItem *>(invest->Suppliers()->GetItems(0));
    supplier->SetData(Money(600), 1, 10);
    supplier->SetData(Money(300), 2, 10);
    v->RecalcProject(-1, 0, v->GetRange());

    auto *servicing = dynamic_cast<TSubLoansFamily *>(v->GetFamilies(kLoanServicingFamilyNo));
    ASSERT_NE(servicing, nullptr);
    TKvorItem *interestExpense = Row(v, 22, 32, 20);
    ASSERT_NE(interestExpense, nullptr);
    // The loan pays 40 a quarter (16 % a year of 1 000) with its last
    // repayment; the machine costs 600 + 300 and the 3 x 40 of interest paid
    // while it was being bought, and loses a tenth of that a quarter.
    const double cost = 600 + 300 + 3 * 40, depreciation = cost / 10;
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE("period " + std::to_string(i));
        EXPECT_EQ(servicing->Value(16, i), Money(40));
        const bool building = i <= 3;
        EXPECT_EQ(interestExpense->GetSValue(i), building ? Currency() : Money(40));
        EXPECT_EQ(machine->GetDepreciationValue(i), Money(i >= 3 ? depreciation : 0));
        // Cash: the opening 700, the loan received in the first quarter and
        // repaid in the fourth, the machine paid as it is bought (600, then
        // 300), and the interest, as an expense or apart.
        const double machinePaid = i >= 2 ? 600 + 300 : 600, loanHeld = i < 4 ? 1000 : 0;
        EXPECT_EQ(Forecast(v, 2600, i), Money(700 + loanHeld - machinePaid - 40 * i));
        EXPECT_EQ(Forecast(v, 1500, i), Money(i < 3 ? machinePaid + 40 * i : 0));
        EXPECT_EQ(Forecast(v, 1220, i), Money(5000 + (i < 3 ? 0 : cost - depreciation * (i - 2))));
    }
    ExpectIdentity(v, "interest paid while investing");

    // A loan taken a quarter later capitalises a quarter of interest less.
    loan->SetCreditObtain(1, Currency());
    loan->SetCreditObtain(2, Money(1000));
    v->RecalcProject(kLoansFamilyNo, 1, v->GetRange());
    EXPECT_EQ(servicing->Value(16, 1), Currency());
    EXPECT_EQ(Forecast(v, 1500, 2), Money(900 + 40));
    EXPECT_EQ(machine->GetDepreciationValue(3), Money((900 + 2 * 40) / 10.0));
    EXPECT_EQ(Forecast(v, 1220, 3), Money(5000 + (900 + 2 * 40) * 0.9));
    ExpectIdentity(v, "after an edit of the loan");
}

// The opening debts repaid: what buyers pay of their debts comes into the
// cash and leaves the receivables; what the plan pays of its debts to
// suppliers and to the staff leaves the cash and the payables.
TEST_P(ForecastOfEveryPlan, RepaidOpeningDebtsMoveTheCash)
{
    TProject *v = PlanWithOpening();
    if (!v)
        return;
    TKvorItem *buyers = Row(v, 32, 24, 210), *suppliers = Row(v, 32, 48, 21), *staff = Row(v, 32, 48, 2);
    ASSERT_TRUE(buyers && suppliers && staff);
    const double fromBuyers[] = {0, 300, 200, 0, 0, 0};
    const double toSuppliers[] = {0, 100, 0, 0, 0, 0};
    const double toStaff[] = {0, 0, 0, 50, 0, 0};
    for (int i = 1; i <= 5; ++i) {
        buyers->SetData(Money(fromBuyers[i]), i, 0);
        suppliers->SetData(Money(toSuppliers[i]), i, 0);
        staff->SetData(Money(toStaff[i]), i, 0);
    }
    Evaluate(v);
    double received = 0, paid = 0;
    for (int i = 1; i <= 5; ++i) {
        received += fromBuyers[i];
        paid += toSuppliers[i] + toStaff[i];
        SCOPED_TRACE("period " + std::to_string(i));
        EXPECT_EQ(Forecast(v, 2390, i), Money(800 - received));
        EXPECT_EQ(Forecast(v, 6200, i), Money(1500 - paid));
        EXPECT_EQ(Forecast(v, 2600, i), Money(700 + received - paid));
    }
    ExpectIdentity(v, "opening debts repaid");
}

// The advances and repayments of partners by their payment terms, typed in
// the catch-all customer, supplier and supplier of fixed assets of every kind
// of plan (nothing bought or sold): an advance received is owed to the
// customer, an advance paid is owed by the supplier, each on the advances'
// own line, and a supplier paid beyond any debt owes it back too, among the
// debts of the receivables, never a payable below nothing.
TEST_P(ForecastOfEveryPlan, AdvancesAndRepaymentsOfPartnersStandOnTheirSide)
{
    TProject *v = PlanWithOpening();
    if (!v)
        return;
    TKvorItem *customer = Row(v, 80, 12000, 11), *supplier = Row(v, 80, 18000, 12), *investor = Row(v, 80, 24000, 13);
    ASSERT_TRUE(customer && supplier && investor);
    customer->SetData(Money(80), 1, 5); // an advance received
    supplier->SetData(Money(60), 1, 5); // an advance paid
    supplier->SetData(Money(30), 2, 6); // a repayment with no debt to repay
    investor->SetData(Money(70), 1, 5); // an advance paid for a fixed asset
    investor->SetData(Money(20), 3, 6); // a repayment with no debt
    Evaluate(v);
    struct Expected {
        double Receivables, Payables, Cash;
    };
    const Expected expected[] = {
        {},
        {800 + 60 + 70, 1500 + 80, 700 + 80 - 60 - 70},
        {930 + 30, 1580, 650 - 30},
        {960 + 20, 1580, 620 - 20},
        {980, 1580, 600},
    };
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE("period " + std::to_string(i));
        EXPECT_EQ(Forecast(v, 2390, i), Money(expected[i].Receivables));
        EXPECT_EQ(Forecast(v, 2396, i), Money(60 + 70));
        EXPECT_EQ(Forecast(v, 2392, i), Money(expected[i].Receivables - 60 - 70));
        EXPECT_EQ(Forecast(v, 6200, i), Money(expected[i].Payables));
        EXPECT_EQ(Forecast(v, 6214, i), Money(80));
        EXPECT_EQ(Forecast(v, 6208, i), Money(1500));
        EXPECT_EQ(Forecast(v, 5200, i), Currency());
        EXPECT_EQ(Forecast(v, 2600, i), Money(expected[i].Cash));
    }
    ExpectIdentity(v, "advances and repayments of partners");
}

// No profit, property or land tax in the periods of the plan, so that the
// figures of a test move only with what it types.
void WithoutTaxes(TProject *V)
{
    for (auto [group, ident] : {std::pair<qint16, qint16>{64, 1}, {64, 2}, {48, 9}, {48, 12}})
        if (TKvorItem *tax = Row(V, 23, group, ident))
            for (int i = 1; i <= V->GetRange(); ++i)
                tax->SetData(Currency(), i, 95);
}

// A fixed asset held at the start of planning, for sale, with its rate of
// depreciation in percent a period.
TOldFundsItem *AddExistingAsset(TProject *V, double Cost, double Wear, double Rate, qint16 Ident = 101)
{
    auto *funds = dynamic_cast<TFundsFamily *>(V->GetFamilies(25));
    if (!funds)
        return nullptr;
    auto *machine = new TOldFundsItem(funds);
    TFundsItemCreateStruct asset;
    KvorInitFundsItemCreateStruct(&asset);
    asset.ItemGroupNo = 8192;
    asset.ItemIdentNo = Ident;
    asset.ItemName = u"Станок %1"_s.arg(Ident);
    asset.ItemFlags = kFundsFixedAsset | kFundsDepreciable;
    asset.ItemParentGroupNo = 8192;
    asset.ItemParentIdentNo = funds->MainItem()->GetIdentNo();
    asset.ItemOrder = Ident;
    machine->CreateParam(static_cast<TKvorCreateStruct *>(&asset));
    V->ParseFamilies();
    TItemOptions forSale;
    forSale.Include(pioForSale);
    machine->SetOptions(forSale, true);
    machine->SetOrginalCostValue(0, Money(Cost));
    machine->SetWValue(0, Money(Wear));
    for (int i = 1; i <= V->GetRange(); ++i)
        machine->SetData(Money(Rate), i, 2);
    return machine;
}

// An asset worn out in the plan leaves its cost and wear together: no money
// moves and the equity does not change, so the fixed assets keep what the
// depreciation left (nothing) and the cash keeps its opening amount, however
// long the plan runs after it.
TEST_P(ForecastOfEveryPlan, AnAssetWornOutLeavesTheBooksWithoutMovingTheCash)
{
    TProject *v = PlanWithOpening();
    if (!v)
        return;
    WithoutTaxes(v);
    TOldFundsItem *machine = AddExistingAsset(v, 6000, 5000, 10);
    ASSERT_NE(machine, nullptr);
    Evaluate(v);
    // 10 % of 6 000 a period: 600, then the last 400; the asset leaves the
    // books in period 3 with its cost and its wear.
    const double depreciated[] = {0, 600, 1000, 1000, 1000, 1000, 1000, 1000, 1000};
    ASSERT_GE(v->GetRange(), 8);
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE("period " + std::to_string(i));
        EXPECT_EQ(machine->GetOrginalCostValue(i), i >= 3 ? Currency() : Money(6000));
        EXPECT_EQ(Forecast(v, 1220, i), Money(5000 - depreciated[i]));
        EXPECT_EQ(Forecast(v, 2600, i), Money(700));
        EXPECT_EQ(Forecast(v, 2960, i), Money(8000 - depreciated[i]));
    }
    ExpectIdentity(v, "an asset worn out");
}

// Sales of the asset held at the start (cost 6 000, wear 1 600 unless worn
// out first): the proceeds come into the cash in the period of the sale with
// their VAT, which is paid to the budget the quarter after, the residual
// value that leaves the books leaves the fixed assets, and the difference is
// an other income or expense. Where the typed cost or wear of
// what is sold goes beyond what the asset holds, the sale takes what it holds
// (and the problems list says so where the checks of the sale see it), so
// the balance still holds.
TEST_P(ForecastOfEveryPlan, ASaleBringsItsPriceIntoCashAndItsResidualValueOutOfTheFixedAssets)
{
    struct SaleCase {
        const char *Name;
        double Wear, Rate;
        int Period;
        double Proceeds, CostSold, WearSold;
        double Depreciated; // before the sale, never after it in these cases
        double ResidualSold;
        int Error;
    };
    const SaleCase cases[] = {
        {"at a loss", 1600, 0, 2, 3000, 6000, 1600, 0, 4400, 0},
        {"above its cost", 1600, 0, 2, 9000, 6000, 1600, 0, 4400, 0},
        {"beyond what it holds", 1600, 0, 2, 3000, 8000, 1600, 0, 4400, 11111},
        {"in part", 1600, 0, 2, 1000, 3000, 800, 0, 2200, 0},
        {"after it is worn out", 5000, 10, 4, 500, 6000, 6000, 1000, 0, 0},
    };
    for (const SaleCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TProject *v = PlanWithOpening();
        if (!v)
            return;
        WithoutTaxes(v);
        TOldFundsItem *machine = AddExistingAsset(v, 6000, c.Wear, c.Rate);
        ASSERT_NE(machine, nullptr);
        machine->SetData(Money(c.Proceeds), c.Period, 5);
        machine->SetData(Money(c.CostSold), c.Period, 6);
        machine->SetData(Money(c.WearSold), c.Period, 7);
        Evaluate(v);

        const double result = c.Proceeds - c.ResidualSold;
        EXPECT_EQ(machine->GetSoldRestValue(c.Period), Money(c.ResidualSold));
        EXPECT_EQ(Row(v, 22, 16, 26)->GetSValue(c.Period), Money(std::max(result, 0.0)));
        EXPECT_EQ(Row(v, 22, 32, 27)->GetSValue(c.Period), Money(std::max(-result, 0.0)));
        for (int i = 1; i <= 6; ++i) {
            SCOPED_TRACE("period " + std::to_string(i));
            const bool sold = i >= c.Period;
            const double depreciated = i >= 2 ? c.Depreciated : c.Depreciated > 0 ? 600 : 0;
            const double vatOwed = i == c.Period ? c.Proceeds * kOtherSalesVAT : 0;
            EXPECT_EQ(Forecast(v, 2600, i), Money(700 + (sold ? c.Proceeds : 0) + vatOwed));
            EXPECT_EQ(Forecast(v, 6200, i), Money(1500 + vatOwed));
            EXPECT_EQ(Forecast(v, 1220, i), Money(5000 - depreciated - (sold ? c.ResidualSold : 0)));
            EXPECT_EQ(Forecast(v, 4000, i), Money(-depreciated + (sold ? result : 0)));
        }
        auto *funds = v->GetFamilies(25);
        EXPECT_EQ(ProblemsAt(funds->ErrorList(), c.Period, 11111).size(), c.Error == 11111 ? 1u : 0u);
        ExpectIdentity(v, c.Name);
        Manager.CloseAllProjects(true);
    }
}

// The other cash flows: a share issue raises the charter capital, targeted
// financing waits among the deferred income, other receipts are owed among
// the other liabilities; dividends paid leave the retained earnings,
// financial investments stand among the current financial investments and
// other payments among the other current assets. A receipt typed negative
// (a refund) moves both sides back.
TEST_P(ForecastOfEveryPlan, OtherCashFlowsReachTheCashAndTheirOwnLines)
{
    TProject *v = PlanWithOpening();
    if (!v)
        return;
    WithoutTaxes(v);
    TKvorItem *shares = Row(v, 31, 16, 1), *financing = Row(v, 31, 16, 2), *received = Row(v, 31, 16, 3);
    TKvorItem *dividends = Row(v, 31, 32, 1), *invested = Row(v, 31, 32, 2), *paid = Row(v, 31, 32, 3);
    ASSERT_TRUE(shares && financing && received && dividends && invested && paid);
    shares->SetSValue(1, Money(1000));
    invested->SetSValue(1, Money(300));
    financing->SetSValue(2, Money(200));
    received->SetSValue(2, Money(50));
    paid->SetSValue(2, Money(30));
    dividends->SetSValue(3, Money(100));
    received->SetSValue(4, Money(-20));
    Evaluate(v);

    const double in[] = {0, 1000, 250, 0, -20, 0};
    const double out[] = {0, 300, 30, 100, 0, 0};
    double cash = 700;
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE("period " + std::to_string(i));
        cash += in[i] - out[i];
        EXPECT_EQ(Forecast(v, 2600, i), Money(cash));
        EXPECT_EQ(Forecast(v, 4100, i), Money(3000 + 1000));
        EXPECT_EQ(Forecast(v, 6400, i), Money(i >= 2 ? 200 : 0));
        EXPECT_EQ(Forecast(v, 6600, i), Money((i >= 2 ? 50 : 0) + (i >= 4 ? -20 : 0)));
        EXPECT_EQ(Forecast(v, 2500, i), Money(300));
        EXPECT_EQ(Forecast(v, 2700, i), Money(i >= 2 ? 30 : 0));
        EXPECT_EQ(Forecast(v, 4700, i), Money(2000 - (i >= 3 ? 100 : 0)));
    }
    ExpectIdentity(v, "other cash flows");
}

// Each use of profit by its meaning: the other use is paid out of the cash
// and the retained earnings; the dividends declared leave the retained
// earnings and are owed to the owners among the payables until the other
// cash flows pay them; the allocations to the reserve capital, to the
// enterprise's funds and to the financing of capital investments and of the
// repayment of loans stay in the enterprise, moved from the retained
// earnings to the reserve capital. A use typed negative moves both sides
// back.
TEST_P(ForecastOfEveryPlan, EachUseOfProfitReachesTheCashAndTheEquityByItsMeaning)
{
    TProject *v = PlanWithOpening();
    if (!v)
        return;
    WithoutTaxes(v);
    enum Goes { Paid, Owed, Kept };
    struct Use {
        qint16 Ident;
        int Period;
        double Amount;
        Goes To;
    };
    const Use uses[] = {{21, 1, 40, Owed},  {22, 1, 100, Kept}, {23, 2, 70, Kept}, {31, 3, 200, Kept},
                        {32, 3, 60, Kept}, {33, 4, 10, Paid},  {33, 5, -5, Paid}};
    for (const Use &u : uses) {
        TKvorItem *row = Row(v, 34, 96, u.Ident);
        ASSERT_NE(row, nullptr) << u.Ident;
        row->SetSValue(u.Period, Money(u.Amount));
    }
    Evaluate(v);
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE("period " + std::to_string(i));
        double sum[3] = {};
        for (const Use &u : uses)
            if (u.Period <= i)
                sum[u.To] += u.Amount;
        EXPECT_EQ(Forecast(v, 2600, i), Money(700 - sum[Paid]));
        EXPECT_EQ(Forecast(v, 6200, i), Money(1500 + sum[Owed]));
        EXPECT_EQ(Forecast(v, 4300, i), Money(sum[Kept]));
        EXPECT_EQ(Forecast(v, 4750, i), Money(sum[Paid] + sum[Owed] + sum[Kept]));
        EXPECT_EQ(Forecast(v, 4700, i), Money(2000 - sum[Paid] - sum[Owed] - sum[Kept]));
    }
    ExpectIdentity(v, "use of profit");
}

// One dividend counts once: declared in the use of profit and paid by the
// other cash flows, it leaves the retained earnings when it is declared and
// the cash when it is paid, and is owed to the owners among the payables in
// between. A payment beyond what was declared so far is a distribution of
// the profit of its own when it is paid, and a later declaration of it
// distributes nothing more.
TEST_P(ForecastOfEveryPlan, ADividendDeclaredAndPaidCountsOnce)
{
    struct Case {
        const char *Name;
        double Declared[5], Paid[5];
    };
    const Case cases[] = {
        {"declared and paid in one period", {0, 100, 0, 0, 0}, {0, 100, 0, 0, 0}},
        {"declared, then paid in two parts", {0, 100, 0, 0, 0}, {0, 0, 60, 40, 0}},
        {"declared only", {0, 0, 100, 0, 0}, {0, 0, 0, 0, 0}},
        {"paid only", {0, 0, 0, 0, 0}, {0, 0, 100, 0, 0}},
        {"paid before it is declared", {0, 0, 0, 100, 0}, {0, 100, 0, 0, 0}},
        {"paid beyond what was declared", {0, 100, 0, 0, 0}, {0, 0, 150, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TProject *v = PlanWithOpening();
        if (!v)
            return;
        WithoutTaxes(v);
        TKvorItem *declared = Row(v, 34, 96, 21), *paid = Row(v, 31, 32, 1);
        ASSERT_TRUE(declared && paid);
        for (int i = 1; i <= 4; ++i) {
            declared->SetSValue(i, Money(c.Declared[i]));
            paid->SetSValue(i, Money(c.Paid[i]));
        }
        Evaluate(v);
        double declaredSoFar = 0, paidSoFar = 0;
        for (int i = 1; i <= 4; ++i) {
            SCOPED_TRACE("period " + std::to_string(i));
            declaredSoFar += c.Declared[i];
            paidSoFar += c.Paid[i];
            // Distributed: what was declared or, when more, paid so far.
            const double distributed = std::max(declaredSoFar, paidSoFar);
            EXPECT_EQ(Forecast(v, 2600, i), Money(700 - paidSoFar));
            EXPECT_EQ(Forecast(v, 4750, i), Money(distributed));
            EXPECT_EQ(Forecast(v, 4700, i), Money(2000 - distributed));
            EXPECT_EQ(Forecast(v, 6200, i), Money(1500 + std::max(declaredSoFar - paidSoFar, 0.0)));
            EXPECT_EQ(Forecast(v, 2390, i), Money(800));
        }
        ExpectIdentity(v, c.Name);
        Manager.CloseAllProjects(true);
    }
}

// Every section that moves money at once, in every kind of plan: other
// income and expenses, a loan with its interest, a profit tax paid a quarter
// late, an asset worn out and another sold, the other cash flows, the use of
// profit, opening debts repaid and advances to and from partners. The cash
// of each period is what the plan's sections received less what they paid.
TEST_P(ForecastOfEveryPlan, TheCashOfEveryPeriodIsWhatTheSectionsReceivedLessWhatTheyPaid)
{
    TProject *v = PlanWithOpening();
    if (!v)
        return;
    const int range = v->GetRange();
    const Currency full = Currency::FromRaw(1000000); // 100 %
    auto *terms = dynamic_cast<TPaymentItem *>(Row(v, kPaymentFamilyNo, 64, 1));
    TKvorItem *rent = Row(v, 22, 16, 4), *bank = Row(v, 22, 32, 19), *tax = Row(v, 23, 64, 1);
    ASSERT_TRUE(terms && rent && bank && tax);
    for (int i = 1; i <= range; ++i) {
        rent->SetSValue(i, Money(100 * i));
        bank->SetSValue(i, Money(i % 2 ? 30 : 0));
        tax->SetData(Currency::FromRaw(2000), i, 95);
        terms->SetData(Currency(), i, 75);
        terms->SetData(full, i, 77);
        if (i >= 2)
            terms->SetData(full, i, 79);
    }
    auto *loans = dynamic_cast<TLoansFamily *>(v->GetFamilies(kLoansFamilyNo));
    ASSERT_NE(loans, nullptr);
    auto *loan = AddEquipmentLoan(v, loans);
    loan->SetCreditObtain(1, Money(1000));
    loan->SetCreditReturn(3, Money(400));
    loan->SetCreditReturn(4, Money(600));
    ASSERT_NE(AddExistingAsset(v, 6000, 5000, 10, 101), nullptr);
    TOldFundsItem *sold = AddExistingAsset(v, 3000, 1000, 5, 102);
    ASSERT_NE(sold, nullptr);
    sold->SetData(Money(2500), 5, 5);
    sold->SetData(Money(3000), 5, 6);
    sold->SetData(Money(1000 + 4 * 150), 5, 7);
    Row(v, 31, 16, 1)->SetSValue(2, Money(1000));
    Row(v, 31, 32, 2)->SetSValue(3, Money(300));
    Row(v, 31, 32, 1)->SetSValue(6, Money(50));
    Row(v, 34, 96, 21)->SetSValue(5, Money(40));
    Row(v, 34, 96, 22)->SetSValue(5, Money(20));
    Row(v, 34, 96, 33)->SetSValue(6, Money(10));
    Row(v, 32, 24, 210)->SetData(Money(300), 1, 0);
    Row(v, 32, 48, 21)->SetData(Money(100), 2, 0);
    Row(v, 80, 12000, 11)->SetData(Money(80), 1, 5);
    Row(v, 80, 18000, 12)->SetData(Money(60), 1, 5);
    Row(v, 80, 24000, 13)->SetData(Money(70), 2, 5);
    Evaluate(v);
    ASSERT_EQ(sold->GetSoldRestValue(5), Money(3000 - 1600));
    ExpectIdentity(v, "every section at once");

    std::unique_ptr<TProject> reopened = SavedAndReopened(Manager, v);
    ExpectIdentity(reopened.get(), "reopened");
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, ForecastOfEveryPlan, ::testing::ValuesIn(kTemplateKinds), TemplateTestName);

// A plan without an opening balance shows its forecast from zero; a line
// whose source section is absent in a kind of plan reads 0.
TEST_F(ShippedTemplates, APlanWithoutAnOpeningBalanceShowsItsForecastFromZero)
{
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[11]));
    ASSERT_NE(v, nullptr);
    Row(v, 22, 16, 4)->SetSValue(1, Money(500));
    Row(v, 23, 64, 1)->SetData(Currency(), 1, 95);
    EXPECT_NO_THROW(Evaluate(v));
    EXPECT_EQ(Forecast(v, 2960, 0), Money(0));
    // The rent comes in with its VAT, which the plan owes the budget.
    EXPECT_EQ(Forecast(v, 2600, 1), Money(500 * (1 + kOtherSalesVAT)));
    EXPECT_EQ(Forecast(v, 6200, 1), Money(500 * kOtherSalesVAT));
    EXPECT_EQ(Forecast(v, 4700, 1), Money(500));
    EXPECT_EQ(Forecast(v, 1220, 1), Money(0));
    ExpectIdentity(v, "no opening balance");
    EXPECT_EQ(Messages.Count(), 0);
}


// A machine bought in the first quarter for 1 000 and put into service in the
// third, and an unfinished investment of the start (400 among the other
// non-current assets of the opening balance) put into service in the second:
// the machine is paid when it is bought and waits among the investments in
// progress until it works; the investment of the start was paid before
// planning and only moves to the fixed assets. Bought on credit, the machine
// is paid by the terms of its supplier.
TEST_F(ShippedTemplates, InvestmentsInProgressArePaidWhenBoughtAndMoveToTheFixedAssetsInService)
{
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[11]));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    TypeOpening(v);
    for (const Opening &o : {Opening{1500, 400}, Opening{4100, 3000 + 400}}) {
        TFinLocalInpItem *line = InputLine(v, 104, 0, o.Ident);
        ASSERT_NE(line, nullptr) << o.Ident;
        line->SetFinData(0, 0, Money(o.Value));
        line->SetModify();
    }
    auto *funds = dynamic_cast<TFundsFamily *>(v->GetFamilies(25));
    ASSERT_NE(funds, nullptr);
    TNewFundsItem *machine = AddBoughtAsset(funds, 4096, 203, u"Пресс"_s);
    TNewFundsItem *workshop = AddBoughtAsset(funds, 0, 204, u"Цех"_s);
    v->ParseFamilies();
    auto *bought = dynamic_cast<TNewInvestItem *>(machine->InvestSt());
    auto *started = dynamic_cast<TOldInvestItem *>(workshop->InvestSt());
    ASSERT_TRUE(bought && started);
    ASSERT_GT(bought->Suppliers()->GetCount(), 0);
    dynamic_cast<TKvorItem *>(bought->Suppliers()->GetItems(0))->SetData(Money(1000), 1, 10);
    bought->SetIDate(3);
    started->SetData(Money(400), 0, 12);
    started->SetIDate(2);
    Evaluate(v);

    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE("period " + std::to_string(i));
        EXPECT_EQ(DepreciatedSoFar(machine, i) + DepreciatedSoFar(workshop, i), Currency());
        const double machineBuilding = i < 3 ? 1000 : 0, machineWorking = i >= 3 ? 1000 : 0;
        const double workshopBuilding = i < 2 ? 400 : 0, workshopWorking = i >= 2 ? 400 : 0;
        EXPECT_EQ(Forecast(v, 1500, i), Money(machineBuilding + workshopBuilding));
        EXPECT_EQ(Forecast(v, 1220, i), Money(5000 + machineWorking + workshopWorking));
        EXPECT_EQ(Forecast(v, 2600, i), Money(700 - 1000));
        EXPECT_EQ(Forecast(v, 2960, i), Money(5000 + 400 + 1500 + 800 + 700));
    }
    EXPECT_EQ(Forecast(v, 1500, 0), Money(400));
    ExpectIdentity(v, "investments in progress");

    // An edit of the purchase reaches the investments in progress, the fixed
    // assets and the cash, as a whole recalculation would.
    auto *supplier = dynamic_cast<TCustomerItem *>(bought->Suppliers()->GetItems(0));
    ASSERT_TRUE(supplier && supplier->Master());
    supplier->SetData(Money(1200), 1, 10);
    v->RecalcProject(kInvestFamilyNo, 1, v->GetRange());
    EXPECT_EQ(Forecast(v, 1500, 1), Money(1200 + 400));
    EXPECT_EQ(Forecast(v, 2600, 1), Money(700 - 1200));
    EXPECT_EQ(Forecast(v, 1220, 3), Money(5000 + 400 + 1200));
    ExpectIdentity(v, "after an edit");
    supplier->SetData(Money(1000), 1, 10);

    // The supplier of the machine gives a quarter's credit: nothing is paid
    // in the first quarter, the whole debt in the second, which the payables
    // carry meanwhile.
    TKvorItem *terms = supplier->Master();
    terms->SetData(Currency(), 1, 33);
    terms->SetData(Currency::FromRaw(1000000), 1, 35); // 100 % deferred up to a year
    terms->SetData(Money(1000), 2, 6); // the debt repaid
    Evaluate(v);
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE("on credit, period " + std::to_string(i));
        const double owed = i == 1 ? 1000 : 0;
        EXPECT_EQ(Forecast(v, 1500, i), Money((i < 3 ? 1000 : 0) + (i < 2 ? 400 : 0)));
        EXPECT_EQ(Forecast(v, 2600, i), Money(700 - 1000 + owed));
        EXPECT_EQ(Forecast(v, 6200, i), Money(1500 + owed));
    }
    ExpectIdentity(v, "investments on credit");
}

// Five workers paid 20 000 a quarter each in a production plan of 2016 and
// 2017, with the income tax at 13 % and the contributions at 22 %, 2.9 % and
// 5.1 % of the pay: the salary less the income tax is paid a quarter after it is earned,
// as typed in "Условия оплаты"; the terms of the income tax and of the
// contributions were never typed: they are paid by the default terms of
// wages, two thirds (66.6667 %) in the quarter and the rest in the next one.
TEST_F(ShippedTemplates, WagesArePaidByTheirTermsAndTheirTaxesByTheDefaultTerms)
{
    TProjectCreateStruct record = NewVariantRecord(kTemplateKinds[11]);
    record.PrjFromTime = EncodeDate(2016, 1, 1);
    record.PrjToTime = EncodeDate(2018, 1, 1);
    TProject *v = CreateProjectFromTemplate(&Manager, record);
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    TypeOpening(v);
    TKvorItem *workers = Row(v, 21, 2, 7);
    auto *salary = dynamic_cast<TPaymentItem *>(Row(v, kPaymentFamilyNo, 0, 2));
    ASSERT_TRUE(workers && salary);
    const Currency full = Currency::FromRaw(1000000); // 100 %
    for (int i = 1; i <= v->GetRange(); ++i) {
        workers->SetData(Currency::FromInt(5), i, 1);
        workers->SetData(Currency::FromInt(20000), i, 2);
        for (const auto &[group, ident, rate] : {std::tuple<qint16, qint16, double>{0, 15, 13000}, {6, 105, 22000},
                                                 {6, 102, 2900}, {6, 103, 5100}})
            Row(v, 23, group, ident)->SetData(Currency::FromDouble(rate), i, 2);
        salary->SetData(Currency(), i, 75);
        salary->SetData(full, i, 77);
        if (i >= 2)
            salary->SetData(full, i, 79);
    }
    v->RecalcProject(-1, 0, v->GetRange());

    const double pay = 5 * 20000, incomeTax = pay * 0.13, contributions = pay * (22 + 2.9 + 5.1) / 100;
    const auto twoThirds = [](double X) { return std::round(X * 0.666667 * 10000) / 10000; };
    // The last third of the quarter's taxes, paid in the next quarter.
    const double incomeTaxOwed = incomeTax - twoThirds(incomeTax);
    const double contributionsOwed = contributions - twoThirds(contributions);
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE("period " + std::to_string(i));
        ASSERT_EQ(salary->GetSValue(i), Money(pay - incomeTax));
        // The pay of the quarters before the last one, and the taxes earned
        // so far less their last third.
        const double paidPay = (i - 1) * (pay - incomeTax);
        const double paidTaxes = i * (incomeTax + contributions) - incomeTaxOwed - contributionsOwed;
        EXPECT_EQ(Forecast(v, 6200, i), Money(1500 + (pay - incomeTax) + incomeTaxOwed + contributionsOwed));
        EXPECT_EQ(Forecast(v, 2600, i), Money(700 - paidPay - paidTaxes));
    }
    ExpectIdentity(v, "wages by their terms");

    // An advance of 20 000 on the income tax paid in the first quarter: what
    // it pays beyond the tax accrued so far stands among the receivables, and
    // the salary and contributions owed stay owed in full.
    auto *incomeTaxTerms = dynamic_cast<TPaymentItem *>(Row(v, kPaymentFamilyNo, 0, 15));
    ASSERT_NE(incomeTaxTerms, nullptr);
    incomeTaxTerms->SetData(Money(20000), 1, 68);
    v->RecalcProject(kPaymentFamilyNo, 1, v->GetRange());
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE("an advance on the income tax, period " + std::to_string(i));
        const double paidPay = (i - 1) * (pay - incomeTax);
        const double paidTaxes = i * (incomeTax + contributions) - incomeTaxOwed - contributionsOwed + 20000;
        const double taxOwed = incomeTaxOwed - 20000;
        const double othersOwed = (pay - incomeTax) + contributionsOwed;
        EXPECT_EQ(Forecast(v, 2390, i), Money(800 + std::max(-taxOwed, 0.0)));
        EXPECT_EQ(Forecast(v, 6200, i), Money(1500 + othersOwed + std::max(taxOwed, 0.0)));
        EXPECT_EQ(Forecast(v, 2600, i), Money(700 - paidPay - paidTaxes));
    }
    ExpectIdentity(v, "an advance on the income tax");
}

namespace {

// A material of the raw materials of a production plan, its consumption
// typed in total, as the materials window inserts it.
TKvorItem *AddRawMaterial(TProject *V, const QString &Name)
{
    auto *family = dynamic_cast<TFamily *>(V->GetFamilies(21));
    TKvorItem *raw = Row(V, 21, 2, 1);
    if (!family || !raw)
        return nullptr;
    auto *row = dynamic_cast<TKvorItem *>(family->CreateNewKvorObject(u"TMatResourcesItem"_s));
    TMatResourceItemCreateStruct record;
    KvorInitMatResourceItemCreateStruct(&record);
    record.ItemName = Name;
    record.ItemFlags = TEcoFlags{efSUB, efMATRES, efHASNATDATA};
    record.ItemInTotal = meINTOTAL;
    row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    row->SetGroupNo(2);
    row->SetParentGroupNo(2);
    row->SetParentIdentNo(raw->GetIdentNo());
    row->SetIdentNo(family->GetNextUserIdent(2));
    row->SetParent(raw);
    row->Init(nullptr);
    V->ParseFamilies();
    return row;
}

// The inventories, the cash and the totals of the forecast balance of
// periods 1 to 3 worked out by hand.
struct StockFigures {
    double Inventories, Cash, Retained;
    double Owed = 0; // wages and taxes accrued and not paid, among the payables
};

void ExpectStockFigures(TProject *V, const StockFigures (&Expected)[4], const char *When)
{
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(std::string(When) + ", period " + std::to_string(i));
        const StockFigures &e = Expected[i];
        EXPECT_EQ(Forecast(V, 2100, i), Money(e.Inventories));
        EXPECT_EQ(Forecast(V, 2600, i), Money(e.Cash));
        EXPECT_EQ(Forecast(V, 4700, i), Money(e.Retained));
        EXPECT_EQ(Forecast(V, 2960, i), Money(5000 + e.Inventories + 800 + e.Cash));
        EXPECT_EQ(Forecast(V, 6200, i), Money(1500 + e.Owed));
        EXPECT_EQ(Forecast(V, 7000, i), Money(3000 + e.Retained + 1000 + 500 + 1500 + e.Owed));
    }
    ExpectIdentity(V, When);
}

void NoProfitTax(TProject *V)
{
    for (int i = 1; i <= V->GetRange(); ++i)
        Row(V, 23, 64, 1)->SetData(Currency(), i, 95);
}

} // namespace

// A production plan buys 100 units of steel at 10 in the first quarter, on
// top of 20 units in stock at the start, and uses 60 of them then and 30 in
// the second quarter, all for its one product: 100 units made and 90 sold at
// 25 in the first quarter, 50 made and 55 sold in the second. The staff of
// 1 000 of the first quarter is a cost of that quarter; no payment terms are
// typed, so it is paid by the default terms of wages: two thirds (66.6667 %)
// in the quarter, the rest in the next one. The steel left and the products made and not
// sold, at their cost, are inventories: the cash paid for what was bought,
// the profit charged only the cost of what was sold.
TEST_F(ShippedTemplates, MaterialsLeftAndProductsNotSoldAreInventoriesAtTheirCost)
{
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[11]));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    TKvorItem *steel = AddRawMaterial(v, u"Сталь"_s);
    TKvorItem *product = Row(v, 20, 1, 256), *staff = Row(v, 21, 4, 33);
    ASSERT_TRUE(steel && product && staff);
    TypeOpening(v);
    NoProfitTax(v);
    steel->SetData(Money(20), 0, 38);
    steel->SetData(Money(200), 0, 37);
    steel->SetData(Money(100), 1, 45); // bought
    steel->SetData(Money(10), 1, 46);  // at a price of
    steel->SetData(Money(60), 1, 34);  // used
    steel->SetData(Money(30), 2, 34);
    const double made[] = {0, 100, 50, 0}, sold[] = {0, 90, 55, 0};
    for (int i = 1; i <= 3; ++i) {
        product->SetData(Money(made[i]), i, eco::kKindQuantity);
        product->SetData(Money(sold[i]), i, 41);
        product->SetData(Money(25), i, 42);
    }
    staff->SetSValue(1, Money(1000));
    Evaluate(v);

    // The steel costs 10 a unit throughout: 600 of it goes into the first
    // quarter's 100 products (6 each), 300 into the second quarter's 50
    // (6 each again), so every product sold costs 6.
    const double steelLeft[] = {200, 200 + 1000 - 600, 600 - 300, 300};
    const double productsLeft[] = {0, (100 - 90) * 6, (10 + 50 - 55) * 6, 5 * 6};
    StockFigures expected[4];
    double cash = 700, retained = 2000;
    const double bought[] = {0, 1000, 0, 0}, staffCost[] = {0, 1000, 0, 0};
    const double staffPaid[] = {0, 666.667, 333.333, 0}, staffOwed[] = {0, 333.333, 0, 0};
    for (int i = 1; i <= 3; ++i) {
        const double revenue = sold[i] * 25, costOfSales = sold[i] * 6 + staffCost[i];
        cash += revenue - bought[i] - staffPaid[i];
        retained += revenue - costOfSales;
        expected[i] = {1500 + (steelLeft[i] - steelLeft[0]) + productsLeft[i], cash, retained, staffOwed[i]};
    }
    ExpectStockFigures(v, expected, "evaluated");
    EXPECT_EQ(KindOf(Row(v, 24, 128, 1), 1, 0), Money(90 * 25 - 90 * 6 - 1000)) << "profit before tax";

    // Using 6 more units in the second quarter for the same 50 products
    // makes them dearer: the pool of 60 products is worth 60 + 360, 7 each,
    // and less steel is left; the cash is what it was.
    steel->SetData(Money(36), 2, 34);
    v->RecalcProject(21, 2, v->GetRange());
    const double unit = (10 * 6 + 36 * 10) / 60.0;
    for (int i = 2; i <= 3; ++i) {
        expected[i].Inventories = 1500 + (600 - 360 - 200) + 5 * unit;
        expected[i].Retained = expected[1].Retained + 55 * 25 - 55 * unit;
    }
    ExpectStockFigures(v, expected, "after an edit");
}

namespace {

// The goods of a trade plan with the opening balance and no profit tax:
// 4 units in stock at 1 500, 40 bought at that price in the first quarter,
// Sold[i] sold at 2 000 in the quarters 1 and 2. The goods row, or null when
// the plan has none.
TKvorItem *TradeGoodsSold(TProject *V, const double (&Sold)[4])
{
    TKvorItem *goods = Row(V, 35, 1, 0);
    if (!goods)
        return nullptr;
    while (goods->GetCount() > 0)
        goods = dynamic_cast<TKvorItem *>(goods->GetItems(0));
    TypeOpening(V);
    NoProfitTax(V);
    goods->SetData(Money(4), 0, 7);
    goods->SetData(Money(4 * 1500), 0, 17);
    goods->SetData(Money(40), 1, 45);
    goods->SetData(Money(1500), 1, 46);
    for (int i = 1; i <= 2; ++i) {
        goods->SetData(Money(Sold[i]), i, 41);
        goods->SetData(Money(2000), i, 42);
    }
    return goods;
}

} // namespace

// A trade plan with 4 units of goods in stock at 1 500 buys 40 more at that
// price in the first quarter and sells 30 of them at 2 000, then 5 in the
// second: the goods left, at their purchase cost, are inventories; the cash
// paid for all the goods bought.
TEST_F(ShippedTemplates, GoodsNotSoldAreInventoriesAtTheirPurchaseCost)
{
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[12]));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    const double sold[] = {0, 30, 5, 0};
    ASSERT_NE(TradeGoodsSold(v, sold), nullptr);
    Evaluate(v);
    StockFigures expected[4];
    double cash = 700, retained = 2000, left = 4;
    for (int i = 1; i <= 3; ++i) {
        const double bought = i == 1 ? 40 : 0;
        left += bought - sold[i];
        cash += sold[i] * 2000 - bought * 1500;
        retained += sold[i] * (2000 - 1500);
        expected[i] = {1500 + (left - 4) * 1500, cash, retained};
    }
    ExpectStockFigures(v, expected, "evaluated");
}

// The same plan loses 3 units of its goods in storage in the second quarter:
// they leave the stock at their cost of 1 500 each and the profit charges
// them, but no money moves. (The cash was once worked out from the profit
// and the change of the stock; with the goods lost not charged to the profit
// it rose by their 4 500.)
TEST_F(ShippedTemplates, GoodsLostInStorageLeaveTheStockAndTheProfitAndMoveNoCash)
{
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[12]));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    const double sold[] = {0, 30, 5, 0};
    TKvorItem *goods = TradeGoodsSold(v, sold);
    ASSERT_NE(goods, nullptr);
    goods->SetData(Money(3), 2, 8);
    Evaluate(v);
    EXPECT_EQ(KindOf(goods, 2, 53), Money(3 * 1500));
    StockFigures expected[4];
    double cash = 700, retained = 2000, left = 4;
    for (int i = 1; i <= 3; ++i) {
        const double bought = i == 1 ? 40 : 0, lost = i == 2 ? 3 : 0;
        left += bought - sold[i] - lost;
        cash += sold[i] * 2000 - bought * 1500;
        retained += sold[i] * (2000 - 1500) - lost * 1500;
        expected[i] = {1500 + (left - 4) * 1500, cash, retained};
    }
    ExpectStockFigures(v, expected, "evaluated");
}

// A service plan with materials for services worth 20 in stock buys 50 of
// them in the first quarter and spends 30: the 40 left are inventories, the
// cash paid for all 50, the profit charged the 30 spent.
TEST_F(ShippedTemplates, MaterialsForServicesLeftAreInventories)
{
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[13]));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    TKvorItem *materials = Row(v, 21, 2, 91);
    ASSERT_NE(materials, nullptr);
    auto *paint = new TServiceMatExpenseItem(v->GetFamilies(21));
    TMatResourceItemCreateStruct record;
    KvorInitMatResourceItemCreateStruct(&record);
    record.ItemGroupNo = 2;
    record.ItemIdentNo = 300;
    record.ItemName = u"Краска"_s;
    record.ItemFlags = TEcoFlags{efONLYCOST, efMATRES, efLOCALTUNING};
    record.ItemInTotal = meINTOTAL;
    record.ItemParentGroupNo = 2;
    record.ItemParentIdentNo = 91;
    paint->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    paint->SetParent(materials);
    paint->Init(nullptr);
    v->ParseFamilies();
    TypeOpening(v);
    NoProfitTax(v);
    paint->SetData(Money(20), 0, 37);
    paint->SetData(Money(50), 1, 44); // bought from its one supplier
    paint->SetSValue(1, Money(30));
    Evaluate(v);
    StockFigures expected[4];
    for (int i = 1; i <= 3; ++i)
        expected[i] = {1500 + (20 + 50 - 30) - 20, 700 - 50, 2000 - 30};
    ExpectStockFigures(v, expected, "evaluated");
}

// A production plan with a VAT of 20 % on its product and of 10 % on its
// steel buys 100 units of steel at 10 in the first quarter and sells
// nothing, then sells 90 products at 25 in the second. Sales and purchases
// are paid in their period: the cash pays the VAT of the steel and receives
// the VAT of the products. The VAT paid for the steel waits on the VAT line
// until it is deducted; what the sales charge beyond it is owed to the
// budget among the payables. The VAT of a quarter, charged less deducted,
// is paid to the budget in the next one: the VAT of the steel comes back in
// the second quarter, the VAT of the products is paid in the third.
TEST_F(ShippedTemplates, VatOfSalesAndPurchasesMovesTheCashTheVatLineAndThePayables)
{
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[11]));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    TKvorItem *steel = AddRawMaterial(v, u"Сталь"_s);
    auto *product = dynamic_cast<TGainItem *>(Row(v, 20, 1, 256));
    ASSERT_TRUE(steel && product);
    product->SetNDSRate(Money(20));
    dynamic_cast<TPlanMatResItem *>(steel)->SetNDSRate(Money(10));
    TypeOpening(v);
    // VAT of 30 paid before the plan and not yet deducted, against more capital.
    for (const Opening &o : {Opening{2200, 30}, Opening{4100, 3030}}) {
        TFinLocalInpItem *line = InputLine(v, 104, 0, o.Ident);
        ASSERT_NE(line, nullptr) << o.Ident;
        line->SetFinData(0, 0, Money(o.Value));
        line->SetModify();
    }
    NoProfitTax(v);
    steel->SetData(Money(100), 1, 45);
    steel->SetData(Money(10), 1, 46);
    steel->SetData(Money(60), 1, 34);
    product->SetData(Money(100), 1, eco::kKindQuantity);
    product->SetData(Money(90), 2, 41);
    product->SetData(Money(25), 2, 42);
    Evaluate(v);

    // The profit and the stocks move the cash as without VAT: the steel is
    // paid in the first quarter, the products are sold in the second.
    const double vatPaid = 100 * 10 * 0.10, vatCharged = 90 * 25 * 0.20;
    struct Expected {
        double Cash, VatLine, Payables;
    };
    const Expected expected[] = {
        {},
        {700 - 1000 - vatPaid, 30 + vatPaid, 1500},
        {700 - 1000 - vatPaid + 2250 + vatCharged + vatPaid, 30, 1500 + vatCharged},
        {700 - 1000 + 2250 + vatCharged - vatCharged, 30, 1500},
    };
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE("period " + std::to_string(i));
        EXPECT_EQ(Forecast(v, 2600, i), Money(expected[i].Cash));
        EXPECT_EQ(Forecast(v, 2200, i), Money(expected[i].VatLine));
        EXPECT_EQ(Forecast(v, 6200, i), Money(expected[i].Payables));
    }
    ExpectIdentity(v, "VAT of sales and purchases");
}

// A trade plan with a VAT of 20 % on its goods buys 40 units at 1 500 in the
// first quarter and sells 25 of them at 2 000, then 10 in the second: the
// VAT paid for the goods is deducted from the VAT charged on their sales,
// and the VAT of each quarter, charged less deducted, is paid to the budget
// in the next one (what the goods' VAT exceeds comes back from it).
TEST_F(ShippedTemplates, VatOfGoodsIsDeductedFromTheVatOfTheirSales)
{
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[12]));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    const double sold[] = {0, 25, 10, 0};
    TKvorItem *goods = TradeGoodsSold(v, sold);
    ASSERT_NE(goods, nullptr);
    for (TKvorItem *row = goods; row; row = row->GetParent())
        if (auto *item = dynamic_cast<TCustomGoodsItem *>(row))
            item->SetNDSRate(Money(20));
    Evaluate(v);

    const double bought[] = {0, 40 * 1500, 0, 0};
    // Owed: the VAT charged less the VAT of the goods and less what the
    // budget was paid; Total: the VAT of the quarter before.
    double cash = 700, owed = 0, total = 0;
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE("period " + std::to_string(i));
        const double charged = sold[i] * 2000 * 0.20, deducted = bought[i] * 0.20;
        cash += sold[i] * 2000 + charged - bought[i] - deducted - total;
        owed += charged - deducted - total;
        total = charged - deducted;
        EXPECT_EQ(Forecast(v, 2600, i), Money(cash));
        EXPECT_EQ(Forecast(v, 2200, i), Money(std::max(-owed, 0.0)));
        EXPECT_EQ(Forecast(v, 6200, i), Money(1500 + std::max(owed, 0.0)));
    }
    ExpectIdentity(v, "VAT of goods");
}

namespace {

// The payment terms of a partner row as typed in "Условия оплаты": the
// turnover of the first quarter all on credit (of up to a year, or of more
// when Long holds), Amount of it repaid in the second. The repayment is
// typed once the credit is there to repay.
void OnCreditRepaidInTheSecondQuarter(TProject *V, TKvorItem *Partner, Currency Amount, bool Long = false)
{
    Partner->SetData(Currency(), 1, 33);
    Partner->SetData(Currency::FromRaw(1000000), 1, Long ? 36 : 35); // 100 %
    Evaluate(V);
    Partner->SetData(Amount, 2, Long ? 7 : 6);
    Evaluate(V);
}

// Four lines of the forecast in periods 1 to 3 against figures worked out
// by hand (row 0 unused), and the identity in every period.
void ExpectLines(TProject *V, const std::array<qint16, 4> &Lines, const double (&Expected)[4][4], const char *When)
{
    for (int i = 1; i <= 3; ++i)
        for (std::size_t k = 0; k < Lines.size(); ++k)
            EXPECT_EQ(Forecast(V, Lines[k], i), Money(Expected[i][k])) << When << ", line " << Lines[k] << ", period " << i;
    ExpectIdentity(V, When);
}

} // namespace

// A production plan with a VAT of 20 % on its product sells 90 products at
// 25 in the first quarter to a customer who pays a quarter later: the
// customer owes the price with its VAT among the receivables until it pays,
// on a credit of up to a year or of more. The VAT charged is owed to the
// budget from the sale and paid in the second quarter, with the customer's
// money.
TEST_F(ShippedTemplates, AVatSalePaidAQuarterLateWaitsWithItsVatAmongTheReceivables)
{
    for (const bool longTerm : {false, true}) {
        SCOPED_TRACE(longTerm ? "credit of more than a year" : "credit of up to a year");
        TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[11]));
        ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
        auto *product = dynamic_cast<TGainItem *>(Row(v, 20, 1, 256));
        TKvorItem *customer = Row(v, 80, 12000, 11);
        ASSERT_TRUE(product && customer);
        TypeOpening(v);
        NoProfitTax(v);
        product->SetNDSRate(Money(20));
        product->SetData(Money(90), 1, eco::kKindQuantity);
        product->SetData(Money(90), 1, 41);
        product->SetData(Money(25), 1, 42);
        Evaluate(v);
        ASSERT_EQ(KindOf(customer, 1, 0), Money(2250));
        OnCreditRepaidInTheSecondQuarter(v, customer, Money(2250), longTerm);

        // Cash, receivables, payables, retained earnings.
        const double price = 90 * 25, vat = price * 0.20;
        const double expected[4][4] = {
            {},
            {700, 800 + price + vat, 1500 + vat, 2000 + price},
            {700 + price + vat - vat, 800, 1500, 2000 + price},
            {700 + price, 800, 1500, 2000 + price},
        };
        ExpectLines(v, {2600, 2390, 6200, 4700}, expected, "a sale paid a quarter late");
    }
}

// A production plan with a VAT of 10 % on its steel buys 100 units at 10 in
// the first quarter on credit and pays the supplier a quarter later: the
// price with its VAT is owed among the payables until then (among the other
// long-term liabilities when the credit is of more than a year), while the
// steel waits among the inventories. The VAT of the steel, deducted in the
// first quarter with nothing charged, comes back from the budget in the
// second.
TEST_F(ShippedTemplates, AVatPurchasePaidAQuarterLateIsOwedWithItsVat)
{
    for (const bool longTerm : {false, true}) {
        SCOPED_TRACE(longTerm ? "credit of more than a year" : "credit of up to a year");
        TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[11]));
        ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
        TKvorItem *steel = AddRawMaterial(v, u"Сталь"_s);
        TKvorItem *supplier = Row(v, 80, 18000, 12);
        ASSERT_TRUE(steel && supplier);
        TypeOpening(v);
        NoProfitTax(v);
        dynamic_cast<TPlanMatResItem *>(steel)->SetNDSRate(Money(10));
        steel->SetData(Money(100), 1, 45);
        steel->SetData(Money(10), 1, 46);
        Evaluate(v);
        ASSERT_EQ(KindOf(supplier, 1, 0), Money(1000));
        OnCreditRepaidInTheSecondQuarter(v, supplier, Money(1000), longTerm);

        // Cash, the VAT line, what is owed the supplier, inventories.
        const double price = 100 * 10, vat = price * 0.10;
        const double owedLines = longTerm ? 0 : 1500;
        const double expected[4][4] = {
            {},
            {700, vat, owedLines + price + vat, 1500 + price},
            {700 - price - vat + vat, 0, owedLines, 1500 + price},
            {700 - price, 0, owedLines, 1500 + price},
        };
        ExpectLines(v, {2600, 2200, qint16(longTerm ? 5200 : 6200), 2100}, expected, "a purchase paid a quarter late");
    }
}

// The same purchase of an excisable steel with an excise of 200, which its
// supplier charges with the price and the VAT is reckoned on (120): the
// supplier is owed the price, the excise and the VAT until it is paid, as
// its payment carries them, and the excise stands with the VAT on the
// purchases while the steel is in stock.
TEST_F(ShippedTemplates, AnExcisablePurchasePaidAQuarterLateIsOwedWithItsExcise)
{
    for (const bool longTerm : {false, true}) {
        SCOPED_TRACE(longTerm ? "credit of more than a year" : "credit of up to a year");
        TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[11]));
        ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
        auto *steel = dynamic_cast<TPlanMatResItem *>(AddRawMaterial(v, u"Сталь"_s));
        TKvorItem *supplier = Row(v, 80, 18000, 12);
        ASSERT_TRUE(steel && supplier && steel->SupplierCount() == 1);
        TypeOpening(v);
        NoProfitTax(v);
        steel->SetNDSRate(Money(10));
        steel->SetOptions(TItemOptions{pioExcised});
        steel->SetData(Money(100), 1, 45);
        steel->SetData(Money(10), 1, 46);
        steel->Supplier(0)->SetData(Money(200), 1, 20);
        Evaluate(v);
        ASSERT_EQ(KindOf(supplier, 1, 0), Money(1000));
        ASSERT_EQ(KindOf(supplier, 1, 16), Money(200));
        OnCreditRepaidInTheSecondQuarter(v, supplier, Money(1000), longTerm);
        // The excise is repaid with the price, as the payment terms window
        // takes it; the VAT follows both.
        supplier->SetData(Money(200), 2, longTerm ? 23 : 22);
        Evaluate(v);

        // Cash, the VAT line, what is owed the supplier, inventories.
        const double price = 100 * 10, excise = 200, vat = (price + excise) * 0.10;
        const double owedLines = longTerm ? 0 : 1500;
        const double expected[4][4] = {
            {},
            {700, vat + excise, owedLines + price + excise + vat, 1500 + price},
            {700 - price - excise - vat + vat, excise, owedLines, 1500 + price},
            {700 - price - excise, excise, owedLines, 1500 + price},
        };
        ExpectLines(v, {2600, 2200, qint16(longTerm ? 5200 : 6200), 2100}, expected,
                    "an excisable purchase paid a quarter late");
    }
}

namespace {

// A tax the user adds in the taxes window to one of its groups (in the
// costs of a trade plan, in the other expenses, paid from
// profit), as the window builds it: a row of the group's total that the
// costs, the other expenses or the profit also count (Counted, which holds
// it until the test lets it go; the other expenses take the taxes of their
// total themselves when the variant is linked).
TKvorItem *AddUserTax(TProject *V, qint16 Group, TKvorItem *&Counted)
{
    auto *taxes = dynamic_cast<TTaxFamily *>(V->GetFamilies(23));
    if (!taxes)
        return nullptr;
    TKvorItem *total = Group == 6 ? static_cast<TKvorItem *>(taxes->CostTax())
                                  : Group == 48 ? static_cast<TKvorItem *>(taxes->FinTax()) : taxes->CTotal();
    Counted = Group == 6 ? Row(V, V->GetCostPriceFamilyNo(), 4, 35) : Group == 64 ? Row(V, 24, 128, 20) : nullptr;
    if (!total || (Group != 48 && !Counted))
        return nullptr;
    auto *row = dynamic_cast<TKvorItem *>(taxes->CreateNewKvorObject(u"TTaxesItem"_s));
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    record.ItemGroupNo = Group;
    record.ItemIdentNo = taxes->GetNextUserIdent(Group);
    record.ItemName = u"Налог новый"_s;
    record.ItemEcoFlags = TEcoFlags{efSUB, efTAX};
    record.ItemParentGroupNo = total->GetGroupNo();
    record.ItemParentIdentNo = total->GetIdentNo();
    row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    row->SetParent(total);
    if (total->GetDeleted())
        total->SetDeleted(false);
    row->Init(nullptr);
    if (Counted && Counted->IndexOf(row) < 0)
        Counted->Add(row);
    V->ParseFamilies();
    return row;
}

} // namespace

// A tax the user adds to each group of the taxes window, 20 % of a base of
// 1 500 in the first quarter, left for later payment by its terms: it stays
// owed among the payables and keeps the cash; repaid in the second quarter,
// it leaves the cash then; paid in advance beyond itself, the rest stands
// among the receivables. A tax in the costs is added to a trade plan,
// whose costs keep it as a tax row.
TEST_F(ShippedTemplates, AnAddedTaxIsPaidByItsPaymentTerms)
{
    for (const auto &[plan, group] : {std::pair<int, qint16>{12, 6}, {11, 48}, {11, 64}}) {
        SCOPED_TRACE("group " + std::to_string(group));
        TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[plan]));
        ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
        TypeOpening(v);
        NoProfitTax(v);
        TKvorItem *counted = nullptr;
        TKvorItem *tax = AddUserTax(v, group, counted);
        ASSERT_NE(tax, nullptr);
        auto *terms = dynamic_cast<TPaymentItem *>(Row(v, kPaymentFamilyNo, group, tax->GetIdentNo()));
        ASSERT_NE(terms, nullptr);
        tax->SetData(Money(20000), 1, 2); // 20 %
        tax->SetData(Money(1500), 1, 1);
        const Currency full = Currency::FromRaw(1000000); // 100 %
        for (int i = 1; i <= v->GetRange(); ++i) {
            terms->SetData(Currency(), i, 75);
            terms->SetData(full, i, 77);
            terms->SetData(Currency(), i, 79);
        }
        Evaluate(v);
        ASSERT_EQ(tax->GetSValue(1), Money(1500 * 0.20));

        const auto expect = [&](const double (&Paid)[4], const char *When) {
            double owed = 0, cash = 700;
            for (int i = 1; i <= 3; ++i) {
                SCOPED_TRACE(std::string(When) + ", period " + std::to_string(i));
                owed += (i == 1 ? 300 : 0) - Paid[i];
                cash -= Paid[i];
                EXPECT_EQ(Forecast(v, 2600, i), Money(cash));
                EXPECT_EQ(Forecast(v, 2390, i), Money(800 + std::max(-owed, 0.0)));
                EXPECT_EQ(Forecast(v, 6200, i), Money(1500 + std::max(owed, 0.0)));
            }
            ExpectIdentity(v, When);
        };
        const double never[] = {0, 0, 0, 0};
        expect(never, "never repaid");
        terms->SetData(full, 2, 79);
        Evaluate(v);
        const double nextQuarter[] = {0, 0, 300, 0};
        expect(nextQuarter, "repaid in the second quarter");
        // An advance of 500 in the first quarter and no repayment: what it
        // pays beyond the tax stands among the receivables.
        terms->SetData(Currency(), 2, 79);
        terms->SetData(Money(500), 1, 68);
        Evaluate(v);
        const double advance[] = {0, 500, 0, 0};
        expect(advance, "an advance beyond the tax");
        if (counted)
            counted->Remove(tax);
    }
}

// Each partner's settlements stand on their own side: a production plan buys
// steel for 1 000 on credit from one supplier, who is paid 1 400 in the
// second quarter, and for 500 from another, paid in the third; it sells 90
// products at 25 on credit to its customer, who pays 2 500 in the second
// quarter. What the first supplier was paid beyond its debt is an advance
// among the receivables, not a payable below nothing set off against the
// other supplier's debt; what the customer paid beyond its debt is owed to
// it among the payables. With a VAT on the steel and on the product, each
// partner's balance carries its own VAT, paid and repaid with it, and the
// VAT of the first quarter, charged less deducted, is owed to the budget
// until it is paid in the second.
TEST_F(ShippedTemplates, EachPartnersDebtAndAdvanceStandOnTheirOwnSide)
{
    for (const auto &[steelRate, productRate] : {std::pair<double, double>{0, 0}, {10, 20}}) {
        SCOPED_TRACE("VAT of the steel " + std::to_string(steelRate) + " %, of the product " +
                     std::to_string(productRate) + " %");
        TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[11]));
        ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
        auto *steel = dynamic_cast<TPlanMatResItem *>(AddRawMaterial(v, u"Сталь"_s));
        auto *product = dynamic_cast<TGainItem *>(Row(v, 20, 1, 256));
        ASSERT_TRUE(steel && product);
        TKvorItem *second = AddMaterialSupplier(v->GetFamilies(kPartnersFamilyNo), v->GetFamilies(21), steel, 21).first;
        ASSERT_NE(second, nullptr);
        v->ParseFamilies();
        ASSERT_EQ(steel->SupplierCount(), 2);
        TypeOpening(v);
        NoProfitTax(v);
        steel->SetNDSRate(Money(steelRate));
        product->SetNDSRate(Money(productRate));
        steel->Supplier(0)->SetData(Money(100), 1, 5);
        steel->Supplier(0)->SetData(Money(1000), 1, 4);
        steel->Supplier(1)->SetData(Money(50), 1, 5);
        steel->Supplier(1)->SetData(Money(500), 1, 4);
        product->SetData(Money(100), 1, eco::kKindQuantity);
        product->SetData(Money(90), 1, 41);
        product->SetData(Money(25), 1, 42);
        Evaluate(v);
        TKvorItem *first = Row(v, 80, 18000, 12), *customer = Row(v, 80, 12000, 11);
        ASSERT_TRUE(first && customer);
        ASSERT_EQ(first->GetSValue(1), Money(1000));
        ASSERT_EQ(second->GetSValue(1), Money(500));
        ASSERT_EQ(customer->GetSValue(1), Money(90 * 25));
        // All on credit, none paid at once; the repayments typed once the
        // debts are there.
        for (TKvorItem *partner : {first, second, customer}) {
            partner->SetData(Currency(), 1, 1);
            partner->SetData(partner->GetSValue(1), 1, 3);
        }
        Evaluate(v);
        first->SetData(Money(1400), 2, 6);
        second->SetData(Money(500), 3, 6);
        customer->SetData(Money(2500), 2, 6);
        Evaluate(v);

        // With its VAT: an amount of the steel's suppliers, of the customer.
        const double r = 1 + steelRate / 100, q = 1 + productRate / 100;
        // The VAT of the first quarter, paid to the budget in the second.
        const double vatOwed = 2250 * (q - 1) - 1500 * (r - 1);
        struct Expected {
            double Receivables, Payables, Cash;
        };
        const Expected expected[] = {
            {},
            {800 + 2250 * q, 1500 + 1000 * r + 500 * r + vatOwed, 700 + 2250 - 1500 - 2250 + 1000 + 500},
            {800 + (1400 - 1000) * r, 1500 + (2500 - 2250) * q + 500 * r, 700 + 2500 * q - 1400 * r - vatOwed},
            {800 + 400 * r, 1500 + 250 * q, 700 + 2500 * q - 1400 * r - vatOwed - 500 * r},
        };
        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE("period " + std::to_string(i));
            EXPECT_EQ(Forecast(v, 2390, i), Money(expected[i].Receivables));
            EXPECT_EQ(Forecast(v, 6200, i), Money(expected[i].Payables));
            EXPECT_EQ(Forecast(v, 2600, i), Money(expected[i].Cash));
        }
        ExpectIdentity(v, "each partner on its own side");

        // Paid only what it was owed, the first supplier leaves both sides.
        first->SetData(Money(1000), 2, 6);
        v->RecalcProject(kPartnersFamilyNo, 2, v->GetRange());
        EXPECT_EQ(Forecast(v, 2390, 2), Money(800));
        EXPECT_EQ(Forecast(v, 6200, 2), Money(1500 + 250 * q + 500 * r));
        ExpectIdentity(v, "after an edit of a repayment");
    }
}

// An advance for the next quarter's delivery stands apart from the debt for
// this quarter's: a production plan sells 90 products at 25 in the first
// quarter on credit, repaid in the second, and receives an advance of 1 000
// for the 40 it ships in the second; it buys 100 units of steel at 10 on
// credit, repaid in the second quarter, and pays an advance of 500 for the
// 50 units supplied in the second; it buys a machine for 1 000 on credit,
// repaid in the second quarter, and pays an advance of 300 for the part of
// 300 supplied in the second. The receivables hold the customer's debt and
// the advances paid, the payables the debts to the suppliers and the
// advance received, each with its VAT and none set off against another;
// shipped and supplied, the advances leave both sides.
TEST_F(ShippedTemplates, AnAdvanceForTheNextDeliveryStandsApartFromTheDebtForThisOne)
{
    for (const double rate : {0.0, 20.0}) {
        SCOPED_TRACE("VAT of the steel and of the product " + std::to_string(rate) + " %");
        TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[11]));
        ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
        auto *steel = dynamic_cast<TPlanMatResItem *>(AddRawMaterial(v, u"Сталь"_s));
        auto *product = dynamic_cast<TGainItem *>(Row(v, 20, 1, 256));
        auto *funds = dynamic_cast<TFundsFamily *>(v->GetFamilies(25));
        ASSERT_TRUE(steel && product && funds);
        TNewFundsItem *machine = AddBoughtAsset(funds, 4096, 203, u"Пресс"_s);
        v->ParseFamilies();
        auto *bought = dynamic_cast<TNewInvestItem *>(machine->InvestSt());
        ASSERT_TRUE(bought && bought->Suppliers()->GetCount() > 0);
        auto *machineSupplier = dynamic_cast<TCustomerItem *>(bought->Suppliers()->GetItems(0));
        ASSERT_TRUE(machineSupplier && machineSupplier->Master());
        TypeOpening(v);
        NoProfitTax(v);
        steel->SetNDSRate(Money(rate));
        product->SetNDSRate(Money(rate));
        const double made[] = {0, 100, 50}, sold[] = {0, 90, 40}, steelBought[] = {0, 100, 50}, machinePart[] = {0, 1000, 300};
        for (int i = 1; i <= 2; ++i) {
            product->SetData(Money(made[i]), i, eco::kKindQuantity);
            product->SetData(Money(sold[i]), i, 41);
            product->SetData(Money(25), i, 42);
            steel->SetData(Money(steelBought[i]), i, 45);
            steel->SetData(Money(10), i, 46);
            machineSupplier->SetData(Money(machinePart[i]), i, 10);
        }
        bought->SetIDate(3);
        Evaluate(v);
        TKvorItem *customer = Row(v, 80, 12000, 11), *supplier = Row(v, 80, 18000, 12);
        TKvorItem *investor = machineSupplier->Master();
        ASSERT_TRUE(customer && supplier);
        ASSERT_EQ(customer->GetSValue(2), Money(1000));
        ASSERT_EQ(supplier->GetSValue(2), Money(500));
        ASSERT_EQ(investor->GetSValue(2), Money(300));
        // The first quarter all on credit of up to a year, the second all
        // against the advance paid in the first.
        const Currency full = Currency::FromRaw(1000000); // 100 %
        const double advance[] = {1000, 500, 300};
        TKvorItem *partners[] = {customer, supplier, investor};
        for (int k = 0; k < 3; ++k) {
            TKvorItem *partner = partners[k];
            partner->SetData(Currency(), 1, 33);
            partner->SetData(full, 1, 35);
            partner->SetData(Currency(), 2, 33);
            partner->SetData(full, 2, 34);
            partner->SetData(Money(advance[k]), 1, 5);
        }
        Evaluate(v);
        customer->SetData(Money(2250), 2, 6);
        supplier->SetData(Money(1000), 2, 6);
        investor->SetData(Money(1000), 2, 6);
        Evaluate(v);

        // With its VAT: an amount of the steel, of the product; the machine
        // bears none.
        const double q = 1 + rate / 100;
        // The VAT charged on the product less that of the steel, owed to the
        // budget from its quarter and paid in the next.
        const double vatOwed[] = {0, (2250 - 1000) * (q - 1), (1000 - 500) * (q - 1)};
        struct Expected {
            double Debts, AdvancesPaid, Payables, AdvancesReceived, Cash;
        };
        const Expected expected[] = {
            {},
            {800 + 2250 * q, 500 * q + 300, 1500 + 1000 * q + 1000, 1000 * q, 700 + 1000 * q - 500 * q - 300},
            {800, 0, 1500, 0, 700 + 1000 * q - 500 * q - 300 + 2250 * q - 1000 * q - 1000 - vatOwed[1]},
        };
        for (int i = 1; i <= 2; ++i) {
            SCOPED_TRACE("period " + std::to_string(i));
            const Expected &e = expected[i];
            EXPECT_EQ(Forecast(v, 2392, i), Money(e.Debts));
            EXPECT_EQ(Forecast(v, 2396, i), Money(e.AdvancesPaid));
            EXPECT_EQ(Forecast(v, 2390, i), Money(e.Debts + e.AdvancesPaid));
            EXPECT_EQ(Forecast(v, 6208, i), Money(e.Payables));
            EXPECT_EQ(Forecast(v, 6214, i), Money(e.AdvancesReceived));
            EXPECT_EQ(Forecast(v, 6200, i), Money(e.Payables + e.AdvancesReceived + vatOwed[i]));
            EXPECT_EQ(Forecast(v, 2600, i), Money(e.Cash));
        }
        ExpectIdentity(v, "advances apart from debts");

        // Typed again after the advance to the steel's supplier grows to
        // 800, as a whole recalculation would: 300 of it waits for a later
        // delivery.
        supplier->SetData(Money(800), 1, 5);
        v->RecalcProject(kPartnersFamilyNo, 1, v->GetRange());
        EXPECT_EQ(Forecast(v, 2396, 1), Money(800 * q + 300));
        EXPECT_EQ(Forecast(v, 2396, 2), Money(300 * q));
        EXPECT_EQ(Forecast(v, 6208, 1), Money(1500 + 1000 * q + 1000));
        ExpectIdentity(v, "after an edit of the advance");
        Manager.CloseAllProjects(true);
    }
}

// The plan of the benchmarks: 120 months of a production plan with 100
// products, 150 expense and 150 material rows, 50 fixed assets bought in the
// first two years and worn out at their own pace, and 50 loans. In every
// month the assets total is the liabilities total and the cash is what the
// months so far received less what they paid.
TEST_F(ShippedTemplates, TheBenchmarkPlanBalancesInEveryMonthAndItsCashIsItsFlows)
{
    if (qEnvironmentVariableIsEmpty("DRAVENT_BENCHMARK_PLAN_CHECKS"))
        GTEST_SKIP() << "run on its own (ctest: shell_tests_benchmark_plan)";
    TProject *v = PlanBuilders::NewProductionPlan(&Manager);
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    PlanBuilders::AddProducts(v, 100, 50);
    PlanBuilders::AddExpenseRows(v, 150);
    PlanBuilders::AddMaterialRows(v, 150);
    PlanBuilders::AddAssets(v, 50);
    PlanBuilders::AddLoans(v, 50);
    v->SortFamilies();
    v->ParseFamilies();
    Evaluate(v);
    ASSERT_EQ(v->GetRange(), 120);
    // Some asset is worn out within the plan: its cost leaves the books.
    auto *funds = dynamic_cast<TCustomFundsItem *>(v->SearchObject(25, 8192, 0));
    ASSERT_NE(funds, nullptr);
    EXPECT_LT(funds->GetOrginalCostValue(120), funds->GetOrginalCostValue(30));
    ExpectIdentity(v, "the benchmark plan");
}

