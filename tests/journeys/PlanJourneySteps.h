#pragma once
// The steps of the plan journeys, each as the user takes it: a new plan made
// by the variant wizard (the enterprise added in the organisation manager on
// the way), a section window opened from its menu, a row inserted through the
// window's insert dialog, a figure typed into a cell.

#include "core/MessageService.h"
#include "mainwindow/ui/ProgramStartUps.h"

#include "JourneyHarness.h"
#include "common/VariantFingerprints.h"

#include "core/Currency.h"
#include "core/PrivateMessages.h"
#include "core/ViewKinds.h"
#include "core/KvorHostObjects.h"
#include "core/KvorItems.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "mainwindow/ui/MainForms.h"
#include "views/MultiGridForms.h"
#include "views/PrimaryGridForms.h"
#include "views/ReflexForms.h"
#include "views/QivDrawGrid.h"
#include "views/Reflectors.h"
#include "views/ViewMgrs.h"
#include "views/ViewRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QImage>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <vector>

class PlanJourney : public JourneyTest
{
protected:
    // Journey 2's plan: made by the wizard and filled section by section
    // (the steps and their checks are in PlanJourneys.cpp); p is the variant.
    void FillProductionPlan(TProject *&p);

    // "Вариант" / "Новый ...": the wizard's first page takes a new enterprise
    // added in the organisation manager, the name, "Плановый вариант" and the
    // kind of activity (the caption of the list); the second page is taken as
    // offered, after Periods when given. The new variant, current, or null.
    TProject *NewPlanByWizard(const QString &Name, const QString &Activity, const QString &Enterprise,
                              const std::function<void(QWidget *Wizard)> &Periods = {})
    {
        pilot.Next(QStringLiteral("QDialog"), [=, this](QWidget *wizard) {
            // The organisation manager, opened from the enterprise field's button.
            pilot.Next(QStringLiteral("QDialog"), [=, this](QWidget *list) {
                pilot.Next(QStringLiteral("QDialog"), [=](QWidget *card) {
                    TypeText(QApplication::focusWidget(), Enterprise);
                    ClickButton(card, QStringLiteral("OK"));
                });
                ClickButton(list, QStringLiteral("Добавить..."));
                ClickButton(list, QStringLiteral("OK"));
            });
            QTest::mouseClick(wizard->findChild<QToolButton *>(QStringLiteral("ceEnterprizeButton")), Qt::LeftButton);
            auto *name = wizard->findChild<QLineEdit *>(QStringLiteral("VarNameEd"));
            RetypeText(name, Name);
            ChooseInCombo(wizard->findChild<QComboBox *>(QStringLiteral("VariantTypeCombo")),
                          QStringLiteral("Плановый вариант"));
            ChooseInCombo(wizard->findChild<QComboBox *>(QStringLiteral("cbCalcType")), Activity);
            ClickButton(wizard, QStringLiteral("Вперед >"));
            if (Periods)
                Periods(wizard);
            ClickButton(wizard, QStringLiteral("OK"));
        });
        Choose({QStringLiteral("Вариант"), QStringLiteral("Новый ...")});
        pilot.WaitDone();
        Idle();
        return Current();
    }

    // Periods a step finer than the wizard offers, so that every section has
    // work (for NewPlanByWizard).
    static void FinerPeriods(QWidget *Wizard) { KeyInto(FieldLabelled(Wizard, QStringLiteral("Интервал:")), Qt::Key_Down); }

    // Sets the wizard's «Плательщик ЕСХН» (its second page shows it for an
    // agricultural plan) to Value by a click.
    static void SetAgroTaxBox(QWidget *Wizard, bool Value)
    {
        auto *box = Wizard->findChild<QCheckBox *>(QStringLiteral("cbECXN"));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible()) << "no agricultural tax on the page";
        if (box->isChecked() != Value)
            ClickIndicator(box);
        ASSERT_EQ(box->isChecked(), Value);
    }

    // Chooses the entry of that text in a combo box by keys, as a user does
    // with the list closed: Home, then Down until it shows.
    static void ChooseInCombo(QComboBox *Combo, const QString &Text)
    {
        ASSERT_NE(Combo, nullptr);
        const int index = Combo->findText(Text);
        ASSERT_GE(index, 0) << Text.toStdString();
        Combo->setFocus();
        QTest::keyClick(Combo, Qt::Key_Home);
        for (int i = 0; i < 40 && Combo->currentIndex() != index; ++i)
            QTest::keyClick(Combo, Qt::Key_Down);
        ASSERT_EQ(Combo->currentIndex(), index) << Text.toStdString();
        emit Combo->activated(index);
    }

    // Opens a window from the menus and answers it as the class asked for.
    template <class Form>
    Form *Open(const QStringList &Path)
    {
        if (!Choose(Path))
            return nullptr;
        Idle();
        auto *form = ActiveWindow<Form>();
        EXPECT_NE(form, nullptr) << Path.join(u'/').toStdString() << ": " << WindowTitles().join(u'|').toStdString();
        if (form && form->parentWidget())
            form->parentWidget()->resize(1400, 700);
        Idle();
        return form;
    }

    // The grid row of the item's reflector, -1 when the window shows none.
    template <class Form>
    static int RowOf(Form *F, const TKvorItem *Item)
    {
        for (int k = 0; k < F->ReflexCount(); ++k)
            if (F->Reflectors(k)->Item() == Item)
                return F->grItems->FixedRows() + k;
        return -1;
    }
    // The grid column of period P, sub-column S.
    // In the acquisitions window: a group «Оборудование» under its first row
    // and a machine «Пресс» of a two-year life in the group, each through the
    // row menu and its insert dialog. Press stays null when a step fails.
    template <class Form>
    void AddPressInEquipment(Form *Invest, TKvorItem *&Equipment, TKvorItem *&Press)
    {
        pilot.Next(QStringLiteral("TFundsGroupInsertDlg"), [](QWidget *d) {
            RetypeText(d->findChild<QLineEdit *>(), QStringLiteral("Оборудование"));
            ClickButton(d, QStringLiteral("OK"));
        });
        RowMenu(Invest, Invest->Reflectors(1)->Item(), QStringLiteral("Добавление группы ..."));
        ASSERT_EQ(Invest->ReflexCount(), 3);
        Equipment = Invest->Reflectors(2)->Item();
        EXPECT_EQ(Equipment->GetName(), QStringLiteral("Оборудование"));
        pilot.Next(QStringLiteral("TInsertNewFundsDlg"), [](QWidget *d) {
            RetypeText(d->findChild<QLineEdit *>(QStringLiteral("edName")), QStringLiteral("Пресс"));
            auto *years = d->findChild<QSpinBox *>(QStringLiteral("seYears"));
            years->setFocus();
            years->selectAll();
            TypeText(years, QStringLiteral("2"));
            ClickButton(d, QStringLiteral("OK"));
        });
        RowMenu(Invest, Equipment, QStringLiteral("Добавление статьи ..."));
        ASSERT_EQ(Invest->ReflexCount(), 4);
        TKvorItem *press = Invest->Reflectors(3)->Item();
        ASSERT_EQ(press->GetName(), QStringLiteral("Пресс"));
        Press = press;
    }
    // Clicks the tree button of the item's row, as a user opens its sub-rows.
    template <class Form>
    void ClickExpandButton(Form *F, const TKvorItem *Item)
    {
        const int row = RowOf(F, Item);
        ASSERT_GE(row, 0);
        ClickExpandButtonOn(F->grItems, row, F->Reflectors(row - F->grItems->FixedRows())->Level());
    }
    // Clicks the tree button of a grid row of that level.
    void ClickExpandButtonOn(TQivDrawGrid *Grid, int Row, int Level)
    {
        const QRect cell = Grid->CellRect(0, Row);
        const int x = Grid->Layout().IndicatorBoundary + Level * 15 / 2 + 7;
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
        Idle();
    }
    // What the window's row of Item reads in period I, sub-column J (money
    // in the display scale, as the user reads it).
    template <class Form>
    static double Shown(Form *F, const TKvorItem *Item, int I, int J)
    {
        const int row = RowOf(F, Item);
        EXPECT_GE(row, 0);
        if (row < 0)
            return -1;
        Currency value;
        F->Reflectors(row - F->grItems->FixedRows())->GetData(value, I, J);
        return value.ToDouble();
    }
    template <class Form>
    static int ColOf(Form *F, int P, int S)
    {
        for (int col = F->grItems->FixedCols(); col < F->grItems->ColCount(); ++col)
            if (F->GetDateIndex(col) == P && F->GetSubColumn(col) == S)
                return col;
        return -1;
    }
    // Types a figure into the cell of the item's row, period P and sub-column S.
    template <class Form>
    void Type(Form *F, const TKvorItem *Item, int P, int S, const QString &Text)
    {
        const int row = RowOf(F, Item), col = ColOf(F, P, S);
        ASSERT_GE(row, 0);
        ASSERT_GE(col, 0);
        QApplication::setActiveWindow(main);
        TypeFigure(F->grItems, col, row, Text);
        Idle();
    }
    // Makes the item's row current and presses the key on the grid.
    template <class Form>
    void PressOn(Form *F, const TKvorItem *Item, Qt::Key Key, Qt::KeyboardModifiers Mods = {})
    {
        const int row = RowOf(F, Item);
        ASSERT_GE(row, 0);
        QApplication::setActiveWindow(main);
        F->grItems->SetRow(row);
        F->grItems->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(FocusedIn(F->grItems), Key, Mods);
        Idle();
    }

    // Clicks the first shown cell of the item's row, opens the window's menu and clicks the entry of
    // the window's menu with that caption (accelerator marks left out); false,
    // with a failure, when the entry is missing or disabled.
    template <class Form>
    bool RowMenu(Form *F, const TKvorItem *Item, const QString &Caption)
    {
        const int row = RowOf(F, Item);
        EXPECT_GE(row, 0) << Caption.toStdString();
        if (row < 0)
            return false;
        return CellMenu(F->grItems, std::max(F->grItems->FixedCols(), F->grItems->LeftCol()), row, Caption);
    }
    bool CellMenu(TQivCustomGrid *Grid, int Col, int Row, const QString &Caption)
    {
        QApplication::setActiveWindow(main);
        QWidget *viewport = Grid->viewport();
        const QPoint pos = Grid->CellRect(Col, Row).center();
        // The input windows open their menu with Alt+F10 on the current cell.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, pos);
        Idle();
        QTest::keyClick(FocusedIn(Grid), Qt::Key_F10, Qt::AltModifier);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) {
            // The multi-page windows open it with the right button.
            QTest::mouseClick(viewport, Qt::RightButton, {}, pos);
            QContextMenuEvent request(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
            QApplication::sendEvent(viewport, &request);
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        }
        EXPECT_NE(menu, nullptr) << "no menu for " << Caption.toStdString();
        if (!menu)
            return false;
        QAction *entry = nullptr;
        QStringList offered;
        for (QAction *a : menu->actions())
            if (a->isVisible() && !a->isSeparator()) {
                offered << PlainCaption(a->text()) + (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
                if (PlainCaption(a->text()) == Caption)
                    entry = a;
            }
        if (!entry || !entry->isEnabled()) {
            ADD_FAILURE() << "\"" << Caption.toStdString() << "\" is not offered: " << offered.join(u'|').toStdString();
            menu->close();
            return false;
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        Idle();
        return true;
    }

    // The value of field J of the item in period I, in units.
    static double Value(TKvorObject *Item, int I, int J)
    {
        if (!Item) {
            ADD_FAILURE() << "no such row";
            return -1;
        }
        Currency value;
        Item->GetData(value, I, J);
        return value.ToDouble();
    }
    // Whether some field of the item holds Expected in period I.
    static bool AnyValue(TKvorItem *Item, int I, double Expected)
    {
        for (int j = 0; j < Item->MatrixFields(); ++j)
            if (Value(Item, I, j) == Expected)
                return true;
        return false;
    }
    // Whether some field of the item holds a value above zero in a period of I1..I2.
    static bool AnyPositive(TKvorItem *Item, int I1, int I2)
    {
        for (int i = I1; i <= I2; ++i)
            for (int j = 0; j < Item->MatrixFields(); ++j)
                if (Value(Item, i, j) > 0)
                    return true;
        return false;
    }
    // The row of the first page of a multi-page window that shows the item.
    template <class Form>
    static int MaterialRow(Form *F, const TKvorItem *Item)
    {
        TQivDrawGrid *grid = F->GetGrids(0);
        for (int row = grid->FixedRows(); row < grid->RowCount(); ++row)
            if (TReflector *r = F->InternalGetReflex(0, row); r && r->Item() == Item)
                return row;
        ADD_FAILURE() << "no row for " << const_cast<TKvorItem *>(Item)->GetName().toStdString();
        return -1;
    }

    // What every open window shows, taken before a step: Redrawn tells
    // whether a window shows something else after it.
    class Watch
    {
    public:
        explicit Watch(PlanJourney *J) : m_journey(J)
        {
            J->Idle();
            for (QMdiSubWindow *w : J->main->MdiArea()->subWindowList())
                m_before[w] = w->grab().toImage();
        }
        bool Redrawn(QWidget *Form)
        {
            m_journey->Idle();
            for (QWidget *w = Form; w; w = w->parentWidget())
                if (auto *sub = qobject_cast<QMdiSubWindow *>(w)) {
                    auto it = m_before.find(sub);
                    return it != m_before.end() && it->second != sub->grab().toImage();
                }
            return false;
        }

    private:
        PlanJourney *m_journey;
        std::map<QMdiSubWindow *, QImage> m_before;
    };

    // Whether the user may type into the cell: the grid takes typing and the
    // window lets edit that cell.
    static bool Editable(TQivDrawGrid *G, int C, int R)
    {
        if (!G->Options().Contains(goEditing) || C < G->FixedCols() || R < G->FixedRows() || C >= G->ColCount() ||
            R >= G->RowCount())
            return false;
        bool can = true;
        if (G->OnEditCell)
            G->OnEditCell(G, C, R, can);
        return can;
    }
    // The row a grid row of the window shows (on its page shown); null for none.
    static TReflector *RowShown(TPrimaryForm *Form, int R)
    {
        if (auto *pg = dynamic_cast<TPrimaryGridForm *>(Form))
            return pg->InternalGetReflex(R);
        if (auto *mg = dynamic_cast<TMultiGridForm *>(Form))
            return mg->InternalGetReflex(mg->GetActivePageNo(), R);
        return nullptr;
    }
    // Whether a grid row of the window shows a row of figures: an item
    // without sub-rows under another row of the window.
    static bool FiguresRow(TPrimaryForm *Form, int R)
    {
        TReflector *rr = RowShown(Form, R);
        return rr && rr->Item() && rr->Item()->GetCount() == 0 && rr->GetLevel() > 0;
    }

    // A whole recalculation of the variant changes none of its stored
    // figures: whatever the step before it did, opening, a typed figure or
    // a dialog, left the variant as the recalculation would.
    static void ExpectWholeRecalcAgrees(TProject *V, const char *After)
    {
        const VariantFingerprint before = FingerprintOf(V);
        V->RecalcProject(-1, 0, V->GetRange());
        const QStringList changed = Differences(before, FingerprintOf(V));
        EXPECT_TRUE(changed.isEmpty()) << "after " << After << ": " << changed.join(u'\n').toStdString();
    }

    // Opens every registered kind of window on P but the problems window
    // (which belongs to no section), one at a time. A window that asks
    // something on opening is answered with its cancel, and a window may
    // close itself once open (a norms window without a material). Visit gets
    // each window that opened and shows, which is closed after it. The number
    // of windows visited.
    int VisitEveryWindow(TProject *P, const std::function<void(QPointer<TPrimaryForm> &Form, quint16 Kind)> &Visit)
    {
        auto *vm = dynamic_cast<TViewManager *>(Manager()->GetViewManagers(Manager()->IndexOfProject(P)));
        EXPECT_NE(vm, nullptr);
        if (!vm)
            return 0;
        int visited = 0;
        for (quint16 kind : RegisteredViewKinds()) {
            if (kind == VkProblems)
                continue;
            pilot.Next(QString(), [](QWidget *) {});
            QPointer<TPrimaryForm> form;
            try {
                form = FormFromParam(vm->Perform(VmOpenView, kind, 0));
            } catch (const std::exception &) {
                form = nullptr;
            }
            Idle();
            pilot.DropPending();
            if (!form || !form->isVisible())
                continue;
            ++visited;
            Visit(form, kind);
            if (form)
                form->close();
            Idle();
        }
        return visited;
    }
};
