/*
 * Tests the families that hold a variant's statement lines: how they choose lines from the global
 * catalogue, search them, copy them and pass them through streams. A StatementWorld supplies the
 * catalogue, and each StatementVariant builds a project on it with the balance as family 104 and
 * the report as family 105. Lines are made when the variant is built, so the catalogue is prepared
 * first. A tail then brings values to existing lines by their keys.
 */
#include "StatementFixtures.h"

#include "common/ItemFixtures.h"

#include "core/Exceptions.h"
#include "core/Streams.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Gives the bytes of the family's tail alone, without the head, so that a test can compare them or
// load them into another family.
QByteArray TailOf(TFamily *Family)
{
    TMemoryStream stream;
    Family->SaveTailToStream(stream);
    return stream.Bytes();
}

TEST(FinLocalBaseFamily, CreatesTheLinesThatFitTheVariant)
{
    StatementWorld world;
    world.AddLine({0, 1160, u"Только для торговли", "Es", 1160});
    world.AddLine({0, 1170, u"Строка, ставшая пользовательской", "E", 1170});
    // The flags of the 2013 edition are enough to keep the line out of the variant, although the
    // line was added with a plain E.
    world.Line(0, 1170)->LoadFlags(e2013, QStringLiteral("Ep"));
    world.AddLine({0, 20001, u"Пользовательская", "E", 0});
    StatementVariant production(world);
    EXPECT_EQ(production.Line(104, 0, 1160), nullptr);
    EXPECT_EQ(production.Line(104, 0, 1170), nullptr);
    EXPECT_EQ(production.Line(104, 0, 20001), nullptr);
    EXPECT_NE(production.Line(104, 0, 1150), nullptr);
    StatementVariant trade(world, {.Kind = etTRADE});
    EXPECT_NE(trade.Line(104, 0, 1160), nullptr);
    // A group held by another statement family is found there.
    EXPECT_EQ(production.Balance()->FindItemWord(1, 2110), production.Line(105, 1, 2110));
}

TEST(FinLocalBaseFamily, AnEmptyFamilyWritesOneCountAndOutputFamiliesNothing)
{
    StatementWorld world;
    StatementVariant v(world);
    auto *empty = new TFinLocalInFamily(v.Project);
    // The length is given because the bytes contain zeros: built from the literal alone, the array
    // would end after its first byte.
    EXPECT_EQ(TailOf(empty), QByteArray("\x04\x00\x00\x00\x00", 5));
    TMemoryStream stream;
    empty->SaveTailToStream(stream);
    stream.SetPosition(0);
    empty->LoadTailFromStream(stream);
    EXPECT_EQ(empty->GetCount(), 0);
    auto *output = new TFinLocalOutFamily(v.Project);
    // With a line in the family, the empty tail shows the rule of output families and not merely a
    // lack of lines.
    new TFinLocalInpItem(output);
    EXPECT_TRUE(TailOf(output).isEmpty());
}

// A tail names its lines by key; lines the catalogue no longer has (a
// standard one, and a user line in its short head) are read and dropped.
TEST(FinLocalBaseFamily, TailLinesTheCatalogueLacksAreReadAndSkipped)
{
    StatementWorld world;
    world.AddLine({0, 1190, u"Прочие внеоборотные активы", "E", 1190});
    QByteArray tail;
    {
        StatementVariant v(world);
        v.Line(104, 0, 1110)->SetFinData(1, 0, Money(11));
        // This value belongs to the line that will be missing. The values before and after it use
        // other periods and columns, so a reader that lost its place would be noticed.
        v.Line(104, 0, 1190)->SetFinData(2, 1, Money(19));
        v.Line(104, 0, 1600)->SetFinData(3, 2, Money(16));
        TFinLocalInpItem *user = v.Line(104, 0, 1150);
        auto *userLine = dynamic_cast<TFinLocalInpItem *>(v.Balance()->CreateNewKvorObject(QStringLiteral("TFinLocalInpItem")));
        // A line created by class name is blank: the master ties it to the catalogue, and the
        // parent is set separately to a line of the same variant.
        userLine->SetMaster(GetNewGlobalUserInpItem(world.Line(0, 1150), QStringLiteral("Здания")));
        userLine->SetParent(user);
        userLine->SetFinData(1, 1, Money(3));
        tail = TailOf(v.Balance());
    }
    delete world.Line(0, 1190);
    StatementVariant v(world);
    ASSERT_EQ(v.Line(104, 0, 1190), nullptr);
    TMemoryStream stream;
    stream.WriteBuffer(tail.constData(), tail.size());
    stream.SetPosition(0);
    // Counted before loading, to show that reading a line without a counterpart creates nothing.
    const int lines = v.Balance()->GetCount();
    v.Balance()->LoadTailFromStream(stream);
    // The skipped lines must be read to their last byte, or every line after them would start at
    // the wrong place.
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(v.Balance()->GetCount(), lines);
    EXPECT_EQ(v.Line(104, 0, 1110)->GetFinData(1, 0), Money(11));
    EXPECT_EQ(v.Line(104, 0, 1600)->GetFinData(3, 2), Money(16)) << "the line after the skipped ones";
}

TEST(FinLocalInFamily, SearchesByCodeAndByNamePart)
{
    StatementWorld world;
    StatementVariant v(world);
    TestBalanceFamily *balance = v.Balance();
    // Family number 0 stands for the family that is asked, so 0 and 104 give the same line.
    EXPECT_EQ(balance->SearchObjectByCode(0, 0, 1150, 1), v.Line(104, 0, 1150));
    EXPECT_EQ(balance->SearchObjectByCode(104, 0, 1150, 1), v.Line(104, 0, 1150));
    // Without a family number the search stays in the balance, which has no such line in group 0.
    EXPECT_EQ(balance->SearchObjectByCode(0, 0, 2110, 1), nullptr);
    EXPECT_EQ(balance->SearchObjectByCode(105, 1, 2110, 1), v.Line(105, 1, 2110)) << "another family answers";
    EXPECT_EQ(v.Project->SearchObjectByCode(104, 0, 1600, 2), v.Line(104, 0, 1600));

    // Both texts are compared without spaces and without regard to case. The next search shows why
    // this matters: " раздел у I" becomes "разделуi" and is found in "Итого по разделу I".
    EXPECT_EQ(balance->SearchObjectByNamePart(0, 0, QStringLiteral("основныеСРЕДСТВА"), 1), v.Line(104, 0, 1150));
    EXPECT_EQ(balance->SearchObjectByNamePart(0, 0, QStringLiteral(" раздел у I"), 1), v.Line(104, 0, 1100));
    EXPECT_EQ(balance->SearchObjectByNamePart(0, 0, QString(), 1), nullptr);
    // Spaces alone count as an empty text. Without this rule the empty remainder would match the
    // first name it met.
    EXPECT_EQ(balance->SearchObjectByNamePart(0, 0, QStringLiteral("  "), 1), nullptr);
    // The search by name does not pass a request for family 105 on, as the search by code does.
    EXPECT_EQ(balance->SearchObjectByNamePart(105, 1, QStringLiteral("выручка"), 1), nullptr);
    // Code 20 differs from the line's ident, so the hit must come from the code stored for 2007.
    world.Line(0, 1110)->XSetCode(e2007, 20);
    EXPECT_EQ(balance->SearchObjectBy2007Code(0, 0, 20, 3), v.Line(104, 0, 1110));

    EXPECT_FALSE(balance->DataExist(2));
    v.Line(104, 0, 1150)->SetFinData(2, 1, Money(1));
    EXPECT_TRUE(balance->DataExist(2));
}

TEST(SearchInList, TheFirstEntryWinsAndANegativeDestinationAnswersFalse)
{
    // An entry maps the group and ident of its first two fields to those of the last two. The key
    // (1, 10) stands twice to show which entry wins.
    const std::vector<TTwoItemStruct> list = {{1, 10, 2, 20}, {1, 10, 3, 30}, {4, 40, -1, 7}};
    qint16 group = 0, ident = 0;
    EXPECT_TRUE(SearchInList(&list, 1, 10, group, ident));
    EXPECT_EQ(group, 2);
    EXPECT_EQ(ident, 20);
    // The false answer still fills the outputs from the entry found: -1 and 7. When no entry
    // matches, both become -1, so false alone does not tell the two cases apart.
    EXPECT_FALSE(SearchInList(&list, 4, 40, group, ident));
    EXPECT_EQ(group, -1);
    EXPECT_EQ(ident, 7);
    EXPECT_FALSE(SearchInList(&list, 5, 50, group, ident));
    EXPECT_EQ(group, -1);
    EXPECT_EQ(ident, -1);
    // A missing list is a programming error, unlike a key that is not in the list.
    EXPECT_THROW(SearchInList(nullptr, 1, 10, group, ident), EAssertionFailed);
}

// An output line that records the periods it was evaluated over.
class RecordingLine : public TKvorItem
{
    KVOR_OBJECT_CLASS(RecordingLine)

public:
    explicit RecordingLine(TKvorHostObject *AOwner) : TKvorItem(AOwner) {}
    int LastTo = -1;
    void Evaluate(int, int ToIndex) override { LastTo = ToIndex; }
};
KVOR_DEFINE_OBJECT_CLASS(RecordingLine, TKvorItem)

TEST(FinLocalOutFamily, PlansAreEvaluatedToTheEndOfTheRangeButStrategicOnes)
{
    StatementWorld world;
    struct Case {
        bool IsFact;
        TProjectType Type;
        int ExpectedTo;
    };
    // Evaluation is asked for period 1 alone. The plan goes on to the last period, 3, while the
    // fact and the strategic variants stop at 1 as asked.
    for (const Case &c : {Case{true, ptFact, 1}, Case{false, ptPlan, 3}, Case{false, ptStrategic, 1}}) {
        StatementVariant v(world, {.IsFact = c.IsFact, .ProjectType = c.Type});
        auto *output = new TFinLocalOutFamily(v.Project);
        auto *line = new RecordingLine(output);
        output->Evaluate(1, 1);
        EXPECT_EQ(line->LastTo, c.ExpectedTo) << int(c.Type);
        output->SetModified(true);
        EXPECT_FALSE(output->GetModified()) << "output families keep no mark";
    }
}

TEST(TFinBindList, RecordsOwnZeroBlocksOfTheDataSize)
{
    TFinBindList list;
    PFinBindRecord plain = list.AddItem();
    EXPECT_TRUE(plain->FinData.isEmpty());
    // The size is applied when a record is added: the one before had an empty block, the next gets
    // 4 * 3 * 8 = 96 zero bytes.
    list.SetDataSize(4 * 3 * 8);
    PFinBindRecord sized = list.AddItem();
    EXPECT_EQ(sized->FinData, QByteArray(96, '\0'));
    EXPECT_EQ(list.GetItems(1), sized);
    // Deleting the first record moves the second to index 0 without moving the record itself: its
    // pointer stays valid, and index 1 is now out of range.
    list.Delete(0);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetItems(0), sized);
    EXPECT_THROW(list.GetItems(1), EListError);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// Copying a variant's statement into another creates the user lines the
// destination lacks under the same parent.
TEST(FinLocalBaseFamily, CloneItemsCreatesMissingUserLines)
{
    StatementWorld world;
    // User lines are named in the forms of 2000 and 2004: a variant of 2004..2005.
    const StatementVariantRecipe recipe{.From = EncodeDate(2005, 1, 1), .To = EncodeDate(2006, 1, 1)};
    StatementVariant source(world, recipe);
    StatementVariant dest(world, recipe);
    // The master is known to the catalogue, but only the source is given a local line for it, so
    // the copy has to create one in the destination.
    TFinGlobalInpItem *master = GetNewGlobalUserInpItem(world.Line(0, 1150), QStringLiteral("Здания"));
    auto *user = dynamic_cast<TFinLocalInpItem *>(source.Balance()->CreateNewKvorObject(QStringLiteral("TFinLocalInpItem")));
    user->SetMaster(master);
    user->SetParent(source.Line(104, 0, 1150));
    user->SetFinData(2, 0, Money(5));
    source.Line(104, 0, 1110)->SetFinData(2, 0, Money(7));
    source.Balance()->CloneTo(dest.Balance());
    auto *copied = dest.Line(104, 0, master->GetIdentNo());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetParent(), dest.Line(104, 0, 1150));
    EXPECT_EQ(copied->GetFinData(2, 0), Money(5));
    EXPECT_EQ(dest.Line(104, 0, 1110)->GetFinData(2, 0), Money(7));
}

// A variant file carries its statement families by class name: reading one
// makes the lines from the catalogue and takes their values from the tail.
TEST(FinLocalBaseFamily, AVariantKeepsItsStatementValuesThroughItsStream)
{
    StatementWorld world;
    QByteArray bytes;
    {
        StatementVariant v(world);
        v.Line(104, 0, 1150)->SetFinData(2, 2, Money(15.5));
        v.Line(105, 1, 2110)->SetFinData(3, 1, Money(-4));
        TMemoryStream stream;
        v.Project->SaveToStream(stream);
        bytes = stream.Bytes();
    }
    auto *again = new TProject(world.Manager.get());
    TMemoryStream stream(bytes);
    again->LoadFromStream(stream);
    again->SetInUse(false);
    auto line = [&](qint16 F, qint16 G, qint16 I) { return dynamic_cast<TFinLocalInpItem *>(again->SearchObject(F, G, I)); };
    ASSERT_NE(line(104, 0, 1150), nullptr);
    EXPECT_EQ(line(104, 0, 1150)->GetFinData(2, 2), Money(15.5));
    EXPECT_EQ(line(105, 1, 2110)->GetFinData(3, 1), Money(-4));
    EXPECT_EQ(again->GetFamilies(104)->GetCount(), 4) << "no line twice";
    // The test created this project itself, so it deletes it, while the world that holds its
    // manager still exists.
    delete again;
}

// A statement family owns the lines its constructor made; a damaged head
// that says it owns nothing is refused instead of leaving them unfreed.
TEST(FinLocalBaseFamily, AHeadThatDisownsTheLinesIsRefused)
{
    StatementWorld world;
    StatementVariant v(world);
    TBytes head;
    head.Int(0).Bool(false).Bool(false).Int(104);
    TMemoryStream stream(head.Bytes());
    EXPECT_THROW(v.Balance()->LoadHeadFromStream(stream), EReadError);
    // After the refusal the family still owns its four lines: the failed read has not changed its
    // state.
    EXPECT_TRUE(v.Balance()->ShouldDelete());
    EXPECT_EQ(v.Balance()->GetCount(), 4);
}

// Not a check: writes a variant with statement families as a seed of the
// variant reader's fuzz target into the folder named by DRAVENT_SEED_DIR (run
// with --gtest_also_run_disabled_tests). The first byte of a seed picks the reader.
TEST(FinLocalBaseFamily, DISABLED_WriteFuzzSeeds)
{
    const QString dir = qEnvironmentVariable("DRAVENT_SEED_DIR");
    // Without a folder name the test stops before it writes anything.
    ASSERT_FALSE(dir.isEmpty());
    StatementWorld world;
    StatementVariant v(world);
    v.Line(104, 0, 1110)->SetFinData(1, 0, Money(100));
    v.Line(105, 1, 2110)->SetFinData(2, 1, Money(7));
    auto *user = dynamic_cast<TFinLocalInpItem *>(v.Balance()->CreateNewKvorObject(QStringLiteral("TFinLocalInpItem")));
    user->SetMaster(GetNewGlobalUserInpItem(world.Line(0, 1150), QStringLiteral("Здания")));
    TMemoryStream stream;
    v.Project->SaveToStream(stream);
    // The same stream is written twice, once for each reader, and the files differ only in their
    // first byte and name.
    for (char mode : {'\0', '\1'}) {
        QFile file(dir + QStringLiteral("/statements_%1.bin").arg(int(mode)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1, mode) + stream.Bytes());
    }
}

} // namespace
