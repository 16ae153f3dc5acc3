#pragma once
// The windowed message-dialog service: message boxes with Russian captions,
// icons and button texts, and the program's own message dialog TMessageForm,
// whose size and placement follow dialog units of its font. The program
// installs TQtMessageService at start; model code reaches it only through the
// service functions of the core.

#include "core/MessageService.h"

#include <QDialog>
#include <QMessageBox>
#include <QString>

#include <memory>

class QFileDialog;
class QLabel;
class QPushButton;

class TMessageForm : public QDialog
{
    Q_OBJECT

public:
    // An empty form with the message-box font.
    explicit TMessageForm(QWidget *parent = nullptr);

    QLabel *MessageLabel() const { return FMessage; }
    // The button of a set, nullptr when the set does not hold it.
    QPushButton *Button(TMsgDlgBtn b) const;
    // The buttons Enter and Escape press.
    QPushButton *DefaultButton() const { return m_defaultButton; }
    QPushButton *CancelButton() const { return m_cancelButton; }
    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int context) { m_helpContext = context; }

public slots:
    // Escape and the close box answer as the cancel button would.
    void reject() override;

private:
    friend TMessageForm *CreateMessageDialog(const QString &, TMsgDlgKind, TMsgDlgButtons);

    QLabel *FMessage = nullptr;
    QPushButton *m_buttons[kMsgDlgButtonCount] = {};
    QPushButton *m_defaultButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    int m_cancelResult = mrCancel;
    int m_helpContext = 0;
};

// Lets the windows under a closed dialog repaint before the caller goes on.
void ProcessPendingMessages();
// Builds the dialog without showing it; the caller owns it.
TMessageForm *CreateMessageDialog(const QString &text, TMsgDlgKind kind, TMsgDlgButtons buttons);
// Builds, shows modally and frees the dialog; an empty caption keeps the
// kind's. Returns the modal result of the button pressed.
int ShowOwnMessageDialog(const QString &text, TMsgDlgKind kind, TMsgDlgButtons buttons,
                         const QString &caption, int helpContext);

// The message box of a request, not shown; each button carries its modal
// result in the property "modalResult".
std::unique_ptr<QMessageBox> CreateMessageBox(const TMessageRequest &request, QWidget *parent = nullptr);

class TQtMessageService final : public TMessageService
{
public:
    int Show(const TMessageRequest &request) override;
};

// The extension (without dots) of the filter entry `filterIndex` (1-based; 0
// or less: the current one) of a filter in the form "Description|*.ext|...";
// the default extension when there is no such entry.
QString FilterExtension(const QString &filter, int filterIndex, int currentIndex, const QString &defaultExt);
// The same for a file dialog, whose name filters read "Description (*.ext)".
void GetSaveDialogFilterExt(const QFileDialog *dialog, int filterIndex, QString &ext);
