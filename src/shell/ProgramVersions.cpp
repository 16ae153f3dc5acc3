/*
 * Turns the program's version number and packed release date into display text and serves them
 * through an installable version object. That object stores nothing: each answer is worked out
 * from the global version functions when asked.
 */
#include "shell/ProgramVersions.h"

#include "core/PeriodCaptions.h"

#include <memory>

QString ReleaseDateCaptionText(qint32 PackedDate)
{
    // Validity is tested before the month lookup, since QDate gives month 0 for an invalid date.
    const QDate date = PackedDateToDate(PackedDate);
    if (!date.isValid())
        return QString();
    // The program's month names, never the system locale's.
    return QStringLiteral("%1.%2.%3")
        .arg(date.day(), 2, 10, QChar(u'0'))
        .arg(MonthNamesShort[date.month()])
        .arg(date.year(), 4, 10, QChar(u'0'));
}

QString VersionLineText(quint16 VersionNumber, qint32 PackedDate)
{
    const QDate date = PackedDateToDate(PackedDate);
    // The number's last digit is the release: 201 gives version 2.0, release 1. An invalid date
    // leaves the line ending after "от ".
    return QStringLiteral("Версия %1.%2\nРелиз %3  от %4")
        .arg(VersionNumber / 100)
        .arg((VersionNumber % 100) / 10)
        .arg(VersionNumber % 10)
        .arg(date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString());
}

QString TDemoInputVersion::BuildCaption(bool WithTitle, bool /*Reserved*/, bool WithVersion, bool WithDate) const
{
    return ComposeProgramCaption(ApplicationTitle(), VersionToStr(GetVersion()),
                                 ReleaseDateCaptionText(ProgramReleaseDate()), WithTitle, WithVersion, WithDate);
}

double TDemoInputVersion::GetReleaseDate() const
{
    return PackedDateToDateTime(ProgramReleaseDate());
}

qint32 TDemoInputVersion::GetVersion() const
{
    return IntToProgramVersion(ProgramVersionNumber());
}

quint8 TDemoInputVersion::GetProductCode() const
{
    return GetEditionCode();
}

void InstallProgramVersion()
{
    SetProgramVersionIntf(std::make_shared<TDemoInputVersion>());
}

void UninstallProgramVersion()
{
    SetProgramVersionIntf(nullptr);
}
