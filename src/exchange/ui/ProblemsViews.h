#pragma once
// The problems window (view kind 401): the errors and warnings that the
// families of the variant found, as numbered text, narrowed to a range of
// periods the user picks; exported to a document through the problem
// export manager.

#include "exchange/ProblemLists.h"
#include "views/PrimaryForms.h"

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TIDComboBox;
class TProblemExportManager;
class IRTFExport;

class TfmProblems : public TPrimaryForm
{
    Q_OBJECT

public:
    explicit TfmProblems(TViewLink *AViewLink, quint16 AViewType = 401);
    ~TfmProblems() override;
    const char *ClassName() const override { return "TfmProblems"; }
    void AfterConstruction() override;
    int GetHelpContextID() override { return 10021; }

    bool RestartExport() const { return m_bRestartExport; }

    // The controls, for the user's keys and clicks.
    QPushButton *SpeedButton = nullptr;
    TIDComboBox *cbStartLookUp = nullptr;
    TIDComboBox *cbStopLookUp = nullptr;
    QLabel *F1 = nullptr, *F2 = nullptr, *F4 = nullptr, *EVA = nullptr;
    QLabel *IncomeAndExpenses = nullptr, *TaxRisk = nullptr, *Other = nullptr, *PropertyLabel = nullptr;
    QPlainTextEdit *mmText = nullptr;

    // The manager that writes the list into a document; the caller owns it.
    std::unique_ptr<TProblemExportManager> CreateProblemExportManager();

protected:
    bool HandleMessage(TMessage &M) override;

private:
    void UpdateProject();
    void ArrangeLabels();
    void EnableFormLabels();
    void FillRangeLists();
    void FillProblems();
    void StorePeriod();
    void SpeedButtonClick();
    void cbStartLookUpChange();
    void cbStopLookUpChange();
    void RangeChanged(TIDComboBox *Moved, TIDComboBox *Other);
    bool ExportToDocument(bool Restart, IRTFExport *Document);

    TKvorHostObject *m_project = nullptr;
    TProblemPeriods m_periods;
    bool m_bRestartExport = false;
    bool FErrorsPresent = false;
    bool FWarningsPresent = false;
    bool m_filling = false;
};
