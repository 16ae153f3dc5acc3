/*
 * Declares the data-model object and the class records that describe and construct its
 * descendants. Callers use Get and Set accessors; those with a DoGet or DoSet row behind them
 * forward to a virtual, which by default asks the owner, answers a constant or raises an error.
 * The owner is a plain pointer that may be null, so the kind of a row decides whether an ownerless
 * object throws or falls back. Event handlers and the head of the reference list share one holder,
 * through which the destructor clears the references. Loading, saving and assignment are sequences
 * whose steps descendants override.
 */
#pragma once
// The data-model object: the class every object of a variant descends from.
//
// Objects form a tree through their owner. Almost nothing the class can be
// asked is stored in the object asked: by default an object asks its owner,
// which asks its own owner, until a class that stores the answer (in the end
// the variant) answers. A descendant stores a property only where it overrides
// the virtual operation behind it.
//
// The virtual operations and their defaults are kept in one table below
// (KVOR_OBJECT_OPERATIONS), in the class's own order, so that each default can
// be checked row by row. The table is expanded once into the declarations
// here and once into the default bodies in KvorObjects.cpp; rows whose default
// is more than a forward or a constant are marked CUSTOM and written by hand
// in KvorObjects.cpp, in the same order.

#include "core/CalcTypes.h"
#include "core/CmdTargets.h"
#include "core/Currency.h"
#include "core/DateSerials.h"
#include "core/FormatStrings.h"
#include "core/FlagSets.h"
#include "core/MessageService.h"
#include "core/SeldomHandlers.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <span>
#include <vector>

// Declared ahead because the callback types and the class record below name pointers to it before
// the class body is seen.
class TKvorObject;
// Only declared here, so this header can store and pass an owner pointer but cannot call through
// it or convert it to TKvorObject. RequireOwner and OwnerObject give the owner in that converted
// form.
class TKvorHostObject;
class TKvorObjectRef;
// The table's list operations hand out const pointers to it, so callers read these lists but do
// not change them. GetSubVarList may return null, which GetTextSubVarList turns into empty text.
class TStringList;
struct TJoinStruct;

// ---- enumerations of the properties (ordinals are stored in files) -----------

enum TTimeType : quint8 { ttNONE, ttYEAR, ttQUARTER, ttMONTH, ttCALENDAR };
// Without an owner GetProjectType answers ptFact, ordinal 0. ptFactMP is a separate value with
// ordinal 7: GetBalanceGroupNo and GetReportGroupNo test for it alone, and a test for ptFact does
// not match it.
enum TProjectType : quint8 { ptFact, ptPlan, ptInvestOld, ptInvestNew, ptStrategic, ptEfficient, ptOperative, ptFactMP };
// meFORUNIT and meFOREACH are the two values GetHasDirectCost accepts. The none value comes last,
// with ordinal 3, so a zeroed byte means meFORUNIT and not the absence of a choice.
enum TVarExpenses : quint8 { meFORUNIT, meFOREACH, meINTOTAL, veNONE };
// icmNONE is 0, so a zeroed byte means no method here, unlike in TVarExpenses. GetCostSharing has
// no fallback: without an owner it raises the no-owner error and does not answer icmNONE.
enum TIndirectCostsMetod : quint8 { icmNONE, icmMATRES, icmSALARY, icmALLDIRECT, icmGAIN, icmPRICE, icmCOUNT };
enum TIndirectCostsByProduct : quint8 { icpAllProducts, icpSomeProducts };
// balStdOnly doubles as the answer of an object without owner. Reading therefore works on a
// detached object, while SetBalanceViewType raises the not-implemented error in a class that does
// not override it.
enum TBalanceViewType : quint8 { balStdOnly, balFull, balFull2011 };
// pfNone takes up element 0 of TPlanFactModes, so a set that holds pfNone is not the empty set.
// The default set holds pfFact and pfPlan.
enum TPlanFactMode : quint8 { pfNone, pfFact, pfPlan };
using TPlanFactModes = TFlagSet<TPlanFactMode, 3, 1>;
// ictOwn is the fixed default of GetCalcTypeMode. The question does not climb, so an object whose
// owner answers otherwise still says ictOwn until its own class overrides the operation.
enum TCalcTypeMode : quint8 { ictOwn, ictOneCalc, ictAllCalcs };
// GetValueType answers ovtNone unless a class overrides it. Overriding it is not enough to make
// values readable: the currency, double, integer, date and variant readers raise the
// not-implemented error by default, while the string and blob string readers return empty text.
enum TObjValueType : quint8 { ovtNone, ovtCurrency, ovtDouble, ovtInteger, ovtShortString, ovtBlobString, ovtDate };
// The fallback for an object without owner is fePeriod, ordinal 1, and not the first value. A
// zeroed byte would mean feByTuning, so the two defaults differ.
enum TFinExportType : quint8 { feByTuning, fePeriod, feDynamic };
// One half of TAnalysisType. GetAnlCalcType extracts it from the pair that the owner answers.
enum TAnlCalcType : quint8 { atOriginal, atAbsDifference, atRelDifference, atIndex };
// The other half of the pair. The basic data index is a separate operation with its own setter, so
// a value such as btFixed carries no index itself.
enum TAnlBasic : quint8 { btNone, btFirst, btPrev, btRange, btFixed, btBegYear, btMin, btMax, btArithMean };
// Kept as one value so that both halves travel the owner chain in a single call and
// SetAnalysisType replaces them together. To change one half, read the pair, alter it and set it
// back. A pair built without arguments is {atOriginal, btNone}.
struct TAnalysisType {
    TAnlCalcType CalcType = atOriginal;
    TAnlBasic Basic = btNone;
    // Compares both members: {atIndex, btFirst} and {atIndex, btPrev} are different. A member
    // added later joins the comparison without further work.
    bool operator==(const TAnalysisType &) const = default;
};
// Read through GetInDynamics, which has three answers despite its yes-or-no name. Compare the
// result with an enumerator: ficDYNAMIC is 0 and would convert to false if used as a truth value.
enum TFinImpactCase : quint8 { ficDYNAMIC, ficCOMPARISON, ficONDATE };
// Read through GetPerPeriod and in need of the same care, as fvPERPERIOD is 0. fvGRANDTOTAL and
// fvALLWAYSGRANDTOTAL are separate values, so a test for one does not cover the other.
enum TFinValuesKind : quint8 { fvPERPERIOD, fvAVERAGE, fvGRANDTOTAL, fvFORM2AVERAGE, fvALLWAYSGRANDTOTAL };
// Basic and chain values are mixed: the basic ones have ordinals 1, 2 and 5, the chain ones 3, 4
// and 6. Test for them by name, because a range comparison would take in the wrong kind.
enum TFinAnalyzeType : quint8 {
    faOriginal, faBasicGrowth, faBasicIncrease, faChainGrowth, faChainIncrease, faBasicAbsDeviation, faChainAbsDeviation
};
// The ordinals run one behind the names: fzmMETHOD1 is 0 and fzmMETHOD3 is 2. Convert through the
// enumerators when a method number is shown or read.
enum TFZCalcMethod : quint8 { fzmMETHOD1, fzmMETHOD2, fzmMETHOD3 };
enum TStrategicKPECalcMethod : quint8 { scmSection3ofBalance, scmCommandMinFin };
// SetEcoViewMethod does nothing by default and raises no error. A caller that sets it on an object
// whose class does not override the setter still reads the old value afterwards.
enum TEcoViewMethod : quint8 { emPERIOD, emYEARTOTAL, emGRANDTOTAL };
// Each enumerator is an element number in TCommSettingsFlags, not a mask. The twelve run from 0 to
// 11, more than one byte can hold, hence the two bytes of the set. Adding one also means raising
// the element count in the set type below.
enum TCommSettingsFlag : quint8 {
    csf365DaysInYear, csfZeroPlusNotX, csfZeroMinusNotX, csfMinusZeroNotX, csfMinusPlusNotX, csfMinusMinusNotX,
    csfNotShowUniSuffix, csfNotShowUserPokSuffix, csfNotShowUSNOSuffix, csfNotShowConstSuffix, csfNotShowSMPSuffix,
    csfFinByDynamic
};
using TCommSettingsFlags = TFlagSet<TCommSettingsFlag, 12, 2>;
// The three money types have ordinals 1, 4 and 14, so IsScaledMoneyType picks them out by name and
// not by a range. The owner also receives this type when it is asked for a format string or a
// precision.
enum TTypeEcoData : quint8 {
    dtNone, dtCost, dtNat, dtStaff, dtPrice, dtIndex, dtPercent, dtDays, dtInteger, dtEmpty, dtString,
    dtFixed1, dtFixed2, dtFixed4, dtCostOne, dtDate, dtMonth, dtYear, dtBoolean, dtMarks
};
enum TItemKind : quint8 { ikNONE, ikPROFIT, ikCOSTS };

// True for the money types that follow the display scale.
inline bool IsScaledMoneyType(TTypeEcoData Type)
{
    // ScaleMoneyValue consults this list before dividing, so a new money type missing here would
    // be shown unscaled: with a scale of 1000, 2500000 would stay 2500000 instead of becoming
    // 2500.
    return Type == dtCost || Type == dtPrice || Type == dtCostOne;
}
// A value of the given type as shown in the display scale: money divided by
// Scale, anything else as it is. A scale of 0 (a fresh description has not
// set one yet) or one that is not finite shows the value unscaled rather than
// failing every cell.
Currency ScaleMoneyValue(Currency Value, TTypeEcoData Type, double Scale);
// Index of the NickNames operations. Their defaults ignore it, so in a class that keeps them all
// three variants read and write the one name; setting ncSHORT then also changes what ncCOMMON
// returns.
enum TNameConst : quint8 { ncCOMMON, ncFOREGN, ncSHORT };
// A set of single-byte characters; each character stands for one option.
using TSysCharSet = TFlagSet<quint8, 256, 32>;

// Kind of a message passed up the owner chain by MessageEvent.
enum TMsgDlgType : quint8 { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// ---- procedure and event types -----------------------------------------------

using TActionProc = std::function<void(TKvorObject *AnObject, void *Arg)>;
using TActionProcEx = std::function<void(TKvorObject *AnObject, void *Arg)>;
using TCompareFunc = std::function<bool(TKvorObject *AnObject, void *Arg)>;
using TCompareFuncEx = std::function<bool(TKvorObject *AnObject, void *Arg)>;
using TCompareItemsFunc = std::function<int(TKvorObject *P, TKvorObject *Q)>;
using TCompareItemsFuncEx = std::function<int(TKvorObject *P, TKvorObject *Q)>;
using TMessageEvent = std::function<void(TKvorObject *Sender, const QString &S, TMsgDlgType MsgType)>;
using TBoolEvent = std::function<void(TKvorObject *Sender, bool &Enable)>;
// The same list type as the error lists take, so that both units can be used together.
using TFormatArgs = std::vector<TFormatArg>;

// ---- class references -----------------------------------------------------------

// What a class reference knows of its class: its name, its parent and how to
// construct an instance with an owner (null for a class that is never
// constructed on its own). Every class of the model declares one with
// KVOR_OBJECT_CLASS and defines it with KVOR_DEFINE_OBJECT_CLASS; the
// definition is constant-initialised, so no start-up order is involved.
struct TKvorClassInfo {
    // Points to a string literal that the defining macro makes from the class's C++ name, so
    // nothing has to free it, and renaming the class changes the text.
    const char *Name;
    // Null at the root, TKvorObject, where the walk of InheritsFrom stops. Only the address of the
    // parent's record is taken, so that record need not be set up first.
    const TKvorClassInfo *Parent;
    // Null for abstract classes, so test it before calling. The function allocates with new and
    // hands the owner to the constructor. The base constructor only stores that owner, so whether
    // the owner also lists the new object depends on its class.
    TKvorObject *(*Construct)(TKvorHostObject *AOwner);
    // Call it on the descendant with the ancestor as argument; swapping the two gives false unless
    // both are the same class.
    bool InheritsFrom(const TKvorClassInfo *Other) const;
};
using TKvorObjectClass = const TKvorClassInfo *;

// Goes inside a class body. A constructible class needs both overrides: without them an object
// reports its parent's name, and KvorClassType leads to building a parent instance. The macro ends
// with private access, so members that follow it need their own access label.
#define KVOR_OBJECT_CLASS(ClassT)                                                   \
public:                                                                             \
    static const TKvorClassInfo ClassInfo;                                          \
    const char *ClassName() const override { return #ClassT; }                      \
    TKvorObjectClass KvorClassType() const override { return &ClassInfo; }          \
                                                                                    \
private:

// Goes in one source file per class, since it defines a static member. The lambda captures nothing
// and so converts to the plain function pointer in the record. ClassT needs a constructor that
// takes the owner, or the expansion does not compile.
#define KVOR_DEFINE_OBJECT_CLASS(ClassT, ParentT)                                   \
    const TKvorClassInfo ClassT::ClassInfo{                                         \
        #ClassT, &ParentT::ClassInfo,                                               \
        [](TKvorHostObject *AOwner) -> TKvorObject * { return new ClassT(AOwner); }};

// Leaves Construct null but keeps the parent link, so InheritsFrom still passes through an
// abstract class to those above it.
#define KVOR_DEFINE_ABSTRACT_OBJECT_CLASS(ClassT, ParentT)                          \
    const TKvorClassInfo ClassT::ClassInfo{#ClassT, &ParentT::ClassInfo, nullptr};

// Tag of the constructors that build an object without owner or contents.
struct TCreateEmpty {
};
// Passing this constant picks the TCreateEmpty constructor by type, while nullptr picks the owner
// constructor. In TKvorObject both leave the owner null, but a descendant may do different work in
// each.
inline constexpr TCreateEmpty CreateEmpty{};

// The date of the rouble denomination (1 January 1998).
extern const TDateTime DenominationDate;

// ---- the table of virtual operations ------------------------------------------
//
// One row per operation: KIND(result, prefix, name, (parameters), (arguments)[, extra]).
// The operation's name is prefix##name; rows with the prefix DoGet or DoSet
// also get a non-virtual accessor Get##name / Set##name, the form callers use.
// Kinds:
//   OWNER    the owner's same operation; without owner the no-owner error
//   ELSE     the owner's same operation when there is an owner, else extra
//   NOTIMPL  the not-implemented error naming extra
//   FIXED    answers extra
//   NOTHING  returns at once
//   CUSTOM   written by hand in KvorObjects.cpp, in the same order
// The constructor `Create` (AOwner) of the class's own order is
// TKvorObject(TKvorHostObject *) and stands here only as a comment.

#define KVOR_OBJECT_OPERATIONS(OWNER, ELSE, NOTIMPL, FIXED, NOTHING, CUSTOM)                                     \
    CUSTOM(void, , SetChildrenModified, (bool Value), (Value))                                                   \
    FIXED(TObjValueType, , GetValueType, (int Idx), (Idx), ovtNone)                                              \
    OWNER(int, Get, Range, (), ())                                                                               \
    OWNER(int, Get, MinDateIndex, (), ())                                                                        \
    OWNER(int, Get, MaxDateIndex, (), ())                                                                        \
    OWNER(int, Get, FirstPlanDateIndex, (), ())                                                                  \
    OWNER(TTimeType, Get, TimeType, (), ())                                                                      \
    NOTIMPL(void, Set, TimeType, (TTimeType Value), (Value), "SetTimeType")                                      \
    OWNER(TDateTime, DoGet, FromTime, (), ())                                                                    \
    NOTIMPL(void, DoSet, FromTime, (TDateTime Value), (Value), "SetFromTime")                                    \
    OWNER(TDateTime, DoGet, ToTime, (), ())                                                                      \
    NOTIMPL(void, DoSet, ToTime, (TDateTime Value), (Value), "SetToTime")                                        \
    OWNER(TTimeType, DoGet, LookUpTimeType, (), ())                                                              \
    NOTIMPL(void, DoSet, LookUpTimeType, (TTimeType Value), (Value), "SetLookUpTimeType")                        \
    OWNER(int, DoGet, LookUpRange, (), ())                                                                       \
    OWNER(int, DoGet, LookUpStep, (), ())                                                                        \
    OWNER(int, DoGet, LookUpStartIndex, (), ())                                                                  \
    OWNER(int, DoGet, LookUpStopIndex, (), ())                                                                   \
    OWNER(quint16, DoGet, BasePeriod, (), ())                                                                    \
    NOTIMPL(void, DoSet, BasePeriod, (quint16 Value), (Value), "SetBasePeriod")                                  \
    OWNER(int, Get, BegEcoDateIndex, (), ())                                                                     \
    NOTIMPL(void, Set, BegEcoDateIndex, (int Value), (Value), "SetBegEcoDateIndex")                              \
    OWNER(double, DoGet, CurrencyFactor, (int Idx), (Idx))                                                       \
    OWNER(int, DoGet, LookUpScaleID, (), ())                                                                     \
    NOTIMPL(void, DoSet, LookUpScaleID, (int Value), (Value), "SetLookUpScaleID")                                \
    OWNER(double, DoGet, LookUpScaleValue, (), ())                                                               \
    NOTIMPL(void, DoSet, LookUpScaleValue, (double Value), (Value), "SetLookUpScaleValue")                       \
    NOTIMPL(bool, DoGet, Modified, (), (), "GetModified")                                                        \
    NOTIMPL(void, DoSet, Modified, (bool Value), (Value), "SetModified")                                         \
    ELSE(bool, Get, OnlyInput, (), (), false)                                                                    \
    NOTIMPL(void, Set, OnlyInput, (bool Value), (Value), "SetOnlyInput")                                         \
    CUSTOM(QString, DoGet, NickNames, (TNameConst Idx), (Idx))                                                   \
    CUSTOM(void, DoSet, NickNames, (TNameConst Idx, const QString &Value), (Idx, Value))                         \
    CUSTOM(QString, DoGet, Names, (int Idx), (Idx))                                                              \
    CUSTOM(void, DoSet, Names, (int Idx, const QString &Value), (Idx, Value))                                    \
    NOTIMPL(qint16, DoGet, FamilyNo, (), (), "GetFamilyNo")                                                      \
    NOTIMPL(void, DoSet, FamilyNo, (qint16 Value), (Value), "SetFamilyNo")                                       \
    NOTIMPL(qint16, Get, GroupNo, (), (), "GetGroupNo")                                                          \
    NOTIMPL(void, Set, GroupNo, (qint16 Value), (Value), "SetGroupNo")                                           \
    NOTIMPL(qint16, Get, IdentNo, (), (), "GetIdentNo")                                                          \
    NOTIMPL(void, Set, IdentNo, (qint16 Value), (Value), "SetIdentNo")                                           \
    CUSTOM(int, Get, LIdent, (), ())                                                                             \
    NOTHING(void, Set, LIdent, (int Value), (Value))                                                             \
    ELSE(TKvorHostObject *, DoGet, Family, (), (), nullptr)                                                      \
    ELSE(TKvorObject *, Get, Project, (), (), nullptr)                                                           \
    ELSE(TKvorObject *, DoGet, CurrentProject, (), (), nullptr)                                                  \
    CUSTOM(int, Get, CurrentEnterprise, (), ())                                                                  \
    NOTIMPL(void, Set, CurrentEnterprise, (int Value), (Value), "SetCurrentEnterprise")                          \
    ELSE(bool, DoGet, Dirty, (), (), false)                                                                      \
    CUSTOM(void, DoSet, Dirty, (bool Value), (Value))                                                            \
    ELSE(QString, DoGet, EntName, (), (), QString())                                                             \
    NOTIMPL(void, DoSet, EntName, (const QString &Value), (Value), "SetEntName")                                 \
    ELSE(QString, DoGet, PrjName, (), (), QString())                                                             \
    NOTIMPL(void, DoSet, PrjName, (const QString &Value), (Value), "SetPrjName")                                 \
    ELSE(QString, DoGet, FullName, (), (), QString())                                                            \
    ELSE(TCalcType, DoGet, EntType, (), (), etNONE)                                                              \
    NOTIMPL(void, DoSet, EntType, (TCalcType Value), (Value), "SetEntType")                                      \
    ELSE(int, DoGet, EntNum, (), (), -1)                                                                         \
    NOTIMPL(void, DoSet, EntNum, (int Value), (Value), "SetEntNum")                                              \
    ELSE(int, DoGet, VarNum, (), (), -1)                                                                         \
    NOTIMPL(void, DoSet, VarNum, (int Value), (Value), "SetVarNum")                                              \
    ELSE(int, Get, ActivityType, (), (), 0)                                                                      \
    NOTHING(void, Set, ActivityType, (int Value), (Value))                                                       \
    FIXED(int, DoGet, RowCount, (), (), 0)                                                                       \
    ELSE(bool, Get, IsFact, (), (), true)                                                                        \
    NOTIMPL(void, Set, IsFact, (bool Value), (Value), "SetIsFact")                                               \
    ELSE(TProjectType, Get, ProjectType, (), (), ptFact)                                                         \
    ELSE(bool, Get, IsUnion, (), (), false)                                                                      \
    ELSE(quint16, Get, UnionStatus, (), (), 0)                                                                   \
    ELSE(bool, Get, IsInvestPrj, (), (), false)                                                                  \
    ELSE(bool, Get, IsOldInvestPrj, (), (), false)                                                               \
    ELSE(bool, Get, IsNewInvestPrj, (), (), false)                                                               \
    ELSE(bool, Get, HasBasicPlanPrj, (), (), false)                                                              \
    ELSE(bool, Get, AbolishByEnd, (), (), false)                                                                 \
    ELSE(TBalanceViewType, Get, BalanceViewType, (), (), balStdOnly)                                             \
    NOTIMPL(void, Set, BalanceViewType, (TBalanceViewType Value), (Value), "SetBalanceViewType")                 \
    FIXED(bool, Get, Policy, (), (), true)                                                                       \
    NOTIMPL(void, Set, Policy, (bool Value), (Value), "SetPolicy")                                               \
    OWNER(double, DoGet, ScaleValue, (), ())                                                                     \
    NOTIMPL(void, DoSet, ScaleValue, (double Value), (Value), "SetScaleValue")                                   \
    OWNER(int, DoGet, ScaleID, (), ())                                                                           \
    NOTIMPL(void, DoSet, ScaleID, (int Value), (Value), "SetScaleID")                                            \
    OWNER(int, DoGet, CurrencyID, (), ())                                                                        \
    OWNER(int, DoGet, CurrencyCode, (), ())                                                                      \
    OWNER(TVarExpenses, DoGet, InTotal, (), ())                                                                  \
    NOTIMPL(void, DoSet, InTotal, (TVarExpenses Value), (Value), "SetInTotal")                                   \
    FIXED(bool, Get, IsDirectCost, (), (), false)                                                                \
    FIXED(bool, Get, IsIndirectCost, (), (), false)                                                              \
    CUSTOM(bool, Get, HasDirectCost, (), ())                                                                     \
    OWNER(TIndirectCostsMetod, Get, CostSharing, (), ())                                                         \
    NOTIMPL(void, Set, CostSharing, (TIndirectCostsMetod Value), (Value), "SetCostSharing")                      \
    OWNER(TIndirectCostsByProduct, Get, IndirectCostByProduct, (), ())                                           \
    NOTIMPL(void, Set, IndirectCostByProduct, (TIndirectCostsByProduct Value), (Value), "SetCostByProduct")      \
    OWNER(bool, Get, AgroWithECXN, (), ())                                                                       \
    NOTHING(void, Set, AgroWithECXN, (bool Value), (Value))                                                      \
    OWNER(bool, DoGet, IsNewProject, (), ())                                                                     \
    OWNER(int, DoGet, CurrentFactor, (), ())                                                                     \
    NOTIMPL(void, DoSet, CurrentFactor, (int Value), (Value), "SetActiveFactor")                                 \
    OWNER(TKvorObject *, DoGet, GainItem, (), ())                                                                \
    OWNER(TKvorObject *, DoGet, CostPriceItem, (), ())                                                           \
    OWNER(TKvorObject *, DoGet, SumCostItem, (), ())                                                             \
    OWNER(TKvorObject *, DoGet, ProfitItem, (), ())                                                              \
    OWNER(TKvorObject *, DoGet, MoneyRestItem, (), ())                                                           \
    OWNER(qint16, Get, CostPriceFamilyNo, (), ())                                                                \
    ELSE(bool, Get, ShowYearTotal, (int ViewId), (ViewId), false)                                                \
    ELSE(bool, Get, ShowTotal, (int ViewId), (ViewId), false)                                                    \
    ELSE(bool, Get, CanShowYearTotal, (), (), false)                                                             \
    ELSE(bool, Get, CanShowTotal, (), (), false)                                                                 \
    ELSE(bool, Get, FinByDynamic, (), (), false)                                                                 \
    NOTIMPL(void, Set, FinByDynamic, (bool Value), (Value), "SetFinByDynamic")                                   \
    ELSE(TFinExportType, Get, WordFinExportType, (), (), fePeriod)                                               \
    ELSE(TFinExportType, Get, ExcelFinExportType, (), (), fePeriod)                                              \
    ELSE(TFinExportType, Get, UserRepFinExportType, (), (), fePeriod)                                            \
    ELSE(TPaintMode, Get, PaintMode, (), (), pmNormal)                                                           \
    CUSTOM(void, Set, PaintMode, (TPaintMode Value), (Value))                                                    \
    ELSE(bool, Get, CanClose, (), (), true)                                                                      \
    OWNER(TDateTime, DoGet, Date, (int Idx), (Idx))                                                              \
    OWNER(int, DoGet, GuideID, (), ())                                                                           \
    OWNER(const TStringList *, DoGet, CurrencyList, (), ())                                                      \
    OWNER(const TStringList *, DoGet, CurrencyScaleList, (), ())                                                 \
    CUSTOM(QString, DoGet, ScaledCurrencyName, (), ())                                                           \
    CUSTOM(QString, DoGet, LookUpScaledCurrencyName, (), ())                                                     \
    CUSTOM(QString, DoGet, CurrencyName, (), ())                                                                 \
    CUSTOM(QString, DoGet, LookUpCurrencyName, (), ())                                                           \
    CUSTOM(bool, DoGet, CurrencyIsRouble, (), ())                                                                \
    OWNER(bool, DoGet, Secondary, (), ())                                                                        \
    NOTIMPL(void, DoSet, Secondary, (bool Value), (Value), "SetSecondary")                                       \
    CUSTOM(int, DoGet, ProblemCount, (), ())                                                                     \
    FIXED(int, DoGet, ErrorCount, (), (), 0)                                                                     \
    FIXED(int, DoGet, WarningCount, (), (), 0)                                                                   \
    OWNER(bool, Get, NZPCalculation, (), ())                                                                     \
    NOTHING(void, Set, NZPCalculation, (bool Value), (Value))                                                    \
    OWNER(bool, Get, ProductForOwnUse, (), ())                                                                   \
    NOTHING(void, Set, ProductForOwnUse, (bool Value), (Value))                                                  \
    OWNER(bool, Get, HasSemiFinishedProduct, (), ())                                                             \
    NOTHING(void, Set, HasSemiFinishedProduct, (bool Value), (Value))                                            \
    OWNER(bool, Get, PropertyTaxInMainCost, (), ())                                                              \
    NOTHING(void, Set, PropertyTaxInMainCost, (bool Value), (Value))                                             \
    OWNER(bool, Get, LandTaxInMainCost, (), ())                                                                  \
    NOTHING(void, Set, LandTaxInMainCost, (bool Value), (Value))                                                 \
    NOTIMPL(Currency, Get, PeriodData, (int Idx, int S, int E, void *Sender), (Idx, S, E, Sender), "GetPeriodData") \
    NOTIMPL(Currency, Get, ValueAsCurrency, (int I, int J), (I, J), "GetValueAsCurrency")                        \
    NOTIMPL(void, Set, ValueAsCurrency, (int I, int J, Currency NewValue), (I, J, NewValue), "SetValueAsCurrency") \
    NOTIMPL(double, Get, ValueAsDouble, (int I, int J), (I, J), "GetValueAsDouble")                              \
    NOTIMPL(void, Set, ValueAsDouble, (int I, int J, double NewValue), (I, J, NewValue), "SetValueAsDouble")     \
    NOTIMPL(int, Get, ValueAsInteger, (int I, int J), (I, J), "GetValueAsInteger")                               \
    NOTIMPL(void, Set, ValueAsInteger, (int I, int J, int NewValue), (I, J, NewValue), "SetValueAsInteger")      \
    FIXED(QString, Get, ValueAsString, (int I, int J), (I, J), QString())                                        \
    NOTIMPL(void, Set, ValueAsString, (int I, int J, const QString &NewValue), (I, J, NewValue), "SetValueAsString") \
    FIXED(QString, Get, ValueAsBlobString, (int I, int J), (I, J), QString())                                    \
    NOTIMPL(void, Set, ValueAsBlobString, (int I, int J, const QString &NewValue), (I, J, NewValue),             \
            "SetValueAsBlobString")                                                                              \
    NOTIMPL(TDateTime, Get, ValueAsDate, (int I, int J), (I, J), "GetValueAsDate")                               \
    NOTIMPL(void, Set, ValueAsDate, (int I, int J, TDateTime NewValue), (I, J, NewValue), "SetValueAsDate")      \
    NOTIMPL(QVariant, Get, ValueAsVariant, (int I, int J), (I, J), "GetValueAsVariant")                          \
    NOTIMPL(void, Set, ValueAsVariant, (int I, int J, const QVariant &NewValue), (I, J, NewValue),               \
            "SetValueAsVariant")                                                                                 \
    OWNER(bool, DoGet, IsCreateNewProject, (), ())                                                               \
    NOTIMPL(void, DoSet, IsCreateNewProject, (bool Value), (Value), "SetIsCreateNewProject")                     \
    OWNER(TAnalysisType, Get, AnalysisType, (), ())                                                              \
    NOTIMPL(void, Set, AnalysisType, (TAnalysisType Value), (Value), "SetAnalysisType")                          \
    OWNER(int, Get, BasicDataIdx, (), ())                                                                        \
    NOTIMPL(void, Set, BasicDataIdx, (int Value), (Value), "SetBasicDataIdx")                                    \
    OWNER(TFinImpactCase, DoGet, InDynamics, (), ())                                                             \
    NOTIMPL(void, DoSet, InDynamics, (TFinImpactCase Value), (Value), "SetInDynamics")                           \
    OWNER(TFinValuesKind, DoGet, PerPeriod, (), ())                                                              \
    NOTIMPL(void, DoSet, PerPeriod, (TFinValuesKind Value), (Value), "SetPerPeriod")                             \
    OWNER(TFinAnalyzeType, DoGet, FinAnalysisType, (), ())                                                       \
    NOTIMPL(void, DoSet, FinAnalysisType, (TFinAnalyzeType Value), (Value), "SetFinAnalysisType")                \
    OWNER(bool, Get, FinYear_360, (), ())                                                                        \
    NOTIMPL(void, Set, FinYear_360, (bool Value), (Value), "SetFinYear_360")                                     \
    OWNER(bool, Get, IsBeginningWork, (), ())                                                                    \
    OWNER(TDateTime, Get, BeginningWorkDate, (), ())                                                             \
    NOTIMPL(void, Set, BeginningWorkDate, (TDateTime Value), (Value), "SetBeginningWorkDate")                    \
    OWNER(TFZCalcMethod, Get, FZCalcMethod, (), ())                                                              \
    NOTIMPL(void, Set, FZCalcMethod, (TFZCalcMethod Value), (Value), "SetFZCalcMethod")                          \
    OWNER(bool, Get, FZHideTables, (), ())                                                                       \
    NOTIMPL(void, Set, FZHideTables, (bool Value), (Value), "SetFZHideTables")                                   \
    OWNER(bool, Get, FZComplexKelvad, (), ())                                                                    \
    NOTIMPL(void, Set, FZComplexKelvad, (bool Value), (Value), "SetFZComplexKelvad")                             \
    OWNER(TStrategicKPECalcMethod, Get, StrategicKPECalcMethod, (), ())                                          \
    NOTIMPL(void, Set, StrategicKPECalcMethod, (TStrategicKPECalcMethod Value), (Value),                         \
            "SetStrategicKPECalcMethod")                                                                         \
    OWNER(TEcoViewMethod, Get, EcoViewMethod, (), ())                                                            \
    NOTHING(void, Set, EcoViewMethod, (TEcoViewMethod Value), (Value))                                           \
    OWNER(QString, DoGet, CodeINN, (), ())                                                                       \
    NOTIMPL(void, DoSet, CodeINN, (const QString &Value), (Value), "SetCodeINN")                                 \
    OWNER(QString, DoGet, CodeOKPO, (), ())                                                                      \
    NOTIMPL(void, DoSet, CodeOKPO, (const QString &Value), (Value), "SetCodeOKPO")                               \
    OWNER(quint16, Get, CodeKFS, (), ())                                                                         \
    NOTHING(void, Set, CodeKFS, (quint16 Value), (Value))                                                        \
    OWNER(quint16, Get, CodeOPF, (), ())                                                                         \
    NOTHING(void, Set, CodeOPF, (quint16 Value), (Value))                                                        \
    OWNER(int, Get, OKVEDId, (), ())                                                                             \
    NOTHING(void, Set, OKVEDId, (int Value), (Value))                                                            \
    OWNER(QString, Get, OKVEDCode, (), ())                                                                       \
    NOTHING(void, Set, OKVEDCode, (const QString &Value), (Value))                                               \
    FIXED(TCalcTypeMode, DoGet, CalcTypeMode, (), (), ictOwn)                                                    \
    FIXED(TPlanFactModes, DoGet, PlanFactMode, (), (), (TPlanFactModes{pfFact, pfPlan}))                         \
    OWNER(bool, Get, IsGUP, (), ())                                                                              \
    OWNER(bool, Get, IsOAO, (), ())                                                                              \
    OWNER(bool, Get, IsFedFS, (), ())                                                                            \
    OWNER(bool, Get, IsRegFS, (), ())                                                                            \
    OWNER(bool, Get, IsMunFS, (), ())                                                                            \
    OWNER(int, DoGet, DateId, (TDateTime ADate), (ADate))                                                        \
    OWNER(bool, Get, IsJOVFact, (), ())                                                                          \
    FIXED(bool, Get, IsDependOnCalcType, (), (), false)                                                          \
    FIXED(TSysCharSet, DoGet, AddOptions, (), (), TSysCharSet())                                                 \
    NOTHING(void, DoSet, AddOptions, (const TSysCharSet &Value), (Value))                                        \
    ELSE(TCommSettingsFlags, Get, CommonSettingsFlags, (), (), TCommSettingsFlags())                             \
    NOTHING(void, Set, CommonSettingsFlags, (TCommSettingsFlags Value), (Value))                                 \
    ELSE(const TStringList *, Get, SubVarList, (), (), nullptr)                                                  \
    OWNER(bool, DoGet, ROnly, (), ())                                                                            \
    FIXED(bool, Get, Locked, (), (), false)                                                                      \
    OWNER(TKvorObject *, DoGet, Co_Project, (), ())                                                              \
    NOTIMPL(void, DoSet, Co_Project, (TKvorObject * Value), (Value), "SetCo_Project")                            \
    NOTIMPL(void, , AssignHead, (TKvorObject * Source), (Source), "AssignHead")                                  \
    NOTIMPL(void, , AssignTail, (TKvorObject * Source), (Source), "AssignTail")                                  \
    NOTIMPL(void, , LoadHeadFromStream, (TStream & Stream), (Stream), "LoadHeadFromStream")                      \
    NOTIMPL(void, , LoadTailFromStream, (TStream & Stream), (Stream), "LoadTailFromStream")                      \
    NOTIMPL(void, , SaveHeadToStream, (TStream & Stream), (Stream), "SaveHeadToStream")                          \
    NOTIMPL(void, , SaveTailToStream, (TStream & Stream), (Stream), "SaveTailToStream")                          \
    FIXED(bool, , IsStreamed, (), (), true)                                                                      \
    CUSTOM(QString, , TranslateClassName, (const QString &AClassName), (AClassName))                             \
    CUSTOM(void, , DoLoad, (void *Arg), (Arg))                                                                   \
    CUSTOM(void, , DoStore, (void *Arg), (Arg))                                                                  \
    /* Create (AOwner): the constructor TKvorObject(TKvorHostObject *AOwner) */                                  \
    NOTHING(void, , Init, (void *P), (P))                                                                        \
    NOTIMPL(void, , CreateParam, (void *P), (P), "CreateParam")                                                  \
    NOTIMPL(void, , AskParam, (void *P), (P), "AskParam")                                                        \
    NOTIMPL(void, , AssignData, (void *P), (P), "AssignData")                                                    \
    NOTIMPL(void, , AskData, (void *P), (P), "AskData")                                                          \
    NOTHING(void, , AdjustData, (void *X, int I, int J), (X, I, J))                                              \
    NOTHING(void, , BeginStore, (), ())                                                                          \
    NOTHING(void, , EndStore, (), ())                                                                            \
    NOTHING(void, , AddToSubVarList, (int Id, const QString &Alias), (Id, Alias))                                \
    CUSTOM(void, , GetDataEx, (Currency & AData, int I, int Idx, void *Obj, TPaintMode Mode), (AData, I, Idx, Obj, Mode)) \
    NOTIMPL(void, , GetDataEx, (QString & SData, int I, int Idx, TPaintMode Mode), (SData, I, Idx, Mode), "GetDataEx") \
    NOTHING(void, , SetInfo, (const void *Param, quint16 Code, int I, int J), (Param, Code, I, J))              \
    ELSE(int, , IndexOfDate, (TDateTime ADate), (ADate), -1)                                                     \
    ELSE(int, , IndexOfFinanceDate, (TDateTime ADate), (ADate), -1)                                              \
    ELSE(int, , GetDateIndex, (TDateTime ADate), (ADate), -1)                                                    \
    NOTIMPL(void, , Clear, (), (), "Clear")                                                                      \
    NOTIMPL(void, , Reorder, (int &I), (I), "Reorder")                                                           \
    NOTIMPL(void, , ForEach, (const TActionProc &Action, void *Arg), (Action, Arg), "ForEach")                   \
    NOTIMPL(void, , ForEachEx, (const TActionProcEx &Action, void *Arg), (Action, Arg), "ForEachEx")             \
    NOTIMPL(TKvorObject *, , FirstThat, (const TCompareFunc &Comp, void *Arg), (Comp, Arg), "FirstThat")         \
    NOTIMPL(TKvorObject *, , LastThat, (const TCompareFunc &Comp, void *Arg), (Comp, Arg), "LastThat")           \
    NOTIMPL(TKvorObject *, , FirstThatEx, (const TCompareFuncEx &Comp, void *Arg), (Comp, Arg), "FirstThatEx")   \
    NOTIMPL(TKvorObject *, , LastThatEx, (const TCompareFuncEx &Comp, void *Arg), (Comp, Arg), "LastThatEx")     \
    FIXED(bool, , CanRename, (), (), true)                                                                       \
    NOTIMPL(void, , CloneTo, (TKvorObject * Dest), (Dest), "CloneTo")                                            \
    CUSTOM(void, , Load, (void *Arg), (Arg))                                                                     \
    CUSTOM(void, , Store, (void *Arg), (Arg))                                                                    \
    NOTHING(void, , Evaluate, (int FromIndex, int ToIndex), (FromIndex, ToIndex))                                \
    NOTIMPL(void, , RecalcProject, (qint16 AFamilyNo, int FromIndex, int ToIndex), (AFamilyNo, FromIndex, ToIndex), \
            "RecalcProject")                                                                                     \
    OWNER(double, , GetCurrencyValueWithID, (int ID), (ID))                                                      \
    OWNER(bool, , ZeroBalanceValue, (int Idx, int Column), (Idx, Column))                                        \
    OWNER(bool, , ZeroGainValue, (int Idx, int Column), (Idx, Column))                                           \
    FIXED(bool, , NeedsEvaluateInInput, (), (), false)                                                           \
    OWNER(int, , AddError, (int FormatId, int Period, TFormatArgs Args), (FormatId, Period, Args))               \
    OWNER(int, , AddWarning, (int FormatId, int Period, TFormatArgs Args), (FormatId, Period, Args))             \
    OWNER(int, , AddErrorDescription, (int FormatId, int Period, qint16 GroupNo, qint16 IdentNo, TFormatArgs Args), \
          (FormatId, Period, GroupNo, IdentNo, Args))                                                            \
    OWNER(int, , AddWarningDescription,                                                                          \
          (int FormatId, int Period, qint16 GroupNo, qint16 IdentNo, TFormatArgs Args),                          \
          (FormatId, Period, GroupNo, IdentNo, Args))                                                            \
    CUSTOM(void, , MessageEvent, (const QString &S, TMsgDlgType MsgType), (S, MsgType))                          \
    NOTHING(void, , JoinTo, (TJoinStruct * P), (P))                                                              \
    FIXED(bool, , CanJoinData, (TKvorObject * P, bool Exactly), (P, Exactly), true)                              \
    NOTHING(void, , ChangedTimeRange, (int nMonths), (nMonths))                                                  \
    FIXED(bool, , NeedTimeRangeChanged, (), (), false)                                                           \
    OWNER(bool, , CanCostSharing, (TIndirectCostsMetod Value), (Value))                                          \
    NOTHING(void, , ConvertToForm2000, (int StartIdx, int StopIdx), (StartIdx, StopIdx))                         \
    NOTHING(void, , ConvertToForm2011, (int StartIdx, int StopIdx), (StartIdx, StopIdx))                         \
    FIXED(bool, , HasData, (int I), (I), false)                                                                  \
    CUSTOM(bool, , HasData, (), ())                                                                              \
    OWNER(TDateTime, , GetImportDate, (), ())                                                                    \
    CUSTOM(int, , GetAbsoluteIndex, (int Idx), (Idx))                                                            \
    OWNER(QString, , GetFormatStringByType, (Currency AData, TTypeEcoData AType, bool ForView, bool NeedZero),    \
          (AData, AType, ForView, NeedZero))                                                                     \
    OWNER(QString, , GetFormatStringByTypeAndKind,                                                               \
          (Currency AData, TTypeEcoData AType, TItemKind AKind, bool ForView, bool NeedZero),                    \
          (AData, AType, AKind, ForView, NeedZero))                                                              \
    OWNER(quint16, , GetPrecisionForType, (TTypeEcoData AType), (AType))                                         \
    FIXED(Currency, , GetSumPlus, (int BaseIndex, int CurrentIndex), (BaseIndex, CurrentIndex), Currency())      \
    FIXED(Currency, , GetSumMinus, (int BaseIndex, int CurrentIndex), (BaseIndex, CurrentIndex), Currency())     \
    ELSE(double, , GetCurrRate, (int IDGuide, int IDSrc, int IDBase, TDateTime ADate),                           \
         (IDGuide, IDSrc, IDBase, ADate), 1.0)                                                                   \
    OWNER(const TStringList *, , GetCurrencyScaleListWithID, (int IDCurrency), (IDCurrency))                     \
    OWNER(QString, , GetScaledCurrencyNameWithID, (int IDScale), (IDScale))                                      \
    OWNER(QString, , GetCurrencyNameWithID, (int IDScale, bool LookUp), (IDScale, LookUp))                       \
    OWNER(int, , GetCurrencyIDEx, (int IDScale), (IDScale))

// Further virtual operations, outside that order, that only a few classes override.
#define KVOR_OBJECT_FURTHER_OPERATIONS(OWNER, ELSE, NOTIMPL, FIXED, NOTHING, CUSTOM)                             \
    FIXED(int, DoGet, HelpContext, (), (), 0)                                                                    \
    NOTIMPL(void, DoSet, HelpContext, (int Value), (Value), "SetHelpContext")                                    \
    ELSE(bool, DoGet, Destroying, (), (), true)                                                                  \
    NOTIMPL(void, DoSet, Destroying, (bool Value), (Value), "SetDestroying")                                     \
    ELSE(bool, DoGet, Loading, (), (), false)                                                                    \
    NOTIMPL(void, DoSet, Loading, (bool Value), (Value), "SetLoading")                                           \
    ELSE(bool, DoGet, Storing, (), (), false)                                                                    \
    NOTIMPL(void, DoSet, Storing, (bool Value), (Value), "SetStoring")                                           \
    ELSE(bool, DoGet, InUse, (), (), false)                                                                      \
    NOTIMPL(void, DoSet, InUse, (bool Value), (Value), "SetInUse")                                               \
    OWNER(TKvorObject *, , SearchObject, (qint16 AFamilyNo, qint16 AGroupNo, qint16 AIdentNo),                   \
          (AFamilyNo, AGroupNo, AIdentNo))                                                                       \
    OWNER(TKvorObject *, , SearchObjectByCode, (qint16 AFamilyNo, qint16 AGroupNo, qint16 ACode, int ADataIndex), \
          (AFamilyNo, AGroupNo, ACode, ADataIndex))                                                              \
    CUSTOM(int, , MinErrorDateIndex, (), ())

// Declarations of the table rows, and the accessors of the DoGet/DoSet rows.
#define KVOR_DECLARE_OP(Ret, Pre, Name, Params, Args, ...) virtual Ret Pre##Name Params;
// For the DoGet row RowCount this yields int GetRowCount() { return DoGetRowCount(); }. The
// accessor is not virtual: a descendant overrides the DoGet form, and declaring its own
// GetRowCount would only hide this one. The names in Args must match those in Params.
#define KVOR_ACCESSOR_DoGet(Ret, Name, Params, Args) \
    Ret Get##Name Params { return DoGet##Name Args; }
// The DoSet row Dirty yields SetDirty(bool Value), which calls DoSetDirty(Value). The accessor is
// void whatever the row says, so a result of the virtual would be dropped.
#define KVOR_ACCESSOR_DoSet(Ret, Name, Params, Args) \
    void Set##Name Params { DoSet##Name Args; }
// Expands to nothing: a Get row already declares the virtual under the name callers use, and a
// second declaration would clash with it. Set rows and rows without a prefix are empty below for
// the same reason.
#define KVOR_ACCESSOR_Get(Ret, Name, Params, Args)
#define KVOR_ACCESSOR_Set(Ret, Name, Params, Args)
// Pasting an empty prefix leaves the bare name KVOR_ACCESSOR_ with its trailing underscore, so
// this macro must exist under exactly that name for rows such as Evaluate to expand.
#define KVOR_ACCESSOR_(Ret, Name, Params, Args)
// The prefix is pasted as it stands and selects one of the five macros above; a row with another
// prefix would not compile. The trailing dots swallow the extra argument that some kinds carry and
// others lack.
#define KVOR_DECLARE_ACCESSOR(Ret, Pre, Name, Params, Args, ...) KVOR_ACCESSOR_##Pre(Ret, Name, Params, Args)

// To store a property, a descendant overrides the virtual getter and setter together; overriding
// only the getter leaves a setter that raises an error, does nothing or passes the value on. An
// override of one HasData or GetDataEx overload hides the other by C++ name lookup, so a class
// that needs both brings the second in with a using declaration. The defaults call other virtuals,
// so an override of GetRange, for example, also changes HasData and MinErrorDateIndex.
class TKvorObject : public TDataObject
{
public:
    // Defined by hand because the root has no parent whose record the defining macro could point
    // to.
    static const TKvorClassInfo ClassInfo;
    // Also written by hand: KVOR_OBJECT_CLASS marks KvorClassType as an override, while this class
    // introduces it.
    const char *ClassName() const override { return "TKvorObject"; }
    // The object's class (`KvorClassType`): constructs objects of the same class as this one.
    virtual TKvorObjectClass KvorClassType() const { return &ClassInfo; }

    // `Create` (AOwner): the object does not enter the owner's child list
    // (the linked classes do).
    explicit TKvorObject(TKvorHostObject *AOwner);
    // Leaves FOwner null. Until SetOwner is called, the OWNER rows of such an object raise the
    // no-owner error and the ELSE rows give their fallback, unless its class overrides them.
    explicit TKvorObject(TCreateEmpty);
    // Runs after the destructors of the descendants, whose members are gone by then. The owner is
    // not told here that the object goes away, so a class that enters itself in an owner's list
    // has to undo that itself.
    ~TKvorObject() override;

    // May be null. The pointer comes back non-const even from a const object, because the object
    // refers to its owner and does not contain it.
    TKvorHostObject *Owner() const { return FOwner; }
    // Only replaces the pointer: no child list changes on the old or the new owner, and nothing is
    // notified. From the next call on, the properties that climb are answered by the new chain.
    // The chain must not lead back to this object, or a climbing call would recurse without end.
    void SetOwner(TKvorHostObject *Value) { FOwner = Value; }

    // The first two expansions declare the virtuals, the next two the accessors. All six kinds map
    // to the same macro because a declaration looks the same whatever its default is. Both forms
    // take their signature from the same row, so a change in the table keeps them in step.
    // Everything declared here is public, which lets callers use the virtuals without an accessor
    // directly.
    KVOR_OBJECT_OPERATIONS(KVOR_DECLARE_OP, KVOR_DECLARE_OP, KVOR_DECLARE_OP, KVOR_DECLARE_OP, KVOR_DECLARE_OP,
                           KVOR_DECLARE_OP)
    KVOR_OBJECT_FURTHER_OPERATIONS(KVOR_DECLARE_OP, KVOR_DECLARE_OP, KVOR_DECLARE_OP, KVOR_DECLARE_OP,
                                   KVOR_DECLARE_OP, KVOR_DECLARE_OP)

    KVOR_OBJECT_OPERATIONS(KVOR_DECLARE_ACCESSOR, KVOR_DECLARE_ACCESSOR, KVOR_DECLARE_ACCESSOR,
                           KVOR_DECLARE_ACCESSOR, KVOR_DECLARE_ACCESSOR, KVOR_DECLARE_ACCESSOR)
    KVOR_OBJECT_FURTHER_OPERATIONS(KVOR_DECLARE_ACCESSOR, KVOR_DECLARE_ACCESSOR, KVOR_DECLARE_ACCESSOR,
                                   KVOR_DECLARE_ACCESSOR, KVOR_DECLARE_ACCESSOR, KVOR_DECLARE_ACCESSOR)

    // ---- overrides of inherited operations ----
    // A source of another kind goes to the inherited assignment; a null source
    // is a programming error.
    void Assign(TStreamable *Source) override;
    // Head, then tail, inside one update batch (closed also on failure).
    void LoadFromStream(TStream &Stream) override;
    // Writes the head, then the tail, the order in which LoadFromStream reads them back; changing
    // one side alone breaks reading. No update batch is opened, and an exception after the head
    // leaves a partly written stream.
    void SaveToStream(TStream &Stream) override;
    // Answers as a data object; an unanswered query climbs to the owner.
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;

    // ---- further services ----
    void EvaluateAll() { Evaluate(GetMinDateIndex(), GetMaxDateIndex()); }
    // Tells the user, through the message service, that a method is not written yet.
    void NotYet(const QString &Method);
    // True when the currency is the rouble and neither the start time nor the date of period Idx
    // is later than the denomination date. With a start of 1 January 1997, a period dated 1
    // January 1998 still qualifies and one dated 2 January 1998 does not.
    bool ValidDenomination(int Idx);
    // Answers 1000 for a period of a fact object that ValidDenomination accepts and 1 otherwise,
    // so a caller can apply the factor without a test of its own. No value is changed here. For a
    // plan object the period is not examined at all.
    double GetDenominationFactor(int Idx);
    // Looks the fixed date up through IndexOfDate. An object without owner gets -1 unless its
    // class overrides that lookup, so test the result before using it as an index.
    int GetDenominationIndex();
    // The year is that of the day before ADate. For 1 January 1998 the lookup is for 1 January
    // 1997: if that has index 0 the result is 1, if it has index 4 the result is 5. A negative
    // index gives 1, so the result is never below 1.
    int GetIndexOfFirstYearPeriod(TDateTime ADate);
    // Like GetIndexOfFirstYearPeriod, but bounded below by the look-up range instead of by 1. With
    // a look-up start of 9 and a step of 4 the floor is 6: an index of 3 for the year's first day
    // gives 6, an index of 8 gives 9.
    int GetIndexOfFirstYearLPeriod(TDateTime ADate);
    // One less than GetIndexOfFirstYearLPeriod for the same date, since both terms of the maximum
    // drop by one. With a start of 9 and a step of 4 the floor is 5, so an index of 3 gives 5 and
    // an index of 8 gives 8. The two formulas have to change together.
    int GetIndexOfPrevYearLPeriod(TDateTime ADate);
    // Adds or removes all characters of AVal at once and leaves the others alone: with a and b
    // set, disabling b and c leaves a. The set is read, changed and written back whole, so nothing
    // is kept unless the class overrides both DoGetAddOptions and DoSetAddOptions; the default
    // getter answers the empty set and the default setter ignores its value.
    void IncludeAddOption(const TSysCharSet &AVal, bool AEnable);
    // Turns the numbers held in the list's object slots into text; the strings of the list are not
    // used. An empty list and a missing one both give empty text. Null is a normal case, being the
    // answer of GetSubVarList without an owner.
    QString GetTextSubVarList();
    // The exact opposite of GetIsFact, so a class overrides only that one. An object without owner
    // counts as fact, hence not as plan.
    bool GetIsPlan() { return !GetIsFact(); }
    // Without an owner GetEntType answers etNONE, so the result is then false and not an error.
    bool GetIsSimpleMethod() { return GetEntType() == etSIMPLE; }
    // Gives 103 for ptFactMP and 0 for the other project types. An object without owner counts as
    // ptFact and so gets 0.
    qint16 GetBalanceGroupNo() { return GetProjectType() == ptFactMP ? 103 : 0; }
    // Pairs with GetBalanceGroupNo: 104 goes with 103, and 1 goes with 0. The two tests must stay
    // alike, or one object would mix numbers from both pairs.
    qint16 GetReportGroupNo() { return GetProjectType() == ptFactMP ? 104 : 1; }
    TAnlCalcType GetAnlCalcType() { return GetAnalysisType().CalcType; }
    // Makes its own climb to the owner, as GetAnlCalcType does. A caller that needs both halves
    // can read GetAnalysisType once instead.
    TAnlBasic GetAnlBasic() { return GetAnalysisType().Basic; }
    // Calls RequireOwner for its error and drops the pointer. Called before the first change of a
    // longer operation, it stops that operation on a missing owner with nothing half done.
    void CheckOwner() const;
    // EInvalidCast "Невозможно привести класс %s к классу %s" ("nil" for a missing object).
    [[noreturn]] static void InvalidCastError(const TStreamable *A, const TStreamable *B);

    // Returns a reference, not a copy, and an empty function when no handler is set, so test it
    // before calling. DoLoad fires OnLoad and not this handler.
    const TActionProcEx &OnLoadNew() const { return FHandlers.Get(&THandlers::OnLoadNew); }
    // Takes the function by value and moves it in, so a caller can pass a temporary or give up its
    // own copy. Setting an empty function leaves the object without this handler.
    void SetOnLoadNew(TActionProcEx Value) { FHandlers.Set(&THandlers::OnLoadNew, std::move(Value)); }
    // Fired by DoLoad, so Load runs it inside the update batch. A class that overrides DoLoad
    // without calling the inherited version no longer fires it.
    const TActionProcEx &OnLoad() const { return FHandlers.Get(&THandlers::OnLoad); }
    // Replaces the handler already there: there is one slot and no list. Whatever the function
    // captures by reference has to live as long as it stays set.
    void SetOnLoad(TActionProcEx Value) { FHandlers.Set(&THandlers::OnLoad, std::move(Value)); }
    // Fired by DoStore with the Arg given to Store. Unlike loading, storing opens no update batch
    // around the call.
    const TActionProcEx &OnStore() const { return FHandlers.Get(&THandlers::OnStore); }
    void SetOnStore(TActionProcEx Value) { FHandlers.Set(&THandlers::OnStore, std::move(Value)); }
    const TMessageEvent &OnMessageEvent() const { return FHandlers.Get(&THandlers::OnMessageEvent); }
    // A handler set here also receives the messages of objects below that have none nearer, and
    // the owners above no longer get them. A handler that wants to pass a message on has to call
    // the owner's MessageEvent, since calling this object's own would reach the handler again.
    void SetOnMessageEvent(TMessageEvent Value) { FHandlers.Set(&THandlers::OnMessageEvent, std::move(Value)); }

protected:
    // The owner as a data-model object; the no-owner error when there is none.
    TKvorObject *RequireOwner() const;
    // The counterpart of RequireOwner for places where a missing owner is a normal case. The
    // hand-written defaults call it only after testing FOwner themselves.
    TKvorObject *OwnerObject() const;
    // EDataObjError "В классе %s не задан объект-владелец (Owner)".
    [[noreturn]] void NoOwnerError() const;

    // Not owned: the destructor clears the pointer and deletes nothing. Null is a valid state, so
    // descendants that use the pointer directly have to test it or go through RequireOwner. The
    // initial value serves the TCreateEmpty constructor, which sets nothing.
    TKvorHostObject *FOwner = nullptr;

    // Clears every reference to this object (core/KvorRefs.h); the
    // destructors of the object classes call it first, so that what the
    // destruction notifies reads null for the object going away.
    void ForgetReferences()
    {
        // Held can give null, so it is tested before Refs is read. An object with no references
        // skips ClearReferences altogether.
        if (const THandlers *held = FHandlers.Held(); held && held->Refs)
            ClearReferences();
    }

private:
    // The head of an object's reference list sits in the private record below, and friendship
    // gives the reference class access to it.
    friend class TKvorObjectRef;
    // ForgetReferences calls it only after finding a non-null list head. Descendants have to go
    // through that method, as this one is private.
    void ClearReferences();

    // Fields are reached by member pointer, as in FHandlers.Get(&THandlers::OnLoad), so a new
    // event takes a field here and a getter and setter pair above. The first three share a type,
    // so the compiler does not notice when one is named in place of another.
    struct THandlers {
        TActionProcEx OnLoadNew;
        TActionProcEx OnLoad;
        TActionProcEx OnStore;
        // Differs in type from the others: it receives a text and the kind of message instead of
        // an Arg.
        TMessageEvent OnMessageEvent;
        // The first of the references to this object, null for none. Kept
        // here, with what few objects have, so that the rows an evaluation
        // walks stay their size.
        TKvorObjectRef *Refs = nullptr;
    };
    // DoLoad and DoStore call Fire without testing for a handler first, whereas MessageEvent reads
    // its handler through Get, since it must know whether to pass the message on to the owner.
    TSeldomHandlers<THandlers> FHandlers;
};

