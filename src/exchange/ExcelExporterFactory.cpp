#include "exchange/ExcelExporterFactory.h"

#include "core/ExportSettings.h"
#include "core/MessageService.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <vector>

namespace {

// A workbook of "Напрямую" that an application opened in this run, with the
// size and modification time it had when the program wrote it.
struct TOpenedDirectWorkbook
{
    QString File;
    qint64 Size = -1;
    QDateTime Modified;
};

std::vector<TOpenedDirectWorkbook> &OpenedDirectWorkbooks()
{
    static std::vector<TOpenedDirectWorkbook> files;
    return files;
}

} // namespace

void RemoveOpenedDirectWorkbooks()
{
    // The application may have saved the user's edits into the very file it
    // opened: a file that changed since it was written is the user's now.
    for (const TOpenedDirectWorkbook &workbook : std::as_const(OpenedDirectWorkbooks())) {
        const QFileInfo info(workbook.File);
        if (info.exists() && info.size() == workbook.Size
            && info.fileTime(QFileDevice::FileModificationTime) == workbook.Modified)
            QFile::remove(workbook.File);
    }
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
        ShowError(failure);
        return false;
    }
    m_written = fileName;
    // Taken before the application opens it, which may save into it at once.
    const QFileInfo written(fileName);
    TOpenedDirectWorkbook workbook{fileName, written.size(), written.fileTime(QFileDevice::FileModificationTime)};
    const auto &open = ZxExportSeams().OpenFile;
    if (!open || !open(fileName)) {
        ShowError(QStringLiteral("%1\n%2").arg(QStringLiteral("Возможно, на Вашем компьютере не установлен MS Excel"),
                                              QDir::toNativeSeparators(fileName)));
        return false;
    }
    OpenedDirectWorkbooks().push_back(std::move(workbook));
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
