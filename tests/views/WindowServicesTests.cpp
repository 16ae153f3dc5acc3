#include "core/AppConfig.h"
#include "core/HelpContexts.h"
#include "views/WindowServices.h"
#include "common/ScriptedMessageService.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class WindowServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        AppConfig::InitApplicationData(m_dir.path());
    }
    void TearDown() override
    {
        AppConfig::SetDiagnosticSinks({});
        SetHelpPageOpener(nullptr);
        AppConfig::Finalize(0);
    }
    QTemporaryDir m_dir;
};

TEST_F(WindowServicesTest, DiagnosticReportGoesToTheClipboard)
{
    ScriptedMessageService messages;
    InstallWindowServices();
    TDiagnosticSinks sinks = AppConfig::SetDiagnosticSinks({});
    ASSERT_TRUE(sinks.Clipboard);
    sinks.SystemLog = nullptr;   // keep the test out of the real system log
    AppConfig::SetDiagnosticSinks(sinks);

    QGuiApplication::clipboard()->setText(u"before"_s);
    AppConfig::DiagLogCopyAndAlert();   // empty log: clipboard untouched
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"before"_s);
    EXPECT_EQ(messages.Count(), 0);

    AppConfig::DiagLogOneLine(u"Start"_s, u"Error"_s, u"нет файла"_s);
    AppConfig::DiagLogCopyAndAlert();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith(u"\n\n[Start]\nError=нет файла"_s));
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().Caption, u"Техническая диагностика"_s);
}

TEST_F(WindowServicesTest, TextExportDialogStartsInTheRememberedFolder)
{
    const QString out = m_dir.filePath(u"Out"_s);
    ASSERT_TRUE(QDir().mkpath(out));
    SetTextExportFolder(out);
    const auto dialog = CreateTextExportDialog();
    EXPECT_EQ(dialog->windowTitle(), u"Экспорт в текстовый файл"_s);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(), QStringList({u"Текстовые файлы (*.txt)"_s}));
    EXPECT_EQ(dialog->defaultSuffix(), u"txt"_s);
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(out).absolutePath());
}

TEST_F(WindowServicesTest, ADialogNotSizedYetIsCentredAtTheSizeItShowsWith)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(u"Информация о варианте по факту"_s));
    layout->addWidget(new QLineEdit);
    CentreOnScreen(&dialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    const QPoint shown = dialog.geometry().center();
    EXPECT_LE((shown - centre).manhattanLength(), 4) << shown.x() << "," << shown.y();
    dialog.hide();
}

// Types a file name into the open text export dialog and confirms it.
void AnswerTextExportDialog(const QString &name, bool accept)
{
    QTimer::singleShot(0, [name, accept] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (!accept) {
            dialog->reject();
            return;
        }
        auto *edit = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        ASSERT_NE(edit, nullptr);
        edit->setText(name);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

TEST_F(WindowServicesTest, ChosenFileRemembersItsFolder)
{
    const QString reports = m_dir.filePath(u"Отчёты"_s);
    ASSERT_TRUE(QDir().mkpath(reports));
    SetTextExportFolder(reports);

    QString fileName = u"unchanged"_s;
    AnswerTextExportDialog(QString(), false);
    EXPECT_FALSE(ChooseTextExportFile(fileName));
    EXPECT_EQ(fileName, u"unchanged"_s);

    const QString other = m_dir.filePath(u"Other"_s);
    ASSERT_TRUE(QDir().mkpath(other));
    AnswerTextExportDialog(other + u"/report"_s, true);
    ASSERT_TRUE(ChooseTextExportFile(fileName));
    EXPECT_EQ(fileName, other + u"/report.txt"_s);
    EXPECT_EQ(GetTextExportFolder(), other);
}

} // namespace
