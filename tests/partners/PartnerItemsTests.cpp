// Partner rows: shares and amounts, the repayment chain through later
// periods (also inside an update), VAT of repayments, the stream head of older
// formats, and the partner record a row must find.
#include "partners/PartnerFixtures.h"
#include "common/HandMadeItems.h"
#include "partners/SumPartnerItems.h"

#include "core/PrivateMessages.h"
#include "core/StreamFormat.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {


TEST(PartnerRow, ANewRowSettlesEverythingInThePeriod)
{
    PartnerVariant v;
    TPartnerItem *alpha = v.Partner(psCustomer, 21, u"Альфа"_s);
    alpha->SetData(Cur(1000), 2, 0);
    for (int p = 1; p <= alpha->GetRange(); ++p) {
        EXPECT_EQ(KindOf(alpha, p, 33), Raw(1000000)) << p;
        for (int k = 34; k <= 36; ++k)
            EXPECT_EQ(KindOf(alpha, p, k), Currency()) << p << " " << k;
    }
    EXPECT_EQ(KindOf(alpha, 2, 1), Cur(1000));
    EXPECT_EQ(KindOf(alpha, 2, 32), Raw(1000000));
}

TEST(PartnerRow, AmountsOfPartsBecomeShares)
{
    PartnerVariant v;
    TPartnerItem *alpha = v.Partner(psCustomer, 21, u"Альфа"_s);
    // Without a turnover an amount has no share.
    alpha->SetData(Cur(250), 3, 3);
    EXPECT_EQ(KindOf(alpha, 3, 67), Currency());
    EXPECT_EQ(KindOf(alpha, 3, 3), Currency());

    alpha->SetData(Cur(1000), 3, 0);
    alpha->SetData(Cur(250), 3, 3);
    EXPECT_EQ(KindOf(alpha, 3, 35), Raw(250000));
    EXPECT_EQ(KindOf(alpha, 3, 67), Raw(250000000));
    EXPECT_EQ(KindOf(alpha, 3, 3), Cur(250));
    // A percentage is the same share written the other way.
    alpha->SetData(Raw(100000), 3, 36);
    EXPECT_EQ(KindOf(alpha, 3, 68), Raw(100000000));
    EXPECT_EQ(KindOf(alpha, 3, 4), Cur(100));
}

// A customer with a deferral of 100 in period 1, evaluated from its customer row.
struct DeferralCase {
    PartnerVariant v;
    TPartnerItem *alpha = v.Partner(psCustomer, 21, u"Альфа"_s);
    TestCustomerRow *share = v.Customer(v.PlanRow(301), alpha);
    DeferralCase()
    {
        v.Link();
        share->Put(1, 100, 0, 0);
        alpha->SetData(Currency(), 1, 33);
        alpha->SetData(Raw(1000000), 1, 35);
        alpha->Evaluate(1, alpha->GetRange());
    }
};

TEST(PartnerRow, ARepaymentPercentageRepaysThePreviousBalance)
{
    DeferralCase c;
    TPartnerItem *alpha = c.alpha;
    ASSERT_EQ(KindOf(alpha, 1, 3), Cur(100));
    EXPECT_EQ(KindOf(alpha, 1, 78), Cur(100));

    alpha->SetData(Raw(400000), 2, 38);
    EXPECT_EQ(KindOf(alpha, 2, 6), Cur(40));
    EXPECT_EQ(KindOf(alpha, 2, 78), Cur(60));
    // The chain runs on: a percentage of period 3 planned earlier follows the new balance.
    alpha->SetData(Raw(500000), 3, 38);
    EXPECT_EQ(KindOf(alpha, 3, 6), Cur(30));
    alpha->SetData(Raw(500000), 2, 38);
    EXPECT_EQ(KindOf(alpha, 2, 6), Cur(50));
    EXPECT_EQ(KindOf(alpha, 3, 6), Cur(25));
    EXPECT_EQ(KindOf(alpha, 3, 78), Cur(25));
    EXPECT_EQ(KindOf(alpha, alpha->GetRange(), 78), Cur(25));
}

TEST(PartnerRow, ARepaymentIntoTheFirstPeriodIsIgnored)
{
    DeferralCase c;
    c.alpha->SetData(Cur(30), 1, 6);
    c.alpha->SetData(Raw(300000), 1, 38);
    EXPECT_EQ(KindOf(c.alpha, 1, 6), Currency());
    EXPECT_EQ(KindOf(c.alpha, 1, 38), Currency());
    EXPECT_EQ(KindOf(c.alpha, 1, 78), Cur(100));
}

TEST(PartnerRow, AShortRepaymentPercentageOfANonCustomerLeavesItsAmountsAlone)
{
    // Suppliers and investors have no short-term balance: kind 38 must not
    // land on row 6, which for them holds an ordinary part of the turnover.
    for (TPartnerStatus status : {psSupplier, psInvestor}) {
        PartnerVariant v;
        TPartnerItem *beta = v.Partner(status, 22, u"Бета"_s);
        beta->SetData(Cur(1000), 2, 0);
        beta->SetData(Cur(50), 2, 6);
        const Currency vat = KindOf(beta, 2, 30);
        beta->SetData(Raw(400000), 2, 38);
        EXPECT_EQ(KindOf(beta, 2, 6), Cur(50)) << int(status);
        EXPECT_EQ(KindOf(beta, 2, 30), vat) << int(status);
        EXPECT_EQ(KindOf(beta, 2, 38), Currency()) << int(status);
    }
}

TEST(PartnerRow, AnAmountRepaidGivesItsPercentage)
{
    DeferralCase c;
    c.v.Partners->ByPercent[12000] = false;
    c.alpha->Init(nullptr);
    c.alpha->SetData(Cur(25), 2, 6);
    EXPECT_EQ(KindOf(c.alpha, 2, 38), Raw(250000));
    EXPECT_EQ(KindOf(c.alpha, 2, 78), Cur(75));
}

TEST(PartnerRow, InsideAnUpdateLaterPeriodsFollowOnceAtItsEnd)
{
    DeferralCase cellByCell;
    DeferralCase batched;
    for (int p = 2; p <= 5; ++p)
        cellByCell.alpha->SetData(Raw(250000), p, 38);
    batched.alpha->BeginUpdate();
    for (int p = 5; p >= 2; --p)
        batched.alpha->SetData(Raw(250000), p, 38);
    batched.alpha->EndUpdate();
    for (int p = 1; p <= cellByCell.alpha->GetRange(); ++p) {
        for (int k : {6, 78})
            EXPECT_EQ(KindOf(batched.alpha, p, k), KindOf(cellByCell.alpha, p, k)) << p << " " << k;
        // A percentage derived back from a rounded repayment may differ in its last digit.
        EXPECT_NEAR(KindOf(batched.alpha, p, 38).Raw(), KindOf(cellByCell.alpha, p, 38).Raw(), 1) << p;
    }
    EXPECT_EQ(KindOf(batched.alpha, 5, 78), Cur(31.6406));
}

TEST(PartnerRow, VatOfRepaymentsFollowsTheRatesOfTheCustomerRows)
{
    // Rows of one rate: the repayment's VAT is the repayment times the rate.
    DeferralCase same;
    same.share->Put(1, 100, 20, 100);
    same.alpha->Evaluate(1, same.alpha->GetRange());
    same.alpha->SetData(Raw(400000), 2, 38);
    EXPECT_EQ(KindOf(same.alpha, 2, 30), Cur(8));

    // Rows of two rates: it is the share of the deferred VAT that is repaid.
    DeferralCase mixed;
    TestCustomerRow *second = mixed.v.Customer(mixed.v.PlanRow(302), mixed.alpha);
    second->Rate = Raw(1000);
    mixed.share->Put(1, 100, 20, 100);
    second->Put(1, 100, 10, 100);
    mixed.alpha->Evaluate(1, mixed.alpha->GetRange());
    ASSERT_TRUE(mixed.alpha->CanAdjustNDS());
    ASSERT_EQ(KindOf(mixed.alpha, 1, 11), Cur(30));
    mixed.alpha->SetData(Raw(400000), 2, 38);
    EXPECT_EQ(KindOf(mixed.alpha, 2, 6), Cur(80));
    EXPECT_EQ(KindOf(mixed.alpha, 2, 30), Cur(12));
}

TEST(PartnerRow, TheDeferredVatOwedFollowsEveryWriteOfItsRows)
{
    // Rows of two rates, so that the repayments' VAT is the share of what is owed.
    DeferralCase c;
    TPartnerItem *alpha = c.alpha;
    TestCustomerRow *second = c.v.Customer(c.v.PlanRow(302), alpha);
    second->Rate = Raw(1000);
    c.share->Put(1, 100, 20, 100);
    second->Put(1, 100, 10, 100);
    alpha->Evaluate(1, alpha->GetRange());
    ASSERT_TRUE(alpha->CanAdjustNDS());
    const int range = alpha->GetRange();
    alpha->SetData(Raw(400000), 2, 38);
    // What is owed after period I: the deferred VAT from period 1, less what
    // its repayments carried from period 2.
    const auto owed = [&](int I) {
        Currency sum;
        for (int p = 1; p <= I; ++p) {
            sum += KindOf(alpha, p, 11);
            if (p >= 2)
                sum -= KindOf(alpha, p, 14);
        }
        return sum;
    };
    const auto expectOwed = [&](const char *After) {
        for (int p = 1; p <= range; ++p)
            EXPECT_EQ(KindOf(alpha, p, 88), owed(p)) << After << ", period " << p;
    };
    expectOwed("the evaluation");
    ASSERT_NE(owed(range), Currency());
    // Written in a late period and then in the first, each asked at once.
    alpha->SetData(Cur(7), range - 1, 11);
    expectOwed("a late period");
    alpha->SetData(Cur(5), 1, 11);
    alpha->SetData(Cur(3), 3, 14);
    expectOwed("the first period");
    // The whole matrix replaced at once, past the row's own writes.
    std::vector<Currency> block(size_t(alpha->MatrixFields()) * size_t(alpha->MatrixColumns()));
    const qint64 bytes = qint64(block.size() * sizeof(Currency));
    alpha->FillData(block.data(), bytes, false);
    block[size_t(11) * size_t(alpha->MatrixColumns()) + 2] = Cur(9);
    alpha->FillData(block.data(), bytes, true);
    ASSERT_EQ(KindOf(alpha, 2, 11), Cur(9));
    expectOwed("the matrix replaced");
}

TEST(PartnerRow, EvaluationTakesTurnoverVatAndRateFromTheCustomerRows)
{
    PartnerVariant v;
    TPartnerItem *alpha = v.Partner(psCustomer, 21, u"Альфа"_s);
    TestCustomerRow *a = v.Customer(v.PlanRow(301), alpha);
    TestCustomerRow *b = v.Customer(v.PlanRow(302), alpha);
    v.Link();
    a->Put(2, 600, 120, 600);
    b->Put(2, 400, 80, 400);
    alpha->Evaluate(1, alpha->GetRange());
    EXPECT_EQ(KindOf(alpha, 2, 0), Cur(1000));
    EXPECT_EQ(KindOf(alpha, 2, 24), Cur(200));
    EXPECT_DOUBLE_EQ(alpha->GetNDSRate(2), 0.2);
    // Part 1 carries the whole turnover and its VAT; the adjusted VAT follows.
    EXPECT_EQ(KindOf(alpha, 2, 25), Cur(200));
    EXPECT_EQ(KindOf(alpha, 2, 9), Cur(200));
    EXPECT_EQ(KindOf(alpha, 2, 8), Cur(200));
    EXPECT_EQ(alpha->GetChildrenCount(), 2);
}

TEST(PartnerRow, LosingItsLastCustomerRowClearsTheRow)
{
    PartnerVariant v;
    TPartnerItem *alpha = v.Partner(psCustomer, 21, u"Альфа"_s);
    TestCustomerRow *a = v.Customer(v.PlanRow(301), alpha);
    v.Link();
    EXPECT_EQ(v.Partners->Partners.FindByIdent(21)->ItemsCount[psCustomer], 1);
    a->Put(2, 600, 120, 600);
    alpha->Evaluate(1, alpha->GetRange());
    alpha->SetData(Raw(500000), 2, 33);
    delete a;
    EXPECT_EQ(v.Partners->Partners.FindByIdent(21)->ItemsCount[psCustomer], 0);
    EXPECT_EQ(KindOf(alpha, 2, 0), Currency());
    EXPECT_EQ(KindOf(alpha, 2, 33), Raw(1000000));
}

TEST(PartnerRow, ARowOfAPartnerMissingFromTheListIsRefusedWithAMessage)
{
    PartnerVariant v;
    TPartnerItem *ghost = v.Partner(psCustomer, 25, u"Призрак"_s, false);
    TestPlanRow *plan = v.PlanRow(301);
    try {
        v.Customer(plan, ghost);
        FAIL() << "no error raised";
    } catch (const EDataObjError &e) {
        EXPECT_TRUE(e.Message().contains(u"Призрак"_s)) << e.Message().toStdString();
    }
    EXPECT_EQ(ghost->GetCount(), 0);
}

TEST(PartnerRow, AVersion26StreamMovesTheVatRowsBehindTheExcise)
{
    PartnerVariant v;
    auto *row = new TPartnerItem(v.Partners);
    const int columns = row->GetRange() + 1;
    TBytes b;
    b.ItemHead(12000, 21, 12000, 0, 21, 0);
    // 30 rows without a count: rows 16..23 held the computed VAT then.
    for (int r = 0; r < 30; ++r)
        for (int p = 0; p < columns; ++p)
            b.Raw64(r >= 16 && r <= 23 ? qint64(r * 1000 + p) : 0);
    b.Str(u"Альфа"_s).Int(0).Int(21).Int(1).Bool(false).Int(77);
    TMemoryStream stream(b.Bytes());
    {
        TStreamFormatVersionGuard version(26);
        row->LoadHeadFromStream(stream);
    }
    EXPECT_EQ(TStreamable::ReadInteger(stream), 77);
    EXPECT_EQ(row->PartnerIdent(), 21);
    EXPECT_EQ(row->PartnerStatus(), psCustomer);
    EXPECT_FALSE(row->GetIsByPercentCalc());
    for (int r = 16; r <= 23; ++r) {
        EXPECT_EQ(KindOf(row, 3, r), Currency()) << r;
        EXPECT_EQ(KindOf(row, 3, r + 8), Raw(r * 1000 + 3)) << r;
    }
}

TEST(PartnerRow, OlderStreamsHoldTheValueRowsOfTheirVersion)
{
    // Up to version 10 a partner row stored 8 value rows; versions 11 to 13
    // stored 26 for a partner and 16 for a partners' total; then all but the
    // last eight until version 27 gave the count.
    struct Case {
        const char *What;
        bool Total;
        qint32 Version;
        int Fields;
    };
    for (const Case &c : {Case{"partner 10", false, 10, 8}, Case{"partner 11", false, 11, 26},
                          Case{"partner 13", false, 13, 26}, Case{"total 10", true, 10, 8},
                          Case{"total 13", true, 13, 16}}) {
        PartnerVariant v;
        TBasePartnerItem *row = c.Total ? static_cast<TBasePartnerItem *>(new TSumPartnerItem(v.Partners))
                                        : new TPartnerItem(v.Partners);
        OldRow r{.Group = 12000, .Ident = 21, .ParentGroup = 12000, .Order = 21, .Fields = c.Fields,
                 .Columns = row->GetRange() + 1, .Values = {{{5, 3}, 55.0}, {{c.Fields - 1, 2}, 9.0}, {{20, 2}, 20.0}}};
        HandMadeFile f;
        ItemHead(f, c.Version, r);
        f.Str(u"Альфа"_s).Int(0).Int(21).Int(psCustomer);
        f.Int(77);
        TMemoryStream stream;
        FillStream(stream, f.Result());
        {
            TStreamFormatVersionGuard version(c.Version);
            row->LoadHeadFromStream(stream);
        }
        EXPECT_EQ(TStreamable::ReadInteger(stream), 77) << c.What;
        EXPECT_EQ(row->GetName(), u"Альфа"_s) << c.What;
        EXPECT_EQ(row->PartnerIdent(), 21) << c.What;
        EXPECT_EQ(StoredValue(row, 5, 3), Cur(55)) << c.What;
        if (c.Total || c.Fields <= 16) {
            EXPECT_EQ(StoredValue(row, c.Fields - 1, 2), Cur(9)) << c.What;
        } else {
            // A partner's rows 16 to 23 moved eight rows down in version 27.
            EXPECT_EQ(StoredValue(row, 28, 2), Cur(20)) << c.What;
            EXPECT_EQ(StoredValue(row, 20, 2), Currency()) << c.What;
        }
    }
}

TEST(PartnerRow, ACloneInAnotherVariantTakesEveryPeriod)
{
    DeferralCase source;
    source.alpha->SetData(Raw(400000), 3, 38);
    source.alpha->SetData(Cur(7), 4, 13);
    PartnerVariant target;
    auto *copy = new TPartnerItem(target.Partners);
    source.alpha->CloneItemTo(copy);
    EXPECT_EQ(copy->GetName(), u"Альфа"_s);
    EXPECT_EQ(copy->PartnerIdent(), 21);
    for (int p = 1; p <= copy->GetRange(); ++p)
        for (int k : {0, 3, 6, 13, 35, 38, 78})
            EXPECT_EQ(KindOf(copy, p, k), KindOf(source.alpha, p, k)) << p << " " << k;

    // A record of another kind or of a period outside the variant is a programming error.
    TPartnerDataStruct record;
    KvorInitPartnerDataStruct(&record);
    record.Date = EncodeDate(1990, 1, 1);
    EXPECT_THROW(copy->AskData(static_cast<TKvorCreateStruct *>(&record)), EAssertionFailed);
    TEcoItemDataStruct other;
    KvorInitEcoItemDataStruct(&other);
    EXPECT_THROW(copy->AssignData(static_cast<TKvorCreateStruct *>(&other)), EAssertionFailed);
}

TEST(PartnerRow, TheFirstValueOfAPartnerTellsTheWindowsOfItsVariant)
{
    PartnerVariant v;
    auto *windows = new PartnerWindows; // the manager frees it
    v.Manager->SetViewManagers(v.Manager->IndexOfProject(v.Project), windows);
    TPartnerItem *alpha = v.Partner(psCustomer, 21, u"Альфа"_s);
    TPartnerItem *other = NewPartnerRow(v.Partners, psCustomer, 0, QString());
    alpha->SetData(Cur(100), 3, 5);
    EXPECT_EQ(windows->FirstValues, 1);
    // Not the first value of its kind any more; a kind that is not watched.
    alpha->SetData(Cur(50), 4, 5);
    alpha->SetData(Cur(30), 4, 13);
    EXPECT_EQ(windows->FirstValues, 1);
    // The catch-all partner is a partner too.
    other->SetData(Cur(70), 2, 0);
    EXPECT_EQ(windows->FirstValues, 2);
    EXPECT_EQ(other->GetName(), u"Прочие покупатели"_s);
}

TEST(PartnerRow, TheStreamHeadReadsBack)
{
    PartnerVariant v;
    TPartnerItem *alpha = v.Partner(psSupplier, 22, u"Бета"_s);
    alpha->SetData(Cur(500), 4, 0);
    alpha->SetOptions(TItemOptions{pioCustoms, pioExciseNoPrc});
    alpha->SetIsByPercentCalc(false);
    TMemoryStream stream;
    alpha->SaveHeadToStream(stream);
    stream.SetPosition(0);
    auto *copy = new TPartnerItem(v.Partners);
    copy->LoadHeadFromStream(stream);
    EXPECT_EQ(copy->GetName(), u"Бета"_s);
    EXPECT_EQ(copy->PartnerStatus(), psSupplier);
    EXPECT_EQ(copy->GetOptions(), (TItemOptions{pioCustoms, pioExciseNoPrc}));
    EXPECT_FALSE(copy->GetIsByPercentCalc());
    EXPECT_EQ(KindOf(copy, 4, 0), Cur(500));
    EXPECT_EQ(stream.Position(), stream.Size());
}

} // namespace
