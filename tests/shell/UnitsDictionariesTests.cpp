/*
 * Tests how units are read from SQLite files in a folder, converted into one another through a
 * common base, and served by a driver that publishes itself as the current one. Some tests read
 * the shipped templates folder, others a temporary folder which they fill with tables of their
 * own, sound or broken. The driver finds its files through a global folder setting, so its tests
 * set that folder before asking anything and clear it at the end. The search settings are tested
 * apart from all this, on an ini file held in memory.
 */
#include "shell/UnitsDictionaries.h"
#include "shell/UnitsData.h"
#include "shell/UnitsGuideDrvs.h"
#include "shell/UnitsSearchSettings.h"
#include "shell/ReferenceFolders.h"

#include "core/IniFiles.h"
#include "common/QtPrinters.h"
#include "common/ScriptedMessageService.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// Codes of units. In the shipped data these units have an ident equal to their code, so the tests
// pass the same constant to lookups by code and by ident.
constexpr int kMetre = 6, kKilometre = 8, kGram = 163, kKilogram = 166, kTonne = 168, kMonth = 362;

// Units files made for one test.
class UnitsFiles
{
public:
    // The folder is deleted together with this object, so it must stay alive while anything still
    // loads from Folder().
    UnitsFiles() { EXPECT_TRUE(m_dir.isValid()); }
    QString Folder() const { return m_dir.path(); }
    QString Path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    void Sql(const char *name, const char *sql) const
    {
        sqlite3 *db = nullptr;
        // Opening creates the file if it is not there. A failed ASSERT leaves only this helper,
        // not the calling test, which would then run on without the table.
        ASSERT_EQ(sqlite3_open(Path(name).toUtf8().constData(), &db), SQLITE_OK);
        char *error = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
        // The message is allocated by SQLite and must be released by its own function, which
        // accepts null when there was no error.
        sqlite3_free(error);
        sqlite3_close(db);
    }
    void Groups(const char *rows) const
    {
        // The table is made even when the rows are empty, so an empty string gives a valid file
        // without records, while not calling this at all leaves the file missing. A second call in
        // one folder would fail, as the table already exists.
        Sql(kUnitGroupsFileName, (std::string("CREATE TABLE UNITSGROUP (ID INTEGER, TITLE TEXT);") + rows).c_str());
    }
    void Units(const char *rows) const
    {
        Sql(kUnitsFileName, (std::string("CREATE TABLE UNITS (ID INTEGER, CODE INTEGER, TITLE TEXT, "
                                         "SHORTTITLE TEXT, ID_GROUP INTEGER, BASIC_ID INTEGER, CALC_KOEF REAL);")
                             + rows).c_str());
    }

private:
    QTemporaryDir m_dir;
};

// Gives the message of the failed load, or an empty string if the load succeeded. It also checks
// that a failure leaves no units behind in the dictionary. Exceptions of other types pass through
// to the test.
QString LoadError(const QString &folder)
{
    TUnitsDictionary dictionary;
    try {
        dictionary.Load(TdmOKEI(folder));
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(dictionary.Units().Count(), 0);
        return e.Message();
    }
    return QString();
}

TEST(UnitsDictionaryTest, ShippedUnitsConvertWithinOneBaseOnly)
{
    TUnitsDictionary dictionary;
    dictionary.Load(TdmOKEI(QStringLiteral(DRAVENT_TEMPLATES_DIR)));
    EXPECT_DOUBLE_EQ(dictionary.GetUnitRate(kTonne, kKilogram), 1000.0);
    EXPECT_DOUBLE_EQ(dictionary.GetUnitRate(kKilogram, kTonne), 0.001);
    // Neither unit is the base here: a gram is 0.001 kg and a tonne 1000 kg, so the rate is 0.001
    // / 1000 = 0.000001.
    EXPECT_DOUBLE_EQ(dictionary.GetUnitRate(kGram, kTonne), 0.000001);
    EXPECT_DOUBLE_EQ(dictionary.GetUnitRate(kKilometre, kMetre), 1000.0);
    EXPECT_DOUBLE_EQ(dictionary.GetUnitRate(kKilogram, kKilogram), 1.0);
    EXPECT_EQ(dictionary.GetUnitRate(kTonne, kMetre), 0.0);    // different bases
    EXPECT_EQ(dictionary.GetUnitRate(kMonth, kMonth), 0.0);    // no base
    // A code that is not in the list gives 0 on either side, just like units that cannot be
    // converted, so callers must read 0 as "no conversion" and not multiply by it.
    EXPECT_EQ(dictionary.GetUnitRate(kTonne, 999), 0.0);
    EXPECT_EQ(dictionary.GetUnitRate(0, kTonne), 0.0);
    // Money: thousands and millions of roubles (codes 384, 385) over the rouble (383).
    EXPECT_DOUBLE_EQ(dictionary.GetUnitRate(385, 384), 1000.0);
    EXPECT_DOUBLE_EQ(dictionary.GetUnitRate(383, 384), 0.001);

    TUnitDef def;
    // Only the code is filled in, and the lookup supplies the rest; byIdent below finds its unit
    // by the ident instead.
    def.Code = kTonne;
    ASSERT_TRUE(dictionary.GetUnitInfo(def));
    EXPECT_EQ(def.Ident, kTonne);
    EXPECT_EQ(def.ShortTitle, u"т"_s);
    EXPECT_EQ(def.BasicCode, kKilogram);
    EXPECT_EQ(def.Coeff, 1000.0);
    TUnitDef byIdent;
    byIdent.Ident = kMonth;
    ASSERT_TRUE(dictionary.GetUnitInfo(byIdent));
    EXPECT_EQ(byIdent.Title, u"Месяц"_s);
    // A unit without a base reads -1 for it and 0 for the coefficient, which is why even a month
    // to a month has no rate above.
    EXPECT_EQ(byIdent.BasicCode, -1);
    EXPECT_EQ(byIdent.Coeff, 0.0);
    EXPECT_EQ(dictionary.Groups().Count(), 8);
}

// Codes as the classifier of units assigns them: the square centimetre is
// 051 and the thousand cubic metres 114; 050 and 159 (square millimetre,
// million cubic metres) are other units, and an old variant's 50 and 159
// are read as the units the earlier list meant.
TEST(UnitsDictionaryTest, ShippedUnitsBearTheirClassifierCodes)
{
    TUnitsDictionary dictionary;
    dictionary.Load(TdmOKEI(QStringLiteral(DRAVENT_TEMPLATES_DIR)));
    // Base is the code of the unit in which the coefficient is counted; a unit may be its own
    // base, as 796 is.
    const struct
    {
        int Code;
        const char16_t *Title;
        int Base;
    } units[] = {{51, u"Квадратный сантиметр", 55},      {114, u"Тысяча кубических метров", 113},
                 {246, u"Мегаватт-час; 1000 киловатт-часов", 245}, {247, u"Гигаватт-час (миллион киловатт-часов)", 245},
                 {796, u"Штука", 796},                   {384, u"Тысяча рублей", 383}};
    for (const auto &u : units) {
        TUnitDef def;
        def.Code = u.Code;
        ASSERT_TRUE(dictionary.GetUnitInfo(def)) << u.Code;
        EXPECT_EQ(def.Ident, u.Code);
        EXPECT_EQ(def.Title, QString::fromUtf16(u.Title));
        EXPECT_EQ(def.BasicCode, u.Base) << u.Code;
    }
    EXPECT_DOUBLE_EQ(dictionary.GetUnitRate(114, 113), 1000.0);
    // A square metre (55) is the base and a square centimetre is 0.0001 of it, so the rate is 1 /
    // 0.0001 = 10000.
    EXPECT_DOUBLE_EQ(dictionary.GetUnitRate(55, 51), 10000.0);
    for (const int wrong : {50, 159}) {
        TUnitDef def;
        def.Code = wrong;
        EXPECT_FALSE(dictionary.GetUnitInfo(def)) << wrong;
    }
    // Stored ids are 32 bits wide and the result 16, so 70000 must read as -1 and not wrap round
    // to 4464. Other negative ids also become -1, while 0 stays 0. The new codes 51 and 114 map to
    // themselves, so reading an id that is already converted does no harm.
    const struct
    {
        qint32 Stored;
        qint16 Read;
    } reads[] = {{50, 51}, {159, 114}, {51, 51}, {114, 114}, {166, 166}, {-1, -1}, {0, 0}, {70000, -1}, {-5, -1}};
    for (const auto &r : reads)
        EXPECT_EQ(UnitIdOfStoredId(r.Stored), r.Read) << r.Stored;
}

TEST(UnitsDictionaryTest, UnitsJoinTheirGroupWhereverTheyStandAndAZeroRateConvertsToNothing)
{
    UnitsFiles files;
    files.Groups("INSERT INTO UNITSGROUP VALUES (1, 'Масса'), (2, 'Длина');");
    // The metre stands between two units of mass, so a group cannot be taken as one unbroken run
    // of records. The last unit has a base but a coefficient of 0.
    files.Units("INSERT INTO UNITS VALUES (166, 166, 'Килограмм', 'кг', 1, 166, 1),"
                " (6, 6, 'Метр', 'м', 2, 6, 1),"
                " (168, 168, 'Тонна', 'т', 1, 166, 1000),"
                " (5, 5, 'Пустая', 'п', 1, 166, 0);");
    TUnitsDictionary dictionary;
    dictionary.Load(TdmOKEI(files.Folder()));
    const auto mass = dictionary.UnitsOfGroup(1);
    // Units 166, 168 and 5 are gathered in the order of the file, which puts the tonne second.
    ASSERT_EQ(mass.size(), 3u);
    EXPECT_EQ(mass[1]->Title, u"Тонна"_s);
    // Dividing 1000 by the zero coefficient would give infinity; the rate must be 0 in both
    // directions.
    EXPECT_EQ(dictionary.GetUnitRate(kTonne, 5), 0.0);
    EXPECT_EQ(dictionary.GetUnitRate(5, kTonne), 0.0);
    EXPECT_EQ(dictionary.NoUnit().Title, u"  --- не определена --- "_s);
    EXPECT_EQ(dictionary.NoUnit().GetCode(), -1);
}

TEST(UnitsDictionaryTest, UnreadableFilesNameTheFileAndTheFault)
{
    {
        UnitsFiles files;
        files.Units("");
        EXPECT_EQ(LoadError(files.Folder()), u"Ошибка чтения файла \"UNITSGROUP.dat\": файл не найден"_s);
    }
    {
        UnitsFiles files;
        files.Groups("INSERT INTO UNITSGROUP VALUES (1, 'Масса');");
        QFile f(files.Path(kUnitsFileName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Plain text under the name of a units file. SQLite opens a file without checking its
        // contents, so the fault can come to light only when the table is read.
        f.write("ID\tCODE\n166\t166\n");
        f.close();
        EXPECT_EQ(LoadError(files.Folder()), u"Ошибка чтения файла \"UNITS.dat\": файл поврежден или не является файлом данных"_s);
    }
    {
        UnitsFiles files;
        files.Groups("INSERT INTO UNITSGROUP VALUES (1, 'Масса');");
        // A sound database, but without the expected table, is reported differently from a damaged
        // file.
        files.Sql(kUnitsFileName, "CREATE TABLE OTHER (ID INTEGER);");
        EXPECT_EQ(LoadError(files.Folder()), u"Ошибка чтения файла \"UNITS.dat\": данные файла не соответствуют ожидаемым"_s);
    }
    {
        UnitsFiles files;
        files.Groups("INSERT INTO UNITSGROUP VALUES (1, 'Масса');");
        // The first record shows that an empty base and coefficient are allowed. SQLite keeps text
        // that is not a number even in an INTEGER column, so the loader itself has to refuse the
        // code of the second. Records are counted from 1 in the message.
        files.Units("INSERT INTO UNITS VALUES (166, 166, 'Килограмм', 'кг', 1, NULL, NULL),"
                    " (168, 'сто', 'Тонна', 'т', 1, 166, 1000);");
        EXPECT_EQ(LoadError(files.Folder()),
                  u"Ошибка чтения файла \"UNITS.dat\": недопустимое значение поля CODE в записи 2"_s);
    }
    {
        UnitsFiles files;
        // This id is 2 to the power 32, which would become 0 if cut to 32 bits; it must be refused
        // instead.
        files.Groups("INSERT INTO UNITSGROUP VALUES (4294967296, 'Масса');");
        files.Units("");
        EXPECT_EQ(LoadError(files.Folder()),
                  u"Ошибка чтения файла \"UNITSGROUP.dat\": недопустимое значение поля ID в записи 1"_s);
    }
}

TEST(UnitsGuideDrvTest, AnswersFromTheShippedUnitsAndPublishesItself)
{
    ScriptedMessageService messages;
    SetTemplatesFolder(QStringLiteral(DRAVENT_TEMPLATES_DIR));
    {
        TUnitsGuideDrv driver;
        EXPECT_EQ(CurrentUnitsDriver(), &driver);
        // This question and the null check after it must come before any about a real code, since
        // those may load the dictionary.
        EXPECT_EQ(driver.GetTitleUnitByCode(0), QString());
        EXPECT_EQ(driver.Dictionary(), nullptr);  // code 0 needs no dictionary
        EXPECT_EQ(driver.GetIdUnitByCode(kTonne), kTonne);  // from the data module
        EXPECT_EQ(driver.GetTitleUnitByCode(kKilogram), u"Килограмм"_s);
        EXPECT_EQ(driver.GetShortTitleUnitByCode(kKilogram), u"кг"_s);
        EXPECT_EQ(driver.GetBasicUnitByCode(kTonne), kKilogram);
        EXPECT_EQ(driver.GetBasicUnitByCode(kMonth), -1);
        EXPECT_DOUBLE_EQ(driver.GetUnitRate(kTonne, kKilogram), 1000.0);
        EXPECT_DOUBLE_EQ(driver.GetUnitRate(kKilogram, kTonne), 0.001);
        EXPECT_EQ(driver.GetCodeUnitById(kGram), kGram);
        EXPECT_EQ(driver.GetTitleUnitById(-3), QString());
        TUnitDef def;
        def.Code = kGram;
        EXPECT_TRUE(driver.GetInfoForUnit(def));
        EXPECT_EQ(def.Coeff, 0.001);
        // Without a picker window (a headless program) there is no choice.
        EXPECT_FALSE(driver.SelectUnitData(def, 0));
    }
    // The inner block has destroyed the driver, which must withdraw itself so that no pointer to a
    // dead object stays published.
    EXPECT_EQ(CurrentUnitsDriver(), nullptr);
    EXPECT_EQ(messages.Count(), 0);
    SetTemplatesFolder(QString());
}

TEST(UnitsGuideDrvTest, UnreadableUnitsAreReportedOnceAndEveryAnswerIsUnknown)
{
    UnitsFiles files;
    files.Groups("INSERT INTO UNITSGROUP VALUES (1, 'Масса');");
    ScriptedMessageService messages;
    SetTemplatesFolder(files.Folder());
    TUnitsGuideDrv driver;
    // The units file is missing, so this first question fails to load and reports it. Each kind of
    // answer has its own unknown value: an empty string, -1, 0 or false.
    EXPECT_EQ(driver.GetTitleUnitByCode(kKilogram), QString());
    EXPECT_EQ(driver.GetBasicUnitByCode(kKilogram), -1);
    EXPECT_EQ(driver.GetUnitRate(kTonne, kKilogram), 0.0);
    TUnitDef def;
    def.Code = kKilogram;
    EXPECT_FALSE(driver.GetInfoForUnit(def));
    EXPECT_FALSE(driver.SelectUnitData(def, 0));
    EXPECT_EQ(driver.GetIdUnitByCode(kKilogram), -1);
    // Six questions were asked but one message came, so the failed load is remembered and not
    // reported again.
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().Text, u"Ошибка чтения файла \"UNITS.dat\": файл не найден"_s);
    EXPECT_EQ(messages.Last().Kind, mdtError);
    SetTemplatesFolder(QString());
}

TEST(UnitsSearchSettingsTest, HistoryRoundTripsKeepingTenPerKindMostRecentFirst)
{
    TMemIniFile ini;
    ini.SetStrings({u"[UnitsGuide_Search]"_s, u"SearchType=2"_s, u"ShTitleSearch_0=кг"_s,
                    u"TitleSearch_0=тонна"_s, u"TitleSearch_1=литр"_s, u"CodeSearch_0=166"_s,
                    u"OtherKey=x"_s});
    TUnitsSearchSettings settings;
    settings.Load(ini);
    EXPECT_EQ(settings.SearchType, stByShortTitle);
    EXPECT_EQ(settings.History[stByTitle], (QStringList{u"тонна"_s, u"литр"_s}));
    EXPECT_EQ(settings.History[stByCode], QStringList{u"166"_s});
    EXPECT_EQ(settings.History[stByShortTitle], QStringList{u"кг"_s});

    // With 166 already there, twelve pushes put 11 at the top and 0 just above 166. Pushing 3
    // again moves it up instead of listing it twice, and the limit of ten then drops 1, 0 and 166.
    for (int i = 0; i < 12; ++i)
        TUnitsSearchSettings::PushToTop(settings.History[stByCode], QString::number(i));
    TUnitsSearchSettings::PushToTop(settings.History[stByCode], u"3"_s);  // an older entry moves up
    settings.Save(ini);
    TUnitsSearchSettings back;
    back.Load(ini);
    EXPECT_EQ(back.History[stByCode],
              (QStringList{u"3"_s, u"11"_s, u"10"_s, u"9"_s, u"8"_s, u"7"_s, u"6"_s, u"5"_s, u"4"_s, u"2"_s}));
    EXPECT_EQ(back.History[stByTitle], settings.History[stByTitle]);
    // Saving does not keep foreign keys of its section, so nothing else should be stored there.
    EXPECT_FALSE(ini.ValueExists(TUnitsSearchSettings::Section(), u"OtherKey"_s));

    // A value that is not a number, too large or negative leaves the search type as it was before
    // loading, here stByCode.
    for (const char *bad : {"SearchType=x", "SearchType=7", "SearchType=-1"}) {
        TMemIniFile other;
        other.SetStrings({u"[UnitsGuide_Search]"_s, QString::fromLatin1(bad)});
        TUnitsSearchSettings s;
        s.SearchType = stByCode;
        s.Load(other);
        EXPECT_EQ(s.SearchType, stByCode) << bad;
    }
}

} // namespace
