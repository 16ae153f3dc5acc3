#pragma once
// What writing an export asks of the host: the seam the library's windows
// and the tests fill.

#include "plessa/DocxObjects.h"

#include "core/OfficeConsts.h"

#include <QString>

#include <functional>
#include <memory>

// What an export asks of windows and of the desktop: the target when the
// caller gave none (the file and what to do with an existing one; false
// when the user cancelled), the progress window, opening the finished file,
// and the notice that nothing could open it. Process-wide; without a
// chooser an export without a target is cancelled, without a progress
// maker no window shows, and files open with the desktop's application.
struct TDocxDesktop {
    std::function<bool(QString &FileName, TPermissionType &Permission)> ChooseTarget;
    std::function<std::unique_ptr<IDocxProgress>()> MakeProgress;
    std::function<bool(const QString &FileName)> OpenFile;
    std::function<void(const QString &FileName)> NoApplication;
};
TDocxDesktop &DocxDesktop();
