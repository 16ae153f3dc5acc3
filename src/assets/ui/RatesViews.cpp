/*
 * Lets the user edit a few rates by period. RefillRows rebuilds the rows from the service family,
 * and each row's reflector reads and writes its item's data kind 0 without scaling. After an edit,
 * ItemChanged asks AskFamilyNo for the section that reads the rate, recalculates the project from
 * there and then hands over to the inherited method.
 */
#include "assets/ui/RatesViews.h"

#include "assets/ui/ContributionViews.h"
#include "assets/ui/FundsViews.h"
#include "assets/ui/InvestViews.h"
#include "assets/ui/MaterialsSaleViews.h"
#include "assets/ui/NZPPercentViews.h"
#include "assets/ui/NormativesViews.h"
#include "assets/ui/OPFSaleViews.h"
#include "assets/ui/OtherOperViews.h"
#include "assets/ui/OwnMeansViews.h"
#include "assets/ui/PaymentTermsViews.h"
#include "assets/ui/PlanGainViews.h"
#include "assets/ui/PlanMatResourceViews.h"
#include "assets/ui/PlanSalaryViews.h"
#include "assets/ui/PromExpensesViews.h"
#include "assets/ui/SectionsOilViews.h"
#include "assets/ui/StorageViews.h"
#include "assets/ui/TaxCorrectionViews.h"
#include "assets/ui/TaxesViews.h"
#include "assets/ui/UseProfitViews.h"
#include "assets/ui/WriteOffCostsViews.h"
#include "assets/ui/ReturnLoansForms.h"

#include "assets/LoanServFamily.h"
#include "assets/ServiceFamily.h"
#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/ViewKinds.h"
#include "views/ViewRegistry.h"

#include <QAction>
#include <QHBoxLayout>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr qint16 kOilTaxRateIdent = 21;
// The item flag that keeps a row out of the window.
constexpr quint32 kHiddenRowFlag = 128;

} // namespace

// ---- TRateReflector ------------------------------------------------------------------------------

TTypeEcoData TRateReflector::DataType(int)
{
    TKvorItem *item = GetItem();
    return item && item->GetIdentNo() == kOilTaxRateIdent ? dtPrice : dtPercent;
}

void TRateReflector::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (DataType(J) == dtNone)
        return;
    RequireItem("TRateReflector.GetData")->GetData(AData, I, 0);
}

void TRateReflector::SetData(Currency AData, int I, int)
{
    TKvorItem *item = RequireItem("TRateReflector.SetData");
    Currency before;
    // The old value is read before the write, so that entering the same figure does not mark the
    // expenses. For ident 21 a change from 5 to 6 marks them, 5 to 5 does not; idents 1 and 2
    // never do.
    item->GetData(before, I, 0);
    item->SetData(AData, I, 0);
    if (item->GetIdentNo() < kOilTaxRateIdent || AData == before)
        return;
    // The number of the expense family depends on the item's enterprise type. If the search finds
    // nothing, the rate is still stored.
    if (TKvorObject *expenses = item->SearchObject(qint16(GetExpensesFamilyNo(item->GetEntType())), 0, 0))
        expenses->SetModified(true);
}

QString TRateReflector::FormatDataForEditor(Currency C, int, int J)
{
    // A scale of 1.0 puts the figure into the editor as it is stored.
    return EcoEditorText(C, DataType(J), 1.0);
}

// ---- TfmRatesForm ----------------------------------------------------------------------------------

TfmRatesForm::TfmRatesForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOPlanEcoForm(AViewLink, AViewType, u"Дополнительные данные"_s, 1, 0)
{
    SetFamilyNo(kServiceFamilyNo);
    // The tool bar is the button's parent and deletes it, so the form must not.
    buImport = new QToolButton(paToolBar);
    buImport->setToolTip(u"Импорт из справочника экономического окружения"_s);
    buImport->setEnabled(false);
    buImport->setVisible(false);
    if (auto *bar = qobject_cast<QHBoxLayout *>(paToolBar->layout()))
        bar->addWidget(buImport);
}

void TfmRatesForm::FormCreate()
{
    TIOPlanEcoForm::FormCreate();
    if (IsReadOnly())
        miCopyStr->setEnabled(false);
}

void TfmRatesForm::AfterConstruction()
{
    // The handler is set before the inherited step, so that an update raised during that step
    // already refills the rows.
    OnUpdate = [this](TPrimaryForm *) { RefillRows(); };
    TIOPlanEcoForm::AfterConstruction();
}

void TfmRatesForm::RefillRows()
{
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    KVOR_ASSERT(project != nullptr, "TfmRatesForm.RefillRows");
    BeginUpdate();
    try {
        // Old rows go first; otherwise each refill would add the same rates again.
        ClearReflectors();
        for (qint16 ident : {qint16(1), qint16(2)}) {
            // The cast gives null both for an absent object and for one of another class, so the
            // assertion covers both cases.
            auto *item = dynamic_cast<TKvorItem *>(project->SearchObject(kServiceFamilyNo, kServiceGroupNo, ident));
            KVOR_ASSERT(item != nullptr, "TfmRatesForm.RefillRows: rates 1 and 2");
            AddItem(item);
        }
        // Unlike rates 1 and 2, this row is optional: if it is absent or hidden it is left out
        // without an error.
        auto *oil = dynamic_cast<TKvorItem *>(project->SearchObject(kServiceFamilyNo, kServiceGroupNo, kOilTaxRateIdent));
        if (oil && !oil->FlagSet(kHiddenRowFlag))
            AddItem(oil);
    } catch (...) {
        // The update is closed on the failing path too, so that BeginUpdate does not stay without
        // its EndUpdate.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TfmRatesForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TfmRatesForm.AddItem");
    return AddReflector(new TRateReflector(AItem, this));
}

qint16 TfmRatesForm::AskFamilyNo(TReflector *R)
{
    TKvorItem *item = R ? R->Item() : nullptr;
    // Ident 20 still leads to the loan servicing and 21 to family 21; so does a missing row or
    // item.
    return item && item->GetIdentNo() <= 20 ? kLoanServicingFamilyNo : qint16(21);
}

intptr_t TfmRatesForm::ItemChanged(TReflector *R, int AFrom, int ATo)
{
    // The rates are read by later sections: the variant is recalculated from
    // the section that reads the row, before the windows repaint.
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    // Without a row or project the recalculation is skipped, but the inherited method still runs.
    if (R && project)
        ViewLink()->RecalcProject(AskFamilyNo(R), AFrom, project->GetRange());
    return TIOPlanEcoForm::ItemChanged(R, AFrom, ATo);
}
