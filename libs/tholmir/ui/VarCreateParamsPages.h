#pragma once
// The wizard's second and last page: the period (interval, first and last
// period), currency and scale, the kind of an investment project, and the
// options that travel as letters in the record: the date the enterprise
// starts operating (j), the single agricultural tax (E, from the start of
// planning e) and liquidation at the end of the forecast (l). "OK" stores
// the page and closes the wizard.
//
// A new variant is offered a period from today's date (CurrentDate): a fact
// variant the last completed periods, a plan the current year, or the next
// one from September.

#include "InputData.h"
#include "VarMgrPages.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class TIDComboBox;
class TZorvNumEdit;

class TpgVarCreateParams : public TpageVarMgrBase
{
    Q_OBJECT
public:
    explicit TpgVarCreateParams(QWidget *Owner = nullptr);

    // ---- inherited operations answered here ----
    void OnPostAddToFrame() override;
    void OnActivated() override;
    void OnFinish() override { StorePage(); }
    void OnHelp() override;
    void StorePage() override;

private:
    // ---- control events ----
    void CheckButtons();
    void SMonthComboClick();
    void SYearEdChange();
    void comboIntervalChange();
    void comboCurrencyChange();
    void cbIsBeginningWorkClick();
    void rbActiveEntClick();
    void rbNewEntClick();

    void ApplyFactOrPlan();
    void FillPeriodLists();
    void FillBegMonths(int N);
    void RefreshBegMonths();
    void SetDefaultFactPeriod();
    void SetDefaultPlanPeriod();
    void LoadFromCreateStruct();
    void PeriodFromRecord();
    void PeriodToRecord();

    int Interval() const;
    int StartYear() const;
    int EndYear() const;
    // The last month of the first period: the start of operations lies up to it.
    int LastMonthOfFirstPeriod() const;

    QGroupBox *gbTituls = nullptr;
    QLabel *paEnterprise = nullptr;
    QLabel *paVariant = nullptr;
    QGroupBox *gbTimeType = nullptr;
    TIDComboBox *comboInterval = nullptr;
    TIDComboBox *SMonthCombo = nullptr;
    TZorvNumEdit *SYearEd = nullptr;
    QSpinBox *SUpDown = nullptr;
    TIDComboBox *EMonthCombo = nullptr;
    TZorvNumEdit *EYearEd = nullptr;
    QSpinBox *EUpDown = nullptr;
    TIDComboBox *comboCurrency = nullptr;
    TIDComboBox *comboScales = nullptr;
    QGroupBox *pnInfo = nullptr;
    QWidget *pnBeginningWork = nullptr;
    QCheckBox *cbIsBeginningWork = nullptr;
    TIDComboBox *cbBegMonth = nullptr;
    QLineEdit *edBegYear = nullptr;
    QWidget *pnAddInfo = nullptr;
    QWidget *pnECXN = nullptr;
    QCheckBox *cbECXN = nullptr;
    QCheckBox *cbBegECXN = nullptr;
    QCheckBox *cbAbolish = nullptr;
    QWidget *pnBaseVar = nullptr;
    TIDComboBox *comboBaseVar = nullptr;
    QComboBox *cbBaseFact = nullptr;
    QLineEdit *cePatternVar = nullptr;
    QCheckBox *cbPatternAsBase = nullptr;
    QCheckBox *chImpData = nullptr;
    QComboBox *cbImpDate = nullptr;
    QGroupBox *gbInvestParam = nullptr;
    QRadioButton *rbActiveEnt = nullptr;
    QRadioButton *rbNewEnt = nullptr;
    TIDComboBox *cbBaseInvest = nullptr;

    bool m_bIsFact = true;
    int m_nIntervalID = 0;
    qint32 m_PrjEntNum = 0;
    qint32 m_CalcType = 0;
    bool m_bActivated = false;
    TFlagChars m_sFlags;
    int m_nPatternOrgId = -1;
    qint32 m_nPatternPrjId = kUnsetRecordValue;
    int m_nPatternPrjType = -1;
};
