#pragma once
// The 13 x 13 pictures of the grid: the current-row arrow, the check mark of a
// marked row, both together, and the plus and minus boxes of expandable rows.
// One set serves every grid of the process; the first grid that acquires it
// draws the set and the last one that releases it frees it.

#include <QColor>
#include <QImage>

class TQivGridBitmaps
{
public:
    enum Kind { CURRENTBMP, CHECKEDBMP, CURRENTCHECKEDBMP, OUTPLUS, OUTMINUS, KindCount };
    static constexpr int Size = 13;

    static void Acquire();
    static void Release();
    static int Users();

    // The picture as drawn, on its opaque background; valid while acquired.
    static const QImage &Bitmap(Kind AKind);

    // A copy ready to draw: every pixel of the transparent colour becomes
    // transparent and every pure red pixel takes AMarkColor.
    static QImage Prepared(const QImage &ASource, QColor AMarkColor, QRgb ATransparent);
};
