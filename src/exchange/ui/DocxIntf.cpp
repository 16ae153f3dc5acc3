/*
 * Turns the user's choice of a target file into an exporter. The name from the save dialog is
 * completed with an extension, an existing file goes through AskRewrite, and the resulting
 * permission decides both the head switch in the shared export settings and the way
 * GetExportManager is asked for the exporter. Each refusal on the way ends in a null result, so
 * callers must test for it.
 */
#include "exchange/ui/DocxIntf.h"

#include "core/CustomExcelExporters.h"
#include "core/DocumentLibraries.h"
#include "core/Editions.h"
#include "core/ExportSettings.h"
#include "core/MessageService.h"
#include "core/PrivateMessages.h"
#include "views/DocumentDialogs.h"
#include "views/PrimaryForms.h"
#include "views/ViewExports.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

const QString kWorkDirectory = u"EXPORT/Work Directory"_s;
const QString kFilterIndex = u"EXPORT/Dialog Filter Index"_s;

// 1 ".RTF", 2 ".HTM", 3 ".DOCX", 0 any other.
int ExtensionIndex(const QString &FileName)
{
    // Only the part after the last dot counts, in upper case: "a.b.docx" gives "DOCX" and so 3,
    // while "page.html" gives 0.
    const QString ext = QFileInfo(FileName).suffix().toUpper();
    return ext == u"RTF"_s ? 1 : ext == u"HTM"_s ? 2 : ext == u"DOCX"_s ? 3 : 0;
}

bool IsChart(int Kind)
{
    return Kind == 1 || Kind == 3;
}

} // namespace

// Permission and Header are written only after a confirmation. The plain question leaves Header as
// the caller set it; it also serves the RTF file of a chart, which can be overwritten but not
// appended to.
bool AskRewrite(QWidget *Parent, const QString &FileName, TPermissionType &Permission, bool &Header, int Kind)
{
    const int e = ExtensionIndex(FileName);
    if (e == 3 || (e == 1 && !IsChart(Kind))) {
        TRewriteDlg dialog(Parent, true);
        dialog.SetFileName(FileName);
        dialog.SetAppendEnabled(e == 1 || e == 3);
        dialog.SetHeaderPrint(Header);
        if (!dialog.Execute())
            return false;
        Permission = dialog.ActionIndex() == 2 ? ptAppend : ptOverWrite;
        Header = dialog.HeaderPrint();
        return true;
    }
    if (ConfirmDlgYesNo(u"Файл \"%1\" уже существует. Переписать?"_s.arg(QDir::toNativeSeparators(FileName))) != mrYes)
        return false;
    Permission = ptOverWrite;
    return true;
}

TRTFPtr<IRTFExport> CreateRTFExportByDialog(int Kind, TPrimaryForm *View)
{
    // Reset first, because an early return below would otherwise leave the previous export's
    // switch in the shared settings.
    ExportSettings().HeaderForCurrentDocument = true;
    TPermissionType permission = ptOverWrite;
    bool header = false;
    QString fileName;
    QWidget *parent = View ? View->window() : QApplication::activeWindow();

    {
        const std::unique_ptr<QSettings> settings = CreateRegistrySettings();
        TFilteredTSaveDialog dialog(parent);
        dialog.setWindowTitle(u"Записать экспорт в ..."_s);
        const QString folder = settings->value(kWorkDirectory).toString();
        if (!folder.isEmpty())
            dialog.setDirectory(folder);
        // No HTML writer stands behind the libraries: HTML is never offered.
        dialog.SetFilter(u"DOCX файлы (*.docx)|*.DOCX|RTF файлы (*.rtf)|*.RTF"_s);
        dialog.setDefaultSuffix(IsChart(Kind) ? u"DOCX"_s : u"RTF"_s);
        bool ok = false;
        // The filter has two entries counted from 1, so a stored 0, 3 or non-number falls back to
        // 1, DOCX.
        int index = settings->value(kFilterIndex, 1).toInt(&ok);
        if (!ok || index < 1 || index > 2)
            index = 1;
        dialog.SetExportIndex(index);
        const bool confirmed = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
        QCoreApplication::processEvents();
        if (!confirmed)
            return nullptr;
        fileName = dialog.selectedFiles().constFirst();
        // With the default suffix RTF, "report" becomes "report.RTF"; a name ending in a dot is
        // left as typed.
        if (!fileName.endsWith(u'.') && QFileInfo(fileName).suffix().isEmpty())
            fileName += u'.' + dialog.defaultSuffix();
        // ptNone stands for a file that does not exist yet; it is turned into ptOverWrite just
        // before the exporter is made.
        permission = ptNone;
        bool accepted = true;
        if (QFileInfo::exists(fileName)) {
            permission = ptOverWrite;
            accepted = AskRewrite(parent, fileName, permission, header, Kind);
        }
        // Stored before the answer is looked at, so the folder and type are remembered even when
        // overwriting is refused.
        settings->setValue(kWorkDirectory, QDir::toNativeSeparators(QFileInfo(fileName).absolutePath()));
        settings->setValue(kFilterIndex, dialog.ExportIndex());
        if (!accepted || !CheckFileWritable(fileName))
            return nullptr;
    }
    if (fileName.isEmpty())
        return nullptr;
    ExportSettings().HeaderForCurrentDocument = permission < ptAppend ? true : header;
    if (View && QFileInfo(fileName).suffix().compare(u"htm"_s, Qt::CaseInsensitive) == 0) {
        QString name = fileName;
        if (View->Perform(VmGetExportFileName, 0, reinterpret_cast<intptr_t>(&name)) != 0)
            return nullptr;
    }
    if (permission == ptNone)
        permission = ptOverWrite;
    return GetExportManager(permission, fileName);
}

void InstallDocumentTargets(TExportServices &Services)
{
    Services.CreateRTFExportByDialog = [](bool IsGraphic, TPrimaryForm *Window) -> IRTFExport * {
        // The service returns a raw pointer, so the smart pointer has to give up its hold before
        // it is destroyed.
        return CreateRTFExportByDialog(IsGraphic ? 1 : 0, Window).Detach();
    };
}
