/*
 * Links and evaluates the services section of a plan, a tree of rows whose revenue total is cached
 * in FRoot, with a revenue-with-VAT row kept beside the tree. Parse sets both; until it has run,
 * or when the total is absent, the methods fall back to the plain tree behaviour of TTreeFamily.
 * Evaluate computes the total first and then the VAT row, which reads from it. In a template the
 * total has to be added before the sample kind, which is refused without it.
 */
#include "economics/PlanServiceFamily.h"

#include "core/KvorHostObjects.h"
#include "core/KvorTypes.h"
#include "economics/EcoConsts.h"
#include "economics/OneDataItems.h"
#include "economics/ProductFamily.h"
#include "economics/ServiceGainItems.h"

using namespace eco;
using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TPlanServiceFamily, TTreeFamily)

TPlanServiceFamily::TPlanServiceFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner)
{
    FIdentNo = kPlanProductFamily;
    FPriority = 30;
}

TPlanServiceFamily::~TPlanServiceFamily() = default;

TKvorObject *TPlanServiceFamily::DoGetGainItem()
{
    return FRoot ? FRoot : TTreeFamily::DoGetGainItem();
}

void TPlanServiceFamily::LoadTailFromStream(TStream &Stream)
{
    // Calls the TKvorHostObject method directly and so bypasses TTreeFamily, whereas
    // TProductFamily goes through TTreeFamily.
    TKvorHostObject::LoadTailFromStream(Stream);
}

void TPlanServiceFamily::Reorder(int &Index)
{
    // A family not linked yet (a template being written) finds its root by key.
    TKvorItem *root = FRoot ? FRoot : dynamic_cast<TGainItem *>(TTreeFamily::FindItemWord(1, 0));
    if (root)
        root->Reorder(Index);
    else
        TTreeFamily::Reorder(Index);
}

bool TPlanServiceFamily::HasData(int I)
{
    return FRoot ? !FRoot->GetSValue(I).IsZero() : TTreeFamily::HasData(I);
}

TKvorItem *TPlanServiceFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    // The VAT row is taken out of the item list when it is created, so it is answered here by its
    // key.
    if (AGroupNo == 1 && AIdentNo == 10 && FGainNDS)
        return FGainNDS.get();
    return TTreeFamily::FindItemWord(AGroupNo, AIdentNo);
}

void TPlanServiceFamily::Parse()
{
    TTreeFamily::Parse();
    RunInUpdate([&] {
        // A section without its revenue total (a variant built row by row, a
        // damaged file) is linked and evaluated as a plain tree of rows.
        FRoot = dynamic_cast<TGainItem *>(TTreeFamily::FindItemWord(1, 0));
        // A repeated Parse looks the total up again but keeps the VAT row already made.
        if (FRoot && !FGainNDS)
            FGainNDS = NewGainWithNDSRow(this, u"Выручка от реализации услуг (с НДС)"_s);
    });
}

void TPlanServiceFamily::Evaluate(int FromIndex, int ToIndex)
{
    if (!FRoot) {
        TTreeFamily::Evaluate(FromIndex, ToIndex);
        return;
    }
    if (!(GetModified() || GetInUse()))
        return;
    RunInUpdate([&] {
        // FromIndex is raised before ToIndex is derived from it: (0, -1) becomes 1 to 1, while the
        // other order would give the empty range 1 to 0.
        if (FromIndex == 0)
            FromIndex = 1;
        if (ToIndex == -1)
            ToIndex = FromIndex;
        FRoot->Evaluate(FromIndex, ToIndex);
        if (FGainNDS)
            FGainNDS->Evaluate(FromIndex, ToIndex);
    });
    SetModified(false);
}

void FillPlanServiceFamilyRoot(TFamily *Family)
{
    auto *services = dynamic_cast<TPlanServiceFamily *>(Family);
    if (!services || services->TTreeFamily::FindItemWord(1, 0))
        return;
    // FRoot is not set here; Parse finds the new row later by its key.
    auto *root = new TPlanMainServiceItem(services);
    TProductItemCreateStruct record;
    KvorInitProductItemCreateStruct(&record);
    record.ItemGroupNo = 1;
    record.ItemIdentNo = 0;
    record.ItemName = u"Выручка от реализации услуг"_s;
    record.ItemFlags = TEcoFlags{efTOTAL};
    root->CreateParam(static_cast<TKvorCreateStruct *>(&record));

}

void FillPlanServiceFamilySample(TFamily *Family)
{
    // One kind of services to begin with: the services window adds further
    // kinds beside the current row.
    if (auto *services = dynamic_cast<TPlanServiceFamily *>(Family))
        AddTemplateSampleKind(services, u"TPlanServiceItem"_s, u"Вид услуг"_s);
}
