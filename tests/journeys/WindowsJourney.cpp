// The data windows of a plan as the user arranges them: each opens with the
// variant's name in its title and on a spot of its own inside the area, also
// where the area is narrower than the windows; the tiles of «Окна» cover the
// whole area and leave every window wide and high enough to show its names
// and a figure; Ctrl+W is the export to Word and closes no window.
#include "PlanJourneySteps.h"

#include "exchange/ZxExcelExporters.h"
#include "exchange/ui/ExcelExportListDlgs.h"

#include <QFileDialog>
#include <QMdiArea>

#include <set>

using namespace Qt::StringLiterals;

namespace {

class WindowsJourney : public PlanJourney
{
protected:
    // Opens the window of the menu path as the user does, at the size and on
    // the spot the program gives it; the window, or null.
    QMdiSubWindow *OpenAsGiven(const QStringList &Path)
    {
        if (!Choose(Path))
            return nullptr;
        Idle();
        return ActiveSubWindow();
    }
    QRect Area() const { return main->MdiArea()->viewport()->rect(); }

    // The menu paths of five windows of a production plan.
    const QList<QStringList> m_paths{{u"Данные"_s, u"Исходный баланс"_s},
                                     {u"Данные"_s, u"Основные средства ..."_s},
                                     {u"План"_s, u"Приобретение основных средств"_s},
                                     {u"План"_s, u"Прочие притоки и оттоки денежных средств"_s},
                                     {u"План"_s, u"Использование прибыли"_s}};
};

// Whether the grid of the window shows its names and the first figure of
// its first row whole.
bool ShowsAFigure(QMdiSubWindow *W)
{
    auto *form = qobject_cast<TPrimaryGridForm *>(W);
    if (!form)
        return true;
    TQivDrawGrid *g = form->grItems;
    const QRect names = g->CellRect(0, g->FixedRows());
    const QRect figure = g->CellRect(g->FixedCols(), g->FixedRows());
    const QRect shown = g->viewport()->rect();
    return !names.isEmpty() && !figure.isEmpty() && shown.contains(names) && shown.contains(figure);
}

TEST_F(WindowsJourney, WindowsOpenNamedAndApartEvenInANarrowAreaAndTheTilesCoverTheAreaEachShowingAFigure)
{
    // An area narrower than the windows open.
    main->resize(560, 600);
    Idle();
    TProject *p = NewPlanByWizard(u"Производство 2027"_s, u"Производство"_s, u"Завод"_s);
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    std::set<std::pair<int, int>> spots;
    QList<QMdiSubWindow *> windows;
    for (const QStringList &path : m_paths) {
        QMdiSubWindow *w = OpenAsGiven(path);
        ASSERT_NE(w, nullptr) << path.join(u'/').toStdString();
        windows << w;
        EXPECT_TRUE(w->windowTitle().endsWith(u" [Производство 2027]"_s)) << w->windowTitle().toStdString();
        EXPECT_TRUE(Area().contains(w->geometry())) << w->windowTitle().toStdString();
        spots.insert({w->x(), w->y()});
    }
    EXPECT_EQ(spots.size(), size_t(windows.size())) << "windows opened on one spot";

    // The tiles in an area of the usual size.
    main->resize(1400, 900);
    Idle();
    for (const char16_t *command : {u"Вертикальная мозаика", u"Горизонтальная мозаика"}) {
        SCOPED_TRACE(QString::fromUtf16(command).toStdString());
        ASSERT_TRUE(Choose({u"Окна"_s, QString::fromUtf16(command)}));
        Idle();
        long covered = 0;
        for (int i = 0; i < windows.size(); ++i) {
            QMdiSubWindow *w = windows[i];
            EXPECT_TRUE(Area().contains(w->geometry())) << w->windowTitle().toStdString();
            EXPECT_TRUE(ShowsAFigure(w)) << w->windowTitle().toStdString() << " " << w->width() << "x"
                                         << w->height();
            covered += long(w->width()) * w->height();
            for (int j = i + 1; j < windows.size(); ++j)
                EXPECT_FALSE(w->geometry().intersects(windows[j]->geometry()))
                    << w->windowTitle().toStdString() << " / " << windows[j]->windowTitle().toStdString();
        }
        EXPECT_EQ(covered, long(Area().width()) * Area().height()) << "a part of the area stays empty";
    }
    p->SetDirty(false);
    CloseVariant();
}

// The fixed assets at the start open wide enough for their value columns:
// each as wide as the figure the window measures its columns by, with the
// names beside them.
TEST_F(WindowsJourney, TheFixedAssetsAtTheStartOpenWithTheirValueColumnsWhole)
{
    TProject *p = NewPlanByWizard(u"Производство 2027"_s, u"Производство"_s, u"Завод"_s);
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    auto *form = qobject_cast<TPrimaryGridForm *>(OpenAsGiven(m_paths[1]));
    ASSERT_NE(form, nullptr);
    TQivDrawGrid *g = form->grItems;
    ASSERT_GT(g->ColCount(), 2);
    const int figure = g->fontMetrics().horizontalAdvance(form->TestString());
    ASSERT_GT(figure, 20);
    for (int c = g->FixedCols(); c < g->ColCount(); ++c)
        EXPECT_GE(g->ColWidths(c), figure) << "column " << c << " of " << form->width() << " px";
    EXPECT_GE(g->ColWidths(0), 120);
    EXPECT_TRUE(Area().contains(form->geometry()));
    p->SetDirty(false);
    CloseVariant();
}

// Ctrl+W is the export to Word of the window (its file dialog comes up) and
// closes nothing; Ctrl+F4 closes the window.
TEST_F(WindowsJourney, CtrlWExportsTheWindowToWordAndCtrlF4ClosesIt)
{
    TProject *p = NewPlanByWizard(u"Производство 2027"_s, u"Производство"_s, u"Завод"_s);
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    QMdiSubWindow *w = OpenAsGiven(m_paths[3]);
    ASSERT_NE(w, nullptr);
    const int open = int(main->MdiArea()->subWindowList().size());
    QString asked;
    pilot.Next(u"QFileDialog"_s, [&asked](QWidget *d) { asked = d->windowTitle(); });
    QApplication::setActiveWindow(main);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(pilot.WaitDone(10000)) << "Ctrl+W opened no file dialog";
    Idle();
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_EQ(main->MdiArea()->subWindowList().size(), open);
    QApplication::setActiveWindow(main);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    Idle();
    EXPECT_EQ(main->MdiArea()->subWindowList().size(), open - 1);
    p->SetDirty(false);
    CloseVariant();
}

// The program cannot start the spreadsheet program after a workbook is
// written: once its message is answered, the keys go to the window again,
// and Ctrl+S saves the variant.
TEST_F(WindowsJourney, AfterTheMessageOfASpreadsheetNotOpenedTheKeysReachTheWindowAgain)
{
    const auto opener = ZxExportSeams().OpenFile;
    ZxExportSeams().OpenFile = [](const QString &) { return false; };
    TProject *p = NewPlanByWizard(u"Производство 2027"_s, u"Производство"_s, u"Завод"_s);
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    auto *flows = qobject_cast<TPrimaryGridForm *>(OpenAsGiven(m_paths[3]));
    ASSERT_NE(flows, nullptr);
    QApplication::setActiveWindow(main);
    TypeFigure(flows->grItems, flows->grItems->FixedCols(), flows->grItems->FixedRows() + 1, u"5"_s);
    Idle();
    ASSERT_TRUE(p->GetModified());
    const QString book = Root() + u"/Притоки.xlsx"_s;
    pilot.Next(u"TExcelExporListDlg"_s, [](QWidget *w) {
        auto *d = static_cast<TExcelExporListDlg *>(w);
        ClickIndicator(d->rbViaFile);
        QTest::mouseClick(d->buOK, Qt::LeftButton);
    });
    pilot.Next(u"TdlgXLWait"_s, [](QWidget *) {});
    pilot.Next(u"QFileDialog"_s, [book](QWidget *w) { TypeNameAndEnter(static_cast<QFileDialog *>(w), book); });
    pilot.Answer(u"OK"_s);
    Choose({u"Вариант"_s, u"Экспорт в MS Excel"_s});
    pilot.WaitDone(30000);
    Idle();
    ZxExportSeams().OpenFile = opener;
    EXPECT_TRUE(pilot.Messages().join(u'\n').contains(u"при открытии Microsoft Excel"_s))
        << pilot.Messages().join(u'\n').toStdString();
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "no window has the keys";
    EXPECT_TRUE(flows->isAncestorOf(focus)) << focus->metaObject()->className();
    pilot.Next(QString(), [](QWidget *w) { ClickButton(w, u"OK"_s); });
    QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
    pilot.WaitDone(10000);
    Idle();
    EXPECT_FALSE(p->GetModified()) << "Ctrl+S saved nothing";
    CloseVariant();
}

} // namespace
