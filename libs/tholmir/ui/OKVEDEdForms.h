#pragma once
// The activity classifier picker: one entry of the OKVED table from a grid,
// with a search by the beginning of a code or by a title (beginning with or
// containing the text) that a second press continues from the entry found
// last. The dialog browses the table's shared current record: it opens on
// it, and the record it leaves on stays current for the next picker or
// look-up.

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QPushButton;
class QTableWidget;
class QToolButton;

enum TSelectKind { skOKONX, skKFS, skOPF, skOKVED };
enum TSearchField { sfCode, sfTitle };
enum TSearchType { stByCode, stByFirstChars, stByTitle };

class TOkvedEdDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TOkvedEdDlg(QWidget *Parent = nullptr);

    // Shows the dialog; on OK the chosen code and title go into Code and
    // Title and the answer is true; otherwise both stay as they were.
    bool Execute(TSelectKind Kind, QString &Code, QString &Title);

    TSelectKind SelectKind() const { return m_eSelectKind; }
    void SetSelectKind(TSelectKind Kind);
    const QString &SelectCode() const { return m_strSelectCode; }
    void SetSelectCode(const QString &Code) { m_strSelectCode = Code; }
    const QString &SelectTitle() const { return m_strSelectTitle; }
    TSearchType CurrentSearchType() const { return m_SearchType; }
    void SetCurrentSearchType(TSearchType Type);
    TSearchField SearchField() const { return m_SearchField; }

protected:
    void showEvent(QShowEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    // ---- control events ----
    void OkBtnClick();
    void HelpBtnClick();
    void TblDblClick();
    void cbSearchFieldChange();
    void cbSearchTypeChange();
    void cbSearchChange();
    void buSearchClick();

    // The code column as wide as the classifier's codes, the titles in the rest.
    void FormResize();
    int CurrentRow() const;
    void GoToRow(int Row);
    QString CodeAt(int Row) const;
    QString TitleAt(int Row) const;
    void Search(const QString &Text);

    QComboBox *cbSearchField = nullptr;
    QComboBox *cbSearchType = nullptr;
    QComboBox *cbSearch = nullptr;
    QToolButton *buSearch = nullptr;
    QTableWidget *TBL = nullptr;
    QPushButton *OkBtn = nullptr;

    TSelectKind m_eSelectKind = skOKVED;
    QString m_strSelectCode;
    QString m_strSelectTitle;
    TSearchType m_SearchType = stByCode;
    TSearchField m_SearchField = sfCode;
    int m_nSearchIndex = 0;
    QString m_sSearchString;
    int m_nCurrentIdent = 0;
    QStringList m_HistoryList[2];
};
