// Export rows and their masters: the cell matrix sized from the manager's
// answers, reading cells as money and as text, the column groups with values
// one column above their types, the names and colours, and the kind of a
// cell as the row's item tells it.
#include "common/FakeExportRowsOwner.h"
#include "common/FakeProject.h"

#include "core/DataPrecisions.h"
#include "core/Exceptions.h"
#include "core/ExportReflectors.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The program's number settings for one test, restored afterwards.
class NumberSettingsScope
{
public:
    // The initialisers read both separators before the body replaces them, so the destructor has
    // the old pair to put back. A refused decimal separator is reported as a failure, though the
    // case still goes on under whatever separator is then in force.
    explicit NumberSettingsScope(QChar Decimal)
        : m_decimal(DataPrecision().DecimalSeparator()), m_thousand(DataPrecision().ThousandSeparator())
    {
        DataPrecision().SetThousandSeparator(QChar(0x00A0));
        EXPECT_TRUE(DataPrecision().SetDecimalSeparator(Decimal));
    }
    // Runs at the end of each loop pass, and also when an ASSERT leaves the test early, so no case
    // starts with the separators of the one before it.
    ~NumberSettingsScope()
    {
        DataPrecision().SetDecimalSeparator(m_decimal);
        DataPrecision().SetThousandSeparator(m_thousand);
    }

private:
    QChar m_decimal;
    QChar m_thousand;
};

TEST(ExportReflectorTest, TextCellsReadAsMoneyOnlyWhenBothParsersAcceptThem)
{
    FakeExportRowsOwner layout = FakeExportRowsOwner::Periods(3, 1);
    TExportMaster master(&layout);
    TExportReflector *row = master.AddExport();
    ASSERT_TRUE(row);
    ASSERT_TRUE(row->HasData()) << "a new row has its cells";

    // Raw is the money value in ten-thousandths: 125 reads as 1250000 and -3.25 as -32500.
    struct Case {
        QChar Decimal;
        QString Text;
        qint64 Raw;
    };
    // Text counts as money only if it is a number both by the program's separator and with a
    // decimal point. "125" passes under a comma because it has no separator at all; "12,5" fits
    // the comma setting but not the point, so it gives 0 and does not raise.
    const Case cases[] = {
        {u',', u"125"_s, 1250000},
        {u',', u"12,5"_s, 0}, // not a number with a decimal point
        {u',', u"abc"_s, 0},
        {u'.', u"12.5"_s, 125000},
        {u'.', u"12,5"_s, 0},
        {u'.', u"-3.25"_s, -32500},
    };
    for (const Case &c : cases) {
        NumberSettingsScope settings(c.Decimal);
        // All cases write the same cell (2, 0), so each pass also shows that new text replaces the
        // old. Column 1 is left alone for the checks after the loop.
        ASSERT_TRUE(row->SetStringData(c.Text, 2, 0));
        EXPECT_EQ(row->Data(2, 0).Raw(), c.Raw) << c.Text.toStdString();
        QString text;
        ASSERT_TRUE(row->GetStringData(text, 2, 0));
        EXPECT_EQ(text, c.Text) << "a text cell reads back as written";
    }

    // An untouched cell is the integer 0; a money cell keeps its value.
    QString text;
    ASSERT_TRUE(row->GetStringData(text, 1, 0));
    EXPECT_EQ(text, u"0"_s);
    EXPECT_EQ(row->Data(1, 0).Raw(), 0);
    // FromRaw takes ten-thousandths without scaling, so this is 12.3456, a value that uses all
    // four decimals and would show any rounding.
    row->SetData(Currency::FromRaw(123456), 1, 0);
    EXPECT_EQ(row->Data(1, 0).Raw(), 123456);
}

TEST(ExportReflectorTest, ColumnGroupsReadValuesOneColumnAboveTheirTypes)
{
    // One pre-column, three periods of two sub-columns, one post-column.
    FakeExportRowsOwner layout = FakeExportRowsOwner::Periods(3, 2);
    // The layout must be complete before AddExport, because the row has its cells as soon as that
    // call returns and their number comes from these answers.
    layout.Pre = 1;
    layout.Post = 1;
    // Three periods alone would end the matrix at column 3, while the post-column's value below
    // lies in column 8, so the range is raised to make room.
    layout.Range = 12;
    TExportMaster master(&layout);
    TExportReflector *row = master.AddExport();
    EXPECT_EQ(row->StdColsLimit(), 12);

    row->SetData(Currency::FromInt(1), 1, 0);        // pre-column 0
    row->SetDataType(dtStaff, 0, 0);
    // A standard group takes one column, its sub-columns being the second index: group 1 has its
    // value in column 3 and its type in column 2. The post-columns still start after Std x 2, at 8
    // and not right after the last group.
    row->SetData(Currency::FromInt(21), 3, 1);       // group 1, sub-column 1: 1 + Pre + 1
    row->SetDataType(dtNat, 2, 1);
    row->SetDataTextColors(3, 1, 0x0000FF);
    row->SetData(Currency::FromInt(9), 8, 0);        // post-column 0: Pre + Std x 2 + 1
    row->SetDataType(dtPercent, 7, 0);

    Currency v;
    ASSERT_TRUE(row->GetPreColData(0, v));
    EXPECT_EQ(v, Currency::FromInt(1));
    EXPECT_EQ(row->GetPreColDataType(0), dtStaff);
    ASSERT_TRUE(row->GetStdColData(1, 1, v));
    EXPECT_EQ(v, Currency::FromInt(21));
    EXPECT_EQ(row->GetStdColDataType(1, 1), dtNat);
    TColor color = 0;
    // The colour is found in column 3 with the value, not in column 2 with the type.
    ASSERT_TRUE(row->GetStdColColor(1, 1, color));
    EXPECT_EQ(color, 0x0000FF);
    ASSERT_TRUE(row->GetPostColData(0, v));
    EXPECT_EQ(v, Currency::FromInt(9));
    EXPECT_EQ(row->GetPostColDataType(0), dtPercent);

    // Outside their groups the readers answer false and nothing.
    QString text = u"old"_s;
    EXPECT_FALSE(row->GetPreColData(1, v));
    EXPECT_EQ(v, Currency());
    // Groups run 0 to 2 and sub-columns 0 to 1, so each of these two calls breaks one bound by
    // one.
    EXPECT_FALSE(row->GetStdColData(3, 0, v));
    EXPECT_FALSE(row->GetStdColData(0, 2, v));
    EXPECT_FALSE(row->GetPostColStringData(1, text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(row->GetPreColColor(-1, color));
    EXPECT_EQ(color, 0);
    // Type readers have no success flag, so an index outside the group reads as dtCost. That
    // differs from the dtNone of a row without data, checked further down.
    EXPECT_EQ(row->GetPreColDataType(1), dtCost);
    EXPECT_EQ(row->GetStdColDataType(3, 0), dtCost);
    EXPECT_EQ(row->GetPostColDataType(-1), dtCost);
    EXPECT_EQ(row->GetStdColDataKind(3, 0), ikNONE);

    // A row without data has no cells: types read dtNone, readers answer nothing.
    row->SetHasData(false);
    EXPECT_EQ(row->DataType(0, 0), dtNone);
    EXPECT_EQ(row->GetStdColDataType(1, 1), dtNone);
    // Without cells the group reader answers false, while Data on the same cell raises. Callers
    // that may meet a row without data should go through the group readers or ask HasData first.
    EXPECT_FALSE(row->GetStdColData(1, 1, v));
    EXPECT_THROW(row->Data(3, 1), EAssertionFailed);
    // Turning data on again builds new cells; the 21 written to (3, 1) earlier is not kept.
    row->SetHasData(true);
    EXPECT_EQ(row->Data(3, 1), Currency()) << "cells come back zeroed";
}

TEST(ExportReflectorTest, EmptyTypedPreColumnReadsXOnlyOverAMoneyCell)
{
    FakeExportRowsOwner layout = FakeExportRowsOwner::Periods(2, 1);
    layout.Pre = 2;
    layout.Range = 4;
    TExportMaster master(&layout);
    TExportReflector *row = master.AddExport();
    row->SetDataType(dtEmpty, 0, 0);
    // Column 1 holds the type of pre-column 1 and also the value of pre-column 0. Types and values
    // are stored apart, so the writes to (1, 0) below leave this dtCost in place.
    row->SetDataType(dtCost, 1, 0);

    QString text;
    // The untouched cell is an integer, not money, so the dtEmpty type does not act on it and the
    // plain "0" comes through.
    ASSERT_TRUE(row->GetPreColStringData(0, text));
    EXPECT_EQ(text, u"0"_s) << "untouched";
    row->SetStringData(u"abc"_s, 1, 0);
    ASSERT_TRUE(row->GetPreColStringData(0, text));
    EXPECT_EQ(text, u"abc"_s);
    // Writing money over the text changes the kind of the cell, and now dtEmpty takes effect: the
    // reader gives X whatever the amount, here 5.
    row->SetData(Currency::FromInt(5), 1, 0);
    ASSERT_TRUE(row->GetPreColStringData(0, text));
    EXPECT_EQ(text, u"X"_s);

    // A money cell of another type: empty for zero, else formatted by its type.
    row->SetData(Currency(), 2, 0);
    ASSERT_TRUE(row->GetPreColStringData(1, text));
    EXPECT_TRUE(text.isEmpty());
    row->SetData(Currency::FromInt(5), 2, 0);
    ASSERT_TRUE(row->GetPreColStringData(1, text));
    // The expected text comes from the same formatting function, so the check does not depend on
    // the separators in force.
    EXPECT_EQ(text, KvorGetFormatStringByType(dtCost, false, false, Currency::FromInt(5)));
}

TEST(ExportReflectorTest, TotalsWidenTheMatrixByTheYearsOfTheLookUpWindow)
{
    // 18 monthly periods from February 2021; period i is dated by the first
    // day of the month after it.
    FakeExportRowsOwner layout = FakeExportRowsOwner::Periods(18, 2);
    layout.Pre = 1;
    layout.Post = 1;
    // Index 0 gives 1 February 2021 and index 11 gives 1 January 2022. The next January would be
    // index 23, beyond the 18 periods, so the window holds just one year boundary.
    layout.Dates = [](int i) { return IncMonth(EncodeDate(2021, 2, 1), i); };
    struct Case {
        TTimeType TimeType;
        bool YearTotals;
        bool Total;
        // Columns added after the 18 periods: one for the grand total, and one for each year
        // total, the unfinished last year included.
        int ExtraColumns;
    };
    // One January inside the window (1 January 2022) and the incomplete last year.
    const Case cases[] = {
        {ttMONTH, true, true, 1 + 2},
        {ttMONTH, true, false, 2},
        {ttMONTH, false, true, 1},
        {ttQUARTER, true, false, 2},
        {ttYEAR, true, false, 0}, // years have no year totals
    };
    for (const Case &c : cases) {
        layout.TimeType = c.TimeType;
        layout.YearTotals = c.YearTotals;
        layout.Total = c.Total;
        // A new master and row are made for each case, so the row is sized from the flags just set
        // in the shared layout.
        TExportMaster master(&layout);
        TExportReflector *row = master.AddExport();
        EXPECT_EQ(row->StdColsLimit(), 18 + c.ExtraColumns);
        int count = 0, limit = 0;
        row->CalcStdColsLimit(count, limit);
        // Pre-column, 19 columns of two cells, post-column, then two cells for each extra column.
        // With three extras that is 1 + 38 + 1 + 6 = 46.
        EXPECT_EQ(count, 1 + (18 + 1) * 2 + 1 + c.ExtraColumns * 2);
        // Sizing again does not widen the matrix.
        row->SetHasData(false);
        row->SetHasData(true);
        EXPECT_EQ(row->StdColsLimit(), 18 + c.ExtraColumns);
        // The limit is itself a valid column. With three extras, column 21 takes a value and
        // column 22 raises.
        row->SetData(Currency::FromInt(1), 18 + c.ExtraColumns, 1);
        EXPECT_THROW(row->SetData(Currency(), 19 + c.ExtraColumns, 0), EAssertionFailed);
    }
}

TEST(ExportReflectorTest, AccessOutsideTheMatrixNamesTheOperation)
{
    FakeExportRowsOwner layout = FakeExportRowsOwner::Periods(3, 2);
    TExportMaster master(&layout);
    TExportReflector *row = master.AddExport();
    QString text;
    // Columns run 0 to 3 and the second index 0 to 1 here. Each call breaks one of these bounds,
    // and the exception must name the operation that was called.
    const std::pair<const char *, std::function<void()>> cases[] = {
        {"TExportReflector.GetData", [&] { row->Data(4, 0); }},
        {"TExportReflector.SetData", [&] { row->SetData(Currency(), -1, 0); }},
        {"TExportReflector.SetDataType", [&] { row->SetDataType(dtCost, 0, 2); }},
        {"TExportReflector.GetDataType", [&] { row->DataType(0, -1); }},
        {"TExportReflector.SetDataTextColors", [&] { row->SetDataTextColors(5, 0, 0); }},
        {"TExportReflector.GetDataTextColors", [&] { row->DataTextColors(0, 3); }},
        {"TExportReflector.GetStringData", [&] { row->GetStringData(text, 9, 0); }},
        {"TExportReflector.SetStringData", [&] { row->SetStringData(u"1"_s, 0, 9); }},
    };
    // ADD_FAILURE does not stop the loop, so one silent accessor does not hide the results of the
    // others.
    for (const auto &[place, call] : cases) {
        try {
            call();
            ADD_FAILURE() << place << " did not raise";
        } catch (const EAssertionFailed &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(place))) << e.Message().toStdString();
        }
    }
    // Styles outside the matrix read nothing and are not stored.
    row->SetDataTextStyles(9, 0, TFontStyles{fsBold});
    EXPECT_EQ(row->DataTextStyles(9, 0), TFontStyles());
    row->SetDataTextStyles(1, 1, TFontStyles{fsItalic});
    EXPECT_EQ(row->DataTextStyles(1, 1), TFontStyles{fsItalic});

    // Without a manager a row has no cells at all.
    TExportMaster orphan(nullptr);
    TExportReflector *lonely = orphan.AddExport();
    EXPECT_EQ(lonely->ColsInPeriod(), 0);
    EXPECT_FALSE(lonely->ShouldShowTotal());
    EXPECT_THROW(lonely->Data(0, 0), EAssertionFailed);
}

TEST(ExportReflectorTest, NamesColoursAndStyles)
{
    // The third argument bounds the name styles: with 2, index 1 keeps its style below and index 2
    // does not.
    FakeExportRowsOwner layout = FakeExportRowsOwner::Periods(1, 1, 2);
    TExportMaster master(&layout);
    TExportReflector *row = master.AddExport();
    EXPECT_EQ(row->TextColor(), 0) << "no names yet";

    row->SetName(u"Итого"_s);
    // Naming index 3 while only name 0 exists extends the list to four, with 1 and 2 filled by
    // empty names.
    row->SetNames(3, u"четвёртый"_s);
    ASSERT_EQ(row->NameCount(), 4);
    EXPECT_EQ(row->Names(1), QString());
    EXPECT_EQ(row->Names(2), QString());
    EXPECT_EQ(row->Names(3), u"четвёртый"_s);
    // The two ends differ: a negative index falls back to the first name, while an index past the
    // last gives an empty string.
    EXPECT_EQ(row->Names(-1), u"Итого"_s);
    EXPECT_EQ(row->Names(4), QString());

    // Colours ride on the names, stored as RGB.
    row->SetTextColor(clWindowText);
    EXPECT_EQ(row->TextColor(), 0);
    // Index 4 equals the name count, so one entry is appended and the count becomes 5. Index 9
    // leaves a gap and raises, whereas reading past the end just gives 0.
    row->SetTextColors(4, 0x00FF00);
    EXPECT_EQ(row->NameCount(), 5);
    EXPECT_EQ(row->TextColors(4), 0x00FF00);
    EXPECT_EQ(row->TextColors(7), 0);
    EXPECT_THROW(row->SetTextColors(9, 0), EAssertionFailed);
    row->SetTextStyles(0, TFontStyles{fsBold});
    EXPECT_EQ(row->TextStyles(0), TFontStyles());

    row->SetNameStyles(1, TFontStyles{fsBold});
    row->SetNameStyles(2, TFontStyles{fsBold}); // not a fixed column
    EXPECT_EQ(row->NameStyles(1), TFontStyles{fsBold});
    EXPECT_EQ(row->NameStyles(2), TFontStyles());

    // A negative level is raised to 0, not refused.
    row->SetLevel(-3);
    EXPECT_EQ(row->Level(), 0);
}

// An item whose values are costs in period 2 and profit elsewhere.
class KindItem : public FakeItem
{
public:
    using FakeItem::FakeItem;
    // Notes both indices before answering code 191, so the test can see which of them carries the
    // column. Other codes go to the base class.
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override
    {
        if (Code != 191)
            return FakeItem::GetInfo(Dst, Code, I, J);
        LastPeriod = I;
        LastColumn = J;
        Dst.StoreInteger(I == 2 ? ikCOSTS : ikPROFIT, "KindItem.GetInfo(191)");
        return Code;
    }
    // -1 means not asked yet, which cannot be mistaken for period or column 0.
    int LastPeriod = -1;
    int LastColumn = -1;
};

TEST(ExportReflectorTest, KindOfACellComesFromTheRowsItemInTheVariant)
{
    FakeProject project;
    auto *family = new FakeFamily(&project, 21);
    // Family 21, group 1 and ident 5 are the numbers given to the row below; the lookup needs all
    // three to reach this item.
    auto *item = new KindItem(family, 1, 5);

    FakeExportRowsOwner layout = FakeExportRowsOwner::Periods(3, 3);
    TExportMaster master(&layout);
    TExportReflector *row = master.AddExport();
    row->SetFamilyNo(21);
    row->SetGroupNo(1);
    row->SetIdentNo(5);
    EXPECT_EQ(row->GetDataKind(1, 2), ikNONE) << "no variant";

    // The project is set after the row was made. The kind still appears, so the manager is asked
    // on each call and nothing is cached in the row.
    layout.Project = &project;
    EXPECT_EQ(row->GetDataKind(1, 2), ikCOSTS);
    EXPECT_EQ(item->LastPeriod, 2) << "the sub-column goes as the period";
    EXPECT_EQ(item->LastColumn, 1);
    // With no pre-columns, group 0 has its type in column 0 and its value in column 1. Sub-column
    // 1 arrives as period 1, hence profit.
    EXPECT_EQ(row->GetStdColDataKind(0, 1), ikPROFIT);
    EXPECT_EQ(item->LastColumn, 0) << "the kind stands with the type, below the value";

    row->SetIdentNo(6);
    EXPECT_EQ(row->GetDataKind(1, 2), ikNONE) << "no such item";
}

TEST(ExportMasterTest, RowsAreAddedLastAndTheFillStepRaisesItsEvent)
{
    FakeExportRowsOwner layout = FakeExportRowsOwner::Periods(2, 1);
    TExportMaster master(&layout);
    // With no handler assigned this must pass quietly.
    master.DoFillExportList(); // nothing assigned
    int calls = 0;
    // The handler gets the master and adds the rows itself; the fill step only calls it.
    master.OnFillExportList = [&](TExportMaster *M) {
        ++calls;
        M->AddExport()->SetName(u"первая"_s);
        M->AddExport()->SetName(u"вторая"_s);
    };
    master.DoFillExportList();
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(master.Count(), 2);
    EXPECT_EQ(master.Reflectors(1)->GetName(), u"вторая"_s);
    EXPECT_EQ(master.Reflectors(1)->Owner(), &master);
    EXPECT_EQ(master.Reflectors(1)->Manager(), &layout);
    // An index past the last row gives null, not an exception.
    EXPECT_EQ(master.Reflectors(2), nullptr);
}

} // namespace
