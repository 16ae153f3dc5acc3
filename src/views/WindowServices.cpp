#include "views/WindowServices.h"

#include "core/AppConfig.h"
#include "core/HelpContexts.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QFileInfo>
#include <QScreen>
#include <QTranslator>
#include <QUrl>
#include <QWidget>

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

namespace {

class TQtGapsTranslator final : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *Context, const char *Source, const char * = nullptr, int = -1) const override
    {
        if (qstrcmp(Context, "QAbstractFileIconProvider") != 0 && qstrcmp(Context, "QFileIconProvider") != 0)
            return QString();
        static const struct
        {
            const char *Source;
            const char16_t *Text;
        } kTexts[] = {{"Folder", u"Папка"}, {"File Folder", u"Папка"}, {"Drive", u"Диск"},
                      {"Shortcut", u"Ярлык"}, {"Alias", u"Ярлык"},   {"Unknown", u"Неизвестно"},
                      {"File", u"Файл"}};
        for (const auto &t : kTexts)
            if (qstrcmp(Source, t.Source) == 0)
                return QString::fromUtf16(t.Text);
        return QString();
    }
};

} // namespace

std::unique_ptr<QTranslator> CreateQtGapsTranslator()
{
    return std::make_unique<TQtGapsTranslator>();
}

void SetRussianFileDialogLabels(QFileDialog &Dialog)
{
    Dialog.setLabelText(QFileDialog::LookIn, u"Папка:"_s);
    Dialog.setLabelText(QFileDialog::FileName, u"Имя файла:"_s);
    Dialog.setLabelText(QFileDialog::FileType, u"Тип файлов:"_s);
    Dialog.setLabelText(QFileDialog::Accept,
                        Dialog.acceptMode() == QFileDialog::AcceptSave ? u"Сохранить"_s : u"Открыть"_s);
    Dialog.setLabelText(QFileDialog::Reject, u"Отмена"_s);
}

std::unique_ptr<QFileDialog> CreateTextExportDialog(QWidget *parent)
{
    // A remembered folder that is gone starts the dialog at home: a folder
    // path the dialog cannot enter would stand in its file name box.
    QString folder = GetTextExportFolder();
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath();
    auto dialog = std::make_unique<QFileDialog>(parent, u"Экспорт в текстовый файл"_s);
    dialog->setDirectory(folder);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(u"Текстовые файлы (*.txt)"_s);
    dialog->setDefaultSuffix(u"txt"_s);
    // Our own dialog rather than the desktop's, so that it looks the same on
    // every desktop and asks before overwriting in Russian.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    SetRussianFileDialogLabels(*dialog);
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
