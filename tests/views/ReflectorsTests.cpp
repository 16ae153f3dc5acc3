// Reflectors: values scaled to the display scale, texts for view and editor,
// names and their indent, painting, information codes and destruction.
#include "ViewTestSupport.h"

#include "core/DataPrecisions.h"
#include "views/ViewColors.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// A reflector that records the texts it draws instead of drawing them.
class RecordingReflector : public TReflector
{
public:
    using TReflector::TReflector;
    // The arguments of one DrawCellText call, together with the pen colour in force at that
    // moment.
    struct Drawn {
        QString Text;
        quint16 Format;
        QRect Rect;
        QColor Pen;
    };
    std::vector<Drawn> Drawings;
    // Stands in for the real drawing, so tests can compare text, format and rectangle without
    // reading pixels. The pen colour is copied because the painter's pen may change after the
    // call.
    int DrawCellText(QPainter *Canvas, const QString &Text, quint16 Format, const QRect &Rect) override
    {
        Drawings.push_back({Text, Format, Rect, Canvas->pen().color()});
        return 0;
    }
};

// Gives each test a project, a window of kind 2 and a named item of family 21. Reflectors made as
// locals in a test body are destroyed before TearDown, while the manager still exists.
class ReflectorTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_manager.reset(CreateViewManager(NewProject()));
        m_form = Open(m_manager.get(), 2);
        m_item = new TypedTestItem(Family(Project(), 21), 2, 1);
        m_item->SetName(u"Выручка"_s);
    }
    // The manager goes before the base fixture is torn down, the reverse of the order in SetUp.
    void TearDown() override
    {
        m_manager.reset();
        ViewFixture::TearDown();
    }
    // The cast is unchecked: it relies on SetUp having given the manager a FakeProject.
    FakeProject *Project() { return static_cast<FakeProject *>(m_manager->GetProject()); }

    std::unique_ptr<TViewManager> m_manager;
    TestViewForm *m_form = nullptr;
    TypedTestItem *m_item = nullptr;
};

TEST_F(ReflectorTest, MoneyFollowsTheDisplayScale)
{
    struct Case {
        double scale;
        int column;
        double stored;
        double shown;
    };
    // Worked out per row: 1234567 / 1000 = 1234.567, and 1.23456 / 1000 = 0.00123456, which four
    // decimals turn into 0.0012. A scale of 0 must not lead to a division.
    const Case cases[] = {
        {1000, 0, 1234567.0, 1234.567},   // cost in thousands
        {1000, 0, 1.23456, 0.0012},       // rounded to four decimals
        {1000, 1, 1234567.0, 1234567.0},  // quantities are never scaled
        {1000, 2, 1234567.0, 0},          // no data type: nothing read
        {1, 0, 1234567.0, 1234567.0},
        {0, 0, 5.0, 5.0},                 // a damaged scale shows the stored value
    };
    // One reflector serves all cases, so the scale has to be looked up at each read and not kept
    // from construction.
    RecordingReflector r(m_item, m_form);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scale);
        Project()->ScaleValue = c.scale;
        m_item->SetMatrix(3, c.column, c.stored);
        // A new value for each case, so that the column without a data type cannot show a number
        // left from the case before.
        Currency value;
        r.GetData(value, 3, c.column);
        EXPECT_EQ(value, Currency::FromDouble(c.shown));
    }
}

TEST_F(ReflectorTest, CellShowsTheScaledValueWithThePrecisionOfItsType)
{
    Project()->ScaleValue = 1000;
    m_item->SetMatrix(3, 0, 1234567.0);
    RecordingReflector r(m_item, m_form);
    QImage image(200, 40, QImage::Format_ARGB32);
    QPainter painter(&image);

    r.Paint(&painter, QRect(0, 0, 200, 20), 3, 0);
    ASSERT_EQ(r.Drawings.size(), 1u);
    // The stored 1234567 is expected as 1234.567, already scaled, in the format of the cost type.
    EXPECT_EQ(r.Drawings[0].Text, KvorGetFormatStringByType(dtCost, true, false, Currency::FromDouble(1234.567)));
    EXPECT_EQ(r.Drawings[0].Format, kValueCellFormat);
    // The text obtained without painting must equal the one drawn in the cell.
    EXPECT_EQ(r.GetValueAsString(3, 0), r.Drawings[0].Text);

    // The name column: the name, single line; an alias replaces it.
    r.Paint(&painter, QRect(0, 0, 200, 20), -1, 0);
    EXPECT_EQ(r.Drawings.back().Text, u"Выручка"_s);
    EXPECT_EQ(r.Drawings.back().Format, kNameCellFormat);
    // Setting the name on the reflector changes only this row's alias; the item keeps its own
    // name, and an empty alias brings that name back.
    r.SetName(u"Итого"_s);
    EXPECT_EQ(r.GetName(), u"Итого"_s);
    EXPECT_EQ(m_item->GetName(), u"Выручка"_s);
    r.SetAlias(QString());
    EXPECT_EQ(r.GetName(), u"Выручка"_s);
}

TEST_F(ReflectorTest, EditorTextDependsOnTheScale)
{
    RecordingReflector r(m_item, m_form);
    const Currency value = Currency::FromDouble(1234567.5);
    Project()->ScaleValue = 1;
    // At scale 1 the editor gets the plain number with two decimals, 1234567.50, written with the
    // separator in use.
    EXPECT_EQ(r.FormatDataForEditor(value, 1, 0), u"1234567"_s + DataPrecision().DecimalSeparator() + u"50"_s);
    Project()->ScaleValue = 1000;
    const QString text = r.FormatDataForEditor(value, 1, 0);
    // At any other scale tested here the text follows the data type. The value is passed in as
    // shown, so it is not divided by 1000 again.
    EXPECT_EQ(text, KvorGetFormatStringByType(dtCost, false, true, value));
    // The editor text carries no thousands separators, unlike the text formatted for viewing.
    EXPECT_FALSE(text.contains(DataPrecision().ThousandSeparator()));
    EXPECT_EQ(r.FormatDataForEditor(Currency(), 1, 0), KvorGetFormatStringByType(dtCost, false, true, Currency()));
}

TEST_F(ReflectorTest, NameIsIndentedByLevelInAWindowThatIsNotExpandable)
{
    auto *family = Family(Project(), 21);
    TKvorItem *parent = m_item;
    // Builds a chain below m_item, each new item being the child of the one before, so the last
    // one is three levels deep.
    for (int ident = 2; ident <= 4; ++ident) {
        auto *child = new TypedTestItem(family, 2, qint16(ident));
        child->SetParent(parent);
        parent = child;
    }
    RecordingReflector r(parent, m_form);
    ASSERT_EQ(r.Level(), 3);
    QImage image(400, 40, QImage::Format_ARGB32);
    QPainter painter(&image);
    // One level of indent is as wide as the letter H in the painter's font.
    const int u = QFontMetrics(painter.font()).horizontalAdvance(u'H');

    r.Paint(&painter, QRect(10, 0, 300, 20), -1, 0);
    // The cell starts at 10 and the item is at level 3, hence 10 + 3 * u.
    EXPECT_EQ(r.Drawings.back().Rect.left(), 10 + 3 * u);
    // In a narrow cell the indent stops at the right edge.
    r.Paint(&painter, QRect(10, 0, u + 2, 20), -1, 0);
    // Three units do not fit into a cell of u + 2 pixels, so the left edge is held at the right
    // edge and the rectangle does not turn inside out.
    EXPECT_EQ(r.Drawings.back().Rect.left(), r.Drawings.back().Rect.right());
    // An expandable window draws its own tree: no indent.
    m_form->SetExpandable(true);
    r.Paint(&painter, QRect(10, 0, 300, 20), -1, 0);
    EXPECT_EQ(r.Drawings.back().Rect.left(), 10);

    // Single-line names leave the row height at 0; a width limit wraps them.
    r.CalcHeight(&painter);
    EXPECT_EQ(r.RowHeight(), 0);
    r.SetNameWidthLimit(40);
    r.SetAlias(u"Очень длинное название статьи в несколько строк"_s);
    r.CalcHeight(&painter);
    // More than one font height shows that the long alias was broken into several lines at the
    // limit of 40 pixels.
    EXPECT_GT(r.RowHeight(), QFontMetrics(painter.font()).height());
    r.Paint(&painter, QRect(10, 0, 300, 200), -1, 0);
    EXPECT_EQ(r.Drawings.back().Format, kDrawWordBreak);
    // Wrapped names are centred in the cell: half of the height left over in the 200 pixels goes
    // above the text.
    EXPECT_EQ(r.Drawings.back().Rect.top(), (200 - r.RowHeight()) / 2);
}

TEST_F(ReflectorTest, AnItemWithChildrenCannotBeDeletedThroughItsRow)
{
    // The item reports itself as not a system item, so the child added later is the only
    // difference between the two checks.
    class UserItem : public TypedTestItem
    {
    public:
        using TypedTestItem::TypedTestItem;
        bool IsSystemItem() override { return false; }
    };
    auto *item = new UserItem(Family(Project(), 21), 2, 300);
    TReflector r(item, m_form);
    EXPECT_TRUE(r.CanBeDeleted());
    (new TypedTestItem(Family(Project(), 21), 2, 301))->SetParent(item);
    EXPECT_FALSE(r.CanBeDeleted());
}

TEST_F(ReflectorTest, ColoursAndHighlight)
{
    EXPECT_EQ(ColorToQColor(clNavy), QColor(0, 0, 128));
    // The lowest byte of a TColor is red, so 0x0000FF is pure red and not blue.
    EXPECT_EQ(ColorToQColor(0x0000FF), QColor(255, 0, 0));
    // System colours are not fixed numbers of red, green and blue; they are looked up in the
    // application's palette.
    EXPECT_EQ(ColorToQColor(clHighlight), QApplication::palette().color(QPalette::Highlight));

    class Coloured : public RecordingReflector
    {
    public:
        using RecordingReflector::RecordingReflector;
        TColor Colour = 0;
        TColor GetColors(int, int) override { return Colour; }
    } r(m_item, m_form);
    QImage image(200, 40, QImage::Format_ARGB32);
    QPainter painter(&image);
    // A pen that none of the colours below produces, so an unchanged pen can be told from one that
    // was set.
    painter.setPen(Qt::darkGreen);
    r.Paint(&painter, QRect(0, 0, 100, 20), 1, 0);
    EXPECT_EQ(r.Drawings.back().Pen, QColor(Qt::darkGreen));   // colour 0 changes nothing
    r.Colour = clNavy;
    r.Paint(&painter, QRect(0, 0, 100, 20), 1, 0);
    EXPECT_EQ(r.Drawings.back().Pen, QColor(0, 0, 128));
    // A brush in the highlight colour is what marks the cell as selected. The highlight text
    // colour then wins over the reflector's own clNavy.
    painter.setBrush(ColorToQColor(clHighlight));
    r.Paint(&painter, QRect(0, 0, 100, 20), 1, 0);
    EXPECT_EQ(r.Drawings.back().Pen, ColorToQColor(clHighlightText));
}

TEST_F(ReflectorTest, ProtocolOfAPlainReflector)
{
    TReflector r(m_item, m_form);
    EXPECT_FALSE(r.CanEdit(1, 0));
    // A plain reflector is read-only, and writing raises an error instead of being ignored.
    EXPECT_THROW(r.SetData(Currency::FromInt(1), 1, 0), EDataObjError);
    EXPECT_EQ(r.GetFamilyNo(), 21);
    EXPECT_EQ(r.GetIdentNo(), 1);
    TKvorObject *family = nullptr;
    // GetInfo writes its answer through the pointer and returns the code it was asked for. The
    // variable must have the type that belongs to the code: an object pointer for 9, a data type
    // for 199.
    EXPECT_EQ(r.GetInfo(TInfoDst(&family), 9, 0, 0), 9);
    EXPECT_EQ(family, Family(Project(), 21));
    TTypeEcoData type = dtNone;
    EXPECT_EQ(r.GetInfo(TInfoDst(&type), 199, 0, 1), 199);
    EXPECT_EQ(type, dtNat);

    // Without item and window, the type and colour queries give neutral answers, while calls that
    // need the item assert.
    TReflector orphan(nullptr, nullptr);
    EXPECT_EQ(orphan.DataType(0), dtNone);
    EXPECT_EQ(orphan.GetColors(0, 0), 0);
    EXPECT_THROW(orphan.GetLevel(), EAssertionFailed);
    EXPECT_THROW(orphan.CopyData(0, 1, 2), EAssertionFailed);
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    EXPECT_THROW(orphan.NameWidth(&painter), EAssertionFailed);

    // Moving to another item leaves the first item's chain.
    auto *other = new TypedTestItem(Family(Project(), 21), 2, 9);
    // SetItem has to unhook the reflector from the old item and hook it to the new one; otherwise
    // a search by window would still find it under m_item.
    r.SetItem(other);
    EXPECT_EQ(m_item->FindReflectorByForm(m_form), nullptr);
    EXPECT_EQ(other->FindReflectorByForm(m_form), &r);
    EXPECT_EQ(r.GetIdentNo(), 9);
}

TEST_F(ReflectorTest, AFreedReflectorTellsItsWindowBeforeItsItemForgetsIt)
{
    auto *r = new TReflector(m_item, m_form);
    m_form->AddReflector(r);
    bool chainedWhenTold = false;
    // The handler runs while the reflector is being destroyed, so it only compares the pointer and
    // records whether the item's chain still holds it.
    m_form->SetOnChange([&](TStreamable *) { chainedWhenTold = m_item->FindReflectorByForm(m_form) == r; });
    delete r;
    // The handler refers to locals of this test by reference, and the window outlives them, so it
    // is taken off before they go out of scope.
    m_form->SetOnChange(nullptr);
    EXPECT_EQ(m_form->ReceivedCount(VmReflectorFreed), 1);
    EXPECT_TRUE(chainedWhenTold);
    EXPECT_EQ(m_form->ReflexCount(), 0);
    EXPECT_EQ(m_item->GetRootReflector(), nullptr);
}

} // namespace
