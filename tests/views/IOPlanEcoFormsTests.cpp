// Economic and plan input grids: the edit road through plan rows up to the
// evaluation of the top item and the refresh of every grid of the variant,
// cursor modes, deleting and restoring rows, copy and clear commands, the
// current factor shared by a family's windows, menus and sheet names.
#include "IOFormTestSupport.h"

#include "views/InsertItemForms.h"

#include "ItemDialogTestSupport.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QContextMenuEvent>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

using PlanForm = PlanFormFixture;

// A right click as the platform delivers it: the button, then the context menu request.
void RightClick(QWidget *Widget, QPoint At)
{
    QTest::mouseClick(Widget, Qt::RightButton, {}, At);
    QContextMenuEvent request(QContextMenuEvent::Mouse, At, Widget->mapToGlobal(At));
    QApplication::sendEvent(Widget, &request);
}

TEST_F(PlanForm, AnEditEvaluatesTheTopItemOnceAndRefreshesEveryGridWithoutReinitialising)
{
    TestPlanForm *form = OpenPlan();
    TestPlanForm *other = OpenPlan();
    Flush();
    const int inits = form->ColumnInits + other->ColumnInits;
    const int refreshes = other->GridRefreshes;

    Type(form, 1, 2, 0, u"12,5"_s);   // "Статья А", third period, value
    Currency stored;
    a->GetData(stored, 3, 0);
    EXPECT_EQ(stored.Raw(), 125000);
    EXPECT_EQ(top->Evaluations, (std::vector<std::pair<int, int>>{{3, 3}}));
    EXPECT_TRUE(a->Evaluations.empty());
    EXPECT_TRUE(root->Evaluations.empty());
    EXPECT_EQ(other->GridRefreshes, refreshes + 1);
    EXPECT_GE(form->GridRefreshes, 1);
    EXPECT_EQ(form->ColumnInits + other->ColumnInits, inits);

    // The same value again: no store, no evaluation, no refresh.
    Type(form, 1, 2, 0, u"12,5"_s);
    EXPECT_EQ(top->Evaluations.size(), 1u);
    EXPECT_EQ(other->GridRefreshes, refreshes + 1);

    // A refused value: the error with the typed text and reason, the old value back.
    static_cast<TestPlanEcoReflector *>(form->Reflectors(1))->Refused = 7;
    Type(form, 1, 2, 0, u"7"_s);
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Text, u"Ошибка: некорректные данные - 7 (Значение 7 не принято)"_s);
    a->GetData(stored, 3, 0);
    EXPECT_EQ(stored.Raw(), 125000);

    Type(form, 1, 2, 0, u"12a"_s);
    EXPECT_EQ(m_messages.Count(), 2);
    EXPECT_EQ(m_messages.Last().Kind, mdtWarning);
    a->GetData(stored, 3, 0);
    EXPECT_EQ(stored.Raw(), 125000);
}

TEST_F(PlanForm, CursorModes)
{
    // One column per period: a plan variant goes right, a fact variant down.
    TestPlanForm *one = OpenPlan(1);
    EXPECT_EQ(one->AfterEdit(), aeRight);
    EXPECT_TRUE(one->sbEditZ->isHidden());
    Project()->IsFact = true;
    TestPlanForm *fact = OpenPlan(1);
    EXPECT_EQ(fact->AfterEdit(), aeDown);
    EXPECT_TRUE(fact->sbEditDown->isChecked());
    Project()->IsFact = false;

    // With three sub-columns no mode is chosen until a button is pressed.
    TestPlanForm *form = OpenPlan();
    EXPECT_EQ(form->AfterEdit(), aeNone);
    EXPECT_FALSE(form->sbEditZ->isHidden());
    const int fc = form->grItems->FixedCols();
    const int fr = form->grItems->FixedRows();
    Type(form, 1, 0, 0, u"1"_s);
    EXPECT_EQ(form->grItems->Col(), fc);

    // By period: through the sub-columns, then the next row's first sub-column.
    form->sbEditZ->click();
    EXPECT_EQ(form->AfterEdit(), aeZ);
    Type(form, 1, 4, 0, u"1"_s);
    EXPECT_EQ(form->grItems->Col(), fc + 13);
    Type(form, 1, 4, 1, u"1"_s);
    EXPECT_EQ(form->grItems->Col(), fc + 14);
    Type(form, 1, 4, 2, u"1"_s);
    EXPECT_EQ(form->grItems->Col(), fc + 12);
    EXPECT_EQ(form->grItems->Row(), fr + 2);

    // Down the column, skipping rows that cannot be edited; the last row stays.
    form->sbEditDown->click();
    EXPECT_FALSE(form->sbEditZ->isChecked());
    Type(form, 2, 0, 0, u"5"_s);
    EXPECT_EQ(form->grItems->Row(), fr + 2);
    form->sbEditDown->click();   // up again: no mode
    EXPECT_EQ(form->AfterEdit(), aeNone);

    // The mode the user left is kept for the windows of the kind opened
    // later, whatever their opening mode; a button the window hides is not
    // brought back.
    TestPlanForm *again = OpenPlan(1);
    EXPECT_EQ(again->AfterEdit(), aeNone);
    EXPECT_FALSE(again->sbEditRight->isChecked());
    again->sbEditDown->click();
    again->close();
    TestPlanForm *reopened = OpenPlan();
    EXPECT_EQ(reopened->AfterEdit(), aeDown);
    EXPECT_TRUE(reopened->sbEditDown->isChecked());
    reopened->sbEditZ->click();
    EXPECT_EQ(OpenPlan()->AfterEdit(), aeZ);
    TestPlanForm *narrow = OpenPlan(1);
    EXPECT_TRUE(narrow->sbEditZ->isHidden());
    EXPECT_EQ(narrow->AfterEdit(), aeRight);
}

TEST_F(PlanForm, DeletingRows)
{
    TestPlanForm *form = OpenPlan();
    const int fr = form->grItems->FixedRows();

    struct Case {
        int Row;
        QString Warning;
    };
    a->Deletable = false;
    for (const Case &c : {Case{0, u"Для удаления статьи \"Итого\" сначала должны быть удалены все ее подстатьи!"_s},
                          Case{1, u"Статья \"Статья А\" не может быть удалена!"_s}}) {
        form->grItems->SetRow(fr + c.Row);
        form->DeleteCurrentItem();
        ASSERT_GE(m_messages.Count(), 1);
        EXPECT_EQ(m_messages.Last().Text, c.Warning);
        EXPECT_EQ(m_messages.Last().Caption, u"Предупреждение"_s);
    }
    EXPECT_EQ(form->ReflexCount(), 3);

    // A "No" keeps the row.
    m_messages.Clear();
    form->grItems->SetRow(fr + 2);
    m_messages.Answer(mrNo);
    form->DeleteCurrentItem();
    EXPECT_EQ(m_messages.Last().Text, u"Удалить статью \"Статья Б\" ?"_s);
    EXPECT_EQ(form->ReflexCount(), 3);

    // A system item stays in the model with the deleted mark; the rows follow.
    form->grItems->SetRow(fr + 2);
    m_messages.Answer(mrYes);
    form->DeleteCurrentItem();
    Flush();
    EXPECT_TRUE(b->FlagSet(0x80));
    EXPECT_EQ(b->GetParent(), top);
    EXPECT_EQ(form->ReflexCount(), 2);
    EXPECT_EQ(top->Evaluations.back(), std::make_pair(0, Project()->Range));   // group 2 from period 0

    // The insert dialog of its parent offers it for restoring.
    form->grItems->SetRow(fr + 1);
    WhenModal<TInsertItemForm>([](TInsertItemForm *d) {
        const int index = d->ItemNameBox()->findText(u"Статья Б"_s);
        ASSERT_GE(index, 0);
        d->ItemNameBox()->setCurrentIndex(index);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    form->InsertNewItem(nullptr, nullptr);
    Flush();
    EXPECT_FALSE(b->FlagSet(0x80));
    ASSERT_EQ(form->ReflexCount(), 3);
    EXPECT_EQ(form->Reflectors(2)->Item(), b);
    EXPECT_EQ(form->grItems->Row(), fr + 2);

    // A user item is freed.
    auto *user = new PlanTestItem(Family21(), 2, 256, u"Своя"_s, false);
    user->SetParent(top);
    form->Perform(VmUpdateOtherViews, 0, 0);
    ASSERT_EQ(form->ReflexCount(), 4);
    form->grItems->SetRow(fr + 3);
    m_messages.Answer(mrYes);
    form->DeleteCurrentItem();
    Flush();
    EXPECT_EQ(top->GetChildrenCount(), 2);
    EXPECT_EQ(form->ReflexCount(), 3);
}

// The delete command runs no events of its own: the row goes once the events
// queued before the answer have run, every grid of the variant following; a
// row those events took away meanwhile is left alone.
TEST_F(PlanForm, AConfirmedDeleteWaitsForTheEventsQueuedBeforeIt)
{
    TestPlanForm *form = OpenPlan();
    TestPlanForm *other = OpenPlan();
    Flush();
    const int fr = form->grItems->FixedRows();
    const auto deleteRow = [&](int K) {
        form->grItems->SetRow(fr + K);
        form->grItems->setFocus();
        QTest::keyClick(FocusedIn(form->grItems), Qt::Key_F10, Qt::AltModifier);
        ASSERT_TRUE(form->PopupMenu->isVisible());
        m_messages.Answer(mrYes);
        QTest::mouseClick(form->PopupMenu, Qt::LeftButton, {},
                          form->PopupMenu->actionGeometry(form->miDelete).center());
    };

    bool queuedRan = false;
    bool deletedBefore = true;
    QMetaObject::invokeMethod(form, [&] { queuedRan = true; deletedBefore = b->FlagSet(0x80); }, Qt::QueuedConnection);
    const int refreshes = other->GridRefreshes;
    deleteRow(2);   // "Статья Б"
    EXPECT_EQ(m_messages.Last().Text, u"Удалить статью \"Статья Б\" ?"_s);
    EXPECT_FALSE(queuedRan);
    Flush();
    EXPECT_TRUE(queuedRan);
    EXPECT_FALSE(deletedBefore);
    EXPECT_TRUE(b->FlagSet(0x80));
    EXPECT_EQ(form->ReflexCount(), 2);
    EXPECT_EQ(other->ReflexCount(), 2);
    EXPECT_GT(other->GridRefreshes, refreshes);

    // "Статья А" taken away by an event queued before the answer: no second delete.
    QMetaObject::invokeMethod(form, [&] { a->SetDeleted(true); form->UpdateView(nullptr); }, Qt::QueuedConnection);
    const std::size_t evaluations = top->Evaluations.size();
    deleteRow(1);
    Flush();
    EXPECT_EQ(form->ReflexCount(), 1);
    EXPECT_EQ(top->Evaluations.size(), evaluations);
}

TEST_F(PlanForm, InsertingANewItemPlacesItAfterTheCurrentRow)
{
    top->SetExpandedIn(600, true);
    TestPlanForm *form = OpenPlan();
    const int fr = form->grItems->FixedRows();
    form->grItems->SetRow(fr + 1);   // "Статья А", a leaf: the new item goes under "Итого"
    WhenModal<TInsertItemForm>([](TInsertItemForm *d) {
        d->ItemNameBox()->setEditText(u"Новая"_s);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    form->InsertNewItem(nullptr, nullptr);
    Flush();
    ASSERT_EQ(top->GetChildrenCount(), 3);
    TKvorItem *added = top->GetChildren(1);
    EXPECT_EQ(added->GetName(), u"Новая"_s);
    EXPECT_EQ(added->GetGroupNo(), 2);
    EXPECT_EQ(added->GetIdentNo(), 256);
    EXPECT_EQ(added->GetParent(), top);
    EXPECT_NE(dynamic_cast<TCustomHeaderItem *>(added), nullptr);
    ASSERT_EQ(form->ReflexCount(), 4);
    EXPECT_EQ(form->Reflectors(2)->Item(), added);
    EXPECT_EQ(form->grItems->Row(), fr + 2);

    // Under a parent of group 6 a new item takes group 4.
    auto *six = new PlanTestItem(Family21(), 6, 40, u"Шесть"_s);
    TKvorItem *built = form->BuildNewItem(Family21(), six, nullptr);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->GetGroupNo(), 4);
    EXPECT_EQ(built->GetParent(), six);
}

TEST_F(PlanForm, DraggingARowReordersSiblingsOnly)
{
    top->SetExpandedIn(600, true);
    TestPlanForm *form = OpenPlan();
    const int fr = form->grItems->FixedRows();
    form->grItems->OnRowMoved(form->grItems, fr + 2, fr);   // onto its parent's row: nothing
    EXPECT_EQ(top->GetChildren(0), a);
    form->grItems->OnRowMoved(form->grItems, fr + 2, fr + 1);
    Flush();
    EXPECT_EQ(top->GetChildren(0), b);
    EXPECT_EQ(top->GetChildren(1), a);
    EXPECT_EQ(form->Reflectors(1)->Item(), b);   // every window rebuilt its rows
}

TEST_F(PlanForm, CopyAndClearCommands)
{
    TestPlanForm *form = OpenPlan();
    const int fc = form->grItems->FixedCols();
    const int fr = form->grItems->FixedRows();
    const int last = Project()->Range;

    // A row from period 3 on, value sub-column.
    form->grItems->SetRow(fr + 1);
    form->grItems->SetCol(fc + 2 * 3);
    form->miCopyStr->trigger();
    for (int p = 4; p <= last; ++p)
        EXPECT_DOUBLE_EQ(Value(a, p), 23.0) << p;
    EXPECT_DOUBLE_EQ(Value(b, 4), 34.0);
    EXPECT_EQ(top->Evaluations.back(), std::make_pair(4, last));

    // A period into the next one, for every row.
    form->grItems->SetCol(fc + 3 * 5 + 1);   // period 6, quantity
    form->miCopyPeriod->trigger();
    EXPECT_DOUBLE_EQ(Value(b, 7, 1), 36.0);
    EXPECT_DOUBLE_EQ(Value(b, 8, 1), 38.0);

    // At the last period nothing is copied.
    form->grItems->SetCol(fc + 3 * (last - 1));
    const size_t evaluations = top->Evaluations.size();
    form->miCopyPeriod->trigger();
    form->miCopyStr->trigger();
    EXPECT_EQ(top->Evaluations.size(), evaluations);

    // Clearing a row from the current period on.
    form->grItems->SetRow(fr + 2);
    form->grItems->SetCol(fc + 3 * 9);
    form->miDelStr->trigger();
    EXPECT_DOUBLE_EQ(Value(b, 9), 39.0);
    EXPECT_DOUBLE_EQ(Value(b, 10), 0.0);
    EXPECT_DOUBLE_EQ(Value(b, last), 0.0);
}

TEST_F(PlanForm, F5TogglesTheComputedIndicatorInEveryWindowOfTheFamily)
{
    TestPlanForm *form = OpenPlan();
    TestPlanForm *other = OpenPlan();
    EXPECT_EQ(form->CurrentFactor(), 0);
    form->miChangeActiveFactor->trigger();
    Flush();
    EXPECT_EQ(other->CurrentFactor(), 2);
    other->miChangeActiveFactor->trigger();
    Flush();
    EXPECT_EQ(form->CurrentFactor(), 0);

    // A quantity factor is left alone.
    form->SetCurrentFactor(1);
    form->miChangeActiveFactor->trigger();
    EXPECT_EQ(other->CurrentFactor(), 1);

    // A double click on a sub-column title chooses it.
    const QRect cell = other->grItems->CellRect(other->grItems->FixedCols() + 2, 0);
    QTest::mouseDClick(other->grItems->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(form->CurrentFactor(), 2);

    // With two sub-columns the command is hidden.
    TestPlanForm *two = OpenPlan(2);
    two->CheckMenus(two->grItems->Col(), two->grItems->Row());
    EXPECT_FALSE(two->miChangeActiveFactor->isVisible());
}

TEST_F(PlanForm, MenusFollowTheRowAndTheReadOnlyState)
{
    TestPlanForm *form = OpenPlan();
    const int fc = form->grItems->FixedCols();
    const int fr = form->grItems->FixedRows();
    b->SetFlags(0x10000000, true);   // no quantity edit

    struct Case {
        int Row, Sub;
        bool Rename, Delete, CopyStr;
    };
    a->System = false;
    for (const Case &c : {Case{0, 0, false, false, false}, Case{1, 0, true, true, true},
                          Case{2, 1, false, true, false}, Case{2, 2, false, true, true}}) {
        form->CheckMenus(fc + 3 + c.Sub, fr + c.Row);
        EXPECT_EQ(form->miRename->isEnabled(), c.Rename) << c.Row;
        EXPECT_EQ(form->miDelete->isEnabled(), c.Delete) << c.Row;
        EXPECT_EQ(form->miCopyStr->isEnabled(), c.CopyStr) << c.Row << c.Sub;
        EXPECT_EQ(form->miDelStr->isEnabled(), c.CopyStr);
        EXPECT_TRUE(form->miInsert->isEnabled());
    }
    EXPECT_FALSE(form->miDelPeriod->isVisible());

    form->SetReadOnly(true);
    form->CheckMenus(fc + 3, fr + 1);
    for (QAction *action : {form->miRename, form->miInsert, form->miDelete, form->miCopyStr, form->miDelStr,
                            form->miCopyPeriod, form->miDelPeriod})
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
}

TEST_F(PlanForm, OpensAtItsFormSizeWithItsMenuOnTheRightButtonAndOnAltF10BelowTheCurrentCell)
{
    TestPlanForm *form = OpenPlan();
    Flush();
    // The client area, inside the frame and title bar.
    EXPECT_EQ(form->widget()->size(), QSize(524, 340));
    TQivDrawGrid *grid = form->grItems;
    RightClick(grid->viewport(),
                      grid->CellRect(grid->FixedCols(), grid->FixedRows() + 1).center());
    EXPECT_TRUE(form->PopupMenu->isVisible());
    form->PopupMenu->close();
    grid->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(FocusedIn(grid), Qt::Key_F10, Qt::AltModifier);
    ASSERT_TRUE(form->PopupMenu->isVisible());
    EXPECT_EQ(form->PopupMenu->pos(), PointBelowCurrentCell(grid));
    form->PopupMenu->close();
}

// The commands' shortcuts act by the row under the cursor: the states are
// set again as the cursor moves and before a shortcut is looked up, not
// left from the row the menu was last opened on.
TEST_F(PlanForm, ShortcutsFollowTheCurrentRow)
{
    b->Deletable = false;
    TestPlanForm *form = OpenPlan();
    const int fr = form->grItems->FixedRows();
    QApplication::setActiveWindow(m_main.get());
    m_area->setActiveSubWindow(form);
    form->grItems->SetRow(fr + 1);
    form->grItems->setFocus(Qt::OtherFocusReason);
    const auto press = [&](Qt::Key Key, Qt::KeyboardModifiers Mods = {}) {
        QTest::keyClick(FocusedIn(form->grItems), Key, Mods);
        Flush();
    };

    // Down onto the row that cannot be deleted: the command is off and its key does nothing.
    press(Qt::Key_Down);
    ASSERT_EQ(form->grItems->Row(), fr + 2);
    EXPECT_FALSE(form->miDelete->isEnabled());
    m_messages.Clear();
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(m_messages.Count(), 0);
    EXPECT_EQ(form->ReflexCount(), 3);

    // Back up: the key asks and deletes.
    press(Qt::Key_Up);
    EXPECT_TRUE(form->miDelete->isEnabled());
    m_messages.Answer(mrYes);
    press(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_GE(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Text, u"Удалить статью \"Статья А\" ?"_s);
    EXPECT_TRUE(a->FlagSet(0x80));
    EXPECT_EQ(form->ReflexCount(), 2);

    // The cursor now stands on the row that cannot be deleted; what the model says of
    // a row under a still cursor is read again when the key comes.
    form->grItems->SetRow(fr + 1);
    ASSERT_EQ(form->Reflectors(1)->Item(), b);
    m_messages.Clear();
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(m_messages.Count(), 0);
    b->Deletable = true;
    m_messages.Answer(mrYes);
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(b->FlagSet(0x80));
}

// Sub-column 0 shows the price (kind 2), sub-column 2 the value (kind 0).
class SwappedKindsReflector : public TestPlanEcoReflector
{
public:
    using TestPlanEcoReflector::TestPlanEcoReflector;
    int ConvertIndex(int J) override { return J == 0 ? 2 : (J == 2 ? 0 : J); }
};

class SwappedKindsForm : public TestPlanForm
{
public:
    using TestPlanForm::TestPlanForm;
    int AddItem(TKvorItem *AItem) override { return AddReflector(new SwappedKindsReflector(AItem, this)); }
};

// A cell takes typing by the data kind it shows, not by the number of its
// sub-column: the row keeps its price closed, which sub-column 0 shows, and
// takes its value, which sub-column 2 shows.
TEST_F(PlanForm, ACellIsEditableByTheKindItShows)
{
    a->ClosedKind = 2;
    auto *form = MakeView<SwappedKindsForm>(m_manager.get(), 600, root, 3);
    form->show();
    const int row = form->grItems->FixedRows() + 1;   // "Статья А"
    const int period = form->grItems->FixedCols() + 2 * 3;   // the third period
    const auto stored = [&](int Kind) {
        Currency value;
        a->GetData(value, 3, Kind);
        return value.ToDouble();
    };
    const double price = stored(2);

    EXPECT_FALSE(EditorOpensIn(form->grItems, period, row));
    Type(form, 1, 2, 0, u"77"_s);
    EXPECT_DOUBLE_EQ(stored(2), price);

    EXPECT_TRUE(EditorOpensIn(form->grItems, period + 2, row));
    Type(form, 1, 2, 2, u"55"_s);
    EXPECT_DOUBLE_EQ(stored(0), 55.0);
    EXPECT_DOUBLE_EQ(stored(2), price);
}

TEST_F(PlanForm, CaptionAndSheetNames)
{
    TestPlanForm *form = OpenPlan();
    struct Case {
        QString Caption;
        QString Sheet;
    };
    for (const Case &c : {Case{u"Планируемые объемы продаж"_s, u"Объемы продаж"_s},
                          Case{u"Планирование реализации"_s, u"Реализация"_s},
                          Case{u"Планирование приобретения товаров"_s, u"Приобретение товаров"_s},
                          Case{u"План производства и реализации"_s, u"Произ-во и реализация"_s},
                          Case{u"Прочие: доходы [а/б]"_s, u"Прочие: доходы [а/б]"_s}}) {
        form->SetStoredCaption(c.Caption);
        EXPECT_EQ(form->BuildSheetName(), c.Sheet) << c.Caption.toStdString();
        QString sheet;
        form->OnGetXLCaption(form, sheet);
        EXPECT_EQ(sheet, c.Sheet);
    }

    // With a root item: its name first, cut so that the name stays within 30 characters.
    form->Answers[VmGetRootItem] = reinterpret_cast<intptr_t>(static_cast<TKvorObject *>(top));
    form->SetStoredCaption(u"Планирование реализации"_s);
    EXPECT_EQ(form->GetAliasCaption(), u"Итого. Планирование реализации"_s);
    EXPECT_EQ(form->BuildSheetName(), u"Итого Реализация"_s);
    top->ItemName = u"Очень длинное название корневой статьи"_s;
    const QString sheet = form->BuildSheetName();
    EXPECT_EQ(sheet, u"Очень длинное назва Реализация"_s);
    EXPECT_LE(sheet.size(), 30);

    // The workbook makes the name valid when it names the sheet.
    EXPECT_EQ(ValidSheetName(form->BuildSheetName()), u"Очень_длинное_назва_Реализация"_s);
}

TEST_F(PlanForm, OneColumnFormEditsEveryCellItsRowAllows)
{
    auto *form = MakeView<TIoOneColForm>(m_manager.get(), 600);
    form->AddItem(a);
    form->AddItem(top);
    form->Reinit();
    EXPECT_EQ(form->grItems->HeaderPeriod(), 1);
    EXPECT_EQ(form->grItems->FixedRows(), 0);
    EXPECT_EQ(form->CurrentFactor(), -1);
    EXPECT_FALSE(form->miChangeActiveFactor->isVisible());
    form->show();
    EXPECT_TRUE(EditorOpensIn(form->grItems, 3, 0));
    EXPECT_FALSE(EditorOpensIn(form->grItems, 3, 1));   // a row with children
    EXPECT_TRUE(form->Expandable());
}

} // namespace
