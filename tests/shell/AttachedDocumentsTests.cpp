// Where the user's data lives, the table files and the index of attached
// documents: one entry per variant number, failures that reach the caller,
// and the document a stored variant carries.
#include "common/ProjectFixtures.h"

#include "shell/AttachedDocuments.h"
#include "shell/DataStores.h"
#include "shell/UserDataFolders.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Tests go from folder names up to a stored variant. SetUserDataFolder holds one setting outside
// the tests, from which the folders and table file names are worked out, so whoever sets it here
// puts an empty string back afterwards. DataStoreTest drives TDataFile directly on files in a
// temporary folder. DocumentIndexTest points the setting at its own folder and goes through
// AddVarInfo, GetVarInfo and DeleteVarInfo, while a scripted message service counts what the user
// would have seen. StoredDocumentTest adds the last step: it saves a variant, opens the file again
// and looks for the question about an attached document.
TEST(UserDataFoldersTest, BesideTheProgramWhenItsFolderIsWritable)
{
    QTemporaryDir program;
    EXPECT_EQ(UserDataFolderFor(program.path(), u"/home/u/.local/share/Zorv/Dravent/"_s), program.path() + u'/');
    EXPECT_EQ(UserDataFolderFor(program.path() + u"/missing"_s, u"/home/u/.local/share/Zorv/Dravent"_s),
              u"/home/u/.local/share/Zorv/Dravent/"_s);

    SetUserDataFolder(program.path());
    QString variants;
    // With false the folder is not made and the answer is false, yet the path is still filled in.
    // GetDocumentsFolder below does make its folder.
    EXPECT_FALSE(GetVariantsFolder(variants, false));
    EXPECT_EQ(variants, program.path() + u"/Variants"_s);
    EXPECT_EQ(GetDocumentsFolder(), program.path() + u"/Documents"_s);
    EXPECT_TRUE(QFileInfo(program.path() + u"/Documents"_s).isDir());
    EXPECT_EQ(GetPersonListFileName(), program.path() + u"/Variants/LPerson.dbs"_s);
    EXPECT_EQ(GetVarInfoFileName(), program.path() + u"/Variants/VarInfo.dbs"_s);
    SetUserDataFolder(QString());
}

TEST(UserDataFoldersTest, AFolderThatCannotBeMadeIsNamed)
{
    QTemporaryDir root;
    // A plain file takes the name, so a directory of that name cannot be created.
    QFile blocker(root.path() + u"/Documents"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SetUserDataFolder(root.path());
    try {
        GetDocumentsFolder();
        ADD_FAILURE() << "made";
    } catch (const EFCreateError &e) {
        EXPECT_EQ(e.Message(), u" Не удалось создать директорию \"%1/Documents\""_s.arg(root.path()));
    }
    // The variant folder is then simply not there.
    QFile(root.path() + u"/Variants"_s).open(QIODevice::WriteOnly);
    QString variants;
    // Even when asked to make the folder, this call reports failure by its result, where
    // GetDocumentsFolder throws. The table file name then comes back empty.
    EXPECT_FALSE(GetVariantsFolder(variants, true));
    EXPECT_TRUE(GetPersonListFileName().isEmpty());
    SetUserDataFolder(QString());
}

// ---- the table files ----------------------------------------------------------------------

class DataStoreTest : public ::testing::Test
{
protected:
    QString Path(const QString &name) const { return m_dir.path() + u'/' + name; }
    // Fills three fields only; the rest stay as the row was built, which is why lpOGRN is expected
    // to be null after the round trip.
    static TDataRow Person(int id, const QString &name)
    {
        TDataRow row(lpFieldCount);
        row[lpIdPerson] = id;
        row[lpShortTitle] = name;
        row[lpFullTitle] = name;
        return row;
    }
    // Gives the message of an EDatabaseError, or an empty string when nothing was thrown, so
    // comparing with a non-empty text also proves that the call failed. Any other exception type
    // passes through and fails the test.
    static QString ErrorOf(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const EDatabaseError &e) {
            return e.Message();
        }
        return QString();
    }
    QTemporaryDir m_dir;
};

TEST_F(DataStoreTest, RowsRoundTripInOrderWithTextsHeldToTheirFields)
{
    const QString file = Path(u"LPerson.dbs"_s);
    // Quotes and statement text in values are values, nothing more.
    const QString tricky = u"ООО \"Кавычки\" '); DROP TABLE LPerson; --"_s;
    TDataRow second = Person(9, tricky);
    second[lpOKPO] = u"1234567890"_s; // 8 characters fit
    second[lpFullTitle] = QString(300, u'Я');
    {
        // The inner block closes the writing store before the same file is opened for reading.
        TDataFile store(file, TDataFile::dmWrite);
        // The numbers 12, 9, 3 are neither ascending nor the order of the names, so reading them
        // back this way shows that the written order is kept.
        store.ReplaceRows(kLPersonTable, {Person(12, u"Первое"_s), second, Person(3, QString())});
    }
    TDataFile store(file, TDataFile::dmRead);
    const std::vector<TDataRow> rows = store.ReadRows(kLPersonTable);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][lpIdPerson].toInt(), 12);
    EXPECT_EQ(rows[1][lpIdPerson].toInt(), 9);
    EXPECT_EQ(rows[2][lpIdPerson].toInt(), 3);
    EXPECT_EQ(rows[1][lpShortTitle].toString(), tricky);
    EXPECT_EQ(rows[1][lpOKPO].toString(), u"12345678"_s);
    EXPECT_EQ(rows[1][lpFullTitle].toString(), QString(256, u'Я'));
    EXPECT_EQ(rows[2][lpShortTitle].toString(), QString());
    EXPECT_TRUE(rows[2][lpOGRN].isNull());
    // The emoji takes two UTF-16 units, so the text is 4 units long. A plain cut at 3 would leave
    // half a character, and the result drops to 2 units instead.
    EXPECT_EQ(FitToField(u"ab😀"_s, 3), u"ab"_s); // a character of two units is kept whole or not at all
}

TEST_F(DataStoreTest, AFailedWriteLeavesTheRowsBefore)
{
    const QString file = Path(u"LPerson.dbs"_s);
    TDataFile store(file, TDataFile::dmWrite);
    store.ReplaceRows(kLPersonTable, {Person(1, u"Одно"_s), Person(2, u"Два"_s)});
    TDataRow broken(3); // too few fields: refused half-way through the rows
    // Row 7 is well formed and comes first, so the refusal happens after the replacement has
    // begun. The two old rows must still be there, which means that rows are replaced all together
    // or not at all.
    EXPECT_THROW(store.ReplaceRows(kLPersonTable, {Person(7, u"Новое"_s), broken}), EAssertionFailed);
    const std::vector<TDataRow> rows = store.ReadRows(kLPersonTable);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][lpShortTitle].toString(), u"Два"_s);
}

TEST_F(DataStoreTest, UnreadableFilesNameTheFile)
{
    const QString garbage = Path(u"LPerson.dbs"_s);
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'z'));
    f.close();
    struct Case {
        QString file;
        QString error;
    } cases[] = {
        {Path(u"absent.dbs"_s), u"Ошибка чтения файла \"absent.dbs\": файл не найден"_s},
        {garbage, u"Ошибка чтения файла \"LPerson.dbs\": файл поврежден или не является файлом данных"_s},
    };
    // Opening and reading sit in one lambda, so it does not matter which of the two raises the
    // error.
    for (const Case &c : cases)
        EXPECT_EQ(ErrorOf([&] { TDataFile(c.file, TDataFile::dmRead).ReadRows(kLPersonTable); }), c.error);

    const QString wrong = Path(u"VarInfo.dbs"_s);
    {
        TDataFile store(wrong, TDataFile::dmWrite);
        store.CreateTable(kVarInfoTable);
        // A raw statement puts a word into the number field, which the row functions are not asked
        // to do here. Records are counted from one, so the bad row is named as record 2.
        store.Execute("INSERT INTO VarInfo VALUES (1, 'a.docx'), ('два', 'b.docx')");
    }
    EXPECT_EQ(ErrorOf([&] { TDataFile(wrong, TDataFile::dmRead).ReadRows(kVarInfoTable); }),
              u"Ошибка чтения файла \"VarInfo.dbs\": недопустимое значение поля ID_PROJECT в записи 2"_s);
    EXPECT_EQ(ErrorOf([&] { TDataFile(wrong, TDataFile::dmRead).ReadRows(kLPersonTable); }),
              u"Ошибка чтения файла \"VarInfo.dbs\": данные файла не соответствуют ожидаемым"_s);
}

// ---- the document index -------------------------------------------------------------------

class DocumentIndexTest : public ::testing::Test
{
protected:
    DocumentIndexTest() { SetUserDataFolder(m_dir.path()); }
    // This body runs before the members are destroyed, so the setting is cleared while the
    // temporary folder still exists.
    ~DocumentIndexTest() override { SetUserDataFolder(QString()); }
    QString Index() const { return m_dir.path() + u"/Variants/VarInfo.dbs"_s; }

    ScriptedMessageService m_messages;
    QTemporaryDir m_dir;
};

TEST_F(DocumentIndexTest, OneEntryPerNumberAndAnEmptyPathRemovesIt)
{
    AddVarInfo(5, QString());
    EXPECT_FALSE(QFileInfo::exists(Index())); // nothing to record, no index made
    EXPECT_TRUE(GetVarInfo(5).isEmpty());

    AddVarInfo(5, u"/docs/старый.docx"_s);
    AddVarInfo(6, u"/docs/шестой.docx"_s);
    // The second document for number 5 replaces the first: three calls leave two rows in the
    // table.
    AddVarInfo(5, u"/docs/новый.docx"_s);
    EXPECT_EQ(GetVarInfo(5), u"/docs/новый.docx"_s);
    EXPECT_EQ(GetVarInfo(6), u"/docs/шестой.docx"_s);
    EXPECT_EQ(TDataFile(Index(), TDataFile::dmRead).ReadRows(kVarInfoTable).size(), 2u);

    QString path = u"/kept.docx"_s;
    // Three outcomes for the caller's string: -1 leaves it alone, a number with an entry
    // overwrites it, and a number without one empties it.
    GetVarInfoDocName(-1, path);
    EXPECT_EQ(path, u"/kept.docx"_s);
    GetVarInfoDocName(6, path);
    EXPECT_EQ(path, u"/docs/шестой.docx"_s);
    GetVarInfoDocName(7, path);
    EXPECT_TRUE(path.isEmpty());

    // A number stored again without a document must not keep the old one.
    AddVarInfo(5, QString());
    EXPECT_TRUE(GetVarInfo(5).isEmpty());
    DeleteVarInfo(6);
    EXPECT_TRUE(GetVarInfo(6).isEmpty());
    // Removing a number that has no entry is not an error and shows no message.
    DeleteVarInfo(99);
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(DocumentIndexTest, AnEmptyIndexFileHoldsNoEntries)
{
    // What a first write that failed leaves behind.
    QDir().mkpath(m_dir.path() + u"/Variants"_s);
    // Opening for writing creates a file of zero length, and the temporary object closes it at the
    // end of the statement. Unlike the 4096 bytes of garbage in the next test, this counts as an
    // empty index and can be written to.
    QFile(Index()).open(QIODevice::WriteOnly);
    EXPECT_TRUE(GetVarInfo(1).isEmpty());
    DeleteVarInfo(1);
    AddVarInfo(1, u"/d.docx"_s);
    EXPECT_EQ(GetVarInfo(1), u"/d.docx"_s);
}

TEST_F(DocumentIndexTest, AFailedSaveReachesTheCaller)
{
    QDir().mkpath(m_dir.path() + u"/Variants"_s);
    QFile f(Index());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'z'));
    f.close();
    // Each lambda has a type of its own, so both are wrapped in std::function to fit in one list.
    for (const auto &change : {std::function<void()>([] { AddVarInfo(3, u"/d.docx"_s); }),
                               std::function<void()>([] { DeleteVarInfo(3); })}) {
        try {
            change();
            ADD_FAILURE() << "saved";
        } catch (const EDatabaseError &e) {
            // The message has two parts joined by a line break: what went wrong with the file,
            // then the failed save. It speaks of writing even though the damage is in what the
            // file already holds.
            EXPECT_EQ(e.Message(), u"Ошибка записи файла \"VarInfo.dbs\": файл поврежден или не является файлом данных\r\n"
                                   u" Ошибка при сохранении в набор данных TdxMemData!"_s);
        }
    }
    EXPECT_THROW(GetVarInfo(3), EDatabaseError);
    EXPECT_EQ(m_messages.Count(), 0); // the caller decides how to tell the user
}

TEST(MakeValidFileNameTest, CharactersNoFileNameHoldsAreReplaced)
{
    struct Case {
        QString in;
        QString out;
    } cases[] = {
        {u"Ромашка-План 2012"_s, u"Ромашка-План 2012"_s},
        {u"ООО \"Альфа\": план/факт?"_s, u"ООО  Альфа   план факт "_s},
        {u"<a>|b\\c*"_s, u" a  b c "_s},
        {u"[2012]"_s, u"(2012)"_s},
    };
    // Taken by value because MakeValidFileName changes its argument in place. Each forbidden
    // character becomes one space, so neighbours are not merged: the > and | between a and b give
    // two spaces.
    for (Case c : cases) {
        MakeValidFileName(c.in);
        EXPECT_EQ(c.in, c.out);
    }
}

// ---- the document a stored variant carries --------------------------------------------------

class StoredDocumentTest : public DocumentIndexTest
{
protected:
    // Uses EXPECT because the ASSERT macros need a function returning void. The file is closed on
    // return, and a folder inside the name must already exist.
    QString Document(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.path() + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The name of the document block at the end of the variant's stream, or empty.
    QString CarriedDocument(const QString &file)
    {
        // The answer is queued first, since the question comes up while TestVariant is opening the
        // file.
        m_messages.Answer(mrCancel); // "save the attached file?": no
        TestVariant v(file);
        // Hands back the whole question, not just the file name. Only the last message is looked
        // at, so messages from an earlier step must be cleared before a call that expects none.
        return m_messages.Count() > 0 && m_messages.Last().Text.contains(u"прикреплен"_s) ? m_messages.Last().Text
                                                                                          : QString();
    }
    TestFamilySets m_sets;
};

TEST_F(StoredDocumentTest, AStoredVariantCarriesItsIndexedDocumentAndAReusedNumberNone)
{
    const QString doc = Document(u"Смета.docx"_s, "PK document");
    AddVarInfo(12, doc);
    const QString file = m_dir.path() + u"/000012.var"_s;
    {
        TestVariant v; // number 12, no document of its own
        v.Project->SaveToFile(file);
    }
    EXPECT_EQ(CarriedDocument(file), u"К варианту прикреплен файл \"Смета.docx\". Сохранить его на диск?"_s);

    // The variant is deleted and its number given again.
    DeleteVarInfo(12);
    // Without this the question from the first opening would still be the last message and the
    // check below would fail.
    m_messages.Clear();
    {
        TestVariant v;
        v.Project->SaveToFile(file);
    }
    EXPECT_TRUE(CarriedDocument(file).isEmpty());
}

TEST_F(StoredDocumentTest, AnUnreadableIndexIsToldAndTheVariantStillSaved)
{
    QDir().mkpath(m_dir.path() + u"/Variants"_s);
    Document(u"Variants/VarInfo.dbs"_s, QByteArray(4096, 'z'));
    const QString file = m_dir.path() + u"/000012.var"_s;
    TestVariant v;
    v.Project->SaveToFile(file);
    // Here an index error becomes one warning and the save goes on, while AddVarInfo and
    // DeleteVarInfo let it reach their caller.
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Kind, mdtWarning);
    EXPECT_TRUE(m_messages.Last().Text.startsWith(u"Ошибка чтения файла \"VarInfo.dbs\""_s));
    EXPECT_TRUE(QFileInfo(file).isFile());
}

} // namespace
