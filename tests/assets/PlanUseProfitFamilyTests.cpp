// The planned use of profit: its rows follow the global list, evaluation
// sums the two trees, and files of format 10 and older get (96, 1) from the
// plan's balance data.
#include "assets/OldRowStreams.h"
#include "assets/PlanUseProfitFamily.h"
#include "common/EcoFixtures.h"
#include "core/StreamFormat.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct UseProfitPlan {
    UseProfitPlan()
    {
        family = new TPlanUseProfitFamily(v.Project);
        for (qint16 ident : {qint16(10100), qint16(10200), qint16(10300)})
            v.Row(110, 6, ident)->SetSValue(2, Cur(ident / 100));
        v.Link();
    }
    TKvorItem *Row(qint16 Ident) { return family->FindItemWord(96, Ident); }

    struct Registered {
        Registered() { RegisterEcoFixtureClasses(); }
    } registered;
    TestFamilySets sets;
    EcoVariant v{Plan};
    TPlanUseProfitFamily *family = nullptr;
};

TEST(PlanUseProfitFamily, EvaluationSumsTheDistributionAndTheFinancingTrees)
{
    UseProfitPlan p;
    EXPECT_EQ(p.family->GetPriority(), 56);
    EXPECT_EQ(p.Row(21)->GetParent(), p.Row(20));
    p.Row(21)->SetSValue(3, Cur(5));
    p.Row(22)->SetSValue(3, Cur(7));
    p.Row(31)->SetSValue(3, Cur(11));
    p.family->Evaluate(1, p.v.Project->GetRange());
    EXPECT_EQ(p.Row(20)->GetSValue(3), Cur(12));
    EXPECT_EQ(p.Row(30)->GetSValue(3), Cur(11));
    // A row that has sub-rows is their sum, not typed.
    EXPECT_TRUE(p.Row(20)->GetNoEdit());
    EXPECT_FALSE(p.Row(21)->GetNoEdit());
}

TEST(PlanUseProfitFamily, FilesOfVersionTenTakeTheUseOfProfitFromTheBalanceData)
{
    for (int version : {10, 11, 24}) {
        UseProfitPlan p;
        TMemoryStream stored;
        p.family->SaveHeadToStream(stored);
        TStreamable::WriteInteger(stored, 1);
        TStreamable::WriteListBegin(stored);
        TStreamable::WriteInteger(stored, 96);
        TStreamable::WriteInteger(stored, 1);
        WriteOldRow(stored, p.Row(1), Cur(5), 2);
        TStreamable::WriteListEnd(stored);
        stored.SetPosition(0);
        delete p.family;
        p.family = new TPlanUseProfitFamily(p.v.Project);
        {
            const TStreamFormatVersionGuard reading(version);
            p.family->LoadFromStream(stored);
        }
        EXPECT_EQ(stored.Remaining(), 0) << version;
        p.family->Parse();
        // 101 + 102 + 103 from the balance data; later files keep what they stored.
        EXPECT_EQ(p.Row(1)->GetSValue(2), version <= 10 ? Cur(306) : Cur(5)) << version;
        EXPECT_EQ(p.Row(1)->GetSValue(3), Currency()) << version;
        // A second link of the section leaves the value alone.
        p.Row(1)->SetSValue(2, Cur(9));
        p.family->Parse();
        EXPECT_EQ(p.Row(1)->GetSValue(2), Cur(9)) << version;
    }
}

TEST(PlanUseProfitFamily, ASectionWithoutItsTreesCannotBeEvaluated)
{
    UseProfitPlan p;
    delete p.Row(30);
    p.family->SetModified(true);
    EXPECT_THROW(p.family->Evaluate(1, 1), EDataObjError);
}

} // namespace
