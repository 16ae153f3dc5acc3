// The input grid window: the commit road of a typed cell (parse, validate,
// store through the reflector, announce, evaluate the sections that follow
// the input), the cursor after a commit, the read-only switch and the period
// window that covers the whole variant.
#include "GridFormTestSupport.h"

#include "views/IOGridForms.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// A row that refuses one value with the model's error.
class RefusingReflector : public PasteReflector
{
public:
    using PasteReflector::PasteReflector;
    double Refused = -1;
    void SetData(Currency AData, int I, int J) override
    {
        if (AData.ToDouble() == Refused)
            throw EDataObjError(QStringLiteral("Значение %1 не принято").arg(AData.ToDouble()));
        PasteReflector::SetData(AData, I, J);
    }
};

class TestIOGridForm : public TIOGridForm
{
public:
    TestIOGridForm(TViewLink *AViewLink, quint16 AViewType) : TIOGridForm(AViewLink, AViewType) {}

    std::vector<std::pair<int, int>> Changes;
    int AddItem(TKvorItem *AItem) override { return AddReflector(new RefusingReflector(AItem, this)); }
    intptr_t ItemChanged(TReflector *R, int AStart, int AStop) override
    {
        Changes.push_back({AStart, AStop});
        return TIOGridForm::ItemChanged(R, AStart, AStop);
    }
    RefusingReflector *Row(int K) const { return static_cast<RefusingReflector *>(Reflectors(K)); }
};

// A section that records its evaluations and whether the variant was in use
// for them; it follows the input when Follows is set.
class FollowingFamily : public TTreeFamily
{
public:
    FollowingFamily(TKvorHostObject *AOwner, qint16 Number, bool AFollows) : TTreeFamily(AOwner), Follows(AFollows)
    {
        FIdentNo = Number;
    }
    struct TCall {
        int From, To;
        bool InUse;
        bool operator==(const TCall &) const = default;
    };
    bool Follows;
    std::vector<TCall> Calls;
    bool NeedsEvaluateInInput() override { return Follows; }
    void Evaluate(int FromIndex, int ToIndex) override { Calls.push_back({FromIndex, ToIndex, GetInUse()}); }
};

class IOGridFormTest : public GridFormFixture
{
protected:
    TestIOGridForm *OpenInput(int Count, bool Fact)
    {
        Project()->IsFact = Fact;
        for (int k = 0; k < Count; ++k) {
            auto *item = new TypedTestItem(Family21(), 2, qint16(k + 1));
            item->ItemName = u"Статья %1"_s.arg(k + 1);
            for (int p = 0; p <= Project()->Range; ++p)
                item->SetMatrix(p, 0, 10.0 * (k + 1) + p);
            m_items.push_back(item);
        }
        auto *form = MakeView<TestIOGridForm>(m_manager.get(), 600);
        form->ItemsToList(Family21(), 0, 0);
        form->Reinit();
        form->show();
        return form;
    }
    // Types Text into the cell of row K (from the first data row) and period column P.
    static void Type(TestIOGridForm *Form, int K, int P, const QString &Text)
    {
        const int row = Form->grItems->FixedRows() + K;
        const int col = Form->grItems->FixedCols() + P;
        TypeInCell(Form->grItems, col, row, Text);
    }
};

TEST_F(IOGridFormTest, ACommittedValueGoesThroughTheReflectorAndIsAnnouncedOnce)
{
    TestIOGridForm *form = OpenInput(2, false);
    const int fixedCols = form->grItems->FixedCols();
    Type(form, 0, 2, u"12,5"_s);
    Currency stored;
    m_items[0]->GetData(stored, 3, 0);
    EXPECT_EQ(stored.Raw(), 125000);
    ASSERT_EQ(form->Changes.size(), 1u);
    EXPECT_EQ(form->Changes[0], std::make_pair(3, 3));
    EXPECT_EQ(form->grItems->Col(), fixedCols + 3);   // a plan variant moves right
    EXPECT_EQ(m_messages.Count(), 0);

    // The same value again: nothing stored or announced, the cursor still moves.
    Type(form, 0, 2, u"12.5"_s);
    EXPECT_EQ(form->Changes.size(), 1u);
    EXPECT_EQ(form->grItems->Col(), fixedCols + 3);

    // The editor offers the stored value.
    const QString text = EditorTextIn(form->grItems, fixedCols + 2, form->grItems->FixedRows());
    EXPECT_EQ(text, form->Row(0)->FormatDataForEditor(stored, 3, 0));
}

TEST_F(IOGridFormTest, ACommitEvaluatesEverySectionAfterTheEditedOneFromItsPeriodToTheEnd)
{
    // Whether a section follows the input or not, it is evaluated as a
    // whole recalculation would evaluate it after the edited section.
    auto *follower = new FollowingFamily(Project(), 23, true);
    auto *other = new FollowingFamily(Project(), 24, false);
    TestIOGridForm *form = OpenInput(1, false);
    Type(form, 0, 4, u"7"_s);
    Type(form, 0, 4, u"7"_s);   // the same value again: nothing to evaluate

    const std::vector<FollowingFamily::TCall> expected{{5, Project()->Range, true}};
    EXPECT_EQ(follower->Calls, expected);
    EXPECT_EQ(other->Calls, expected);
    EXPECT_FALSE(Project()->InUse);
}

TEST_F(IOGridFormTest, RefusedTextsKeepTheStoredValueAndTheCursor)
{
    TestIOGridForm *form = OpenInput(2, false);
    const int fixedCols = form->grItems->FixedCols();

    Type(form, 0, 0, u"12a"_s);   // the parser's own warning
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Kind, mdtWarning);
    EXPECT_DOUBLE_EQ(Value(m_items[0], 1), 11.0);
    EXPECT_EQ(form->grItems->Col(), fixedCols);
    EXPECT_TRUE(form->Changes.empty());

    form->OnValidateReflectorData = [](TReflector *, Currency X, bool &Valid) { Valid = X.ToDouble() < 100; };
    Type(form, 0, 0, u"150"_s);   // silent refusal
    EXPECT_EQ(m_messages.Count(), 1);
    EXPECT_DOUBLE_EQ(Value(m_items[0], 1), 11.0);

    form->Row(0)->Refused = 12.5;
    Type(form, 0, 0, u"12,5"_s);
    ASSERT_EQ(m_messages.Count(), 2);
    EXPECT_EQ(m_messages.Last().Text, u"Ошибка: некорректные данные - 12,5 (Значение 12.5 не принято)"_s);
    EXPECT_EQ(m_messages.Last().Caption, u"Ошибка"_s);
    EXPECT_DOUBLE_EQ(Value(m_items[0], 1), 11.0);
    EXPECT_EQ(form->Changes.size(), 1u);   // announced, so the grids show the old value again
    EXPECT_EQ(form->grItems->Col(), fixedCols);

    // A cancelled edit changes nothing.
    TypeInCell(form->grItems, fixedCols, form->grItems->FixedRows(), u"7"_s, true);
    EXPECT_EQ(form->Changes.size(), 1u);
}

// However the editor loses its cell, the figure typed there is stored, as
// Enter would store it: Tab, an arrow key, a click on another cell, a click
// into another window, the window switched or closed.
TEST_F(IOGridFormTest, AFigureStillInTheEditorIsStoredWhenTheEditorLosesItsCell)
{
    struct Route {
        const char *Name;
        std::function<void(TestIOGridForm *, TestIOGridForm *)> Leave;
    };
    const Route routes[] = {
        {"Tab", [](TestIOGridForm *f, TestIOGridForm *) { QTest::keyClick(FocusedIn(f->grItems), Qt::Key_Tab); }},
        {"Down", [](TestIOGridForm *f, TestIOGridForm *) { QTest::keyClick(FocusedIn(f->grItems), Qt::Key_Down); }},
        {"Up", [](TestIOGridForm *f, TestIOGridForm *) { QTest::keyClick(FocusedIn(f->grItems), Qt::Key_Up); }},
        {"a click on another cell",
         [](TestIOGridForm *f, TestIOGridForm *) {
             TQivDrawGrid *g = f->grItems;
             QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                               g->CellRect(g->FixedCols(), g->FixedRows() + 2).center());
         }},
        {"a click into another window",
         [](TestIOGridForm *, TestIOGridForm *other) {
             TQivDrawGrid *g = other->grItems;
             QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                               g->CellRect(g->FixedCols(), g->FixedRows()).center());
         }},
        {"the next window activated",
         [this](TestIOGridForm *f, TestIOGridForm *other) {
             m_area->setActiveSubWindow(other);
             ASSERT_NE(m_area->activeSubWindow(), f);
         }},
        {"the window closed", [](TestIOGridForm *f, TestIOGridForm *) { f->close(); }},
    };
    delete OpenInput(3, false);
    const auto openOver = [this] {
        auto *f = MakeView<TestIOGridForm>(m_manager.get(), 600);
        f->ItemsToList(Family21(), 0, 0);
        f->Reinit();
        f->show();
        return f;
    };
    for (const Route &route : routes) {
        SCOPED_TRACE(route.Name);
        m_items[1]->SetMatrix(3, 0, 0.0);
        QPointer<TestIOGridForm> other = openOver();
        QPointer<TestIOGridForm> form = openOver();
        m_area->setActiveSubWindow(form);
        QApplication::processEvents();
        TQivDrawGrid *grid = form->grItems;
        // The second row's third period, typed into and left without Enter.
        grid->SetRow(grid->FixedRows() + 1);
        grid->SetCol(grid->FixedCols() + 2);
        grid->setFocus(Qt::OtherFocusReason);
        for (char ch : std::string("77"))
            QTest::keyClick(FocusedIn(grid), ch);
        ASSERT_NE(FocusedIn(grid), grid) << "the editor is open";
        route.Leave(form, other);
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(Value(m_items[1], 3), 77.0);
        EXPECT_EQ(m_messages.Count(), 0);
        delete form.data();
        delete other.data();
    }
}

// Delete clears the current cell as typing 0 would and leaves the cursor on
// it; a cell the window does not let type into keeps its figure.
TEST_F(IOGridFormTest, DeleteClearsAnEditableCellAndLeavesTheOthers)
{
    TestIOGridForm *form = OpenInput(2, false);
    TQivDrawGrid *grid = form->grItems;
    const int row = grid->FixedRows() + 1, col = grid->FixedCols() + 2;
    grid->OnEditCell = [col](TQivCustomGrid *, int C, int, bool &Can) { Can = C != col + 1; };
    grid->SetRow(row);
    grid->SetCol(col);
    grid->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(FocusedIn(grid), Qt::Key_Delete);
    EXPECT_DOUBLE_EQ(Value(m_items[1], 3), 0.0);
    EXPECT_EQ(grid->Col(), col);
    EXPECT_EQ(grid->Row(), row);
    ASSERT_EQ(form->Changes.size(), 1u);
    EXPECT_EQ(form->Changes[0], std::make_pair(3, 3));

    grid->SetCol(col + 1);
    grid->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(FocusedIn(grid), Qt::Key_Delete);
    EXPECT_DOUBLE_EQ(Value(m_items[1], 4), 24.0);   // 10 x 2 + period 4
    EXPECT_EQ(form->Changes.size(), 1u);
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(IOGridFormTest, ColumnarInputReachesTheLastRow)
{
    TestIOGridForm *form = OpenInput(3, true);
    const int lastCol = form->grItems->ColCount() - 1;
    const int fixedRows = form->grItems->FixedRows();

    // Period by period: the next period's column belongs to the next row.
    Type(form, 0, 0, u"1"_s);
    EXPECT_EQ(form->grItems->Row(), fixedRows + 1);
    EXPECT_EQ(form->grItems->Col(), form->grItems->FixedCols());

    // At the last column the cursor goes down, also onto the last row.
    Type(form, 1, lastCol - form->grItems->FixedCols(), u"2"_s);
    EXPECT_EQ(form->grItems->Row(), fixedRows + 2);
    EXPECT_EQ(form->grItems->Col(), lastCol);
    Type(form, 2, lastCol - form->grItems->FixedCols(), u"3"_s);
    EXPECT_EQ(form->grItems->Row(), fixedRows + 2);
}

TEST_F(IOGridFormTest, ReadOnlyVariantAndPeriodWindow)
{
    Project()->ROnly = true;
    Project()->LookUpStartIndex = 3;
    Project()->LookUpStopIndex = 6;
    Project()->LookUpStep = 3;
    TestIOGridForm *form = OpenInput(1, false);
    EXPECT_TRUE(form->IsReadOnly());
    EXPECT_FALSE(form->grItems->Options().Contains(goEditing));
    Project()->ROnly = false;
    form->ApplyReadOnly();
    EXPECT_FALSE(form->IsReadOnly());
    EXPECT_TRUE(form->grItems->Options().Contains(goEditing));

    // Every period of the variant from the first, one step at a time.
    EXPECT_EQ(form->LookUpStartIndex(), 1);
    EXPECT_EQ(form->LookUpStopIndex(), Project()->Range);
    EXPECT_EQ(form->LookUpStep(), 1);
    EXPECT_EQ(form->Range(), Project()->Range);
    EXPECT_EQ(form->GetDateIndex(form->grItems->FixedCols() + 4), 5);
    EXPECT_EQ(form->grItems->ColCount(), form->grItems->FixedCols() + Project()->Range);
    EXPECT_TRUE(form->GetIsInputForm());
}

TEST_F(IOGridFormTest, AltF10OpensTheMenuBelowTheCurrentCell)
{
    TestIOGridForm *form = OpenInput(2, false);
    TQivDrawGrid *grid = form->grItems;
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    QCoreApplication::sendEvent(form, &plain);
    EXPECT_FALSE(form->PopupMenu->isVisible());
    // The second row's third period: the menu stands under that cell.
    grid->SetRow(grid->FixedRows() + 1);
    grid->SetCol(grid->FixedCols() + 2);
    grid->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(FocusedIn(grid), Qt::Key_F10, Qt::AltModifier);
    ASSERT_TRUE(form->PopupMenu->isVisible());
    EXPECT_EQ(form->PopupMenu->pos(), PointBelowCurrentCell(grid));
    form->PopupMenu->close();
}

} // namespace
