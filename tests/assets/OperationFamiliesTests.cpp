// Other operations and opening debts on small plans built in code: the sale
// of fixed assets moved between income and loss, the taxes of the financial
// result among the expenses as the tax-in-cost settings say, the currency
// differences that hide and restore their rows, the partner debt rows a
// stored section brings back, the check of the opening excise against the
// VAT line of the initial balance, and both sections as older files stored
// them.
#include "assets/OperationFamilies.h"
#include "common/EcoFixtures.h"
#include "common/HandMadeItems.h"
#include "core/DescItems.h"
#include "core/RowValues.h"
#include "core/StreamFormat.h"
#include "economics/CustomerItems.h"
#include "partners/DebtItems.h"
#include "shell/FamilySets.h"
#include "partners/PayDebtsItems.h"
#include "shell/Projects.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// A stand-in row of another section whose data kinds a test sets.
class OperationKindRow : public TPlanEcoItem
{
public:
    using TPlanEcoItem::TPlanEcoItem;
    std::map<std::pair<int, int>, Currency> Kinds;
    void GetData(Currency &AData, int I, int J) override
    {
        if (const auto it = Kinds.find({I, J}); it != Kinds.end()) {
            AData = it->second;
            return;
        }
        TPlanEcoItem::GetData(AData, I, J);
    }
};

TVariantRecipe OperationRecipe(qint32 Currency = 643)
{
    TVariantRecipe recipe = EcoRecipe(Plan, etPRODUCTION);
    recipe.ScaleValue = 1;
    recipe.CurrencyCode = Currency;
    return recipe;
}

class OperationFamilies : public ::testing::Test
{
protected:
    void SetUp() override { RegisterEcoFixtureClasses(); }

    void Make(qint32 Currency = 643)
    {
        v = std::make_unique<EcoVariant>(OperationRecipe(Currency));
        ops = dynamic_cast<TOperationFamily *>(v->Project->GetFamilies(kOperationFamilyNo));
        debts = dynamic_cast<TCrdReturnFamily *>(v->Project->GetFamilies(kCrdReturnFamilyNo));
        ASSERT_NE(ops, nullptr);
        ASSERT_NE(debts, nullptr);
        range = v->Project->GetRange();
    }
    TKvorItem *Op(qint16 Group, qint16 Ident) { return v->Find(kOperationFamilyNo, Group, Ident); }
    void EvaluateOps()
    {
        ops->SetModified(true);
        ops->Evaluate(1, range);
    }
    std::vector<qint16> ExpenseIdents()
    {
        std::vector<qint16> idents;
        TKvorItem *expenses = Op(32, 0);
        for (int k = 0; k < expenses->GetCount(); ++k)
            idents.push_back(expenses->GetItems(k)->GetIdentNo());
        return idents;
    }

    std::unique_ptr<EcoVariant> v;
    TOperationFamily *ops = nullptr;
    TCrdReturnFamily *debts = nullptr;
    int range = 0;
};

TEST_F(OperationFamilies, EveryPlanHasTheSectionsWithTheirRows)
{
    for (TCalcType kind : {etPRODUCTION, etTRADE, etSERVICE, etAGRO, etOTHER}) {
        EcoVariant plan(EcoRecipe(Plan, kind));
        for (qint16 number : {kOperationFamilyNo, kOtherOperationFamilyNo, kCrdReturnFamilyNo})
            EXPECT_NE(plan.Project->GetFamilies(number), nullptr) << number << " in activity " << kind;
        auto *ops = dynamic_cast<TOperationFamily *>(plan.Project->GetFamilies(kOperationFamilyNo));
        ASSERT_NE(ops, nullptr);
        EXPECT_EQ(ops->OperRoot(), plan.Find(kOperationFamilyNo, 48, 0));
        // Other plans keep the rows of the sale result deleted until a sale gives them a figure.
        EXPECT_EQ(plan.Find(kOperationFamilyNo, 16, 26)->FlagSet(kFlagDeleted), kind == etOTHER) << kind;
        auto *debts = dynamic_cast<TCrdReturnFamily *>(plan.Project->GetFamilies(kCrdReturnFamilyNo));
        ASSERT_NE(debts, nullptr);
        EXPECT_NE(dynamic_cast<TPayDebtsItem *>(debts->CrdRet()), nullptr);
        EXPECT_EQ(debts->SumDebt()->IndexOf(plan.Find(kCrdReturnFamilyNo, 24, 110)) >= 0, true);
    }
}

TEST_F(OperationFamilies, ASaleAtALossMovesToTheExpensesAndBack)
{
    Make();
    auto *assets = v->Row<OperationKindRow>(25, 8192, 0);
    auto *materials = v->Row<OperationKindRow>(21, 2, 91);
    TKvorItem *income = Op(16, 26);
    TKvorItem *loss = Op(32, 27);
    loss->SetFlags(kFlagDeleted, true);
    income->SetFlags(kFlagDeleted, true);

    assets->Kinds[{2, 60}] = Cur(-300);
    materials->Kinds[{2, 60}] = Cur(100);
    EvaluateOps();
    EXPECT_EQ(loss->GetSValue(2), Cur(200));
    EXPECT_EQ(income->GetSValue(2), Currency());
    EXPECT_FALSE(loss->FlagSet(kFlagDeleted));
    EXPECT_TRUE(income->FlagSet(kFlagDeleted));
    // The result falls by the loss.
    EXPECT_EQ(Op(48, 0)->GetSValue(2), Cur(-200));

    assets->Kinds[{2, 60}] = Cur(500);
    EvaluateOps();
    EXPECT_EQ(income->GetSValue(2), Cur(600));
    EXPECT_EQ(loss->GetSValue(2), Currency());
    EXPECT_FALSE(income->FlagSet(kFlagDeleted));
    EXPECT_FALSE(loss->FlagSet(kFlagDeleted));
    EXPECT_EQ(Op(48, 0)->GetSValue(2), Cur(600));
}

TEST_F(OperationFamilies, TaxesOfTheResultFollowTheTaxInCostSettings)
{
    Make();
    v->Family(21);   // a cost price that keeps no taxes
    // The tax section, evaluated before this one, lists the land tax first.
    dynamic_cast<TestTreeFamily *>(v->Family(23))->SetPriority(63);
    TKvorItem *finTax = v->Row(23, 48, 35);
    int order = 0;
    for (qint16 ident : {12, 5, 9})
        v->Row(23, 48, ident, {efTAX}, finTax)->SetOrder(++order);
    v->Project->SortFamilies();
    v->Link();
    ASSERT_EQ(finTax->GetItems(0)->GetIdentNo(), 12);
    ASSERT_EQ(ExpenseIdents(), (std::vector<qint16>{12, 5, 9, 27, 20, 21, 19, 14}));
    // The section lists the taxes; the tax section keeps them.
    EXPECT_EQ(v->Find(23, 48, 9)->GetParent(), finTax);

    v->Project->SetPropertyTaxInMainCost(true);
    EXPECT_EQ(ExpenseIdents(), (std::vector<qint16>{12, 5, 27, 20, 21, 19, 14}));
    v->Project->SetPropertyTaxInMainCost(false);
    EXPECT_EQ(ExpenseIdents(), (std::vector<qint16>{9, 12, 5, 27, 20, 21, 19, 14}));

    v->Project->SetLandTaxInMainCost(true);
    EXPECT_EQ(ExpenseIdents(), (std::vector<qint16>{9, 5, 27, 20, 21, 19, 14}));
    v->Project->SetLandTaxInMainCost(false);
    // At its place among the taxes of the result: the first.
    EXPECT_EQ(ExpenseIdents(), (std::vector<qint16>{12, 9, 5, 27, 20, 21, 19, 14}));
}

TEST_F(OperationFamilies, CurrencyDifferencesHideAndRestoreTheirRows)
{
    Make(810);
    TKvorItem *source = v->Find(30, 0, 33);
    ASSERT_NE(source, nullptr);
    TKvorItem *plus = Op(16, 32);
    TKvorItem *minus = Op(32, 34);
    // The sibling rows are hidden too, so that the group rows go with the last of theirs.
    Op(16, 31)->SetFlags(kFlagDeleted, true);
    Op(32, 33)->SetFlags(kFlagDeleted, true);
    plus->SetFlags(kFlagDeleted, false);
    minus->SetFlags(kFlagDeleted, false);
    EvaluateOps();
    EXPECT_TRUE(plus->FlagSet(kFlagDeleted));
    EXPECT_TRUE(minus->FlagSet(kFlagDeleted));
    EXPECT_TRUE(Op(16, 11)->FlagSet(kFlagDeleted));
    EXPECT_TRUE(Op(32, 14)->FlagSet(kFlagDeleted));

    source->SetSValue(3, Cur(-40));
    EvaluateOps();
    EXPECT_EQ(minus->GetSValue(3), Cur(40));
    EXPECT_EQ(plus->GetSValue(3), Currency());
    EXPECT_FALSE(minus->FlagSet(kFlagDeleted));
    EXPECT_FALSE(Op(32, 14)->FlagSet(kFlagDeleted));
    EXPECT_TRUE(plus->FlagSet(kFlagDeleted));
    EXPECT_TRUE(Op(16, 11)->FlagSet(kFlagDeleted));

    // A variant not in roubles leaves the rows alone.
    Make(643);
    v->Find(30, 0, 33)->SetSValue(3, Cur(-40));
    EvaluateOps();
    EXPECT_EQ(Op(32, 34)->GetSValue(3), Currency());
    EXPECT_FALSE(Op(32, 34)->FlagSet(kFlagDeleted));
}

TEST_F(OperationFamilies, StoredPartnerDebtsComeBackOneRowPerEntry)
{
    Make();
    // Two payables split by partner, in the global list and in the section;
    // each gets the catch-all partner's debt row.
    auto *list = dynamic_cast<TFamily *>(v->Project->SearchObject(kGlbCrdReturnFamilyNo, 0, 0));
    ASSERT_NE(list, nullptr);
    for (qint16 ident : {24, 25}) {
        auto *master = new TGlobalItem(list);
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        record.ItemGroupNo = 48;
        record.ItemIdentNo = ident;
        record.ItemName = u"Расчеты с поставщиками"_s;
        record.ItemFlags = 8;
        master->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        auto *split = new TPayDebtsItem(debts);
        split->SetMaster(master);
        split->Init(nullptr);
        ASSERT_EQ(split->Debts()->GetCount(), 1);
        split->Debts()->GetItems(0)->SetData(Cur(ident), 0, 73);
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(u"debts.var"_s);
    v->Project->SaveToFile(file);

    // Read back beside it, under the same global list.
    std::unique_ptr<TProject> read(new TProject(v->Manager.get()));
    read->LoadFromFile(file);
    {
        const TStreamFormatVersionGuard reading(read->FileFormatVersion());
        KvorCreateFamilies(read.get());
        read->SortFamilies();
        read->Init(nullptr);
        read->ParseFamilies();
    }
    auto *family = dynamic_cast<TCrdReturnFamily *>(read->GetFamilies(kCrdReturnFamilyNo));
    ASSERT_NE(family, nullptr);
    int partners = 0;
    for (int k = 0; k < family->GetCount(); ++k)
        partners += dynamic_cast<TPartnerDebtItem *>(family->GetItems(k)) != nullptr;
    EXPECT_EQ(partners, 2);
    for (qint16 ident : {24, 25}) {
        auto *split = dynamic_cast<TPayDebtsItem *>(family->FindItemWord(48, ident));
        ASSERT_NE(split, nullptr);
        ASSERT_EQ(split->Debts()->GetCount(), 1) << ident;
        EXPECT_EQ(KindOf(split->Debts()->GetItems(0), 0, 73), Cur(ident));
    }
}

namespace {

// A row of the section as a file of format V wrote it: a one-value economic
// row, S of period P given.
void OldOperationRow(HandMadeFile &F, qint32 V, int Range, qint16 Group, qint16 Ident, qint16 Parent,
                     qint32 Order = 0, int P = 0, double S = 0)
{
    F.Str(u"TOneDataEcoItem"_s);
    EcoItemHead(F, V,
                {.Group = Group, .Ident = Ident, .ParentGroup = Parent ? Group : qint16(48), .Parent = Parent,
                 .Order = Order, .Fields = 1, .Columns = Range + 1, .Values = {{{0, P}, S}},
                 .Name = u"Статья %1"_s.arg(Ident)});
}

} // namespace

TEST_F(OperationFamilies, AnOlderSectionIsReadAndUpgradedByItsFormat)
{
    // Before 11 the bank charges stood in the expenses (4, 19) and the
    // operating rows were missing; before 14 (16, 11) and (32, 14) held what
    // (16, 31) and (32, 33) hold; up to 22 rows were grouped under rows 100
    // and the group rows had other names.
    for (qint32 version : {10, 13, 22, 23}) {
        Make();
        TKvorItem *old = v->Row(21, 4, 19);
        old->SetSValue(2, Cur(70));
        HandMadeFile f;
        FamilyHead(f, kOperationFamilyNo);
        const bool has11 = version >= 11, has14 = version >= 14;
        BeginList(f, 8 + (has11 ? 1 : 0) + (has14 ? 2 : 0));
        OldOperationRow(f, version, range, 48, 0, 0, 0);
        OldOperationRow(f, version, range, 16, 0, 0, 1);
        OldOperationRow(f, version, range, 32, 0, 0, 2);
        OldOperationRow(f, version, range, 16, 4, 5, 7);
        OldOperationRow(f, version, range, 16, 11, 0, 8, 3, 11);
        OldOperationRow(f, version, range, 32, 14, 0, 9, 3, 14);
        OldOperationRow(f, version, range, 16, 100, 0, 10);
        OldOperationRow(f, version, range, 16, 101, 100, 11);
        if (has11)
            OldOperationRow(f, version, range, 32, 19, 0, 12);
        if (has14) {
            OldOperationRow(f, version, range, 16, 31, 11, 13);
            OldOperationRow(f, version, range, 32, 33, 14, 14);
        }
        EndList(f);
        delete ops;
        ops = dynamic_cast<TOperationFamily *>(v->Project->CreateNewKvorObject(u"TOperationFamily"_s));
        ASSERT_NE(ops, nullptr);
        TMemoryStream stream;
        FillStream(stream, f.Result());
        {
            TStreamFormatVersionGuard guard(version);
            ops->LoadFromStream(stream);
        }
        EXPECT_EQ(stream.Remaining(), 0) << version;
        const auto row = [&](qint16 Group, qint16 Ident) { return ops->TTreeFamily::FindItemWord(Group, Ident); };
        const bool before11 = version < 11, before14 = version < 14, upTo22 = version <= 22;
        EXPECT_EQ(v->Find(21, 4, 19) == nullptr, before11) << version;
        ASSERT_NE(row(32, 19), nullptr) << version;
        EXPECT_EQ(row(32, 19)->GetSValue(2), before11 ? Cur(70) : Currency()) << version;
        EXPECT_EQ(row(16, 4)->GetParentIdentNo(), before11 ? 0 : 5) << version;
        EXPECT_EQ(row(16, 4)->GetOrder(), before11 ? 20 : 7) << version;
        ASSERT_NE(row(16, 31), nullptr) << version;
        ASSERT_NE(row(32, 33), nullptr) << version;
        EXPECT_EQ(row(16, 31)->GetSValue(3), before14 ? Cur(11) : Currency()) << version;
        EXPECT_EQ(row(32, 33)->GetSValue(3), before14 ? Cur(14) : Currency()) << version;
        EXPECT_EQ(row(16, 100) == nullptr, upTo22) << version;
        EXPECT_EQ(row(16, 101)->GetParentIdentNo(), upTo22 ? 0 : 100) << version;
        EXPECT_EQ(row(48, 0)->GetName(), upTo22 ? u"Результат от прочей деятельности"_s : u"Статья 0"_s) << version;
        EXPECT_EQ(row(32, 0)->GetName(), upTo22 ? u"Прочие расходы"_s : u"Статья 0"_s) << version;
        // Every row of the operating income and expenses is there once.
        int banks = 0;
        for (int k = 0; k < ops->GetCount(); ++k)
            if (auto *item = dynamic_cast<TKvorItem *>(ops->GetItems(k)); item && item->GetGroupNo() == 32 &&
                                                                            item->GetIdentNo() == 19)
                ++banks;
        EXPECT_EQ(banks, 1) << version;
        // The upgraded section links with the variant.
        EXPECT_NO_THROW(v->Link()) << version;
        EXPECT_EQ(ops->OperRoot(), row(48, 0)) << version;
    }
}

TEST_F(OperationFamilies, ADeletedOldBankChargeRowDeletesItsSuccessor)
{
    Make();
    TKvorItem *old = v->Row(21, 4, 19, {efDELETED});
    old->SetSValue(2, Cur(70));
    HandMadeFile f;
    FamilyHead(f, kOperationFamilyNo);
    BeginList(f, 3);
    OldOperationRow(f, 10, range, 48, 0, 0, 0);
    OldOperationRow(f, 10, range, 16, 0, 0, 1);
    OldOperationRow(f, 10, range, 32, 0, 0, 2);
    EndList(f);
    delete ops;
    ops = dynamic_cast<TOperationFamily *>(v->Project->CreateNewKvorObject(u"TOperationFamily"_s));
    ASSERT_NE(ops, nullptr);
    TMemoryStream stream;
    FillStream(stream, f.Result());
    {
        TStreamFormatVersionGuard guard(10);
        ops->LoadFromStream(stream);
    }
    TKvorItem *bank = ops->TTreeFamily::FindItemWord(32, 19);
    ASSERT_NE(bank, nullptr);
    EXPECT_TRUE(bank->FlagSet(kFlagDeleted));
    EXPECT_EQ(bank->GetSValue(2), Currency());
    EXPECT_EQ(v->Find(21, 4, 19), nullptr);
}

TEST_F(OperationFamilies, AnOlderDebtSectionIsReadByItsFormatAndTakesTheRecoveredBudgetDebt)
{
    // Rows were stored without their key before format 3 and without their
    // value count before 27; partner debts came with format 9; before 14 the
    // budget debt (48, 10) also stood for what was recovered (48, 11).
    for (qint32 version : {2, 8, 13, 14, 27}) {
        Make();
        TKvorItem *budget = debts->FindItemWord(48, 10);
        TKvorItem *recovered = debts->FindItemWord(48, 11);
        ASSERT_NE(budget, nullptr);
        ASSERT_NE(recovered, nullptr);
        HandMadeFile f;
        BeginList(f, 2);
        for (auto [ident, value] : {std::pair<qint16, double>{10, 5}, {11, 0}}) {
            if (version >= 3)
                f.Int(48).Int(ident);
            ItemHead(f, version,
                     {.Group = 48, .Ident = ident, .Fields = 1, .Columns = range + 1, .Values = {{{0, 2}, value}}});
        }
        EndList(f);
        TMemoryStream stream;
        FillStream(stream, f.Result());
        {
            TStreamFormatVersionGuard guard(version);
            debts->LoadTailFromStream(stream);
        }
        EXPECT_EQ(stream.Remaining(), 0) << version;
        EXPECT_EQ(budget->GetSValue(2), Cur(5)) << version;
        EXPECT_EQ(recovered->GetSValue(2), version < 14 ? Cur(5) : Currency()) << version;
    }
}

TEST_F(OperationFamilies, OpeningExciseBeyondTheVatLineIsReportedFromTheBasePeriodOnly)
{
    Make();
    // The opening balance is the test's own.
    delete dynamic_cast<TFamily *>(v->Project->GetFamilies(104));
    auto *vatLine = new TestMatrixItem(new TestInputFamily(v->Project), 0, 2200);
    vatLine->SetData(Cur(100), 0, 0);
    auto *materials = v->Row<OperationKindRow>(21, 2, 91);
    TKvorItem *budget = debts->Budget();
    ASSERT_NE(budget, nullptr);
    auto *master = dynamic_cast<TDataItem *>(budget)->GetMaster();
    master->SetImportFamily(104);
    master->SetImportGroupNo(0);
    master->SetImportIdentNo(2200);

    const auto problems = [&] { return EcoProblems(debts->ErrorList(), 11355); };
    struct Case {
        double Excise;
        int From;
        double Opening;
        std::size_t Problems;
    };
    for (const Case &c : {Case{40, 0, 60, 0}, Case{150, 1, 0, 0}, Case{150, 0, -50, 1}, Case{100, 0, 0, 0}}) {
        materials->Kinds[{0, 19}] = Cur(c.Excise);
        budget->SetSValue(0, Currency());
        debts->SetModified(true);
        debts->Evaluate(c.From, range);
        EXPECT_EQ(problems().size(), c.Problems) << c.Excise << " from " << c.From;
        if (c.From == 0)
            EXPECT_EQ(budget->GetSValue(0), Cur(c.Opening)) << c.Excise;
    }
    debts->SetModified(true);
    debts->Evaluate(0, range);
    materials->Kinds[{0, 19}] = Cur(150);
    debts->SetModified(true);
    debts->Evaluate(0, range);
    const std::vector<EcoProblem> found = problems();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Period, 0);
    EXPECT_TRUE(found[0].Text.startsWith(u"Сумма акцизов, приходящаяся на остатки"_s)) << qPrintable(found[0].Text);
    EXPECT_TRUE(found[0].Text.contains(u"50"_s)) << qPrintable(found[0].Text);
}

} // namespace
