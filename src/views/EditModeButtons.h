#pragma once
// The buttons of the input windows that choose where the cursor goes after
// an edit (by period, by row, by column). A window offers all three or some
// of them; they form one group in which every button may be up, so at most
// one is down.

#include <QtGlobal>

#include <functional>

class QFrame;
class QObject;
class QToolButton;
class QWidget;
class TVWParams;

// The buttons a window offers; on the panel they stand in this order.
enum TEditModeButton : quint8 { ebEditZ = 1, ebEditRight = 2, ebEditDown = 4 };
inline constexpr quint8 kAllEditModeButtons = ebEditZ | ebEditRight | ebEditDown;

struct TEditModeButtons
{
    QFrame *Panel = nullptr;
    // Null for a button the window does not offer.
    QToolButton *EditZ = nullptr;
    QToolButton *EditRight = nullptr;
    QToolButton *EditDown = nullptr;
};

// Builds the panel with the offered buttons on ToolBar (added to its layout
// when it has one); each click first releases the other buttons of the
// group, then calls its handler when there is one. The buttons take no focus:
// the grid keeps it while the user switches the mode.
TEditModeButtons CreateEditModeButtons(QWidget *ToolBar, QObject *Context, std::function<void()> OnEditZ,
                                       std::function<void()> OnEditRight, std::function<void()> OnEditDown,
                                       quint8 Offered = kAllEditModeButtons);

// The mode a user chose last in the windows of one kind is kept with the
// window's view parameters. KeepEditMode, called once the window has pressed
// its opening mode, brings the kept one back as a click on its button would
// (a button the window hides or does not offer is passed over, and the
// opening mode stays), then keeps every later click.
void KeepEditMode(const TEditModeButtons &Buttons, TVWParams *Params, QObject *Context);
