// The oil extraction sections window (view 43) on a plan of production,
// driven as a user drives it: opened through the view manager, a depletion
// coefficient typed into a section's cell and Enter; sections added and
// renamed through their dialog with the keys of the window's menu.
#include "assets/AssetsClasses.h"
#include "assets/OilTaxItems.h"
#include "assets/ui/AssetsSubsystem.h"
#include "assets/ui/RatesViews.h"
#include "assets/ui/SectionsOilViews.h"
#include "common/ModalDrivers.h"
#include "common/RecordingDocuments.h"
#include "economics/ui/ProductPlanFixtures.h"
#include "views/GridFormTestSupport.h"
#include "views/ViewTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Checks the oil sections window on a tree of mineral kinds with sections beneath them. SetUp
// gives the oil kind one section, the condensate kind two and the gas kind none, and the tests
// rely on these counts for what is shown, editable and deletable. Each test opens the form with
// OpenSections and turns items into grid rows with RowOf; PressOnRow runs a command by its Ctrl
// key, and MenuOn reads the state of the menu on a row.
class OilSectionsWindow : public ViewFixture
{
protected:
    void SetUp() override
    {
        RegisterAssetsViews();
        ViewFixture::SetUp();
        RegisterEcoFixtureClasses();
        // SetUp runs before each test, and the classes may still be registered from an earlier
        // run, so they are registered only when the lookup finds nothing.
        if (!FindKvorClass(u"TOilSectionItem"_s))
            RegisterAssetsClasses();
        m_plan = std::make_unique<ProductPlan>();
        EcoVariant &v = m_plan->v;
        auto *taxes = v.Row<TExpensesItem>(21, 4, 41, {});
        m_oil = Kind(v, 301, u"Нефть"_s, taxes);
        m_condensate = Kind(v, 302, u"Газовый конденсат"_s, taxes);
        Kind(v, 303, u"Газ"_s, taxes);   // no sections: not shown
        m_lone = Section(v, 1001, u"Участок 1"_s, m_oil);
        m_north = Section(v, 1002, u"Северный"_s, m_condensate);
        m_south = Section(v, 1003, u"Южный"_s, m_condensate);
        TProject *project = m_plan->v.Project;
        // The rows are all in place before the families are parsed and the view manager is built
        // on the project.
        project->ParseFamilies();
        m_manager.reset(CreateViewManager(project));
    }
    void TearDown() override
    {
        Flush();
        // The manager goes first because it frees the project. The pointer is then cleared, so
        // that destroying the plan does not touch the freed project.
        m_manager.reset();
        m_plan->v.Project = nullptr;
        m_plan.reset();
        ViewFixture::TearDown();
    }
    // Kinds go into group 1 and sections into group 4, both in section 21. The name is set
    // afterwards because the Row call does not carry one.
    static TKvorItem *Kind(EcoVariant &v, qint16 Ident, const QString &Name, TKvorItem *Parent)
    {
        auto *kind = v.Row<TOilTaxItem>(21, 1, Ident, {efNOEDIT, efTAX, efMINERAL}, Parent);
        kind->SetName(Name);
        return kind;
    }
    static TKvorItem *Section(EcoVariant &v, qint16 Ident, const QString &Name, TKvorItem *Parent)
    {
        auto *section = v.Row<TOilSectionItem>(21, 4, Ident, {}, Parent);
        section->SetName(Name);
        return section;
    }
    // Gives the grid a fixed size before showing it, so the cells the tests type into do not
    // depend on a default size. A form of another class comes back as null, which the callers
    // assert against.
    TOilSectionsForm *OpenSections()
    {
        auto *form = dynamic_cast<TOilSectionsForm *>(FormFromParam(m_manager->Perform(VmOpenView, VkOilSections, 0)));
        if (form) {
            form->grItems->resize(900, 400);
            form->show();
        }
        return form;
    }
    // An item the window leaves out, such as the gas kind, gives -1.
    int RowOf(TOilSectionsForm *Form, TKvorItem *Item)
    {
        for (int k = 0; k < Form->ReflexCount(); ++k)
            if (Form->Reflectors(k)->Item() == Item)
                return Form->grItems->FixedRows() + k;
        return -1;
    }
    // Makes the row current and presses the keys of a menu command on the grid.
    void PressOnRow(TOilSectionsForm *Form, TKvorItem *Item, Qt::Key Key)
    {
        Form->grItems->SetRow(RowOf(Form, Item));
        Form->grItems->setFocus();
        // Ctrl is added here, so callers pass the bare key: Insert adds a section and E renames
        // one.
        QTest::keyClick(FocusedIn(Form->grItems), Key, Qt::ControlModifier);
        Flush();
    }
    // The menu as the user opens it on a row: rename and delete enabled.
    std::pair<bool, bool> MenuOn(TOilSectionsForm *Form, TKvorItem *Item)
    {
        Form->grItems->SetRow(RowOf(Form, Item));
        Form->grItems->setFocus();
        QTest::keyClick(FocusedIn(Form->grItems), Qt::Key_F10, Qt::AltModifier);
        // Both states are read while the menu is still open for the row just made current, and
        // only then is it hidden.
        const std::pair<bool, bool> result{Form->miRename->isEnabled(), Form->miDelete->isEnabled()};
        Form->PopupMenu->hide();
        return result;
    }

    std::unique_ptr<ProductPlan> m_plan;
    std::unique_ptr<TViewManager> m_manager;
    TKvorItem *m_oil = nullptr, *m_condensate = nullptr;
    TKvorItem *m_lone = nullptr, *m_north = nullptr, *m_south = nullptr;
};

TEST_F(OilSectionsWindow, KindsWithSectionsAreShownAndALoneSectionKeepsItsQuantityAndItsRow)
{
    TestViewForm *other = Open(m_manager.get(), 5);
    TOilSectionsForm *form = OpenSections();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->windowTitle().contains(u"Коэффициенты выработанности участков добычи нефти"_s))
        << qPrintable(form->windowTitle());
    std::vector<TKvorItem *> rows;
    for (int k = 0; k < form->ReflexCount(); ++k)
        rows.push_back(form->Reflectors(k)->Item());
    // Each kind is followed directly by its own sections, in the order in which SetUp made them.
    EXPECT_EQ(rows, (std::vector<TKvorItem *>{m_oil, m_lone, m_condensate, m_north, m_south}));
    Flush();
    // The count is taken after the flush, so refreshes caused by opening the window are not
    // credited to the edit.
    const int refreshes = other->ReceivedCount(VmUpdateGrid);

    TQivDrawGrid *grid = form->grItems;
    // A period takes two columns, so period p with sub-column s is at FixedCols() + (p - 1) * 2 +
    // s. With two fixed columns, period 3 has its coefficient at 2 + 4 = 6 and its quantity at 7.
    const int coefficient = grid->FixedCols() + 2 * 2;   // period 3, sub-column 0
    const int quantity = coefficient + 1;
    // A kind's coefficient cannot be typed. The quantity is closed for m_lone, the only section of
    // its kind, but open for m_north, which shares its kind with m_south.
    EXPECT_FALSE(EditorOpensIn(grid, coefficient, RowOf(form, m_oil)));
    EXPECT_FALSE(EditorOpensIn(grid, quantity, RowOf(form, m_lone)));
    EXPECT_TRUE(EditorOpensIn(grid, quantity, RowOf(form, m_north)));
    TypeInCell(grid, coefficient, RowOf(form, m_lone), u"0.75"_s);
    Flush();
    Currency stored;
    // GetData takes the period and then the sub-column, so (3, 0) is the cell typed into above.
    m_lone->GetData(stored, 3, 0);
    EXPECT_EQ(stored, Currency::FromDouble(0.75));
    EXPECT_GT(other->ReceivedCount(VmUpdateGrid), refreshes);

    // Rename only for a section; delete only for a kind's section that is not its only one.
    struct Case {
        TKvorItem *Item;
        bool Rename, Delete;
    };
    for (const Case &c : {Case{m_oil, false, false}, Case{m_lone, true, false}, Case{m_condensate, false, false},
                          Case{m_south, true, true}})
        EXPECT_EQ(MenuOn(form, c.Item), std::make_pair(c.Rename, c.Delete)) << qPrintable(c.Item->GetName());
}

TEST_F(OilSectionsWindow, ANewSectionIsNamedOnceItsNameIsFreeAndStartsWithCoefficientsOfOne)
{
    TOilSectionsForm *form = OpenSections();
    ASSERT_NE(form, nullptr);
    // Starts as false, so the check after the dialog also fails if the driver never ran.
    bool stayedOpen = false;
    WhenModal<TOilSectionDlg>([&](TOilSectionDlg *d) {
        EXPECT_EQ(d->windowTitle(), u"Добавление участка"_s);
        EXPECT_EQ(d->edMainName->text(), u"Газовый конденсат"_s);
        EXPECT_FALSE(d->OkButton()->isEnabled());
        RetypeText(d->edName, u"   "_s);
        EXPECT_FALSE(d->OkButton()->isEnabled());
        // Blanks around a name do not count, so this clashes with m_south. OK is still enabled,
        // because the clash is found only when the button is clicked.
        RetypeText(d->edName, u" Южный "_s);
        ASSERT_TRUE(d->OkButton()->isEnabled());
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        stayedOpen = d->isVisible();
        // The refused dialog is still open, so the same run goes on with a free name.
        RetypeText(d->edName, u"  Западный"_s);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    // m_north is the current row, which makes its kind the parent named in the dialog and sets the
    // place of the new section.
    PressOnRow(form, m_north, Qt::Key_Insert);
    EXPECT_TRUE(stayedOpen);
    ASSERT_GE(m_messages.Count(), 1);
    // The first message is the refusal of the duplicate name; the assertion above makes sure there
    // is one before front() is called.
    EXPECT_EQ(m_messages.Messages().front().Text, u"Участок с таким названием уже существует."_s);

    ASSERT_EQ(m_condensate->GetCount(), 3);
    auto *added = dynamic_cast<TKvorItem *>(m_condensate->GetItems(1));   // right after the current section
    ASSERT_NE(added, nullptr);
    // The name was typed with two leading blanks and is stored without them.
    EXPECT_EQ(added->GetName(), u"Западный"_s);
    EXPECT_NE(dynamic_cast<TOilSectionItem *>(added), nullptr);
    EXPECT_EQ(added->GetGroupNo(), 4);
    // Sub-column 0 holds the coefficient and sub-column 1 the quantity; a new section has 1 and
    // zero there in each period of the project's range.
    for (int t = 1; t <= m_plan->v.Project->GetRange(); ++t) {
        Currency c, q;
        added->GetData(c, t, 0);
        added->GetData(q, t, 1);
        EXPECT_EQ(c, Currency::FromInt(1)) << t;
        EXPECT_EQ(q, Currency()) << t;
    }
    EXPECT_EQ(form->grItems->Row(), RowOf(form, added));
    // The new row was put between the two sections and not at the end, so m_south is still last in
    // the window.
    EXPECT_EQ(form->Reflectors(form->ReflexCount() - 1)->Item(), m_south);
}

TEST_F(OilSectionsWindow, RenamingKeepsOkOffForTheSameNameInBlanksAndStoresTheNewName)
{
    TOilSectionsForm *form = OpenSections();
    ASSERT_NE(form, nullptr);
    WhenModal<TOilSectionDlg>([&](TOilSectionDlg *d) {
        EXPECT_EQ(d->edName->text(), u"Южный"_s);
        EXPECT_EQ(d->edMainName->text(), u"Газовый конденсат"_s);
        RetypeText(d->edName, u"  Южный  "_s);
        // Without its blanks the text equals the current name, so there is nothing to store. The
        // next text differs, and its trailing blank is dropped on saving.
        EXPECT_FALSE(d->OkButton()->isEnabled());
        RetypeText(d->edName, u"Южный-2 "_s);
        EXPECT_TRUE(d->OkButton()->isEnabled());
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    PressOnRow(form, m_south, Qt::Key_E);
    EXPECT_EQ(m_south->GetName(), u"Южный-2"_s);
    // Unlike the duplicate name in the test before, this rename must go through without a message.
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(OilSectionsWindow, KindsAndSectionsExportToTheirOwnNameColumns)
{
    TOilSectionsForm *form = OpenSections();
    ASSERT_NE(form, nullptr);
    Flush();
    EXPECT_EQ(form->grItems->FixedCols(), 2);
    // The two name columns, one for kinds and one for sections, are equally wide in the grid; the
    // exported table repeats this with 45 for each.
    EXPECT_EQ(form->grItems->ColWidths(0), form->grItems->ColWidths(1));
    form->grItems->viewport()->repaint();

    RecExporter exporter;
    ASSERT_TRUE(form->ExportToWord(&exporter));
    ASSERT_FALSE(exporter.Docs.empty());
    // The export is recorded, so its table can be read back cell by cell after the call.
    RecTable *table = exporter.Docs.front()->LastTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->FixedWidths[0], 45);
    EXPECT_EQ(table->FixedWidths[1], 45);
    // Each name in its column, the other one left empty.
    const auto rowWith = [&](int Col, const QString &Name) {
        // Looks in one column only and returns the first match from the top, or -1, so a name
        // found in column 1 says nothing about column 0.
        for (int r = 0; r < table->RowCount(); ++r)
            if (table->CellText(r, Col).trimmed() == Name)
                return r;
        return -1;
    };
    const int kind = rowWith(0, u"Газовый конденсат"_s);
    const int section = rowWith(1, u"Северный"_s);
    ASSERT_GE(kind, 0);
    ASSERT_GE(section, 0);
    EXPECT_EQ(table->CellText(section, 0).trimmed(), QString());
    // Together with the match in column 1, this shows that the section's name is not repeated in
    // the column of the kinds.
    EXPECT_EQ(rowWith(0, u"Северный"_s), -1);
    EXPECT_GE(rowWith(1, u"Участки добычи нефти"_s), 0);
}

} // namespace
