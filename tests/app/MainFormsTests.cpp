// The main window as the program starts it: its parts, the start-up that
// goes on after a failing step, the start-up that fails before the window
// shows, and the precision toolbar.
#include "MainWindowFixtures.h"

#include "core/DataPrecisions.h"
#include "core/IniFiles.h"
#include "views/PostedMessages.h"
#include "views/ViewExports.h"
#include "views/ViewMgrs.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

TEST_F(MainWindowTest, StartsCaptionedWithItsBarsAndPanelsAndWithoutAVariantOffersOnlyTheVariantCommands)
{
    ASSERT_NE(Start(), nullptr);
    EXPECT_TRUE(m_started);
    EXPECT_EQ(messages.Count(), 0) << (messages.Count() ? messages.Last().Text.toStdString() : "");
    EXPECT_EQ(main->windowTitle(), u"Дравент"_s);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(AppConfig::MainFormShown());
    EXPECT_EQ(MainForm(), main);
    // The global information file was read.
    EXPECT_GT(Manager()->GetRange(), 0);
    // An export that leaves windows out for their width can say which.
    EXPECT_TRUE(ExportServices().ShowXLExceedDlg);
    EXPECT_TRUE(ExportServices().CreateExcelExporter);

    EXPECT_EQ(main->ToolBar()->windowTitle(), u"Инструменты"_s);
    EXPECT_TRUE(main->ToolBar()->isVisible());
    EXPECT_EQ(main->PrecisionBar()->objectName(), u"PrecisionBar"_s);
    EXPECT_EQ(main->PrecisionBar()->windowTitle(), u"Округление"_s);
    EXPECT_FALSE(main->PrecisionBar()->isVisible());
    EXPECT_EQ(main->StatusPanel(0)->width(), 500);
    EXPECT_EQ(main->StatusPanel(1)->toolTip(), u"Валюта варианта"_s);
    EXPECT_EQ(main->StatusPanel(2)->toolTip(), u"Валюта анализа"_s);
    EXPECT_TRUE(main->StatusPanel(1)->text().isEmpty());
    EXPECT_TRUE(main->StatusPanel(2)->text().isEmpty());
    EXPECT_FALSE(main->TransferBar()->isVisible());
    EXPECT_FALSE(main->ProblemsContainer()->isVisible());

    QStringList topLevel;
    for (QAction *a : main->menuBar()->actions())
        if (a->isVisible())
            topLevel << a->text();
    EXPECT_EQ(topLevel, (QStringList{u"&Вариант"_s, u"&Настройки"_s, u"&Помощь"_s}));
    EXPECT_EQ(Offered("mmiVariant"),
              (QStringList{u"&Менеджер предприятий ..."_s, u"&Новый ..."_s, u"&Открыть ..."_s,
                           u"С&читать из файла ..."_s, u"Импорт бухгалтерской и экономической отчетности ..."_s,
                           u"&Удалить ..."_s, u"В&ыход"_s}));
    EXPECT_EQ(Offered("mmiHelp"),
              (QStringList{u"&Содержание"_s, u"Программы серии..."_s, u"Что НОВОГО"_s,
                           u"&Как пользоваться подсказкой"_s, u"&Техническая поддержка"_s, u"&О программе ..."_s}));
    // Over a menu entry the status bar shows the long part of its hint.
    QMenu *variant = main->Menu(u"mmiVariant"_s);
    QTest::mouseClick(main->menuBar(), Qt::LeftButton, {}, main->menuBar()->actionGeometry(variant->menuAction()).center());
    // From another entry, so that the pointer really moves onto this one.
    QTest::mouseMove(variant, variant->actionGeometry(Command("actOpen")).center());
    QTest::mouseMove(variant, variant->actionGeometry(Command("actNew")).center());
    // The hint arrives through the event loop; a loaded machine may take a while.
    QTest::qWaitFor([&] { return main->StatusPanel(0)->text() == u"Создание нового варианта анализа предприятия"_s; }, 5000);
    EXPECT_EQ(main->StatusPanel(0)->text(), u"Создание нового варианта анализа предприятия"_s);
    variant->hide();
    // A hint's short part is the tool tip, its long part goes to the status bar.
    EXPECT_EQ(Command("actNew")->toolTip(), u"Новый"_s);
    EXPECT_EQ(Command("actNew")->statusTip(), u"Создание нового варианта анализа предприятия"_s);
    EXPECT_EQ(Command("actNew")->shortcut(), QKeySequence(u"Ctrl+N"_s));
}

// The toolbar's buttons show their pictures at the bar's size; a larger size
// of the same picture is there for a screen with a higher pixel ratio.
TEST_F(MainWindowTest, TheToolbarButtonsShowTheirPictures)
{
    ASSERT_NE(Start(), nullptr);
    Idle();
    const QSize barSize = main->ToolBar()->iconSize();
    const auto drawn = [](const QImage &Image) {
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                if (qAlpha(Image.pixel(x, y)) != 0)
                    return true;
        return false;
    };
    int pictures = 0;
    for (const char *name : {"actEntMgr", "actOpen", "actNew", "actBtnSave", "actBtnClose", "actBtnExportToWord",
                             "actBtnExportToExcel", "actBalance", "actReport", "actBtnFlowReport"}) {
        SCOPED_TRACE(name);
        const QIcon icon = Command(name)->icon();
        ASSERT_FALSE(icon.isNull());
        for (const QSize size : {QSize(16, 16), barSize}) {
            const QPixmap shown = icon.pixmap(size);
            ASSERT_FALSE(shown.isNull());
            EXPECT_LE(shown.width(), size.width());
            EXPECT_GE(shown.width(), 16);
            EXPECT_TRUE(drawn(shown.toImage()));
        }
        const QPixmap large = icon.pixmap(barSize * 2);
        EXPECT_GT(large.width(), barSize.width());
        EXPECT_TRUE(drawn(large.toImage()));
        ++pictures;
    }
    EXPECT_EQ(pictures, 10);
}

// A hint read over a control of one window is that window's: a button that
// opens another window leaves the status bar to the window it opened.
TEST_F(MainWindowTest, AWindowOpenedFromAButtonDoesNotInheritTheButtonsHint)
{
    CountingForm::Register(631);
    CountingForm::Register(632);
    ASSERT_NE(Start(), nullptr);
    TProject *p = NewVariant({.IsFact = false});
    ASSERT_NE(p, nullptr);
    auto *vm = dynamic_cast<TViewManager *>(Manager()->GetViewManagers(Manager()->IndexOfProject(p)));
    ASSERT_NE(vm, nullptr);
    TPrimaryForm *first = FormFromParam(vm->Perform(VmOpenView, 631, 0));
    ASSERT_NE(first, nullptr);
    auto *button = new QToolButton(first);
    button->setText(u"Н"_s);
    button->setStatusTip(u"Открыть второе окно"_s);
    button->setGeometry(4, 4, 24, 24);
    button->show();
    QObject::connect(button, &QToolButton::clicked, [vm] { vm->Perform(VmOpenView, 632, 0); });
    Idle();
    QTest::mouseMove(first, QPoint(60, 60));
    QTest::mouseMove(button, button->rect().center());
    QTest::qWaitFor([&] { return main->StatusPanel(0)->text() == u"Открыть второе окно"_s; }, 5000);
    ASSERT_EQ(main->StatusPanel(0)->text(), u"Открыть второе окно"_s);

    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    Idle();
    QMdiSubWindow *active = main->MdiArea()->activeSubWindow();
    ASSERT_NE(active, nullptr);
    ASSERT_NE(active->widget(), first);
    EXPECT_EQ(main->StatusPanel(0)->text(), QString());
    // Back in the first window, the hint stays away until the pointer finds it again.
    main->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(first->parentWidget()));
    Idle();
    EXPECT_EQ(main->StatusPanel(0)->text(), QString());
}

TEST_F(MainWindowTest, QtsOwnDialogsAndButtonsSpeakRussian)
{
    ASSERT_TRUE(QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + u"/qtbase_ru.qm"_s))
        << "Qt's Russian catalogue is missing (scripts/setup.sh installs qt6-translations-l10n)";
    ASSERT_NE(Start(), nullptr);
    QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text().remove(u'&'), u"Сохранить"_s);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove(u'&'), u"Отмена"_s);
    QFileDialog dialog(main, u"Экспорт в текстовый файл"_s);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto *lookIn = dialog.findChild<QLabel *>(u"lookInLabel"_s);
    ASSERT_NE(lookIn, nullptr);
    EXPECT_NE(lookIn->text(), u"Look in:"_s);
    EXPECT_TRUE(lookIn->text().contains(QRegularExpression(u"[А-Яа-я]"_s))) << lookIn->text().toStdString();
}

// Without its global information file the program says so once and still
// comes up whole: menus, precision toolbar, idle update and change event.
TEST_F(MainWindowTest, WithoutTheGlobalInformationFileTheErrorShowsOnceAndTheWindowStillWorks)
{
    QTemporaryDir templates;
    SetTemplatesFolder(templates.path());
    ASSERT_NE(Start(), nullptr);
    EXPECT_TRUE(m_started);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.Last().Text.contains(u"InputGlobalInfo.MNG"_s)) << messages.Last().Text.toStdString();

    // The precision toolbar answers its command and its edits.
    main->Menu(u"mmiTuning"_s);
    Command("actPrecision")->trigger();
    EXPECT_TRUE(PrecisionBarEnabled);
    EXPECT_TRUE(main->PrecisionBar()->isVisible());
    // The idle update ticks the command once the program waits for input.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Command("actPrecision")->isChecked(); }, 5000));
    QSpinBox *cost = main->PrecisionEdit(0);
    cost->setFocus();
    const int before = cost->value();
    QTest::keyClick(cost, before < 4 ? Qt::Key_Up : Qt::Key_Down);
    EXPECT_EQ(DataPrecision().GetPrecisionForType(dtCost), before < 4 ? before + 1 : before - 1);
    // The change event still refreshes the window.
    Manager()->BeginUpdate();
    ToolBarVisible = false;
    Manager()->EndUpdate();
    EXPECT_FALSE(main->ToolBar()->isVisible());
    EXPECT_EQ(messages.Count(), 1);
}

// ---- a start-up that fails ----------------------------------------------------------------------

// Run in a process of its own (the flag of a shown main window is never
// reset): fails at the object the environment names, prints what the user
// was told and ends with the program's exit code.
TEST(StartUpFailureChild, FailsAtTheNamedObject)
{
    const QString failAt = qEnvironmentVariable("DRAVENT_TEST_FAIL_AT");
    if (failAt.isEmpty())
        GTEST_SKIP() << "run by StartUpFailure only";
    QTemporaryDir dir;
    SetUserDataFolder(dir.path());
    SetTemplatesFolder(QStringLiteral(DRAVENT_TEMPLATES_DIR));
    ScriptedMessageService messages;
    TStartUpOptions options;
    options.DataFolder = dir.path();
    options.BeforeCreate = [failAt](const QString &Name) {
        if (Name == failAt)
            throw Exception(u"Ошибка чтения ресурса формы "_s + Name);
    };
    TProgramStartUp startUp(options);
    const int exitCode = startUp.Start() ? 0 : 1;
    QString clipboard;
    TDiagnosticSinks sinks;
    sinks.Clipboard = [&clipboard](const QString &Text) { clipboard = Text; };
    sinks.SystemLog = [](const QString &, const QString &) {};
    AppConfig::SetDiagnosticSinks(sinks);
    startUp.Finish(exitCode);
    for (const TMessageRequest &m : messages.Messages())
        std::printf("MESSAGE %s|%s\n", qPrintable(m.Caption), qPrintable(m.Text));
    std::printf("CLIPBOARD %s\n", clipboard.contains(u"Ошибка чтения ресурса формы"_s) ? "error" : "none");
    std::fflush(stdout);
    std::_Exit(exitCode);
}

TEST(StartUpFailure, EndsWithAnErrorCodeAndHandsTheDiagnosticsOverOnlyWhenTheWindowNeverShowed)
{
    struct Case {
        const char *FailAt;
        bool Diagnostics;
    };
    const Case cases[] = {
        {"MainDataModule", true},
        {"MainPlanForm", true},
        // The window was already on screen.
        {"dmInput", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.FailAt);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DRAVENT_TEST_FAIL_AT"_s, QString::fromLatin1(c.FailAt));
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=StartUpFailureChild.*"_s});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 1) << out.toStdString();
        // The error itself, once.
        EXPECT_EQ(out.count(u"MESSAGE Ошибка|Ошибка чтения ресурса формы "_s + QLatin1String(c.FailAt)), 1)
            << out.toStdString();
        EXPECT_EQ(out.contains(u"MESSAGE Техническая диагностика|"_s), c.Diagnostics) << out.toStdString();
        EXPECT_EQ(out.contains(u"CLIPBOARD error"_s), c.Diagnostics) << out.toStdString();
    }
}

} // namespace
