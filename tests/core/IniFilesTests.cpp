#include "core/IniFiles.h"
#include "common/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class IniFiles : public ::testing::Test
{
protected:
    QString Path(const QString &name = u"Settings.ini"_s) const { return m_dir.filePath(name); }
    QByteArray Bytes(const QString &name = u"Settings.ini"_s) const
    {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Put(const QByteArray &bytes, const QString &name = u"Settings.ini"_s) const
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QTemporaryDir m_dir;
};

TEST_F(IniFiles, NamesCompareWithoutCaseAndTheFileStaysReadable)
{
    TIniFile ini(Path());
    EXPECT_FALSE(QFile::exists(Path()));   // comes into being at the first write
    ASSERT_TRUE(ini.WriteString(u"View00007"_s, u"Columns Per Page"_s, u"5"_s));
    ASSERT_TRUE(ini.WriteString(u"Текст"_s, u"Папка"_s, u"Отчёты за год"_s));
    EXPECT_EQ(ini.ReadInteger(u"VIEW00007"_s, u"columns per page"_s, 0), 5);
    EXPECT_EQ(ini.ReadString(u"ТЕКСТ"_s, u"папка"_s, QString()), u"Отчёты за год"_s);
    // A second write of the same key in other case replaces the value.
    ini.WriteString(u"view00007"_s, u"COLUMNS PER PAGE"_s, u"6"_s);
    EXPECT_EQ(ini.ReadSection(u"View00007"_s).size(), 1);
    EXPECT_EQ(Bytes(), u"[View00007]\nCOLUMNS PER PAGE=6\n\n[Текст]\nПапка=Отчёты за год\n"_s.toUtf8());
}

TEST_F(IniFiles, EveryWriteReachesTheDiskAndEveryReadSeesIt)
{
    TIniFile writer(Path());
    TIniFile reader(Path());
    EXPECT_EQ(reader.ReadString(u"S"_s, u"K"_s, u"none"_s), u"none"_s);
    writer.WriteString(u"S"_s, u"K"_s, u"1"_s);
    EXPECT_EQ(reader.ReadString(u"S"_s, u"K"_s, u"none"_s), u"1"_s);
    // A change made outside the program is seen at the next read.
    Put("[S]\r\nK = 2 \r\n");
    EXPECT_EQ(writer.ReadString(u"S"_s, u"K"_s, QString()), u"2"_s);
    EXPECT_TRUE(reader.ValueExists(u"s"_s, u"k"_s));
    EXPECT_TRUE(reader.SectionExists(u"S"_s));
    EXPECT_FALSE(reader.SectionExists(u"T"_s));
}

TEST_F(IniFiles, WritesChangeOnlyTheirLineAndKeepEverythingElse)
{
    Put("; comment\n[A]\nx=1\n\n[B]\ny=2\ngarbage line\n");
    TIniFile ini(Path());
    ini.WriteString(u"A"_s, u"x"_s, u"10"_s);
    ini.WriteString(u"A"_s, u"z"_s, u"3"_s);      // new key after the last one of A
    ini.WriteString(u"C"_s, u"w"_s, u"4"_s);      // new section at the end
    EXPECT_EQ(Bytes(), "; comment\n[A]\nx=10\nz=3\n\n[B]\ny=2\ngarbage line\n\n[C]\nw=4\n");
    ini.DeleteKey(u"a"_s, u"X"_s);
    ini.EraseSection(u"b"_s);
    EXPECT_EQ(Bytes(), "; comment\n[A]\nz=3\n\n[C]\nw=4\n");
    EXPECT_EQ(ini.ReadSections(), QStringList({u"A"_s, u"C"_s}));
    EXPECT_EQ(ini.ReadSectionValues(u"A"_s), QStringList({u"z=3"_s}));
    // A value cannot break out of its line.
    ini.WriteString(u"A"_s, u"z"_s, u"a\n[Evil]\nq=1"_s);
    EXPECT_FALSE(ini.SectionExists(u"Evil"_s));
    EXPECT_EQ(ini.ReadString(u"A"_s, u"z"_s, QString()), u"a [Evil] q=1"_s);
}

TEST_F(IniFiles, UntrustedContentsNeverBreakReading)
{
    Put(QByteArray("\xEF\xBB\xBF[S\n=novalue\n  [ T ]  \n\xFF\xFE bad bytes\nk='quoted'\nn=\"\"\n[]\nq=0x1F\n"));
    TIniFile ini(Path());
    EXPECT_EQ(ini.ReadSections(), QStringList({u"S"_s, u"T"_s, QString()}));
    EXPECT_EQ(ini.ReadSection(u"S"_s), QStringList());
    EXPECT_EQ(ini.ReadString(u"T"_s, u"k"_s, QString()), u"quoted"_s);
    EXPECT_EQ(ini.ReadString(u"T"_s, u"n"_s, u"default"_s), QString());
    EXPECT_EQ(ini.ReadInteger(u""_s, u"q"_s, 0), 31);

    // A file beyond the size limit reads as empty and is never rewritten.
    QByteArray huge("[S]\nk=1\n");
    huge.append(QByteArray(kMaxIniFileSize, 'x'));
    Put(huge, u"Huge.ini"_s);
    TIniFile big(Path(u"Huge.ini"_s));
    EXPECT_EQ(big.ReadString(u"S"_s, u"k"_s, u"d"_s), u"d"_s);
    EXPECT_FALSE(big.WriteString(u"S"_s, u"k"_s, u"2"_s));
    EXPECT_EQ(Bytes(u"Huge.ini"_s).size(), huge.size());
}

TEST_F(IniFiles, TypedValues)
{
    Put("[N]\ndec=-42\nhex=$FF\nbig=4294967296\nbad=12a\nblank=\nbool=7\nfloat=1.25\n"
        "comma=2,5\nnan=nan\nday=21.06.2018\nwhen=21.06.2018 12:00:00\n");
    TIniFile ini(Path());
    const struct {
        const char *key;
        qint32 expected;
    } ints[] = {{"dec", -42}, {"hex", 255}, {"big", -1}, {"bad", -1}, {"blank", -1}, {"missing", -1}};
    for (const auto &c : ints)
        EXPECT_EQ(ini.ReadInteger(u"N"_s, QString::fromLatin1(c.key), -1), c.expected) << c.key;
    EXPECT_TRUE(ini.ReadBool(u"N"_s, u"bool"_s, false));
    EXPECT_TRUE(ini.ReadBool(u"N"_s, u"missing"_s, true));
    EXPECT_EQ(ini.ReadFloat(u"N"_s, u"float"_s, 0), 1.25);
    EXPECT_EQ(ini.ReadFloat(u"N"_s, u"comma"_s, 0), 2.5);
    EXPECT_EQ(ini.ReadFloat(u"N"_s, u"nan"_s, -1), -1);
    EXPECT_EQ(ini.ReadDate(u"N"_s, u"day"_s, 0), QDateToDateTime(QDate(2018, 6, 21)));
    EXPECT_EQ(ini.ReadDateTime(u"N"_s, u"when"_s, 0), QDateToDateTime(QDate(2018, 6, 21)) + 0.5);
    EXPECT_EQ(ini.ReadDate(u"N"_s, u"bad"_s, -7), -7);

    ini.WriteFloat(u"W"_s, u"f"_s, 0.1);
    ini.WriteBool(u"W"_s, u"b"_s, true);
    ini.WriteDateTime(u"W"_s, u"t"_s, QDateToDateTime(QDate(2018, 6, 21)) + 0.75);
    EXPECT_EQ(ini.ReadString(u"W"_s, u"f"_s, QString()), u"0.1"_s);
    EXPECT_EQ(ini.ReadString(u"W"_s, u"b"_s, QString()), u"1"_s);
    EXPECT_EQ(ini.ReadString(u"W"_s, u"t"_s, QString()), u"21.06.2018 18:00:00"_s);
}

TEST_F(IniFiles, MemoryIniListsItsContents)
{
    TMemIniFile log;
    EXPECT_TRUE(log.GetStrings().isEmpty());
    log.WriteString(u"S"_s, u"K"_s, u"V"_s);
    log.WriteString(u"s"_s, u"k"_s, u"W"_s);   // same key: the value is replaced
    log.WriteString(u"T"_s, u"A"_s, u"1"_s);
    EXPECT_EQ(log.GetStrings(), QStringList({u"[S]"_s, u"k=W"_s, QString(), u"[T]"_s, u"A=1"_s, QString()}));
    EXPECT_FALSE(QFile::exists(Path()));
}

// Surrounding blanks and a pair of surrounding quotes are taken off by the
// reader, so the writers must put such values in quotes to get them back.
TEST_F(IniFiles, ValuesTheReaderWouldTrimOrUnquoteReadBackAsWritten)
{
    const QStringList values = {u"  blanks  "_s, u" lead"_s, u"trail\t"_s, u"\"quoted\""_s,
                                u"'single'"_s,    u"\"\""_s,  u"\"half"_s,  u"plain text"_s};
    TIniFile disk(Path());
    TMemIniFile memory;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString key = u"k"_s + QString::number(i);
        ASSERT_TRUE(disk.WriteString(u"S"_s, key, values[i]));
        memory.WriteString(u"S"_s, key, values[i]);
    }
    // A file whose quoted value keeps its blanks gives it back through the
    // canonical lines of a memory file.
    Put(QByteArray("[S]\nq=\"  x  \"\n"), u"Quoted.ini"_s);
    TMemIniFile quoted(Path(u"Quoted.ini"_s));
    TMemIniFile copy;
    copy.SetStrings(quoted.GetStrings());
    EXPECT_EQ(copy.ReadString(u"S"_s, u"q"_s, QString()), u"  x  "_s);
    copy.SetStrings(memory.GetStrings());
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString key = u"k"_s + QString::number(i);
        EXPECT_EQ(disk.ReadString(u"S"_s, key, QString()), values[i]) << i;
        EXPECT_EQ(memory.ReadString(u"S"_s, key, QString()), values[i]) << i;
        EXPECT_EQ(copy.ReadString(u"S"_s, key, QString()), values[i]) << i;
    }
    // Plain values stay unquoted in the file.
    EXPECT_TRUE(Bytes().contains("k7=plain text\n"));
}

// A file within the size limit may hold a great many names; listing them must
// not compare every name with every other one.
TEST_F(IniFiles, ManySectionsAndKeysAreListedInOnePass)
{
    constexpr int kCount = 100000;
    QByteArray bytes("[Keys]\n");
    for (int i = 0; i < kCount; ++i)
        bytes += "k" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
    bytes += "K0=again\n";
    for (int i = 0; i < kCount; ++i)
        bytes += "[s" + QByteArray::number(i) + "]\n";
    bytes += "[S0]\nk=hidden\n";
    ASSERT_LE(bytes.size(), kMaxIniFileSize);
    Put(bytes);
    TMemIniFile ini(Path());
    const QStringList sections = ini.ReadSections();
    ASSERT_EQ(sections.size(), kCount + 1);
    EXPECT_EQ(sections.back(), u"s99999"_s);
    const QStringList keys = ini.ReadSection(u"keys"_s);
    ASSERT_EQ(keys.size(), kCount);
    EXPECT_EQ(ini.ReadString(u"Keys"_s, u"K0"_s, QString()), u"0"_s);
    const QStringList lines = ini.GetStrings();
    ASSERT_EQ(lines.size(), 2 + kCount + 2 * kCount);
    EXPECT_EQ(lines[1], u"k0=0"_s);
    EXPECT_EQ(lines[kCount + 2], u"[s0]"_s);   // without the key of the later "[S0]"
    EXPECT_EQ(lines[kCount + 4], u"[s1]"_s);
}

} // namespace
