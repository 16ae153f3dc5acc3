#pragma once
// A small statement catalogue built in code and variants whose statement
// families take their lines from it.
//
//   StatementWorld world;                       // catalogue of six editions
//   StatementVariant v(world, {.TimeType = ttYEAR});
//   auto *line = v.Line(104, 0, 1150);          // a balance line of the variant
//
// Editions (indexes): 0 = 1.7.1996, 1 = 1.4.2000, 2 = 1.1.2004, 3 = 1.1.2007,
// 4 = 1.2.2011, 5 = 1.1.2013.

#include "common/ScriptedMessageService.h"
#include "core/FinCalendars.h"
#include "core/PrivateMessages.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "shell/ShellClasses.h"
#include "statements/FinLocalFamilies.h"
#include "statements/StatementClasses.h"

#include <memory>
#include <vector>

inline TDateTime Edition(int Index)
{
    static const TDateTime dates[] = {EncodeDate(1996, 7, 1), EncodeDate(2000, 4, 1), EncodeDate(2004, 1, 1),
                                      EncodeDate(2007, 1, 1), EncodeDate(2011, 2, 1), EncodeDate(2013, 1, 1)};
    return dates[Index];
}
inline constexpr int kEditionCount = 6;
inline constexpr int e1996 = 0, e2000 = 1, e2004 = 2, e2007 = 3, e2011 = 4, e2013 = 5;

// A catalogue line of the input catalogue with its attributes at one edition.
struct CatalogueLine {
    qint16 Group;
    qint16 Ident;
    const char16_t *Name;
    const char *Flags;
    qint32 Code;
    // The editions that name the line (the line exists in them).
    int Edition = e1996;
    int Until = e2013;
};

// A project manager whose finance calendar holds the six editions and whose
// global families hold a small input catalogue (family 10103):
//   group 0: 1110, 1150 entered, 1100 = 1110 + 1150 (formula 1), 1600 = 1100 (formula 0)
//   group 1: 2110 entered, 2120 entered expense, 2100 = 2110 - 2120 (formula 2)
class StatementWorld
{
public:
    StatementWorld() : Manager(std::make_unique<TProjectManager>())
    {
        RegisterStatementClasses();
        RegisterShellClasses();
        for (int k = 0; k < kEditionCount; ++k)
            Manager->FinCalendar()->AddDate(Edition(k), 100 + k);
        Catalogue = new TFinGlobalInFamily(Manager->GetFamilyManager());
        for (const CatalogueLine &l : std::initializer_list<CatalogueLine>{
                 {0, 1100, u"Итого по разделу I", "C", 1100},
                 {0, 1110, u"Нематериальные активы", "E", 1110},
                 {0, 1150, u"Основные средства", "E", 1150},
                 {0, 1600, u"БАЛАНС", "C", 1600},
                 {1, 2100, u"Валовая прибыль", "C", 2100},
                 {1, 2110, u"Выручка", "E", 2110},
                 {1, 2120, u"Себестоимость продаж", "E", 2120},
             })
            AddLine(l);
        Formula(0, 1100, 0, 1, u"0_1110 0_1150");
        Formula(0, 1600, 0, 0, u"0_1100");
        Formula(1, 2100, 0, 2, u"1_2110 1_2120");
    }

    // A line named in its editions, flagged and coded from the first of them on.
    TFinGlobalInpItem *AddLine(const CatalogueLine &L)
    {
        auto *line = new TFinGlobalInpItem(Catalogue);
        line->SetGroupNo(L.Group);
        line->SetIdentNo(L.Ident);
        for (int e = L.Edition; e <= L.Until; ++e)
            line->XSetName(e, QString::fromUtf16(L.Name));
        line->LoadFlags(L.Edition, QString::fromLatin1(L.Flags));
        line->XSetCode(L.Edition, L.Code);
        line->XSetLevel(L.Edition, 1);
        line->XSetOrder(L.Edition, L.Ident);
        return line;
    }
    TFinGlobalInpItem *Line(qint16 Group, qint16 Ident) const
    {
        return dynamic_cast<TFinGlobalInpItem *>(Catalogue->FindItemWord(Group, Ident));
    }
    // A calculation (Type 0) or check (Type 1) formula of every edition from
    // FromEdition on (input lines read their argument lists exactly).
    void Formula(qint16 Group, qint16 Ident, int Type, int Number, const char16_t *Args, int FromEdition = e1996)
    {
        for (int e = FromEdition; e < kEditionCount; ++e)
            Line(Group, Ident)->SetFormula(Edition(e), Type, QString::fromUtf16(Args), Number, QString(), QString());
    }

    std::unique_ptr<TProjectManager> Manager;
    TFinGlobalInFamily *Catalogue = nullptr;
};

// Whether the lines (Group, Idents) of Family are zero at (Index, Column), the
// index lowered to the range.
inline bool LinesZero(TFamily *Family, qint16 Group, std::initializer_list<qint16> Idents, int Index, int Column)
{
    Index = std::min(Index, Family->GetRange());
    if (Index < 0)
        return true;
    for (qint16 ident : Idents)
        if (auto *line = dynamic_cast<TFinLocalInpItem *>(Family->FindItemWord(Group, ident)))
            if (!line->GetFinData(Index, Column).IsZero())
                return false;
    return true;
}

// Input families over the test catalogue: the balance sheet (104, group 0)
// and the income statement (105, group 1). Their answer to query 936 (the
// income statement's result lines computed) is settable; the income
// statement of a period is empty when its revenue and profit are zero, the
// balance when its entered lines are.
class TestBalanceFamily : public TFinLocalInFamily
{
    KVOR_OBJECT_CLASS(TestBalanceFamily)

public:
    explicit TestBalanceFamily(TKvorHostObject *AOwner) : TFinLocalInFamily(AOwner)
    {
        FIdentNo = 104;
        CreateItems(QStringLiteral("TFinLocalInpItem"), kFinInputCatalogueNo, 0);
    }
    std::vector<TMessage> Received;

    // Empty when its entered lines are zero.
    bool ZeroBalanceValue(int Index, int Column) override { return LinesZero(this, 0, {1110, 1150}, Index, Column); }

protected:
    bool HandleMessage(TMessage &M) override
    {
        if (M.Msg == VmConvertDataIndex) {
            Received.push_back(M);
            return true;
        }
        return TFinLocalInFamily::HandleMessage(M);
    }
};

class TestReportFamily : public TFinLocalInFamily
{
    KVOR_OBJECT_CLASS(TestReportFamily)

public:
    explicit TestReportFamily(TKvorHostObject *AOwner) : TFinLocalInFamily(AOwner)
    {
        FIdentNo = 105;
        CreateItems(QStringLiteral("TFinLocalInpItem"), kFinInputCatalogueNo, 1);
    }
    bool ResultLinesComputed = false;

    // Empty when the revenue and the profit of the period are both zero.
    bool ZeroGainValue(int Index, int Column) override { return LinesZero(this, 1, {2110, 2100}, Index, Column); }

    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override
    {
        if (Code == 936) {
            Dst.Ref<bool>("TestReportFamily.GetInfo(936)") = ResultLinesComputed;
            return Code;
        }
        return TFinLocalInFamily::GetInfo(Dst, Code, I, J);
    }
};

inline KVOR_DEFINE_OBJECT_CLASS(TestBalanceFamily, TFinLocalInFamily)
inline KVOR_DEFINE_OBJECT_CLASS(TestReportFamily, TFinLocalInFamily)

inline void RegisterStatementFixtureClasses()
{
    RegisterStatementClasses();
    RegisterKvorClass(&TestBalanceFamily::ClassInfo);
    RegisterKvorClass(&TestReportFamily::ClassInfo);
}

struct StatementVariantRecipe {
    bool IsFact = true;
    TCalcType Kind = etPRODUCTION;
    TTimeType TimeType = ttYEAR;
    TDateTime From = EncodeDate(2012, 1, 1);
    TDateTime To = EncodeDate(2014, 1, 1);
    TProjectType ProjectType = ptFact;
    // Further families made by class name after the input families.
    std::vector<const char *> Families = {};
};

// A variant under the world's manager with the two input families, linked
// and evaluated the way opening a variant does it.
class StatementVariant
{
public:
    explicit StatementVariant(StatementWorld &World, const StatementVariantRecipe &Recipe = {})
        : Project(new TProject(World.Manager.get()))
    {
        RegisterStatementFixtureClasses();
        TProjectCreateStruct record;
        KvorInitProjectCreateStruct(&record);
        record.PrjEntType = CalcTypeToActivityCode(Recipe.Kind);
        record.PrjEntNum = 3;
        record.PrjVarNum = 12;
        record.PrjEntName.Set(u"ООО \"Ромашка\"");
        record.PrjPrjName.Set(u"Отчётность");
        record.PrjIsFact = BoolToWordBool(Recipe.IsFact);
        record.PrjTimeType = Recipe.TimeType;
        record.PrjFromTime = Recipe.From;
        record.PrjToTime = Recipe.To;
        record.PrjActivityType = CalcTypeToActivityCode(Recipe.Kind);
        record.PrjProjectType = Recipe.ProjectType;
        record.PrjScaleValue = 1000;
        record.PrjScaleID = 1;
        record.PrjCurrencyCode = 643;
        Project->CreateParam(&record);
        // The dates first: lines size their matrices when they are made.
        Project->Init(nullptr);
        new TestBalanceFamily(Project);
        new TestReportFamily(Project);
        for (const char *name : Recipe.Families)
            Project->CreateNewKvorObject(QString::fromLatin1(name));
        Project->SortFamilies();
        Project->ParseFamilies();
        Project->SetInUse(true);
        Project->EvaluateAll();
        Project->SetInUse(false);
        Project->SetDirty(false);
    }
    ~StatementVariant() { delete Project; }
    StatementVariant(const StatementVariant &) = delete;
    StatementVariant &operator=(const StatementVariant &) = delete;

    TFinLocalInpItem *Line(qint16 Family, qint16 Group, qint16 Ident) const
    {
        return dynamic_cast<TFinLocalInpItem *>(Project->SearchObject(Family, Group, Ident));
    }
    TestBalanceFamily *Balance() const { return dynamic_cast<TestBalanceFamily *>(Project->GetFamilies(104)); }
    TestReportFamily *Report() const { return dynamic_cast<TestReportFamily *>(Project->GetFamilies(105)); }

    TProject *Project;
};

inline Currency Money(double Value) { return Currency::FromDouble(Value); }
