/*
 * Checks the message windows at three levels: the form built by CreateMessageDialog, the message
 * service that shows it or a QMessageBox, and the helpers that find a file extension in a save
 * filter. The form tests read captions, positions and button roles without running a modal loop.
 * The service tests install a TQtMessageService through ServiceInstalled and queue WhenModalShown
 * before the call that blocks, since the window can be answered only from inside that call.
 */
#include "views/MessageDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs `inspect` on the modal window once it is shown; it must close it.
void WhenModalShown(std::function<void(QWidget *)> inspect)
{
    // The call that shows the window blocks the test, but its event loop still serves timers.
    // Polling every 10 ms needs no knowledge of when the window appears, and ticks without a modal
    // window do nothing.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, inspect] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            // Stops before inspect runs, because inspect may process events and a second tick
            // would act on the window again. The timer is released with deleteLater since this
            // code runs inside its own signal.
            timer->stop();
            timer->deleteLater();
            inspect(modal);
        }
    });
    timer->start();
}

// Returns the buttons in the order of the child list, which need not be their order on the screen.
QStringList ButtonTexts(QWidget *window)
{
    QStringList texts;
    for (QPushButton *button : window->findChildren<QPushButton *>())
        texts << button->text();
    return texts;
}

struct ServiceInstalled {
    TQtMessageService service;
    // Initialized after service, whose address it installs, and keeps the service that was active
    // before.
    TMessageService *previous = InstallMessageService(&service);
    // Runs before the member service is destroyed, so the global pointer never refers to a dead
    // object.
    ~ServiceInstalled() { InstallMessageService(previous); }
};

} // namespace

// Takes one Yes/No confirmation apart: captions, object names, roles, geometry and the answer to
// Escape. Tests elsewhere in this suite press buttons by object name, so those names are part of
// what must stay fixed.
TEST(MessageDialogs, OwnDialogConfirmationCaptionButtonsAndRoles)
{
    // The caller owns the returned form, hence the unique_ptr.
    std::unique_ptr<TMessageForm> form(CreateMessageDialog(QStringLiteral("Удалить строку?"), mdtConfirmation,
                                                           {mdbYes, mdbNo}));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Подтвердите"));
    ASSERT_NE(form->findChild<QLabel *>(QStringLiteral("Image")), nullptr);
    ASSERT_NE(form->Button(mdbYes), nullptr);
    ASSERT_NE(form->Button(mdbNo), nullptr);
    // A button outside the requested set is reported as null, so callers can ask for any button.
    EXPECT_EQ(form->Button(mdbOK), nullptr);
    EXPECT_EQ(form->Button(mdbYes)->text(), QStringLiteral("&Да"));
    EXPECT_EQ(form->Button(mdbYes)->objectName(), QStringLiteral("Yes"));
    EXPECT_EQ(form->Button(mdbNo)->text(), QStringLiteral("&Нет"));
    EXPECT_EQ(form->DefaultButton(), form->Button(mdbYes));
    EXPECT_TRUE(form->Button(mdbYes)->isDefault());
    // With no Cancel in the set, No takes the role of the cancel button, and this decides what
    // Escape answers below.
    EXPECT_EQ(form->CancelButton(), form->Button(mdbNo));
    // Left to right in bit order, one height, the same width.
    EXPECT_LT(form->Button(mdbYes)->x(), form->Button(mdbNo)->x());
    EXPECT_EQ(form->Button(mdbYes)->y(), form->Button(mdbNo)->y());
    EXPECT_EQ(form->Button(mdbYes)->width(), form->Button(mdbNo)->width());
    // A one-line text sits 4 pixels lower, right of the icon, above the buttons.
    const QLabel *label = form->MessageLabel();
    EXPECT_EQ(label->objectName(), QStringLiteral("lbMessage"));
    EXPECT_EQ(label->text(), QStringLiteral("Удалить строку?"));
    EXPECT_GT(label->x(), 32);
    EXPECT_LT(label->geometry().bottom(), form->Button(mdbYes)->y());
    EXPECT_LE(form->Button(mdbNo)->geometry().right(), form->width());

    // Escape answers as No does.
    form->show();
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_EQ(form->result(), mrNo);
}

// The default and cancel buttons are derived from the set. OK is the default where present, Ignore
// is preferred to Retry, and Retry to Cancel. The cancel role goes to Cancel, or to Abort when
// there is no Cancel, and a lone OK plays both parts.
TEST(MessageDialogs, DefaultAndCancelButtonsOfOtherSets)
{
    const struct {
        TMsgDlgButtons set;
        TMsgDlgBtn def, cancel;
    } cases[] = {
        {{mdbOK, mdbCancel}, mdbOK, mdbCancel},
        {{mdbAbort, mdbRetry, mdbIgnore}, mdbIgnore, mdbAbort},
        {{mdbRetry, mdbCancel}, mdbRetry, mdbCancel},
        {{mdbOK}, mdbOK, mdbOK},
    };
    for (const auto &c : cases) {
        std::unique_ptr<TMessageForm> form(CreateMessageDialog(QStringLiteral("x"), mdtWarning, c.set));
        // The bits of the set are printed on failure to tell which case broke.
        EXPECT_EQ(form->DefaultButton(), form->Button(c.def)) << c.set.Bits();
        EXPECT_EQ(form->CancelButton(), form->Button(c.cancel)) << c.set.Bits();
    }
    // All thirteen buttons with their captions, in bit order.
    std::unique_ptr<TMessageForm> all(
        CreateMessageDialog(QStringLiteral("x"), mdtCustom, TMsgDlgButtons::FromBits(0x1FFF)));
    // The mask 0x1FFF has its thirteen low bits set, one for each value below kMsgDlgButtonCount,
    // so each Button call in the loop finds a button.
    QStringList captions;
    for (int b = 0; b < kMsgDlgButtonCount; ++b)
        captions << all->Button(TMsgDlgBtn(b))->text();
    EXPECT_EQ(captions, (QStringList{"&Да", "Д&а для всех", "&Нет", "Н&ет для всех", "&Изменить", "&Продолжить", "OK",
                                     "Отмена", "&Пропустить", "Пов&торить", "Пре&рвать", "&Все", "&Помощь"}));
    // Starts at 1 to compare each button with its left neighbour.
    for (int b = 1; b < kMsgDlgButtonCount; ++b)
        EXPECT_LT(all->Button(TMsgDlgBtn(b - 1))->x(), all->Button(TMsgDlgBtn(b))->x());
    // A custom kind has no icon and the application's title.
    EXPECT_EQ(all->findChild<QLabel *>(QStringLiteral("Image")), nullptr);
    EXPECT_EQ(all->windowTitle(), QCoreApplication::applicationName());
    // This kind shares the application's title with the custom kind but keeps an icon, so title
    // and icon are decided separately.
    std::unique_ptr<TMessageForm> titled(CreateMessageDialog(QStringLiteral("x"), mdtTitledError, {mdbOK}));
    EXPECT_EQ(titled->windowTitle(), QCoreApplication::applicationName());
    EXPECT_NE(titled->findChild<QLabel *>(QStringLiteral("Image")), nullptr);
}

TEST(MessageDialogs, LongTextWrapsAtHalfTheScreen)
{
    // The phrase has 24 characters, so sixty copies make 1440, enough to need several lines at
    // half the screen's width.
    const QString text = QStringLiteral("очень длинное сообщение ").repeated(60);
    std::unique_ptr<TMessageForm> form(CreateMessageDialog(text, mdtInformation, {mdbOK}));
    const int halfScreen = QGuiApplication::primaryScreen()->geometry().width() / 2;
    const QLabel *label = form->MessageLabel();
    // The limit applies to the text label and not to the whole form, which also has to hold the
    // icon.
    EXPECT_LE(label->width(), halfScreen);
    EXPECT_GT(label->height(), 3 * label->fontMetrics().height());
    EXPECT_EQ(label->y(), form->findChild<QLabel *>(QStringLiteral("Image"))->y()); // several lines: no shift
}

// Covers the form shown through the service, answered once by a click and once by the keyboard.
TEST(MessageDialogs, ServiceShowsOwnDialogAndAnswersTheButtonPressed)
{
    ServiceInstalled installed;
    // Captured by reference in the lambda below. This works because the lambda runs while the
    // confirming call is still on the stack of this test.
    QString title;
    QStringList buttons;
    WhenModalShown([&](QWidget *modal) {
        title = modal->windowTitle();
        buttons = ButtonTexts(modal);
        // Found by object name rather than by caption, so the accelerator mark in the text does
        // not matter.
        modal->findChild<QPushButton *>(QStringLiteral("No"))->click();
    });
    EXPECT_EQ(ConfirmDlgYesNo(QStringLiteral("Продолжить экспорт?")), mrNo);
    EXPECT_EQ(title, QStringLiteral("Подтвердите"));
    EXPECT_EQ(buttons, (QStringList{"&Да", "&Нет"}));

    // Return presses the default button, which is Yes in this set.
    WhenModalShown([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Return); });
    EXPECT_EQ(ShowMessageDialog(QStringLiteral("?"), mdtWarning, {mdbYes, mdbNo}, QStringLiteral("Свой")), mrYes);
}

// Runs each helper once and compares caption, icon, buttons and answer. Between them the cases
// press OK, Cancel, Yes and Escape; Escape answers IDCANCEL where Cancel is offered and IDNO in a
// Yes/No box.
TEST(MessageDialogs, ServiceMessageBoxesHaveRussianCaptionsIconsAndButtons)
{
    ServiceInstalled installed;
    const struct {
        // The helpers that only show a message give no answer, so their lambdas return 0 to fit
        // the common signature.
        std::function<int()> call;
        const char *caption;
        QMessageBox::Icon icon;
        QStringList buttons;
        const char *press; // object name of the button pressed; null: Escape
        int result;
    } cases[] = {
        {[] { ShowError(QStringLiteral("e")); return 0; }, "Ошибка", QMessageBox::Critical, {"OK"}, "OK", 0},
        {[] { ShowWarning(QStringLiteral("w")); return 0; }, "Предупреждение", QMessageBox::Warning, {"OK"}, nullptr, 0},
        {[] { ShowInfo(QStringLiteral("i")); return 0; }, "Внимание", QMessageBox::Information, {"OK"}, "OK", 0},
        {[] { ShowInfo(QStringLiteral("i"), QStringLiteral("Итоги")); return 0; }, "Итоги", QMessageBox::Information,
         {"OK"}, "OK", 0},
        {[] { return AskWarningYesNoCancel(QStringLiteral("?")); }, "Предупреждение", QMessageBox::Warning,
         {"&Да", "&Нет", "Отмена"}, nullptr, IDCANCEL},
        {[] { return AskWarningOkCancel(QStringLiteral("?")); }, "Предупреждение", QMessageBox::Warning,
         {"OK", "Отмена"}, "OK", IDOK},
        {[] { return ConfirmYesNo(QStringLiteral("?")); }, "Подтвердите", QMessageBox::Question, {"&Да", "&Нет"},
         nullptr, IDNO},
        {[] { return ConfirmOkCancel(QStringLiteral("?")); }, "Подтвердите", QMessageBox::Question,
         {"OK", "Отмена"}, "Cancel", IDCANCEL},
        {[] { return ConfirmYesNoCancel(QStringLiteral("?")); }, "Подтвердите", QMessageBox::Question,
         {"&Да", "&Нет", "Отмена"}, "Yes", IDYES},
    };
    for (const auto &c : cases) {
        QString title;
        QStringList buttons;
        // Stays NoIcon if the modal window is not a QMessageBox, and the icon check then fails, as
        // each case expects a real icon.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        const char *press = c.press;
        WhenModalShown([&](QWidget *modal) {
            title = modal->windowTitle();
            buttons = ButtonTexts(modal);
            // QMessageBox orders its buttons by the style of the platform, so both lists are
            // sorted and only the set of captions is compared.
            buttons.sort();
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                icon = box->icon();
            if (press)
                modal->findChild<QPushButton *>(QString::fromLatin1(press))->click();
            else
                QTest::keyClick(modal, Qt::Key_Escape);
        });
        // Blocks until the queued lambda has answered the box, so title, buttons and icon are
        // filled once it returns.
        const int result = c.call();
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(title, QString::fromUtf8(c.caption));
        EXPECT_EQ(icon, c.icon) << c.caption;
        EXPECT_EQ(buttons, expected) << c.caption;
        EXPECT_EQ(result, c.result) << c.caption;
    }
}

// A message stands over the window that was active, never over a menu that
// closed (and goes with its window), and a window that closes while the
// message is shown takes the message along: the answer is then the cancel
// button's.
TEST(MessageDialogs, AMessageOutlivesAMenuClosedBeforeItAndAnswersCancelWhenItsWindowCloses)
{
    ServiceInstalled installed;
    // Created with new and without a parent, because WA_DeleteOnClose makes the window delete
    // itself; a window on the stack would be destroyed twice.
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(200, 100);
    auto *menu = new QMenu(window);
    menu->addAction(QStringLiteral("Команда"));
    window->show();
    QApplication::setActiveWindow(window);
    menu->popup(window->mapToGlobal(QPoint(5, 5)));
    // The menu is closed but still exists as a child of the window, so a message that took it as
    // parent would be deleted along with it.
    QTest::keyClick(menu, Qt::Key_Escape);
    // The window closes as the command goes on: it is deleted by the next turn of events.
    QPointer<QWidget> closing(window);
    // Closing only schedules the deletion. It is carried out while the message's own event loop
    // runs, which is the moment the message has to survive.
    window->close();
    WhenModalShown([](QWidget *modal) { modal->findChild<QPushButton *>(QStringLiteral("No"))->click(); });
    EXPECT_EQ(ConfirmYesNo(QStringLiteral("Продолжить?")), IDNO);
    // The window did go while the message was open, so the answer above came from a message that
    // outlived it.
    EXPECT_TRUE(closing.isNull());

    window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QApplication::setActiveWindow(window);
    closing = window;
    QPointer<QWidget> message;
    // This time the window is active when the message appears and closes under it. No button is
    // pressed, so the answer can only come from the cancel role.
    WhenModalShown([&](QWidget *modal) {
        message = modal;
        closing->close();
    });
    EXPECT_EQ(ConfirmYesNo(QStringLiteral("Продолжить?")), IDNO);
    EXPECT_TRUE(closing.isNull());
    // The message object itself is gone too, not merely hidden.
    EXPECT_TRUE(message.isNull());
}

// A filter string holds pairs of description and pattern separated by bars, and the index counts
// pairs from 1. An index of 0 falls back to the second number, and when neither names a pair the
// given default is returned.
TEST(MessageDialogs, SaveDialogFilterExtensions)
{
    // The second pattern has blanks around and inside it, which must be dropped to give "xlsx",
    // while the capitals of "TXT" are kept.
    const QString filter = QStringLiteral("Текстовые файлы (*.txt)|*.TXT|Книги (*.xlsx)| *. xlsx ");
    EXPECT_EQ(FilterExtension(filter, 1, 0, QStringLiteral("def")), QStringLiteral("TXT"));
    EXPECT_EQ(FilterExtension(filter, 2, 0, QStringLiteral("def")), QStringLiteral("xlsx"));
    EXPECT_EQ(FilterExtension(filter, 3, 0, QStringLiteral("def")), QStringLiteral("def"));
    // The first index is 0, so the second number chooses pair 2.
    EXPECT_EQ(FilterExtension(filter, 0, 2, QStringLiteral("def")), QStringLiteral("xlsx"));
    EXPECT_EQ(FilterExtension(filter, 0, 0, QStringLiteral("def")), QStringLiteral("def"));
    // The pair exists but its pattern has no extension, so the result is empty and not the
    // default.
    EXPECT_EQ(FilterExtension(QStringLiteral("Все|*"), 1, 0, QStringLiteral("def")), QString());

    QFileDialog dialog;
    dialog.setNameFilters({QStringLiteral("Текстовые файлы (*.txt)"), QStringLiteral("Книги (*.xlsx)")});
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // The selected filter differs from the default suffix, so the result shows which of the two
    // was used.
    dialog.selectNameFilter(QStringLiteral("Книги (*.xlsx)"));
    QString ext;
    // Index 0 means the filter selected in the dialog, here the second one.
    GetSaveDialogFilterExt(&dialog, 0, ext);
    EXPECT_EQ(ext, QStringLiteral("xlsx"));
    // An index above 0 names a filter directly, counted from 1, and overrides the selected one.
    GetSaveDialogFilterExt(&dialog, 1, ext);
    EXPECT_EQ(ext, QStringLiteral("txt"));
    // There are only two filters, so index 5 matches none and the result is the same as the
    // dialog's default suffix.
    GetSaveDialogFilterExt(&dialog, 5, ext);
    EXPECT_EQ(ext, QStringLiteral("txt"));
    // Without a dialog the extension is cleared, so the "txt" from the previous call does not
    // linger.
    GetSaveDialogFilterExt(nullptr, 1, ext);
    EXPECT_EQ(ext, QString());
}
