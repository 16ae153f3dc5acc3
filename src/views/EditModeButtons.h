#pragma once
// The three buttons of the input windows that choose where the cursor goes
// after an edit (by period, by row, by column). They form one group in which
// every button may be up, so at most one is down.

#include <functional>

class QFrame;
class QObject;
class QToolButton;
class QWidget;

struct TEditModeButtons
{
    QFrame *Panel = nullptr;
    QToolButton *EditZ = nullptr;
    QToolButton *EditRight = nullptr;
    QToolButton *EditDown = nullptr;
};

// Builds the panel on ToolBar (added to its layout when it has one); each
// click first releases the other buttons of the group, then calls its handler.
TEditModeButtons CreateEditModeButtons(QWidget *ToolBar, QObject *Context, std::function<void()> OnEditZ,
                                       std::function<void()> OnEditRight, std::function<void()> OnEditDown);
