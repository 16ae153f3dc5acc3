// Every window whose rows form a tree, on plans filled in every section: each
// row that holds sub-rows shows its tree button where it is drawn, a click
// on it opens the row (the button turns from plus to minus) and a second
// click closes it; Ctrl with + and - open and close the current row alike.
#include "PlanJourneySteps.h"

#include "common/FilledPlans.h"

#include "views/CustomGridForms.h"
#include "views/MultiGridForms.h"

#include <QPointer>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Rows a window lists without their sub-rows by design: the VAT of the
// window of the taxes by budget levels is one row, the other taxes come
// with their trees.
const QSet<std::pair<QString, QString>> kListedAlone = {
    {u"TAssessmentTaxForm"_s, u"Налог на добавленную стоимость"_s},
};

class TreeButtonsJourney : public PlanJourney
{
protected:
    // The reflector of a grid row of the form's page.
    static TReflector *RowReflector(TPrimaryForm *Form, int Page, int Row)
    {
        if (auto *pg = dynamic_cast<TPrimaryGridForm *>(Form))
            return pg->InternalGetReflex(Row);
        if (auto *mg = dynamic_cast<TMultiGridForm *>(Form))
            return mg->InternalGetReflex(Page, Row);
        return nullptr;
    }
    static int RowOfItem(TPrimaryForm *Form, int Page, TQivDrawGrid *G, const TKvorItem *Item)
    {
        for (int r = G->FixedRows(); r < G->RowCount(); ++r)
            if (TReflector *rr = RowReflector(Form, Page, r); rr && rr->Item() == Item)
                return r;
        return -1;
    }
    // Where the tree button of the row is drawn: its box right of the
    // indicator, indented by the row's level.
    static QRect ButtonBox(TQivDrawGrid *G, TReflector *R, int Row)
    {
        const QRect cell = G->CellRect(0, Row);
        const int left = G->Layout().IndicatorBoundary + R->Level() * 15 / 2;
        return QRect(left, cell.top(), 15, cell.height());
    }

    // The tree rows of the page on screen; their faults join Faults. How
    // many rows were tried.
    int CheckPage(TPrimaryForm *Form, int Page, TQivDrawGrid *G, const QString &Name, QStringList &Faults)
    {
        int tried = 0;
        bool keysTried = false;
        for (int r = G->FixedRows(); r < G->RowCount() && tried < 8; ++r) {
            TReflector *rr = RowReflector(Form, Page, r);
            if (!rr || !rr->Item() || !rr->CanBeExpanded())
                continue;
            TKvorItem *item = rr->Item();
            const QString row = u"%1, row «%2»"_s.arg(Name, rr->GetName());
            // A row the window lists with its sub-rows in full and without a
            // tree button is a plain row of the window.
            bool buttonDrawn = false;
            if (G->OnCanExpanded)
                G->OnCanExpanded(G, r, buttonDrawn);
            bool leafShown = false, hasLeaf = false;
            std::function<void(TKvorItem *)> walk = [&](TKvorItem *Up) {
                for (int i = 0; i < Up->GetCount(); ++i)
                    if (auto *child = dynamic_cast<TKvorItem *>(Up->GetItems(i)); child && !child->GetDeleted()) {
                        leafShown = leafShown || RowOfItem(Form, Page, G, child) >= 0;
                        if (child->GetCount() == 0)
                            hasLeaf = true;
                        else
                            walk(child);
                    }
            };
            walk(item);
            if (!buttonDrawn && (!hasLeaf || leafShown || kListedAlone.contains({QString::fromLatin1(Form->ClassName()), rr->GetName()})))
                continue;
            ++tried;
            if (!buttonDrawn) {
                Faults << row + u": its sub-rows are hidden and it shows no tree button"_s;
                continue;
            }
            const bool before = rr->Expanded();
            G->SetRow(r);
            G->setFocus(Qt::MouseFocusReason);
            Idle();
            const QRect box = ButtonBox(G, rr, r);
            const QImage drawn = G->viewport()->grab(box).toImage();
            QTest::mouseClick(G->viewport(), Qt::LeftButton, {}, box.center());
            Idle();
            int at = RowOfItem(Form, Page, G, item);
            TReflector *now = at >= 0 ? RowReflector(Form, Page, at) : nullptr;
            if (!now || now->Expanded() == before) {
                Faults << row + u": a click on its tree button did not "_s + (before ? u"close"_s : u"open"_s) + u" it"_s;
                continue;
            }
            if (G->viewport()->grab(ButtonBox(G, now, at)).toImage() == drawn)
                Faults << row + u": its tree button looks the same open and closed"_s;
            QTest::mouseClick(G->viewport(), Qt::LeftButton, {}, ButtonBox(G, now, at).center());
            Idle();
            at = RowOfItem(Form, Page, G, item);
            now = at >= 0 ? RowReflector(Form, Page, at) : nullptr;
            if (!now || now->Expanded() != before) {
                Faults << row + u": a second click on its tree button did not bring it back"_s;
                continue;
            }
            // The keys, on the first tree row of the page.
            if (keysTried)
                continue;
            keysTried = true;
            G->SetRow(at);
            G->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(FocusedIn(G), before ? Qt::Key_Minus : Qt::Key_Plus, Qt::ControlModifier);
            Idle();
            at = RowOfItem(Form, Page, G, item);
            now = at >= 0 ? RowReflector(Form, Page, at) : nullptr;
            if (!now || now->Expanded() == before) {
                Faults << row + (before ? u": Ctrl+- did not close it"_s : u": Ctrl++ did not open it"_s);
                continue;
            }
            QTest::keyClick(FocusedIn(G), before ? Qt::Key_Plus : Qt::Key_Minus, Qt::ControlModifier);
            Idle();
            at = RowOfItem(Form, Page, G, item);
            now = at >= 0 ? RowReflector(Form, Page, at) : nullptr;
            if (!now || now->Expanded() != before)
                Faults << row + (before ? u": Ctrl++ did not open it again"_s : u": Ctrl+- did not close it again"_s);
        }
        return tried;
    }

    // Every window of the variant with tree rows, each page reached by a
    // click on its tab. How many windows had tree rows.
    int CheckEveryWindow(TProject *P, QStringList &Faults)
    {
        int windows = 0;
        VisitEveryWindow(P, [&](QPointer<TPrimaryForm> &form, quint16 kind) {
            QApplication::setActiveWindow(main);
            const QString name = u"%1 %2 (%3)"_s.arg(kind).arg(form->windowTitle(), QString::fromLatin1(form->ClassName()));
            int tried = 0;
            if (auto *pg = dynamic_cast<TPrimaryGridForm *>(form.data())) {
                tried += CheckPage(form, 0, pg->grItems, name, Faults);
            } else if (auto *mg = dynamic_cast<TMultiGridForm *>(form.data())) {
                for (int page = 0; page < mg->GridCount() && form; ++page) {
                    if (QTabBar *tabs = mg->PageControl ? mg->PageControl->tabBar() : nullptr;
                        tabs && page < tabs->count() && tabs->isVisible()) {
                        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
                        Idle();
                    }
                    if (mg->GetActivePageNo() != page)
                        continue;
                    tried += CheckPage(form, page, mg->GetGrids(page), name + u", page "_s + QString::number(page),
                                       Faults);
                }
            }
            windows += tried > 0 ? 1 : 0;
        });
        return windows;
    }
};

TEST_F(TreeButtonsJourney, EveryTreeRowOfFilledPlansOpensAndClosesByItsButtonAndByKeys)
{
    QStringList faults;
    for (const auto &[name, activity, enterprise] : {std::tuple{u"Производство 2027"_s, u"Производство"_s, u"Завод"_s},
                                                     std::tuple{u"Торговля 2027"_s, u"Торговля"_s, u"Магазин"_s},
                                                     std::tuple{u"Услуги 2027"_s, u"Услуги"_s, u"Сервис"_s}}) {
        TProject *p = NewPlanByWizard(name, activity, enterprise, [](QWidget *wizard) {
            KeyInto(FieldLabelled(wizard, u"Интервал:"_s), Qt::Key_Down);
        });
        ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
        const FilledPlan filled = FillPlan(p);
        EXPECT_TRUE(filled.Missing.isEmpty()) << filled.Missing.join(u'\n').toStdString();
        EXPECT_GT(CheckEveryWindow(p, faults), 5) << activity.toStdString();
        p->SetDirty(false);
        CloseVariant();
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(u'\n').toStdString();
}

TEST_F(TreeButtonsJourney, EveryTreeRowOfAReportedVariantOpensAndClosesByItsButtonAndByKeys)
{
    ASSERT_GT(AddEnterprise(u"ООО \"Север\""_s, u"7709876543"_s), 0);
    TProject *v = NewVariantFromWizard(u"Отчет 2024"_s, nullptr, nullptr);
    ASSERT_NE(v, nullptr) << pilot.Messages().join(u'\n').toStdString();
    QStringList faults;
    EXPECT_GT(CheckEveryWindow(v, faults), 3);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(u'\n').toStdString();
    v->SetDirty(false);
    CloseVariant();
}

} // namespace
