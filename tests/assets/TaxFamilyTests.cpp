// The taxes section of a plan: the rows it brings in from the global list,
// the internal totals it links, the tax options that move the property and
// land taxes, the rows of older files and of other sections, and the variants
// that cannot open.

#include "TaxFixtures.h"
#include "common/HandMadeItems.h"

#include "core/StreamFormat.h"

#include <tuple>

#include <gtest/gtest.h>

using namespace tax;

namespace {

// A plan with the real taxes section filled from the global list, the
// cost price's row of taxes (4, 35) and its salary total (0, 2).
struct TaxPlan {
    explicit TaxPlan(const AssetRecipe &R = {}) : v(R)
    {
        GlobalTaxList(v);
        if (auto *old = dynamic_cast<TFamily *>(v.Project->GetFamilies(23)))
            delete old;
        Taxes = new TTaxFamily(v.Project);
        v.Project->SortFamilies();
        Taxes->AddStdTaxItems(-1, -1, {});
        if (!v.Find(21, 4, 35))
            v.Row(21, 4, 35, {efSUBTOTAL});
        // The salary total whose payment the payment section keeps.
        if (!v.Find(21, 0, 2))
            v.Row(21, 0, 2, {efSUBTOTAL});
    }
    TKvorItem *Row(qint16 Group, qint16 Ident) { return Taxes->FindItemWord(Group, Ident); }
    int IndexUnderCostTax(TKvorItem *Item) { return Taxes->CostTax()->IndexOf(Item); }

    TaxVariant v;
    TTaxFamily *Taxes = nullptr;
};

} // namespace

TEST(TaxFamily, ParseLinksTheInternalTotalsAndDropsTheAccidentRowOfPlansFrom2012)
{
    TaxPlan p({.From = EncodeDate(2012, 4, 1), .To = EncodeDate(2013, 3, 1)});   // the plan starts on 1 March
    TKvorItem *accident = p.Row(6, 104);
    ASSERT_NE(accident, nullptr);
    accident->SetData(Cur(7), 2, 2);
    p.v.Link();
    EXPECT_TRUE(accident->EcoFlagSet(efDELETED));
    EXPECT_EQ(ValueOf(accident, 2, 2), 0);
    EXPECT_TRUE(p.Row(6, 9)->GetName().endsWith(u" (страховые взносы)"_s));
    EXPECT_TRUE(p.Row(6, 106)->EcoFlagSet(efADDINSURANCETAX));

    ASSERT_NE(p.Taxes->CostTax(), nullptr);
    EXPECT_EQ(p.Row(6, 35), p.Taxes->CostTax());
    EXPECT_GE(p.IndexUnderCostTax(p.Row(6, 9)), 0);
    EXPECT_EQ(p.Row(48, 9)->GetParent(), p.Taxes->FinTax());
    EXPECT_EQ(p.Row(64, 1)->GetParent(), p.Taxes->CTotal());
    EXPECT_EQ(p.Taxes->SumNDS(), p.Row(0, 1));
    EXPECT_NE(p.Row(2048, 0), nullptr);
    EXPECT_NE(p.Row(0, 9), nullptr);

    // Linking again builds the totals anew without losing a row.
    p.v.Link();
    EXPECT_EQ(p.Row(48, 9)->GetParent(), p.Taxes->FinTax());
    EXPECT_EQ(p.Taxes->FinTax()->IndexOf(p.Row(48, 9)) >= 0, true);
}

TEST(TaxFamily, TaxOptionsPutThePropertyTaxFirstAndTheLandTaxSecondIntoTheCostPrice)
{
    TaxPlan p;
    p.v.Link();
    TKvorItem *property = p.Row(48, 9);
    TKvorItem *land = p.Row(48, 12);
    // The variant's options follow the sections; here the section alone is switched.
    p.Taxes->SetLandTaxInMainCost(true);
    EXPECT_EQ(land->GetParent(), p.Taxes->CostTax());
    EXPECT_EQ(p.IndexUnderCostTax(land), 0);
    p.Taxes->SetPropertyTaxInMainCost(true);
    EXPECT_EQ(property->GetParent(), p.Taxes->CostTax());
    EXPECT_EQ(p.IndexUnderCostTax(property), 0);
    EXPECT_EQ(p.IndexUnderCostTax(land), 1);
}

TEST(TaxFamily, OldFilesGetTheirInsuranceRowsAndAnOldUserRowANewIdent)
{
    TaxPlan p;
    for (qint16 ident : {101, 105, 106, 107})
        delete p.Row(6, ident);
    delete p.Row(0, 200);
    p.v.Row<TTaxesItem>(23, 48, 11, {efTAX});
    p.v.Link();
    for (qint16 ident : {101, 105, 106, 107})
        EXPECT_NE(p.Row(6, ident), nullptr) << ident;
    EXPECT_NE(p.Row(0, 200), nullptr);
    EXPECT_EQ(p.Row(48, 11), nullptr);
    int users = 0;
    for (int i = 0; i < p.Taxes->GetCount(); ++i)
        if (auto *row = dynamic_cast<TKvorItem *>(p.Taxes->GetItems(i)); row && row->GetGroupNo() == 48 && row->GetIdentNo() >= 256)
            ++users;
    EXPECT_EQ(users, 1);
}

TEST(TaxFamily, AnOlderSectionIsReadAndUpgradedByItsFormat)
{
    // Up to format 32 the insurance rows lacked their mark and the row (0,
    // 210) stood for (0, 200); up to 10 the rows of group 0 were missing, a
    // row kept three value rows and the VAT rows took their bases elsewhere;
    // before 25 the land tax (48, 12) was missing.
    for (qint32 version : {10, 11, 24, 25, 32, 33}) {
        TaxPlan p;
        const int columns = p.v.Range() + 1;
        const int fields = version <= 10 ? 3 : 7;
        HandMadeFile f;
        FamilyHead(f, 23);
        struct Stored {
            qint16 Group, Ident, Parent;
            qint32 Order;
            const char16_t *Name;
        };
        const Stored rows[] = {{6, 9, 0, 1, u"Страховые взносы"},  {6, 101, 9, 2, u"Взносы на травматизм"},
                               {0, 210, 1, 3, u"Старая база"},     {0, 200, 0, 5, u"База налога"},
                               {1, 1, 0, 6, u"НДС по продукции"}, {2048, 1, 0, 7, u"НДС по материалам"}};
        BeginList(f, qint32(std::size(rows)));
        for (const Stored &r : rows) {
            f.Str(u"TTaxesItem"_s);
            EcoItemHead(f, version,
                        {.Group = r.Group, .Ident = r.Ident, .ParentGroup = r.Group, .Parent = r.Parent,
                         .Order = r.Order, .Fields = fields, .Columns = columns,
                         .Values = {{{fields - 1, 2}, double(r.Ident)}}, .Name = QString::fromUtf16(r.Name),
                         .Letters = TEcoFlags{efTAX}});
        }
        EndList(f);
        delete p.Taxes;
        p.Taxes = dynamic_cast<TTaxFamily *>(p.v.Project->CreateNewKvorObject(u"TTaxFamily"_s));
        ASSERT_NE(p.Taxes, nullptr);
        TMemoryStream stream;
        FillStream(stream, f.Result());
        {
            TStreamFormatVersionGuard guard(version);
            p.Taxes->LoadFromStream(stream);
        }
        EXPECT_EQ(stream.Remaining(), 0) << version;
        EXPECT_EQ(StoredValue(p.Row(6, 101), fields - 1, 2), Cur(101)) << version;
        for (qint16 ident : {9, 101})
            EXPECT_EQ(p.Row(6, ident)->EcoFlagSet(efINSURANCETAX), version <= 32) << version << " " << ident;
        ASSERT_NE(p.Row(0, 200), nullptr) << version;
        if (version <= 32) {
            EXPECT_EQ(p.Row(0, 210), nullptr) << version;
            EXPECT_EQ(p.Row(0, 200)->GetName(), u"База налога"_s) << version;
            EXPECT_EQ(p.Row(0, 200)->GetOrder(), 5) << version;
            EXPECT_EQ(p.Row(0, 200)->GetParentIdentNo(), 0) << version;
            // The values are the old row's.
            EXPECT_EQ(StoredValue(p.Row(0, 200), fields - 1, 2), Cur(210)) << version;
        } else {
            ASSERT_NE(p.Row(0, 210), nullptr) << version;
            EXPECT_EQ(p.Row(0, 210)->GetName(), u"Старая база"_s) << version;
            EXPECT_EQ(StoredValue(p.Row(0, 200), fields - 1, 2), Cur(200)) << version;
        }
        EXPECT_EQ(p.Row(0, 22) != nullptr, version <= 10) << version;
        EXPECT_EQ(p.Row(48, 12) != nullptr, version < 25) << version;
        // Up to 10 the VAT rows take their bases from the partners section.
        const auto import = [](TKvorItem *Row) {
            return std::tuple(Row->GetImportFamily(), Row->GetImportGroupNo(), Row->GetImportIdentNo());
        };
        using Key = std::tuple<qint16, qint16, qint16>;
        const bool relinked = version <= 10;
        EXPECT_EQ(import(p.Row(1, 1)), relinked ? Key(80, 12000, 1) : Key(0, 0, 0)) << version;
        EXPECT_EQ(import(p.Row(2048, 1)), relinked ? Key(80, 18000, 2) : Key(0, 0, 0)) << version;
    }
}

TEST(TaxFamily, AStoredRowOfAnotherSectionIsARefusedChild)
{
    // Rows of other kinds, even economic ones, are no tax rows.
    for (const char16_t *foreign : {u"TCostItem", u"TPlanEcoItem", u"TPartnerItem"}) {
        TaxPlan p;
        HandMadeFile f;
        FamilyHead(f, 23);
        BeginList(f, 1);
        f.Str(QString::fromUtf16(foreign));
        TMemoryStream stream;
        FillStream(stream, f.Result());
        auto *section = dynamic_cast<TTaxFamily *>(p.v.Project->CreateNewKvorObject(u"TTaxFamily"_s));
        ASSERT_NE(section, nullptr);
        try {
            section->LoadFromStream(stream);
            ADD_FAILURE() << "read";
        } catch (const EReadError &e) {
            EXPECT_EQ(e.Message(), u"Раздел 23 содержит строку недопустимого вида."_s);
        }
        delete section;
    }
}

TEST(TaxFamily, AVariantWithoutARowTheSectionNeedsDoesNotOpen)
{
    for (const auto &[group, ident] : {std::pair<qint16, qint16>{6, 9}, {0, 1}}) {
        TaxPlan p;
        delete p.Row(group, ident);
        EXPECT_THROW(p.Taxes->Parse(), EDataObjError) << group << "," << ident;
    }
    // Without its global list an older section cannot take its standard rows.
    TaxPlan p;
    delete p.Row(0, 200);
    delete p.v.Manager->GetFamilyManager()->SearchObject(10023, 0, 0);
    EXPECT_THROW(p.Taxes->Parse(), EDataObjError);
}

TEST(TaxFamily, AStandardRowIsNeverAddedTwice)
{
    TaxPlan p;
    const int count = p.Taxes->GetCount();
    p.Taxes->AddStdTaxItems(-1, -1, TEcoFlags{efNOECXN});
    p.Taxes->AddStdTaxItems(0, -1, {});
    EXPECT_EQ(p.Taxes->GetCount(), count);
    delete p.Row(48, 12);
    p.Taxes->AddStdTaxItems(48, 12, {});
    ASSERT_NE(p.Row(48, 12), nullptr);
    EXPECT_STREQ(p.Row(48, 12)->ClassName(), "TLandTaxItem");
    EXPECT_EQ(p.Taxes->GetCount(), count);
}

TEST(TaxFamily, AnOldInvestmentPlanThatIsItsOwnBasicPlanKeepsOnlyTheTaxesOfItsAgriculturalTaxOption)
{
    // The test variants are number 12; only a basic plan of that number counts.
    for (const auto &[basis, dropped] : {std::pair{12, true}, {13, false}}) {
        TaxPlan p({.Agro = true});
        TProjectCreateStruct record;
        KvorInitProjectCreateStruct(&record);
        p.v.Project->AskParam(&record);
        record.PrjProjectType = ptInvestOld;
        record.PrjBasisPlanVar = basis;
        p.v.Project->CreateParam(&record);
        ASSERT_TRUE(p.v.Project->GetHasBasicPlanPrj());
        ASSERT_NE(p.Row(64, 1), nullptr);
        p.v.Link();
        // The profit tax is no tax of an enterprise that pays the unified agricultural tax.
        EXPECT_EQ(p.Row(64, 1) == nullptr, dropped) << basis;
        EXPECT_NE(p.Row(6, 1), nullptr) << basis;
    }
}

TEST(TaxFamily, TheWindowsExpandRulesReachTheTotalsOutsideTheRowList)
{
    TaxPlan p;
    std::vector<TKvorItem *> expanded;
    struct HookGuard {
        ~HookGuard() { ItemExpandHook = nullptr; }
    } guard;
    ItemExpandHook = [&](TKvorItem *Item) { expanded.push_back(Item); };
    p.v.Link();
    for (TKvorItem *total : {static_cast<TKvorItem *>(p.Taxes->SumNDS()), static_cast<TKvorItem *>(p.Taxes->CostTax()),
                             static_cast<TKvorItem *>(p.Taxes->FinTax()), static_cast<TKvorItem *>(p.Taxes->CTotal())}) {
        ASSERT_NE(total, nullptr);
        EXPECT_NE(std::find(expanded.begin(), expanded.end(), total), expanded.end()) << total->GetName().toStdString();
    }
}

// A copy into a plan that ends later makes the same rows, dated as in the
// source, and carries the rate of the source's last period forward.
TEST(TaxFamily, ACopyIntoALongerPlanCarriesTheLastRateForward)
{
    constexpr int kRate = 2;
    TaxPlan from;                                                                    // Feb 2012 .. Jan 2013
    TaxPlan to({.From = EncodeDate(2012, 4, 1), .To = EncodeDate(2013, 7, 1)});      // Apr 2012 .. Jun 2013
    from.v.Link();
    to.v.Link();
    TKvorItem *property = from.Row(48, 9);
    const int range = from.v.Range();
    const int may = from.v.Project->IndexOfDate(EncodeDate(2012, 5, 1));
    property->SetData(Cur(1500), may, kRate);
    property->SetData(Cur(2200), range, kRate);
    from.Taxes->CloneItems(to.Taxes);
    EXPECT_EQ(to.Taxes->GetCount(), from.Taxes->GetCount());
    TKvorItem *copy = to.Row(48, 9);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ValueOf(copy, to.v.Project->IndexOfDate(EncodeDate(2012, 5, 1)), kRate), 1500);
    const int end = to.v.Project->IndexOfDate(from.v.Project->GetDate(range));
    ASSERT_GT(end, 0);
    ASSERT_LT(end, to.v.Range());
    for (int t = end; t <= to.v.Range(); ++t)
        EXPECT_EQ(ValueOf(copy, t, kRate), 2200) << t;
}
