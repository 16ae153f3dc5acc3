// Journey: an exchange file of an enterprise the program knows by its INN is
// imported while another enterprise is current. The enterprise manager that
// the import's name dialog opens stands on the file's enterprise; a figure of
// the file that is no number is named in the protocol, which the user reads
// before any window of the new variant opens, and it stays 0. The import is
// offered in "Вариант" while no variant is current, and not while one is.
#include "JourneyHarness.h"

#include "common/FedFileWriter.h"
#include "core/DateSerials.h"
#include "mainwindow/ui/MainForms.h"
#include "shell/Projects.h"
#include "statements/FinLocalFamilies.h"
#include "statements/ui/BalanceForms.h"

#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

const QString kImportEntry = QStringLiteral("Импорт бухгалтерской и экономической отчетности ...");

} // namespace

TEST_F(JourneyTest, AnImportOffersTheEnterpriseOfTheFilesCardAndShowsItsProtocolFirst)
{
    const qint32 beta = AddEnterprise(QStringLiteral("ООО \"Бета\""), QStringLiteral("7702000002"));
    ASSERT_GT(beta, 0);
    ASSERT_GT(AddEnterprise(QStringLiteral("ООО \"Альфа\""), QStringLiteral("7701000001")), 0);
    EXPECT_TRUE(Offered(QStringLiteral("Вариант")).contains(kImportEntry));

    TFedFile file;
    file.Enterprise = QStringLiteral("Бета, выгрузка из учёта");
    file.INN = QStringLiteral("7702000002");
    file.Periods.push_back({{2024, 1, 1}, {2024, 12, 31}, {}, {{2110, 5000, 4200}}, {}});
    // Line 12 of the file: "2110;пять тысяч;4200,00".
    const QString text = file.Text().replace(QStringLiteral("2110;5000,00;"), QStringLiteral("2110;пять тысяч;"));
    ASSERT_TRUE(text.contains(QStringLiteral("пять тысяч")));
    const QString path = Root() + QStringLiteral("/Бета 2024.fed");
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(Cp1251::Encode(text));
    }

    pilot.Next(QStringLiteral("QFileDialog"), [path](QWidget *w) {
        TypeNameAndEnter(static_cast<QFileDialog *>(w), path);
    });
    QString protocol;
    int windowsAtProtocol = -1;
    pilot.Next(QStringLiteral("QDialog"), [&](QWidget *ask) {
        auto *chosen = Child<QLineEdit>(ask, "OrgName");
        ASSERT_NE(chosen, nullptr);
        // Empty until the user confirms an enterprise; the manager opens on the file's.
        EXPECT_TRUE(chosen->text().isEmpty());
        pilot.Next(QStringLiteral("TOrgMgrDlg"), [](QWidget *list) {
            auto *tree = list->findChild<QTreeWidget *>(QStringLiteral("OrgList"));
            ASSERT_NE(tree, nullptr);
            ASSERT_NE(tree->currentItem(), nullptr);
            EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("ООО \"Бета\""));
            ClickButton(list, QStringLiteral("OK"));
        });
        QTest::mouseClick(Child<QWidget>(ask, "OrgNameButton"), Qt::LeftButton);
        EXPECT_EQ(chosen->text(), QStringLiteral("ООО \"Бета\""));
        TypeInto(Child<QWidget>(ask, "edVarName"), QStringLiteral("Бета 2024"));
        // The protocol comes next, before any window of the variant.
        pilot.Next(QStringLiteral("QDialog"), [&](QWidget *shown) {
            auto *memo = shown->findChild<QPlainTextEdit *>();
            protocol = memo ? memo->toPlainText() : QString();
            windowsAtProtocol = int(main->MdiArea()->subWindowList().size());
            ClickButton(shown, QStringLiteral("Продолжить"));
        });
        KeyIntoFocus(Qt::Key_Return);
    });
    ASSERT_TRUE(Choose({QStringLiteral("Вариант"), kImportEntry}));
    ASSERT_TRUE(pilot.WaitDone());

    EXPECT_TRUE(protocol.contains(QStringLiteral("1. Значение \"пять тысяч\" по коду <2110> не является числом и "
                                                 "принято равным нулю (строка 12).")))
        << protocol.toStdString();
    EXPECT_EQ(windowsAtProtocol, 0);
    TProject *variant = Current();
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(variant->GetEntNum(), beta);
    EXPECT_NE(ActiveWindow<TBalanceForm>(), nullptr) << WindowTitles().join(u", ").toStdString();
    auto *income = dynamic_cast<TFinLocalInFamily *>(variant->SearchObject(105, 0, 0));
    ASSERT_NE(income, nullptr);
    const int d = variant->IndexOfDate(EncodeDate(2025, 1, 1));
    TKvorObject *revenue = income->SearchObjectByCode(105, 1, 2110, d);
    ASSERT_NE(revenue, nullptr);
    Currency value;
    revenue->GetData(value, d, 0);
    EXPECT_EQ(value, Currency());
    revenue->GetData(value, d, 1);
    EXPECT_EQ(value, Currency::FromInt(4200000));

    // A variant is current: the import is not offered until it is closed.
    EXPECT_FALSE(Offered(QStringLiteral("Вариант")).contains(kImportEntry));
    variant->SetDirty(false);
    CloseVariant();
    EXPECT_TRUE(Offered(QStringLiteral("Вариант")).contains(kImportEntry));
}
