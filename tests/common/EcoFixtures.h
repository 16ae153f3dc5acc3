#pragma once
// Small plan and fact variants with economic rows, built in code:
//
//   EcoVariant v(Plan);                                   // plan production, monthly
//   auto *parent = v.Row(21, 2, 300, {efSUBTOTAL});       // family 21 made on demand
//   auto *child = v.Row(21, 2, 301, {}, parent);
//   v.Link();                                             // Parse + Init of every family
//
// Families are test tree families found by number; rows are looked up by
// their (family, group, ident) key. Classes of later sections that a test
// variant names are stood in for here, one class per name, registered only
// where the real class is not.

#include "common/ProjectFixtures.h"
#include "economics/EconomicsClasses.h"
#include "economics/EcoItems.h"
#include "economics/GainItems.h"
#include "core/ErrorLists.h"
#include "shell/FamilySets.h"

#include <initializer_list>
#include <vector>

enum TEcoVariantKind { Fact, Plan };

inline TVariantRecipe EcoRecipe(TEcoVariantKind Kind, TCalcType EntType = etPRODUCTION)
{
    TVariantRecipe recipe;
    recipe.IsFact = Kind == Fact;
    recipe.Kind = EntType;
    return recipe;
}

// A product row with a slave list: the dependent rows of cost rows hang on it.
class TestProductRow : public TNewGainItem
{
    KVOR_OBJECT_CLASS(TestProductRow)

public:
    explicit TestProductRow(TKvorHostObject *AOwner) : TNewGainItem(AOwner) { CreateSlaveList(); }
};

// A cost row that owns a list of links to products, counting for the
// products per unit or per whole volume as a test sets it.
class TestCostRow : public TPlanEcoItem
{
    KVOR_OBJECT_CLASS(TestCostRow)

public:
    explicit TestCostRow(TKvorHostObject *AOwner) : TPlanEcoItem(AOwner), Links(std::make_unique<TMasterObject>(this)) {}
    TVarExpenses InTotal = meFORUNIT;
    TVarExpenses DoGetInTotal() override { return InTotal; }
    void Init(void *P) override
    {
        TPlanEcoItem::Init(P);
        Links->Init(nullptr);
    }
    // A dependent row on the product (family 20, group 1, Ident).
    TDependentItem *Depend(qint16 Ident)
    {
        auto *row = new TDependentItem(Links.get());
        row->SetMasterIdent(Ident);
        return row;
    }
    std::unique_ptr<TMasterObject> Links;
};

// A tax-family rate row: kind 60 answers its sum (a fraction x 1e9).
class TestRateRow : public TPlanEcoItem
{
    KVOR_OBJECT_CLASS(TestRateRow)

public:
    explicit TestRateRow(TKvorHostObject *AOwner) : TPlanEcoItem(AOwner) {}
    void GetData(Currency &AData, int I, int J) override
    {
        if (J == 60) {
            AData = GetSValue(I);
            return;
        }
        TPlanEcoItem::GetData(AData, I, J);
    }
};

inline KVOR_DEFINE_OBJECT_CLASS(TestProductRow, TNewGainItem)
inline KVOR_DEFINE_OBJECT_CLASS(TestRateRow, TPlanEcoItem)
inline KVOR_DEFINE_OBJECT_CLASS(TestCostRow, TPlanEcoItem)

// The program's family sets, less the revenue, expense, taxes and asset
// sections of the plans but trade plans and the reported sections: a variant
// built in code brings these sections' rows itself, in stand-in families made
// on demand. Variants made from the shipped templates have the real sections.
// The payment terms, which link the salary total of the expense family, go
// with them; the leasing needs no rows of its own and stays.
inline void InitEcoFixtureFamilySets()
{
    InitFamilySets();
    for (TFamilySetKind kind : {fsPlanProduction, fsPlanAgro, fsPlanService, fsPlanOther})
        for (const char *name : {"TCostPriceFamily", "TPlanGainFamily", "TPlanExpensesFamily", "TTaxFamily",
                                 "TFundsFamily", "TInvestFamily", "TSubInvestFamily", "TPaymentFamily", "TOnPayFamily"})
            FamilySet(kind).removeAll(QString::fromLatin1(name));
    // The reported sections and the profit sections of the plans too: the rows
    // of these tests make those they need.
    for (int kind = 0; kind < kFamilySetCount; ++kind)
        for (const char *name : {"TFactGainFamily", "TFactExpensesFamily", "TFactEcoFamily", "TFactProfitFamily",
                                 "TUseProfitFamily", "TProfitFamily", "TPlanUseProfitFamily", "TFactGoodsFamily"})
            FamilySet(TFamilySetKind(kind)).removeAll(QString::fromLatin1(name));
}

inline void RegisterEcoFixtureClasses()
{
    RegisterProjectFixtureClasses();
    RegisterEconomicsClasses();
    for (TKvorObjectClass c : {&TestProductRow::ClassInfo, &TestCostRow::ClassInfo, &TestRateRow::ClassInfo})
        RegisterKvorClass(c);
    InitEcoFixtureFamilySets();
}

class EcoVariant : public TestVariant
{
public:
    explicit EcoVariant(TEcoVariantKind Kind, TCalcType EntType = etPRODUCTION)
        : TestVariant(EcoRecipe(Kind, EntType))
    {
    }
    explicit EcoVariant(const QString &FileName) : TestVariant(FileName) {}
    explicit EcoVariant(const TVariantRecipe &Recipe) : TestVariant(Recipe) {}

    // The family with this number, a test tree family made when the variant has none.
    TFamily *Family(qint16 Number)
    {
        if (auto *family = dynamic_cast<TFamily *>(Project->GetFamilies(Number)))
            return family;
        return new TestTreeFamily(Project, Number);
    }
    // A new row of class T in family F, with a parent when one is given.
    template <class T = TPlanEcoItem>
    T *Row(qint16 F, qint16 Group, qint16 Ident, std::initializer_list<TEcoFlag> Flags = {},
           TKvorItem *Parent = nullptr)
    {
        auto *row = new T(Family(F));
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        record.ItemGroupNo = Group;
        record.ItemIdentNo = Ident;
        record.ItemName = QStringLiteral("Статья %1").arg(Ident);
        for (TEcoFlag flag : Flags)
            record.ItemEcoFlags.Include(flag);
        if (Parent) {
            record.ItemParentGroupNo = Parent->GetGroupNo();
            record.ItemParentIdentNo = Parent->GetIdentNo();
        }
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        if (Parent)
            row->SetParent(Parent);
        return row;
    }
    template <class T = TKvorItem>
    T *Find(qint16 F, qint16 Group, qint16 Ident) const
    {
        return dynamic_cast<T *>(Project->SearchObject(F, Group, Ident));
    }
    // Links the families again (after rows were added) and initialises the rows.
    void Link() { Project->ParseFamilies(); }
};

// A problem of a family's error or warning list.
struct EcoProblem {
    int Period = 0;
    int Group = 0;
    int Ident = 0;
    QString Text;
};
inline std::vector<EcoProblem> EcoProblems(const TErrorList *List, int Code)
{
    std::vector<EcoProblem> found;
    for (int k = 0; List && k < List->Count(); ++k)
        if (List->GetErrorCode(k) == Code)
            found.push_back({List->GetDateIndices(k), List->GetGroupNos(k), List->GetIdentNos(k), List->GetStrings(k)});
    return found;
}

// Fixed-point values written as decimals in the tests.
inline Currency Cur(double Value)
{
    return Currency::FromDouble(Value);
}
