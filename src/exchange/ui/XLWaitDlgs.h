#pragma once
// The window that shows which window a spreadsheet export run is writing and
// how far it has come, keeping the rest of the program disabled meanwhile.

#include <QDialog>
#include <QPointer>

#include <vector>

class QLabel;
class QProgressBar;
struct TExportServices;

class TdlgXLWait : public QDialog
{
    Q_OBJECT

public:
    explicit TdlgXLWait(QWidget *AParent = nullptr);
    ~TdlgXLWait() override;

    QString FormName() const;
    void SetFormName(const QString &Value);
    int Limit() const;
    // The number of steps; the gauge and the percentage show only for more
    // than one.
    void SetLimit(int N);
    void StepGauge();
    // The handler of the exporter's per-step event.
    void DoOnExportSlot(QObject *Sender);

    QLabel *laFormName = nullptr;
    QLabel *laPersent = nullptr;
    QProgressBar *Gauge = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;

private:
    void WritePercent();
    void DisableTaskWindows();
    void EnableTaskWindows();

    std::vector<QPointer<QWidget>> m_disabled;
    QPointer<QWidget> m_activeBefore;
    bool m_taskWindowsDisabled = false;
};

// Makes the window the export services' progress window of an export run.
void InstallXLWaitDialog(TExportServices &Services);
