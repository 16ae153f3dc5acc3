// The wizard's two pages driven as the user drives them: keys and clicks on
// the focused control, with the stand-in organisation manager and a fixed
// clock.
#include "TholmirFixtures.h"

#include "OKVEDEdForms.h"
#include "VarMgrFrames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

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
        Frame.reset();
        WizardFolder::TearDown();
    }

    void Open(quint8 Mode)
    {
        Frame = std::make_unique<TwndVarMgrFrm>(nullptr, Mode, &Record);
        Frame->InitializeWizard();
        Frame->show();
        QApplication::setActiveWindow(Frame.get());
    }
    template <class T>
    T *Find(const char *Name)
    {
        return Child<T>(Frame.get(), Name);
    }
    QPushButton *Next() { return Find<QPushButton>("btnNext"); }
    void ClickNext() { QTest::mouseClick(Next(), Qt::LeftButton); }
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
    void ChooseEnterprise(int Index)
    {
        Orvalen->Choice = Orvalen->Enterprises[Index];
        QTest::mouseClick(Find<QToolButton>("ceEnterprizeButton"), Qt::LeftButton);
    }
    QString Text(const char *Name) { return Find<QComboBox>(Name)->currentText(); }
    int Year(const char *Name) { return Find<QLineEdit>(Name)->text().toInt(); }

    TProjectCreateStruct Record;
    std::unique_ptr<TwndVarMgrFrm> Frame;
};

TEST_F(VariantPages, NewVariantsAreOfferedThePeriodsTodayCallsFor)
{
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
        Today = c.Today;
        KvorInitProjectCreateStruct(&Record);
        Record.PrjEntName.Set(u"Альфа"_s);
        Open(0);
        TypeName(u"Вариант"_s);
        if (c.Plan)
            Key("VariantTypeCombo", Qt::Key_Down);
        ClickNext();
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
        Open(0);
        TypeName(u"Вариант"_s);
        // Nothing chosen yet: no way on.
        EXPECT_FALSE(Next()->isEnabled());
        ChooseEnterprise(c.Enterprise);
        EXPECT_EQ(Text("cbCalcType"), c.Activity);
        EXPECT_EQ(Find<QLineEdit>("ceOkved")->text(), c.Okved);
        EXPECT_EQ(Find<QLineEdit>("ceEnterprize")->text(), Orvalen->Enterprises[c.Enterprise].szOrgName.Get());
        EXPECT_TRUE(Next()->isEnabled());
        EXPECT_EQ(Cp1251::Decode(Orvalen->SeenCaption), u"Выберите предприятие"_s);
        EXPECT_TRUE(Orvalen->Seen.OrgButtons.Contains(obCloseAsCancel));
        EXPECT_FALSE(Orvalen->Seen.OrgButtons.Contains(obOrgAdd));
        Frame.reset();
    }
}

TEST_F(VariantPages, CtrlEnterOnTheOkvedFieldPicksTheCodeThePageStores)
{
    Record.PrjEntName.Set(u"Альфа"_s);
    Open(0);
    WhenModal<TOkvedEdDlg>([](TOkvedEdDlg *D) {
        auto *table = Child<QTableWidget>(D, "TBL");
        table->setFocus();
        QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
        QTest::mouseClick(ButtonIn(D, u"OK"_s), Qt::LeftButton);
    });
    Key("ceOkved", Qt::Key_Return);
    EXPECT_TRUE(Find<QLineEdit>("ceOkved")->text().isEmpty());
    auto *okved = Find<QLineEdit>("ceOkved");
    QTest::keyClick(okved, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(okved->text(), u"10.51  -  Производство молока"_s);
    TypeName(u"Вариант"_s);
    ClickNext();
    EXPECT_EQ(Record.PrjOKVEDCode.Get(), u"10.51"_s);
}

TEST_F(VariantPages, AgriculturalPlanStoresItsYearsScaleAndOptionLetters)
{
    Open(0);
    ChooseEnterprise(0);
    TypeName(u"  Урожай  "_s);
    Key("VariantTypeCombo", Qt::Key_Down);
    ClickNext();
    Key("comboInterval", Qt::Key_Up);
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
    EXPECT_EQ(+Record.PrjFromTime, EncodeDate(2025, 1, 1));
    EXPECT_EQ(+Record.PrjToTime, EncodeDate(2026, 1, 1));
    EXPECT_EQ(+Record.PrjVarNum, kUnsetRecordValue);
    EXPECT_EQ(+Record.PrjIDGuide, -1);
    EXPECT_EQ(+Record.PrjScaleID, 3);
    EXPECT_EQ(+Record.PrjScaleValue, 1000.0);
    EXPECT_EQ(+Record.PrjCurrencyCode, 810);
    EXPECT_EQ(Record.PrjOKVEDCode.Get(), u"01.41"_s);
    EXPECT_EQ(+Record.PrjOKVEDId, 105);
    EXPECT_EQ(+Record.PrjBasicProject, kUnsetRecordValue);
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
    Record.PrjFromTime = EncodeDate(2025, 4, 1);
    Record.PrjToTime = EncodeDate(2026, 1, 1);
    Record.PrjCurrencyCode = 840;
    Record.PrjScaleID = 6;
    Record.PrjBegWorkDate = EncodeDate(2025, 3, 1);
    Record.PrjFlags.Set(u"Ejmp^"_s);
    Open(1);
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
    Messages.Answer(mrCancel);
    ClickNext();
    ASSERT_EQ(Messages.Count(), 1);
    EXPECT_EQ(Messages.Last().Caption, u"Подтвердите"_s);
    EXPECT_TRUE(Messages.Last().Text.startsWith(u"Вы уверены, что хотите изменить тип форм"_s));
    EXPECT_EQ(Frame->CurrentPageIndex(), 0);
    EXPECT_EQ(+Record.PrjProjectType, ptFact);

    Messages.Answer(mrOk);
    ClickNext();
    EXPECT_EQ(Frame->CurrentPageIndex(), 1);
    EXPECT_EQ(+Record.PrjProjectType, ptFactMP);
}

} // namespace
