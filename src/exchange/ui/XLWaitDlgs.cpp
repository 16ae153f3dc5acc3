/*
 * Shows the progress of a spreadsheet export and blocks the program's other windows while it is
 * visible. The export services see only the abstract TXLWaitDialog; the adapter passes its calls
 * on to a real dialog that it owns. Showing the dialog disables the other top-level windows and
 * remembers them, and hiding or destroying it enables exactly those again. The setters call
 * repaint, which draws at once and does not wait for the event loop.
 */
#include "exchange/ui/XLWaitDlgs.h"

#include "core/FormatStrings.h"
#include "views/ViewExports.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

class TXLWaitDialogAdapter final : public TXLWaitDialog
{
public:
    TXLWaitDialogAdapter() : m_dialog(new TdlgXLWait(QApplication::activeWindow())) {}
    // Deleting the dialog also enables the disabled windows, so an export that ends without
    // calling Hide still gives the program back.
    ~TXLWaitDialogAdapter() override { delete m_dialog; }
    void SetLimit(int N) override { m_dialog->SetLimit(N); }
    void SetFormName(const QString &Text) override { m_dialog->SetFormName(Text); }
    void StepGauge() override { m_dialog->StepGauge(); }
    void Show() override { m_dialog->show(); }
    void Hide() override { m_dialog->hide(); }

private:
    TdlgXLWait *m_dialog;
};

}  // namespace

TdlgXLWait::TdlgXLWait(QWidget *AParent)
    : QDialog(AParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(u"Экспорт в MS Excel"_s);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(397, 115);
    auto *main = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *MainIcon = new QLabel(this);
    MainIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    top->addWidget(MainIcon);
    auto *texts = new QVBoxLayout;
    auto *title = new QLabel(u"Подождите немного! Идет экспорт в MS Excel"_s, this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(15);
    title->setFont(bold);
    texts->addWidget(title);
    auto *line = new QHBoxLayout;
    line->addWidget(new QLabel(u"Выводится форма:"_s, this));
    laFormName = new QLabel(this);
    laFormName->setWordWrap(true);
    laFormName->setFixedSize(230, 27);
    line->addWidget(laFormName);
    texts->addLayout(line);
    laPersent = new QLabel(u"Выполнено %"_s, this);
    texts->addWidget(laPersent);
    top->addLayout(texts, 1);
    main->addLayout(top);
    Gauge = new QProgressBar(this);
    Gauge->setFixedWidth(386);
    Gauge->setTextVisible(false);
    main->addWidget(Gauge);
    // Comes last because it uses the gauge and the percent label. A limit of 1 keeps both hidden
    // until a real limit is set.
    SetLimit(1);
}

// The base destructor hides a visible dialog too late for this class's hideEvent to be called, so
// the windows have to be enabled here.
TdlgXLWait::~TdlgXLWait()
{
    // A window freed while it shows gives the program back too.
    EnableTaskWindows();
}

QString TdlgXLWait::FormName() const
{
    return laFormName->text();
}

void TdlgXLWait::SetFormName(const QString &Value)
{
    laFormName->setText(Value);
    repaint();
}

int TdlgXLWait::Limit() const
{
    return Gauge->maximum();
}

void TdlgXLWait::SetLimit(int N)
{
    // A limit of zero or less counts as 1. A progress bar whose minimum and maximum are both 0
    // would show a busy animation instead of progress.
    N = std::max(N, 1);
    Gauge->setMinimum(0);
    Gauge->setVisible(N > 1);
    laPersent->setVisible(N > 1);
    Gauge->setMaximum(N);
    Gauge->setValue(0);
    WritePercent();
    repaint();
}

void TdlgXLWait::StepGauge()
{
    // Surplus steps stay at the maximum, so the text cannot pass 100 percent.
    Gauge->setValue(std::min(Gauge->value() + 1, Gauge->maximum()));
    WritePercent();
    repaint();
}

void TdlgXLWait::DoOnExportSlot(QObject *)
{
    StepGauge();
}

void TdlgXLWait::WritePercent()
{
    const int span = Gauge->maximum() - Gauge->minimum();
    const double percent = span > 0 ? Gauge->value() * 100.0 / span : 0.0;
    // Three steps of eight give 37.5. asprintf writes a point whatever the locale, so the
    // separator is put in afterwards, and a comma setting shows "37,5%". Short numbers are padded
    // to four characters.
    QString text = QString::asprintf("%4.1f", percent);
    text.replace(u'.', DefaultFormatSettings().DecimalSeparator);
    laPersent->setText(u"Выполнено "_s + text + u'%');
}

void TdlgXLWait::DisableTaskWindows()
{
    // A second show event without a hide between must not overwrite the remembered active window.
    if (m_taskWindowsDisabled)
        return;
    m_taskWindowsDisabled = true;
    m_activeBefore = QApplication::activeWindow();
    if (m_activeBefore == this)
        m_activeBefore = nullptr;
    // Hidden windows and those already disabled are left out of the list, so EnableTaskWindows
    // does not enable a window that was disabled for another reason.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && w->isEnabled()) {
            w->setEnabled(false);
            m_disabled.emplace_back(w);
        }
}

void TdlgXLWait::EnableTaskWindows()
{
    if (!m_taskWindowsDisabled)
        return;
    m_taskWindowsDisabled = false;
    // A QPointer turns null when its window is destroyed, so windows closed during the export are
    // skipped.
    for (const QPointer<QWidget> &w : m_disabled)
        if (w)
            w->setEnabled(true);
    m_disabled.clear();
    // Runs after the loop above because the former active window is itself usually among the
    // disabled ones and would fail the isEnabled test.
    if (m_activeBefore && m_activeBefore->isVisible() && m_activeBefore->isEnabled())
        m_activeBefore->activateWindow();
    m_activeBefore = nullptr;
}

void TdlgXLWait::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    DisableTaskWindows();
}

void TdlgXLWait::hideEvent(QHideEvent *Event)
{
    EnableTaskWindows();
    QDialog::hideEvent(Event);
}

void InstallXLWaitDialog(TExportServices &Services)
{
    Services.CreateXLWaitDialog = []() -> std::unique_ptr<TXLWaitDialog> { return std::make_unique<TXLWaitDialogAdapter>(); };
}
