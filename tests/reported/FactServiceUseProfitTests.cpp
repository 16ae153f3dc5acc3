// The reported service rows of a service fact variant made from its
// template (a new quantity by the section's factor, money before the
// denomination) and the use of profit read from older files only.
#include "common/EcoFixtures.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "economics/EcoConsts.h"
#include "economics/OneDataItems.h"
#include "reported/FactGainFamily.h"
#include "reported/FactServiceItems.h"
#include "reported/UseProfitFamily.h"
#include "reported/UseProfitFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Drives reported rows through their setters, the tail of a stream and a saved file. Each test
// builds a variant from a recipe made by Fact, adds rows with MakeRow and reads the results back
// from the rows or their family. The family sets are shared by the whole process: SetUp installs
// them before a variant is built, and TearDown puts the fixture sets back, also when a fatal
// assertion has ended the test.
class ReportedRows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterEcoFixtureClasses();
        InitFamilySets();   // the program's sets, as the templates are made with
    }
    void TearDown() override { InitEcoFixtureFamilySets(); }

    static TVariantRecipe Fact(TCalcType Kind)
    {
        TVariantRecipe recipe;
        recipe.Kind = Kind;
        recipe.PlanType = ptFact;
        return recipe;
    }
    // The record is filled before CreateParam, and SetParent then hangs the row under the parent
    // its numbers name. With a null Parent the record keeps its initial parent numbers and the row
    // stands as a root. The row is listed in Family.
    template <class T>
    static T *MakeRow(TFamily *Family, qint16 Group, qint16 Ident, TKvorItem *Parent)
    {
        auto *row = new T(Family);
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        record.ItemGroupNo = Group;
        record.ItemIdentNo = Ident;
        record.ItemName = u"Статья %1"_s.arg(Ident);
        if (Parent) {
            record.ItemParentGroupNo = Parent->GetGroupNo();
            record.ItemParentIdentNo = Parent->GetIdentNo();
        }
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        if (Parent)
            row->SetParent(Parent);
        return row;
    }
};

} // namespace

TEST_F(ReportedRows, ANewServiceQuantityMovesTheValueOrThePrice)
{
    EcoVariant v(Fact(etSERVICE));
    auto *revenue = dynamic_cast<TFactGainFamily *>(v.Project->GetFamilies(eco::kFactGainFamily));
    ASSERT_NE(revenue, nullptr);
    auto *cleaning = MakeRow<TFactServiceItem>(revenue, 1, 301, revenue->Root());
    v.Project->ParseFamilies();
    // Factor 0 keeps the price: 150 * 2 = 300. Factors 1 and 2 keep the value and divide it: 300 /
    // 4 = 75 and 300 / 3 = 100. Nothing is divided by a quantity of 0: the old price of 90 becomes
    // 0 and the value stays 300.
    const struct {
        int Factor;
        int S, C, N;
        int ExpectedS, ExpectedC;
    } cases[] = {
        {0, 0, 150, 2, 300, 150},   // value follows the quantity
        {1, 300, 0, 4, 300, 75},    // price follows
        {1, 300, 90, 0, 300, 0},    // nothing sold: no price
        {2, 300, 0, 3, 300, 100},
    };
    int p = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.Factor << " quantity " << c.N);
        revenue->DoSetCurrentFactor(c.Factor);
        // Inside an update the setters only store; otherwise setting one of the three could
        // already re-derive another and spoil the starting numbers.
        cleaning->RunInUpdate([&] {
            cleaning->SetSValue(p, Cur(c.S));
            cleaning->SetCValue(p, Cur(c.C));
            // Starts from a quantity other than the one under test, 1 before a 0 and 0 before the
            // rest, so that SetNValue below makes a real change.
            cleaning->SetNValue(p, Cur(c.N == 0 ? 1 : 0));
        });
        // Cleared after the preparation, so the flag checked below can only come from the new
        // quantity.
        revenue->SetModified(false);
        cleaning->SetNValue(p, Cur(c.N));
        EXPECT_EQ(cleaning->GetSValue(p), Cur(c.ExpectedS));
        EXPECT_EQ(cleaning->GetCValue(p), Cur(c.ExpectedC));
        EXPECT_TRUE(revenue->GetModified());
        ++p;
    }
}

TEST_F(ReportedRows, ServiceMoneyBeforeTheDenominationReadsInThousands)
{
    TVariantRecipe recipe = Fact(etSERVICE);
    // The range gives 24 monthly periods on both sides of the denomination of 1 January 1998.
    // Period 1 is January 1997, where 5'000'000 reads as 5'000'000 / 1000 = 5000.
    recipe.From = EncodeDate(1997, 1, 1);
    recipe.To = EncodeDate(1998, 12, 1);
    recipe.CurrencyCode = 810;
    EcoVariant v(recipe);
    auto *revenue = dynamic_cast<TFactGainFamily *>(v.Project->GetFamilies(eco::kFactGainFamily));
    ASSERT_NE(revenue, nullptr);
    for (TServiceGainItem *row : {static_cast<TServiceGainItem *>(MakeRow<TFactServiceItem>(revenue, 1, 301, revenue->Root())),
                                  static_cast<TServiceGainItem *>(MakeRow<TFactMainServiceItem>(revenue, 1, 302, revenue->Root()))}) {
        SCOPED_TRACE(row->ClassName());
        row->RunInUpdate([&] {
            row->SetSValue(1, Cur(5'000'000));
            row->SetSValue(24, Cur(5'000'000));
        });
        EXPECT_EQ(row->GetSRValue(1), Cur(5000));
        EXPECT_EQ(row->GetSRValue(24), Cur(5'000'000));   // December 1998: after the denomination
    }
}

TEST_F(ReportedRows, UseOfProfitIsReadFromOldFilesAndNeverWritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"000012.var"_s);
    {
        EcoVariant v(Fact(etPRODUCTION));
        auto *family = dynamic_cast<TUseProfitFamily *>(v.Project->GetFamilies(11));
        ASSERT_NE(family, nullptr);
        // The rows an old file gives.
        auto *root = MakeRow<TOneDataEcoItem>(family, 8192, 0, nullptr);
        MakeRow<TOneDataEcoItem>(family, 8192, 50, root);
        MakeRow<TOneDataEcoItem>(family, 8192, 20, root);
        // User idents start at 256 however low the idents in use are: with 0, 20 and 50 present
        // the next is 256, and 257 once 256 is taken.
        EXPECT_EQ(family->GetNextUserIdent(8192), 256);
        bool user = true;
        EXPECT_EQ(family->GetInfo(TInfoDst(&user), 663, 8192, 0), 663);
        EXPECT_FALSE(user);
        auto *mine = MakeRow<TOneDataEcoItem>(family, 8192, family->GetNextUserIdent(8192), root);
        EXPECT_EQ(mine->GetIdentNo(), 256);
        EXPECT_EQ(family->GetNextUserIdent(8192), 257);
        EXPECT_EQ(family->GetInfo(TInfoDst(&user), 663, 8192, 0), 663);
        EXPECT_TRUE(user);
        EXPECT_EQ(family->GetInfo(TInfoDst(&user), 663, 8192, 99), 0);

        // Format 10 and older kept a row (8192, 50) the section has lost since.
        for (qint32 version : {10, 11}) {
            SCOPED_TRACE(version);
            // Deleting a row takes it out of the family, so item 0 is the next one until none is
            // left. The rows checked below then come from the stream alone.
            while (family->GetCount() > 0)
                delete family->GetItems(0);
            TMemoryStream stream(UseProfitTail(v.Project->GetRange(), version));
            {
                // The version holds only while the guard lives, so the tail is loaded inside this
                // block.
                const TStreamFormatVersionGuard reading(version);
                family->LoadTailFromStream(stream);
            }
            EXPECT_EQ(stream.Remaining(), 0);
            EXPECT_EQ(family->FindItemWord(8192, 50) != nullptr, version == 11);
            TKvorItem *dividends = family->FindItemWord(8192, 20);
            ASSERT_NE(dividends, nullptr);
            EXPECT_EQ(dividends->GetName(), u"Статья 20"_s);
            EXPECT_EQ(dividends->GetSValue(3), Cur(42));
        }
        // Linking puts the rows read under their root, and computes nothing.
        v.Link();
        EXPECT_EQ(family->FindItemWord(8192, 20)->GetParent(), family->FindItemWord(8192, 0));
        EXPECT_EQ(family->FindItemWord(8192, 0)->GetSValue(3), Cur(42));
        // Saved while the family still holds rows; otherwise the empty section found after
        // reopening would prove nothing.
        v.Project->SaveToFile(file);
    }
    EcoVariant again(file);
    ASSERT_NE(again.Project->GetFamilies(11), nullptr);
    EXPECT_EQ(again.Project->GetFamilies(11)->GetCount(), 0);
}
