// The commands of the cash-flow window that change values and lines: the
// row and period copy and clear, the copy into a chosen period, changing a
// line and deleting a user line, chosen from the menu as a user does.
#include "FlowWindowFixtures.h"

#include "common/ModalDrivers.h"
#include "reported/ui/InsertFlowItemForms.h"
#include "statements/ui/StatementLineDlgs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

// The quarters of 2012: layout 35 throughout, periods 1 to 4.
const FlowVariantRecipe k2012{.From = EncodeDate(2012, 4, 1), .To = EncodeDate(2013, 1, 1)};

class FlowCommandsTest : public FlowWindowTest
{
protected:
    void SetUp() override
    {
        FlowWindowTest::SetUp();
        OpenVariant(k2012);
        // Receipts from customers: 5 in the reporting column and 9 in the
        // previous-year column of period 1, 6 and 8 in period 2.
        Row(200)->SetOneValue(1, 0, Money(5));
        Row(200)->SetOneValue(1, 1, Money(9));
        Row(200)->SetOneValue(2, 0, Money(6));
        Row(200)->SetOneValue(2, 1, Money(8));
        Row(1500)->SetOneValue(2, 0, Money(4));
        m_form = OpenFlow();
        ASSERT_NE(m_form, nullptr);
    }
    TDataFactFlowItem *Row(qint16 Ident) { return m_variant->Row(Ident); }
    // The values of a data row's column over periods 1 to 4.
    std::vector<double> Column(qint16 Ident, int J)
    {
        std::vector<double> v;
        for (int p = 1; p <= 4; ++p)
            v.push_back(Row(Ident) ? Row(Ident)->GetOneValue(p, J).ToDouble() : -1);
        return v;
    }
    // The cursor on the line's cell of sub-column J at period P.
    void GoTo(qint16 Ident, int P, int J)
    {
        while (m_form->CurrentPeriod() < P)
            NextPeriod(m_form);
        m_form->grItems->SetRow(RowOf(m_form, 35, Ident));
        m_form->grItems->SetCol(m_form->grItems->FixedCols() + J);
    }

    TIOFactMoneyFlowForm *m_form = nullptr;
    ScriptedMessageService m_messages;
};

using Values = std::vector<double>;

// A user line under Parent as the window's insert command makes it, linked.
TCustomFactFlowItem *AddUserLine(TIOFactMoneyFlowForm *Form, TFactInputFlowFamily *Family, TCustomFactFlowItem *Parent,
                                 const QString &Name)
{
    TFlowItemCreateStruct record;
    KvorInitFlowItemCreateStruct(&record);
    record.ItemName = Name;
    TCustomFactFlowItem *line = Form->CreateNewItem(Family, Parent, record);
    if (line)
        line->Init(nullptr);
    return line;
}

TEST_F(FlowCommandsTest, TheRowCommandsWorkFromTheCurrentPeriodOnInTheCurrentColumn)
{
    // Ctrl+K on the reporting column of period 1: periods 2 to 4 take 5.
    GoTo(200, 1, 0);
    m_form->grItems->setFocus();
    QTest::keyClick(FocusedIn(m_form->grItems), Qt::Key_K, Qt::ControlModifier);
    Flush();
    EXPECT_EQ(Column(200, 0), (Values{5, 5, 5, 5}));
    EXPECT_EQ(Column(200, 1), (Values{9, 8, 0, 0}));

    // Clearing the previous-year column from period 2 on, after a No and then a Yes.
    GoTo(200, 2, 1);
    m_messages.Answer(mrNo);
    ClickMenuItem(m_form, m_form->miDelStr);
    Flush();
    EXPECT_EQ(Column(200, 1), (Values{9, 8, 0, 0}));
    m_messages.Answer(mrYes);
    ClickMenuItem(m_form, m_form->miDelStr);
    Flush();
    EXPECT_EQ(m_messages.Last().Text, u"Удалить данные по текущей строке?"_s);
    EXPECT_EQ(Column(200, 1), (Values{9, 0, 0, 0}));
    EXPECT_EQ(Column(200, 0), (Values{5, 5, 5, 5}));
    EXPECT_EQ(m_messages.Unscripted(), 0);
}

TEST_F(FlowCommandsTest, ThePeriodCommandsCopyIntoTheNextPeriodAndClearTheCurrentOneForEveryLine)
{
    // Period 2 into period 3, reporting column: both lines follow.
    GoTo(200, 2, 0);
    ClickMenuItem(m_form, m_form->miCopyPeriod);
    Flush();
    EXPECT_EQ(Column(200, 0), (Values{5, 6, 6, 0}));
    EXPECT_EQ(Column(1500, 0), (Values{0, 4, 4, 0}));
    EXPECT_EQ(Column(200, 1), (Values{9, 8, 0, 0}));

    // Clearing period 2's reporting column, confirmed.
    m_messages.Answer(mrYes);
    ClickMenuItem(m_form, m_form->miDelPeriod);
    Flush();
    EXPECT_EQ(m_messages.Last().Text, u"Удалить данные по текущему периоду?"_s);
    EXPECT_EQ(Column(200, 0), (Values{5, 0, 6, 0}));
    EXPECT_EQ(Column(1500, 0), (Values{0, 0, 4, 0}));
    EXPECT_EQ(Column(200, 1), (Values{9, 8, 0, 0}));
    EXPECT_EQ(m_messages.Unscripted(), 0);
}

TEST_F(FlowCommandsTest, CopyingIntoAChosenPeriodMovesOneCellOfEveryLine)
{
    // Period 1's reporting column into period 3's previous-year column.
    GoTo(200, 1, 0);
    WhenModal<TExpDestDlg>([&](TExpDestDlg *d) {
        EXPECT_EQ(d->SelectedDateIdx(), 2);
        EXPECT_EQ(d->SelectedColumn(), 0);
        d->cbDate->setFocus();
        QTest::keyClick(d->cbDate, Qt::Key_Down);
        ASSERT_EQ(d->SelectedDateIdx(), 3);
        const QList<QRadioButton *> columns = d->rgColumn->findChildren<QRadioButton *>();
        ASSERT_EQ(columns.size(), 2);
        QTest::mouseClick(columns[1], Qt::LeftButton, {}, QPoint(6, columns[1]->height() / 2));
        QTest::mouseClick(d->btOk, Qt::LeftButton);
    });
    ClickMenuItem(m_form, m_form->miCopyTo);
    Flush();
    EXPECT_EQ(Column(200, 1), (Values{9, 8, 5, 0}));
    EXPECT_EQ(Column(200, 0), (Values{5, 6, 0, 0}));

    // Cancel copies nothing.
    GoTo(200, 2, 0);
    WhenModal<TExpDestDlg>([&](TExpDestDlg *d) { QTest::mouseClick(d->btCancel, Qt::LeftButton); });
    ClickMenuItem(m_form, m_form->miCopyTo);
    Flush();
    EXPECT_EQ(Column(200, 0), (Values{5, 6, 0, 0}));
}

// A user line of layout 16 is cloned into layout 35 when the variant spans
// both; changing it through the window renames the clone as well.
TEST_F(FlowWindowTest, ChangingAUserLinePassesItsNameToTheLaterLayout)
{
    OpenVariant({.From = EncodeDate(2010, 4, 1), .To = EncodeDate(2011, 7, 1)});
    TIOFactMoneyFlowForm *form = OpenFlow();
    ASSERT_NE(form, nullptr);
    TCustomFactFlowItem *line = AddUserLine(form, m_variant->Family, m_variant->Line(16, 1200), u"Страховые возмещения"_s);
    ASSERT_NE(line, nullptr);
    const qint16 ident = line->GetIdentNo();
    TCustomFactFlowItem *clone = m_variant->Line(35, ident);
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->DataMaster(), line->DataMaster());
    form->Reinit();
    form->grItems->SetRow(RowOf(form, 16, ident));

    WhenModal<TInsertFlowItemForm>([&](TInsertFlowItemForm *d) {
        QLineEdit *name = d->ItemNameBox()->lineEdit();
        name->setFocus();
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        TypeText(name, u"Возмещения"_s);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    ClickMenuItem(form, form->miRename);
    Flush();
    EXPECT_EQ(line->GetName(), u"Возмещения"_s);
    EXPECT_EQ(clone->GetName(), u"Возмещения"_s);
    EXPECT_TRUE(m_variant->Project->GetDirty());

    // A system line without a code to show may not be changed.
    form->grItems->SetRow(RowOf(form, 16, 200));
    OpenMenu(form);
    EXPECT_FALSE(form->miRename->isEnabled());
    form->PopupMenu->close();
}

// Deleting the only line of a user row takes its values with it; a row that
// another layout still shows keeps them.
TEST_F(FlowWindowTest, DeletingAUserLineFreesItsDataRowOnceNoLineShowsIt)
{
    OpenVariant(k2012);
    TIOFactMoneyFlowForm *form = OpenFlow();
    ASSERT_NE(form, nullptr);
    TCustomFactFlowItem *line = AddUserLine(form, m_variant->Family, m_variant->Line(35, 1200), u"Возвраты"_s);
    ASSERT_NE(line, nullptr);
    const qint16 ident = line->GetIdentNo();
    form->Reinit();
    const int row = RowOf(form, 35, ident);
    ASSERT_GT(row, 0);
    TypeInCell(form->grItems, form->grItems->FixedCols(), row, u"7"_s);
    ASSERT_TRUE(m_variant->Family->HasData(1));

    ScriptedMessageService messages;
    messages.Answer(mrYes);
    form->grItems->SetRow(row);
    ClickMenuItem(form, form->miDelete);
    Flush();
    EXPECT_EQ(messages.Last().Text, u"Удалить статью \"Возвраты\" ?"_s);
    EXPECT_EQ(m_variant->Line(35, ident), nullptr);
    EXPECT_EQ(m_variant->Row(ident), nullptr);
    EXPECT_FALSE(m_variant->Family->HasData(1));
    EXPECT_EQ(RowOf(form, 35, ident), -1);

    // Across both layouts the clone still shows the row: it stays.
    OpenVariant({.From = EncodeDate(2010, 4, 1), .To = EncodeDate(2011, 7, 1)});
    form = OpenFlow();
    ASSERT_NE(form, nullptr);
    line = AddUserLine(form, m_variant->Family, m_variant->Line(16, 1200), u"Возвраты"_s);
    ASSERT_NE(line, nullptr);
    const qint16 shared = line->GetIdentNo();
    m_variant->Row(shared)->SetOneValue(5, 0, Money(3));
    form->Reinit();
    messages.Answer(mrYes);
    form->grItems->SetRow(RowOf(form, 16, shared));
    ClickMenuItem(form, form->miDelete);
    Flush();
    EXPECT_EQ(m_variant->Line(16, shared), nullptr);
    ASSERT_NE(m_variant->Row(shared), nullptr);
    EXPECT_EQ(m_variant->Row(shared)->GetOneValue(5, 0), Money(3));
    ASSERT_NE(m_variant->Line(35, shared), nullptr);
    EXPECT_EQ(m_variant->Line(35, shared)->DataMaster(), m_variant->Row(shared));
}

} // namespace
