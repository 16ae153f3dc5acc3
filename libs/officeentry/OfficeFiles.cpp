#include "officeentry/OfficeFiles.h"

#include "core/Exceptions.h"
#include "core/FileModes.h"
#include "core/MessageService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// A name beside the target that no file has yet.
QString FreeNameBeside(const QString &Target)
{
    const QFileInfo info(Target);
    for (;;) {
        const QString name = info.dir().filePath(
            u".%1.%2.tmp"_s.arg(info.fileName()).arg(QRandomGenerator::global()->bounded(1000000)));
        if (!QFileInfo::exists(name))
            return name;
    }
}

[[noreturn]] void CannotCreate(const QString &Target)
{
    throw EFCreateError(u"Невозможно создать файл \"%1\""_s.arg(QDir::toNativeSeparators(Target)));
}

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

QStringList KeySteps(const QString &RegKey)
{
    static const QRegularExpression separators(u"[\\\\/]"_s);
    QStringList steps = RegKey.split(separators, Qt::SkipEmptyParts);
    while (steps.size() < 2)
        steps.prepend(u"Zorv"_s);
    return steps;
}

} // namespace

void ReplaceFile(const QString &Target, const std::function<void(const QString &Partial)> &Write)
{
    const QString partial = FreeNameBeside(Target);
    try {
        Write(partial);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    if (!QFileInfo::exists(partial))
        CannotCreate(Target);
    // The document keeps the mode of the file it replaces; a new one takes
    // what any new file of the user gets.
    if (!GiveModeOfTarget(partial, Target).isEmpty()) {
        QFile::remove(partial);
        CannotCreate(Target);
    }
    // One step: the target is either the old file or the whole new one.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(Target).constData()) != 0) {
        QFile::remove(partial);
        CannotCreate(Target);
    }
}

void ReplaceFile(const QString &Target, const QByteArray &Data)
{
    ReplaceFile(Target, [&](const QString &Partial) {
        QFile file(Partial);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            CannotCreate(Target);
        if (file.write(Data) != Data.size() || !file.flush())
            CannotCreate(Target);
    });
}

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
