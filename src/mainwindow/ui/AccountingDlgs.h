#pragma once
// The accounting policy of the current variant: how its indirect costs are
// shared out among the products, and whether its property tax and land tax
// count as ordinary or other expenses. A confirmed change recalculates the
// variant once and updates its windows.

#include "views/CustomDlgs.h"

class QGroupBox;
class QLabel;
class QRadioButton;
class QTabWidget;
class TCmdTarget;
class TIDComboBox;
class TKvorObject;
class TViewLink;

inline constexpr int kAccountingHelpContext = 39693;

class TfmAccountingDlg : public TfmCustomDlg
{
    Q_OBJECT
public:
    explicit TfmAccountingDlg(QWidget *parent = nullptr);

    // Shows the settings of the view manager's variant and, on OK, writes the
    // changed ones back. True when the dialog was closed with OK.
    bool Execute(TViewLink *ViewManager);

    QTabWidget *pcMain = nullptr;
    QWidget *tsGeneral = nullptr;
    QWidget *tsIndirectCosts = nullptr;
    QWidget *tsTaxes = nullptr;
    QLabel *lbIndirectCostsMetod = nullptr;
    TIDComboBox *cbIndirectCostsMetod = nullptr;
    QGroupBox *pnIndirectCosts = nullptr;
    QRadioButton *rbAllProducts = nullptr;
    QRadioButton *rbSomeProducts = nullptr;
    QGroupBox *pnPropertyTax = nullptr;
    QRadioButton *rbPropertyTaxInMainCost = nullptr;
    QRadioButton *rbPropertyTaxInOtherCost = nullptr;
    QGroupBox *pnLandTax = nullptr;
    QRadioButton *rbLandTaxInMainCost = nullptr;
    QRadioButton *rbLandTaxInOtherCost = nullptr;

private:
    void ShowSettings(TKvorObject *Project);
    // Writes the changed choices into the variant; true when any changed.
    // CostSharingChanged tells that the new method recalculated the variant.
    bool TakeSettings(TKvorObject *Project, bool &CostSharingChanged);
};

// Runs the dialog for the variant of a view manager, which must be given.
void ShowAccountingDlg(TCmdTarget *ViewManager);
