#include "exchange/ui/ExcelExportInstalls.h"

#include "exchange/ExcelExporterFactory.h"
#include "views/ViewExports.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QUrl>

TFilteredTSaveDialog::TFilteredTSaveDialog(QWidget *AParent) : QFileDialog(AParent)
{
    setAcceptMode(QFileDialog::AcceptSave);
    setOption(QFileDialog::DontUseNativeDialog);
    connect(this, &QFileDialog::filterSelected, this, [this](const QString &Name) {
        const int i = nameFilters().indexOf(Name);
        if (i >= 0)
            SetExportIndex(i + 1);
    });
}

void TFilteredTSaveDialog::SetFilter(const QString &Filter)
{
    m_items.clear();
    QStringList names;
    for (const QString &item : Filter.split(u'|'))
        m_items << item.trimmed();
    for (int i = 0; i + 1 < m_items.size(); i += 2)
        names << m_items[i];
    setNameFilters(names);
}

void TFilteredTSaveDialog::SetExportIndex(int N)
{
    if (N < 1 || m_items.size() < 2 * N)
        return;
    const QString ext = QFileInfo(m_items[2 * N - 1]).suffix();
    if (N == m_exportIndex && ext.compare(defaultSuffix(), Qt::CaseInsensitive) == 0)
        return;
    setDefaultSuffix(ext);
    m_exportIndex = N;
    if (nameFilters().value(N - 1) != selectedNameFilter())
        selectNameFilter(nameFilters().value(N - 1));
}

QString TFilteredTSaveDialog::CurrentExt() const
{
    const int index = nameFilters().indexOf(selectedNameFilter()) + 1;
    if (index >= 1 && m_items.size() >= 2 * index)
        return u'.' + QFileInfo(m_items[2 * index - 1]).suffix().trimmed();
    return u'.' + defaultSuffix();
}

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
    return TZxSaveChoice{dialog.selectedFiles().constFirst(), dialog.ExportIndex()};
}

double TextWidth(const QString &Text, const TZxStyle &Style)
{
    QFont font(QStringLiteral("Arial"));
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
    seams.TextWidth = TextWidth;
}
