/*
 * Keeps one value per period for two kinds of row and answers reads by period, by date and over a
 * look-up window of several periods. The rate row stores fixed-point values and adds them up over
 * the window; the inflation row stores the bits of a double in the same kind of cell and
 * multiplies the factors instead. Its fixed-point methods convert through `Factor` and
 * `SetFactor`, with raw 10000 standing for 1. Writes by date first turn the date into a period
 * index and then go through `SetSValue`.
 */
#include "assets/RateItems.h"

#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/StreamFormat.h"

#include <algorithm>
#include <bit>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qint16 kLoanServicingFamilyNo = 30;

qint64 RoundToInt(double Value)
{
    return RoundHalfEvenToInt64(static_cast<long double>(Value));
}

} // namespace

// ---- TRateItem ------------------------------------------------------------------------------------

Currency TRateItem::GetSLValue(int I)
{
    return GetSumValue(0, std::max(I - GetLookUpStep() + 1, 1), I);
}

void TRateItem::CopyData(int J, int FromIndex, int ToIndex)
{
    if (J == 0)
        TOneDataItem::CopyData(J, FromIndex, ToIndex);
}

void TRateItem::SetSValue(int I, Currency Value)
{
    KVOR_ASSERT(I >= 0 && I <= GetRange(), "TRateItem.SetSValue");
    // Leaving here keeps a rewrite of the same value from marking any family modified, as when
    // `TServiceFamily::Parse` writes its constants again.
    if (Value == MatrixValue(I, 0))
        return;
    RunInUpdate([&] {
        StoreMatrixValue(I, 0, Value);
        if (GetLoading())
            return;
        RequireOwner()->SetModified(true);
        if (FIdentNo == 1 || FIdentNo == 2 || FIdentNo == 30)
            if (TKvorObject *servicing = SearchObject(kLoanServicingFamilyNo, 0, 0))
                servicing->SetModified(true);
    });
}

void TRateItem::AssignData(void *P)
{
    auto *r = CreateStructAs<TItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TRateItem.AssignData");
    const int i = IndexOfDate(r->Date);
    // A date that falls outside periods 1 to Range is dropped without an error; period 0 is
    // refused here, though the inflation row accepts it.
    if (i >= 1 && i <= GetRange())
        SetSValue(i, r->Value);
}

void TRateItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        // The base head comes first in the stream. The old extra numbers must still be consumed
        // after it, or the next read would start at the wrong place.
        TOneDataItem::LoadHeadFromStream(Stream);
        // Files before version 6 carried three numbers more, no longer used.
        if (ReadingFormatVersion() < 6)
            for (int k = 0; k < 3; ++k)
                ReadInteger(Stream);
    });
}

// ---- TInflationItem -------------------------------------------------------------------------------

double TInflationItem::Factor(int I)
{
    if (I < 0 || I > GetRange())
        return 0.0;
    // The raw integer of the cell is a bit pattern, not an amount, so arithmetic on the stored
    // Currency itself would be meaningless.
    return std::bit_cast<double>(MatrixValue(I, 0).Raw());
}

void TInflationItem::SetFactor(int I, double Value)
{
    if (I >= 0 && I <= GetRange())
        StoreMatrixValue(I, 0, Currency::FromRaw(std::bit_cast<qint64>(Value)));
}

double TInflationItem::Chain(int A, int B)
{
    A = std::max(A, 1);
    B = std::min(B, GetRange());
    if (A >= B)
        return Factor(A);
    // Factors 1.01, 1.02 and 1.03 in periods 1 to 3 make Chain(0, 3) equal 1.061106, since A is
    // raised to 1.
    double product = Factor(A);
    for (int i = A + 1; i <= B; ++i)
        product *= Factor(i);
    return product;
}

void TInflationItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (I < 0 || I > GetRange())
        return;
    if (J == 0)
        AData = GetSValue(I);
    else if (J == 200)
        AData = GetSLValue(I);
}

void TInflationItem::SetData(Currency AData, int I, int J)
{
    if (I < 0 || I > GetRange())
        return;
    // Kind 95 must bypass `SetSValue`, which would take the bits of the double for a fixed-point
    // number and divide them.
    if (J == 95)
        StoreMatrixValue(I, 0, AData);
    else if (J == 0)
        SetSValue(I, AData);
}

Currency TInflationItem::GetSValue(int I)
{
    const double factor = Factor(I);
    // A cell holding no finite factor (a damaged file) reads as no index.
    if (!std::isfinite(factor) || std::fabs(factor) > 1e14)
        return Currency();
    // A factor of 1.01 becomes raw 10100. The limit of 1e14 above keeps the product within 1e18,
    // which fits a qint64.
    return Currency::FromRaw(RoundToInt(factor * 10000));
}

void TInflationItem::SetSValue(int I, Currency Value)
{
    SetFactor(I, double(Value.Raw()) / 10000);
}

Currency TInflationItem::GetSLValue(int I)
{
    const double chain = Chain(I - GetLookUpStep() + 1, I);
    if (!std::isfinite(chain) || std::fabs(chain) > 1e14)
        return Currency();
    return Currency::FromRaw(RoundToInt(10000 * chain));
}

void TInflationItem::AssignData(void *P)
{
    auto *r = CreateStructAs<TItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TInflationItem.AssignData");
    const int i = IndexOfDate(r->Date);
    if (i >= 0 && i <= GetRange())
        SetSValue(i, r->Value);
}

void TInflationItem::AskData(void *P)
{
    auto *r = CreateStructAs<TItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TInflationItem.AskData");
    const int i = IndexOfDate(r->Date);
    KVOR_ASSERT(i >= 0 && i <= GetRange(), "TInflationItem.AskData");
    r->Value = GetSValue(i);
}

quint16 TInflationItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    static const char *const kPlace = "TInflationItem.GetInfo";
    switch (Code) {
    case 2:
        Dst.Ref<QString>(kPlace) =
            I == 400 ? (J != 0 ? u"Базисная инфляция"_s : u"Инфляция за период"_s) : GetName();
        return Code;
    case 210:
        Dst.StoreInteger(RoundToInt(10000 * Chain(J - GetLookUpStep() + 1, I)), kPlace);
        return Code;
    case 291:
    case 292:
    case 293: {
        // The look-up index turned into a percentage of growth.
        Currency index;
        if (TOneDataItem::GetInfo(&index, Code, I, 200) == 0)
            return 0;
        // A look-up index of 1.0303 is raw 10303, and (10303 - 10000) * 100 gives raw 30300, that
        // is 3.03 percent.
        Dst.StoreInteger((index.Raw() - 10000) * 100, kPlace);
        return Code;
    }
    case 2108:
        // Equal periods are read directly because `Chain` raises its start to 1: for period 0 it
        // would answer the factor of period 1.
        Dst.Ref<double>(kPlace) = J == I ? Factor(I) : Chain(J, I);
        return Code;
    default:
        return TOneDataItem::GetInfo(Dst, Code, I, J);
    }
}

KVOR_DEFINE_OBJECT_CLASS(TRateItem, TOneDataItem)
KVOR_DEFINE_OBJECT_CLASS(TInflationItem, TOneDataItem)
