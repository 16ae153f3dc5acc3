// The insert and change dialog of cash-flow lines, driven as a user drives it.
#include "FlowWindowFixtures.h"

#include "common/ItemFixtures.h"
#include "common/ModalDrivers.h"
#include "reported/ui/InsertFlowItemForms.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

// Drives the dialog that adds, restores or changes a cash-flow line and checks the record it hands
// back. Most tests call Execute or RenameExecute directly on a small variant; the last one goes
// through the window's menu and checks the line that results. A modal call does not return until
// the dialog closes, so the user's steps are given to WhenModal beforehand, and what they see is
// copied into local variables for checking afterwards. This recipe is the variant most tests use,
// with its lines in group 35.
const FlowVariantRecipe k2012{.From = EncodeDate(2012, 4, 1), .To = EncodeDate(2013, 1, 1)};

// Replaces the text of a line edit as a user does: select all, type.
void Retype(QLineEdit *Edit, const QString &Text)
{
    Edit->setFocus();
    // Select all and Backspace clear the box even when Text is empty, which is how the tests leave
    // the code blank.
    QTest::keyClick(Edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Edit, Qt::Key_Backspace);
    TypeText(Edit, Text);
}

// Holds a variant without a view manager or window, since the dialog needs no more than a master
// line. Tests that need another period or the analysis lines replace or extend the variant
// themselves.
class FlowDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterItemFixtureClasses();
        // The world comes first because the variant is built on it.
        m_world = std::make_unique<FlowWorld>();
        m_variant = std::make_unique<FlowVariant>(*m_world, k2012);
    }
    TCustomFactFlowItem *Line(qint16 Group, qint16 Ident) { return m_variant->Line(Group, Ident); }
    // A family 44 with the analysis line (Group, 110) and three sub-lines 111, 112, 113.
    void AddAnalysisLines(qint16 Group)
    {
        // Created on the variant's project and not kept here; tests that do not call this helper
        // run without family 44.
        auto *family = new TestTreeFamily(m_variant->Project, 44);
        auto add = [&](qint16 Ident, const QString &Name, TKvorItem *Parent) {
            auto *item = new TCustomHeaderItem(family);
            item->SetGroupNo(Group);
            item->SetIdentNo(Ident);
            item->SetName(Name);
            if (Parent)
                item->SetParent(Parent);
            return item;
        };
        // The host line has no parent; the three sub-lines hang under it and are what the dialog
        // is expected to list.
        TKvorItem *host = add(110, u"Инвестиционная деятельность"_s, nullptr);
        for (qint16 k : {111, 112, 113})
            add(k, u"Анализ %1"_s.arg(k), host);
    }

    // Declared before m_variant so that it is destroyed after it, as the variant was built on this
    // world.
    std::unique_ptr<FlowWorld> m_world;
    std::unique_ptr<FlowVariant> m_variant;
};

TEST_F(FlowDialogTest, TheCodeBoxProposesTheFirstFreeCodeAndRefusesTakenOrForeignCodes)
{
    struct Case {
        QString Code;
        bool Accepted;
        QString Message;
    };
    // The parent takes codes made of 411 and one more digit: 4120 begins with 412 and 411 lacks
    // the last digit, so both are refused. An empty box is accepted and gives code 0.
    const Case cases[] = {
        {u"4113"_s, true, QString()},
        {u"4112"_s, false, u"Статья с таким кодом уже существует."_s},   // a deleted line holds it
        {u"4120"_s, false, u"Некорректное значение кода - 4120."_s},
        {u"411"_s, false, u"Некорректное значение кода - 411."_s},
        {QString(), true, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Code.toStdString());
        // A new message service for each case, so the counts below start from zero.
        ScriptedMessageService messages;
        TInsertFlowItemForm dialog;
        TKvorItem *master = Line(35, 1200);
        TFlowItemCreateStruct record;
        KvorInitFlowItemCreateStruct(&record);
        TKvorItem *restored = nullptr;
        QString proposed;
        bool stayedOpen = false;
        // Must be set up before Execute, which blocks while the dialog is open.
        WhenModal<TInsertFlowItemForm>([&](TInsertFlowItemForm *d) {
            // Read before anything is typed, to catch the code the dialog proposes by itself.
            proposed = d->edCode->text();
            // Typing a new name is what makes this an insertion; with the name left alone the
            // dialog would restore a deleted line.
            Retype(d->ItemNameBox()->lineEdit(), u"Новая статья"_s);
            Retype(d->edCode, c.Code);
            QTest::mouseClick(d->OkButton(), Qt::LeftButton);
            // A refused code must leave the dialog open with the focus back in the code box, ready
            // for correction.
            stayedOpen = d->isVisible();
            if (stayedOpen)
                EXPECT_EQ(QApplication::focusWidget(), d->edCode);
        });
        const bool ok = dialog.Execute(master, &record, restored);
        EXPECT_EQ(proposed, u"4113"_s);
        EXPECT_EQ(ok, c.Accepted);
        EXPECT_EQ(stayedOpen, !c.Accepted);
        if (c.Message.isEmpty()) {
            EXPECT_EQ(messages.Count(), 0);
        } else {
            ASSERT_EQ(messages.Count(), 1);
            EXPECT_EQ(messages.Last().Text, c.Message);
        }
        // The record is checked only for accepted cases, as a refused one has no result to use.
        if (ok) {
            EXPECT_EQ(restored, nullptr);
            EXPECT_EQ(master, Line(35, 1200));
            EXPECT_EQ(record.ItemName, u"Новая статья"_s);
            EXPECT_EQ(record.ItemCode, c.Code.isEmpty() ? 0 : c.Code.toInt());
        }
    }
}

TEST_F(FlowDialogTest, RestoringADeletedLineIgnoresTheTypedCode)
{
    TInsertFlowItemForm dialog;
    TKvorItem *master = Line(35, 1200);
    TFlowItemCreateStruct record;
    KvorInitFlowItemCreateStruct(&record);
    TKvorItem *restored = nullptr;
    QStringList offered;
    WhenModal<TInsertFlowItemForm>([&](TInsertFlowItemForm *d) {
        for (int k = 0; k < d->ItemNameBox()->count(); ++k)
            offered << d->ItemNameBox()->itemText(k);
        // The name box is left alone, so the first deleted line offered stays chosen and the typed
        // 4116 must have no effect.
        Retype(d->edCode, u"4116"_s);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(dialog.Execute(master, &record, restored));
    // The deleted sub-lines are offered, the first one chosen.
    EXPECT_EQ(offered, (QStringList{u"арендных платежей"_s, u"целевое финансирование"_s}));
    // The result is the existing line itself. The record carries neither code nor name because no
    // new line is to be made.
    EXPECT_EQ(restored, Line(35, 700));
    EXPECT_EQ(record.ItemCode, 0);
    EXPECT_TRUE(record.ItemName.isEmpty());
}

TEST_F(FlowDialogTest, UnderALineOfThe2000LayoutTheDirectionIsShownAndTheCodeBoxHidden)
{
    struct Case {
        qint16 Parent;
        bool Enabled;
        bool Outflow;
    };
    // Replaces the variant from SetUp; this earlier period gives lines in group 16, looked up
    // below.
    m_variant = std::make_unique<FlowVariant>(*m_world, FlowVariantRecipe{.From = EncodeDate(2010, 4, 1),
                                                                          .To = EncodeDate(2011, 7, 1)});
    // Under 1400 the direction can be changed and starts as an outflow; under 200 it is fixed as
    // an inflow.
    for (const Case &c : {Case{1400, true, true}, Case{200, false, false}}) {
        TInsertFlowItemForm dialog;
        dialog.SetMaster(Line(16, c.Parent));
        // The dialog is never shown here, so isVisible would be false for every child; isHidden
        // tells whether the panel itself was hidden.
        EXPECT_FALSE(dialog.Panel2->isHidden()) << c.Parent;
        EXPECT_EQ(dialog.Panel2->isEnabled(), c.Enabled) << c.Parent;
        EXPECT_EQ(dialog.IsCostsItem(), c.Outflow) << c.Parent;
        EXPECT_TRUE(dialog.edCode->isHidden());
        EXPECT_TRUE(dialog.lbCode->isHidden());
    }
}

TEST_F(FlowDialogTest, ChangingAUserLineChoosesItsLineOfTheAnalysisForms)
{
    // The same group as ItemAnlGroupNo in the records below, so that the dialog finds these lines.
    AddAnalysisLines(16);
    struct Case {
        qint16 Ident;        // the line being changed
        qint16 AnlIdent;     // its analysis ident
        int Pick;            // the entry the user picks; -1 none
        QStringList Listed;
        int Shown;           // the entry chosen on opening; -1 none
        qint16 Stored;
    };
    const QStringList three{u"Анализ 111"_s, u"Анализ 112"_s, u"Анализ 113"_s};
    // In the fourth case 112 opens at index 1, and picking index 0 stores 111. The last line is
    // stored as -1, not as its own ident 113.
    const Case cases[] = {
        {16001, 112, -1, three, 1, 112},
        {16001, -1, -1, three, 2, -1},     // -1 stands for the last line
        {16001, 111, 2, three, 0, -1},     // picking the last line again stores -1
        {16001, 112, 0, three, 1, 111},
        {2300, 112, -1, {}, -1, -1},       // a system line has no analysis line
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Ident);
        SCOPED_TRACE(c.AnlIdent);
        TInsertFlowItemForm dialog;
        TFlowItemCreateStruct record;
        KvorInitFlowItemCreateStruct(&record);
        record.ItemName = u"Продажа акций"_s;
        record.ItemCode = 4213;
        record.ItemIdentNo = c.Ident;
        record.ItemParentIdentNo = 2700;
        record.ItemAnlGroupNo = 16;
        record.ItemAnlIdentNo = c.AnlIdent;
        // Starts as a real line, so the null expected after the call shows that the dialog cleared
        // it.
        TKvorItem *item = Line(35, 200);
        QStringList listed;
        // Neither a list index nor the -1 of an empty choice, so a handler that did not run cannot
        // pass the check.
        int shown = -2;
        bool enabled = false;
        WhenModal<TInsertFlowItemForm>([&](TInsertFlowItemForm *d) {
            for (int k = 0; k < d->MastersBox()->count(); ++k)
                listed << d->MastersBox()->itemText(k);
            shown = d->MastersBox()->currentIndex();
            enabled = d->MastersBox()->isEnabled();
            if (c.Pick >= 0)
                d->MastersBox()->setCurrentIndex(c.Pick);
            // Clearing the code box keeps the line's code.
            Retype(d->edCode, QString());
            QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        });
        ASSERT_TRUE(dialog.RenameExecute(item, &record, Line(35, 2700)));
        EXPECT_EQ(listed, c.Listed);
        EXPECT_EQ(shown, c.Shown);
        EXPECT_EQ(enabled, !c.Listed.isEmpty());
        EXPECT_EQ(record.ItemAnlIdentNo, c.Stored);
        // Unlike an insertion, where an empty code box gives 0, a change keeps the code the line
        // already had.
        EXPECT_EQ(record.ItemCode, 4213);
        EXPECT_EQ(record.ItemName, u"Продажа акций"_s);
        EXPECT_EQ(item, nullptr);
        EXPECT_EQ(dialog.windowTitle(), u"Добавление статьи"_s);
        EXPECT_EQ(dialog.MasterItemLabelCaption(), u"Относится на:"_s);
    }
}

TEST_F(FlowDialogTest, WithoutTheAnalysisFamilyTheListIsEmptyAndClosed)
{
    TInsertFlowItemForm dialog;
    TFlowItemCreateStruct record;
    KvorInitFlowItemCreateStruct(&record);
    record.ItemName = u"Продажа акций"_s;
    record.ItemIdentNo = 16001;
    record.ItemParentIdentNo = 2700;
    record.ItemAnlGroupNo = 16;
    TKvorItem *item = nullptr;
    // Starts true so that the false expected below has to come from the dialog.
    bool enabled = true;
    WhenModal<TInsertFlowItemForm>([&](TInsertFlowItemForm *d) {
        enabled = d->MastersBox()->isEnabled();
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(dialog.RenameExecute(item, &record, Line(35, 2700)));
    EXPECT_FALSE(enabled);
    // With no list to choose from, the analysis ident must come back as -1.
    EXPECT_EQ(record.ItemAnlIdentNo, -1);
}

// The window's insert command through the dialog: a new line of code 4112
// goes between the sub-lines of codes 4111 and 4113.
TEST_F(FlowWindowTest, InsertingUnderASubSubtotalPlacesTheNewLineByItsCode)
{
    OpenVariant(k2012);
    // Line 4112 is gone and line 1000 carries 4113.
    delete m_variant->Line(35, 700);
    TFlowItemCreateStruct code;
    KvorInitFlowItemCreateStruct(&code);
    // AskParam fills the record from the line first, so that CreateParam writes back the line's
    // own values with only the code changed.
    m_variant->Line(35, 1000)->AskParam(&code);
    code.ItemCode = 4113;
    m_variant->Line(35, 1000)->CreateParam(&code);
    TIOFactMoneyFlowForm *form = OpenFlow();
    ASSERT_NE(form, nullptr);
    form->grItems->SetRow(RowOf(form, 35, 1200));
    WhenModal<TInsertFlowItemForm>([&](TInsertFlowItemForm *d) {
        Retype(d->ItemNameBox()->lineEdit(), u"от возврата займов"_s);
        Retype(d->edCode, u"4112"_s);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    // The click opens the modal dialog, so the WhenModal steps have to be in place before it.
    ClickMenuItem(form, form->miInsert);
    Flush();

    TKvorItem *parent = m_variant->Line(35, 1200);
    std::vector<int> codes;
    // Deleted lines remain among the children and are left out, so the list holds just the codes
    // of live lines.
    for (int k = 0; k < parent->GetCount(); ++k)
        if (auto *line = dynamic_cast<TCustomFactFlowItem *>(parent->GetItems(k)); line && !line->EcoFlagSet(efDELETED))
            codes.push_back(line->Code());
    EXPECT_EQ(codes, (std::vector<int>{4111, 4112, 4113}));
    // Index 1 is the place between 4111 and 4113; a line simply added at the end would not be
    // found here.
    auto *added = dynamic_cast<TCustomFactFlowItem *>(parent->GetItems(1));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetName(), u"от возврата займов"_s);
    EXPECT_TRUE(added->IsUserItem());
    EXPECT_TRUE(added->EcoFlagSet(efNOADDSUBITEMS));
    ASSERT_NE(added->DataMaster(), nullptr);
    // The new line's row is current.
    EXPECT_EQ(form->RowLine(form->grItems->Row()), added);
    EXPECT_TRUE(m_variant->Project->GetDirty());
}

} // namespace
