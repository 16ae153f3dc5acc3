#pragma once
// The classifier code picker: one code of a flat classifier (forms of
// ownership, legal forms, kinds of activity) from a two-column list. The user
// types the beginning of a code in the search edit and the list follows; a
// character that cannot begin a code is removed as it is typed.

#include "EnterpriseTables.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTreeWidget;

enum TSelectKind { skNone, skOKONX, skKFS, skOPF, skOKVED };

// Whether Text follows Mask: not longer, a digit where the mask has '0' or
// '9', the mask's own character elsewhere.
bool CodeMatchesMask(const QString &Text, const QString &Mask);
// Text with its first character that breaks Mask removed; Position receives
// the place of the removed character (-1 when nothing was removed).
QString CorrectToMask(const QString &Text, const QString &Mask, int &Position);

class TOKONXEdDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TOKONXEdDlg(TDM &Tables, QWidget *Parent = nullptr);
    ~TOKONXEdDlg() override;

    TSelectKind SelectKind() const { return m_eSelectKind; }
    // The caption and the search edit's limit follow the kind.
    void SetSelectKind(TSelectKind Kind);
    const QString &SelectID() const { return m_strSelectID; }
    // Stores the code and makes its row current.
    void SetSelectID(const QString &Code);

    bool Execute();
    void done(int Result) override;

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    TCodeTable *Table() const;
    bool IsValidSearchText(const QString &Text) const;
    void SearchEdChange();
    void DataChange();
    void ShowCurrentRow();

    TDM &m_dm;
    TSelectKind m_eSelectKind = skNone;
    int m_bookmark = -1;
    QString m_strSelectID;
    bool m_started = false;
    bool m_searchFocused = false;
    bool m_searching = false;
    bool m_scrollPending = false;

    QLineEdit *m_search = nullptr;
    QTreeWidget *m_list = nullptr;
    QPushButton *m_ok = nullptr;
};
