/*
 * Converts a stored colour to a QColor, by a palette lookup when the top bit is set and by
 * splitting the three colour bytes otherwise.
 */
#include "views/ViewColors.h"

#include <QApplication>
#include <QPalette>

QColor ColorToQColor(TColor Color)
{
    const quint32 value = quint32(Color);
    if (value & 0x80000000u) {
        const QPalette palette = QApplication::palette();
        // Only the low byte selects the role: clHighlight, 0xFF00000D, gives 13 and so the
        // palette's Highlight.
        switch (value & 0xFFu) {
        case 5:
            return palette.color(QPalette::Base);
        case 13:
            return palette.color(QPalette::Highlight);
        case 14:
            return palette.color(QPalette::HighlightedText);
        case 15:
            return palette.color(QPalette::Button);
        case 16:
            return palette.color(QPalette::Dark);
        case 17:
            return palette.color(QPalette::Disabled, QPalette::Text);
        case 20:
            return palette.color(QPalette::Light);
        case 24:
            return palette.color(QPalette::ToolTipBase);
        default:
            return palette.color(QPalette::WindowText);
        }
    }
    // For clTeal, 0x808000, this yields red 0, green 128 and blue 128.
    return QColor(int(value & 0xFFu), int((value >> 8) & 0xFFu), int((value >> 16) & 0xFFu));
}
