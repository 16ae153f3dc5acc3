#pragma once
// Measuring texts in a grid's font outside a paint event (column widths and
// row heights are computed before anything is drawn).

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

// A painter on a one-pixel image carrying the given font, for the reflectors'
// measuring calls that take a painter.
class TMeasureCanvas
{
public:
    explicit TMeasureCanvas(const QFont &Font) : FImage(1, 1, QImage::Format_ARGB32), FPainter(&FImage)
    {
        FPainter.setFont(Font);
    }
    TMeasureCanvas(const TMeasureCanvas &) = delete;
    TMeasureCanvas &operator=(const TMeasureCanvas &) = delete;
    QPainter *Canvas() { return &FPainter; }

private:
    QImage FImage;
    QPainter FPainter;
};

inline int TextWidth(const QFont &Font, const QString &Text)
{
    return QFontMetrics(Font).horizontalAdvance(Text);
}
