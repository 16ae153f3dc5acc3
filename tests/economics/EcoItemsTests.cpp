// The economic row: the edit rules of sum, quantity and price, the data kinds,
// parents summing their children, records and the head stream by version.

#include "common/EcoFixtures.h"
#include "core/StreamFormat.h"
#include "economics/EcoConsts.h"
#include "economics/OneDataItems.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A family whose current factor a test picks (the column the user last chose).
class FactorFamily : public TestTreeFamily
{
public:
    FactorFamily(TKvorHostObject *AOwner, qint16 Number) : TestTreeFamily(AOwner, Number) {}
    // Index of the value that gives way to an edit: 0 the sum, 1 the quantity, 2 the price,
    // numbered like EditCase::Field. A test may change it between two edits of the same row.
    int Factor = 0;
    int DoGetCurrentFactor() override { return Factor; }
};

// One typed value and the state expected after it. Factor names the value to be rederived, so in
// no case of the table does it equal Field.
struct EditCase {
    const char *Name;
    int Factor;
    int Field;              // 0 S, 1 N, 2 C: the value typed
    double Typed;
    std::vector<TEcoFlag> Flags;
    bool InsideUpdate;      // typed while an outer update is open
    double S, N, C;         // afterwards; the row starts at S 100, N 10, C 10
};

class EcoEditRules : public ::testing::TestWithParam<EditCase>
{
};

TEST_P(EcoEditRules, TypedValueRederivesTheOthersOnlyForAnOutsideEdit)
{
    const EditCase &c = GetParam();
    EcoVariant v(Plan);
    // The family is made before the row, so that the row added to family 21 asks this one for its
    // factor.
    auto *family = new FactorFamily(v.Project, 21);
    auto *row = v.Row(21, 2, 300);
    for (TEcoFlag flag : c.Flags)
        row->SetEcoFlags(TEcoFlags{flag}, true);
    // Values stored as a loaded file holds them: inside an update, nothing re-derived.
    row->RunInUpdate([&] {
        row->SetSValue(1, Cur(100));
        row->SetNValue(1, Cur(10));
        row->SetCValue(1, Cur(10));
    });
    family->Factor = c.Factor;
    const auto type = [&] {
        if (c.Field == 0)
            row->SetSValue(1, Cur(c.Typed));
        else if (c.Field == 1)
            row->SetNValue(1, Cur(c.Typed));
        else
            row->SetCValue(1, Cur(c.Typed));
    };
    if (c.InsideUpdate)
        row->RunInUpdate(type);
    else
        type();
    // All three values are checked, since a wrong derivation may also change the one that should
    // stay. The test's own name holds just an index, so the message carries the case's name.
    EXPECT_EQ(row->GetSValue(1), Cur(c.S)) << c.Name;
    EXPECT_EQ(row->GetNValue(1), Cur(c.N)) << c.Name;
    EXPECT_EQ(row->GetCValue(1), Cur(c.C)) << c.Name;
}

// The start 100 = 10 x 10 makes the results easy to trace: sum 200 gives quantity 200 / 10 = 20,
// quantity 20 gives price 100 / 20 = 5, and price 20 gives quantity 100 / 20 = 5. With efNONATEDIT
// the price takes the change although the factor asks for the quantity. Inside an outer update the
// three may stop agreeing, as 100, 10 and 20 do.
INSTANTIATE_TEST_SUITE_P(
    Table, EcoEditRules,
    ::testing::Values(
        EditCase{"sum, factor quantity: N follows", 1, 0, 200, {efHASNATDATA}, false, 200, 20, 10},
        EditCase{"sum, factor price: C follows", 2, 0, 200, {efHASNATDATA}, false, 200, 10, 20},
        EditCase{"sum, factor quantity, N not editable: C follows", 1, 0, 200, {efHASNATDATA, efNONATEDIT}, false,
                 200, 10, 20},
        EditCase{"sum of an only-cost row: nothing follows", 1, 0, 200, {efONLYCOST}, false, 200, 10, 10},
        EditCase{"sum of a no-edit row: nothing follows", 2, 0, 200, {efNOEDIT}, false, 200, 10, 10},
        EditCase{"quantity, factor sum: S follows", 0, 1, 20, {efHASNATDATA}, false, 200, 20, 10},
        EditCase{"quantity, factor price: C follows", 2, 1, 20, {efHASNATDATA}, false, 100, 20, 5},
        EditCase{"price, factor sum: S follows", 0, 2, 20, {efHASNATDATA}, false, 200, 10, 20},
        EditCase{"price, factor quantity: N follows", 1, 2, 20, {efHASNATDATA}, false, 100, 5, 20},
        EditCase{"price inside an outer update: only stored", 0, 2, 20, {efHASNATDATA}, true, 100, 10, 20},
        EditCase{"sum inside an outer update: only stored", 1, 0, 200, {efHASNATDATA}, true, 200, 10, 10}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

TEST(EcoEditRules, EditsOutsideTheFieldRangesAndEqualValuesChangeNothing)
{
    EcoVariant v(Plan);
    auto *row = v.Row(21, 2, 300, {efHASNATDATA});
    row->SetSValue(0, Cur(5));                    // S is written from period 1
    EXPECT_EQ(row->GetSValue(0), Currency());
    row->SetCValue(0, Cur(7));                    // the base period's price is kept
    EXPECT_EQ(row->GetCValue(0), Cur(7));
    // GetRange() is the last period. One past it the setter drops the value without throwing, and
    // the getter answers zero.
    row->SetSValue(v.Project->GetRange() + 1, Cur(5));
    EXPECT_EQ(row->GetSValue(v.Project->GetRange() + 1), Currency());
    // The marks left by the edits above are cleared first, or the check below could not tell
    // whether writing the same 7 again had set them.
    v.Project->SetDirty(false);
    row->SetModified(false);
    row->SetCValue(0, Cur(7));
    EXPECT_FALSE(row->GetModified());
}

TEST(EcoEditRules, SumWithFactorQuantityAndNoPriceSetsQuantityToZero)
{
    EcoVariant v(Plan);
    auto *family = new FactorFamily(v.Project, 21);
    family->Factor = 1;
    auto *row = v.Row(21, 2, 300, {efHASNATDATA});
    row->RunInUpdate([&] { row->SetNValue(1, Cur(4)); });
    // No price is stored, so 50 cannot be turned into a quantity by division. The row sets N to
    // zero instead of keeping the old 4.
    row->SetSValue(1, Cur(50));
    EXPECT_EQ(row->GetNValue(1), Currency());
}

TEST(EcoEditRules, TaxRowKeepsItsRateTimes100000)
{
    EcoVariant v(Plan);
    auto *family = new FactorFamily(v.Project, 21);
    auto *tax = v.Row(21, 6, 9, {efTAX});
    tax->RunInUpdate([&] { tax->SetNValue(1, Cur(1000)); });
    family->Factor = 0;
    // The rate goes into the price as 0.2 x 100000 = 20000, and the sum that follows allows for
    // the scale: 1000 x 20000 / 100000 = 200. Reading the rate kind divides by the scale again.
    tax->SetData(Cur(0.2), 1, eco::kKindTaxRate);  // 20 %
    EXPECT_EQ(tax->GetCValue(1), Cur(20000));
    EXPECT_EQ(tax->GetSValue(1), Cur(200));
    Currency rate;
    tax->GetData(rate, 1, eco::kKindTaxRate);
    EXPECT_EQ(rate, Cur(0.2));
    // Now the price gives way, so a typed sum of 300 on the base of 1000 becomes 300 / 1000 x
    // 100000 = 30000.
    family->Factor = 2;
    tax->SetSValue(1, Cur(300));                   // the rate follows the sum
    EXPECT_EQ(tax->GetCValue(1), Cur(30000));
}

// ---- parents -------------------------------------------------------------------------------

TEST(EcoParents, ParentsSumTheirChildrenBySign)
{
    EcoVariant v(Plan);
    auto *nat = v.Row(21, 2, 300, {efSUBTOTAL, efHASNATDATA});
    auto *a = v.Row(21, 2, 301, {efHASNATDATA}, nat);
    auto *b = v.Row(21, 2, 302, {efHASNATDATA, efNEGATIVE}, nat);
    auto *plain = v.Row(21, 4, 300, {efSUBTOTAL});
    auto *c = v.Row(21, 4, 301, {}, plain);
    auto *d = v.Row(21, 4, 302, {efNEGATIVE}, plain);
    auto *onlySum = v.Row(21, 4, 310, {efSUBTOTAL, efONLYSUM});
    auto *e = v.Row(21, 4, 311, {}, onlySum);
    auto *f = v.Row(21, 4, 312, {efNEGATIVE}, onlySum);
    v.Link();
    for (TCustomEcoItem *row : {a, b, c, d, e, f})
        row->RunInUpdate([&] {
            row->SetSValue(1, Cur(row == b || row == d || row == f ? 30 : 100));
            row->SetNValue(1, Cur(row == b ? 5 : 10));
        });
    // These values stand on the parent itself; without them the zeros expected below would not
    // show that evaluation clears them.
    plain->RunInUpdate([&] {
        plain->SetNValue(1, Cur(9));
        plain->SetCValue(1, Cur(9));
    });
    for (TCustomEcoItem *parent : {nat, plain, onlySum})
        parent->Evaluate(1, 1);
    // 100 - 30 = 70 and 10 - 5 = 5. The price is not summed from the children, which have none
    // here, but is the parent's own 70 / 5 = 14.
    EXPECT_EQ(nat->GetSValue(1), Cur(70));
    EXPECT_EQ(nat->GetNValue(1), Cur(5));
    EXPECT_EQ(nat->GetCValue(1), Cur(14));
    EXPECT_EQ(plain->GetSValue(1), Cur(70));
    EXPECT_EQ(plain->GetNValue(1), Currency());   // no natural data: cleared
    EXPECT_EQ(plain->GetCValue(1), Currency());
    EXPECT_EQ(onlySum->GetSValue(1), Cur(130));  // the negative child added
}

TEST(EcoParents, FirstChildWithAHigherIdentTakesTheParentsValues)
{
    EcoVariant v(Plan);
    auto *parent = v.Row(21, 1, 300, {efHASNATDATA});
    // The value has to be there before the child is made: it is handed over as the child joins,
    // with no link or evaluation in between.
    parent->RunInUpdate([&] { parent->SetSValue(2, Cur(40)); });
    auto *child = v.Row(21, 1, 301, {efHASNATDATA}, parent);
    EXPECT_EQ(child->GetSValue(2), Cur(40));
    EXPECT_TRUE(static_cast<bool>(parent->OnEvaluate()));
}

// ---- data kinds ---------------------------------------------------------------------------

TEST(EcoDataKinds, KindsAnswerByTheRowsFlagsAndVariant)
{
    EcoVariant v(Plan);
    auto *forProducts = v.Row(21, 4, 300, {efHASNATDATA});
    auto *inTotal = v.Row(21, 2, 300, {efHASNATDATA});
    // Both rows get the same values and flags, so their answers can differ only by group.
    for (TCustomEcoItem *row : {forProducts, inTotal})
        row->RunInUpdate([&] {
            row->SetSValue(1, Cur(60));
            row->SetSValue(2, Cur(40));
            row->SetNValue(1, Cur(6));
            row->SetNValue(2, Cur(2));
        });
    const auto kind = [](TCustomEcoItem *Row, int I, int J) {
        Currency value;
        Row->GetData(value, I, J);
        return value;
    };
    // Group-2 rows of a plan count for the whole product range.
    EXPECT_EQ(kind(inTotal, 1, eco::kKindSRForProducts), Currency());
    EXPECT_EQ(kind(forProducts, 1, eco::kKindSForProducts), Cur(60));
    EXPECT_EQ(kind(forProducts, 2, eco::kKindPeriodS), Cur(0.04));   // in thousands
    // The kind after the period sum is the quantity, which is not scaled: 2, not 0.002.
    EXPECT_EQ(kind(forProducts, 2, eco::kKindPeriodS + 1), Cur(2));
    // Price of the two periods: the sums (in the look-up scale, thousands)
    // divided by the quantities.
    const Currency price = Cur(100 / 1000.0 / 8);
    // That is 0.1 / 8 = 0.0125. Averaging the prices of the two periods, 0.01 and 0.02, would give
    // 0.015 instead.
    EXPECT_EQ(forProducts->GetIntegralCValue(1, 2), price);
    Currency yearPrice;
    // In this mode the price at period 2 covers the periods from the first up to it, so it equals
    // the integral price of 1 to 2.
    forProducts->GetDataEx(yearPrice, 2, eco::kKindCL, nullptr, pmYearSum);
    EXPECT_EQ(yearPrice, price);
}

TEST(EcoDataKinds, DataTypesFollowNaturalDataAndOnlyCost)
{
    EcoVariant v(Plan);
    auto *money = v.Row(21, 4, 300);
    auto *nat = v.Row(21, 4, 301, {efHASNATDATA});
    auto *staff = v.Row(21, 6, 300, {efHASNATDATA, efSALARY});
    auto *onlyCost = v.Row(21, 4, 302, {efONLYCOST});
    // No flags, like the first row, yet with ident 9 it answers dtNone for the quantity where
    // ident 300 answers dtCost.
    auto *fixed = v.Row(21, 4, 9);
    // GetDataType takes the kind first and the period second; GetCanEdit below takes them the
    // other way round.
    EXPECT_EQ(money->GetDataType(1, 1), dtCost);
    EXPECT_EQ(money->GetDataType(2, 1), dtIndex);
    EXPECT_EQ(nat->GetDataType(1, 1), dtNat);
    EXPECT_EQ(nat->GetDataType(2, 1), dtPrice);
    EXPECT_EQ(staff->GetDataType(351, 1), dtStaff);
    EXPECT_EQ(staff->GetDataType(2, 1), dtCostOne);
    EXPECT_EQ(onlyCost->GetDataType(1, 1), dtNone);
    EXPECT_EQ(onlyCost->GetDataType(0, 1), dtCost);
    EXPECT_EQ(fixed->GetDataType(1, 1), dtNone);
    EXPECT_FALSE(onlyCost->GetCanEdit(1, 2));
    EXPECT_TRUE(onlyCost->GetCanEdit(1, 0));
}

// ---- records ------------------------------------------------------------------------------

TEST(EcoRecords, PeriodRecordSetsTheValuesOfItsDateAndOthersAreIgnored)
{
    EcoVariant v(Plan);
    auto *row = v.Row(21, 4, 300, {efHASNATDATA});
    TEcoItemDataStruct record;
    KvorInitEcoItemDataStruct(&record);
    // The date is what selects the period: the values land in period 3 because the record carries
    // that period's date.
    record.Date = v.Project->GetDate(3);
    record.S = Cur(90);
    record.N = Cur(9);
    record.C = Cur(10);
    row->AssignData(static_cast<TKvorCreateStruct *>(&record));
    EXPECT_EQ(row->GetSValue(3), Cur(90));
    EXPECT_EQ(row->GetNValue(3), Cur(9));
    EXPECT_EQ(row->GetCValue(3), Cur(10));

    TEcoItemDataStruct back;
    KvorInitEcoItemDataStruct(&back);
    // Just the date is filled in; AskData finds the period by it and writes the values into the
    // record.
    back.Date = record.Date;
    row->AskData(static_cast<TKvorCreateStruct *>(&back));
    EXPECT_EQ(back.S, Cur(90));
    EXPECT_EQ(back.C, Cur(10));

    TItemDataStruct other;   // a one-value record is not a period record
    KvorInitItemDataStruct(&other);
    other.Date = v.Project->GetDate(4);
    other.Value = Cur(5);
    // A record of another kind is passed over without an error and period 4 stays zero, whereas a
    // null record ends in an assertion.
    row->AssignData(static_cast<TKvorCreateStruct *>(&other));
    EXPECT_EQ(row->GetSValue(4), Currency());
    EXPECT_THROW(row->AssignData(nullptr), EAssertionFailed);
    TEcoItemCreateStruct create;
    KvorInitEcoItemCreateStruct(&create);
    EXPECT_THROW(row->AskParam(static_cast<TKvorCreateStruct *>(&other)), EAssertionFailed);
}

TEST(EcoRecords, FlagWordIsNeverReplacedWhole)
{
    EcoVariant v(Plan);
    auto *row = v.Row(21, 4, 300);
    EXPECT_THROW(row->SetFlags(quint32(1)), EDataObjError);
}

// ---- head stream --------------------------------------------------------------------------

// The header-item head of an eco row of a variant of Range periods written
// by hand, up to the import link: the item head with its zero matrix, name,
// help context, letters (from 26) and the import link.
TBytes EcoHead(qint32 Version, quint32 Flags, int Range)
{
    TBytes b;
    b.ItemHead(4, 300, 0, 0, 0, Flags);
    if (Version >= 27)
        b.Int(3);
    // Sum, quantity and price for the periods 0 to Range: a range of 12 takes 3 x 13 = 39 numbers.
    // The count has to fit the project that loads the head, or what follows would be read from the
    // wrong place.
    for (int k = 0; k < 3 * (Range + 1); ++k)
        b.Raw64(0);
    b.Str(u"Аренда"_s).Int(0);
    if (Version >= 26)
        b.Str(u"v"_s);     // the letters of the set
    b.Int(0).Int(0).Int(0);
    return b;
}

// Letters holds only for versions 23 to 25: older heads have none, and from 26 they stand earlier
// in the head, where EcoHead writes them.
struct HeadCase {
    qint32 Version;
    bool CharCode;          // a char code string follows the import link
    bool Letters;           // a string of flag letters follows it
};

class EcoHeadVersions : public ::testing::TestWithParam<HeadCase>
{
};

TEST_P(EcoHeadVersions, CharCodeAndFlagLettersAreReadWhereTheVersionHoldsThem)
{
    const HeadCase &c = GetParam();
    EcoVariant v(Plan);
    TBytes b = EcoHead(c.Version, 0x80, v.Project->GetRange());   // the flag word marks the row deleted
    if (c.CharCode)
        b.Str(u"A1"_s);
    if (c.Letters)
        b.Str(u""_s);
    // If the load took a byte too many or too few, the integer read next would not be 77.
    b.Int(77);             // whatever follows the head stays unread
    auto *row = new TPlanEcoItem(v.Family(21));
    TMemoryStream stream(b.Bytes());
    {
        // The guard sets the version the loader reads by and ends with the block, so the load has
        // to stay inside it.
        TStreamFormatVersionGuard guard(c.Version);
        row->LoadHeadFromStream(stream);
    }
    EXPECT_EQ(row->GetCharCode(), c.CharCode ? u"A1"_s : QString());
    EXPECT_EQ(TStreamable::ReadInteger(stream), 77);
    // Before the letters the set comes from the flag word; from 23 the
    // letters hold. (Files before 16 lay the flag word out otherwise.)
    if (c.Version >= 16)
        EXPECT_EQ(row->GetDeleted(), c.Version < 23);
}

// The versions stand in pairs around each change: 10 and 11 for the char code, 22 and 23 for the
// letters behind it, 25 and 26 for their move into the head.
INSTANTIATE_TEST_SUITE_P(Thresholds, EcoHeadVersions,
                         ::testing::Values(HeadCase{10, false, false}, HeadCase{11, true, false},
                                           HeadCase{22, true, false}, HeadCase{23, true, true},
                                           HeadCase{25, true, true}, HeadCase{26, true, false}),
                         [](const auto &info) { return "v" + std::to_string(info.param.Version); });

TEST(EcoHeadStream, SavedHeadReadsBack)
{
    EcoVariant v(Plan);
    auto *row = v.Row(21, 4, 300, {efHASNATDATA, efTAX});
    row->SetCharCode(u"К-7"_s);
    row->RunInUpdate([&] { row->SetSValue(2, Cur(12.5)); });
    TMemoryStream stream;
    row->SaveHeadToStream(stream);
    auto *copy = new TPlanEcoItem(v.Family(22));
    // Saving left the position at the end of the stream, so it is set back before the copy reads.
    stream.SetPosition(0);
    copy->LoadHeadFromStream(stream);
    EXPECT_EQ(copy->GetCharCode(), u"К-7"_s);
    EXPECT_TRUE(copy->EcoFlagSet(efTAX));
    EXPECT_EQ(copy->GetSValue(2), Cur(12.5));
    // The reader must take exactly the bytes the writer put out, or whatever follows a head in a
    // longer stream would be misread.
    EXPECT_EQ(stream.Remaining(), 0);
}

} // namespace
