// What the program tells about itself: the About box from the help menu, the
// splash at start-up, the titled messages, and the hidden keys of the
// variant menu.
#include "MainWindowFixtures.h"

#include "common/ModalDrivers.h"
#include "core/MessageService.h"
#include "shell/ui/LogoForms.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// The tests start the whole program and read what it says about itself from the boxes' widgets,
// the recorded messages and the files it writes. Modal boxes are driven by a callback set before
// the click that opens them. The picture prefix, diagnostic sinks and templates folder are
// process-wide settings, so the moment a test changes them, before or after Start, decides which
// part of the program sees the change.
class ProgramInfoTest : public MainWindowTest
{
protected:
    // The prefix is reset here and not in the test that changes it, so that it is put back even
    // when an assertion ends that test early.
    void TearDown() override
    {
        SetLogoResourcePrefix(QString());
        MainWindowTest::TearDown();
    }
    // The driver is registered first because a modal box keeps the click from returning until it
    // is closed; Drive therefore has to close the box itself. The first click drops the menu down
    // so that the second can hit the entry.
    void About(const std::function<void(TAboutBox *)> &Drive)
    {
        WhenModal<TAboutBox>(Drive);
        QMenu *help = main->Menu(u"mmiHelp"_s);
        QMenuBar *bar = main->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(help->menuAction()).center());
        QTest::mouseClick(help, Qt::LeftButton, {}, help->actionGeometry(Command("actHelpAbout")).center());
    }
};

TEST_F(ProgramInfoTest, TheAboutBoxShowsThePicturesAndTheVersionLineAndItsDoubleClickHandsTheDiagnosticsOver)
{
    ASSERT_NE(Start(), nullptr);
    // This puts a known word into the diagnostics, to be looked for in the clipboard text.
    AppConfig::DiagLogOneLine(u"Test"_s, u"Line"_s, u"value"_s);
    QString clipboard;
    // The set returned by this call is the base, and only two members are replaced: clipboard text
    // lands in a local string and nothing goes to the system log.
    TDiagnosticSinks sinks = AppConfig::SetDiagnosticSinks({});
    sinks.Clipboard = [&clipboard](const QString &Text) { clipboard = Text; };
    sinks.SystemLog = [](const QString &, const QString &) {};
    AppConfig::SetDiagnosticSinks(sinks);
    // Without this flag the test could pass with the box never opened, as the expectations in the
    // callback would not run.
    bool seen = false;
    About([&seen](TAboutBox *box) {
        seen = true;
        EXPECT_EQ(box->windowTitle(), u"О программе..."_s);
        EXPECT_EQ(box->size(), QSize(447, 301));
        EXPECT_EQ(box->laVersion->text(), u"Версия 2.0\nРелиз 1  от 21.06.2018"_s);
        EXPECT_FALSE(box->BigImage->pixmap().isNull());
        EXPECT_FALSE(box->TitleImage->pixmap().isNull());
        EXPECT_EQ(box->TitleImage->geometry(), QRect(220, 60, 188, 100));
        // The pictures keep their own colours, pixel for pixel.
        const QImage logo = box->BigImage->pixmap().toImage();
        EXPECT_EQ(logo.size(), QSize(453, 303));
        // qRgb gives full opacity and pixel() includes alpha, so a pixel that turned transparent
        // fails as well as one with another colour.
        EXPECT_EQ(logo.pixel(0, 0), qRgb(0xec, 0xf0, 0xf6));
        EXPECT_EQ(logo.pixel(196, 0), qRgb(0x78, 0xa4, 0xbd));
        EXPECT_EQ(logo.pixel(168, 13), qRgb(0x6c, 0x9a, 0xa9));
        const QImage title = box->TitleImage->pixmap().toImage();
        // The picture has exactly the size of its label, 188 by 100, so it is shown unscaled.
        EXPECT_EQ(title.size(), QSize(188, 100));
        EXPECT_EQ(title.pixel(0, 0), qRgb(0xc8, 0xd6, 0xc8));
        EXPECT_EQ(title.pixel(3, 3), qRgb(0x24, 0x5e, 0x31));
        EXPECT_EQ(title.pixel(166, 19), qRgb(0xfa, 0xfa, 0xf0));
        QTest::mouseDClick(box->laVersion, Qt::LeftButton);
        box->accept();
    });
    EXPECT_TRUE(seen);
    EXPECT_TRUE(clipboard.contains(u"value"_s));
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().Caption, u"Техническая диагностика"_s);
}

TEST_F(ProgramInfoTest, WithoutThePicturesTheBoxesSaySoOnceAndShowTheVersionLine)
{
    ASSERT_NE(Start(), nullptr);
    // Set after Start, the missing path affects only the boxes made from here on.
    SetLogoResourcePrefix(u":/missing/"_s);
    About([](TAboutBox *box) {
        EXPECT_TRUE(box->BigImage->pixmap().isNull());
        EXPECT_EQ(box->laVersion->text(), u"Версия 2.0\nРелиз 1  от 21.06.2018"_s);
        box->accept();
    });
    // The box has two pictures but reports the failure once.
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().Text, u"Не могу загрузить ресурсы заставки!"_s);
    EXPECT_EQ(messages.Last().Caption, u"Дравент"_s);

    // The splash is only constructed, not shown, and that alone raises the second message. Its
    // title picture sits at 63 from the top, against 60 in the About box.
    TLogoBox splash;
    EXPECT_EQ(splash.laVersion->geometry().topLeft(), QPoint(220, 198));
    EXPECT_EQ(splash.TitleImage->geometry(), QRect(220, 63, 188, 100));
    EXPECT_EQ(messages.Count(), 2);
}

TEST_F(ProgramInfoTest, TheSplashIsGoneOnceStartUpEndsAndTitledMessagesNameTheProgram)
{
    TStartUpOptions options;
    // Both options are needed: the fixture's Start turns the splash off when no BeforeCreate is
    // given.
    options.ShowSplash = true;
    options.BeforeCreate = [](const QString &) {
        // The splash is on screen while the objects are made.
        bool shown = false;
        for (QWidget *w : QApplication::topLevelWidgets())
            shown |= dynamic_cast<TLogoBox *>(w) != nullptr && w->isVisible();
        EXPECT_TRUE(shown);
    };
    ASSERT_NE(Start(options), nullptr);
    // The cast ignores visibility, so a splash that was merely hidden and not destroyed would fail
    // here.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_EQ(dynamic_cast<TLogoBox *>(w), nullptr);
    ShowMessageDialog(u"текст"_s, mdtTitledError, {mdbOK});
    EXPECT_EQ(messages.Last().Caption, u"Дравент"_s);
}

TEST_F(ProgramInfoTest, ShiftCtrlF2WritesTheGlobalInformationFileWhereItWasReadAndShiftCtrlF10DoesNothing)
{
    QTemporaryDir templates;
    // The program works on a copy, so the templates of the build stay as they are. A copy takes
    // over the source's permissions, so writing is allowed explicitly before the byte is appended.
    const QString file = templates.path() + u"/InputGlobalInfo.MNG"_s;
    ASSERT_TRUE(QFile::copy(QStringLiteral(DRAVENT_TEMPLATES_DIR "/InputGlobalInfo.MNG"), file));
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // A stale byte at the end that the written file no longer has.
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("x");
    }
    const qint64 stale = QFileInfo(file).size();
    // This replaces the folder chosen in SetUp and must come before Start for the program to read
    // the copy.
    SetTemplatesFolder(templates.path());
    ASSERT_NE(Start(), nullptr);
    ASSERT_EQ(messages.Count(), 0);

    // Window shortcuts respond only in the active window.
    main->activateWindow();
    // F10 is pressed while the extra byte is still there, so a write by it would show in the size.
    QTest::keyClick(main, Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(QFileInfo(file).size(), stale);
    QTest::keyClick(main, Qt::Key_F2, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(messages.Count(), 0);
    // A template of N bytes was N + 1 with the extra byte, and must be N again: the file was
    // rewritten and cut to length. The folder listing then shows that no second file was left
    // beside it.
    EXPECT_EQ(QFileInfo(file).size(), stale - 1);
    EXPECT_EQ(QDir(templates.path()).entryList(QDir::Files), QStringList{u"InputGlobalInfo.MNG"_s});

    // A place that cannot be written: the error, and nothing else changes.
    ASSERT_TRUE(QFile::remove(file));
    // A folder under the file's name makes opening it for writing fail whatever rights the user
    // running the tests has.
    ASSERT_TRUE(QDir(templates.path()).mkdir(u"InputGlobalInfo.MNG"_s));
    QTest::keyClick(main, Qt::Key_F2, Qt::ShiftModifier | Qt::ControlModifier);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().Caption, u"Ошибка"_s);
    EXPECT_TRUE(QFileInfo(file).isDir());
}

} // namespace
