// The opening debts section read from bytes: a section of two payables, each
// split to one partner, is written by the section's own writer on a short
// plan; its bytes, cut anywhere or with a count raised beyond what is left,
// must give a read error and leave the reading section as it was.
#include "assets/OperationFamilies.h"
#include "common/EcoFixtures.h"
#include "common/ItemFixtures.h"
#include "core/RowValues.h"
#include "core/Streams.h"
#include "partners/DebtItems.h"
#include "partners/PayDebtsItems.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A plan of three months: few values per row, a short stream.
TVariantRecipe ShortPlan()
{
    TVariantRecipe recipe = EcoRecipe(Plan, etPRODUCTION);
    recipe.From = EncodeDate(2012, 1, 1);
    recipe.To = EncodeDate(2012, 3, 1);
    recipe.ScaleValue = 1;
    return recipe;
}

TCrdReturnFamily *DebtSection(EcoVariant &V)
{
    return dynamic_cast<TCrdReturnFamily *>(V.Project->GetFamilies(kCrdReturnFamilyNo));
}

std::vector<TPartnerDebtItem *> PartnerRows(TFamily *Family)
{
    std::vector<TPartnerDebtItem *> rows;
    for (int k = 0; k < Family->GetCount(); ++k)
        if (auto *row = dynamic_cast<TPartnerDebtItem *>(Family->GetItems(k)))
            rows.push_back(row);
    return rows;
}

// The value a partner of payable Ident owes in Period.
Currency Owed(qint16 Ident, int Period)
{
    return Cur(Ident * 100 + Period);
}

// The section's bytes as its writer gives them, with two payables (48, 24)
// and (48, 25) split by partner, each to its catch-all partner.
QByteArray WrittenSection()
{
    EcoVariant v(ShortPlan());
    TCrdReturnFamily *debts = DebtSection(v);
    auto *list = dynamic_cast<TFamily *>(v.Project->SearchObject(kGlbCrdReturnFamilyNo, 0, 0));
    if (!debts || !list)
        return {};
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
        if (split->Debts()->GetCount() != 1)
            return {};
        for (int p = 0; p <= v.Project->GetRange(); ++p)
            split->Debts()->GetItems(0)->SetData(Owed(ident, p), p, 73);
    }
    TMemoryStream stream;
    debts->SaveTailToStream(stream);
    return stream.Bytes();
}

class DebtSectionStream : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterEcoFixtureClasses();
        bytes = WrittenSection();
        ASSERT_FALSE(bytes.isEmpty());
        reader = std::make_unique<EcoVariant>(ShortPlan());
        section = DebtSection(*reader);
        ASSERT_NE(section, nullptr);
    }

    QByteArray bytes;
    std::unique_ptr<EcoVariant> reader;
    TCrdReturnFamily *section = nullptr;
};

// The section as the writer above gives it: nine catalogue rows of
// zeros, then (48, 24) and (48, 25), each followed by its partner's row
// (28024 or 28025, 15) with the values 2400..2403 and 2500..2503.
const QByteArray &Fixture()
{
    static const QByteArray bytes = QByteArray::fromHex(
        "040d00000001043000000004000000000400000000090804300000000400000000040000000004000000000401000000040000000004010000000000"
        "000000000000000000000000000000000000000000000000000000000000043000000004020000000400000000090804300000000402000000043000"
        "000004000000000402000000040000000004010000000000000000000000000000000000000000000000000000000000000000000000043000000004"
        "0a000000040000000009080430000000040a000000040000000004000000000403000000040000000004010000000000000000000000000000000000"
        "0000000000000000000000000000000000000430000000040b000000040000000009080430000000040b000000040000000004000000000404000000"
        "040000000004010000000000000000000000000000000000000000000000000000000000000000000000041800000004640000000400000000090804"
        "180000000464000000040000000004000000000405000000040000000004010000000000000000000000000000000000000000000000000000000000"
        "0000000000000418000000046e000000040000000009080418000000046e000000041800000004640000000406000000040000000004010000000000"
        "000000000000000000000000000000000000000000000000000000000000041800000004c800000004000000000908041800000004c8000000040000"
        "000004000000000407000000040000000004010000000000000000000000000000000000000000000000000000000000000000000000041800000004"
        "d200000004000000000908041800000004d2000000041800000004c80000000408000000040000000004010000000000000000000000000000000000"
        "000000000000000000000000000000000000041800000004360100000400000000090804180000000436010000040000000004000000000409000000"
        "040000000004010000000000000000000000000000000000000000000000000000000000000000000000043000000004180000000400000000080804"
        "300000000418000000040000000004000000000400000000040000000004010000000000000000000000105d6e010000000020846e010000000030ab"
        "6e010000000004786d0000040f0000000400000000080804786d0000040f000000043000000004180000000401000000040000004004010000000036"
        "6e0100000000105d6e010000000020846e010000000030ab6e0100000000120000000004000000001202000000680004000000000400000000040000"
        "0000120000000012000000000400000080050000000000000080ff3f0483020000043000000004190000000400000000080804300000000419000000"
        "040000000004000000000400000000040000000004010000000000000000000000509f7d010000000060c67d010000000070ed7d010000000004796d"
        "0000040f0000000400000000080804796d0000040f0000000430000000041900000004010000000400000040040100000040787d0100000000509f7d"
        "010000000060c67d010000000070ed7d0100000000120000000004000000001202000000680004000000000400000000040000000012000000001200"
        "0000000400000080050000000000000080ff3f048302000000");
    return bytes;
}

// Where the stored field count of partner Group's row lies in the fixture.
qsizetype PartnerFieldCountAt(qint16 Group, qint16 Parent)
{
    TBytes head;
    head.Int(Group).Int(15).ItemHead(Group, 15, 48, Parent, 1, 0x40000000);
    const qsizetype at = Fixture().indexOf(head.Bytes());
    return at < 0 ? at : at + head.Bytes().size();
}

QByteArray WithInt(QByteArray Bytes, qsizetype At, qint32 Value)
{
    TBytes raised;
    raised.Int(Value);
    Bytes.replace(At, raised.Bytes().size(), raised.Bytes());
    return Bytes;
}

TEST_F(DebtSectionStream, TheWriterGivesTheFixtureAndReadingItMakesOneRowPerPartner)
{
    EXPECT_EQ(bytes.toHex(), Fixture().toHex());

    ASSERT_TRUE(PartnerRows(section).empty());
    TMemoryStream stream(Fixture());
    section->LoadTailFromStream(stream);
    EXPECT_EQ(stream.Position(), Fixture().size());
    const std::vector<TPartnerDebtItem *> rows = PartnerRows(section);
    ASSERT_EQ(rows.size(), 2u);
    const int range = reader->Project->GetRange();
    for (TPartnerDebtItem *row : rows) {
        const qint16 payable = row->GetParentIdentNo();
        SCOPED_TRACE(payable);
        EXPECT_EQ(row->GetGroupNo(), 28000 + payable);
        EXPECT_EQ(row->GetIdentNo(), 15);
        EXPECT_EQ(row->GetParentGroupNo(), 48);
        for (int p = 0; p <= range; ++p)
            EXPECT_EQ(KindOf(row, p, 73), Owed(payable, p)) << p;
    }
    EXPECT_NE(rows[0]->GetParentIdentNo(), rows[1]->GetParentIdentNo());
}

TEST_F(DebtSectionStream, ACutStreamIsAReadErrorAndAddsNoRow)
{
    const int rowsBefore = section->GetCount();
    std::vector<qsizetype> cuts;
    for (qsizetype cut = 1; cut < Fixture().size(); cut += 7)
        cuts.push_back(cut);
    // Only the end of the list missing.
    cuts.push_back(Fixture().size() - 1);
    for (qsizetype cut : cuts) {
        SCOPED_TRACE(cut);
        TMemoryStream stream(Fixture().left(cut));
        EXPECT_THROW(section->LoadTailFromStream(stream), Exception);
        EXPECT_EQ(section->GetCount(), rowsBefore);
        EXPECT_TRUE(PartnerRows(section).empty());
    }
    // The section still reads a whole stream after all those failures.
    TMemoryStream whole(Fixture());
    section->LoadTailFromStream(whole);
    EXPECT_EQ(PartnerRows(section).size(), 2u);
}

TEST_F(DebtSectionStream, ACountBeyondTheBytesLeftIsAReadError)
{
    // The section's own count of rows.
    {
        TMemoryStream stream(WithInt(Fixture(), 0, 1'000'000));
        try {
            section->LoadTailFromStream(stream);
            ADD_FAILURE() << "no read error";
        } catch (const EReadError &e) {
            EXPECT_EQ(e.Message(), u"Недопустимое число строк раздела 32 в файле: 1000000"_s);
        }
    }
    // The count of stored fields of each partner's row.
    for (qint16 payable : {24, 25}) {
        SCOPED_TRACE(payable);
        const qsizetype at = PartnerFieldCountAt(qint16(28000 + payable), payable);
        ASSERT_GT(at, 0);
        for (qint32 count : {1'000'000, 0x7fffffff}) {
            TMemoryStream stream(WithInt(Fixture(), at, count));
            EXPECT_THROW(section->LoadTailFromStream(stream), Exception) << count;
        }
    }
    EXPECT_TRUE(PartnerRows(section).empty());
}

} // namespace
