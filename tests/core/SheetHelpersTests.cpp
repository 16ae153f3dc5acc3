// The routines on sheet rectangles, column letters, version texts, blank runs
// and R1C1 references that the spreadsheet back ends share.
#include "core/SheetHelpers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(SheetHelpers, ColumnLettersCountWithoutAZeroDigit)
{
    const std::pair<int, QString> cases[] = {
        {0, QString()}, {-3, QString()}, {1, u"A"_s},    {26, u"Z"_s},   {27, u"AA"_s},
        {52, u"AZ"_s},  {53, u"BA"_s},   {255, u"IU"_s}, {702, u"ZZ"_s}, {703, u"AAA"_s},
        {16384, u"XFD"_s},
    };
    for (const auto &[col, letters] : cases)
        EXPECT_EQ(ColumnLetters(col), letters) << col;
}

TEST(SheetHelpers, Rectangles)
{
    TxlCellRect r{5, 7, 2, 3};
    EXPECT_TRUE(r.Inverted());
    NormalizeSheetRect(r);
    EXPECT_EQ(r, (TxlCellRect{2, 3, 5, 7}));
    EXPECT_FALSE(r.Inverted());
    EXPECT_EQ(RectColCount(r), 4);
    EXPECT_EQ(RectRowCount(r), 5);
    EXPECT_EQ(SheetRectFromSize(2, 3, 4, 5), r);

    // Corners and edges belong to the rectangle; one step outside does not.
    EXPECT_TRUE(CellInRect(r, 2, 3));
    EXPECT_TRUE(CellInRect(r, 5, 7));
    EXPECT_FALSE(CellInRect(r, 1, 3));
    EXPECT_FALSE(CellInRect(r, 6, 7));
    EXPECT_FALSE(CellInRect(r, 2, 8));
    EXPECT_FALSE(CellInRect(TxlCellRect(), 0, 0));

    TxlCellRect cut{9, 9, 9, 9};
    EXPECT_TRUE(IntersectSheetRect(cut, r, TxlCellRect{4, 1, 10, 3}));
    EXPECT_EQ(cut, (TxlCellRect{4, 3, 5, 3}));
    // Disjoint rectangles, and ones that only follow each other, have nothing in common.
    cut = TxlCellRect{9, 9, 9, 9};
    EXPECT_FALSE(IntersectSheetRect(cut, r, TxlCellRect{6, 3, 8, 7}));
    EXPECT_EQ(cut, (TxlCellRect{0, 0, -1, -1}));
    cut = TxlCellRect{9, 9, 9, 9};
    EXPECT_FALSE(IntersectSheetRect(cut, r, TxlCellRect{20, 20, 30, 30}));
    EXPECT_EQ(cut, TxlCellRect());
}

TEST(SheetHelpers, TextsOfVersionsBlanksAndReferences)
{
    const struct {
        QString Text;
        TVersionNumbers Version;
    } versions[] = {
        {u"14.0"_s, {14, 0}},     {u" 16 . 3 "_s, {16, 3}}, {u"16.0.4266"_s, {16, 0}},
        {u"14"_s, {0, 0}},        {u"x.5"_s, {0, 0}},       {QString(), {0, 0}},
    };
    for (const auto &c : versions)
        EXPECT_EQ(ParseVersionNumbers(c.Text), c.Version) << c.Text.toStdString();

    const QString nbsp(QChar(0x00A0));
    const std::pair<QString, QString> blanks[] = {
        {u"  Итого   за  год \t"_s, u"Итого за год"_s},
        {u"1"_s + nbsp + u"  234"_s, u"1"_s + nbsp + u"234"_s},   // the first of a run stays
        {u"a \n b"_s, u"a \n b"_s},                               // only blanks collapse
        {nbsp + u"x"_s + nbsp, nbsp + u"x"_s + nbsp},             // trimming leaves no-break spaces
        {u"   "_s, QString()},
    };
    for (const auto &[text, collapsed] : blanks)
        EXPECT_EQ(CollapseBlanks(text), collapsed) << text.toStdString();

    const struct {
        QString Text;
        int Row;
        int Col;
    } refs[] = {
        {u"R12C3"_s, 12, 3},   {u"R[5]C[-2]"_s, 5, 2}, {u"C7"_s, 0, 7},
        {u"R"_s, 0, 0},        {u"abc"_s, 0, 0},       {u"R99999999999C1"_s, 0, 1},
    };
    for (const auto &c : refs) {
        EXPECT_EQ(RowFromR1C1(c.Text), c.Row) << c.Text.toStdString();
        EXPECT_EQ(ColFromR1C1(c.Text), c.Col) << c.Text.toStdString();
    }
}

} // namespace
