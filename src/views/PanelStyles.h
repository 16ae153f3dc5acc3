#pragma once
// The flat, opaque panel look that dialogs use when the desktop draws themed
// widgets.

class QFrame;
class QToolButton;
class QWidget;

// Set once at start (InitStyleServicesEnabled, before any form exists): true
// when widgets are drawn by a themed style rather than the classic one.
// Dialogs read it to choose their look.
extern bool StyleServicesEnabled;

// Reads the application's style; the program calls it once at start.
void InitStyleServicesEnabled();

// Gives the panel a single flat border and an opaque background of its own;
// with NoBevels also drops any sunken or raised edge. Does nothing without a
// panel or when StyleServicesEnabled is false.
void ApplyThemedPanelStyle(QFrame *panel, bool NoBevels);

// A small flat button (28 x 28) added to the right of the buttons already in
// the panel: the panel's buttons stand side by side from its left edge. A
// panel that has no layout yet gets that row.
QToolButton *AddPanelRowButton(QWidget *Panel);
