#pragma once
// What writing an export asks of the host: the seam the library's windows
// and the tests fill.

#include "core/OfficeConsts.h"
#include "officeentry/OfficeDesktop.h"

#include <QString>

#include <functional>
#include <memory>

// The progress window of a writing run: the range counts documents.
using IRtfProgress = IOfficeProgress;

// What an export asks of windows and of the desktop: the target when the
// caller gave none (false when the user cancelled), the question about an
// existing file, the progress window of runs of three documents or more,
// opening the finished file. Without a chooser an export without a target
// is cancelled; without a progress maker no window shows; files open with
// the desktop's application.
struct TRtfDesktop {
    std::function<std::unique_ptr<IRtfProgress>()> MakeProgress;
    std::function<bool(QString &FileName, TPermissionType &Permission)> ChooseTarget;
    // Overwrite or append an existing file; ptNone cancels.
    std::function<TPermissionType(const QString &FileName)> AskOverwrite;
    std::function<bool(const QString &FileName)> OpenFile;
};
TRtfDesktop &RtfDesktop();
