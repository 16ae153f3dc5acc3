/*
 * Tests the free routines that rename and insert items by running a dialog and copying its answer
 * into the caller's variables. The rename and plain insert routines run the real forms, driven by
 * WhenModal. The product, tax and flow routines get their dialogs from the makers in
 * ItemDialogMakers, which the tests either empty or replace with fakes that share one
 * FakeDialogLog. That table is global, so a test that changes it must put the old makers back.
 * Throughout, the tests check which variables are written on success and which keep their values
 * after a cancel.
 */
#include "views/ItemEntryRoutines.h"
#include "views/RenameItemForms.h"

#include "ItemDialogTestSupport.h"
#include "common/ScriptedMessageService.h"
#include "core/Exceptions.h"
#include "core/StringLists.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Keeps the order of the entries, which matters because the drivers choose by index.
QStringList BoxEntries(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// root > top > parent > {leaf, deleted "Старая"}
struct EntryRoutines : ::testing::Test, ItemDialogTree {
    // Collects the messages of the routines, so a test can also prove that nothing was reported.
    ScriptedMessageService messages;
    // The members are initialized in the order declared, and each Add uses an item made above it
    // as the parent. Moving one of these lines up would hand Add a pointer that is not yet set.
    TCustomHeaderItem *root = Add(nullptr, u"Корень"_s);
    TCustomHeaderItem *top = Add(root, u"Верх"_s);
    TCustomHeaderItem *parent = Add(top, u"Затраты"_s);
    TCustomHeaderItem *leaf = Add(parent, u"Аренда"_s);
    TCustomHeaderItem *old = Add(parent, u"Старая"_s, {efDELETED});
    // Gives the stem of new names when sub is true and the item's own name otherwise.
    TGetNameProc names = [](TKvorItem *item, bool sub) { return sub ? u"Статья"_s : item->GetName(); };
};

} // namespace

// The item is written only after OK. The second run types into the edit without selecting, changes
// the text there and cancels, so the item must still bear the name from the first run.
TEST_F(EntryRoutines, RenameWritesTheConfirmedNameAndCancelKeepsTheOld)
{
    WhenModal<TRenameItemForm>([](TRenameItemForm *d) {
        d->NameEdit()->selectAll();
        TypeText(d->NameEdit(), u"Аренда офиса"_s);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(KvorRenameItem(leaf));
    EXPECT_EQ(leaf->GetName(), u"Аренда офиса"_s);

    WhenModal<TRenameItemForm>([](TRenameItemForm *d) {
        TypeText(d->NameEdit(), u" и склада"_s);
        QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
    });
    EXPECT_FALSE(KvorRenameItem(leaf));
    EXPECT_EQ(leaf->GetName(), u"Аренда офиса"_s);
    // A null item is refused before any dialog appears, so no driver is queued.
    EXPECT_THROW(KvorRenameItem(nullptr), EAssertionFailed);
}

// Passing the parent itself as the item means inserting under it, and the parent box then offers
// two ancestors. Picking a deleted child hands that child back for the caller to restore, along
// with its name.
TEST_F(EntryRoutines, InsertUnderAParentRestoresAPickedDeletedChild)
{
    TKvorItem *at = parent;
    TKvorItem *item = parent;
    // A value that differs from every expected result shows that the routine really overwrites it.
    QString name = u"прежнее"_s;
    WhenModal<TInsertItemForm>([](TInsertItemForm *d) {
        EXPECT_EQ(BoxEntries(d->MastersBox()), (QStringList{u"Затраты"_s, u"Верх"_s, u"Корень"_s}));
        // "Аренда" is the only live child, so the proposal has number 2. The deleted "Старая"
        // follows it as entry 1.
        EXPECT_EQ(BoxEntries(d->ItemNameBox()), (QStringList{u"Статья 2"_s, u"Старая"_s}));
        d->ItemNameBox()->setCurrentIndex(1);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(KvorInsertItem(at, name, item, names, nullptr));
    EXPECT_EQ(at, parent);
    EXPECT_EQ(item, old);
    EXPECT_EQ(name, u"Старая"_s);
}

// Passing a leaf as the item means inserting beside it, which cuts the parent box to one ancestor:
// "Корень" is missing here, though the previous test sees it.
TEST_F(EntryRoutines, InsertBesideALeafOffersOneAncestorAndReturnsTheTypedNameUnderTheParentChosen)
{
    TKvorItem *at = parent;
    TKvorItem *item = leaf;
    QString name;
    WhenModal<TInsertItemForm>([](TInsertItemForm *d) {
        EXPECT_EQ(BoxEntries(d->MastersBox()), (QStringList{u"Затраты"_s, u"Верх"_s}));
        d->MastersBox()->setCurrentIndex(1);
        // "Верх" has one live child and no deleted one, so after the change of parent only the
        // proposal is left.
        EXPECT_EQ(BoxEntries(d->ItemNameBox()), QStringList{u"Статья 2"_s});
        d->ItemNameBox()->lineEdit()->selectAll();
        TypeText(d->ItemNameBox()->lineEdit(), u"  Охрана "_s);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(KvorInsertItem(at, name, item, names, nullptr));
    EXPECT_EQ(at, top);
    // The typed name matches no deleted child, so the item comes back null and the caller has to
    // create a new one. The name arrives trimmed.
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(name, u"Охрана"_s);

    // Cancel keeps the parent and the name; the leaf was already let go.
    at = parent;
    item = leaf;
    WhenModal<TInsertItemForm>([](TInsertItemForm *d) { QTest::mouseClick(d->CancelButton(), Qt::LeftButton); });
    // The item is already cleared when the dialog is cancelled, so a caller must not expect its
    // leaf back.
    EXPECT_FALSE(KvorInsertItem(at, name, item, names, nullptr));
    EXPECT_EQ(at, parent);
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(name, u"Охрана"_s);
    EXPECT_EQ(messages.Count(), 0);
}

namespace {

// Stand-ins for the dialogs of the product, tax and cash-flow windows: each
// answers what the test set and records what it was given and its own end.
struct FakeDialogLog {
    // Both switches are read when a dialog runs, not when it is made, so a test may change them
    // between calls.
    bool Ok = true;
    bool Throw = false;
    // Counts destructor runs across all fakes, which shows that each routine releases the dialog
    // it had made.
    int Freed = 0;
    QStringList Calls;
    // The insert fakes hand these pointers out as their answers. FakeProductEdit instead stores
    // the item it was given in Item, so a test has to set Item again after using it.
    TKvorItem *Parent = nullptr;
    TKvorItem *Item = nullptr;
    TKvorObject *Group = nullptr;
};

class FakeProductInsert final : public IFactProductInsertDialog
{
public:
    // The log is held by reference because the fake is destroyed inside the routine, while the
    // test reads the log afterwards.
    explicit FakeProductInsert(FakeDialogLog &log) : m_log(log) {}
    ~FakeProductInsert() override { ++m_log.Freed; }
    void SetOnGetName(TGetNameProc Value) override { m_log.Calls << (Value ? u"names"_s : u"no names"_s); }
    void SetOnGetParent(TGetParentFunc Value) override { m_log.Calls << (Value ? u"parents"_s : u"no parents"_s); }
    // Records the call before it throws or answers, so that a failing run leaves a trace too. When
    // Ok is false, the two references stay as the caller set them.
    bool Execute(TKvorItem *&AMaster, TKvorCreateStruct *P, TKvorItem *&AItem) override
    {
        m_log.Calls << (P ? u"record"_s : u"no record"_s);
        if (m_log.Throw)
            throw EAssertionFailed(u"сбой"_s);
        if (m_log.Ok) {
            AMaster = m_log.Parent;
            AItem = m_log.Item;
        }
        return m_log.Ok;
    }
    QString NewItemName() const override { return u"Изделие"_s; }
    TKvorItem *ParentHandle() const override { return m_log.Parent; }
    int UnitCode() const override { return 796; }

private:
    FakeDialogLog &m_log;
};

class FakeProductEdit final : public IFactProductEditDialog
{
public:
    explicit FakeProductEdit(FakeDialogLog &log) : m_log(log) {}
    ~FakeProductEdit() override { ++m_log.Freed; }
    // Keeps the argument so the test can check that the routine passes on the very item it was
    // asked to rename.
    bool UpdateExecute(TKvorCreateStruct *P, TKvorItem *Arg) override
    {
        m_log.Calls << (P ? u"record"_s : u"no record"_s);
        m_log.Item = Arg;
        return m_log.Ok;
    }

private:
    FakeDialogLog &m_log;
};

class FakeTaxInsert final : public ITaxInsertDialog
{
public:
    explicit FakeTaxInsert(FakeDialogLog &log) : m_log(log) {}
    ~FakeTaxInsert() override { ++m_log.Freed; }
    bool Execute(TKvorObject *&ParentHandle, TStringList *GroupList, TStringList *ItemList) override
    {
        // The counts show that both lists reached the dialog, and in the right order. Both
        // pointers must be valid.
        m_log.Calls << u"%1 groups, %2 bases"_s.arg(GroupList->Count()).arg(ItemList->Count());
        if (m_log.Ok)
            ParentHandle = m_log.Group;
        return m_log.Ok;
    }
    QString NewItemName() const override { return u"Налог новый"_s; }
    // Differs from the -1 the test starts with, so a copied answer can be told from an untouched
    // variable.
    int BaseItemNumber() const override { return 1; }

private:
    FakeDialogLog &m_log;
};

class FakeFlowItem final : public IFlowItemDialog
{
public:
    explicit FakeFlowItem(FakeDialogLog &log) : m_log(log) {}
    ~FakeFlowItem() override { ++m_log.Freed; }
    bool Execute(TKvorItem *&AMaster, TKvorCreateStruct *, TKvorItem *&AItem) override
    {
        m_log.Calls << u"insert"_s;
        AMaster = m_log.Parent;
        AItem = m_log.Item;
        return m_log.Ok;
    }
    // The parent must not be null, since its name goes into the log to show which item the routine
    // passed.
    bool RenameExecute(TKvorItem *&AItem, TKvorCreateStruct *, TKvorItem *AParent) override
    {
        m_log.Calls << u"rename under "_s + AParent->GetName();
        AItem = m_log.Item;
        return m_log.Ok;
    }

private:
    FakeDialogLog &m_log;
};

// Installs the fakes for one test and puts the previous makers back.
struct InstalledFakes {
    FakeDialogLog log;
    // The member initializer saves the old makers before the constructor body replaces them.
    TItemDialogMakers previous = ItemDialogMakers();
    InstalledFakes()
    {
        // The order of the lambdas follows the fields of TItemDialogMakers. Each captures this to
        // reach the log, so the object must stay where it was built for as long as its makers are
        // installed.
        ItemDialogMakers() = {
            [this] { return std::make_unique<FakeProductInsert>(log); },
            [this] { return std::make_unique<FakeProductEdit>(log); },
            [this] { return std::make_unique<FakeTaxInsert>(log); },
            [this] { return std::make_unique<FakeFlowItem>(log); },
        };
    }
    ~InstalledFakes() { ItemDialogMakers() = previous; }
};

} // namespace

// With the makers emptied, each of the five routines must return false, report once and leave the
// caller's variables alone. The starting values 5 and 3 and the old name make any stray write
// visible.
TEST_F(EntryRoutines, DialogsOfOtherWindowsAreReportedMissingUntilRegistered)
{
    const TItemDialogMakers saved = ItemDialogMakers();
    ItemDialogMakers() = {};
    TKvorItem *at = parent;
    TKvorItem *item = leaf;
    TKvorObject *group = top;
    QString name = u"прежнее"_s;
    int unit = 5;
    int base = 3;
    TStringList groups, bases;
    TDataItemCreateStruct record;

    EXPECT_FALSE(KvorInsertFactProduct(at, name, unit, names, nullptr));
    EXPECT_FALSE(KvorRenameFactProduct(leaf));
    EXPECT_FALSE(KvorInsertTax(&groups, &bases, group, name, base));
    EXPECT_FALSE(KvorInsertFlowItem(at, &record, item));
    EXPECT_FALSE(KvorRenameFlowItem(item, &record, parent));
    // Put back before the checks, so that a failing ASSERT, which leaves the test at once, cannot
    // leave the table empty for later tests.
    ItemDialogMakers() = saved;

    ASSERT_EQ(messages.Count(), 5);
    // Index 2 belongs to the third call, the one for the tax dialog.
    EXPECT_EQ(messages.Messages()[2].Text, u"Диалог \"Добавление налога\" в этой версии программы недоступен."_s);
    EXPECT_EQ(messages.Messages()[2].Kind, mdtWarning);
    EXPECT_EQ(at, parent);
    EXPECT_EQ(item, leaf);
    EXPECT_EQ(group, top);
    EXPECT_EQ(name, u"прежнее"_s);
    EXPECT_EQ(unit, 5);
    EXPECT_EQ(base, 3);
    // The null item is refused even when a dialog is registered or not, so the check does not
    // depend on the makers.
    EXPECT_THROW(KvorRenameFactProduct(nullptr), EAssertionFailed);
}

// Calls the five routines with fakes that confirm, then runs the product insert with a cancel and
// with an exception. The Freed count runs through the whole test and is never reset.
TEST_F(EntryRoutines, RegisteredDialogsRunOnceAndHandBackTheirResults)
{
    InstalledFakes fakes;
    FakeDialogLog &log = fakes.log;
    log.Parent = top;
    log.Item = old;
    log.Group = root;

    TKvorItem *at = parent;
    QString name;
    int unit = 0;
    ASSERT_TRUE(KvorInsertFactProduct(at, name, unit, names, nullptr));
    // The names callback is passed on, while the parent callback and the record are explicitly
    // null for this dialog.
    EXPECT_EQ(log.Calls, (QStringList{u"names"_s, u"no parents"_s, u"no record"_s}));
    EXPECT_EQ(at, top);
    EXPECT_EQ(name, u"Изделие"_s);
    EXPECT_EQ(unit, 796);

    log.Calls.clear();
    EXPECT_TRUE(KvorRenameFactProduct(leaf));
    EXPECT_EQ(log.Calls, QStringList{u"no record"_s});
    // The edit fake has replaced the item set at the start, which is why Item is set again before
    // the flow calls.
    EXPECT_EQ(log.Item, leaf);

    TStringList groups, bases;
    groups.AddObject(u"Налоги"_s, intptr_t(root));
    bases.Add(u"Выручка"_s);
    bases.Add(u"Прибыль"_s);
    TKvorObject *group = nullptr;
    int base = -1;
    ASSERT_TRUE(KvorInsertTax(&groups, &bases, group, name, base));
    EXPECT_EQ(group, root);
    EXPECT_EQ(name, u"Налог новый"_s);
    EXPECT_EQ(base, 1);

    TDataItemCreateStruct record;
    TKvorItem *item = nullptr;
    at = parent;
    log.Item = leaf;
    ASSERT_TRUE(KvorInsertFlowItem(at, &record, item));
    EXPECT_EQ(at, top);
    EXPECT_EQ(item, leaf);
    // Cleared so that the rename has to supply the item itself, rather than leave the one from the
    // insert in place.
    item = nullptr;
    ASSERT_TRUE(KvorRenameFlowItem(item, &record, parent));
    EXPECT_EQ(item, leaf);
    EXPECT_EQ(log.Calls.last(), u"rename under Затраты"_s);
    // One dialog for each of the five calls: product insert, product rename, tax, flow insert and
    // flow rename.
    EXPECT_EQ(log.Freed, 5);

    // Cancel leaves the results alone; a failing dialog is freed too.
    log.Ok = false;
    name = u"прежнее"_s;
    unit = 5;
    at = parent;
    EXPECT_FALSE(KvorInsertFactProduct(at, name, unit, names, nullptr));
    EXPECT_EQ(name, u"прежнее"_s);
    EXPECT_EQ(unit, 5);
    EXPECT_EQ(at, parent);
    // The fake throws before it looks at Ok, so the exception has to pass through the routine to
    // the test.
    log.Throw = true;
    EXPECT_THROW(KvorInsertFactProduct(at, name, unit, names, nullptr), EAssertionFailed);
    // Five from the confirmed calls, one from the cancelled call and one from the call that threw.
    EXPECT_EQ(log.Freed, 7);
    EXPECT_EQ(messages.Count(), 0);
}
