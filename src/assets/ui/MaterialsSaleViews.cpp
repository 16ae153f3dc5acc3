/*
 * Shows, for each material row of the plan's expenses, the sale revenue and the balance value sold
 * by period, with the sales income in the footer. UpdateItemList finds the expenses root if it is
 * not yet held, clears the rows and lists the root's items again. A reflector turns the sub-column
 * into an item field and converts money between the item and the displayed scale. The mark
 * handler, the chart command and the chart builder share FGRIndex, where 2 means both sub-columns
 * of one row.
 */
#include "assets/ui/MaterialsSaleViews.h"

#include "assets/ui/FundsViews.h"
#include "assets/ui/OPFSaleViews.h"
#include "core/ExportManagers.h"
#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/ViewKinds.h"
#include "views/GraphicReflectors.h"
#include "economics/SumMatExpensesItems.h"
#include "views/ViewRegistry.h"

#include <QAction>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A row whose sale the model fills itself.
constexpr quint32 kComputedRowFlag = 4;
// The footer reflector's ConvertIndex returns this 60 as a literal, so the two must stay equal:
// GetData recognises income by this constant when it turns a loss into zero.
constexpr int kIncomeField = 60;

} // namespace

// ---- TMatsSaleReflector ----------------------------------------------------------------------------

int TMatsSaleReflector::ConvertIndex(int J)
{
    return SaleField(J);
}

int TMatsSaleReflector::SaleField(int J)
{
    switch (J) {
    case 0: return 9;
    case 1: return 59;
    case 2: return kIncomeField;
    default: return 0;
    }
}

bool TMatsSaleReflector::GetCanEdit(int, int J)
{
    TKvorItem *item = GetItem();
    return J == 0 && item && !item->FlagSet(kComputedRowFlag) && !GetNoEdit();
}

void TMatsSaleReflector::GetData(Currency &AData, int I, int J)
{
    TKvorItem *item = RequireItem("TMatsSaleReflector.GetData");
    // ConvertIndex is virtual: for sub-column 0 a material row reads field 9 here, while the
    // footer reflector reads field 60.
    const int field = ConvertIndex(J);
    item->GetData(AData, I, field);
    // A loss from the sale shows as no income.
    if (field == kIncomeField && AData < Currency())
        AData = Currency();
    AData = ScaledMoney(AData, dtCost);
}

void TMatsSaleReflector::SetData(Currency AData, int I, int J)
{
    TKvorItem *item = RequireItem("TMatsSaleReflector.SetData");
    // The typed amount is in the displayed scale and is converted back before the item stores it,
    // the reverse of the last step in GetData.
    item->SetData(UnscaleMoneyValue(AData, dtCost, GetScaleValue()), I, ConvertIndex(J));
}

void TMatsSaleIncomeReflector::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (J == 0)
        TMatsSaleReflector::GetData(AData, I, 0);   // sub-column 0 is the income here
}

// ---- TMaterialsSaleForm ----------------------------------------------------------------------------

TMaterialsSaleForm::TMaterialsSaleForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOPlanEcoForm(AViewLink, AViewType, u" План реализации материальных ресурсов"_s, 2, 1)
{
    SetFamilyNo(21);
    grItems->SetFooterRowCount(1);
    // Rows and the footer are marked for charts.
    grItems->OnRowCanBeMarked = nullptr;
    grItems->OnFooterCanBeMarked = nullptr;
    // Both sub-columns chart one row only.
    grItems->OnRowMarkChanged = [this](TQivCustomGrid *Sender, int ARow, bool AMarked) {
        RunCommand([&] {
            // The reset comes before the handler below, which then already finds an index that
            // fits the marks: 2 with two rows marked becomes 0.
            if (FGRIndex == 2 && GetMarkedRowCount() > 1)
                FGRIndex = 0;
            grItemsRowMarkChanged(Sender, ARow, AMarked);
        });
    };
}

void TMaterialsSaleForm::FormCreate()
{
    TIOPlanEcoForm::FormCreate();
    BindTreeEvents();
    SetHasDisabledStats(true);
    miChangeActiveFactor->setVisible(false);
    if (miChangeGraphicIndex) {
        // Drops every earlier connection of this command, since a handler already attached would
        // otherwise run along with ChangeGraphicFactor on the same click.
        disconnect(miChangeGraphicIndex, &QAction::triggered, nullptr, nullptr);
        connect(miChangeGraphicIndex, &QAction::triggered, this, [this] { ChangeGraphicFactor(); });
    }
}

void TMaterialsSaleForm::AfterConstruction()
{
    // Set before the inherited step, so an update raised during it already rebuilds the list.
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
    TIOPlanEcoForm::AfterConstruction();
}

void TMaterialsSaleForm::CreateRootReflector()
{
    SetFamilyNo(21);
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    FRootSt = project ? dynamic_cast<TSumMatExpensesItem *>(project->SearchObject(21, 2, 91)) : nullptr;
    KVOR_ASSERT(FRootSt != nullptr, "TMaterialsSaleForm.CreateRootReflector");
    // Made only when there is none yet, so a repeated call keeps the same footer reflector.
    if (!FRootReflector)
        FRootReflector = new TMatsSaleIncomeReflector(FRootSt, this, u"Доход от реализации"_s);
}

TReflector *TMaterialsSaleForm::GetFooterReflectors(int I)
{
    return I < grItems->FooterRowCount() ? FRootReflector : nullptr;
}

void TMaterialsSaleForm::GetFixedRowCaption(int Index, QString &S)
{
    // These captions also name the chart and its series; any other index gives an empty string.
    S = Index == 0 ? u"Выручка от реализации"_s : Index == 1 ? u"Реализовано по балансовой стоимости"_s : QString();
}

int TMaterialsSaleForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem != nullptr, "TMaterialsSaleForm.AddItem");
    return AddReflector(new TMatsSaleReflector(AItem, this));
}

void TMaterialsSaleForm::UpdateItemList()
{
    if (!FRootSt)
        CreateRootReflector();
    KVOR_ASSERT(FRootSt != nullptr, "TMaterialsSaleForm.UpdateItemList");
    BeginUpdate();
    try {
        ClearReflectors();
        ItemsToList(FRootSt, 0);
    } catch (...) {
        // Closes the update before the error travels on, so that BeginUpdate stays paired on this
        // path too.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TMaterialsSaleForm::ChangeGraphicFactor()
{
    ++FGRIndex;
    // With one row marked the index runs 0, 1, 2, 0. With three marked, 1 steps to 2, which is
    // above the limit of 1, and wraps to 0.
    if (FGRIndex > (GetMarkedRowCount() == 1 ? 2 : 1))
        FGRIndex = 0;
    grItems->viewport()->update();
    if (ViewLink())
        ViewLink()->SelectionChanged();
}

int TMaterialsSaleForm::GetGraphicReflectors(TGraphicReflexList *AList)
{
    KVOR_ASSERT(AList, "TMaterialsSaleForm.GetGraphicReflectors");
    TKvorHostObject *project = Project();
    const QString currency = project ? project->DoGetScaledCurrencyName().toLower() : QString();
    if (FGRIndex != 2) {
        const int result = TIOPlanEcoForm::GetGraphicReflectors(AList);
        if (AList->Count() > 0) {
            QString caption;
            GetFixedRowCaption(FGRIndex, caption);
            AList->SetYUnits(currency);
            AList->SetMainName(caption);
        }
        AList->SubColumn = qint16(FGRIndex);
        return result;
    }
    // Both sub-columns of the one marked row.
    AList->ParentViewType = ViewType();
    TReflector *r = FirstMarkedReflector(this);
    // With no marked row, or one without an item, nothing is added and the count is 0.
    if (!r || !r->Item())
        return 0;
    for (int s = 0; s < 2; ++s) {
        QString caption;
        GetFixedRowCaption(s, caption);
        TGraphicReflector *g = AList->AddGraphicReflector();
        g->SetItem(r->Item());
        g->SetReflect(r);
        g->SetAlias(caption);
        g->SetGraphOwnIndex(s);
        g->SetGraphDataType(dtCost);
        // The series read the fields the grid shows: the revenue and the balance value sold.
        g->SetSelectionIndex(TMatsSaleReflector::SaleField(s));
    }
    AList->RangeType = rtInput;
    AList->SetStateIs(gsMoneyType, true);
    AList->SubColumn = qint16(FGRIndex);
    AList->SetMainName(r->Item()->GetName());
    AList->SetYUnits(currency);
    InitGraphList(AList);
    return AList->Count();
}

void TMaterialsSaleForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOPlanEcoForm::FillExportParams(Info);
    Info.EIOnGetSubNames = [](TExportMaster *) {
        return QStringList{u"Выручка от реализации"_s, u"Реализовано по балансовой стоимости"_s};
    };
    Info.EIOnFillFooter = [this](TExportMaster *Master) {
        // The root reflector is read when the footer is filled, not when the callback is set. The
        // callback holds this form, which must therefore outlive its use.
        if (FRootReflector)
            ExportFooterValues(Master, FRootReflector, LookUpStartIndex(), LookUpStopIndex(), 0);
    };
}
