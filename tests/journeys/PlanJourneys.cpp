// Journey 2: a production plan made by the wizard and filled section by
// section through the windows' own insert dialogs, menus and cells: two
// products, a material by norm, an overhead row, a customer from the
// customers directory, an intangible asset with its amortisation, a loan with
// its schedule and a leasing agreement. After each Enter the windows that
// depend on the figure show it recalculated; the plan is saved, closed,
// opened again and found identical.
#include "PlanJourneySteps.h"

#include "assets/FundsItems.h"
#include "assets/InvestItems.h"
#include "assets/ui/ContributionViews.h"
#include "assets/ui/InvestViews.h"
#include "assets/ui/TaxesViews.h"
#include "economics/ui/IOSaleViews.h"
#include "economics/ui/MatResourceDlgs.h"
#include "economics/ui/MatResourceViews.h"
#include "economics/EcoItems.h"
#include "economics/PlanProductItems.h"
#include "economics/ui/PlanProductViews.h"
#include "economics/ui/SalaryViews.h"
#include "loans/LeasingItems.h"
#include "loans/LoanItems.h"
#include "loans/ui/AgreementForms.h"
#include "loans/ui/LeasingDlgs.h"
#include "loans/ui/LeasingForms.h"
#include "loans/ui/LoanDlgs.h"
#include "partners/CustomerItems.h"
#include "partners/ui/CustomersViews.h"
#include "statements/ui/FinPlanOutputForms.h"
#include "views/RadioGroups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRegularExpression>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>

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
    pilot.Next(u"TFundsGroupInsertDlg"_s, [](QWidget *d) {
        RetypeText(d->findChild<QLineEdit *>(), u"Оборудование"_s);
        ClickButton(d, u"OK"_s);
    });
    RowMenu(invest, invest->Reflectors(1)->Item(), u"Добавление группы ..."_s);
    const int groupIndex = invest->ReflexCount() - 1;
    ASSERT_EQ(invest->ReflexCount(), 3);
    TKvorItem *equipment = invest->Reflectors(groupIndex)->Item();
    EXPECT_EQ(equipment->GetName(), u"Оборудование"_s);
    pilot.Next(u"TInsertNewFundsDlg"_s, [](QWidget *d) {
        RetypeText(d->findChild<QLineEdit *>(u"edName"_s), u"Пресс"_s);
        auto *years = d->findChild<QSpinBox *>(u"seYears"_s);
        years->setFocus();
        years->selectAll();
        TypeText(years, u"2"_s);
        ClickButton(d, u"OK"_s);
    });
    RowMenu(invest, equipment, u"Добавление статьи ..."_s);
    ASSERT_EQ(invest->ReflexCount(), 4);
    TKvorItem *press = invest->Reflectors(3)->Item();
    EXPECT_EQ(press->GetName(), u"Пресс"_s);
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
        // The schedule: interest accrues and the debt is repaid by the end.
        double repaid = 0, interest = 0;
        for (int t = 1; t <= p->GetRange(); ++t) {
            repaid += Value(loans->Reflectors(1)->Item(), t, 0);
            interest += Value(loans->Reflectors(4)->Item(), t, 0);
        }
        EXPECT_GT(interest, 0.0);
        EXPECT_GT(repaid, 0.0);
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

    // ---- the forecast balance of the reopened plan: in every period it
    // shows, the assets total reads as the liabilities total, and the plan
    // has assets ----
    auto *forecast = Open<TBalancePlanForm>({u"План"_s, u"Аналитический прогнозный баланс"_s});
    ASSERT_NE(forecast, nullptr);
    int assets = -1, liabilities = -1;
    for (int k = 0; k < forecast->ReflexCount(); ++k) {
        const int ident = forecast->Reflectors(k)->GetIdentNo();
        if (ident == 2960)
            assets = forecast->grItems->FixedRows() + k;
        if (ident == 7000)
            liabilities = forecast->grItems->FixedRows() + k;
    }
    ASSERT_GE(assets, 0);
    ASSERT_GE(liabilities, 0);
    const auto shown = [&](int Row, int Col) {
        QString text;
        forecast->InternalGetReflex(Row)->GetDataEx(text, forecast->GetDateIndex(Col), forecast->GetSubColumn(Col),
                                                    pmNormal);
        return text;
    };
    ASSERT_GT(forecast->grItems->ColCount(), forecast->grItems->FixedCols());
    for (int col = forecast->grItems->FixedCols(); col < forecast->grItems->ColCount(); ++col) {
        EXPECT_EQ(shown(assets, col), shown(liabilities, col)) << "column " << col;
        if (forecast->GetDateIndex(col) >= 1)
            EXPECT_NE(shown(assets, col).remove(QRegularExpression(u"[0,\\s\\x{00A0}]"_s)), QString()) << "column " << col;
    }
    EXPECT_EQ(pilot.Messages(), QStringList{u"Вариант \"Бизнес-план\" успешно сохранен."_s});
}

} // namespace
