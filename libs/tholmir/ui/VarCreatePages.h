#pragma once
// The wizard's first page: the enterprise (chosen in the organisation
// manager), fact or plan, the variant's name, the kind of activity with its
// OKVED code, and simplified statements (fact) or an investment project
// (plan). Next stores the page into the caller's record. In change mode the
// enterprise, the fact/plan choice and the kind of activity are fixed.

#include "VarMgrPages.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TIDComboBox;

class TpgVarCreate : public TpageVarMgrBase
{
    Q_OBJECT
public:
    explicit TpgVarCreate(QWidget *Owner = nullptr);

    // ---- inherited operations answered here ----
    void OnPostAddToFrame() override;
    void OnActivated() override;
    void OnNext() override;
    void OnHelp() override;
    void StorePage() override;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // ---- control events ----
    void ceEnterprizeButtonClick();
    void ceOkvedButtonClick();
    void VarNameEdChange();
    void VarNameEdExit();
    void VariantTypeComboChange();
    void cbCalcTypeChange();

    bool ShowEnterprise();
    bool FetchEnterpriseCard();
    void ShowOKVED();
    void UpdateControls();
    void LoadFromCreateStruct();
    void FillActivities(int CurrentCode, bool IsFact);
    bool IsFactChosen() const;

    QLineEdit *ceEnterprize = nullptr;
    QToolButton *m_enterpriseButton = nullptr;
    QLineEdit *VarNameEd = nullptr;
    TIDComboBox *VariantTypeCombo = nullptr;
    QCheckBox *cbInvestPrj = nullptr;
    QCheckBox *cbSMP = nullptr;
    TIDComboBox *cbCalcType = nullptr;
    QLineEdit *ceOkved = nullptr;
    QToolButton *m_okvedButton = nullptr;
    QLabel *lbGuides = nullptr;
    TIDComboBox *comboGuides = nullptr;
    QWidget *pnBanks = nullptr;
    QLineEdit *ceBank = nullptr;

    bool m_bOrgSelected = false;
    int m_nOKVEDId = 0;
    QString m_strCodeOKVED;
    QString m_strTitleOKVED;
    int m_nCalcType = -1;
    int m_nInvestPrjType = ptInvestOld;
    QString strVarName;
};
