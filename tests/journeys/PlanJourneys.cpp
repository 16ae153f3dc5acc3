// Journey 2: a production plan made by the wizard and filled section by
// section through the windows' own insert dialogs, menus and cells: two
// products, a material by norm, an overhead row, a customer from the
// customers directory, an intangible asset with its amortisation, a loan with
// its schedule and a leasing agreement. After each Enter the windows that
// depend on the figure show it recalculated; the plan is saved, closed,
// opened again and found identical. A profit tax rate is typed into the
// reopened plan; its profit and its forecast balance, on screen and in a
// workbook, read as the figures worked out by hand from what was typed.
#include "PlanJourneySteps.h"

#include "assets/FundsItems.h"
#include "assets/InvestItems.h"
#include "assets/ui/ContributionViews.h"
#include "assets/ui/InvestViews.h"
#include "assets/ui/TaxesViews.h"
#include "common/XlsxReadBack.h"
#include "common/ZxSeamsGuards.h"
#include "economics/ui/IOSaleViews.h"
#include "economics/ui/MatResourceDlgs.h"
#include "economics/ui/MatResourceViews.h"
#include "economics/EcoItems.h"
#include "economics/PlanProductItems.h"
#include "economics/ui/PlanProductViews.h"
#include "economics/ui/SalaryViews.h"
#include "exchange/ui/ExcelExportListDlgs.h"
#include "loans/LeasingItems.h"
#include "loans/LoanItems.h"
#include "loans/ui/AgreementForms.h"
#include "loans/ui/LeasingDlgs.h"
#include "loans/ui/LeasingForms.h"
#include "loans/ui/LoanDlgs.h"
#include "economics/CustomerItems.h"
#include "partners/ui/CustomersViews.h"
#include "statements/ui/FinPlanOutputForms.h"
#include "views/RadioGroups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QRegularExpression>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

void PlanJourney::FillProductionPlan(TProject *&p)
{
    p = NewPlanByWizard(u"Бизнес-план"_s, u"Производство"_s, u"Завод"_s);
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    ASSERT_TRUE(p->GetIsPlan());
    ASSERT_EQ(p->GetEntType(), etPRODUCTION);

    // ---- two products: the sample kind renamed, a second kind inserted beside it ----
    auto *products = Open<TPlanProductForm>({u"План"_s, u"Выпуск и реализация продукции"_s});
    ASSERT_NE(products, nullptr);
    ASSERT_EQ(products->ReflexCount(), 1);
    TKvorItem *tables = products->Reflectors(0)->Item();
    pilot.Next(u"TRenameProdDialog"_s, [](QWidget *d) {
        RetypeText(d->findChild<QLineEdit *>(u"edName"_s), u"Столы"_s);
        ClickButton(d, u"OK"_s);
    });
    RowMenu(products, tables, u"Изменение характеристик продукции ..."_s);
    pilot.Next(u"TInsertProdDialog"_s, [](QWidget *d) {
        RetypeText(d->findChild<QLineEdit *>(u"edName"_s), u"Стулья"_s);
        ClickButton(d, u"OK"_s);
    });
    RowMenu(products, tables, u"Добавление вида продукции ..."_s);
    ASSERT_EQ(products->ReflexCount(), 2);
    TKvorItem *chairs = products->Reflectors(1)->Item();
    EXPECT_EQ(tables->GetName(), u"Столы"_s);
    EXPECT_EQ(chairs->GetName(), u"Стулья"_s);

    // The quantities made and sold, typed in the products window; the sales
    // window shows the quantity sold, and a price typed there gives the
    // revenue.
    auto *sales = Open<TIOSaleForm>({u"План"_s, u"Выручка от реализации продукции"_s});
    ASSERT_NE(sales, nullptr);
    Type(products, tables, 1, 0, u"100"_s);
    EXPECT_TRUE(AnyValue(tables, 1, 100.0)) << "tables made";
    {
        Watch watch(this);
        Type(products, tables, 1, 1, u"90"_s);
        EXPECT_EQ(dynamic_cast<TCustomEcoItem *>(tables)->GetNValue(1).ToDouble(), 90.0) << "tables sold";
        // 10 tables left in stock.
        EXPECT_TRUE(AnyValue(tables, 1, 10.0)) << "stock of tables";
        EXPECT_TRUE(watch.Redrawn(sales)) << "sales";
    }
    Type(products, chairs, 1, 0, u"200"_s);
    Type(products, chairs, 1, 1, u"200"_s);
    EXPECT_EQ(dynamic_cast<TCustomEcoItem *>(chairs)->GetNValue(1).ToDouble(), 200.0) << "chairs sold";
    {
        Watch watch(this);
        // 25 thousand a table: the revenue is the 90 tables sold at that price.
        Type(sales, tables, 1, 2, u"25"_s);
        EXPECT_EQ(Value(tables, 1, 2), 25000.0) << "price of tables";
        EXPECT_EQ(Value(tables, 1, 1), 90.0) << "tables sold kept";
        EXPECT_EQ(Value(tables, 1, 0), 2250000.0) << "revenue from tables";
        EXPECT_EQ(Value(tables->GetParent(), 1, 0), 2250000.0) << "revenue of the plan";
        EXPECT_TRUE(watch.Redrawn(sales)) << "sales";
    }

    ExpectWholeRecalcAgrees(p, "the products and sales typed");

    // ---- a material by norm: steel under the raw materials, entered per unit of each product ----
    auto *materials = Open<TIOMatResourcesForm>({u"План"_s, u"Материальные ресурсы"_s});
    ASSERT_NE(materials, nullptr);
    auto *raw = dynamic_cast<TKvorItem *>(p->SearchObject(21, 2, 1));
    ASSERT_NE(raw, nullptr);
    pilot.Next(u"TInsertMatResourceDlg"_s, [](QWidget *w) {
        auto *d = static_cast<TInsertMatResourceDlg *>(w);
        d->NameBox()->setFocus();
        d->NameBox()->lineEdit()->selectAll();
        TypeText(d->NameBox()->lineEdit(), u"Сталь"_s);
        if (d->ParentTuneBox()->isChecked())
            ClickIndicator(d->ParentTuneBox());
        ClickIndicator(d->WayGroup()->Buttons(0));
        ClickButton(d, u"OK"_s);
    });
    TQivDrawGrid *materialGrid = materials->GetGrids(0);
    CellMenu(materialGrid, materialGrid->FixedCols(), MaterialRow(materials, raw), u"Добавление статьи ..."_s);
    ASSERT_EQ(raw->GetCount(), 1);
    auto *steel = dynamic_cast<TKvorItem *>(raw->GetItems(0));
    ASSERT_NE(steel, nullptr);
    EXPECT_EQ(steel->GetName(), u"Сталь"_s);
    EXPECT_EQ(steel->GetInTotal(), meFORUNIT);
    CellMenu(materialGrid, materialGrid->FixedCols(), MaterialRow(materials, steel),
             u"Расход ресурсов по видам продукции"_s);
    auto *norms = ActiveWindow<TPrimaryGridForm>();
    ASSERT_NE(norms, nullptr);
    EXPECT_TRUE(norms->windowTitle().startsWith(u"Планируемый расход ресурсов по видам продукции"_s));
    {
        Watch watch(this);
        Type(norms, norms->Reflectors(0)->Item(), 1, 0, u"2"_s);
        // Two units of steel for each of the 100 tables made.
        EXPECT_TRUE(AnyValue(steel, 1, 200.0)) << "steel used";
        EXPECT_TRUE(watch.Redrawn(materials)) << "materials";
    }
    ExpectWholeRecalcAgrees(p, "a norm of a material typed");

    // ---- an overhead row under the fixed costs ----
    auto *costs = Open<TPrimaryGridForm>({u"План"_s, u"Затраты на производство и реализацию"_s});
    ASSERT_NE(costs, nullptr);
    TKvorItem *fixed = dynamic_cast<TKvorItem *>(p->SearchObject(21, 4, 0));
    ASSERT_NE(fixed, nullptr);
    pilot.Next(u"TPlanExpensesDialog"_s, [](QWidget *d) {
        auto *name = d->findChild<QComboBox *>(u"cbName"_s);
        name->setFocus();
        name->lineEdit()->selectAll();
        TypeText(name->lineEdit(), u"Аренда цеха"_s);
        ClickButton(d, u"OK"_s);
    });
    const int fixedRows = fixed->GetCount();
    RowMenu(costs, fixed, u"Добавление статьи ..."_s);
    ASSERT_EQ(fixed->GetCount(), fixedRows + 1);
    TKvorItem *rent = nullptr;
    for (int k = 0; k < fixed->GetCount(); ++k)
        if (auto *row = dynamic_cast<TKvorItem *>(fixed->GetItems(k)); row && row->GetName() == u"Аренда цеха"_s)
            rent = row;
    ASSERT_NE(rent, nullptr);
    {
        Watch watch(this);
        Type(costs, rent, 1, 0, u"30"_s);
        EXPECT_DOUBLE_EQ(Value(rent, 1, 0), 30000.0);
        EXPECT_GE(Value(fixed, 1, 0), 30000.0);
    }
    ExpectWholeRecalcAgrees(p, "a cost typed");

    // ---- the staff: ten workers paid 300 thousand in the first quarter, 30 thousand each ----
    auto *staff = Open<TIOPromSalaryForm>({u"План"_s, u"Трудовые ресурсы"_s});
    ASSERT_NE(staff, nullptr);
    // The staff of the fixed costs: their wage is what they are paid.
    TKvorItem *workers = dynamic_cast<TKvorItem *>(p->SearchObject(21, 4, 33));
    ASSERT_NE(workers, nullptr);
    while (workers->GetCount() > 0)
        workers = dynamic_cast<TKvorItem *>(workers->GetItems(0));
    ASSERT_NE(workers, nullptr);
    ASSERT_GE(RowOf(staff, workers), 0) << workers->GetName().toStdString();
    const double headcount = 10, wage = 30 * 1000.0, payroll = headcount * wage;
    // The window computes the payroll from the headcount and the wage typed.
    // The window enlarged over the window area shows the wage beside the headcount.
    staff->resize(staff->parentWidget()->size());
    Idle();
    Type(staff, workers, 1, 1, u"10"_s);
    Type(staff, workers, 1, 2, u"30"_s);
    EXPECT_EQ(Value(workers, 1, 1), headcount) << "workers";
    EXPECT_EQ(Value(workers, 1, 2), wage) << "wage of a worker";
    EXPECT_EQ(Value(workers, 1, 0), payroll) << "payroll of the row";
    EXPECT_EQ(Value(p->SearchObject(21, 6, 2), 1, 0), payroll) << "payroll of the plan";
    ExpectWholeRecalcAgrees(p, "wages typed");

    // ---- the taxes: the income tax withheld from the wages, 13 % typed as its rate ----
    auto *taxes = Open<TTaxesForm>({u"План"_s, u"Налоги и начисления"_s});
    ASSERT_NE(taxes, nullptr);
    auto *incomeTax = dynamic_cast<TKvorItem *>(p->SearchObject(23, 0, 15));
    ASSERT_NE(incomeTax, nullptr);
    Type(taxes, incomeTax, 1, 0, u"13"_s);
    EXPECT_EQ(Value(incomeTax, 1, 1), payroll) << "base of the income tax";
    EXPECT_EQ(Value(incomeTax, 1, 0), payroll * 13 / 100) << "income tax";
    ExpectWholeRecalcAgrees(p, "a tax rate typed");

    // ---- the contributions: the rates of the pension, social and medical
    // funds typed in the window the taxes window opens ----
    QTest::mouseClick(taxes->sbInsurancePay, Qt::LeftButton);
    Idle();
    auto *insurance = ActiveWindow<TfmInsurancePayments>();
    ASSERT_NE(insurance, nullptr) << WindowTitles().join(u'|').toStdString();
    // Enlarged like the staff window: the rates stand in the second column of a period.
    insurance->resize(insurance->parentWidget()->size());
    Idle();
    // Below the yearly limits of the pension and social bases a worker's
    // base is all he is paid: the base of each fund is the payroll.
    for (qint16 limit : {60, 61})
        ASSERT_GT(Value(p->SearchObject(99, 16384, limit), 1, 0), 4 * wage) << "limit " << limit;
    struct Fund {
        qint16 Ident;
        QString Rate;
        double Percent;
    };
    const Fund funds[] = {{105, u"22"_s, 22}, {102, u"2,9"_s, 2.9}, {103, u"5,1"_s, 5.1}};
    const double fixedCosts = Value(p->SearchObject(21, 4, 0), 1, 0);
    double contributions = 0;
    for (const Fund &fund : funds) {
        auto *row = dynamic_cast<TKvorItem *>(p->SearchObject(23, 6, fund.Ident));
        ASSERT_NE(row, nullptr) << fund.Ident;
        Type(insurance, row, 1, 1, fund.Rate);
        EXPECT_DOUBLE_EQ(Value(row, 1, 2), fund.Percent * 1000) << "rate of (6, " << fund.Ident << ")";
        EXPECT_DOUBLE_EQ(Value(row, 1, 0), payroll * fund.Percent / 100) << "contributions (6, " << fund.Ident << ")";
        contributions += payroll * fund.Percent / 100;
    }
    // The pension contributions within the limit are all of the pension fund's.
    EXPECT_DOUBLE_EQ(Value(p->SearchObject(23, 6, 101), 1, 0), payroll * 22 / 100) << "pension contributions";
    EXPECT_DOUBLE_EQ(Value(p->SearchObject(23, 6, 9), 1, 0), contributions) << "contributions of the plan";
    EXPECT_DOUBLE_EQ(Value(workers, 1, 56), contributions) << "contributions charged on the row";
    // They are a cost of the quarter: the charges row of the fixed costs
    // takes them, and the fixed costs grow by them.
    EXPECT_DOUBLE_EQ(Value(p->SearchObject(21, 4, 9), 1, 0), contributions) << "charges on the staff's wages";
    EXPECT_DOUBLE_EQ(Value(p->SearchObject(21, 4, 0), 1, 0), fixedCosts + contributions) << "fixed costs";
    ExpectWholeRecalcAgrees(p, "the rates of the contributions typed");

    // ---- one customer from the customers directory, chosen for the tables ----
    pilot.Next(QString(), [this](QWidget *directory) {
        pilot.Next(QString(), [](QWidget *card) {
            TypeIntoFocus(u"Альфа"_s);
            ClickIndicator(card->findChild<QCheckBox *>(u"cbCustomer"_s));
            ClickButton(card, u"OK"_s);
        });
        ClickButton(directory, u"Добавить..."_s);
        ClickButton(directory, u"OK"_s);
    });
    Choose({u"Справочники"_s, u"Контрагенты ..."_s});
    pilot.WaitDone();
    products->grItems->SetRow(RowOf(products, tables));
    Idle();
    QTest::mouseClick(products->sbCustomers, Qt::LeftButton);
    Idle();
    auto *customers = ActiveWindow<TProdCustomersForm>();
    ASSERT_NE(customers, nullptr) << WindowTitles().join(u'|').toStdString();
    pilot.Next(QString(), [](QWidget *picker) {
        auto *left = picker->findChild<QListWidget *>(u"lbLeft"_s);
        ASSERT_NE(left, nullptr);
        const auto found = left->findItems(u"Альфа"_s, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        const QPoint at = left->visualItemRect(found[0]).center();
        QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(left->viewport(), Qt::LeftButton, {}, at);
        ClickButton(picker, u"OK"_s);
    });
    QTest::mouseClick(customers->sbCustomers, Qt::LeftButton);
    pilot.WaitDone();
    Idle();
    QStringList names;
    for (int k = 0; k < customers->ReflexCount(); ++k)
        names << customers->Reflectors(k)->GetName();
    EXPECT_TRUE(names.contains(u"Альфа"_s)) << names.join(u'|').toStdString();
    ExpectWholeRecalcAgrees(p, "a customer chosen");

    // ---- a fixed asset: a group of equipment, a machine in it bought in the
    // first period, with its depreciation window ----
    auto *invest = Open<TInvestForm>({u"План"_s, u"Приобретение основных средств"_s});
    ASSERT_NE(invest, nullptr);
    TKvorItem *equipment = nullptr, *press = nullptr;
    AddPressInEquipment(invest, equipment, press);
    ASSERT_NE(press, nullptr);
    {
        Watch watch(this);
        Type(invest, press, 1, 0, u"80"_s);
        EXPECT_TRUE(watch.Redrawn(invest)) << "acquisitions";
    }
    // The cost typed, the row is put into service in the first period with
    // Ctrl+Enter and the list of periods; the two-year machine depreciates by
    // an eighth of its cost each quarter from then on.
    auto *pressInvest = dynamic_cast<TNewFundsItem *>(press)->InvestSt();
    ASSERT_NE(pressInvest, nullptr);
    EXPECT_DOUBLE_EQ(Value(pressInvest, 1, 15), 80000.0);
    PressOn(invest, press, Qt::Key_Return, Qt::ControlModifier);
    QComboBox *dates = invest->cbDate->Combo();
    ASSERT_TRUE(dates->isVisible()) << "the date command is off";
    QTest::keyClick(dates, Qt::Key_Down);
    QTest::keyClick(dates, Qt::Key_Return);
    Idle();
    EXPECT_EQ(pressInvest->GetIDate(), 1);
    double depreciated = 0;
    for (int t = 1; t <= p->GetRange(); ++t) {
        EXPECT_DOUBLE_EQ(Value(press, t, 1), 80000.0) << "cost in service, period " << t;
        depreciated += Value(press, t, 0);
    }
    EXPECT_DOUBLE_EQ(depreciated, 80000.0 / 8 * p->GetRange());
    ExpectWholeRecalcAgrees(p, "a date of putting into service chosen");
    auto *depreciation = Open<TPrimaryGridForm>({u"План"_s, u"Амортизационные отчисления"_s});
    ASSERT_NE(depreciation, nullptr);
    EXPECT_TRUE(depreciation->isVisible());

    // ---- a loan with its schedule ----
    auto *loans = Open<TfmLoanAggrements>({u"План"_s, u"Привлечение заемных средств"_s});
    ASSERT_NE(loans, nullptr);
    pilot.Next(u"TfmAgreementDlg"_s, [](QWidget *w) {
        auto *d = static_cast<TfmAgreementDlg *>(w);
        d->edCreditor->setFocus();
        TypeText(d->edCreditor, u"Банк"_s);
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(loans->buAdd, Qt::LeftButton);
    Idle();
    ASSERT_NE(loans->GetCurrentLoan(), nullptr);
    {
        Type(loans, loans->Reflectors(0)->Item(), 1, 0, u"500"_s);
        // The schedule as the window shows it, row by row (every row reads the
        // one agreement): 500 received in the first quarter, nothing repaid
        // within the year, so 500 owed at each quarter's end, and interest at
        // the dialog's 16 % a year, a quarter of it each quarter.
        const auto shown = [&](int Row, int T) {
            Currency value;
            loans->Reflectors(Row)->GetData(value, T, 0);
            return value.ToDouble();
        };
        for (int t = 1; t <= p->GetRange(); ++t) {
            SCOPED_TRACE("quarter " + std::to_string(t));
            EXPECT_DOUBLE_EQ(shown(0, t), t == 1 ? 500 : 0) << "received";
            EXPECT_DOUBLE_EQ(shown(1, t), 0) << "repaid";
            EXPECT_DOUBLE_EQ(shown(2, t), 500) << "owed";
            EXPECT_DOUBLE_EQ(shown(4, t), 500 * 16 / 100.0 / 4) << "interest";
        }
    }
    ExpectWholeRecalcAgrees(p, "a loan typed");

    // ---- a leasing agreement ----
    auto *leasing = Open<TfmLeasings>({u"План"_s, u"Лизинг"_s});
    ASSERT_NE(leasing, nullptr);
    pilot.Next(u"TfmAddOneLeasing"_s, [](QWidget *w) {
        auto *d = static_cast<TfmOneLeasing *>(w);
        for (auto [edit, text] : {std::pair{d->edName, u"Станок"_s}, std::pair{d->edCreditor, u"Лизинг-Центр"_s},
                                  std::pair{d->edObject, u"Станок"_s}, std::pair{d->edCost, u"1200"_s}}) {
            edit->setFocus();
            TypeText(edit, text);
        }
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(leasing->buAdd, Qt::LeftButton);
    Idle();
    ASSERT_NE(leasing->CurrentLeasing(), nullptr);
    EXPECT_EQ(leasing->CurrentLeasing()->GetName(), u"Станок"_s);
    {
        // The lessor's depreciation rate of the first period: the agreement
        // recomputes its schedule.
        Watch watch(this);
        TypeFigure(leasing->grItems, leasing->ColumnOfLeasingPeriod(1), leasing->grItems->FixedRows() + 2, u"25"_s);
        Idle();
        EXPECT_TRUE(watch.Redrawn(leasing)) << "leasing";
        // A quarter of the cost accrues to the lessor each period; the
        // payments to pay stay the user's until they are copied.
        auto *accrued = dynamic_cast<TKvorItem *>(leasing->CurrentLeasing()->FindSubItem(llCountedPayments));
        ASSERT_NE(accrued, nullptr);
        EXPECT_DOUBLE_EQ(Value(accrued, 1, 0), 300000.0);
    }
    ExpectWholeRecalcAgrees(p, "a leasing rate typed");
    {
        // "Платежи" copies the accrued payments to the payments to pay: the
        // costs' leasing row takes them.
        Watch watch(this);
        QTest::mouseClick(leasing->btnCopy, Qt::LeftButton, {}, QPoint(4, leasing->btnCopy->height() / 2));
        Idle();
        auto *expense = dynamic_cast<TKvorItem *>(p->SearchObject(21, 4, 55));
        ASSERT_NE(expense, nullptr);
        EXPECT_DOUBLE_EQ(Value(expense, 1, 0), 300000.0) << "leasing payments in the costs";
        EXPECT_FALSE(expense->FlagSet(128));
        EXPECT_TRUE(watch.Redrawn(costs)) << "costs";
        // The agreement's totals, in the plan's thousands: the 1 200 thousand
        // machine's quarter to pay, no VAT to pay entered, and their running total.
        TLeasingItem *agreement = leasing->CurrentLeasing();
        EXPECT_TRUE(agreement->FindSubItem(llPayValue)->Value(1).IsZero());
        EXPECT_EQ(agreement->FindSubItem(llTotalWithNDS)->Value(1).ToDouble(), 1200.0 * 25 / 100);
        EXPECT_EQ(agreement->FindSubItem(llGrandTotal)->Value(1).ToDouble(), 1200.0 * 25 / 100);
    }
    ExpectWholeRecalcAgrees(p, "the leasing payments copied");
    EXPECT_TRUE(pilot.Messages().isEmpty()) << pilot.Messages().join(u'\n').toStdString();

}

namespace {

TEST_F(PlanJourney, AProductionPlanFromTheWizardIsFilledSectionBySectionSavedAndReopenedIdentical)
{
    TProject *p = nullptr;
    FillProductionPlan(p);
    if (HasFatalFailure())
        return;
    // ---- saved, closed, opened again: every figure as it was ----
    pilot.ClearSeen();
    ExpectWholeRecalcAgrees(p, "filling the plan");
    const VariantFingerprint before = FingerprintOf(p);
    SaveVariant();
    CloseVariant();
    ASSERT_EQ(Manager()->GetCount(), 0);
    TProject *again = OpenVariant(u"Бизнес-план"_s);
    ASSERT_NE(again, nullptr);
    // Every figure as it was, the forecast of the fixed assets and the rows
    // the economic rows directory computes included.
    EXPECT_EQ(Differences(before, FingerprintOf(again)), QStringList());
    ExpectWholeRecalcAgrees(again, "reopening");

    // ---- a profit tax of 20 % typed in the taxes window for the first three quarters ----
    auto *taxes = Open<TTaxesForm>({u"План"_s, u"Налоги и начисления"_s});
    ASSERT_NE(taxes, nullptr);
    auto *profitTax = dynamic_cast<TKvorItem *>(again->SearchObject(23, 64, 1));
    ASSERT_NE(profitTax, nullptr);
    {
        // The taxes paid from profit are folded: a click on the row's button unfolds them.
        auto *fromProfit = dynamic_cast<TKvorItem *>(again->SearchObject(23, 64, 0));
        ClickExpandButton(taxes, fromProfit);
    }
    for (int t = 1; t <= 3; ++t) {
        Type(taxes, profitTax, t, 0, u"20"_s);
        EXPECT_DOUBLE_EQ(Value(profitTax, t, 95), 0.2) << "rate of the profit tax, period " << t;
    }
    ExpectWholeRecalcAgrees(again, "the profit tax rate typed");

    // ---- the profit and the forecast balance by hand, in thousands, from
    // what was typed: 90 tables sold at 25; ten workers paid 30 each and the
    // workshop rent of 30 in the first quarter; the press of 80, bought and
    // put into service in the first quarter, written off over two years; the
    // leasing of the 1 200 machine at 25 % a quarter; the loan of 500 at the
    // agreement dialog's 16 % a year, received in the first quarter and not
    // repaid in the year. The interest of the first quarter, while the press
    // is being bought, goes into its cost and is written off with it over
    // the two years; later it is an other expense. The
    // wages bear the insurance contributions at the rates typed: 22 % to the
    // pension fund, 2,9 % to the social and 5,1 % to the medical fund. The
    // plan has no opening balance. ----
    const double revenue = 90 * 25, wages = 10 * 30, contributions = wages * (22 + 2.9 + 5.1) / 100, rent = 30,
                 pressCost = 80, leasingPaid = 1200 * 25 / 100.0, loan = 500, interest = loan * 16 / 100 / 4,
                 depreciation = (pressCost + interest) / 8;
    double profitBeforeTax[] = {0, revenue - wages - contributions - rent - depreciation - leasingPaid,
                                -depreciation - leasingPaid - interest, -depreciation - leasingPaid - interest};
    // ---- the stock of tables: the fixed costs of the first quarter but the
    // leasing payments (the wages, their contributions, the rent and the
    // depreciation) are shared over the products made by their revenue; the
    // chairs, sold at no price, take none, so each of the 100 tables made
    // costs a hundredth of them. The 10 tables not sold keep their cost in
    // the inventories, out of the profit, until they are sold. ----
    const double tableCost = (wages + contributions + rent + depreciation) / 100, tablesLeft = (100 - 90) * tableCost;
    profitBeforeTax[1] += tablesLeft;
    // The tax of a quarter is 20 % of the year's profit so far less what the
    // quarters before it were charged, never below nothing.
    double taxDue[4] = {}, netProfit[4] = {}, charged = 0, profitSoFar = 0;
    for (int t = 1; t <= 3; ++t) {
        profitSoFar += profitBeforeTax[t];
        taxDue[t] = std::max(0.0, 0.2 * profitSoFar - charged);
        charged += taxDue[t];
        netProfit[t] = profitBeforeTax[t] - taxDue[t];
    }
    std::map<int, double> lines[4];
    double cash = 0, retained = 0;
    for (int t = 1; t <= 3; ++t) {
        // Every payment falls due in its quarter: cash moves by the profit
        // before tax with the depreciation added back, less the tax, the
        // press and the capitalised interest, plus the loan.
        cash += profitBeforeTax[t] + depreciation - taxDue[t] + (t == 1 ? loan - pressCost - interest : 0);
        retained += netProfit[t];
        const double fixedAssets = pressCost + interest - depreciation * t;
        lines[t] = {{1900, fixedAssets}, {1220, fixedAssets},   {2800, cash},     {2600, cash},
                    {2960, fixedAssets + cash},  {4870, retained},      {4700, retained}, {4000, retained},
                    {6800, loan},                {6100, loan},          {7000, retained + loan}};
    }
    // ---- the tables left are inventories, which the cash paid for: the
    // current assets and the assets total hold them in its place ----
    for (int t = 1; t <= 3; ++t) {
        lines[t][2100] = tablesLeft;
        lines[t][2600] -= tablesLeft;
    }
    // ---- the wages, the contributions and the profit tax by their payment
    // terms: the plan came from its template and no term was typed in
    // "Условия оплаты", so they are paid by the default terms of wages: two
    // thirds (66.6667 %, in roubles to 0.0001) in the quarter they accrue,
    // the rest in the next one. The plan owes that rest among the payables
    // and keeps its cash. ----
    {
        const auto rest = [](double Thousands) {
            const double roubles = Thousands * 1000;
            return (roubles - std::round(roubles * 0.666667 * 10000) / 10000) / 1000;
        };
        for (int t = 1; t <= 3; ++t) {
            const double owed = (t == 1 ? rest(wages) + rest(contributions) : 0) + rest(taxDue[t]);
            for (int ident : {2800, 2600, 2960, 6800, 7000})
                lines[t][ident] += owed;
            lines[t][6200] = owed;
        }
    }

    // The profit rows, in roubles.
    auto *beforeTax = dynamic_cast<TKvorItem *>(again->SearchObject(24, 128, 1));
    auto *net = dynamic_cast<TKvorItem *>(again->SearchObject(24, 128, 0));
    ASSERT_TRUE(beforeTax && net);
    for (int t = 1; t <= 3; ++t) {
        EXPECT_DOUBLE_EQ(Value(beforeTax, t, 0), profitBeforeTax[t] * 1000) << "profit before tax, period " << t;
        EXPECT_DOUBLE_EQ(Value(profitTax, t, 0), taxDue[t] * 1000) << "profit tax, period " << t;
        EXPECT_DOUBLE_EQ(Value(net, t, 0), netProfit[t] * 1000) << "net profit, period " << t;
    }

    // ---- the forecast balance of the reopened plan: every line it shows,
    // in its first three quarters ----
    auto *forecast = Open<TBalancePlanForm>({u"План"_s, u"Аналитический прогнозный баланс"_s});
    ASSERT_NE(forecast, nullptr);
    const auto figure = [](QString Text) {
        Text.remove(QRegularExpression(u"[\\s\\x{00A0}]"_s)).replace(u',', u'.');
        return Text.isEmpty() ? 0.0 : Text.toDouble();
    };
    const auto shown = [&](int Row, int Col) {
        QString text;
        forecast->InternalGetReflex(Row)->GetDataEx(text, forecast->GetDateIndex(Col), forecast->GetSubColumn(Col),
                                                    pmNormal);
        return text;
    };
    int quarterCol[4] = {-1, -1, -1, -1};
    for (int col = forecast->grItems->ColCount() - 1; col >= forecast->grItems->FixedCols(); --col)
        if (const int t = forecast->GetDateIndex(col); t >= 1 && t <= 3)
            quarterCol[t] = col;
    QList<int> shownLines;
    for (int k = 0; k < forecast->ReflexCount(); ++k)
        shownLines << forecast->Reflectors(k)->GetIdentNo();
    for (int ident : {1900, 1220, 2800, 2600, 2960, 4870, 4700, 4650, 4000, 4750, 6800, 6100, 7000})
        EXPECT_TRUE(shownLines.contains(ident)) << "line " << ident << " is not shown";
    for (int t = 1; t <= 3; ++t) {
        ASSERT_GE(quarterCol[t], 0) << "no column of period " << t;
        for (int k = 0; k < forecast->ReflexCount(); ++k) {
            const int ident = shownLines[k];
            const double expected = lines[t].count(ident) ? lines[t][ident] : 0.0;
            EXPECT_NEAR(figure(shown(forecast->grItems->FixedRows() + k, quarterCol[t])), expected, 0.0005)
                << "line " << ident << ", period " << t;
        }
    }
    // Beyond them too, the assets total reads as the liabilities total.
    const int assets = forecast->grItems->FixedRows() + int(shownLines.indexOf(2960));
    const int liabilities = forecast->grItems->FixedRows() + int(shownLines.indexOf(7000));
    for (int col = forecast->grItems->FixedCols(); col < forecast->grItems->ColCount(); ++col)
        EXPECT_EQ(shown(assets, col), shown(liabilities, col)) << "column " << col;
    EXPECT_EQ(pilot.Messages(), QStringList{u"Вариант \"Бизнес-план\" успешно сохранен."_s});
    pilot.ClearSeen();

    // ---- the forecast balance alone written to a workbook: the same figures ----
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString book = out.filePath(u"Прогнозный баланс.xlsx"_s);
    // The desktop that would show the finished workbook stands outside the
    // program: the journey notes what it was asked to open.
    ZxSeamsGuard seams;
    QStringList opened;
    ZxExportSeams().OpenFile = [&opened](const QString &FileName) { return opened << FileName, true; };
    pilot.Next(u"TExcelExporListDlg"_s, [](QWidget *w) {
        auto *d = static_cast<TExcelExporListDlg *>(w);
        QTest::mouseClick(d->sbClear, Qt::LeftButton);
        const auto found = d->lbxForms->findItems(u"Прогнозный баланс"_s, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        QTest::mouseClick(d->lbxForms->viewport(), Qt::LeftButton, {}, d->lbxForms->visualItemRect(found[0]).center());
        ClickIndicator(d->rbViaFile);
        QTest::mouseClick(d->buOK, Qt::LeftButton);
    });
    pilot.Next(u"TdlgXLWait"_s, [](QWidget *) {});
    pilot.Next(u"QFileDialog"_s, [book](QWidget *w) { TypeNameAndEnter(static_cast<QFileDialog *>(w), book); });
    Choose({u"Вариант"_s, u"Экспорт в MS Excel"_s});
    pilot.WaitDone(30000);
    Idle();
    ASSERT_TRUE(QFileInfo::exists(book)) << pilot.Messages().join(u'\n').toStdString();
    const XlsxReadBack sheet(book);
    ASSERT_TRUE(sheet.Failure.isEmpty()) << sheet.Failure.toStdString();
    EXPECT_EQ(opened, QStringList{book});
    EXPECT_TRUE(pilot.Messages().isEmpty()) << pilot.Messages().join(u'\n').toStdString();
    // Under the head row the sheet lists the window's lines in its order, a
    // period a column from B on.
    int head = 0;
    for (int r = 1; r <= 40 && !head; ++r)
        if (sheet.Text(r, 1) == u"Наименование показателя"_s)
            head = r;
    ASSERT_GT(head, 0);
    for (int k = 0; k < forecast->ReflexCount(); ++k) {
        const int ident = shownLines[k];
        EXPECT_EQ(sheet.Text(head + 1 + k, 1), forecast->Reflectors(k)->GetName()) << "line " << ident;
        for (int t = 1; t <= 3; ++t) {
            const double expected = lines[t].count(ident) ? lines[t][ident] : 0.0;
            EXPECT_NEAR(figure(sheet.Text(head + 1 + k, 1 + t)), expected, 0.0005)
                << "workbook, line " << ident << ", period " << t;
        }
    }
}

} // namespace
