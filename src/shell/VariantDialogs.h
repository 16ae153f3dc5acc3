#pragma once
// What the variant dialogs show and check without a window: the period text
// of the variant lists, the filters of the exchange-file dialogs with the
// check of a chosen file's extension, and the folder those dialogs remember
// (Settings.ini [Directories] "LastDirectory").

#include "core/KvorTypes.h"

#include <QString>
#include <QStringList>

// The period text of a variant: the first and the last period, each written
// for the time type ("2010 г.", "1-й кв. 2012", "янв. 2012") and joined by
// " - " when they differ; empty for other time types. FromTime and ToTime are
// the dates after the first and the last period.
void FormatPeriodRange(TTimeType TimeType, QString &S, TDateTime ToTime, TDateTime FromTime);

// The kinds of exchange file a dialog offers: 0 any variant file, 1 fact
// files (".fct"), 2 plan files (".pln").
enum TExchangeFileKind { efkAny = 0, efkFact = 1, efkPlan = 2 };
// The dialog's filter entries, in the file dialog's "Title (*.x)" form.
QStringList ExchangeFileFilters(int Kind);
// The extension added to a name typed without one; empty for any kind.
QString ExchangeFileDefaultSuffix(int Kind);
// True when the file's extension is exactly one of the kind's extensions,
// letter case aside.
bool IsExchangeFileName(const QString &FileName, int Kind);
// Why a file of another kind is refused: its name, the kinds of file the
// command reads, and where a variant file (".var") is opened instead.
QString ExchangeFileKindError(const QString &FileName, int Kind);

// The folder the exchange-file dialogs open in: the remembered one when it
// still exists, else the home folder.
QString ExchangeFileStartFolder();
// Remembers the folder of a chosen exchange file.
void RememberExchangeFileFolder(const QString &FileName);
