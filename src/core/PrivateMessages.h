#pragma once
// Numbers of the private messages that windows, view managers, the project
// manager, variants, families and items exchange through `Perform` or the
// window message queue. WParam is 16 bits wide; LParam carries an object, a
// pointer or an integer. "VM" is a variant's view manager, "PM" the project
// manager. Numbers with no sender or no handler in the program stay reserved.

#include <QtGlobal>

inline constexpr quint16 kFirstPrivateMessage = 0xB0C8;
inline constexpr quint16 kLastPrivateMessage = 0xB190;

constexpr bool IsPrivateMessage(quint32 msg) noexcept
{
    return msg >= kFirstPrivateMessage && msg <= kLastPrivateMessage;
}

inline constexpr quint16 VmExportViewChanged = 0xB0C8;     // LParam window: the document-export settings dialog re-reads its window
inline constexpr quint16 VmGetRangeInfo = 0xB0CA;          // WParam code; a variant answers its number of periods for code 7
inline constexpr quint16 VmOpenView = 0xB0CC;              // WParam view kind, LParam variant or item: VM opens or activates the window, answers it
inline constexpr quint16 VmFactorsChanged = 0xB0CE;        // WParam family number: windows of that family repaint their grid
inline constexpr quint16 VmReflectorFreed = 0xB0D1;        // LParam reflector: its window forgets it (without freeing it)
inline constexpr quint16 VmProgressStart = 0xB0D5;         // a progress run starts (LParam its size)
inline constexpr quint16 VmProgressStop = 0xB0D6;          // a progress run ends
inline constexpr quint16 VmProgressStep = 0xB0D7;          // LParam steps done since the last report
inline constexpr quint16 VmProjectDeleted = 0xB0D8;        // LParam creation record (size 1019): that variant marks itself to be deleted
inline constexpr quint16 VmRemoveMarked = 0xB0D9;          // PM: drop variants marked for removal (not built yet; says so)
inline constexpr quint16 VmFamilyModified = 0xB0DA;        // WParam family number: the variant tells its other families a family changed
inline constexpr quint16 VmCloseProject = 0xB0DB;          // the variant marks itself to be closed
inline constexpr quint16 VMMakeFirst = 0xB0DC;             // VM brings the variant's windows to front (reopening the last one when none)
inline constexpr quint16 VmRebuild = 0xB0DD;               // look-up window changed: families re-evaluate, windows rebuild
inline constexpr quint16 VmLookUpBoundsChanged = 0xB0DE;   // LParam variant: PM runs its look-up change for that variant
inline constexpr quint16 VmUpdateOtherViews = 0xB0DF;      // LParam sending window or nil: every other window updates its rows
inline constexpr quint16 VmUpdateGrid = 0xB0E0;            // values changed: every grid window refreshes (no re-initialisation)
inline constexpr quint16 VmOpenZoomView = 0xB0E1;          // WParam view kind, LParam item: VM opens a detail window for the item
inline constexpr quint16 VmGetRootItem = 0xB0E2;           // a detail window answers its root item
inline constexpr quint16 VmSetRootItem = 0xB0E3;           // LParam item: a new detail window takes it as its root
inline constexpr quint16 VmRecalcRequest = 0xB0E4;         // LParam variant: PM asks its VM to recompute the output families
inline constexpr quint16 VmRecalcOutput = 0xB0E5;          // LParam variant: VM recomputes the output families, windows rebuild
inline constexpr quint16 VmUpdateCaption = 0xB0E6;         // windows rebuild their captions; grid windows re-initialise columns first
inline constexpr quint16 VmProjectRecalculated = 0xB0E7;   // LParam variant: posted to the main window after a recalculation
inline constexpr quint16 VmExportToWord = 0xB0E8;          // WParam restart flag, LParam document: the window exports itself (0 = success)
inline constexpr quint16 VmExportToExcel = 0xB0E9;         // LParam spreadsheet exporter: the window exports itself
inline constexpr quint16 VmRecalcSchedule = 0xB0EA;        // a loan item recomputes its schedule
inline constexpr quint16 VmFillGraphicList = 0xB0EB;       // WParam 0 or 1, LParam list: grid windows fill a chart list
inline constexpr quint16 VmAttached = 0xB0EC;              // LParam variant: posted to a window attached to a variant
inline constexpr quint16 VmSecondLookUpChanged = 0xB0ED;   // second look-up changed: ratios recompute, windows rebuild
inline constexpr quint16 VmReinitColumns = 0xB0EE;         // LParam lowest view kind: grid windows of that kind or above re-initialise columns
inline constexpr quint16 VmProjectLocked = 0xB0F1;         // WParam flag: the variant is (or no longer is) edited by another user
inline constexpr quint16 VmHandbookQuery = 0xB0F6;         // WParam 9993: the main window answers 0
inline constexpr quint16 VmPartnersRefresh = 0xB0F7;       // the partners family refreshes its partner links
inline constexpr quint16 VmRootItemChanged = 0xB0F8;       // LParam item: windows whose root it is refresh
inline constexpr quint16 VmFillExportInfo = 0xB0F9;        // LParam export record (size 1161): the window fills it, answers 0 or -1
inline constexpr quint16 VmPeriodChanged = 0xB0FA;         // posted to the main window when the user moves to another period
inline constexpr quint16 VmUpdateView = 0xB0FB;            // LParam sending window or nil: VM makes every window update
inline constexpr quint16 VmShowChartList = 0xB0FC;         // WParam 1, LParam chart list number (reserved)
inline constexpr quint16 VmSetSubColumns = 0xB0FD;         // WParam grid number, LParam mask of hidden sub-columns
inline constexpr quint16 VmGetChartWindow = 0xB0FE;        // WParam 901, LParam VM: the existing chart window (reserved, answers 0)
inline constexpr quint16 VmGetCellInfo = 0xB0FF;           // WParam 0..2, LParam cell record: period index or sub-column of a column
inline constexpr quint16 VmSelectReportPage = 0xB100;      // WParam page, LParam flag (reserved)
inline constexpr quint16 VmUpdateAllViews = 0xB101;        // VM passes it to its windows, then updates them all
inline constexpr quint16 VmUpdateAllViewsB103 = 0xB103;    // the same as VmUpdateAllViews under its second number
inline constexpr quint16 VmIsAuxView = 0xB104;             // a window answers non-zero when it is not stored with the variant (reserved)
inline constexpr quint16 VmAutoPrognosis = 0xB106;         // LParam item: payment and partners families fill payment terms automatically
inline constexpr quint16 VmSetPaymentPercent = 0xB107;     // WParam percent, LParam item: the families apply the percentage
inline constexpr quint16 VmFamilyViewsUpdate = 0xB108;     // WParam family number: windows of that family update their rows
inline constexpr quint16 VmConvertInvestPlan = 0xB109;     // LParam creation record: families of new-investment plans convert
inline constexpr quint16 VmGetColumnsPerPage = 0xB10A;     // a window answers its columns per page (WParam 0 only)
inline constexpr quint16 VmGlobalInfo = 0xB10B;            // PM passes it to the global family 10091
inline constexpr quint16 VmGlobalInfoB10C = 0xB10C;        // the same as VmGlobalInfo under its second number
inline constexpr quint16 VmExcelExportKindChanged = 0xB10E; // PM re-reads the spreadsheet export kind
inline constexpr quint16 VmGetColCount = 0xB10F;           // grid windows answer their column count
inline constexpr quint16 VmProblemsChanged = 0xB110;       // the problems window reloads
inline constexpr quint16 VmRefreshCaption = 0xB111;        // a window rebuilds its caption
inline constexpr quint16 VmPartnerChanged = 0xB112;        // LParam partner item: passed up to the windows of its variant
inline constexpr quint16 VmHideExportTitle = 0xB113;       // WParam flag: the window's export hides its title
inline constexpr quint16 VmCommentReady = 0xB114;          // LParam comment server: the variant information window reloads
inline constexpr quint16 VmFactSettingsChanged = 0xB115;   // PM passes it to every fact variant, then re-initialises columns
inline constexpr quint16 VmTaxesAskInvest = 0xB116;        // LParam taxes window: the investment family marks items modified
inline constexpr quint16 VmNZPChanged = 0xB117;            // LParam variant: its work-in-progress setting changed
inline constexpr quint16 VmOwnUseChanged = 0xB118;         // LParam variant: its own-use product setting changed
inline constexpr quint16 VmFinYearChanged = 0xB11D;        // the 360-day year setting changed: VMs update their windows
inline constexpr quint16 VmCurrentProjectCommand = 0xB122; // PM passes it to the current variant and its windows
inline constexpr quint16 VmGetItems = 0xB125;              // LParam list: a window fills it with the items of its rows
inline constexpr quint16 VmIsCompareView = 0xB127;         // a window answers non-zero when it is a comparison window (reserved)
inline constexpr quint16 VmMainQuery = 0xB12A;             // the main window answers 0
inline constexpr quint16 VmNoOp = 0xB12B;                  // accepted and ignored by PM
inline constexpr quint16 VmGlobalInfoB12C = 0xB12C;        // the same as VmGlobalInfo under its third number
inline constexpr quint16 VmConvertDataIndex = 0xB12D;      // LParam index: statement input families remember the conversion index
inline constexpr quint16 VmRecalcTaxItem = 0xB12E;         // the tax family recomputes its item (6, 9)
inline constexpr quint16 VmRecentListChanged = 0xB130;     // WParam recent-variant list: the main window rebuilds its menu
inline constexpr quint16 VmDropMarkedFlowItems = 0xB131;   // the fact cash-flow family drops its marked and orphaned items
inline constexpr quint16 VmGetExportFileName = 0xB132;     // a window answers an export file name (reserved, answers 0)
inline constexpr quint16 VmShowTitleInTOC = 0xB133;        // WParam flag: the window's title goes into the table of contents
inline constexpr quint16 VmPrintRecommended = 0xB134;      // WParam flag, LParam address of a word (reserved)
inline constexpr quint16 VmCalcIndirectRate = 0xB135;      // WParam from, LParam to index: the linked item computes its indirect-cost rate
inline constexpr quint16 VmPrecisionChanged = 0xB137;      // number precision changed: PM refreshes the grids of every VM
inline constexpr quint16 VmDeleteConfirmed = 0xB138;       // posted by an input window to itself: it deletes the row the user confirmed
inline constexpr quint16 VmCanShowAgroView = 0xB190;       // VM answers non-zero to refuse an agricultural window (answers 0)
