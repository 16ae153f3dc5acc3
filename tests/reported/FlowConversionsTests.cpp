// The reshaping of cash-flow data: the 2000 layout carried into the 2011
// layout, the adjustment of early 2011-layout files, and files of format
// versions 15, 30 and 31 read into today's rows.

#include "FlowFixtures.h"

#include "common/HandMadeVariants.h"
#include "core/StreamFormat.h"

namespace {

// Quarters from the second of 2010 to the fourth of 2011: layout 16 up to
// period 3 (dated 1 January 2011), layout 35 from period 4.
FlowVariantRecipe Across2011() { return {.From = EncodeDate(2010, 7, 1), .To = EncodeDate(2012, 1, 1)}; }
// Periods are dated by the day after they end: period 1 is 1 July 2010, period 4 is 1 April 2011
// and this one is 1 July 2011. It lies inside layout 35 with another 2011 period before it.
constexpr int kPeriod2011 = 5;

struct RowValue {
    qint16 Ident;
    double Value;
};

} // namespace

// Each case fills rows in the old meaning, converts one period and compares the rows named in
// After. Field 1 gets twice the value of field 0, so a conversion that skips or mixes up a field
// is noticed.
TEST(FlowConversions, TheDataOfThe2000FormTakeThe2011Meaning)
{
    FlowWorld world;
    struct Case {
        const char *What;
        std::vector<RowValue> Before;
        std::vector<RowValue> After;
    };
    // Worked sums: 500 - 120 leaves 380 in row 200, while 700 itself keeps its 120. Row 1000
    // becomes 10 + 5 - 2 = 13. The taxes 10 + 5 = 15 go to row 4500 and bring 1400 from 100 down
    // to 85. Assets merge as 1 + 2, 3 + 4 and 5 + 6. A source such as 2800 keeps its value, but
    // 4000 is emptied.
    const Case cases[] = {
        {"advances leave the revenue and join other inflows", {{200, 500}, {700, 120}}, {{200, 380}, {1000, 120}, {700, 120}}},
        {"targeted funds join and refunds leave other inflows", {{1000, 10}, {3700, 5}, {950, 2}}, {{1000, 13}, {3700, 5}}},
        {"loans move to the 2011 row", {{4000, 75}}, {{4050, 75}, {4000, 0}}},
        {"taxes on profit leave the outflows", {{1400, 100}, {1730, 10}, {1750, 5}}, {{4500, 15}, {1400, 85}, {1730, 10}}},
        {"imprest sums join the payments to suppliers", {{1500, 40}, {1550, 4}}, {{1500, 44}, {1550, 4}}},
        {"sales and purchases of assets merge", {{2300, 1}, {2400, 2}, {2900, 3}, {2950, 4}, {3000, 5}, {2800, 6}},
         {{2300, 3}, {2900, 7}, {3000, 11}, {2800, 6}}},
    };
    for (const Case &c : cases) {
        FlowVariant v(world, Across2011());
        for (const RowValue &r : c.Before)
            for (int f = 0; f < 2; ++f)
                v.Row(r.Ident)->SetOneValue(kPeriod2011, f, Money(r.Value * (f + 1)));
        v.Family->ConvertFlowDataTo2011(kPeriod2011, kPeriod2011);
        for (const RowValue &r : c.After)
            for (int f = 0; f < 2; ++f)
                EXPECT_EQ(v.Row(r.Ident)->GetOneValue(kPeriod2011, f), Money(r.Value * (f + 1)))
                    << c.What << ": row " << r.Ident << " field " << f;
    }
}

TEST(FlowConversions, AHiddenLineOfThe2011FormReturnsOnlyWhenItsDataDo)
{
    FlowWorld world;
    // The list marks 35:700 as deleted, so with 120 the conversion has to bring the line back, and
    // with zero it has to leave it hidden. The amount goes into field 1 alone, which shows that an
    // empty field 0 doesn't keep the line hidden.
    for (double advances : {120.0, 0.0}) {
        FlowVariant v(world, Across2011());
        ASSERT_TRUE(v.Line(35, 700)->EcoFlagSet(efDELETED));
        v.Row(200)->SetOneValue(kPeriod2011, 0, Money(500));
        v.Row(700)->SetOneValue(kPeriod2011, 1, Money(advances));
        v.Family->ConvertFlowDataTo2011(kPeriod2011, kPeriod2011);
        EXPECT_EQ(v.Line(35, 700)->EcoFlagSet(efDELETED), advances == 0) << advances;
    }
}

TEST(FlowConversions, WithoutARowForImprestSumsThePaymentsStay)
{
    FlowWorld world;
    // Both the line and its data row leave the list before the variant is made, because the family
    // takes its rows from the list. The ASSERT below confirms that the variant has no row 1550.
    delete world.List->FindItemWord(16, 1550);
    delete world.List->FindItemWord(0, 1550);
    FlowVariant v(world, Across2011());
    ASSERT_EQ(v.Row(1550), nullptr);
    v.Row(1500)->SetOneValue(kPeriod2011, 0, Money(40));
    v.Family->ConvertFlowDataTo2011(kPeriod2011, kPeriod2011);
    EXPECT_EQ(v.Row(1500)->GetOneValue(kPeriod2011, 0), Money(40));
}

TEST(FlowConversions, ParsingCarriesTheOldLayoutOnceAndDropsItForAVariantOf2011)
{
    FlowWorld world;
    {
        FlowVariant v(world, {.From = EncodeDate(2010, 7, 1), .To = EncodeDate(2012, 1, 1), .Parse = false});
        v.Row(4000)->SetOneValue(kPeriod2011, 0, Money(75));
        // This index asks the parse for a conversion from the 2000 layout, so it must be set
        // before Open. Parsing moves the 75 from 4000 to 4050 and resets the index to 0, which
        // keeps a later parse from converting the moved data again.
        v.Family->SetConvertDataIdx(kFlowLayout2000);
        v.Open();
        EXPECT_EQ(v.Row(4050)->GetOneValue(kPeriod2011, 0), Money(75));
        EXPECT_EQ(v.Row(4000)->GetOneValue(kPeriod2011, 0), Money(0));
        EXPECT_EQ(v.Family->GetConvertDataIdx(), 0);
        EXPECT_EQ(v.Family->GetFlowDataType(), fdtYEARTOTAL);
        EXPECT_NE(v.Line(16, 4200), nullptr);
    }
    {
        // Lines of the old form exist in a 2011 variant only when an old file held them.
        FlowVariant v(world, {.From = EncodeDate(2011, 4, 1), .To = EncodeDate(2012, 1, 1), .Parse = false});
        // The guard must stand before the family is made again: under format 30 a new family gets
        // the lines of layout 16 even though all periods lie in 2011. The first family, made
        // without the guard, has no such line.
        const TStreamFormatVersionGuard reading(30);
        EXPECT_EQ(v.Line(16, 4200), nullptr);
        delete v.Family;
        v.Family = dynamic_cast<TFactInputFlowFamily *>(v.Project->CreateNewKvorObject(u"TFactInputFlowFamily"_s));
        ASSERT_NE(v.Line(16, 4200), nullptr);
        v.Family->SetConvertDataIdx(kFlowLayout2000);
        v.Open();
        // With no period in the 2000 layout, opening the variant must free every line of that
        // group.
        for (int k = 0; k < v.Family->GetCount(); ++k)
            EXPECT_NE(dynamic_cast<TKvorItem *>(v.Family->GetItems(k))->GetGroupNo(), kFlowLayout2000);
    }
}

TEST(FlowConversions, TheFirst2011FilesAreAdjusted)
{
    FlowWorld world;
    for (double funds : {30.0, 0.0}) {
        FlowVariant v(world, {.From = EncodeDate(2011, 4, 1), .To = EncodeDate(2012, 1, 1)});
        const int p = 2;
        v.Row(1000)->SetOneValue(p, 0, Money(100));
        v.Row(3700)->SetOneValue(p, 0, Money(funds));
        v.Row(3000)->SetOneValue(p, 0, Money(50));
        v.Row(2800)->SetOneValue(p, 0, Money(5));
        v.Row(3200)->SetOneValue(p, 0, Money(40));
        v.Row(3100)->SetOneValue(p, 0, Money(10));
        v.Row(3500)->SetOneValue(p, 0, Money(7));
        v.Family->AdjustFlowData2011(1, v.Family->GetRange());
        EXPECT_EQ(v.Row(1000)->GetOneValue(p, 0), Money(100 + funds));
        EXPECT_EQ(v.Line(35, 3700)->EcoFlagSet(efDELETED), funds == 0);
        EXPECT_EQ(v.Line(35, 3700)->EcoFlagSet(efINVISIBLE), funds == 0);
        EXPECT_EQ(v.Row(3000)->GetOneValue(p, 0), Money(55));
        EXPECT_EQ(v.Row(3200)->GetOneValue(p, 0), Money(25));
        EXPECT_EQ(v.Row(3550)->GetOneValue(p, 0), Money(7));
        EXPECT_EQ(v.Row(3500)->GetOneValue(p, 0), Money(0));
    }
}

TEST(FlowConversions, ACloneUnderAPlainLineMovesBesideItAndTakesItsValues)
{
    FlowWorld world;
    FlowVariant v(world, Across2011());
    // A user line of the 2000 form under a sub-subtotal; its 2011 clone ended under a plain line.
    v.Line(16, 1200)->TCustomHeaderItem::SetEcoFlags(TEcoFlags{efSUBSUBTOTAL}, true);
    auto *row = new TDataFactFlowItem(v.Family);
    TFlowItemCreateStruct r;
    r.ItemIdentNo = 16001;
    r.ItemName = u"Гранты"_s;
    row->CreateParam(&r);
    auto add = [&](qint16 Group, qint16 Parent) {
        auto *line = new TInpFactFlowItem(v.Family);
        TFlowItemCreateStruct record = r;
        record.ItemGroupNo = Group;
        record.ItemParentGroupNo = Group;
        record.ItemParentIdentNo = Parent;
        line->CreateParam(&record);
        line->SetDataMaster(row);
        line->SetParent(v.Line(Group, Parent));
        return line;
    };
    add(16, 1200);
    TCustomFactFlowItem *clone = add(35, 200);
    row->SetOneValue(kPeriod2011, 0, Money(3));
    row->SetOneValue(kPeriod2011, 1, Money(1));
    v.Row(200)->SetOneValue(kPeriod2011, 0, Money(10));
    v.Row(200)->SetOneValue(kPeriod2011, 1, Money(4));
    TCustomFactFlowItem *inflows = v.Line(35, 1200);
    const int before = inflows->GetCount();
    int b = 0, e = 0;
    v.Family->GetDates(kFlowLayout2011, b, e);
    v.Family->AdjustFlowData2011(b, e);
    EXPECT_EQ(clone->GetParent(), inflows);
    ASSERT_EQ(inflows->GetCount(), before + 1);
    // Index before - 1 is the last but one place among before + 1 lines: the clone goes in front
    // of the line that used to be last.
    EXPECT_EQ(inflows->GetItems(before - 1), clone);
    // Row 200 loses what now stands in the clone's own line: 10 - 3 = 7 in field 0 and 4 - 1 = 3
    // in field 1.
    EXPECT_EQ(v.Row(200)->GetOneValue(kPeriod2011, 0), Money(7));
    EXPECT_EQ(v.Row(200)->GetOneValue(kPeriod2011, 1), Money(3));
}

// ---- files of older formats -----------------------------------------------------------

namespace {

constexpr int kRange = 4;   // the quarters of 2010

// The head of a line or data row as a file of version V holds it, up to the
// name; Values (two fields by period) only for items with values.
void ItemHead(HandMadeFile &F, qint32 V, qint16 Group, qint16 Ident, qint16 ParentGroup, qint16 Parent, qint32 Order,
              quint32 Flags, const std::vector<double> *Values)
{
    F.Int(0).Bool(false).Bool(false);
    F.Int(Group).Int(Ident).Int(ParentGroup).Int(Parent).Int(Order);
    F.Int(qint32(Flags));
    if (Values) {
        // Files from version 27 on hold a 2 before the values, the same as the number of fields
        // written below; older ones go straight to the values.
        if (V >= 27)
            F.Int(2);
        // Field 0 comes whole before field 1, each with periods 0 to 4. Period 2 of field 1 is
        // thus element 1 * 5 + 2 = 7, so Values must hold ten numbers.
        for (int f = 0; f < 2; ++f)
            for (int p = 0; p <= kRange; ++p) {
                unsigned char b[8];
                qToLittleEndian(Money((*Values)[size_t(f * (kRange + 1) + p)]).Raw(), b);
                F.Bytes(QByteArray(reinterpret_cast<const char *>(b), 8));
            }
    }
}

// A line of the oldest forms (read as an old line with its own values).
void OldLine(HandMadeFile &F, qint32 V, qint16 Group, qint16 Ident, qint16 Parent, quint32 Flags,
             const std::vector<double> &Values, const QString &Name = u"Статья"_s)
{
    ItemHead(F, V, Group, Ident, Parent ? Group : 0, Parent, Ident, Flags, &Values);
    F.Str(Name).Int(0);
    F.Int(fdtPERIOD).Int(0).Int(0).Int(1).Int(kRange);
}

std::vector<double> Field0(std::initializer_list<double> Values)
{
    // The ten zeros cover both fields. The given numbers start at period 0 of field 0, so {0, 6}
    // puts 6 in period 1; more than ten would run past the end.
    std::vector<double> v(size_t(2 * (kRange + 1)), 0.0);
    std::copy(Values.begin(), Values.end(), v.begin());
    return v;
}

void FamilyHead(HandMadeFile &F, qint32 V, TFlowDataType Type)
{
    F.Int(0).Bool(false).Bool(true).Int(kFactFlowFamilyNo);
    // Before version 16 the head has no data type, so Type is ignored for such files.
    if (V >= 16)
        F.Int(Type).Bool(true);
}

// Reads the bytes into the family of a new variant of 2010 as a variant file
// of version V does, and opens the variant.
void ReadFamily(FlowVariant &Variant, qint32 V, const QByteArray &Bytes)
{
    // The guard stays until Open has finished, so parsing sees the old version too, not just the
    // load.
    const TStreamFormatVersionGuard reading(V);
    TMemoryStream stream;
    stream.WriteBuffer(Bytes.constData(), Bytes.size());
    stream.SetPosition(0);
    Variant.Family->LoadFromStream(stream);
    Variant.Open();
}

FlowVariantRecipe Year2010() { return {.From = EncodeDate(2010, 4, 1), .To = EncodeDate(2011, 1, 1), .Parse = false}; }

} // namespace

TEST(FlowOldFiles, Version15LinesReachTheirDataRows)
{
    FlowWorld world;
    FlowVariant v(world, Year2010());
    HandMadeFile f;
    FamilyHead(f, 15, fdtPERIOD);
    f.Int(5).Byte(vaList);
    f.Str(u"TFlowItem"_s);  // any class name: old files are read by the old-line reader
    OldLine(f, 15, 16, 0, 0, 0, Field0({}));
    f.Str(u"TFlowItem"_s);
    OldLine(f, 15, 16, 1, 0, 0, Field0({0, 11, 12, 13, 14}));
    f.Str(u"TFlowItem"_s);
    OldLine(f, 15, 16, 5, 0, 0, Field0({0, 5, 5, 5, 5}));  // also stands for 54, which is missing
    f.Str(u"TFlowItem"_s);
    OldLine(f, 15, 32, 27, 0, 0, Field0({0, 1, 1, 1, 1}));
    f.Str(u"TFlowItem"_s);
    // These are closing balances for periods 0 to 4. Row 4300 takes them as they are, while row
    // 100 takes the one before: 100 in period 1 and 130 in period 4.
    OldLine(f, 15, 48, 0, 0, 0, Field0({100, 110, 120, 130, 140}));
    f.Byte(vaNull);
    ReadFamily(v, 15, f.Result());

    EXPECT_EQ(v.Family->GetFlowDataType(), fdtPERIOD);
    EXPECT_EQ(v.Row(300)->GetOneValue(3, 0), Money(13));
    EXPECT_EQ(v.Row(3600)->GetOneValue(2, 0), Money(5));
    EXPECT_EQ(v.Row(3610)->GetOneValue(2, 0), Money(5));
    EXPECT_EQ(v.Row(4300)->GetOneValue(4, 0), Money(140));
    // Each quarter opens with the closing balance of the one before.
    EXPECT_EQ(v.Row(100)->GetOneValue(1, 0), Money(100));
    EXPECT_EQ(v.Row(100)->GetOneValue(4, 0), Money(130));
    // Nothing of the old form is left; today's layout is complete.
    for (int k = 0; k < v.Family->GetCount(); ++k)
        EXPECT_EQ(dynamic_cast<TOldFactFlowItem *>(v.Family->GetItems(k)), nullptr);
    EXPECT_NE(v.Line(16, 4200), nullptr);
    EXPECT_EQ(v.Line(16, 200)->DataMaster(), v.Row(200));
}

TEST(FlowOldFiles, Version30LinesFillDataRowsAndUserLinesFindTheirNewParents)
{
    FlowWorld world;
    FlowVariant v(world, Year2010());
    HandMadeFile f;
    FamilyHead(f, 30, fdtYEARTOTAL);
    f.Int(3).Byte(vaList);
    f.Str(u"TInpFactFlowItem"_s);
    OldLine(f, 30, 16, 200, 1200, 0x80, Field0({0, 7, 8, 9, 10}));
    f.Str(u"TInpFactFlowItem"_s);
    OldLine(f, 30, 16, 16001, 2000, 0x10 | 0x02000000, Field0({0, 1, 2, 3, 4}), u"Штрафы"_s);
    f.Str(u"TInpFactFlowItem"_s);
    OldLine(f, 30, 16, 16002, 3400, 0, Field0({0, 6}), u"Субсидии"_s);
    f.Byte(vaNull);
    ReadFamily(v, 30, f.Result());

    EXPECT_EQ(v.Family->GetFlowDataType(), fdtYEARTOTAL);
    EXPECT_EQ(v.Row(200)->GetOneValue(4, 0), Money(10));
    EXPECT_TRUE(v.Line(16, 200)->EcoFlagSet(efDELETED));
    TCustomFactFlowItem *fines = v.Line(16, 16001);
    ASSERT_NE(fines, nullptr);
    EXPECT_EQ(fines->GetName(), u"Штрафы"_s);
    EXPECT_EQ(fines->GetParent(), v.Line(16, 1400));
    EXPECT_TRUE(fines->EcoFlagSet(efNODATA));
    ASSERT_NE(v.Row(16001), nullptr);
    EXPECT_EQ(v.Row(16001)->GetOneValue(3, 0), Money(3));
    EXPECT_EQ(v.Row(16001)->GetEcoFlags(), TEcoFlags{efNEGATIVE});
    EXPECT_EQ(v.Line(16, 16002)->GetParent(), v.Line(16, 2700));
    EXPECT_EQ(v.Line(16, 16002)->DataMaster(), v.Row(16002));
    // The net lines stand just before the sections that follow them.
    EXPECT_EQ(v.Line(16, 20)->GetOrder(), v.Line(16, 3400)->GetOrder() - 1);
}

TEST(FlowOldFiles, TheExchangeRateEffectOfFilesBefore27IsRescaledFromTheDisplayScale)
{
    // Files before version 27 kept the effect (4400) in thousands, the
    // display scale of the variant; other lines and later files hold money.
    for (qint32 version : {16, 26, 27, 30}) {
        FlowWorld world;
        FlowVariant v(world, Year2010());
        HandMadeFile f;
        FamilyHead(f, version, fdtPERIOD);
        f.Int(2).Byte(vaList);
        f.Str(u"TInpFactFlowItem"_s);
        OldLine(f, version, 16, 4400, 0, 0, Field0({0, 5, 6, 7, 8}));
        f.Str(u"TInpFactFlowItem"_s);
        OldLine(f, version, 16, 200, 1200, 0, Field0({0, 5, 6, 7, 8}));
        f.Byte(vaNull);
        ReadFamily(v, version, f.Result());

        const double scale = version < 27 ? 1000 : 1;
        EXPECT_EQ(v.Row(4400)->GetOneValue(2, 0), Money(6 * scale)) << version;
        EXPECT_EQ(v.Row(4400)->GetOneValue(4, 0), Money(8 * scale)) << version;
        EXPECT_EQ(v.Row(200)->GetOneValue(2, 0), Money(6)) << version;
    }
}

TEST(FlowOldFiles, Version31DataRowsAndLinesOfThe2011FormAreAdjustedAtParse)
{
    FlowWorld world;
    FlowVariant v(world, {.From = EncodeDate(2011, 4, 1), .To = EncodeDate(2012, 1, 1), .Parse = false});
    const std::vector<double> loans = Field0({0, 7, 7, 7, 7});
    HandMadeFile f;
    FamilyHead(f, 31, fdtPERIOD);
    f.Int(2).Byte(vaList);
    f.Str(u"TDataFactFlowItem"_s).Int(0).Int(3500);
    ItemHead(f, 31, 0, 3500, 0, 0, 0, 0, &loans);
    f.Str(u"Займы"_s).Int(0).Str(QString());
    // A system line the list of the time lacked comes back hidden.
    f.Str(u"TInpFactFlowItem"_s).Int(35).Int(1300);
    ItemHead(f, 31, 35, 1300, 35, 1400, 5, 0, nullptr);
    f.Str(u"Прочие платежи"_s).Int(0).Str(QString()).Int(fdtPERIOD).Str(QString()).Int(4129);
    f.Byte(vaNull);
    ReadFamily(v, 31, f.Result());

    // The 7 has moved from 3500 to 3550 although the test asked for no conversion, so reading
    // version 31 is enough to start the adjustment.
    EXPECT_EQ(v.Row(3550)->GetOneValue(2, 0), Money(7));
    EXPECT_EQ(v.Row(3500)->GetOneValue(2, 0), Money(0));
    EXPECT_EQ(v.Family->GetConvertDataIdx(), 0);
    // Deleted system lines of the 2011 form that cannot be deleted by the user are freed.
    EXPECT_EQ(v.Line(35, 700), nullptr);
    TCustomFactFlowItem *other = v.Line(35, 1300);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->EcoFlagsSet(TEcoFlags{efDELETED, efINVISIBLE}));
    // The list has no 35:1300, so the code 4129 can only have come from the stream.
    EXPECT_EQ(other->Code(), 4129);
}

TEST(FlowOldFiles, DamagedFamilyStreamsEndInAnError)
{
    FlowWorld world;
    struct Case {
        const char *What;
        QByteArray Bytes;
    };
    HandMadeFile badType;
    // The head is written out by hand, since FamilyHead accepts only a TFlowDataType and this case
    // needs the bad type 7.
    badType.Int(0).Bool(false).Bool(true).Int(kFactFlowFamilyNo).Int(7).Bool(false);
    HandMadeFile badClass;
    FamilyHead(badClass, 36, fdtPERIOD);
    badClass.Int(1).Byte(vaList).Str(u"TNoSuchLine"_s).Int(35).Int(16005);
    HandMadeFile badRow;
    FamilyHead(badRow, 36, fdtPERIOD);
    badRow.Int(1).Byte(vaList).Str(u"TInpFactFlowItem"_s).Int(0).Int(16005);
    HandMadeFile truncated;
    FamilyHead(truncated, 36, fdtPERIOD);
    // The head breaks off after its first number, so the reader runs out of bytes inside an item
    // whose class and key are valid.
    truncated.Int(1).Byte(vaList).Str(u"TDataFactFlowItem"_s).Int(0).Int(200).Int(0);
    for (const Case &c : {Case{"data type", badType.Result()}, Case{"class", badClass.Result()},
                          Case{"data row of another class", badRow.Result()}, Case{"truncated", truncated.Result()}}) {
        // Each damaged stream gets its own variant, so a family left half read can't affect the
        // next case.
        FlowVariant v(world, Year2010());
        EXPECT_THROW(ReadFamily(v, 36, c.Bytes), Exception) << c.What;
    }
}
