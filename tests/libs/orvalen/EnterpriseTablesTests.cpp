// The tables of the organisation manager: numbers for new enterprises, the
// look-ups, the card written into the caller's records and saving.
#include "OrvalenFixtures.h"

#include "OKATOTrees.h"

#include "common/ReadOnlyFolders.h"

#include <QFileInfo>

namespace {

class EnterpriseTables : public OrvalenFolder
{
};

// A deleted enterprise's number never comes back: its variants would attach
// to the new enterprise.
TEST_F(EnterpriseTables, NewNumbersFollowTheHighestEverGiven)
{
    WritePersons({});
    {
        TDM dm;
        EXPECT_EQ(dm.GetNewID(), 1);
    }
    WritePersons({{3, u"Альфа"_s}, {7, u"Бета"_s}});
    {
        TDM dm;
        const qint32 id = dm.GetNewID();
        EXPECT_EQ(id, 8);
        dm.StoreRow(PersonRow({id, u"Гамма"_s}));
        ASSERT_TRUE(dm.SaveChanges());
    }
    {
        TDM dm;
        ASSERT_TRUE(dm.LocateEnterprise(8, {}, {}));
        dm.DeleteCurrent();
        ASSERT_TRUE(dm.SaveChanges());
    }
    EXPECT_EQ(StoredIDs(), (std::vector<qint32>{3, 7}));
    // The program's rebuild of the list replaces the rows and keeps the mark.
    {
        TDataFile file(PersonFile(), TDataFile::dmWrite);
        file.ReplaceRows(kLPersonTable, {PersonRow({3, u"Альфа"_s}), PersonRow({7, u"Бета"_s})});
    }
    TDM dm;
    EXPECT_EQ(dm.GetNewID(), 9);
    // Within one call too: a number drawn and not kept is not drawn again.
    EXPECT_EQ(dm.GetNewID(), 10);
    EXPECT_EQ(m_messages.Count(), 0);
}

// Two copies of the program hold the list at once: each takes its number
// from the file and writes back only its own rows, so neither loses what the
// other wrote, and each sees the other's rows once it reads the list again.
TEST_F(EnterpriseTables, TwoCopiesKeepEachOthersRows)
{
    WritePersons({{1, u"Общее"_s}, {2, u"Старое"_s}});
    TDM first;
    TDM second;
    const qint32 alpha = first.GetNewID();
    const qint32 beta = second.GetNewID();
    EXPECT_EQ(alpha, 3);
    EXPECT_EQ(beta, 4); // not 3 again: the first copy's number is taken in the file
    first.StoreRow(PersonRow({alpha, u"Альфа"_s}));
    ASSERT_TRUE(first.LocateEnterprise(1, {}, {}));
    first.StoreRow(PersonRow({1, u"Общее, изменённое"_s}));
    ASSERT_TRUE(first.SaveChanges());

    // The second copy deletes the enterprise the first left alone, adds its
    // own and keeps them while it reads the first copy's rows.
    second.StoreRow(PersonRow({beta, u"Бета"_s}));
    ASSERT_TRUE(second.LocateEnterprise(2, {}, {}));
    second.DeleteCurrent();
    EXPECT_TRUE(second.Refresh());
    QStringList seen;
    for (const TDataRow &row : second.PersonRows())
        seen << row.at(lpShortTitle).toString();
    EXPECT_EQ(seen, (QStringList{u"Общее, изменённое"_s, u"Альфа"_s, u"Бета"_s}));
    EXPECT_FALSE(second.Refresh()); // nothing new since
    ASSERT_TRUE(second.SaveChanges());

    QStringList stored;
    for (const TDataRow &row : StoredPersons())
        stored << u"%1 %2"_s.arg(row.at(lpIdPerson).toInt()).arg(row.at(lpShortTitle).toString());
    EXPECT_EQ(stored, (QStringList{u"1 Общее, изменённое"_s, u"3 Альфа"_s, u"4 Бета"_s}));
    // A copy that changed nothing writes nothing: it cannot undo the others.
    TDM idle;
    ASSERT_TRUE(first.Refresh());
    ASSERT_TRUE(first.SaveChanges());
    ASSERT_TRUE(idle.SaveChanges());
    EXPECT_EQ(StoredIDs(), (std::vector<qint32>{1, 3, 4}));
    EXPECT_EQ(TDM().GetNewID(), 5);
    EXPECT_EQ(m_messages.Count(), 0);
}

// An enterprise changed in one copy and deleted in the other meanwhile is
// kept with the change: the user who changed it last wants it.
TEST_F(EnterpriseTables, ARowChangedHereOutlivesItsDeletionElsewhere)
{
    WritePersons({{5, u"Альфа"_s}});
    TDM changing;
    TDM deleting;
    ASSERT_TRUE(changing.LocateEnterprise(5, {}, {}));
    changing.StoreRow(PersonRow({5, u"Альфа-2"_s}));
    ASSERT_TRUE(deleting.LocateEnterprise(5, {}, {}));
    deleting.DeleteCurrent();
    ASSERT_TRUE(deleting.SaveChanges());
    EXPECT_TRUE(StoredIDs().empty());
    ASSERT_TRUE(changing.SaveChanges());
    ASSERT_EQ(StoredPersons().size(), 1u);
    EXPECT_EQ(StoredPersons()[0].at(lpShortTitle).toString(), u"Альфа-2"_s);
}

// A variant folder that cannot be written: no number is given, nothing is
// written, and the messages say why in Russian, naming the folder and file.
TEST_F(EnterpriseTables, AReadOnlyFolderGivesNoNumberAndKeepsTheFile)
{
    WritePersons({{1, u"Альфа"_s}});
    const QString folder = QFileInfo(PersonFile()).absolutePath();
    TReadOnlyFolder readOnly(folder);
    if (!readOnly.Made())
        GTEST_SKIP() << "neither the permissions nor the immutable attribute keep this user out of a folder here";
    TDM dm;
    ASSERT_TRUE(dm.PersonOpen());
    try {
        dm.GetNewID();
        ADD_FAILURE() << "a number was given";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), u"Не удалось записать номер нового предприятия в файл \"%1\": папка \"%2\" доступна "
                               u"только для чтения"_s.arg(QDir::toNativeSeparators(PersonFile()),
                                                          QDir::toNativeSeparators(folder)));
    }
    ASSERT_TRUE(dm.LocateEnterprise(1, {}, {}));
    dm.StoreRow(PersonRow({1, u"Альфа-2"_s}));
    EXPECT_FALSE(dm.SaveChanges());
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Text,
              u"Ошибка «папка \"%1\" доступна только для чтения» при сохранении таблицы в файл %2"_s.arg(
                  QDir::toNativeSeparators(folder), QDir::toNativeSeparators(PersonFile())));
    readOnly.Release();
    ASSERT_EQ(StoredPersons().size(), 1u);
    EXPECT_EQ(StoredPersons()[0].at(lpShortTitle).toString(), u"Альфа"_s);
}

TEST_F(EnterpriseTables, LookUpsByNumberThenInnThenOkpoIgnoringCase)
{
    WritePersons({{1, u"Без кодов"_s}, {2, u"Альфа"_s, u"77ab01"_s, u"0011"_s}, {3, u"Бета"_s, {}, u"55cd"_s}});
    TDM dm;
    struct Case {
        qint32 ID;
        QString INN, OKPO, Name;
        qint32 Found; // 0: none
    } cases[] = {
        {3, u"77AB01"_s, {}, {}, 3},  // the number comes first
        {9, u"77AB01"_s, {}, {}, 2},  // INN, letter case ignored
        {9, {}, u"55CD"_s, {}, 3},    // OKPO
        {9, {}, {}, {}, 0},           // empty texts never find an enterprise without codes
        {9, {}, {}, u"бета"_s, 3},    // the short name, when asked
        {9, u"99"_s, u"99"_s, u"Гамма"_s, 0},
    };
    for (const Case &c : cases) {
        dm.SetCurrent(-1);
        EXPECT_EQ(dm.LocateEnterprise(c.ID, c.INN, c.OKPO, c.Name), c.Found != 0) << c.ID << c.INN.toStdString();
        EXPECT_EQ(dm.CurrentID(), c.Found);
    }
}

TEST_F(EnterpriseTables, CardIntoTheRecordsTrimsAndCutsToTheArrays)
{
    WritePersons({{4, u"  Альфа  "_s, u"771234567890"_s, {}, u"05"_s, u"www.alfa.ru"_s, u" Полное "_s}});
    TDM dm;
    ASSERT_TRUE(dm.LocateEnterprise(4, {}, {}));
    TOrgManagerData O;
    ClearOrgManagerData(O);
    TAdditionalOrgManagerInfo card;
    InitAdditionalOrgManagerInfo(card);
    O.pReserved = &card;
    O.szFlags.Set(u"IN");
    dm.UpdateOrgManagerData(O, true);
    EXPECT_EQ(O.iOrgID, 4);
    EXPECT_EQ(O.szOrgName.Get(), u"Альфа"_s);
    EXPECT_EQ(O.szOrgINN.Get(), u"771234567890"_s); // 12 digits fit the 16-byte array
    EXPECT_EQ(O.nOKFS, 5);
    EXPECT_EQ(O.szKFSTitle.Get(), u"Иностранная собственность"_s);
    EXPECT_EQ(O.szFlags.Get(), u"IND"_s);
    EXPECT_EQ(card.szFullName.Get(), u" Полное "_s); // kept as stored by the list's acceptance
    EXPECT_EQ(card.szWeb.Get(), u"www.alfa.ru"_s);
}

TEST_F(EnterpriseTables, SavingWritesEveryRowWhileASearchNarrowsTheList)
{
    WritePersons({{1, u"Альфа"_s}, {2, u"Бета"_s}});
    TDM dm;
    ASSERT_TRUE(dm.LocateEnterprise(1, {}, {}));
    dm.StoreRow(PersonRow({1, u"Альфа-2"_s}));
    dm.SetCondition([](const TDataRow &R) { return FieldContains(R.at(lpShortTitle).toString(), u"бет"_s); });
    EXPECT_EQ(dm.VisibleRows(), std::vector<int>{1});
    ASSERT_TRUE(dm.SaveChanges());
    EXPECT_EQ(StoredIDs(), (std::vector<qint32>{1, 2}));
    EXPECT_EQ(StoredPersons()[0].at(lpShortTitle).toString(), u"Альфа-2"_s);
    EXPECT_TRUE(dm.HasCondition());
}

// A list that could not be loaded is never written: the file keeps its enterprises.
TEST_F(EnterpriseTables, MissingTablesAreShownOnceAndNothingIsWritten)
{
    {
        TDM dm;
        EXPECT_FALSE(dm.PersonOpen());
        EXPECT_EQ(dm.GetNewID(), -2);
        EXPECT_TRUE(dm.SaveChanges());
        EXPECT_TRUE(dm.GetKFSTitle(u"05"_s).isEmpty());
    }
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_TRUE(m_messages.Last().Text.contains(u"LPerson.dbs"_s));
    EXPECT_FALSE(QFile::exists(PersonFile()));

    WritePersons({{1, u"Альфа"_s}});
    QFile::remove(TemplatesFile(u"OPF.dbs"_s));
    m_messages.Clear();
    TDM dm;
    EXPECT_TRUE(dm.PersonOpen());
    EXPECT_TRUE(dm.GetOPFTitle(u"12300"_s).isEmpty());
    EXPECT_FALSE(dm.OKATOOpen()); // loading stopped at the legal forms
    EXPECT_EQ(m_messages.Count(), 1);
}

// The territories are read when a dialog first needs them: a card look-up
// without one neither reads nor misses them.
TEST_F(EnterpriseTables, TerritoriesAreReadOnFirstUse)
{
    WritePersons({{1, u"Альфа"_s}});
    QFile::remove(TemplatesFile(u"OKATO.dbs"_s));
    TDM dm;
    TOrgManagerData O;
    ClearOrgManagerData(O);
    O.iOrgID = 1;
    EXPECT_TRUE(dm.GetEnterpriseInfo(O));
    EXPECT_EQ(m_messages.Count(), 0);
    EXPECT_FALSE(dm.OKATOOpen());
    EXPECT_TRUE(dm.GetOKATOTitle(u"46"_s).isEmpty());
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_TRUE(m_messages.Last().Text.contains(u"OKATO.dbs"_s));
}

TEST_F(EnterpriseTables, ClassifierTitles)
{
    WritePersons({});
    TDM dm;
    EXPECT_EQ(dm.GetKFSTitle(u"16"_s), u"Частная собственность"_s);
    EXPECT_TRUE(dm.GetKFSTitle(u"6"_s).isEmpty());
    EXPECT_EQ(dm.GetOKATOTitle(u" 46204"_s), u"Волоколамский район"_s);
    EXPECT_TRUE(dm.GetOKATOTitle(u"  "_s).isEmpty());
    EXPECT_EQ(dm.GetOKVEDTitle(u"01.1"_s).trimmed(), u"Выращивание однолетних культур"_s);
    EXPECT_TRUE(dm.GetOKVEDTitle(u" "_s).isEmpty());
}

// ---- the territory tree ---------------------------------------------------------------------

QString Shape(const TOKATOTreeNode &Node)
{
    QString s;
    for (int i = 0; i < Node.Count(); ++i) {
        const TOKATOTreeNode *c = Node.SubNodes(i);
        s += QString::number(c->ID());
        if (c->Count())
            s += u'(' + Shape(*c) + u')';
        s += u' ';
    }
    return s.trimmed();
}

TEST(OKATOTree, ParentsByIdSiblingsInRowOrderCyclesAndOrphansAtTheTop)
{
    const std::vector<TOKATORow> rows = {
        {5, u"5"_s, {}, 2}, {2, u"2"_s, {}, 0}, {3, u"3"_s, {}, 2}, {7, u"7"_s, {}, 99}, // 7: no parent
        {8, u"8"_s, {}, 9}, {9, u"9"_s, {}, 8},                                         // a cycle
        {10, u"10"_s, {}, 8}, {11, u"11"_s, {}, 11},                                    // under the cycle; itself
    };
    const TOKATOTree tree(rows);
    EXPECT_EQ(Shape(tree), u"2(5 3) 7 8(10) 9 11"_s);
    ASSERT_EQ(tree.Nodes().size(), rows.size());
    EXPECT_EQ(tree.Nodes()[1]->Code(), u"5"_s); // tree order: each node, then its subtree
    EXPECT_EQ(tree.FindCode(u"10"_s)->Owner()->ID(), 8);
    EXPECT_EQ(MakeSolidCode(u"12"_s), u"12000"_s);
}

// A damaged file nesting every row in the one before stays a shallow tree with every row.
TEST(OKATOTree, DeepChainsStartNewBranches)
{
    std::vector<TOKATORow> rows;
    for (int i = 1; i <= 100000; ++i)
        rows.push_back({i, QString::number(i), {}, i - 1});
    const TOKATOTree tree(rows);
    EXPECT_EQ(tree.Nodes().size(), rows.size());
    EXPECT_EQ(tree.Count(), (100000 + kMaxOKATODepth - 1) / kMaxOKATODepth);
    EXPECT_EQ(tree.SubNodes(1)->ID(), kMaxOKATODepth + 1);
}

} // namespace
