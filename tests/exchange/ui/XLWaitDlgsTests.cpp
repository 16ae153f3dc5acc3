// The progress window of a spreadsheet export run: its gauge and percentage,
// and the program disabled while it shows.
#include "exchange/ui/XLWaitDlgs.h"
#include "views/ViewTestSupport.h"

#include <QLabel>
#include <QProgressBar>

using namespace Qt::StringLiterals;

namespace {

using XLWaitTest = ViewFixture;

// Checks the gauge of the wait window and its hold on the main window, which is disabled while the
// wait window shows.
TEST_F(XLWaitTest, TheGaugeShowsForMoreThanOneStepWithOneDecimal)
{
    TdlgXLWait wait(m_main.get());
    wait.show();
    for (int limit : {0, 1}) {
        // A limit of 0 is raised to 1, and a single step has no progress worth showing, so the
        // gauge stays hidden.
        wait.SetLimit(limit);
        EXPECT_FALSE(wait.Gauge->isVisible()) << limit;
        EXPECT_FALSE(wait.laPersent->isVisible()) << limit;
        EXPECT_EQ(wait.Limit(), 1);
    }
    wait.SetLimit(4);
    EXPECT_TRUE(wait.Gauge->isVisible());
    wait.StepGauge();
    wait.StepGauge();
    // Two steps of four are 50 percent, written with a decimal comma.
    EXPECT_EQ(wait.laPersent->text(), u"Выполнено 50,0%"_s);
    wait.SetFormName(u"Баланс"_s);
    EXPECT_EQ(wait.FormName(), u"Баланс"_s);
    wait.hide();
}

TEST_F(XLWaitTest, TheProgramIsDisabledWhileTheWindowShows)
{
    auto wait = std::make_unique<TdlgXLWait>(m_main.get());
    wait->show();
    EXPECT_FALSE(m_main->isEnabled());
    wait->hide();
    EXPECT_TRUE(m_main->isEnabled());
    wait->show();
    // Destroyed while still visible: the main window must be enabled again without a call to hide.
    wait.reset();
    EXPECT_TRUE(m_main->isEnabled());
}

}  // namespace
