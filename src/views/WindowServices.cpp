#include "views/WindowServices.h"

#include "core/AppConfig.h"
#include "core/HelpContexts.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QUrl>

using namespace Qt::StringLiterals;

void InstallWindowServices()
{
    TDiagnosticSinks sinks = AppConfig::SetDiagnosticSinks({});
    sinks.Clipboard = [](const QString &text) {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    };
    AppConfig::SetDiagnosticSinks(std::move(sinks));
    SetHelpPageOpener(
        [](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
}

std::unique_ptr<QFileDialog> CreateTextExportDialog(QWidget *parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent, u"Экспорт в текстовый файл"_s,
                                                GetTextExportFolder());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(u"Текстовые файлы (*.txt)"_s);
    dialog->setDefaultSuffix(u"txt"_s);
    // Our own dialog rather than the desktop's, so that it looks the same on
    // every desktop and asks before overwriting in Russian.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    return dialog;
}

bool ChooseTextExportFile(QString &fileName, QWidget *parent)
{
    const std::unique_ptr<QFileDialog> dialog = CreateTextExportDialog(parent);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return false;
    fileName = dialog->selectedFiles().constFirst();
    RememberTextExportFile(fileName);
    return true;
}

void CentreOnScreen(QWidget *w)
{
    // A window not sized yet takes the size its first showing would give it,
    // so that it is centred as it will look.
    if (!w->testAttribute(Qt::WA_Resized))
        w->adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        w->move(screen->availableGeometry().center() - w->rect().center());
}

void SetFormRussianCharset(QWidget * /*form*/) {}
