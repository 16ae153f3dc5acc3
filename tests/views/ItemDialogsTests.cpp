/*
 * Drives the insert, rename and changed dialogs through their real widgets and checks what they
 * list, accept and hand back. The insert tests build a small item tree with Add, pass one item as
 * the master to a shown form, and compare the two combo boxes with the handles the form reports.
 * Where a dialog runs through Execute, a WhenModal driver is queued before the call, because the
 * driver has to act while Execute is still running. Messages raised by the dialogs go to a
 * ScriptedMessageService, which the tests count and read.
 */
#include "views/CustomChangedDlgs.h"
#include "views/InsertItemForms.h"
#include "views/RenameItemForms.h"

#include "ItemDialogTestSupport.h"
#include "common/ScriptedMessageService.h"
#include "core/Exceptions.h"
#include "core/HelpContexts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The texts come back in index order, so comparing the result with an expected list checks the
// order of the entries as well as their content.
QStringList Entries(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// The stem of new sub-items is "Статья"; display names are the items' own.
QString StemNames(TKvorItem *item, bool sub)
{
    return sub ? u"Статья"_s : item->GetName();
}

// An insert dialog prepared for a master and shown, as Execute would show it.
struct ShownInsertForm {
    TInsertItemForm form;
    // The callback and the master are in place before InitLists fills the boxes from them. The
    // form is shown with show, not Execute, so the test keeps control and can look at the form
    // between steps.
    explicit ShownInsertForm(TKvorItem *master, TGetNameProc names = StemNames)
    {
        form.SetOnGetName(std::move(names));
        form.SetMaster(master);
        form.InitLists(nullptr);
        form.show();
        // Keyboard focus belongs to the active window, and both the typing and the hasFocus checks
        // depend on it.
        QApplication::setActiveWindow(&form);
    }
    QComboBox *Names() const { return form.ItemNameBox(); }
    // Selects the old text first so that the typed text replaces it. The box must be editable,
    // since a combo box that only picks has no line edit.
    void Type(const QString &text)
    {
        Names()->lineEdit()->selectAll();
        TypeText(Names()->lineEdit(), text);
    }
};

// GoogleTest builds a new fixture object for each test, so every test starts with its own project,
// family and ident counter.
struct InsertItemForm : ::testing::Test, ItemDialogTree {
};

} // namespace

// Looks at a form straight from its constructor, with no master set and no lists filled, so the
// values checked here are the defaults that the other tests build on.
TEST_F(InsertItemForm, FormHasItsCaptionsSizeAndControls)
{
    TInsertItemForm form;
    EXPECT_EQ(form.windowTitle(), u"Добавление статьи"_s);
    EXPECT_EQ(form.size(), QSize(409, 174));
    EXPECT_EQ(form.Prompt(), u"Введите название новой статьи или выберите статью из выпадающего списка."_s);
    EXPECT_EQ(form.NewItemLabelCaption(), u"&Название статьи:"_s);
    EXPECT_EQ(form.MasterItemLabelCaption(), u"&Вставить в статью:"_s);
    EXPECT_EQ(form.OkButton()->text(), u"OK"_s);
    EXPECT_TRUE(form.OkButton()->isDefault());
    EXPECT_EQ(form.CancelButton()->text(), u"Отмена"_s);
    EXPECT_EQ(form.PromptPanel()->height(), 38);
    // Two levels mean the parent box offers the master and up to two ancestors, three entries at
    // most.
    EXPECT_EQ(form.ParentLevels(), 2);
    // Each label's accelerator leads to the box beneath it.
    EXPECT_EQ(form.findChild<QLabel *>(u"NewItemLabel"_s)->buddy(), form.ItemNameBox());
    EXPECT_EQ(form.findChild<QLabel *>(u"MasterItemLabel"_s)->buddy(), form.MastersBox());
    form.SetPrompt(u"Выберите"_s);
    EXPECT_EQ(form.Prompt(), u"Выберите"_s);
}

// The number tried first is the count of live children plus one, and it rises while any child,
// live or deleted, already has that name. With three live children and a deleted "Статья 4", the
// search starts at 4, finds it taken and settles on 5. Deleted children do not raise the starting
// number: one live child among three deleted ones gives 2.
TEST_F(InsertItemForm, ProposesTheFirstFreeNameAfterTheLiveChildrenAndListsDeletedOnes)
{
    struct Child {
        QString Name;
        TEcoFlags Flags;
    };
    const struct Case {
        const char *What;
        std::vector<Child> Children;
        // The first entry is the proposed new name; the entries after it are the deleted children
        // that may be picked again.
        QStringList Expected;
    } cases[] = {
        {"three live children", {{u"А"_s, {}}, {u"Б"_s, {}}, {u"В"_s, {}}}, {u"Статья 4"_s}},
        {"a deleted child bears the candidate",
         {{u"А"_s, {}}, {u"Б"_s, {}}, {u"В"_s, {}}, {u"Статья 4"_s, {efDELETED}}},
         {u"Статья 5"_s, u"Статья 4"_s}},
        // A later child taking an earlier candidate sends the search back to the first child.
        {"taken names out of order",
         {{u"Статья 5"_s, {}}, {u"Статья 4"_s, {}}, {u"Х"_s, {}}},
         {u"Статья 6"_s}},
        {"letter case counts", {{u"статья 4"_s, {}}, {u"Б"_s, {}}, {u"В"_s, {}}}, {u"Статья 4"_s}},
        {"invisible or undeletable deleted children are not offered",
         {{u"Удалённая"_s, {efDELETED}},
          {u"Скрытая"_s, {efDELETED, efINVISIBLE}},
          {u"Неудаляемая"_s, {efDELETED, efNODELETE}},
          {u"Живая"_s, {}}},
         {u"Статья 2"_s, u"Удалённая"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // Each case gets its own master without a parent, so the children of earlier cases cannot
        // take a name or add an entry.
        TCustomHeaderItem *master = Add(nullptr, u"Затраты"_s);
        std::vector<TKvorItem *> children;
        for (const Child &child : c.Children)
            children.push_back(Add(master, child.Name, child.Flags));

        ShownInsertForm f(master);
        EXPECT_EQ(Entries(f.Names()), c.Expected);
        EXPECT_EQ(f.Names()->currentIndex(), 0);
        EXPECT_TRUE(f.Names()->isEditable());
        // A proposed name means the user may also type one, so the form is not limited to picking.
        EXPECT_FALSE(f.form.OnlySelect());
        EXPECT_TRUE(f.form.OkButton()->isEnabled());
        EXPECT_EQ(f.form.NewItemName(), c.Expected.first());
        EXPECT_EQ(f.form.ItemHandle(), nullptr) << "the proposed name is a new item";
        // A listed deleted child carries itself.
        for (int i = 1; i < f.Names()->count(); ++i) {
            // Starts from index 1 because entry 0 is the proposal, which has no item behind it.
            f.Names()->setCurrentIndex(i);
            ASSERT_NE(f.form.ItemHandle(), nullptr);
            EXPECT_EQ(f.form.ItemHandle()->GetName(), f.Names()->itemText(i));
            EXPECT_TRUE(f.form.ItemHandle()->GetDeleted());
        }
    }
}

// Group, ident, family and the fact flag of the variant together decide whether a master gets a
// proposed name. The pairs of cases that differ in one value show which one matters: group 8192
// with ident 0 loses the proposal only in a fact variant, and ident 11 loses it in family 22 but
// not in family 21.
TEST_F(InsertItemForm, MastersWithoutDefaultNamesOfferOnlyTheirDeletedChildren)
{
    auto *family22 = new TestTreeFamily(&project, 22);
    const struct Case {
        const char *What;
        qint16 Group, Ident;
        bool Fact;
        // A null owner makes Add use the fixture's own family, number 21.
        TKvorHostObject *Owner;
        bool DefaultName;
    } cases[] = {
        {"group 2, ident 0", 2, 0, true, nullptr, false},
        {"group 0, ident 2", 0, 2, true, nullptr, false},
        {"group 6, ident 2", 6, 2, true, nullptr, false},
        {"group 8192, ident 0 of a fact variant", 8192, 0, true, nullptr, false},
        {"group 8192, ident 0 of a plan variant", 8192, 0, false, nullptr, true},
        {"family 22, ident 11", 1, 11, true, family22, false},
        {"family 22, ident 14", 1, 14, true, family22, false},
        {"family 21, ident 11", 1, 11, true, nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // The flag belongs to the shared project, so every case sets it anew before its form is
        // filled.
        project.IsFact = c.Fact;
        TCustomHeaderItem *master = Add(nullptr, u"Раздел"_s, {}, c.Group, c.Ident, c.Owner);
        // One live child makes the expected proposal "Статья 2" where a proposal is due, and shows
        // that a live child is not offered where none is due.
        Add(master, u"Живая"_s, {}, 1, -1, c.Owner);
        {
            // With neither a proposal nor a deleted child there is nothing to choose, so both the
            // name box and OK must be disabled. The inner scope ends this form before the tree
            // changes.
            ShownInsertForm f(master);
            EXPECT_EQ(Entries(f.Names()), c.DefaultName ? QStringList{u"Статья 2"_s} : QStringList{});
            EXPECT_EQ(f.Names()->isEnabled(), c.DefaultName);
            EXPECT_EQ(f.form.OkButton()->isEnabled(), c.DefaultName);
        }
        if (c.DefaultName)
            continue;
        // A deleted child gives the same master something to pick. The second form is needed
        // because the lists are filled from the tree when InitLists runs.
        TCustomHeaderItem *deleted = Add(master, u"Удалённая"_s, {efDELETED}, 1, -1, c.Owner);
        ShownInsertForm f(master);
        EXPECT_EQ(Entries(f.Names()), QStringList{u"Удалённая"_s});
        EXPECT_TRUE(f.form.OnlySelect());
        EXPECT_FALSE(f.Names()->isEditable()) << "only picking is possible";
        EXPECT_TRUE(f.form.OkButton()->isEnabled());
        // The single entry is current at once, so OK is usable without any choice by the user.
        EXPECT_EQ(f.form.ItemHandle(), deleted);
    }
}

// The stem comes from the callback, or from the master's own name when there is no callback:
// "Материалы" with one live child gives "Материалы 2". An empty stem suppresses the proposal
// instead of offering a bare number.
TEST_F(InsertItemForm, WithoutNameCallbackTheMastersNameIsTheStemAndAnEmptyStemOffersNothing)
{
    TCustomHeaderItem *master = Add(nullptr, u"Материалы"_s);
    Add(master, u"Сталь"_s);
    {
        ShownInsertForm f(master, nullptr);
        EXPECT_EQ(Entries(f.Names()), QStringList{u"Материалы 2"_s});
        EXPECT_EQ(Entries(f.form.MastersBox()), QStringList{u"Материалы"_s});
    }
    // The master has no deleted child either, so without a stem the list stays empty and OK is
    // disabled.
    ShownInsertForm f(master, [](TKvorItem *item, bool sub) { return sub ? QString() : item->GetName(); });
    EXPECT_TRUE(Entries(f.Names()).isEmpty());
    EXPECT_FALSE(f.form.OkButton()->isEnabled());
}

// The parent box runs from the master upwards, nearest first. The tree is one level deeper than
// the default allows, so "Корень", the third ancestor, must be missing from the list.
TEST_F(InsertItemForm, ParentBoxOffersTheMasterAndItsAncestorsAndRefillsTheNamesOnChange)
{
    TCustomHeaderItem *root = Add(nullptr, u"Корень"_s);
    TCustomHeaderItem *top = Add(root, u"Верх"_s);
    TCustomHeaderItem *middle = Add(top, u"Середина"_s);
    TCustomHeaderItem *master = Add(middle, u"Низ"_s);
    TCustomHeaderItem *gone = Add(top, u"Удалённая вверху"_s, {efDELETED});

    // The angle brackets show that the parent box takes its display names from the callback and
    // not straight from the items.
    auto names = [](TKvorItem *item, bool sub) { return sub ? u"Статья"_s : u"<"_s + item->GetName() + u">"_s; };
    ShownInsertForm f(master, names);
    EXPECT_EQ(Entries(f.form.MastersBox()), (QStringList{u"<Низ>"_s, u"<Середина>"_s, u"<Верх>"_s}));
    EXPECT_EQ(f.form.ParentHandle(), master);
    // A master without children starts the numbering at 1.
    EXPECT_EQ(Entries(f.Names()), QStringList{u"Статья 1"_s});

    // Index 2 is "Верх". It has one live child, "Середина", so the proposal becomes "Статья 2",
    // and its deleted child now joins the list.
    f.form.MastersBox()->setCurrentIndex(2);
    EXPECT_EQ(f.form.ParentHandle(), top);
    EXPECT_EQ(Entries(f.Names()), (QStringList{u"Статья 2"_s, u"Удалённая вверху"_s}));
    f.Names()->setCurrentIndex(1);
    EXPECT_EQ(f.form.ItemHandle(), gone);

    // A parent callback decides the chain; one level offers one ancestor.
    TInsertItemForm form;
    // The levels and the callback are set before InitLists, which builds the chain from them.
    form.SetParentLevels(1);
    // The real parent of the master is "Середина", so seeing "Корень" in the box proves that the
    // callback replaces the tree's own parent link.
    form.SetOnGetParent([&](TKvorItem *item) -> TKvorItem * { return item == master ? root : nullptr; });
    form.SetMaster(master);
    form.InitLists(nullptr);
    EXPECT_EQ(Entries(form.MastersBox()), (QStringList{u"Низ"_s, u"Корень"_s}));
}

TEST_F(InsertItemForm, TypedTextIsANewItemAndAnEmptyNameIsRefusedWithTheDialogKeptOpen)
{
    ScriptedMessageService messages;
    TCustomHeaderItem *master = Add(nullptr, u"Затраты"_s);
    Add(master, u"Удалённая"_s, {efDELETED});
    // Ninety characters exceed the typing limit of 79, which lets the test tell typed text from an
    // offered name.
    const QString longName = QString(90, u'ж');
    TCustomHeaderItem *longGone = Add(master, longName, {efDELETED});
    ShownInsertForm f(master);
    ASSERT_TRUE(f.Names()->hasFocus()) << "the name box comes first";

    // Typing stops at 79 characters, but a longer offered name stays whole and names its item.
    f.Type(QString(85, u'я'));
    EXPECT_EQ(f.form.NewItemName(), QString(79, u'я'));
    // Entry 0 is the proposal and the deleted children follow in the order they were made, so the
    // long name is entry 2.
    f.Names()->setCurrentIndex(2);
    EXPECT_EQ(f.form.NewItemName(), longName);
    EXPECT_EQ(f.form.ItemHandle(), longGone);

    // Blanks count as no name, because the text is trimmed before it is checked.
    f.Type(u"   "_s);
    QTest::mouseClick(f.form.OkButton(), Qt::LeftButton);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().Text, u"Название статьи обязательно должно быть задано!"_s);
    EXPECT_EQ(messages.Last().Caption, u"Ошибка"_s);
    EXPECT_TRUE(f.form.isVisible());
    // Rejected is also the result of a dialog that has not finished, so it is the visibility check
    // that shows the form stayed open.
    EXPECT_EQ(f.form.result(), QDialog::Rejected);
    EXPECT_TRUE(f.Names()->hasFocus());

    f.Type(u"  Новая статья  "_s);
    EXPECT_EQ(f.form.NewItemName(), u"Новая статья"_s);
    EXPECT_EQ(f.form.ItemHandle(), nullptr);
    // Typing the name of a deleted child exactly picks that child.
    f.Type(u"Удалённая"_s);
    EXPECT_NE(f.form.ItemHandle(), nullptr);
    // The match with a deleted child is exact in letter case, so this spelling stands for a new
    // item.
    f.Type(u"удалённая"_s);
    EXPECT_EQ(f.form.ItemHandle(), nullptr);

    // The name is not blank now, so the form closes and the message count stays at the one from
    // the refusal.
    QTest::mouseClick(f.form.OkButton(), Qt::LeftButton);
    EXPECT_EQ(messages.Count(), 1);
    EXPECT_EQ(f.form.result(), QDialog::Accepted);
    EXPECT_FALSE(f.form.isVisible());
}

// The parent argument works both ways: it brings the master in and takes out the parent chosen in
// the box. The picked item only comes out.
TEST_F(InsertItemForm, ExecuteHandsBackTheParentChosenLastAndThePickedItem)
{
    TCustomHeaderItem *top = Add(nullptr, u"Верх"_s);
    TCustomHeaderItem *master = Add(top, u"Низ"_s);
    TCustomHeaderItem *gone = Add(top, u"Удалённая"_s, {efDELETED});

    TInsertItemForm form;
    form.SetOnGetName(StemNames);
    TKvorItem *parent = master;
    // Starts as the master so that a picked item left unwritten would fail the comparison below.
    TKvorItem *picked = master;
    WhenModal<TInsertItemForm>([&](TInsertItemForm *d) {
        // The parent must be chosen before the name, because changing it refills the name box and
        // would drop an earlier choice.
        d->MastersBox()->setCurrentIndex(1);
        d->ItemNameBox()->setCurrentIndex(1);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(form.Execute(parent, nullptr, picked));
    EXPECT_EQ(parent, top);
    EXPECT_EQ(picked, gone);

    // No driver is queued here, so the null master has to be refused before a dialog is shown.
    TKvorItem *none = nullptr;
    EXPECT_THROW(form.Execute(none, nullptr, picked), EAssertionFailed);
}

// OK follows whether the edit is empty, while blanks are caught only when OK is pressed. Both
// checks run in one session, which also shows that a refusal leaves the dialog usable.
TEST(RenameItemForm, OffersOkOnlyForANameAndRefusesBlanks)
{
    ScriptedMessageService messages;
    TRenameItemForm form;
    EXPECT_EQ(form.windowTitle(), u"Переименование статьи"_s);
    EXPECT_EQ(form.size(), QSize(368, 92));
    EXPECT_EQ(form.OkButton()->text(), u"&Ok"_s);
    EXPECT_EQ(form.NameEdit()->maxLength(), 79);

    QString name = u"Старое"_s;
    WhenModal<TRenameItemForm>([&](TRenameItemForm *d) {
        EXPECT_EQ(d->NameEdit()->text(), u"Старое"_s);
        EXPECT_TRUE(d->OkButton()->isEnabled());
        d->NameEdit()->selectAll();
        QTest::keyClick(d->NameEdit(), Qt::Key_Delete);
        EXPECT_FALSE(d->OkButton()->isEnabled());

        TypeText(d->NameEdit(), u"   "_s);
        ASSERT_TRUE(d->OkButton()->isEnabled());
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        ASSERT_EQ(messages.Count(), 1);
        EXPECT_EQ(messages.Last().Text, u"Название статьи обязательно должно быть задано!"_s);
        EXPECT_EQ(messages.Last().Kind, mdtError);
        ASSERT_TRUE(d->isVisible());

        // The refused blanks are still in the edit and the new text goes after them, which gives "
        // Новое " with its outer blanks. Unlike the insert form, this dialog does not trim the
        // result.
        TypeText(d->NameEdit(), u"Новое "_s);
        // Return in the edit presses the default button, so it must confirm just as a click on OK
        // does.
        QTest::keyClick(d->NameEdit(), Qt::Key_Return);
    });
    ASSERT_TRUE(form.Execute(name));
    EXPECT_EQ(name, u"   Новое "_s) << "a visible name is taken as typed";
    EXPECT_EQ(messages.Count(), 1);
}

namespace {

// Records the calls of the dialog's overridable steps.
class RecordingChangedDialog : public TCustomChangedDialog
{
public:
    // Shared by both steps, so that the list also shows their order.
    QStringList Calls;
    int MasterChanges = 0;

protected:
    void MasterChanged() override { ++MasterChanges; }
    void AssignParams(TKvorCreateStruct *, void *Arg) override
    {
        // The untyped argument reaches this step as it was given to Execute. The cast holds only
        // because the test passes the address of an int.
        Calls << u"Assign %1"_s.arg(*static_cast<int *>(Arg));
    }
    void AskParams(TKvorCreateStruct *) override { Calls << u"Ask"_s; }
};

} // namespace

// AssignParams runs on each Execute before the dialog is shown, and AskParams only when OK ends
// it. A cancelled run therefore records "Assign 7" alone, and a confirmed one records "Assign 7"
// and then "Ask".
TEST(CustomChangedDialog, TakesAndGivesBackItsValuesInOrderAndOpensItsHelp)
{
    ScriptedMessageService messages;
    ItemDialogTree tree;
    TCustomHeaderItem *item = tree.Add(nullptr, u"Изделие"_s);
    TDataItemCreateStruct record;
    int arg = 7;

    RecordingChangedDialog dialog;
    EXPECT_EQ(dialog.size(), QSize(448, 160));
    EXPECT_EQ(dialog.HelpButton()->text(), u"&Помощь"_s);
    EXPECT_EQ(dialog.Master(), nullptr);
    EXPECT_EQ(dialog.Project(), nullptr);
    EXPECT_EQ(dialog.DlgStatus(), cdsNone);
    dialog.SetMaster(item);
    // Setting the same master again must not count as a change, so MasterChanged runs once for the
    // two calls.
    dialog.SetMaster(item);
    EXPECT_EQ(dialog.MasterChanges, 1);
    dialog.SetDlgStatus(cdsEdit);
    EXPECT_EQ(dialog.DlgStatus(), cdsEdit);

    WhenModal<RecordingChangedDialog>([](RecordingChangedDialog *d) { d->CancelButton()->click(); });
    EXPECT_FALSE(dialog.Execute(&record, &arg));
    EXPECT_EQ(dialog.Calls, QStringList{u"Assign 7"_s});

    dialog.Calls.clear();
    // The context has to be set before the dialog runs, as the help button uses it while the
    // dialog is open.
    dialog.SetHelpContext(20617);
    WhenModal<RecordingChangedDialog>([&](RecordingChangedDialog *d) {
        // Help must not end the dialog; OK is pressed afterwards in the same session.
        QTest::mouseClick(d->HelpButton(), Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(dialog.Execute(&record, &arg));
    EXPECT_EQ(dialog.Calls, (QStringList{u"Assign 7"_s, u"Ask"_s}));
    ASSERT_EQ(messages.Count(), 1) << "no help page exists for the context here";
    EXPECT_EQ(messages.Last().Text, HelpNotInstalledText());

    // A null record is refused before the dialog is shown, so no driver is needed.
    EXPECT_THROW(dialog.Execute(nullptr, &arg), EAssertionFailed);
}
