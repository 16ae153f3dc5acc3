#pragma once
// The export description record: what a window tells the export frame about
// the table it exports (captions, the variant, the period window, the column
// layout, the flags) and how the frame fills its rows (the three fill events)
// and names its columns (the caption callbacks). The window fills it after
// InitExportInfo; the export manager keeps a copy of its own.

#include "core/DateSerials.h"
#include "core/KvorObjects.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class IRTFExport;
class TCustomExcelExporter;
class TExportManager;
class TExportMaster;

// The size tag of a filled-in export description record; managers refuse a
// record with another tag.
inline constexpr quint32 kExportInfoSize = 1161;

// EIFlags.
// The sub-columns are the periods and the standard groups the columns of each.
inline constexpr quint32 kExportFlagTurned = 1;
// One value column per period: every sub-column setting is overridden.
inline constexpr quint32 kExportFlagOneValueColumn = 4;
// The title goes into the document's table of contents.
inline constexpr quint32 kExportFlagTitleInTOC = 8;
inline constexpr quint32 kExportFlagYearTotals = 16;
inline constexpr quint32 kExportFlagGrandTotal = 32;

using TExportNotifyEvent = std::function<void(TExportMaster *Sender)>;
// The landed names of the fill event.
using TExportFillEvent = TExportNotifyEvent;
// The captions of all fixed columns, or of all sub-columns of a period, at once.
using TExportNamesEvent = std::function<QStringList(TExportMaster *Sender)>;
// The caption of column (or group, pre-column, post-column) Col.
using TExportColNameEvent = std::function<void(TExportManager *Sender, int Col, QString &Text)>;
// The name of sub-column Sub in period block Group where it differs from the
// common sub-column names; false keeps the common name.
using TExportGroupSubNameEvent = std::function<bool(int Group, int Sub, QString &Text)>;
// The caption of a period by its date.
using TExportGetFmtDate = std::function<void(TExportManager *Sender, TDateTime Date, QString &Text)>;

// Text fields keep the length limits of the record (applied by the filler,
// see LimitExportText); the limits are noted beside them.
struct TExportInfoStruct {
    quint32 Size = 0;
    TExportInfoStruct *Next = nullptr;     // not read by the export frame
    IRTFExport *EIRTF = nullptr;           // the document target
    TCustomExcelExporter *EIXL = nullptr;  // the spreadsheet target
    QString EICaption;                     // 255
    QString EIXLCaption;                   // 255
    QString EIFirstFixedName;              // 80
    qint32 EIEntNum = 0;
    qint32 EIVarNum = 0;
    QString EIEntName;                     // 255
    QString EIPrjName;                     // 40
    QString EICurrencyName;                // 40
    TTimeType EITimeType = ttNONE;
    TDateTime EIFromTime = 0;
    TDateTime EIToTime = 0;
    qint32 EILookupStep = 0;
    qint16 EIFinAnalysisView = 0;          // -1 true, 0 false
    qint16 EIIsFact = 0;                   // -1 true, 0 false
    double EIScaleValue = 0;
    QString EIINN;                         // 12
    QString EIOKPO;                        // 8
    bool EIFinAnalysisType = false;        // a financial analysis with a calculation method
    QString EICALCMETHOD;                  // name of the calculation method
    QString EIPERPERIOD;                   // extra line above the table
    bool EIHasHeader = false;
    qint32 EIBodyDelta1 = 0;
    qint32 EIBodyDelta2 = 0;
    qint32 EIPeriod = 0;                   // sub-columns per period
    qint32 EIRange = 0;                    // highest period index of the window
    qint32 EIColCount = 0;
    qint32 EIFixedCols = 0;
    qint32 EIStdCols = 0;
    qint32 EIPreCols = 0;
    qint32 EIPostCols = 0;
    quint32 EIFlags = 0;
    qint32 EIFixedRows = 0;
    qint32 EIBreakAfter = 0;
    qint32 EICheckBreak = 0;
    qint32 EIFormID = 0;
    bool EILandscape = false;
    qint32 EIColsOnPage = 0;
    bool EIHideTitle = false;
    bool EIUserRepMode = false;
    qint32 EIGridCount = 0;
    qint32 EIGridNo = 0;
    quint32 EIStdInvisible = 0;            // bit k: sub-column k is not exported
    qint32 EIColsToRows = 0;               // sub-columns shown as rows
    TKvorObject *EIProject = nullptr;
    qint16 EINeedSequence = 0;             // -1: a first column with the row's number
    TExportNotifyEvent EIOnFillFixed;
    TExportNotifyEvent EIOnFillBody;
    TExportNotifyEvent EIOnFillFooter;
    TExportColNameEvent EIOnGetColName;
    TExportGetFmtDate EIOnGetFmtDate;
    TExportColNameEvent EIOnGetGroupName;
    TExportNamesEvent EIOnGetFixedNames;
    TExportColNameEvent EIOnGetPreNames;
    TExportColNameEvent EIOnGetPostNames;
    TExportNamesEvent EIOnGetSubNames;
    TExportGroupSubNameEvent EIOnGetGroupSubName;
    // Set by the manager, in its own copy, to the manager itself.
    TExportManager *Reserved = nullptr;
};

// Clears the record, sets its size tag and the defaults (one sub-column per
// period, one fixed column, no events).
void InitExportInfo(TExportInfoStruct &Info);
// A text cut to the number of characters its record field holds.
QString LimitExportText(const QString &Text, int MaxChars);
