#pragma once
// The service section of every variant (`TServiceFamily`, family 99): the
// rows of rates, coefficients and indices other sections read, all of group
// 16384: the two rates the user enters (idents 1 and 2), the inflation index
// (10), the coefficient of the first rate for the loan servicing (30), two
// constants of the cost price (60, 61), an unused constant (62) and, in plans
// of production, the oil extraction tax rate (21) and the world oil price
// coefficient (22). The family computes nothing when evaluated: it fills its
// generated rows whenever it is linked and when the periods or the currency
// directory change, and it answers info codes 2100 to 2104 and 291 to 293.

#include "core/Families.h"

class TInflationItem;
class TRateItem;

inline constexpr qint16 kServiceFamilyNo = 99;
inline constexpr qint16 kServiceGroupNo = 16384;
// The tax section, where the oldest plan files kept rows 1 and 2.
inline constexpr qint16 kTaxFamilyNo = 23;

class TServiceFamily : public TTreeFamily
{
    KVOR_OBJECT_CLASS(TServiceFamily)

public:
    explicit TServiceFamily(TKvorHostObject *AOwner);

    TInflationItem *Inflation() const { return FInflation; }
    TKvorItem *Row(qint16 Ident) { return TTreeFamily::FindItemWord(kServiceGroupNo, Ident); }
    // The inflation factors: 1.01 to the power of the whole calendar months of each period.
    void FillInflation();
    // The value of row Ident in period I, raw; 0 when the row is missing.
    qint64 RawValue(qint16 Ident, int I);
    // The rate row Ident, made (with this name) when the family has none.
    TRateItem *TakeOrCreate(qint16 Ident, const QString &Name);

    void Parse() override;
    void Evaluate(int, int) override { SetModified(false); }
    bool NeedsEvaluateInInput() override { return GetModified(); }
    void LoadFromStream(TStream &Stream) override;
    void LoadTailFromStream(TStream &Stream) override;
    // Plan files of the oldest forms kept the two rates in the tax section:
    // they are moved here before the variant is linked.
    void LoadFromNoStream() override;
    bool NeedTimeRangeChanged() override { return true; }
    void ChangedTimeRange(int nMonths) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;

protected:
    bool HandleMessage(TMessage &M) override;

private:
    void ClearFirstRate();
    // Files before version 30 kept the oil extraction tax rate in another
    // form: a fresh rate row takes its place (Parse then fills its rates).
    void RenewOilTaxRate();
    double YearToDateAverage(int Idx);

    TInflationItem *FInflation = nullptr;
    TKvorItem *FLoansRate = nullptr;
};

// The oil extraction tax rate in force for a period that begins on Date (money per ton).
Currency OilTaxBaseRate(TDateTime Date);
