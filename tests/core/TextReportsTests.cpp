#include "core/TextReports.h"
#include "common/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QStringList Wrap(const QString &text, int width)
{
    QStringList list{u"stale"_s};
    WrapTextToList(text, list, width);
    return list;
}

QStringList WrapBreaks(const QString &text, int width)
{
    QStringList list{u"stale"_s};
    WrapTextWithBreaks(text, list, u'|', width);
    return list;
}

TEST(TextReports, BordersAndColumns)
{
    const TextPositions borders{1, 10, 80};
    QString line(kTextLineWidth, u' ');
    MakeTextLineBySet(line, u'|', borders);
    EXPECT_EQ(line, u"|"_s + QString(8, u' ') + u"|"_s + QString(69, u' ') + u"|"_s);

    EXPECT_EQ(TextPositionCount(borders), 3);
    EXPECT_EQ(TextColumnWidth(borders, 0), 8);
    EXPECT_EQ(TextColumnStart(borders, 0), 2);
    EXPECT_EQ(TextColumnWidth(borders, 1), 69);
    EXPECT_EQ(TextColumnStart(borders, 1), 11);
    EXPECT_EQ(TextColumnWidth(borders, 2), 0);
    EXPECT_EQ(TextColumnStart(borders, 2), 1);
    EXPECT_EQ(TextColumnWidth(borders, -1), 0);

    // A short line is made 80 characters long; the range runs either way.
    QString range = u"ab"_s;
    MakeTextLineRange(range, u'-', 5, 3);
    EXPECT_EQ(range, u"ab---"_s + QString(75, u' '));
}

TEST(TextReports, PutTextIntoLineCutsAtTheEnd)
{
    QString line(kTextLineWidth, u' ');
    EXPECT_EQ(PutTextIntoLine(line, u"abcde"_s, 78), 80);
    EXPECT_EQ(line.right(3), u"abc"_s);
    EXPECT_EQ(line.size(), kTextLineWidth);
    EXPECT_EQ(PutTextIntoLine(line, u"xy"_s, 1), 3);
    EXPECT_EQ(line.left(3), u"xy "_s);
    EXPECT_EQ(PutTextIntoLine(line, u"zz"_s, 79), 80);   // ends exactly at 80
}

TEST(TextReports, WrapTextToListBreaksBeforeReachingTheWidth)
{
    EXPECT_EQ(Wrap(u"aaa bbb cc"_s, 10), QStringList({u"aaa bbb"_s, u"cc "_s}));
    // A first word as long as the width leaves an empty first line.
    EXPECT_EQ(Wrap(u"abcdefghij k"_s, 10), QStringList({QString(), u"abcdefghij"_s, u"k "_s}));
    // Tabs separate words too; a text without words is one line of no-break spaces.
    EXPECT_EQ(Wrap(u"a\tb"_s, 10), QStringList({u"a b "_s}));
    EXPECT_EQ(Wrap(u"  \t "_s, 4), QStringList({QString(4, QChar(0x00A0))}));
}

TEST(TextReports, WrapTextWithBreaksBreaksOnlyWhenExceedingAndAtTheBreakCharacter)
{
    EXPECT_EQ(WrapBreaks(u"ab|cd"_s, 20), QStringList({u"ab"_s, u"cd "_s}));
    // "aaa bbb " is 8 long: "cc" still fits a width of 10 here, unlike WrapTextToList.
    EXPECT_EQ(WrapBreaks(u"aaa bbb cc"_s, 10), QStringList({u"aaa bbb cc "_s}));
    EXPECT_EQ(WrapBreaks(u"aaa bbb ccc"_s, 10), QStringList({u"aaa bbb"_s, u"ccc "_s}));
    // A head that does not fit beside the current line goes on its own line.
    EXPECT_EQ(WrapBreaks(u"aaaaaa bbbbb|c"_s, 10), QStringList({u"aaaaaa"_s, u"bbbbb"_s, u"c "_s}));
    EXPECT_EQ(TextWrappedLinesCount(QString(), 10), 0);
    EXPECT_EQ(TextWrappedLinesCount(u"a|b|c"_s, 10), 3);
}

TEST(TextReports, WordsLongerThanTheColumnAreSplitNotDropped)
{
    // The tail of a split word continues like any word.
    EXPECT_EQ(Wrap(u"ab 123456789012 c"_s, 5),
              QStringList({u"ab"_s, u"12345"_s, u"67890"_s, u"12 c "_s}));
    EXPECT_EQ(Wrap(u"1234567890"_s, 5), QStringList({u"12345"_s, u"67890"_s}));
    EXPECT_EQ(WrapBreaks(u"ab 1234567890123 cd"_s, 5),
              QStringList({u"ab"_s, u"12345"_s, u"67890"_s, u"123"_s, u"cd "_s}));
    // Pieces before a break character are split as well, so no line overflows its column.
    EXPECT_EQ(WrapBreaks(u"1234567|x"_s, 5), QStringList({u"12345"_s, u"67"_s, u"x "_s}));
    for (const QString &l : WrapBreaks(u"Налог на добавленную стоимость по приобретённым ценностям"_s, 8))
        EXPECT_LE(l.trimmed().size(), 8) << l.toStdString();
}

TEST(TextReports, CellLinesAreCentredInTheirColumns)
{
    const TextPositions borders{1, 10, 80};
    const QList<TextCell> cells{
        {u"ab|Итого"_s, TextColumnWidth(borders, 0), TextColumnStart(borders, 0)},
        {u"x"_s, TextColumnWidth(borders, 1), TextColumnStart(borders, 1)},
    };
    QString first(kTextLineWidth, u' ');
    MakeTextLineBySet(first, u'|', borders);
    PutCellLinesIntoLine(first, cells, 1);
    // Width 8: "ab" gets 8/2 - 2/2 = 3 blanks before it; "x" in 69 gets 34.
    EXPECT_EQ(first.left(10), u"|   ab   |"_s);
    EXPECT_EQ(first.mid(10, 35), QString(34, u' ') + u"x"_s);
    EXPECT_EQ(first.back(), u'|');

    QString second(kTextLineWidth, u' ');
    PutCellLinesIntoLine(second, cells, 2);
    // Column 0 starts at position 2: two blanks (8/2 - 5/2) before the text.
    EXPECT_EQ(second.left(10), u"   Итого  "_s);   // the second cell has no line 2
    EXPECT_EQ(second.mid(10).trimmed(), QString());
}

TEST(TextReports, WrapTextWithIndentHangsNumberedTexts)
{
    QStringList list;
    EXPECT_EQ(WrapTextWithIndent(u"1. Sales of products"_s, list, 20), 2);
    EXPECT_EQ(list, QStringList({u"    1. Sales of"_s, u"    products"_s}));
    EXPECT_EQ(WrapTextWithIndent(u"Plain"_s, list, 20), 1);
    EXPECT_EQ(list, QStringList({u" Plain"_s}));
}

} // namespace
