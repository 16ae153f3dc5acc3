#include "exchange/ExcelExporterFactory.h"

#include "core/ExportSettings.h"
#include "core/MessageService.h"

#include <QDir>
#include <QTemporaryFile>

namespace {

// The workbooks of "Напрямую" that an application opened in this run.
QStringList &OpenedDirectWorkbooks()
{
    static QStringList files;
    return files;
}

} // namespace

void RemoveOpenedDirectWorkbooks()
{
    for (const QString &file : std::as_const(OpenedDirectWorkbooks()))
        QFile::remove(file);
    OpenedDirectWorkbooks().clear();
}

bool TDirectExcelExporter::DetachWorkBook()
{
    QString fileName;
    {
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/Экспорт-XXXXXX.xlsx"));
        file.setAutoRemove(false);
        if (!file.open()) {
            ShowError(QStringLiteral("Ошибка: %1").arg(file.errorString()));
            return false;
        }
        fileName = file.fileName();
    }
    TSheetExporter::SetFileName(fileName);
    const QString failure = WriteWorkbook(fileName);
    if (!failure.isEmpty()) {
        QFile::remove(fileName);
        ShowError(QStringLiteral("Ошибка: %1").arg(failure));
        return false;
    }
    m_written = fileName;
    const auto &open = ZxExportSeams().OpenFile;
    if (!open || !open(fileName)) {
        ShowError(QStringLiteral("%1\n%2").arg(QStringLiteral("Возможно, на Вашем компьютере не установлен MS Excel"),
                                              QDir::toNativeSeparators(fileName)));
        return false;
    }
    OpenedDirectWorkbooks() << fileName;
    return true;
}

TCustomExcelExporter *CreateExcelExporter()
{
    TCustomExcelExporter *exporter = nullptr;
    if (ExportSettings().ExcelBackEnd == eekViaOLE)
        exporter = new TDirectExcelExporter;
    else
        exporter = new TZxExcelExporter;
    if (ExportSettings().OnExporterCreated)
        ExportSettings().OnExporterCreated(exporter);
    return exporter;
}

void FreeExcelExporter(TCustomExcelExporter *&Exporter)
{
    std::unique_ptr<TCustomExcelExporter> exporter(Exporter);
    Exporter = nullptr;
    if (exporter && exporter->StateSet({efConnected}))
        exporter->Disconnect();
}

int ExcelVersion()
{
    return 12;
}
