// The dialogs of the exchange-file import, driven as a user drives them:
// the file typed in the open dialog, the enterprise chosen and the name
// typed in the name dialog, the protocol continued, cancelled or saved.

#include "exchange/ImportFedCommands.h"
#include "exchange/ui/ImportErrorForms.h"
#include "exchange/ui/ImportFedInstalls.h"
#include "exchange/ui/ImportVarNameForms.h"

#include "common/ModalDrivers.h"
#include "core/Cp1251.h"
#include "core/DateSerials.h"
#include "shell/ShippedTemplateFixtures.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Runs the import from the choice of a file to the finished variant, with handlers that play the
// user. Each handler is queued with WhenShown before the call that opens its dialog, because
// ImportFEDFile and ShowImportErrors return only once their dialogs are answered. Data goes from a
// file made by Write through the open dialog and the name dialog to the error protocol, and the
// answer there decides whether the shared Manager keeps a new project.
class FEDImportDialogs : public ShippedTemplates
{
protected:
    void SetUp() override
    {
        ShippedTemplates::SetUp();
        InstallFEDImportDialogs();
    }
    // The import services are cleared before the base fixture goes, so the dialogs installed by
    // SetUp do not stay in force for later tests.
    void TearDown() override
    {
        SetFEDImportServices(nullptr);
        ShippedTemplates::TearDown();
    }

    // Stores Text with CRLF line ends in the Cp1251 encoding and returns the full path, ready to
    // be typed into a file dialog.
    QString Write(const QString &Name, const QString &Text)
    {
        const QString path = Dir.filePath(Name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(Cp1251::Encode(QString(Text).replace(u"\n"_s, u"\r\n"_s)));
        return path;
    }

    // The folder and the files in it are removed when the fixture is destroyed.
    QTemporaryDir Dir;
};

const QString kFile = u"[Версия]\n2.0\n[Предприятие]\nООО \"Ромашка\"\n7701234567;12345678\nруб.\n1\n"
                      u"[Период]\n01.01.2010\n31.12.2010\n[Денежные средства]\n160;10\nabc;1\n180;5\n"_s;

} // namespace

TEST_F(FEDImportDialogs, FileWithABadRecordIsImportedWhenTheUserContinues)
{
    const QString path = Write(u"bad.fed"_s, kFile);
    WhenShown<QFileDialog>([&](QFileDialog *dialog) { TypeNameAndEnter(dialog, path); });
    WhenShown<TImportAskNameDlg>([](TImportAskNameDlg *dialog) {
        EXPECT_EQ(dialog->pnOldOrg->text(), u" ООО \"Ромашка\""_s);
        EXPECT_EQ(dialog->paINN->text(), u" 7701234567"_s);
        // OK stays disabled until an enterprise is chosen and a variant name is typed; picking the
        // enterprise moves the focus to the name.
        EXPECT_FALSE(dialog->OkBtn->isEnabled());
        QTest::mouseClick(dialog->OrgNameButton, Qt::LeftButton);
        EXPECT_EQ(dialog->OrgName->text(), u"ЗАО \"Лютик\""_s);
        ASSERT_EQ(QApplication::focusWidget(), dialog->edVarName);
        TypeText(dialog->edVarName, u"Отчёт 2010"_s);
        EXPECT_TRUE(dialog->OkBtn->isEnabled());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    WhenShown<TImportErrorDlg>([](TImportErrorDlg *dialog) {
        const QStringList lines = dialog->mmText->toPlainText().split(u'\n');
        ASSERT_EQ(lines.size(), 4);
        EXPECT_EQ(lines[0], u"    ПРОТОКОЛ ИМПОРТА ДАННЫХ БУХГАЛТЕРСКО-ЭКОНОМИЧЕСКОЙ ОТЧЕТНОСТИ"_s);
        EXPECT_EQ(lines[3], u"1. Не найдена статья с кодом <abc> (строка 13)."_s);
        QTest::mouseClick(ButtonIn(dialog, u"&Продолжить"_s), Qt::LeftButton);
    });
    ASSERT_TRUE(ImportFEDFile(&Manager));
    ASSERT_EQ(Manager.GetCount(), 1);
    TProject *V = Manager.GetProjects(0);
    EXPECT_EQ(V->GetPrjName(), u"Отчёт 2010"_s);
    EXPECT_EQ(Manager.GetCurrentEnterprise(), 7);
    auto *flow = dynamic_cast<TFamily *>(V->SearchObject(8, 0, 0));
    ASSERT_NE(flow, nullptr);
    Currency other;
    // The period ends on 31.12.2010 and its figures are read at the next day, 01.01.2011. Both
    // good records add up there: 10 + 5 = 15.
    flow->SearchObject(0, 16, 1900)->GetData(other, V->IndexOfDate(EncodeDate(2011, 1, 1)), 0);
    EXPECT_EQ(other, Currency::FromInt(15));
}

TEST_F(FEDImportDialogs, CancelInTheProtocolDropsTheVariant)
{
    const QString path = Write(u"bad.fed"_s, kFile);
    WhenShown<QFileDialog>([&](QFileDialog *dialog) { TypeNameAndEnter(dialog, path); });
    WhenShown<TImportAskNameDlg>([](TImportAskNameDlg *dialog) {
        QTest::mouseClick(dialog->OrgNameButton, Qt::LeftButton);
        TypeText(QApplication::focusWidget(), u"x"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    WhenShown<TImportErrorDlg>([](TImportErrorDlg *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_FALSE(ImportFEDFile(&Manager));
    EXPECT_EQ(Manager.GetCount(), 0);
}

TEST_F(FEDImportDialogs, ProtocolIsSavedAsText)
{
    const QString target = Dir.filePath(u"protocol"_s);
    WhenShown<TImportErrorDlg>([&](TImportErrorDlg *dialog) {
        // The save dialog opens from inside the protocol, so its handler is queued before the
        // click on btSave.
        WhenShown<QFileDialog>([&](QFileDialog *save) { TypeNameAndEnter(save, target); });
        QTest::mouseClick(dialog->btSave, Qt::LeftButton);
        QTest::mouseClick(dialog->btContinue, Qt::LeftButton);
    });
    QStringList many;
    for (int i = 1; i <= 30; ++i)
        many << u"Не задан код статьи (строка %1)."_s.arg(i);
    EXPECT_TRUE(ShowImportErrors(many));
    // The name was typed without an extension, and the dialog adds .txt.
    QFile saved(target + u".txt"_s);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = Cp1251::Decode(saved.readAll());
    EXPECT_TRUE(text.contains(u"\r\n30. Не задан код статьи (строка 30).\r\n"_s));
}
