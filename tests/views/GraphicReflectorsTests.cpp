// Graphic reflectors and their list; the raised frame of grid windows.
#include "ViewTestSupport.h"

#include "views/GraphicReflectors.h"
#include "views/ViewColors.h"

#include <QImage>
#include <QPainter>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// Checks how a graph series reads and scales an item's values, fills a key record and sits in its
// list, and which pixels a raised frame paints. The fixture sets a project scale of 1000 and one
// item in family 21, which the value and key tests read through their series. The list test needs
// neither, and the frame test runs without the fixture.
class GraphicReflectorTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_project.reset(NewProject());
        m_project->ScaleValue = 1000;
        m_item = new TestMatrixItem(Family(m_project.get(), 21), 2, 1);
    }
    void TearDown() override
    {
        m_project.reset();
        ViewFixture::TearDown();
    }
    std::unique_ptr<FakeProject> m_project;
    TestMatrixItem *m_item = nullptr;
};

TEST_F(GraphicReflectorTest, MoneyIsScaledBelowColumn200Only)
{
    // With the scale of 1000, the stored 5000 reads as 5 while the series is dtCost, and as 5000
    // once it is dtNat.
    m_item->SetMatrix(2, 0, 5000.0);
    TGraphicReflector series(m_item, nullptr);
    series.SetGraphDataType(dtCost);
    Currency value;
    series.GetData(value, 2, 0);
    EXPECT_EQ(value, Currency::FromInt(5));
    series.GetData(value, 2, 200);   // the item reads nothing there, and nothing is scaled
    EXPECT_EQ(value, Currency());
    series.SetGraphDataType(dtNat);
    EXPECT_EQ(series.GetDisplayValue(2), Currency::FromInt(5000));
    // The handler takes the item's place as source: the expected 7 is its own I.
    series.OnGetData = [](TGraphicReflector *, int I, int, Currency &AData) { AData = Currency::FromInt(I); };
    EXPECT_EQ(series.GetDisplayValue(7), Currency::FromInt(7));

    // A series without item and without supplier is a programming error.
    TGraphicReflector orphan(nullptr, nullptr);
    orphan.SetGraphDataType(dtCost);
    EXPECT_THROW(orphan.GetDisplayValue(1), EAssertionFailed);

    // Period window overrides.
    series.SetRangeOverride(4);
    EXPECT_EQ(series.GetLookUpRange(), 4);
    EXPECT_EQ(series.GetLookUpStep(), 1);
    series.OnGetLookUpStep = [](TKvorObject *, int &Value) { Value = 3; };
    EXPECT_EQ(series.GetLookUpStep(), 3);
}

TEST_F(GraphicReflectorTest, KeyRecordHasItsSizeTag)
{
    TGraphicReflector series(m_item, nullptr);
    unsigned char record[14] = {};
    // The size goes into the first four bytes before the call; the item's 21, 2 and 1 then arrive
    // as 16-bit values at offsets 8, 10 and 12.
    qToLittleEndian<quint32>(14, record);
    series.AskParam(record);
    EXPECT_EQ(qFromLittleEndian<qint16>(record + 8), 21);
    EXPECT_EQ(qFromLittleEndian<qint16>(record + 10), 2);
    EXPECT_EQ(qFromLittleEndian<qint16>(record + 12), 1);
    unsigned char other[16] = {};
    // A tag of 16 is refused even though it matches its buffer.
    qToLittleEndian<quint32>(16, other);
    EXPECT_THROW(series.AskParam(other), EAssertionFailed);
}

TEST_F(GraphicReflectorTest, ListOwnsItsSeriesAndKeepsItsTexts)
{
    TGraphicReflexList list;
    EXPECT_EQ(list.GraphicType, gtBar);
    EXPECT_FALSE(list.IsFinance());
    TGraphicReflector *series = list.AddGraphicReflector();
    EXPECT_EQ(list.Items(0), series);
    EXPECT_EQ(list.Items(1), nullptr);
    EXPECT_EQ(series->GetItem(), nullptr);
    list.SetCaption(u"Выручка"_s);
    // An empty caption must replace the earlier one.
    list.SetCaption(QString());
    EXPECT_EQ(list.Caption(), QString());
    list.SetState({gsFlat, gsTotalOnly}, true);
    list.SetStateIs(gsTotalOnly, false);
    EXPECT_TRUE(list.Flat());
    EXPECT_FALSE(list.View3D());
    EXPECT_FALSE(list.StateIs(gsTotalOnly));
}

TEST(DrawRaisedFrameTest, HighlightTopLeftShadowBottomRight)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    {
        // The block ends the painter before the pixels are read.
        QPainter painter(&image);
        DrawRaisedFrame(&painter, QRect(2, 2, 10, 10));
    }
    const QRgb light = ColorToQColor(clBtnHighlight).rgb();
    const QRgb dark = ColorToQColor(clBtnShadow).rgb();
    EXPECT_EQ(image.pixel(2, 6), light);
    EXPECT_EQ(image.pixel(6, 2), light);
    // QRect(2, 2, 10, 10) spans pixels 2 to 11, yet the shadow lies at 12, which is left plus
    // width.
    EXPECT_EQ(image.pixel(12, 6), dark);
    EXPECT_EQ(image.pixel(6, 12), dark);
    EXPECT_EQ(image.pixel(6, 6), QColor(Qt::magenta).rgb());
    EXPECT_EQ(MaxInt2(-3, 2), 2);
}

} // namespace
