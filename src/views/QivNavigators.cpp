/*
 * Draws the glyphs of four step buttons, lays the buttons out in a bar, and turns clicks either
 * into plain callbacks or into steps through a list of values. In the list navigator a request
 * goes to the bound TNavDataList, which writes the new entry and the left and right flags straight
 * into the navigator; Apply then brings buttons and drop-down list in line, and Notify calls the
 * owner. The depth counter FInternalChanging, raised by BeginChange and lowered by EndChange,
 * decides which callbacks run. The drop-down list is filled later, by a posted ListUpdateEvent,
 * once the bar has been shown. Geometry is recomputed when the size differs from the one last
 * arranged for.
 */
#include "views/QivNavigators.h"

#include "core/StringLists.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QShowEvent>
#include <QToolButton>

#include <algorithm>

namespace {

// Hints of the buttons; the part after "|" is the long hint for a status bar.
const char16_t *const ButtonHints[4] = {
    u"На первый период|",
    u"На предыдущий период|",
    u"На следующий период|",
    u"На последний период|",
};

constexpr int GlyphHeight = 13;

// Paints the shape of a glyph with one colour, shifted by (dx, dy): a
// triangle 5 pixels deep and 9 high, pointing left or right, and for the
// outer buttons a bar 2 pixels wide beside it.
void PaintGlyphShape(QImage &img, TNavButtons button, QRgb colour, int dx, int dy)
{
    // The shift is added after col() has mirrored the column, so the highlight of a disabled glyph
    // falls to the lower right for both directions.
    auto put = [&](int x, int y) {
        x += dx;
        y += dy;
        if (x >= 0 && y >= 0 && x < img.width() && y < img.height())
            img.setPixel(x, y, colour);
    };
    // Rows run from mid - 4 to mid + 4, that is 2 to 10, which leaves room below for the highlight
    // shifted by one.
    constexpr int mid = GlyphHeight / 2; // 6
    const bool left = button == nb_First || button == nb_Prev;
    const bool bar = button == nb_First || button == nb_Last;
    const int w = img.width();
    // Left-pointing shapes are laid out from the left edge; right-pointing
    // ones are their mirror images.
    auto col = [&](int x) { return left ? x : w - 1 - x; };
    // Column of the triangle's point, counted from the side it points to. Without a bar it is 2;
    // with the bar in columns 2 and 3 it is 5, which keeps column 4 empty between them.
    int tip = 2;
    if (bar) {
        for (int y = mid - 4; y <= mid + 4; ++y) {
            put(col(2), y);
            put(col(3), y);
        }
        tip = 5;
    }
    // Column c holds 2 * c + 1 pixels: 1, 3, 5, 7, 9. For nb_Last, 14 wide, the point lies at 13 -
    // 5 = 8 and the base at column 4.
    for (int c = 0; c < 5; ++c)
        for (int y = mid - c; y <= mid + c; ++y)
            put(col(tip + c), y);
}

// Answers whether Qt has already created the widget's window, without forcing that creation as
// winId() would. A null pointer gives false.
bool HandleAllocated(const QWidget *w)
{
    return w && w->testAttribute(Qt::WA_WState_Created);
}

} // namespace

QImage NavButtonGlyph(TNavButtons button, bool enabled)
{
    const int w = (button == nb_First || button == nb_Last) ? 14 : 10;
    QImage img(w, GlyphHeight, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and the shapes cover just part of it, so the background
    // has to be cleared first.
    img.fill(Qt::transparent);
    if (enabled) {
        PaintGlyphShape(img, button, qRgb(0, 0, 0), 0, 0);
    } else {
        // Embossed: a white highlight one pixel down and right under the
        // shape in grey.
        PaintGlyphShape(img, button, qRgb(255, 255, 255), 1, 1);
        // Painted second, so that the grey covers the highlight where the two overlap and white
        // remains along the lower right edge.
        PaintGlyphShape(img, button, qRgb(128, 128, 128), 0, 0);
    }
    return img;
}

// ---------------------------------------------------------------------------
// TQivNavigatorBase

TQivNavigatorBase::TQivNavigatorBase(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(FTotalButtonsWidth, 25);
    // The enum value is the index into ButtonHints and ButtonsList and also goes into the object
    // name and the Tag property, so the order of TNavButtons and of the hints must stay the same.
    for (int k = nb_First; k <= nb_Last; ++k) {
        const auto nb = static_cast<TNavButtons>(k);
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("BN%1").arg(k));
        b->setProperty("Tag", k);
        // A click must not take the keyboard focus away from the widget that has it.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(Flat());
        QIcon icon;
        icon.addPixmap(QPixmap::fromImage(NavButtonGlyph(nb, true)), QIcon::Normal);
        icon.addPixmap(QPixmap::fromImage(NavButtonGlyph(nb, false)), QIcon::Disabled);
        b->setIcon(icon);
        b->setIconSize(QSize(nb == nb_First || nb == nb_Last ? 14 : 10, GlyphHeight));
        const QString hint = QString::fromUtf16(ButtonHints[k]);
        // The text before the bar becomes the tool tip, the rest the status tip, which is empty
        // for the present hints. For a hint without a bar indexOf gives -1, and both tips would
        // get the whole text.
        const qsizetype bar = hint.indexOf(u'|');
        b->setToolTip(hint.left(bar));
        b->setStatusTip(hint.mid(bar + 1));
        b->move(0, 1);
        b->installEventFilter(this);
        // ButtonClick is pure virtual here and is resolved when the click arrives, so the derived
        // class handles it.
        connect(b, &QToolButton::clicked, this, [this, nb] { ButtonClick(nb); });
        ButtonsList[k] = b;
    }
    // During this constructor virtual calls reach the base versions, so FitWidth and SetFlat
    // arrange and style the four buttons alone. A derived class has to set up its own parts in its
    // own constructor.
    FitWidth();
    SetFlat(false);
}

TQivNavigatorBase::~TQivNavigatorBase()
{
    // From here on GeometryLocked answers true and eventFilter stops forwarding mouse events to
    // the virtual handlers.
    FDestroying = true;
}

void TQivNavigatorBase::SetButtonsWidth(int w)
{
    if (w == FButtonsWidth)
        return;
    // Checked before any field is written, so a refused width leaves the bar as it was.
    if (w < 8)
        throw ERangeError(QStringLiteral("Too narrow buttons!"));
    FButtonsWidth = w;
    FTotalButtonsWidth = w * 4 + 4;
    FitWidth();
}

void TQivNavigatorBase::SetFlat(bool v)
{
    FCtl3D = !v;
    ApplyFlat();
}

void TQivNavigatorBase::ApplyFlat()
{
    for (QToolButton *b : ButtonsList)
        b->setAutoRaise(Flat());
}

QSize TQivNavigatorBase::sizeHint() const
{
    // The current size is the hint. Together with the Fixed policy this makes a layout keep the
    // size the bar gave itself, which is why a resize in FitWidth and SetBarWidth is followed by
    // updateGeometry.
    return size();
}

QSize TQivNavigatorBase::minimumSizeHint() const
{
    return size();
}

void TQivNavigatorBase::FitWidth()
{
    if (GeometryLocked())
        return;
    int w = FTotalButtonsWidth;
    if (FLeftPanelWidth > 0)
        w += FLeftPanelWidth + 4;
    // Recorded before the resize so that resizeEvent, when the height is unchanged, finds the
    // width already handled and leaves the arranging to the call below.
    FAlignedForWidth = w;
    resize(w, height());
    updateGeometry();
    ArrangeButtons();
}

void TQivNavigatorBase::SetBarWidth(int w)
{
    // A bar its window fixed at a width takes the new width as its fixed
    // one: the date panel shown beside the buttons widens the bar rather
    // than squeezing them.
    if (minimumWidth() == maximumWidth())
        setFixedWidth(w);
    resize(w, height());
    updateGeometry();
    // On a visible bar the resize above has already arranged the buttons through resizeEvent, and
    // the sizes then match. On a hidden one the event is still pending, so the work is done here.
    if (!GeometryLocked() && (width() != FAlignedForWidth || height() != FAlignedForHeight))
        ArrangeButtons();
}

void TQivNavigatorBase::ArrangeButtons()
{
    if (GeometryLocked())
        return;
    // With a panel of 124 the buttons start after 128 pixels. A bar 264 wide then gives (264 - 128
    // - 6) / 4 = 32 per button, the same as a bar of 136 without the panel. The division rounds
    // down, and a bar too narrow gives 0 rather than a negative width.
    int left = std::max(FLeftPanelWidth, 0);
    if (left > 0)
        left += 4;
    // The field, not the property: the bar keeps its width and the buttons
    // share what is left.
    FButtonsWidth = std::max((width() - left - 6) / 4, 0);
    const int h = std::max(height() - 2 * BevelWidth, 0);
    for (int k = nb_First; k <= nb_Last; ++k) {
        const QRect r(left + k * FButtonsWidth + 1, 1, FButtonsWidth, h);
        if (ButtonsList[k]->geometry() != r)
            ButtonsList[k]->setGeometry(r);
    }
    FAlignedForWidth = width();
    FAlignedForHeight = height();
}

void TQivNavigatorBase::UpdateButtons()
{
    ButtonsList[nb_First]->setEnabled(FLeftEnabled);
    ButtonsList[nb_Prev]->setEnabled(FLeftEnabled);
    ButtonsList[nb_Next]->setEnabled(FRightEnabled);
    ButtonsList[nb_Last]->setEnabled(FRightEnabled);
}

void TQivNavigatorBase::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (!GeometryLocked() && (width() != FAlignedForWidth || height() != FAlignedForHeight))
        ArrangeButtons();
}

// Watches the presses and releases of the four buttons without consuming them: the event goes on
// to the button afterwards. The handlers therefore run before the button reacts, and ButtonMouseUp
// comes before the ButtonClick of the same release.
bool TQivNavigatorBase::eventFilter(QObject *watched, QEvent *event)
{
    if (!FDestroying &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        for (int k = nb_First; k <= nb_Last; ++k) {
            if (watched != ButtonsList[k])
                continue;
            auto *me = static_cast<QMouseEvent *>(event);
            if (event->type() == QEvent::MouseButtonPress)
                ButtonMouseDown(static_cast<TNavButtons>(k), me);
            else
                ButtonMouseUp(static_cast<TNavButtons>(k), me);
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// TQivNavigator

TQivNavigator::TQivNavigator(QWidget *parent) : TQivNavigatorBase(parent)
{
    FRightEnabled = true;
    FLeftEnabled = true;
    UpdateButtons();
}

void TQivNavigator::SetRightEnabled(bool v)
{
    if (v == FRightEnabled)
        return;
    FRightEnabled = v;
    UpdateButtons();
}

void TQivNavigator::SetLeftEnabled(bool v)
{
    if (v == FLeftEnabled)
        return;
    FLeftEnabled = v;
    UpdateButtons();
}

bool TQivNavigator::PerformButtons(TNavButtons NavButton, QEvent *event)
{
    // Delivered at once and through eventFilter, so a mouse press sent this way also raises
    // OnMouseDown. The caller keeps ownership of the event.
    return QCoreApplication::sendEvent(ButtonsList[NavButton], event);
}

void TQivNavigator::ButtonMouseDown(TNavButtons button, QMouseEvent *event)
{
    if (OnMouseDown) {
        // The position is relative to the button, not to the bar.
        const QPoint p = event->position().toPoint();
        OnMouseDown(this, button, event->button(), event->modifiers(), p.x(), p.y());
    }
}

void TQivNavigator::ButtonMouseUp(TNavButtons button, QMouseEvent *event)
{
    if (OnMouseUp) {
        const QPoint p = event->position().toPoint();
        OnMouseUp(this, button, event->button(), event->modifiers(), p.x(), p.y());
    }
}

void TQivNavigator::ButtonClick(TNavButtons button)
{
    if (OnButtonClick)
        OnButtonClick(this, button);
}

// ---------------------------------------------------------------------------
// Value lists

void TNavDataList::Select(const TNavSelectedValue &v, bool left, bool right)
{
    // Writes state alone; the buttons on screen change when the navigator's Apply calls
    // UpdateButtons.
    Widget->FCurrent = v;
    Widget->FLeftEnabled = left;
    Widget->FRightEnabled = right;
}

void TDummyList::UpdateWidget()
{
    // The emptied combo has a count of 0, so the UpdateComboEnabled that follows in event()
    // disables it.
    if (HandleAllocated(Widget->FDatesList))
        Widget->FDatesList->clear();
    Widget->FCurrent = TNavSelectedValue{};
    Widget->FPrevious = TNavSelectedValue{};
    Widget->FLeftEnabled = false;
    Widget->FRightEnabled = false;
}

TRangeList::TRangeList(TQivNavigatorList *widget, int MinValue, int MaxValue, int Delta)
    : TNavDataList(widget), MaxValue(MaxValue), MinValue(MinValue), Delta(Delta)
{
    // SetByValue divides by Delta and clamps between the two limits, so both conditions must hold
    // from the start. Equal limits are allowed and give a single entry with both directions
    // disabled.
    if (MaxValue < MinValue || Delta < 1)
        throw ERangeError(QString::fromLatin1(widget->metaObject()->className()) +
                          QStringLiteral(": NavButtons: min:%1  max:%2  step:%3")
                              .arg(MinValue)
                              .arg(MaxValue)
                              .arg(Delta));
}

bool TRangeList::SetByIndex(int Index)
{
    if (Index < 0)
        return false;
    // Wide arithmetic: a far position must be refused, not wrap around.
    const qint64 v = qint64(Index) * Delta + MinValue;
    if (v >= qint64(MaxValue) + Delta)
        return false;
    return SetByValue(int(v));
}

bool TRangeList::SetByValue(int Value)
{
    // A value less than one step outside the range is pulled to the nearest limit, one further
    // away is refused. For 0 to 10 with step 4, 12 becomes 10 and -3 becomes 0, while 14 and -4
    // are refused. The index is the whole number of steps from MinValue, so 10 gets index 2.
    const qint64 v = Value;
    if (v >= qint64(MaxValue) + Delta || v <= qint64(MinValue) - Delta)
        return false;
    const int c = std::clamp(Value, MinValue, MaxValue);
    Select({int((qint64(c) - MinValue) / Delta), c, QString::number(c)}, c > MinValue, c < MaxValue);
    return true;
}

bool TRangeList::Adjust(TNavButtons Button)
{
    // Steps start from the current value and stop at the limits: for 0 to 10 with step 4, Next
    // from 8 gives 10. First and Last do not look at the current value and so succeed even when it
    // is already there.
    const int cur = Widget->FCurrent.LookupValue;
    int v = 0;
    switch (Button) {
    case nb_First:
        v = MinValue;
        break;
    case nb_Prev:
        if (cur <= MinValue)
            return false;
        v = int(std::max(qint64(cur) - Delta, qint64(MinValue)));
        break;
    case nb_Next:
        if (cur >= MaxValue)
            return false;
        v = int(std::min(qint64(cur) + Delta, qint64(MaxValue)));
        break;
    case nb_Last:
        v = MaxValue;
        break;
    }
    return SetByValue(v);
}

void TRangeList::UpdateWidget()
{
    // A range never shows the drop-down list.
    Widget->SetDatePanelVisible(false);
}

TListList::TListList(TQivNavigatorList *widget, QList<TNavNamedDate> NamedDates)
    : TNavDataList(widget), NamedDates(std::move(NamedDates))
{
    // The parameter hides the member of the same name and has just been moved from, so the member
    // must be named through this.
    if (this->NamedDates.isEmpty())
        throw ERangeError(QString::fromLatin1(widget->metaObject()->className()) +
                          QStringLiteral(": NavButtons: Empty List"));
}

bool TListList::SetByIndex(int Index)
{
    const int last = int(NamedDates.size()) - 1;
    if (Index < 0 || Index > last)
        return false;
    // The combo may still be empty or hold the entries of an earlier list, because it is filled by
    // a later event. Until then the position is kept in FCurrent alone, and UpdateWidget takes it
    // from there.
    if (HandleAllocated(Widget) && HandleAllocated(Widget->FDatesList) &&
        Index < Widget->FDatesList->count())
        Widget->FDatesList->setCurrentIndex(Index);
    Select({Index, NamedDates[Index].first, NamedDates[Index].second}, Index > 0, Index < last);
    return true;
}

bool TListList::SetByValue(int Value)
{
    // The first entry with the key wins; later ones with the same key can be reached by index or
    // by stepping.
    for (qsizetype i = 0; i < NamedDates.size(); ++i)
        if (NamedDates[i].first == Value)
            return SetByIndex(int(i));
    return false;
}

bool TListList::Adjust(TNavButtons Button)
{
    const int last = int(NamedDates.size()) - 1;
    int i = 0;
    switch (Button) {
    case nb_First:
        i = 0;
        break;
    case nb_Prev:
        i = Widget->FCurrent.ZeroIndex - 1;
        break;
    case nb_Next:
        i = Widget->FCurrent.ZeroIndex + 1;
        break;
    case nb_Last:
        i = last;
        break;
    }
    // Prev at index 0 gives -1 and Next at the last entry gives last + 1; both are refused here
    // without touching the selection.
    if (i < 0 || i > last)
        return false;
    return SetByIndex(i);
}

void TListList::UpdateWidget()
{
    QComboBox *combo = Widget->FDatesList;
    if (!combo->parentWidget())
        combo->setParent(Widget);
    {
        // Clearing and refilling moves the combo's current index; the blocker keeps these passing
        // states from anyone listening to its signals.
        const QSignalBlocker block(combo);
        combo->setUpdatesEnabled(false);
        combo->clear();
        for (const TNavNamedDate &d : NamedDates)
            combo->addItem(d.second, d.first);
        combo->setUpdatesEnabled(true);
    }
    // Shown after filling, because the enabling of the combo depends on its number of entries.
    Widget->SetDatePanelVisible(true);
    // Adding items to an empty combo makes the first one current, so the navigator's own selection
    // has to be set again.
    const int i = Widget->FCurrent.ZeroIndex;
    if (i >= 0 && i < combo->count())
        combo->setCurrentIndex(i);
}

// ---------------------------------------------------------------------------
// TQivNavigatorList

TQivNavigatorList::TQivNavigatorList(QWidget *parent) : TQivNavigatorBase(parent)
{
    FDatesList = new QComboBox(this);
    FDatesList->setObjectName(QStringLiteral("DatesList"));
    FDatesList->hide();
    FDatesList->setEnabled(false);
    FDatesList->setFocusPolicy(Qt::ClickFocus); // no tab stop
    FDatesList->setEditable(false);             // a list to pick from, nothing to type
    FDatesList->resize(FDatePanelWidth, FDatesList->sizeHint().height());
    // activated comes from a choice made by the user, not from setCurrentIndex, so the program can
    // move the combo without getting back into DatesListCloseUp.
    connect(FDatesList, &QComboBox::activated, this, &TQivNavigatorList::DatesListCloseUp);
    // Stands in until InitDates binds a real list, so the methods can use FList without a null
    // test.
    FList = std::make_unique<TDummyList>(this);
    UpdateButtons();
}

TQivNavigatorList::~TQivNavigatorList()
{
    // Set before the list is released, so that event() and the geometry code leave the navigator
    // alone from here on.
    FDestroying = true;
    FList.reset();
}

void TQivNavigatorList::BindList(std::unique_ptr<TNavDataList> list)
{
    FList = std::move(list);
    // Posted rather than called, so the combo is filled after AfterInit has selected the first
    // entry. Before the first show nothing is posted, since showEvent does it. The event names no
    // list: whichever one is bound on arrival is used.
    if (FWindowCreated)
        QCoreApplication::postEvent(this, new QEvent(QEvent::Type(ListUpdateEvent)));
}

void TQivNavigatorList::AfterInit()
{
    // Index 0 exists in both kinds of list that InitDates binds, so the result needs no test. The
    // owner is not notified, and FPrevious keeps its value.
    FList->SetByIndex(0);
    ArrangeButtons();
    Apply(true, true);
}

// The new list is built, and so checked, before the old one is dropped: a
// refused range or an empty list leaves the navigator as it was.
void TQivNavigatorList::InitDates(int MinValue, int MaxValue, int Delta)
{
    auto list = std::make_unique<TRangeList>(this, MinValue, MaxValue, Delta);
    BindList(std::move(list));
    AfterInit();
}

void TQivNavigatorList::InitDates(const QList<TNavNamedDate> &NamedDates)
{
    auto list = std::make_unique<TListList>(this, NamedDates);
    BindList(std::move(list));
    AfterInit();
}

void TQivNavigatorList::InitDates(const TStringList &NamedDates)
{
    QList<TNavNamedDate> pairs;
    pairs.reserve(NamedDates.Count());
    for (int i = 0; i < NamedDates.Count(); ++i)
        pairs.append({int(NamedDates.Objects(i)), NamedDates.Strings(i)});
    InitDates(pairs);
}

void TQivNavigatorList::InitDates(const QStringList &NamedDates)
{
    QList<TNavNamedDate> pairs;
    pairs.reserve(NamedDates.size());
    for (qsizetype i = 0; i < NamedDates.size(); ++i)
        pairs.append({int(i + 1), NamedDates[i]});
    InitDates(pairs);
}

void TQivNavigatorList::BeginChange()
{
    // The outermost call alone records the old selection, so the nested change inside ButtonClick
    // still leaves the entry from before the click in FPrevious.
    if (FInternalChanging++ == 0)
        FPrevious = FCurrent;
}

void TQivNavigatorList::EndChange()
{
    --FInternalChanging;
}

void TQivNavigatorList::Notify()
{
    // At depth 0 both callbacks run, which marks a change by the user; at depth 1, a change by the
    // program, OnChange alone; deeper, neither.
    if (FInternalChanging == 0 && OnUserChange)
        OnUserChange(this);
    if (FInternalChanging < 2 && OnChange)
        OnChange(this);
}

// A refused selection changes nothing and tells nobody.
void TQivNavigatorList::Apply(bool changed, bool silent)
{
    if (!changed)
        return;
    UpdateButtons();
    if (FDatesList->isVisible() && FDatesList->currentIndex() != FCurrent.ZeroIndex) {
        // Raised while the combo is moved, so that a reaction to its signals that changes the
        // navigator is not reported as a change by the user. The guard lowers it again even when
        // an exception leaves the block.
        ++FInternalChanging;
        struct Restore {
            int &d;
            ~Restore() { --d; }
        } restore{FInternalChanging};
        FDatesList->setCurrentIndex(FCurrent.ZeroIndex);
    }
    if (!silent)
        Notify();
}

bool TQivNavigatorList::TryAdjustDate(TNavButtons Direction)
{
    BeginChange();
    // Calls EndChange on leaving the method, also when a callback run by Apply throws; a count
    // left too high would silence later notifications.
    struct End {
        TQivNavigatorList *n;
        ~End() { n->EndChange(); }
    } end{this};
    const bool r = FList->Adjust(Direction);
    Apply(r, false);
    return r;
}

void TQivNavigatorList::SetDate0Index(int i)
{
    BeginChange();
    struct End {
        TQivNavigatorList *n;
        ~End() { n->EndChange(); }
    } end{this};
    Apply(FList->SetByIndex(i), false);
}

void TQivNavigatorList::SetLookupDateValue(int v)
{
    BeginChange();
    struct End {
        TQivNavigatorList *n;
        ~End() { n->EndChange(); }
    } end{this};
    Apply(FList->SetByValue(v), false);
}

// The extra BeginChange puts TryAdjustDate at depth 2, where its own Notify stays silent. Once the
// block has closed, the depth is back to 0 and a single Notify raises OnUserChange and then
// OnChange. Calling Notify inside the block would lose OnUserChange.
void TQivNavigatorList::ButtonClick(TNavButtons button)
{
    bool moved = false;
    {
        BeginChange();
        struct End {
            TQivNavigatorList *n;
            ~End() { n->EndChange(); }
        } end{this};
        moved = TryAdjustDate(button);
    }
    if (moved)
        Notify();
}

void TQivNavigatorList::DatesListCloseUp(int index)
{
    if (!FDatePanelVisible || !FDatesList->isEnabled() || !FDatesList->isVisible() || index < 0)
        return;
    bool r = false;
    {
        BeginChange();
        struct End {
            TQivNavigatorList *n;
            ~End() { n->EndChange(); }
        } end{this};
        // Selects by the key stored with the item. The block ends before Apply, so Notify runs at
        // depth 0 and raises both callbacks, as after a button click.
        r = FList->SetByValue(FDatesList->itemData(index).toInt());
    }
    Apply(r, false);
}

void TQivNavigatorList::UpdateComboEnabled()
{
    // With fewer than two entries there is nothing to choose, so the combo stays disabled even
    // while it is shown.
    FDatesList->setEnabled(FDatePanelVisible && HandleAllocated(FDatesList) &&
                           FDatesList->count() > 1);
}

void TQivNavigatorList::UpdateButtons()
{
    TQivNavigatorBase::UpdateButtons();
    if (FDatesList)
        UpdateComboEnabled();
}

void TQivNavigatorList::ApplyFlat()
{
    TQivNavigatorBase::ApplyFlat();
    if (FDatesList)
        FDatesList->setFrame(!Flat());
}

void TQivNavigatorList::ArrangeButtons()
{
    if (GeometryLocked())
        return;
    if (FDatesList) {
        // Must be set before the base version runs, which places the buttons to the right of this
        // width. With a panel of 124 the combo covers x from 4 to 123 and the first button starts
        // at 129.
        FLeftPanelWidth = FDatePanelVisible ? FDatePanelWidth : 0;
        UpdateComboEnabled();
        FDatesList->setVisible(FDatePanelVisible);
        if (FDatePanelVisible) {
            if (FDatesList->parentWidget() != this)
                FDatesList->setParent(this);
            const int ch = FDatesList->height();
            FDatesList->setGeometry(4, (height() - ch) / 2, FLeftPanelWidth - 4, ch);
        }
    }
    TQivNavigatorBase::ArrangeButtons();
}

void TQivNavigatorList::SetDatePanelVisible(bool v)
{
    if (v == FDatePanelVisible)
        return;
    FDatePanelVisible = v;
    FDatesList->setVisible(v);
    FLeftPanelWidth = v ? FDatePanelWidth : 0;
    // The 4 is the gap ArrangeButtons leaves after the panel. With a panel of 124 a bar of 136
    // grows to 264, and hiding the panel takes it back to 136.
    const int delta = FDatePanelWidth + 4;
    SetBarWidth(width() + (v ? delta : -delta));
    UpdateButtons();
}

void TQivNavigatorList::SetDatePanelWidth(int w)
{
    FDatePanelWidth = w;
    if (FDatePanelVisible) {
        // The bar keeps its width, so the buttons give or take the difference: in a bar of 264 a
        // panel of 150 leaves (264 - 154 - 6) / 4 = 26 pixels for each.
        FLeftPanelWidth = w;
        FAlignedForWidth = -1;
        ArrangeButtons();
    }
}

void TQivNavigatorList::showEvent(QShowEvent *event)
{
    TQivNavigatorBase::showEvent(event);
    // Done at the first show alone; later lists post their own event from BindList.
    if (!FWindowCreated) {
        FWindowCreated = true;
        QCoreApplication::postEvent(this, new QEvent(QEvent::Type(ListUpdateEvent)));
    }
}

bool TQivNavigatorList::event(QEvent *event)
{
    if (event->type() == QEvent::Type(ListUpdateEvent)) {
        // The event may arrive long after it was posted, so the state is tested now. It is
        // consumed in either case.
        if (!FDestroying && FList) {
            FList->UpdateWidget();
            UpdateComboEnabled();
        }
        return true;
    }
    return TQivNavigatorBase::event(event);
}
