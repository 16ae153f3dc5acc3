// The fixed-asset dialogs run through their routines on a small plan, the
// controls driven by keys and clicks.
#include "assets/AssetFixtures.h"
#include "assets/ui/FundsDlgs.h"
#include "common/ModalDrivers.h"
#include "views/NumInps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Checks what the asset dialogs show, when they allow OK and what they leave in the plan or in the
// create record. A dialog test arms a handler with WhenModal and then calls the routine that opens
// the dialog. The handler works the controls and copies what it sees into locals, which are
// checked once the routine has answered. The label tests call plain functions and need no plan, so
// they do without the fixture.
class FundsDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterAssetFixtureClasses();
        v = std::make_unique<AssetVariant>();
    }
    // Sets a spin box as a user does: select its text and type.
    static void TypeInSpin(QSpinBox *Box, int Value)
    {
        // The selection makes the typed digits replace the old value: 3 typed over 2 gives 3, not
        // a number holding both digits. Tab then leaves the box, which ends the edit.
        Box->setFocus();
        Box->selectAll();
        QTest::keyClicks(Box, QString::number(Value));
        QTest::keyClick(Box, Qt::Key_Tab);
    }

    ScriptedMessageService messages;
    std::unique_ptr<AssetVariant> v;
};

TEST(FundsDialogLabels, YearsAndMonthsTakeTheirRussianForms)
{
    // The last digit picks the form, 1 for год and 2 to 4 for года, unless the last two digits are
    // 11 to 14, which take лет. So 101 is год, while 111 ends in 11 and is лет.
    const std::pair<int, const char16_t *> years[] = {
        {1, u"год"}, {2, u"года"}, {4, u"года"}, {5, u"лет"}, {11, u"лет"}, {12, u"лет"}, {14, u"лет"},
        {21, u"год"}, {22, u"года"}, {25, u"лет"}, {101, u"год"}, {111, u"лет"}, {112, u"лет"}, {122, u"года"},
    };
    for (const auto &[n, text] : years)
        EXPECT_EQ(YearsLabel(n), QString::fromUtf16(text)) << n;
    EXPECT_EQ(MonthsLabel(0), u"месяцев"_s);
    EXPECT_EQ(MonthsLabel(1), u"месяц"_s);
    EXPECT_EQ(MonthsLabel(3), u"месяца"_s);
    EXPECT_EQ(MonthsLabel(11), u"месяцев"_s);
}

TEST(FundsDialogLabels, TheLargestCadastralValueFitsTheStoreAtEveryScale)
{
    for (double scale : {1.0, 1000.0, 1000000.0, 1000000000.0}) {
        const long double max = MaxLandValue(scale);
        EXPECT_GT(max, 0.0L);
        // The stored integer is the displayed value times the scale times Currency::kScale. The
        // bound therefore has to shrink as the scale grows, or the product would pass the largest
        // qint64.
        const long double raw = scale * std::nearbyint(max * Currency::kScale);
        EXPECT_LE(raw, static_cast<long double>(std::numeric_limits<qint64>::max())) << scale;
    }
}

TEST_F(FundsDialogs, BothUsagesClearedDisableOk)
{
    dynamic_cast<TCustomFundsItem *>(v->Buildings)->SetOptions(TItemOptions{pioMainWork}, true);
    TFundsItemCreateStruct record;
    KvorInitFundsItemCreateStruct(&record);
    v->Buildings->AskParam(&record);
    record.ItemFlags &= ~kFundsGroupRow;
    // Both start as the opposite of what is expected, so a handler that never runs fails the test.
    bool okWithMain = false;
    bool okWithout = true;
    WhenModal<TInsertOldFundsDlg>([&](TInsertOldFundsDlg *d) {
        okWithMain = d->OkButton()->isEnabled();
        ASSERT_TRUE(d->cbMainWork->isChecked());
        ClickIndicator(d->cbMainWork);
        okWithout = d->OkButton()->isEnabled();
    });
    EXPECT_FALSE(KvorInsertFundsItem(&record, v->Buildings));
    EXPECT_TRUE(okWithMain);
    EXPECT_FALSE(okWithout);
}

TEST_F(FundsDialogs, TwoYearsAndSixMonthsAreStoredAsThirtyMonths)
{
    TOldFundsItem *office = v->Old(201, {.Cost = 1200, .Life = 24});
    QString yearLabel;
    WhenModal<TOldFundsChangedDlg>([&](TOldFundsChangedDlg *d) {
        // 24 months show as 2 years and 0 months. Typing 6 months gives 2 * 12 + 6 = 30.
        EXPECT_EQ(d->seYears->value(), 2);
        EXPECT_EQ(d->seMonths->value(), 0);
        TypeInSpin(d->seMonths, 6);
        yearLabel = d->lbYear->text();
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    // No depreciation yet: nothing is asked.
    EXPECT_TRUE(KvorRenameFunds(office));
    EXPECT_EQ(office->PeriodOfUsed(), 30);
    EXPECT_EQ(yearLabel, u"года"_s);
    EXPECT_EQ(messages.Count(), 0);
}

// The insert dialog of a new asset declines its year label as the others do.
TEST_F(FundsDialogs, TheYearLabelOfANewAssetFollowsTheNumberOfYears)
{
    TFundsItemCreateStruct record;
    KvorInitFundsItemCreateStruct(&record);
    v->Buildings->AskParam(&record);
    record.ItemFlags &= ~kFundsGroupRow;
    QStringList labels;
    WhenModal<TInsertNewFundsDlg>([&](TInsertNewFundsDlg *d) {
        labels << d->lbYear->text();
        for (const int years : {2, 5, 21}) {
            TypeInSpin(d->seYears, years);
            labels << d->lbYear->text();
        }
    });
    EXPECT_FALSE(KvorInsertNewFunds(&record, v->Buildings));
    EXPECT_EQ(labels, (QStringList{u"год"_s, u"года"_s, u"лет"_s, u"год"_s}));
}

TEST_F(FundsDialogs, ALifeShorterThanAYearIsShownAndKeptAsStored)
{
    TOldFundsItem *office = v->Old(201, {.Cost = 1200, .Life = 6});
    int years = -1;
    int months = -1;
    WhenModal<TOldFundsChangedDlg>([&](TOldFundsChangedDlg *d) {
        years = d->seYears->value();
        months = d->seMonths->value();
        // OK with nothing changed must write back 0 * 12 + 6 = 6, not round the life up to a year.
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(KvorRenameFunds(office));
    EXPECT_EQ(years, 0);
    EXPECT_EQ(months, 6);
    EXPECT_EQ(office->PeriodOfUsed(), 6);
}

TEST_F(FundsDialogs, NoLifeAtAllDisablesOk)
{
    TOldFundsItem *office = v->Old(201, {.Cost = 1200, .Life = 12});
    bool ok = true;
    WhenModal<TOldFundsChangedDlg>([&](TOldFundsChangedDlg *d) {
        // 12 months show as 1 year and 0 months, so a zero in the years leaves no life at all.
        TypeInSpin(d->seYears, 0);
        ok = d->OkButton()->isEnabled();
    });
    EXPECT_FALSE(KvorRenameFunds(office));
    EXPECT_FALSE(ok);
    EXPECT_EQ(office->PeriodOfUsed(), 12);
}

TEST_F(FundsDialogs, ACancelledLifeWarningLeavesTheRowAndAnswersFalse)
{
    // The rate gives the object depreciation once the plan is evaluated, and with depreciation
    // present a changed life raises the question.
    TOldFundsItem *office = v->Old(201, {.Cost = 1200, .Rate = 1, .Life = 24});
    v->Evaluate();
    // Cancel goes first: it leaves 24 months, so the second round again changes the life, from 24
    // to 36. After an accepted round, 3 years would be no change.
    for (int answer : {mrCancel, mrOk}) {
        messages.Answer(answer);
        WhenModal<TOldFundsChangedDlg>([&](TOldFundsChangedDlg *d) {
            TypeInSpin(d->seYears, 3);
            QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        });
        const bool changed = KvorRenameFunds(office);
        ASSERT_GE(messages.Count(), 1);
        EXPECT_TRUE(messages.Last().Text.startsWith(u"Период использования объекта \"Объект 201\" изменен."_s));
        EXPECT_EQ(changed, answer == mrOk);
        EXPECT_EQ(office->PeriodOfUsed(), answer == mrOk ? 36 : 24);
    }
}

TEST_F(FundsDialogs, AChosenDeletedGroupReturnsInReservedWithSizeZero)
{
    auto *hidden = v->Group<TSubTotalFundsItem>(300, kFundsGroupRow | kFundsDepreciable, v->Main, u"Группа НМА"_s);
    hidden->SetOptions(TItemOptions{pioMainWork}, true);
    v->Link();
    hidden->SetDeleted(true);
    TFundsItemCreateStruct record;
    KvorInitFundsItemCreateStruct(&record);
    record.ItemGroupNo = kFundsGroup;
    record.ItemOptions = TItemOptions{pioMainWork};
    record.ItemFlags = 0xC0002;
    // Reserved goes in holding a flag value, not an address, and comes back as a pointer to the
    // chosen row. It must not be dereferenced before the routine has answered.
    record.Reserved = reinterpret_cast<void *>(quintptr(kFundsDepreciable));
    QStringList names;
    WhenModal<TFundsGroupInsertDlg>([&](TFundsGroupInsertDlg *d) {
        for (int k = 0; k < d->cbName->count(); ++k)
            names << d->cbName->itemText(k);
        d->cbName->setFocus();
        // Entry 0 is the proposed new name; one step down picks the deleted group.
        QTest::keyClick(d->cbName, Qt::Key_Down);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(KvorInsertFundsItem(&record, v->Main));
    EXPECT_EQ(names.value(0), u"Группа объектов основных средств %1"_s.arg(v->Main->GetCount() - 1));
    EXPECT_TRUE(names.contains(u"Группа НМА"_s));
    // Size 0 with a row in Reserved marks the answer as an existing row, not a new one described
    // by the record.
    EXPECT_EQ(record.Size, 0u);
    EXPECT_EQ(record.Reserved, hidden);
}

TEST_F(FundsDialogs, UnderAGroupOfObjectsWithThreeRowsTheProposalIsTheFourthObject)
{
    auto *group = v->Group<TSubTotalFundsItem>(300, kFundsGroupRow | kFundsFixedAsset | kFundsDepreciable, v->Main,
                                              u"Группа объектов X"_s);
    for (qint16 ident : {301, 302, 303})
        v->Old(ident, {.Cost = 10, .Parent = 300});
    // The object's name is made from the group's, and its number follows the rows already there: 3
    // + 1 = 4. The land group gets a name with no number.
    EXPECT_EQ(ProposedFundsName(group), u"Объект X 4"_s);
    EXPECT_EQ(ProposedFundsName(v->Land), u"Земельный участок"_s);
}

TEST_F(FundsDialogs, TheCadastralValueIsStoredInTheDisplayScaleAndBoundedByTheStore)
{
    auto *land = v->Bought(401, {.Flags = kFundsFixedAsset | kFundsLand, .Parent = 100});
    ASSERT_NE(land, nullptr);
    long double max = 0;
    WhenModal<TFundsChangedDlg>([&](TFundsChangedDlg *d) {
        EXPECT_TRUE(d->pnPeriodUsed->isHidden());
        max = d->edLand->Max();
        d->edLand->setFocus();
        d->edLand->selectAll();
        QTest::keyClicks(d->edLand, u"1234"_s);
        QTest::keyClick(d->edLand, Qt::Key_Tab);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(KvorRenameFunds(land));
    // The display scale is 1 here, so 1234 typed is 1234 stored and the bound is that of scale 1.
    EXPECT_EQ(max, MaxLandValue(1.0));
    EXPECT_EQ(land->GetLandCost(), Cur(1234));
}

TEST_F(FundsDialogs, AGroupKeepsTheUsageItsObjectsHave)
{
    dynamic_cast<TCustomFundsItem *>(v->Buildings)->SetOptions(TItemOptions{pioMainWork, pioAddWork}, true);
    // The object has one of the group's two usages. That one is shown checked and locked in the
    // group's dialog, while the other, which no object has, can be cleared.
    v->Old(201, {.Cost = 10, .Options = TItemOptions{pioMainWork}});
    bool mainChecked = false, mainEnabled = true, otherEnabled = false;
    WhenModal<TFundsGroupChangedDlg>([&](TFundsGroupChangedDlg *d) {
        mainChecked = d->cbMainWork->isChecked();
        mainEnabled = d->cbMainWork->isEnabled();
        otherEnabled = d->cbOtherWork->isEnabled();
        ClickIndicator(d->cbOtherWork);
        RetypeText(d->edName, u"Корпуса"_s);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(KvorRenameFunds(v->Buildings));
    EXPECT_TRUE(mainChecked);
    EXPECT_FALSE(mainEnabled);
    EXPECT_TRUE(otherEnabled);
    EXPECT_EQ(v->Buildings->GetName(), u"Корпуса"_s);
    auto *group = dynamic_cast<TCustomFundsItem *>(v->Buildings);
    EXPECT_TRUE(group->Options().Contains(pioMainWork));
    EXPECT_FALSE(group->Options().Contains(pioAddWork));
}

} // namespace
