// The precision toolbar: its place in Settings.ini across starts, the user
// closing it, and every keystroke in one of its edits reaching every open
// grid window once.
#include "MainWindowFixtures.h"

#include "core/DataPrecisions.h"
#include "core/PrivateMessages.h"
#include "views/PrimaryForms.h"
#include "views/ViewMgrs.h"
#include "views/ViewRegistry.h"

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QToolBar>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Each test prepares Settings.ini or leaves it absent, starts the whole program through the base
// fixture, acts on the bar with actions and keys, and compares the widgets, the shared precision
// table and the file. Order matters: settings go in before Start, because the places are expected
// to be in force as soon as it returns, and stored values are read after CloseProgram. Grid
// refreshes are counted by CountingForm windows opened in real variants.
class PrecisionBarTest : public MainWindowTest
{
protected:
    // WriteOnly truncates, so whatever an earlier start stored is replaced whole. The file is
    // closed when this returns, so its text is on disk before Start. A failed open ends only this
    // helper, not the calling test.
    void WriteSettings(const QString &Text)
    {
        QFile file(SettingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Text.toUtf8());
    }
    // A new QSettings is made for each read. A key that is missing comes back as an empty string
    // and so differs from a stored "0".
    QString Stored(const QString &Key)
    {
        QSettings ini(SettingsFile(), QSettings::IniFormat);
        return ini.value(u"POSITION_PRECISION_WND/"_s + Key).toString();
    }
    // The program closed by the user, everything saved.
    void CloseProgram()
    {
        // The window is closed while the program's objects still exist, and only then does Finish
        // destroy them. Finish also sets main to null, so after this a test may look at the file
        // but not at the widgets.
        main->close();
        Finish();
    }
};

TEST_F(PrecisionBarTest, OnAFirstStartTheBarIsHiddenAndFloatsWhereItIsShownDockedAtTheTopItIsKept)
{
    ASSERT_NE(Start(), nullptr);
    QToolBar *bar = main->PrecisionBar();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(Command("actPrecision")->isChecked());

    Command("actPrecision")->trigger();
    Idle();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->isFloating());
    // With no settings file the floating bar goes to 80, 100, the same place that stored zeros
    // lead to in the next test.
    EXPECT_EQ(bar->pos(), QPoint(80, 100));
    EXPECT_TRUE(Command("actPrecision")->isChecked());

    // The user drags it onto the top of the window.
    bar->setWindowFlags(Qt::Widget);
    main->addToolBar(Qt::TopToolBarArea, bar);
    // Changing the window flags hides a widget, so the bar has to be shown again before the close
    // for ENABLED to be expected as 1.
    bar->show();
    CloseProgram();
    EXPECT_EQ(Stored(u"ENABLED"_s), u"1"_s);
    EXPECT_EQ(Stored(u"DOC_TO"_s), u"1"_s);
    // Docking changes DOC_TO but not the floating place: LEFT and TOP still hold 80 and 100 from
    // before the bar was docked.
    EXPECT_EQ(Stored(u"LEFT"_s), u"80"_s);
    EXPECT_EQ(Stored(u"TOP"_s), u"100"_s);
}

TEST_F(PrecisionBarTest, StoredPlacesAreReadWithTheirDefaults)
{
    // Area counts only for a docked row and Pos only for a floating one; the other member is a
    // filler.
    struct Case {
        const char *Ini;
        bool Floating;
        Qt::ToolBarArea Area;
        QPoint Pos;
    };
    // DOC_TO=0 floats, and LEFT and TOP both 0 then give 80, 100 instead of the screen corner. A
    // value of 7 is expected at the top, the area stored as 1 in the test above.
    const Case cases[] = {
        {"LEFT=0\nTOP=0\nDOC_TO=0\nENABLED=1\n", true, Qt::NoToolBarArea, {80, 100}},
        {"LEFT=300\nTOP=200\nDOC_TO=0\nENABLED=1\n", true, Qt::NoToolBarArea, {300, 200}},
        {"DOC_TO=7\nENABLED=1\n", false, Qt::TopToolBarArea, {}},
        {"DOC_TO=4\nENABLED=1\n", false, Qt::BottomToolBarArea, {}},
        {"DOC_TO=2\nENABLED=1\n", false, Qt::LeftToolBarArea, {}},
    };
    for (const Case &c : cases) {
        // All rows share the same checks, so the trace puts the row's settings text into a failure
        // message.
        SCOPED_TRACE(c.Ini);
        WriteSettings(u"[POSITION_PRECISION_WND]\n"_s + QString::fromLatin1(c.Ini));
        ASSERT_NE(Start(), nullptr);
        QToolBar *bar = main->PrecisionBar();
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->isFloating(), c.Floating);
        if (c.Floating)
            EXPECT_EQ(bar->pos(), c.Pos);
        else
            EXPECT_EQ(main->toolBarArea(bar), c.Area);
        // This start must end before the next row writes its settings and starts again. TearDown
        // calls Finish once more, which does nothing to a start-up already released.
        Finish();
    }
}

TEST_F(PrecisionBarTest, ClosingTheBarRemovesTheTickAndIsStoredAtExit)
{
    WriteSettings(u"[POSITION_PRECISION_WND]\nDOC_TO=1\nENABLED=1\n"_s);
    ASSERT_NE(Start(), nullptr);
    QToolBar *bar = main->PrecisionBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(Command("actPrecision")->isChecked());
    // The user closes it from the bars' menu of the window.
    bar->toggleViewAction()->trigger();
    Idle();
    EXPECT_FALSE(bar->isVisible());
    // The flag is a global that outlives the window, which is why the base fixture puts it back to
    // false after each test.
    EXPECT_FALSE(PrecisionBarEnabled);
    EXPECT_FALSE(Command("actPrecision")->isChecked());
    CloseProgram();
    // The file began with ENABLED=1, so a 0 here can only have been written by this run.
    EXPECT_EQ(Stored(u"ENABLED"_s), u"0"_s);
}

TEST_F(PrecisionBarTest, EachKeystrokeInAnEditReachesEveryOpenGridWindowOnce)
{
    CountingForm::Register(621);
    CountingForm::Register(622);
    WriteSettings(u"[POSITION_PRECISION_WND]\nDOC_TO=1\nENABLED=1\n"_s);
    ASSERT_NE(Start(), nullptr);
    TProject *first = NewVariant({.IsFact = false});
    TProject *second = NewVariant({.IsFact = false, .VarNum = 13});
    ASSERT_TRUE(first && second);
    std::vector<CountingForm *> windows;
    // Two variants with two kinds each give four windows. Every window is asked of its own
    // variant's view manager, and the assertion stops the test before a null pointer is used.
    for (TProject *p : {first, second})
        for (quint16 kind : {621, 622}) {
            auto *vm = dynamic_cast<TViewManager *>(Manager()->GetViewManagers(Manager()->IndexOfProject(p)));
            ASSERT_NE(vm, nullptr);
            windows.push_back(dynamic_cast<CountingForm *>(FormFromParam(vm->Perform(VmOpenView, kind, 0))));
            ASSERT_NE(windows.back(), nullptr);
        }
    // Opening the windows may refresh grids too, so pending work is run first and the counters are
    // zeroed afterwards.
    Idle();
    for (CountingForm *w : windows)
        w->GridRefreshes = 0;

    QSpinBox *cost = main->PrecisionEdit(0);
    cost->setFocus();
    // With the old text selected, the typed 1 replaces it instead of joining it.
    cost->selectAll();
    QTest::keyClick(cost, Qt::Key_1);
    // No Enter and no change of focus comes before this check, so the precision must follow the
    // key itself.
    EXPECT_EQ(DataPrecision().GetPrecisionForType(dtCost), 1);
    for (CountingForm *w : windows)
        EXPECT_EQ(w->GridRefreshes, 1);
    // Backspace removes the 1; without it the next key would make the text 12 instead of 2.
    QTest::keyClick(cost, Qt::Key_Backspace);
    QTest::keyClick(cost, Qt::Key_2);
    EXPECT_EQ(DataPrecision().GetPrecisionForType(dtCost), 2);
    // The points edit holds the points' decimals.
    QTest::keyClick(main->PrecisionEdit(7), Qt::Key_Up);
    EXPECT_EQ(DataPrecision().GetPrecisionForType(dtMarks), main->PrecisionEdit(7)->value());
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(PrecisionBarTest, TheBarShownFromTheToolbarAreasMenuHoldsItsEditsWithThePrecisionInForce)
{
    ASSERT_NE(Start(), nullptr);
    QToolBar *bar = main->PrecisionBar();
    // Hidden, the bar holds nothing yet.
    EXPECT_TRUE(bar->findChildren<QSpinBox *>().isEmpty());
    // The value chosen always differs from the one in force: 3 becomes 2, anything else becomes 3.
    // An edit showing it later must have taken it from the table after this change.
    const int price = DataPrecision().GetPrecisionForType(dtPrice) == 3 ? 2 : 3;
    DataPrecision().SetPrecisionForType(dtPrice, price);

    // The user turns the bar on in the menu of the window's toolbar area.
    std::unique_ptr<QMenu> menu(main->createPopupMenu());
    // createPopupMenu leaves the menu to its caller, hence the unique_ptr.
    ASSERT_NE(menu, nullptr);
    QAction *entry = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == u"Округление"_s)
            entry = a;
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    Idle();
    EXPECT_TRUE(bar->isVisible());
    const QList<QSpinBox *> edits = bar->findChildren<QSpinBox *>();
    // One edit for each label below, numbered from 0: cost is 0, price is 2 and points are 7.
    ASSERT_EQ(edits.size(), 8);
    EXPECT_EQ(main->PrecisionEdit(0), edits[0]);
    EXPECT_EQ(main->PrecisionEdit(2)->value(), price);
    EXPECT_EQ(main->PrecisionEdit(0)->value(), DataPrecision().GetPrecisionForType(dtCost));
    // A toolbar hides items that do not fit, so the last edit being visible shows that the bar has
    // room for them all.
    EXPECT_TRUE(main->PrecisionEdit(7)->isVisible());
    QStringList labels;
    for (QLabel *label : bar->findChildren<QLabel *>())
        labels << label->text();
    EXPECT_EQ(labels, (QStringList{u"Стоимость:"_s, u"Количество: "_s, u"Цена:"_s, u"Персонал:"_s,
                                   u"Коэффициенты:"_s, u"Проценты:"_s, u"Дни:"_s, u"Баллы:"_s}));
    // A step in the price edit reaches the precision.
    QTest::keyClick(main->PrecisionEdit(2), price < 4 ? Qt::Key_Up : Qt::Key_Down);
    // The price set above is 2 or 3, so one step up is expected to give 3 or 4.
    EXPECT_EQ(DataPrecision().GetPrecisionForType(dtPrice), price < 4 ? price + 1 : price - 1);
    EXPECT_TRUE(PrecisionBarEnabled);
    EXPECT_EQ(messages.Count(), 0);
}

} // namespace
