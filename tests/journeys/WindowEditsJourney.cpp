// A figure typed by keys into every section window of a filled plan of every
// kind, the strategic plan's windows included, leaves the plan as a whole
// recalculation makes it. Every input window the menus «Данные» and «План»
// open takes one figure on every page it has, opened from its menu and drawn
// out to the area: in a cell a user may type into, reached by the arrow keys,
// on a row of figures (its rows opened by their tree buttons when they are
// folded) and in a later period where it has one. Some rows are chosen for
// what the edit is (the other expenses, a tax rate and a tax's payment
// terms), and a material's norm and an asset's in-service date are typed in
// the windows that hold them. Each edit must change some figure of the plan
// and bring no message, and after it every stored figure of the plan is
// what a whole recalculation makes of it.
#include "PlanJourneySteps.h"

#include "common/FilledPlans.h"

#include "assets/ui/InvestViews.h"
#include "economics/ui/MatResourceViews.h"
#include "mainwindow/ui/MainForms.h"
#include "shell/ProjectCommands.h"
#include "views/CustomGridForms.h"
#include "views/MultiGridForms.h"

#include <QComboBox>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>

#include <set>

using namespace Qt::StringLiterals;

namespace {

// Rows an edit is made on in a window that shows them, before any other:
// the other expenses (the bank's services), the tax paid from profit (its
// rate in the taxes window) and its payment terms: the profit tax, or the
// agricultural tax of a plan that pays it.
const std::tuple<qint16, qint16, qint16> kChosenRows[] = {
    {22, 32, 19}, {23, 64, 1}, {kPaymentFamilyNo, 64, 1}, {23, 64, 2}, {kPaymentFamilyNo, 64, 2}};

class WindowEditsJourney : public PlanJourney
{
protected:
    // A plan of the kind made by the wizard and filled in every section;
    // AgroTax ticks «Плательщик ЕСХН» of an agricultural plan.
    TProject *FilledPlanByWizard(const QString &Activity, bool AgroTax = false)
    {
        TProject *p = NewPlanByWizard(Activity + u" 2027"_s, Activity, u"Предприятие"_s, [=](QWidget *Wizard) {
            FinerPeriods(Wizard);
            if (AgroTax)
                SetAgroTaxBox(Wizard, true);
        });
        if (!p)
            return nullptr;
        Filled = FillPlan(p);
        EXPECT_TRUE(Filled.Missing.isEmpty()) << Filled.Missing.join(u'\n').toStdString();
        Idle();
        return p;
    }

    // A strategic plan of production, which the wizard does not make: made
    // from its template for an enterprise added in the organisation manager,
    // as the new-variant command makes a plan, with its first window, and
    // filled in every section.
    TProject *FilledStrategicPlan()
    {
        if (AddEnterprise(u"ООО \"Стратегия\""_s, u"7703456789"_s) <= 0)
            return nullptr;
        TProjectCreateStruct record = FilledPlanRecord({"StratInput.PLN", etPRODUCTION, ptStrategic});
        record.PrjEntNum = Manager()->DoGetEntNum();
        record.PrjPrjName.Set(u"Стратегия 2012");
        TProject *p = CreateProjectFromTemplate(Manager(), record);
        if (!p)
            return nullptr;
        Manager()->SetCurrentEnterprise(p->GetEntNum());
        if (const auto &first = ProjectManagerServices().CreateFirstView)
            first(Manager()->GetViewManagers(Manager()->IndexOfProject(p)));
        Idle();
        Filled = FillPlan(p);
        EXPECT_TRUE(Filled.Missing.isEmpty()) << Filled.Missing.join(u'\n').toStdString();
        Idle();
        return p;
    }

    // What one edit did, by its window (and page) and row.
    struct Edit {
        QString Where;
        QStringList Changed;
    };

    // Types a figure into cell (C, R) of the grid of Form, one that differs
    // from the figure shown there.
    void TypeFigureInto(TQivDrawGrid *G, int C, int R)
    {
        // The cell made current by the keys a user moves with, so that the
        // grid brings it into view: Home on its row, then Right.
        QApplication::setActiveWindow(main);
        G->SetRow(R);
        G->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(FocusedIn(G), Qt::Key_Home);
        for (int c = G->Col(); c < C; ++c)
            QTest::keyClick(FocusedIn(G), Qt::Key_Right);
        QString figure = u"37"_s;
        const QString shown = EditorTextIn(G, C, R).remove(u' ').remove(QChar(0x00A0));
        if (shown == figure)
            figure = u"41"_s;
        TypeInCell(G, C, R, figure);
        Idle();
    }

    // The cell of the window's grid shown to type into: on a chosen row when
    // the window shows one, else on the first row of figures; in its first
    // period after the first that takes typing, else in any.
    QPoint CellToType(TPrimaryForm *Form, TQivDrawGrid *G, TProject *P)
    {
        const auto firstOn = [&](int R) {
            int any = -1;
            for (int c = G->FixedCols(); c < G->ColCount(); ++c)
                if (Editable(G, c, R)) {
                    auto *grid = dynamic_cast<TCustomGridForm *>(Form);
                    if (grid && grid->GetDateIndex(c) >= 2)
                        return c;
                    if (any < 0)
                        any = c;
                }
            return any;
        };
        for (const auto &[family, group, ident] : kChosenRows) {
            TKvorObject *chosen = P->SearchObject(family, group, ident);
            for (int r = G->FixedRows(); chosen && r < G->RowCount(); ++r)
                if (TReflector *rr = RowShown(Form, r); rr && rr->Item() == chosen)
                    if (const int c = firstOn(r); c >= 0)
                        return {c, r};
        }
        for (int r = G->FixedRows(); r < G->RowCount(); ++r)
            if (FiguresRow(Form, r))
                if (const int c = firstOn(r); c >= 0)
                    return {c, r};
        // A window of top rows only: the first row without sub-rows, else
        // the first row that takes a figure (a partner's terms).
        for (int r = G->FixedRows(); r < G->RowCount(); ++r)
            if (TReflector *rr = RowShown(Form, r); rr && rr->Item() && rr->Item()->GetCount() == 0)
                if (const int c = firstOn(r); c >= 0)
                    return {c, r};
        for (int r = G->FixedRows(); r < G->RowCount(); ++r)
            if (const int c = firstOn(r); c >= 0)
                return {c, r};
        return {-1, -1};
    }

    // The edit Do makes, checked: the messages it brought, the figures it
    // changed and what a whole recalculation changes after it.
    void Check(TProject *P, const QString &Where, const std::function<void()> &Do)
    {
        const int seen = int(pilot.Messages().size());
        const VariantFingerprint before = FingerprintOf(P);
        Do();
        const VariantFingerprint typed = FingerprintOf(P);
        Edits.push_back({Where, Differences(before, typed)});
        if (Edits.back().Changed.isEmpty())
            Faults << Where + u": the figure typed changed nothing"_s;
        if (const QStringList messages = pilot.Messages().mid(seen); !messages.isEmpty())
            Faults << Where + u": messages "_s + messages.join(u" | "_s);
        P->RecalcProject(-1, 0, P->GetRange());
        if (const QStringList changed = Differences(typed, FingerprintOf(P)); !changed.isEmpty())
            Faults << Where + u": a whole recalculation changes "_s + changed.join(u"; "_s);
        Idle();
    }

    // One figure typed into the page shown of an input window.
    void EditPage(TPrimaryForm *Form, TProject *P, const QString &Where)
    {
        auto *gridForm = dynamic_cast<TCustomGridForm *>(Form);
        TQivDrawGrid *g = gridForm ? gridForm->GetActiveGrid() : nullptr;
        if (!g || !g->isVisible() || !g->Options().Contains(goEditing))
            return;
        // A chosen row folded under a row shown is opened by the tree
        // buttons of the rows it is under.
        for (const auto &[family, group, ident] : kChosenRows) {
            auto *chosen = dynamic_cast<TKvorItem *>(P->SearchObject(family, group, ident));
            for (int r = g->FixedRows(); chosen && r < g->RowCount(); ++r) {
                TReflector *rr = RowShown(Form, r);
                bool above = false;
                for (TKvorItem *up = chosen->GetParent(); rr && up && !above; up = up->GetParent())
                    above = up == rr->Item();
                if (above && !rr->Expanded())
                    ClickExpandButtonOn(g, r, rr->Level());
            }
        }
        QPoint cell = CellToType(Form, g, P);
        // Rows whose figures are folded under them: the first that can be
        // opened is opened by its tree button, as a user opens it.
        for (int r = g->FixedRows(); cell.x() < 0 && r < g->RowCount(); ++r) {
            bool can = false;
            if (g->OnCanExpanded)
                g->OnCanExpanded(g, r, can);
            TReflector *rr = RowShown(Form, r);
            if (can && rr && !rr->Expanded()) {
                ClickExpandButtonOn(g, r, rr->Level());
                cell = CellToType(Form, g, P);
            }
        }
        if (cell.x() < 0)
            return;
        TReflector *row = RowShown(Form, cell.y());
        int column = 0;
        if (auto *pg = dynamic_cast<TPrimaryGridForm *>(Form))
            column = pg->GetSubColumn(cell.x());
        else if (auto *mg = dynamic_cast<TMultiGridForm *>(Form))
            column = mg->GetGridSubColumn(g, cell.x());
        const QString name = Where + u" / "_s + (row ? row->GetName() : QString()) +
                             u", period %1, column %2"_s.arg(gridForm->GetDateIndex(cell.x())).arg(column);
        Check(P, name, [&] { TypeFigureInto(g, cell.x(), cell.y()); });
    }

    // The entries of the menus "Данные" and "План" that open something: the
    // path of every entry a user can click, through its submenus.
    QList<QStringList> MenuPaths()
    {
        QList<QStringList> paths;
        const std::function<void(QMenu *, QStringList)> walk = [&](QMenu *Menu, QStringList Path) {
            for (QAction *a : Menu->actions()) {
                if (!a->isVisible() || a->isSeparator() || !a->isEnabled())
                    continue;
                const QStringList here = Path + QStringList{PlainCaption(a->text())};
                if (a->menu())
                    walk(a->menu(), here);
                else
                    paths << here;
            }
        };
        for (QAction *a : main->menuBar()->actions())
            if (a->isVisible() && a->menu() &&
                (PlainCaption(a->text()) == u"Данные"_s || PlainCaption(a->text()) == u"План"_s))
                walk(a->menu(), {PlainCaption(a->text())});
        return paths;
    }

    // One figure typed into every page of every input window the menus
    // "Данные" and "План" open on P, each opened from its menu.
    void EditEveryWindow(TProject *P)
    {
        std::set<QString> seen;
        for (const QStringList &path : MenuPaths()) {
            // An entry may ask something first, or say it is not built: answered with its cancel.
            pilot.Next(QString(), [](QWidget *) {});
            Choose(path);
            Idle();
            pilot.DropPending();
            pilot.ClearSeen();
            QPointer<TPrimaryForm> form = ActiveWindow<TPrimaryForm>();
            if (!form || !form->IsInputForm())
                continue;
            // Drawn out to the whole area, as a user widens a window to see its figures.
            form->resize(main->MdiArea()->viewport()->size());
            Idle();
            const QString title = form->windowTitle();
            if (seen.insert(title).second) {
                auto *pages = dynamic_cast<TMultiGridForm *>(form.data());
                QTabBar *tabs = pages && pages->PageControl ? pages->PageControl->tabBar() : nullptr;
                if (!tabs)
                    EditPage(form, P, title);
                for (int k = 0; form && tabs && k < tabs->count(); ++k) {
                    if (!tabs->isTabVisible(k) || !tabs->isTabEnabled(k))
                        continue;
                    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(k).center());
                    Idle();
                    EditPage(form, P, title + u" / "_s + tabs->tabText(k).trimmed());
                }
            }
            if (form)
                form->close();
            Idle();
        }
    }

    // The norm of the filled plan's material on its first product, typed in
    // the window the materials window opens for it.
    void EditANorm(TProject *P)
    {
        auto *materials = Open<TIOMatResourcesForm>({u"План"_s, u"Материальные ресурсы"_s});
        ASSERT_NE(materials, nullptr);
        TQivDrawGrid *grid = materials->GetGrids(0);
        CellMenu(grid, grid->FixedCols(), MaterialRow(materials, Filled.Material),
                 u"Расход ресурсов по видам продукции"_s);
        auto *norms = ActiveWindow<TPrimaryGridForm>();
        ASSERT_NE(norms, nullptr);
        ASSERT_GE(norms->ReflexCount(), 1);
        const int col = ColOf(norms, 2, 0), row = RowOf(norms, norms->Reflectors(0)->Item());
        ASSERT_GE(col, 0);
        Check(P, norms->windowTitle() + u" / a norm, period 2"_s, [&] { TypeFigureInto(norms->grItems, col, row); });
        norms->close();
        materials->close();
        Idle();
    }

    // The in-service date of the asset bought, moved a period on in the
    // acquisitions window: Ctrl+Enter on its row, then the next period of
    // the list.
    void EditAnInServiceDate(TProject *P)
    {
        auto *invest = Open<TInvestForm>({u"План"_s, u"Приобретение основных средств"_s});
        ASSERT_NE(invest, nullptr);
        const int row = RowOf(invest, Filled.Bought);
        ASSERT_GE(row, 0);
        Check(P, invest->windowTitle() + u" / the in-service date"_s, [&] {
            QApplication::setActiveWindow(main);
            invest->grItems->SetRow(row);
            invest->grItems->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(FocusedIn(invest->grItems), Qt::Key_Return, Qt::ControlModifier);
            Idle();
            QComboBox *list = invest->cbDate->Combo();
            ASSERT_TRUE(list->isVisible());
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
            Idle();
        });
        invest->close();
        Idle();
    }

    // Edits every window of the plan; the faults, none expected, and the
    // edits made, each of which must include one of Expected.
    void EditThePlan(TProject *P, const QStringList &Expected)
    {
        EditEveryWindow(P);
        if (Filled.Material)
            EditANorm(P);
        EditAnInServiceDate(P);
        // Each of Expected names an edit by the parts of its place, "|" apart.
        for (const QString &what : Expected)
            EXPECT_TRUE(std::any_of(Edits.begin(), Edits.end(), [&](const Edit &E) {
                const QStringList parts = what.split(u'|');
                return std::all_of(parts.begin(), parts.end(), [&](const QString &Part) { return E.Where.contains(Part); });
            })) << "no edit in " << what.toStdString();
        EXPECT_GT(Edits.size(), size_t(12));
        QStringList made;
        for (const Edit &e : Edits)
            made << e.Where;
        EXPECT_TRUE(Faults.isEmpty()) << Faults.size() << " faults:\n"
                                      << Faults.join(u'\n').toStdString() << "\nedits:\n"
                                      << made.join(u'\n').toStdString();
        P->SetDirty(false);
    }

    FilledPlan Filled;
    std::vector<Edit> Edits;
    QStringList Faults;
};

// What the edits of every plan include: the opening balance, the other
// expenses, a tax rate (the first column of the taxes window), a tax's
// payment terms and an asset's in-service date.
const QStringList kEveryPlansEdits = {u"Исходный баланс"_s, u"Затраты на услуги банков"_s,
                                      u"Расчет налогов|Налог на прибыль|column 0"_s,
                                      u"Условия оплаты|Налоги и начисления"_s,
                                      u"the in-service date"_s};

} // namespace

TEST_F(WindowEditsJourney, EveryWindowOfAFilledProductionPlanTakesAFigureAsAWholeRecalculationWould)
{
    TProject *p = FilledPlanByWizard(u"Производство"_s);
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    // The volume made: the first column of the products window.
    EditThePlan(p, kEveryPlansEdits + QStringList{u"План производства и реализации продукции|column 0"_s, u"a norm"_s});
}

TEST_F(WindowEditsJourney, EveryWindowOfAFilledTradePlanTakesAFigureAsAWholeRecalculationWould)
{
    TProject *p = FilledPlanByWizard(u"Торговля"_s);
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    // The goods bought: the first column of the goods window.
    EditThePlan(p, kEveryPlansEdits + QStringList{u"Закупка и реализация товаров|column 0"_s});
}

TEST_F(WindowEditsJourney, EveryWindowOfAFilledServicePlanTakesAFigureAsAWholeRecalculationWould)
{
    TProject *p = FilledPlanByWizard(u"Услуги"_s);
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    EditThePlan(p, kEveryPlansEdits);
}

TEST_F(WindowEditsJourney, EveryWindowOfAFilledAgriculturalPlanTakesAFigureAsAWholeRecalculationWould)
{
    TProject *p = FilledPlanByWizard(u"Сельское хозяйство"_s);
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    EditThePlan(p, kEveryPlansEdits + QStringList{u"План производства и реализации продукции|column 0"_s, u"a norm"_s});
}

// An agricultural plan that pays the unified agricultural tax: the tax
// window's rate and payment terms are those of the agricultural tax.
TEST_F(WindowEditsJourney, EveryWindowOfAFilledAgriculturalPlanWithTheAgriculturalTaxTakesAFigureAsAWholeRecalculationWould)
{
    TProject *p = FilledPlanByWizard(u"Сельское хозяйство"_s, true);
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    ASSERT_TRUE(p->GetAgroWithECXN());
    EditThePlan(p, {u"Исходный баланс"_s, u"Затраты на услуги банков"_s,
                    u"Расчет налогов|Единый сельскохозяйственный налог|column 0"_s,
                    u"Условия оплаты|Налоги и начисления"_s, u"the in-service date"_s,
                    u"План производства и реализации продукции|column 0"_s, u"a norm"_s});
}

// A plan of other activity has no payment terms: its taxes are paid at once.
TEST_F(WindowEditsJourney, EveryWindowOfAFilledOtherPlanTakesAFigureAsAWholeRecalculationWould)
{
    TProject *p = FilledPlanByWizard(u"Прочая деятельность"_s);
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    QStringList expected = kEveryPlansEdits;
    expected.removeAll(u"Условия оплаты|Налоги и начисления"_s);
    EditThePlan(p, expected);
}

TEST_F(WindowEditsJourney, EveryWindowOfAFilledStrategicPlanTakesAFigureAsAWholeRecalculationWould)
{
    TProject *p = FilledStrategicPlan();
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    ASSERT_EQ(p->GetProjectType(), ptStrategic);
    EditThePlan(p, kEveryPlansEdits + QStringList{u"План производства и реализации продукции|column 0"_s, u"a norm"_s});
}
