// The wizard's two pages driven as the user drives them: keys and clicks on
// the focused control, with the stand-in organisation manager and a fixed
// clock.
#include "TholmirFixtures.h"

#include "OKVEDEdForms.h"
#include "VarMgrFrames.h"

#include "core/HelpContexts.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Works on the wizard frame directly instead of through the library, so a test can look at the
// controls and at Record between two steps. A test fills Record, calls Open, drives the controls
// by object name and then reads Record back.
class VariantPages : public WizardFolder
{
protected:
    void SetUp() override
    {
        WizardFolder::SetUp();
        KvorInitProjectCreateStruct(&Record);
    }
    void TearDown() override
    {
        // The frame is destroyed first, while the templates folder, the clock and the stub it
        // works with are still installed.
        Frame.reset();
        WizardFolder::TearDown();
    }

    // Mode 0 makes a new variant and 1 changes an existing one. Record must be filled before this
    // call. A test that opens several frames resets Frame in between, because the assignment here
    // would build the new one before destroying the old.
    void Open(quint8 Mode)
    {
        Frame = std::make_unique<TwndVarMgrFrm>(nullptr, Mode, &Record);
        Frame->InitializeWizard();
        Frame->show();
        // The keyboard tests need an active window: setFocus() and QApplication::focusWidget()
        // depend on it.
        QApplication::setActiveWindow(Frame.get());
    }
    template <class T>
    T *Find(const char *Name)
    {
        return Child<T>(Frame.get(), Name);
    }
    QPushButton *Next() { return Find<QPushButton>("btnNext"); }
    // The same button leads from the first page to the second and, captioned OK there, accepts the
    // wizard. A click on it while it is disabled does nothing.
    void ClickNext() { QTest::mouseClick(Next(), Qt::LeftButton); }
    // With Times at 0 the control only receives the focus. Several tests rely on this when the
    // number of steps is computed.
    void Key(const char *Name, Qt::Key K, int Times = 1)
    {
        QWidget *w = Find<QWidget>(Name);
        w->setFocus();
        for (int i = 0; i < Times; ++i)
            QTest::keyClick(w, K);
    }
    void TypeName(const QString &Name)
    {
        auto *edit = Find<QLineEdit>("VarNameEd");
        edit->setFocus();
        TypeText(edit, Name);
    }
    // The choice is placed in the stub before the click, since the click already asks the manager
    // for it. Index 0 is enterprise 5 with 01.41, index 1 is enterprise 6 with 10.11.
    void ChooseEnterprise(int Index)
    {
        Orvalen->Choice = Orvalen->Enterprises[Index];
        QTest::mouseClick(Find<QToolButton>("ceEnterprizeButton"), Qt::LeftButton);
    }
    QString Text(const char *Name) { return Find<QComboBox>(Name)->currentText(); }
    // A yearly fact variant of 2024 of enterprise "Альфа" to be changed.
    void FactToChange(qint32 Activity)
    {
        KvorInitProjectCreateStruct(&Record);
        Record.PrjEntName.Set(u"Альфа"_s);
        Record.PrjEntType = Activity;
        Record.PrjPrjName.Set(u"Факт"_s);
        // PrjIsFact is -1 for a fact and 0 for a plan, so it is to be tested against zero and not
        // compared with 1.
        Record.PrjIsFact = -1;
        Record.PrjProjectType = ptFact;
        Record.PrjTimeType = ttYEAR;
        Record.PrjFromTime = EncodeDate(2024, 1, 1);
        Record.PrjToTime = EncodeDate(2025, 1, 1);
    }
    int Year(const char *Name) { return Find<QLineEdit>(Name)->text().toInt(); }

    // The frame keeps the address of this record. It is declared before Frame so that it is
    // destroyed after it.
    TProjectCreateStruct Record;
    std::unique_ptr<TwndVarMgrFrm> Frame;
};

TEST_F(VariantPages, NewVariantsAreOfferedThePeriodsTodayCallsFor)
{
    // For a fact the end is the last period already over: on 12 December 2025 the third quarter or
    // November, on 15 January 2025 the fourth quarter or December of 2024. For a plan the proposal
    // changes between 31 August, which still gives 2025, and 1 September, which gives 2026.
    const struct {
        QDate Today;
        bool Plan;
        Qt::Key Interval; // from "Квартал": Up "Год", Down "Месяц"
        QString StartMonth;
        int StartYear;
        QString EndMonth;
        int EndYear;
    } cases[] = {
        {{2025, 12, 12}, false, Qt::Key_unknown, u"1-го квартала"_s, 2024, u"3-й квартал"_s, 2025},
        {{2025, 12, 12}, false, Qt::Key_Down, u"января"_s, 2024, u"ноябрь"_s, 2025},
        {{2025, 12, 12}, false, Qt::Key_Up, u"января"_s, 2023, u"январь"_s, 2024},
        {{2025, 1, 15}, false, Qt::Key_unknown, u"1-го квартала"_s, 2024, u"4-й квартал"_s, 2024},
        {{2025, 1, 15}, false, Qt::Key_Down, u"января"_s, 2024, u"декабрь"_s, 2024},
        {{2025, 9, 1}, true, Qt::Key_unknown, u"1-го квартала"_s, 2026, u"4-й квартал"_s, 2026},
        {{2025, 8, 31}, true, Qt::Key_unknown, u"1-го квартала"_s, 2025, u"4-й квартал"_s, 2025},
        {{2025, 8, 31}, true, Qt::Key_Down, u"января"_s, 2025, u"декабрь"_s, 2025},
        {{2025, 8, 31}, true, Qt::Key_Up, u"января"_s, 2025, u"январь"_s, 2026},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Today.toString(Qt::ISODate).toStdString() + (c.Plan ? " plan " : " fact ")
                     + std::to_string(int(c.Interval)));
        // The clock is set before the frame opens, so the proposals are made from the date of this
        // case.
        Today = c.Today;
        // The frame writes into Record as the pages are left, so each case starts from a cleared
        // one.
        KvorInitProjectCreateStruct(&Record);
        Record.PrjEntName.Set(u"Альфа"_s);
        Open(0);
        TypeName(u"Вариант"_s);
        if (c.Plan)
            Key("VariantTypeCombo", Qt::Key_Down);
        ClickNext();
        // Key_unknown stands for no key press and leaves the interval on the quarter that the page
        // proposes.
        if (c.Interval != Qt::Key_unknown)
            Key("comboInterval", c.Interval);
        EXPECT_EQ(Text("SMonthCombo"), c.StartMonth);
        EXPECT_EQ(Year("SYearEd"), c.StartYear);
        EXPECT_EQ(Text("EMonthCombo"), c.EndMonth);
        EXPECT_EQ(Year("EYearEd"), c.EndYear);
        EXPECT_TRUE(Next()->isEnabled());
        Frame.reset();
    }
}

TEST_F(VariantPages, APlanNeedsTwoPeriodsAFactOne)
{
    for (const bool plan : {true, false}) {
        SCOPED_TRACE(plan ? "plan" : "fact");
        KvorInitProjectCreateStruct(&Record);
        Record.PrjEntName.Set(u"Альфа"_s);
        Open(0);
        TypeName(u"Вариант"_s);
        if (plan)
            Key("VariantTypeCombo", Qt::Key_Down);
        ClickNext();
        // End on the start period: the first quarter of the start year.
        Key("EUpDown", Qt::Key_Down, Year("EYearEd") - Year("SYearEd"));
        Key("EMonthCombo", Qt::Key_Home);
        ASSERT_EQ(Year("EYearEd"), Year("SYearEd"));
        EXPECT_EQ(Next()->text(), u"OK"_s);
        // With start and end on the same quarter, the fact keeps its OK button and the plan loses
        // it.
        EXPECT_EQ(Next()->isEnabled(), !plan);
        Frame.reset();
    }
}

TEST_F(VariantPages, ChangingTheCurrencyResetsTheScaleToThousands)
{
    Record.PrjEntName.Set(u"Альфа"_s);
    Open(0);
    TypeName(u"Вариант"_s);
    ClickNext();
    EXPECT_EQ(Text("comboCurrency"), u"рубль"_s);
    EXPECT_EQ(Text("comboScales"), u"тысячи"_s);
    // The scale is first moved away from thousands. Without this step the final check would hold
    // even if the currency change did nothing.
    Key("comboScales", Qt::Key_Down);
    EXPECT_EQ(Text("comboScales"), u"миллионы"_s);
    Key("comboCurrency", Qt::Key_Down);
    EXPECT_EQ(Text("comboCurrency"), u"доллар США"_s);
    EXPECT_EQ(Text("comboScales"), u"тысячи"_s);
}

TEST_F(VariantPages, ChosenEnterpriseSetsTheKindOfActivityFromItsOkved)
{
    const struct {
        int Enterprise;
        QString Activity;
        QString Okved;
    } cases[] = {{0, u"Сельское хозяйство"_s, u"01.41  -  Разведение молочного крупного рогатого скота"_s},
                 {1, u"Производство"_s, u"10.11  -  Переработка и консервирование мяса"_s}};
    for (const auto &c : cases) {
        KvorInitProjectCreateStruct(&Record);
        // The record names no enterprise, so a typed variant name alone does not enable the
        // button. Choosing the enterprise does.
        Open(0);
        TypeName(u"Вариант"_s);
        // Nothing chosen yet: no way on.
        EXPECT_FALSE(Next()->isEnabled());
        ChooseEnterprise(c.Enterprise);
        EXPECT_EQ(Text("cbCalcType"), c.Activity);
        EXPECT_EQ(Find<QLineEdit>("ceOkved")->text(), c.Okved);
        EXPECT_EQ(Find<QLineEdit>("ceEnterprize")->text(), Orvalen->Enterprises[c.Enterprise].szOrgName.Get());
        EXPECT_TRUE(Next()->isEnabled());
        // The manager received its caption in Cp1251, so it is decoded before the comparison.
        EXPECT_EQ(Cp1251::Decode(Orvalen->SeenCaption), u"Выберите предприятие"_s);
        // The button set passed to the manager contains closing as cancel and leaves out adding an
        // enterprise: here one is only to be chosen.
        EXPECT_TRUE(Orvalen->Seen.OrgButtons.Contains(obCloseAsCancel));
        EXPECT_FALSE(Orvalen->Seen.OrgButtons.Contains(obOrgAdd));
        Frame.reset();
    }
}

// A kind of activity chosen in the list stays when the same enterprise is
// chosen again; another enterprise's code decides anew.
TEST_F(VariantPages, TheChosenKindOfActivityStaysWhenTheSameEnterpriseIsChosenAgain)
{
    KvorInitProjectCreateStruct(&Record);
    Open(0);
    TypeName(u"Вариант"_s);
    ChooseEnterprise(1);
    ASSERT_EQ(Text("cbCalcType"), u"Производство"_s);
    // Down moves from production to trade, a kind that the code 10.11 would not give. If it is
    // still there after the second choice, the code was not applied again.
    Key("cbCalcType", Qt::Key_Down);
    ASSERT_EQ(Text("cbCalcType"), u"Торговля"_s);
    ChooseEnterprise(1);
    EXPECT_EQ(Text("cbCalcType"), u"Торговля"_s);
    ChooseEnterprise(0);
    EXPECT_EQ(Text("cbCalcType"), u"Сельское хозяйство"_s);
}

TEST_F(VariantPages, CtrlEnterOnTheOkvedFieldPicksTheCodeThePageStores)
{
    Record.PrjEntName.Set(u"Альфа"_s);
    Open(0);
    // The dialog opens inside the key press sent further down, so its driver has to be registered
    // before that.
    WhenModal<TOkvedEdDlg>([](TOkvedEdDlg *D) {
        auto *table = Child<QTableWidget>(D, "TBL");
        table->setFocus();
        QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
        QTest::mouseClick(ButtonIn(D, u"OK"_s), Qt::LeftButton);
    });
    // Plain Enter must not open the picker; the field staying empty shows this. Only Ctrl+Enter
    // does.
    Key("ceOkved", Qt::Key_Return);
    EXPECT_TRUE(Find<QLineEdit>("ceOkved")->text().isEmpty());
    auto *okved = Find<QLineEdit>("ceOkved");
    QTest::keyClick(okved, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(okved->text(), u"10.51  -  Производство молока"_s);
    TypeName(u"Вариант"_s);
    ClickNext();
    // The frame is still on its second page here. Leaving the first page is enough to store the
    // code.
    EXPECT_EQ(Record.PrjOKVEDCode.Get(), u"10.51"_s);
}

TEST_F(VariantPages, AgriculturalPlanStoresItsYearsScaleAndOptionLetters)
{
    Open(0);
    ChooseEnterprise(0);
    // The spaces around the name are to be dropped: the record holds "Урожай" alone.
    TypeName(u"  Урожай  "_s);
    Key("VariantTypeCombo", Qt::Key_Down);
    ClickNext();
    Key("comboInterval", Qt::Key_Up);
    // The start goes down before the end, so the start stays below the end throughout. Two steps
    // each turn 2026 and 2027 into 2024 and 2025.
    Key("SUpDown", Qt::Key_Down, 2);
    Key("EUpDown", Qt::Key_Down, 2);
    ASSERT_EQ(Year("SYearEd"), 2024);
    ASSERT_EQ(Year("EYearEd"), 2025);
    ClickIndicator(Find<QCheckBox>("cbECXN"));
    ClickIndicator(Find<QCheckBox>("cbAbolish"));
    ASSERT_EQ(Next()->text(), u"OK"_s);
    ClickNext();

    EXPECT_EQ(Frame->result(), QDialog::Accepted);
    EXPECT_EQ(Record.PrjPrjName.Get(), u"Урожай"_s);
    EXPECT_EQ(+Record.PrjEntNum, 5);
    EXPECT_EQ(+Record.PrjEntType, 4);
    EXPECT_EQ(+Record.PrjIsFact, 0);
    EXPECT_EQ(+Record.PrjProjectType, ptPlan);
    EXPECT_EQ(+Record.PrjTimeType, ttYEAR);
    // The yearly dates are the first of January after the year shown: 2024 gives 1 January 2025
    // and 2025 gives 1 January 2026.
    EXPECT_EQ(+Record.PrjFromTime, EncodeDate(2025, 1, 1));
    EXPECT_EQ(+Record.PrjToTime, EncodeDate(2026, 1, 1));
    EXPECT_EQ(+Record.PrjVarNum, kUnsetRecordValue);
    EXPECT_EQ(+Record.PrjIDGuide, -1);
    EXPECT_EQ(+Record.PrjScaleID, 3);
    // Scale id 3 means ten to the third power, hence 1000.
    EXPECT_EQ(+Record.PrjScaleValue, 1000.0);
    EXPECT_EQ(+Record.PrjCurrencyCode, 810);
    EXPECT_EQ(Record.PrjOKVEDCode.Get(), u"01.41"_s);
    // The id comes from the enterprise's record, where the fixture sets 100 plus the enterprise
    // number 5.
    EXPECT_EQ(+Record.PrjOKVEDId, 105);
    EXPECT_EQ(+Record.PrjBasicProject, kUnsetRecordValue);
    // The two boxes ticked above give the two letters, stored in ascending order with the capital
    // first. The comparison reads the field up to its closing zero.
    EXPECT_EQ(QByteArray(Record.PrjFlags.Data), QByteArray("El"));
}

TEST_F(VariantPages, ChangeModeKeepsTheProgramsLettersAndTheFixedStart)
{
    Record.PrjEntName.Set(u"Агрофирма"_s);
    Record.PrjEntNum = 5;
    Record.PrjEntType = 4;
    Record.PrjPrjName.Set(u"План"_s);
    Record.PrjIsFact = 0;
    Record.PrjProjectType = ptPlan;
    Record.PrjTimeType = ttQUARTER;
    // 1 April 2025 is shown as the first quarter of 2025 and 1 January 2026 as the fourth quarter
    // of 2025, since a stored date is the first day after its period.
    Record.PrjFromTime = EncodeDate(2025, 4, 1);
    Record.PrjToTime = EncodeDate(2026, 1, 1);
    Record.PrjCurrencyCode = 840;
    Record.PrjScaleID = 6;
    Record.PrjBegWorkDate = EncodeDate(2025, 3, 1);
    // The letters mix some the pages have boxes for, such as 'j' for the start of operations, with
    // others that have to pass through untouched.
    Record.PrjFlags.Set(u"Ejmp^"_s);
    Open(1);
    // In change mode the kind of variant and of activity are fixed. On the next page the interval,
    // the currency and the start are fixed too.
    EXPECT_FALSE(Find<QComboBox>("VariantTypeCombo")->isEnabled());
    EXPECT_FALSE(Find<QComboBox>("cbCalcType")->isEnabled());
    ClickNext();
    EXPECT_FALSE(Find<QComboBox>("comboInterval")->isEnabled());
    EXPECT_FALSE(Find<QComboBox>("comboCurrency")->isEnabled());
    EXPECT_FALSE(Find<QComboBox>("SMonthCombo")->isEnabled());
    EXPECT_FALSE(Find<QSpinBox>("SUpDown")->isEnabled());
    EXPECT_EQ(Text("SMonthCombo"), u"1-го квартала"_s);
    EXPECT_EQ(Year("SYearEd"), 2025);
    EXPECT_EQ(Text("EMonthCombo"), u"4-й квартал"_s);
    EXPECT_EQ(Text("comboCurrency"), u"доллар США"_s);
    EXPECT_EQ(Text("comboScales"), u"миллионы"_s);
    EXPECT_TRUE(Find<QCheckBox>("cbECXN")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("cbIsBeginningWork")->isChecked());
    EXPECT_EQ(Text("cbBegMonth"), u"март"_s);
    // Only the end can move.
    Key("EUpDown", Qt::Key_Up);
    ClickNext();

    EXPECT_EQ(Frame->result(), QDialog::Accepted);
    // The '^' is gone and the other four letters are kept, 'm' and 'p' among them.
    EXPECT_EQ(QByteArray(Record.PrjFlags.Data), QByteArray("Ejmp"));
    EXPECT_EQ(+Record.PrjFromTime, EncodeDate(2025, 4, 1));
    EXPECT_EQ(+Record.PrjToTime, EncodeDate(2027, 1, 1));
    EXPECT_EQ(+Record.PrjBegWorkDate, EncodeDate(2025, 3, 1));
    EXPECT_EQ(+Record.PrjScaleValue, 1000000.0);
    EXPECT_EQ(+Record.PrjVarNum, kUnsetRecordValue);
}

TEST_F(VariantPages, SwitchingToSimplifiedStatementsAsksAndCancelKeepsTheType)
{
    Record.PrjEntName.Set(u"Альфа"_s);
    Record.PrjEntNum = 6;
    Record.PrjEntType = 1;
    Record.PrjPrjName.Set(u"Факт"_s);
    Record.PrjIsFact = -1;
    Record.PrjProjectType = ptFact;
    Record.PrjTimeType = ttQUARTER;
    Record.PrjFromTime = EncodeDate(2024, 4, 1);
    Record.PrjToTime = EncodeDate(2025, 1, 1);
    Record.PrjCurrencyCode = 810;
    Record.PrjScaleID = 3;
    Open(1);
    ClickIndicator(Find<QCheckBox>("cbSMP"));
    // The answer is queued before the click, because the question is asked and answered within it.
    Messages.Answer(mrCancel);
    ClickNext();
    ASSERT_EQ(Messages.Count(), 1);
    EXPECT_EQ(Messages.Last().Caption, u"Подтвердите"_s);
    EXPECT_TRUE(Messages.Last().Text.startsWith(u"Вы уверены, что хотите изменить тип форм"_s));
    // After Cancel the wizard stays on its first page and the record still holds the old type. The
    // box stays ticked, so the next click asks again.
    EXPECT_EQ(Frame->CurrentPageIndex(), 0);
    EXPECT_EQ(+Record.PrjProjectType, ptFact);

    Messages.Answer(mrOk);
    ClickNext();
    EXPECT_EQ(Frame->CurrentPageIndex(), 1);
    // The new type is written as soon as the question is answered with OK, before the wizard as a
    // whole is accepted.
    EXPECT_EQ(+Record.PrjProjectType, ptFactMP);
}

// The start of operations lies up to the last month of the first period,
// from February; a monthly period from January leaves no room for it.
TEST_F(VariantPages, TheStartOfOperationsIsOfferedUpToTheLastMonthOfTheFirstPeriod)
{
    // The first quarter offers February and March, the second runs on to June. Monthly with three
    // steps starts at April and ends the list there. A yearly start in 2023 offers all eleven
    // months from February to December.
    const struct {
        Qt::Key Interval; // from "Квартал"
        int StartSteps;   // Down presses on the start list
        QStringList Months;
        // The default covers the cases that leave it out. The leading space belongs to the text of
        // the field.
        QString Year = u" 2024"_s;
    } cases[] = {
        {Qt::Key_unknown, 0, {u"февраль"_s, u"март"_s}},
        {Qt::Key_unknown, 1, {u"февраль"_s, u"март"_s, u"апрель"_s, u"май"_s, u"июнь"_s}},
        {Qt::Key_Down, 3, {u"февраль"_s, u"март"_s, u"апрель"_s}},
        {Qt::Key_Up, 0, {u"февраль"_s, u"март"_s, u"апрель"_s, u"май"_s, u"июнь"_s, u"июль"_s, u"август"_s,
                         u"сентябрь"_s, u"октябрь"_s, u"ноябрь"_s, u"декабрь"_s},
         u" 2023"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.Interval) * 10 + c.StartSteps);
        KvorInitProjectCreateStruct(&Record);
        Record.PrjEntName.Set(u"Альфа"_s);
        Open(0);
        TypeName(u"Вариант"_s);
        ClickNext();
        if (c.Interval != Qt::Key_unknown)
            Key("comboInterval", c.Interval);
        Key("SMonthCombo", Qt::Key_Down, c.StartSteps);
        auto *box = Find<QCheckBox>("cbIsBeginningWork");
        // The box must be open before it is clicked: a click on a disabled one would change
        // nothing and leave the months unfilled.
        ASSERT_TRUE(box->isEnabled());
        ClickIndicator(box);
        auto *months = Find<QComboBox>("cbBegMonth");
        QStringList offered;
        for (int i = 0; i < months->count(); ++i)
            offered << months->itemText(i);
        EXPECT_EQ(offered, c.Months);
        EXPECT_TRUE(months->isEnabled());
        EXPECT_EQ(Find<QLineEdit>("edBegYear")->text(), c.Year);
        Frame.reset();
    }

    // Monthly from April, March chosen: stored as the first of March with 'j'.
    KvorInitProjectCreateStruct(&Record);
    Record.PrjEntName.Set(u"Альфа"_s);
    Open(0);
    TypeName(u"Вариант"_s);
    ClickNext();
    Key("comboInterval", Qt::Key_Down);
    Key("SMonthCombo", Qt::Key_Down, 3);
    ClickIndicator(Find<QCheckBox>("cbIsBeginningWork"));
    Key("cbBegMonth", Qt::Key_Down);
    // Back to January: no room is left, the box is cleared and closed ...
    Key("SMonthCombo", Qt::Key_Home);
    EXPECT_FALSE(Find<QCheckBox>("cbIsBeginningWork")->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>("cbIsBeginningWork")->isChecked());
    // ... and April brings it back, unchecked.
    Key("SMonthCombo", Qt::Key_Down, 3);
    auto *box = Find<QCheckBox>("cbIsBeginningWork");
    ASSERT_TRUE(box->isEnabled());
    ClickIndicator(box);
    // One press gives March again, so the list has started over at February and has not kept the
    // earlier choice.
    Key("cbBegMonth", Qt::Key_Down);
    ASSERT_EQ(Text("cbBegMonth"), u"март"_s);
    ClickNext();
    EXPECT_EQ(Frame->result(), QDialog::Accepted);
    // The month is stored as its first day, and 'j' is the only letter, since no other option was
    // ticked.
    EXPECT_EQ(+Record.PrjBegWorkDate, EncodeDate(2024, 3, 1));
    EXPECT_EQ(QByteArray(Record.PrjFlags.Data), QByteArray("j"));
}

// A fact variant of an enterprise on simplified taxation (101) offers no
// simplified statements; any other kind of activity does.
TEST_F(VariantPages, SimplifiedTaxationOffersNoSimplifiedStatements)
{
    for (const int activity : {101, 1}) {
        SCOPED_TRACE(activity);
        FactToChange(activity);
        Open(1);
        // isVisible() is true only within a window that is shown, which Open takes care of. The
        // ordinary activity 1 is the counter-check that the box can appear at all.
        EXPECT_EQ(Find<QCheckBox>("cbSMP")->isVisible(), activity != 101);
        EXPECT_EQ(Find<QCheckBox>("cbSMP")->isEnabled(), activity != 101);
        EXPECT_EQ(Text("cbCalcType"), activity == 101 ? u"Упрощенная система налогообложения"_s : u"Производство"_s);
        Frame.reset();
    }
}

// The OKVED field's hint repeats its text only when the field cannot show it whole.
TEST_F(VariantPages, TheOkvedHintRepeatsATextTooWideForTheField)
{
    // A copy, because the fixture's list is shared. Row 3 is 01.41, the code of enterprise 0, and
    // sixty wide letters make its title too long for the field.
    QList<std::pair<QString, QString>> rows = OkvedFixture();
    rows[3].second = u"Разведение молочного крупного рогатого скота, "_s + QString(60, u'ж');
    // Rewriting the table also clears the cache, and it must happen before the enterprise is
    // chosen and its title looked up.
    WriteOkved(rows);
    Open(0);
    ChooseEnterprise(0);
    auto *okved = Find<QLineEdit>("ceOkved");
    ASSERT_TRUE(okved->text().startsWith(u"01.41  -  "_s));
    EXPECT_EQ(okved->toolTip(), okved->text());
    ChooseEnterprise(1);
    EXPECT_EQ(okved->text(), u"10.11  -  Переработка и консервирование мяса"_s);
    // Enterprise 1 has a title that fits, so the hint of the previous choice must be removed and
    // not just left standing.
    EXPECT_TRUE(okved->toolTip().isEmpty());
}

// F1 on each page opens the topic of its page and mode.
TEST_F(VariantPages, EachPageAsksForTheHelpTopicOfItsMode)
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    // Remembers whether the folder beside the test program was there before, so that only a folder
    // made by this test is removed at the end.
    const bool hadHelpFolder = programFolder.exists(u"help"_s);
    programFolder.mkpath(u"help"_s);
    // The order of this list is not the order in which the topics are opened. The final comparison
    // picks the pages by index.
    const QStringList pages = {HelpPagePath(10293), HelpPagePath(10190), HelpPagePath(10194),
                               HelpPagePath(10191), HelpTopicPagePath(u"PARAM_INV"_s)};
    for (const QString &page : pages) {
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList opened;
    // The opener records the path instead of showing the page; the comma expression then returns
    // true. It holds a reference to the local list, so the previous opener has to be restored
    // before the test ends.
    const THelpPageOpener previous = SetHelpPageOpener([&](const QString &Path) { return opened << Path, true; });
    // The key goes to whichever control has the focus, so the topic must be found from any control
    // of the page.
    const auto pressF1 = [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1); };

    // A new plan, first an investment project.
    Record.PrjEntName.Set(u"Альфа"_s);
    Open(0);
    pressF1();
    TypeName(u"Вариант"_s);
    Key("VariantTypeCombo", Qt::Key_Down);
    ClickIndicator(Find<QCheckBox>("cbInvestPrj"));
    ClickNext();
    pressF1();
    // Going back and clearing the investment box shows that the topic of the second page follows
    // the present state of the first and is not fixed at the first visit.
    QTest::mouseClick(Find<QPushButton>("btnPrev"), Qt::LeftButton);
    ClickIndicator(Find<QCheckBox>("cbInvestPrj"));
    ClickNext();
    pressF1();
    // The frame has to go before FactToChange clears the record it points to.
    Frame.reset();

    // A fact variant changed.
    FactToChange(1);
    Open(1);
    pressF1();
    ClickNext();
    pressF1();

    // Restored before the checks, together with the files, so that a failed comparison leaves
    // nothing behind.
    SetHelpPageOpener(previous);
    for (const QString &page : pages)
        QFile::remove(page);
    if (!hadHelpFolder)
        programFolder.rmdir(u"help"_s);
    // In turn: the first page of a new variant, the second page of an investment plan, the second
    // page of an ordinary plan, then both pages of a changed fact.
    EXPECT_EQ(opened, (QStringList{pages[0], pages[4], pages[2], pages[1], pages[3]}));
    EXPECT_EQ(Messages.Count(), 0);
}

// Controls of the other editions are built but never shown; the information
// panels of the second page are drawn opaque with one plain border.
TEST_F(VariantPages, OtherEditionsStayHiddenAndInformationPanelsArePlain)
{
    Record.PrjEntName.Set(u"Альфа"_s);
    Open(0);
    for (const char *name : {"pnBanks", "comboGuides"}) {
        // Find still has to return these controls, so they must exist under their names. They are
        // hidden and disabled, which also keeps them out of the Tab order.
        EXPECT_FALSE(Find<QWidget>(name)->isVisible()) << name;
        EXPECT_FALSE(Find<QWidget>(name)->isEnabled()) << name;
    }
    auto *okvedButton = Find<QToolButton>("ceOkvedButton");
    EXPECT_EQ(okvedButton->width(), okvedButton->height());
    TypeName(u"Вариант"_s);
    ClickNext();
    // These belong to the second page and are checked only after it is open. On a page not yet
    // shown they would count as invisible in any case.
    for (const char *name : {"pnBaseVar", "cbBaseInvest"})
        EXPECT_FALSE(Find<QWidget>(name)->isVisible()) << name;
    auto *enterprise = Find<QLabel>("paEnterprise");
    // The leading space is part of the label's text and keeps the name off the border.
    EXPECT_EQ(enterprise->text(), u" Альфа"_s);
    EXPECT_EQ(enterprise->frameShape(), QFrame::Box);
    EXPECT_EQ(enterprise->frameShadow(), QFrame::Plain);
    EXPECT_TRUE(enterprise->autoFillBackground());
}

} // namespace
