// The whole program driven as a user drives it: a fact variant opened from
// the menu, its balance sheet opened from its menu, a value typed into a cell
// and stored, the other windows refreshed, the variant closed with Yes to the
// save question; a close of the program cancelled with a modified variant;
// and the document export settings, made only when first chosen.
#include "MainWindowFixtures.h"

#include "common/ModalDrivers.h"
#include "common/RecordingDocuments.h"
#include "core/PrivateMessages.h"
#include "exchange/ui/TuneWordExportDlgs.h"
#include "shell/ui/VariantDlgs.h"
#include "statements/FinLocalItems.h"
#include "statements/ui/BalanceForms.h"
#include "views/GridFormTestSupport.h"
#include "views/ViewMgrs.h"
#include "views/ViewRegistry.h"

#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QToolBar>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

class UserRouteTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Another window of the variant, under a kind no real window has.
        CountingForm::Register(997);
        // The enterprise the user worked with last time.
        QFile settings(SettingsFile());
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[Enterprises]\nLastEnterprise=3\n");
        settings.close();
        ASSERT_NE(Start(), nullptr);
        // A fact variant stored earlier.
        TProject *stored = NewVariant({.IsFact = true});
        ASSERT_NE(stored, nullptr);
        ASSERT_TRUE(StoreProject(stored));
        QString folder;
        ASSERT_TRUE(GetVariantsFolder(folder, false));
        m_file = folder + u"/%1.var"_s.arg(stored->GetVarNum(), 6, 10, QChar(u'0'));
        ASSERT_TRUE(QFileInfo::exists(m_file));
        Manager()->CloseAllProjects(true);
        Idle();
        messages.Clear();
    }

    // Drops a menu down with a click on the menu bar and clicks one of its entries.
    void Choose(const char *MenuName, const char *Command)
    {
        QMenu *menu = main->Menu(QLatin1StringView(MenuName));
        QMenuBar *bar = main->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(menu->isVisible()) << MenuName;
        QAction *action = main->Command(QLatin1StringView(Command));
        ASSERT_TRUE(action->isVisible() && action->isEnabled()) << Command;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        Idle();
    }
    // Opens the stored variant through "&Вариант" / "&Открыть ...".
    TProject *OpenFromMenu()
    {
        WhenModal<TVarOpenDlg>([](TVarOpenDlg *d) {
            d->VarList->setFocus();
            d->VarList->setCurrentItem(d->VarList->topLevelItem(0));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        Choose("mmiVariant", "actOpen");
        return Manager()->CurrentProject();
    }
    TViewManager *ViewManager(TProject *P)
    {
        return dynamic_cast<TViewManager *>(Manager()->GetViewManagers(Manager()->IndexOfProject(P)));
    }
    static int RowOf(TFinInputForm *Form, qint16 Ident)
    {
        for (int k = 0; k < Form->ReflexCount(); ++k)
            if (Form->Reflectors(k)->GetIdentNo() == Ident && Form->Reflectors(k)->GetGroupNo() == 0)
                return Form->grItems->FixedRows() + k;
        return -1;
    }
    // Types a value into line 1160 of the balance window; the line, period and column typed into.
    struct Typed {
        TFinLocalBaseItem *Line;
        int Period;
        int Column;
    };
    Typed TypeIntoBalance(TProject *P, const QString &Text)
    {
        Choose("mmiData", "actBalance");
        auto *balance = dynamic_cast<TBalanceForm *>(main->MdiArea()->activeSubWindow());
        EXPECT_NE(balance, nullptr);
        if (!balance)
            return {};
        TQivDrawGrid *grid = balance->grItems;
        const int row = RowOf(balance, 1160);
        EXPECT_GE(row, 0);
        const int col = grid->FixedCols();
        TypeInCell(grid, col, row, Text);
        Idle();
        return {dynamic_cast<TFinLocalBaseItem *>(P->SearchObject(104, 0, 1160)), balance->GetDateIndex(col),
                balance->GetSubColumn(col)};
    }

    QString m_file;
};

TEST_F(UserRouteTest, AValueTypedIntoTheBalanceOfAnOpenedVariantIsStoredShownEverywhereAndSavedOnClose)
{
    TProject *p = OpenFromMenu();
    ASSERT_NE(p, nullptr) << (messages.Count() ? messages.Last().Text.toStdString() : "");
    EXPECT_EQ(main->windowTitle(), u"ООО \"Ромашка\": Отчёт 2012"_s);
    EXPECT_TRUE(main->ProblemsContainer()->isVisible());
    EXPECT_EQ(main->ProblemsButton()->text(), u"Нет проблем"_s);
    TViewManager *vm = ViewManager(p);
    ASSERT_NE(vm, nullptr);
    auto *other = dynamic_cast<CountingForm *>(FormFromParam(vm->Perform(VmOpenView, 997, 0)));
    ASSERT_NE(other, nullptr);
    Idle();
    other->GridRefreshes = 0;

    const Typed typed = TypeIntoBalance(p, u"1235"_s);
    ASSERT_NE(typed.Line, nullptr);
    // Stored at the variant's scale (thousands).
    EXPECT_DOUBLE_EQ(typed.Line->GetFinData(typed.Period, typed.Column).ToDouble(), 1235000.0);
    EXPECT_GE(other->GridRefreshes, 1);
    EXPECT_TRUE(p->GetModified());
    // Assets without liabilities: the balance has a problem now.
    EXPECT_GT(p->GetProblemCount(), 0);
    EXPECT_TRUE(main->ProblemsButton()->isEnabled());
    EXPECT_EQ(main->ProblemsButton()->text(), u"Проблемы"_s);
    // A message raised in the variant reaches the status bar.
    p->MessageEvent(u"Пересчёт завершён"_s, mtInformation);
    EXPECT_EQ(main->StatusPanel(0)->text(), u"Пересчёт завершён"_s);
    EXPECT_EQ(main->StatusPanel(1)->text(), p->GetScaledCurrencyName());
    // The window menu lists the open windows.
    QStringList listed;
    QMenu *windows = main->Menu(u"mmiWindows"_s);
    emit windows->aboutToShow();
    for (QAction *a : windows->actions())
        if (a->isCheckable())
            listed << a->text();
    EXPECT_EQ(listed.size(), main->MdiArea()->subWindowList().size());
    // The main window with the variant open, for a look by eye.
    main->grab().save(QStringLiteral(DRAVENT_SCREENSHOT_DIR "/main_window.png"));

    const QDateTime before = QFileInfo(m_file).lastModified();
    messages.Clear();
    messages.Answer(mrYes);
    Choose("mmiVariant", "actClose");
    ASSERT_GE(messages.Count(), 1);
    EXPECT_EQ(messages.Messages().front().Text,
              u"Вариант \"ООО \"Ромашка\": Отчёт 2012\" содержит несохраненные данные. Сохранить?"_s);
    EXPECT_EQ(Manager()->GetCount(), 0);
    EXPECT_EQ(main->windowTitle(), u"Дравент"_s);
    EXPECT_FALSE(MenuShown("mmiData"));

    // Opened again, the variant brings the value back.
    EXPECT_GE(QFileInfo(m_file).lastModified(), before);
    TProject *again = OpenFromMenu();
    ASSERT_NE(again, nullptr);
    auto *line = dynamic_cast<TFinLocalBaseItem *>(again->SearchObject(104, 0, 1160));
    ASSERT_NE(line, nullptr);
    EXPECT_DOUBLE_EQ(line->GetFinData(typed.Period, typed.Column).ToDouble(), 1235000.0);
}

TEST_F(UserRouteTest, CancelToTheSaveQuestionWhenTheProgramClosesKeepsEverythingOpen)
{
    TProject *p = OpenFromMenu();
    ASSERT_NE(p, nullptr);
    TypeIntoBalance(p, u"77"_s);
    ASSERT_TRUE(p->GetModified());
    const int windows = int(main->MdiArea()->subWindowList().size());
    messages.Clear();
    messages.Answer(mrCancel);
    Choose("mmiVariant", "actExit");
    EXPECT_EQ(messages.Count(), 1);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(Manager()->GetCount(), 1);
    EXPECT_EQ(Manager()->CurrentProject(), p);
    EXPECT_TRUE(p->GetModified());
    EXPECT_EQ(int(main->MdiArea()->subWindowList().size()), windows);

    // No, after a click on the toolbar's exit button: the program closes without writing.
    const QDateTime before = QFileInfo(m_file).lastModified();
    messages.Answer(mrNo);
    QAction *exit = main->ToolBar()->findChild<QAction *>(u"btnExit"_s);
    ASSERT_NE(exit, nullptr);
    QTest::mouseClick(main->ToolBar()->widgetForAction(exit), Qt::LeftButton);
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(Manager()->GetCount(), 0);
    EXPECT_EQ(QFileInfo(m_file).lastModified(), before);
}

TEST_F(UserRouteTest, TheDocumentExportSettingsAreMadeWhenFirstChosenAndTheNextExportFollowsThem)
{
    TProject *p = OpenFromMenu();
    ASSERT_NE(p, nullptr);
    Choose("mmiData", "actBalance");
    auto *balance = dynamic_cast<TBalanceForm *>(main->MdiArea()->activeSubWindow());
    ASSERT_NE(balance, nullptr);
    // Starting, opening a variant and its windows make no such dialog.
    EXPECT_TRUE(main->findChildren<TTuneWordExportDlg *>().isEmpty());

    Choose("mmiTuning", "actTuneWordExport");
    const QList<TTuneWordExportDlg *> dialogs = main->findChildren<TTuneWordExportDlg *>();
    ASSERT_EQ(dialogs.size(), 1);
    TTuneWordExportDlg *d = dialogs.front();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->CurrentView(), balance);
    QApplication::setActiveWindow(d);
    ClickTab(d->pcMain, d->tsMargins);
    d->spinLeft->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    TypeText(QApplication::focusWidget(), u"2,5"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::mouseClick(d->buOK, Qt::LeftButton);
    Idle();
    EXPECT_FALSE(d->isVisible());

    // The window's next document takes the margin set.
    RecExporter document;
    ASSERT_EQ(balance->Perform(VmExportToWord, 0, reinterpret_cast<intptr_t>(&document)), 0);
    ASSERT_EQ(document.Docs.size(), 1u);
    EXPECT_DOUBLE_EQ(document.Left, 2.5);
}

} // namespace
