#pragma once
// Creation records and activity codes.
//
// New items, variants and partners are described by records before they
// exist; item dialogs exchange the values of one period through data records
// of the same form. Every record starts with its size, which also tells its
// kind, and a link to a further record.
//
// Inside the program a record is a typed struct derived from
// TKvorCreateStruct that keeps its historical size as a kind tag in `Size`:
// a receiver checks the tag (CreateStructAs) before it trusts the rest. Sizes
// are shared by several kinds, so the check also compares the dynamic type;
// a record of another kind with the same size is refused instead of misread.
//
// The two records that leave the process (to the variant wizard and the
// organisation manager libraries, and into variant files) keep their exact
// packed byte layouts: fixed-width little-endian fields, text in Windows-1251,
// pointer fields as 32-bit fields that are always zero.

#include "core/CalcTypes.h"
#include "core/Cp1251.h"
#include "core/Currency.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/FlagLetters.h"
#include "core/KvorObjects.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QtEndian>
#include <QtGlobal>

#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

static_assert(std::endian::native == std::endian::little,
              "the packed records are exchanged in little-endian byte order");

// Raised by the range checks of date lists.
KVOR_DECLARE_EXCEPTION(EDateOutOfRange, EListError)

// The value that marks an unset number or identifier in records.
inline constexpr qint32 kUnsetRecordValue = qint32(0x80000000u);
// A family number that names no family.
inline constexpr quint16 kNoFamilyNo = 0xFFFF;

// Valuation method of work in progress.
enum TNZPMethod : quint8 { nzpNONE, nzpMATRES, nzpDIRECT, nzpFULLCOST };

// ---- fixed text fields --------------------------------------------------------------

// A zero-terminated Windows-1251 text of at most N - 1 characters in N bytes.
// Trivial, so it can stand inside the packed records.
template <int N>
struct TKvorAnsiArray {
    static_assert(N > 1);
    char Data[N];

    // Stores at most N - 1 characters and a terminating zero; the bytes after it are cleared.
    void Set(QStringView Text)
    {
        // One byte per character; a pair of surrogates becomes one '?'.
        const QByteArray bytes = Cp1251::Encode(Text.left(N - 1));
        const qsizetype n = qMin<qsizetype>(bytes.size(), N - 1);
        std::memcpy(Data, bytes.constData(), size_t(n));
        std::memset(Data + n, 0, size_t(N - n));
    }
    // The text up to the first zero byte, or all N bytes when a damaged record has none.
    QString Get() const
    {
        const void *zero = std::memchr(Data, 0, N);
        return Cp1251::Decode(QByteArrayView(Data, zero ? static_cast<const char *>(zero) - Data : N));
    }
};

using TKvorNameArray = TKvorAnsiArray<256>;
using TKvorPrjNameArray = TKvorAnsiArray<41>;
using TKvorArray8 = TKvorAnsiArray<9>;
using TKvorArray10 = TKvorAnsiArray<11>;
using TKvorArray12 = TKvorAnsiArray<13>;
using TKvorArray16 = TKvorAnsiArray<16>;

// A zero-terminated UTF-16LE text of at most N - 1 code units in N units.
template <int N>
struct TKvorWideArray {
    static_assert(N > 1);
    quint8 Data[2 * N];

    void Set(QStringView Text)
    {
        std::memset(Data, 0, sizeof Data);
        const qsizetype n = qMin<qsizetype>(Text.size(), N - 1);
        for (qsizetype i = 0; i < n; ++i)
            qToLittleEndian<quint16>(Text[i].unicode(), Data + 2 * i);
    }
    QString Get() const
    {
        QString text;
        for (int i = 0; i < N; ++i) {
            const char16_t u = qFromLittleEndian<quint16>(Data + 2 * i);
            if (u == 0)
                break;
            text.append(QChar(u));
        }
        return text;
    }
};

// 16-bit Booleans of the records: 0 is false, any other value true, true is written as -1.
constexpr qint16 BoolToWordBool(bool Value) { return Value ? qint16(-1) : qint16(0); }
constexpr bool WordBoolToBool(qint16 Value) { return Value != 0; }

// ---- records of the libraries --------------------------------------------------------

#pragma pack(push, 1)

// The parameters of a new or changed variant, edited by the variant wizard library.
struct TProjectCreateStruct {
    quint32 Size;               // 1019
    quint32 Next;               // a pointer in the library's form; always 0
    qint32 PrjEntType;          // activity code of the enterprise
    qint32 PrjEntNum;
    qint32 PrjVarNum;
    TKvorNameArray PrjEntName;
    TKvorPrjNameArray PrjPrjName;
    qint16 PrjIsFact;           // 16-bit Boolean
    TTimeType PrjTimeType;
    TDateTime PrjFromTime;
    TDateTime PrjToTime;
    qint32 PrjActivityType;     // activity code of the variant
    quint16 PrjUnionStatus;
    TProjectType PrjProjectType;
    qint16 PrjIsJOVFact;        // 16-bit Boolean
    qint32 PrjScaleID;
    double PrjScaleValue;
    qint32 PrjCurrencyCode;     // numeric currency code
    TKvorArray12 PrjINN;
    TKvorArray8 PrjOKPO;
    TKvorArray10 PrjKPP;
    TKvorArray16 PrjOGRN;
    TKvorWideArray<7> PrjOKONX; // economic-sector code, at most 6 characters
    qint32 PrjOKONXId;
    quint16 PrjKFSCode;
    quint16 PrjOPFCode;
    TKvorNameArray PrjKFSTitle;
    TKvorNameArray PrjOPFTitle;
    qint32 PrjOKVEDId;
    TKvorArray8 PrjOKVEDCode;
    qint32 PrjIDGuide;
    TDateTime PrjBegEcoDate;
    TKvorArray16 PrjFlags;      // option letters of the variant
    quint16 PrjInTotal;         // TVarExpenses in the low byte
    qint32 PrjBasicProject;
    qint32 PrjBasisPlanVar;
    qint32 PrjPatternVar;
    qint16 PrjPatternIsFact;    // 16-bit Boolean
    TDateTime PrjBegWorkDate;
    qint16 PrjReadOnly;         // 16-bit Boolean
    qint32 PrjCredOrg;
    // A hand-over slot beside the parameters: the variant puts its extended
    // enterprise card here while a file is being read, and the card refresh
    // passes the card to be filled through it. Null when nothing is handed over.
    void *Reserved;
};

// The extended enterprise card filled by the organisation manager library and
// stored raw in variant files (older files hold the first 1336 bytes, up to szWeb).
struct TAdditionalOrgManagerInfo {
    quint32 nSignature;         // 1
    quint32 nSize;              // 1416
    TKvorAnsiArray<256> szFullName;
    TKvorAnsiArray<256> szAddress;
    TKvorAnsiArray<256> szUrAddress;
    TKvorAnsiArray<256> szPAddress;
    TKvorAnsiArray<80> szBoss;
    TKvorAnsiArray<80> szBookKeeper;
    TKvorAnsiArray<16> szPhoneBoss;
    TKvorAnsiArray<16> szPhoneBK;
    TKvorAnsiArray<80> szEmail;
    TKvorAnsiArray<16> szOKATO;
    TKvorAnsiArray<16> szOKVED;
    TKvorAnsiArray<80> szWeb;
};

#pragma pack(pop)

// The fields keep the library's offsets; the hand-over slot is the last field
// and holds a whole pointer, so the record ends past 1019 bytes on a 64-bit
// program while its size field still says 1019.
static_assert(sizeof(TProjectCreateStruct) == 1015 + sizeof(void *));
static_assert(std::is_standard_layout_v<TProjectCreateStruct> && std::is_trivially_copyable_v<TProjectCreateStruct>);
static_assert(offsetof(TProjectCreateStruct, PrjEntName) == 20);
static_assert(offsetof(TProjectCreateStruct, PrjIsFact) == 317);
static_assert(offsetof(TProjectCreateStruct, PrjFromTime) == 320);
static_assert(offsetof(TProjectCreateStruct, PrjActivityType) == 336);
static_assert(offsetof(TProjectCreateStruct, PrjScaleValue) == 349);
static_assert(offsetof(TProjectCreateStruct, PrjOKONX) == 410);
static_assert(offsetof(TProjectCreateStruct, PrjKFSTitle) == 432);
static_assert(offsetof(TProjectCreateStruct, PrjOKVEDId) == 944);
static_assert(offsetof(TProjectCreateStruct, PrjFlags) == 969);
static_assert(offsetof(TProjectCreateStruct, PrjBasicProject) == 987);
static_assert(offsetof(TProjectCreateStruct, PrjBegWorkDate) == 1001);
static_assert(offsetof(TProjectCreateStruct, Reserved) == 1015);

static_assert(sizeof(TAdditionalOrgManagerInfo) == 1416);
static_assert(std::is_standard_layout_v<TAdditionalOrgManagerInfo> &&
              std::is_trivially_copyable_v<TAdditionalOrgManagerInfo>);
static_assert(offsetof(TAdditionalOrgManagerInfo, szFullName) == 8);
static_assert(offsetof(TAdditionalOrgManagerInfo, szBoss) == 1032);
static_assert(offsetof(TAdditionalOrgManagerInfo, szEmail) == 1224);
static_assert(offsetof(TAdditionalOrgManagerInfo, szWeb) == 1336);

inline constexpr quint32 kProjectCreateStructSize = 1019;
inline constexpr quint32 kAdditionalOrgManagerInfoSize = sizeof(TAdditionalOrgManagerInfo);
// The size of the card in files written before the web address was added.
inline constexpr quint32 kAdditionalOrgManagerInfoOldSize = offsetof(TAdditionalOrgManagerInfo, szWeb);

// Zero bytes, size 1019, the enterprise, variant, basic and basis plan variant
// numbers unset and the variant's activity code -1. Nothing happens for null.
void KvorInitProjectCreateStruct(TProjectCreateStruct *P);
// Zero bytes, then the size and the signature.
void InitAdditionalOrgManagerInfo(TAdditionalOrgManagerInfo &Info);

// ---- records inside the program ------------------------------------------------------

// The head of every record. `Size` is the record's kind tag (its size in the
// 32-bit layout); the constructors of the kinds set it.
struct TKvorCreateStruct {
    quint32 Size = 0;
    TKvorCreateStruct *Next = nullptr;

    virtual ~TKvorCreateStruct() = default;
    TKvorCreateStruct(const TKvorCreateStruct &) = default;
    TKvorCreateStruct &operator=(const TKvorCreateStruct &) = default;

protected:
    using RecordBase = TKvorCreateStruct;
    explicit TKvorCreateStruct(quint32 ASize) : Size(ASize) {}
};

// The record P as kind T, or null when P is null, its size tag is not T's or
// it is a record of another kind.
template <class T>
T *CreateStructAs(TKvorCreateStruct *P)
{
    static_assert(std::is_base_of_v<TKvorCreateStruct, T>);
    return P != nullptr && P->Size == T::kSize ? dynamic_cast<T *>(P) : nullptr;
}
template <class T>
const T *CreateStructAs(const TKvorCreateStruct *P)
{
    return CreateStructAs<T>(const_cast<TKvorCreateStruct *>(P));
}

// The kind tag and default constructor of a record kind; RecordBase names the
// head the kind derives from.
#define KVOR_RECORD_KIND(ClassT, SizeTag)                                        \
    static constexpr quint32 kSize = SizeTag;                                    \
    ClassT() : RecordBase(kSize) {}

// The head of the creation record of a row: its key, name, flag word (of the
// kind's type), parent row and place among its siblings.
template <class Flags>
struct TRowCreateHead : TKvorCreateStruct {
    qint16 ItemGroupNo = 0;
    qint16 ItemIdentNo = 0;
    QString ItemName;
    Flags ItemFlags{};
    qint16 ItemParentGroupNo = 0;
    qint16 ItemParentIdentNo = 0;
    qint32 ItemOrder = 0;

protected:
    using RecordBase = TRowCreateHead;
    explicit TRowCreateHead(quint32 ASize) : TKvorCreateStruct(ASize) {}
};

struct TEcoItemCreateStruct : TRowCreateHead<quint32> {
    KVOR_RECORD_KIND(TEcoItemCreateStruct, 62)
    TEcoFlags ItemEcoFlags;
    TItemOptions ItemOptions;
    TVarExpenses ItemInTotal = meFORUNIT;
    TIndirectCostsMetod ItemCostSharing = icmNONE;
    qint32 ItemHelpContext = 0;
    qint16 ItemImportFamily = 0;
    qint16 ItemImportGroupNo = 0;
    qint16 ItemImportIdentNo = 0;
    QString ItemCode;
    void *Reserved = nullptr;
};

struct TProductItemCreateStruct : TRowCreateHead<TEcoFlags> {
    KVOR_RECORD_KIND(TProductItemCreateStruct, 66)
    TItemOptions ItemOptions;
    qint32 ItemHelpContext = 0;
    qint32 ItemProductId = 0;
    QString ItemProductCode;
    qint16 ItemUnitCode = 0;
    Currency ItemNDSRate;
    TNZPMethod ItemNZPMethod = nzpNONE;
    TVarExpenses ItemNormMethod = meFORUNIT;
    void *Reserved = nullptr;
};

struct TMatResourceItemCreateStruct : TRowCreateHead<TEcoFlags> {
    KVOR_RECORD_KIND(TMatResourceItemCreateStruct, 68)
    TItemOptions ItemOptions;
    TVarExpenses ItemInTotal = meFORUNIT;
    TIndirectCostsMetod ItemCostSharing = icmNONE;
    qint32 ItemHelpContext = 0;
    qint32 ItemMatResId = 0;
    QString ItemMatResCode;
    qint16 ItemUnitCode = 0;
    Currency ItemNDSRate;
    qint16 ItemImportIdent = 0;
    void *Reserved = nullptr;
};

struct TCustomerCreateStruct : TRowCreateHead<TEcoFlags> {
    KVOR_RECORD_KIND(TCustomerCreateStruct, 50)
    TItemOptions ItemOptions;
    qint32 ItemCScaleId = 0;
    double ItemCScaleValue = 0.0;
};

struct TPartnerCreateStruct : TRowCreateHead<quint32> {
    KVOR_RECORD_KIND(TPartnerCreateStruct, 53)
    qint32 ItemPartnerIdent = 0;
    TPartnerStatus ItemStatus = psNone;
    TKvorArray10 ItemINN{};
    TKvorArray8 ItemOKPO{};
    qint32 ItemPersonId = 0;
    TItemOptions ItemOptions;
};

struct TFundsItemCreateStruct : TRowCreateHead<quint32> {
    KVOR_RECORD_KIND(TFundsItemCreateStruct, 68)
    TItemOptions ItemOptions;
    qint32 ItemPeriod = 0;
    TDateTime ItemIDate = 0.0;
    Currency ItemOrigCost;
    QString ItemCode;
    Currency ItemLandCost;
    void *Reserved = nullptr;
};

struct TFlowItemCreateStruct : TRowCreateHead<TEcoFlags> {
    KVOR_RECORD_KIND(TFlowItemCreateStruct, 50)
    qint32 ItemCode = 0;
    qint16 ItemAnlGroupNo = 0;
    qint16 ItemAnlIdentNo = 0;
    qint32 ItemBegDateIdx = 0;
    qint32 ItemEndDateIdx = 0;
};

struct TLoanItemCreateStruct : TRowCreateHead<quint32> {
    KVOR_RECORD_KIND(TLoanItemCreateStruct, 96)
    QString ItemCreditor;
    qint32 ItemHelpContext = 0;
    TDateTime ItemBeginDate = 0.0;
    TDateTime ItemEndDate = 0.0;
    TDateTime ItemStartPayDate = 0.0;
    qint16 ItemUsage = 0;
    double ItemScaleValue = 0.0;
    qint32 ItemScaleID = 0;
    double ItemPercentage = 0.0;
    qint32 ItemCalcPercentMode = 0;
    QChar ItemBudgetKind;
    Currency ItemArrears;
    void *Reserved = nullptr;
};

struct TLeasingItemCreateStruct : TRowCreateHead<quint32> {
    KVOR_RECORD_KIND(TLeasingItemCreateStruct, 94)
    QString ItemCreditor;
    QString ItemObject;
    qint32 ItemHelpContext = 0;
    TDateTime ItemBeginDate = 0.0;
    TDateTime ItemEndDate = 0.0;
    double ItemValue = 0.0;
    double ItemScaleValue = 0.0;
    double ItemCreditValue = 0.0;
    qint32 ItemCurrencyID = 0;
    qint32 ItemScaleID = 0;
    qint16 ItemPayment = 0;
    qint16 ItemCreditMethod = 0;
    bool ItemAutoCalc = false;
    void *Reserved = nullptr;
};

struct TGoodsItemCreateStruct : TRowCreateHead<TEcoFlags> {
    KVOR_RECORD_KIND(TGoodsItemCreateStruct, 60)
    TItemOptions ItemOptions;
    qint32 ItemHelpContext = 0;
    qint32 ItemGoodsId = 0;
    QString ItemGoodsCode;
    qint16 ItemUnitCode = 0;
    Currency ItemNDSRate;
};

// Records whose fields after the head belong to the items and dialogs that
// exchange them; those add their fields here.
// The item creation record of the base item: its key and its standard flag word.
struct TDataItemCreateStruct : TKvorCreateStruct {
    KVOR_RECORD_KIND(TDataItemCreateStruct, 16)
    qint16 GroupNo = 0;
    qint16 IdentNo = 0;
    quint32 Flags = 0;
};
// One value of one period.
struct TItemDataStruct : TKvorCreateStruct {
    KVOR_RECORD_KIND(TItemDataStruct, 24)
    TDateTime Date = 0;
    Currency Value;
};
// The values of one period of a cash-flow row.
struct TFlowItemDataStruct : TKvorCreateStruct {
    KVOR_RECORD_KIND(TFlowItemDataStruct, 33)
    TDateTime Date = 0;        // the period's date
    Currency Value0;           // the reporting period
    Currency Value1;           // the same period of the previous year
    quint8 YearToDate = 0;     // non-zero: the caller wants year-to-date values
};
// Sum, quantity and price of one period, and a value the descendants of the
// economic row use.
struct TEcoItemDataStruct : TKvorCreateStruct {
    KVOR_RECORD_KIND(TEcoItemDataStruct, 48)
    TDateTime Date = 0;
    Currency S;
    Currency N;
    Currency C;
    Currency Extra;
};
// One period of a product row as its dialogs and windows exchange it.
struct TProductDataStruct : TKvorCreateStruct {
    KVOR_RECORD_KIND(TProductDataStruct, 112)
    void *Next = nullptr;        // a further record; product rows do not read it
    TDateTime Date = 0;
    Currency S;                  // revenue
    Currency N;                  // quantity sold
    Currency C;                  // price
    Currency PN;                 // quantity produced
    Currency OwnUse;             // used inside the enterprise
    Currency Kind8;
    Currency Q;                  // stock quantity at the end of the period
    Currency QS;                 // stock value at the end of the period
    Currency NZP;                // work in progress at the start
    Currency Reserve;
    Currency Excise;
    Currency NZPPercent;
};
// One period of a material row. The period-0 record carries the opening
// stock value, quantity and price in the Buy* values and the opening excise
// in PayExcise.
struct TMatResourceDataStruct : TKvorCreateStruct {
    KVOR_RECORD_KIND(TMatResourceDataStruct, 160)
    void *Next = nullptr;        // not used
    TDateTime Date = 0;
    Currency S;                  // cost written off (kind 26)
    Currency N;                  // quantity consumed
    Currency C;                  // price of the consumption (kind 27)
    Currency BuySum;
    Currency BuyNat;
    Currency BuyPrice;
    Currency RestSum;            // closing stock value
    Currency RestNat;            // closing stock quantity
    Currency Unused;
    Currency SaleCost;           // sale revenue
    Currency SaleSum;            // book value of the material sold
    Currency SaleNat;            // quantity sold
    Currency PayExcise;          // excise paid to suppliers
    Currency CustomsTax;         // customs duties (kind 22)
    Currency CustomsDuty;        // customs fees (kind 23)
    Currency ImpExcise;          // excise paid at customs
    Currency ImpNDS;             // VAT paid at customs
    Currency RestExcise;         // excise in the closing stock
};
// One period of a tax row: the amount, its base and rate (in the row's stored
// form), the amount paid and the federal, regional and local budget shares
// (percent x 10000). Budget rows of reported variants exchange their amounts
// of kinds 61 to 64 in the same record.
struct TTaxItemDataStruct : TKvorCreateStruct {
    KVOR_RECORD_KIND(TTaxItemDataStruct, 72)
    TDateTime ItemDate = 0;
    Currency ItemSum;
    Currency ItemBase;
    Currency ItemRate;
    Currency ItemPaid;
    Currency ItemFederal;
    Currency ItemRegional;
    Currency ItemLocal;
};
// One period of a payment-terms row: the three shares of the accrual in
// percent (100.0 = 100 %), the advance paid, and the repayment of the debt,
// in percent of the debt or as an amount by the row's repayment mode.
struct TPayItemDataStruct : TKvorCreateStruct {
    KVOR_RECORD_KIND(TPayItemDataStruct, 56)
    void *Next = nullptr;        // not read
    TDateTime Date = 0;
    double PaidShare = 0;        // paid in the period
    double AdvanceShare = 0;     // covered by an earlier advance
    double DeferredShare = 0;    // left for later payment
    Currency AdvancePay;
    double Repayment = 0;
};
// One period of a customer row: S, N and C in the row's currency, a spare
// value, the excise and the export duty.
struct TCustomerDataStruct : TKvorCreateStruct {
    KVOR_RECORD_KIND(TCustomerDataStruct, 64)
    TDateTime Date = 0;
    Currency S;
    Currency N;
    Currency C;
    Currency Unused;
    Currency Excise;
    Currency ExportDuty;
};
// One period of a supplier row: nine values after the date. Material rows
// use the purchase sum, quantity and price (in the row's currency); asset rows
// the purchase value and the other costs; both the excise, the customs tax and
// duty and the import VAT (which only AskData writes).
struct TSupplierDataStruct : TKvorCreateStruct {
    KVOR_RECORD_KIND(TSupplierDataStruct, 88)
    TDateTime Date = 0;
    Currency BuySum;
    Currency Nat;
    Currency Price;
    Currency OtherCosts;
    Currency Spare;
    Currency Excise;
    Currency CustomsTax;
    Currency CustomsDuty;
    Currency ImportNDS;
};
// One period of a partner row: the turnover, the raw shares of the four parts
// (amounts for a summary row), the payments, the adjusted VAT (kinds 8..15),
// the turnover's excise and the excise of parts and payments (kinds 17..23),
// and the two repayment percentages.
struct TPartnerDataStruct : TKvorCreateStruct {
    KVOR_RECORD_KIND(TPartnerDataStruct, 224)
    TDateTime Date = 0;
    Currency S;
    Currency Shares[4];
    Currency Payments[3];
    Currency NDS[8];
    Currency Excise;
    Currency Excises[7];
    double LongPercent = 0;
    double ShortPercent = 0;
};
// One period of an investment row: the purchase cost and the second cost component.
struct TInvestDataStruct : TKvorCreateStruct {
    KVOR_RECORD_KIND(TInvestDataStruct, 32)
    TDateTime ItemDate = 0;
    Currency ItemPValue;
    Currency ItemE1Value;
};
// One period of a fixed-asset row. For period 0 of an existing-asset row
// ItemDepreciation carries the wear at the start.
struct TFundsDataStruct : TKvorCreateStruct {
    KVOR_RECORD_KIND(TFundsDataStruct, 112)
    TDateTime ItemDate = 0;
    Currency ItemDepreciation;
    Currency ItemOrigCost;
    Currency ItemRate;
    Currency ItemSale;
    Currency ItemCostSale;
    Currency ItemSaleWear;
    qint32 ItemShare = 0;        // written as 1000000 by the rows, never read
    Currency ItemECXNCost;
    Currency ItemECXNRate;
};
// One norm of one period, a plain double, and a value the descendants use.
struct TNormDataStruct : TKvorCreateStruct {
    KVOR_RECORD_KIND(TNormDataStruct, 32)
    TDateTime Date = 0;
    double Value = 0;
    double Extra = 0;
};
// The creation record of a link between a row and a product row.
struct TSimpleItemCreateStruct : TKvorCreateStruct {
    KVOR_RECORD_KIND(TSimpleItemCreateStruct, 18)
    qint16 GroupNo = 0;
    qint16 IdentNo = 0;
    qint16 MasterIdent = 0;
    qint32 Order = 0;
};
// The values of one period of a loan agreement.
struct TLoanItemDataStruct : TKvorCreateStruct {
    KVOR_RECORD_KIND(TLoanItemDataStruct, 64)
    TDateTime ItemDate = 0;      // the period's date
    Currency ItemRate;           // the rate of the period, percent
    Currency ItemValue;          // received (new agreement) or outstanding (old agreement)
    Currency ItemReturn;         // principal repaid
    Currency ItemPercent;        // interest accrued
    Currency ItemPercentReturn;  // interest paid out of the accrual
    Currency ItemLiabilities;    // interest debt repaid
};
// One period of a goods row. The base-period record carries the opening
// stock value in BS, the opening stock quantity in GR and the VAT rate
// (percent x 10000) in NDS.
struct TGoodsItemDataStruct : TKvorCreateStruct {
    KVOR_RECORD_KIND(TGoodsItemDataStruct, 128)
    void *Next = nullptr;        // not used
    TDateTime Date = 0;
    Currency S;                  // sale value
    Currency N;                  // sale quantity
    Currency C;                  // sale price
    Currency BS;                 // purchase value
    Currency BN;                 // purchase quantity
    Currency BC;                 // purchase price
    Currency GR;                 // stock quantity at the end of the period
    Currency GL;                 // quantity lost
    Currency CP;                 // import customs payments
    Currency ImpExcise;          // excise paid at customs
    Currency ImpNDS;             // VAT paid at customs
    Currency ExpCP;              // export customs duties
    Currency NDS;                // VAT on sales; the row's VAT rate when the row fills it
    Currency PayNDS;             // VAT paid to suppliers
};
// The names of a variant's currency, unscaled and scaled ("тыс. руб."), as
// the variant information window shows them.
struct TCurrencyInfoStruct : TKvorCreateStruct {
    KVOR_RECORD_KIND(TCurrencyInfoStruct, 90)
    QString CurrencyName;
    QString ScaledCurrencyName;
};
// The values of one period of a statement line.
struct TFinItemDataStruct : TKvorCreateStruct {
    KVOR_RECORD_KIND(TFinItemDataStruct, 54)
    TDateTime Date = 0;          // the date whose values are meant
    qint32 Key = 0;              // group * 65536 + ident
    TDateTime EditionDate = 0;   // first date of the catalogue edition that names the line; 0: none
    qint16 Reserved = 0;
    Currency Values[3];          // columns 0, 1 and 2
};

// The initialisers: each resets every field of the record, sets its size tag
// and clears its link. A null record is a programming error (EAssertionFailed
// "KvorTypes:  <routine>").
void KvorInitDataItemCreateStruct(TDataItemCreateStruct *P);
void KvorInitItemDataStruct(TItemDataStruct *P);
void KvorInitFlowItemCreateStruct(TFlowItemCreateStruct *P);
void KvorInitFlowItemDataStruct(TFlowItemDataStruct *P);
void KvorInitEcoItemCreateStruct(TEcoItemCreateStruct *P);
void KvorInitEcoItemDataStruct(TEcoItemDataStruct *P);
void KvorInitProductItemCreateStruct(TProductItemCreateStruct *P);
void KvorInitProductDataStruct(TProductDataStruct *P);
void KvorInitMatResourceItemCreateStruct(TMatResourceItemCreateStruct *P);
void KvorInitMatResourceDataStruct(TMatResourceDataStruct *P);
void KvorInitTaxItemDataStruct(TTaxItemDataStruct *P);
void KvorInitPayItemDataStruct(TPayItemDataStruct *P);
void KvorInitCustomerCreateStruct(TCustomerCreateStruct *P);
void KvorInitCustomerDataStruct(TCustomerDataStruct *P);
void KvorInitSupplierDataStruct(TSupplierDataStruct *P);
void KvorInitPartnerCreateStruct(TPartnerCreateStruct *P);
void KvorInitPartnerDataStruct(TPartnerDataStruct *P);
void KvorInitInvestDataStruct(TInvestDataStruct *P);
void KvorInitFundsItemCreateStruct(TFundsItemCreateStruct *P);
void KvorInitFundsDataStruct(TFundsDataStruct *P);
void KvorInitNormDataStruct(TNormDataStruct *P);
void KvorInitSimpleItemCreateStruct(TSimpleItemCreateStruct *P);
void KvorInitLoanItemCreateStruct(TLoanItemCreateStruct *P);
void KvorInitLoanItemDataStruct(TLoanItemDataStruct *P);
// Also sets ItemGoodsId and ItemUnitCode to -1.
void KvorInitGoodsItemCreateStruct(TGoodsItemCreateStruct *P);
void KvorInitGoodsItemDataStruct(TGoodsItemDataStruct *P);
void KvorInitLeasingItemCreateStruct(TLeasingItemCreateStruct *P);
void KvorInitCurrencyInfoStruct(TCurrencyInfoStruct *P);
void KvorInitFinItemDataStruct(TFinItemDataStruct *P);

// ---- kinds of activity ---------------------------------------------------------------

// Display names by kind; empty for etNONE, etRESERVE and etFOOD.
extern const QStringView ActivityNames[etSIMPLE + 1];

// Activity codes are the kind's ordinal, except etOTHER (100) and etSIMPLE (101).
// Codes 0..7, 100 and 101 name a kind; any other code (8 included) is etNONE.
TCalcType CalcTypeFromActivityCode(int Code);
int CalcTypeToActivityCode(TCalcType Kind);
// The name of the code's kind; etNONE is "Смешанная деятельность".
QString GetActivityName(int Code);
// The expense family of a kind of activity (only the low byte of Kind counts):
// 21 for production, services, agriculture and other activity, 36 for trade,
// kNoFamilyNo for the rest.
quint16 GetExpensesFamilyNo(int Kind);

// Cost-sharing methods as the option letters of a variant: M, S, V, G, C, N.
QString CostSharingToLetters(TIndirectCostsMetod Method);
// The method of the first character of Text that is one of the six letters; icmNONE when none is.
TIndirectCostsMetod LettersToCostSharing(QStringView Text);
