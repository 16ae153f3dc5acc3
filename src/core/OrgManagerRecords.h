#pragma once
// The organisation manager library ("libOrvalen.so") as the program and the
// library both see it: its records and its entry points. Both sides include
// this header; neither keeps a copy of these declarations.
//
// The record crosses the boundary in the process's own layout (natural
// alignment, real pointers); its leading size field tells the library which
// record it was handed, and the library refuses any other. The text fields
// are zero-terminated Windows-1251 texts of fixed width. The extended card
// behind `pReserved` is the packed 1416-byte record that variant files store.
//
// Texts behind the pointer fields and the extended card belong to the caller
// and live only until the call returns; the library keeps none of them.

#include "core/FlagSets.h"
#include "core/KvorTypes.h"
#include "core/LibraryLoaders.h"

#include <QtGlobal>

#include <cstddef>
#include <cstring>
#include <type_traits>

// The library's file, looked for in the library folder only.
inline constexpr char kOrgManagerLibraryName[] = "libOrvalen.so";
inline constexpr char kOrgsManagerEntry[] = "OrgsManager";
inline constexpr char kGetEnterpriseInfoEntry[] = "GetEnterpriseInfo";
inline constexpr char kCreateOrgEntry[] = "CreateOrg";

// Buttons of the enterprise manager dialog.
enum TOrgButton : quint8 { obHelp, obVarOpen, obVarCreate, obOrgAdd, obOrgChg, obOrgDel, obCloseAsCancel };
using TOrgButtons = TFlagSet<TOrgButton, 7, 1>;

// How the user left the enterprise manager dialog.
enum TOrgMgrResult : quint8 { omrClose, omrSelect, omrVarOpen, omrVarCreate };

struct TOrgManagerData {
    quint32 nSize;                      // sizeof(TOrgManagerData)
    qint32 iOrgID;                      // the enterprise, in and out
    const char *lpszDlgCaption;         // dialog caption; null for the library's own title
    TOrgButtons OrgButtons;
    TAppWindowHandle hAppHandle;        // parent of the library's dialogs
    const char *lpszRegKey;             // the program's settings root
    TKvorAnsiArray<256> szOrgName;
    TKvorAnsiArray<16> szOrgINN;
    TKvorAnsiArray<16> szOrgKPP;
    TKvorAnsiArray<16> szOrgOKPO;
    TKvorAnsiArray<16> szOrgOGRN;
    qint32 iOKONXID;
    qint32 iOKVED;
    TKvorAnsiArray<16> szOKVED;
    quint16 nOKFS;
    quint16 nOPF;
    TKvorAnsiArray<256> szKFSTitle;
    TKvorAnsiArray<256> szOPFTitle;
    TKvorAnsiArray<16> szFlags;         // "D" appended: enterprises were deleted in the dialog
    TOrgMgrResult Result;
    TAdditionalOrgManagerInfo *pReserved; // the extended card to fill, or null
};

static_assert(std::is_standard_layout_v<TOrgManagerData> && std::is_trivially_copyable_v<TOrgManagerData>);

// A record fit to be handed over: zero bytes and the size set.
inline void ClearOrgManagerData(TOrgManagerData &O)
{
    std::memset(static_cast<void *>(&O), 0, sizeof O);
    O.nSize = sizeof O;
}

// What the library checks before it reads a record.
inline bool IsOrgManagerData(const TOrgManagerData *O)
{
    return O != nullptr && O->nSize == sizeof(TOrgManagerData);
}

// Copies a zero-terminated text between fixed fields of different widths,
// byte for byte (both hold Windows-1251): a longer text is cut to the target,
// which is always terminated and cleared after the text.
template <int N, int M>
void CopyAnsiField(TKvorAnsiArray<N> &Target, const TKvorAnsiArray<M> &Source)
{
    const void *zero = std::memchr(Source.Data, 0, M);
    std::size_t length = zero ? std::size_t(static_cast<const char *>(zero) - Source.Data) : std::size_t(M);
    length = qMin<std::size_t>(length, N - 1);
    std::memcpy(Target.Data, Source.Data, length);
    std::memset(Target.Data + length, 0, N - length);
}

// The entry points, called with the caller's record.
// The types by which the program calls the entries it looks up by name; each
// library declares and exports its entries itself and checks them against
// these types.
//
// Every entry answers 0 and leaves the record alone when its size field is
// wrong; no exception leaves an entry (the library shows it and answers 0).
//
// The enterprise manager dialog, starting at enterprise iOrgID; -1 when the
// user accepted an enterprise: its card is in the record, Result is
// omrSelect and szFlags has "D" appended when enterprises were deleted.
// 0 otherwise, the record untouched.
using TOrgsManagerProc = qint32 (*)(TOrgManagerData *O);
// The card of enterprise iOrgID, else of the enterprise with INN szOrgINN,
// else with OKPO szOrgOKPO (and the extended card behind pReserved, when
// given, but for szWeb), without a dialog. -1 when found, 0 when not.
using TGetEnterpriseInfoProc = qint32 (*)(TOrgManagerData *O);
// Loads and frees the tables; always -1. Nothing calls it.
using TCreateOrgProc = qint32 (*)(TOrgManagerData *O);
