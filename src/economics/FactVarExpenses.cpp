/*
 * Gives reported variable expense groups an entry mode of their own and carries reported expense
 * rows into a union variant. The group stores its mode in FInTotal, which travels through the
 * create and ask records, head copying and the stream, and is weighed when CanJoinData decides
 * whether two groups fit together. The row scales its shown sums for the denomination. Its JoinTo
 * first copies the dated values, then, where both sides work per product, rebuilds the norms as
 * links between the union row and the union's products.
 */
#include "economics/FactVarExpenses.h"

#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorTypes.h"
#include "economics/EcoConsts.h"
#include "economics/GainItems.h"
#include "economics/LinkedObjects.h"
#include "economics/ProductSlaveItems.h"

using namespace eco;

KVOR_DEFINE_OBJECT_CLASS(TFactSumVarExpenseItem, TFactExpensesItem)
KVOR_DEFINE_OBJECT_CLASS(TFactVarExpenseItem, TVarExpenseItem)

// ---- TFactSumVarExpenseItem ---------------------------------------------------------------------

void TFactSumVarExpenseItem::DoSetInTotal(TVarExpenses Value)
{
    SetGroupExpensesMode(this, FInTotal, Value);
}

// A deleted group leaves its rows uncosted. A child that is not a TVarExpenseItem raises instead
// of being skipped.
void TFactSumVarExpenseItem::CalcCostPrice(int FromIndex, int ToIndex)
{
    if (GetDeleted())
        return;
    for (int i = 0; i < GetCount(); ++i) {
        auto *row = dynamic_cast<TVarExpenseItem *>(GetItems(i));
        if (!row)
            throw EAssertionFailed(QStringLiteral("Assertion failure"));
        row->CalcCostPrice(FromIndex, ToIndex);
    }
}

void TFactSumVarExpenseItem::CreateParam(void *P)
{
    KVOR_ASSERT(P != nullptr, "TFactSumVarExpenseItem.CreateParam");
    auto *record = static_cast<TKvorCreateStruct *>(P);
    if (auto *r = CreateStructAs<TMatResourceItemCreateStruct>(record)) {
        // The base class is given a plain economic record made from the material one, with options
        // and cost sharing cleared, so a group does not inherit settings meant for a single
        // resource row.
        TEcoItemCreateStruct eco = EcoRecordOf(*r);
        eco.ItemOptions = TItemOptions();
        eco.ItemCostSharing = icmNONE;
        TCustomEcoItem::CreateParam(&eco);
        FInTotal = r->ItemInTotal;
        SetUnitCode(r->ItemUnitCode);
    } else if (auto *eco = CreateStructAs<TEcoItemCreateStruct>(record)) {
        TCustomEcoItem::CreateParam(P);
        FInTotal = eco->ItemInTotal;
    }
}

void TFactSumVarExpenseItem::AskParam(void *P)
{
    KVOR_ASSERT(P != nullptr, "TFactSumVarExpenseItem.AskParam");
    auto *record = static_cast<TKvorCreateStruct *>(P);
    if (auto *r = CreateStructAs<TMatResourceItemCreateStruct>(record)) {
        // The base answers into a temporary record, whose fields are then transferred to the
        // caller's material record.
        TEcoItemCreateStruct eco;
        KvorInitEcoItemCreateStruct(&eco);
        TCustomEcoItem::AskParam(&eco);
        const QString code = r->ItemMatResCode;
        FillMatResourceRecord(eco, *r);
        r->ItemMatResCode = code;  // the char code is not part of the answer
        r->ItemOptions = TItemOptions();
        r->ItemInTotal = FInTotal;
        r->ItemUnitCode = 0;
    } else if (auto *eco = CreateStructAs<TEcoItemCreateStruct>(record)) {
        TCustomEcoItem::AskParam(P);
        eco->ItemInTotal = FInTotal;
    }
}

void TFactSumVarExpenseItem::AssignHead(TKvorObject *Source)
{
    auto *source = dynamic_cast<TFactSumVarExpenseItem *>(Source);
    KVOR_ASSERT(source != nullptr, "TFactSumVarExpenseItem.AssignHead");
    RunInUpdate([&] {
        TCustomEcoItem::AssignHead(Source);
        // The field is copied directly and not through DoSetInTotal, so copying a head does not
        // pass the mode on to the rows below.
        FInTotal = source->FInTotal;
    });
}

void TFactSumVarExpenseItem::LoadHeadFromStream(TStream &Stream)
{
    TFactExpensesItem::LoadHeadFromStream(Stream);
    // The mode follows the inherited head as one integer; SaveHeadToStream must keep the same
    // order and width or everything read after it shifts.
    FInTotal = VarExpensesFromStream(ReadInteger(Stream));
}

void TFactSumVarExpenseItem::SaveHeadToStream(TStream &Stream)
{
    TFactExpensesItem::SaveHeadToStream(Stream);
    WriteInteger(Stream, qint32(FInTotal));
}

bool TFactSumVarExpenseItem::CanJoinData(TKvorObject *P, bool)
{
    // The counterpart is looked up in P by family, group and ident, and its absence raises. The
    // mode matters only if that counterpart is not deleted: a meINTOTAL source against a meFORUNIT
    // group gives false, while a meFORUNIT source passes against either.
    auto *dest = P ? dynamic_cast<TKvorItem *>(P->SearchObject(GetFamilyNo(), GetGroupNo(), GetIdentNo())) : nullptr;
    if (!dest)
        throw EAssertionFailed(QStringLiteral("Assertion failure"));
    return dest->GetDeleted() || FInTotal == meFORUNIT || FInTotal == meFOREACH || dest->GetInTotal() == meINTOTAL;
}

// ---- TFactVarExpenseItem ------------------------------------------------------------------------

Currency TFactVarExpenseItem::GetSRValue(int I)
{
    const Currency r = TVarExpenseItem::GetSRValue(I);
    if (r.IsZero() || !ValidDenomination(I))
        return r;
    // Per-product norms of a costing variant already give the sum in the
    // money of the period.
    const TVarExpenses mode = GetInTotal();
    // Where ValidDenomination holds, a total of 5000 is shown as 5, while 5000 built from
    // per-product norms of a production variant stays 5000.
    if (!ProductionKind(this) || mode == meINTOTAL || mode == veNONE)
        return r / 1000.0;
    return r;
}

void TFactVarExpenseItem::JoinTo(TJoinStruct *P)
{
    const TDatedJoinStruct *join = DatedJoinRecord(P);
    auto *dest = join ? dynamic_cast<TVarExpenseItem *>(join->Dest) : nullptr;
    KVOR_ASSERT(dest != nullptr, "TFactVarExpenseItem.JoinTo");
    for (TDateTime date : join->Dates) {
        TEcoItemDataStruct record;
        KvorInitEcoItemDataStruct(&record);
        record.Date = date;
        AskData(static_cast<TKvorCreateStruct *>(&record));
        dest->AssignData(static_cast<TKvorCreateStruct *>(&record));
    }
    // Rows entered as a total, or with no mode, have no per-product norms to carry, so the join
    // ends with the dated values if either side is one.
    const auto byTotal = [](TVarExpenses Mode) { return Mode == meINTOTAL || Mode == veNONE; };
    if (byTotal(dest->GetInTotal()) || byTotal(GetInTotal()))
        return;
    // The union row's mode picks the column read from the source norm: 1 for a meFOREACH union,
    // kKindNormPerUnit when only the source is meFOREACH, otherwise 0. The result is written to
    // column 0 of the target.
    int kind = dest->GetInTotal() == meFOREACH ? 1 : 0;
    if (kind == 0 && GetInTotal() == meFOREACH)
        kind = kKindNormPerUnit;
    TMasterObject *list = GetMasterList();
    for (int i = 0; list && i < list->GetCount(); ++i) {
        auto *norm = dynamic_cast<TDependentItem *>(list->GetItems(i));
        TKvorItem *product = norm ? norm->GetMasterItem() : nullptr;
        KVOR_ASSERT(product != nullptr, "TFactVarExpenseItem.JoinTo");
        const qint16 unionIdent = product->GetImportIdentNo();
        // A product with import ident 0 has no union product to point at, so its norm is not
        // carried.
        if (unionIdent == 0)
            continue;
        auto *target = dynamic_cast<TDependentItem *>(dest->GetMasterItems(unionIdent));
        if (!target) {
            auto *unionProduct =
                dynamic_cast<TGainItem *>(dest->SearchObject(kFactGainFamily, 1, unionIdent));
            KVOR_ASSERT(unionProduct != nullptr, "TFactVarExpenseItem.JoinTo");
            target = ProductionKind(dest) ? new TProductSlaveItem(dest->GetMasterList())
                                          : new TDependentItem(dest->GetMasterList());
            // The product takes the link before Init runs. Passing the product lets
            // TDependentItem::Init skip its search by stored identifiers.
            unionProduct->AddSlaveObject(target);
            target->Init(unionProduct);
        }
        for (TDateTime date : join->Dates) {
            // Periods are matched by date because the same date may have a different index in each
            // variant; a date missing on either side is skipped.
            const int from = IndexOfDate(date);
            const int to = dest->IndexOfDate(date);
            if (from >= 0 && to >= 0)
                target->SetValue(norm->GetValue(from, kind), to, 0);
        }
    }
}
