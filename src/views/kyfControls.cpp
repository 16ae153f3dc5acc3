/*
 * Draws four custom widgets with QPainter: a group box whose caption can sit on any edge, an
 * elliptical shaded button, a picture that can cut its window to shape, and a progress bar.
 * Setters store a value and ask for a repaint, and the paint handlers work out the geometry afresh
 * from the stored fields. The exception is the button, which keeps two ready-made faces that
 * BuildFaces must renew when its colour or size changes. The button and the progress bar take
 * their shading from BlendColor. The shaped form reads its outline when SetActive(true) is called,
 * so its picture has to be set first.
 */
#include "views/kyfControls.h"

#include <QBitmap>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <cmath>

namespace {

// With the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
// Pixel positions and percentages here depend on that.
int RoundEven(double Value)
{
    return int(std::nearbyint(Value));
}

// Moves the fraction a / b of the way from Start to End. A zero b would divide by zero, so it
// yields Start. From 0 to 255 with a = 2 and b = 5 the result is 102.
int Channel(int a, int b, int Start, int End)
{
    return b == 0 ? Start : RoundEven(Start + double(a) * (End - Start) / b);
}

// The three tests of the side compare enumerator values, so the alignments of one edge must stay
// next to each other in the enum, with the named ones first and last.
bool IsLeft(TkyfGBAlignment A)
{
    return A >= alLeftTop && A <= alLeftBottom;
}

bool IsRight(TkyfGBAlignment A)
{
    return A >= alRightTop && A <= alRightBottom;
}

bool IsBottom(TkyfGBAlignment A)
{
    return A >= alBottomLeft && A <= alBottomRight;
}

} // namespace

// Callers may pass an a beyond b, which carries a channel past End; the clamp keeps it a valid
// colour value. Red 200 blended 2 of 5 towards black gives 120.
QColor BlendColor(int a, int b, const QColor &Start, const QColor &End)
{
    return QColor(std::clamp(Channel(a, b, Start.red(), End.red()), 0, 255),
                  std::clamp(Channel(a, b, Start.green(), End.green()), 0, 255),
                  std::clamp(Channel(a, b, Start.blue(), End.blue()), 0, 255));
}

// ---- TkyfGroupBox ------------------------------------------------------------------------

TkyfGroupBox::TkyfGroupBox(QWidget *Parent) : QGroupBox(Parent) {}

void TkyfGroupBox::SetAlignment(TkyfGBAlignment Value)
{
    m_eAlignment = Value;
    update();
}

void TkyfGroupBox::SetShadowColor(const QColor &Value)
{
    m_ShadowColor = Value;
    update();
}

void TkyfGroupBox::SetShadowSize(int Value)
{
    m_nShadowSize = Value;
    update();
}

void TkyfGroupBox::SetShadowPos(TkyfShadowPos Value)
{
    m_eShadowPos = Value;
    update();
}

void TkyfGroupBox::SetCtl3D(bool Value)
{
    m_bCtl3D = Value;
    update();
}

void TkyfGroupBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QFont font = this->font();
    const bool side = IsLeft(m_eAlignment) || IsRight(m_eAlignment);
    p.setFont(font);
    int h = p.fontMetrics().height();
    int w = p.fontMetrics().horizontalAdvance(title());
    const int W = width();
    const int H = height();

    int dx = 0;
    int dy = 0;
    // The shadow widens the caption box only along the axes it moves on. Size 2 with spBottom
    // gives dx 0 and dy 2; with spBottomRight both are 2. A size of zero or less means no shadow.
    if (m_nShadowSize > 0) {
        if (m_eShadowPos != spTop && m_eShadowPos != spBottom)
            dx = m_nShadowSize;
        if (m_eShadowPos != spRight && m_eShadowPos != spLeft)
            dy = m_nShadowSize;
    }
    w += dx;
    h += dy;

    // The frame line runs through the middle of the caption, so the frame gives up about half the
    // caption's height on that edge. A caption 16 high gives a = 7, and a top frame begins at y =
    // 7.
    const int a = h / 2 - 1;
    QRect frame(0, a, W, H - a);
    if (IsBottom(m_eAlignment))
        frame = QRect(0, 0, W, H - a);
    else if (IsLeft(m_eAlignment))
        frame = QRect(a, 0, W - a, H);
    else if (IsRight(m_eAlignment))
        frame = QRect(0, 0, W - a, H);
    const QPalette &pal = palette();
    p.setBrush(Qt::NoBrush);
    if (m_bCtl3D) {
        // Two outlines one pixel apart make an etched line. The dark one comes second and must
        // stay second, as it covers the light one where they cross. The extra -1 on the right and
        // bottom makes up for drawRect painting one pixel beyond the rectangle's size.
        QRect light = frame.adjusted(1, 1, 0, 0);
        p.setPen(pal.color(QPalette::Light));
        p.drawRect(light.adjusted(0, 0, -1, -1));
        p.setPen(pal.color(QPalette::Dark));
        p.drawRect(light.translated(-1, -1).adjusted(0, 0, -1, -1));
    } else {
        p.setPen(pal.color(QPalette::WindowText));
        p.drawRect(frame.adjusted(0, 0, -1, -1));
    }
    if (title().isEmpty())
        return;

    // Clipping rectangle and text origin, 8 pixels from the corner.
    const int c = (W - w) / 2;
    // On the left and right edges the caption is turned, so its length w runs along the height and
    // h becomes its thickness.
    const int v = (H - w) / 2;
    QRect clip;
    QPoint origin;
    switch (m_eAlignment) {
    case alTopLeft: clip = QRect(QPoint(8, 0), QPoint(w + 8, h)); origin = {8, 0}; break;
    case alTopCenter: clip = QRect(QPoint(c, 0), QPoint(c + w, h)); origin = {c, 0}; break;
    case alTopRight: clip = QRect(QPoint(W - w - 8, 0), QPoint(W - 8, h)); origin = {W - w - 8, 0}; break;
    case alBottomLeft: clip = QRect(QPoint(8, H - h), QPoint(w + 8, H)); origin = {8, H - h}; break;
    case alBottomCenter: clip = QRect(QPoint(c, H - h), QPoint(c + w, H)); origin = {c, H - h}; break;
    case alBottomRight: clip = QRect(QPoint(W - w - 8, H - h), QPoint(W - 8, H)); origin = {W - w - 8, H - h}; break;
    // Text on the left runs upwards, so its origin is the lower end of the clip. On the right it
    // runs downwards from the upper end, and the origin lies on the outer edge W because the
    // turned text extends to the left of it.
    case alLeftTop: clip = QRect(QPoint(0, 8), QPoint(h, w + 8)); origin = {0, w + 8}; break;
    case alLeftCenter: clip = QRect(QPoint(0, v), QPoint(h, v + w)); origin = {0, v + w}; break;
    case alLeftBottom: clip = QRect(QPoint(0, H - w - 8), QPoint(h, H - 8)); origin = {0, H - 8}; break;
    case alRightTop: clip = QRect(QPoint(W - h, 8), QPoint(W, w + 8)); origin = {W, 8}; break;
    case alRightCenter: clip = QRect(QPoint(W - h, v), QPoint(W, v + w)); origin = {W, v}; break;
    case alRightBottom: clip = QRect(QPoint(W - h, H - w - 8), QPoint(W, H - 8)); origin = {W, H - w - 8}; break;
    }
    // The rectangles above name their far corners, as the frame does.
    clip.adjust(0, 0, -1, -1);

    // Shadow and text start at the same corner, and whichever lies further right or down is moved.
    // That keeps both inside the box already widened by dx and dy: for spBottomLeft the shadow
    // drops by dy while the text shifts right by dx.
    QPoint shadow = origin;
    QPoint text = origin;
    switch (m_eShadowPos) {
    case spTopLeft: text += QPoint(dx, dy); break;
    case spTop: text += QPoint(0, dy); break;
    case spTopRight: shadow += QPoint(dx, 0); text += QPoint(0, dy); break;
    case spRight: shadow += QPoint(dx, 0); break;
    case spBottomRight: shadow += QPoint(dx, dy); break;
    case spBottom: shadow += QPoint(0, dy); break;
    case spBottomLeft: shadow += QPoint(0, dy); text += QPoint(dx, 0); break;
    case spLeft: text += QPoint(dx, 0); break;
    }
    p.setClipRect(clip);
    // The background behind the caption hides the frame line.
    p.fillRect(clip, pal.color(backgroundRole()));
    const int ascent = p.fontMetrics().ascent();
    // Moving the origin before turning lets every alignment draw at the same local point, with the
    // ascent added because drawText expects a baseline. The save and restore keep the shadow's
    // turn from adding to the text's.
    auto draw = [&](QPoint At, const QColor &Colour) {
        p.save();
        p.translate(At);
        // Left captions read upwards, right ones downwards.
        if (IsLeft(m_eAlignment))
            p.rotate(-90);
        else if (IsRight(m_eAlignment))
            p.rotate(90);
        p.setPen(Colour);
        p.drawText(QPoint(0, ascent), title());
        p.restore();
    };
    // The shadow goes first so that the caption covers it where they overlap.
    if (m_nShadowSize > 0)
        draw(shadow, m_ShadowColor);
    draw(m_nShadowSize > 0 ? text : origin, pal.color(QPalette::WindowText));
    Q_UNUSED(side);
}

// ---- TkyfColorButton ---------------------------------------------------------------------

TkyfColorButton::TkyfColorButton(QWidget *Parent) : QWidget(Parent)
{
    resize(100, 40);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // Qt holds back the resize event of a hidden widget until it is shown, so the faces are also
    // built here and exist from the start.
    BuildFaces();
}

void TkyfColorButton::SetCaption(const QStringList &Value)
{
    m_Caption = Value;
    // Every line may carry its "&" key; a key two lines share clicks once.
    for (const int id : m_Accelerators)
        releaseShortcut(id);
    // The ids belong to the caption being replaced. Their keys are released before new ones are
    // grabbed, otherwise a letter from the old text would go on clicking the button.
    m_Accelerators.clear();
    QList<QKeySequence> keys;
    for (const QString &line : m_Caption) {
        const QKeySequence key = QKeySequence::mnemonic(line);
        if (!key.isEmpty() && !keys.contains(key)) {
            keys.append(key);
            m_Accelerators.push_back(grabShortcut(key));
        }
    }
    update();
}

bool TkyfColorButton::event(QEvent *Event)
{
    // Arrives for the keys grabbed in SetCaption. It counts as handled even when a button without
    // a focus policy does not click.
    if (Event->type() == QEvent::Shortcut) {
        if (focusPolicy() != Qt::NoFocus)
            Click();
        return true;
    }
    return QWidget::event(Event);
}

void TkyfColorButton::SetColor(const QColor &Value)
{
    m_Color = Value;
    BuildFaces();
    update();
}

void TkyfColorButton::SetGlyph(const QPixmap &Value)
{
    m_Glyph = Value;
    update();
}

void TkyfColorButton::SetLayout(TkyfButtonLayout Value)
{
    m_eLayout = Value;
    update();
}

// A button outside a group (index 0) cannot stay down, so a request for down becomes up. An
// unchanged value returns early, which avoids a repaint and another round through the group. Going
// down lifts the other members; OnClick is not called.
void TkyfColorButton::SetDown(bool Value)
{
    if (m_nGroupIndex == 0)
        Value = false;
    if (Value == m_bDown)
        return;
    m_bDown = Value;
    FPush = Value;
    update();
    if (Value)
        NotifyGroup();
}

// A group is made of the direct children of one parent that share an index, so buttons in a nested
// panel do not take part. The fields of the others are cleared directly, FF included, so that
// enterEvent does not push them in again.
void TkyfColorButton::NotifyGroup()
{
    if (!parentWidget())
        return;
    for (auto *other : parentWidget()->findChildren<TkyfColorButton *>(Qt::FindDirectChildrenOnly)) {
        if (other == this || other->m_nGroupIndex != m_nGroupIndex || !other->FPush)
            continue;
        other->m_bDown = false;
        other->FPush = false;
        other->FF = false;
        other->update();
    }
}

// Shades the face with nested ellipses, each smaller and lighter than the one before. On a 100 by
// 40 face r is 54, the half diagonal, and the ellipses shrink from the full face to the point (20,
// 8), a highlight at the upper left. The lightest colour is 54 / 65 of the way to white, since the
// blend runs to 1.2 * r.
void TkyfColorButton::PaintFace(QImage &Face, bool Pressed) const
{
    const int W = Face.width();
    const int H = Face.height();
    const QColor D = BlendColor(2, 5, m_Color, Qt::black);
    Face.fill(D);
    QPainter p(&Face);
    const int r = RoundEven(std::sqrt(double((W / 2) * (W / 2) + (H / 2) * (H / 2))));
    const int w5 = W / 5, h5 = H / 5, w10 = W / 10, h10 = H / 10;
    auto ellipse = [&p](const QColor &C, int L, int T, int R, int B) {
        // QRect counts its far corner as inside, so R and B, which lie one past the end, are
        // passed less one.
        p.setPen(C);
        p.setBrush(C);
        p.drawEllipse(QRect(QPoint(L, T), QPoint(R - 1, B - 1)));
    };
    // The test for r > 0 keeps a tiny face, whose half diagonal rounds to zero, from dividing by
    // it.
    for (int e = 0; e <= r && r > 0; ++e) {
        const int left = RoundEven(double(e) * w5 / r);
        const int top = RoundEven(double(e) * h5 / r);
        ellipse(BlendColor(e, RoundEven(1.2 * r), D, Qt::white), left, top, RoundEven(W - double(e) * (W - w5) / r),
                RoundEven(H - double(e) * (H - h5) / r));
        if (Pressed && left > 3 * w10 && top > 3 * h10)
            break;
    }
    if (!Pressed)
        return;
    // Lit from below: the button looks pressed in.
    const int cw = W - 2 * w10, ch = H - 2 * h10;
    // The second set lies inside a margin of a tenth and shrinks the opposite way. On the 100 by
    // 40 face it starts as a box from (10, 4) to (90, 36) and ends at the point (74, 30), so the
    // highlight moves to the lower right.
    const int cr = RoundEven(std::sqrt(double((cw / 2) * (cw / 2) + (ch / 2) * (ch / 2))));
    const int cw5 = cw / 5, ch5 = ch / 5;
    for (int e = 0; e <= cr && cr > 0; ++e)
        ellipse(BlendColor(e, RoundEven(1.2 * cr), D, Qt::white), w10 + RoundEven(double(e) * (cw - cw5) / cr),
                h10 + RoundEven(double(e) * (ch - ch5) / cr), w10 + cw - RoundEven(double(e) * cw5 / cr),
                h10 + ch - RoundEven(double(e) * ch5 / cr));
}

void TkyfColorButton::BuildFaces()
{
    // An image with a zero side would be null and could not be painted on, so each side is at
    // least one pixel.
    const QSize size = this->size().expandedTo(QSize(1, 1));
    FUpBmp = QImage(size, QImage::Format_RGB32);
    FDownBmp = QImage(size, QImage::Format_RGB32);
    PaintFace(FUpBmp, false);
    PaintFace(FDownBmp, true);
}

// The faces are drawn pixel for pixel at one size and are not stretched, so a new size needs new
// ones. The mask follows the same size.
void TkyfColorButton::resizeEvent(QResizeEvent *)
{
    BuildFaces();
    // Clicks outside the ellipse go to whatever lies beneath.
    setMask(QRegion(-1, -1, width() + 2, height() + 2, QRegion::Ellipse));
}

void TkyfColorButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // FPush decides what is seen, while m_bDown is the lasting state of a grouped button. The two
    // differ while an ungrouped button is held.
    p.drawImage(0, 0, FPush ? FDownBmp : FUpBmp);
    DrawContent(p);
}

// Centres glyph and caption as one block. In kyfGlyphLeft with width 100, a glyph 16 wide and text
// 40 wide, the block takes 60 with its gap, so gx is 20 and tx is 40.
void TkyfColorButton::DrawContent(QPainter &p) const
{
    const QFontMetrics fm(font());
    const int l = fm.height();
    const int T = int(m_Caption.size()) * l;
    int tw = 0;
    for (const QString &line : m_Caption)
        tw = std::max(tw, int(fm.horizontalAdvance(line)));
    const int gw = m_Glyph.isNull() ? 0 : m_Glyph.width();
    const int gh = m_Glyph.isNull() ? 0 : m_Glyph.height();
    // The gap of 4 pixels is there only when both a glyph and some text need separating; a lone
    // glyph or caption is centred exactly.
    const int s = gw >= 1 && tw >= 1 ? 4 : 0;
    const int W = width();
    const int H = height();
    int gx = 0, gy = 0, tx = 0, ty = 0;
    switch (m_eLayout) {
    case kyfGlyphLeft:
        gx = (W - gw - s - tw) / 2; gy = (H - gh) / 2; tx = gx + gw + s; ty = (H - T) / 2;
        break;
    case kyfGlyphRight:
        tx = (W - gw - s - tw) / 2; ty = (H - T) / 2; gx = tx + tw + s; gy = (H - gh) / 2;
        break;
    case kyfGlyphTop:
        gx = (W - gw) / 2; gy = (H - gh - T - s) / 2; tx = (W - tw) / 2; ty = gy + gh + s;
        break;
    case kyfGlyphBottom:
        tx = (W - tw) / 2; ty = (H - gh - T - s) / 2; gx = (W - gw) / 2; gy = ty + T + s;
        break;
    }
    // The content moves one pixel right and down together with the pressed face.
    if (FPush) {
        gx += 1; gy += 1; tx += 1; ty += 1;
    }
    if (!m_Glyph.isNull())
        p.drawPixmap(gx, gy, m_Glyph);
    p.setFont(font());
    for (int i = 0; i < m_Caption.size(); ++i) {
        QRect line(tx, ty + i * l, tw, l);
        if (!isEnabled()) {
            const int lw = fm.horizontalAdvance(m_Caption[i]);
            const int d = m_eLayout == kyfGlyphLeft ? 0 : m_eLayout == kyfGlyphRight ? tw - lw : (tw - lw) / 2;
            line.setLeft(line.left() + d);
            p.setPen(palette().color(QPalette::Dark));
        } else {
            p.setPen(palette().color(QPalette::ButtonText));
        }
        p.drawText(line, Qt::AlignCenter | Qt::TextShowMnemonic, m_Caption[i]);
    }
}

void TkyfColorButton::mousePressEvent(QMouseEvent *Event)
{
    // A grouped button that is already down ignores the press; mouseReleaseEvent then decides
    // whether it may come up.
    if (Event->button() == Qt::LeftButton && isEnabled() && !m_bDown) {
        FPush = FF = true;
        update();
    }
}

void TkyfColorButton::mouseDoubleClickEvent(QMouseEvent *Event)
{
    // Qt sends a double click in place of the second press, so without this the second of two
    // quick clicks would not push the face in.
    mousePressEvent(Event);
}

void TkyfColorButton::mouseReleaseEvent(QMouseEvent *Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    const bool inside = rect().contains(Event->position().toPoint());
    const bool wasPushed = FPush;
    // An ungrouped button springs up wherever the mouse is let go. A grouped one that is up goes
    // down when released inside and lifts its neighbours; one that is already down comes up only
    // if m_bAllowAllUp is set, and otherwise stays down.
    if (m_nGroupIndex == 0) {
        m_bDown = FPush = FF = false;
    } else if (!inside) {
        m_bDown = FPush = FF = false;
    } else if (!m_bDown) {
        m_bDown = FPush = FF = true;
        NotifyGroup();
    } else if (m_bAllowAllUp) {
        m_bDown = FPush = FF = false;
    }
    if (FPush != wasPushed || m_nGroupIndex == 0)
        update();
    // Comes after the state changes, so an OnClick handler sees the new m_bDown. It also fires
    // when a grouped button stays down.
    if (inside)
        Click();
}

void TkyfColorButton::enterEvent(QEnterEvent *)
{
    FMouseInControl = true;
    // leaveEvent does not clear FF, so coming back with it set shows the pressed face again.
    const bool push = m_bDown || FF;
    if (push != FPush) {
        FPush = push;
        update();
    }
}

void TkyfColorButton::leaveEvent(QEvent *)
{
    FMouseInControl = false;
    // Once the mouse is gone only a grouped button that is down keeps its pressed face.
    const bool push = m_nGroupIndex != 0 && m_bDown;
    if (push != FPush) {
        FPush = push;
        update();
    }
}

void TkyfColorButton::changeEvent(QEvent *Event)
{
    if (Event->type() == QEvent::FontChange)
        BuildFaces();
    // DrawContent takes its pen colour from isEnabled() and its measures from the font, so either
    // change needs a repaint.
    if (Event->type() == QEvent::EnabledChange || Event->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(Event);
}

void TkyfColorButton::keyPressEvent(QKeyEvent *Event)
{
    // These keys stop here; other keys go on to QWidget, which leaves them to the parent.
    if (Event->key() == Qt::Key_Space || Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        Click();
        return;
    }
    QWidget::keyPressEvent(Event);
}

// The common end of mouse, key and shortcut clicks. It calls the handler and nothing more: the
// pressed state and the group are the business of mouseReleaseEvent and SetDown.
void TkyfColorButton::Click()
{
    if (isEnabled() && OnClick)
        OnClick();
}

// ---- TkyfShapedForm ----------------------------------------------------------------------

TkyfShapedForm::TkyfShapedForm(QWidget *Parent) : QWidget(Parent)
{
    resize(105, 105);
}

void TkyfShapedForm::SetPicture(const QImage &Value)
{
    // ShapeRegion reads whole rows as QRgb values, which holds only for a format of 32 bits per
    // pixel.
    m_Picture = Value.convertToFormat(QImage::Format_RGB32);
    if (!m_Picture.isNull())
        resize(m_Picture.size());
    update();
}

void TkyfShapedForm::SetActive(bool Value)
{
    FActive = Value;
    if (Value)
        SetRegion();
    else
        ResetRegion();
}

QRegion TkyfShapedForm::ShapeRegion() const
{
    if (m_Picture.isNull())
        return {};
    // Runs of pixels that differ from the background, each ended by the
    // next background pixel; a run that reaches the right edge ends nowhere.
    QImage mask(m_Picture.size(), QImage::Format_MonoLSB);
    // Set pixels are those of colour 1, black in a bitmap.
    mask.setColorTable({qRgb(0xFF, 0xFF, 0xFF), qRgb(0, 0, 0)});
    mask.fill(0);
    // The top left pixel defines the background, so that corner of the picture must lie outside
    // the shape.
    const QRgb background = m_Picture.pixel(0, 0);
    for (int y = 0; y < m_Picture.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(m_Picture.constScanLine(y));
        int start = -1;
        for (int x = 0; x < m_Picture.width(); ++x) {
            const bool ground = row[x] == background;
            if (!ground && start < 0) {
                start = x;
            } else if (ground && start >= 0) {
                // A run is written once its end is known. In a row whose pixels 2 and 3 differ and
                // whose pixel 4 is background, start is 2 and the loop sets 2 and 3.
                for (int i = start; i < x; ++i)
                    mask.setPixel(i, y, 1);
                start = -1;
            }
        }
    }
    // The mask is set on the window, so the region of a child is moved into window coordinates. A
    // form at (10, 20) in a panel at (5, 5) moves by (15, 25).
    QPoint offset = pos();
    for (QWidget *w = parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        offset += w->pos();
    return QRegion(QBitmap::fromImage(mask)).translated(offset);
}

void TkyfShapedForm::SetRegion()
{
    QWidget *form = window();
    // Has to be read before the flag is changed below, and before the check for a picture, because
    // ResetRegion puts this value back even if no picture shaped the window.
    FOldFrameless = form->windowFlags().testFlag(Qt::FramelessWindowHint);
    if (m_Picture.isNull())
        return;
    // Qt hides a visible window when its flags change, so the window has to be shown again
    // afterwards. The same goes for ResetRegion.
    if (form != this)
        form->setWindowFlag(Qt::FramelessWindowHint, true);
    // Where the platform has no window shapes the form stays a plain window.
    form->setMask(ShapeRegion());
}

void TkyfShapedForm::ResetRegion()
{
    QWidget *form = window();
    form->clearMask();
    if (form != this)
        form->setWindowFlag(Qt::FramelessWindowHint, FOldFrameless);
}

void TkyfShapedForm::paintEvent(QPaintEvent *)
{
    if (m_Picture.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, m_Picture);
}

void TkyfShapedForm::mousePressEvent(QMouseEvent *Event)
{
    if (!FActive || Event->button() != Qt::LeftButton)
        return;
    const QPoint at = Event->position().toPoint();
    // The area that drags the window is marked by colour: a press on a picture pixel equal to
    // FCColor counts as one on a caption. The valid() test comes first because the widget may be
    // larger than its picture.
    const bool caption = m_Picture.valid(at) && QColor(m_Picture.pixel(at)) == FCColor;
    // The native window handle is null until the window has been created, so it is tested before
    // use.
    if ((caption || FAlwaysMove) && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
}

void TkyfShapedForm::mouseDoubleClickEvent(QMouseEvent *)
{
    if (OnDblClick)
        OnDblClick();
}

// ---- TkyfProgressBar ---------------------------------------------------------------------

TkyfProgressBar::TkyfProgressBar(QWidget *Parent) : QWidget(Parent)
{
    resize(150, 16);
}

void TkyfProgressBar::SetMin(int Value)
{
    // SetMin and SetMax refuse a value that would cross the other end, so the order of calls
    // matters. To go from 0..100 to 200..300, set the maximum first; to go back, the minimum
    // first.
    if (Value > m_nMax || Value == m_nMin)
        return;
    m_nMin = Value;
    update();
}

void TkyfProgressBar::SetMax(int Value)
{
    if (Value < m_nMin || Value == m_nMax)
        return;
    m_nMax = Value;
    update();
}

// The position is stored as given, even outside the range. FillLength limits the bar, but the text
// does not: 150 in 0..100 fills the bar and reads "150 %".
void TkyfProgressBar::SetPosition(int Value)
{
    if (Value == m_nPosition)
        return;
    m_nPosition = Value;
    update();
}

void TkyfProgressBar::SetOrientation(TkyfPBOrientation Value)
{
    m_eOrientation = Value;
    update();
}

void TkyfProgressBar::SetStyle(TkyfPBStyle Value)
{
    m_eStyle = Value;
    update();
}

void TkyfProgressBar::SetBeginColor(const QColor &Value)
{
    m_BeginColor = Value;
    update();
}

void TkyfProgressBar::SetEndColor(const QColor &Value)
{
    m_EndColor = Value;
    update();
}

void TkyfProgressBar::SetBevelOuter(TkyfBevelOuter Value)
{
    m_eBevelOuter = Value;
    update();
}

void TkyfProgressBar::SetBarBevelOuter(TkyfBevelOuter Value)
{
    m_eBarBevelOuter = Value;
    update();
}

void TkyfProgressBar::SetGlyph(const QPixmap &Value)
{
    m_Glyph = Value;
    // Fits the thickness to the glyph: the 4 extra pixels are the 2 on each side that paintEvent
    // takes off for an outer bevel. The orientation decides which side is resized, so set it
    // before the glyph.
    if (!m_Glyph.isNull()) {
        if (m_eOrientation == orVertical)
            resize(m_Glyph.width() + 4, height());
        else
            resize(width(), m_Glyph.height() + 4);
    }
    update();
}

void TkyfProgressBar::SetShowText(bool Value)
{
    m_bShowText = Value;
    update();
}

void TkyfProgressBar::SetShowTextStyle(TkyfShowTextStyle Value)
{
    m_eShowTextStyle = Value;
    update();
}

QString TkyfProgressBar::Text() const
{
    if (m_eShowTextStyle == stsPosition)
        return QString::number(m_nPosition);
    // An empty range has nothing to share out: done once past its end.
    const int percent = m_nMax == m_nMin ? (m_nPosition > m_nMin ? 100 : 0)
                                         : RoundEven((m_nPosition - m_nMin) * 100.0 / (m_nMax - m_nMin));
    return QString::number(percent) + QStringLiteral(" %");
}

// Gives the filled pixels out of Inner. Position 25 in 0..100 with Inner 146 is 36.5, which rounds
// to 36. An empty range is settled before the division, and positions outside the range end at 0
// or Inner.
int TkyfProgressBar::FillLength(int Inner) const
{
    if (m_nPosition == m_nMin)
        return 0;
    if (m_nMax == m_nMin)
        return m_nPosition > m_nMin ? Inner : 0;
    return std::clamp(RoundEven(double(m_nPosition - m_nMin) * Inner / (m_nMax - m_nMin)), 0, Inner);
}

// A lowered bevel swaps the two colours of a raised one. The second colour is drawn last and so
// takes the top right and bottom left corners, where the lines meet.
void TkyfProgressBar::DrawBevel(QPainter &p, const QRect &R, TkyfBevelOuter Bevel) const
{
    if (Bevel == bvNone)
        return;
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor first = Bevel == bvLowered ? dark : light;
    const QColor second = Bevel == bvLowered ? light : dark;
    p.setPen(first);
    p.drawLine(R.topLeft(), R.topRight());
    p.drawLine(R.topLeft(), R.bottomLeft());
    p.setPen(second);
    p.drawLine(R.bottomLeft(), R.bottomRight());
    p.drawLine(R.topRight(), R.bottomRight());
}

// Everything is drawn into an image and copied to the widget in one step, so half-drawn states are
// not seen.
void TkyfProgressBar::paintEvent(QPaintEvent *)
{
    QImage canvas(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter p(&canvas);
    const QRect client = rect();
    p.fillRect(client, palette().color(backgroundRole()));
    DrawBevel(p, client, m_eBevelOuter);
    const QRect inner = m_eBevelOuter == bvNone ? client : client.adjusted(2, 2, -2, -2);
    const bool horizontal = m_eOrientation == orHorizontal;
    const int innerLength = horizontal ? inner.width() : inner.height();
    const int fill = FillLength(innerLength);
    if (fill > 0) {
        // A horizontal bar grows from the left, a vertical one from the bottom. The + 1 is there
        // because bottom() is the last row inside: with bottom 101 and fill 30 the bar covers rows
        // 72 to 101.
        const QRect bar = horizontal ? QRect(inner.left(), inner.top(), fill, inner.height())
                                     : QRect(inner.left(), inner.bottom() - fill + 1, inner.width(), fill);
        const int barLeft = bar.left();
        // barRight and barBottom lie one past the last pixel of the bar, unlike bar.right() and
        // bar.bottom().
        const int barRight = bar.left() + bar.width();
        const int barBottom = bar.top() + bar.height();
        switch (m_eStyle) {
        case sSolid:
            p.fillRect(bar, m_BeginColor);
            DrawBevel(p, bar, m_eBarBevelOuter);
            break;
        case sExSolid:
            if (horizontal)
                for (int x = barLeft; x < barRight; ++x) {
                    // The blend is measured against the whole inner width rather than the filled
                    // part, so a column keeps its colour as the bar grows, and EndColor is
                    // approached only near the maximum.
                    p.setPen(BlendColor(x - barLeft, inner.width(), m_BeginColor, m_EndColor));
                    p.drawLine(x, bar.top(), x, bar.bottom());
                }
            else
                for (int y = barBottom - 1; y >= bar.top(); --y) {
                    p.setPen(BlendColor(barBottom - y, inner.height(), m_BeginColor, m_EndColor));
                    p.drawLine(bar.left(), y, bar.right(), y);
                }
            DrawBevel(p, bar, m_eBarBevelOuter);
            break;
        case sRectangles:
        case sExRectangles: {
            const bool blend = m_eStyle == sExRectangles;
            // A segment is two thirds of the bar's thickness long, followed by a gap of 2. An
            // inner height of 12 gives a pitch of 10: 8 pixels painted, 2 left free.
            const int pitch = RoundEven(2.0 * (horizontal ? inner.height() : inner.width()) / 3) + 2;
            if (horizontal) {
                int last = barLeft;
                // Only whole segments are drawn. With barLeft 2, barRight 38 and pitch 10, x takes
                // 12, 22 and 32, and last ends at 32. A blended segment has a single colour, taken
                // at x.
                for (int x = barLeft + pitch; x < barRight; x += pitch) {
                    const QRect segment(QPoint(x - pitch, bar.top()), QPoint(x - 3, bar.bottom()));
                    p.fillRect(segment, blend ? BlendColor(x - barLeft, inner.width(), m_BeginColor, m_EndColor)
                                              : m_BeginColor);
                    DrawBevel(p, segment, m_eBarBevelOuter);
                    last = x;
                }
                // The remainder, 32 to 37 in that example, is filled only at the maximum, so a
                // finished bar reaches its end.
                if (m_nPosition >= m_nMax && last < barRight)
                    p.fillRect(QRect(QPoint(last, bar.top()), QPoint(barRight - 1, bar.bottom())),
                               blend ? BlendColor(last - barLeft, inner.width(), m_BeginColor, m_EndColor)
                                     : m_BeginColor);
            } else {
                int last = barBottom;
                // Counts upwards from the bottom. With barBottom 102 and pitch 10 the first y is
                // 91 and its segment covers rows 93 to 100; the next covers 83 to 90.
                for (int y = barBottom - 1 - pitch; y >= bar.top(); y -= pitch) {
                    const QRect segment(QPoint(bar.left(), y + 2), QPoint(bar.right(), y + pitch - 1));
                    p.fillRect(segment, blend ? BlendColor(barBottom - y, inner.height(), m_BeginColor, m_EndColor)
                                              : m_BeginColor);
                    DrawBevel(p, segment, m_eBarBevelOuter);
                    last = y;
                }
                if (m_nPosition >= m_nMax && last > bar.top())
                    p.fillRect(QRect(QPoint(bar.left(), bar.top()), QPoint(bar.right(), last)),
                               blend ? BlendColor(barBottom - last, inner.height(), m_BeginColor, m_EndColor)
                                     : m_BeginColor);
            }
            break;
        }
        case sPictures:
            // A pixmap that is not null is at least one pixel in each direction, so the loops
            // below move on.
            if (!m_Glyph.isNull()) {
                const int gw = m_Glyph.width();
                const int gh = m_Glyph.height();
                if (horizontal) {
                    int last = barLeft;
                    for (int x = barLeft + gw; x <= barRight; x += gw) {
                        p.drawPixmap(x - gw, bar.top(), m_Glyph);
                        last = x;
                    }
                    // Whole glyphs may leave a rest shorter than one glyph. At the maximum one
                    // more is drawn from where the last ended, to cover it.
                    if (m_nPosition == m_nMax)
                        p.drawPixmap(last, bar.top(), m_Glyph);
                } else {
                    int last = barBottom;
                    for (int y = barBottom - 1 - gh; y >= bar.top(); y -= gh) {
                        p.drawPixmap(bar.left(), y, m_Glyph);
                        last = y;
                    }
                    if (m_nPosition == m_nMax)
                        p.drawPixmap(bar.left(), last - gh, m_Glyph);
                }
            }
            break;
        }
    }
    if (m_bShowText) {
        const QString text = Text();
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        const QFontMetrics fm(font());
        const int tw = fm.horizontalAdvance(text);
        const int th = fm.height();
        if (horizontal) {
            p.drawText(QPoint((width() - tw) / 2, (height() - th) / 2 + fm.ascent()), text);
        } else {
            p.save();
            // After the quarter turn the text's height extends to the left, so the origin is the
            // right edge of the centred text: width 16 and text height 12 give x = 14.
            p.translate(th + (width() - th) / 2, (height() - tw) / 2);
            p.rotate(90);
            p.drawText(QPoint(0, fm.ascent()), text);
            p.restore();
        }
    }
    // Painting on the canvas is finished before the image is used as a source.
    p.end();
    QPainter(this).drawImage(0, 0, canvas);
}
