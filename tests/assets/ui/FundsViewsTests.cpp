// The fixed-asset windows on a small monthly plan with the program's
// fixed-asset and investment sections, driven as a user drives them: opened
// through the view manager, values typed into the focused grid and Enter,
// commands by their keys, rows dragged by their name cells.
#include "assets/AssetFixtures.h"
#include "assets/ui/AssetsSubsystem.h"
#include "assets/ui/FundsDlgs.h"
#include "assets/ui/FundsViews.h"
#include "assets/ui/RatesViews.h"
#include "common/ModalDrivers.h"
#include "economics/ui/EcoWindowFixtures.h"
#include "views/GraphicReflectors.h"
#include "views/GridFormTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Checks the depreciation window and the window of opening asset costs through edits, charts,
// colours, deletion, dragging and insertion. A test adds its rows to the variant, calls Show,
// opens a window with OpenKind and then works on rows found by RowOf; stored and computed values
// are read straight from the rows with Kind. Show comes before OpenKind, since it attaches the
// variant and sets which groups are open. Where a change must reach other windows, a second window
// is opened and its VmUpdateGrid messages are counted before and after.
class FundsWindows : public EcoWindowFixture
{
protected:
    void SetUp() override
    {
        RegisterAssetsViews();
        RegisterStandardExpandRules();
        InstallExpandHook();
        EcoWindowFixture::SetUp();
        RegisterAssetFixtureClasses();
        v = std::make_unique<AssetVariant>();
    }
    // The variant shown, its groups open in both windows.
    void Show(std::initializer_list<TKvorItem *> Open = {})
    {
        Attach(*v);
        // The open state is kept for each window kind. A row inside a closed group would not be
        // listed, and RowOf would give -1 for it.
        for (TKvorItem *group : Open)
            for (quint16 kind : {VkDepreciation, VkOldFunds})
                group->SetExpandedIn(kind, true);
        for (quint16 kind : {VkDepreciation, VkOldFunds})
            v->Buildings->SetExpandedIn(kind, true);
    }
    void TearDown() override
    {
        // The base fixture is torn down while the expand hook is still installed, the reverse of
        // the order in SetUp.
        EcoWindowFixture::TearDown();
        RemoveExpandHook();
    }

    template <class Form>
    Form *OpenKind(quint16 Kind)
    {
        // Null when no window opened or it is of another class, so callers assert on the result.
        // The fixed size leaves room for the cells that the tests click, and Flush handles the
        // resize before a cell rectangle is read.
        auto *form = dynamic_cast<Form *>(FormFromParam(m_manager->Perform(VmOpenView, Kind, 0)));
        if (form) {
            form->resize(1200, 500);
            form->grItems->resize(1100, 420);
            Flush();
        }
        return form;
    }
    template <class Form>
    static int RowOf(Form *F, TKvorItem *Item)
    {
        // Answers the grid row, fixed rows included, or -1 for an item that is not listed.
        // Reflectors are counted without the fixed rows: with one fixed row, reflector 3 is grid
        // row 4, and callers subtract FixedRows to go back.
        for (int k = 0; k < F->ReflexCount(); ++k)
            if (F->Reflectors(k)->Item() == Item)
                return F->grItems->FixedRows() + k;
        return -1;
    }
    template <class Form>
    static void Press(Form *F, TKvorItem *Item, QKeyCombination Key)
    {
        // The commands act on the current row, so it is set before the key is sent; the key goes
        // to whatever inside the grid holds the focus.
        F->grItems->SetRow(RowOf(F, Item));
        F->grItems->setFocus();
        QTest::keyClick(FocusedIn(F->grItems), Key.key(), Key.keyboardModifiers());
        Flush();
    }
    // Drags the row of From by its name cell onto the row of To.
    template <class Form>
    static void DragRow(Form *F, TKvorItem *From, TKvorItem *To)
    {
        QWidget *vp = F->grItems->viewport();
        // Both points are taken before the press, so nothing the drag does can shift them. They
        // are viewport coordinates, which is why the events go to the viewport.
        const QPoint from = F->grItems->CellRect(0, RowOf(F, From)).center();
        const QPoint to = F->grItems->CellRect(0, RowOf(F, To)).center();
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        QTest::mouseMove(vp, to);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
        Flush();
    }
    static Currency Kind(TKvorItem *Row, int I, int J) { return KindOf(Row, I, J); }

    std::unique_ptr<AssetVariant> v;
};

TEST_F(FundsWindows, AnAnnualNormTypedInTheDepreciationWindowIsStoredPerPeriodCopiedAndEvaluated)
{
    TOldFundsItem *office = v->Old(201, {.Cost = 1200, .Rate = 1.5, .Parent = 200});
    Show();
    TestViewForm *other = Open(m_manager.get(), 5);
    auto *form = OpenKind<TDepreciationForm>(VkDepreciation);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->windowTitle().startsWith(u"Планируемые амортизационные отчисления"_s));
    EXPECT_EQ(form->grItems->FooterRowCount(), 1);
    EXPECT_EQ(form->RootReflector()->GetName(), u"Амортизационные отчисления, всего"_s);
    const int row = RowOf(form, office);
    ASSERT_GE(row, 0);
    EXPECT_EQ(form->Reflectors(row - form->grItems->FixedRows())->GetName(), u"Объект 201 (тек.)"_s);
    EXPECT_EQ(Kind(office, 1, 0), Cur(18));

    // The annual norm of a monthly plan: twelve times the period's.
    QTest::mouseClick(form->sbOnYear, Qt::LeftButton);
    Flush();
    ASSERT_TRUE(form->GetIsYearNorm());
    const QPoint norm = CellOf(form, office, 3, 2);
    const QString shown = EditorTextIn(form->grItems, norm.x(), norm.y());
    EXPECT_EQ(QString(shown).replace(u',', u'.').toDouble(), 18.0) << qPrintable(shown);
    QString title;
    form->GetFixedRowCaption(2, title);
    EXPECT_EQ(title, u"Норма (годовая), %"_s);

    const int refreshes = other->ReceivedCount(VmUpdateGrid);
    TypeInCell(form->grItems, norm.x(), norm.y(), u"24"_s);
    Flush();
    // 24 a year is stored as 24 / 12 = 2 for period 3 and copied to the later ones; period 2,
    // before the edit, keeps 1.5. The amount becomes 1200 * 2% = 24.
    EXPECT_EQ(Kind(office, 3, 2), Cur(2));
    EXPECT_EQ(Kind(office, 12, 2), Cur(2));
    EXPECT_EQ(Kind(office, 2, 2), Cur(1.5));
    // The depreciation follows the new norm from that period on.
    EXPECT_EQ(Kind(office, 3, 0), Cur(24));
    EXPECT_EQ(Kind(office, 2, 0), Cur(18));
    EXPECT_GT(other->ReceivedCount(VmUpdateGrid), refreshes);
    // The streamed text is evaluated on failure alone, so Last is not called on an empty list.
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);

    // The initial cost and the computed amount are not typed.
    EXPECT_FALSE(EditorOpensIn(form->grItems, CellOf(form, office, 3, 1).x(), norm.y()));
    EXPECT_FALSE(EditorOpensIn(form->grItems, CellOf(form, office, 3, 0).x(), norm.y()));
}

TEST_F(FundsWindows, TheDepreciationChartNamesObjectsByGroupAndShowsTheNormAsTheGridDoes)
{
    TOldFundsItem *office = v->Old(201, {.Cost = 1200, .Rate = 1.5, .Parent = 200});
    Show();
    auto *form = OpenKind<TDepreciationForm>(VkDepreciation);
    ASSERT_NE(form, nullptr);
    // The rows a chart window hands back are marked; the window itself offers no marking.
    form->grItems->OnRowCanBeMarked = nullptr;
    form->grItems->SetSelectedRows(RowOf(form, office), true);
    form->miChangeGraphicIndex->setVisible(true);
    form->miChangeGraphicIndex->setEnabled(true);
    // The list travels by address in the second message parameter, and the answer is the number of
    // series: 1 for the one marked row.
    const auto chart = [&](TGraphicReflexList &List) {
        return int(form->Perform(VmFillGraphicList, 0, intptr_t(&List)));
    };
    const auto nextColumn = [&] {
        // No chart window is offered, so the command is hidden and its key off:
        // the command itself is run.
        form->miChangeGraphicIndex->setVisible(true);
        form->miChangeGraphicIndex->setEnabled(true);
        form->miChangeGraphicIndex->trigger();
        Flush();
    };

    TGraphicReflexList amounts;
    ASSERT_EQ(chart(amounts), 1);
    EXPECT_EQ(amounts.Items(0)->Alias(), u"Здания. Объект 201"_s);
    EXPECT_EQ(amounts.MainName(), u"Сумма амортизационных отчислений"_s);
    EXPECT_EQ(amounts.YUnits(), v->Project->DoGetScaledCurrencyName().toLower());
    EXPECT_EQ(amounts.Items(0)->GetDisplayValue(1), Cur(18));

    // Two steps lead from the amount, index 0, past index 1 to the norm, index 2.
    nextColumn();
    nextColumn();
    ASSERT_EQ(form->GraphicIndex(), 2);
    struct Case {
        bool Annual;
        double Shown;
        const char16_t *Title;
    } cases[] = {{false, 1.5, u"Норма (за период), %"}, {true, 18, u"Норма (годовая), %"}};
    for (const Case &c : cases) {
        if (form->GetIsYearNorm() != c.Annual)
            QTest::mouseClick(form->sbOnYear, Qt::LeftButton);
        TGraphicReflexList norms;
        ASSERT_EQ(chart(norms), 1);
        EXPECT_EQ(norms.Items(0)->GetDisplayValue(1), Cur(c.Shown)) << c.Annual;
        EXPECT_EQ(norms.MainName(), QString::fromUtf16(c.Title));
        EXPECT_EQ(norms.YUnits(), u"Проценты"_s);
    }
    // Stepping on wraps to the amounts.
    nextColumn();
    EXPECT_EQ(form->GraphicIndex(), 0);
}

TEST_F(FundsWindows, TheAmountIsRedOnlyWhenShortOfTheNormByMoreThanOne)
{
    // The norm is 5 on a cost of 100. With wear 99 there is 1 left to write off, short by 4 and
    // red; with 96 there are 4 left, short by exactly 1, which is not more than one; with 0 the
    // full 5 is taken.
    struct Case {
        double Wear;
        bool Red;
    } cases[] = {{99, true}, {96, false}, {0, false}};
    std::vector<TOldFundsItem *> rows;
    qint16 ident = 201;
    for (const Case &c : cases)
        rows.push_back(v->Old(ident++, {.Cost = 100, .Wear = c.Wear, .Rate = 5}));
    Show();
    auto *form = OpenKind<TDepreciationForm>(VkDepreciation);
    ASSERT_NE(form, nullptr);
    for (size_t k = 0; k < rows.size(); ++k) {
        TReflector *r = form->Reflectors(RowOf(form, rows[k]) - form->grItems->FixedRows());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Colors(1, 0) == TColor(0x0000FF), cases[k].Red) << "wear " << cases[k].Wear;
        EXPECT_NE(r->Colors(1, 2), TColor(0x0000FF));
    }
}

TEST_F(FundsWindows, AnAmountTypedInTheStartWindowIsStoredInTheDisplayScaleAndReachesTheDepreciation)
{
    TOldFundsItem *office = v->Old(201, {.Cost = 100, .Rate = 1});
    TKvorItem *land = v->Land;
    Show();
    TestViewForm *other = Open(m_manager.get(), 5);
    auto *form = OpenKind<TOldFundsForm>(VkOldFunds);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->grItems->ColCount(), 3);
    EXPECT_EQ(form->GetDateIndex(2), 0);
    // Groups are not typed.
    EXPECT_FALSE(EditorOpensIn(form->grItems, 1, RowOf(form, v->Buildings)));
    const int refreshes = other->ReceivedCount(VmUpdateGrid);
    TypeInCell(form->grItems, 1, RowOf(form, office), u"2400"_s);
    Flush();
    // The typed cost belongs to period 0, the start; evaluation then gives 2400 * 1% = 24 in
    // period 1.
    EXPECT_EQ(Kind(office, 0, 1), Cur(2400));
    EXPECT_EQ(Kind(office, 1, 0), Cur(24));
    EXPECT_GT(other->ReceivedCount(VmUpdateGrid), refreshes);
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
    Q_UNUSED(land);
}

TEST_F(FundsWindows, AGroupWithRowsIsNotDeletedAndASystemGroupIsOnlyHiddenAndOfferedAgain)
{
    v->Old(201, {.Cost = 100});
    auto *system = v->Group<TSubTotalFundsItem>(300, kFundsGroupRow | kFundsDepreciable, v->Main, u"Группа НМА"_s);
    system->SetOptions(TItemOptions{pioMainWork}, true);
    v->Link();
    Show();
    auto *form = OpenKind<TOldFundsForm>(VkOldFunds);
    ASSERT_NE(form, nullptr);

    // On a group with rows the command is off: its key does nothing.
    Press(form, v->Buildings, QKeyCombination(Qt::ControlModifier, Qt::Key_Delete));
    EXPECT_EQ(m_messages.Count(), 0);
    EXPECT_FALSE(v->Buildings->GetDeleted());

    m_messages.Answer(mrYes);
    Press(form, system, QKeyCombination(Qt::ControlModifier, Qt::Key_Delete));
    EXPECT_EQ(m_messages.Last().Text, u"Удалить статью \"Группа НМА\" ?"_s);
    // The deleted system group stays in its section and is merely flagged, which lets the dialog
    // below offer it.
    ASSERT_EQ(v->Funds->TTreeFamily::FindItemWord(kFundsGroup, 300), system);
    EXPECT_TRUE(system->GetDeleted());
    EXPECT_EQ(RowOf(form, system), -1);

    // The group insert dialog offers it again, and choosing it brings it back.
    WhenModal<TFundsGroupInsertDlg>([&](TFundsGroupInsertDlg *d) {
        const int index = d->cbName->findText(u"Группа НМА"_s);
        // Entry 0 is the proposed new name, so the group must sit below it. The index is also the
        // number of steps down that reach the group.
        ASSERT_GT(index, 0) << qPrintable(d->cbName->itemText(0)) << d->cbName->count();
        d->cbName->setFocus();
        for (int k = 0; k < index; ++k)
            QTest::keyClick(d->cbName, Qt::Key_Down);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    form->grItems->SetRow(RowOf(form, v->Buildings));
    form->miGroupInsert->trigger();
    Flush();
    EXPECT_FALSE(system->GetDeleted());
    EXPECT_GE(RowOf(form, system), 0);
    EXPECT_EQ(form->Reflectors(form->grItems->Row() - form->grItems->FixedRows())->Item(), system);
}

TEST_F(FundsWindows, ARowDroppedOnAnotherParentStaysAndOneDroppedBesideItsSiblingMoves)
{
    TOldFundsItem *a = v->Old(201, {.Cost = 100});
    TOldFundsItem *b = v->Old(202, {.Cost = 100});
    auto *other = v->Group<TSubTotalFundsItem>(300, kFundsGroupRow | kFundsFixedAsset | kFundsDepreciable, v->Main,
                                              u"Машины"_s);
    TOldFundsItem *c = v->Old(301, {.Cost = 100, .Parent = 300});
    // The second group is opened too, or the drop target would have no row to drop on.
    Show({other});
    auto *form = OpenKind<TOldFundsForm>(VkOldFunds);
    ASSERT_NE(form, nullptr);
    ASSERT_GE(RowOf(form, c), 0);

    // The target lies in group 300 and the dragged row in the buildings, so its parent and place
    // stay.
    DragRow(form, a, c);
    EXPECT_EQ(a->GetParent(), v->Buildings);
    EXPECT_EQ(v->Buildings->IndexOf(a), 0);

    // Dropped on its sibling, b takes the place of a, which moves down from 0 to 1.
    DragRow(form, b, a);
    EXPECT_EQ(v->Buildings->IndexOf(b), 0);
    EXPECT_EQ(v->Buildings->IndexOf(a), 1);
}

TEST_F(FundsWindows, AnObjectInsertedInAGroupGetsTheProposedNameAndBecomesCurrent)
{
    v->Old(201, {.Cost = 100});
    // The proposed name is made from this one, with the number after the one object already there:
    // 1 + 1 = 2.
    v->Buildings->SetName(u"Группа объектов зданий"_s);
    // The new object takes its usage from the group. With no usage checked, OK would be disabled
    // and the click would do nothing.
    dynamic_cast<TCustomFundsItem *>(v->Buildings)->SetOptions(TItemOptions{pioMainWork}, true);
    Show();
    auto *form = OpenKind<TOldFundsForm>(VkOldFunds);
    ASSERT_NE(form, nullptr);
    QString proposed;
    WhenModal<TInsertOldFundsDlg>([&](TInsertOldFundsDlg *d) {
        proposed = d->edName->text();
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    Press(form, v->Buildings, QKeyCombination(Qt::ControlModifier, Qt::Key_Insert));
    EXPECT_EQ(proposed, u"Объект зданий 2"_s);
    ASSERT_EQ(v->Buildings->GetCount(), 2);
    auto *added = dynamic_cast<TOldFundsItem *>(v->Buildings->GetItems(1));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetName(), u"Объект зданий 2"_s);
    EXPECT_EQ(added->GetGroupNo(), kFundsGroup);
    EXPECT_TRUE(added->Options().Contains(pioMainWork));
    EXPECT_EQ(form->Reflectors(form->grItems->Row() - form->grItems->FixedRows())->Item(), added);
}

} // namespace
