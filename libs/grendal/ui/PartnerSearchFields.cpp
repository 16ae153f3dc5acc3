/*
 * Couples a text field to a list that it reaches only through three callbacks. Typing moves the
 * list's selection, and leaving the field replaces the typed beginning with the selected row's
 * text.
 */
#include "PartnerSearchFields.h"

#include "CustomerRecords.h"

#include <QLabel>

using namespace Qt::StringLiterals;

TPartnerSearchField::TPartnerSearchField(QWidget *Parent, std::function<QStringList()> Rows,
                                         std::function<int()> Current, std::function<void(int)> Select)
    : QLineEdit(Parent), m_caption(new QLabel(u"&Найти:"_s, Parent)), m_rows(std::move(Rows)),
      m_current(std::move(Current)), m_select(std::move(Select))
{
    setObjectName(u"edSearch"_s);
    m_caption->setObjectName(u"lbSearch"_s);
    m_caption->setBuddy(this);
    connect(this, &QLineEdit::textChanged, this, &TPartnerSearchField::Search);
}

void TPartnerSearchField::Search()
{
    // Dialogs also set this text from code to show their current row; without the focus such a
    // change must not move the selection.
    if (!hasFocus())
        return;
    const QStringList rows = m_rows();
    if (rows.isEmpty())
        return;
    // A text that no row begins with gives a negative index and leaves the selection alone.
    const int index = text().isEmpty() ? 0 : FindPrefixIndex(rows, text());
    if (index >= 0)
        m_select(index);
}

void TPartnerSearchField::focusOutEvent(QFocusEvent *Event)
{
    QLineEdit::focusOutEvent(Event);
    const int row = m_current();
    if (!text().isEmpty() && row >= 0)
        setText(m_rows().value(row));
}
