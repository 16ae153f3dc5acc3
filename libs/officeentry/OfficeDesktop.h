#pragma once
// What both document libraries show on the desktop, built on the program's
// document dialogs: the progress of a writing run, the choice of a target
// with the question about an existing file, and the notice that nothing
// opens the finished file. All of it needs a widgets application; without
// one (a headless caller) no window is shown.

#include "core/OfficeConsts.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// The progress window of a writing run as an export drives it: the range
// counts documents, the sub-range the items of the document being written
// (a window without a second bar ignores it).
class IOfficeProgress
{
public:
    virtual ~IOfficeProgress() = default;
    virtual void SetRange(int Value) = 0;
    virtual void SetPosition(int Value) = 0;
    virtual void SetSubRange(int) {}
    virtual void SetSubPosition(int) {}
    virtual void SetTitle(const QString &Value) = 0;
    // The user pressed Cancel; pending window messages are processed first.
    virtual bool Terminated() = 0;
};

// A widgets application runs: windows may be shown.
bool CanShowWindows();

// The progress window over the caller's window, shown at once; null
// without a widgets application. SubBar: a bar for the items as well.
std::unique_ptr<IOfficeProgress> NewProgressWindow(QWidget *Parent, bool SubBar);

// "Переписать" or "Дописать в конец" for an existing target; ptNone when
// the user did not confirm.
TPermissionType AskRewrite(QWidget *Parent, const QString &FileName, bool AppendEnabled);

struct TChosenTarget {
    QString FileName;
    TPermissionType Permission = ptOverWrite;
};
// The save dialog "Записать экспорт в ..." with the filter
// ("description|pattern|..."), starting in the folder; the name gets the
// chosen filter's extension (or the default extension when it has none).
// An existing file is asked about, appending allowed for AppendExt. The
// chosen folder is handed to Remember when the user chose a file. Nullopt
// when the user cancelled.
std::optional<TChosenTarget> ChooseTarget(QWidget *Parent, const QString &Filter, const QString &DefaultExt,
                                          const QString &Folder, const QString &AppendExt,
                                          const std::function<void(const QString &Folder)> &Remember);

// The notice that no application opens the file (an error box without a
// widgets application).
void ShowNoApplication(QWidget *Parent, const QString &FileName, int Code);
