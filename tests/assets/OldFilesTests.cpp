// Rows and families of older variant files: the heads by format version,
// the untagged bytes of an unfinished investment of the start, and the
// conversion of the investment and fixed-asset rows of files of format 13 and
// older into the present pair of families.

#include "assets/AssetFixtures.h"
#include "common/HandMadeItems.h"

#include "core/StreamFormat.h"
#include "core/Streams.h"

#include <gtest/gtest.h>

namespace {

// The head of an existing-asset row (8192, 201) as a file of format Version
// wrote it, its initial cost at the start in the first matrix row.
TBytes FundsHead(qint32 Version, int Range)
{
    TBytes b;
    b.ItemHead(kFundsGroup, 201, kFundsGroup, 200, 1, kFundsFixedAsset);
    const int rows = Version < 25 ? 7 : 9;
    if (Version >= 27)
        b.Int(rows);
    for (int f = 0; f < rows; ++f)
        for (int p = 0; p <= Range; ++p)
            b.Raw64(f == 0 && p == 0 ? 1000 * 10000 : 0);
    b.Str(u"Станки"_s).Int(0);
    if (Version > 13)
        b.Str(ItemFlagsToStr(TItemOptions{pioForSale}));
    if (Version > 26)
        b.Int(60);
    return b;
}

TEST(OldFundsHeads, OptionsAndUsefulLifeAreReadWhereTheFormatHoldsThem)
{
    for (qint32 version : {13, 14, 24, 26, 27, 36}) {
        AssetVariant v;
        TBytes b = FundsHead(version, v.Project->GetRange());
        b.Int(77);
        auto *row = new TOldFundsItem(v.Funds);
        TMemoryStream stream(b.Bytes());
        {
            TStreamFormatVersionGuard guard(version);
            row->LoadHeadFromStream(stream);
        }
        EXPECT_EQ(TStreamable::ReadInteger(stream), 77) << version;
        EXPECT_EQ(row->GetOrginalCostValue(0), Cur(1000)) << version;
        EXPECT_EQ(row->Options().Contains(pioForSale), version > 13) << version;
        EXPECT_EQ(row->PeriodOfUsed(), version > 26 ? 60 : 0) << version;
        EXPECT_EQ(row->MatrixFields(), TOldFundsItem::DefaultFieldsCount());
    }
}

// Before format 27 an acquired asset of an ECXN variant kept its write-off
// and its percent in the rows that now hold the sale proceeds and the cost of
// sale; reading moves them to the write-off rows.
TEST(OldFundsHeads, TheECXNWriteOffOfAnAcquisitionMovesOutOfTheSaleRows)
{
    for (const bool agro : {true, false}) {
        AssetVariant v({.Agro = agro});
        const int range = v.Project->GetRange();
        TBytes b;
        // A land plot: it keeps the percent as well.
        b.ItemHead(kInvestGroup, 201, kFundsGroup, 200, 1, kFundsFixedAsset | kFundsLand);
        for (int f = 0; f < 6; ++f)
            for (int p = 0; p <= range; ++p)
                b.Raw64(p == 6 && f >= 4 ? (f == 4 ? 300 : 25) * 10000 : 0);
        b.Str(u"Трактор"_s).Int(0).Str(QString());
        auto *row = new TNewFundsItem(v.Funds);
        TMemoryStream stream(b.Bytes());
        {
            TStreamFormatVersionGuard guard(26);
            static_cast<TKvorItem *>(row)->LoadHeadFromStream(stream);
        }
        // The stored rows as they are, before any in-service rule applies.
        EXPECT_EQ(row->TFundsItem::GetECXNCostValue(6), agro ? Cur(300) : Currency()) << agro;
        EXPECT_EQ(row->TFundsItem::GetECXNRateValue(6), agro ? Cur(25) : Currency()) << agro;
        EXPECT_EQ(row->TFundsItem::GetSaleValue(6), agro ? Currency() : Cur(300)) << agro;
        EXPECT_EQ(row->TFundsItem::GetCostSaleValue(6), agro ? Currency() : Cur(25)) << agro;
    }
}

// The head of an unfinished investment of the start: the first cost and an
// addition to it as untagged Currency values, then the in-service period.
TBytes OldInvestHead()
{
    TBytes b;
    b.ItemHead(0, 200, kInvestGroup, 0, 1, kFundsFixedAsset);
    b.Str(u"Цех"_s).Int(0);
    b.Raw64(100 * 10000).Raw64(5 * 10000).Int(3);
    return b;
}

TEST(OldInvestHeads, UntaggedCostsAreAddedAndACutHeadFailsCleanly)
{
    AssetVariant v;
    const QByteArray bytes = OldInvestHead().Bytes();
    {
        auto *row = new TOldInvestItem(v.Invest);
        TMemoryStream stream(bytes);
        row->LoadHeadFromStream(stream);
        EXPECT_EQ(row->FirstCost(), Cur(105));
        EXPECT_EQ(row->GetIDate(), 3);
        delete row;
    }
    // Cut inside the untagged bytes: a read error, nothing half made up.
    auto *row = new TOldInvestItem(v.Invest);
    TMemoryStream cut(bytes.left(bytes.size() - 5 - 4));
    EXPECT_THROW(row->LoadHeadFromStream(cut), Exception);
    delete row;
}

// Files of formats 4 to 8 kept the terms of an acquisition's only supplier
// in the investment row: its options, currency (a directory number) and
// scale. The supplier made for the row after reading takes them, with the
// purchases the row holds.
TEST(OldInvestHeads, TheSupplierStoredByFormats4To8BecomesTheRowsSupplier)
{
    AssetVariant v;
    const int range = v.Project->GetRange();
    auto *row = new TNewFundsItem(v.Funds);
    TFundsItemCreateStruct record;
    KvorInitFundsItemCreateStruct(&record);
    record.ItemGroupNo = kInvestGroup;
    record.ItemIdentNo = 201;
    record.ItemName = u"Пресс"_s;
    record.ItemFlags = kFundsFixedAsset | kFundsDepreciable;
    record.ItemParentGroupNo = kFundsGroup;
    record.ItemParentIdentNo = 200;
    row->CreateParam(static_cast<TKvorCreateStruct *>(&record));

    TBytes b;
    b.ItemHead(kInvestGroup, 201, kInvestGroup, 0, 1, kFundsFixedAsset | kFundsDepreciable);
    for (int f = 0; f < TInvestItem::DefaultFieldsCount(); ++f)
        for (int p = 0; p <= range; ++p)
            b.Raw64(f == 2 && p == 3 ? 100 * 10000 : 0);
    b.Str(QString()).Int(0).Int(0);
    b.Str(ItemFlagsToStr(TItemOptions{pioCustoms})).Int(5).Int(1).Int(1000);
    auto *invest = new TNewInvestItem(v.Invest);
    TMemoryStream stream(b.Bytes());
    {
        TStreamFormatVersionGuard guard(8);
        static_cast<TKvorItem *>(invest)->LoadHeadFromStream(stream);
    }
    EXPECT_EQ(stream.Position(), stream.Size());
    v.Link();

    ASSERT_EQ(v.InvestOf(row), invest);
    TOPFSupplierItem *supplier = v.SupplierOf(row);
    ASSERT_NE(supplier, nullptr);
    EXPECT_EQ(supplier->GetName(), u"Прочие поставщики"_s);
    EXPECT_EQ(supplier->ItemCurrencyCode(), 840);
    EXPECT_EQ(supplier->ItemScaleValue(), 1000.0);
    EXPECT_TRUE(supplier->GetItemOptions().Contains(pioCustoms));
    EXPECT_EQ(KindOf(supplier, 3, 17), Cur(100));
}

// Rows as files of format 13 and older kept them: each group (8192, 100 k)
// with a row k01 for the assets on the balance and a row k02 for the acquired
// ones, and the acquisitions on the investment side.
struct OldStructure {
    AssetVariant v;
    TOldInvestItem *Unfinished = nullptr;
    TOldInvestItem *Empty = nullptr;
    TNewInvestItem *Planned = nullptr;

    OldStructure()
    {
        v.Buildings->SetFlags(kFundsGroupRow | kFundsFixedAsset | kFundsDepreciable, false);
        v.Old(201, {.Cost = 1000, .Flags = 0});
        v.Old(202, {.Rate = 2.5, .Flags = 0});
        Unfinished = Make<TOldInvestItem>(0, 200, 0, 0, 500);
        Empty = Make<TOldInvestItem>(0, 300, 0, 0);
        Planned = Make<TNewInvestItem>(kInvestGroup, 210, 200, kFundsDepreciable);
    }
    template <class T>
    T *Make(qint16 Group, qint16 Ident, qint16 ParentIdent, quint32 Flags, double FirstCost = 0)
    {
        auto *row = new T(v.Invest);
        TFundsItemCreateStruct record;
        KvorInitFundsItemCreateStruct(&record);
        record.ItemGroupNo = Group;
        record.ItemIdentNo = Ident;
        record.ItemName = u"Объект %1"_s.arg(Ident);
        record.ItemFlags = Flags;
        record.ItemParentGroupNo = kInvestGroup;
        record.ItemParentIdentNo = ParentIdent;
        record.ItemOrigCost = Cur(FirstCost);
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        return row;
    }
    // What reading the fixed-assets family's tail of a file of format Version does.
    void ReadFundsTail(qint32 Version)
    {
        TMemoryStream stream(TBytes().Int(0).Bytes());
        TStreamFormatVersionGuard guard(Version);
        v.Funds->LoadTailFromStream(stream);
    }
    TKvorItem *Funds(qint16 Group, qint16 Ident) { return v.Funds->TTreeFamily::FindItemWord(Group, Ident); }
};

TEST(OldFileConversion, InvestmentsOfFormat13BecomeFixedAssetRows)
{
    OldStructure old;
    old.ReadFundsTail(13);

    TKvorItem *unfinished = old.Funds(0, 200);
    ASSERT_NE(dynamic_cast<TNewFundsItem *>(unfinished), nullptr);
    EXPECT_EQ(unfinished->GetName(), u"Здания, вводимые в действие"_s);
    EXPECT_EQ(unfinished->GetParentIdentNo(), 200);
    EXPECT_EQ(unfinished->GetFlags(), 0xC0000u);
    EXPECT_EQ(KindOf(unfinished, 5, 2), Cur(2.5));
    EXPECT_EQ(old.v.Invest->TTreeFamily::FindItemWord(0, 300), nullptr);

    TKvorItem *planned = old.Funds(kInvestGroup, 210);
    ASSERT_NE(dynamic_cast<TNewFundsItem *>(planned), nullptr);
    EXPECT_EQ(planned->GetParentGroupNo(), kFundsGroup);
    EXPECT_EQ(KindOf(planned, 5, 2), Cur(2.5));
    EXPECT_EQ(old.Planned->GetParentIdentNo(), 0);

    TKvorItem *group = old.Funds(kFundsGroup, 200);
    ASSERT_NE(dynamic_cast<TSubTotalFundsItem *>(group), nullptr);
    EXPECT_TRUE(group->FlagSet(kFundsGroupRow));
    EXPECT_TRUE(group->FlagSet(kFundsFixedAsset));
    EXPECT_EQ(old.Funds(kFundsGroup, 202), nullptr);
    EXPECT_EQ(old.Funds(kFundsGroup, 201)->GetName(), u"Здания на балансе предприятия"_s);
    EXPECT_EQ(old.Funds(kFundsGroup, 0)->GetName(), u"Основные средства, всего"_s);

    // The converted variant links and evaluates.
    old.v.Link();
    EXPECT_NO_THROW(old.v.Evaluate());
}

TEST(OldFileConversion, AFileOfFormat14IsNotConverted)
{
    OldStructure old;
    old.ReadFundsTail(14);
    EXPECT_NE(old.Funds(kFundsGroup, 202), nullptr);
    EXPECT_EQ(old.Funds(0, 200), nullptr);
    EXPECT_NE(old.v.Invest->TTreeFamily::FindItemWord(0, 300), nullptr);
}

TEST(OldFileConversion, AMissingGroupRowFailsWithAMessage)
{
    OldStructure old;
    delete old.Funds(kFundsGroup, 202);
    try {
        old.ReadFundsTail(13);
        FAIL() << "the conversion went on without the row";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(u"(8192, 202)"_s)) << e.Message().toStdString();
    }
}

// A fixed-asset row as a file of format V wrote it: its head with the value
// rows of its class in that format, name, options from format 14.
void OldFundsRow(HandMadeFile &F, qint32 V, TCustomFundsItem *Probe, const char16_t *Class, OldRow R)
{
    F.Str(QString::fromUtf16(Class));
    {
        TStreamFormatVersionGuard guard(V);
        R.Fields = Probe->GetDefaultFieldsCount();
    }
    R.Columns = Probe->MatrixColumns();
    ItemHead(F, V, R);
    F.Str(R.Name).Int(0);
    if (V > 13)
        F.Str(ItemFlagsToStr(TItemOptions{pioMainWork}));
}

// Files of format 24 and older kept the land as an investment group (4096,
// 100) whose rows lacked the land mark; they also kept land that was never
// bought, which the section drops when it is linked.
TEST(OldFileConversion, LandOfFormat24MovesUnderTheFixedAssetsAndUnboughtPlotsGo)
{
    for (qint32 version : {24, 25}) {
        AssetVariant v;
        // The investment rows of the plots, read with the investment section.
        TNewFundsItem *plot = v.Bought(101, {.Flags = kFundsLand, .Parent = 100});
        TNewFundsItem *bought = v.Bought(102, {.Flags = kFundsLand, .Parent = 100});
        v.InvestOf(bought)->SetData(Cur(50), 2, 10);
        ASSERT_EQ(KindOf(v.InvestOf(bought), 2, 10), Cur(50));
        ASSERT_EQ(KindOf(v.InvestOf(plot), 2, 10), Currency());

        const bool old = version <= 24;
        const qint16 landGroup = old ? kInvestGroup : kFundsGroup;
        const quint32 landMark = old ? 0 : kFundsLand;
        auto *groupProbe = new TSubTotalFundsItem(v.Funds);
        auto *rowProbe = new TNewFundsItem(v.Funds);
        HandMadeFile f;
        FamilyHead(f, kFundsFamilyNo);
        BeginList(f, 5);
        OldFundsRow(f, version, groupProbe, u"TSubTotalFundsItem",
                    {.Group = kFundsGroup, .Ident = 0, .Flags = kFundsSystem, .Name = u"Основные средства, всего"_s});
        OldFundsRow(f, version, groupProbe, u"TSubTotalFundsItem",
                    {.Group = landGroup, .Ident = 100, .ParentGroup = kFundsGroup, .Order = 1,
                     .Flags = kFundsGroupRow | landMark, .Name = u"Земельные участки"_s});
        OldFundsRow(f, version, groupProbe, u"TSubTotalFundsItem",
                    {.Group = kFundsGroup, .Ident = 900, .ParentGroup = kFundsGroup, .Order = 9,
                     .Flags = kFundsGroupRow, .Name = u"Нематериальные активы"_s});
        for (qint16 ident : {101, 102})
            OldFundsRow(f, version, rowProbe, u"TNewFundsItem",
                        {.Group = kInvestGroup, .Ident = ident, .ParentGroup = landGroup, .Parent = 100,
                         .Order = ident, .Flags = landMark, .Values = {{{0, 2}, double(ident)}},
                         .Name = u"Участок %1"_s.arg(ident)});
        EndList(f);
        delete groupProbe;
        delete rowProbe;

        TMemoryStream stream;
        FillStream(stream, f.Result());
        {
            TStreamFormatVersionGuard guard(version);
            v.Funds->LoadFromStream(stream);
            EXPECT_EQ(stream.Remaining(), 0) << version;
            const auto row = [&](qint16 Group, qint16 Ident) {
                return v.Funds->TTreeFamily::FindItemWord(Group, Ident);
            };
            TKvorItem *land = row(kFundsGroup, 100);
            ASSERT_NE(land, nullptr) << version;
            EXPECT_EQ(row(kInvestGroup, 100), nullptr) << version;
            EXPECT_TRUE(land->FlagSet(kFundsLand)) << version;
            for (qint16 ident : {101, 102}) {
                TKvorItem *plotRow = row(kInvestGroup, ident);
                ASSERT_NE(plotRow, nullptr) << version;
                EXPECT_EQ(plotRow->GetParentGroupNo(), kFundsGroup) << version;
                EXPECT_TRUE(plotRow->FlagSet(kFundsLand)) << version;
                EXPECT_EQ(StoredValue(plotRow, 0, 2), Cur(ident)) << version;
            }
        }
        v.Link();
        TNewFundsItem *kept = dynamic_cast<TNewFundsItem *>(v.Funds->TTreeFamily::FindItemWord(kInvestGroup, 102));
        ASSERT_NE(kept, nullptr) << version;
        EXPECT_EQ(kept->GetParent(), v.Funds->LandItem()) << version;
        EXPECT_EQ(v.Funds->TTreeFamily::FindItemWord(kInvestGroup, 101) == nullptr, old) << version;
    }
}

} // namespace
