#pragma once
// The desktop's dialogs behind the exchange-file import.

// Installs the open dialog, the name dialog and the protocol for the import
// command; the program calls it once at start-up.
void InstallFEDImportDialogs();
