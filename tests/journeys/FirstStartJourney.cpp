// Journey 1, the first start: the enterprise manager makes an enterprise with
// its card; the wizard makes a monthly fact variant for two years; the balance
// and income statement windows take typed figures in both columns; the
// problems window lists the checks that fail and clears them once the figures
// are corrected; the variant is saved, closed and opened again from the
// variant list with every figure and problem as before.
#include "JourneyHarness.h"

#include "core/DateManagers.h"
#include "core/Cp1251.h"
#include "core/DateSerials.h"
#include "exchange/ui/ProblemsViews.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "mainwindow/ui/MainForms.h"
#include "statements/FinLocalItems.h"
#include "statements/ui/BalanceForms.h"
#include "statements/ui/ReportForms.h"

#include "common/ModalDrivers.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <map>

namespace {

// The grid row of a statement line in a statement window.
int RowOf(TFinInputForm *Form, qint16 Line)
{
    for (int k = 0; k < Form->ReflexCount(); ++k)
        if (Form->Reflectors(k)->GetIdentNo() == Line)
            return Form->grItems->FixedRows() + k;
    ADD_FAILURE() << "no line " << Line << " in " << Form->windowTitle().toStdString();
    return -1;
}

// A figure typed or computed: family, group and line, in both columns.
struct TFigure {
    int Family;
    int Group;
    qint16 Line;
    double Column0;
    double Column1;
};

class FirstStartJourney : public JourneyTest
{
protected:
    // The value of a statement line of the current variant in a period and column.
    double Value(const TFigure &F, int Period, int Column)
    {
        auto *line = dynamic_cast<TFinLocalBaseItem *>(Current()->SearchObject(F.Family, F.Group, F.Line));
        EXPECT_NE(line, nullptr) << F.Line;
        return line ? line->GetFinData(Period, Column).ToDouble() : 0.0;
    }
    // Types the two figures of a line into its two columns of the window's first period.
    void TypeLine(TFinInputForm *Form, const TFigure &F)
    {
        TQivDrawGrid *grid = Form->grItems;
        const int row = RowOf(Form, F.Line);
        ASSERT_GE(row, 0);
        TypeFigure(grid, grid->FixedCols(), row, QString::number(F.Column0));
        TypeFigure(grid, grid->FixedCols() + 1, row, QString::number(F.Column1));
        Idle();
    }
    // The text of the problems window: opened with the status bar's button
    // while there are problems, else the one left open.
    QString ProblemsShown()
    {
        if (main->ProblemsButton()->isEnabled())
            QTest::mouseClick(main->ProblemsButton(), Qt::LeftButton);
        TfmProblems *problems = nullptr;
        IdleUntil([&] {
            for (QMdiSubWindow *w : main->MdiArea()->subWindowList())
                if (auto *p = dynamic_cast<TfmProblems *>(w))
                    problems = p;
            return problems != nullptr;
        });
        EXPECT_NE(problems, nullptr) << WindowTitles().join(u", ").toStdString();
        return problems ? problems->mmText->toPlainText() : QString();
    }
    // The statement windows open, new or reopened, at one size of their
    // kind, and at it show the names as wide as their column's caption and
    // every value column of the period whole.
    static void ExpectNamesAndPeriodShown(TFinInputForm *Form)
    {
        SCOPED_TRACE(Form->windowTitle().toStdString());
        TQivDrawGrid *grid = Form->grItems;
        EXPECT_GE(grid->ColWidths(0), QFontMetrics(grid->font()).horizontalAdvance(QStringLiteral("Наименование показателя")));
        EXPECT_GE(grid->ColWidths(1), QFontMetrics(grid->font()).horizontalAdvance(QStringLiteral("2110")));
        EXPECT_LT(grid->CellRect(grid->ColCount() - 1, grid->FixedRows()).right(), grid->viewport()->width());
    }
    // The sizes of the open windows by their captions.
    std::map<QString, QSize> WindowSizes() const
    {
        std::map<QString, QSize> sizes;
        for (QMdiSubWindow *w : main->MdiArea()->subWindowList())
            sizes[w->windowTitle()] = w->size();
        return sizes;
    }
    void ExpectFigures(const std::vector<TFigure> &Figures, int Period)
    {
        for (const TFigure &f : Figures) {
            SCOPED_TRACE(f.Line);
            EXPECT_DOUBLE_EQ(Value(f, Period, 0), f.Column0 * 1000);
            EXPECT_DOUBLE_EQ(Value(f, Period, 1), f.Column1 * 1000);
        }
    }
};

} // namespace

TEST_F(FirstStartJourney, AnEnterpriseAMonthlyFactVariantItsStatementsAndProblemsSurviveSaveAndReopen)
{
    // The enterprise manager: a new enterprise with its card, chosen.
    pilot.Next(QStringLiteral("TOrgMgrDlg"), [this](QWidget *list) {
        pilot.Next(QStringLiteral("TEditOrgDlg"), [](QWidget *card) {
            TypeInto(FieldLabelled(card, QStringLiteral("Краткое:")), QStringLiteral("ООО \"Вектор\""));
            TypeInto(FieldLabelled(card, QStringLiteral("Полное:")),
                     QStringLiteral("Общество с ограниченной ответственностью \"Вектор\""));
            TypeInto(FieldLabelled(card, QStringLiteral("ИНН:")), QStringLiteral("7701234567"));
            TypeInto(FieldLabelled(card, QStringLiteral("Руководитель:")), QStringLiteral("Иванов И. И."));
            ClickButton(card, QStringLiteral("OK"));
        });
        ClickButton(list, QStringLiteral("Добавить..."));
        ClickButton(list, QStringLiteral("OK"));
    });
    ASSERT_TRUE(Choose({QStringLiteral("Вариант"), QStringLiteral("Менеджер предприятий ...")}));
    ASSERT_TRUE(pilot.WaitDone());
    const qint32 enterprise = Manager()->GetCurrentEnterprise();
    EXPECT_GT(enterprise, 0);

    // The wizard: a monthly fact variant from January of the year before last to December of last year.
    const int lastYear = QDate::currentDate().year() - 1;
    NewVariantFromWizard(
        QStringLiteral("Отчёт"),
        [](QWidget *wizard) {
            auto *enterpriseField = Child<QLineEdit>(wizard, "ceEnterprize");
            EXPECT_EQ(enterpriseField ? enterpriseField->text() : QString(), QStringLiteral("ООО \"Вектор\""));
        },
        [](QWidget *wizard) {
            KeyInto(FieldLabelled(wizard, QStringLiteral("Интервал:")), Qt::Key_Down);
            KeyInto(Child<QWidget>(wizard, "SUpDown"), Qt::Key_Down);
            KeyInto(Child<QWidget>(wizard, "EUpDown"), Qt::Key_Down);
            KeyInto(Child<QWidget>(wizard, "EMonthCombo"), Qt::Key_End);
        });
    TProject *variant = Current();
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(variant->GetEntNum(), enterprise);
    EXPECT_EQ(variant->GetPrjName(), QStringLiteral("Отчёт"));
    // The card typed in the manager is the variant's.
    EXPECT_EQ(variant->DoGetCodeINN(), QStringLiteral("7701234567"));
    EXPECT_TRUE(variant->GetIsFact());
    EXPECT_EQ(variant->GetTimeType(), ttMONTH);
    EXPECT_EQ(variant->GetRange(), 24);
    EXPECT_EQ(DateTimeToQDate(variant->DateManager()->GetDate(0)), QDate(lastYear - 1, 1, 1));
    EXPECT_EQ(DateTimeToQDate(variant->DateManager()->GetDate(24)), QDate(lastYear + 1, 1, 1));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("ООО \"Вектор\": Отчёт"));

    // The balance opens with the new variant; assets typed in both columns leave it unbalanced.
    auto *balance = ActiveWindowOnceShown<TBalanceForm>();
    ASSERT_NE(balance, nullptr) << WindowTitles().join(u", ").toStdString();
    ExpectNamesAndPeriodShown(balance);
    const int period = balance->GetDateIndex(balance->grItems->FixedCols());
    ASSERT_EQ(balance->GetDateIndex(balance->grItems->FixedCols() + 1), period);
    const TFigure assets{104, 0, 1220, 500, 400};
    TypeLine(balance, assets);
    ExpectFigures({assets, {104, 0, 3000, 500, 400}, {104, 0, 7000, 0, 0}}, period);
    EXPECT_TRUE(variant->GetModified());
    EXPECT_EQ(variant->GetProblemCount(), 2);
    EXPECT_EQ(main->ProblemsButton()->text(), QStringLiteral("Проблемы"));
    const QString unbalanced = ProblemsShown();
    EXPECT_TRUE(unbalanced.contains(QStringLiteral("ОШИБКИ"))) << unbalanced.toStdString();
    EXPECT_TRUE(unbalanced.contains(QStringLiteral("не сходится. Актив больше пассива на 500,0000 тыс. руб.")))
        << unbalanced.toStdString();
    EXPECT_TRUE(unbalanced.contains(QStringLiteral("не сходится. Актив больше пассива на 400,0000 тыс. руб.")))
        << unbalanced.toStdString();

    // The income statement: revenue and cost in both columns; the gross profit, a line of its
    // own, is left out, and the problems window warns of it.
    ASSERT_TRUE(Choose({QStringLiteral("Данные"), QStringLiteral("Отчет (форма №2)")}));
    auto *report = ActiveWindowOnceShown<TReportForm>();
    ASSERT_NE(report, nullptr) << WindowTitles().join(u", ").toStdString();
    ExpectNamesAndPeriodShown(report);
    ASSERT_EQ(report->GetDateIndex(report->grItems->FixedCols()), period);
    const TFigure revenue{105, 1, 100, 1000, 800};
    const TFigure cost{105, 1, 200, 600, 500};
    TypeLine(report, revenue);
    TypeLine(report, cost);
    ExpectFigures({assets, revenue, cost}, period);
    EXPECT_EQ(variant->GetProblemCount(), 4);
    const QString warned = ProblemsShown();
    EXPECT_TRUE(warned.contains(QStringLiteral("не сходится"))) << warned.toStdString();
    EXPECT_TRUE(warned.contains(QStringLiteral("НЕДОЧЕТЫ"))) << warned.toStdString();
    EXPECT_TRUE(warned.contains(QStringLiteral("валовая прибыль не равна разности между выручкой и себестоимостью")))
        << warned.toStdString();

    // Corrected: retained earnings equal to the assets, the results typed; no problem is left.
    ASSERT_TRUE(Choose({QStringLiteral("Данные"), QStringLiteral("Баланс (форма №1)")}));
    ASSERT_EQ(ActiveWindowOnceShown<TBalanceForm>(), balance);
    const TFigure earnings{104, 0, 4700, 500, 400};
    TypeLine(balance, earnings);
    EXPECT_EQ(variant->GetProblemCount(), 2);
    ASSERT_TRUE(Choose({QStringLiteral("Данные"), QStringLiteral("Отчет (форма №2)")}));
    ASSERT_EQ(ActiveWindowOnceShown<TReportForm>(), report);
    // Each result line is typed too, as the form asks: gross profit, profit from sales,
    // profit before tax and net profit.
    std::vector<TFigure> all{assets, earnings, {104, 0, 3000, 500, 400}, {104, 0, 7000, 500, 400}, revenue, cost};
    for (const qint16 result : {290, 500, 1400, 1900}) {
        all.push_back({105, 1, result, 400, 300});
        TypeLine(report, all.back());
    }
    ExpectFigures(all, period);
    EXPECT_EQ(variant->GetProblemCount(), 0);
    EXPECT_EQ(main->ProblemsButton()->text(), QStringLiteral("Нет проблем"));
    const QString cleared = ProblemsShown();
    EXPECT_FALSE(cleared.contains(QStringLiteral("ОШИБКИ"))) << cleared.toStdString();
    EXPECT_FALSE(cleared.contains(QStringLiteral("НЕДОЧЕТЫ"))) << cleared.toStdString();

    // Saved, closed, opened again from the variant list: every figure and problem as before.
    EXPECT_EQ(SaveVariant(), QStringLiteral("Вариант \"Отчёт\" успешно сохранен."));
    EXPECT_FALSE(variant->GetModified());
    // The program is quit and started again in between; the variant comes back with its windows.
    QStringList windows = WindowTitles();
    const std::map<QString, QSize> sizes = WindowSizes();
    CloseVariant();
    EXPECT_EQ(Manager()->GetCount(), 0);
    EXPECT_TRUE(WindowTitles().isEmpty());
    QuitProgram();
    ASSERT_NE(StartProgram(), nullptr);
    TProject *again = OpenVariant(QStringLiteral("Отчёт"));
    ASSERT_NE(again, nullptr);
    QStringList reopened = WindowTitles();
    windows.sort();
    reopened.sort();
    EXPECT_EQ(reopened, windows);
    // Each window back at the size it opened at, showing its names and its period.
    EXPECT_EQ(WindowSizes(), sizes);
    for (QMdiSubWindow *w : main->MdiArea()->subWindowList())
        if (auto *statement = dynamic_cast<TFinInputForm *>(w))
            ExpectNamesAndPeriodShown(statement);
    EXPECT_EQ(again->GetEntNum(), enterprise);
    EXPECT_EQ(again->GetRange(), 24);
    EXPECT_EQ(again->DoGetCodeINN(), QStringLiteral("7701234567"));
    ExpectFigures(all, period);
    // The balance window shows the figures typed before.
    ASSERT_TRUE(Choose({QStringLiteral("Данные"), QStringLiteral("Баланс (форма №1)")}));
    auto *shown = ActiveWindowOnceShown<TBalanceForm>();
    ASSERT_NE(shown, nullptr) << WindowTitles().join(u", ").toStdString();
    ASSERT_EQ(shown->GetDateIndex(shown->grItems->FixedCols()), period);
    // The figure, whatever places the precision bar gives it.
    const auto figure = [](QString Text) {
        Text.remove(QChar(u' ')).remove(QChar(0xA0)).replace(u',', u'.');
        bool ok = false;
        const double value = Text.toDouble(&ok);
        return ok ? value : -1.0;
    };
    EXPECT_EQ(figure(EditorTextIn(shown->grItems, shown->grItems->FixedCols(), RowOf(shown, 1220))), 500.0);
    EXPECT_EQ(figure(EditorTextIn(shown->grItems, shown->grItems->FixedCols() + 1, RowOf(shown, 4700))), 400.0);
    EXPECT_EQ(again->GetProblemCount(), 0);
    EXPECT_EQ(main->ProblemsButton()->text(), QStringLiteral("Нет проблем"));
    EXPECT_FALSE(main->ProblemsButton()->isEnabled());
    EXPECT_FALSE(again->GetModified());

    // The balance as its text form, from the variant menu: the lines show the figures typed.
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString form = out.filePath(QStringLiteral("Баланс.txt"));
    pilot.ClearSeen();
    pilot.Next(QStringLiteral("QFileDialog"), [form](QWidget *w) { TypeNameAndEnter(static_cast<QFileDialog *>(w), form); });
    ASSERT_TRUE(Choose({QStringLiteral("Вариант"), QStringLiteral("Экспорт в текстовый файл ...")}));
    pilot.WaitDone();
    Idle();
    EXPECT_TRUE(pilot.Messages().isEmpty()) << pilot.Messages().join(u'\n').toStdString();
    QFile file(form);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << form.toStdString();
    const QStringList lines = Cp1251::Decode(file.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const QString &l) { return l.trimmed() == QStringLiteral("БУХГАЛТЕРСКИЙ БАЛАНС"); }));
    // The figures of a table line: the numbers between its bars after the code.
    const auto figuresOf = [&lines](const QString &Code) {
        for (const QString &line : lines) {
            QStringList cells = line.split(u'|');
            for (QString &c : cells)
                c = c.trimmed();
            const qsizetype at = cells.indexOf(Code);
            if (at < 0)
                continue;
            QList<double> figures;
            for (qsizetype k = at + 1; k < cells.size(); ++k) {
                QString t = cells[k];
                t.remove(QChar(u' ')).remove(QChar(0xA0)).replace(u',', u'.');
                bool ok = false;
                const double v = t.toDouble(&ok);
                figures << (ok ? v : 0.0);
            }
            return figures;
        }
        ADD_FAILURE() << "no line " << Code.toStdString() << " in the text form";
        return QList<double>();
    };
    // At the reporting date, then at the year's beginning: the two columns
    // typed into the fixed assets (code 1150 of the form) and the retained
    // earnings (1370); each side's total is the one line typed on it.
    const QList<double> typed{500.0, 400.0};
    for (const char *code : {"1150", "1370", "1600", "1700"})
        EXPECT_EQ(figuresOf(QLatin1StringView(code)).mid(0, 2), typed) << code << "\n" << lines.join(u'\n').toStdString();
}
