// The reported revenue (2) and profit (3) families on a small fact variant
// with its reported costs: their standard rows, the sales result and the
// profit total, and what they do with sections of older files.
#include "common/HandMadeItems.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "economics/FactFamiliesFixtures.h"
#include "shell/Projects.h"

#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks the reported revenue and profit families on a FactCosts fixture, which holds a fact
// variant with its costs. A test adds or deletes rows, links the sections with Link(),
// recalculates from the revenue on and reads the totals. Rows have to be in place before linking,
// because linking is what ties the sections together and adds standard rows. For older files a
// version guard is held while a section is read or parsed, and pairs of versions on both sides of
// a change show where the conversion ends.
class FactGainProfit : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterFactFamilyStandIns(); }
};

// The cast gives null when the project has no such family or one of another class.
TFactGainFamily *Revenue(FactCosts &f)
{
    return dynamic_cast<TFactGainFamily *>(f.v.Project->GetFamilies(eco::kFactGainFamily));
}
TFactProfitFamily *Profit(FactCosts &f)
{
    return dynamic_cast<TFactProfitFamily *>(f.v.Project->GetFamilies(eco::kFactProfitFamily));
}
// Every family from the revenue on, as an edit in the window recalculates them.
void Recalc(FactCosts &f)
{
    auto *project = dynamic_cast<TProject *>(f.v.Project);
    // Starts at period 1, so the base period 0 is left as it was.
    project->RecalcProject(eco::kFactGainFamily, 1, project->GetRange());
}
// Links Family as it is linked while a file of Version is read.
void LinkAsOfVersion(TFamily *Family, qint32 Version)
{
    // The guard lasts until the function returns, so only this Parse() sees the old version.
    const TStreamFormatVersionGuard reading(Version);
    Family->Parse();
}

} // namespace

TEST_F(FactGainProfit, SalesResultAndProfitTotalSumWhatTheSectionsLinkIn)
{
    FactCosts f;
    auto *product = f.v.Row<TEcoItem>(eco::kFactGainFamily, 1, 300, {}, f.gain);
    auto *overhead = f.Row(4, 300, {}, f.indirect);
    TKvorItem *other = f.v.Find(eco::kFactProfitFamily, 4096, 0);
    auto *loss = f.v.Row<TEcoItem>(eco::kFactProfitFamily, 128, 300, {efNEGATIVE}, f.v.Find(eco::kFactProfitFamily, 128, 0));
    // The rows are added first: linking puts the sections together from the rows it finds.
    f.v.Link();
    ASSERT_NE(Revenue(f), nullptr);
    EXPECT_EQ(f.v.Project->GetGainItem(), f.gain);
    // The revenue total and the root of the costs come from other families; linking has to make
    // them members of the sales result, or it would have nothing to sum.
    EXPECT_GE(f.profit->IndexOf(f.gain), 0);
    EXPECT_GE(f.profit->IndexOf(f.root), 0);

    // The costs count against the revenue, as the templates mark them.
    f.root->SetEcoFlags(TEcoFlags{efNEGATIVE}, true);
    product->SetSValue(2, Cur(1000));
    overhead->SetSValue(2, Cur(400));
    f.Income()->SetSValue(2, Cur(450));   // the costs report what the income statement gives
    other->SetSValue(2, Cur(50));
    loss->SetSValue(2, Cur(30));
    Recalc(f);
    // 1000 - 450 = 550. The overhead of 400 does not count beside the figure of the income
    // statement; with it the result would be 600.
    EXPECT_EQ(f.profit->GetSValue(2), Cur(550));            // revenue less the costs linked in
    // 550 + 50 - 30 = 570: the efNEGATIVE flag makes the last row count as a deduction.
    EXPECT_EQ(Profit(f)->Root()->GetSValue(2), Cur(570));   // + other activities - the negative row
}

TEST_F(FactGainProfit, ActiveFactorOutsideItsRangeIsValue)
{
    FactCosts f;
    f.v.Link();
    TFactGainFamily *family = Revenue(f);
    EXPECT_EQ(family->DoGetCurrentFactor(), 2);
    family->DoSetCurrentFactor(1);
    EXPECT_EQ(family->DoGetCurrentFactor(), 1);
    // A factor out of range is neither refused nor ignored: it resets the choice to 0 instead of
    // leaving the 1 set before.
    family->DoSetCurrentFactor(3);
    EXPECT_EQ(family->DoGetCurrentFactor(), 0);
}

TEST_F(FactGainProfit, NetRevenueAndDifferenceStandOutsideTheTree)
{
    FactCosts f;
    f.v.Link();
    TFactGainFamily *family = Revenue(f);
    ASSERT_NE(family->FindItemWord(0, 3), nullptr);
    ASSERT_NE(family->FindItemWord(0, 6), nullptr);
    // FindItemWord() finds the row by its key, but a negative index means that it is not among the
    // members of the tree, so it cannot be added to the totals a second time.
    EXPECT_LT(family->IndexOf(family->FindItemWord(0, 3)), 0);
    EXPECT_EQ(family->FindItemWord(0, 6)->GetImportFamily(), eco::kFactGainFamily);
    f.v.Row<TEcoItem>(eco::kFactGainFamily, 1, 300, {}, f.gain)->SetSValue(1, Cur(700));
    // The product row was added after the first link, so the sections are linked once more before
    // the recalculation.
    f.v.Link();
    Recalc(f);
    // No income statement figure: the whole entered total is the difference.
    EXPECT_EQ(family->FindItemWord(0, 6)->GetSValue(1), Cur(700));
}

TEST_F(FactGainProfit, OldProductionFilesKeptTheRevenueRowsInTheCostsSection)
{
    // Version 5 is converted and version 12 is not; the row of group 1 starts in the costs family
    // in both cases.
    for (qint32 version : {5, 12}) {
        SCOPED_TRACE(version);
        FactCosts f(etPRODUCTION, Costing);
        auto *old = f.Row<TEcoItem>(1, 301);
        LinkAsOfVersion(Revenue(f), version);
        const bool moved = version == 5;
        // The cast gives both branches of the conditional a common pointer type, which two
        // different family classes do not have by themselves.
        EXPECT_EQ(old->Owner(), moved ? static_cast<TKvorHostObject *>(Revenue(f)) : f.family);
        EXPECT_EQ(Revenue(f)->IndexOf(old) >= 0, moved);
        // Together with the line above: the row is listed in exactly one of the two families,
        // neither lost nor held twice.
        EXPECT_EQ(f.family->IndexOf(old) >= 0, !moved);
    }
}

TEST_F(FactGainProfit, OldAgroSectionsGetRevenueAndProductRows)
{
    // Version 30 is the last one converted; from 31 on the rows keep the class they were saved
    // with.
    for (qint32 version : {30, 31}) {
        SCOPED_TRACE(version);
        FactCosts f(etAGRO, Costing);
        TFactGainFamily *family = Revenue(f);
        auto *first = f.v.Row<TEcoItem>(eco::kFactGainFamily, 1, 301, {}, f.gain);
        f.v.Row<TEcoItem>(eco::kFactGainFamily, 1, 302, {}, f.gain);
        f.gain->SetSValue(2, Cur(9));
        first->SetSValue(3, Cur(5));
        TMemoryStream stream;
        family->SaveTailToStream(stream);
        // Deleting an item also takes it out of the family, so the count falls at each turn and
        // the loop ends. The pointers f.gain and first are dead from here on.
        while (family->GetCount() > 0)
            delete family->GetItems(0);
        stream.SetPosition(0);
        {
            // The guard has a block of its own, so the version applies to the reading alone.
            const TStreamFormatVersionGuard reading(version);
            family->LoadTailFromStream(stream);
        }
        // An ASSERT, because the code below takes the items 0 to 2 without a further check.
        ASSERT_EQ(family->GetCount(), 3);
        const char *expected[] = {"TFactGainItem", "TFactProductItem", "TFactProductItem"};
        const char *kept[] = {"TFactGainItem", "TEcoItem", "TEcoItem"};
        for (int i = 0; i < 3; ++i)
            EXPECT_STREQ(family->GetItems(i)->ClassName(), version == 30 ? expected[i] : kept[i]) << i;
        auto *total = dynamic_cast<TKvorItem *>(family->GetItems(0));
        auto *product = dynamic_cast<TKvorItem *>(family->GetItems(1));
        EXPECT_EQ(total->GetIdentNo(), 0);
        // The values must survive the change of class: the total keeps its 9 and the product its
        // 5.
        EXPECT_EQ(total->GetSValue(2), Cur(9));
        EXPECT_EQ(product->GetIdentNo(), 301);
        EXPECT_EQ(product->GetSValue(3), Cur(5));
        if (version == 30) {
            // These flags are checked for the converted file only, where the rows get them along
            // with the new class.
            EXPECT_TRUE(total->EcoFlagSet(efTOTAL) && total->EcoFlagSet(efNOEDIT) && total->EcoFlagSet(efNODELETE));
            EXPECT_TRUE(product->EcoFlagSet(efHASNATDATA));
        }
    }
}

TEST_F(FactGainProfit, OtherPaymentsRowIsAddedToFactsAndDeletedInSmallEnterprises)
{
    for (TProjectType type : {ptFact, ptFactMP}) {
        TVariantRecipe recipe = EcoRecipe(Fact);
        recipe.PlanType = type;
        FactCosts f(etSERVICE, Plain, recipe);
        // For a small enterprise the row is put in by hand, so that linking has something to
        // delete. For the other type it is left out, and linking must create it.
        if (type == ptFactMP)
            f.v.Row<TEcoItem>(eco::kFactProfitFamily, 2048, 10, {}, f.v.Find(eco::kFactProfitFamily, 128, 0));
        f.v.Link();
        TKvorItem *payments = f.v.Find(eco::kFactProfitFamily, 2048, 10);
        ASSERT_NE(payments, nullptr) << type;
        if (type == ptFactMP) {
            // The row is marked as deleted, not removed, so Find() still returns it.
            EXPECT_TRUE(payments->GetDeleted());
            EXPECT_EQ(f.v.Find(eco::kFactProfitFamily, 64, 1)->GetImportGroupNo(), 111);
            continue;
        }
        EXPECT_EQ(payments->GetName(), u"Прочие платежи из прибыли"_s);
        EXPECT_EQ(payments->GetParent(), f.v.Find(eco::kFactProfitFamily, 128, 0));
        EXPECT_EQ(payments->GetImportFamily(), 107);
        EXPECT_EQ(payments->GetImportGroupNo(), 11);
        EXPECT_EQ(payments->GetImportIdentNo(), 1440);
        EXPECT_TRUE(payments->EcoFlagSet(efTOTAL) && payments->EcoFlagSet(efNOEDIT));
    }
}

TEST_F(FactGainProfit, FilesBeforeVersion24LoseTheOldPaymentRows)
{
    for (qint32 version : {23, 24}) {
        SCOPED_TRACE(version);
        FactCosts f;
        TKvorItem *total = f.v.Find(eco::kFactProfitFamily, 128, 0);
        // Three rows of group 2048 under the profit total; version 23 must drop them all and
        // version 24 must keep them all.
        for (qint16 ident : {0, 11, 12})
            f.v.Row<TEcoItem>(eco::kFactProfitFamily, 2048, ident, {}, total);
        LinkAsOfVersion(Profit(f), version);
        // Each row is looked up again by its key, since a pointer kept from before would be
        // dangling once the row is dropped.
        for (qint16 ident : {0, 11, 12})
            EXPECT_EQ(f.v.Find(eco::kFactProfitFamily, 2048, ident) != nullptr, version == 24) << ident;
        // Compares two truth values: version 23 must give the row this name, and version 24 must
        // leave it with a different one.
        EXPECT_EQ(f.v.Find(eco::kFactProfitFamily, 4096, 0)->GetName() == u"Прочая деятельность"_s, version == 23);
    }
}

TEST_F(FactGainProfit, MissingStandardRowsStopTheLink)
{
    {
        FactCosts f;
        // Takes away the sales result (128, 1). Each block builds a fixture of its own, so the row
        // deleted is the only one missing.
        delete f.v.Find(eco::kFactProfitFamily, 128, 1);
        EXPECT_THROW(f.v.Link(), Exception);
    }
    {
        FactCosts f;
        delete f.gain;
        EXPECT_THROW(f.v.Link(), Exception);
    }
}

namespace {

// The profit section of a file of the current format, written byte by byte:
// the profit total (128, 0) with the other activities (4096, 0), the rows
// (64, 1) and the sales result (128, 1) under it, less the row of key
// (LeftGroup, LeftIdent) (ident -1: none). Each row is an economic row with
// a matrix of Fields fields over Columns periods.
QByteArray ProfitSection(qint16 LeftGroup, qint16 LeftIdent, int Fields, int Columns)
{
    // The parent needs only a group: its ident is 0 in each row, and the profit total itself has
    // parent group 0.
    struct Stored {
        qint16 Group, Ident, ParentGroup;
        TEcoFlags Letters;
    };
    const Stored rows[] = {{128, 0, 0, TEcoFlags{efTOTAL}},
                           {4096, 0, 128, {}},
                           {64, 1, 128, {}},
                           {128, 1, 128, TEcoFlags{efTOTAL}}};
    HandMadeFile f;
    FamilyHead(f, eco::kFactProfitFamily);
    // The number of rows is written ahead of them, so it is counted with the same condition the
    // loop uses to leave a row out; if the two differed, the reader would lose its place.
    const qint32 kept = qint32(std::count_if(std::begin(rows), std::end(rows), [&](const Stored &r) {
        return r.Group != LeftGroup || r.Ident != LeftIdent;
    }));
    BeginList(f, kept);
    qint32 order = 0;
    for (const Stored &r : rows) {
        if (r.Group == LeftGroup && r.Ident == LeftIdent)
            continue;
        f.Str(u"TEcoItem"_s);
        // The order grows only for rows that are written, so a row left out makes no gap. Each row
        // stores group + ident as its one value, which makes it recognisable after reading: 128 +
        // 1 = 129 for the sales result.
        EcoItemHead(f, kCurrentStreamFormatVersion,
                    {.Group = r.Group, .Ident = r.Ident, .ParentGroup = r.ParentGroup, .Parent = 0,
                     .Order = ++order, .Fields = Fields, .Columns = Columns,
                     .Values = {{{0, 1}, double(r.Group + r.Ident)}}, .Letters = r.Letters});
    }
    EndList(f);
    return f.Result();
}

} // namespace

TEST_F(FactGainProfit, AFileWhoseProfitSectionLacksItsTotalsDoesNotOpen)
{
    struct Case {
        const char *What;
        qint16 Group, Ident; // the row left out of the file; ident -1: none
    };
    // The complete file is the control case: ident -1 matches no row, so all four are written and
    // the section must open. It shows that the other two fail because of the missing row and not
    // because of the hand-made bytes.
    for (const Case &c : {Case{"complete", 0, -1}, Case{"without the sales result", 128, 1},
                          Case{"without the profit total", 128, 0}}) {
        SCOPED_TRACE(c.What);
        FactCosts f;
        // The matrix size is read while the fixture's section still exists; f.profit must not be
        // used after the section is deleted below.
        const int fields = f.profit->MatrixFields();
        const int columns = f.profit->MatrixColumns();
        ASSERT_GT(fields, 0);
        // The section the file holds takes the place of the one the fixture made.
        delete f.v.Project->GetFamilies(eco::kFactProfitFamily);
        auto *section = dynamic_cast<TFactProfitFamily *>(f.v.Project->CreateNewKvorObject(u"TFactProfitFamily"_s));
        ASSERT_NE(section, nullptr);
        TMemoryStream stream;
        FillStream(stream, ProfitSection(c.Group, c.Ident, fields, columns));
        {
            const TStreamFormatVersionGuard reading(kCurrentStreamFormatVersion);
            section->LoadFromStream(stream);
        }
        // Nothing may be left over, or the bytes written and the bytes read would not agree on the
        // format.
        EXPECT_EQ(stream.Remaining(), 0);
        // The new section was created last, so the families are put back in order before they are
        // linked.
        f.v.Project->SortFamilies();
        QString error;
        try {
            // The first guard ended with its block. Linking needs the version as well, and this
            // guard is released even when Link() throws.
            const TStreamFormatVersionGuard reading(kCurrentStreamFormatVersion);
            f.v.Link();
            TKvorItem *sales = f.v.Find(eco::kFactProfitFamily, 128, 1);
            ASSERT_NE(sales, nullptr);
            EXPECT_EQ(sales->GetParent(), f.v.Find(eco::kFactProfitFamily, 128, 0));
            // 129 can only come from the file, so the linked row is the one that was read.
            EXPECT_EQ(StoredValue(sales, 0, 1), Cur(129));
        } catch (const Exception &e) {
            error = e.Message();
        }
        // The section's own check stops the opening, naming where.
        EXPECT_EQ(error.isEmpty(), c.Ident < 0) << error.toStdString();
        // The message has to name the check of the section itself, so that an error raised
        // elsewhere does not pass for it.
        if (c.Ident >= 0)
            EXPECT_TRUE(error.contains(u"TFactProfitFamily.Parse"_s)) << error.toStdString();
    }
}
