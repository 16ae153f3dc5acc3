#pragma once
// The suite's four small controls, painted by hand: a group box whose
// caption sits on any side of its frame and may cast a shadow, an elliptic
// button painted as a shaded ball, a picture that cuts its window to the
// picture's shape and lets the user drag the window by it, and a progress
// bar with bevels, solid, gradient, segmented and picture styles. The
// document dialogs of the program and of both document libraries use them.

#include <QColor>
#include <QGroupBox>
#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

// Channel by channel: start + a * (end - start) / b, rounded half to even;
// b = 0 gives the start colour.
QColor BlendColor(int a, int b, const QColor &Start, const QColor &End);

enum TkyfGBAlignment {
    alTopLeft,
    alTopCenter,
    alTopRight,
    alBottomLeft,
    alBottomCenter,
    alBottomRight,
    alLeftTop,
    alLeftCenter,
    alLeftBottom,
    alRightTop,
    alRightCenter,
    alRightBottom
};
enum TkyfShadowPos { spTopLeft, spTop, spTopRight, spRight, spBottomRight, spBottom, spBottomLeft, spLeft };

class TkyfGroupBox : public QGroupBox
{
public:
    explicit TkyfGroupBox(QWidget *Parent = nullptr);

    TkyfGBAlignment Alignment() const { return m_eAlignment; }
    void SetAlignment(TkyfGBAlignment Value);
    QColor ShadowColor() const { return m_ShadowColor; }
    void SetShadowColor(const QColor &Value);
    // 0 or less: no shadow.
    int ShadowSize() const { return m_nShadowSize; }
    void SetShadowSize(int Value);
    TkyfShadowPos ShadowPos() const { return m_eShadowPos; }
    void SetShadowPos(TkyfShadowPos Value);
    // A sunken double frame line (on) or a single dark one (off).
    bool Ctl3D() const { return m_bCtl3D; }
    void SetCtl3D(bool Value);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TkyfGBAlignment m_eAlignment = alTopLeft;
    QColor m_ShadowColor = QColor(0x80, 0x80, 0x80);
    int m_nShadowSize = 0;
    TkyfShadowPos m_eShadowPos = spBottomRight;
    bool m_bCtl3D = true;
};

enum TkyfButtonLayout { kyfGlyphLeft, kyfGlyphRight, kyfGlyphTop, kyfGlyphBottom };

class TkyfColorButton : public QWidget
{
public:
    explicit TkyfColorButton(QWidget *Parent = nullptr);

    QStringList Caption() const { return m_Caption; }
    void SetCaption(const QStringList &Value);
    QColor Color() const { return m_Color; }
    void SetColor(const QColor &Value);
    QPixmap Glyph() const { return m_Glyph; }
    void SetGlyph(const QPixmap &Value);
    TkyfButtonLayout Layout() const { return m_eLayout; }
    void SetLayout(TkyfButtonLayout Value);
    // Buttons of one non-zero group release each other.
    int GroupIndex() const { return m_nGroupIndex; }
    void SetGroupIndex(int Value) { m_nGroupIndex = Value; }
    bool Down() const { return m_bDown; }
    void SetDown(bool Value);
    bool AllowAllUp() const { return m_bAllowAllUp; }
    void SetAllowAllUp(bool Value) { m_bAllowAllUp = Value; }
    // The face is drawn pressed.
    bool Pushed() const { return FPush; }

    std::function<void()> OnClick;

protected:
    bool event(QEvent *Event) override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void changeEvent(QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    void BuildFaces();
    void PaintFace(QImage &Face, bool Pressed) const;
    void DrawContent(class QPainter &Painter) const;
    // The other buttons of the group let go of their pressed state.
    void NotifyGroup();
    void Click();

    QStringList m_Caption;
    std::vector<int> m_Accelerators; // shortcut ids of the caption's "&" keys
    QColor m_Color = Qt::white;
    QPixmap m_Glyph;
    TkyfButtonLayout m_eLayout = kyfGlyphLeft;
    int m_nGroupIndex = 0;
    bool m_bDown = false;
    bool m_bAllowAllUp = false;
    bool FPush = false;
    bool FF = false;
    bool FMouseInControl = false;
    QImage FUpBmp;
    QImage FDownBmp;
};

// A picture that, while active, cuts its window to the pixels that differ
// from the colour of its top-left pixel and moves the window when pressed.
class TkyfShapedForm : public QWidget
{
public:
    explicit TkyfShapedForm(QWidget *Parent = nullptr);

    QImage Picture() const { return m_Picture; }
    void SetPicture(const QImage &Value);
    bool Active() const { return FActive; }
    void SetActive(bool Value);
    QColor CaptionColor() const { return FCColor; }
    void SetCaptionColor(const QColor &Value) { FCColor = Value; }
    bool AlwaysMove() const { return FAlwaysMove; }
    void SetAlwaysMove(bool Value) { FAlwaysMove = Value; }

    // The window's shape, in the window's coordinates (empty: no picture).
    QRegion ShapeRegion() const;
    void SetRegion();
    void ResetRegion();

    std::function<void()> OnDblClick;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;

private:
    QImage m_Picture;
    bool FActive = false;
    QColor FCColor = Qt::black;
    bool FAlwaysMove = true;
    bool FOldFrameless = false;
};

enum TkyfBevelOuter { bvNone, bvLowered, bvRaised };
enum TkyfPBOrientation { orVertical, orHorizontal };
enum TkyfShowTextStyle { stsPercent, stsPosition };
enum TkyfPBStyle { sSolid, sRectangles, sExSolid, sExRectangles, sPictures };

class TkyfProgressBar : public QWidget
{
public:
    explicit TkyfProgressBar(QWidget *Parent = nullptr);

    int Min() const { return m_nMin; }
    // Taken only when not above Max.
    void SetMin(int Value);
    int Max() const { return m_nMax; }
    // Taken only when not below Min.
    void SetMax(int Value);
    int Position() const { return m_nPosition; }
    void SetPosition(int Value);
    int Step() const { return m_nStep; }
    void SetStep(int Value) { m_nStep = Value; }
    void StepBy(int Delta) { SetPosition(m_nPosition + Delta); }
    void StepIt() { SetPosition(m_nPosition + m_nStep); }
    TkyfPBOrientation Orientation() const { return m_eOrientation; }
    void SetOrientation(TkyfPBOrientation Value);
    TkyfPBStyle Style() const { return m_eStyle; }
    void SetStyle(TkyfPBStyle Value);
    QColor BeginColor() const { return m_BeginColor; }
    void SetBeginColor(const QColor &Value);
    QColor EndColor() const { return m_EndColor; }
    void SetEndColor(const QColor &Value);
    TkyfBevelOuter BevelOuter() const { return m_eBevelOuter; }
    void SetBevelOuter(TkyfBevelOuter Value);
    TkyfBevelOuter BarBevelOuter() const { return m_eBarBevelOuter; }
    void SetBarBevelOuter(TkyfBevelOuter Value);
    QPixmap Glyph() const { return m_Glyph; }
    void SetGlyph(const QPixmap &Value);
    bool ShowText() const { return m_bShowText; }
    void SetShowText(bool Value);
    TkyfShowTextStyle ShowTextStyle() const { return m_eShowTextStyle; }
    void SetShowTextStyle(TkyfShowTextStyle Value);

    // What the text shows: the position, or the share of the range done as
    // "N %" (the range empty: 0 % at Min or below, else 100 %).
    QString Text() const;
    // The filled length along the bar inside the given one.
    int FillLength(int Inner) const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void DrawBevel(class QPainter &Painter, const QRect &Rect, TkyfBevelOuter Bevel) const;

    int m_nMin = 0;
    int m_nMax = 100;
    int m_nPosition = 0;
    int m_nStep = 10;
    TkyfPBOrientation m_eOrientation = orVertical;
    TkyfPBStyle m_eStyle = sRectangles;
    QColor m_BeginColor = QColor(0, 0, 0x80);
    QColor m_EndColor = Qt::white;
    TkyfBevelOuter m_eBevelOuter = bvLowered;
    TkyfBevelOuter m_eBarBevelOuter = bvNone;
    QPixmap m_Glyph;
    bool m_bShowText = false;
    TkyfShowTextStyle m_eShowTextStyle = stsPercent;
};
