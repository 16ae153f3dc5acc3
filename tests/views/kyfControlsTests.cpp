// The small controls as they paint: each is rendered to a PNG (kept in the
// folder "kyfControls" of the test run for a look by eye) and the pixels
// that carry the behaviour are checked.
#include "views/kyfControls.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QImage Render(QWidget &Widget, const QString &Name)
{
    Widget.ensurePolished();
    QImage image(Widget.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    Widget.render(&image);
    QDir().mkpath(u"kyfControls"_s);
    image.save(u"kyfControls/%1.png"_s.arg(Name));
    return image;
}

// The bounding box of the pixels of one colour.
QRect PixelsOf(const QImage &Image, QRgb Colour)
{
    QRect box;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if ((Image.pixel(x, y) & 0xFFFFFF) == (Colour & 0xFFFFFF))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(kyfGroupBox, LeftCentredCaptionReadsUpwardsWithItsShadowTwoPixelsRightAndBelow)
{
    TkyfGroupBox box;
    box.resize(120, 200);
    box.setTitle(u"Итоги"_s);
    box.SetAlignment(alLeftCenter);
    box.SetShadowSize(2);
    box.SetShadowPos(spBottomRight);
    box.SetShadowColor(QColor(0xFF, 0, 0));
    QFont font = box.font();
    font.setStyleStrategy(QFont::NoAntialias);
    box.setFont(font);
    QPalette pal = box.palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 0xFF));
    box.setPalette(pal);
    const QImage image = Render(box, u"groupbox-left-centre-shadow"_s);

    const QRect text = PixelsOf(image, qRgb(0, 0, 0xFF));
    const QRect shadow = PixelsOf(image, qRgb(0xFF, 0, 0));
    ASSERT_FALSE(text.isEmpty());
    ASSERT_FALSE(shadow.isEmpty());
    // Upright text is wider than high; turned a quarter it stands on the
    // left frame line, centred on the height.
    EXPECT_GT(text.height(), text.width());
    EXPECT_LT(text.right(), 30);
    EXPECT_NEAR(text.center().y(), 100, 6);
    // The shadow lies 2 pixels right of and below the text (the text covers
    // the rest of it; the caption's clipping cuts its foot).
    EXPECT_EQ(shadow.right(), text.right() + 2);
    EXPECT_EQ(shadow.top(), text.top() + 2);
}

TEST(kyfGroupBox, NoShadowSizeMeansNoShadowWhateverItsColourAndPlace)
{
    TkyfGroupBox box;
    box.resize(160, 80);
    box.setTitle(u"Ваш выбор"_s);
    box.SetShadowColor(QColor(0xFF, 0, 0));
    box.SetShadowPos(spTopLeft);
    const QImage image = Render(box, u"groupbox-top-left"_s);
    EXPECT_TRUE(PixelsOf(image, qRgb(0xFF, 0, 0)).isEmpty());
}

TEST(kyfColorButton, IsAShadedBallWhoseCornersBelongToWhatLiesBeneath)
{
    QWidget parent;
    parent.resize(200, 100);
    TkyfColorButton button(&parent);
    button.SetCaption({u"OK"_s});
    button.SetColor(QColor(0, 0x80, 0x80));
    button.resize(100, 40);
    const QImage image = Render(button, u"colorbutton-teal"_s);

    EXPECT_FALSE(button.mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(button.mask().contains(QPoint(99, 39)));
    EXPECT_TRUE(button.mask().contains(QPoint(50, 20)));
    // Lit from the upper left: lighter there than low on the right.
    const QColor lit = image.pixelColor(25, 10);
    const QColor dim = image.pixelColor(80, 32);
    EXPECT_GT(lit.lightness(), dim.lightness());
}

TEST(kyfColorButton, GroupedButtonsReleaseEachOtherAndStayDownUnlessAllUpIsAllowed)
{
    QWidget parent;
    parent.resize(300, 60);
    TkyfColorButton first(&parent);
    TkyfColorButton second(&parent);
    second.move(120, 0);
    first.SetGroupIndex(1);
    second.SetGroupIndex(1);
    int clicks = 0;
    second.OnClick = [&clicks] { ++clicks; };
    parent.show();

    QTest::mouseClick(&first, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_TRUE(first.Down());
    QTest::mouseClick(&second, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_TRUE(second.Down());
    EXPECT_FALSE(first.Down());
    EXPECT_EQ(clicks, 1);
    QTest::mouseClick(&second, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_TRUE(second.Down());
    second.SetAllowAllUp(true);
    QTest::mouseClick(&second, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_FALSE(second.Down());

    TkyfColorButton single(&parent);
    single.SetDown(true);
    EXPECT_FALSE(single.Down());
}

// Alt and a Cyrillic letter, as the keyboard sends them (QTest's own key
// clicks take Latin-1 only).
void AltKey(QWidget &Window, char16_t Letter)
{
    const QString text(QChar{Letter});
    QTest::sendKeyEvent(QTest::Click, &Window, Qt::Key(text.toUpper()[0].unicode()), text.toLower(), Qt::AltModifier);
}

TEST(kyfColorButton, TheAltKeyOfACaptionLineClicksItsButtonOnceUntilTheCaptionChanges)
{
    QWidget window;
    window.resize(400, 60);
    TkyfColorButton print(&window);
    TkyfColorButton yes(&window);
    TkyfColorButton off(&window);
    yes.move(120, 0);
    off.move(240, 0);
    print.SetCaption({u"Отчёт"_s, u"на &печать"_s, u"&Печать"_s});
    yes.SetCaption({u"&Да"_s});
    off.SetCaption({u"&Нет"_s});
    off.setEnabled(false);
    int printed = 0, confirmed = 0, refused = 0;
    print.OnClick = [&printed] { ++printed; };
    yes.OnClick = [&confirmed] { ++confirmed; };
    off.OnClick = [&refused] { ++refused; };
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    AltKey(window, u'П');
    EXPECT_EQ(printed, 1) << "two lines with one key click once";
    AltKey(window, u'Д');
    AltKey(window, u'Н');
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(refused, 0) << "a disabled button is not clicked";

    print.SetCaption({u"&Отмена"_s});
    AltKey(window, u'П');
    AltKey(window, u'О');
    EXPECT_EQ(printed, 2);
}

TEST(kyfShapedForm, CutsTheFormToTheDrawnShapeAndGivesItsRectangleBack)
{
    QWidget form;
    form.resize(40, 40);
    TkyfShapedForm shape(&form);
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 10; y < 20; ++y)
        for (int x = 5; x < 15; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0xFF));
    // A run reaching the right edge has no end and adds nothing.
    for (int x = 30; x < 40; ++x)
        picture.setPixel(x, 30, qRgb(0, 0, 0xFF));
    shape.SetPicture(picture);
    shape.move(0, 0);

    shape.SetActive(true);
    EXPECT_EQ(form.mask(), QRegion(5, 10, 10, 10));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    shape.SetActive(false);
    EXPECT_TRUE(form.mask().isEmpty());
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST(kyfProgressBar, FillsAndReadsByItsRangeAndNeverDividesByAnEmptyOne)
{
    TkyfProgressBar bar;
    bar.SetOrientation(orHorizontal);
    bar.SetStyle(sSolid);
    bar.SetBeginColor(QColor(0, 0, 0x80));
    bar.SetShowText(true);
    bar.resize(154, 20);
    bar.SetMax(150);
    bar.SetMin(50);
    bar.SetPosition(100);
    EXPECT_EQ(bar.Text(), u"50 %"_s);
    QImage image = Render(bar, u"progressbar-50-150-at-100"_s);
    // Inner width 150 from x = 2: half of it filled.
    EXPECT_EQ(image.pixel(10, 4), qRgb(0, 0, 0x80));
    EXPECT_EQ(image.pixel(76, 4), qRgb(0, 0, 0x80));
    EXPECT_NE(image.pixel(78, 4), qRgb(0, 0, 0x80));

    bar.SetMin(0);
    bar.SetMax(100);
    bar.SetPosition(95);
    bar.StepIt();
    EXPECT_EQ(bar.Position(), 105);
    EXPECT_EQ(bar.Text(), u"105 %"_s);
    image = Render(bar, u"progressbar-stepit-105"_s);
    EXPECT_EQ(image.pixel(150, 4), qRgb(0, 0, 0x80));

    // Max is never taken below Min; an empty range shows nothing at Min
    // and a full bar past it.
    bar.SetMax(-5);
    EXPECT_EQ(bar.Max(), 100);
    TkyfProgressBar empty;
    empty.SetMin(10);
    empty.SetMax(10);
    empty.SetPosition(10);
    EXPECT_EQ(empty.Text(), u"0 %"_s);
    EXPECT_EQ(empty.FillLength(100), 0);
    empty.SetPosition(12);
    EXPECT_EQ(empty.Text(), u"100 %"_s);
    EXPECT_EQ(empty.FillLength(100), 100);
    Render(empty, u"progressbar-empty-range"_s);
}

TEST(kyfProgressBar, SegmentsOfTheGradientStyleRunTowardsTheMiddleAtHalfWay)
{
    TkyfProgressBar bar;
    bar.SetOrientation(orHorizontal);
    bar.SetStyle(sExRectangles);
    bar.SetBeginColor(QColor(0, 0, 0));
    bar.SetEndColor(QColor(0xFF, 0xFF, 0xFF));
    bar.resize(204, 16);
    bar.SetPosition(50);
    const QImage image = Render(bar, u"progressbar-exrectangles-50"_s);
    // The first segment is darker than the last one drawn, and nothing is
    // lighter than the middle of the gradient.
    const QColor first = image.pixelColor(4, 8);
    const QColor last = image.pixelColor(85, 8);
    EXPECT_LT(first.lightness(), last.lightness());
    EXPECT_LE(last.red(), 0x80);
}
