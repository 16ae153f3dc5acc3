// Journey 5: an exchange file written for the journey by the test writer is
// imported from the menu into a new fact variant of a new enterprise (added
// in the enterprise manager from the file's card), whose statements (balance,
// income statement, cash flows) then hold the file's figures line by line,
// without a problem, also after a save and a reopening.
#include "JourneyHarness.h"

#include "common/FedFileWriter.h"
#include "core/DateSerials.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "mainwindow/ui/MainForms.h"
#include "statements/FinLocalFamilies.h"
#include "statements/ui/BalanceForms.h"

#include <QFileDialog>
#include <QToolButton>

namespace {

double Value(TKvorObject *Line, int Period, int Column)
{
    Currency v;
    Line->GetData(v, Period, Column);
    return v.ToDouble();
}

} // namespace

TEST_F(JourneyTest, AnExchangeFileImportsIntoANewFactVariantWithTheFilesStatements)
{
    TFedFile file;
    file.Enterprise = QStringLiteral("АО \"Полюс\"");
    // Two years of balanced statements whose results follow from their lines.
    const auto report = [](double Revenue, double Cost, double Revenue1, double Cost1) {
        std::vector<TFedLine> lines{{2110, Revenue, Revenue1}, {2120, Cost, Cost1}};
        for (const int result : {2100, 2200, 2300, 2400})
            lines.push_back({result, Revenue - Cost, Revenue1 - Cost1});
        return lines;
    };
    // The cash of the balance (line 1250) moved by receipts and payments from sales.
    const auto flow = [](double In, double Out, double Start, double In1, double Out1, double Start1) {
        return std::vector<TFedLine>{{4111, In, In1},
                                     {4110, In, In1},
                                     {4121, Out, Out1},
                                     {4120, Out, Out1},
                                     {4100, In - Out, In1 - Out1},
                                     {4400, In - Out, In1 - Out1},
                                     {4450, Start, Start1},
                                     {4500, Start + In - Out, Start1 + In1 - Out1}};
    };
    file.Periods.push_back({{2023, 1, 1}, {2023, 12, 31},
                            {{1150, 700, 650}, {1250, 300, 150}, {1600, 1000, 800},
                             {1370, 1000, 800}, {1300, 1000, 800}, {1700, 1000, 800}},
                            report(5000, 3000, 4200, 2600), flow(800, 650, 150, 500, 400, 50)});
    file.Periods.push_back({{2024, 1, 1}, {2024, 12, 31},
                            {{1150, 900, 700}, {1250, 400, 300}, {1600, 1300, 1000},
                             {1370, 1300, 1000}, {1300, 1300, 1000}, {1700, 1300, 1000}},
                            report(6000, 3500, 5000, 3000), flow(1000, 900, 300, 800, 650, 150)});
    const QString path = Root() + QStringLiteral("/Полюс 2024.fed");
    ASSERT_TRUE(file.Write(path));

    // The file chosen, the enterprise added from the file's card, the variant named.
    pilot.Next(QStringLiteral("QFileDialog"), [path](QWidget *w) {
        TypeNameAndEnter(static_cast<QFileDialog *>(w), path);
    });
    pilot.Next(QStringLiteral("QDialog"), [this](QWidget *ask) {
        EXPECT_EQ(ask->windowTitle(), QStringLiteral("Импорт данных"));
        pilot.Next(QStringLiteral("TOrgMgrDlg"), [this](QWidget *list) {
            EXPECT_EQ(list->windowTitle(), QStringLiteral("Выбор предприятия"));
            pilot.Next(QStringLiteral("TEditOrgDlg"), [](QWidget *card) {
                auto *name = Child<QLineEdit>(card, "ShortTitle");
                EXPECT_EQ(name ? name->text() : QString(), QStringLiteral("АО \"Полюс\""));
                ClickButton(card, QStringLiteral("OK"));
            });
            ClickButton(list, QStringLiteral("Добавить..."));
            ClickButton(list, QStringLiteral("OK"));
        });
        QTest::mouseClick(Child<QWidget>(ask, "OrgNameButton"), Qt::LeftButton);
        auto *chosen = Child<QLineEdit>(ask, "OrgName");
        EXPECT_EQ(chosen ? chosen->text() : QString(), QStringLiteral("АО \"Полюс\""));
        TypeInto(Child<QWidget>(ask, "edVarName"), QStringLiteral("Полюс 2024"));
        KeyIntoFocus(Qt::Key_Return);
    });
    ASSERT_TRUE(Choose({QStringLiteral("Вариант"), QStringLiteral("Импорт бухгалтерской и экономической отчетности ...")}));
    ASSERT_TRUE(pilot.WaitDone());

    // A new fact variant of the new enterprise, its balance shown.
    TProject *variant = Current();
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(variant->GetPrjName(), QStringLiteral("Полюс 2024"));
    EXPECT_EQ(variant->GetEntName(), QStringLiteral("АО \"Полюс\""));
    EXPECT_TRUE(variant->GetIsFact());
    EXPECT_NE(ActiveWindow<TBalanceForm>(), nullptr) << WindowTitles().join(u", ").toStdString();

    // Every line of the file, in its period and both columns, in thousands: after the import,
    // and after the variant was saved, closed and opened again.
    const auto expectFileStatements = [&file](TProject *V) {
        auto *balance = dynamic_cast<TFinLocalInFamily *>(V->SearchObject(104, 0, 0));
        auto *income = dynamic_cast<TFinLocalInFamily *>(V->SearchObject(105, 0, 0));
        auto *cash = dynamic_cast<TFamily *>(V->SearchObject(8, 0, 0));
        ASSERT_TRUE(balance && income && cash);
        for (const TFedPeriod &p : file.Periods) {
            const int d = V->IndexOfDate(QDateToDateTime(p.To.addDays(1)));
            ASSERT_GT(d, 0) << p.To.toString().toStdString();
            const auto expectLines = [&](const std::vector<TFedLine> &Lines, const auto &LineOf) {
                for (const TFedLine &l : Lines) {
                    SCOPED_TRACE(QStringLiteral("%1 on %2").arg(l.Code).arg(p.To.toString()).toStdString());
                    TKvorObject *line = LineOf(qint16(l.Code));
                    ASSERT_NE(line, nullptr);
                    EXPECT_DOUBLE_EQ(Value(line, d, 0), l.Value0 * 1000);
                    EXPECT_DOUBLE_EQ(Value(line, d, 1), l.Value1 * 1000);
                }
            };
            expectLines(p.Balance, [&](qint16 Code) { return balance->SearchObjectByCode(104, 0, Code, d); });
            expectLines(p.Report, [&](qint16 Code) { return income->SearchObjectByCode(105, 1, Code, d); });
            expectLines(p.CashFlow, [&](qint16 Code) { return cash->FindItemByCode(Code); });
        }
    };
    expectFileStatements(variant);
    EXPECT_EQ(variant->GetProblemCount(), 0);
    EXPECT_EQ(main->ProblemsButton()->text(), QStringLiteral("Нет проблем"));

    EXPECT_EQ(SaveVariant(), QStringLiteral("Вариант \"Полюс 2024\" успешно сохранен."));
    CloseVariant();
    TProject *again = OpenVariant(QStringLiteral("Полюс 2024"));
    ASSERT_NE(again, nullptr);
    expectFileStatements(again);
    EXPECT_EQ(again->GetProblemCount(), 0);
}
