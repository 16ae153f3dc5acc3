/*
 * Lets the user view and change how a variant shares out indirect costs and where it books
 * property and land tax. The constructor builds the tabs, then Execute fills them from the
 * project, runs the dialog modally and, on OK, writes back the differences, recalculates and
 * notifies the other windows. Between filling and writing back, the widgets are the only store of
 * the choices, and the visibility of a tab or the enabled state of a group also records which
 * settings apply to this kind of enterprise.
 */
#include "mainwindow/ui/AccountingDlgs.h"

#include "core/Exceptions.h"
#include "core/KvorObjects.h"
#include "core/PrivateMessages.h"
#include "economics/ui/IndirectCostsDlgs.h"
#include "views/IDComboBoxes.h"
#include "views/PrimaryForms.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A framed choice between two answers.
QGroupBox *TwoChoices(const QString &Caption, const QString &First, const QString &Second, QRadioButton *&A,
                      QRadioButton *&B, QWidget *Parent)
{
    // Both buttons get the box as parent, and Qt makes radio buttons exclusive among siblings, so
    // the two tax questions on one page don't clear each other's answers.
    auto *box = new QGroupBox(Caption, Parent);
    auto *layout = new QVBoxLayout(box);
    A = new QRadioButton(First, box);
    B = new QRadioButton(Second, box);
    layout->addWidget(A);
    layout->addWidget(B);
    return box;
}

} // namespace

TfmAccountingDlg::TfmAccountingDlg(QWidget *parent) : TfmCustomDlg(parent)
{
    setWindowTitle(u"Настройка элементов учетной политики"_s);
    SetHelpContext(kAccountingHelpContext);

    pcMain = new QTabWidget(pnMain);
    tsGeneral = new QWidget(pcMain);
    tsIndirectCosts = new QWidget(pcMain);
    tsTaxes = new QWidget(pcMain);
    pcMain->addTab(tsGeneral, u"     Общие     "_s);
    pcMain->addTab(tsIndirectCosts, u"Косвенные затраты"_s);
    pcMain->addTab(tsTaxes, u"     Налоги     "_s);

    lbIndirectCostsMetod = new QLabel(u" &Способ распределения косвенных затрат:"_s, tsIndirectCosts);
    cbIndirectCostsMetod = new TIDComboBox(tsIndirectCosts);
    // The ampersand in the label's text works as a shortcut to the combo box only through this
    // buddy link.
    lbIndirectCostsMetod->setBuddy(cbIndirectCostsMetod);
    pnIndirectCosts = TwoChoices(u"Распределение косвенных затрат:"_s, u"По всем видам продукции"_s,
                                 u"По отдельным видам продукции в зависимости от вида затрат"_s, rbAllProducts,
                                 rbSomeProducts, tsIndirectCosts);
    auto *indirect = new QVBoxLayout(tsIndirectCosts);
    indirect->setContentsMargins(8, 8, 8, 8);
    indirect->addWidget(lbIndirectCostsMetod);
    indirect->addWidget(cbIndirectCostsMetod);
    indirect->addWidget(pnIndirectCosts);
    indirect->addStretch(1);

    const QString mainCost = u"Расходов по обычным видам деятельности"_s;
    const QString otherCost = u"Прочих расходов"_s;
    pnPropertyTax = TwoChoices(u"Налог на имущество учитывать в составе:"_s, mainCost, otherCost,
                               rbPropertyTaxInMainCost, rbPropertyTaxInOtherCost, tsTaxes);
    pnLandTax = TwoChoices(u"Земельный налог учитывать в составе:"_s, mainCost, otherCost, rbLandTaxInMainCost,
                           rbLandTaxInOtherCost, tsTaxes);
    auto *taxes = new QVBoxLayout(tsTaxes);
    taxes->setContentsMargins(8, 8, 8, 8);
    taxes->addWidget(pnPropertyTax);
    taxes->addWidget(pnLandTax);
    taxes->addStretch(1);

    auto *main = new QVBoxLayout(pnMain);
    main->setContentsMargins(8, 8, 8, 0);
    main->addWidget(pcMain);
    pcMain->setMinimumSize(420, 200);
}

bool TfmAccountingDlg::Execute(TViewLink *ViewManager)
{
    KVOR_ASSERT(ViewManager != nullptr, "AccountingDlgs: TfmAccountingDlg.Execute");
    // The constructor puts no controls on this page, so its tab stays hidden.
    pcMain->setTabVisible(pcMain->indexOf(tsGeneral), false);
    TKvorObject *project = ViewManager->Project();
    KVOR_ASSERT(project != nullptr, "AccountingDlgs: TfmAccountingDlg.Execute");
    ShowSettings(project);
    if (exec() != QDialog::Accepted)
        return false;
    bool costSharingChanged = false;
    // With nothing changed the variant is neither recalculated nor are other windows told, yet the
    // result is still true. If only the land tax changed, costSharingChanged stays false and
    // RecalcProject runs from 1 to the range; if the method changed too, it is skipped.
    if (TakeSettings(project, costSharingChanged)) {
        // A new method has already recalculated the variant over its whole
        // range; any other change is recalculated here, once.
        if (!costSharingChanged)
            project->RecalcProject(project->GetCostPriceFamilyNo(), 1, project->GetRange());
        // Comes after either recalculation, so that the other windows refresh from the new
        // figures.
        ViewManager->Perform(VmUpdateOtherViews, 0, 0);
    }
    return true;
}

void TfmAccountingDlg::ShowSettings(TKvorObject *Project)
{
    const TCalcType kind = Project->GetEntType();
    const bool withMethods = kind == etPRODUCTION || kind == etAGRO;
    // TakeSettings reads this tab's visibility back to decide whether the cost choices count.
    pcMain->setTabVisible(pcMain->indexOf(tsIndirectCosts), withMethods);
    if (withMethods) {
        FillIndirectCostsMethods(cbIndirectCostsMetod, Project);
        cbIndirectCostsMetod->SetItemByID(Project->GetCostSharing());
        (Project->GetIndirectCostByProduct() == icpSomeProducts ? rbSomeProducts : rbAllProducts)->setChecked(true);
    }
    // Agricultural producers on the unified tax pay no property tax.
    const bool propertyTax = !(kind == etAGRO && Project->GetAgroWithECXN());
    // The enabled state is what TakeSettings tests: once the dialog has closed, isVisible would be
    // false for every control, whatever was set here.
    pnPropertyTax->setEnabled(propertyTax);
    pnPropertyTax->setVisible(propertyTax);
    if (propertyTax)
        (Project->GetPropertyTaxInMainCost() ? rbPropertyTaxInMainCost : rbPropertyTaxInOtherCost)->setChecked(true);
    (Project->GetLandTaxInMainCost() ? rbLandTaxInMainCost : rbLandTaxInOtherCost)->setChecked(true);
    pcMain->setCurrentWidget(withMethods ? tsIndirectCosts : tsTaxes);
}

bool TfmAccountingDlg::TakeSettings(TKvorObject *Project, bool &CostSharingChanged)
{
    bool changed = false;
    // One button is enough to read the pair: if the project holds true and the user picks other
    // expenses, isChecked gives false, the values differ and false is stored.
    if (pnPropertyTax->isEnabled() && rbPropertyTaxInMainCost->isChecked() != Project->GetPropertyTaxInMainCost()) {
        Project->SetPropertyTaxInMainCost(rbPropertyTaxInMainCost->isChecked());
        changed = true;
    }
    if (rbLandTaxInMainCost->isChecked() != Project->GetLandTaxInMainCost()) {
        Project->SetLandTaxInMainCost(rbLandTaxInMainCost->isChecked());
        changed = true;
    }
    // For other kinds of enterprise the method list was never filled and neither product button
    // was set from the project, so nothing below may be read.
    if (!pcMain->isTabVisible(pcMain->indexOf(tsIndirectCosts)))
        return changed;
    if (rbAllProducts->isChecked() || rbSomeProducts->isChecked()) {
        const TIndirectCostsByProduct byProduct = rbSomeProducts->isChecked() ? icpSomeProducts : icpAllProducts;
        if (byProduct != Project->GetIndirectCostByProduct()) {
            Project->SetIndirectCostByProduct(byProduct);
            changed = true;
        }
    }
    // The method goes last: setting it recalculates the variant with the
    // choices above already in place. A method the variant does not allow is
    // not taken.
    const int method = cbIndirectCostsMetod->GetItemID();
    // The range test precedes the casts, so an ID outside the enumeration's bounds never reaches
    // CanCostSharing. Comparing with the current method avoids a needless recalculation.
    if (method >= icmMATRES && method <= icmCOUNT && method != Project->GetCostSharing() &&
        Project->CanCostSharing(TIndirectCostsMetod(method))) {
        Project->SetCostSharing(TIndirectCostsMetod(method));
        changed = true;
        CostSharingChanged = true;
    }
    return changed;
}

void ShowAccountingDlg(TCmdTarget *ViewManager)
{
    // The cast gives null both for a null argument and for a target that is not a TViewLink, so
    // one assertion covers both.
    auto *link = dynamic_cast<TViewLink *>(ViewManager);
    KVOR_ASSERT(link != nullptr, "AccountingDlgs: ShowAccountingDlg");
    TfmAccountingDlg dialog;
    dialog.Execute(link);
}
