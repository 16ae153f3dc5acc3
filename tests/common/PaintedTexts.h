#pragma once
// The texts a widget paints, as a user reads them on the screen: the widget is
// rendered onto a device whose paint engine keeps every text item with the
// place it was drawn at, so a test can read a cell's figure by value.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <QWidget>

#include <memory>
#include <vector>

struct PaintedText {
    QString Text;
    QPointF At;  // the baseline's start, in the rendered widget's coordinates
    QRectF Box;  // the text's extent (advance by ascent and descent), same coordinates
    // The clip the text was drawn under, in the same coordinates; null when
    // nothing clipped it.
    QRectF Clip;
    // Whether the clip hid part of the text (more than half a pixel).
    bool Cut() const
    {
        if (Clip.isNull())
            return false;
        // A trailing blank may stand past the clip unseen.
        const double blank = Text.endsWith(u' ') ? 5 : 0.5;
        return Box.left() < Clip.left() - 0.5 || Box.right() > Clip.right() + blank || Box.top() < Clip.top() - 0.5 ||
               Box.bottom() > Clip.bottom() + 0.5;
    }
};

class TextRecordingEngine : public QPaintEngine
{
public:
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    std::vector<PaintedText> Texts;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &State) override
    {
        const QPaintEngine::DirtyFlags dirty = State.state();
        if (dirty & QPaintEngine::DirtyTransform)
            m_transform = State.transform();
        if (dirty & QPaintEngine::DirtyClipEnabled)
            m_clipEnabled = State.isClipEnabled();
        if (dirty & QPaintEngine::DirtyClipRegion)
            Clip(State.clipOperation(), m_transform.map(State.clipRegion()).boundingRect());
        if (dirty & QPaintEngine::DirtyClipPath)
            Clip(State.clipOperation(), m_transform.map(State.clipPath()).boundingRect());
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawTextItem(const QPointF &P, const QTextItem &Item) override
    {
        const QRectF box = m_transform.mapRect(
            QRectF(P.x(), P.y() - Item.ascent(), Item.width(), Item.ascent() + Item.descent()));
        Texts.push_back({Item.text(), m_transform.map(P), box, m_clipEnabled ? m_clip : QRectF()});
    }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawRects(const QRectF *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPoints(const QPointF *, int) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    Type type() const override { return QPaintEngine::User; }

private:
    void Clip(Qt::ClipOperation Operation, const QRectF &Rect)
    {
        switch (Operation) {
        case Qt::NoClip:
            m_clip = QRectF();
            m_clipEnabled = false;
            return;
        case Qt::ReplaceClip:
            m_clip = Rect;
            break;
        case Qt::IntersectClip:
            m_clip = m_clip.isNull() ? Rect : m_clip.intersected(Rect);
            break;
        }
        m_clipEnabled = true;
    }

    QTransform m_transform;
    QRectF m_clip;
    bool m_clipEnabled = false;
};

class TextRecordingDevice : public QPaintDevice
{
public:
    explicit TextRecordingDevice(QSize Size) : m_size(Size) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }
    std::vector<PaintedText> &Texts() const { return m_engine.Texts; }

protected:
    int metric(PaintDeviceMetric Metric) const override
    {
        switch (Metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 1;
        }
    }

private:
    QSize m_size;
    mutable TextRecordingEngine m_engine;
};

// Every text Widget paints, with the place it was painted at.
inline std::vector<PaintedText> PaintedTexts(QWidget *Widget)
{
    TextRecordingDevice device(Widget->size());
    Widget->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return device.Texts();
}

// The texts painted inside Rect of Widget (in the widget's coordinates).
inline QStringList PaintedTextsIn(QWidget *Widget, const QRect &Rect)
{
    QStringList texts;
    for (const PaintedText &t : PaintedTexts(Widget))
        if (Rect.contains(t.At.toPoint()))
            texts << t.Text;
    return texts;
}
