#pragma once
// The flag sets that files store as strings of letters, one letter per flag,
// and their conversions. The letters and the order in which each writer puts
// them bind every variant, exchange and template file. Characters without a
// meaning are ignored on reading and a letter may appear more than once.

#include "core/FlagSets.h"

#include <QString>
#include <QtGlobal>

// Flags of an economic item.
enum TEcoFlag : quint8 {
    efTOTAL, efSUBTOTAL, efSUBSUBTOTAL, efSUB, efNEGATIVE, efNOEDIT, efNOADDSUBITEMS,
    efNODELETE, efDELETED, efNONAMEEDIT, efONLYCOST, efONLYSUM, efLOCALTUNING, efAUTOCALC,
    efINVISIBLE, efAFTERCHILDREN, efMATRES, efSALARY, efGOODS, efPROPERTY, efTAX, efNDS,
    efOPF, efWEARFUNDS, efLAND, efOWNMATERIAL, efONLYPRODUCTION, efONLYTRADE, efONLYAGRO,
    efONLYAGROECXN, efONLYPLAN, efONLYFACT, efNOECXN, efNONDS, efHASNDS, efNOSUM,
    efHASNATDATA, efNOIDX, efNONATEDIT, efCOSTEDITED, efNOSUMCHILD, efNOANL, efJOINUNITCODE,
    efNOTMAIN, efNODATA, efCODESHOW, efFOROLDINVESTPRJ, efONREALISATION, efRBP, efSERVICE,
    efALLPRODUCTS, efSOMEPRODUCTS, efPARENTTUNING, efNOSALEPRODUCT, efNZP, efNZPBYPERCENT,
    efPRODUCTASMATERIAL, efSEMIPRODUCT, efCALCNORM, efMINERAL, efMATRES_SHARING,
    efSALARY_SHARING, efALLDIRECT_SHARING, efGAIN_SHARING, efPRICE_SHARING,
    efCOUNT_SHARING, efINSURANCETAX, efADDINSURANCETAX, efADDINSURANCECOSTS, efExcised,
    efNAME_TEMPLATE, efNOCHECKDATA, efLOCALEXPORT, efINSURANCEBASEINFO,
};
inline constexpr int kEcoFlagCount = efINSURANCEBASEINFO + 1;
using TEcoFlags = TFlagSet<TEcoFlag, kEcoFlagCount, 10>;

// Flags of a statement line.
enum TFinFlagsSet : quint8 {
    ffMainName, ffNameTable, ffDoubleValue, ffCalc, ffXField, ffEdit, ffHide, ffChecked,
    ffActiv, ffPassiv, ffStruct, ffYearTime, ffPercent, ffAlwaysPercent, ffOtherCase, ffKoeff,
    ffEnglish, ffLikeBalance, ffLikeReport96, ffComment, ffSaleOnly, ffIndustryOnly,
    ffUslugiOnly, ffOthersOnly, ffAgroOnly, ffBuildingOnly, ffNotInBuilding, ffYearValue,
    ffNotMoney, ffEconomy, ffPermanentUserSt, ffDays, ffCompare, ffInteger, ffFourValues,
    ffSetToZero, ffCanHaveUserSt, ffTradeVyruchka, ffTradeNadbavka, ffSaveHide,
    ffNonSt2004Items, ffNoCode, ffConstSt, ffRashod, ffPlusOrZero, ffUSNOUserPok, ffCanBeTotal,
    ffUnionSum, ffUnionAverage, ffUnionAverageNonZero, ffPeriodData, ffUserInGrandTotal,
    ffStrategic, ffStrategicCalc, ffInvisible, ffUniversalKPE, ffSignificantKPE,
    ffSecondaryKPE, ffOtherType, ffPlanUserPok, ffFactPlanUserPok, ffExtend2011Items,
    ffQuantity, ffUseRaschet, ffSMPUserPok, ffOnlyStd, ffStdAndSMP,
};
inline constexpr int kFinFlagCount = ffStdAndSMP + 1;
using TFinFlags = TFlagSet<TFinFlagsSet, kFinFlagCount, 9>;

// Options of an item.
enum TItemOption : quint8 {
    pioCustoms, pioExpCustoms, pioExcised, pioExciseToCost, pioNoSaleTax, pioSaleTax, pioOil,
    pioMineral, pioCattle, pioPlant, pioMainWork, pioAddWork, pioAdminWork, pioCommercialWork,
    pioForSale, pioNormCost, pioProductTaxBase, pioExciseNoPrc,
};
inline constexpr int kItemOptionCount = pioExciseNoPrc + 1;
using TItemOptions = TFlagSet<TItemOption, kItemOptionCount, 4>;

quint32 ItemOptionsToUInt32(const TItemOptions &options);
TItemOptions ItemOptionsFromUInt32(quint32 value);

// Partner flags carry no letters; the partner creation record holds them.
enum TPartnerFlag : quint8 {
    psNone, psCustomer, psSupplier, psInvestor, psService, psDebts,
    pfDeleted, pfModified, pfSelected, pfNew,
};
using TPartnerStatus = TPartnerFlag;   // psCustomer..psDebts, stored in one byte

// The full letters of economic items.
void StrToFinFlags(const QString &text, TEcoFlags &flags);
QString EcoFlagsToStr(const TEcoFlags &flags);
// The subset of letters of the reported cash-flow items.
void StrToBaseFinFlags(const QString &text, TEcoFlags &flags);
QString BaseFinFlagsToStr(const TEcoFlags &flags);
// Statement line flags.
void StrToFinFlagsSet(const QString &text, TFinFlags &flags);
QString FinFlagsSetToStr(const TFinFlags &flags);
// Item options.
TItemOptions StrToItemFlags(const QString &text);
QString ItemFlagsToStr(const TItemOptions &options);

// The item flag word of the current layout for a word of the layout that files
// older than version 16 use.
quint32 RemapItemFlags(quint32 old);
