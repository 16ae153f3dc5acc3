/*
 * Splits a plan row's sales among customers. A row keeps S, N and C per period in its own
 * currency; OwnS and OwnC read them raw, while GetSValue and GetCValue convert to the variant's
 * currency. After an edit, one of the Recalc methods picks the value to re-derive from the current
 * factor. Copying runs from ImproveData through AskData and a conversion to the destination's
 * AssignData; product rows extend the FillRecord, TakeRecord and ConvertRecord steps for export
 * duty and excise.
 */
#include "partners/MainCustomerItems.h"

#include "core/ClassCasts.h"
#include "core/Exceptions.h"
#include "core/StreamFormat.h"
#include "economics/GainItems.h"
#include "partners/PartnerItems.h"

using PartnerUnits::RoundRaw;

// ---- TMainCustomerItem -----------------------------------------------------------------------

Currency TMainCustomerItem::GetNDSRate()
{
    // Asked for every period of every payment: the cast is kept per class.
    thread_local TClassCast<TGainItem> asPlanRow;
    auto *plan = asPlanRow(GetParent());
    // The plan row's rate is scaled down by 100 so that VAT is base times rate over 10000: a raw
    // 180000 (18 %) becomes 1800. Without a plan row of this kind the rate, and so the VAT, is 0.
    return plan ? RoundRaw(static_cast<long double>(plan->GetNDSRate().Raw()) / 100.0L) : Currency();
}

Currency TMainCustomerItem::GetSValue(int I)
{
    return InRange(I) ? ToVariantCurrency(OwnS(I), I) : Currency();
}

Currency TMainCustomerItem::GetCValue(int I)
{
    return InRange(I) ? ToVariantCurrency(OwnC(I), I) : Currency();
}

void TMainCustomerItem::MarkPlanRowModified()
{
    if (TKvorItem *plan = GetParent())
        plan->SetModified(true);
}

// S is in the row's currency, so it is divided by OwnC and not by GetCValue, which answers in the
// variant's currency. If S goes from 100 to 200 at N 10 and C 10, the row ends at N 20 when the
// quantity is derived, else at C 20.
void TMainCustomerItem::RecalcBySValue(int I, Currency S)
{
    if (DerivesQuantity())
        SetNValue(I, EcoDivide(S, OwnC(I)));
    else
        SetCValue(I, EcoDivide(S, GetNValue(I)));
}

// The factor decides what gives way to a new quantity: non-zero keeps the sum and re-derives the
// price, zero keeps the price. From S 100, N 10, C 10, a new N of 20 gives C 5 or S 200.
void TMainCustomerItem::RecalcByNValue(int I, Currency N)
{
    if (PartnersCurrentFactor() != 0)
        SetCValue(I, EcoDivide(OwnS(I), N));
    else
        SetSValue(I, EcoMultiply(N, OwnC(I)));
    MarkPlanRowModified();
}

void TMainCustomerItem::RecalcByCValue(int I, Currency C)
{
    MarkPlanRowModified();
    if (DerivesQuantity())
        SetNValue(I, EcoDivide(OwnS(I), C));
    else
        SetSValue(I, EcoMultiply(C, GetNValue(I)));
}

void TMainCustomerItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    switch (J) {
    case 0:
    case 70: AData = GetSValue(I); return;
    case 2: AData = GetCValue(I); return;
    case 10: AData = InRange(I) ? OwnS(I) : Currency(); return;
    case 12: AData = InRange(I) ? OwnC(I) : Currency(); return;
    case 72: AData = VatBase(I); return;
    case 9:
    case 71: AData = RoundRaw(static_cast<long double>(VatBase(I).Raw()) * GetNDSRate().Raw() / 10000.0L); return;
    default: TCustomerItem::GetData(AData, I, J);
    }
}

void TMainCustomerItem::SetData(Currency AData, int I, int J)
{
    if (J == 10)
        SetSValue(I, AData);
    else if (J == 12)
        SetCValue(I, AData);
    else
        TCustomerItem::SetData(AData, I, J);
}

TTypeEcoData TMainCustomerItem::GetDataType(int J, int)
{
    switch (J) {
    case 1:
    case 201: return dtNat;
    case 2:
    case 12:
    case 202: return dtPrice;
    default: return dtCost;
    }
}

void TMainCustomerItem::ChangeCurrency(int FromID, int ToID)
{
    ConvertRows(FromID, ToID, 0, 2, [this](int I, Currency V) { SetSValue(I, V); },
                [this](int I, Currency V) { SetCValue(I, V); });
}

void TMainCustomerItem::SetNewUnitValue(int, int, double ARate)
{
    ScaleQuantities(ARate, 0, 1, 2, [this](int I, Currency V) { SetNValue(I, V); },
                    [this](int I, Currency V) { SetCValue(I, V); });
}

void TMainCustomerItem::DoSetOptions(const TItemOptions &Value)
{
    // Compared before the base call, which takes over the new set and would make the two equal.
    if (Value != FOptions)
        SetModified(true);
    TCustomerItem::DoSetOptions(Value);
}

void TMainCustomerItem::FillRecord(TCustomerDataStruct &Record, int I)
{
    Record.S = OwnS(I);
    Record.N = GetNValue(I);
    Record.C = OwnC(I);
}

void TMainCustomerItem::TakeRecord(const TCustomerDataStruct &Record, int I)
{
    // A copied period keeps the three values it was given: none is derived.
    RunInUpdate([&] {
        SetNValue(I, Record.N);
        SetCValue(I, Record.C);
        SetSValue(I, Record.S);
    });
    SetModified(true);
}

void TMainCustomerItem::ConvertRecord(TCustomerDataStruct &Record, double Rate, bool OwnValues)
{
    // S and C are converted only when the caller found ItemScaleID equal to GetScaleID; otherwise
    // they stay in the currency they were stored in.
    if (!OwnValues)
        return;
    Record.S = Record.S * Rate;
    Record.C = Record.C * Rate;
}

void TMainCustomerItem::AskData(void *P)
{
    auto *base = static_cast<TKvorCreateStruct *>(P);
    if (auto *r = CreateStructAs<TCustomerDataStruct>(base)) {
        const int period = IndexOfDate(r->Date);
        KVOR_ASSERT(InRange(period), "Assertion failure");
        FillRecord(*r, period);
        return;
    }
    TCustomerItem::AskData(P);
}

void TMainCustomerItem::AssignData(void *P)
{
    auto *base = static_cast<TKvorCreateStruct *>(P);
    if (auto *r = CreateStructAs<TCustomerDataStruct>(base)) {
        const int period = IndexOfDate(r->Date);
        // A period outside the row is skipped here, while AskData asserts on it: a destination
        // with fewer periods takes only what fits.
        if (InRange(period))
            TakeRecord(*r, period);
        return;
    }
    TCustomerItem::AssignData(P);
}

void TMainCustomerItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    KVOR_ASSERT(Dest != nullptr, "ImproveData");
    TCustomerDataStruct record;
    record.Date = ADate;
    // The pointer is cast to TKvorCreateStruct first because AskData and AssignData cast the void
    // pointer back to that type. The record carries a date and no index, so the destination finds
    // its own period.
    AskData(static_cast<TKvorCreateStruct *>(&record));
    if (Dest->GetCurrencyCode() != GetCurrencyCode())
        ConvertRecord(record, RateToVariantOf(Dest, ADate), ItemScaleID() == GetScaleID());
    Dest->AssignData(static_cast<TKvorCreateStruct *>(&record));
}

// ---- TProductCustomerItem ----------------------------------------------------------------------

TItemOptions TProductCustomerItem::GetItemOptions()
{
    TItemOptions options = FOptions;
    if (TKvorItem *plan = GetParent())
        options = options + plan->GetItemOptions();
    return options;
}

bool TProductCustomerItem::GetHasExcise()
{
    // The excise mark may come from the plan row, while export is read from this row's own options
    // alone and overrides it.
    return GetItemOptions().Contains(pioExcised) && !IsForExport();
}

void TProductCustomerItem::SetHasExcise(bool Value)
{
    TCustomerItem::SetHasExcise(Value);
    if (!Value && !GetInUse())
        for (int i = 1; i <= GetRange(); ++i)
            StoreExtra(i, 5, Currency());
}

void TProductCustomerItem::DoSetOptions(const TItemOptions &Value)
{
    if (Value == FOptions)
        return;
    // Read before the base call replaces the options, so that a change can be detected. Leaving
    // export zeroes the duty in every period and clears the master's mark; becoming an export row
    // only sets that mark, and not while in use.
    const bool wasExport = IsForExport();
    TMainCustomerItem::DoSetOptions(Value);
    auto *master = dynamic_cast<TPartnerItem *>(FMaster);
    if (wasExport && !IsForExport()) {
        for (int i = 1; i <= GetRange(); ++i)
            StoreExtra(i, 4, Currency());
        if (master)
            master->SetIsForExport(false);
    } else if (!wasExport && IsForExport() && !GetInUse() && master) {
        master->SetIsForExport(true);
    }
}

Currency TProductCustomerItem::VatBase(int I)
{
    if (IsForExport())
        return Currency();
    // The excise is added without conversion, so matrix row 5 has to be in the variant's currency.
    // With S 1000, excise 200 and a rate of 1800 raw, the base is 1200 and the VAT 216.
    return GetSValue(I) + GetExcise(I);
}

void TProductCustomerItem::GetData(Currency &AData, int I, int J)
{
    if (J == 13) {
        AData = GetExportDuty(I);
        return;
    }
    if (J == 18) {
        AData = GetExcise(I);
        return;
    }
    TMainCustomerItem::GetData(AData, I, J);
}

void TProductCustomerItem::StoreExtra(int I, int Row, Currency Value)
{
    if (!InRange(I) || MatrixValue(I, Row) == Value)
        return;
    const bool quiet = Updating() || GetInUse();
    RunInUpdate([&] { StoreMatrixValue(I, Row, Value); });
    if (!quiet)
        SetModified(true);
}

void TProductCustomerItem::SetData(Currency AData, int I, int J)
{
    if (J == 13)
        StoreExtra(I, 4, AData);
    else if (J == 18)
        StoreExtra(I, 5, AData);
    else
        TMainCustomerItem::SetData(AData, I, J);
}

TTypeEcoData TProductCustomerItem::GetDataType(int J, int)
{
    switch (J) {
    case 0:
    case 9:
    case 10:
    case 13:
    case 18:
    case 200: return dtCost;
    case 1:
    case 201: return dtNat;
    case 2:
    case 12:
    case 202: return dtPrice;
    default: return dtNone;
    }
}

int TProductCustomerItem::GetDefaultFieldsCount()
{
    // Files before version 11 kept neither the export duty nor the excise.
    const qint32 version = ReadingFormatVersion();
    return version > 0 && version <= 10 ? TMainCustomerItem::DefaultFieldsCount() : DefaultFieldsCount();
}

void TProductCustomerItem::FillRecord(TCustomerDataStruct &Record, int I)
{
    TMainCustomerItem::FillRecord(Record, I);
    // The getters answer 0 for an excise or duty that does not apply, so a value left in the
    // matrix but hidden is not copied.
    Record.Excise = GetExcise(I);
    Record.ExportDuty = GetExportDuty(I);
}

void TProductCustomerItem::TakeRecord(const TCustomerDataStruct &Record, int I)
{
    TMainCustomerItem::TakeRecord(Record, I);
    SetData(Record.Excise, I, 18);
    SetData(Record.ExportDuty, I, 13);
}

void TProductCustomerItem::ConvertRecord(TCustomerDataStruct &Record, double Rate, bool OwnValues)
{
    TMainCustomerItem::ConvertRecord(Record, Rate, OwnValues);
    // Converted whatever OwnValues says: unlike S and C, these two are not in the row's own
    // currency.
    Record.Excise = Record.Excise * Rate;
    Record.ExportDuty = Record.ExportDuty * Rate;
}

KVOR_DEFINE_OBJECT_CLASS(TMainCustomerItem, TCustomerItem)
KVOR_DEFINE_OBJECT_CLASS(TServiceCustomerItem, TMainCustomerItem)
KVOR_DEFINE_OBJECT_CLASS(TProductCustomerItem, TMainCustomerItem)
