// The variant folder: the highest number, the variant list over good and
// broken files, the variant choice, the enterprise list built from the
// variants (with the merge of enterprises that differ only in number) and
// the purge of the variants of deleted enterprises.
#include "common/ProjectFixtures.h"

#include "shell/AttachedDocuments.h"
#include "shell/DataStores.h"
#include "shell/UserDataFolders.h"
#include "shell/VariantLists.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs the variant folder functions on real files in a temporary folder that each test gets for
// itself. The helpers lay out good variants, damaged files and the enterprise table; a test then
// calls the list, choice, merge or purge function and checks both the files left on disk and the
// recorded messages. The user data folder and the highest variant number outlive a test object, so
// the fixture sets them on the way in and resets them on the way out.
class VariantFolderTest : public ::testing::Test
{
protected:
    VariantFolderTest()
    {
        SetUserDataFolder(m_dir.path());
        // -1 means not known yet, so the next question for the highest number looks at the folder
        // again. Without it a number kept from an earlier test would be answered.
        SetMaxVariantNumber(-1);
    }
    ~VariantFolderTest() override
    {
        // This body runs before the members are destroyed, so the program has let go of the folder
        // by the time m_dir deletes it.
        SetUserDataFolder(QString());
        SetMaxVariantNumber(-1);
    }
    QString Variants() const { return m_dir.path() + u"/Variants"_s; }
    QString VariantPath(const QString &name) const { return Variants() + u'/' + name; }
    // A variant file of enterprise EntNum (its INN is that of the fixture).
    void Store(const QString &FileName, int VarNum, int EntNum, const QString &EntName = u"ООО \"Ромашка\""_s,
               const QString &OKPO = u"12345678"_s, const QString &OKVED = QString())
    {
        // mkpath also succeeds for a folder that exists, so the helpers can be called in any order
        // and the first one creates the folder.
        QDir().mkpath(Variants());
        TVariantRecipe recipe;
        recipe.VarNum = VarNum;
        recipe.EntNum = EntNum;
        TestVariant v(recipe);
        // Name and OKPO decide in the merge test whether two numbers mean one enterprise; the
        // OKVED code may differ.
        v.Project->SetEntName(EntName);
        v.Project->SetCodeOKPO(OKPO);
        v.Project->SetOKVEDCode(OKVED);
        v.Project->SaveToFile(VariantPath(FileName));
    }
    void WriteFile(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(Variants());
        QFile f(VariantPath(name));
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray ReadAll(const QString &path)
    {
        QFile f(path);
        // A file that cannot be opened gives the same empty array as an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static int EntNumOf(const QString &path)
    {
        // The number is read back from the file, so the checks see what was really saved.
        TVarDesc desc(nullptr);
        desc.LoadFromFile(path);
        return desc.GetEntNum();
    }
    std::vector<TDataRow> PersonRows()
    {
        // The list is opened anew on each call, so the rows come from the disk and not from an
        // object of the code under test.
        TDataFile file(GetPersonListFileName(), TDataFile::dmRead);
        return file.ReadRows(kLPersonTable);
    }
    // Writes the enterprise list with the given numbers, as the organisation manager does.
    void WritePersonList(std::initializer_list<int> ids)
    {
        std::vector<TDataRow> rows;
        for (int id : ids) {
            // The row gets the full width of the table; the columns other than number and short
            // title stay unset.
            TDataRow row(lpFieldCount);
            row[lpIdPerson] = id;
            row[lpShortTitle] = u"Предприятие %1"_s.arg(id);
            rows.push_back(row);
        }
        // ReplaceRows swaps the whole content: writing {3} over {3, 5} is how a test deletes
        // enterprise 5. The temporary TDataFile ends with this statement, before the code under
        // test opens the list.
        TDataFile(GetPersonListFileName(), TDataFile::dmWrite).ReplaceRows(kLPersonTable, rows);
    }
    static void SetIds(TIntegerList &list, std::initializer_list<int> ids)
    {
        list.Clear();
        for (int id : ids)
            list.Add(id);
    }

    TestFamilySets m_sets;
    // Stands in for the message boxes: it records each message and gives the answers queued with
    // Answer.
    ScriptedMessageService m_messages;
    QTemporaryDir m_dir;
};

TEST_F(VariantFolderTest, HighestNumberFromTheFileNamesThenFromTheHeads)
{
    Store(u"000007.var"_s, 7, 3);
    Store(u"000012.var"_s, 12, 3);
    WriteFile(u"копия.var"_s, "not a number");
    EXPECT_EQ(GetMaxVariantNumber(), 12);

    // A variant whose head holds a number above every file name.
    Store(u"000009.var"_s, 14, 3);
    EXPECT_EQ(GetMaxVariantNumber(), 12); // kept once known
    TVariantList list;
    // Three of the four files load, as копия.var holds no variant. The loading also reads the
    // heads, so the 14 inside 000009.var now lifts the known 12.
    EXPECT_EQ(LoadVariantList(list), 3);
    EXPECT_EQ(GetMaxVariantNumber(), 14);

    // Loading the list first still counts the file names.
    SetMaxVariantNumber(-1);
    // After the renaming the names reach 20 while the heads still stop at 14, so only a count of
    // the names can give 20.
    QFile::rename(VariantPath(u"000009.var"_s), VariantPath(u"000020.var"_s));
    LoadVariantList(list);
    EXPECT_EQ(GetMaxVariantNumber(), 20);
}

TEST_F(VariantFolderTest, WithoutAFolderTheListIsEmptyAndNothingIsCreated)
{
    TVariantList list;
    EXPECT_EQ(LoadVariantList(list), 0);
    EXPECT_EQ(GetMaxVariantNumber(), 0);
    QString folder;
    // The path is filled in even when the answer is false; only a second argument of true creates
    // the folder.
    EXPECT_FALSE(GetVariantsFolder(folder, false));
    EXPECT_EQ(folder, Variants());
    EXPECT_FALSE(QFileInfo::exists(Variants()));
    EXPECT_TRUE(GetVariantsFolder(folder, true));
    EXPECT_TRUE(QFileInfo(Variants()).isDir());
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(VariantFolderTest, BrokenFilesAreLeftOutAndNamedInOneWarning)
{
    Store(u"000001.var"_s, 1, 3);
    Store(u"000004.var"_s, 4, 3);
    // The first 40 bytes of a good variant make a file that starts correctly and then breaks off.
    WriteFile(u"000002.var"_s, ReadAll(VariantPath(u"000001.var"_s)).left(40));
    WriteFile(u"000003.var"_s, QByteArray()); // a claim whose save never finished

    TVariantList list;
    EXPECT_EQ(LoadVariantList(list), 2);
    // The list text begins with a blank before the variant's name, so it does not equal the bare
    // name.
    EXPECT_EQ(list.Strings(0), u" Отчёт 2012"_s);
    EXPECT_EQ(list.Descs(0)->FileName(), VariantPath(u"000001.var"_s));
    // Indexes count the readable files only: number 4 stands at index 1, right after number 1.
    EXPECT_EQ(list.Descs(1)->GetVarNum(), 4);
    ASSERT_EQ(m_messages.Count(), 1);
    const QString text = m_messages.Last().Text;
    EXPECT_EQ(m_messages.Last().Kind, mdtWarning);
    EXPECT_TRUE(text.startsWith(u"Следующие файлы вариантов не удалось прочитать, они пропущены:\n000002.var: "_s))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"\n000003.var: "_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"000001.var"_s));
    EXPECT_TRUE(text.endsWith(u"\nПоврежденный файл можно удалить командой \"Удалить ...\" меню \"Вариант\"."_s))
        << text.toStdString();
    // The files left out stay known, with their reasons, for the delete dialog.
    ASSERT_EQ(list.Damaged().size(), 2u);
    EXPECT_EQ(list.Damaged()[0].FileName, VariantPath(u"000002.var"_s));
    EXPECT_EQ(list.Damaged()[1].FileName, VariantPath(u"000003.var"_s));
    EXPECT_TRUE(text.contains(list.Damaged()[0].Reason));
}

// A damaged file chosen in the delete dialog is confirmed by its file name;
// it is never handed over for opening.
TEST_F(VariantFolderTest, ADamagedFileChosenForDeletionIsConfirmedByItsName)
{
    WriteFile(u"000006.var"_s, QByteArray(64, '\x5a'));
    // The dialog is passed in as a function, so the lambda plays the user: it fills in the choice
    // and returns true for OK.
    const TVarChoiceDialog choose = [&](const TVariantList &variants, TVarInfo &info, bool) {
        EXPECT_EQ(variants.Count(), 0);
        EXPECT_EQ(variants.Damaged().size(), 1u);
        info.VarNum = 6;
        info.FileName = variants.Damaged().front().FileName;
        info.PrjName = u"000006.var"_s;
        // This flag marks the choice as damaged: opening is then refused, and deletion asks by
        // file name instead of variant and enterprise.
        info.Damaged = true;
        return true;
    };
    QString file;
    bool damaged = false;
    // With true the choice is for opening, so the damaged file yields kUnsetRecordValue although
    // the dialog said OK.
    EXPECT_EQ(ChooseVariantFile(true, file, 3, choose, &damaged), kUnsetRecordValue);
    // Drops the messages of the first call, so that the count of two below belongs to the deletion
    // alone.
    m_messages.Clear();
    // The warning naming the file, then the question.
    m_messages.Answer(mrOk);
    m_messages.Answer(mrYes);
    EXPECT_EQ(ChooseVariantFile(false, file, 3, choose, &damaged), 6);
    EXPECT_TRUE(damaged);
    EXPECT_EQ(file, VariantPath(u"000006.var"_s));
    ASSERT_EQ(m_messages.Count(), 2);
    EXPECT_EQ(m_messages.Last().Text, u"Вы уверены, что хотите удалить поврежденный файл варианта \"000006.var\"?"_s);
    EXPECT_EQ(VariantNumberOfFileName(u"/a/b/000012.var"_s), 12);
    // Zero stands for a name that is not a number.
    EXPECT_EQ(VariantNumberOfFileName(u"копия.var"_s), 0);
}

TEST_F(VariantFolderTest, ChoosingAVariantToDeleteIsConfirmed)
{
    Store(u"000005.var"_s, 5, 3);
    int offered = -1;
    const TVarChoiceDialog choose = [&](const TVariantList &variants, TVarInfo &info, bool) {
        offered = variants.Count();
        // The enterprise number given to ChooseVariantFile reaches the dialog in the record,
        // before the user picks anything.
        EXPECT_EQ(info.EntNum, 3);
        const TVarDesc *desc = variants.Descs(0);
        info.VarNum = 5;
        info.FileName = desc->FileName();
        info.EntName = u"ООО \"Ромашка\""_s;
        info.PrjName = u"Отчёт 2012"_s;
        return true;
    };
    QString file;
    EXPECT_EQ(ChooseVariantFile(true, file, 3, choose), 5);
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(file, VariantPath(u"000005.var"_s));
    // Choosing for opening asks no question; only the deletion below does.
    EXPECT_EQ(m_messages.Count(), 0);

    // Emptied so that the path from the first call cannot hide a refused deletion that still hands
    // over a file.
    file.clear();
    m_messages.Answer(mrNo);
    EXPECT_EQ(ChooseVariantFile(false, file, 3, choose), kUnsetRecordValue);
    EXPECT_TRUE(file.isEmpty());
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Text,
              u"Вы уверены, что хотите удалить вариант \"Отчёт 2012\" для предприятия \"ООО \"Ромашка\"\"?"_s);
    m_messages.Answer(mrYes);
    EXPECT_EQ(ChooseVariantFile(false, file, 3, choose), 5);

    const TVarChoiceDialog cancel = [](const TVariantList &, TVarInfo &, bool) { return false; };
    EXPECT_EQ(ChooseVariantFile(false, file, 3, cancel), kUnsetRecordValue);
    // Still two, one for the No and one for the Yes: a cancelled dialog ends the choice before the
    // question.
    EXPECT_EQ(m_messages.Count(), 2);
}

TEST_F(VariantFolderTest, EnterprisesThatDifferOnlyInNumberAreMerged)
{
    Store(u"000001.var"_s, 1, 3);
    // Same name and OKPO as enterprise 3, another number and an OKVED code: this one has to be
    // merged.
    Store(u"000002.var"_s, 2, 5, u"ООО \"Ромашка\""_s, u"12345678"_s, u"15.1"_s);
    Store(u"000003.var"_s, 3, 3);                                   // enterprise 3 again
    Store(u"000004.var"_s, 4, 7, u"ООО \"РОМАШКА\""_s);             // letter case counts
    Store(u"000005.var"_s, 5, 8, u"ООО \"Ромашка\""_s, u"87654321"_s); // other OKPO
    // This file names enterprise 3 already, so its bytes must stay the same through the merge.
    const QByteArray third = ReadAll(VariantPath(u"000003.var"_s));

    CreatePersonListIfMissing();
    const std::vector<TDataRow> rows = PersonRows();
    // The five files name 3, 5, 3, 7 and 8. Number 5 goes into 3, while 7 and 8 differ in name or
    // OKPO, which leaves three rows.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][lpIdPerson].toInt(), 3);
    EXPECT_EQ(rows[1][lpIdPerson].toInt(), 7);
    EXPECT_EQ(rows[2][lpIdPerson].toInt(), 8);
    EXPECT_EQ(rows[0][lpShortTitle].toString(), u"ООО \"Ромашка\""_s);
    EXPECT_EQ(rows[0][lpFullTitle].toString(), u"ООО \"Ромашка\""_s);
    EXPECT_EQ(rows[0][lpOKPO].toString(), u"12345678"_s);
    EXPECT_EQ(rows[0][lpINN].toString(), u"7701234567"_s);
    EXPECT_EQ(rows[0][lpOKVED].toString(), u"15.1"_s); // taken from the merged enterprise
    EXPECT_TRUE(rows[0][lpEmail].isNull());
    EXPECT_EQ(rows[0].size(), 20);

    // The file of enterprise 5 now names 3; the others are untouched.
    EXPECT_EQ(EntNumOf(VariantPath(u"000002.var"_s)), 3);
    EXPECT_EQ(ReadAll(VariantPath(u"000003.var"_s)), third);
    EXPECT_EQ(EntNumOf(VariantPath(u"000004.var"_s)), 7);
    EXPECT_EQ(m_messages.Count(), 0);

    // Built once: an existing list is left alone.
    WritePersonList({42});
    // No variant names 42, so a rebuilt list would show as three rows instead of one.
    CreatePersonListIfMissing();
    ASSERT_EQ(PersonRows().size(), 1u);
}

TEST_F(VariantFolderTest, AVariantThatCannotBeRewrittenKeepsItsEnterprise)
{
    Store(u"000001.var"_s, 1, 3);
    Store(u"000002.var"_s, 2, 5);
    // The file can still be read and listed, but the merge cannot save number 3 into it.
    QFile::setPermissions(VariantPath(u"000002.var"_s), QFileDevice::ReadOwner);
    TVariantList variants;
    LoadVariantList(variants);
    // Root writes read-only files all the same: the case needs another user.
    QFile probe(VariantPath(u"000002.var"_s));
    // ReadWrite does not truncate, so the probe leaves the variant as it was.
    if (probe.open(QIODevice::ReadWrite))
        GTEST_SKIP() << "the file system lets this user write read-only files";
    const QString list = Variants() + u"/LPerson.dbs"_s;
    BuildPersonList(list, variants);
    TDataFile file(list, TDataFile::dmRead);
    const std::vector<TDataRow> rows = file.ReadRows(kLPersonTable);
    // Both files have the same name and OKPO, yet two rows are expected. The file still says 5,
    // and without a row for 5 its variant would belong to an enterprise that is not in the list.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][lpIdPerson].toInt(), 5);
    EXPECT_EQ(EntNumOf(VariantPath(u"000002.var"_s)), 5);
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_TRUE(m_messages.Last().Text.contains(u"000002.var"_s));
}

TEST_F(VariantFolderTest, PurgeDeletesOnlyVariantsOfEnterprisesDeletedMeanwhile)
{
    Store(u"000001.var"_s, 1, 3);
    Store(u"000002.var"_s, 2, 5);
    Store(u"000003.var"_s, 3, 5);
    Store(u"000004.var"_s, 4, 9); // an enterprise that was never listed
    WriteFile(u"000006.var"_s, "damaged");
    AddVarInfo(2, u"/docs/plan.docx"_s);
    AddVarInfo(4, u"/docs/other.docx"_s);
    WritePersonList({3, 5});
    TIntegerList before;
    ASSERT_TRUE(ReadEnterpriseList(before));
    EXPECT_EQ(before.Values(), (std::vector<qint32>{3, 5}));

    WritePersonList({3}); // the user deleted enterprise 5
    TIntegerList after;
    // 77 is a leftover that must vanish: a successful purge replaces the content of this list with
    // the numbers on disk.
    SetIds(after, {77});
    // A variant goes when its enterprise is in the first list and no longer on disk. Here {3, 5}
    // became {3}, so the two files of 5 are deleted, while 9 was in neither list and its file
    // stays.
    ASSERT_TRUE(PurgeVariantsOfDeletedEnterprises(before, after));
    EXPECT_EQ(after.Values(), std::vector<qint32>{3});
    EXPECT_EQ(QDir(Variants()).entryList({u"*.var"_s}, QDir::Files),
              (QStringList{u"000001.var"_s, u"000004.var"_s, u"000006.var"_s}));
    // The attached documents go with a deleted variant: the entry of 2 is gone, that of 4 remains.
    EXPECT_TRUE(GetVarInfo(2).isEmpty());
    EXPECT_EQ(GetVarInfo(4), u"/docs/other.docx"_s);
    ASSERT_EQ(m_messages.Count(), 1); // the damaged file, left alone
    EXPECT_TRUE(m_messages.Last().Text.contains(u"000006.var"_s));
}

TEST_F(VariantFolderTest, PurgeDeletesNothingWithoutAListItMayTrust)
{
    Store(u"000001.var"_s, 1, 3);
    Store(u"000002.var"_s, 2, 5);
    TIntegerList before;
    SetIds(before, {3, 5});
    const QString list = GetPersonListFileName();
    struct Case {
        const char *name;
        std::function<void()> make;
        // A list that can be opened but not understood gives one warning; a missing one, a
        // read-only one and a folder in its place are refused silently.
        int warnings;
    } cases[] = {
        {"missing", [] {}, 0},
        {"not a database", [&] { WriteFile(u"LPerson.dbs"_s, QByteArray(600, 'x')); }, 1},
        {"no table", [&] { TDataFile(list, TDataFile::dmWrite).Execute("CREATE TABLE other (x)"); }, 1},
        {"a number that is no number",
         [&] {
             // Text in the number column has to spoil the whole list. Read as 0, it would make
             // enterprises 3 and 5 look deleted and cost both variants.
             TDataFile file(list, TDataFile::dmWrite);
             file.CreateTable(kLPersonTable);
             file.Execute("INSERT INTO LPerson (ID_PERSON) VALUES ('три')");
         },
         1},
        {"read-only",
         [&] {
             // The content is valid and would mark enterprise 5 as deleted; the missing write
             // permission alone has to stop the purge.
             WritePersonList({3});
             QFile::setPermissions(list, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
         },
         0},
        {"a folder", [&] { QDir().mkpath(list); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left a read-only file, so the permission comes first, then the
        // removal as a file and as a folder. A call that does not fit what is there has no effect.
        QFile::setPermissions(list, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(list);
        QDir(list).removeRecursively();
        m_messages.Clear();
        c.make();
        TIntegerList after;
        // 42 must survive, as a refused purge leaves the caller's list alone.
        SetIds(after, {42});
        EXPECT_FALSE(PurgeVariantsOfDeletedEnterprises(before, after));
        EXPECT_EQ(after.Values(), std::vector<qint32>{42});
        EXPECT_EQ(QDir(Variants()).entryList({u"*.var"_s}, QDir::Files).size(), 2);
        EXPECT_EQ(m_messages.Count(), c.warnings);
    }
}

TEST_F(VariantFolderTest, FilesThatCannotBeDeletedAreReported)
{
    Store(u"000001.var"_s, 1, 5);
    Store(u"000002.var"_s, 2, 5);
    // A readable list without rows counts, unlike a missing one: enterprise 5 is taken as deleted.
    WritePersonList({});
    // A file in a folder we may not change cannot be deleted; root may, so
    // the case is skipped there.
    QFile::setPermissions(Variants(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Gives the permissions back on every way out, the skip included, so that m_dir can delete its
    // content afterwards.
    struct Restore {
        QString folder;
        ~Restore() { QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner); }
    } restore{Variants()};
    if (QFileInfo(Variants()).isWritable())
        GTEST_SKIP() << "this user may change read-only folders";
    TIntegerList before, after;
    SetIds(before, {5});
    // True although neither file could go: the answer says that the list was usable, and the
    // failures are told in the message.
    EXPECT_TRUE(PurgeVariantsOfDeletedEnterprises(before, after));
    EXPECT_EQ(QDir(Variants()).entryList({u"*.var"_s}, QDir::Files).size(), 2);
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_TRUE(m_messages.Last().Text.startsWith(u"Не все варианты удалённых предприятий удалось удалить:\n"_s));
    EXPECT_TRUE(m_messages.Last().Text.contains(u"000001.var"_s));
    EXPECT_TRUE(m_messages.Last().Text.contains(u"000002.var"_s));
}

} // namespace
