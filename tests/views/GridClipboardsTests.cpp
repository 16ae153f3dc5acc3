// Clipboard exchange of grid selections: the text of a copied selection,
// parsing of clipboard text, pasting through the rows' reflectors and the
// change a paste announces, also when a reflector refuses a value midway.
#include "GridFormTestSupport.h"

#include <QApplication>
#include <QClipboard>

using namespace Qt::StringLiterals;

namespace {

class GridClipboardTest : public GridFormFixture
{
protected:
    // Selects from (column, row) to (column, row) of the grid.
    static void Select(TestGridForm *Form, int Left, int Top, int Right, int Bottom)
    {
        Form->grItems->SetSelection({Left, Top, Right, Bottom});
    }
    static void Clip(const QString &Text) { QApplication::clipboard()->setText(Text); }
    static QString Clip() { return QApplication::clipboard()->text(); }
};

TEST_F(GridClipboardTest, CopiedSelectionIsTabbedTextWithCrLfAfterEveryRow)
{
    TestGridForm *form = OpenWindow(3);
    // Rows of items 2 and 3, periods 1 to 3 (columns 1 to 3).
    Select(form, 1, 2, 3, 3);
    form->actCopySelection->trigger();
    EXPECT_EQ(Clip(), u"21,000\t22,000\t23,000\r\n31,000\t32,000\t33,000\r\n"_s);

    // Copy then paste elsewhere gives the same values back.
    Select(form, 5, 1, 7, 2);
    form->actPaste->trigger();
    EXPECT_EQ(Value(m_items[0], 5), 21.0);
    EXPECT_EQ(Value(m_items[1], 7), 33.0);
}

TEST_F(GridClipboardTest, RowsWithoutReflectorAndTextCellsCopy)
{
    TestGridForm *empty = OpenWindow(0);
    Select(empty, 1, 1, 3, 1);
    empty->actCopySelection->trigger();
    EXPECT_EQ(Clip(), u"\t\t\r\n"_s);
    empty->close();
    Flush();

    TestGridForm *form = OpenWindow(1, 2);
    form->Row(0)->TextColumns = {1};
    form->Row(0)->Texts[{1, 1}] = u"примечание"_s;
    // Period 1: its money sub-column, then its text sub-column.
    Select(form, 1, 1, 2, 1);
    form->actCopySelection->trigger();
    EXPECT_EQ(Clip(), u"11,000\tпримечание\r\n"_s);
}

TEST_F(GridClipboardTest, ClipboardTextParsesIntoRowsOfTypedCells)
{
    struct Case {
        QString Text;
        std::vector<std::vector<TObjValueType>> Types;
    } cases[] = {
        {u"1\t2\r\n3\t4\r\n"_s, {{ovtCurrency, ovtCurrency}, {ovtCurrency, ovtCurrency}}},
        // The last line without CR LF still splits at its tabs; an empty token keeps its place.
        {u"a\t\t5,5"_s, {{ovtBlobString, ovtNone, ovtCurrency}}},
        // A thousands separator or a decimal point is not a number here.
        {u"1 234,5\t1.5\r\n"_s, {{ovtBlobString, ovtBlobString}}},
        {u"x\r\n\r\ny"_s, {{ovtBlobString}, {ovtNone}, {ovtBlobString}}},
        {QString(), {}},
    };
    for (const Case &c : cases) {
        TClipBuffer buffer;
        ParseClipText(c.Text, buffer);
        std::vector<std::vector<TObjValueType>> types;
        for (const auto &row : buffer) {
            types.emplace_back();
            for (const TBufferRecord &cell : row)
                types.back().push_back(cell.RecordType);
        }
        EXPECT_EQ(types, c.Types) << c.Text.toStdString();
    }
    TClipBuffer buffer;
    ParseClipText(u"-12,25\tтекст"_s, buffer);
    ASSERT_EQ(buffer.size(), 1u);
    EXPECT_EQ(buffer[0][0].CurrVal.ToDouble(), -12.25);
    EXPECT_EQ(buffer[0][1].StrVal, u"текст"_s);

    QString stripped;
    StripNumberSeparators(u"1 234\u00A0567,5"_s, stripped);
    EXPECT_EQ(stripped, u"1234567,5"_s);
}

TEST_F(GridClipboardTest, BlockFromSingleCellIsWrittenRightAndDownAndAnnouncedOnce)
{
    TestGridForm *form = OpenWindow(3);
    Clip(u"1\t2\r\n3\t4\r\n"_s);
    Select(form, 2, 1, 2, 1);
    form->actPaste->trigger();
    EXPECT_EQ(Value(m_items[0], 2), 1.0);
    EXPECT_EQ(Value(m_items[0], 3), 2.0);
    EXPECT_EQ(Value(m_items[1], 2), 3.0);
    EXPECT_EQ(Value(m_items[1], 3), 4.0);
    EXPECT_EQ(Value(m_items[2], 2), 32.0);
    ASSERT_EQ(form->Changes.size(), 1u);
    EXPECT_EQ(form->Changes[0].R, form->Row(0));
    EXPECT_EQ(form->Changes[0].Start, 2);
    EXPECT_EQ(form->Changes[0].Stop, 3);
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(GridClipboardTest, PasteKeepsToSelectionGridAndCellTypes)
{
    struct Case {
        const char *Name;
        QString Text;
        TGridRect Selection;
        int Stored;       // cells that changed
        int MinCol, MaxCol; // announced columns (-1: no announcement)
    } cases[] = {
        {"one row of two columns takes the first block row", u"1\t2\r\n3\t4\r\n"_s, {2, 1, 3, 1}, 2, 2, 3},
        {"last row takes the rows that fit", u"1\r\n2\r\n3\r\n"_s, {4, 3, 4, 3}, 1, 4, 4},
        {"announced columns are those stored", u"\t7\t\r\n"_s, {2, 1, 2, 1}, 1, 3, 3},
        {"text onto a money cell is skipped", u"итого\r\n"_s, {2, 1, 2, 1}, 0, -1, -1},
        {"cells past the last column are skipped", u"1\t2\t3\r\n"_s, {11, 1, 11, 1}, 2, 11, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TestGridForm *form = OpenWindow(3);
        std::vector<double> before;
        for (TypedTestItem *item : m_items)
            for (int p = 0; p <= 12; ++p)
                before.push_back(Value(item, p));
        Clip(c.Text);
        form->grItems->SetSelection(c.Selection);
        form->actPaste->trigger();
        int changed = 0;
        size_t n = 0;
        for (TypedTestItem *item : m_items)
            for (int p = 0; p <= 12; ++p)
                changed += Value(item, p) != before[n++];
        EXPECT_EQ(changed, c.Stored);
        if (c.MinCol < 0) {
            EXPECT_TRUE(form->Changes.empty());
        } else {
            ASSERT_EQ(form->Changes.size(), 1u);
            EXPECT_EQ(form->Changes[0].Start, form->GetDateIndex(c.MinCol));
            EXPECT_EQ(form->Changes[0].Stop, form->GetDateIndex(c.MaxCol));
        }
        form->close();
        Flush();
        for (TypedTestItem *item : m_items)
            delete item;
        m_items.clear();
    }
}

TEST_F(GridClipboardTest, TextPastesOnlyIntoTextCells)
{
    TestGridForm *form = OpenWindow(1, 2);
    form->Row(0)->TextColumns = {1};
    Clip(u"5\tпримечание\t6\t7\r\n"_s);
    Select(form, 1, 1, 1, 1);
    form->actPaste->trigger();
    EXPECT_EQ(Value(m_items[0], 1), 5.0);
    EXPECT_EQ(form->Row(0)->Texts[std::make_pair(1, 1)], u"примечание"_s);
    // A number into a text cell is skipped.
    EXPECT_EQ(Value(m_items[0], 2), 6.0);
    EXPECT_EQ(form->Row(0)->Texts[std::make_pair(2, 1)], QString());
}

TEST_F(GridClipboardTest, CellsRefusedByTheGridAreSkipped)
{
    TestGridForm *form = OpenWindow(2);
    form->grItems->OnEditCell = [](TQivCustomGrid *, int ACol, int, bool &CanEdit) { CanEdit = ACol != 3; };
    Clip(u"1\t2\t3\r\n"_s);
    Select(form, 2, 1, 2, 1);
    form->actPaste->trigger();
    EXPECT_EQ(Value(m_items[0], 2), 1.0);
    EXPECT_EQ(Value(m_items[0], 3), 13.0);
    EXPECT_EQ(Value(m_items[0], 4), 3.0);
}

// A reflector that refuses a value ends the paste; the cells stored before it
// are announced (so totals follow them) and then the error is shown.
TEST_F(GridClipboardTest, RefusedValueAnnouncesWhatWasStoredThenShowsTheError)
{
    TestGridForm *form = OpenWindow(3);
    form->Row(1)->RefusedPeriod = 3;
    Clip(u"1\t2\r\n3\t4\r\n5\t6\r\n"_s);
    Select(form, 2, 1, 2, 1);
    form->actPaste->trigger();

    EXPECT_EQ(Value(m_items[0], 2), 1.0);
    EXPECT_EQ(Value(m_items[0], 3), 2.0);
    EXPECT_EQ(Value(m_items[1], 2), 3.0);
    EXPECT_EQ(Value(m_items[1], 3), 23.0);
    EXPECT_EQ(Value(m_items[2], 2), 32.0);
    ASSERT_EQ(form->Changes.size(), 1u);
    EXPECT_EQ(form->Changes[0].R, form->Row(0));
    EXPECT_EQ(form->Changes[0].Start, 2);
    EXPECT_EQ(form->Changes[0].Stop, 3);
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Caption, u"Ошибка"_s);
    EXPECT_EQ(m_messages.Last().Text, u"Значение 4 не принято"_s);

    // The first cell refused: nothing stored, nothing announced, the error shown.
    form->Changes.clear();
    form->Row(0)->RefusedPeriod = 6;
    Select(form, 6, 1, 6, 1);
    form->actPaste->trigger();
    EXPECT_TRUE(form->Changes.empty());
    EXPECT_EQ(m_messages.Count(), 2);
}

} // namespace
