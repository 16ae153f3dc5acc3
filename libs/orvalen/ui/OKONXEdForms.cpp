/*
 * Shows the rows of one classifier in a two-column list and keeps the code of the chosen row. The
 * kind picks the table, and that table's Current row is the shared state: list moves and searches
 * write it, while ShowCurrentRow and DataChange bring the list and the edit in line with it. As
 * each side changes the other, m_scrollPending, m_searching and m_searchFocused keep these updates
 * from setting one another off. The kind has to be set first, then the start code, then Execute
 * runs the dialog; the list is filled when it is first shown.
 */
#include "ui/OKONXEdForms.h"

#include "ui/OrgDlgSupport.h"

#include "core/HelpContexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Both 0 and 9 stand for one digit here; any other character stands for itself.
constexpr char16_t kCodeMask[] = u"00.99.99";

// Name goes into the window title, Limit bounds the search edit, and Sample is a code of full
// length from which the code column gets its width.
struct TKindDef {
    const char16_t *Name;
    int Limit;
    const char16_t *Sample;
};

// The search edit takes as many characters as the kind's codes have.
TKindDef KindDef(TSelectKind Kind)
{
    switch (Kind) {
    case skOKONX: return {u"отраслей народного хозяйства", 5, u"00000"};
    case skKFS: return {u"ОКФС", 2, u"00"};
    case skOPF: return {u"ОКОПФ", 5, u"00000"};
    case skOKVED: return {u"ОКВЭД", 8, u"00.00.00"};
    case skNone: break;
    }
    // 32767 is QLineEdit's own default length, so without a kind the edit is not limited further.
    return {u"", 32767, u"00"};
}

bool MaskTakesDigit(QChar M)
{
    return M == u'0' || M == u'9';
}

} // namespace

// Accepts the beginning of a code as well as a whole one, since it is asked while the user types.
// For 00.99.99 the texts "01", "01." and "01.2" pass, "012" fails because its third character is
// not the dot, and an empty text passes.
bool CodeMatchesMask(const QString &Text, const QString &Mask)
{
    if (Text.size() > Mask.size())
        return false;
    for (qsizetype i = 0; i < Text.size(); ++i)
        if (MaskTakesDigit(Mask[i]) ? !Text[i].isDigit() : Text[i] != Mask[i])
            return false;
    return true;
}

// Takes out the first character that breaks the mask and sets Position to its index, or to -1 when
// the text fits and comes back unchanged. At most one character goes per call: for 00.99.99, "01x"
// becomes "01" with Position 2.
QString CorrectToMask(const QString &Text, const QString &Mask, int &Position)
{
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const bool fits = i < Mask.size() && (MaskTakesDigit(Mask[i]) ? Text[i].isDigit() : Text[i] == Mask[i]);
        if (!fits) {
            Position = int(i);
            return Text.left(i) + Text.mid(i + 1);
        }
    }
    Position = -1;
    return Text;
}

TOKONXEdDlg::TOKONXEdDlg(TDM &Tables, QWidget *Parent) : QDialog(Parent), m_dm(Tables)
{
    setObjectName(u"OKONXEdDlg"_s);
    resize(495, 262);
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"SearchEd"_s);
    m_search->installEventFilter(this);
    auto *searchLabel = new QLabel(u"Код:"_s, this);
    searchLabel->setBuddy(m_search);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(u"CodeList"_s);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({u"Код"_s, u"Наименование"_s});
    m_list->setRootIsDecorated(false);
    // A row's place in the list is its index in the table's Rows, both for Current and for
    // ShowCurrentRow; sorting the view would break that.
    m_list->setSortingEnabled(false);
    m_list->header()->setSectionsMovable(false);
    m_list->installEventFilter(this);

    m_ok = new QPushButton(u"OK"_s, this);
    m_ok->setDefault(true);
    auto *cancel = new QPushButton(u"Отмена"_s, this);
    cancel->setAutoDefault(false);
    auto *help = new QPushButton(u"&Помощь"_s, this);
    help->setAutoDefault(false);

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_search);
    searchRow->addStretch();
    auto *left = new QVBoxLayout;
    left->addLayout(searchRow);
    left->addWidget(m_list, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addStretch();
    auto *top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowHelpContext(10993); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    // Current is written before DataChange, which reads the code from it. Moves made by the dialog
    // itself run under m_scrollPending and are ignored.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] {
        if (m_scrollPending)
            return;
        if (TCodeTable *t = Table(); t && m_list->currentItem())
            t->Current = m_list->indexOfTopLevelItem(m_list->currentItem());
        DataChange();
    });
    // textChanged fires for setText and clear too, not only for typing, so SearchEdChange has to
    // tell the user's changes from the dialog's own.
    connect(m_search, &QLineEdit::textChanged, this, [this] { RunHandler([this] { SearchEdChange(); }); });
}

TOKONXEdDlg::~TOKONXEdDlg() = default;

// Kinds without a table here give null, and then the list stays empty; each caller tests for it.
TCodeTable *TOKONXEdDlg::Table() const
{
    switch (m_eSelectKind) {
    case skKFS: return &m_dm.Classifier(TClassifierKind::KFS);
    case skOPF: return &m_dm.Classifier(TClassifierKind::OPF);
    case skOKVED: return &m_dm.Classifier(TClassifierKind::OKVED);
    default: return nullptr;
    }
}

void TOKONXEdDlg::SetSelectKind(TSelectKind Kind)
{
    m_eSelectKind = Kind;
    const TKindDef def = KindDef(Kind);
    setWindowTitle(Kind == skNone ? QString() : u"Справочник %1"_s.arg(QString::fromUtf16(def.Name)));
    m_search->setMaxLength(def.Limit);
}

// Looks the code up in the table of the current kind, so the kind must be set before. A code not
// found leaves Current where it was.
void TOKONXEdDlg::SetSelectID(const QString &Code)
{
    m_strSelectID = Code;
    if (TCodeTable *t = Table())
        if (const int row = t->IndexOf(Code); row >= 0)
            t->Current = row;
}

// The code follows the list while the user browses and is not put back on Cancel, so it counts as
// a choice only when this returns true.
bool TOKONXEdDlg::Execute()
{
    return exec() == Accepted;
}

void TOKONXEdDlg::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // The list is filled once; showing the same dialog again keeps its rows, whatever kind is set
    // by then.
    if (m_started)
        return;
    TCodeTable *t = Table();
    // A start code set before the first show has already moved Current, so the row remembered for
    // Cancel is that code's row.
    m_bookmark = t ? t->Current : -1;
    // Clearing and filling can change the current item, which must not be written into the table
    // as a choice.
    m_scrollPending = true;
    m_list->clear();
    if (t) {
        QList<QTreeWidgetItem *> items;
        items.reserve(qsizetype(t->Rows.size()));
        for (const TCodeTitle &row : t->Rows)
            items.append(new QTreeWidgetItem({row.Code, row.Title.trimmed()}));
        m_list->addTopLevelItems(items);
    }
    // The code column is as wide as the widest code of the kind.
    const TKindDef def = KindDef(m_eSelectKind);
    const QFontMetrics metrics(m_list->font());
    const int codeWidth = qMax(metrics.horizontalAdvance(u"Код"_s), metrics.horizontalAdvance(QString::fromUtf16(def.Sample))) + 16;
    m_list->setColumnWidth(0, codeWidth);
    // Plain numbers line up at their right end; dotted OKVED codes stay at the left, where their
    // groups line up.
    if (m_eSelectKind != skOKVED)
        for (int i = 0; i < m_list->topLevelItemCount(); ++i)
            m_list->topLevelItem(i)->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    m_scrollPending = false;
    // DataChange does nothing until this is set, so it has to precede the call below, which puts
    // the first code into the edit.
    m_started = true;
    ShowCurrentRow();
    DataChange();
    m_list->setFocus();
}

void TOKONXEdDlg::ShowCurrentRow()
{
    const TCodeTable *t = Table();
    if (!t || t->Current < 0 || t->Current >= m_list->topLevelItemCount())
        return;
    // The flag is a plain bool and not a counter: this method clears it on leaving, so it must not
    // be called from a stretch that still needs it set. That is why showEvent drops the flag
    // first.
    m_scrollPending = true;
    QTreeWidgetItem *item = m_list->topLevelItem(t->Current);
    m_list->setCurrentItem(item);
    m_list->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    m_scrollPending = false;
}

// The list's current row changed: its code becomes the choice, and the search
// edit shows it unless the user is typing there.
void TOKONXEdDlg::DataChange()
{
    if (!m_started || m_scrollPending || m_searchFocused)
        return;
    // Keeps the setText below from being taken for a search.
    m_scrollPending = true;
    const TCodeTable *t = Table();
    m_strSelectID = t ? t->CurrentCode() : QString();
    m_search->setText(m_strSelectID);
    m_scrollPending = false;
}

bool TOKONXEdDlg::IsValidSearchText(const QString &Text) const
{
    const QString text = Text.trimmed();
    if (m_eSelectKind == skOKVED)
        return CodeMatchesMask(text, QString::fromUtf16(kCodeMask));
    bool ok = false;
    // The other kinds need a whole number of at least 1: "05" is read as 5 and searched for as
    // typed, while "0" alone starts no search yet.
    return text.toInt(&ok) >= 1 && ok;
}

void TOKONXEdDlg::SearchEdChange()
{
    if (m_scrollPending || !m_searchFocused || m_searching)
        return;
    m_searching = true;
    // Clears the flag on each of the returns below. While it is set, the setText of a corrected
    // text doesn't start this method again.
    const auto done = qScopeGuard([this] { m_searching = false; });
    const QString text = m_search->text().trimmed();
    if (IsValidSearchText(text)) {
        TCodeTable *t = Table();
        if (!t || text.isEmpty())
            return;
        // The first row in table order whose code begins with the text wins; if there is none, the
        // previous row and code stay chosen.
        for (size_t i = 0; i < t->Rows.size(); ++i)
            if (t->Rows[i].Code.startsWith(text)) {
                t->Current = int(i);
                m_strSelectID = t->Rows[i].Code;
                ShowCurrentRow();
                break;
            }
        return;
    }
    int position = -1;
    // The untrimmed text is corrected, because the position found is used as the cursor position
    // in the edit.
    const QString corrected = CorrectToMask(m_search->text(), QString::fromUtf16(kCodeMask), position);
    if (position < 0)
        return;
    m_search->setText(corrected);
    m_search->setCursorPosition(position);
}

bool TOKONXEdDlg::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::FocusIn) {
        if (Watched == m_search) {
            // While the user types, moving through the list leaves the typed text alone.
            m_searchFocused = true;
            // The edit is emptied for a new search without SearchEdChange seeing it, so the choice
            // made so far stands until a typed text finds another row.
            m_scrollPending = true;
            m_search->clear();
            m_scrollPending = false;
        } else if (Watched == m_list) {
            // The flag has to fall before DataChange, which does nothing while it is set. The
            // typed beginning is then replaced by the full code of the row found.
            m_searchFocused = false;
            DataChange();
        }
    } else if (Event->type() == QEvent::FocusOut && Watched == m_search) {
        m_searchFocused = false;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TOKONXEdDlg::done(int Result)
{
    // Cancel puts the classifier back on the row it stood on, so a later look-up starts there.
    if (Result != Accepted)
        if (TCodeTable *t = Table())
            t->Current = m_bookmark;
    QDialog::done(Result);
}
