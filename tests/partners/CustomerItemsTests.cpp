// Customer rows and the partner-link lists of plan rows: values of one and of
// several partners, creation records, the stream head of older formats, the
// options a partner for export imposes, titles, and who frees whom.
#include "partners/PartnerFixtures.h"
#include "common/HandMadeItems.h"
#include "partners/MainCustomerItems.h"

#include "core/StreamFormat.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {


// A plan row with one or two customers whose rows hold a sum (kind 200) and a price (kind 202).
struct LinksCase {
    // Members are initialised in the order declared: the variant first, then the partners and the
    // plan row, then the customer row that needs both. Beta has no customer row until a test adds
    // one.
    PartnerVariant v;
    TPartnerItem *alpha = v.Partner(psCustomer, 21, u"Альфа"_s);
    TPartnerItem *beta = v.Partner(psCustomer, 22, u"Бета"_s);
    TestPlanRow *plan = v.PlanRow(301);
    TestCustomerRow *a = v.Customer(plan, alpha);
};

TEST(PartnerLinks, OneRowAnswersEveryKindAndSeveralOnlySumMoney)
{
    LinksCase c;
    // Quantity first: the product section derives the sum from a new quantity.
    c.a->SetNValue(2, Cur(3));
    // The price follows from the two values: 600 / 3 = 200. With a single customer the list passes
    // on that row's own answer.
    c.a->SetSValue(2, Cur(600));
    const Currency price = KindOf(c.a, 2, 2);
    ASSERT_EQ(price, Cur(200));
    EXPECT_EQ(KindOf(c.plan->Customers.get(), 2, 2), price);

    TestCustomerRow *b = c.v.Customer(c.plan, c.beta);
    b->SetNValue(2, Cur(1));
    b->SetSValue(2, Cur(400));
    ASSERT_EQ(c.plan->Customers->GetCount(), 2);
    // Two rows add up in money, 600 + 400 = 1000, but their prices of 200 and 400 have no common
    // value, so the price comes back empty.
    EXPECT_EQ(KindOf(c.plan->Customers.get(), 2, 0), Cur(1000));
    EXPECT_EQ(KindOf(c.plan->Customers.get(), 2, 202), Currency());
    EXPECT_EQ(c.plan->Customers->FindByPartnerId(22), b);
    EXPECT_EQ(c.plan->Customers->FindByPartnerId(23), nullptr);
}

TEST(CustomerRow, AnEconomicRecordTakesTheVariantsCurrencyAndNoOptions)
{
    PartnerVariant v;
    auto *row = new TestCustomerRow(v.Family(20));
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    record.ItemGroupNo = 12301;
    record.ItemIdentNo = 21;
    // Options are filled in on purpose, so the empty set expected below shows that they are
    // ignored for this kind of record.
    record.ItemOptions = TItemOptions{pioExcised, pioCustoms};
    // CreateParam takes the base record type, yet the result depends on which record is behind it:
    // this one leaves currency and scale to the project, the customer record further down brings
    // its own.
    row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    EXPECT_EQ(row->ItemCurrencyCode(), v.Project->GetCurrencyCode());
    EXPECT_EQ(row->ItemScaleValue(), v.Project->GetScaleValue());
    EXPECT_EQ(row->StoredItemScaleID(), kUnsetRecordValue);
    EXPECT_EQ(row->Options(), TItemOptions());

    // The customer record is taken whole, but for the name: the row's name is its partner's.
    TCustomerCreateStruct customer;
    KvorInitCustomerCreateStruct(&customer);
    customer.ItemGroupNo = 12301;
    customer.ItemIdentNo = 21;
    customer.ItemName = u"Чужое имя"_s;
    customer.ItemCScaleId = 840;
    customer.ItemCScaleValue = 1000;
    customer.ItemOptions = TItemOptions{pioExcised};
    row->CreateParam(static_cast<TKvorCreateStruct *>(&customer));
    EXPECT_EQ(row->ItemCurrencyCode(), 840);
    EXPECT_EQ(row->ItemScaleValue(), 1000);
    EXPECT_EQ(row->Options(), TItemOptions{pioExcised});
    EXPECT_TRUE(row->EcoFlagSet(efNOANL));
    // No partner 21 exists in this variant, so there is no name to show, and the one in the record
    // was not kept.
    EXPECT_EQ(row->GetName(), QString());
}

TEST(CustomerRow, OlderStreamsHoldADirectoryIdentityOfTheCurrency)
{
    struct {
        // Versions 23 and 24 are the two sides of the change: 1 is translated to 840 in the former
        // and kept as 1 in the latter. A negative number gives the fallback 643 in both.
        qint32 Version, Stored, Expected;
    } const cases[] = {{23, 1, 840}, {23, 199, 978}, {23, -1, 643}, {24, 1, 1}, {36, -5, 643}};
    for (const auto &c : cases)
        EXPECT_EQ(StoredCurrencyCode(c.Stored, c.Version, 643), c.Expected) << c.Version << " " << c.Stored;
}

TEST(CustomerRow, AProductCustomerOfAnOlderFileReadsItsRowsAndCurrencyByVersion)
{
    // Up to version 10 a product's customer kept four value rows (no export
    // duty, no excise); before version 24 the currency was the directory's
    // number (1 is the US dollar).
    struct Case {
        qint32 Version;
        int Fields;
        qint32 Stored;
    };
    // The cases sit on both sides of each change: 10 and 11 for the number of value rows, 23 and
    // 24 for the currency. The expected currency is 840 throughout.
    for (const Case &c : {Case{10, 4, 1}, Case{11, 6, 1}, Case{23, 6, 1}, Case{24, 6, 840}}) {
        LinksCase links;
        auto *row = new TProductCustomerItem(links.v.Family(20));
        // Values are keyed by row and period. The second one goes into the last row the version
        // has: row 3 with four rows, row 5 with six. The extra column is for period 0.
        OldRow r{.Group = 18301, .Ident = 21, .ParentGroup = 1, .Parent = 301, .Fields = c.Fields,
                 .Columns = row->GetRange() + 1, .Values = {{{3, 2}, 30.0}, {{c.Fields - 1, 4}, 7.0}}};
        HandMadeFile f;
        EcoItemHead(f, c.Version, r);
        // The customer part follows the economic head: options, an integer, scale, currency. The
        // 77 does not belong to the row and marks where its head ends.
        f.Str(ItemFlagsToStr(TItemOptions{pioExcised})).Int(0).Float(1000).Int(c.Stored).Int(77);
        TMemoryStream stream;
        FillStream(stream, f.Result());
        {
            // The inner block limits the old version to the load itself.
            TStreamFormatVersionGuard guard(c.Version);
            row->LoadHeadFromStream(stream);
        }
        // Reading 77 next proves that the head took exactly its own bytes; a wrong row count or
        // field size would shift this.
        EXPECT_EQ(TStreamable::ReadInteger(stream), 77) << c.Version;
        EXPECT_EQ(row->Options(), TItemOptions{pioExcised}) << c.Version;
        EXPECT_EQ(row->ItemCurrencyCode(), 840) << c.Version;
        EXPECT_EQ(row->ItemScaleValue(), 1000) << c.Version;
        EXPECT_EQ(StoredValue(row, 3, 2), Cur(30)) << c.Version;
        EXPECT_EQ(StoredValue(row, c.Fields - 1, 4), Cur(7)) << c.Version;
        // Row 5 has a value only if the file had six rows; with four the 7 went to row 3 and row 5
        // stays empty.
        EXPECT_EQ(StoredValue(row, 5, 4), c.Fields == 6 ? Cur(7) : Currency()) << c.Version;
    }
}

TEST(CustomerRow, TheStreamHeadReadsBack)
{
    LinksCase c;
    c.a->SetOptions(TItemOptions{pioExcised});
    c.a->SetItemCurrencyCode(840);
    c.a->SetItemScaleValue(1000);
    TMemoryStream saved;
    c.a->SaveHeadToStream(saved);
    // Back to the start, since saving left the position at the end.
    saved.SetPosition(0);
    auto *copy = new TestCustomerRow(c.v.Family(20));
    copy->LoadHeadFromStream(saved);
    EXPECT_EQ(copy->Options(), TItemOptions{pioExcised});
    EXPECT_EQ(copy->ItemCurrencyCode(), 840);
    EXPECT_EQ(copy->ItemScaleValue(), 1000);
    EXPECT_EQ(copy->StoredItemScaleID(), c.a->StoredItemScaleID());
    // Nothing is left unread, so saving and loading agree on the length of the head.
    EXPECT_EQ(saved.Position(), saved.Size());
}

TEST(CustomerRow, APartnerForExportImposesItsOption)
{
    LinksCase c;
    TItemOptions options{pioExcised};
    c.a->SetOptions(options);
    // The change on the partner reaches its existing rows at once.
    c.alpha->SetIsForExport(true);
    EXPECT_TRUE(c.a->Options().Contains(pioExpCustoms));
    // Overwrites the imposed option, so that Init has to put it back. The result is pioExpCustoms
    // alone: the excise option does not survive.
    c.a->SetOptions(TItemOptions{pioExcised});
    c.a->Init(nullptr);
    EXPECT_EQ(c.a->Options(), TItemOptions{pioExpCustoms});
    // The partner follows its rows when it is set up again.
    c.alpha->Init(nullptr);
    EXPECT_TRUE(c.alpha->IsForExport());
    EXPECT_FALSE(c.alpha->CanAdjustNDS());
}

TEST(CustomerRow, ItsTitleNamesThePartnerAndThePlanRow)
{
    LinksCase c;
    QString title;
    // The type behind the pointer depends on the kind asked for: a QString for the title (2), a
    // qint32 for the partner's number (195).
    c.a->GetInfo(&title, 2, 0, 0);
    EXPECT_EQ(title, u"Альфа. Статья 301"_s);
    qint32 id = 0;
    c.a->GetInfo(&id, 195, 0, 0);
    EXPECT_EQ(id, 21);
    EXPECT_FALSE(c.a->IsSystemItem());
}

TEST(CustomerRow, APlanRowDeletedAloneTakesItsCustomerRowsWithIt)
{
    LinksCase c;
    c.v.Customer(c.plan, c.beta);
    ASSERT_EQ(c.alpha->GetChildrenCount(), 1);
    // This frees the customer rows too, so c.a must not be used from here on; the checks go
    // through the partners and a lookup by key.
    delete c.plan;
    EXPECT_EQ(c.alpha->GetChildrenCount(), 0);
    EXPECT_EQ(c.beta->GetChildrenCount(), 0);
    EXPECT_EQ(c.v.Find(20, 12301, 21), nullptr);
    // The partner's count of its customer rows has to drop as well, not just the list of children.
    EXPECT_EQ(c.v.Partners->Partners.FindByIdent(22)->ItemsCount[psCustomer], 0);
}

TEST(CustomerRow, AMissingPartnerRowIsAnErrorNotACrash)
{
    LinksCase c;
    auto *row = new TestCustomerRow(c.v.Family(20));
    TCustomerCreateStruct record;
    KvorInitCustomerCreateStruct(&record);
    record.ItemGroupNo = 12302;
    record.ItemIdentNo = 99;
    // Creation accepts the unknown partner 99; the partner is looked for in Init, which is where
    // the error is raised.
    row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    EXPECT_THROW(row->Init(nullptr), EAssertionFailed);
}

} // namespace
