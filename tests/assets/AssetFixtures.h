#pragma once
// Plan variants with fixed assets and investments, built in code:
//
//   AssetVariant v({.TimeType = ttQUARTER, .From = EncodeDate(2012, 4, 1)});   // production by quarters
//   TOldFundsItem *old = v.Old(201, {.Cost = 1000, .Rate = 5});
//   TNewFundsItem *bought = v.Bought(201);              // its investment row follows
//   v.Buy(bought, 2, 100);                              // purchase of period 2 from its supplier
//   v.Evaluate();                                       // the whole variant
//
// The variant holds the program's fixed-asset, investment and financing
// families with their standard rows, a stand-in expense family 21 (36 in
// trade) with the program's depreciation row (4, 12), and a stand-in opening balance (family 104) whose
// lines a test adds.

#include "assets/DepreciationItems.h"
#include "assets/FundsFamily.h"
#include "assets/FundsItems.h"
#include "assets/InvestFamilies.h"
#include "assets/InvestItems.h"
#include "common/EcoFixtures.h"
#include "common/ScriptedMessageService.h"
#include "core/RowValues.h"
#include "partners/OPFSupplierItems.h"

using namespace Qt::StringLiterals;

inline void RegisterAssetFixtureClasses()
{
    RegisterEcoFixtureClasses();
    RegisterAssetsClasses();
    InitEcoFixtureFamilySets();
}

struct AssetRecipe {
    TTimeType TimeType = ttMONTH;
    // The dates of periods 1 and Range, each the first day after its period:
    // by default the twelve months of 2012.
    TDateTime From = EncodeDate(2012, 2, 1);
    TDateTime To = EncodeDate(2013, 1, 1);
    double Scale = 1;
    bool Agro = false;       // an agricultural plan that pays ECXN
    bool Trade = false;      // a trade plan: the depreciation row stands in family 36
};

struct AssetTerms {
    double Cost = 0;         // initial cost at the start (existing rows)
    double Wear = 0;         // wear at the start (existing rows)
    double Rate = 0;         // rate of every period, percent
    quint32 Flags = kFundsFixedAsset | kFundsDepreciable;
    qint16 Parent = 200;     // the group (8192, Parent)
    int Life = 0;            // useful life in months
    TItemOptions Options{pioMainWork};
    qint16 Group = kInvestGroup;   // acquisitions: 4096 planned, 0 unfinished at the start
};

inline TVariantRecipe AssetVariantRecipe(const AssetRecipe &R)
{
    TVariantRecipe recipe = EcoRecipe(Plan, R.Agro ? etAGRO : R.Trade ? etTRADE : etPRODUCTION);
    recipe.TimeType = R.TimeType;
    recipe.From = R.From;
    recipe.To = R.To;
    recipe.ScaleValue = R.Scale;
    return recipe;
}

class AssetVariant : public EcoVariant
{
public:
    explicit AssetVariant(const AssetRecipe &R = {}) : EcoVariant(AssetVariantRecipe(R))
    {
        if (R.Agro)
            Project->SetAgroWithECXN(true);
        // The opening balance lines are the test's own.
        delete dynamic_cast<TFamily *>(Project->GetFamilies(104));
        new TestInputFamily(Project);
        // The depreciation row asks the fixed-asset total for the allocation to products.
        Depreciation = Row<TDepreciationItem>(R.Trade ? 36 : 21, 4, 12);
        Depreciation->SetImportFamily(kFundsFamilyNo);
        Depreciation->SetImportGroupNo(kFundsGroup);
        Depreciation->SetImportIdentNo(12);
        Invest = new TInvestFamily(Project);
        Funds = new TFundsFamily(Project);
        SubInvest = new TSubInvestFamily(Project);
        FillInvestFamilyRoot(Invest);
        FillFundsFamilyRows(Funds);
        Main = Funds->TTreeFamily::FindItemWord(kFundsGroup, 0);
        Land = Funds->TTreeFamily::FindItemWord(kFundsGroup, 100);
        Intangible = Funds->TTreeFamily::FindItemWord(kFundsGroup, 900);
        Buildings = Group<TSubTotalFundsItem>(200, kFundsGroupRow | kFundsFixedAsset | kFundsDepreciable, Main,
                                              u"Здания"_s);
        Project->SortFamilies();
        Link();
    }
    explicit AssetVariant(const QString &FileName) : EcoVariant(FileName)
    {
        Funds = dynamic_cast<TFundsFamily *>(Project->GetFamilies(kFundsFamilyNo));
        Invest = dynamic_cast<TInvestFamily *>(Project->GetFamilies(kInvestFamilyNo));
        Depreciation = Find<TDepreciationItem>(21, 4, 12);
        if (Funds) {
            Main = Funds->MainItem();
            Land = Funds->LandItem();
            Intangible = Funds->NonOPFItem();
        }
    }

    // A group row (8192, Ident).
    template <class T>
    T *Group(qint16 Ident, quint32 Flags, TKvorItem *Parent, const QString &Name)
    {
        auto *row = new T(Funds);
        Put(row, kFundsGroup, Ident, kFundsGroup, Parent ? Parent->GetIdentNo() : 0, Flags, Name);
        return row;
    }
    // An existing-asset row (8192, Ident) with its values at the start and its rate.
    TOldFundsItem *Old(qint16 Ident, const AssetTerms &T = {})
    {
        auto *row = new TOldFundsItem(Funds);
        Put(row, kFundsGroup, Ident, kFundsGroup, T.Parent, T.Flags, u"Объект %1"_s.arg(Ident), T.Options);
        row->SetOrginalCostValue(0, Cur(T.Cost));
        row->SetWValue(0, Cur(T.Wear));
        for (int i = 1; i <= Project->GetRange(); ++i)
            row->SetData(Cur(T.Rate), i, 2);
        if (T.Life)
            row->SetPeriodOfUsed(T.Life);
        Link();
        return row;
    }
    // An acquisition (Group, Ident) under the group (8192, Parent); linking
    // the variant gives it its investment row and that row its supplier.
    TNewFundsItem *Bought(qint16 Ident, const AssetTerms &T = {}, int LandDate = 0)
    {
        auto *row = new TNewFundsItem(Funds);
        TFundsItemCreateStruct record;
        KvorInitFundsItemCreateStruct(&record);
        record.ItemGroupNo = T.Group;
        record.ItemIdentNo = Ident;
        record.ItemName = u"Объект %1"_s.arg(Ident);
        record.ItemFlags = T.Flags;
        record.ItemOptions = T.Options;
        record.ItemPeriod = T.Life;
        record.ItemParentGroupNo = kFundsGroup;
        record.ItemParentIdentNo = T.Parent;
        record.ItemOrder = Ident;
        if (LandDate)
            record.ItemIDate = Project->GetDate(LandDate);
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        Link();
        for (int i = 1; i <= Project->GetRange(); ++i)
            if (T.Rate != 0)
                row->SetData(Cur(T.Rate), i, 2);
        return row;
    }
    TNewInvestItem *InvestOf(TNewFundsItem *Row) { return dynamic_cast<TNewInvestItem *>(Row->InvestSt()); }
    TOPFSupplierItem *SupplierOf(TNewFundsItem *Row)
    {
        TNewInvestItem *invest = InvestOf(Row);
        return invest && invest->Suppliers()->GetCount() > 0
                   ? dynamic_cast<TOPFSupplierItem *>(invest->Suppliers()->GetItems(0))
                   : nullptr;
    }
    // A purchase of period I from the row's supplier.
    void Buy(TNewFundsItem *Row, int I, double Value) { SupplierOf(Row)->SetData(Cur(Value), I, 10); }
    // A line of the opening balance (104; 0, Line) with its value at the start.
    void Balance(int Line, double Value)
    {
        auto *input = dynamic_cast<TestInputFamily *>(Project->GetFamilies(104));
        auto *line = dynamic_cast<TestMatrixItem *>(input->FindItemWord(0, qint16(Line)));
        if (!line)
            line = new TestMatrixItem(input, 0, qint16(Line));
        line->SetMatrix(0, 0, Value);
    }
    // The whole variant evaluated, as opening it does.
    void Evaluate()
    {
        Project->SetInUse(true);
        Project->EvaluateAll();
        Project->SetInUse(false);
    }
    // What a window asks after an edit: the variant again from family 26 over From..Range.
    void Recalc(int From) { Project->RecalcProject(kInvestFamilyNo, From, Project->GetRange()); }

    std::vector<EcoProblem> Errors(int Code, TFamily *F = nullptr) { return EcoProblems((F ? F : Funds)->ErrorList(), Code); }
    std::vector<EcoProblem> Warnings(int Code, TFamily *F = nullptr)
    {
        return EcoProblems((F ? F : Funds)->WarningList(), Code);
    }

    TDepreciationItem *Depreciation = nullptr;
    TInvestFamily *Invest = nullptr;
    TFundsFamily *Funds = nullptr;
    TSubInvestFamily *SubInvest = nullptr;
    TKvorItem *Main = nullptr;
    TKvorItem *Land = nullptr;
    TKvorItem *Buildings = nullptr;
    TKvorItem *Intangible = nullptr;

private:
    static void Put(TKvorItem *Row, qint16 Group, qint16 Ident, qint16 ParentGroup, qint16 ParentIdent, quint32 Flags,
                    const QString &Name, TItemOptions Options = {})
    {
        TFundsItemCreateStruct record;
        KvorInitFundsItemCreateStruct(&record);
        record.ItemGroupNo = Group;
        record.ItemIdentNo = Ident;
        record.ItemName = Name;
        record.ItemFlags = Flags;
        record.ItemOptions = Options;
        record.ItemParentGroupNo = ParentGroup;
        record.ItemParentIdentNo = ParentIdent;
        record.ItemOrder = Ident;
        Row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    }
};
