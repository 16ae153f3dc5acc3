// Every window a plan opens, empty and filled in every section, at the size it
// first shows with, as the user reads it: no label or button drawn over
// another or squeezed below its least size, no caption of a label, button,
// box or tab cut by the control that holds it, and no header caption or row
// name of a grid cut by its cell.

#include "PlanJourneySteps.h"
#include "common/FilledPlans.h"
#include "common/LayoutFaults.h"

#include "core/PrivateMessages.h"
#include "core/ViewKinds.h"
#include "views/ViewMgrs.h"
#include "views/ViewRegistry.h"

#include <QPointer>

#include <iostream>

using namespace Qt::StringLiterals;

namespace {

class LayoutJourney : public PlanJourney
{
protected:
    // The faults of every window that opens on the current plan.
    QStringList FaultsOfEveryWindow(TProject *P, const QString &Plan)
    {
        QStringList faults;
        const int opened = VisitEveryWindow(P, [&](QPointer<TPrimaryForm> &form, quint16 kind) {
            if (qEnvironmentVariableIsSet("LAYOUT_DEBUG"))
                std::cerr << kind << " " << form->windowTitle().toStdString() << "\n";
            QWidget *client = form->widget() ? form->widget() : form.data();
            const QSize size = client->size();
            for (const QString &f : LayoutFaults(client, true))
                faults << u"%1, %2 (%3, %4x%5): %6"_s.arg(Plan)
                              .arg(kind)
                              .arg(form->windowTitle())
                              .arg(size.width())
                              .arg(size.height())
                              .arg(f);
        });
        EXPECT_GT(opened, 10) << Plan.toStdString();
        return faults;
    }
};

TEST_F(LayoutJourney, EveryWindowOfAProductionAServiceAndATradePlanShowsItsControlsWholeAndApart)
{
    QStringList faults;
    const struct {
        const char16_t *Name, *Activity, *Enterprise;
    } plans[] = {{u"Производство 2027", u"Производство", u"Завод"},
                 {u"Услуги 2027", u"Услуги", u"Сервис"},
                 {u"Торговля 2027", u"Торговля", u"Магазин"}};
    for (const auto &plan : plans) {
        TProject *p = NewPlanByWizard(QString::fromUtf16(plan.Name), QString::fromUtf16(plan.Activity),
                                      QString::fromUtf16(plan.Enterprise));
        ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
        faults << FaultsOfEveryWindow(p, QString::fromUtf16(plan.Activity));
        CloseVariant();
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(u'\n').toStdString();
}

// The same windows once every section of the plan holds figures.
class FilledLayoutJourney : public LayoutJourney
{
};

TEST_F(FilledLayoutJourney, EveryWindowOfFilledPlansOfEveryKindShowsItsControlsWholeAndApart)
{
    QStringList faults;
    const struct {
        const char16_t *Name, *Activity, *Enterprise;
    } plans[] = {{u"Производство 2027", u"Производство", u"Завод"},
                 {u"Услуги 2027", u"Услуги", u"Сервис"},
                 {u"Торговля 2027", u"Торговля", u"Магазин"}};
    for (const auto &plan : plans) {
        // Periods a step finer than offered, so that every section has work.
        TProject *p = NewPlanByWizard(QString::fromUtf16(plan.Name), QString::fromUtf16(plan.Activity),
                                      QString::fromUtf16(plan.Enterprise), [](QWidget *wizard) {
                                          KeyInto(FieldLabelled(wizard, u"Интервал:"_s), Qt::Key_Down);
                                      });
        ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
        const FilledPlan filled = FillPlan(p);
        EXPECT_TRUE(filled.Missing.isEmpty()) << filled.Missing.join(u'\n').toStdString();
        faults << FaultsOfEveryWindow(p, QString::fromUtf16(plan.Activity) + u" (filled)"_s);
        p->SetDirty(false);
        CloseVariant();
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(u'\n').toStdString();
}

} // namespace
