/*
 * Fills two windows of planned excise sums, one for the customers and one for the suppliers of a
 * root row. The shared base form composes the caption, takes the root in SetRootItem and rebuilds
 * the rows from the root's partner list at each update. The derived forms supply the list's group
 * number, the caption word, the reflectors and the rule for editing. FormCreate has to run before
 * a root is set, because it prepares the FCaptionHead that SetRootItem extends.
 */
#include "partners/ui/ExciseViews.h"

#include "core/Exceptions.h"
#include "core/KvorHostObjects.h"
#include "economics/CustomerItems.h"
#include "economics/ui/EcoReflectors.h"
#include "views/QivDrawGrid.h"

#include <QAction>

namespace {

// The customer row of a grid row; a row of another class is a programming error.
TCustomerItem *ExcisePartnerRowOf(TReflector *R)
{
    // A null reflector ends in the same assertion as a wrong class, so both edit handlers test the
    // reflector before calling.
    auto *row = R ? dynamic_cast<TCustomerItem *>(R->Item()) : nullptr;
    KVOR_ASSERT(row, "TfmCustomerExciseForm.grItemsEditCell");
    return row;
}

} // namespace

// The options are read at each call, so the name suffix and the kind from ConvertIndex change
// together when pioCustoms is switched.
bool TSupplierExciseReflector::IsImport()
{
    auto *row = dynamic_cast<TCustomerItem *>(GetItem());
    return row && row->Options().Contains(pioCustoms);
}

QString TSupplierExciseReflector::GetName()
{
    TKvorItem *item = GetItem();
    const QString name = item ? item->GetName() : QString();
    return name + (IsImport() ? QStringLiteral(" (т)") : QStringLiteral("     "));
}

// ---- the common part -------------------------------------------------------------------------

TfmPartnerExciseForm::TfmPartnerExciseForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TfmPayForm(AViewLink, AViewType, DesignCaption)
{
}

void TfmPartnerExciseForm::FormCreate()
{
    QString word;
    if (TKvorHostObject *variant = Project()) {
        switch (variant->GetEntType()) {
        case etPRODUCTION:
        case etAGRO: word = ProductionWord(); break;
        case etTRADE: word = QStringLiteral("товару"); break;
        default: break;
        }
    }
    // For a trade variant the head ends in: товару " and SetRootItem then adds the root's name and
    // the closing quote.
    FCaptionHead = StoredCaption();
    if (!word.isEmpty())
        FCaptionHead += word + QStringLiteral(" \"");
    SetStoredCaption(FCaptionHead);
    TfmPayForm::FormCreate();
    miCopyPeriod->setVisible(false);
    miDelPeriod->setVisible(false);
}

void TfmPartnerExciseForm::SetRootItem(TKvorItem *Row)
{
    // The rows come with the root.
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
    // The header reflector is tied to its root, so it is freed and rebuilt only when the root
    // really changes.
    if (Row != FRootSt) {
        FRootSt = Row;
        FreeRootReflector();
        if (Row) {
            SetFamilyNo(Row->GetFamilyNo());
            FRootReflector = NewHeaderReflector(Row);
        }
        InitView();
    }
    if (FRootSt) {
        // This runs for an unchanged root too, which brings a renamed row into the caption.
        // Starting from FCaptionHead keeps earlier names from piling up.
        SetStoredCaption(FCaptionHead + FRootSt->GetName() + QStringLiteral("\""));
        UpdateCaption();
    }
}

void TfmPartnerExciseForm::UpdateItemList()
{
    KVOR_ASSERT(FRootSt, "TfmCustomerExciseForm.UpdateItemList");
    BeginUpdate();
    try {
        ClearReflectors();
        // A root with no list for this group simply leaves the grid empty.
        if (TKvorHostObject *list = FRootSt->GetPartnerList(PartnerGroup()))
            for (int i = 0; i < list->GetCount(); ++i) {
                auto *row = dynamic_cast<TKvorItem *>(list->GetItems(i));
                KVOR_ASSERT(row, "AddItem");
                AddReflector(NewRowReflector(row));
            }
    } catch (...) {
        // The update bracket must be closed on failure as well, before the exception travels on.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TfmPartnerExciseForm::CheckMenus(int ACol, int ARow)
{
    TfmPayForm::CheckMenus(ACol, ARow);
    // Repeated after the base call, so that these items stay hidden whatever it decides about
    // them.
    miCopyPeriod->setVisible(false);
    miDelPeriod->setVisible(false);
}

// ---- excise received from customers ----------------------------------------------------------

TfmCustomerExciseForm::TfmCustomerExciseForm(TViewLink *AViewLink, quint16 AViewType)
    : TfmPartnerExciseForm(AViewLink, AViewType, QStringLiteral("Планируемые к получению суммы акцизов по "))
{
}

TReflector *TfmCustomerExciseForm::NewRowReflector(TKvorItem *Row)
{
    return new TPayReflector(Row, this, QString(), 18);
}

TReflector *TfmCustomerExciseForm::NewHeaderReflector(TKvorItem *Root)
{
    return new TSumPayReflector(Root, this, QString(), 18);
}

void TfmCustomerExciseForm::grItemsEditCell(TQivCustomGrid *, int, int ARow, bool &CanEdit)
{
    TReflector *r = RowReflector(ARow);
    CanEdit = r && !IsReadOnly() && ExcisePartnerRowOf(r)->GetHasExcise();
}

// ---- excise paid to suppliers ----------------------------------------------------------------

TfmSupplierExciseForm::TfmSupplierExciseForm(TViewLink *AViewLink, quint16 AViewType)
    : TfmPartnerExciseForm(AViewLink, AViewType, QStringLiteral("Планируемые к уплате суммы акцизов по "))
{
}

TReflector *TfmSupplierExciseForm::NewRowReflector(TKvorItem *Row)
{
    return new TSupplierExciseReflector(Row, this);
}

TReflector *TfmSupplierExciseForm::NewHeaderReflector(TKvorItem *Root)
{
    // The header is given no data kind, while the rows under it may mix kinds 20 and 25.
    return new TSumNoDataReflector(Root, this);
}

void TfmSupplierExciseForm::grItemsEditCell(TQivCustomGrid *, int, int ARow, bool &CanEdit)
{
    TReflector *r = RowReflector(ARow);
    if (!r || IsReadOnly()) {
        CanEdit = false;
        return;
    }
    // An import row with excise is refused here; TfmBuyPayForm accepts that figure, kind 25, under
    // the same two conditions.
    TCustomerItem *row = ExcisePartnerRowOf(r);
    // An import's excise is paid at customs and entered with its customs payments.
    CanEdit = row->GetHasExcise() && !row->Options().Contains(pioCustoms);
}
