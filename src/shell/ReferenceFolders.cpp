/*
 * Works out where the reference files lie: a folder set at run time wins over the one beside the
 * program. Nothing derived is cached, so a change counts from the next call.
 */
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

QString TemplatesFolderPath()
{
    QString folder = Override();
    if (folder.isEmpty()) {
        // Without an application object the current folder stands in for the program's.
        const QString programFolder = QCoreApplication::instance()
                                          ? QCoreApplication::applicationDirPath()
                                          : QDir::currentPath();
        folder = programFolder + QStringLiteral("/Templates");
    }
    // A lone "/" is kept, so the root does not become an empty name.
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

QString GetTemplatesFolder()
{
    const QString folder = TemplatesFolderPath();
    if (!QFileInfo(folder).isDir())
        return QString();
    return folder + u'/';
}

void SetTemplatesFolder(const QString &folder)
{
    Override() = folder;
}
