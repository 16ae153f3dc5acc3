#pragma once
// Navigator panels: small button bars that grid windows put in their tool bar
// to step through periods (first, previous, next, last).
//
//   TQivNavigatorBase   the bar with its four buttons and their geometry;
//   TQivNavigator       reports clicks and presses as events, its owner
//                       enables the left and right pairs;
//   TQivNavigatorList   binds the bar to a list of values (an integer range
//                       with a step or keyed texts), keeps the selected entry
//                       and may show the entries in a drop-down list at its
//                       left (the date panel).

#include "core/Exceptions.h"

#include <QFrame>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QComboBox;
class TStringList;
class QEvent;
class QMouseEvent;
class QToolButton;

// A button's tag is its position in this order.
enum TNavButtons { nb_First, nb_Prev, nb_Next, nb_Last };

// The glyph of a navigator button, drawn here: black shapes on a transparent
// background for the enabled state, the embossed grey form for the disabled
// one. First and last are 14 x 13 (bar and triangle), previous and next
// 10 x 13 (triangle).
QImage NavButtonGlyph(TNavButtons button, bool enabled);

class TQivNavigatorBase : public QFrame
{
    Q_OBJECT
public:
    explicit TQivNavigatorBase(QWidget *parent = nullptr);
    ~TQivNavigatorBase() override;

    int ButtonsWidth() const noexcept { return FButtonsWidth; }
    // Raises ERangeError "Too narrow buttons!" below 8 pixels.
    void SetButtonsWidth(int w);
    bool Flat() const noexcept { return !FCtl3D; }
    void SetFlat(bool v);

    QToolButton *Button(TNavButtons b) const noexcept { return ButtonsList[b]; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    virtual void ButtonMouseDown(TNavButtons button, QMouseEvent *event) = 0;
    virtual void ButtonMouseUp(TNavButtons button, QMouseEvent *event) = 0;
    virtual void ButtonClick(TNavButtons button) = 0;
    virtual void ArrangeButtons();
    virtual void UpdateButtons();
    virtual void ApplyFlat();

    // Takes the width the buttons and the left panel need.
    void FitWidth();
    // Gives the bar a new width and arranges the buttons at once (a hidden
    // widget gets its resize event only when shown).
    void SetBarWidth(int w);
    // True while geometry must not be touched.
    bool GeometryLocked() const noexcept { return FDestroying; }

    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    int FButtonsWidth = 33;
    std::array<QToolButton *, 4> ButtonsList{};
    bool FRightEnabled = false;
    bool FLeftEnabled = false;
    int FLeftPanelWidth = 0;
    int FTotalButtonsWidth = 33 * 4 + 4;
    int FAlignedForWidth = -1;
    int FAlignedForHeight = -1;
    bool FCtl3D = true;
    bool FDestroying = false;
    static constexpr int BevelWidth = 1;
};

class TQivNavigator : public TQivNavigatorBase
{
    Q_OBJECT
public:
    using TNavButtonClickEvent = std::function<void(QObject *Sender, TNavButtons NavButton)>;
    using TNavButtonMouseEvent =
        std::function<void(QObject *Sender, TNavButtons NavButton, Qt::MouseButton Button,
                           Qt::KeyboardModifiers Shift, int X, int Y)>;

    explicit TQivNavigator(QWidget *parent = nullptr);

    bool RightEnabled() const noexcept { return FRightEnabled; }
    void SetRightEnabled(bool v);
    bool LeftEnabled() const noexcept { return FLeftEnabled; }
    void SetLeftEnabled(bool v);

    // Settings that older window descriptions still carry; accepted and
    // ignored.
    void SetDatePanelWidth(int v) noexcept { FOldDFMTrash.i = v; }
    void SetShowDatePanel(bool v) noexcept { FOldDFMTrash.b = v; }

    // Sends an event to one button; answers whether it was accepted.
    bool PerformButtons(TNavButtons NavButton, QEvent *event);

    TNavButtonClickEvent OnButtonClick;
    TNavButtonMouseEvent OnMouseDown;
    TNavButtonMouseEvent OnMouseUp;

protected:
    void ButtonMouseDown(TNavButtons button, QMouseEvent *event) override;
    void ButtonMouseUp(TNavButtons button, QMouseEvent *event) override;
    void ButtonClick(TNavButtons button) override;

private:
    union TrashHolder {
        int i;
        bool b;
    };
    TrashHolder FOldDFMTrash{0};
};

// The selected entry of a navigator list.
struct TNavSelectedValue {
    int ZeroIndex = -1;   // position in its list, from 0; -1 none
    int LookupValue = -1; // the entry's value or key; -1 none
    QString Description;  // its text

    friend bool operator==(const TNavSelectedValue &, const TNavSelectedValue &) = default;
};

using TNavNamedDate = QPair<int, QString>; // key, text

class TQivNavigatorList;

// The source of a navigator's entries. Each operation answers true when it
// selected an entry; it has then set the navigator's current entry and its
// left and right enabled flags.
class TNavDataList
{
public:
    explicit TNavDataList(TQivNavigatorList *widget) noexcept : Widget(widget) {}
    virtual ~TNavDataList() = default;
    TNavDataList(const TNavDataList &) = delete;
    TNavDataList &operator=(const TNavDataList &) = delete;

    virtual bool SetByIndex(int Index) = 0;
    virtual bool SetByValue(int Value) = 0;
    virtual bool Adjust(TNavButtons Button) = 0;
    virtual void UpdateWidget() = 0;

protected:
    void Select(const TNavSelectedValue &v, bool left, bool right);
    TQivNavigatorList *Widget;
};

// No entries: nothing can be selected.
class TDummyList final : public TNavDataList
{
public:
    using TNavDataList::TNavDataList;
    bool SetByIndex(int) override { return false; }
    bool SetByValue(int) override { return false; }
    bool Adjust(TNavButtons) override { return false; }
    void UpdateWidget() override;
};

// MinValue, MinValue + Delta, ... up to MaxValue.
class TRangeList final : public TNavDataList
{
public:
    // Raises ERangeError when MaxValue is below MinValue or Delta below 1.
    TRangeList(TQivNavigatorList *widget, int MinValue, int MaxValue, int Delta);
    bool SetByIndex(int Index) override;
    bool SetByValue(int Value) override;
    bool Adjust(TNavButtons Button) override;
    void UpdateWidget() override;

private:
    int MaxValue, MinValue, Delta;
};

// Keyed texts in order.
class TListList final : public TNavDataList
{
public:
    // Raises ERangeError on an empty list.
    TListList(TQivNavigatorList *widget, QList<TNavNamedDate> NamedDates);
    bool SetByIndex(int Index) override;
    bool SetByValue(int Value) override;
    bool Adjust(TNavButtons Button) override;
    void UpdateWidget() override;

private:
    QList<TNavNamedDate> NamedDates;
};

class TQivNavigatorList : public TQivNavigatorBase
{
    Q_OBJECT
    friend class TNavDataList;
    friend class TDummyList;
    friend class TRangeList;
    friend class TListList;

public:
    using TNotifyEvent = std::function<void(QObject *Sender)>;

    explicit TQivNavigatorList(QWidget *parent = nullptr);
    ~TQivNavigatorList() override;

    // Each text with the integer held as its object as key.
    void InitDates(const TStringList &NamedDates);
    // Texts with the keys 1, 2, 3, ... in order.
    void InitDates(const QStringList &NamedDates);
    void InitDates(const QList<TNavNamedDate> &NamedDates);
    void InitDates(int MaxValue) { InitDates(0, MaxValue, 1); }
    void InitDates(int MinValue, int MaxValue, int Delta);

    // Steps like the button of that direction; raises OnChange (not
    // OnUserChange) when the selection moved.
    bool TryAdjustDate(TNavButtons Direction);

    bool RightEnabled() const noexcept { return FRightEnabled; }
    bool LeftEnabled() const noexcept { return FLeftEnabled; }
    const TNavSelectedValue &Current() const noexcept { return FCurrent; }
    const TNavSelectedValue &Previous() const noexcept { return FPrevious; }
    int Date0Index() const noexcept { return FCurrent.ZeroIndex; }
    void SetDate0Index(int i);
    int LookupDateValue() const noexcept { return FCurrent.LookupValue; }
    void SetLookupDateValue(int v);
    QString DateDescription() const { return FCurrent.Description; }

    bool DatePanelVisible() const noexcept { return FDatePanelVisible; }
    void SetDatePanelVisible(bool v);
    int DatePanelWidth() const noexcept { return FDatePanelWidth; }
    void SetDatePanelWidth(int w);

    QComboBox *DatesList() const noexcept { return FDatesList; }

    TNotifyEvent OnChange;     // the selection changed, by the user or the program
    TNotifyEvent OnUserChange; // the user changed the selection

    // Event type of the message that fills the drop-down list once the
    // navigator's window exists.
    static constexpr int ListUpdateEvent = 1024 + 1;

protected:
    void ButtonMouseDown(TNavButtons, QMouseEvent *) override {}
    void ButtonMouseUp(TNavButtons, QMouseEvent *) override {}
    void ButtonClick(TNavButtons button) override;
    void ArrangeButtons() override;
    void UpdateButtons() override;
    void ApplyFlat() override;

    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BindList(std::unique_ptr<TNavDataList> list);
    void AfterInit();
    void BeginChange();
    void EndChange();
    void Notify();
    void Apply(bool changed, bool silent);
    void UpdateComboEnabled();
    void DatesListCloseUp(int index);

    QComboBox *FDatesList = nullptr;
    int FDatePanelWidth = 124;
    bool FDatePanelVisible = false;
    TNavSelectedValue FCurrent;
    TNavSelectedValue FPrevious;
    std::unique_ptr<TNavDataList> FList;
    int FInternalChanging = 0;
    bool FWindowCreated = false;
};
