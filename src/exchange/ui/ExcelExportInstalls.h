#pragma once
// Spreadsheet export on the desktop: the exporter factory behind the export
// services, the save dialog that follows the chosen file type, the opener of
// written workbooks and the text measurer of column fitting.

#include "views/DocumentDialogs.h"

struct TExportServices;

// Fills the spreadsheet entries of the export services and installs the
// desktop's save dialog, opener and font measuring for the workbook writer.
void InstallExcelExporters(TExportServices &Services);
