#pragma once
// The settings commands of the main menu: the general document export
// settings and the choice of the problems the problems window lists.

class TCmdTarget;

// Runs the office export settings dialog; True when it was closed with OK.
bool TuneOfficeExport();
// Runs the problems setup; after a confirmed change the manager receives
// $B110, which it passes to every variant's windows.
void TuneProblemsView(TCmdTarget *Manager);
