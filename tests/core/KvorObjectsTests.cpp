/*
 * Checks how a model object answers an operation: itself, through its chain of owners, or with an
 * error. The operation macros of the class are expanded a second time into a list of rows, so each
 * listed operation gets called with default arguments, once on an object without an owner and once
 * on an object two levels under a fake variant. What a call did is reduced to a string, empty for
 * a normal return, and compared with what the row's kind promises. The tests after that spell out
 * single behaviours with literal values, so they do not depend on the table being right.
 */
#include "common/FakeProject.h"
#include "common/ScriptedMessageService.h"
#include "core/Exceptions.h"
#include "core/KvorHostObjects.h"
#include "core/StringLists.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>

namespace {

// ---- calling any operation of the table with default arguments ----------------

template <class T>
struct ArgHolder {
    using type = std::remove_cvref_t<T>;
};
// A stream parameter needs a concrete object to refer to, so it gets a memory stream that starts
// empty. The match is on exactly TStream &; other parameter types go through the general template,
// which strips const and the reference so that the tuple owns a plain value.
template <>
struct ArgHolder<TStream &> {
    using type = TMemoryStream;
};

template <class R, class... P>
R CallWithDefaults(TKvorObject &o, R (TKvorObject::*op)(P...))
{
    // Value-initialised arguments mean 0, false, null pointers and empty strings. The tuple owns
    // them for this one call, so by-reference parameters have something to bind to, and a result
    // that pointed into them would dangle after the return.
    std::tuple<typename ArgHolder<P>::type...> args{};
    // The arguments are passed as lvalues, which lets non-const reference parameters bind. A
    // virtual operation called through a member pointer still dispatches on the object's real
    // class, so overrides are what gets tested. The explicit return type keeps a reference result
    // a reference.
    return std::apply([&](auto &...a) -> R { return (o.*op)(a...); }, args);
}

// What a call did: "" when it returned, else the class of the error and its text.
template <class F>
std::string Outcome(F &&call)
{
    try {
        call();
        // The empty string is free to mean success, because the error branch below puts at least
        // ": " into its text.
        return std::string();
    } catch (const Exception &e) {
        // Exceptions outside the Exception hierarchy are not turned into text; they pass on to the
        // test framework and fail the test.
        return std::string(e.ClassName()) + ": " + e.Message().toStdString();
    }
}

// The class named is the one where the climb ran out of owners, not the one that was asked: a
// question put to an item under the variant fails with "FakeProject" here.
std::string NoOwner(const char *cls)
{
    return "EDataObjError: В классе " + std::string(cls) + " не задан объект-владелец (Owner)";
}
// The class named is that of the object asked, since these errors do not climb. The method may
// differ from the operation called: SetCurrentFactor reports SetActiveFactor.
std::string NotImpl(const char *cls, const char *method)
{
    return "EDataObjError: В классе " + std::string(cls) + " не реализован метод " + method;
}

// What the two table tests expect of each kind: Owner passes the question up and fails without an
// owner; Else passes it up but has a value of its own when there is no owner; Fixed gives the same
// value in both places; Nothing just returns; NotImpl fails by name; Custom is looked up in
// CustomRows.
enum class Kind { Owner, Else, NotImpl, Fixed, Nothing, Custom };

// AnswersDefault is set for Else and Fixed rows only, SameAsOwner for Owner and Else rows only.
// Calling an empty std::function throws, so a test must look at RowKind before using either.
struct Row {
    std::string Name;
    Kind RowKind;
    std::string Method;                                 // NOTIMPL: the method the error names
    std::function<void(TKvorObject &)> Call;            // the operation with default arguments
    std::function<bool(TKvorObject &)> AnswersDefault;  // ELSE, FIXED: answers the table's value
    // The answer equals the owner's answer to the same call (void: both return).
    std::function<bool(TKvorObject &, TKvorObject &)> SameAsOwner;
};

// The cast selects one overload by its exact parameter list, as HasData() and HasData(int) need.
// It also makes the build fail when the table's signature no longer matches the class. Pre and
// Name are pasted together, so Get and Range would give GetRange.
#define OP_PTR(Ret, Pre, Name, Params) static_cast<Ret(TKvorObject::*) Params>(&TKvorObject::Pre##Name)
#define ROW_CALL(Ret, Pre, Name, Params) [](TKvorObject &o) { (void)CallWithDefaults(o, OP_PTR(Ret, Pre, Name, Params)); }
// Each of the two calls builds its own default arguments, so nothing the object writes into a
// by-reference argument can reach the owner's call.
#define ROW_SAME(Ret, Pre, Name, Params)                                                         \
    [](TKvorObject &o, TKvorObject &owner) {                                                     \
        if constexpr (std::is_void_v<Ret>) {                                                     \
            CallWithDefaults(o, OP_PTR(Ret, Pre, Name, Params));                                 \
            CallWithDefaults(owner, OP_PTR(Ret, Pre, Name, Params));                             \
            return true;                                                                         \
        } else {                                                                                 \
            return CallWithDefaults(o, OP_PTR(Ret, Pre, Name, Params)) ==                        \
                   CallWithDefaults(owner, OP_PTR(Ret, Pre, Name, Params));                      \
        }                                                                                        \
    }
// The table's value is converted to the return type before the comparison, so both sides of ==
// have the same type.
#define ROW_ANSWERS(Ret, Pre, Name, Params, Value)                                               \
    [](TKvorObject &o) { return CallWithDefaults(o, OP_PTR(Ret, Pre, Name, Params)) == static_cast<Ret>(Value); }

// The comma at the end belongs to the row: the table macros expand to rows written one after
// another, and each must separate itself from the next. #Pre #Name are adjacent literals that join
// into the operation's name.
#define OWNER_ROW(Ret, Pre, Name, Params, Args, ...) \
    Row{#Pre #Name, Kind::Owner, "", ROW_CALL(Ret, Pre, Name, Params), nullptr, ROW_SAME(Ret, Pre, Name, Params)},
// The one kind that needs both checks: the table's value counts without an owner, the owner's
// answer counts with one.
#define ELSE_ROW(Ret, Pre, Name, Params, Args, Value)                                            \
    Row{#Pre #Name, Kind::Else, "", ROW_CALL(Ret, Pre, Name, Params), ROW_ANSWERS(Ret, Pre, Name, Params, Value), \
        ROW_SAME(Ret, Pre, Name, Params)},
// The method is given separately from the operation's name because the error text may name another
// method.
#define NOTIMPL_ROW(Ret, Pre, Name, Params, Args, Method) \
    Row{#Pre #Name, Kind::NotImpl, Method, ROW_CALL(Ret, Pre, Name, Params), nullptr, nullptr},
// No comparison with the owner here: the answer must be the table's value wherever the object
// stands.
#define FIXED_ROW(Ret, Pre, Name, Params, Args, Value) \
    Row{#Pre #Name, Kind::Fixed, "", ROW_CALL(Ret, Pre, Name, Params), ROW_ANSWERS(Ret, Pre, Name, Params, Value), nullptr},
#define NOTHING_ROW(Ret, Pre, Name, Params, Args, ...) \
    Row{#Pre #Name, Kind::Nothing, "", ROW_CALL(Ret, Pre, Name, Params), nullptr, nullptr},
#define CUSTOM_ROW(Ret, Pre, Name, Params, Args, ...) \
    Row{#Pre #Name, Kind::Custom, "", ROW_CALL(Ret, Pre, Name, Params), nullptr, nullptr},

// The list is built on the first call and shared by both table tests, so rows must stay free of
// state; the objects to call are passed in from outside.
const std::vector<Row> &TableRows()
{
    // Both table macros take the row macros by position, in the order owner, else, not
    // implemented, fixed, nothing, custom. Swapping two of them would file operations under the
    // wrong kind.
    static const std::vector<Row> rows = {
        KVOR_OBJECT_OPERATIONS(OWNER_ROW, ELSE_ROW, NOTIMPL_ROW, FIXED_ROW, NOTHING_ROW, CUSTOM_ROW)
        KVOR_OBJECT_FURTHER_OPERATIONS(OWNER_ROW, ELSE_ROW, NOTIMPL_ROW, FIXED_ROW, NOTHING_ROW, CUSTOM_ROW)};
    return rows;
}

// The rows written by hand: what each does on a free-standing object and on an
// object two levels under the fake variant ("" = returns).
struct CustomExpectation {
    std::string Free;
    std::string UnderVariant;
};
const std::map<std::string, CustomExpectation> &CustomRows()
{
    // An error names the inner method that stopped the operation: GetLIdent fails on GetIdentNo,
    // DoGetNames on GetName. In the second column "FakeProject" marks a question that climbed past
    // the variant without an answer. A row moved into or out of the hand-written kind needs its
    // entry added or removed here.
    static const std::map<std::string, CustomExpectation> rows = {
        {"SetChildrenModified", {NotImpl("TKvorObject", "ForEach"), NotImpl("TLinkedKvorObject", "ForEach")}},
        {"DoGetNickNames", {NotImpl("TKvorObject", "GetName"), NotImpl("TLinkedKvorObject", "GetName")}},
        {"DoSetNickNames", {NotImpl("TKvorObject", "SetName"), NotImpl("TLinkedKvorObject", "SetName")}},
        {"DoGetNames", {NotImpl("TKvorObject", "GetName"), NotImpl("TLinkedKvorObject", "GetName")}},
        {"DoSetNames", {NotImpl("TKvorObject", "SetName"), NotImpl("TLinkedKvorObject", "SetName")}},
        {"GetLIdent", {NotImpl("TKvorObject", "GetIdentNo"), NotImpl("TLinkedKvorObject", "GetIdentNo")}},
        {"GetCurrentEnterprise", {"", ""}},
        {"DoSetDirty", {"", ""}},
        {"GetHasDirectCost", {NoOwner("TKvorObject"), ""}},
        {"SetPaintMode", {"", ""}},
        {"DoGetScaledCurrencyName", {NoOwner("TKvorObject"), NoOwner("FakeProject")}},
        {"DoGetLookUpScaledCurrencyName", {NoOwner("TKvorObject"), ""}},
        {"DoGetCurrencyName", {NoOwner("TKvorObject"), ""}},
        {"DoGetLookUpCurrencyName", {NoOwner("TKvorObject"), NoOwner("FakeProject")}},
        {"DoGetCurrencyIsRouble", {NoOwner("TKvorObject"), ""}},
        {"DoGetProblemCount", {"", ""}},
        {"TranslateClassName", {"", ""}},
        {"DoLoad", {"", ""}},
        {"DoStore", {"", ""}},
        {"GetDataEx", {NotImpl("TKvorObject", "GetData"), NotImpl("TLinkedKvorObject", "GetData")}},
        {"Load", {"", ""}},
        {"Store", {"", ""}},
        {"MessageEvent", {"", ""}},
        {"HasData", {NoOwner("TKvorObject"), ""}},
        {"GetAbsoluteIndex", {"", ""}},
        {"MinErrorDateIndex", {NoOwner("TKvorObject"), ""}},
    };
    return rows;
}

// A variant with one family holding the object under test.
struct VariantTree {
    // Members are initialised in the order of declaration, so the project exists before the family
    // takes its address, and the family before the object. Keep this order.
    FakeProject project;
    FakeFamily *family = new FakeFamily(&project, 21);
    TLinkedKvorObject *object = new TLinkedKvorObject(family);
};

TEST(KvorObjectTable, EveryRowOnAFreeStandingObject)
{
    // Constructing the service is enough for it to receive messages, as the NotYet test shows. The
    // count at the end proves that no operation called with default arguments bothers the user.
    ScriptedMessageService messages;
    std::set<std::string> customSeen;
    for (const Row &row : TableRows()) {
        SCOPED_TRACE(row.Name);
        // A fresh object for each row, so that a setter called by one row cannot change what a
        // later one answers.
        TKvorObject object(nullptr);
        const std::string outcome = Outcome([&] { row.Call(object); });
        switch (row.RowKind) {
        case Kind::Owner:
            EXPECT_EQ(outcome, NoOwner("TKvorObject"));
            break;
        case Kind::Else:
        case Kind::Fixed:
            EXPECT_EQ(outcome, "");
            EXPECT_TRUE(row.AnswersDefault(object));
            break;
        case Kind::NotImpl:
            EXPECT_EQ(outcome, NotImpl("TKvorObject", row.Method.c_str()));
            break;
        case Kind::Nothing:
            EXPECT_EQ(outcome, "");
            break;
        case Kind::Custom: {
            customSeen.insert(row.Name);
            const auto it = CustomRows().find(row.Name);
            // Must be fatal: the next line dereferences the iterator. It ends the whole test, so
            // the rows after it are not tried.
            ASSERT_NE(it, CustomRows().end()) << "a hand-written row without an expectation";
            EXPECT_EQ(outcome, it->second.Free);
            break;
        }
        }
    }
    // The reverse check: an expectation whose row has left the hand-written kind would otherwise
    // stay behind unnoticed. With the assertion above, it keeps the map and the table's custom
    // rows in step.
    for (const auto &[name, expectation] : CustomRows())
        EXPECT_TRUE(customSeen.count(name)) << name << " is no longer a hand-written row";
    EXPECT_EQ(messages.Count(), 0);
}

TEST(KvorObjectTable, EveryRowTwoLevelsUnderTheVariant)
{
    ScriptedMessageService messages;
    for (const Row &row : TableRows()) {
        SCOPED_TRACE(row.Name);
        // A new tree for each row, because setters may climb and change the family or the variant,
        // not just the object.
        VariantTree tree;
        const std::string outcome = Outcome([&] { row.Call(*tree.object); });
        switch (row.RowKind) {
        case Kind::Owner:
        case Kind::Else:
            // The question climbs to the variant: the object answers what its
            // owner answers, and an unanswered one fails at the variant.
            if (outcome.empty())
                EXPECT_TRUE(row.SameAsOwner(*tree.object, *tree.family));
            else
                EXPECT_EQ(outcome, NoOwner("FakeProject"));
            // Bites for Else rows only: those must be answered somewhere on the chain, while an
            // Owner row may end in the variant's "no owner" error.
            EXPECT_TRUE(row.RowKind == Kind::Owner || outcome.empty());
            break;
        case Kind::NotImpl:
            EXPECT_EQ(outcome, NotImpl("TLinkedKvorObject", row.Method.c_str()));
            break;
        case Kind::Fixed:
            EXPECT_EQ(outcome, "");
            EXPECT_TRUE(row.AnswersDefault(*tree.object));
            break;
        case Kind::Nothing:
            EXPECT_EQ(outcome, "");
            break;
        case Kind::Custom:
            EXPECT_EQ(outcome, CustomRows().at(row.Name).UnderVariant);
            break;
        }
    }
}

// The table tests take the expected method name from the table itself, so a wrong name there would
// agree with itself. Here the names are literals.
TEST(KvorObjectTable, SettersNamedAfterAnotherMethod)
{
    TKvorObject object(nullptr);
    EXPECT_EQ(Outcome([&] { object.SetCurrentEnterprise(1); }), NotImpl("TKvorObject", "SetCurrentEnterprise"));
    EXPECT_EQ(Outcome([&] { object.SetIndirectCostByProduct(icpSomeProducts); }),
              NotImpl("TKvorObject", "SetCostByProduct"));
    EXPECT_EQ(Outcome([&] { object.SetCurrentFactor(1); }), NotImpl("TKvorObject", "SetActiveFactor"));
    EXPECT_EQ(Outcome([&] { object.GetModified(); }), NotImpl("TKvorObject", "GetModified"));
    EXPECT_EQ(Outcome([&] { object.SetHelpContext(5); }), NotImpl("TKvorObject", "SetHelpContext"));
}

// ---- forwarding through the owner chain --------------------------------------------

TEST(KvorObject, ItemTwoLevelsDownAnswersTheVariantsPeriodGrid)
{
    VariantTree tree;
    tree.project.TimeType = ttQUARTER;
    tree.project.Range = 8;
    tree.project.LookUpScaleValue = 1000;
    TKvorObject &item = *tree.object;
    EXPECT_EQ(item.GetTimeType(), ttQUARTER);
    EXPECT_EQ(item.GetRange(), 8);
    // Periods are dated from the variant's start: two quarters after 1 January 2012 is 1 July. The
    // reverse search wants the exact date, so 2 July, inside a period, gives -1.
    EXPECT_EQ(item.GetDate(2), EncodeDate(2012, 7, 1));
    EXPECT_EQ(item.IndexOfDate(EncodeDate(2012, 7, 1)), 2);
    EXPECT_EQ(item.IndexOfDate(EncodeDate(2012, 7, 2)), -1);
    // The factor is the inverse of the display scale, 1 / 1000 = 0.001. A scale of 0, set below,
    // counts as no scaling and gives 1.0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(item.GetCurrencyFactor(3), 0.001);
    EXPECT_EQ(item.GetProject(), &tree.project);
    EXPECT_EQ(item.GetFamily(), tree.family);
    EXPECT_EQ(item.GetLookUpScaledCurrencyName(), QStringLiteral("тыс. руб."));
    tree.project.LookUpScaleValue = 0;
    EXPECT_DOUBLE_EQ(item.GetCurrencyFactor(3), 1.0);

    tree.project.Loading = true;
    tree.project.ROnly = true;
    EXPECT_TRUE(item.GetLoading());
    EXPECT_TRUE(item.GetROnly());
    EXPECT_FALSE(item.GetDestroying());
    tree.project.SetLoading(true);
    EXPECT_TRUE(item.GetInUse());
}

TEST(KvorObject, FreeStandingObjectAnswers)
{
    // Written out apart from the table, so that a wrong value in the table shows.
    TKvorObject o(nullptr);
    // Of the questions in this test only the range raises; the others have an answer without an
    // owner. Note that such an object reports itself as being destroyed, which an object under a
    // living variant does not.
    EXPECT_EQ(Outcome([&] { o.GetRange(); }), NoOwner("TKvorObject"));
    EXPECT_TRUE(o.GetIsFact());
    EXPECT_EQ(o.GetEntNum(), -1);
    EXPECT_EQ(o.GetVarNum(), -1);
    EXPECT_EQ(o.GetProject(), nullptr);
    EXPECT_TRUE(o.GetDestroying());
    EXPECT_FALSE(o.GetLoading());
    EXPECT_FALSE(o.GetStoring());
    EXPECT_FALSE(o.GetInUse());
    EXPECT_TRUE(o.GetCanClose());
    EXPECT_EQ(o.GetEntName(), QString());
    EXPECT_EQ(o.IndexOfDate(EncodeDate(2012, 1, 1)), -1);
    EXPECT_DOUBLE_EQ(o.GetCurrRate(1, 2, 3, 0), 1.0);
    EXPECT_FALSE(o.GetShowYearTotal(3));
    EXPECT_FALSE(o.GetShowTotal(3));
    EXPECT_EQ(o.GetCurrentEnterprise(), -1);
    EXPECT_EQ(o.GetProblemCount(), 0);
    EXPECT_EQ(o.GetPlanFactMode(), (TPlanFactModes{pfFact, pfPlan}));
    EXPECT_EQ(o.GetWordFinExportType(), fePeriod);
}

TEST(KvorObject, SettersOfUnstoredOptionsDoNothing)
{
    TKvorObject o(nullptr);
    const std::vector<std::pair<const char *, std::function<void()>>> setters = {
        {"ActivityType", [&] { o.SetActivityType(1); }},
        {"AgroWithECXN", [&] { o.SetAgroWithECXN(true); }},
        {"NZPCalculation", [&] { o.SetNZPCalculation(true); }},
        {"ProductForOwnUse", [&] { o.SetProductForOwnUse(true); }},
        {"HasSemiFinishedProduct", [&] { o.SetHasSemiFinishedProduct(true); }},
        {"PropertyTaxInMainCost", [&] { o.SetPropertyTaxInMainCost(true); }},
        {"LandTaxInMainCost", [&] { o.SetLandTaxInMainCost(true); }},
        {"EcoViewMethod", [&] { o.SetEcoViewMethod(emGRANDTOTAL); }},
        {"CodeKFS", [&] { o.SetCodeKFS(13); }},
        {"CodeOPF", [&] { o.SetCodeOPF(65); }},
        {"OKVEDId", [&] { o.SetOKVEDId(4); }},
        {"OKVEDCode", [&] { o.SetOKVEDCode(QStringLiteral("01.1")); }},
        {"AddOptions", [&] { o.SetAddOptions(TSysCharSet{quint8('a')}); }},
        {"CommonSettingsFlags", [&] { o.SetCommonSettingsFlags(TCommSettingsFlags{csfFinByDynamic}); }},
        {"LIdent", [&] { o.SetLIdent(300); }},
        {"PaintMode", [&] { o.SetPaintMode(pmTotal); }},
    };
    for (const auto &[name, set] : setters)
        EXPECT_EQ(Outcome(set), "") << name;
    // Returning without an error is not enough: the letter passed to SetAddOptions above must not
    // have been kept either.
    EXPECT_TRUE(o.GetAddOptions().IsEmpty());
}

TEST(KvorObject, DirtyClimbsToTheNearestOwnerThatStoresItAndIsClearedOnlyThere)
{
    VariantTree tree;
    tree.object->SetDirty(true);
    EXPECT_TRUE(tree.family->Dirty);
    EXPECT_FALSE(tree.project.Dirty);
    EXPECT_TRUE(tree.object->GetDirty());
    // Clearing does not climb, so one item cannot wipe a mark on the family that its siblings may
    // still need.
    tree.object->SetDirty(false);
    EXPECT_TRUE(tree.family->Dirty);
}

TEST(KvorObject, InformationQueriesClimbTheOwnerChain)
{
    VariantTree tree;
    tree.project.UnitShortTitles.insert(796, QStringLiteral("шт"));
    QString title;
    // GetInfo returns the code it was asked for when something on the chain answered, and 0 when
    // nothing did, as for 4711 below. The result goes through the untyped pointer, so the
    // variable's type must fit the code.
    EXPECT_EQ(tree.object->GetInfo(&title, 111, 0, 796), 111);
    EXPECT_EQ(title, QStringLiteral("шт"));
    int count = 0;
    EXPECT_EQ(tree.object->GetInfo(&count, 651, 0, 0), 651); // answered by the family, a host
    EXPECT_EQ(count, 1);
    QString nothing;
    EXPECT_EQ(tree.object->GetInfo(&nothing, 4711, 0, 0), 0);
}

TEST(KvorObject, MessageReachesTheFirstHandlerOnTheChainOnce)
{
    VariantTree tree;
    std::vector<QString> seen;
    TKvorObject *sender = nullptr;
    tree.project.SetOnMessageEvent([&](TKvorObject *s, const QString &text, TMsgDlgType) {
        seen.push_back(text);
        sender = s;
    });
    tree.object->MessageEvent(QStringLiteral("проверка"), mtWarning);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], QStringLiteral("проверка"));
    // The handler is told the object that holds it, the variant, and not the item that raised the
    // message.
    EXPECT_EQ(sender, &tree.project);

    // A handler of the object itself comes first; once cleared, the message
    // travels up again.
    int own = 0;
    tree.object->SetOnMessageEvent([&](TKvorObject *, const QString &, TMsgDlgType) { ++own; });
    tree.object->MessageEvent(QStringLiteral("своё"), mtWarning);
    EXPECT_EQ(own, 1);
    EXPECT_EQ(seen.size(), 1u);
    tree.object->SetOnMessageEvent(nullptr);
    tree.object->MessageEvent(QStringLiteral("снова"), mtWarning);
    EXPECT_EQ(own, 1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], QStringLiteral("снова"));
}

TEST(KvorObject, RoubleDenominationAppliesToFactVariantsUpToItsDate)
{
    VariantTree tree;
    tree.project.FromTime = EncodeDate(1997, 1, 1);
    tree.project.Range = 24;
    TKvorObject &item = *tree.object;
    // From January 1997, index 12 is 1 January 1998 and still has the factor 1000: the limit is
    // inclusive. Index 13, 1 February 1998, is the first with 1, and GetDenominationIndex gives
    // the last index before that change.
    EXPECT_DOUBLE_EQ(item.GetDenominationFactor(0), 1000);
    EXPECT_DOUBLE_EQ(item.GetDenominationFactor(12), 1000); // dated 1 January 1998
    EXPECT_DOUBLE_EQ(item.GetDenominationFactor(13), 1);
    EXPECT_EQ(item.GetDenominationIndex(), 12);
    tree.project.CurrencyCode = 840;
    EXPECT_DOUBLE_EQ(item.GetDenominationFactor(1), 1);
    // The code is put back so that the 1 expected below can only come from the variant not being a
    // fact one.
    tree.project.CurrencyCode = 810;
    tree.project.IsFact = false;
    EXPECT_DOUBLE_EQ(item.GetDenominationFactor(1), 1);
}

TEST(KvorObject, YearPeriodHelpers)
{
    VariantTree tree;
    tree.project.FromTime = EncodeDate(2011, 1, 1);
    tree.project.Range = 24;
    tree.project.LookUpStartIndex = 16;
    tree.project.LookUpStep = 1;
    TKvorObject &item = *tree.object;
    // The year is that of the day before the date: 1 January 2013 closes 2012.
    EXPECT_EQ(item.GetIndexOfFirstYearPeriod(EncodeDate(2012, 6, 1)), 13);
    // Periods carry the date that closes them: index 12 is 1 January 2012 and belongs to 2011,
    // index 13 is 1 February 2012 and is the first of 2012. A year outside the grid falls back to
    // period 1.
    EXPECT_EQ(item.GetIndexOfFirstYearPeriod(EncodeDate(2013, 1, 1)), 13);
    EXPECT_EQ(item.GetIndexOfFirstYearPeriod(EncodeDate(2009, 6, 1)), 1); // January not in the grid
    // The display start limits the result: 2012 begins at 13 but the display at 16, so 16 wins and
    // the previous period is 15. With the start at 2 below, the year's own 13 wins, and 12
    // precedes it.
    EXPECT_EQ(item.GetIndexOfFirstYearLPeriod(EncodeDate(2012, 6, 1)), 16);
    EXPECT_EQ(item.GetIndexOfPrevYearLPeriod(EncodeDate(2012, 6, 1)), 15);
    tree.project.LookUpStartIndex = 2;
    EXPECT_EQ(item.GetIndexOfFirstYearLPeriod(EncodeDate(2012, 6, 1)), 13);
    EXPECT_EQ(item.GetIndexOfPrevYearLPeriod(EncodeDate(2012, 6, 1)), 12);
}

TEST(KvorObject, GroupNumbersAndFlagsDerivedFromTheVariant)
{
    VariantTree tree;
    EXPECT_EQ(tree.object->GetBalanceGroupNo(), 0);
    EXPECT_EQ(tree.object->GetReportGroupNo(), 1);
    tree.project.ProjectType = ptFactMP;
    EXPECT_EQ(tree.object->GetBalanceGroupNo(), 103);
    EXPECT_EQ(tree.object->GetReportGroupNo(), 104);
    EXPECT_FALSE(tree.object->GetIsPlan());
    tree.project.InTotal = meINTOTAL;
    EXPECT_FALSE(tree.object->GetHasDirectCost());
    tree.project.InTotal = meFOREACH;
    EXPECT_TRUE(tree.object->GetHasDirectCost());
}

// A variant that stores the sub-variant list and the option letters.
class OptionsProject : public FakeProject
{
public:
    // Gives the option letters somewhere to live. Without the two overrides the setter would drop
    // the set, as a plain object does, and IncludeAddOption would have no lasting effect to check.
    TStringList SubVars;
    TSysCharSet Options;
    const TStringList *GetSubVarList() override { return &SubVars; }
    TSysCharSet DoGetAddOptions() override { return Options; }
    void DoSetAddOptions(const TSysCharSet &Value) override { Options = Value; }
};

TEST(KvorObject, SubVariantListTextAndOptionLetters)
{
    OptionsProject project;
    auto *item = new TLinkedKvorObject(&project);
    EXPECT_EQ(item->GetTextSubVarList(), QString());
    project.SubVars.AddObject(QStringLiteral("a"), 12);
    project.SubVars.AddObject(QStringLiteral("b"), 7);
    // The text is made of the numbers stored with the entries, in list order and unsorted; the
    // strings "a" and "b" do not appear in it.
    EXPECT_EQ(item->GetTextSubVarList(), QStringLiteral("12,7"));
    EXPECT_EQ(project.GetTextSubVarList(), QStringLiteral("12,7"));

    project.IncludeAddOption(TSysCharSet{quint8('5'), quint8('b')}, true);
    EXPECT_TRUE(project.Options.Contains(quint8('5')));
    // Removing takes out only the letters given, so 'b' from the earlier call has to survive.
    project.IncludeAddOption(TSysCharSet{quint8('5')}, false);
    EXPECT_FALSE(project.Options.Contains(quint8('5')));
    EXPECT_TRUE(project.Options.Contains(quint8('b')));
}

// An object with data in one period, counting the periods asked.
class DataObject : public TLinkedKvorObject
{
public:
    using TLinkedKvorObject::TLinkedKvorObject;
    using TKvorObject::HasData;
    int Asked = 0;
    bool HasData(int I) override
    {
        ++Asked;
        return I == 3;
    }
};

TEST(KvorObject, HasDataStopsAtTheFirstPeriodWithData)
{
    FakeProject project;
    auto *object = new DataObject(&project);
    // The overload without arguments is visible only through the using-declaration in DataObject;
    // the override of HasData(int) would hide it otherwise.
    EXPECT_TRUE(object->HasData());
    // Periods 1, 2 and 3 were asked. A count of 4 would mean that the search began at the base
    // period 0 or went on after the hit.
    EXPECT_EQ(object->Asked, 3);
    // With range 2 the search covers periods 1 and 2, so the data in period 3 is out of reach.
    project.Range = 2;
    EXPECT_FALSE(object->HasData());
}

TEST(KvorObject, LoadAndStoreCallTheOwnersProcedures)
{
    TKvorObject object(nullptr);
    int changes = 0;
    bool inBatch = false;
    void *loadedArg = nullptr;
    object.SetOnChange([&](TStreamable *) { ++changes; });
    object.SetOnLoad([&](TKvorObject *, void *arg) {
        loadedArg = arg;
        // Sampled inside the handler, because the batch is open only while Load runs. Closing it
        // gives the change notice; the single one counted below covers Load and Store together.
        inBatch = object.Updating();
    });
    int stored = 0;
    object.SetOnStore([&](TKvorObject *, void *) { ++stored; });
    int arg = 0;
    object.Load(&arg);
    object.Store(nullptr);
    EXPECT_EQ(loadedArg, &arg);
    EXPECT_TRUE(inBatch);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(stored, 1);
}

TEST(KvorObject, LoadingClosesItsBatchWhenTheHeadFails)
{
    TKvorObject object(nullptr);
    int changes = 0;
    object.SetOnChange([&](TStreamable *) { ++changes; });
    TMemoryStream stream;
    // The base class cannot read a head, so loading fails with the batch already open. The batch
    // must close all the same, or the object would stay in its updating state; closing also sends
    // the one change notice.
    EXPECT_EQ(Outcome([&] { object.LoadFromStream(stream); }), NotImpl("TKvorObject", "LoadHeadFromStream"));
    EXPECT_FALSE(object.Updating());
    EXPECT_EQ(changes, 1);
}

TEST(KvorObject, AssignNeedsASourceOfTheModel)
{
    TKvorObject object(nullptr);
    // The source is checked in steps: null is a failed assertion, a streamable from outside the
    // model is a conversion error, and a model object passes and gets as far as AssignHead, which
    // the base class lacks.
    EXPECT_THROW(object.Assign(nullptr), EAssertionFailed);
    TStreamableList list;
    EXPECT_THROW(object.Assign(&list), EConvertError);
    TKvorObject other(nullptr);
    EXPECT_EQ(Outcome([&] { object.Assign(&other); }), NotImpl("TKvorObject", "AssignHead"));
    EXPECT_FALSE(object.Updating());
}

TEST(KvorObject, InvalidCastNamesBothClasses)
{
    TKvorObject object(nullptr);
    TKvorHostObject host(CreateEmpty);
    EXPECT_EQ(Outcome([&] { TKvorObject::InvalidCastError(&object, &host); }),
              "EInvalidCast: Невозможно привести класс TKvorObject к классу TKvorHostObject");
    EXPECT_EQ(Outcome([&] { TKvorObject::InvalidCastError(nullptr, &host); }),
              "EInvalidCast: Невозможно привести класс nil к классу TKvorHostObject");
}

TEST(KvorObject, NotYetTellsTheUserThroughTheMessageService)
{
    ScriptedMessageService messages;
    TKvorObject object(nullptr);
    object.NotYet(QStringLiteral("Export"));
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().Kind, mdtInformation);
    // \x63 is the Latin letter c, standing where a Cyrillic letter of the same shape would be
    // expected. Typing the Cyrillic one instead would look identical on screen and make the
    // comparison fail.
    EXPECT_EQ(messages.Last().Text, QStringLiteral("Метод \"Export\" в клас\x63е TKvorObject пока не реализован"));
}

} // namespace
