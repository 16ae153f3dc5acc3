/*
 * Runs a wizard dialog as a list of pages and one current index. A press of Back or Next goes to
 * the active page first; its OnPrev or OnNext may move the index, and ActivateCurrentPage then
 * shows the page the index points to. Pages must be added before an activation can show anything.
 * The active page pointer is the gate for the button handlers: while it is null, Back, Next and
 * Help do nothing and Cancel just closes the window.
 */
#include "WizardFrames.h"

#include "core/AppConfig.h"
#include "core/Exceptions.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// An error of a page coming up is no reason to stop the wizard, but it must
// not vanish either: it goes to the system log.
void LogActivationError(const QString &text)
{
    AppConfig::WriteSystemLog(u"Tholmir"_s, u"Страница мастера не открылась: "_s + text);
}

} // namespace

// ---- TwndWizardPage ---------------------------------------------------------------------

TwndWizardPage::TwndWizardPage(QWidget *Owner) : QWidget(Owner)
{
    setWindowFlags(Qt::Widget);
}

void TwndWizardPage::ApplyThemeAdjustments()
{
    // A styled platform paints a bevelled panel with its parent's background;
    // the tooltip-coloured information panels keep their colour and get one
    // plain border instead. Fonts carry no character set here, and tool
    // buttons look alike on every style, so nothing else needs adjusting.
    for (QFrame *panel : findChildren<QFrame *>()) {
        if (panel->backgroundRole() != QPalette::ToolTipBase || panel->frameShape() == QFrame::NoFrame)
            continue;
        panel->setFrameShape(QFrame::Box);
        panel->setFrameShadow(QFrame::Plain);
        panel->setLineWidth(1);
        panel->setAutoFillBackground(true);
    }
}

void TwndWizardPage::SetMainWnd(TwndWizardFrame *Frame)
{
    if (Frame)
        m_MainWnd = Frame;
}

// ---- TwndWizardFrame --------------------------------------------------------------------

TwndWizardFrame::TwndWizardFrame(QWidget *Owner) : QDialog(Owner)
{
    setWindowTitle(u"Общий заголовок диалога"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(515, 268);

    pnPageTitle = new QLabel(u"Страница 1 "_s, this);
    pnPageTitle->setObjectName(u"pnPageTitle"_s);
    pnPageTitle->setFixedHeight(17);
    pnPageTitle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = pnPageTitle->font();
    bold.setBold(true);
    pnPageTitle->setFont(bold);
    pnPageTitle->setForegroundRole(QPalette::Highlight);

    pnDock = new QStackedWidget(this);
    pnDock->setObjectName(u"pnDock"_s);
    m_waitText = new QLabel(u"Немного подождите...."_s, pnDock);
    m_waitText->setAlignment(Qt::AlignCenter);
    // The wait text takes slot 0 of the stack, so it shows until a page is activated, and page 0
    // sits in slot 1; pages are therefore raised by widget, not by index.
    pnDock->addWidget(m_waitText);

    auto *bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);

    pnBottom = new QWidget(this);
    btnPrev = new QPushButton(u"< Назад"_s, pnBottom);
    btnPrev->setObjectName(u"btnPrev"_s);
    btnNext = new QPushButton(u"Вперед >"_s, pnBottom);
    btnNext->setObjectName(u"btnNext"_s);
    btnNext->setDefault(true);
    btnCancel = new QPushButton(u"Отмена"_s, pnBottom);
    btnCancel->setObjectName(u"btnCancel"_s);
    btnHelp = new QPushButton(u"Помощь"_s, pnBottom);
    btnHelp->setObjectName(u"btnHelp"_s);
    // An auto-default button becomes the default while it has the focus; switching that off here
    // keeps Enter with Next.
    for (QPushButton *b : {btnPrev, btnCancel, btnHelp})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout(pnBottom);
    buttons->addStretch();
    for (QPushButton *b : {btnPrev, btnNext, btnCancel, btnHelp})
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnPageTitle);
    layout->addWidget(pnDock, 1);
    layout->addWidget(bevel);
    layout->addWidget(pnBottom);

    connect(btnPrev, &QPushButton::clicked, this, &TwndWizardFrame::PrevClick);
    connect(btnNext, &QPushButton::clicked, this, &TwndWizardFrame::NextClick);
    connect(btnCancel, &QPushButton::clicked, this, &TwndWizardFrame::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TwndWizardFrame::HelpClick);
}

TwndWizardFrame::~TwndWizardFrame()
{
    // Set before any page is deleted: a late ActivateCurrentPage returns at once, and with no
    // active page the click handlers do nothing.
    b_InDestroy = true;
    m_pageActive = nullptr;
    for (TwndWizardPage *page : m_PageList) {
        // A control that loses the focus while it goes must not call back
        // into the page half destroyed around it.
        for (QObject *child : page->findChildren<QObject *>())
            QObject::disconnect(child, nullptr, page, nullptr);
        delete page;
    }
    m_PageList.clear();
}

void TwndWizardFrame::SetPageTitle(const QString &) {}

void TwndWizardFrame::SetPageHint(const QString &Hint)
{
    pnPageTitle->setText(Hint + u' ');
}

void TwndWizardFrame::SetStdNextBtnTitle()
{
    btnNext->setText(u"Впере&д >"_s);
    m_bNextIsFinish = false;
}

void TwndWizardFrame::SetStdFinishBtnTitle()
{
    btnNext->setText(u"OK"_s);
    m_bNextIsFinish = true;
}

void TwndWizardFrame::SetEnableStepBtn(TEnabledStep Step)
{
    btnPrev->setEnabled(Step == esPrev || Step == esBoth);
    btnNext->setEnabled(Step == esNext || Step == esBoth);
}

void TwndWizardFrame::IncrementPageIdx()
{
    // With two pages index 0 moves to 1, but at 1 the test 1 + 1 < 2 fails and the index stays.
    if (m_nCurrentActivePage + 1 < PageCount())
        ++m_nCurrentActivePage;
}

void TwndWizardFrame::DecrementPageIdx()
{
    if (m_nCurrentActivePage - 1 >= 0 && m_nCurrentActivePage - 1 < PageCount())
        --m_nCurrentActivePage;
}

void TwndWizardFrame::AddPage(TwndWizardPage *Page)
{
    // The frame pointer must be set before OnPostAddToFrame, where a page may already ask for its
    // host.
    Page->SetMainWnd(this);
    Page->ApplyThemeAdjustments();
    Page->hide();
    pnDock->addWidget(Page);
    m_PageList.push_back(Page);
    Page->m_nIndex = PageCount() - 1;
    Page->OnPostAddToFrame();
}

void TwndWizardFrame::ActivateCurrentPage()
{
    if (b_InDestroy || m_PageList.empty())
        return;
    if (m_pageActive)
        m_pageActive->hide();
    try {
        TwndWizardPage *page = m_PageList.at(std::size_t(m_nCurrentActivePage));
        m_pageActive = page;
        SetPageTitle(page->QueryPageTitle());
        pnDock->setCurrentWidget(page);
        page->show();
        // Of two pages, page 0 gets Next alone and page 1 gets both buttons with OK. This comes
        // before OnActivated, so a page can still override the buttons there.
        if (m_nCurrentActivePage == PageCount() - 1) {
            SetEnableStepBtn(esBoth);
            SetStdFinishBtnTitle();
        } else {
            SetEnableStepBtn(m_nCurrentActivePage == 0 ? esNext : esBoth);
            SetStdNextBtnTitle();
        }
        page->OnActivated();
        page->setFocus();
    } catch (const Exception &e) {
        // The page may be on screen already; dropping the pointer keeps later clicks from reaching
        // a page that did not finish coming up.
        m_pageActive = nullptr;
        LogActivationError(e.Message());
    } catch (const std::exception &e) {
        m_pageActive = nullptr;
        LogActivationError(QString::fromLocal8Bit(e.what()));
    }
}

void TwndWizardFrame::PrevClick()
{
    if (!m_pageActive)
        return;
    m_pageActive->OnPrev();
    ActivateCurrentPage();
}

void TwndWizardFrame::NextClick()
{
    if (!m_pageActive)
        return;
    // The flag set together with the button's caption decides, not the caption itself. OnFinish
    // runs before accept, so what the page stores is in place when exec() returns.
    if (m_bNextIsFinish) {
        m_pageActive->OnFinish();
        accept();
        return;
    }
    m_pageActive->OnNext();
    ActivateCurrentPage();
}

void TwndWizardFrame::HelpClick()
{
    if (m_pageActive)
        m_pageActive->OnHelp();
}

void TwndWizardFrame::reject()
{
    // Esc and the window's close button arrive here as well as Cancel, so OnCancel runs for each
    // of them.
    if (m_pageActive)
        m_pageActive->OnCancel();
    QDialog::reject();
}

void TwndWizardFrame::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // The filter sits on the application because key events go to the focused control, not to the
    // dialog; hideEvent takes it off again.
    qApp->installEventFilter(this);
    // A page activated before the window is shown gets OnActivated a second time here, so that
    // hook must bear repeating.
    ActivateCurrentPage();
}

void TwndWizardFrame::hideEvent(QHideEvent *Event)
{
    qApp->removeEventFilter(this);
    QDialog::hideEvent(Event);
}

bool TwndWizardFrame::eventFilter(QObject *Watched, QEvent *Event)
{
    // F1 released over any control of the wizard asks the page's help.
    if (Event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(Event)->key() == Qt::Key_F1) {
        auto *widget = qobject_cast<QWidget *>(Watched);
        // F1 in another window, such as a dialog opened on top, passes through, and the repeats of
        // a held key do not ask for help again.
        if (widget && widget->window() == this && !static_cast<QKeyEvent *>(Event)->isAutoRepeat()) {
            HelpClick();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}
