/*
 * Reports a target that cannot be opened, and keeps the folder of the last export per export type
 * in the user's native settings. Reading and writing derive the store from the key through the
 * same KeySteps, so both reach the same place.
 */
#include "officeentry/OfficeFiles.h"

#include "core/Exceptions.h"
#include "core/MessageService.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

QString ValueOfType(TRTFExportType Type)
{
    switch (Type) {
    case etGraphic:
        return u"Graphics Directory"_s;
    case etResume:
        return u"Resume Directory"_s;
    default:
        return u"Work Directory"_s;
    }
}

// Both slashes separate and empty steps vanish: "\A\B\C" gives A, B, C, of which the callers use B
// and C. A short key is padded in front, "C" becoming "Zorv", "C", so that the callers' index
// size() - 2 stays valid.
QStringList KeySteps(const QString &RegKey)
{
    static const QRegularExpression separators(u"[\\\\/]"_s);
    QStringList steps = RegKey.split(separators, Qt::SkipEmptyParts);
    while (steps.size() < 2)
        steps.prepend(u"Zorv"_s);
    return steps;
}

} // namespace

void ShowFileInUse(const QString &FileName)
{
    ShowError(u"Невозможно открыть файл\n\"%1\"\nВероятно, он уже используется другим приложением."_s.arg(
        QDir::toNativeSeparators(FileName)));
}

QString ReadWorkDirectory(const QString &RegKey, TRTFExportType Type)
{
    const QStringList steps = KeySteps(RegKey);
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, steps[steps.size() - 2], steps.last());
    if (!settings.contains(u"EXPORT/Work Directory"_s))
        return {};
    return settings.value(u"EXPORT/"_s + ValueOfType(Type)).toString();
}

void WriteWorkDirectory(const QString &RegKey, TRTFExportType Type, const QString &Folder)
{
    const QStringList steps = KeySteps(RegKey);
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, steps[steps.size() - 2], steps.last());
    settings.setValue(u"EXPORT/"_s + ValueOfType(Type), Folder);
}
