#pragma once
// The steps of the journeys that make a monthly plan, type it from its
// opening balance on and read its forecast balance line by line: the plan
// made by the wizard, the opening balance typed, assets held at the start
// inserted through their dialogs, a figure copied along its row, and the
// figures the forecast window shows.

#include "PlanJourneySteps.h"

#include "assets/ui/FundsDlgs.h"
#include "assets/ui/FundsViews.h"
#include "statements/ui/FinInputForms.h"
#include "statements/ui/FinPlanOutputForms.h"

#include <QRegularExpression>

#include <map>

class ForecastPlanJourney : public PlanJourney
{
protected:
    // "Вариант" / "Новый ...": a monthly plan of Years calendar years from
    // January, for a new enterprise; AgroTax ticks «Плательщик ЕСХН» (the
    // page shows it for an agricultural plan).
    TProject *NewMonthlyPlan(const QString &Name, const QString &Activity, const QString &Enterprise, int Years,
                             bool AgroTax = false)
    {
        return NewPlanByWizard(Name, Activity, Enterprise, [=](QWidget *Wizard) {
            // The page offers the months of one year: the year of the end
            // typed more years on, January to December.
            ChooseInCombo(Wizard->findChild<QComboBox *>(QStringLiteral("comboInterval")), QStringLiteral("Месяц"));
            KeyInto(Wizard->findChild<QWidget *>(QStringLiteral("SMonthCombo")), Qt::Key_Home);
            auto *endYear = Wizard->findChild<QLineEdit *>(QStringLiteral("EYearEd"));
            ASSERT_NE(endYear, nullptr);
            RetypeText(endYear, QString::number(endYear->text().trimmed().toInt() + Years - 1));
            KeyInto(Wizard->findChild<QWidget *>(QStringLiteral("EMonthCombo")), Qt::Key_End);
            if (AgroTax)
                SetAgroTaxBox(Wizard, true);
        });
    }

    // The row of the plan of that key; null, with a failure, when it has none.
    static TKvorItem *PlanRow(TProject *P, qint16 Family, qint16 Group, qint16 Ident)
    {
        auto *row = dynamic_cast<TKvorItem *>(P->SearchObject(Family, Group, Ident));
        EXPECT_NE(row, nullptr) << "(" << Family << "; " << Group << ", " << Ident << ")";
        return row;
    }

    // «Данные» / «Основные средства ...»: a group «Станки» under the first
    // row, and in it a lathe of a life of 20 months (5 % of its cost a month)
    // through the window's insert dialogs. The window and the lathe; Lathe
    // stays null when a step fails.
    TOldFundsForm *AddHeldLathe(TKvorItem *&Lathe)
    {
        Lathe = nullptr;
        auto *held = Open<TOldFundsForm>({QStringLiteral("Данные"), QStringLiteral("Основные средства ...")});
        EXPECT_NE(held, nullptr);
        if (!held || held->ReflexCount() < 1)
            return held;
        TKvorItem *machines = AddFundsGroup(held, held->Reflectors(0)->Item(), QStringLiteral("Станки"));
        if (!machines)
            return held;
        AnswerFundsDialog(QStringLiteral("TInsertOldFundsDlg"), QStringLiteral("Токарный станок"), 1, 8, false);
        RowMenu(held, machines, QStringLiteral("Добавление статьи ..."));
        Lathe = ChildNamed(held, QStringLiteral("Токарный станок"));
        EXPECT_NE(Lathe, nullptr);
        return held;
    }

    // Types a figure into the first value column of a statement line.
    void TypeOpening(TFinInputForm *Form, qint16 Line, const QString &Text)
    {
        int row = -1;
        for (int k = 0; k < Form->ReflexCount() && row < 0; ++k)
            if (Form->Reflectors(k)->GetIdentNo() == Line)
                row = Form->grItems->FixedRows() + k;
        ASSERT_GE(row, 0) << "line " << Line;
        QApplication::setActiveWindow(main);
        TypeFigure(Form->grItems, Form->grItems->FixedCols(), row, Text);
        Idle();
    }

    // A funds insert dialog answered with a name and a useful life.
    void AnswerFundsDialog(const QString &DialogClass, const QString &Name, int Years, int Months, bool ForSale)
    {
        pilot.Next(DialogClass, [=](QWidget *w) {
            auto *d = static_cast<TFundsChangedDlg *>(w);
            RetypeText(d->edName, Name);
            for (auto [box, value] : {std::pair<QSpinBox *, int>{d->seYears, Years}, {d->seMonths, Months}}) {
                box->setFocus();
                box->selectAll();
                TypeText(box, QString::number(value));
            }
            if (ForSale && !d->cbSale->isChecked())
                ClickIndicator(d->cbSale);
            ClickButton(d, QStringLiteral("OK"));
        });
    }

    // A group inserted under the row Under of a funds window, named Name.
    template <class Form>
    TKvorItem *AddFundsGroup(Form *F, TKvorItem *Under, const QString &Name)
    {
        pilot.Next(QStringLiteral("TFundsGroupInsertDlg"), [=](QWidget *d) {
            RetypeText(d->findChild<QLineEdit *>(), Name);
            ClickButton(d, QStringLiteral("OK"));
        });
        RowMenu(F, Under, QStringLiteral("Добавление группы ..."));
        if (TKvorItem *group = ChildNamed(F, Name))
            return group;
        ADD_FAILURE() << "no group " << Name.toStdString();
        return nullptr;
    }
    template <class Form>
    static TKvorItem *ChildNamed(Form *F, const QString &Name)
    {
        for (int k = 0; k < F->ReflexCount(); ++k)
            if (F->Reflectors(k)->Item()->GetName() == Name)
                return F->Reflectors(k)->Item();
        return nullptr;
    }

    // The figure of period P, sub-column S of the item's row copied to every
    // later period of the row with Ctrl+K, as the window's menu entry
    // «Копирование данных по строке» does.
    template <class Form>
    void CopyAlongRow(Form *F, const TKvorItem *Item, int P, int S = 0)
    {
        const int row = RowOf(F, Item), col = ColOf(F, P, S);
        ASSERT_GE(row, 0);
        ASSERT_GE(col, 0);
        QApplication::setActiveWindow(main);
        main->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(F->parentWidget()));
        F->grItems->SetRow(row);
        F->grItems->SetCol(col);
        F->grItems->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(FocusedIn(F->grItems), Qt::Key_K, Qt::ControlModifier);
        Idle();
    }

    // The figure each line of the forecast balance window reads in period
    // T, by the line's ident, as the user reads it (in the display scale).
    static std::map<int, double> ForecastShown(TBalancePlanForm *F, int T)
    {
        std::map<int, double> shown;
        int col = -1;
        for (int c = F->grItems->FixedCols(); c < F->grItems->ColCount() && col < 0; ++c)
            if (F->GetDateIndex(c) == T)
                col = c;
        EXPECT_GE(col, 0) << "no column of period " << T;
        if (col < 0)
            return shown;
        for (int k = 0; k < F->ReflexCount(); ++k) {
            QString text;
            F->InternalGetReflex(F->grItems->FixedRows() + k)->GetDataEx(text, F->GetDateIndex(col), F->GetSubColumn(col),
                                                                       pmNormal);
            text.remove(QRegularExpression(QStringLiteral("[\\s\\x{00A0}]"))).replace(u',', u'.');
            shown[F->Reflectors(k)->GetIdentNo()] = text.isEmpty() ? 0.0 : text.toDouble();
        }
        return shown;
    }
    // Every line the window shows in period T reads as Expected has it
    // (0 for a line it leaves out).
    static void ExpectForecastLines(TBalancePlanForm *F, int T, std::map<int, double> Expected)
    {
        for (const auto &[ident, value] : ForecastShown(F, T))
            EXPECT_NEAR(value, Expected.count(ident) ? Expected[ident] : 0.0, 0.0005)
                << "line " << ident << ", period " << T;
    }
    // In every column the assets total reads as the liabilities total.
    static void ExpectBalancedEveryPeriod(TBalancePlanForm *F, int Range)
    {
        for (int t = 1; t <= Range; ++t) {
            std::map<int, double> shown = ForecastShown(F, t);
            EXPECT_NEAR(shown[2960], shown[7000], 0.0005) << "period " << t;
        }
    }
};
