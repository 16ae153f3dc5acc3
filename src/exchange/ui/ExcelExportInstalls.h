#pragma once
// Spreadsheet export on the desktop: the exporter factory behind the export
// services, the save dialog that follows the chosen file type, the opener of
// written workbooks and the text measurer of column fitting.

#include <QFileDialog>

struct TExportServices;

// A save dialog whose default suffix follows the chosen file type.
class TFilteredTSaveDialog : public QFileDialog
{
public:
    explicit TFilteredTSaveDialog(QWidget *AParent = nullptr);
    // Sets the filters from "description|pattern|description|pattern...".
    void SetFilter(const QString &Filter);
    // The filter (from 1) whose extension is the default suffix; choosing a
    // type of the dialog changes it.
    int ExportIndex() const { return m_exportIndex; }
    void SetExportIndex(int N);
    // "." and the extension of the chosen file type.
    QString CurrentExt() const;

private:
    QStringList m_items;   // descriptions and patterns, alternating
    int m_exportIndex = 1;
};

// Fills the spreadsheet entries of the export services and installs the
// desktop's save dialog, opener and font measuring for the workbook writer.
void InstallExcelExporters(TExportServices &Services);
