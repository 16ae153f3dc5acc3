#pragma once
// Value types shared by the grid control, its geometry and its editor: the
// option and draw-state sets, cell coordinates, the error class and the event
// signatures that owners of a grid assign.

#include "core/Exceptions.h"

#include <QChar>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>

// A set over an enumeration whose members are numbered 0..31 in declaration
// order; the member's number is its bit.
template <typename E>
class TQivSet
{
public:
    constexpr TQivSet() = default;
    constexpr TQivSet(std::initializer_list<E> members)
    {
        for (E m : members)
            FBits |= Bit(m);
    }
    static constexpr TQivSet FromBits(std::uint32_t bits)
    {
        TQivSet s;
        s.FBits = bits;
        return s;
    }
    constexpr bool Contains(E m) const { return (FBits & Bit(m)) != 0; }
    constexpr TQivSet &Include(E m) { FBits |= Bit(m); return *this; }
    constexpr TQivSet &Exclude(E m) { FBits &= ~Bit(m); return *this; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr std::uint32_t Bits() const { return FBits; }
    constexpr TQivSet operator+(TQivSet o) const { return FromBits(FBits | o.FBits); }
    constexpr TQivSet operator-(TQivSet o) const { return FromBits(FBits & ~o.FBits); }
    constexpr TQivSet operator*(TQivSet o) const { return FromBits(FBits & o.FBits); }
    constexpr bool operator==(const TQivSet &) const = default;

private:
    static constexpr std::uint32_t Bit(E m) { return std::uint32_t(1) << static_cast<unsigned>(m); }
    std::uint32_t FBits = 0;
};

enum TQivGridOption : unsigned {
    goFixedVertLine,
    goFixedHorzLine,
    goVertLine,
    goHorzLine,
    goRangeSelect,
    goDrawFocusSelected,
    goRowSizing,
    goColSizing,
    goRowMoving,
    goColMoving,
    goEditing,
    goTabs,
    goRowSelect,
    goAlwaysShowEditor,
    goThumbTracking,
    goPartSizeSync,
    goDrawFixedLines,
};
using TQivGridOptions = TQivSet<TQivGridOption>;

enum TQivGridDrawFlag : unsigned { gdSelected, gdFocused, gdFixed, gdHeader, gdFooter, gdIndicator };
using TQivGridDrawState = TQivSet<TQivGridDrawFlag>;

enum TQivGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };

enum TQivScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TQivBorderStyle { bsNone, bsSingle };

// Requests of a scroll bar, as the bar reports them.
enum TQivScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };

// Directions of automatic scrolling while the mouse selects.
enum TQivScrollDirection : unsigned { sdLeft, sdRight, sdUp, sdDown };
using TQivScrollDirections = TQivSet<TQivScrollDirection>;

struct TGridCoord
{
    int X = 0; // column
    int Y = 0; // row
    constexpr bool operator==(const TGridCoord &) const = default;
};

struct TGridRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    constexpr bool operator==(const TGridRect &) const = default;
    constexpr bool Contains(int col, int row) const
    {
        return col >= Left && col <= Right && row >= Top && row <= Bottom;
    }
};

// Raised for every invalid operation on a grid; carries the texts below.
KVOR_DECLARE_EXCEPTION(EInvalidGridOperation, Exception)

namespace QivGridText {
inline QString IndexOutOfRange() { return QStringLiteral("Grid index out of range"); }
inline QString TooManyDeleted() { return QStringLiteral("Too many rows or columns deleted"); }
inline QString GridTooLarge() { return QStringLiteral("Grid too large for operation"); }
inline QString FixedColTooBig() { return QStringLiteral("Fixed column count must be less than column count"); }
inline QString FixedRowTooBig() { return QStringLiteral("Fixed row count must be less than row count"); }
} // namespace QivGridText

class TQivCustomGrid;

// Events of the grid. The sender is the grid that raises the event.
using TQivNotifyEvent = std::function<void(TQivCustomGrid *Sender)>;
using TQivDrawCellEvent =
    std::function<void(TQivCustomGrid *Sender, int ACol, int ARow, const QRect &Rect, TQivGridDrawState State)>;
using TSelectCellEvent = std::function<void(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanSelect)>;
using TEditCellEvent = std::function<void(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit)>;
using TGetEditEvent = std::function<void(TQivCustomGrid *Sender, int ACol, int ARow, QString &Value)>;
using TSetEditEvent = std::function<void(TQivCustomGrid *Sender, int ACol, int ARow, const QString &Value)>;
using TEditFinishedEvent =
    std::function<void(TQivCustomGrid *Sender, int ACol, int ARow, const QString &Value, bool Ok)>;
using TMovedEvent = std::function<void(TQivCustomGrid *Sender, int FromIndex, int ToIndex)>;
using TQivSelectionChangedEvent = std::function<void(TQivCustomGrid *Sender, int ACol, int ARow)>;
using TQivRowMarkEvent = std::function<void(TQivCustomGrid *Sender, int ARow, bool &CanMark)>;
using TQivRowMarkChangedEvent = std::function<void(TQivCustomGrid *Sender, int Row, bool Marked)>;
using TGetBooleanRowPropertyEvent = std::function<void(TQivCustomGrid *Sender, int ARow, bool &AValue)>;
using TGetIntegerRowPropertyEvent = std::function<void(TQivCustomGrid *Sender, int ARow, int &AValue)>;
using TOnChangeStateEvent = std::function<void(TQivCustomGrid *Sender, int ARow)>;
// Platform events the grid passes on: keys as Qt key codes (0 = consumed),
// characters as QChar (null = consumed).
using TQivKeyEvent = std::function<void(TQivCustomGrid *Sender, int &Key, Qt::KeyboardModifiers Shift)>;
using TQivKeyPressEvent = std::function<void(TQivCustomGrid *Sender, QChar &Key)>;
// The shift state of a mouse event: the keys held, and whether the press is
// the second press of a double click.
struct TQivShiftState {
    Qt::KeyboardModifiers Keys;
    bool Double = false;
};
using TQivMouseEvent =
    std::function<void(TQivCustomGrid *Sender, Qt::MouseButton Button, TQivShiftState Shift, int X, int Y)>;
