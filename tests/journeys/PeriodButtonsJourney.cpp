// The period buttons (|< < > >|) of every window of a filled plan follow the
// cell the user moved to by keys or clicks: > goes on to the period after the
// current cell's, < back to the one before it, |< to the first period and >|
// to the last, and the window shows that period's cell.
#include "PlanJourneySteps.h"

#include "common/FilledPlans.h"

#include "core/PrivateMessages.h"

#include "views/CustomGridForms.h"
#include "views/MultiGridForms.h"
#include "views/QivNavigators.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

class PeriodButtonsJourney : public PlanJourney
{
protected:
    // The buttons of one window; its faults join Faults. Whether it has them.
    bool CheckWindow(TPrimaryForm *Form, QStringList &Faults)
    {
        auto *grid = dynamic_cast<TCustomGridForm *>(Form);
        TQivDrawGrid *g = grid ? grid->GetActiveGrid() : nullptr;
        TQivNavigatorBase *nav = nullptr;
        if (auto *pg = dynamic_cast<TPrimaryGridForm *>(Form))
            nav = pg->Navigator;
        else if (auto *mg = dynamic_cast<TMultiGridForm *>(Form))
            nav = mg->Navigator;
        if (!g || !nav || !nav->isVisible() || !nav->isEnabled() || g->RowCount() <= g->FixedRows())
            return false;
        // The periods the columns show, in their order.
        QList<int> periods;
        for (int c = g->FixedCols(); c < g->ColCount(); ++c)
            if (g->ColWidths(c) > 0 && !periods.contains(grid->GetDateIndex(c)))
                periods << grid->GetDateIndex(c);
        if (periods.size() < 4)
            return false;
        const QString name = u"%1 (%2)"_s.arg(Form->windowTitle(), QString::fromLatin1(Form->ClassName()));
        const auto fault = [&](const QString &Text) { Faults << name + u": "_s + Text; };
        QApplication::setActiveWindow(main);
        // A click on the first period's cell of the first row, then Right
        // until the cell stands in the third period.
        g->SetTopRow(g->FixedRows());
        g->SetLeftCol(g->FixedCols());
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(g->FixedCols(), g->FixedRows()).center());
        Idle();
        for (int k = 0; k < g->ColCount() && grid->GetDateIndex(g->Col()) != periods[2]; ++k)
            QTest::keyClick(FocusedIn(g), Qt::Key_Right);
        Idle();
        if (grid->GetDateIndex(g->Col()) != periods[2]) {
            fault(u"Right did not reach the third period"_s);
            return true;
        }
        const struct {
            TNavButtons Button;
            const char16_t *Name;
            int Expected;
        } steps[] = {{nb_Next, u">", periods[3]},
                     {nb_Prev, u"<", periods[2]},
                     {nb_Prev, u"<", periods[1]},
                     {nb_Last, u">|", periods.back()},
                     {nb_First, u"|<", periods.front()},
                     {nb_Next, u">", periods[1]}};
        for (const auto &step : steps) {
            const int from = grid->GetDateIndex(g->Col());
            QToolButton *button = nav->Button(step.Button);
            if (!button || !button->isEnabled()) {
                fault(u"%1 is off in period %2"_s.arg(QString::fromUtf16(step.Name)).arg(from));
                return true;
            }
            QTest::mouseClick(button, Qt::LeftButton);
            Idle();
            const int now = grid->GetDateIndex(g->Col());
            if (now != step.Expected) {
                fault(u"%1 from period %2 went to %3, not %4"_s.arg(QString::fromUtf16(step.Name))
                          .arg(from)
                          .arg(now)
                          .arg(step.Expected));
                return true;
            }
            if (!g->viewport()->rect().intersects(g->CellRect(g->Col(), g->Row())))
                fault(u"%1: the cell of period %2 is out of sight"_s.arg(QString::fromUtf16(step.Name)).arg(now));
        }
        return true;
    }
};

TEST_F(PeriodButtonsJourney, ThePeriodButtonsOfEveryWindowOfAFilledPlanFollowTheCurrentCell)
{
    TProject *p = NewPlanByWizard(u"Производство 2027"_s, u"Производство"_s, u"Завод"_s, [](QWidget *wizard) {
        KeyInto(FieldLabelled(wizard, u"Интервал:"_s), Qt::Key_Down);
    });
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    const FilledPlan filled = FillPlan(p);
    EXPECT_TRUE(filled.Missing.isEmpty()) << filled.Missing.join(u'\n').toStdString();
    QStringList faults;
    int checked = 0;
    VisitEveryWindow(p, [&](QPointer<TPrimaryForm> &form, quint16) {
        // A window of one row's details (opened from that row's window)
        // opened without its row shows nothing of the variant's.
        if (auto *reflex = dynamic_cast<TReflexForm *>(form.data());
            reflex && reflex->HasRootItem() && form->Perform(VmGetRootItem, 0, 0) == 0)
            return;
        const int seen = int(pilot.Messages().size());
        const QString title = form->windowTitle();
        checked += CheckWindow(form, faults) ? 1 : 0;
        if (const QStringList messages = pilot.Messages().mid(seen); !messages.isEmpty())
            faults << u"%1: messages %2"_s.arg(title, messages.join(u" | "_s));
    });
    EXPECT_GT(checked, 20);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(u'\n').toStdString();
    p->SetDirty(false);
    CloseVariant();
}

} // namespace
