#pragma once
// A generic wizard: a frame window that hosts a list of pages and moves
// between them with Back, Next (which turns into "OK" on the last page),
// Cancel and Help, and the base of its pages. Neither knows what the pages
// edit.
//
// A page learns of its life through the virtual operations below: once when
// added, each time it becomes the visible page, and when a button is pressed
// on it. The frame decides which page is shown; a page that refuses to
// advance simply leaves the index where it was.

#include <QDialog>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class TwndWizardFrame;

// Which of the step buttons are enabled.
enum TEnabledStep { esNone, esPrev, esNext, esBoth };

class TwndWizardPage : public QWidget
{
    Q_OBJECT
public:
    explicit TwndWizardPage(QWidget *Owner = nullptr);

    // ---- operations introduced, in the class's own order ----
    // The text of the frame's title line while the page is shown.
    virtual QString QueryPageTitle() const { return windowTitle(); }
    virtual QString QueryPageHint() const { return toolTip(); }
    // Remembers the hosting frame (a null frame is ignored).
    virtual void SetMainWnd(TwndWizardFrame *Frame);
    virtual void OnPostAddToFrame() {}
    virtual void OnActivated() {}
    virtual void OnNext() {}
    virtual void OnPrev() {}
    virtual void OnCancel() {}
    virtual void OnFinish() {}
    virtual void OnHelp() {}

    // Run once the page's controls exist (when a frame takes the page).
    void ApplyThemeAdjustments();

    TwndWizardFrame *MainWnd() const { return m_MainWnd; }
    int Index() const { return m_nIndex; }

private:
    friend class TwndWizardFrame;
    TwndWizardFrame *m_MainWnd = nullptr;
    int m_nIndex = -1;
};

class TwndWizardFrame : public QDialog
{
    Q_OBJECT
public:
    explicit TwndWizardFrame(QWidget *Owner = nullptr);
    ~TwndWizardFrame() override;

    // ---- operations introduced, in the class's own order ----
    virtual void SetPageTitle(const QString &Title);
    virtual void SetPageHint(const QString &Hint);
    // Next reads "Впере&д >" and only moves on ...
    virtual void SetStdNextBtnTitle();
    // ... or reads "OK" and closes the wizard confirmed.
    virtual void SetStdFinishBtnTitle();
    virtual void SetEnableStepBtn(TEnabledStep Step);
    // The index of the page to show, one up or down; an index outside the
    // pages is ignored.
    virtual void IncrementPageIdx();
    virtual void DecrementPageIdx();
    // The frame takes the page (it frees it) and tells it so.
    virtual void AddPage(TwndWizardPage *Page);
    // Shows the page of the current index and lets it set the buttons; a
    // page that fails to come up leaves the frame without an active page.
    virtual void ActivateCurrentPage();

    TwndWizardPage *ActivePage() const { return m_pageActive; }
    int CurrentPageIndex() const { return m_nCurrentActivePage; }
    int PageCount() const { return int(m_PageList.size()); }
    bool NextIsFinish() const { return m_bNextIsFinish; }

    // ---- inherited operations answered here ----
    void reject() override;

protected:
    void showEvent(QShowEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

    QLabel *pnPageTitle = nullptr;
    QStackedWidget *pnDock = nullptr;
    QLabel *m_waitText = nullptr;
    QWidget *pnBottom = nullptr;
    QPushButton *btnPrev = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnHelp = nullptr;

private:
    void PrevClick();
    void NextClick();
    void HelpClick();

    int m_nCurrentActivePage = 0;
    bool b_InDestroy = false;
    bool m_bNextIsFinish = false;
    std::vector<TwndWizardPage *> m_PageList;
    TwndWizardPage *m_pageActive = nullptr;
};
