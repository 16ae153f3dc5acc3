#pragma once
// The dependent row of a product in an expense row: how much of the expense
// goes into the product, period by period, and, when the variant calculates
// work in progress, how it splits between finished output and work in
// progress (in quantity and in money), with the average cost of the
// product's stock that comes from this expense.

#include "economics/CostingPasses.h"
#include "economics/EcoConsts.h"
#include "economics/LinkedObjects.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

class TCustomProductItem;

// A product's links of one list as the costing pass that runs found them, in
// the list's order: what a walk over the product's links in a period (its
// direct costs, its cost of sales) reads of a plain norm of the product
// without work in progress lies side by side here, so that the walk reads
// none of those links itself. Made at the first walk of a pass and again
// when the list changes; any other link is asked itself.
struct TProductLinkTable {
    // What the row that owns a link is to the product's direct costs.
    enum TRowKind : quint8 { rkOther, rkMaterial, rkDirectWage };
    struct TEntry {
        TDependentItem *Link = nullptr;
        TKvorItem *Owner = nullptr;      // the row that owns the link
        const TPassPrices *Prices = nullptr; // the prices Owner keeps for the pass, if it keeps them
        double *Averages = nullptr;      // the link's average costs, period by period; null: ask the link
        TSlaveObject *Changes = nullptr; // told when a figure of the link changes
        int Range = 0;                   // the last period with figures
        TVarExpenses InTotal = meINTOTAL;
        bool Plain = false;              // a plain norm of the product in a plan, no work in progress
        bool ByCost = true;
        TRowKind Row = rkOther;
    };
    quint64 Pass = 0;                    // the costing pass it was made in
    quint64 Generation = 0;              // the list's ListGeneration then
    std::vector<TEntry> Entries;
};

class TProductSlaveItem : public TDependentItem
{
    KVOR_OBJECT_CLASS(TProductSlaveItem)

public:
    // Rows of the per-period values.
    enum TDataRow { drNorm, drMoney, drInput, drSpare };
    static constexpr int kFirstAddKind = 130;

    explicit TProductSlaveItem(TKvorHostObject *AOwner) : TProductSlaveItem(AOwner, 4) {}

    // ---- operations introduced, in the class's own order ----
    virtual Currency GetOwnerPrice(int P);
    virtual Currency GetOwnerOpeningPrice();
    virtual int GetAddDataCount() { return 4; }

    double GetDataValue(int Row, int P);
    void SetDataValue(int Row, int P, double Value);
    double GetAddData(int Kind, int P);
    void SetAddData(int Kind, int P, double Value);
    void ClearOwnErrors(int FromIndex, int ToIndex);
    void ClearOwnWarnings(int FromIndex, int ToIndex);
    bool GetNZPByPercent();
    bool GetCalcNorm();
    virtual bool GetNZPCalculation();
    double GetValue(int P, int J) override;
    void SetValue(double Value, int P, int J) override;
    // Link's GetValue(P, J) where the caller may know the produced quantity
    // (kind 3) of period P of Master (MasterQuantity not null): a plain row
    // of that master then asks it for nothing more. Norm, when not null, is
    // the link's norm of period P as a costing walk copied it (CopiedLinksOf).
    static double ValueWithQuantity(TDependentItem *Link, TKvorItem *Master, int P, int J,
                                    const double *MasterQuantity, const double *Norm);
    // Link's CalcRealizeData(P) where the caller knows, of Master, the stock
    // held at the end of period P - 1 (kind 5) and the quantity produced in
    // period P (kind 3): a link of that master asks it for neither. Norm as
    // for ValueWithQuantity.
    static double RealizeWithQuantities(TDependentItem *Link, TKvorItem *Master, int P, double Held, double Produced,
                                        const double *Norm);

    // What a norm without work in progress answers for kind J (3, 14, 30
    // or 31) in a period: Norm is its norm of the period, Quantity the
    // product's output of the period, Price() the owner row's price of the
    // period (asked only when the kind converts between money and
    // quantity). The one rule for a costing walk over a link and for the
    // walks over a whole row's norms at once (NormTables.h).
    template <class F>
    [[gnu::always_inline]] static double NormValue(double Norm, double Quantity, int J, bool ByCost, TVarExpenses InTotal,
                                                   F &&Price)
    {
        double value = Norm;
        using namespace eco;
        if (J != kKindNormPerUnit && J != kKindNormByNat) {
            if (InTotal == meFORUNIT)
                value *= Quantity;
        } else if (InTotal == meFOREACH) {
            value = Quantity == 0 ? 0.0 : value / Quantity;
        }
        const bool convert = (!ByCost && (J == kKindSAlias14 || J == kKindNormPerUnit)) ||
                             (ByCost && (J == kKindQuantity || J == kKindNormByNat));
        if (!convert)
            return value;
        const double price = Price();
        if (price == 0)
            return 0.0;
        if (ByCost)
            return value / price;
        return J == kKindSAlias14 ? RoundedTo4(value) * price : value * price;
    }
    // X rounded to 0.0001, halves to even; 0 for no number.
    static double RoundedTo4(double X);
    // The settings Link's figures follow from, as the costing pass that
    // runs found them, when Link is a plain norm (this class itself) with a
    // master: false for any other link.
    struct TNormSettings {
        TKvorItem *Master = nullptr;
        TKvorItem *Owner = nullptr;
        bool ByCost = true;
        bool Wip = false;
        TVarExpenses InTotal = meINTOTAL;
        int Range = 0;
    };
    static bool PlainNormSettings(TDependentItem *Link, TNormSettings &Settings);

    // Entry as Link, of Master's list, stands in the pass that runs: all but
    // the kind of its row. Plain only within a pass.
    static void DescribeLink(TDependentItem *Link, TKvorItem *Master, TProductLinkTable::TEntry &Entry);
    // ValueWithQuantity of the money (kind 33) of period P (1 on) of a Plain
    // entry, Produced its master's output of P, Norm its norm of P.
    [[gnu::always_inline]] static double PlainMoney(const TProductLinkTable::TEntry &Entry, int P, double Produced,
                                                    double Norm)
    {
        if (P > Entry.Range)
            return 0.0;
        return NormValue(Norm, Produced, eco::kKindSAlias14, Entry.ByCost, Entry.InTotal,
                         [&] { return OwnerPriceOf(Entry, P); });
    }
    // Link's table of average costs when it is a plain norm (this class
    // itself) holding periods 0..Range as RealizePlain keeps them, null
    // otherwise. A table once made stays where it is: ClearFields refills it
    // in place.
    static double *PlainAverages(TDependentItem *Link, int Range);
    // The average cost (kind 130) of period P in such a table.
    static double PlainAverageCost(const double *Averages, int P)
    {
        return Averages[size_t(P) * kPlainAddRows + kKindAverageCostRow];
    }
    // RealizeWithQuantities of a Plain entry whose average costs are held
    // (Averages) in a period P of 1..Range, Norm its norm of P.
    static double RealizePlain(const TProductLinkTable::TEntry &Entry, int P, double Held, double Produced,
                               double Norm)
    {
        const bool byCost = Entry.ByCost;
        const double *before = Entry.Averages + size_t(P - 1) * kPlainAddRows;
        double q = std::max(Held, 0.0);
        double n = 0, m = 0;
        if (q > 0) {
            const double unitNat = byCost ? 0.0 : before[kKindAverageNatRow];
            const double unitCost = before[kKindAverageCostRow];
            m = unitCost * q;
            n = unitNat * q;
        }
        const double pn = Produced;
        if (pn > 0) {
            q += pn;
            // Both values from one look-up of the row's price; a row held in
            // money keeps no quantity.
            bool priced = false;
            double price = 0;
            const auto priceOf = [&] {
                if (!priced) {
                    price = OwnerPriceOf(Entry, P);
                    priced = true;
                }
                return price;
            };
            if (!byCost)
                n += NormValue(Norm, pn, eco::kKindQuantity, byCost, Entry.InTotal, priceOf);
            m += NormValue(Norm, pn, eco::kKindSAlias14, byCost, Entry.InTotal, priceOf);
        }
        double result = 0;
        double *now = Entry.Averages + size_t(P) * kPlainAddRows;
        if (q > 0) {
            StorePlainFigure(Entry, now[kKindAverageNatRow], byCost ? 0.0 : n / q, P);
            result = m / q;
        } else {
            StorePlainFigure(Entry, now[kKindAverageNatRow], 0.0, P);
        }
        StorePlainFigure(Entry, now[kKindAverageCostRow], result, P);
        return result;
    }

    // ---- inherited operations answered here ----
    void PrefetchPeriod(int P, bool WithNorm) const override;
    int GetDataCount() override { return 4; }
    bool GetOwnerIsMatRes() override;
    bool GetIsNormByCost() override;
    bool GetNeedCalcData(int P) override;
    void ClearFields() override;
    double CalcRealizeData(int P) override;
    void CalcCurrentCost(int P) override;
    void GetValue(void *AValue, int I, int J) override;
    void SetValue(const void *AValue, int I, int J) override;
    void GetData(Currency &AData, int I, int J) override;
    void AddPeriodsData(Currency *Sums, int From, int To, int J, const double *Norm) override;
    double GetValueAsDouble(int I, int J) override { return GetValue(I, J); }
    void SetValueAsDouble(int I, int J, double NewValue) override { SetValue(NewValue, I, J); }
    void AssignData(void *P) override;
    void AskData(void *P) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    int AddError(int FormatId, int Period, TFormatArgs Args) override;
    int AddWarning(int FormatId, int Period, TFormatArgs Args) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

protected:
    TProductSlaveItem(TKvorHostObject *AOwner, int ADataCount);
    void MasterChanged() override;
    // The opening work in progress: kind 6 in the row's own measure, 186 in money.
    double OpeningNZP(int Kind);
    TKvorItem *RequireOwnerRow(const char *Place);
    TKvorItem *RequireMasterRow(const char *Place);
    QString PeriodTitle(int P);

private:
    // The rows of the average costs (kinds 130 and 131) in a period's
    // values, and the values a period of a plain norm holds.
    static constexpr int kKindAverageCostRow = 0;
    static constexpr int kKindAverageNatRow = 1;
    static constexpr int kPlainAddRows = 4;
    // The owner row's price of period P, as a plain norm asks it: kept by
    // the owner for the pass while its matrix stays, else asked.
    static double OwnerPriceOf(const TProductLinkTable::TEntry &Entry, int P)
    {
        if (Entry.Prices)
            if (const Currency *kept = Entry.Prices->Kept(P, Entry.Owner->MatrixVersion()))
                return kept->ToDouble();
        return AskOwnerPrice(Entry.Owner, P);
    }
    // The owner row's price of period P asked of the row.
    [[gnu::noinline]] static double AskOwnerPrice(TKvorItem *Owner, int P);
    // StoreFigure of a Plain entry's link.
    static void StorePlainFigure(const TProductLinkTable::TEntry &Entry, double &At, double Value, int P)
    {
        if (std::bit_cast<quint64>(At) == std::bit_cast<quint64>(Value))
            return;
        At = Value;
        if (Entry.Changes)
            Entry.Changes->MarkLinkChanged(P);
    }
    // What GetValue of a period 1..Range reads of the settings of the rows
    // about it (and the range), looked up once when several kinds of one
    // period are asked, and once for a costing pass: the norm settings and
    // whether the variant is a plan.
    struct TPeriodSwitches : TNormSettings {
        bool Plan = true;
    };
    // The owner's price of one period, asked when a value first needs it.
    struct TPeriodPrice {
        bool Known = false;
        double Value = 0;
    };
    // Kept in the link: the reference holds until the next call. The master
    // is null when the link has none; RequireMaster raises the error then.
    const TPeriodSwitches &Switches()
    {
        if (const TPeriodSwitches *kept = FSwitches.Kept()) [[likely]]
            return *kept;
        return LookUpSwitches();
    }
    const TPeriodSwitches &LookUpSwitches();
    void RequireMaster(const TPeriodSwitches &Switches);
    double PriceOf(const TPeriodSwitches &Switches, TPeriodPrice &Price, int P);
    // GetValue of period P (1..Range) past its special kinds; the master's
    // quantity of period P is asked from it unless MasterQuantity gives it,
    // and the norm of period P is read unless Norm gives it.
    double PlainValue(const TPeriodSwitches &Switches, TPeriodPrice &Price, int P, int J,
                      const double *MasterQuantity, const double *Norm = nullptr);
    // The split of period P by the product's percent of work in progress:
    // output G and input R in the row's own measure, Earlier the work in
    // progress before them. Answers whether the earlier work in progress of a
    // money row is dropped.
    bool SplitByPercent(int P, bool FirstOpening, double Earlier, double &G, double &R, bool MoneyRow);
    void CalcMoneyRow(int P, double Opening);
    double RealizeData(const TPeriodSwitches &Found, int P, double Held, double Produced,
                       const double *Norm = nullptr);
    void CalcQuantityRow(int P, double Opening);
    using TAddTable = std::vector<double, TPooledAllocator<double>>;
    TAddTable &AddData();
    // The opening work in progress of row Row (quantity or money) while the
    // table is not made: a variant read holds its two figures, the table
    // is made when something else of it is asked. Null for any other cell.
    double *OpeningBeforeTable(int Row, int P);
    // The master row as a product, found once per master (costing asks per
    // period and norm).
    TCustomProductItem *MasterProduct();

    // The GetAddDataCount values of each period 0..Range, period by period:
    // costing reads a link's average costs of a period and of the one before
    // together, and a period's values share a cache line.
    TAddTable FAddData;
    size_t AddAt(int Row, int P) const { return size_t(P) * size_t(FAddRows) + size_t(Row); }
    int FAddColumns = 0;            // the periods 0..Range of FAddData when it was made
    int FAddRows = 0;               // GetAddDataCount when it was made
    double FOpening[2] = {-1.0, -1.0}; // quantity, money; -1 while not entered
    TKvorItem *FProductKey = nullptr;
    TCustomProductItem *FMasterProduct = nullptr;
    // The switches as the costing pass that runs found them.
    TPassKept<TPeriodSwitches> FSwitches;
};

// The link through which a product (the master) consumes a semi-finished
// product (the owner). It is always held in quantity, takes its norm mode
// from the semi-finished product, and carries the four cost components of
// the semi-finished product (total, materials, wages, insurance) through the
// consumer's work in progress, first in, first out.
class TSemiProductLinkItem : public TProductSlaveItem
{
    KVOR_OBJECT_CLASS(TSemiProductLinkItem)

public:
    explicit TSemiProductLinkItem(TKvorHostObject *AOwner) : TProductSlaveItem(AOwner, 4) {}

    // The part of the component that the semi-finished product's unit cost
    // from expense row J holds in the consumer's work in progress at the end
    // of period P (money units).
    double GetNZPComponent(TKvorItem *J, int P);

    // ---- operations introduced by the base, answered here ----
    Currency GetOwnerPrice(int P) override;
    Currency GetOwnerOpeningPrice() override;
    int GetAddDataCount() override { return 12; }

    // ---- inherited operations answered here ----
    TVarExpenses DoGetInTotal() override;
    bool GetIsNormByCost() override { return false; }
    void CalcCurrentCost(int P) override;
    double GetValue(int P, int J) override;
    void SetValue(double Value, int P, int J) override;
    using TProductSlaveItem::GetValue;
    using TProductSlaveItem::SetValue;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;

private:
    double OpeningSemiNZP(int Kind);
    // The earlier work in progress q0 and the component value e before period P.
    double EarlierQuantity(int P);
    TKvorItem *SemiProduct(const char *Place);

    std::array<double, 4> FCostData{};   // opening components 173..176 in the consumer's work in progress
};
static_assert(sizeof(TProductSlaveItem) <= TDependentItem::kPrefetchedLinkBytes &&
                  sizeof(TSemiProductLinkItem) <= TDependentItem::kPrefetchedLinkBytes,
              "a costing walk prefetches whole links");
