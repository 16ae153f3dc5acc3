/*
 * Turns each request to tell or ask the user something into one TMessageRequest and passes it to
 * the virtual Show of the current service. The free functions fetch that service anew on each
 * call, so a newly installed one takes effect with the next message. The member functions add the
 * caption, kind and buttons, and the button table supplies names, captions and modal results. The
 * one piece of changeable state is the plain pointer g_service, which has no locking.
 */
#include "core/MessageService.h"

#include "core/Editions.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

struct ButtonInfo {
    const char *name;
    const char16_t *caption;
    int result;
};

// Indexed by the TMsgDlgBtn value, so the rows must keep the order of that enum: mdbNo is 2 and
// reads the third row. A row left out at the end would still compile, leaving a null name and
// caption there.
constexpr ButtonInfo kButtons[kMsgDlgButtonCount] = {
    {"Yes", u"&Да", mrYes},
    {"YesToAll", u"Д&а для всех", mrYesToAll},
    {"No", u"&Нет", mrNo},
    {"NoToAll", u"Н&ет для всех", mrNoToAll},
    {"Change", u"&Изменить", mrChange},
    {"Continue", u"&Продолжить", mrContinue},
    {"OK", u"OK", mrOk},
    {"Cancel", u"Отмена", mrCancel},
    {"Ignore", u"&Пропустить", mrIgnore},
    {"Retry", u"Пов&торить", mrRetry},
    {"Abort", u"Пре&рвать", mrAbort},
    {"All", u"&Все", mrAll},
    {"Help", u"&Помощь", mrNone},
};

const ButtonInfo &Info(TMsgDlgBtn b)
{
    // A number outside 0 to 12 falls back to the OK row, so a cast value such as 13 answers mrOk
    // and nothing is read past the table.
    return kButtons[b >= 0 && b < kMsgDlgButtonCount ? b : mdbOK];
}

// These four captions serve both the fixed entry points and MsgDlgKindCaption, which keeps the two
// ways of showing a kind in step.
QString CaptionError() { return QStringLiteral("Ошибка"); }
QString CaptionWarning() { return QStringLiteral("Предупреждение"); }
QString CaptionInformation() { return QStringLiteral("Внимание"); }
QString CaptionConfirmation() { return QStringLiteral("Подтвердите"); }

// Writes the message to stderr and answers its default button.
class StderrMessageService final : public TMessageService
{
public:
    int Show(const TMessageRequest &request) override
    {
        // Nothing waits for input, so questions are answered in the affirmative: ConfirmYesNo gets
        // mrYes (6) and ConfirmOkCancel gets mrOk (1).
        const int result = DefaultMessageResult(request);
        std::fprintf(stderr, "[%s] %s (answered %d)\n", qUtf8Printable(request.Caption),
                     qUtf8Printable(request.Text), result);
        return result;
    }
};

// Not owned; null stands for the stderr default.
TMessageService *g_service = nullptr;

TMessageService &DefaultService()
{
    // Built on first use, so a message sent during static initialisation already finds a working
    // service.
    static StderrMessageService service;
    return service;
}

} // namespace

const char *MsgDlgButtonName(TMsgDlgBtn b)
{
    return Info(b).name;
}

QString MsgDlgButtonCaption(TMsgDlgBtn b)
{
    return QString::fromUtf16(Info(b).caption);
}

int MsgDlgButtonResult(TMsgDlgBtn b)
{
    return Info(b).result;
}

TMsgDlgBtn DefaultMsgDlgButton(TMsgDlgButtons buttons)
{
    if (buttons.Contains(mdbOK))
        return mdbOK;
    if (buttons.Contains(mdbYes))
        return mdbYes;
    if (buttons.Contains(mdbIgnore))
        return mdbIgnore;
    // Returned without a check that the set holds it; a caller that needs a button really present
    // must test for it, as DefaultMessageResult does.
    return mdbRetry;
}

TMsgDlgBtn CancelMsgDlgButton(TMsgDlgButtons buttons)
{
    if (buttons.Contains(mdbCancel))
        return mdbCancel;
    if (buttons.Contains(mdbNo))
        return mdbNo;
    if (buttons.Contains(mdbAbort))
        return mdbAbort;
    // Also unchecked: for a set of mdbAll alone this answers mdbOK.
    return mdbOK;
}

QString MsgDlgKindCaption(TMsgDlgKind kind)
{
    switch (kind) {
    case mdtWarning:
        return CaptionWarning();
    case mdtError:
        return CaptionError();
    case mdtInformation:
        return CaptionInformation();
    case mdtConfirmation:
        return CaptionConfirmation();
    // Takes the custom and titled kinds, and any number outside the enum.
    default:
        // The program's own name, not the process name the data folder is named after.
        if (!ApplicationTitle().isEmpty())
            return ApplicationCaption();
        return QCoreApplication::applicationName();
    }
}

int DefaultMessageResult(const TMessageRequest &request)
{
    const TMsgDlgButtons buttons = request.Buttons;
    const TMsgDlgBtn def = DefaultMsgDlgButton(buttons);
    if (buttons.Contains(def))
        return MsgDlgButtonResult(def);
    // A set without any of the usual default buttons: its first button.
    for (int b = 0; b < kMsgDlgButtonCount; ++b) {
        // The lowest bit wins. For {mdbNo, mdbCancel} the default is Retry, which is absent, so
        // the loop stops at mdbNo and answers mrNo (7). A set of Help alone gives mrNone, the same
        // as an empty set.
        if (buttons.Contains(TMsgDlgBtn(b)))
            return MsgDlgButtonResult(TMsgDlgBtn(b));
    }
    return mrNone;
}

// Service entry points.

void TMessageService::ShowError(const QString &text)
{
    // The fields are filled by position, so their order in TMessageRequest matters. Form and
    // HelpContext are left out and keep SystemBox and 0.
    Show({text, CaptionError(), mdtError, {mdbOK}});
}

void TMessageService::ShowWarning(const QString &text)
{
    Show({text, CaptionWarning(), mdtWarning, {mdbOK}});
}

void TMessageService::ShowInfo(const QString &text, const QString &caption)
{
    Show({text, caption.isEmpty() ? CaptionInformation() : caption, mdtInformation, {mdbOK}});
}

int TMessageService::AskWarningYesNoCancel(const QString &text)
{
    return Show({text, CaptionWarning(), mdtWarning, {mdbYes, mdbNo, mdbCancel}});
}

int TMessageService::AskWarningOkCancel(const QString &text)
{
    return Show({text, CaptionWarning(), mdtWarning, {mdbOK, mdbCancel}});
}

int TMessageService::ConfirmYesNo(const QString &text)
{
    return Show({text, CaptionConfirmation(), mdtConfirmation, {mdbYes, mdbNo}});
}

int TMessageService::ConfirmOkCancel(const QString &text)
{
    return Show({text, CaptionConfirmation(), mdtConfirmation, {mdbOK, mdbCancel}});
}

int TMessageService::ConfirmYesNoCancel(const QString &text)
{
    return Show({text, CaptionConfirmation(), mdtConfirmation, {mdbYes, mdbNo, mdbCancel}});
}

int TMessageService::ShowMessageDialog(const QString &text, TMsgDlgKind kind, TMsgDlgButtons buttons,
                                       const QString &caption, int helpContext)
{
    // The one entry point that asks for OwnDialog and carries a help context.
    return Show({text, caption.isEmpty() ? MsgDlgKindCaption(kind) : caption, kind, buttons,
                 TMessageRequest::OwnDialog, helpContext});
}

int TMessageService::ConfirmDlgYesNo(const QString &text)
{
    // Same caption and buttons as ConfirmYesNo, but shown in the program's own dialog instead of
    // the system box.
    return ShowMessageDialog(text, mdtConfirmation, {mdbYes, mdbNo});
}

// Installation.

TMessageService &GetMessageService()
{
    return g_service ? *g_service : DefaultService();
}

TMessageService *InstallMessageService(TMessageService *service)
{
    // Handing the returned pointer back later restores the earlier state, including null for the
    // default. Nested installs must therefore be undone in reverse order, and a service must be
    // uninstalled before it is destroyed.
    TMessageService *previous = g_service;
    g_service = service;
    return previous;
}

// Free forms.

void ShowError(const QString &text) { GetMessageService().ShowError(text); }
void ShowWarning(const QString &text) { GetMessageService().ShowWarning(text); }
void ShowInfo(const QString &text, const QString &caption) { GetMessageService().ShowInfo(text, caption); }
int AskWarningYesNoCancel(const QString &text) { return GetMessageService().AskWarningYesNoCancel(text); }
int AskWarningOkCancel(const QString &text) { return GetMessageService().AskWarningOkCancel(text); }
int ConfirmYesNo(const QString &text) { return GetMessageService().ConfirmYesNo(text); }
int ConfirmOkCancel(const QString &text) { return GetMessageService().ConfirmOkCancel(text); }
int ConfirmYesNoCancel(const QString &text) { return GetMessageService().ConfirmYesNoCancel(text); }
int ConfirmDlgYesNo(const QString &text) { return GetMessageService().ConfirmDlgYesNo(text); }

int ShowMessageDialog(const QString &text, TMsgDlgKind kind, TMsgDlgButtons buttons,
                      const QString &caption, int helpContext)
{
    return GetMessageService().ShowMessageDialog(text, kind, buttons, caption, helpContext);
}

void ShowErrorFmt(const QString &format, std::initializer_list<TFormatArg> args)
{
    // The text is complete before the service is looked up, so if formatting throws, no message
    // appears.
    ShowError(Format(format, args));
}

void ShowWarningFmt(const QString &format, std::initializer_list<TFormatArg> args)
{
    ShowWarning(Format(format, args));
}

void ShowInfoFmt(const QString &format, std::initializer_list<TFormatArg> args)
{
    // No caption is passed, so the member function falls back to "Внимание".
    ShowInfo(Format(format, args));
}

int ConfirmYesNoFmt(const QString &format, std::initializer_list<TFormatArg> args)
{
    return ConfirmYesNo(Format(format, args));
}

int ConfirmOkCancelFmt(const QString &format, std::initializer_list<TFormatArg> args)
{
    return ConfirmOkCancel(Format(format, args));
}
