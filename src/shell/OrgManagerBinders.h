#pragma once
// The calls of the program into the organisation manager library: the
// enterprise manager dialog, the card of one enterprise, the choice of the
// current enterprise and of the enterprise of a variant being brought in.
//
// Each call loads the library on first use (LibraryLoaders.h) and looks its
// entry point up before calling it. A library that cannot be loaded raises
// ELibraryLoadError, a missing entry point ELibraryEntryError; neither is
// caught here: opening a variant shows the message, elsewhere it ends the
// command. The caller owns every record; nothing of the library's survives
// the call.

#include "core/OrgManagerRecords.h"

#include <QByteArray>

class TKvorObject;

// The program's settings root as the library reads it (lpszRegKey): Windows-1251 bytes.
QByteArray AnsiRegistryRoot();

// The enterprise's card as a variant keeps it (name, codes and classifiers),
// each text cut to its field.
void CopyCardInto(TProjectCreateStruct &P, const TOrgManagerData &O);

// The enterprise manager dialog with a record the caller filled completely;
// true when the library answered non-zero and the user selected an enterprise (omrSelect).
bool CallOrgsManager(TOrgManagerData &O);

// The card of enterprise O.iOrgID without a dialog, and the extended card
// when O.pReserved points to one; true when the library found the enterprise.
// The program's window and settings root are put into O first.
bool CallGetEnterpriseInfo(TOrgManagerData &O);

// The enterprise manager dialog on the manager's current enterprise, with the
// buttons to open and create variants. When the user selected an enterprise
// it becomes the current one. Deleted tells whether enterprises were deleted
// in the dialog. True when the library answered non-zero.
bool SelectCurrentEnterprise(TKvorObject *Manager, bool &Deleted);

// The choice of the enterprise of a variant that is being brought in (an
// exchange file, an import): the dialog opens on a new enterprise filled from
// the variant's card. When the library answers non-zero the chosen enterprise
// becomes the manager's current one and its card goes into P (the activity
// code only when P has none yet). P.Reserved, when set, is the variant's
// extended card, which the library fills too; without one a card of the
// binder's own goes along.
bool ChooseEnterpriseForVariant(TKvorObject *Manager, TProjectCreateStruct &P);

// The card of enterprise P->PrjEntNum into P (name, codes and classifiers)
// and into the extended card P->Reserved points at (none when null); false
// when the library did not find the enterprise, leaving both as they were.
// The variant file's enterprise-card refresh (ProjectFileHooks) is this.
bool RefreshEnterpriseCard(TProjectCreateStruct *P);

// Start-up: the headers of exported tables take their enterprise card from
// the organisation manager library (CallGetEnterpriseInfo). A library that
// cannot be called gives no card, and the table goes without header lines.
void InstallExportHeaderSource();
