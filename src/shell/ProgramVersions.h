#pragma once
// The program's version object: its caption built from the application
// title, the version number and the release date, and the version line of
// the splash window and the About box. One instance is installed at start
// (InstallProgramVersion) and asked through GetProgramVersionIntf.

#include "core/Editions.h"

#include <QString>

class TDemoInputVersion : public IProgramVersion
{
public:
    // The title followed by a blank, the version ("2.0") and a blank, and the
    // release date as "dd/mmm/yyyy" with the Russian date separator and short
    // month name, each when asked for; trimmed. Reserved adds nothing.
    QString BuildCaption(bool WithTitle, bool Reserved, bool WithVersion, bool WithDate) const;
    QString GetProgramCaption(bool withTitle, bool withVersion, bool withDate) const override
    {
        return BuildCaption(withTitle, false, withVersion, withDate);
    }
    double GetReleaseDate() const override;
    qint32 GetVersion() const override;
    quint8 GetProductCode() const override;
};

// The release date in the caption's form: "21.июнь.2018".
QString ReleaseDateCaptionText(qint32 PackedDate);
// The version line: "Версия 2.0", a line break, "Релиз 1  от 21.06.2018".
QString VersionLineText(quint16 VersionNumber, qint32 PackedDate);

// Installs the program's version object; UninstallProgramVersion clears it.
void InstallProgramVersion();
void UninstallProgramVersion();
