/*
 * Runs the message-box helpers against a scripted service, so that each call is recorded as a
 * request and gets a queued answer. A test queues an answer, calls a helper, then compares the
 * recorded request and the value returned. The scripted service puts itself in force when it is
 * constructed and gives way to the earlier one when it is destroyed, so its scope decides which
 * calls it sees. The last test starts with nothing installed and checks what the built-in default
 * answers.
 */
#include "core/MessageService.h"

#include "common/QtPrinters.h"
#include "common/ScriptedMessageService.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

TEST(MessageService, EachKindOfMessageHasItsCaptionAndButtons)
{
    struct Case {
        const char *name;
        // Helpers that return nothing are wrapped to return -1, which marks the rows with no
        // answer to compare.
        std::function<int()> call;
        QString caption;
        TMsgDlgKind kind;
        TMsgDlgButtons buttons;
    };
    const Case cases[] = {
        {"ShowError", [] { ShowError(u"t"_s); return -1; }, u"Ошибка"_s, mdtError, {mdbOK}},
        {"ShowWarning", [] { ShowWarning(u"t"_s); return -1; }, u"Предупреждение"_s, mdtWarning, {mdbOK}},
        {"ShowInfo", [] { ShowInfo(u"t"_s); return -1; }, u"Внимание"_s, mdtInformation, {mdbOK}},
        {"ShowInfo caption", [] { ShowInfo(u"t"_s, u"Итоги"_s); return -1; }, u"Итоги"_s, mdtInformation, {mdbOK}},
        {"AskWarningYesNoCancel", [] { return AskWarningYesNoCancel(u"t"_s); }, u"Предупреждение"_s,
         mdtWarning, {mdbYes, mdbNo, mdbCancel}},
        {"AskWarningOkCancel", [] { return AskWarningOkCancel(u"t"_s); }, u"Предупреждение"_s, mdtWarning,
         {mdbOK, mdbCancel}},
        {"ConfirmYesNo", [] { return ConfirmYesNo(u"t"_s); }, u"Подтвердите"_s, mdtConfirmation, {mdbYes, mdbNo}},
        {"ConfirmOkCancel", [] { return ConfirmOkCancel(u"t"_s); }, u"Подтвердите"_s, mdtConfirmation,
         {mdbOK, mdbCancel}},
        {"ConfirmYesNoCancel", [] { return ConfirmYesNoCancel(u"t"_s); }, u"Подтвердите"_s, mdtConfirmation,
         {mdbYes, mdbNo, mdbCancel}},
    };
    for (const Case &c : cases) {
        // A new service for each row makes a count of 1 mean that this helper asked exactly once,
        // with no request left over from the row before.
        ScriptedMessageService messages;
        // The same answer serves rows whose box has no No button: the check is that the scripted
        // result comes back unchanged, not that it fits the buttons.
        messages.Answer(mrNo);
        const int result = c.call();
        ASSERT_EQ(messages.Count(), 1) << c.name;
        const TMessageRequest &m = messages.Last();
        EXPECT_EQ(m.Text, u"t"_s) << c.name;
        EXPECT_EQ(m.Caption, c.caption) << c.name;
        EXPECT_EQ(m.Kind, c.kind) << c.name;
        EXPECT_EQ(m.Buttons, c.buttons) << c.name;
        EXPECT_EQ(m.Form, TMessageRequest::SystemBox) << c.name;
        if (result != -1) {
            EXPECT_EQ(result, mrNo) << c.name; // the answer reaches the caller
        }
    }
}

TEST(MessageService, FormattingFormsUseTheProgramsSettings)
{
    ScriptedMessageService messages;
    ShowErrorFmt(u"Ошибка: слишком большое число %s"_s, {"1E30"});
    // The value 1234.5 has to come out with a no-break space between thousands and a decimal
    // comma, so the program's own settings are used and not the C ones.
    ShowInfoFmt(u"%.1n"_s, {1234.5});
    // Queued right before the question, so that the question is the call that receives it.
    messages.Answer(mrYes);
    EXPECT_EQ(ConfirmYesNoFmt(u"Вариант \"%s\" содержит несохраненные данные. Сохранить?"_s, {"План"}), mrYes);
    ASSERT_EQ(messages.Count(), 3);
    EXPECT_EQ(messages.Messages()[0].Text, u"Ошибка: слишком большое число 1E30"_s);
    EXPECT_EQ(messages.Messages()[1].Text, u"1\u00A0234,5"_s);
    EXPECT_EQ(messages.Messages()[1].Caption, u"Внимание"_s);
    EXPECT_EQ(messages.Messages()[2].Caption, u"Подтвердите"_s);
}

TEST(MessageService, DefaultAndCancelButtons)
{
    struct Case {
        TMsgDlgButtons buttons;
        TMsgDlgBtn def, cancel;
        // A modal result and not a button: what the caller gets when nobody can be asked. For
        // Change and Continue the two button functions fall back to Retry and OK, which are not in
        // the set, so the result is taken from the first button instead; an empty set gives
        // mrNone.
        int headless;
    } const cases[] = {
        {{mdbYes, mdbNo}, mdbYes, mdbNo, mrYes},
        {{mdbOK, mdbCancel}, mdbOK, mdbCancel, mrOk},
        {{mdbAbort, mdbRetry, mdbIgnore}, mdbIgnore, mdbAbort, mrIgnore},
        {{mdbRetry, mdbCancel}, mdbRetry, mdbCancel, mrRetry},
        {{mdbYes, mdbNo, mdbCancel}, mdbYes, mdbCancel, mrYes},
        {{mdbChange, mdbContinue}, mdbRetry, mdbOK, mrChange}, // no usual default: the first button
        {{}, mdbRetry, mdbOK, mrNone},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DefaultMsgDlgButton(c.buttons), c.def) << c.buttons.Bits();
        EXPECT_EQ(CancelMsgDlgButton(c.buttons), c.cancel) << c.buttons.Bits();
        EXPECT_EQ(DefaultMessageResult({u"t"_s, {}, mdtCustom, c.buttons}), c.headless) << c.buttons.Bits();
    }
}

TEST(MessageService, OwnDialog)
{
    ScriptedMessageService messages;
    messages.Answer(mrNo);
    EXPECT_EQ(ConfirmDlgYesNo(u"Заменить файл?"_s), mrNo);
    // The checks through m end before the next dialog is shown; the later ones call Last() again
    // because they concern newer requests.
    const TMessageRequest &m = messages.Last();
    EXPECT_EQ(m.Form, TMessageRequest::OwnDialog);
    EXPECT_EQ(m.Caption, u"Подтвердите"_s);
    EXPECT_EQ(m.Kind, mdtConfirmation);
    EXPECT_EQ(m.Buttons, TMsgDlgButtons({mdbYes, mdbNo}));
    EXPECT_EQ(MsgDlgButtonCaption(mdbYes), u"&Да"_s);
    EXPECT_EQ(MsgDlgButtonCaption(mdbNo), u"&Нет"_s);
    EXPECT_EQ(MsgDlgButtonResult(CancelMsgDlgButton(m.Buttons)), mrNo); // Escape answers No
    EXPECT_STREQ(MsgDlgButtonName(mdbYesToAll), "YesToAll");
    EXPECT_EQ(MsgDlgButtonResult(mdbHelp), mrNone);

    // Kinds above the confirmation show the application title unless a
    // caption is given.
    ShowMessageDialog(u"t"_s, mdtTitledError, {mdbOK}, {}, 17);
    EXPECT_EQ(messages.Last().Caption, QCoreApplication::applicationName());
    EXPECT_EQ(messages.Last().HelpContext, 17);
    ShowMessageDialog(u"t"_s, mdtWarning, {mdbOK}, u"Экспорт"_s);
    EXPECT_EQ(messages.Last().Caption, u"Экспорт"_s);
    // Three dialogs were shown and one answer was queued. The question used it, which leaves two
    // unscripted.
    EXPECT_EQ(messages.Unscripted(), 2);
}

TEST(MessageService, InstallationAndTheHeadlessDefault)
{
    // Without an installed service the default answers the default button.
    ASSERT_EQ(InstallMessageService(nullptr), nullptr);
    // The default service writes the message text to stderr, so the output is captured for the
    // whole group of calls and searched once.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ConfirmYesNoCancel(u"Сохранить?"_s), mrYes);
    EXPECT_EQ(AskWarningOkCancel(u"Продолжить?"_s), mrOk);
    ShowError(u"Сбой"_s);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Сбой"), std::string::npos);

    {
        ScriptedMessageService outer;
        {
            ScriptedMessageService inner;
            EXPECT_EQ(&GetMessageService(), &inner);
            ShowWarning(u"w"_s);
            EXPECT_EQ(inner.Count(), 1);
        }
        // Leaving the inner scope puts the outer service back, and its count of 0 shows that the
        // warning went to the inner one alone.
        EXPECT_EQ(&GetMessageService(), &outer);
        EXPECT_EQ(outer.Count(), 0);
    }
    // The call returns the service that was installed before it, so nullptr proves that both
    // scopes undid their installation.
    EXPECT_EQ(InstallMessageService(nullptr), nullptr);
}

} // namespace
