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
        if (State.state() & QPaintEngine::DirtyTransform)
            m_transform = State.transform();
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawTextItem(const QPointF &P, const QTextItem &Item) override
    {
        Texts.push_back({Item.text(), m_transform.map(P)});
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
    QTransform m_transform;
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
