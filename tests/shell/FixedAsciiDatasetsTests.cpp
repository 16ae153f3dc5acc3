/*
 * Checks reading, searching, filtering and saving of fixed-width text tables described by a
 * separate schema. The plain tests call the schema parser and the field text parser directly, with
 * no file. The fixture tests write a data file and its schema into a temporary directory, then
 * drive a dataset through SetFileName, Open, navigation or edits, and Close. Expected texts are
 * Unicode, while the files and the raw field texts hold Windows-1251 bytes.
 */
#include "shell/FixedAsciiDatasets.h"

#include "core/Cp1251.h"
#include "core/IniFiles.h"
#include "common/QtPrinters.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// With the time left out the value is midnight, which is what a date-only text must give.
TDateTime At(int y, int m, int d, int h = 0, int min = 0)
{
    return DateTimeValue(QDate(y, m, d), QTime(h, min));
}

// GoogleTest builds a new fixture for each test, so each has its own directory and file names may
// repeat between tests. A dataset declared in a test body is destroyed before the directory is
// removed.
class FixedAsciiDatasetTest : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without a
    // directory to write in.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Writes a data file and its schema (UTF-8 texts stored as Windows-1251).
    QString Write(const QString &name, const QString &data, const QString &schema)
    {
        const QString path = m_dir.filePath(name);
        Put(path, Cp1251::Encode(data));
        // Only a null schema leaves the schema file out; an empty but non-null one would still
        // write an empty file. The missing-schema case relies on passing QString().
        if (!schema.isNull())
            Put(FixedSchemaFileName(path), Cp1251::Encode(schema));
        return path;
    }
    // ASSERT_TRUE returns from this function only, so after a failed open Write still goes on and
    // returns the path; the test is already marked as failed.
    static void Put(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray Bytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Returns the message of the database error, or an empty string when Open succeeds, so
    // comparing with a non-empty message also proves that Open threw. Exceptions of other types
    // pass through to the test.
    static QString OpenError(TFixedAsciiDataset &set)
    {
        try {
            set.Open();
        } catch (const EDatabaseError &e) {
            return e.Message();
        }
        return QString();
    }
    // A code/title table: CODE 5 columns, TITLE 10.
    QString Classifier()
    {
        // The last row is one character long, and the second has text after column 15, where TITLE
        // ends.
        return Write(u"T.dbf"_s,
                     u"01   Первый\r\n01.1 Второй    лишнее\r\n02   Третий\r\n1\r\n"_s,
                     u"[T]\r\nfiletype = fixed\r\nCharSet=ANSI\r\nField1=code,char,5\r\nField2=TITLE,CHAR,10,0,5\r\n"_s);
    }

    QTemporaryDir m_dir;
};

TEST(FixedSchemaTest, ColumnsFollowTheOrderOfTheLinesNotTheKeysOrOffsets)
{
    // Starts count from 1 and add up the widths before them: NAME takes 1 to 30, CODE 31 to 38, so
    // AMOUNT starts at 39. The offsets written in the schema, 8 and 0, have no effect. The
    // lower-case line with spaces shows that keys, names and types are trimmed and matched without
    // regard to case.
    const auto fields = ParseFixedSchema({u"[DATA]"_s, u"CHARSET=ANSI"_s, u"FILETYPE=FIXED"_s,
                                          u"FIELD2=NAME,CHAR,30,0,8"_s, u"FIELD1=CODE,CHAR,8,0,0"_s,
                                          u"field3 = amount , float , 12"_s, u"VERSION=3"_s});
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].Name, u"NAME"_s);
    EXPECT_EQ(fields[0].Start, 1);
    EXPECT_EQ(fields[0].Width, 30);
    EXPECT_EQ(fields[0].Size, 30);
    EXPECT_EQ(fields[1].Name, u"CODE"_s);
    EXPECT_EQ(fields[1].Start, 31);
    EXPECT_EQ(fields[1].FieldNo, 2);
    EXPECT_EQ(fields[2].Name, u"AMOUNT"_s);
    EXPECT_EQ(fields[2].DataType, ftFloat);
    EXPECT_EQ(fields[2].Start, 39);
    EXPECT_EQ(fields[2].Size, 0);
}

TEST(FixedSchemaTest, BadSchemasEndInTheirMessages)
{
    const QString fieldError = u"Ошибка считывания схемы при обработке поля %1"_s;
    const struct { QStringList lines; QString message; } cases[] = {
        {{u"FILETYPE=DELIMITED"_s}, u"Ошибка чтения схемы. Тип файла должен быть FIXED"_s},
        {{u"FIELD1=NAME,CHAR"_s}, fieldError.arg(u"NAME"_s)},  // the type stands in for the width
        {{u"FIELD1=NAME"_s}, fieldError.arg(u"NAME"_s)},
        {{u"FIELD1=N,CHAR,x"_s}, fieldError.arg(u"N"_s)},
        {{u"FIELD1=N,CHAR,0"_s}, fieldError.arg(u"N"_s)},
        {{u"FIELD1=N,CHAR,-5"_s}, fieldError.arg(u"N"_s)},
        // Widths beyond what one record can hold, alone or together.
        {{u"FIELD1=N,CHAR,4294967297"_s}, fieldError.arg(u"N"_s)},
        {{u"FIELD1=A,CHAR,40000"_s, u"FIELD2=B,CHAR,25535"_s}, fieldError.arg(u"B"_s)},
    };
    for (const auto &c : cases) {
        // Declared inside the loop so that a schema wrongly accepted leaves it empty and fails the
        // comparison, instead of passing on the message of the case before.
        QString message;
        try {
            ParseFixedSchema(c.lines);
        } catch (const EDatabaseError &e) {
            message = e.Message();
        }
        EXPECT_EQ(message, c.message) << c.lines.join(u" | ").toStdString();
    }
    // The accepted side of the limit: 40000 + 25534 = 65534 columns pass, while one more, 65535,
    // is refused in the table above.
    EXPECT_EQ(ParseFixedSchema({u"FIELD1=A,CHAR,40000"_s, u"FIELD2=B,CHAR,25534"_s}).size(), 2u);
}

TEST(FixedFieldTextTest, ValuesAreReadWithFixedRulesWhateverTheLocale)
{
    const QVariant null;
    // A null value means blank or unreadable text. Booleans differ: other non-blank text, even a
    // lower-case "t", reads as false and not as null. A comma or a point may mark the decimals,
    // but not both in one number. PM adds 12 hours except to 12 itself, and 12 AM becomes hour 0.
    // A time alone falls on 30.12.1899, the zero day of TDateTime.
    const struct { TFieldType type; const char *text; QVariant value; } cases[] = {
        {ftString, "  ", null},
        {ftInteger, "    ", null},
        {ftFloat, "", null},
        {ftBoolean, " ", null},
        {ftDate, "\t", null},
        {ftInteger, "  42  ", 42},
        {ftInteger, "4x", null},
        {ftInteger, "99999999999", null},
        {ftFloat, "1,5", 1.5},
        {ftFloat, "1.5", 1.5},
        {ftFloat, "-0,25", -0.25},
        {ftFloat, "1,234.5", null},
        {ftFloat, "1 234", null},
        {ftFloat, "inf", null},
        {ftFloat, "2e3", 2000.0},
        {ftBoolean, "T", true},
        {ftBoolean, "TRUE", true},
        {ftBoolean, "t", false},
        {ftBoolean, "Y", false},
        {ftBoolean, "F", false},
        {ftDate, "02.01.2003", At(2003, 1, 2)},
        {ftDate, "02/01/2003", At(2003, 1, 2)},
        {ftDate, "2003-01-02", null},  // read day first: day 2003 does not exist
        {ftDate, "31.02.2003", null},
        {ftTime, "17:30", At(1899, 12, 30, 17, 30)},
        {ftTime, "25:00", null},
        {ftDateTime, "01.02.2003 5:30 PM", At(2003, 2, 1, 17, 30)},
        {ftDateTime, "01.02.2003 17:30", At(2003, 2, 1, 17, 30)},
        {ftDateTime, "01.02.2003 12:30 PM", At(2003, 2, 1, 12, 30)},
        {ftDateTime, "01.02.2003 12:30 AM", At(2003, 2, 1, 0, 30)},
        {ftDateTime, "01.02.2003", At(2003, 2, 1)},
        {ftDateTime, "01.02.2003 5:30 QM", At(2003, 2, 1, 5, 30)},  // no AM/PM: cut, nothing added
    };
    for (const auto &c : cases) {
        const QVariant v = ParseFixedFieldText(c.type, c.text);
        // Must be fatal: were only one side null, the value comparisons below would make no sense.
        ASSERT_EQ(v.isNull(), c.value.isNull()) << c.text;
        if (c.value.isNull())
            continue;
        if (c.value.typeId() == QMetaType::Double)
            EXPECT_NEAR(v.toDouble(), c.value.toDouble(), 1e-9) << c.text;
        else
            EXPECT_EQ(v, c.value) << c.text;
    }
    // The bytes are Windows-1251 letters; the trailing blank is padding and is dropped from the
    // value.
    EXPECT_EQ(ParseFixedFieldText(ftString, "\xCA\xEE\xE4 ").toString(), u"Код"_s);
}

TEST_F(FixedAsciiDatasetTest, ReadsFieldsFromTheirColumnsWhateverTheLineLength)
{
    TFixedAsciiDataset set;
    set.SetFileName(Classifier());
    set.Open();
    ASSERT_EQ(set.Fields().size(), 2u);
    EXPECT_EQ(set.Fields()[0].Name, u"CODE"_s);
    // One more than the 5 + 10 columns of the two fields.
    EXPECT_EQ(set.RecordLength(), 16);
    EXPECT_EQ(set.RecordCount(), 4);
    QStringList rows;
    for (set.First(); !set.Eof(); set.Next())
        rows << set.FieldByName(u"code"_s).toString() + u'|' + set.FieldByName(u"TITLE"_s).toString();
    // The second line runs past the record: only the record's columns count.
    // The last is shorter than the record: its missing columns read as blank.
    EXPECT_EQ(rows, (QStringList{u"01|Первый"_s, u"01.1|Второй"_s, u"02|Третий"_s, u"1|"_s}));
    // Running off the end leaves the last record, "1", current, so its blank title reads as null
    // and Prior moves to "02".
    EXPECT_TRUE(set.IsNull(1));
    set.Prior();
    EXPECT_EQ(set.FieldValue(0).toString(), u"02"_s);
}

TEST_F(FixedAsciiDatasetTest, UnreadableFilesEndInAClearErrorAndTheSetStaysClosed)
{
    // One set is used for all the failures, so each case also shows that a failed Open leaves it
    // ready for another file name.
    TFixedAsciiDataset set;
    const QString missing = m_dir.filePath(u"none.dbf"_s);
    set.SetFileName(missing);
    EXPECT_EQ(OpenError(set), u"Ошибка открытия файла: "_s + missing);
    EXPECT_FALSE(set.Active());

    const QString noSchema = Write(u"n.dbf"_s, u"x\r\n"_s, QString());
    set.SetFileName(noSchema);
    EXPECT_EQ(OpenError(set), u"Ошибка открытия файла: "_s + FixedSchemaFileName(noSchema));

    set.SetFileName(Write(u"u.dbf"_s, u"x\r\n"_s, u"FIELD1=A,MONEY,4\r\n"_s));
    EXPECT_EQ(OpenError(set), u"Поле 'A' имеет неизвестный тип"_s);
    set.SetFileName(Write(u"b.dbf"_s, u"x\r\n"_s, u"FILETYPE=CSV\r\nFIELD1=A,CHAR,4\r\n"_s));
    EXPECT_EQ(OpenError(set), u"Ошибка чтения схемы. Тип файла должен быть FIXED"_s);
    EXPECT_FALSE(set.Active());
    // Reading a field of a closed set gives a null value and does not throw.
    EXPECT_TRUE(set.FieldValue(0).isNull());
}

TEST_F(FixedAsciiDatasetTest, LocateKeepsAMatchingCurrentRecordElseFindsTheFirstMatch)
{
    TFixedAsciiDataset set;
    set.SetFileName(Classifier());
    set.Open();
    set.Next();  // on "01.1", which begins with "01" too
    EXPECT_TRUE(set.Locate({u"CODE"_s}, {u"01"_s}, loPartialKey));
    EXPECT_EQ(set.CurrentLine(), 1);
    EXPECT_TRUE(set.Locate({u"CODE"_s}, {u"02"_s}, loPartialKey));
    EXPECT_EQ(set.CurrentLine(), 2);
    // The current record "02" does not match, so the search starts from the first line and finds
    // "01", not "01.1".
    EXPECT_TRUE(set.Locate({u"CODE"_s}, {u"01"_s}, loPartialKey));
    EXPECT_EQ(set.CurrentLine(), 0);
    EXPECT_FALSE(set.Locate({u"TITLE"_s}, {u"третий"_s}));
    EXPECT_EQ(set.CurrentLine(), 0);  // not found: stays
    EXPECT_TRUE(set.Locate({u"TITLE"_s}, {u"третий"_s}, loCaseInsensitive));
    EXPECT_EQ(set.CurrentLine(), 2);
    EXPECT_TRUE(set.Locate({u"CODE"_s, u"TITLE"_s}, {u"01.1"_s, u"Второй"_s}));
    // One field name with two values: the counts must agree.
    EXPECT_THROW(set.Locate({u"CODE"_s}, {u"01.1"_s, u"x"_s}), EDatabaseError);
}

TEST_F(FixedAsciiDatasetTest, FilterAndBookmarksSeeOnlyAcceptedLines)
{
    TFixedAsciiDataset set;
    set.SetFileName(Classifier());
    set.Open();
    set.Last();
    // Bookmarks count lines from 1, so the last of four is 4, whereas CurrentLine counts from 0.
    const quint32 last = set.GetBookmark();
    EXPECT_EQ(last, 4u);
    set.SetOnFilterRecord([](TFixedAsciiDataset &s, bool &accept) {
        accept = s.FieldValue(0).toString().startsWith(u"01"_s);
    });
    set.SetFiltered(true);
    QStringList codes;
    for (set.First(); !set.Eof(); set.Next())
        codes << set.FieldValue(0).toString();
    EXPECT_EQ(codes, (QStringList{u"01"_s, u"01.1"_s}));
    EXPECT_FALSE(set.BookmarkValid(last));
    set.GotoBookmark(last);  // rejected by the filter: stays
    EXPECT_EQ(set.FieldValue(0).toString(), u"01.1"_s);
    // A bookmark of no existing line throws, unlike one that the filter merely hides.
    EXPECT_THROW(set.GotoBookmark(77), EDatabaseError);
    set.SetFiltered(false);
    EXPECT_TRUE(set.BookmarkValid(last));
    set.GotoBookmark(last);
    EXPECT_EQ(set.FieldValue(0).toString(), u"1"_s);
}

TEST_F(FixedAsciiDatasetTest, EditsAreWrittenOnCloseOnlyWithAutoSave)
{
    const QString path = Write(u"e.dbf"_s, u"A    1\r\nB    2\r\n"_s,
                               u"FIELD1=NAME,CHAR,5\r\nFIELD2=QTY,NUMBER,3\r\nFIELD3=OK,BOOL,1\r\n"_s);
    // Kept to prove that closing without AutoSave leaves the file byte for byte as it was.
    const QByteArray original = Bytes(path);
    {
        TFixedAsciiDataset set;
        set.SetFileName(path);
        set.SetAutoSave(false);
        set.Open();
        set.Edit();
        set.SetFieldValue(0, u"Z"_s);
        set.Post();
        set.Refresh();  // discards
        EXPECT_EQ(set.FieldValue(0).toString(), u"A"_s);
        set.Edit();
        set.SetFieldValue(0, u"Z"_s);
        set.Post();
        set.Close();
    }
    EXPECT_EQ(Bytes(path), original);

    TFixedAsciiDataset set;
    set.SetFileName(path);
    // AutoSave is not set on this set, so the write on Close below relies on its being on by
    // default.
    set.Open();
    set.Edit();
    set.SetFieldValue(1, 12345);  // reduced to the last three digits
    set.Post();
    set.Append();
    set.SetFieldValue(1, 7);      // the name is left unset: its columns stay blank
    set.SetFieldValue(2, true);
    set.Post();
    set.First();
    set.Delete();                 // "B" becomes the first line
    set.Close();
    // The untouched "B" line keeps its own length and is not padded to the 9 columns of the
    // record. The appended line is 5 blanks for the name, 7 right-aligned in 3 columns, and T for
    // true.
    EXPECT_EQ(Bytes(path), QByteArray("B    2\r\n       7T\r\n"));
}

} // namespace
