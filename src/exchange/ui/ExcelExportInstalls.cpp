/*
 * Connects the workbook writer to the desktop: one call fills the export services with the
 * exporter's factory functions, and the writer's seams with a save dialog, a file opener and a
 * text measurer.
 */
#include "exchange/ui/ExcelExportInstalls.h"

#include "exchange/ExcelExporterFactory.h"
#include "views/ViewExports.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QUrl>

namespace {

std::optional<TZxSaveChoice> AskSaveFile(const QString &Folder, int FilterIndex)
{
    TFilteredTSaveDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Записать экспорт в ..."));
    dialog.SetFilter(GetXLSXSaveFilter());
    dialog.setDefaultSuffix(QStringLiteral("XLSX"));
    if (!Folder.isEmpty())
        dialog.setDirectory(Folder);
    dialog.SetExportIndex(FilterIndex);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // The type index travels with the name, since the user may have switched from the FilterIndex
    // the dialog opened with.
    return TZxSaveChoice{dialog.selectedFiles().constFirst(), dialog.ExportIndex()};
}

double SheetTextWidth(const QString &Text, const TZxStyle &Style)
{
    QFont font(QStringLiteral("Arial"));
    // QFont takes only point sizes above 0, so a style with size 0 or less is measured at 10.
    font.setPointSize(Style.FontSize > 0 ? Style.FontSize : 10);
    font.setBold(Style.Bold);
    return QFontMetricsF(font).horizontalAdvance(Text);
}

}  // namespace

void InstallExcelExporters(TExportServices &Services)
{
    Services.CreateExcelExporter = [] { return CreateExcelExporter(); };
    Services.FreeExcelExporter = [](TCustomExcelExporter *&Exporter) { FreeExcelExporter(Exporter); };
    Services.ExcelVersion = [] { return ExcelVersion(); };
    TZxExportSeams &seams = ZxExportSeams();
    seams.AskSaveFile = AskSaveFile;
    seams.OpenFile = [](const QString &FileName) { return QDesktopServices::openUrl(QUrl::fromLocalFile(FileName)); };
    seams.TextWidth = SheetTextWidth;
}
