#pragma once
// The balance sheet window (form No. 1): the balance input family of a
// variant with two value columns per period (reporting date and year begin),
// three from the 2011 forms on, a running check of assets against
// liabilities in the status bar and buttons that jump to the sections.

#include "statements/ui/FinInputForms.h"

class QAction;
class QLabel;

class TBalanceForm : public TFinInputForm
{
    Q_OBJECT

public:
    TBalanceForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TBalanceForm"; }

    // ---- components ----
    QToolButton *buA1 = nullptr;
    QToolButton *buA2 = nullptr;
    QToolButton *buA3 = nullptr;
    QToolButton *buP1 = nullptr;
    QToolButton *buP2 = nullptr;
    QToolButton *buP3 = nullptr;
    // "Дополнительные данные"; "Собственные средства" (old investment projects).
    QToolButton *buDopData = nullptr;
    QToolButton *buOwnMeans = nullptr;
    // The view types: standard, extended, extended with the additional lines of 2011.
    QToolButton *buStdOnly = nullptr;
    QToolButton *buFull = nullptr;
    QToolButton *buFull2011 = nullptr;
    // "Копирование данных на начало года".
    QAction *miCopyBeginYear = nullptr;
    // The assets/liabilities check of the status bar.
    QLabel *StatusPanel = nullptr;

    // The current row moves to the line that heads section N (1..6; 7 and 8
    // the assets and liabilities totals).
    void ScrollToSection(int N);
    void RedrawStatusPanel();

    void InitColCount() override;
    int GetSubColumn(int ACol) override;
    int GetRecalcStopIndex(int AFrom) override;
    void GetPeriodColCaption(int AIdx, int AColumn, QString &S) override;
    void InitFooter() override;
    void PopupMenuPopup() override;
    // Copies the year-begin column into the periods up to the next 1 January.
    void miCopyBeginYearClick();
    void miCopyToClick() override;
    void buDopDataClick();
    void buOwnMeansClick();
    // The view type of the button that is down becomes the variant's.
    void buStdOnlyClick();
    void Reinit() override;
    int GetHelpContextID() override;
    // The statutory form in force at the current date.
    std::unique_ptr<TExportManager> CreateExportManager(TKvorObject *AOwner) override;
    // The text form of the balance sheet of the current date.
    std::unique_ptr<TTextExportManager> CreateTextExportManager(const QString &AFileName) override;
    void FillExportParams(TExportInfoStruct &Info) override;

protected:
    void FormCreate() override;
    bool HandleMessage(TMessage &M) override;
    void PeriodChanged() override;
    // The status panel reads the data column of the current cell.
    void SelectionChanged() override { RedrawStatusPanel(); }

private:
    // The view button that is down follows the variant's view type.
    void ShowViewType();
    void ShowOwnMeans();
    std::vector<QAction *> FSectionActions;
};
