/*
 * Paints the grid's small pictures pixel by pixel and shares one set of them among its users by
 * counting. The first Acquire builds the set and the last Release frees it, so a reference from
 * Bitmap must not be kept beyond that. Prepared returns a separate recoloured image that does not
 * depend on the set.
 */
#include "views/QivGridBitmaps.h"

#include <array>
#include <memory>

namespace {

constexpr QRgb Black = 0xFF000000;
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Silver = 0xFFC0C0C0;
constexpr QRgb Grey = 0xFF808080;
constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb Olive = 0xFF808000;

QImage Blank(QRgb background)
{
    QImage img(TQivGridBitmaps::Size, TQivGridBitmaps::Size, QImage::Format_RGB32);
    img.fill(background);
    return img;
}

// A black triangle pointing right, its tip at (tipX, 6), `depth` columns deep.
void Arrow(QImage &img, int tipX, int depth)
{
    for (int i = 0; i < depth; ++i) {
        const int x = tipX - i;
        // Column i is 2i + 1 pixels high: with tip 8 and depth 5, column 8 has only row 6 and
        // column 4 has rows 2 to 10.
        for (int y = 6 - i; y <= 6 + i; ++y)
            img.setPixel(x, y, Black);
    }
}

// A red check mark two pixels thick, with a grey shadow below its strokes.
void Check(QImage &img, int left)
{
    const int pts[][2] = {{0, 5}, {1, 6}, {2, 7}, {3, 6}, {4, 5}, {5, 4}, {6, 3}, {7, 2}};
    for (auto [dx, y] : pts) {
        const int x = left + dx;
        // A mark placed far to the right loses its last columns here instead of writing outside
        // the image.
        if (x >= TQivGridBitmaps::Size)
            continue;
        img.setPixel(x, y + 2, Grey);
        img.setPixel(x, y, Red);
        img.setPixel(x, y + 1, Red);
    }
}

// A white sign on olive, every white pixel outlined in black.
QImage SignBox(bool plus)
{
    QImage img = Blank(Olive);
    // The sign is laid out here first, so that the outline test can look at neighbours not yet
    // painted.
    bool core[TQivGridBitmaps::Size][TQivGridBitmaps::Size] = {};
    for (int i = 3; i <= 9; ++i) {
        core[6][i] = true; // row 6
        if (plus)
            core[i][6] = true; // column 6
    }
    for (int y = 0; y < TQivGridBitmaps::Size; ++y)
        for (int x = 0; x < TQivGridBitmaps::Size; ++x) {
            if (core[y][x]) {
                img.setPixel(x, y, White);
                continue;
            }
            bool nearCore = false;
            // Diagonal neighbours count too, so the corners are closed: the minus, in row 6 from
            // column 3 to 9, gets a black frame over rows 5 to 7 and columns 2 to 10. The inner
            // break leaves one loop only, hence the extra condition here.
            for (int dy = -1; dy <= 1 && !nearCore; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int yy = y + dy, xx = x + dx;
                    if (yy >= 0 && yy < TQivGridBitmaps::Size && xx >= 0 && xx < TQivGridBitmaps::Size &&
                        core[yy][xx]) {
                        nearCore = true;
                        break;
                    }
                }
            if (nearCore)
                img.setPixel(x, y, Black);
        }
    return img;
}

struct SharedSet
{
    std::array<QImage, TQivGridBitmaps::KindCount> Images;
};

int g_users = 0;
std::unique_ptr<SharedSet> g_set;

} // namespace

void TQivGridBitmaps::Acquire()
{
    if (g_users++ > 0)
        return;
    g_set = std::make_unique<SharedSet>();
    QImage current = Blank(Silver);
    Arrow(current, 8, 5);
    QImage checked = Blank(Silver);
    Check(checked, 2);
    // The arrow is smaller and further left here, filling columns 1 to 4, because the check mark
    // starts at column 5.
    QImage both = Blank(Silver);
    Arrow(both, 4, 4);
    Check(both, 5);
    g_set->Images[CURRENTBMP] = current;
    g_set->Images[CHECKEDBMP] = checked;
    g_set->Images[CURRENTCHECKEDBMP] = both;
    g_set->Images[OUTPLUS] = SignBox(true);
    g_set->Images[OUTMINUS] = SignBox(false);
}

void TQivGridBitmaps::Release()
{
    // An unmatched call is ignored; a count of -1 would make the next Acquire end at 0 with a live
    // set.
    if (g_users <= 0)
        return;
    if (--g_users == 0)
        g_set.reset();
}

int TQivGridBitmaps::Users()
{
    return g_users;
}

const QImage &TQivGridBitmaps::Bitmap(Kind AKind)
{
    // Being static, the empty image can be returned by reference when there is no set or the kind
    // is out of range.
    static const QImage none;
    if (!g_set || AKind < 0 || AKind >= KindCount)
        return none;
    return g_set->Images[AKind];
}

QImage TQivGridBitmaps::Prepared(const QImage &ASource, QColor AMarkColor, QRgb ATransparent)
{
    // The 32-bit format with alpha lets pixels become transparent and be accessed as QRgb below.
    QImage out = ASource.convertToFormat(QImage::Format_ARGB32);
    const QRgb mark = AMarkColor.rgb() | 0xFF000000;
    const QRgb transparent = ATransparent | 0xFF000000;
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb px = line[x] | 0xFF000000;
            // Both sides have full alpha, so only the colour decides. Transparency is tested
            // first: if red is the transparent colour, red pixels vanish and are not recoloured.
            if (px == transparent)
                line[x] = 0;
            else if (px == Red)
                line[x] = mark;
        }
    }
    return out;
}
