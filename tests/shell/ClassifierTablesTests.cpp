/*
 * Checks how classifier codes are turned into titles, first against the shipped tables and then
 * against small tables written into a temporary folder. Each test picks the folder with
 * SetTemplatesFolder, looks codes up through the helper functions or dmInput(), and counts the
 * messages caught by a ScriptedMessageService. The folder, the cached rows and the open data set
 * are shared state, so the fixture resets them after each test.
 */
#include "shell/ClassifierTables.h"
#include "shell/ReferenceFolders.h"

#include "core/Cp1251.h"
#include "common/QtPrinters.h"
#include "common/ScriptedMessageService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ClassifierTablesTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SetTemplatesFolder(QString());
        dmInput().ClearCache();
        dmInput().CloseDataSet();
    }
    static void Put(const QString &path, const QByteArray &bytes)
    {
        // The file closes when f goes out of scope, so the bytes are on disk before the next
        // look-up. A failed ASSERT here leaves only Put, not the calling test.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
};

TEST_F(ClassifierTablesTest, TitlesOfTheShippedTablesAreFoundByCode)
{
    ScriptedMessageService messages;
    SetTemplatesFolder(QStringLiteral(DRAVENT_TEMPLATES_DIR));
    EXPECT_EQ(GetClassifierTitle(u"OKVED"_s, u"62.01"_s), u"Разработка компьютерного программного обеспечения"_s);
    // The first code that begins with the given one: the parent before its children.
    EXPECT_EQ(GetClassifierTitle(u"OKVED"_s, u"01.1"_s), u"Выращивание однолетних культур"_s);
    EXPECT_EQ(GetOKVEDCodeWithTitle(u"01.11.11"_s), u"01.11.11 — Выращивание пшеницы"_s);
    // The two helpers treat an unknown code differently: this one returns the code alone, while
    // the OKONX one keeps the dash with an empty title after it.
    EXPECT_EQ(GetOKVEDCodeWithTitle(u"99.99"_s), u"99.99"_s);
    EXPECT_EQ(GetOKVEDCodeWithTitle(QString()), QString());
    EXPECT_EQ(GetOKONXCodeWithTitle(u"71100"_s), u"71100 — Торговля"_s);
    EXPECT_EQ(GetOKONXCodeWithTitle(u"999"_s), u"999 — "_s);
    EXPECT_EQ(GetOKONXCodeWithTitle(QString()), QString());
    EXPECT_EQ(messages.Count(), 0);

    ASSERT_TRUE(dmInput().FillCodeInfo(u"OKONX"_s));
    TFixedAsciiDataset *table = dmInput().MemoryData();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->FieldByName(u"CODE"_s).toString(), u"10000"_s);
    EXPECT_GT(table->RecordCount(), 30);
}

TEST_F(ClassifierTablesTest, TheShippedActivitiesAreTheOfficialListWithEveryNameWhole)
{
    ScriptedMessageService messages;
    QFile source(QStringLiteral(DRAVENT_SOURCES_DIR "/classifiers/okved2.tsv"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(source.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // The first line holds no activity; dropping it makes line i match row i.
    lines.removeFirst();
    SetTemplatesFolder(QStringLiteral(DRAVENT_TEMPLATES_DIR));
    const TdmInput::TCodeRows &rows = dmInput().CodeRows(u"OKVED"_s);
    // Has to be an ASSERT, since the loop indexes lines by the row number.
    ASSERT_EQ(rows.size(), std::size_t(lines.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QStringList cells = lines[qsizetype(i)].split(u'\t');
        ASSERT_EQ(rows[i].first, cells[0]);
        ASSERT_EQ(rows[i].second, cells[2]) << cells[0].toStdString();
    }
    // The code takes 8 characters, the dash with its two spaces 3 and the title 422, so 433 in
    // all; a cut title would come out shorter.
    EXPECT_EQ(GetOKVEDCodeWithTitle(u"84.23.52"_s).size(), 8 + 3 + 422);
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(ClassifierTablesTest, AnUnreadableTableIsReportedOnceAndShowsTheCodeAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetTemplatesFolder(dir.path());
    // The code is padded to 8 bytes, the width of CODE in the schema written later. Without that
    // schema the table cannot be read.
    Put(dir.filePath(u"OKVED.dbf"_s), Cp1251::Encode(u"01      Растениеводство\r\n"_s));

    ScriptedMessageService messages;
    EXPECT_EQ(GetOKVEDCodeWithTitle(u"01"_s), u"01"_s);
    EXPECT_EQ(GetOKVEDCodeWithTitle(u"01"_s), u"01"_s);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().Text, u"Ошибка открытия файла: "_s + dir.filePath(u"OKVED.SCH"_s));
    // Title look-ups stay quiet after the first failure, but asking for the table directly reports
    // it again.
    EXPECT_FALSE(dmInput().FillCodeInfo(u"OKVED"_s));
    EXPECT_EQ(messages.Count(), 2);

    // Once the schema is there, the next look-up reads the table again.
    Put(dir.filePath(u"OKVED.SCH"_s), "FILETYPE=FIXED\r\nFIELD1=CODE,CHAR,8\r\nFIELD2=TITLE,CHAR,60\r\n");
    EXPECT_EQ(GetOKVEDCodeWithTitle(u"01"_s), u"01 — Растениеводство"_s);

    // A schema without the classifier's fields.
    Put(dir.filePath(u"OKONX.dbf"_s), "1\r\n");
    // The field is called KOD, so the search for CODE fails and adds the third message.
    Put(dir.filePath(u"OKONX.SCH"_s), "FIELD1=KOD,CHAR,8\r\n");
    EXPECT_EQ(GetOKONXCodeWithTitle(u"1"_s), u"1 — "_s);
    EXPECT_EQ(messages.Last().Text, u"Поле 'CODE' не найдено"_s);
    EXPECT_EQ(messages.Count(), 3);
}

TEST_F(ClassifierTablesTest, WithoutATemplatesFolderLookUpsAreEmptyAndSilent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScriptedMessageService messages;
    // This subfolder is never created, so the templates folder reads back as empty and no message
    // appears.
    SetTemplatesFolder(dir.filePath(u"Templates"_s));
    EXPECT_EQ(GetTemplatesFolder(), QString());
    EXPECT_EQ(GetClassifierTitle(u"OKVED"_s, u"01"_s), QString());
    EXPECT_FALSE(dmInput().FillCodeInfo(u"OKVED"_s));
    EXPECT_EQ(messages.Count(), 0);
}

} // namespace
