// The exchange file reader: decoding, sections and period blocks, the field
// split, and the number and date parsers.

#include "core/Cp1251.h"
#include "core/DateSerials.h"
#include "exchange/ImportUtils.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The text goes in through SetText, which fills FileText with its lines, so the section and field
// tests run without a file on disk.
TFEDFile FileOf(const QString &Text)
{
    TFEDFile f;
    f.SetText(Text);
    return f;
}

// Turns the records left by the last GetSection into "text@line" strings, so one comparison checks
// both the content and its place in the file. Lines count from 1: "20;2@7" is the record on the
// seventh line.
QStringList Records(const TFEDFile &f)
{
    QStringList r;
    for (const auto &rec : f.SectionText)
        r.append(u"%1@%2"_s.arg(rec.Text).arg(rec.NumRow));
    return r;
}

// The bytes of a CP866 text for the few characters the fixtures use.
QByteArray Cp866Bytes(const QString &Text)
{
    QByteArray out;
    for (QChar c : Text) {
        const char16_t u = c.unicode();
        // CP866 keeps А to п in one run from 0x80 but moves р to я up to 0xE0, so the two halves
        // need separate offsets: п (0x043F) becomes 0xAF and р (0x0440) becomes 0xE0. A character
        // outside both ranges is cut to its low byte, which is right for ASCII, so a fixture text
        // must not hold Ё or №.
        if (u >= 0x0410 && u <= 0x043F)
            out.append(char(0x80 + (u - 0x0410)));
        else if (u >= 0x0440 && u <= 0x044F)
            out.append(char(0xE0 + (u - 0x0440)));
        else
            out.append(char(u));
    }
    return out;
}

// Nine lines, each closed by CR LF. The last line end opens no tenth line, which is why the open
// test expects a FileText of 9.
const QString kSample = u"[Версия]\r\n2.2\r\n[Предприятие]\r\nООО Ромашка\r\n"
                        u"[Период]\r\n01.01.2010\r\n31.12.2010\r\n[Баланс]\r\n110;100;200\r\n"_s;

} // namespace

TEST(FEDDecoding, Cp866FileReadsLikeItsWindows1251Twin)
{
    QString ansi;
    ASSERT_TRUE(DecodeFEDBytes(Cp1251::Encode(kSample), ansi));
    QString oem;
    ASSERT_TRUE(DecodeFEDBytes(Cp866Bytes(kSample), oem));
    // Both byte strings decode without error, but the raw texts still differ here. They become
    // equal only after SetText, so the CP866 reading is settled there, from the text itself, and
    // not in DecodeFEDBytes.
    EXPECT_NE(oem, ansi);
    const TFEDFile a = FileOf(ansi);
    const TFEDFile b = FileOf(oem);
    EXPECT_EQ(a.FileText, b.FileText);
    EXPECT_EQ(b.FileText.at(3), u"ООО Ромашка"_s);
}

TEST(FEDDecoding, ByteOrderMarksSelectUnicode)
{
    QString text;
    // The three mark bytes must not reach the text, or it would differ from kSample by an extra
    // first character.
    ASSERT_TRUE(DecodeFEDBytes("\xEF\xBB\xBF" + kSample.toUtf8(), text));
    EXPECT_EQ(text, kSample);
    QByteArray le("\xFF\xFE", 2);
    // The low byte goes first, as the mark FF FE announces: П (0x041F) is written as 1F 04.
    for (QChar c : kSample)
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    ASSERT_TRUE(DecodeFEDBytes(le, text));
    EXPECT_EQ(text, kSample);
    // Half a character at the end is no text.
    EXPECT_FALSE(DecodeFEDBytes(le + 'x', text));
}

TEST(FEDFile, OpenFailsForMissingAndGiantFiles)
{
    QTemporaryDir dir;
    EXPECT_EQ(OpenFEDFile(dir.filePath(u"none.fed"_s)), nullptr);
    QFile big(dir.filePath(u"big.fed"_s));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over the limit is enough for a refusal. Resizing sets the length without the test
    // having to write that much content.
    ASSERT_TRUE(big.resize(kFEDMaxFileSize + 1));
    big.close();
    EXPECT_EQ(OpenFEDFile(big.fileName()), nullptr);
    QFile ok(dir.filePath(u"ok.fed"_s));
    ASSERT_TRUE(ok.open(QIODevice::WriteOnly));
    ok.write(Cp1251::Encode(kSample));
    // Closing writes out the buffered bytes; before it OpenFEDFile could find a shorter file.
    ok.close();
    const auto f = OpenFEDFile(ok.fileName());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FileText.size(), 9);
}

TEST(FEDFile, HeadersAreWholeLinesOfAnyCase)
{
    TFEDFile f = FileOf(u"[Период]\n1\n2\n [Баланс]\n10;1\n[баланс]\n20;2\n[x\n30;3\n"_s);
    ASSERT_TRUE(f.GetSection(u"Баланс"_s, 1, false));
    EXPECT_EQ(Records(f), QStringList({u"20;2@7"_s}));
    // A failed lookup also clears the records of the one before, so a caller that overlooks the
    // result does not go on with old data.
    EXPECT_FALSE(f.GetSection(u"Отчет"_s, 1, false));
    EXPECT_TRUE(f.SectionText.empty());
    // The blanks around a name are not part of it; number 0 counts as 1.
    EXPECT_TRUE(f.GetSection(u" баланс "_s, 0, false));
}

TEST(FEDFile, CommentsAndBlankLinesKeepFileLineNumbers)
{
    TFEDFile f = FileOf(u"[Период]\n01.01.2010\n\n//комментарий\n  31.12.2010  \n[Период]\n1\n"_s);
    ASSERT_TRUE(f.GetSection(u"Период"_s, 1, true));
    EXPECT_EQ(Records(f), QStringList({u"01.01.2010@2"_s, u"31.12.2010@5"_s}));
    ASSERT_TRUE(f.GetSection(u"Период"_s, 2, true));
    EXPECT_EQ(f.GetNumRow(0), 7);
    EXPECT_FALSE(f.GetSection(u"Период"_s, 3, true));
}

TEST(FEDFile, PeriodBlocksHoldTheirOwnSections)
{
    TFEDFile f = FileOf(u"[Баланс]\n1;1\n[Период]\na\n[Баланс]\n2;2\n[Период]\nb\n[Отчет]\n3;3\n"_s);
    ASSERT_TRUE(f.GetSection(u"Баланс"_s, 1, false));
    EXPECT_EQ(Records(f), QStringList({u"2;2@6"_s}));
    // The second block has no such section, and the search does not fall back to the block before
    // it.
    EXPECT_FALSE(f.GetSection(u"Баланс"_s, 2, false));
    EXPECT_TRUE(f.GetSection(u"Отчет"_s, 2, false));
    EXPECT_FALSE(f.GetSection(u"Отчет"_s, 1, false));
    EXPECT_FALSE(f.GetSection(u"Отчет"_s, 3, false));
    // Absolute lookups see the section before the first block too.
    ASSERT_TRUE(f.GetSection(u"Баланс"_s, 1, true));
    EXPECT_EQ(Records(f), QStringList({u"1;1@2"_s}));
}

TEST(FEDFile, FieldSplitKeepsPositions)
{
    // An empty or blank field is held as ";", which no real field can equal, so later fields keep
    // their index: "7;;15" has 15 at index 2. A separator at the very end closes the last field
    // and opens no new one, so "7;15;" has two fields and "a;;" has two as well.
    const struct {
        QString Record;
        QStringList Fields;
    } cases[] = {
        {u"7;;15"_s, {u"7"_s, u";"_s, u"15"_s}},
        {u"7;15;"_s, {u"7"_s, u"15"_s}},
        {u"a;;"_s, {u"a"_s, u";"_s}},
        {u";a"_s, {u";"_s, u"a"_s}},
        {u"a; ;b"_s, {u"a"_s, u";"_s, u"b"_s}},
        {u" x ; y "_s, {u"x"_s, u"y"_s}},
    };
    for (const auto &c : cases) {
        TFEDFile f = FileOf(u"[S]\n"_s + c.Record);
        ASSERT_TRUE(f.GetSection(u"S"_s, 1, true));
        f.DivideIntoValues(0);
        EXPECT_EQ(f.StringText, c.Fields) << c.Record.toStdString();
    }
}

TEST(FEDFile, ProtocolLinesCarryLineNumbers)
{
    TFEDFile f;
    f.AddError(u"Не задан код статьи"_s, 12);
    // Row 0 stands for a message without a line of its own: it is stored as given, with neither
    // the line number nor the closing full stop.
    f.AddError(u"Строка 3 содержит недопустимое число полей"_s, 0);
    EXPECT_EQ(f.ErrList, QStringList({u"Не задан код статьи (строка 12)."_s,
                                      u"Строка 3 содержит недопустимое число полей"_s}));
}

TEST(FEDParsers, Numbers)
{
    // Raw counts ten-thousandths, so 12.5 is 125000, and the factor multiplies first: 1,5 by 1000
    // gives 15000000. When comma and dot both occur, the last one is the decimal mark; a mark that
    // repeats only groups digits, as in "1.234.567". Results too large for the type give 0 and not
    // a wrapped value.
    const struct {
        QString Text;
        double Factor;
        qint64 Raw;
    } cases[] = {
        {u"1 234,5"_s, 1, 12345000},     {u"1,234.56"_s, 1, 12345600},  {u"1.234.567"_s, 1, 12345670000},
        {u"12,5"_s, 1, 125000},          {u"12.5"_s, 1, 125000},        {u"abc"_s, 1, 0},
        {u"1.234.567,89"_s, 1, 12345678900}, {u"1,5"_s, 1000, 15000000}, {u"-50"_s, 1, -500000},
        {u"1\u00A0000"_s, 1, 10000000},  {u""_s, 1, 0},                 {u"2,0"_s, 1, 20000},
        {u"1e400"_s, 1, 0},
        {u"99999999999999"_s, 1e9, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FEDStrToValue(c.Text, c.Factor).Raw(), c.Raw) << c.Text.toStdString();
}

// A figure the file gives that is no number reads as 0, as the parser gives
// it, and the protocol names it: the line, the record's code and the text.
// A field not given is no figure to name.
TEST(FEDParsers, FiguresThatAreNoNumbersAreNamedInTheProtocol)
{
    TFEDFile f;
    f.SetText(u"[Отчет]\n2110;три тысячи;2500\n2120;;5 000,5,7\n2130;1e400;-\n"_s);
    ASSERT_TRUE(f.GetSection(u"Отчет"_s, 1, true));
    const struct {
        int Record, Field;
        qint64 Raw;
    } cases[] = {
        {0, 1, 0}, {0, 2, 25000000}, {1, 1, 0}, {1, 2, 5000570000}, {2, 1, 0}, {2, 2, 0},
    };
    for (const auto &c : cases) {
        f.DivideIntoValues(c.Record);
        EXPECT_EQ(FEDFieldValue(f, c.Record, c.Field, 1).Raw(), c.Raw) << c.Record << ' ' << c.Field;
    }
    EXPECT_EQ(f.ErrList,
              QStringList({u"Значение \"три тысячи\" по коду <2110> не является числом и принято равным нулю (строка 2)."_s,
                           u"Значение \"1e400\" по коду <2130> не является числом и принято равным нулю (строка 4)."_s,
                           u"Значение \"-\" по коду <2130> не является числом и принято равным нулю (строка 4)."_s}));
}

TEST(FEDParsers, Dates)
{
    // Late days move one day on, so the last day of a period becomes the first day after it:
    // 31.12.2010 gives 1 January 2011. The day number decides, not the end of the month, since 28
    // March moves too while 15 June stays. A missing or empty part or an impossible date gives 0.
    const struct {
        QString Text;
        TDateTime Date;
    } cases[] = {
        {u"31.12.2010"_s, EncodeDate(2011, 1, 1)}, {u"01.01.2010"_s, EncodeDate(2010, 1, 1)},
        {u"28.03.2010"_s, EncodeDate(2010, 3, 29)}, {u"30.04.2010"_s, EncodeDate(2010, 5, 1)},
        {u"1.1"_s, 0},   {u".1.2010"_s, 0},   {u"1..2010"_s, 0},  {u"31.02.2010"_s, 0},
        {u"x.1.2010"_s, 0}, {u" 15 . 6 . 2010 "_s, EncodeDate(2010, 6, 15)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FEDStrToDate(c.Text), c.Date) << c.Text.toStdString();
}

TEST(FEDFile, GiantRecordsAndManyBlocksAreReadInOnePass)
{
    // A record of 300 000 fields and 50 000 period blocks: each lookup goes
    // straight to its header and each split over the record once.
    QString text = u"[Период]\n[Баланс]\n1"_s + u";x"_s.repeated(300000) + u"\n"_s;
    text += u"[Период]\n[Баланс]\n2;2\n"_s.repeated(50000);
    TFEDFile f = FileOf(text);
    ASSERT_TRUE(f.GetSection(u"Баланс"_s, 1, false));
    f.DivideIntoValues(0);
    EXPECT_EQ(f.FieldsCount(), 300001);
    ASSERT_TRUE(f.GetSection(u"Баланс"_s, 50001, false));
    EXPECT_EQ(f.GetNumRow(0), 3 + 3 * 50000);
    EXPECT_FALSE(f.GetSection(u"Баланс"_s, 50002, false));
    EXPECT_TRUE(f.GetSection(u"Баланс"_s, 50001, true));
}
