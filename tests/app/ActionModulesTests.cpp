// The commands of the two action modules as the kind of the current variant
// shows and enables them, seen in the menus the user drops down.
#include "MainWindowFixtures.h"

#include "core/DateSerials.h"

#include <QMdiArea>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Base of the tests here: the main window is already up and quiet before a test makes its variant.
// Each test then creates variants through the fixture, reads commands by object name, and closes
// the variants between steps so that only one kind is current at a time.
class ActionModulesTest : public MainWindowTest
{
protected:
    // A fatal assertion here makes GoogleTest skip the test body, so the tests can use the main
    // window without testing it for null again. The empty message list is the baseline for the
    // later counts.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_NE(Start(), nullptr);
        ASSERT_EQ(messages.Count(), 0);
    }
    bool Shown(const char *Name) { return Command(Name)->isVisible(); }
    bool Enabled(const char *Name) { return Command(Name)->isEnabled(); }
    // A command without the property yields 0 from toInt, so a missing help context fails the
    // comparison with a real number instead of crashing.
    int Help(const char *Name) { return Command(Name)->property(kHelpContextProperty).toInt(); }
};

// Texts come back in menu bar order with their "&" marks, so comparing the list also pins the
// order of the menus and their access keys. Hidden menus are left out.
QStringList TopMenus(TMainPlanForm *Main)
{
    QStringList shown;
    for (QAction *a : Main->menuBar()->actions())
        if (a->isVisible())
            shown << a->text();
    return shown;
}

TEST_F(ActionModulesTest, TheMenusAndCommandsFollowTheKindOfTheCurrentVariant)
{
    // Menus and Data must match exactly, order included. Shown and Hidden are samples: a command
    // that a row names in neither list goes unchecked for that kind.
    struct Case {
        const char *Name;
        TVariantRecipe Recipe;
        TProjectType Type;
        bool AgroWithECXN;
        QStringList Menus;
        QStringList Data;   // what "&Данные" offers
        QStringList Shown;  // commands shown and enabled
        QStringList Hidden; // commands hidden
    };
    const QStringList allMenus{u"&Вариант"_s, u"&Данные"_s, u"П&лан"_s, u"&Настройки"_s, u"&Справочники"_s,
                               u"&Окна"_s, u"&Помощь"_s};
    const QStringList factMenus{u"&Вариант"_s, u"&Данные"_s, u"&Настройки"_s, u"&Окна"_s, u"&Помощь"_s};
    const QStringList planMenusNoGuides{u"&Вариант"_s, u"&Данные"_s, u"П&лан"_s, u"&Настройки"_s, u"&Окна"_s,
                                        u"&Помощь"_s};
    // The seven entries common to several plans. The ordinary and the agricultural plan add two
    // stock entries, while the trade plan and the plan of other activity offer just these; the new
    // investment plan spells out its own five.
    const QStringList planData{u"Исходный &баланс"_s, u"Исходный &отчет"_s, u"Основные &средства ..."_s,
                               u"&Незавершенные капвложения ..."_s, u"&Погашение заемных средств"_s,
                               u"Погашение &кредиторской задолженности"_s, u"Погашение &дебиторской задолженности"_s};
    // A row that sets no Kind takes the recipe's default. The same command can stand on opposite
    // sides in two rows: actNDS is shown for the ordinary plan and hidden for the agricultural
    // one, and actPlanGain is hidden for the ordinary plan but shown for other activity.
    const Case cases[] = {
        {"fact", {.IsFact = true}, ptFact, false, factMenus,
         {u"&Баланс (форма №1)"_s, u"&Отчет (форма №2)"_s, u"От&чет (форма №4)"_s,
          u"&Производство и реализация продукции"_s, u"&Выручка от реализации продукции"_s,
          u"&Материальные ресурсы"_s, u"&Трудовые ресурсы"_s, u"&Затраты на производство"_s},
         {u"actPlanTaxes"_s, u"actPlanOther"_s, u"actPlanMoneyFlow"_s, u"actPlanFinResults"_s, u"actTuningAccounting"_s},
         {u"actPlanProduction"_s, u"actCustomerInfo"_s, u"actFinEcoFromBook"_s}},
        {"plan", {.IsFact = false}, ptPlan, false, allMenus,
         planData + QStringList{u"Запасы продукции и НЗП"_s, u"Запасы материальных ресурсов"_s},
         {u"actPlanProduction"_s, u"actPlanCostPrice"_s, u"actNDS"_s, u"actLeasing"_s, u"actCustomerInfo"_s},
         {u"actPlanGain"_s, u"actTradeStorage"_s, u"actMeansToInvest"_s}},
        {"new investment plan", {.IsFact = false}, ptInvestNew, false, allMenus,
         {u"Исходный &баланс"_s, u"Исходный &отчет"_s, u"Основные &средства ..."_s,
          u"&Незавершенные капвложения ..."_s, u"Запасы материальных ресурсов"_s},
         {u"actInvestResume"_s}, {u"actPlanDataLoans"_s, u"actPlanProdStorage"_s}},
        {"plan of other activity", {.IsFact = false, .Kind = etOTHER}, ptPlan, false, planMenusNoGuides,
         planData, {u"actPlanGain"_s, u"actPlanServiceCost"_s},
         {u"actLeasing"_s, u"actPlanOPFSale"_s, u"actPlanPrognosysBalance"_s, u"actResultLeasing"_s,
          u"actPlanProduction"_s}},
        {"simplified fact", {.IsFact = true, .Kind = etSIMPLE}, ptFact, false, factMenus,
         {u"Имущество и источники"_s, u"Доходы и расходы"_s}, {},
         {u"actBalance"_s, u"actReport"_s, u"actFactMoney"_s, u"actTuningAccounting"_s}},
        {"trade fact", {.IsFact = true, .Kind = etTRADE}, ptFact, false, factMenus,
         {u"&Баланс (форма №1)"_s, u"&Отчет (форма №2)"_s, u"От&чет (форма №4)"_s, u"Зак&упка и реализация товаров"_s,
          u"Закупочная &стоимость реализованных товаров"_s, u"&Выручка от реализации товаров"_s,
          u"&Трудовые ресурсы"_s, u"&Затраты на торговую деятельность"_s},
         {}, {u"actDataProduct"_s, u"actDataMatRes"_s}},
        {"trade plan", {.IsFact = false, .Kind = etTRADE}, ptPlan, false, allMenus, planData,
         {u"actTradeStorage"_s, u"actTradePlanGoods"_s, u"actTradeCostGoods"_s, u"actTradeGainGoods"_s,
          u"actTradePlanExpenses"_s, u"actGoodsFlow"_s, u"actPlanSalary"_s, u"actPlanItemLoans"_s},
         {u"actPlanProduction"_s, u"actPlanProductRealization"_s, u"actPlanMatResource"_s}},
        {"agricultural plan on the unified tax", {.IsFact = false, .Kind = etAGRO}, ptPlan, true, allMenus,
         planData + QStringList{u"Запасы продукции и НЗП"_s, u"Запасы материальных ресурсов"_s},
         {u"actPlanProduction"_s}, {u"actNDS"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TProject *p = NewVariant(c.Recipe, c.Type);
        // A variant that cannot be made ends the whole test, later rows included. The last message
        // is read only when there is one, and then explains the failure.
        ASSERT_NE(p, nullptr) << (messages.Count() ? messages.Last().Text.toStdString() : "");
        // The tax flag is set after the variant exists, so the event loop gets another turn before
        // the commands are read.
        if (c.AgroWithECXN) {
            p->SetAgroWithECXN(true);
            Idle();
        }
        EXPECT_EQ(TopMenus(main), c.Menus);
        EXPECT_EQ(Offered("mmiData"), c.Data);
        for (const QString &name : c.Shown) {
            EXPECT_TRUE(Command(name.toLatin1())->isVisible()) << name.toStdString();
            EXPECT_TRUE(Command(name.toLatin1())->isEnabled()) << name.toStdString();
        }
        // Only visibility is tested for these; whether a hidden command is also disabled does not
        // matter to this check.
        for (const QString &name : c.Hidden)
            EXPECT_FALSE(Command(name.toLatin1())->isVisible()) << name.toStdString();
        // Closing before the next row keeps its variant from sharing the program with this one, so
        // each row sees the state its own kind produces.
        Manager()->CloseAllProjects(true);
        Idle();
    }
    EXPECT_EQ(messages.Count(), 0) << (messages.Count() ? messages.Last().Text.toStdString() : "");
}

// The same command is read under different variants to catch a text or number left over from the
// previous one: actBalance must give help context 70001 for a plan and 20001 for a fact, and
// actPlanSalary 92193 for trade and 92490 for services.
TEST_F(ActionModulesTest, CaptionsHintsAndHelpContextsFollowTheKind)
{
    NewVariant({.IsFact = false, .Kind = etOTHER});
    EXPECT_EQ(Command("actPlanServiceCost")->text(), u"Затраты"_s);
    EXPECT_EQ(Command("actPlanServiceCost")->statusTip(), u"Планирование затрат"_s);
    EXPECT_EQ(Command("actBalance")->statusTip(), u"Ввод и редактирование данных исходного баланса (форма №1)"_s);
    EXPECT_EQ(Help("actBalance"), 70001);
    EXPECT_EQ(Command("actSave")->statusTip(), u"Сохранить текущий вариант планирования"_s);
    Manager()->CloseAllProjects(true);

    NewVariant({.IsFact = false, .Kind = etTRADE});
    EXPECT_EQ(Help("actPlanSalary"), 92193);
    EXPECT_EQ(Help("actPlanItemLoans"), 80013);
    Manager()->CloseAllProjects(true);

    NewVariant({.IsFact = false, .Kind = etSERVICE});
    EXPECT_EQ(Command("actPlanServiceCost")->text(), u"Затраты на оказание услуг"_s);
    EXPECT_EQ(Help("actPlanSalary"), 92490);
    Manager()->CloseAllProjects(true);

    NewVariant({.IsFact = true, .Kind = etSERVICE});
    EXPECT_EQ(Command("actDataCost")->text(), u"&Затраты на оказание услуг"_s);
    EXPECT_EQ(Command("actDataCost")->statusTip(), u"Ввод/редактирование данных по затратам"_s);
    EXPECT_EQ(Help("actDataGain"), 92480);
    EXPECT_EQ(Command("actSave")->statusTip(), u"Сохранить текущий вариант анализа предприятия"_s);
    EXPECT_EQ(Help("actBalance"), 20001);
}

// The first period lies before 1 April 2000 and the second starts on that very day, so the pair
// brackets the boundary. The early case expects the menu command to be visible but disabled, which
// differs from the hiding used for unsuitable kinds.
TEST_F(ActionModulesTest, TheCashFlowReportOfAVariantEndingBeforeApril2000IsShownDisabled)
{
    NewVariant({.IsFact = true, .TimeType = ttQUARTER, .From = EncodeDate(1999, 4, 1), .To = EncodeDate(2000, 1, 1)});
    EXPECT_TRUE(Command("actFactMoney")->isVisible());
    EXPECT_FALSE(Command("actFactMoney")->isEnabled());
    EXPECT_FALSE(Command("actBtnFlowReport")->isEnabled());
    Manager()->CloseAllProjects(true);
    NewVariant({.IsFact = true, .TimeType = ttQUARTER, .From = EncodeDate(2000, 4, 1), .To = EncodeDate(2001, 1, 1)});
    EXPECT_TRUE(Command("actFactMoney")->isEnabled());
}

TEST_F(ActionModulesTest, TheFourPlanCommandsWithoutAnUpdateRuleStayOfferedAndDoNothingWithoutAVariant)
{
    // No variant is open here. Being enabled is checked before the trigger because QAction ignores
    // a trigger while explicitly disabled, and silence would then prove nothing.
    for (const char *name : {"actPlanTaxes", "actPlanOther", "actPlanMoneyFlow", "actPlanFinResults"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Command(name)->isVisible());
        EXPECT_TRUE(Command(name)->isEnabled());
        Command(name)->trigger();
    }
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_EQ(Manager()->GetCount(), 0);
}

TEST_F(ActionModulesTest, TheBankBranchesCommandIsOfferedAndItsClickDoesNothingAndSaysNothing)
{
    TProject *p = NewVariant({.IsFact = false});
    ASSERT_NE(p, nullptr);
    QAction *branches = Command("actCreditOrgs");
    EXPECT_TRUE(branches->isVisible());
    EXPECT_TRUE(branches->isEnabled());
    EXPECT_EQ(branches->text(), u"&Филиальная сеть банка..."_s);
    // Counted before the click, since the new variant may already have windows of its own; only a
    // change in the number would show that the command opened one.
    const int windows = int(main->MdiArea()->subWindowList().size());
    branches->trigger();
    Idle();
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_EQ(int(main->MdiArea()->subWindowList().size()), windows);
}

TEST_F(ActionModulesTest, CtrlSWithNothingOpenDoesNothingAndWithAVariantSavesIt)
{
    // Qt delivers a window's shortcut only while that window is active, so without this the key
    // press could be silent for the wrong reason.
    main->activateWindow();
    QTest::keyClick(main, Qt::Key_S, Qt::ControlModifier);
    Idle();
    EXPECT_EQ(messages.Count(), 0);

    TProject *p = NewVariant({.IsFact = true});
    ASSERT_NE(p, nullptr);
    QTest::keyClick(main, Qt::Key_S, Qt::ControlModifier);
    Idle();
    // Exactly one message over both key presses: the first, with nothing open, must have added
    // none.
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().Text, u"Вариант \"Отчёт 2012\" успешно сохранен."_s);
    EXPECT_GT(p->GetVarNum(), 0);
}

TEST_F(ActionModulesTest, TheProblemsButtonShowsWithAVariantAndSaysWhetherThereAreProblems)
{
    EXPECT_FALSE(main->ProblemsContainer()->isVisible());
    TProject *p = NewVariant({.IsFact = true});
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(main->ProblemsContainer()->isVisible());
    // The expectation follows the variant's own problem count, so the test holds whether or not
    // the recipe yields problems; button state and caption must agree with it.
    const bool any = p->GetProblemCount() > 0;
    EXPECT_EQ(main->ProblemsButton()->isEnabled(), any);
    EXPECT_EQ(main->ProblemsButton()->text(), any ? u"Проблемы"_s : u"Нет проблем"_s);
    Manager()->CloseAllProjects(true);
    Idle();
    EXPECT_FALSE(main->ProblemsContainer()->isVisible());
}

TEST_F(ActionModulesTest, RowsWithoutAHandlerAreHiddenAndDisabledWhateverTheVariant)
{
    NewVariant({.IsFact = false});
    int hidden = 0;
    // The casts give both pointers one type, which a braced list in a range-based for needs.
    for (TActionModule *module : {static_cast<TActionModule *>(MainDataModule()), static_cast<TActionModule *>(dmPlanActions())})
        for (const TActionRow &row : module->Rows())
            if (!row.Execute) {
                ++hidden;
                EXPECT_FALSE(module->Action(QLatin1StringView(row.Name))->isVisible()) << row.Name;
                EXPECT_FALSE(module->Action(QLatin1StringView(row.Name))->isEnabled()) << row.Name;
            }
    // Guards against the loop passing because it met no rows without a handler. The two exact
    // sizes below must be changed together with the tables whenever a row is added or removed.
    EXPECT_GT(hidden, 100);
    EXPECT_EQ(MainActionRows().size(), 182u);
    EXPECT_EQ(PlanActionRows().size(), 64u);
}

} // namespace
