#pragma once
// Small variants for the tests of the variant document, its file and the
// windows over it: two test families that stand for an input section and a
// section computed from it, a third that no family set lists, and a builder
// of variants from a creation record.
//
//   TestVariant v;                        // fact production, monthly 2012
//   auto *input = v.Input();              // family 104 with its items
//   v.Project->SaveToFile(dir + "/000012.var");

#include "common/ItemFixtures.h"
#include "common/ProfitListFixtures.h"
#include "common/OperationListFixtures.h"
#include "common/TaxListFixtures.h"
#include "common/ScriptedMessageService.h"
#include "economics/EconomicsClasses.h"
#include "loans/LoansClasses.h"
#include "loans/LoansFamily.h"
#include "partners/GoodsFamilies.h"
#include "assets/AssetsClasses.h"
#include "assets/FundsFamily.h"
#include "assets/InvestFamilies.h"
#include "reported/FactFlowFamilies.h"
#include "reported/FactTemplateRows.h"
#include "reported/ReportedClasses.h"
#include "shell/FamilySets.h"
#include "shell/ProjectFiles.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "shell/ShellClasses.h"
#include "statements/FinOutFamilies.h"
#include "statements/StatementClasses.h"

#include <QTemporaryDir>

#include <memory>

// An input section: items with three fields each.
class TestInputFamily : public TTreeFamily
{
    KVOR_OBJECT_CLASS(TestInputFamily)

public:
    explicit TestInputFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner)
    {
        FIdentNo = 104;
        FPriority = 1;
    }
    TestMatrixItem *AddItem(qint16 Ident) { return new TestMatrixItem(this, 1, Ident); }
};

// A computed section: item (0, 1) holds, per period, the sum of field 0 of
// every item of family 104. It counts its evaluations.
class TestSumFamily : public TTreeFamily
{
    KVOR_OBJECT_CLASS(TestSumFamily)

public:
    explicit TestSumFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner)
    {
        FIdentNo = 108;
        FPriority = 115;
    }
    int Evaluations = 0;
    bool NeedsEvaluateInInput() override { return true; }
    void Evaluate(int FromIndex, int ToIndex) override
    {
        ++Evaluations;
        auto *input = dynamic_cast<TFamily *>(GetProject()->SearchObject(104, 0, 0));
        auto *total = dynamic_cast<TestMatrixItem *>(FindItemWord(0, 1));
        if (!input || !total)
            return;
        for (int i = FromIndex; i <= ToIndex; ++i) {
            Currency sum;
            for (int k = 0; k < input->GetCount(); ++k)
                if (auto *item = dynamic_cast<TestMatrixItem *>(input->GetItems(k))) {
                    Currency value;
                    item->GetData(value, i, 0);
                    sum += value;
                }
            total->SetMatrix(i, 0, sum.ToDouble());
        }
    }
};

// A section that no family set names.
class TestExtraFamily : public TTreeFamily
{
    KVOR_OBJECT_CLASS(TestExtraFamily)

public:
    explicit TestExtraFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner)
    {
        FIdentNo = 50;
        FPriority = 60;
    }
};

inline KVOR_DEFINE_OBJECT_CLASS(TestInputFamily, TTreeFamily)
inline KVOR_DEFINE_OBJECT_CLASS(TestSumFamily, TTreeFamily)
inline KVOR_DEFINE_OBJECT_CLASS(TestExtraFamily, TTreeFamily)

inline void RegisterProjectFixtureClasses()
{
    RegisterItemFixtureClasses();
    RegisterShellClasses();
    RegisterStatementClasses();
    RegisterReportedClasses();
    RegisterEconomicsClasses();
    RegisterLoansClasses();
    RegisterAssetsClasses();
    RegisterKvorClass(&TestInputFamily::ClassInfo);
    RegisterKvorClass(&TestSumFamily::ClassInfo);
    RegisterKvorClass(&TestExtraFamily::ClassInfo);
}

// Every family set lists the two test sections for the duration of a test.
class TestFamilySets
{
public:
    TestFamilySets()
    {
        RegisterProjectFixtureClasses();
        for (int k = 0; k < kFamilySetCount; ++k) {
            m_saved[k] = FamilySet(TFamilySetKind(k));
            FamilySet(TFamilySetKind(k)) = {QStringLiteral("TestInputFamily"), QStringLiteral("TestSumFamily")};
        }
    }
    ~TestFamilySets()
    {
        for (int k = 0; k < kFamilySetCount; ++k)
            FamilySet(TFamilySetKind(k)) = m_saved[k];
    }

private:
    QStringList m_saved[kFamilySetCount];
};

struct TVariantRecipe {
    bool IsFact = true;
    TCalcType Kind = etPRODUCTION;
    TTimeType TimeType = ttMONTH;
    TDateTime From = EncodeDate(2012, 2, 1);
    TDateTime To = EncodeDate(2013, 1, 1);
    int VarNum = 12;
    int EntNum = 3;
    double ScaleValue = 1000;
    TProjectType PlanType = ptPlan;      // the kind of a plan variant (ptFactMP: of a fact one)
    qint32 CurrencyCode = 643;           // 810: the rouble before the denomination
};

inline TProjectCreateStruct MakeCreateRecord(const TVariantRecipe &Recipe)
{
    TProjectCreateStruct record;
    KvorInitProjectCreateStruct(&record);
    record.PrjEntType = CalcTypeToActivityCode(Recipe.Kind);
    record.PrjEntNum = Recipe.EntNum;
    record.PrjVarNum = Recipe.VarNum;
    record.PrjEntName.Set(u"ООО \"Ромашка\"");
    record.PrjPrjName.Set(u"Отчёт 2012");
    record.PrjIsFact = BoolToWordBool(Recipe.IsFact);
    record.PrjTimeType = Recipe.TimeType;
    record.PrjFromTime = Recipe.From;
    record.PrjToTime = Recipe.To;
    record.PrjActivityType = CalcTypeToActivityCode(Recipe.Kind);
    record.PrjProjectType = Recipe.IsFact ? (Recipe.PlanType == ptFactMP ? ptFactMP : ptFact) : Recipe.PlanType;
    record.PrjScaleValue = Recipe.ScaleValue;
    record.PrjScaleID = 1;
    record.PrjCurrencyCode = Recipe.CurrencyCode;
    record.PrjINN.Set(u"7701234567");
    return record;
}

// The global families of the test manager; they keep no values by period.
class TestGlobalFamilies : public TFamilyManager
{
public:
    TestGlobalFamilies() : TFamilyManager(nullptr) {}
    int GetRange() override { return 0; }
};

// The owner of the variants under test, standing for the project manager:
// it answers the program-wide settings and records the messages it receives.
class TestManager : public TKvorHostObject
{
    KVOR_OBJECT_CLASS(TestManager)

public:
    // The statement catalogues and the cash-flow line list stand for the global
    // families of the program's manager (empty: the statement families of the
    // program's sets find no lines).
    TestManager() : TKvorHostObject(nullptr), Globals(std::make_unique<TestGlobalFamilies>())
    {
        new TFinGlobalOutFactFamily(Globals.get());
        new TFinGlobalOutPlanFamily(Globals.get());
        new TFinGlobalInFamily(Globals.get());
        new TGlbFactInpFlowFamily(Globals.get());
    }
    std::vector<TMessage> Received;
    std::unique_ptr<TestGlobalFamilies> Globals;
    TKvorObject *SearchObject(qint16 AFamilyNo, qint16 AGroupNo, qint16 AIdentNo) override
    {
        if (AFamilyNo >= 10000)
            return Globals->SearchObject(AFamilyNo, AGroupNo, AIdentNo);
        return TKvorHostObject::SearchObject(AFamilyNo, AGroupNo, AIdentNo);
    }
    bool GetFinYear_360() override { return false; }
    bool GetShowTotal(int) override { return true; }
    bool GetShowYearTotal(int) override { return true; }

protected:
    bool HandleMessage(TMessage &M) override
    {
        Received.push_back(M);
        return true;
    }
};
inline KVOR_DEFINE_ABSTRACT_OBJECT_CLASS(TestManager, TKvorHostObject)

// A variant built the way the commands build one: description, families,
// priority order, dates, links, evaluation, clean. A project manager of its
// own owns it, as the program's manager owns every open variant.
class TestVariant
{
public:
    explicit TestVariant(const TVariantRecipe &Recipe = {}) : Manager(NewManager()), Project(new TProject(Manager.get()))
    {
        TProjectCreateStruct record = MakeCreateRecord(Recipe);
        Project->CreateParam(&record);
        Build(true);
    }
    // A variant read from a file (families it lacks are created, none dropped).
    explicit TestVariant(const QString &FileName) : Manager(NewManager()), Project(new TProject(Manager.get()))
    {
        Project->LoadFromFile(FileName);
        Build(false);
    }

    TestInputFamily *Input() const { return dynamic_cast<TestInputFamily *>(Project->GetFamilies(104)); }
    TestSumFamily *Sum() const { return dynamic_cast<TestSumFamily *>(Project->GetFamilies(108)); }
    // Field J of period I of item (Group, Ident) of family F.
    Currency Value(qint16 F, qint16 Group, qint16 Ident, int I, int J = 0) const
    {
        Currency value;
        if (auto *item = dynamic_cast<TKvorItem *>(Project->SearchObject(F, Group, Ident)))
            item->GetData(value, I, J);
        return value;
    }

    std::unique_ptr<TProjectManager> Manager;
    TProject *Project;

private:
    // Its global families hold the statement catalogues, empty: the
    // statement families of the program's sets find no lines.
    static std::unique_ptr<TProjectManager> NewManager()
    {
        RegisterShellClasses();
        auto manager = std::make_unique<TProjectManager>();
        new TFinGlobalOutFactFamily(manager->GetFamilyManager());
        new TFinGlobalOutPlanFamily(manager->GetFamilyManager());
        new TFinGlobalInFamily(manager->GetFamilyManager());
        new TGlbFactInpFlowFamily(manager->GetFamilyManager());
        FillTestGlobalTaxList(manager->GetFamilyManager());
        FillTestGlobalProfitLists(manager->GetFamilyManager());
        FillTestOperationLists(manager->GetFamilyManager());
        return manager;
    }
    // A variant being made (New) has the rows its template would give it.
    void Build(bool New)
    {
        // The periods first, as the program makes a variant: the sections
        // that make their rows when they are created size them by the periods.
        Project->Init(nullptr);
        KvorCreateFamilies(Project);
        Project->SortFamilies();
        for (int k = 0; New && k < Project->GetCount(); ++k)
            if (auto *family = dynamic_cast<TFamily *>(Project->GetItems(k))) {
                FillGoodsFamilyRows(family);
                FillTradeExpensesRows(family);
                FillFundsFamilyRows(family);
                FillInvestFamilyRoot(family);
                FillTaxFamilyRows(family);
                FillOperationFamilyRows(family);
                FillFactGainRoot(family);
                FillFactProfitRows(family);
                FillFactCostRows(family);
            }
        if (Sum() && !Sum()->FindItemWord(0, 1))
            new TestMatrixItem(Sum(), 0, 1);
        Project->ParseFamilies();
        Project->SetInUse(true);
        Project->EvaluateAll();
        Project->SetInUse(false);
        Project->SetDirty(false);
    }
};
