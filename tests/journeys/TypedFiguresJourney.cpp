// A figure typed into a cell and left in its editor, as a user leaves it: the
// variant saved, closed or the program ended while the editor is still open;
// the windows keep showing their figures while the save is reported; a
// variant opened a second time comes to the front instead of a second copy.
#include "PlanJourneySteps.h"

#include "common/PaintedTexts.h"
#include "economics/ui/SalaryViews.h"
#include "shell/ui/VariantDlgs.h"

using namespace Qt::StringLiterals;

namespace {

class TypedFiguresJourney : public PlanJourney
{
protected:
    // The wage of the labour row, period P, typed key by key and left in the
    // editor (no Enter).
    void TypeWageAndLeave(TIOPromSalaryForm *Staff, TKvorItem *Workers, int P, const QString &Text)
    {
        TQivDrawGrid *grid = Staff->grItems;
        QApplication::setActiveWindow(main);
        grid->SetRow(RowOf(Staff, Workers));
        grid->SetCol(ColOf(Staff, P, 2));
        grid->setFocus(Qt::OtherFocusReason);
        for (QChar ch : Text)
            QTest::keyClick(FocusedIn(grid), ch.toLatin1());
        ASSERT_NE(FocusedIn(grid), grid) << "the editor is open";
    }
    // The labour row whose wage is typed: the first leaf under the workers.
    static TKvorItem *WorkersOf(TProject *P)
    {
        auto *workers = dynamic_cast<TKvorItem *>(P->SearchObject(21, 4, 33));
        while (workers && workers->GetCount() > 0)
            workers = dynamic_cast<TKvorItem *>(workers->GetItems(0));
        return workers;
    }
    // The texts the grid shows now.
    static QStringList ShownTexts(TQivCustomGrid *Grid)
    {
        TextRecordingDevice device(Grid->viewport()->size());
        Grid->viewport()->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
        QStringList texts;
        for (const PaintedText &t : device.Texts())
            texts << t.Text.trimmed();
        return texts;
    }
};

TEST_F(TypedFiguresJourney, AFigureLeftInTheEditorIsSavedWithTheVariantAndTheVariantOpensOnce)
{
    TProject *p = NewPlanByWizard(u"План труда"_s, u"Производство"_s, u"Завод"_s);
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    ASSERT_TRUE(Choose({u"План"_s, u"Трудовые ресурсы"_s}));
    Idle();
    auto *staff = ActiveWindow<TIOPromSalaryForm>();
    ASSERT_NE(staff, nullptr) << WindowTitles().join(u'|').toStdString();
    TKvorItem *workers = WorkersOf(p);
    ASSERT_NE(workers, nullptr);
    const QString rowName = workers->GetName();

    // Saved with the figure still in the editor: the figure is in the file,
    // and while the save is reported the grid shows its rows.
    TypeWageAndLeave(staff, workers, 1, u"30"_s);
    QStringList shownWhileReported;
    pilot.Next(QString(), [&](QWidget *w) {
        shownWhileReported = ShownTexts(staff->grItems);
        ClickButton(w, u"OK"_s);
    });
    Choose({u"Вариант"_s, u"Сохранить"_s});
    pilot.WaitDone();
    Idle();
    EXPECT_EQ(Value(workers, 1, 2), 30000.0);
    EXPECT_TRUE(shownWhileReported.contains(rowName)) << shownWhileReported.join(u'|').toStdString();
    EXPECT_TRUE(ShownTexts(staff->grItems).contains(rowName));
    EXPECT_FALSE(p->GetModified());

    // Closed with a figure in the editor: the close asks to save it.
    TypeWageAndLeave(staff, workers, 2, u"31"_s);
    pilot.Answer(u"Да"_s);
    pilot.Answer(u"OK"_s);
    Choose({u"Вариант"_s, u"Закрыть"_s});
    pilot.WaitDone();
    Idle();
    ASSERT_EQ(Manager()->GetCount(), 0);

    p = OpenVariant(u"План труда"_s);
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    workers = WorkersOf(p);
    ASSERT_NE(workers, nullptr);
    EXPECT_EQ(Value(workers, 1, 2), 30000.0);
    EXPECT_EQ(Value(workers, 2, 2), 31000.0);

    // Opened again while open: the dialog marks it as open, no second copy
    // comes, the open one is current, and nothing is asked.
    pilot.ClearSeen();
    bool marked = false;
    pilot.Next(u"TVarOpenDlg"_s, [&marked](QWidget *w) {
        auto *list = static_cast<TVarOpenDlg *>(w)->VarList;
        for (QTreeWidgetItemIterator it(list); *it; ++it)
            if ((*it)->text(0) == u"План труда"_s)
                marked = (*it)->font(0).bold() && (*it)->toolTip(0) == u"Вариант уже открыт"_s;
        ChooseVariantRow(u"План труда"_s)(w);
    });
    Choose({u"Вариант"_s, u"Открыть ..."_s});
    pilot.WaitDone();
    Idle();
    EXPECT_TRUE(marked);
    EXPECT_EQ(Manager()->GetCount(), 1);
    EXPECT_EQ(Current(), p);
    EXPECT_TRUE(pilot.Messages().isEmpty()) << pilot.Messages().join(u'\n').toStdString();
}

} // namespace
