/*
 * Drives the navigator bars through button clicks and program calls, then checks position, button
 * states, widths and the order of notifications. Most tests fill a TQivNavigatorList with a range
 * or a keyed list, attach a NotifyLog afterwards so that the filling stays out of the log, and
 * compare the state after every move. The keyed-list test also shows the host window and delivers
 * a posted event, since the combo box appears only then. The remaining tests cover the plain
 * TQivNavigator, which only reports its buttons, and the pixels of the button glyphs.
 */
#include "views/QivNavigators.h"

#include "core/StringLists.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Records the notifications of a navigator list in order.
struct NotifyLog {
    QStringList events;
    // The handlers keep a pointer to this log, so it must stay at its address while the navigator
    // can still notify. Attaching replaces whatever handlers were set before.
    void Attach(TQivNavigatorList &n)
    {
        n.OnUserChange = [this](QObject *) { events << QStringLiteral("user"); };
        n.OnChange = [this](QObject *) { events << QStringLiteral("change"); };
    }
};

// The order is first, previous, next, last, so the left pair fills the first two places and the
// right pair the last two.
std::array<bool, 4> Enabled(const TQivNavigatorBase &n)
{
    return {n.Button(nb_First)->isEnabled(), n.Button(nb_Prev)->isEnabled(),
            n.Button(nb_Next)->isEnabled(), n.Button(nb_Last)->isEnabled()};
}

// Position, key and text are checked together because they can differ: in a range that starts at
// 10, index 0 may carry the value 12.
void ExpectSelected(const TQivNavigatorList &n, int index, int value, const QString &text)
{
    EXPECT_EQ(n.Current().ZeroIndex, index);
    EXPECT_EQ(n.Current().LookupValue, value);
    EXPECT_EQ(n.Current().Description, text);
}

} // namespace

TEST(QivNavigatorList, NewBarAndRangeZeroToEleven)
{
    TQivNavigatorList n;
    EXPECT_EQ(n.width(), 136);
    EXPECT_EQ(n.ButtonsWidth(), 32);
    for (int k = nb_First; k <= nb_Last; ++k)
        EXPECT_EQ(n.Button(TNavButtons(k))->width(), 32);
    EXPECT_EQ(Enabled(n), (std::array<bool, 4>{false, false, false, false}));
    // Before any InitDates call there is no position: index and value are both -1 and the text is
    // empty.
    ExpectSelected(n, -1, -1, QString());

    NotifyLog log;
    log.Attach(n);
    n.InitDates(0, 11, 1);
    EXPECT_TRUE(log.events.isEmpty()) << "InitDates notifies nobody";
    ExpectSelected(n, 0, 0, QStringLiteral("0"));
    EXPECT_EQ(Enabled(n), (std::array<bool, 4>{false, false, true, true}));
    EXPECT_EQ(n.width(), 136);
    EXPECT_EQ(n.Button(nb_Last)->width(), 32);
    // The buttons stand side by side after a margin of one pixel, so the fourth begins at 3 * 32 +
    // 1 = 97.
    EXPECT_EQ(n.Button(nb_Last)->x(), 3 * 32 + 1);

    n.Button(nb_Last)->click();
    ExpectSelected(n, 11, 11, QStringLiteral("11"));
    EXPECT_EQ(Enabled(n), (std::array<bool, 4>{true, true, false, false}));
    // A click raises the user notification first and the general one second.
    EXPECT_EQ((log.events), (QStringList{"user", "change"}));
}

TEST(QivNavigatorList, RangeStepsAreClampedAndRefusedAtTheEnd)
{
    TQivNavigatorList n;
    n.InitDates(10, 20, 5);
    NotifyLog log;
    log.Attach(n);

    n.SetLookupDateValue(12); // not rounded to the step
    ExpectSelected(n, 0, 12, QStringLiteral("12"));
    // Index 0 does not mean the lower end here: 12 lies above the minimum 10, so a step to the
    // left is still possible.
    EXPECT_TRUE(n.LeftEnabled());

    // Steps start from the current value, not from the grid of the range: 12 + 5 = 17, and the
    // next step would give 22 but stops at the maximum 20.
    n.Button(nb_Next)->click();
    ExpectSelected(n, 1, 17, QStringLiteral("17"));
    n.Button(nb_Next)->click();
    ExpectSelected(n, 2, 20, QStringLiteral("20"));
    EXPECT_FALSE(n.Button(nb_Next)->isEnabled());
    // The two clicks above filled the log; it is emptied so that the refused step below can be
    // shown to add nothing.
    log.events.clear();

    EXPECT_FALSE(n.TryAdjustDate(nb_Next));
    ExpectSelected(n, 2, 20, QStringLiteral("20"));
    EXPECT_TRUE(log.events.isEmpty());

    // Stepping back from the clamped end subtracts the full step, 20 - 5 = 15, so the earlier 17
    // does not come back.
    n.Button(nb_Prev)->click();
    ExpectSelected(n, 1, 15, QStringLiteral("15"));
}

TEST(QivNavigatorList, RangeLookupValues)
{
    struct Case {
        int value;
        bool accepted;
        int index;
    };
    // With one argument the range starts at 0, so 11 is the last value accepted, while 12 and -1
    // leave the position at index 0.
    const Case cases[] = {{12, false, 0}, {-1, false, 0}, {11, true, 11}, {5, true, 5}};
    for (const Case &c : cases) {
        // Each case gets a new list, so a refused value is measured against the starting index 0
        // and not against the case before it.
        TQivNavigatorList n;
        n.InitDates(11);
        NotifyLog log;
        log.Attach(n);
        n.SetLookupDateValue(c.value);
        EXPECT_EQ(n.Date0Index(), c.index) << c.value;
        // An accepted value set by the program raises one notification, a refused one none.
        EXPECT_EQ(log.events.size(), c.accepted ? 1 : 0) << c.value;
    }

    // Positions beyond the range are refused, not wrapped around.
    TQivNavigatorList n;
    n.InitDates(0, 100, 50);
    n.SetDate0Index(1);
    EXPECT_EQ(n.LookupDateValue(), 50);
    // The range has the indexes 0 to 2, and index 3 would stand for 150.
    n.SetDate0Index(3);
    // 50 * 2^30 does not fit in 32 bits, so a bounds check made on the product in int would
    // overflow; the index has to be refused before that.
    n.SetDate0Index(1 << 30);
    EXPECT_EQ(n.LookupDateValue(), 50);
}

TEST(QivNavigatorList, ProgramChangesRaiseOnlyOnChangeAndKeepPrevious)
{
    TQivNavigatorList n;
    n.InitDates(0, 11, 1);
    // Moved before the log is attached, so that only the step below is recorded.
    n.SetDate0Index(4);
    NotifyLog log;
    log.Attach(n);

    EXPECT_TRUE(n.TryAdjustDate(nb_Next));
    EXPECT_EQ(log.events, QStringList{"change"});
    // Previous holds the entry left by the last move, whether the program or a click made it: 4
    // after this step, 5 after the click below.
    EXPECT_EQ(n.Previous().LookupValue, 4);
    EXPECT_EQ(n.Current().LookupValue, 5);

    log.events.clear();
    n.Button(nb_First)->click();
    EXPECT_EQ(log.events, (QStringList{"user", "change"}));
    EXPECT_EQ(n.Previous().LookupValue, 5);
    EXPECT_EQ(n.Current().LookupValue, 0);
}

TEST(QivNavigatorList, KeyedListAndDatePanel)
{
    QWidget host;
    auto *n = new TQivNavigatorList(&host);
    // The key 9 appears twice on purpose: a lookup by key finds the first of the two, index 1.
    n->InitDates(QList<TNavNamedDate>{{7, "2019"}, {9, "2020"}, {9, "2021"}});
    ExpectSelected(*n, 0, 7, QStringLiteral("2019"));
    EXPECT_FALSE(n->DatePanelVisible()) << "the list is shown only once the window exists";

    n->SetLookupDateValue(9);
    ExpectSelected(*n, 1, 9, QStringLiteral("2020"));
    // Three entries have the indexes 0 to 2, so 3 is refused and the position stays.
    n->SetDate0Index(3);
    EXPECT_EQ(n->Date0Index(), 1);

    host.show();
    // The panel is updated by a posted event. Delivering it here makes the checks below
    // independent of a running event loop.
    QCoreApplication::sendPostedEvents(n, TQivNavigatorList::ListUpdateEvent);
    ASSERT_TRUE(n->DatePanelVisible());
    // The panel adds 128 pixels to the 136 of the bare bar, and the buttons keep their width.
    EXPECT_EQ(n->width(), 264);
    EXPECT_EQ(n->ButtonsWidth(), 32);
    QComboBox *combo = n->DatesList();
    EXPECT_TRUE(combo->isVisible());
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_EQ(combo->count(), 3);
    // The position chosen while the panel was hidden is carried over into the combo box.
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(combo->geometry().x(), 4);
    EXPECT_EQ(combo->width(), 120);

    // A pick in the list is a change by the user.
    NotifyLog log;
    log.Attach(*n);
    // Qt emits activated only for a choice by the user, so setting the index in code needs the
    // signal raised by hand.
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    EXPECT_EQ(log.events, (QStringList{"user", "change"}));
    // The first entry with the picked key wins.
    ExpectSelected(*n, 1, 9, QStringLiteral("2020"));

    // A button step moves the list's selection along.
    n->Button(nb_First)->click();
    EXPECT_EQ(combo->currentIndex(), 0);

    // Texts alone get the keys 1, 2, 3; a range hides the panel again.
    n->InitDates(QStringList{"a", "b"});
    ExpectSelected(*n, 0, 1, QStringLiteral("a"));
    TStringList years;
    // The number stored with each string serves as its key, which is why the lookup of 31 finds
    // the second year.
    years.AddObject(QStringLiteral("2030"), 30);
    years.AddObject(QStringLiteral("2031"), 31);
    n->InitDates(years);
    n->SetLookupDateValue(31);
    ExpectSelected(*n, 1, 31, QStringLiteral("2031"));
    n->InitDates(0, 3, 1);
    // The event is delivered before the check, so the panel's state after the change to a range is
    // the settled one.
    QCoreApplication::sendPostedEvents(n, TQivNavigatorList::ListUpdateEvent);
    EXPECT_FALSE(n->DatePanelVisible());
    EXPECT_EQ(n->width(), 136);
}

TEST(QivNavigatorList, DatePanelWidensTheBar)
{
    TQivNavigatorList n;
    n.SetDatePanelVisible(true);
    EXPECT_EQ(n.width(), 264);
    EXPECT_EQ(n.ButtonsWidth(), 32);
    EXPECT_EQ(n.Button(nb_First)->x(), 128 + 1);

    // A new panel width keeps the bar's width; the buttons take what is left.
    n.SetDatePanelWidth(100);
    EXPECT_EQ(n.width(), 264);
    // The panel takes its 100 pixels plus 4, and 6 more are kept free: 154 / 4 gives 38 in whole
    // pixels.
    EXPECT_EQ(n.ButtonsWidth(), (264 - 104 - 6) / 4);

    n.SetDatePanelVisible(false);
    // Hiding takes off the current panel's 104 pixels, not the 128 that showing it added, so the
    // bar ends at 160 and not at 136.
    EXPECT_EQ(n.width(), 264 - 104);
}

TEST(QivNavigatorList, RefusedInitDatesKeepsTheOldList)
{
    TQivNavigatorList n;
    n.InitDates(0, 11, 1);
    n.SetDate0Index(5);

    const struct {
        std::function<void()> call;
        QString message;
    } cases[] = {
        {[&] { n.InitDates(5, 1, 1); }, "TQivNavigatorList: NavButtons: min:5  max:1  step:1"},
        {[&] { n.InitDates(0, 10, 0); }, "TQivNavigatorList: NavButtons: min:0  max:10  step:0"},
        {[&] { n.InitDates(QStringList{}); }, "TQivNavigatorList: NavButtons: Empty List"},
    };
    // All cases run on the same list, so the position 5 has to survive three refusals in a row.
    for (const auto &c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no error for " << c.message.toStdString();
        } catch (const ERangeError &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(n.LookupDateValue(), 5);
        EXPECT_EQ(Enabled(n), (std::array<bool, 4>{true, true, true, true}));
    }
    EXPECT_TRUE(n.TryAdjustDate(nb_Next));
    EXPECT_EQ(n.LookupDateValue(), 6);
}

TEST(QivNavigatorBase, ButtonsWidthAndHints)
{
    TQivNavigatorList n;
    try {
        n.SetButtonsWidth(7);
        ADD_FAILURE() << "7 pixels accepted";
    } catch (const ERangeError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Too narrow buttons!"));
    }
    // The refused width must leave the bar as it was.
    EXPECT_EQ(n.width(), 136);

    n.SetButtonsWidth(20);
    EXPECT_EQ(n.width(), 84);
    // The bar becomes 4 * 20 + 4 = 84 wide, but the buttons are laid out from (84 - 6) / 4, which
    // gives 19 and not the 20 asked for.
    EXPECT_EQ(n.ButtonsWidth(), 19);

    EXPECT_EQ(n.Button(nb_First)->toolTip(), QStringLiteral("На первый период"));
    EXPECT_EQ(n.Button(nb_Prev)->toolTip(), QStringLiteral("На предыдущий период"));
    EXPECT_EQ(n.Button(nb_Next)->toolTip(), QStringLiteral("На следующий период"));
    EXPECT_EQ(n.Button(nb_Last)->toolTip(), QStringLiteral("На последний период"));
}

TEST(QivNavigator, ReportsClicksAndPressesAndIgnoresLegacySettings)
{
    TQivNavigator n;
    EXPECT_EQ(n.width(), 136);
    // Unlike the list, this bar has no positions to run out of, so its buttons start enabled.
    EXPECT_EQ(Enabled(n), (std::array<bool, 4>{true, true, true, true}));

    QList<int> clicks, downs, ups;
    n.OnButtonClick = [&](QObject *s, TNavButtons b) {
        EXPECT_EQ(s, &n);
        clicks << b;
    };
    n.OnMouseDown = [&](QObject *, TNavButtons b, Qt::MouseButton mb, Qt::KeyboardModifiers, int, int) {
        EXPECT_EQ(mb, Qt::LeftButton);
        downs << b;
    };
    n.OnMouseUp = [&](QObject *, TNavButtons b, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        ups << b;
    };
    n.show();
    // A simulated mouse click sends press and release events, while click() on the button sends
    // none. Both count as clicks, but only the first reaches the mouse handlers.
    QTest::mouseClick(n.Button(nb_Next), Qt::LeftButton);
    n.Button(nb_Prev)->click();
    EXPECT_EQ(clicks, (QList<int>{nb_Next, nb_Prev}));
    EXPECT_EQ(downs, QList<int>{nb_Next});
    EXPECT_EQ(ups, QList<int>{nb_Next});

    // One setting switches the first and previous buttons together; the right pair is not touched.
    n.SetLeftEnabled(false);
    EXPECT_EQ(Enabled(n), (std::array<bool, 4>{false, false, true, true}));
    n.SetRightEnabled(false);
    EXPECT_EQ(Enabled(n), (std::array<bool, 4>{false, false, false, false}));

    n.SetDatePanelWidth(100);
    n.SetShowDatePanel(true);
    // Both panel settings are accepted without changing the layout.
    EXPECT_EQ(n.width(), 136);
}

TEST(QivNavigatorBase, GlyphsAreDrawnMirrored)
{
    const QImage prev = NavButtonGlyph(nb_Prev, true), next = NavButtonGlyph(nb_Next, true);
    const QImage first = NavButtonGlyph(nb_First, true), last = NavButtonGlyph(nb_Last, true);
    EXPECT_EQ(prev.size(), QSize(10, 13));
    EXPECT_EQ(first.size(), QSize(14, 13));
    // As the right-hand glyphs equal the flipped left-hand ones, the pixel checks below on the
    // left glyphs hold for them too: the tip at x = 2 of 10 columns lies at x = 7 in the other.
    EXPECT_EQ(prev.mirrored(true, false), next);
    EXPECT_EQ(first.mirrored(true, false), last);
    EXPECT_EQ(prev.pixel(2, 6), qRgb(0, 0, 0));        // tip of the triangle
    EXPECT_EQ(qAlpha(prev.pixel(2, 5)), 0);            // beside the tip
    EXPECT_EQ(first.pixel(2, 2), qRgb(0, 0, 0));       // the bar
    const QImage grey = NavButtonGlyph(nb_Prev, false);
    EXPECT_EQ(grey.pixel(2, 6), qRgb(128, 128, 128));
    EXPECT_EQ(grey.pixel(7, 11), qRgb(255, 255, 255)); // the highlight below the base
}
