/*
 * Checks the window services against process-wide state: the diagnostic sinks, the clipboard, the
 * remembered export folder and the installed translators. Each test gets its own temporary data
 * folder, and teardown clears the sinks and the help opener before it finalizes the configuration.
 * The export tests set the remembered folder first and then create or run the dialog, since its
 * starting folder comes from there. Where the dialog runs modally, the answer is queued before the
 * call that blocks.
 */
#include "core/AppConfig.h"
#include "core/HelpContexts.h"
#include "views/WindowServices.h"
#include "common/ScriptedMessageService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class WindowServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs.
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
    // The setter returns the set it replaces, so swapping in an empty one reads back what
    // InstallWindowServices registered.
    TDiagnosticSinks sinks = AppConfig::SetDiagnosticSinks({});
    ASSERT_TRUE(sinks.Clipboard);
    sinks.SystemLog = nullptr;   // keep the test out of the real system log
    AppConfig::SetDiagnosticSinks(sinks);

    // A known text makes an untouched clipboard distinguishable from one that was overwritten with
    // nothing.
    QGuiApplication::clipboard()->setText(u"before"_s);
    AppConfig::DiagLogCopyAndAlert();   // empty log: clipboard untouched
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"before"_s);
    EXPECT_EQ(messages.Count(), 0);

    AppConfig::DiagLogOneLine(u"Start"_s, u"Error"_s, u"нет файла"_s);
    AppConfig::DiagLogCopyAndAlert();
    // Only the tail is compared: the three arguments become section, key and value, and whatever
    // precedes the blank line is left open.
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
    // Both sides go through QDir, so a difference in how the path is spelled does not count.
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(out).absolutePath());
}

// A remembered folder that is gone: the dialog starts at home with an empty
// file name, not with the folder's name in the name box.
TEST_F(WindowServicesTest, TextExportDialogOffersNoFolderNameAsTheFileName)
{
    for (const bool exists : {true, false}) {
        SCOPED_TRACE(exists);
        // Both passes share one temporary folder, so the missing case needs a name of its own;
        // "Documents" is never created.
        const QString folder = m_dir.filePath(exists ? u"Reports"_s : u"Documents"_s);
        if (exists)
            ASSERT_TRUE(QDir().mkpath(folder));
        SetTextExportFolder(folder);
        const auto dialog = CreateTextExportDialog();
        // This is the object name inside Qt's own widget dialog; a native platform dialog would
        // have no such child.
        auto *edit = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QString());
        EXPECT_EQ(QDir(dialog->directory()).absolutePath(), exists ? QDir(folder).absolutePath() : QDir::homePath());
    }
}

// Every text the file dialog shows is Russian: its own labels, Qt's
// catalogue and the texts the catalogue lacks ("Folder" of a folder's kind).
TEST_F(WindowServicesTest, TheFileDialogSpeaksRussianThroughout)
{
    QTranslator catalogue;
    ASSERT_TRUE(catalogue.load(QLocale(QLocale::Russian, QLocale::Russia), u"qtbase"_s, u"_"_s,
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    const std::unique_ptr<QTranslator> gaps = CreateQtGapsTranslator();
    QCoreApplication::installTranslator(&catalogue);
    // Qt asks the translator installed last first, so the gap texts are looked up before the
    // catalogue.
    QCoreApplication::installTranslator(gaps.get());
    const QString folder = m_dir.filePath(u"Отчёты"_s);
    // The subfolder gives the list one row whose kind is a folder, which the check of the kind
    // column needs.
    ASSERT_TRUE(QDir().mkpath(folder + u"/Архив"_s));
    SetTextExportFolder(folder);
    {
        const auto dialog = CreateTextExportDialog();
        EXPECT_EQ(dialog->labelText(QFileDialog::LookIn), u"Папка:"_s);
        EXPECT_EQ(dialog->labelText(QFileDialog::FileName), u"Имя файла:"_s);
        EXPECT_EQ(dialog->labelText(QFileDialog::FileType), u"Тип файлов:"_s);
        EXPECT_EQ(dialog->labelText(QFileDialog::Accept), u"Сохранить"_s);
        EXPECT_EQ(dialog->labelText(QFileDialog::Reject), u"Отмена"_s);
        dialog->show();
        auto *list = dialog->findChild<QTreeView *>(u"treeView"_s);
        ASSERT_NE(list, nullptr);
        QAbstractItemModel *model = list->model();
        QModelIndex archive;
        // The file system model lists a folder asynchronously, so the row is polled for while
        // qWait runs the event loop: at most 100 rounds of 20 ms, about 2 seconds.
        for (int tries = 0; tries < 100 && !archive.isValid(); ++tries) {
            QTest::qWait(20);
            for (int r = 0; r < model->rowCount(list->rootIndex()); ++r)
                if (model->index(r, 0, list->rootIndex()).data().toString() == u"Архив")
                    archive = model->index(r, 0, list->rootIndex());
        }
        ASSERT_TRUE(archive.isValid());
        // Column 2 of the file system model holds the kind of the entry.
        EXPECT_EQ(model->index(archive.row(), 2, archive.parent()).data().toString(), u"Папка"_s);
        // One Latin letter is enough to reveal a text that stayed untranslated.
        const QRegularExpression latin(u"[A-Za-z]"_s);
        for (int c = 0; c < model->columnCount(list->rootIndex()); ++c) {
            const QString header = model->headerData(c, Qt::Horizontal).toString();
            EXPECT_FALSE(header.contains(latin)) << header.toStdString();
        }
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            if (label->isVisible())
                EXPECT_FALSE(label->text().contains(latin)) << label->text().toStdString();
        // Text and tooltip are tested together because a button with only an icon has its wording
        // in the tooltip.
        for (const QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
            if (button->isVisible())
                EXPECT_FALSE((button->text() + button->toolTip()).contains(latin))
                    << (button->text() + u" / "_s + button->toolTip()).toStdString();
        dialog->hide();
    }
    QCoreApplication::removeTranslator(gaps.get());
    QCoreApplication::removeTranslator(&catalogue);
}

TEST_F(WindowServicesTest, ADialogNotSizedYetIsCentredAtTheSizeItShowsWith)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(u"Информация о варианте по факту"_s));
    layout->addWidget(new QLineEdit);
    // Called before show, while the layout has not yet sized the dialog, so centring by the
    // current size would miss the middle.
    CentreOnScreen(&dialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    const QPoint shown = dialog.geometry().center();
    // The distance is the sum of both offsets: 2 across and 2 down passes, 3 and 2 does not.
    EXPECT_LE((shown - centre).manhattanLength(), 4) << shown.x() << "," << shown.y();
    dialog.hide();
}

// Types a file name into the open text export dialog and confirms it.
void AnswerTextExportDialog(const QString &name, bool accept)
{
    // The zero timer fires only once an event loop runs, here that of the modal dialog, so this
    // must be called before the dialog opens. The arguments are captured by value because the
    // lambda outlives the call.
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
        // accept is protected in QFileDialog, so it is invoked by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

TEST_F(WindowServicesTest, ChosenFileRemembersItsFolder)
{
    const QString reports = m_dir.filePath(u"Отчёты"_s);
    ASSERT_TRUE(QDir().mkpath(reports));
    SetTextExportFolder(reports);

    // The marker shows that a cancelled dialog leaves the caller's name alone.
    QString fileName = u"unchanged"_s;
    AnswerTextExportDialog(QString(), false);
    EXPECT_FALSE(ChooseTextExportFile(fileName));
    EXPECT_EQ(fileName, u"unchanged"_s);

    const QString other = m_dir.filePath(u"Other"_s);
    ASSERT_TRUE(QDir().mkpath(other));
    // The typed path lies outside the remembered folder and has no extension: "report" must come
    // back as "report.txt", and the remembered folder must move from the first one to "Other".
    AnswerTextExportDialog(other + u"/report"_s, true);
    ASSERT_TRUE(ChooseTextExportFile(fileName));
    EXPECT_EQ(fileName, other + u"/report.txt"_s);
    EXPECT_EQ(GetTextExportFolder(), other);
}

} // namespace
