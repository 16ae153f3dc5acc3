/*
 * Carries a plan product's settings and period figures between items, records and streams. A copy
 * follows one path: CloneItemTo passes on the parameters, copies the consumer links of a
 * semi-finished product, then has ImproveData fill a record through AskData, convert its money and
 * hand it to the target's AssignData, one date at a time. Period 0 is the opening balance and uses
 * fewer members of the record than later periods. The stream methods depend on the order of their
 * reads and writes, and loading also on the format version.
 */
#include "economics/PlanProductItems.h"

#include "core/Families.h"
#include "core/RowValues.h"
#include "core/StreamFormat.h"
#include "economics/EcoConsts.h"
#include "economics/CustomerItems.h"

#include <cmath>

using namespace eco;
using namespace Qt::StringLiterals;

// ---- records -----------------------------------------------------------------------------------------

void TPlanProductItem::CreateParam(void *P)
{
    TProductItem::CreateParam(P);
    auto *r = P ? CreateStructAs<TProductItemCreateStruct>(static_cast<TKvorCreateStruct *>(P)) : nullptr;
    if (!r)
        return;
    SetNZPMethod(r->ItemNZPMethod);
    if (GetInUse()) {
        FNormMethod = r->ItemNormMethod;
        if (GetIsSemiFinishedProduct() && !FProductMasterList)
            FProductMasterList = std::make_unique<TMasterObject>(this);
    } else if (r->Reserved) {
        // The cast checks nothing: for a product not in use, Reserved must be null or point to a
        // vector of TItemsListEntry.
        UpdateMasterProductList(static_cast<std::vector<TItemsListEntry> *>(r->Reserved));
    }
}

void TPlanProductItem::AskParam(void *P)
{
    TProductItem::AskParam(P);
    if (auto *r = P ? CreateStructAs<TProductItemCreateStruct>(static_cast<TKvorCreateStruct *>(P)) : nullptr) {
        r->ItemNZPMethod = FNZPMethod;
        r->ItemNormMethod = FNormMethod;
    }
}

void TPlanProductItem::AskData(void *P)
{
    KVOR_ASSERT(P != nullptr, "TPlanProductItem.AskData");
    auto *r = CreateStructAs<TProductDataStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r) {
        TProductItem::AskData(P);
        return;
    }
    const int t = IndexOfDate(r->Date);
    // A date outside the periods leaves the caller's record untouched.
    if (t < 0 || t > GetRange())
        return;
    // The init call sets the record up afresh, so the caller's reserve, link and date are held
    // across it.
    const Currency reserve = r->Reserve;
    void *next = r->Next;
    const TDateTime date = r->Date;
    KvorInitProductDataStruct(r);
    r->Next = next;
    r->Date = date;
    r->Reserve = reserve;
    r->Q = GetQValue(t);
    if (t == 0) {
        // The opening QS of a semi-finished product is its unit cost, not the value of the stock;
        // AssignData makes the same choice when storing it.
        r->QS = GetIsSemiFinishedProduct() ? Field(fSemiUnitCost, 0) : GetQSValue(0);
        r->NZP = Field(fNZP, 0);
        return;
    }
    r->S = GetSValue(t);
    r->N = GetNValue(t);
    r->C = GetCValue(t);
    r->PN = GetPNValue(t);
    r->OwnUse = GetIsSemiFinishedProduct() ? Field(fSemiUsed, t) : Field(fOwnUse, t);
    r->Kind8 = Field(fKind8, t);
    r->Excise = Field(fExcise, t);
    r->NZPPercent = Field(fNZPPercent, t);
}

void TPlanProductItem::AssignData(void *P)
{
    auto *r = P ? CreateStructAs<TProductDataStruct>(static_cast<TKvorCreateStruct *>(P)) : nullptr;
    if (!r)
        Fail("TPlanProductItem.AssignData");
    const int t = IndexOfDate(r->Date);
    if (t < 0 || t > GetRange())
        return;
    SetQValue(t, r->Q);
    if (t == 0) {
        if (GetIsSemiFinishedProduct())
            SetData(r->QS, 0, 19);
        else
            SetQSValue(0, r->QS);
        SetNZPValue(0, r->NZP);
        return;
    }
    SetPNValue(t, r->PN);
    SetSValue(t, r->S);
    SetNValue(t, r->N);
    SetCValue(t, r->C);
    // With neither flag set, OwnUse is not stored.
    if (EcoFlagSet(efPRODUCTASMATERIAL))
        SetData(r->OwnUse, t, 4);
    else if (EcoFlagSet(efSEMIPRODUCT))
        SetData(r->OwnUse, t, 5);
    SetKind8Value(t, r->Kind8);
    SetExciseValue(t, r->Excise);
    // The stock value of a later period comes from costing, so the record's QS is ignored and zero
    // stored. The qualified call bypasses any override of the setter.
    TProductItem::SetQSValue(t, Currency());
    SetData(r->NZPPercent, t, 23);
    // A sole customer takes over the product's sales figures. With several, the record does not
    // say how to divide them, so they stay as they are.
    if ((!GetInUse() || GetImportDate() > 0) && FCustomers->GetCount() == 1)
        if (auto *customer = dynamic_cast<TKvorItem *>(FCustomers->GetItems(0)))
            customer->RunInUpdate([&] {
                customer->SetData(r->N, t, 1);
                customer->SetData(r->C, t, 2);
                customer->SetData(r->S, t, 0);
            });
}

void TPlanProductItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    KVOR_ASSERT(Dest != nullptr, "ImproveData");
    TProductDataStruct record;
    KvorInitProductDataStruct(&record);
    record.Date = ADate;
    // ADate should be a period of this item: otherwise AskData returns early and the record's
    // initial values go to Dest. CloneItemTo checks this before calling.
    AskData(static_cast<TKvorCreateStruct *>(&record));
    if (Dest->GetCurrencyCode() != GetCurrencyCode()) {
        // The rate is asked for ADate, so each period converts at its own; at a rate of 0.5, S of
        // 200 arrives as 100.
        const double rate = GetCurrencyScaleRate(GetGuideID(), GetScaleID(), Dest->GetScaleID(), ADate);
        record.S = record.S * rate;
        record.C = record.C * rate;
        record.QS = record.QS * rate;
        record.NZP = record.NZP * rate;
    }
    Dest->AssignData(static_cast<TKvorCreateStruct *>(&record));
}

void TPlanProductItem::CloneItemTo(TKvorItem *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TPlanProductItem.CloneItemTo");
    TProductItemCreateStruct record;
    KvorInitProductItemCreateStruct(&record);
    AskParam(static_cast<TKvorCreateStruct *>(&record));
    Dest->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    if (auto *dest = dynamic_cast<TPlanProductItem *>(Dest); dest && GetIsSemiFinishedProduct()) {
        if (!dest->FProductMasterList)
            dest->FProductMasterList = std::make_unique<TMasterObject>(dest);
        CopyConsumerLinks(FProductMasterList.get(), dest->FProductMasterList.get(), true, GetNZPCalculation());
    }
    for (int p = 0; p <= Dest->GetRange(); ++p) {
        const TDateTime date = Dest->GetDate(p);
        // Periods are matched by date, not by index: if the target's period 1 has the date of
        // period 3 here, it receives the figures of period 3.
        const int a = IndexOfDate(date);
        if (a >= 0 && a <= GetRange())
            ImproveData(Dest, date);
    }
}

void TPlanProductItem::AssignHead(TKvorObject *Source)
{
    auto *source = dynamic_cast<TPlanProductItem *>(Source);
    if (!source)
        Fail("TPlanProductItem.AssignHead");
    RunInUpdate([&] {
        // The work in progress and norm methods are not copied here; they travel through AskParam
        // and CreateParam.
        TProductItem::AssignHead(Source);
        FOptions = source->FOptions;
        FNDSRate = source->FNDSRate;
    });
}

void TPlanProductItem::SaveHeadToStream(TStream &Stream)
{
    TProductItem::SaveHeadToStream(Stream);
    WriteString(Stream, ItemFlagsToStr(FOptions));
    WriteFloat(Stream, FNDSRate.ToDouble());
    WriteInteger(Stream, qint32(FNZPMethod));
    if (GetIsSemiFinishedProduct()) {
        WriteInteger(Stream, qint32(FNormMethod));
        // The list is written even when empty, because the loader reads one for every
        // semi-finished product.
        if (!FProductMasterList)
            FProductMasterList = std::make_unique<TMasterObject>(this);
        FProductMasterList->SaveToStream(Stream);
    }
}

void TPlanProductItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TProductItem::LoadHeadFromStream(Stream);
        const qint32 version = ReadingFormatVersion();
        FOptions = StrToItemFlags(ReadString(Stream));
        if (version > 10) {
            const double rate = ReadFloat(Stream);
            FNDSRate = std::isfinite(rate) && std::fabs(rate) < 1e12 ? Currency::FromDouble(rate) : Currency();
        }
        if (version > 0 && version < 9) {
            // Versions 1 to 8 kept scale and currency with the product. All three values are read
            // before looking for a customer, so the stream position stays right even if none takes
            // them.
            ReadInteger(Stream);
            const double scale = ReadFloat(Stream);
            const qint32 currency = ReadInteger(Stream);
            EnsureCustomer();
            if (FCustomers->GetCount() == 1)
                if (auto *customer = dynamic_cast<TCustomerItem *>(FCustomers->GetItems(0))) {
                    if (std::isfinite(scale) && scale > 0)
                        customer->SetItemScaleValue(scale);
                    customer->SetItemCurrencyCode(CurrencyIdToISOCode(currency));
                    if (!customer->Options().Contains(pioSaleTax) && !FOptions.Contains(pioSaleTax))
                        customer->SetOptions(TItemOptions{pioSaleTax});
                    customer->RunInUpdate([&] {
                        for (int t = 1; t <= GetRange(); ++t) {
                            customer->SetData(GetNValue(t), t, 1);
                            customer->SetData(GetCValue(t), t, 12);
                            customer->SetData(GetSValue(t), t, 10);
                        }
                    });
                }
        }
        if (version == 0 || version >= 30) {
            const qint32 method = ReadInteger(Stream);
            // Stored numbers outside the enum's range fall back to the "none" value here and for
            // the norm method below.
            FNZPMethod = method >= nzpNONE && method <= nzpFULLCOST ? TNZPMethod(method) : nzpNONE;
            if (GetIsSemiFinishedProduct()) {
                const qint32 norm = ReadInteger(Stream);
                FNormMethod = norm >= meFORUNIT && norm <= veNONE ? TVarExpenses(norm) : veNONE;
                // A fresh list replaces the old one, so links held before loading do not mix with
                // those read.
                FProductMasterList = std::make_unique<TMasterObject>(this);
                FProductMasterList->LoadFromStream(Stream);
            }
        }
    });
}
