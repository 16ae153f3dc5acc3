// Every input window the program registers takes the grid's keys alike, on a
// plan filled in every section and on a reported variant: the arrows move
// one cell; Enter opens the editor of a cell the user may type into and,
// after a figure, stores it and moves the cursor by the mode button that is
// down (along the row to the next cell the window lets type into, down the
// column, through the sub-columns of the period and on to the next row), or
// leaves it where it is when no button is down; Tab keeps a typed figure,
// closes the editor and goes on to the next cell to type into, the focus
// staying in the grid; Delete clears a cell the user may type into and changes
// nothing on any other. Alt+F10 opens the window's menu in every input grid
// window, and the right button opens the same menu where the window's menu
// opens on it.
#include "PlanJourneySteps.h"

#include "common/FilledPlans.h"
#include "common/ReadOnlyFolders.h"

#include "core/PrivateMessages.h"
#include "core/ViewKinds.h"
#include "loans/ui/AgreementForms.h"
#include "loans/ui/LeasingForms.h"
#include "statements/ui/FinInputForms.h"
#include "views/CustomGridForms.h"
#include "views/IOPlanEcoForms.h"
#include "views/MultiGridForms.h"
#include "views/ViewMgrs.h"
#include "views/ViewRegistry.h"

#include <QMenu>
#include <QPointer>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// The hints of the mode buttons, as the user reads them.
const QString kAlongRow = u"Режим ввода данных по строке"_s;
const QString kDownColumn = u"Режим ввода данных по колонке"_s;
const QString kThroughPeriod = u"Режим ввода данных по периоду"_s;

// Rows, by window class and row name, that take a typed figure which the
// evaluation then replaces: the purchase price of a kind of goods follows its
// purchase value and quantity, and is 0 in a period without purchases. These
// are faults of what the rows let type, not of the keys; the keys of their
// windows are checked all the same.
const QSet<std::pair<QString, QString>> kFiguresReplaced = {
    {u"TBuyGoodsForm"_s, u"Вид товаров"_s},
};

// Rows, by window class and row name, whose figures an evaluation fills and
// which therefore take no typing: the accumulated profit at the start follows
// the opening balance; the material costs of a plan sum its materials; a
// kind of services or of products keeps no stocks of products and no losses
// of goods (the windows opened on a plan of another activity).
const QSet<std::pair<QString, QString>> kFiguresEvaluated = {
    {u"TfmOwnMeans"_s, u"Накопленная прибыль"_s},
    {u"TIOProductStorageForm"_s, u"Вид услуг"_s},
    {u"TfmGoodsLoss"_s, u"Вид услуг"_s},
    {u"TfmGoodsLoss"_s, u"Вид продукции"_s},
    {u"TIOPromExpensesForm"_s, u"Затраты на материальные ресурсы"_s},
    {u"TIOServExpensesForm"_s, u"Затраты на материальные ресурсы"_s},
};

// Whether a right click on a cell opens the window's menu: the plan input
// windows open it on the right button, a statement window while the user may
// change the statement, the loan agreement window as its grid's menu; the
// other input grid windows open it with Alt+F10 only; a window of several
// pages opens it on the right button, as every grid window does.
bool RightButtonOpensTheMenu(TPrimaryForm *Form)
{
    if (dynamic_cast<TIOPlanEcoForm *>(Form) || dynamic_cast<TfmLoanAggrements *>(Form))
        return true;
    if (auto *statement = dynamic_cast<TFinInputForm *>(Form))
        return !statement->IsReadOnly();
    return dynamic_cast<TIOGridForm *>(Form) == nullptr;
}

class InputKeysJourney : public PlanJourney
{
protected:
    static QStringList Entries(QMenu *Menu)
    {
        QStringList shown;
        for (QAction *a : Menu->actions())
            if (a->isVisible() && !a->isSeparator())
                shown << PlainCaption(a->text());
        return shown;
    }
    // Alt+F10 and the right button on the cell (C, R), as the user presses
    // them; the faults join Fault.
    void CheckMenu(TPrimaryForm *Form, TQivDrawGrid *G, int C, int R, const std::function<void(const QString &)> &Fault)
    {
        // The leasing window's right button opens the menu of the grid's line instead.
        if (dynamic_cast<TfmLeasings *>(Form))
            return;
        G->SetRow(R);
        G->SetCol(C);
        G->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(FocusedIn(G), Qt::Key_F10, Qt::AltModifier);
        auto *byKeys = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QStringList offered;
        if (byKeys) {
            offered = Entries(byKeys);
            byKeys->close();
            Idle();
            QApplication::setActiveWindow(main);
        } else if (dynamic_cast<TIOGridForm *>(Form)) {
            Fault(u"Alt+F10 opens no menu"_s);
        }
        const QPoint at = G->CellRect(C, R).center();
        QTest::mouseClick(G->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, G->viewport()->mapToGlobal(at));
        QApplication::sendEvent(G->viewport(), &request);
        auto *byMouse = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        const bool opens = RightButtonOpensTheMenu(Form);
        if (opens && !byMouse)
            Fault(u"the right button opens no menu"_s);
        else if (!opens && byMouse)
            Fault(u"the right button opens «%1», where Alt+F10 alone should"_s.arg(Entries(byMouse).join(u'|')));
        else if (byMouse && byKeys && Entries(byMouse) != offered)
            Fault(u"the right button opens «%1», Alt+F10 «%2»"_s.arg(Entries(byMouse).join(u'|'), offered.join(u'|')));
        if (byMouse) {
            byMouse->close();
            Idle();
        }
        // The offscreen platform makes a popup shown the active window and
        // leaves it so once closed; a window manager gives the window back.
        QApplication::setActiveWindow(main);
    }

    // The period a column shows, as its header names it.
    int PeriodOf(TQivDrawGrid *, int C) { return m_form->GetDateIndex(C); }
    // The columns of the period column C shows.
    int PeriodWidth(TQivDrawGrid *G, int C)
    {
        int width = 0;
        for (int c = G->FixedCols(); c < G->ColCount(); ++c)
            width += PeriodOf(G, c) == PeriodOf(G, C) ? 1 : 0;
        return std::max(1, width);
    }
    static int NextEditableRight(TQivDrawGrid *G, int C, int R)
    {
        for (int c = C + 1; c < G->ColCount(); ++c)
            if (Editable(G, c, R))
                return c;
        return -1;
    }
    static int NextEditableBelow(TQivDrawGrid *G, int C, int R)
    {
        for (int r = R + 1; r < G->RowCount(); ++r)
            if (Editable(G, C, r))
                return r;
        return -1;
    }
    // The figure the cell shows in its editor, read as a number.
    static double Shown(TQivDrawGrid *G, int C, int R, bool *Ok = nullptr)
    {
        QString text = EditorTextIn(G, C, R);
        text.remove(u' ').remove(QChar(0x00A0)).replace(u',', u'.');
        bool ok = false;
        const double value = text.isEmpty() ? 0.0 : text.toDouble(&ok);
        if (Ok)
            *Ok = text.isEmpty() || ok;
        return value;
    }
    static QToolButton *ModeButton(QWidget *Form, const QString &Hint)
    {
        for (QToolButton *b : Form->findChildren<QToolButton *>())
            if (b->toolTip() == Hint && b->isVisible() && b->isEnabled())
                return b;
        return nullptr;
    }
    // Puts the mode button down (or, with Hint empty, every mode button up)
    // by clicks, as the user does.
    static void SetMode(QWidget *Form, const QString &Hint)
    {
        for (const QString &h : {kAlongRow, kDownColumn, kThroughPeriod})
            if (QToolButton *b = ModeButton(Form, h); b && b->isChecked() && h != Hint)
                QTest::mouseClick(b, Qt::LeftButton);
        if (QToolButton *b = Hint.isEmpty() ? nullptr : ModeButton(Form, Hint); b && !b->isChecked())
            QTest::mouseClick(b, Qt::LeftButton);
    }
    static void Press(TQivDrawGrid *G, int C, int R, Qt::Key Key)
    {
        G->SetRow(R);
        G->SetCol(C);
        G->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(FocusedIn(G), Key);
    }

    // Where the cursor goes after a figure typed into (C, R) in the mode of
    // that hint (none: no mode button down).
    QPoint Expected(TQivDrawGrid *G, const QString &Hint, int C, int R)
    {
        if (Hint == kAlongRow) {
            const int next = NextEditableRight(G, C, R);
            return {next >= 0 ? next : C, R};
        }
        if (Hint == kDownColumn) {
            const int below = NextEditableBelow(G, C, R);
            return {C, below >= 0 ? below : R};
        }
        if (Hint == kThroughPeriod) {
            const int next = NextEditableRight(G, C, R);
            int col = -1;
            if (next >= 0 && PeriodOf(G, next) == PeriodOf(G, C))
                return {next, R};
            if (next >= 0) {
                // The sub-column the next period starts its typing in, back
                // in this period, on the next row that lets type into it.
                col = next - PeriodWidth(G, next);
            } else if (C == G->ColCount() - 1) {
                // From the last column: the period's first cell to type
                // into, on the next row that lets type into it.
                col = NextEditableRight(G, C - PeriodWidth(G, C), R);
            }
            if (col < 0)
                return {C, R};
            const int below = NextEditableBelow(G, col, R);
            return below >= 0 ? QPoint(col, below) : QPoint(C, R);
        }
        return {C, R};
    }

    // The keys of one window; its faults are added to Faults.
    void CheckWindow(TPrimaryForm *Form, TProject *P, QStringList &Faults)
    {
        auto *gridForm = dynamic_cast<TCustomGridForm *>(Form);
        TQivDrawGrid *g = gridForm ? gridForm->GetActiveGrid() : nullptr;
        m_form = gridForm;
        const QString name = u"%1 (%2)"_s.arg(Form->windowTitle(), QString::fromLatin1(Form->ClassName()));
        if (!g || !g->isVisible() || !g->Options().Contains(goEditing))
            return;
        const auto fault = [&](const QString &Text) { Faults << name + u": "_s + Text; };
        const auto at = [](const QPoint &Pt) { return u"(%1, %2)"_s.arg(Pt.x()).arg(Pt.y()); };

        // A start cell the user may type into, on a row of figures (an item
        // without sub-rows under another row of the window), with a cell to
        // type into further along its row in a later period and one below it.
        const auto rowOf = [&](int R) { return RowShown(Form, R); };
        const auto figuresRow = [&](int R) { return FiguresRow(Form, R); };
        // A row whose figures an evaluation fills takes no typing.
        for (int r = g->FixedRows(); r < g->RowCount(); ++r)
            if (TReflector *rr = rowOf(r);
                rr && kFiguresEvaluated.contains({QString::fromLatin1(Form->ClassName()), rr->GetName()}))
                for (int c = g->FixedCols(); c < g->ColCount(); ++c)
                    if (Editable(g, c, r))
                        fault(u"%1 in «%2», filled by the evaluation, takes typing"_s.arg(at({c, r}), rr->GetName()));
        // The same through the keys: a figure typed there and Enter change nothing.
        for (int r = g->FixedRows(); r < g->RowCount(); ++r)
            if (TReflector *rr = rowOf(r); rr && g->FixedCols() < g->ColCount() &&
                                           kFiguresEvaluated.contains({QString::fromLatin1(Form->ClassName()), rr->GetName()})) {
                const VariantFingerprint before = FingerprintOf(P);
                Press(g, g->FixedCols(), r, Qt::Key_5);
                if (qobject_cast<QLineEdit *>(FocusedIn(g)))
                    fault(u"5 in «%1», filled by the evaluation, opened the editor"_s.arg(rr->GetName()));
                QTest::keyClick(FocusedIn(g), Qt::Key_Return);
                Idle();
                if (const QStringList changed = Differences(before, FingerprintOf(P)); !changed.isEmpty())
                    fault(u"5 and Enter in «%1», filled by the evaluation, changed %2"_s.arg(rr->GetName(),
                                                                                         changed.join(u"; ")));
                if (qobject_cast<QLineEdit *>(FocusedIn(g)))
                    QTest::keyClick(FocusedIn(g), Qt::Key_Escape);
            }
        int c0 = -1, r0 = -1;
        for (int r = g->FixedRows(); r < g->RowCount() && c0 < 0; ++r)
            for (int c = g->FixedCols(); c < g->ColCount() && figuresRow(r); ++c)
                if (Editable(g, c, r)) {
                    const int next = NextEditableRight(g, c, r);
                    if (next >= 0 && PeriodOf(g, next) > PeriodOf(g, c) && NextEditableBelow(g, c, r) >= 0) {
                        c0 = c;
                        r0 = r;
                        break;
                    }
                }
        for (int r = g->FixedRows(); r < g->RowCount() && c0 < 0; ++r)
            for (int c = g->FixedCols(); c < g->ColCount(); ++c)
                if (Editable(g, c, r)) {
                    c0 = c;
                    r0 = r;
                    break;
                }
        if (c0 < 0)
            return;
        ++m_checked;
        // Whether the row keeps a figure typed into it (see kFiguresReplaced).
        TReflector *startRow = rowOf(r0);
        const bool keeps =
            !startRow || !kFiguresReplaced.contains({QString::fromLatin1(Form->ClassName()), startRow->GetName()});
        QApplication::setActiveWindow(main);

        // The arrows: one cell each way.
        if (c0 + 1 < g->ColCount()) {
            Press(g, c0, r0, Qt::Key_Right);
            if (g->Col() != c0 + 1 || g->Row() != r0)
                fault(u"Right from %1 went to %2"_s.arg(at({c0, r0}), at({g->Col(), g->Row()})));
            QTest::keyClick(FocusedIn(g), Qt::Key_Left);
            if (g->Col() != c0 || g->Row() != r0)
                fault(u"Left back to %1 went to %2"_s.arg(at({c0, r0}), at({g->Col(), g->Row()})));
        }
        if (r0 + 1 < g->RowCount()) {
            Press(g, c0, r0, Qt::Key_Down);
            if (g->Col() != c0 || g->Row() != r0 + 1)
                fault(u"Down from %1 went to %2"_s.arg(at({c0, r0}), at({g->Col(), g->Row()})));
            QTest::keyClick(FocusedIn(g), Qt::Key_Up);
            if (g->Col() != c0 || g->Row() != r0)
                fault(u"Up back to %1 went to %2"_s.arg(at({c0, r0}), at({g->Col(), g->Row()})));
        }

        // The window's menu, by the keys and by the right button.
        CheckMenu(Form, g, c0, r0, fault);

        // Enter on a cell the user may type into opens its editor.
        Press(g, c0, r0, Qt::Key_Return);
        if (!qobject_cast<QLineEdit *>(FocusedIn(g)))
            fault(u"Enter on %1 opened no editor"_s.arg(at({c0, r0})));
        else
            QTest::keyClick(FocusedIn(g), Qt::Key_Escape);

        // A figure and Enter in each mode the window offers, then with no
        // mode button down; the start cell's figure differs each time.
        QStringList modes;
        for (const QString &h : {kAlongRow, kDownColumn, kThroughPeriod})
            if (ModeButton(Form, h))
                modes << h;
        // A window that offers no mode button walks down the column in a
        // reported variant and stays in a plan.
        const bool noButtons = modes.isEmpty();
        modes << QString();
        int figure = 7;
        for (const QString &mode : modes) {
            SetMode(Form, mode);
            const QString expectedMode = noButtons && P->GetIsFact() ? kDownColumn : mode;
            if (!mode.isEmpty() && !ModeButton(Form, mode)->isChecked()) {
                fault(u"the button «%1» stays up when clicked"_s.arg(mode));
                continue;
            }
            // Through the period: from the last cell of the start cell's
            // period the user may type into, as well as from the start cell.
            QList<QPoint> starts{{c0, r0}};
            if (mode == kThroughPeriod) {
                int last = c0;
                for (int n = NextEditableRight(g, c0, r0); n >= 0 && PeriodOf(g, n) == PeriodOf(g, c0);
                     n = NextEditableRight(g, n, r0))
                    last = n;
                if (last != c0)
                    starts << QPoint(last, r0);
            }
            for (const QPoint &start : starts) {
                if (Shown(g, start.x(), start.y()) == figure)
                    ++figure;
                TypeInCell(g, start.x(), start.y(), QString::number(figure));
                Idle();
                const QPoint landed(g->Col(), g->Row());
                const QPoint expected = Expected(g, expectedMode, start.x(), start.y());
                const QString modeName = mode.isEmpty() ? u"no mode"_s : u"«"_s + mode + u"»"_s;
                if (landed != expected)
                    fault(u"%1: Enter after a figure in %2 went to %3, not %4"_s.arg(modeName, at(start), at(landed),
                                                                                     at(expected)));
                bool ok = false;
                const double shown = Shown(g, start.x(), start.y(), &ok);
                if (keeps && (!ok || shown != figure))
                    fault(u"%1: %2 typed into %3 shows %4"_s.arg(modeName).arg(figure).arg(at(start)).arg(shown));
                ++figure;
            }
        }

        // Tab keeps the figure in the editor, closes the editor and goes on
        // to the next cell the user may type into, along the row and then
        // on the rows below; the focus stays in the grid.
        {
            QPoint next(c0, r0);
            for (int k = c0 + 1 + r0 * g->ColCount(); k < g->RowCount() * g->ColCount(); ++k)
                if (Editable(g, k % g->ColCount(), k / g->ColCount())) {
                    next = QPoint(k % g->ColCount(), k / g->ColCount());
                    break;
                }
            g->SetRow(r0);
            g->SetCol(c0);
            g->setFocus(Qt::OtherFocusReason);
            for (QChar ch : QString::number(figure))
                QTest::keyClick(FocusedIn(g), ch.toLatin1());
            QTest::keyClick(FocusedIn(g), Qt::Key_Tab);
            Idle();
            if (g->EditorMode() && qobject_cast<QLineEdit *>(QApplication::focusWidget()))
                fault(u"Tab left the editor open"_s);
            QWidget *focus = QApplication::focusWidget();
            if (!focus || (focus != g && !g->isAncestorOf(focus)))
                fault(u"Tab took the focus out of the grid to %1"_s.arg(
                    focus ? QString::fromLatin1(focus->metaObject()->className()) : u"nothing"_s));
            else if (QPoint(g->Col(), g->Row()) != next)
                fault(u"Tab from %1 went to %2, not %3"_s.arg(at({c0, r0}), at({g->Col(), g->Row()}), at(next)));
            const double shown = Shown(g, c0, r0);
            if (keeps && shown != figure)
                fault(u"%1 typed into %2 and left by Tab shows %3"_s.arg(figure).arg(at({c0, r0})).arg(shown));
        }

        // Delete clears the figure of a cell the user may type into and
        // leaves the cursor on it.
        Press(g, c0, r0, Qt::Key_Delete);
        Idle();
        if (g->Col() != c0 || g->Row() != r0)
            fault(u"Delete on %1 moved the cursor to %2"_s.arg(at({c0, r0}), at({g->Col(), g->Row()})));
        if (const double shown = Shown(g, c0, r0); keeps && shown != 0)
            fault(u"Delete left %1 in %2"_s.arg(shown).arg(at({c0, r0})));

        // Delete on a data cell the user may not type into changes nothing.
        for (int r = g->FixedRows(); r < g->RowCount(); ++r)
            for (int c = g->FixedCols(); c < g->ColCount(); ++c)
                if (!Editable(g, c, r)) {
                    const VariantFingerprint before = FingerprintOf(P);
                    Press(g, c, r, Qt::Key_Delete);
                    Idle();
                    const QStringList changed = Differences(before, FingerprintOf(P));
                    if (!changed.isEmpty())
                        fault(u"Delete on %1, where no figure may be typed, changed %2"_s.arg(at({c, r}),
                                                                                        changed.join(u"; ")));
                    r = g->RowCount();
                    break;
                }
    }

    // Opens every registered kind of window on the current variant, one at a
    // time, and checks the keys of each input window that opened.
    QStringList FaultsOfEveryInputWindow(TProject *P)
    {
        QStringList faults;
        m_checked = 0;
        VisitEveryWindow(P, [&](QPointer<TPrimaryForm> &form, quint16) {
            if (!form->IsInputForm())
                return;
            // A window of one row's details (opened from that row's window)
            // opened without its row shows nothing of the variant's.
            if (auto *reflex = dynamic_cast<TReflexForm *>(form.data());
                reflex && reflex->HasRootItem() && form->Perform(VmGetRootItem, 0, 0) == 0)
                return;
            const int seen = int(pilot.Messages().size());
            const QString title = form->windowTitle();
            // An error that escapes a key is a fault of the window it was pressed in.
            try {
                CheckWindow(form, P, faults);
            } catch (const std::exception &e) {
                faults << u"%1: an error escaped a key: %2"_s.arg(title, QString::fromUtf8(e.what()));
            }
            const QStringList messages = pilot.Messages().mid(seen);
            if (!messages.isEmpty())
                faults << u"%1: messages %2"_s.arg(title, messages.join(u" | "));
        });
        return faults;
    }

    int m_checked = 0;
    TCustomGridForm *m_form = nullptr;
};

TEST_F(InputKeysJourney, EveryInputWindowOfAFilledProductionPlanTakesTheGridKeysAlike)
{
    TProject *p = NewPlanByWizard(u"Производство 2027"_s, u"Производство"_s, u"Завод"_s, FinerPeriods);
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    const FilledPlan filled = FillPlan(p);
    EXPECT_TRUE(filled.Missing.isEmpty()) << filled.Missing.join(u'\n').toStdString();
    const QStringList faults = FaultsOfEveryInputWindow(p);
    EXPECT_GT(m_checked, 20);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(u'\n').toStdString();
    p->SetDirty(false);
    CloseVariant();
}

TEST_F(InputKeysJourney, EveryInputWindowOfFilledTradeAndServicePlansTakesTheGridKeysAlike)
{
    QStringList faults;
    for (const auto &[name, activity, enterprise] :
         {std::tuple{u"Торговля 2027"_s, u"Торговля"_s, u"Магазин"_s},
          std::tuple{u"Услуги 2027"_s, u"Услуги"_s, u"Сервис"_s}}) {
        TProject *p = NewPlanByWizard(name, activity, enterprise, FinerPeriods);
        ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
        const FilledPlan filled = FillPlan(p);
        EXPECT_TRUE(filled.Missing.isEmpty()) << filled.Missing.join(u'\n').toStdString();
        faults << FaultsOfEveryInputWindow(p);
        EXPECT_GT(m_checked, 10) << activity.toStdString();
        p->SetDirty(false);
        CloseVariant();
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(u'\n').toStdString();
}

TEST_F(InputKeysJourney, EveryInputWindowOfAReportedVariantTakesTheGridKeysAlike)
{
    ASSERT_GT(AddEnterprise(u"ООО \"Север\""_s, u"7709876543"_s), 0);
    TProject *v = NewVariantFromWizard(u"Отчет 2024"_s, nullptr, nullptr);
    ASSERT_NE(v, nullptr) << pilot.Messages().join(u'\n').toStdString();
    const QStringList faults = FaultsOfEveryInputWindow(v);
    EXPECT_GT(m_checked, 5);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(u'\n').toStdString();
    v->SetDirty(false);
    CloseVariant();
}

// The opening balance opens its menu on the right button while the variant
// may change, and with Alt+F10 only once it is open read-only (its folder
// cannot be written); a plan window opens its menu on the right button either way.
TEST_F(InputKeysJourney, TheRightButtonOpensTheMenuOfAStatementOnlyWhileTheVariantMayChange)
{
    TProject *p = NewPlanByWizard(u"Производство 2027"_s, u"Производство"_s, u"Завод"_s);
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    const auto menusOf = [this](bool ReadOnly) {
        QStringList faults;
        for (const QStringList &path : {QStringList{u"Данные"_s, u"Исходный баланс"_s},
                                        QStringList{u"План"_s, u"Реализация основных средств"_s}}) {
            auto *form = Open<TIOGridForm>(path);
            if (!form)
                continue;
            const QString name = path.last();
            if (form->IsReadOnly() != ReadOnly)
                faults << u"%1: read-only %2"_s.arg(name).arg(form->IsReadOnly());
            TQivDrawGrid *g = form->grItems;
            int row = g->FixedRows();
            while (row < g->RowCount() - 1 && !form->InternalGetReflex(row))
                ++row;
            CheckMenu(form, g, g->FixedCols(), row, [&](const QString &F) { faults << name + u": "_s + F; });
            QTest::keyClick(FocusedIn(g), Qt::Key_F4, Qt::ControlModifier);
            Idle();
        }
        return faults;
    };
    EXPECT_EQ(menusOf(false), QStringList());
    SaveVariant();
    CloseVariant();

    TReadOnlyFolder readOnly(VariantsFolder());
    if (!readOnly.Made())
        GTEST_SKIP() << "the variant folder cannot be made read-only here";
    pilot.Next(u"TVarOpenDlg"_s, ChooseVariantRow(u"Производство 2027"_s));
    pilot.Answer(u"OK"_s);
    Choose({u"Вариант"_s, u"Открыть ..."_s});
    pilot.WaitDone();
    ASSERT_TRUE(IdleUntil([this] { return Current() != nullptr; }));
    EXPECT_TRUE(pilot.Messages().join(u' ').contains(u"только для чтения"_s)) << pilot.Messages().join(u'\n').toStdString();
    EXPECT_EQ(menusOf(true), QStringList());
    CloseVariant();
}

} // namespace
