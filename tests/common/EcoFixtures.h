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
#include "shell/FamilySets.h"

#include <initializer_list>

enum TEcoVariantKind { Fact, Plan };

inline TVariantRecipe EcoRecipe(TEcoVariantKind Kind, TCalcType EntType = etPRODUCTION)
{
    TVariantRecipe recipe;
    recipe.IsFact = Kind == Fact;
    recipe.Kind = EntType;
    return recipe;
}

inline void RegisterEcoFixtureClasses()
{
    RegisterProjectFixtureClasses();
    RegisterEconomicsClasses();
    InitFamilySets();
}

class EcoVariant : public TestVariant
{
public:
    explicit EcoVariant(TEcoVariantKind Kind, TCalcType EntType = etPRODUCTION)
        : TestVariant(EcoRecipe(Kind, EntType))
    {
    }
    explicit EcoVariant(const QString &FileName) : TestVariant(FileName) {}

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

// Fixed-point values written as decimals in the tests.
inline Currency Cur(double Value)
{
    return Currency::FromDouble(Value);
}
