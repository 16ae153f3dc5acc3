/*
 * Puts records into their starting state before callers fill them, and translates activity codes
 * and cost-sharing letters to and from enum values. The two packed records are zeroed as raw
 * bytes, while the typed ones go through one template that assigns a fresh object. Activity names
 * are found by first turning the code into a kind, which then indexes the name table. Nothing here
 * keeps state between calls.
 */
#include "core/KvorTypes.h"

#include <cstring>

namespace {

// Assigning a default-constructed T, rather than clearing bytes, keeps the virtual table pointer
// intact and lets QString members release their old text.
template <class T>
void InitRecord(T *P, const char *Routine)
{
    if (P == nullptr)
        throw EAssertionFailed(QStringLiteral("KvorTypes:  ") + QLatin1StringView(Routine));
    *P = T();
    // The assignment above has already reset the base part, including its link. Where a kind
    // declares its own Next, the name below means that member and not the hidden base one.
    P->Size = T::kSize;
    P->Next = nullptr;
}

} // namespace

void KvorInitProjectCreateStruct(TProjectCreateStruct *P)
{
    if (P == nullptr)
        return;
    // Clears sizeof *P bytes, not the 1019 of the size tag, so the whole pointer in Reserved
    // becomes null on a 64-bit program too.
    std::memset(static_cast<void *>(P), 0, sizeof *P);
    P->Size = kProjectCreateStructSize;
    P->PrjEntNum = kUnsetRecordValue;
    P->PrjVarNum = kUnsetRecordValue;
    P->PrjBasicProject = kUnsetRecordValue;
    P->PrjBasisPlanVar = kUnsetRecordValue;
    // CalcTypeFromActivityCode turns -1 into etNONE.
    P->PrjActivityType = -1;
}

void InitAdditionalOrgManagerInfo(TAdditionalOrgManagerInfo &Info)
{
    std::memset(static_cast<void *>(&Info), 0, sizeof Info);
    Info.nSize = kAdditionalOrgManagerInfoSize;
    Info.nSignature = 1;
}

// The routine's own name is turned into text here, so the exception for a null record tells which
// initialiser was called.
#define KVOR_DEFINE_INIT(Routine, RecordT)                                       \
    void Routine(RecordT *P) { InitRecord(P, #Routine); }

KVOR_DEFINE_INIT(KvorInitDataItemCreateStruct, TDataItemCreateStruct)
KVOR_DEFINE_INIT(KvorInitItemDataStruct, TItemDataStruct)
KVOR_DEFINE_INIT(KvorInitFlowItemCreateStruct, TFlowItemCreateStruct)
KVOR_DEFINE_INIT(KvorInitFlowItemDataStruct, TFlowItemDataStruct)
KVOR_DEFINE_INIT(KvorInitEcoItemCreateStruct, TEcoItemCreateStruct)
KVOR_DEFINE_INIT(KvorInitEcoItemDataStruct, TEcoItemDataStruct)
KVOR_DEFINE_INIT(KvorInitProductItemCreateStruct, TProductItemCreateStruct)
KVOR_DEFINE_INIT(KvorInitProductDataStruct, TProductDataStruct)
KVOR_DEFINE_INIT(KvorInitMatResourceItemCreateStruct, TMatResourceItemCreateStruct)
KVOR_DEFINE_INIT(KvorInitMatResourceDataStruct, TMatResourceDataStruct)
KVOR_DEFINE_INIT(KvorInitTaxItemDataStruct, TTaxItemDataStruct)
KVOR_DEFINE_INIT(KvorInitPayItemDataStruct, TPayItemDataStruct)
KVOR_DEFINE_INIT(KvorInitCustomerCreateStruct, TCustomerCreateStruct)
KVOR_DEFINE_INIT(KvorInitCustomerDataStruct, TCustomerDataStruct)
KVOR_DEFINE_INIT(KvorInitSupplierDataStruct, TSupplierDataStruct)
KVOR_DEFINE_INIT(KvorInitPartnerCreateStruct, TPartnerCreateStruct)
KVOR_DEFINE_INIT(KvorInitPartnerDataStruct, TPartnerDataStruct)
KVOR_DEFINE_INIT(KvorInitInvestDataStruct, TInvestDataStruct)
KVOR_DEFINE_INIT(KvorInitFundsItemCreateStruct, TFundsItemCreateStruct)
KVOR_DEFINE_INIT(KvorInitFundsDataStruct, TFundsDataStruct)
KVOR_DEFINE_INIT(KvorInitNormDataStruct, TNormDataStruct)
KVOR_DEFINE_INIT(KvorInitSimpleItemCreateStruct, TSimpleItemCreateStruct)
KVOR_DEFINE_INIT(KvorInitLoanItemCreateStruct, TLoanItemCreateStruct)
KVOR_DEFINE_INIT(KvorInitLoanItemDataStruct, TLoanItemDataStruct)
KVOR_DEFINE_INIT(KvorInitGoodsItemDataStruct, TGoodsItemDataStruct)
KVOR_DEFINE_INIT(KvorInitLeasingItemCreateStruct, TLeasingItemCreateStruct)
KVOR_DEFINE_INIT(KvorInitCurrencyInfoStruct, TCurrencyInfoStruct)
KVOR_DEFINE_INIT(KvorInitFinItemDataStruct, TFinItemDataStruct)

#undef KVOR_DEFINE_INIT

void KvorInitGoodsItemCreateStruct(TGoodsItemCreateStruct *P)
{
    // Must come first: it rejects null before the fields are touched, and its reset would put both
    // fields back to 0.
    InitRecord(P, "KvorInitGoodsItemCreateStruct");
    P->ItemGoodsId = -1;
    P->ItemUnitCode = -1;
}

// ---- kinds of activity ---------------------------------------------------------------

const QStringView ActivityNames[etSIMPLE + 1] = {
    u"",
    u"Производство",
    u"Торговля",
    u"Услуги",
    u"Сельское хозяйство",
    u"",
    u"",
    u"Прочая деятельность",
    u"Упрощенная система налогообложения",
};

TCalcType CalcTypeFromActivityCode(int Code)
{
    if (Code == 100)
        return etOTHER;
    if (Code == 101)
        return etSIMPLE;
    // The range check keeps the cast within the enum, and so within ActivityNames when
    // GetActivityName uses the result as an index.
    if (Code >= 0 && Code <= int(etOTHER))
        return TCalcType(Code);
    return etNONE;
}

int CalcTypeToActivityCode(TCalcType Kind)
{
    switch (Kind) {
    case etOTHER:
        return 100;
    case etSIMPLE:
        return 101;
    default:
        return int(Kind);
    }
}

QString GetActivityName(int Code)
{
    const TCalcType kind = CalcTypeFromActivityCode(Code);
    // The table's entry for etNONE is empty, so the mixed-activity name is supplied here. Codes 5
    // and 6 pass on to the table and give an empty name.
    if (kind == etNONE)
        return QStringLiteral("Смешанная деятельность");
    return ActivityNames[kind].toString();
}

quint16 GetExpensesFamilyNo(int Kind)
{
    // Kind is the enum ordinal, not an activity code: 100 matches no case and gives kNoFamilyNo.
    // The cast drops the higher bytes, so 258 (256 + 2) counts as etTRADE and gives 36.
    switch (quint8(Kind)) {
    case etPRODUCTION:
    case etSERVICE:
    case etAGRO:
    case etOTHER:
        return 21;
    case etTRADE:
        return 36;
    default:
        return kNoFamilyNo;
    }
}

// ---- cost-sharing letters --------------------------------------------------------------

QString CostSharingToLetters(TIndirectCostsMetod Method)
{
    switch (Method) {
    case icmMATRES:
        return QStringLiteral("M");
    case icmSALARY:
        return QStringLiteral("S");
    case icmALLDIRECT:
        return QStringLiteral("V");
    case icmGAIN:
        return QStringLiteral("G");
    case icmPRICE:
        return QStringLiteral("C");
    case icmCOUNT:
        return QStringLiteral("N");
    default:
        return QString();
    }
}

TIndirectCostsMetod LettersToCostSharing(QStringView Text)
{
    // Unknown characters, lower-case letters included, are skipped because the break leaves only
    // the switch. For "xSM" the scan passes x and returns icmSALARY at S, never reaching M.
    for (const QChar c : Text) {
        switch (c.unicode()) {
        case u'C':
            return icmPRICE;
        case u'G':
            return icmGAIN;
        case u'M':
            return icmMATRES;
        case u'N':
            return icmCOUNT;
        case u'S':
            return icmSALARY;
        case u'V':
            return icmALLDIRECT;
        default:
            break;
        }
    }
    return icmNONE;
}
