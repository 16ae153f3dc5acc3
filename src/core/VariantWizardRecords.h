#pragma once
// The variant wizard library ("libTholmir.so") as the program and the library
// both see it: its start-up record and its entry points. Both sides include
// this header; neither keeps a copy of these declarations.
//
// The wizard edits a TProjectCreateStruct in place: the packed 1019-byte
// creation record of KvorTypes.h. The start-up record crosses in the
// process's own layout; its leading size field tells the library which record
// it was handed, and the library refuses any other. The help file text belongs
// to the caller and lives until the wizard is destroyed.

#include "core/KvorTypes.h"
#include "core/LibraryLoaders.h"

#include <QtGlobal>

#include <cstring>
#include <type_traits>

// The library's file, looked for in the library folder only.
inline constexpr char kVariantWizardLibraryName[] = "libTholmir.so";
inline constexpr char kInitDLLEntry[] = "InitDLL";
inline constexpr char kCreateAndShowWizardEntry[] = "CreateAndShowWizard";
inline constexpr char kDestroyWizardEntry[] = "DestroyWizard";
inline constexpr char kSelectOkvedEntry[] = "SelectOkved";

// The buffer of SelectOkved: 4 bytes left alone, the code as zero-terminated
// UTF-16LE text (at most 8 characters) at 4, the title (at most 512
// characters) at 22.
inline constexpr int kSelectOkvedBufferSize = 1048;
inline constexpr int kSelectOkvedCodeOffset = 4;
inline constexpr int kSelectOkvedCodeUnits = 9;
inline constexpr int kSelectOkvedTitleOffset = 22;
inline constexpr int kSelectOkvedTitleUnits = 513;
static_assert(kSelectOkvedCodeOffset + 2 * kSelectOkvedCodeUnits == kSelectOkvedTitleOffset
              && kSelectOkvedTitleOffset + 2 * kSelectOkvedTitleUnits == kSelectOkvedBufferSize);

// The program this library works for: the product code and the state of the program.
inline constexpr qint32 kZorvProductCode = 7;
inline constexpr qint32 kZorvProgState = 4;

// Modes of the wizard and its answers.
inline constexpr quint8 kWizardNewVariant = 0;
inline constexpr quint8 kWizardChangeVariant = 1;
inline constexpr qint32 kWizardDefinedNew = 1;
inline constexpr qint32 kWizardChanged = 2;
inline constexpr qint32 kWizardCancelled = -1;

struct TZorvProjectInfoStruct {
    quint32 nSize;                      // sizeof(TZorvProjectInfoStruct)
    TAppWindowHandle hAppHandle;        // parent of the wizard's dialogs
    void *pDBConnect;                   // no shared connection: always null
    qint32 nZorvID;                     // kZorvProductCode
    qint32 nProgState;                  // kZorvProgState
    bool bNet;
    bool bReadOnly;
    const char *strHLPFile;             // the program's help file, a local file name
};

static_assert(std::is_standard_layout_v<TZorvProjectInfoStruct> &&
              std::is_trivially_copyable_v<TZorvProjectInfoStruct>);

inline void ClearZorvProjectInfoStruct(TZorvProjectInfoStruct &I)
{
    std::memset(&I, 0, sizeof I);
    I.nSize = sizeof I;
}

// What the library checks before it reads a record.
inline bool IsZorvProjectInfoStruct(const TZorvProjectInfoStruct *I)
{
    return I != nullptr && I->nSize == sizeof(TZorvProjectInfoStruct);
}

// The types by which the program calls the entries it looks up by name; each
// library declares and exports its entries itself and checks them against
// these types.
//
// Adopts the caller's window and help file and keeps the product code and the
// program state; false when the library cannot work.
using TInitDLLProc = bool (*)(TZorvProjectInfoStruct *I);
// Runs the wizard modally on the record in place: mode 0 defines a new
// variant and answers 1, mode 1 changes the given one and answers 2; -1 when
// cancelled or for any other mode.
using TCreateAndShowWizardProc = qint32 (*)(TProjectCreateStruct *P, quint8 Mode);
// Frees the wizard window and detaches the library from the caller; false on an internal error.
using TDestroyWizardProc = bool (*)();
// The activity classifier picker on a buffer of kSelectOkvedBufferSize bytes,
// starting at the code it holds: true when the user chose an entry (code and
// title written), false when cancelled (the buffer untouched).
using TSelectOkvedProc = bool (*)(quint8 *Buffer);
