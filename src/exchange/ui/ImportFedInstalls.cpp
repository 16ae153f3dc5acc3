/*
 * Connects the import command with its three dialogs: choosing the file, naming the variant and
 * showing the protocol. A cancelled file choice comes back as an empty string.
 */
#include "exchange/ui/ImportFedInstalls.h"

#include "exchange/ImportFedCommands.h"
#include "exchange/ui/ImportErrorForms.h"
#include "exchange/ui/ImportVarNameForms.h"
#include "views/WindowServices.h"

#include <QApplication>
#include <QFileDialog>

using namespace Qt::StringLiterals;

namespace {

QString AskFEDFile()
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(u"fed"_s);
    dialog.setNameFilters({u"Финансово-экономические данные (*.fed)"_s, u"Все файлы (*)"_s});
    SetRussianFileDialogLabels(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString name = dialog.selectedFiles().front();
    // Lets the closed dialog's area repaint before the caller goes on.
    QApplication::processEvents();
    return name;
}

} // namespace

void InstallFEDImportDialogs()
{
    // Static, because the address handed over must stay valid after this function returns.
    static TFEDImportServices services{&AskFEDFile, &AskImportVariantName, &ShowImportErrors};
    SetFEDImportServices(&services);
}
