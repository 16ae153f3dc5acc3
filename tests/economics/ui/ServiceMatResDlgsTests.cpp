// The dialog of material rows for services, driven as a user does: the
// name proposed under the materials root, the parent settings box, and the
// loss warning of a change to a way by norms.
#include "economics/ServiceFixtures.h"

#include "common/ModalDrivers.h"
#include "common/ScriptedMessageService.h"
#include "economics/ui/ServiceMatResDlgs.h"
#include "views/RadioGroups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Drives the dialog of material rows for services against a fresh plan for each test. A test arms
// a handler with WhenModal and then calls the insert or rename routine; the handler works the
// dialog while that call is still waiting on it, so the handler must be armed first and results
// are checked after the call returns. What the handler sees is carried out in locals captured by
// reference. Questions raised meanwhile take their answers from the scripted message service.
class ServiceMatResDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterEcoFixtureClasses();
        plan = std::make_unique<ServicePlan>();
        // The proposed names are built on the name of the root, so the test of the proposal
        // depends on this text.
        plan->materials->SetName(u"Материалы"_s);
    }
    TServiceMatExpenseItem *Material(qint16 Ident, const QString &Name)
    {
        auto *row =
            plan->v.Row<TServiceMatExpenseItem>(21, 2, Ident, {efONLYCOST, efMATRES, efLOCALTUNING}, plan->materials);
        row->SetName(Name);
        row->SetInTotal(meINTOTAL);
        row->Init(nullptr);
        return row;
    }

    ScriptedMessageService messages;
    std::unique_ptr<ServicePlan> plan;
};

} // namespace

TEST_F(ServiceMatResDlgTest, InsertUnderTheRootProposesTheNextFreeNumberAndTakesTheLocalWay)
{
    // The root then has one child, so counting gives 2; "Материалы 2" exists already, and the
    // proposal moves on to "Материалы 3".
    Material(300, u"Материалы 2"_s);   // the number the count gives is taken: the next one is offered
    TKvorItem *parent = plan->materials;
    QString proposed;
    bool tuneEnabled = false;
    WhenModal<TServiceMatResDlg>([&](TServiceMatResDlg *d) {
        proposed = d->NameBox()->currentText();
        tuneEnabled = d->cbParentTune->isEnabled();
        // The choice of the way stays locked until the parent settings box is clicked, so the
        // button below can only be pressed after it.
        EXPECT_FALSE(d->WayGroup()->isEnabled());
        ClickIndicator(d->cbParentTune);
        EXPECT_TRUE(d->WayGroup()->isEnabled());
        QTest::mouseClick(d->WayGroup()->Buttons(1), Qt::LeftButton);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    TMatResourceItemCreateStruct record;
    KvorInitMatResourceItemCreateStruct(&record);
    ASSERT_TRUE(KvorInsertServExpensesItem(&record, parent, nullptr, nullptr));
    EXPECT_EQ(proposed, u"Материалы 3"_s);
    EXPECT_TRUE(tuneEnabled);
    EXPECT_EQ(parent, plan->materials);
    EXPECT_EQ(record.ItemParentIdentNo, 91);
    // An accepted dialog fills the record and still leaves -1 as the number of the row, while the
    // parent is named by its own number, 91.
    EXPECT_EQ(record.ItemIdentNo, -1);
    EXPECT_EQ(record.ItemInTotal, meFOREACH);
    EXPECT_TRUE(record.ItemFlags.Contains(efLOCALTUNING));
    EXPECT_TRUE(record.ItemFlags.Contains(efMATRES));

    // A name callback gives the base of the proposal.
    WhenModal<TServiceMatResDlg>([&](TServiceMatResDlg *d) {
        proposed = d->NameBox()->currentText();
        QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
    });
    // No row is called "Сырьё 2", so this base gets the number 2 that the first proposal had to
    // skip. Cancel makes the call return false.
    EXPECT_FALSE(KvorInsertServExpensesItem(&record, parent, [](TKvorItem *, bool) { return u"Сырьё"_s; }, nullptr));
    EXPECT_EQ(proposed, u"Сырьё 2"_s);
}

TEST_F(ServiceMatResDlgTest, ChangingARowWithDataToNormsAsksFirst)
{
    TServiceMatExpenseItem *row = Material(300, u"Краска"_s);
    // An amount in period 1 gives the row data that a change to norms would lose; this is what
    // brings up the question.
    row->SetSValue(1, Cur(50));
    // The answers are used in order: the first OK click meets Cancel and the second meets OK.
    messages.Answer(mrCancel);
    messages.Answer(mrOk);
    bool openAfterCancel = false;
    WhenModal<TServiceMatResDlg>([&](TServiceMatResDlg *d) {
        ASSERT_TRUE(d->WayGroup()->isEnabled());
        QTest::mouseClick(d->WayGroup()->Buttons(0), Qt::LeftButton);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        // Read inside the handler, because after the second OK the dialog is closed and could no
        // longer tell whether the refusal had kept it open.
        openAfterCancel = d->isVisible();
        EXPECT_EQ(d->WayGroup()->ItemIndex(), int(meINTOTAL));   // the former way is back
        QTest::mouseClick(d->WayGroup()->Buttons(0), Qt::LeftButton);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(KvorRenameServExpensesItem(row));
    EXPECT_TRUE(openAfterCancel);
    // One question for each OK click: the refused attempt does not silence the next one.
    ASSERT_EQ(messages.Count(), 2);
    EXPECT_TRUE(messages.Messages()[0].Text.startsWith(u"Изменение способа занесения затрат"_s));
    EXPECT_EQ(row->GetInTotal(), meFORUNIT);
}
