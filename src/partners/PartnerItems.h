#pragma once
// Partner rows: one row per partner and status in the partners family
// (family 80). A row totals the amounts of its customer rows period by period
// and carries the partner's payment terms: the shares of the turnover settled
// at once, against advances, on short-term and on long-term deferred terms,
// the advances and repayments, the resulting balances, the VAT computed and
// the VAT the user adjusted, and the excise.
//
// Matrix rows of a partner row (one 8-byte value per period 0..Range):
//   0 turnover S          1..4 shares of parts 1..4 (10^9 is 100 %)
//   5, 6, 7 advances, short-term and long-term repayment
//   8 adjusted VAT (sum of 9..12)   9..12 adjusted VAT of parts   13..15 of payments
//   16 excise of the turnover       17..20 excise of parts        21..23 of payments
//   24 computed VAT                 25..28 of parts               29..31 of payments
//   32 VAT base   33 VAT rate (double fraction)   34, 35 short and long balance
//   36, 37 short and long repayment percentage (double percent)
// The double rows keep the bit pattern of the double in their slot, as files hold them.
//
// A write runs its consequences through later periods (balances, repayment
// percentages, VAT and excise of repayments). Inside an update of the row the
// balances are still kept current, but a later period is brought into line
// only once, when the outermost update ends: fills of many cells run inside
// BeginUpdate/EndUpdate.

#include "core/DescItems.h"
#include "economics/CustomerItems.h"
#include "partners/PartnerLists.h"

#include <climits>
#include <vector>

// Money, percentage and share conversions of the partner rows, in one place.
namespace PartnerUnits {
// 100 % as a raw share of a part.
inline constexpr qint64 kFullShare = 1000000000;
// 100 % as the raw value of a percentage kind (percent x 10000).
inline constexpr qint64 kFullPercent = 1000000;
// A product or quotient rounded half away from zero to the raw unit.
Currency RoundRaw(long double Raw);
Currency Times(Currency Value, long double Factor);
// Value x Share / 10^9; 0 for a zero share.
Currency PartOf(Currency Value, Currency Share);
// A customer row's VAT rate (the raw value of percent x 100: 2000 for 20 %) as
// the fraction a partner row keeps (0.2); a mean of rates may be fractional.
double NDSRateToFraction(long double RawPercentTimes100);
} // namespace PartnerUnits

class TBasePartnerItem : public TDescItem, public IPartnerRow
{
    KVOR_OBJECT_CLASS(TBasePartnerItem)

public:
    static constexpr int DefaultFieldsCount() { return 38; }
    explicit TBasePartnerItem(TKvorHostObject *AOwner) : TBasePartnerItem(AOwner, DefaultFieldsCount()) {}
    ~TBasePartnerItem() override;

    // ---- operations introduced, in the class's own order ----
    virtual int GetOldFieldsCount() { return 26; }
    virtual TItemOptions GetOptions() { return TItemOptions(); }
    virtual void SetOptions(const TItemOptions &) {}
    virtual void RecalcDebts(int, int, int) {}
    virtual Currency GetLongDebtValue(int) { return Currency(); }
    virtual void SetLongDebtValue(int, Currency) {}
    virtual Currency GetShortDebtValue(int) { return Currency(); }
    virtual void SetShortDebtValue(int, Currency) {}
    virtual Currency GetNDSDebtValue(int, int) { return Currency(); }
    virtual Currency GetExciseDebtValue(int, int) { return Currency(); }
    virtual bool GetIsByPercentCalc();
    virtual void SetIsByPercentCalc(bool) {}
    virtual bool GetHasExcise();
    void SetHasExcise(bool) override {}
    virtual Currency GetAdvanceNDSValue(int, int) { return Currency(); }
    virtual double GetNDSRate(int) { return 0.0; }
    virtual void SetNDSRate(int, double) {}

    qint32 PartnerIdent() const override { return FPartnerId; }
    TPartnerStatus PartnerStatus() const override { return FStatus; }
    // The variant's partner list, as the partners family answers it; null without one.
    TPartnersList *PartnerList();
    // The partner record of this row; a row whose record is missing cannot be
    // counted, and that is a damaged variant: EDataObjError with a message.
    TPartnerDef &RequirePartnerDef();

    // ---- inherited operations answered here ----
    int GetLIdent() override { return FPartnerId; }
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    Currency GetSValue(int I) override;
    void SetSValue(int I, Currency Value) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void AssignHead(TKvorObject *Source) override;
    void CloneItemTo(TKvorItem *Dest) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;
    int GetDefaultFieldsCount() override;

protected:
    TBasePartnerItem(TKvorHostObject *AOwner, int AFieldsCount) : TDescItem(AOwner, AFieldsCount) {}

    // The matrix rows as values and as doubles. A write through PutRow (or
    // PutRowD) made while the writes are followed notes the earliest period
    // written, so that what is worked out from the earlier periods may stay.
    Currency Row(int I, int R) const { return MatrixValue(I, R); }
    void PutRow(int I, int R, Currency V)
    {
        const bool followed = FFollowedVersion == MatrixVersion();
        if (StoreMatrixValue(I, R, V) && followed) {
            FFollowedVersion = MatrixVersion();
            FWrittenFrom = qMin(FWrittenFrom, I);
        }
    }
    double RowD(int I, int R) const;
    void PutRowD(int I, int R, double V);
    // The period of a partner data record (1..Range; EAssertionFailed naming Place otherwise).
    int RecordPeriod(const TPartnerDataStruct &Record, const char *Place);
    // The turnover, rows 1..4, the payments and the adjusted VAT of a period into a record.
    void AskRecordValues(TPartnerDataStruct &Record, int I);
    // The rows of the matrix a stream of the format being read holds.
    int StoredFieldsCount(qint32 Version);
    // Lets go of the customer rows counted in this row: a row that goes must
    // leave none pointing at it, whichever family the variant frees first.
    void DetachCustomerRows();
    Currency KindValue(int I, int J)
    {
        Currency v;
        GetData(v, I, J);
        return v;
    }

    qint32 FPartnerId = kUnsetRecordValue;
    TPartnerStatus FStatus = psCustomer;
    // Set while the head reads the matrix of an older format.
    qint32 FReadingVersion = 0;
    // The matrix version from which every write went through PutRow (any
    // other write, a stream read or a resize, leaves it behind), and the
    // earliest period those writes wrote (INT_MAX: none).
    quint64 FFollowedVersion = ~quint64(0);
    int FWrittenFrom = INT_MAX;
};

class TPartnerItem : public TBasePartnerItem
{
    KVOR_OBJECT_CLASS(TPartnerItem)

public:
    explicit TPartnerItem(TKvorHostObject *AOwner);
    ~TPartnerItem() override;

    // ---- published properties ----
    bool IsForExport() override { return FOptions.Contains(pioExpCustoms); }
    void SetIsForExport(bool Value) { SetTradeOption(pioExpCustoms, Value); }
    bool IsForImport() override { return FOptions.Contains(pioCustoms); }
    void SetIsForImport(bool Value) override { SetTradeOption(pioCustoms, Value); }
    bool CanImport() const { return FCanImport; }
    void SetCanImport(bool Value) { FCanImport = Value; }
    bool CanAdjustNDS();
    bool IsCalcExciseByPrc() override { return GetHasExcise() && !FOptions.Contains(pioExciseNoPrc); }
    void SetIsCalcExciseByPrc(bool Value);

    // ---- operations of the base answered here ----
    TItemOptions GetOptions() override { return FOptions; }
    void SetOptions(const TItemOptions &Value) override { FOptions = Value; }
    void RecalcDebts(int Row, int From, int To) override;
    Currency GetLongDebtValue(int I) override { return Row(I, 35); }
    void SetLongDebtValue(int I, Currency Value) override { SetDebtValue(I, 35, Value); }
    Currency GetShortDebtValue(int I) override { return Row(I, 34); }
    void SetShortDebtValue(int I, Currency Value) override { SetDebtValue(I, 34, Value); }
    Currency GetNDSDebtValue(int I, int Kind) override;
    Currency GetExciseDebtValue(int I, int Kind) override;
    bool GetIsByPercentCalc() override { return FIsByPercentCalc; }
    void SetIsByPercentCalc(bool Value) override { FIsByPercentCalc = Value; }
    bool GetHasExcise() override { return FExciseKnown ? FHasExcise : TBasePartnerItem::GetHasExcise(); }
    void SetHasExcise(bool Value) override;
    Currency GetAdvanceNDSValue(int I, int Kind) override;
    double GetNDSRate(int I) override;
    void SetNDSRate(int I, double Rate) override;

    // ---- inherited operations answered here ----
    TItemOptions GetItemOptions() override { return FOptions; }
    int GetChildrenCount() override;
    bool CanNatSum() override;
    void Init(void *P) override;
    void Insert(int Idx, TKvorObject *AItem) override;
    void Delete(int Idx) override;
    void CopyData(int J, int FromIndex, int ToIndex) override;
    void ClearData(int J, int FromIndex, int ToIndex) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    TTypeEcoData GetDataType(int J, int I) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void AskData(void *P) override;
    void AssignData(void *P) override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    void Changed(bool Enter) override;
    void LoadHeadFromStream(TStream &Stream) override;

    // The customer rows counted in the partner's totals (groups below 28000).
    std::vector<TCustomerItem *> CountedRows();
    // Every customer row of the partner, debt rows included.
    std::vector<TCustomerItem *> CustomerRows();
    // The cash-flow values of the partner (kinds 150..182, 190..195).
    Currency GetCashFlowValue(int I, int J);
    // The checks of the evaluated periods, into the family's problem list.
    void CheckPeriods(int FromIndex, int ToIndex);

private:
    void SetTradeOption(TItemOption Option, bool Value);
    bool IsRepaymentRow(int R) const;
    bool IsCustomer() const { return GetConstGroup() == 12000; }
    qint16 GetConstGroup() const { return FGroupNo; }
    Currency AmountOfPart(int I, int K);
    Currency ExciseAmount(Currency Amount);
    Currency VatOf(int I, Currency Base);
    void Consequences(int I, int R, bool Follow);
    void RepaymentPath(int I, int J, Currency AData);
    void RepaymentConsequences(int I, int R, double Percent);
    void RecalcRepaymentNDS(int I, int R, double Percent);
    void RecalcRepaymentExcise(int I, int R, double Percent);
    void RecalcExciseParts(int I);
    void SetDebtValue(int I, int BalanceRow, Currency Value);
    void BringInLine(int J, int BalanceRow, Currency Value);
    // What is owed at the end of period I: the deferred row summed from period 1, less the repaid row from period 2.
    Currency OwedAfter(int I, int DeferredRow, int RepaidRow);
    // The running sums of OwedAfter for a pair of rows, null when every place is taken.
    struct TOwedRun;
    TOwedRun *OwedRunOf(int DeferredRow, int RepaidRow);
    Currency BalanceOf(int I, int RepaymentRow) { return Row(I, RepaymentRow == 6 ? 34 : 35); }
    void SendFirstValue(int I, int J, Currency Old, Currency Value);
    // GetCashFlowValue, with whether the partner has excise once asked
    // (Excise: -1 until then) for the kinds one kind is made of.
    Currency CashFlowValue(int I, int J, signed char &Excise);

    TItemOptions FOptions;
    bool FCanImport = false;
    bool FIsByPercentCalc = true;
    // CanAdjustNDS as the partner's evaluation found it: its payments ask it
    // for every period, and no row's rate changes while it runs.
    bool FCanAdjustKnown = false;
    bool FCanAdjust = false;
    // GetHasExcise as the evaluation found it: its periods ask it over and
    // over, and no customer row's options change while it runs.
    bool FExciseKnown = false;
    bool FHasExcise = false;
    // What is owed after each period, asked for every later period whenever
    // a period changes: kept per pair of rows as the running sum OwedAfter
    // forms (Sums[k - 1] after period k, for the first Sums.size() periods),
    // so that the same additions in the same order give the same figures. A
    // write at a period drops the sums from that period on; any write not
    // followed (FFollowedVersion) drops them all.
    struct TOwedRun {
        int Deferred = -1;
        int Repaid = -1;
        std::vector<Currency> Sums;
    };
    TOwedRun FOwedRuns[4];
    // The earliest period whose successors wait to be brought into line when
    // the outermost update ends (0: none).
    int FPendingFrom = 0;
    bool FFlushing = false;
};
