#pragma once
// The "&Найти:" field above a list of partners. While it has the focus, each
// change of its text selects a row of the list: the first one for an empty
// text, else the first row whose text begins with it (the rows being in name
// order). Leaving the field with a text puts the selected row's whole text
// into it.

#include <QLineEdit>

#include <functional>

class QLabel;

class TPartnerSearchField : public QLineEdit
{
public:
    // Rows gives the texts of the list's rows, Current the selected row (-1
    // for none), Select selects a row.
    TPartnerSearchField(QWidget *Parent, std::function<QStringList()> Rows, std::function<int()> Current,
                        std::function<void(int)> Select);

    // The caption "&Найти:" that leads to the field.
    QLabel *Caption() const { return m_caption; }

protected:
    void focusOutEvent(QFocusEvent *Event) override;

private:
    void Search();

    QLabel *m_caption;
    std::function<QStringList()> m_rows;
    std::function<int()> m_current;
    std::function<void(int)> m_select;
};
