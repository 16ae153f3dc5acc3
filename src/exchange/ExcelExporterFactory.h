#pragma once
// Every spreadsheet export run gets its exporter here and gives it back here:
// the back end chosen in the export settings fills one in-memory workbook,
// which at the end goes either to a file the user names ("Через файл") or,
// without a question, to a new temporary file opened in the desktop's
// spreadsheet application ("Напрямую").

#include "exchange/ZxExcelExporters.h"

// "Напрямую": the workbook is written to a new, uniquely named .xlsx in the
// temporary folder and opened; when nothing opens it, the message names the
// file, which stays for the user. A workbook an application opened goes when
// the program ends, unless the application saved into it.
class TDirectExcelExporter : public TZxExcelExporter
{
public:
    bool DetachWorkBook() override;
    // The file written by the last DetachWorkBook; empty before.
    QString WrittenFile() const { return m_written; }

private:
    QString m_written;
};

// Removes the temporary files of the "Напрямую" workbooks an application
// opened in this run and that still have the size and modification time they
// were written with; a file saved into since stays. The program calls it when
// it ends.
void RemoveOpenedDirectWorkbooks();

// The exporter of the back end the export settings name, handed to their
// creation hook; the caller frees it with FreeExcelExporter.
TCustomExcelExporter *CreateExcelExporter();
// Disconnects a connected exporter (which writes its workbook), frees it and
// clears the variable; null is allowed.
void FreeExcelExporter(TCustomExcelExporter *&Exporter);
// The spreadsheet format version the exporters write: 12 and above hold
// 16384 columns.
int ExcelVersion();
