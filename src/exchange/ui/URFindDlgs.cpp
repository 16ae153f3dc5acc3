/*
 * Searches a list of strings for a text, and shows a small non-modal window where the user enters
 * that text and its options. The window does not search by itself: pressing the find button runs a
 * callback supplied by the owner, which receives the dialog and can read the text from it. A lock
 * count spans that callback, and while it is above zero both buttons are disabled and requests to
 * close are refused. FindInStrings is independent of the window and works from a current index,
 * asking the user before it wraps round.
 */
#include "exchange/ui/URFindDlgs.h"

#include "core/MessageService.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Codes 0 to 32 separate words, so tabs and line feeds count as well as spaces. Punctuation does
// not: "car," is one word and differs from "car".
bool IsWordBreak(QChar C)
{
    return C.unicode() <= 32;
}

bool LineMatches(const QString &Line, const QString &Text, TSearchOptions Options)
{
    // Only the part after the first tab is searched: "12\tRed car" gives "Red car". Without a tab
    // indexOf returns -1, so mid(0) keeps the whole line.
    const QString part = Line.mid(Line.indexOf(u'\t') + 1).trimmed();
    const Qt::CaseSensitivity cs = (Options & soCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (!(Options & soWholeWord))
        return part.contains(Text, cs);
    qsizetype i = 0;
    while (i < part.size()) {
        while (i < part.size() && IsWordBreak(part.at(i)))
            ++i;
        qsizetype end = i;
        while (end < part.size() && !IsWordBreak(part.at(end)))
            ++end;
        if (end > i && QStringView(part).mid(i, end - i).compare(Text, cs) == 0)
            return true;
        i = end;
    }
    return false;
}

}  // namespace

// Start is the current index and is skipped at first, so repeated calls move on to the next match.
// With five strings and Start 2, a forward search tries 3 and 4, asks, then tries 0 and 1, and
// finally 2. Start -1 covers the whole list in the first forward pass. Start is also returned on
// refusal or failure, so the result alone does not prove a match.
int FindInStrings(const QStringList &Strings, const QString &Text, int Start, TSearchOptions Options)
{
    const int count = int(Strings.size());
    const bool back = Options & soSearchBack;
    if (back) {
        for (int i = std::min(Start, count) - 1; i >= 0; --i)
            if (LineMatches(Strings.at(i), Text, Options))
                return i;
    } else {
        for (int i = std::max(Start, -1) + 1; i < count; ++i)
            if (LineMatches(Strings.at(i), Text, Options))
                return i;
    }
    const QString question = u"Строка \"%1\" не найдена.\nпродолжить поиск с %2 списка?"_s.arg(
        Text, back ? u"конца"_s : u"начала"_s);
    if (ConfirmYesNo(question) != mrYes)
        return Start;
    if (back) {
        for (int i = count - 1; i > Start; --i)
            if (LineMatches(Strings.at(i), Text, Options))
                return i;
    } else {
        for (int i = 0; i < Start && i < count; ++i)
            if (LineMatches(Strings.at(i), Text, Options))
                return i;
    }
    // The current string is tried last; if it is the only match, it is returned without the "not
    // found" message.
    if (Start >= 0 && Start < count && LineMatches(Strings.at(Start), Text, Options))
        return Start;
    // QPointer becomes null if that window is destroyed while the message is up, so the check
    // below never touches a deleted widget.
    QPointer<QWidget> active = QApplication::activeWindow();
    ShowInfo(u"Поиск в списке завершен. Строка \"%1\" не найдена"_s.arg(Text));
    if (active)
        active->activateWindow();
    return Start;
}

TURFindDlg::TURFindDlg(QWidget *AParent)
    : QDialog(AParent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(u"Поиск"_s);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    auto *main = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *line = new QHBoxLayout;
    auto *label = new QLabel(u"Найти:"_s, this);
    edFind = new QLineEdit(this);
    label->setBuddy(edFind);
    line->addWidget(label);
    line->addWidget(edFind);
    left->addLayout(line);
    auto *options = new QHBoxLayout;
    auto *checks = new QVBoxLayout;
    cbWholeWord = new QCheckBox(u"Слово целиком"_s, this);
    cbCaseSensitive = new QCheckBox(u"С учетом регистра"_s, this);
    checks->addWidget(cbWholeWord);
    checks->addWidget(cbCaseSensitive);
    options->addLayout(checks);
    auto *direction = new QGroupBox(u" Направление поиска "_s, this);
    auto *radios = new QHBoxLayout(direction);
    rbDown = new QRadioButton(u"Вниз"_s, direction);
    rbUp = new QRadioButton(u"Вверх"_s, direction);
    rbDown->setChecked(true);
    radios->addWidget(rbDown);
    radios->addWidget(rbUp);
    options->addWidget(direction);
    left->addLayout(options);
    main->addLayout(left);
    auto *buttons = new QVBoxLayout;
    buFind = new QPushButton(u"Искать"_s, this);
    buFind->setDefault(true);
    buClose = new QPushButton(u"Закрыть"_s, this);
    buttons->addWidget(buFind);
    buttons->addWidget(buClose);
    buttons->addStretch();
    main->addLayout(buttons);

    connect(buFind, &QPushButton::clicked, this, [this] { RunFind(); });
    connect(buClose, &QPushButton::clicked, this, [this] { reject(); });
    // Enter in the text presses the default button "Искать".
    connect(edFind, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    // Changing direction toggles both radio buttons and so runs ReadOptions twice. That does no
    // harm, because each run rebuilds the whole mask from the controls.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{cbWholeWord, cbCaseSensitive, rbDown, rbUp})
        connect(b, &QAbstractButton::toggled, this, [this] { ReadOptions(); });
    UpdateButtons();
}

bool TURFindDlg::Execute()
{
    show();
    raise();
    return true;
}

QString TURFindDlg::TextToFind() const
{
    return edFind->text();
}

// An empty function withdraws the search and hides the window directly, even during a lock, since
// it does not go through reject().
void TURFindDlg::SetOnFind(std::function<void(TURFindDlg *)> Value)
{
    FOnFind = std::move(Value);
    if (!FOnFind)
        hide();
    UpdateButtons();
}

void TURFindDlg::ReadOptions()
{
    FSearchOptions = (cbWholeWord->isChecked() ? soWholeWord : 0) | (cbCaseSensitive->isChecked() ? soCaseSensitive : 0) |
                     (rbUp->isChecked() ? soSearchBack : 0);
}

void TURFindDlg::UpdateButtons()
{
    buFind->setEnabled(FLockCount == 0 && FOnFind && !edFind->text().trimmed().isEmpty());
    buClose->setEnabled(FLockCount == 0);
}

void TURFindDlg::RunFind()
{
    // Repeats the conditions that enable the button, so a direct call obeys them too.
    if (FLockCount > 0 || !FOnFind || edFind->text().trimmed().isEmpty())
        return;
    // The callback may run its own event loop, for example in a message box, and the lock stops a
    // second search from starting there. The callback must not delete the dialog, whose members
    // are used afterwards.
    ++FLockCount;
    UpdateButtons();
    try {
        FOnFind(this);
    } catch (...) {
        // The lock is released before rethrowing; otherwise the window would stay disabled and
        // could not be closed by the user.
        --FLockCount;
        UpdateButtons();
        throw;
    }
    --FLockCount;
    UpdateButtons();
}

void TURFindDlg::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    edFind->setFocus();
}

void TURFindDlg::hideEvent(QHideEvent *Event)
{
    QDialog::hideEvent(Event);
    if (OnHide)
        OnHide(this);
}

void TURFindDlg::closeEvent(QCloseEvent *Event)
{
    if (FLockCount > 0) {
        Event->ignore();
        return;
    }
    QDialog::closeEvent(Event);
}

// Hides the dialog instead of finishing it with a result code, so the text and options are still
// there at the next Execute().
void TURFindDlg::reject()
{
    if (FLockCount == 0)
        hide();
}
