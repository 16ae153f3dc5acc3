#pragma once
// The message-dialog service: the only way model and service code tells the
// user something or asks a question. The program installs a windowed
// implementation at start; tests install a scripted one; until one is
// installed a default writes the message to stderr and answers the default
// button, so headless code never blocks.
//
// The free functions below fix the captions and buttons of each kind of
// message; an implementation only shows what a TMessageRequest describes and
// returns the button pressed.

#include "core/FormatStrings.h"

#include <QString>
#include <QtGlobal>

#include <initializer_list>

// Results: the platform's numbering of buttons pressed (modal results).
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrContinue = 11;
inline constexpr int mrAll = 12;
inline constexpr int mrNoToAll = 13;
inline constexpr int mrYesToAll = 14;
inline constexpr int mrChange = 15;
// The same numbers under the names the message-box functions answer with.
inline constexpr int IDOK = mrOk;
inline constexpr int IDCANCEL = mrCancel;
inline constexpr int IDYES = mrYes;
inline constexpr int IDNO = mrNo;

// Kind of a message: its icon and caption.
enum TMsgDlgKind : int {
    mdtWarning = 0,       // "Предупреждение", exclamation
    mdtError = 1,         // "Ошибка", stop
    mdtInformation = 2,   // "Внимание", information
    mdtConfirmation = 3,  // "Подтвердите", question
    mdtCustom = 4,        // the application title, no icon
    mdtTitledWarning = 5, // the application title, exclamation
    mdtTitledError = 6,   // the application title, stop
};

// Buttons, numbered by their bit in a button set and placed left to right in
// this order.
enum TMsgDlgBtn : int {
    mdbYes = 0,
    mdbYesToAll,
    mdbNo,
    mdbNoToAll,
    mdbChange,
    mdbContinue,
    mdbOK,
    mdbCancel,
    mdbIgnore,
    mdbRetry,
    mdbAbort,
    mdbAll,
    mdbHelp,
};
inline constexpr int kMsgDlgButtonCount = 13;

class TMsgDlgButtons
{
public:
    constexpr TMsgDlgButtons() noexcept = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) noexcept
    {
        for (TMsgDlgBtn b : buttons)
            m_bits |= quint16(1u << b);
    }
    static constexpr TMsgDlgButtons FromBits(quint16 bits) noexcept
    {
        TMsgDlgButtons set;
        set.m_bits = bits & quint16((1u << kMsgDlgButtonCount) - 1);
        return set;
    }
    constexpr bool Contains(TMsgDlgBtn b) const noexcept { return m_bits & (1u << b); }
    constexpr bool IsEmpty() const noexcept { return m_bits == 0; }
    constexpr quint16 Bits() const noexcept { return m_bits; }
    constexpr bool operator==(const TMsgDlgButtons &) const noexcept = default;

private:
    quint16 m_bits = 0;
};

// Fixed properties of a button: component name ("Yes"), Russian caption with
// its accelerator ("&Да") and modal result (mrYes). Help answers mrNone: it
// shows help and does not close the dialog.
const char *MsgDlgButtonName(TMsgDlgBtn b);
QString MsgDlgButtonCaption(TMsgDlgBtn b);
int MsgDlgButtonResult(TMsgDlgBtn b);
// The button that Enter presses: OK, else Yes, else Ignore, else Retry (Retry
// also when the set holds none of them).
TMsgDlgBtn DefaultMsgDlgButton(TMsgDlgButtons buttons);
// The button that Escape presses: Cancel, else No, else Abort, else OK.
TMsgDlgBtn CancelMsgDlgButton(TMsgDlgButtons buttons);
// The caption of a kind: its own for kinds 0 to 3, the application title
// (the application's name) for the others.
QString MsgDlgKindCaption(TMsgDlgKind kind);

// One message to show.
struct TMessageRequest {
    enum Style {
        SystemBox,  // the platform's message box with its own button captions
        OwnDialog,  // the program's dialog with Russian button captions
    };
    QString Text;
    QString Caption;
    TMsgDlgKind Kind = mdtInformation;
    TMsgDlgButtons Buttons;
    Style Form = SystemBox;
    int HelpContext = 0;
};

// The modal result of the default button of a request; mrNone without buttons.
int DefaultMessageResult(const TMessageRequest &request);

class TMessageService
{
public:
    virtual ~TMessageService() = default;

    // Shows the message modally and returns the modal result of the button
    // pressed (mrCancel or mrNo when the window was closed otherwise, as the
    // cancel button says). Every entry point below ends here.
    virtual int Show(const TMessageRequest &request) = 0;

    void ShowError(const QString &text);
    void ShowWarning(const QString &text);
    void ShowInfo(const QString &text, const QString &caption = QString());
    int AskWarningYesNoCancel(const QString &text);
    int AskWarningOkCancel(const QString &text);
    int ConfirmYesNo(const QString &text);
    int ConfirmOkCancel(const QString &text);
    int ConfirmYesNoCancel(const QString &text);
    // The program's own dialog: a kind, any set of buttons, a caption replacing
    // the kind's one when not empty.
    int ShowMessageDialog(const QString &text, TMsgDlgKind kind, TMsgDlgButtons buttons,
                          const QString &caption = QString(), int helpContext = 0);
    int ConfirmDlgYesNo(const QString &text);
};

// The installed service (the stderr default when none is installed).
TMessageService &GetMessageService();
// Installs a service that the caller keeps alive and returns the previous one
// (nullptr for the default); nullptr restores the default.
TMessageService *InstallMessageService(TMessageService *service);

// Free forms for model code.
void ShowError(const QString &text);
void ShowWarning(const QString &text);
void ShowInfo(const QString &text, const QString &caption = QString());
int AskWarningYesNoCancel(const QString &text);
int AskWarningOkCancel(const QString &text);
int ConfirmYesNo(const QString &text);
int ConfirmOkCancel(const QString &text);
int ConfirmYesNoCancel(const QString &text);
int ShowMessageDialog(const QString &text, TMsgDlgKind kind, TMsgDlgButtons buttons,
                      const QString &caption = QString(), int helpContext = 0);
int ConfirmDlgYesNo(const QString &text);

// Formatting forms: the text is Format(format, args) with the user's settings.
void ShowErrorFmt(const QString &format, std::initializer_list<TFormatArg> args);
void ShowWarningFmt(const QString &format, std::initializer_list<TFormatArg> args);
void ShowInfoFmt(const QString &format, std::initializer_list<TFormatArg> args);
int ConfirmYesNoFmt(const QString &format, std::initializer_list<TFormatArg> args);
int ConfirmOkCancelFmt(const QString &format, std::initializer_list<TFormatArg> args);
