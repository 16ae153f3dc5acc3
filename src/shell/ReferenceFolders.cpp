#include "shell/ReferenceFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString &Override()
{
    static QString folder;
    return folder;
}

} // namespace

QString GetTemplatesFolder()
{
    QString folder = Override();
    if (folder.isEmpty()) {
        const QString programFolder = QCoreApplication::instance()
                                          ? QCoreApplication::applicationDirPath()
                                          : QDir::currentPath();
        folder = programFolder + QStringLiteral("/Templates");
    }
    if (!QFileInfo(folder).isDir())
        return QString();
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

void SetTemplatesFolder(const QString &folder)
{
    Override() = folder;
}
