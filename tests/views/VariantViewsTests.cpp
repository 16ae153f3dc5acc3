// Windows on a real variant: the variant document of the shell's model under
// its view manager, opened through the view manager and driven as a user
// drives them, with mouse clicks and keys sent to the focused widget.
#include "VariantViewTestSupport.h"

#include "core/HelpContexts.h"
#include "views/QivInplaceEdit.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class VariantViewTest : public VariantViewFixture
{
protected:
    // Right-clicks Target (a context-menu request at Pos) and answers the
    // popup menu that opened, closed again; null when none opened.
    static QWidget *RightClick(QWidget *Target, QPoint Pos)
    {
        QPointer<QWidget> opened;
        QTimer::singleShot(0, [&opened] {
            opened = QApplication::activePopupWidget();
            if (opened)
                opened->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, Pos, Target->mapToGlobal(Pos));
        QApplication::sendEvent(Target, &event);
        QApplication::processEvents();
        QWidget *menu = opened ? opened.data() : QApplication::activePopupWidget();
        if (QWidget *left = QApplication::activePopupWidget())
            left->close();
        return menu;
    }
};

TEST_F(VariantViewTest, ActiveFactorsLiveOnTheVariantPerFamilyAndEveryWindowHearsOfAChange)
{
    TestViewForm *a = Open(m_manager.get(), 2);
    TestViewForm *b = Open(m_manager.get(), 21);
    Flush();
    a->Received.clear();
    b->Received.clear();

    m_manager->SetActiveFactors(22, 2);
    EXPECT_EQ(section->Factor, 2);
    EXPECT_EQ(m_manager->GetActiveFactors(22), 2);
    Flush();
    for (TestViewForm *form : {a, b}) {
        ASSERT_EQ(form->ReceivedCount(VmFactorsChanged), 1);
        EXPECT_EQ(form->Received.back().WParam, 22u);
        EXPECT_EQ(form->Received.back().LParam, reinterpret_cast<intptr_t>(static_cast<TKvorObject *>(section)));
    }

    // A family the variant does not have: no factor, nothing stored, nothing announced.
    a->Received.clear();
    EXPECT_EQ(m_manager->GetActiveFactors(77), -1);
    m_manager->SetActiveFactors(77, 1);
    Flush();
    EXPECT_EQ(a->ReceivedCount(VmFactorsChanged), 0);
}

TEST_F(VariantViewTest, TheFormCreationReachesEveryOverrideOfTheWindowOpenedByKind)
{
    TestSectionForm *form = OpenSection();
    ASSERT_NE(form, nullptr);
    for (const char *call :
         {"SetDefaultViewParams", "InitColCount", "CreateRootReflector", "GetTestString", "HasSubColumns", "ReadShowUnit"})
        EXPECT_TRUE(form->Calls.contains(QString::fromLatin1(call))) << call;
    // The overrides' answers took effect: the root row, the sample text, the rows.
    ASSERT_NE(form->RootReflector(), nullptr);
    EXPECT_EQ(form->RootReflector()->Item(), root);
    EXPECT_EQ(form->TestString(), u"000000.00"_s);
    ASSERT_EQ(form->ReflexCount(), 3);   // "Итого", "Статья А", "Статья Б"
    EXPECT_EQ(form->Reflectors(1)->Item(), a);
    // The fixed rows (sub-column titles, the root row) and the cells paint.
    EXPECT_FALSE(form->grItems->viewport()->grab().isNull());
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(VariantViewTest, AWindowWhoseCreationFailsIsFreedAndTheErrorShown)
{
    EXPECT_EQ(m_manager->Perform(VmOpenView, 24, 0), 0);
    Flush();
    EXPECT_EQ(m_manager->Count(), 0);
    EXPECT_TRUE(m_area->subWindowList().isEmpty());
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Text, u"Раздел недоступен"_s);
    EXPECT_EQ(m_messages.Last().Caption, u"Ошибка"_s);

    // The next window of the variant opens as usual.
    EXPECT_NE(OpenSection(), nullptr);
    EXPECT_EQ(m_manager->Count(), 1);
}

TEST_F(VariantViewTest, ADoubleClickOpensTheEditorOnADataCellAndChoosesTheFactorOnASubColumnTitle)
{
    TestSectionForm *form = OpenSection();
    TestSectionForm *other = OpenSection(25);
    TQivDrawGrid *grid = form->grItems;
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, Cell(form, 1, 1, 1).center());
    ASSERT_TRUE(grid->EditorMode());
    ASSERT_NE(grid->InplaceEditor(), nullptr);
    EXPECT_TRUE(grid->InplaceEditor()->isVisible());
    EXPECT_EQ(grid->InplaceEditor()->text(), u"11,0"_s);
    EXPECT_EQ(grid->Row(), grid->FixedRows() + 1);
    EXPECT_EQ(FocusedIn(grid), grid->InplaceEditor());
    QTest::keyClick(FocusedIn(grid), Qt::Key_Escape);
    EXPECT_FALSE(grid->EditorMode());

    // The title row of the sub-columns: the price becomes the computed one in
    // every window of the section.
    const QRect title = grid->CellRect(grid->FixedCols() + 2, 0);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, title.center());
    EXPECT_EQ(section->Factor, 2);
    Flush();
    EXPECT_EQ(other->CurrentFactor(), 2);
    EXPECT_FALSE(grid->EditorMode());
}

TEST_F(VariantViewTest, APlanWindowOpensItsMenuOnTheRightButtonAndItsEditorItsOwnMenu)
{
    TestSectionForm *form = OpenSection();
    TQivDrawGrid *grid = form->grItems;

    // A right click on the cells of a plan window opens the window's menu.
    EXPECT_EQ(RightClick(grid->viewport(), Cell(form, 1, 1, 1).center()), form->PopupMenu);

    // The editor's menu is the window's own: undo, cut, copy, paste, select all.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, Cell(form, 1, 1, 1).center());
    ASSERT_TRUE(grid->EditorMode());
    QWidget *menu = RightClick(grid->InplaceEditor(), QPoint(3, 3));
    EXPECT_EQ(menu, form->EditorPopupMenu);
    QStringList items;
    for (QAction *action : form->EditorPopupMenu->actions())
        if (!action->isSeparator())
            items << action->text();
    EXPECT_EQ(items, (QStringList{u"Отменить"_s, u"Вырезать"_s, u"Копировать"_s, u"Вставить"_s, u"Выделить все"_s}));
}

TEST_F(VariantViewTest, FormKeysReachTheWindowWhileTheGridOrItsEditorHasTheFocus)
{
    TestSectionForm *form = OpenSection();
    TQivDrawGrid *grid = form->grItems;
    grid->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(FocusedIn(grid), grid);

    // Alt+F10: the window's menu below the current cell.
    QTest::keyClick(FocusedIn(grid), Qt::Key_F10, Qt::AltModifier);
    EXPECT_TRUE(form->PopupMenu->isVisible());
    EXPECT_EQ(form->PopupMenu->pos(), PointBelowCurrentCell(grid));
    form->PopupMenu->close();

    // Ctrl+F1: the window's help (not installed here).
    QTest::keyClick(FocusedIn(grid), Qt::Key_F1, Qt::ControlModifier);
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Text, HelpNotInstalledText());
    EXPECT_FALSE(form->CanCallMainHelp());

    // The keys the grid uses stay with it.
    const int col = grid->Col();
    QTest::keyClick(FocusedIn(grid), Qt::Key_Right);
    EXPECT_EQ(grid->Col(), col + 1);

    // With the editor open the window's keys still reach the window.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, Cell(form, 1, 1, 1).center());
    ASSERT_EQ(FocusedIn(grid), grid->InplaceEditor());
    QTest::keyClick(FocusedIn(grid), Qt::Key_F10, Qt::AltModifier);
    EXPECT_TRUE(form->PopupMenu->isVisible());
    form->PopupMenu->close();
}

TEST_F(VariantViewTest, TypingIntoACellStoresTheValueEvaluatesTheSectionAndRefreshesEveryGrid)
{
    TestSectionForm *form = OpenSection();
    TestSectionForm *other = OpenSection(25);
    Flush();
    const int before = form->GridRefreshes + other->GridRefreshes;
    const int otherBefore = other->GridRefreshes;
    TQivDrawGrid *grid = form->grItems;

    // Widened to show period 2 whole, double click the quantity of "Статья А"
    // there, type 7, Enter.
    form->resize(form->width() + 300, form->height());
    Flush();
    ASSERT_FALSE(Cell(form, 1, 2, 1).isEmpty());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, Cell(form, 1, 2, 1).center());
    ASSERT_EQ(FocusedIn(grid), grid->InplaceEditor());
    QTest::keyClick(FocusedIn(grid), '7');
    QTest::keyClick(FocusedIn(grid), Qt::Key_Return);

    EXPECT_FALSE(grid->EditorMode());
    EXPECT_DOUBLE_EQ(Value(a, 2, 1), 7.0);
    EXPECT_DOUBLE_EQ(Value(a, 1, 1), 11.0);
    // The section's total was evaluated over the changed period.
    ASSERT_EQ(total->Evaluations.size(), 1u);
    EXPECT_EQ(total->Evaluations[0].first, 2);
    EXPECT_DOUBLE_EQ(Value(total, 2, 1), 7.0 + 22.0);
    // The variant knows it changed; every grid of the variant was refreshed.
    EXPECT_TRUE(Project()->GetDirty());
    EXPECT_GT(other->GridRefreshes, otherBefore);
    EXPECT_GE(form->GridRefreshes + other->GridRefreshes, before + 2);
    const QString shown =
        EditorTextIn(other->grItems, other->grItems->FixedCols() + 3 + 1, other->grItems->FixedRows() + 1);
    EXPECT_EQ(shown, u"7,0"_s);
    EXPECT_EQ(m_messages.Count(), 0);
}

} // namespace
