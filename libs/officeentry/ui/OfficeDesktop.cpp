/*
 * Runs the windows of an export: progress, the save dialog with the question about an existing
 * target, and the notice about a missing application. The free functions that open a window first
 * ask CanShowWindows and otherwise return an empty result or fall back to an error box.
 * ChooseTarget settles the final name before it looks for an existing file, and a ptNone from
 * AskRewrite cancels the whole choice. The progress window processes events itself, so that it
 * repaints and reacts to Cancel while the caller is busy writing.
 */
#include "officeentry/OfficeDesktop.h"

#include "core/MessageService.h"
#include "views/DocumentDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// The QPointer turns null when the dialog is destroyed elsewhere, for instance together with its
// parent. From then on the setters do nothing and the destructor deletes a null pointer, which is
// harmless.
class TProgressWindow final : public IOfficeProgress
{
public:
    TProgressWindow(QWidget *Parent, bool SubBar) : m_pDialog(new TDocumentProgressDlg(Parent, SubBar))
    {
        // Nothing resets the flag, so once the user has cancelled, Terminated keeps answering
        // true.
        m_pDialog->SetOnTerminate([this] { m_bTerminated = true; });
        m_pDialog->show();
        QCoreApplication::processEvents();
    }
    ~TProgressWindow() override
    {
        QCoreApplication::processEvents();
        delete m_pDialog.data();
        QCoreApplication::processEvents();
    }
    void SetRange(int Value) override
    {
        if (m_pDialog)
            m_pDialog->SetRange(Value);
    }
    void SetPosition(int Value) override
    {
        if (m_pDialog)
            m_pDialog->SetPosition(Value);
    }
    void SetSubRange(int Value) override
    {
        if (m_pDialog)
            m_pDialog->SetSubRange(Value);
    }
    void SetSubPosition(int Value) override
    {
        if (m_pDialog)
            m_pDialog->SetSubPosition(Value);
    }
    void SetTitle(const QString &Value) override
    {
        if (m_pDialog)
            m_pDialog->SetTitle(Value);
    }
    bool Terminated() override
    {
        QCoreApplication::processEvents();
        return m_bTerminated;
    }

private:
    QPointer<TDocumentProgressDlg> m_pDialog;
    bool m_bTerminated = false;
};

// The name with the extension given in place of its own.
QString WithExtension(const QString &Name, const QString &Ext)
{
    // Ext must bring its own dot, because the old dot is cut off with the suffix: with ".rtf",
    // "a.b.doc" becomes "a.b.rtf". The suffix is empty for "a" as well as "a.", and both become
    // "a.rtf".
    const QFileInfo info(Name);
    const QString suffix = info.suffix();
    if (suffix.isEmpty())
        return Name.endsWith(u'.') ? Name.chopped(1) + Ext : Name + Ext;
    return Name.left(Name.size() - suffix.size() - 1) + Ext;
}

} // namespace

bool CanShowWindows()
{
    // The cast also fails for a plain QCoreApplication and when no application object exists.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

std::unique_ptr<IOfficeProgress> NewProgressWindow(QWidget *Parent, bool SubBar)
{
    if (!CanShowWindows())
        return nullptr;
    return std::make_unique<TProgressWindow>(Parent, SubBar);
}

TPermissionType AskRewrite(QWidget *Parent, const QString &FileName, bool AppendEnabled)
{
    if (!CanShowWindows())
        return ptNone;
    TRewriteDlg dialog(Parent);
    dialog.SetFileName(FileName);
    dialog.SetAppendEnabled(AppendEnabled);
    if (!dialog.Execute())
        return ptNone;
    // Index 2 is appending; any other confirmed choice overwrites.
    return dialog.ActionIndex() == 2 ? ptAppend : ptOverWrite;
}

std::optional<TChosenTarget> ChooseTarget(QWidget *Parent, const QString &Filter, const QString &DefaultExt,
                                          const QString &Folder, const QString &AppendExt,
                                          const std::function<void(const QString &Folder)> &Remember)
{
    if (!CanShowWindows())
        return std::nullopt;
    TFilteredTSaveDialog dialog(Parent);
    dialog.setWindowTitle(u"Записать экспорт в ..."_s);
    dialog.SetFilter(Filter);
    dialog.setDefaultSuffix(DefaultExt);
    if (!Folder.isEmpty())
        dialog.setDirectory(Folder);
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // Lets the closed dialog disappear from the screen before the next question or the writing
    // begins.
    QCoreApplication::processEvents();
    if (!accepted)
        return std::nullopt;
    TChosenTarget target;
    target.FileName = WithExtension(dialog.selectedFiles().constFirst().trimmed(), dialog.CurrentExt());
    bool confirmed = true;
    if (QFileInfo::exists(target.FileName)) {
        // QFileInfo::suffix carries no dot, so AppendExt has to come without one as well: "rtf",
        // not ".rtf".
        target.Permission = AskRewrite(Parent, target.FileName,
                                       QFileInfo(target.FileName).suffix().compare(AppendExt, Qt::CaseInsensitive) == 0);
        confirmed = target.Permission != ptNone;
    }
    // Runs before the confirmation is looked at, so the folder is remembered even when the user
    // declines to touch the existing file.
    if (Remember)
        Remember(QFileInfo(target.FileName).absolutePath());
    if (!confirmed)
        return std::nullopt;
    return target;
}

void ShowNoApplication(QWidget *Parent, const QString &FileName, int Code)
{
    if (!CanShowWindows()) {
        ShowError(u"Файл \"%1\" записан.\nНе найдено приложение для открытия файла на Вашем компьютере!"_s.arg(
            QDir::toNativeSeparators(FileName)));
        return;
    }
    TNoWordDlg dialog(Parent);
    dialog.Execute(FileName, Code);
}
