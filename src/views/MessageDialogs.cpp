/*
 * Builds and runs modal messages in two forms, a dialog laid out by hand in dialog units of its
 * font and a QMessageBox, and works out the extension that belongs to a save-dialog filter.
 * TQtMessageService::Show chooses the form from the request, and both forms take captions and
 * results from the same core functions, so a button answers alike in either. Both runs keep one
 * order: note the active window, run the modal loop, destroy the dialog, give the keys back, then
 * handle pending events. The window has to be noted first, because the message itself becomes the
 * active one.
 */
#include "views/MessageDialogs.h"

#include "core/HelpContexts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {

// Show reads this back from the clicked button, since QMessageBox::exec reports codes of its own
// and not these results.
constexpr char kModalResultProperty[] = "modalResult";

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c)
{
    // Going through double avoids overflow of the product and the truncation of integer division:
    // 14 * 13 / 8 is 22.75 and gives 23, not 22. c must not be zero.
    return int(std::lround(double(a) * b / c));
}

QString WithoutAccelerator(QString caption)
{
    // The ampersand marks the access key and is not drawn as a character, so measuring it would
    // make the caption too wide.
    return caption.remove(u'&');
}

// The caption widths are measured once and kept: the captions never change.
int CaptionWidth(TMsgDlgBtn b, const QFontMetrics &metrics)
{
    // The cache is indexed by the button alone, without a range check: b must lie in
    // 0..kMsgDlgButtonCount - 1, and the metrics of its first measurement decide the width.
    static int widths[kMsgDlgButtonCount] = {};
    static bool measured[kMsgDlgButtonCount] = {};
    if (!measured[b]) {
        widths[b] = metrics.horizontalAdvance(WithoutAccelerator(MsgDlgButtonCaption(b)));
        measured[b] = true;
    }
    return widths[b];
}

bool KindHasIcon(TMsgDlgKind kind)
{
    return kind != mdtCustom;
}

// mdtCustom would fall to the information icon here, so KindHasIcon has to be asked first.
QStyle::StandardPixmap KindPixmap(TMsgDlgKind kind)
{
    switch (kind) {
    case mdtWarning:
    case mdtTitledWarning:
        return QStyle::SP_MessageBoxWarning;
    case mdtError:
    case mdtTitledError:
        return QStyle::SP_MessageBoxCritical;
    case mdtConfirmation:
        return QStyle::SP_MessageBoxQuestion;
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

// Unlike in KindPixmap, a kind not listed, mdtCustom among them, gets no icon at all.
QMessageBox::Icon KindIcon(TMsgDlgKind kind)
{
    switch (kind) {
    case mdtWarning:
    case mdtTitledWarning:
        return QMessageBox::Warning;
    case mdtError:
    case mdtTitledError:
        return QMessageBox::Critical;
    case mdtInformation:
        return QMessageBox::Information;
    case mdtConfirmation:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

QRect ScreenRect()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen the fixed rectangle keeps wrapping and centring workable: text then
    // wraps at 512 pixels.
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

} // namespace

void ProcessPendingMessages()
{
    // Input and timer events are handled here as well as repaints, so other slots can run before
    // this returns. The message routines call it last, with their result already in a local
    // variable.
    QCoreApplication::processEvents();
}

// ---- TMessageForm -----------------------------------------------------------------

TMessageForm::TMessageForm(QWidget *parent) : QDialog(parent)
{
    // CreateMessageDialog derives its sizes from this font, so it has to be set before anything is
    // measured.
    setFont(QApplication::font("QMessageBox"));
}

QPushButton *TMessageForm::Button(TMsgDlgBtn b) const
{
    return b >= 0 && b < kMsgDlgButtonCount ? m_buttons[b] : nullptr;
}

void TMessageForm::reject()
{
    // The value stays mrCancel unless CreateMessageDialog found a cancel button in the set and
    // stored that button's result.
    done(m_cancelResult);
}

TMessageForm *CreateMessageDialog(const QString &text, TMsgDlgKind kind, TMsgDlgButtons buttons)
{
    auto *form = new TMessageForm(QApplication::activeWindow());
    form->setLayoutDirection(QGuiApplication::layoutDirection());
    // This replaces the whole set of flags and would hide a visible window, so it belongs before
    // the dialog is shown.
    form->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint);
    const QFontMetrics metrics(form->font());

    // Dialog units of the form's font.
    static const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The average letter width: 52 letters taking 364 pixels give 7. A horizontal dialog unit is a
    // quarter of cx, a vertical one an eighth of cy.
    const int cx = metrics.horizontalAdvance(kLetters) / 52;
    const int cy = metrics.height();
    // With cx = 7 and cy = 16 the margins become 14 and 16, the spacings 28 and 20, and a button
    // 105 by 28 with gaps of 21.
    const int hMargin = MulDiv(8, cx, 4);
    const int vMargin = MulDiv(8, cy, 8);
    const int hSpacing = MulDiv(16, cx, 4);
    const int vSpacing = MulDiv(10, cy, 8);
    const int buttonHeight = MulDiv(14, cy, 8);
    const int buttonSpacing = MulDiv(12, cx, 4);
    int buttonWidth = MulDiv(60, cx, 4);
    int buttonCount = 0;
    // The buttons share one width, so the widest caption must be known before any is placed. A
    // caption of 100 pixels raises 105 to 116.
    for (int b = 0; b < kMsgDlgButtonCount; ++b) {
        if (buttons.Contains(TMsgDlgBtn(b))) {
            ++buttonCount;
            buttonWidth = std::max(buttonWidth, CaptionWidth(TMsgDlgBtn(b), metrics) + 16);
        }
    }

    // The text wraps at half the screen's width.
    const QRect screen = ScreenRect();
    // The zero height is no limit: the rectangle returned grows downwards with the wrapped lines.
    const QRect textRect = metrics.boundingRect(QRect(0, 0, screen.width() / 2, 0),
                                                Qt::TextWordWrap | Qt::TextExpandTabs, text);
    // QRect::right() is one less than left plus width, hence the added 1.
    const int textWidth = textRect.right() + 1;
    const int textHeight = textRect.bottom() + 1;
    const bool hasIcon = KindHasIcon(kind);
    int iconTextWidth = textWidth;
    int iconTextHeight = textHeight;
    if (hasIcon) {
        iconTextWidth += 32 + hSpacing;
        iconTextHeight = std::max(iconTextHeight, 32);
    }
    // Three buttons of 105 with gaps of 21 take 357. The separate case for no buttons avoids a
    // negative width from the count of gaps.
    const int groupWidth = buttonCount > 0 ? buttonCount * buttonWidth + (buttonCount - 1) * buttonSpacing : 0;
    const int clientWidth = std::max(iconTextWidth, groupWidth) + 4 * hMargin;
    const int clientHeight = iconTextHeight + buttonHeight + vSpacing + 2 * vMargin;
    form->setFixedSize(clientWidth, clientHeight);
    form->move(screen.x() + screen.width() / 2 - clientWidth / 2, screen.y() + screen.height() / 2 - clientHeight / 2);
    form->setWindowTitle(MsgDlgKindCaption(kind));

    if (hasIcon) {
        auto *image = new QLabel(form);
        image->setObjectName(QStringLiteral("Image"));
        image->setGeometry(hMargin, vMargin, 32, 32);
        image->setPixmap(form->style()->standardIcon(KindPixmap(kind), nullptr, form).pixmap(32, 32));
    }

    auto *label = new QLabel(form);
    label->setObjectName(QStringLiteral("lbMessage"));
    // Keeps angle brackets in a message, such as those in a name, from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    // The difference is the room taken by the icon and its gap, or 0 without an icon: with the
    // sizes above the text starts at 74 or at 14.
    int labelLeft = iconTextWidth - textWidth + hMargin;
    if (form->layoutDirection() == Qt::RightToLeft)
        labelLeft = clientWidth - labelLeft - textWidth;
    label->setGeometry(labelLeft, vMargin + (textHeight < 20 ? 4 : 0), textWidth, textHeight);
    form->FMessage = label;

    const TMsgDlgBtn defaultButton = DefaultMsgDlgButton(buttons);
    const TMsgDlgBtn cancelButton = CancelMsgDlgButton(buttons);
    int x = (clientWidth - groupWidth) / 2;
    // With an icon and a short text this is 32 + 16 + 20 = 68. The client height is then 112,
    // which leaves one margin of 16 below buttons 28 high.
    const int y = iconTextHeight + vMargin + vSpacing;
    for (int i = 0; i < kMsgDlgButtonCount; ++i) {
        const TMsgDlgBtn b = TMsgDlgBtn(i);
        if (!buttons.Contains(b))
            continue;
        auto *button = new QPushButton(MsgDlgButtonCaption(b), form);
        button->setObjectName(QString::fromLatin1(MsgDlgButtonName(b)));
        button->setProperty(kModalResultProperty, MsgDlgButtonResult(b));
        button->setGeometry(x, y, buttonWidth, buttonHeight);
        // A focused auto-default button would take Enter for itself; switched off, Enter stays
        // with the button made default below.
        button->setAutoDefault(false);
        x += buttonWidth + buttonSpacing;
        form->m_buttons[i] = button;
        if (b == mdbHelp) {
            // Help leaves the dialog open. The context is read at the click, because
            // SetHelpContext is called only after the buttons exist.
            QObject::connect(button, &QPushButton::clicked, form,
                             [form] { ShowHelpContext(form->HelpContext()); });
        } else {
            const int result = MsgDlgButtonResult(b);
            QObject::connect(button, &QPushButton::clicked, form, [form, result] { form->done(result); });
        }
    }
    // A default button outside the set has a null entry in m_buttons, which setDefault must not be
    // called on.
    if (buttons.Contains(defaultButton)) {
        form->m_defaultButton = form->m_buttons[defaultButton];
        form->m_defaultButton->setDefault(true);
    }
    if (buttons.Contains(cancelButton)) {
        form->m_cancelButton = form->m_buttons[cancelButton];
        form->m_cancelResult = MsgDlgButtonResult(cancelButton);
    }
    // No control holds the focus when the dialog opens; Enter still presses
    // the default button.
    for (QPushButton *button : form->m_buttons) {
        if (button)
            button->setFocusPolicy(Qt::TabFocus);
    }
    return form;
}

namespace {

QWidget *MainWindowShown()
{
    // The first visible main window found is taken; with none shown the result is nullptr and no
    // window is activated afterwards.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return w;
    return nullptr;
}

// The window the keys go to once a message is answered: the one active when
// it came up, or, when none was (a dialog closed just before), the program's
// main window. A popup (a menu, a list dropped down) closes as soon as
// anything else is clicked, and one made for a single showing goes with it:
// the window it drops from stands in for it.
QPointer<QWidget> WindowBeforeMessage()
{
    QWidget *active = QApplication::activeWindow();
    // Climbs through nested popups to the window that opened them; a popup without a parent ends
    // the search, and the main window is used.
    while (active && active->windowType() == Qt::Popup)
        active = active->parentWidget() ? active->parentWidget()->window() : nullptr;
    if (active && active->isVisible())
        return active;
    return MainWindowShown();
}

// Gives that window the keys again: a closed message leaves no window
// active where no window manager picks the next one, and the keys the user
// types (Ctrl+S among them) would go nowhere.
void ActivateAgain(const QPointer<QWidget> &Window)
{
    // The QPointer turns null when the window was destroyed while the message was open.
    if (!Window || !Window->isVisible())
        return;
    if (QApplication::activeWindow() != Window) {
        Window->activateWindow();
        // activateWindow only asks the window system, which may act later or not at all; this sets
        // Qt's own active window at once, before the focus is examined below.
        QApplication::setActiveWindow(Window);
    }
    // In the main window the keys belong to the active data window (a
    // command that locked the windows meanwhile may have moved the focus
    // to the tool bar).
    auto *area = qobject_cast<QMainWindow *>(Window.data()) ? Window->findChild<QMdiArea *>() : nullptr;
    QMdiSubWindow *sub = area ? area->activeSubWindow() : nullptr;
    QWidget *focus = QApplication::focusWidget();
    // A focus already inside the active data window is left on its control.
    if (sub && (!focus || !sub->isAncestorOf(focus)))
        sub->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace

int ShowOwnMessageDialog(const QString &text, TMsgDlgKind kind, TMsgDlgButtons buttons, const QString &caption,
                         int helpContext)
{
    int result = mrNone;
    const QPointer<QWidget> before = WindowBeforeMessage();
    {
        std::unique_ptr<TMessageForm> form(CreateMessageDialog(text, kind, buttons));
        if (!caption.isEmpty())
            form->setWindowTitle(caption);
        form->SetHelpContext(helpContext);
        const QRect screen = ScreenRect();
        form->move(screen.x() + screen.width() / 2 - form->width() / 2,
                   screen.y() + screen.height() / 2 - form->height() / 2);
        result = form->exec();
    }
    // A window destroyed meanwhile is replaced by whatever is active now, or by the main window.
    ActivateAgain(before ? before : WindowBeforeMessage());
    ProcessPendingMessages();
    return result;
}

// ---- message boxes -------------------------------------------------------------------

std::unique_ptr<QMessageBox> CreateMessageBox(const TMessageRequest &request, QWidget *parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(request.Caption.isEmpty() ? MsgDlgKindCaption(request.Kind) : request.Caption);
    box->setIcon(KindIcon(request.Kind));
    box->setTextFormat(Qt::PlainText);
    box->setText(request.Text);

    // Indexed by TMsgDlgBtn, like kCustomRole, so both tables must follow the order of that
    // enumeration. NoButton marks a button made from its caption, with the role at the same index;
    // for the others Qt supplies the role.
    static const QMessageBox::StandardButton kStandard[kMsgDlgButtonCount] = {
        QMessageBox::Yes,   QMessageBox::YesToAll, QMessageBox::No,     QMessageBox::NoToAll, QMessageBox::NoButton,
        QMessageBox::NoButton, QMessageBox::Ok,    QMessageBox::Cancel, QMessageBox::Ignore,  QMessageBox::Retry,
        QMessageBox::Abort, QMessageBox::NoButton, QMessageBox::Help,
    };
    static const QMessageBox::ButtonRole kCustomRole[kMsgDlgButtonCount] = {
        QMessageBox::YesRole,    QMessageBox::YesRole,    QMessageBox::NoRole,    QMessageBox::NoRole,
        QMessageBox::ActionRole, QMessageBox::AcceptRole, QMessageBox::AcceptRole, QMessageBox::RejectRole,
        QMessageBox::AcceptRole, QMessageBox::AcceptRole, QMessageBox::RejectRole, QMessageBox::YesRole,
        QMessageBox::HelpRole,
    };
    const TMsgDlgBtn defaultButton = DefaultMsgDlgButton(request.Buttons);
    const TMsgDlgBtn cancelButton = CancelMsgDlgButton(request.Buttons);
    for (int i = 0; i < kMsgDlgButtonCount; ++i) {
        const TMsgDlgBtn b = TMsgDlgBtn(i);
        if (!request.Buttons.Contains(b))
            continue;
        QPushButton *button = kStandard[i] != QMessageBox::NoButton
                                  ? box->addButton(kStandard[i])
                                  : box->addButton(MsgDlgButtonCaption(b), kCustomRole[i]);
        // Standard buttons arrive with Qt's own text, which is replaced so that both message forms
        // read alike.
        button->setText(MsgDlgButtonCaption(b));
        button->setObjectName(QString::fromLatin1(MsgDlgButtonName(b)));
        button->setProperty(kModalResultProperty, MsgDlgButtonResult(b));
        if (b == defaultButton)
            box->setDefaultButton(button);
        if (b == cancelButton)
            box->setEscapeButton(button);
    }
    return box;
}

int TQtMessageService::Show(const TMessageRequest &request)
{
    if (request.Form == TMessageRequest::OwnDialog)
        return ShowOwnMessageDialog(request.Text, request.Kind, request.Buttons, request.Caption,
                                    request.HelpContext);
    // The answer that stands if the box is destroyed early or no button of ours was clicked.
    int result = MsgDlgButtonResult(CancelMsgDlgButton(request.Buttons));
    const QPointer<QWidget> before = WindowBeforeMessage();
    {
        // The box stands over that window and goes with it: a window that
        // closes while the box is shown takes the box along, and the answer
        // is the cancel button's.
        const QPointer<QMessageBox> box = CreateMessageBox(request, before).release();
        box->exec();
        // Null when the parent window took the box along; the box must not be touched then.
        if (box) {
            const QAbstractButton *clicked = box->clickedButton();
            if (clicked && clicked->property(kModalResultProperty).isValid())
                result = clicked->property(kModalResultProperty).toInt();
            // release() gave up the ownership, so the box is deleted here, before the keys are
            // given back.
            delete box.data();
        }
    }
    ActivateAgain(before ? before : WindowBeforeMessage());
    ProcessPendingMessages();
    return result;
}

// ---- save dialog filters -----------------------------------------------------------------

QString FilterExtension(const QString &filter, int filterIndex, int currentIndex, const QString &defaultExt)
{
    const int index = filterIndex > 0 ? filterIndex : currentIndex;
    const QStringList parts = filter.split(u'|');
    // Entry n takes parts 2n - 2 and 2n - 1. In "Text|*.txt|Table|*.csv" index 2 needs four parts,
    // and its pattern is part 3, "*.csv".
    if (index <= 0 || parts.size() < 2 * qsizetype(index))
        return defaultExt;
    const QString pattern = parts.at(2 * index - 1).trimmed();
    // The extension: from the last dot of the file name on.
    const qsizetype dot = pattern.lastIndexOf(u'.');
    const qsizetype slash = std::max(pattern.lastIndexOf(u'/'), pattern.lastIndexOf(u'\\'));
    // A dot before the last slash belongs to a folder name. A pattern without a usable dot gives
    // an empty extension, not the default, and "*.a *.b" gives "b", from its last dot.
    QString ext = dot > slash ? pattern.mid(dot).trimmed() : QString();
    ext.remove(u'.');
    return ext.trimmed();
}

void GetSaveDialogFilterExt(const QFileDialog *dialog, int filterIndex, QString &ext)
{
    if (!dialog) {
        ext.clear();
        return;
    }
    // "Description (*.a *.b)" entries as "Description|*.a *.b" pairs.
    QStringList parts;
    const QStringList filters = dialog->nameFilters();
    for (const QString &entry : filters) {
        const qsizetype open = entry.lastIndexOf(u'(');
        const qsizetype close = entry.lastIndexOf(u')');
        // "Text (*.txt)" yields itself and "*.txt"; an entry without brackets serves as its own
        // pattern. Two parts are added either way, which keeps the pairs aligned for
        // FilterExtension.
        parts << entry << (open >= 0 && close > open ? entry.mid(open + 1, close - open - 1) : entry);
    }
    // A selected filter not in the list gives -1 + 1 = 0, for which FilterExtension falls back to
    // the default suffix unless filterIndex names an entry.
    const int current = int(filters.indexOf(dialog->selectedNameFilter())) + 1;
    ext = FilterExtension(parts.join(u'|'), filterIndex, current, dialog->defaultSuffix());
}
