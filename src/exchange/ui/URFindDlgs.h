#pragma once
// The small find window of a list (text, whole word, letter case,
// direction) and the list search it drives.

#include <QDialog>
#include <QPoint>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

enum TSearchOption { soSearchBack = 1, soCaseSensitive = 2, soWholeWord = 4 };
using TSearchOptions = int;

// The index of the next line of Strings after (or, with soSearchBack,
// before) Start whose part after its first tab, trimmed, holds Text; when
// none is found the user may go on from the other end of the list. Start
// when nothing is found.
int FindInStrings(const QStringList &Strings, const QString &Text, int Start, TSearchOptions Options);

class TURFindDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TURFindDlg(QWidget *AParent = nullptr);

    // Shows the window in front of the others; always true.
    bool Execute();

    QString TextToFind() const;
    bool WholeWord() const { return FSearchOptions & soWholeWord; }
    bool CaseSensitive() const { return FSearchOptions & soCaseSensitive; }
    bool SearchDown() const { return !(FSearchOptions & soSearchBack); }
    TSearchOptions SearchOptions() const { return FSearchOptions; }
    QPoint Position() const { return pos(); }
    // Moves the window without activating it.
    void SetPosition(const QPoint &Value) { move(Value); }
    const std::function<void(TURFindDlg *)> &OnFind() const { return FOnFind; }
    // No handler hides the window.
    void SetOnFind(std::function<void(TURFindDlg *)> Value);
    // Called when the window hides.
    std::function<void(TURFindDlg *)> OnHide;

    QLineEdit *edFind = nullptr;
    QCheckBox *cbWholeWord = nullptr;
    QCheckBox *cbCaseSensitive = nullptr;
    QRadioButton *rbDown = nullptr;
    QRadioButton *rbUp = nullptr;
    QPushButton *buFind = nullptr;
    QPushButton *buClose = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    void reject() override;

private:
    void RunFind();
    void ReadOptions();
    void UpdateButtons();

    std::function<void(TURFindDlg *)> FOnFind;
    TSearchOptions FSearchOptions = 0;
    // Non-zero while a search runs: the window neither searches again nor closes.
    int FLockCount = 0;
};
