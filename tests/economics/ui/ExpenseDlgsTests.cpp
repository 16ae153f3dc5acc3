// The expense row dialog, driven as a user does: the names it proposes and
// offers for restoring, the parents it offers, the VAT box of a group row
// whose grey state clears both flags, and the insurance box of labour rows.

#include "common/EcoFixtures.h"
#include "common/ModalDrivers.h"
#include "common/ScriptedMessageService.h"
#include "economics/CostItems.h"
#include "economics/ui/ExpenseDlgs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A plan with the variable (2, 0) and fixed (4, 0) costs and a user group
// "X" under the fixed costs.
struct ExpensePlan {
    // The group is the one live child of the fixed costs, which the name proposals in the tests
    // below depend on. Link() runs once these three rows stand; rows a test adds later through
    // Row() are not followed by another call.
    ExpensePlan()
    {
        variable = v.Row<TExpensesItem>(21, 2, 0, {efSUBTOTAL});
        fixed = v.Row<TExpensesItem>(21, 4, 0, {efSUBTOTAL});
        group = Row(4, 300, u"X"_s, {efSUBSUBTOTAL}, fixed);
        v.Link();
    }
    TExpensesItem *Row(qint16 Group, qint16 Ident, const QString &Name, std::initializer_list<TEcoFlag> Flags,
                       TKvorItem *Parent)
    {
        auto *row = v.Row<TExpensesItem>(21, Group, Ident, Flags, Parent);
        row->SetName(Name);
        return row;
    }
    // Deletion here is a flag, not a freed object: the row stays in the plan, so its pointer can
    // still be compared with the one the dialog hands back for restoring.
    static void Delete(TKvorItem *Row) { Row->SetEcoFlags(TEcoFlags{efDELETED}, true); }

    EcoVariant v{Plan};
    ScriptedMessageService messages;
    TExpensesItem *variable = nullptr;
    TExpensesItem *fixed = nullptr;
    TExpensesItem *group = nullptr;
};

// The texts come in box order, so comparing the result with a list checks the order of the entries
// as well as their presence.
QStringList Entries(QComboBox *Box)
{
    QStringList list;
    for (int i = 0; i < Box->count(); ++i)
        list << Box->itemText(i);
    return list;
}

// The button is looked up by its object name, so renaming btnOk in the dialog makes findChild
// return null and breaks the tests that close the dialog this way.
void ClickOk(QDialog *Dialog)
{
    QTest::mouseClick(Dialog->findChild<QPushButton *>(u"btnOk"_s), Qt::LeftButton);
}

} // namespace

// Worked case: the group X has one live child, Y, so the next name would be "X 2". The deleted row
// still holds that name, so the proposal moves on to "X 3", and "X 2" is offered as the second
// entry, for restoring.
TEST(ExpenseRowDialog, TheProposalCountsLiveRowsAndSkipsEveryNameTaken)
{
    ExpensePlan p;
    p.Row(4, 301, u"Y"_s, {}, p.group);
    TExpensesItem *deleted = p.Row(4, 302, u"X 2"_s, {}, p.group);
    ExpensePlan::Delete(deleted);

    struct Case {
        int Entry;   // the name entry chosen with the Down key
        QString Name;
        TKvorItem *Reserved;
    };
    // Entry 0 makes a new row, so Reserved stays null; entry 1 picks the deleted row, and Reserved
    // must then point at that very object.
    for (const Case &c : {Case{0, u"X 3"_s, nullptr}, Case{1, u"X 2"_s, deleted}}) {
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        // 301 is Y, a child of the group passed as parent. This is what separates this case from
        // the next test, where the number is that of the group itself.
        record.ItemIdentNo = 301;
        TKvorItem *parent = p.group;
        // The driver has to be set up before the insert call, because that call runs the dialog
        // modally and returns after it has closed.
        WhenModal<TPlanExpensesDialog>([&](TPlanExpensesDialog *dialog) {
            EXPECT_EQ(Entries(dialog->NameBox()), (QStringList{u"X 3"_s, u"X 2"_s}));
            EXPECT_EQ(dialog->windowTitle(), u"Добавление статьи затрат"_s);
            // The cursor stood on a child: only the parent itself is offered.
            EXPECT_EQ(Entries(dialog->ParentBox()), QStringList{u"X"_s});
            for (int k = 0; k < c.Entry; ++k)
                QTest::keyClick(dialog->NameBox(), Qt::Key_Down);
            ClickOk(dialog);
        });
        ASSERT_TRUE(KvorInsertExpensesItem(&record, parent, {}, {}));
        EXPECT_EQ(record.ItemName, c.Name);
        EXPECT_EQ(record.Reserved, c.Reserved);
        EXPECT_EQ(parent, p.group);
    }
}

TEST(ExpenseRowDialog, OnTheParentItselfItsOwnParentMayBeChosen)
{
    ExpensePlan p;
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    // 300 is the group's own number, so the parent box holds two entries: the group first and the
    // fixed costs, its parent, second.
    record.ItemIdentNo = 300;
    TKvorItem *parent = p.group;
    WhenModal<TPlanExpensesDialog>([&](TPlanExpensesDialog *dialog) {
        ASSERT_EQ(dialog->ParentBox()->count(), 2);
        // One step down selects the fixed costs, and the name box has to be refilled at once:
        // their one live child, X, makes the proposal end in 2.
        QTest::keyClick(dialog->ParentBox(), Qt::Key_Down);
        // The names now come from the fixed costs.
        EXPECT_EQ(dialog->NameBox()->itemText(0), p.fixed->GetName() + u" 2"_s);
        ClickOk(dialog);
    });
    ASSERT_TRUE(KvorInsertExpensesItem(&record, parent, {}, {}));
    // The parent is passed by reference: it goes in as the group and comes back as the row chosen
    // in the box.
    EXPECT_EQ(parent, p.fixed);
}

TEST(ExpenseRowDialog, UnderTheVariableCostsOnlyDeletedStandardRowsAreOffered)
{
    ExpensePlan p;
    // While this row is live there is nothing to restore under the variable costs, so the first
    // dialog has an empty, disabled name box and no usable OK.
    TExpensesItem *other = p.Row(2, 51, u"Прочие переменные затраты"_s, {efSUBSUBTOTAL}, p.variable);
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    TKvorItem *parent = p.variable;
    WhenModal<TPlanExpensesDialog>([&](TPlanExpensesDialog *dialog) {
        EXPECT_EQ(dialog->NameBox()->count(), 0);
        EXPECT_FALSE(dialog->NameBox()->isEnabled());
        EXPECT_FALSE(dialog->OkButton()->isEnabled());
    });
    // The driver pressed nothing, so the call reports false and the caller must not use the
    // record.
    EXPECT_FALSE(KvorInsertExpensesItem(&record, parent, {}, {}));

    ExpensePlan::Delete(other);
    WhenModal<TPlanExpensesDialog>([&](TPlanExpensesDialog *dialog) {
        EXPECT_EQ(Entries(dialog->NameBox()), QStringList{other->GetName()});
        // The box is a plain choice here: no free name can be typed under the variable costs,
        // unlike under the fixed ones.
        EXPECT_FALSE(dialog->NameBox()->isEditable());
        ClickOk(dialog);
    });
    ASSERT_TRUE(KvorInsertExpensesItem(&record, parent, {}, {}));
    EXPECT_EQ(record.Reserved, other);
}

// The two children carry opposite VAT flags, so a box state derived from them could not match all
// three cases; it has to come from the group's own flags.
TEST(ExpenseRowDialog, AGroupRowShowsVatOfItsOwnFlagsAndOkOnGreyClearsBoth)
{
    struct Case {
        std::initializer_list<TEcoFlag> Flags;
        Qt::CheckState Shown;
    };
    for (const Case &c : {Case{{efHASNDS}, Qt::Checked}, Case{{efNONDS}, Qt::Unchecked}, Case{{}, Qt::PartiallyChecked}}) {
        ExpensePlan p;
        p.Row(4, 301, u"Y"_s, {efHASNDS}, p.group);
        p.Row(4, 302, u"Z"_s, {efNONDS}, p.group);
        // Both flags are cleared first so that the case's flag is the only one left. For the empty
        // list the loop below does nothing, and the box must be grey.
        p.group->SetEcoFlags(TEcoFlags{efHASNDS, efNONDS}, false);
        for (TEcoFlag flag : c.Flags)
            p.group->SetEcoFlags(TEcoFlags{flag}, true);
        WhenModal<TPlanExpensesDialog>([&](TPlanExpensesDialog *dialog) {
            EXPECT_EQ(dialog->windowTitle(), u"Изменение характеристик статьи"_s);
            EXPECT_TRUE(dialog->InsertPanel()->isHidden());
            EXPECT_EQ(dialog->NDSBox()->checkState(), c.Shown);
            ClickOk(dialog);
        });
        // OK is pressed without touching the box, so the shown state is written back: checked
        // leaves efHASNDS, unchecked leaves efNONDS, grey leaves neither.
        ASSERT_TRUE(KvorRenameExpensesItem(p.group));
        EXPECT_EQ(p.group->EcoFlagSet(efHASNDS), c.Shown == Qt::Checked) << c.Shown;
        EXPECT_EQ(p.group->EcoFlagSet(efNONDS), c.Shown == Qt::Unchecked) << c.Shown;
    }
}

TEST(ExpenseRowDialog, RenameTakesTheTypedNameAndKeepsVatOffRowsThatHaveNone)
{
    ExpensePlan p;
    TExpensesItem *user = p.Row(4, 301, u"Аренда"_s, {efHASNDS}, p.group);
    TExpensesItem *leasing = p.Row(4, 55, u"Лизинговые платежи"_s, {}, p.fixed);
    WhenModal<TPlanExpensesDialog>([&](TPlanExpensesDialog *dialog) {
        EXPECT_TRUE(dialog->NDSBox()->isChecked());
        dialog->NameBox()->lineEdit()->selectAll();
        // The spaces around the typed name are deliberate: the stored name is expected without
        // them.
        TypeText(dialog->NameBox()->lineEdit(), u" Аренда склада "_s);
        // The row starts with efHASNDS, so one click unticks the box, and OK must swap the flag
        // for efNONDS rather than just clear it.
        ClickIndicator(dialog->NDSBox());
        ClickOk(dialog);
    });
    ASSERT_TRUE(KvorRenameExpensesItem(user));
    EXPECT_EQ(user->GetName(), u"Аренда склада"_s);
    EXPECT_FALSE(user->EcoFlagSet(efHASNDS));
    EXPECT_TRUE(user->EcoFlagSet(efNONDS));

    WhenModal<TPlanExpensesDialog>([&](TPlanExpensesDialog *dialog) {
        EXPECT_FALSE(dialog->NDSBox()->isEnabled());
        // A standard row keeps its name.
        EXPECT_TRUE(dialog->NameBox()->lineEdit()->isReadOnly());
        dialog->NameBox()->lineEdit()->selectAll();
        // The key press must not empty the read-only field. OK staying enabled shows that the name
        // is still there.
        QTest::keyClick(dialog->NameBox()->lineEdit(), Qt::Key_Delete);
        EXPECT_TRUE(dialog->OkButton()->isEnabled());
    });
    // The second driver leaves without OK, so the rename reports false.
    EXPECT_FALSE(KvorRenameExpensesItem(leasing));
}

// Ticking the insurance box must set efADDINSURANCECOSTS and nothing about VAT: the hidden VAT box
// may not write efNONDS when OK is pressed.
TEST(ExpenseRowDialog, ALabourRowOfVariableCostsShowsTheInsuranceBoxInPlaceOfVat)
{
    ExpensePlan p;
    TExpensesItem *wages = p.Row(2, 300, u"Зарплата рабочих"_s, {efSALARY}, p.variable);
    WhenModal<TPlanExpensesDialog>([&](TPlanExpensesDialog *dialog) {
        EXPECT_TRUE(dialog->NDSBox()->isHidden());
        EXPECT_TRUE(dialog->RealisationBox()->isHidden());
        EXPECT_FALSE(dialog->SalaryTaxBox()->isHidden());
        ClickIndicator(dialog->SalaryTaxBox());
        ClickOk(dialog);
    });
    ASSERT_TRUE(RenameLabourExpensesItem(wages));
    EXPECT_TRUE(wages->EcoFlagSet(efADDINSURANCECOSTS));
    EXPECT_FALSE(wages->EcoFlagSet(efNONDS));
}
