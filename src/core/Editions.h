#pragma once
// The product code of the program, the settings root derived from it, the
// product rules that depend on it, and the program version: the packing of the
// version number and of the release date, and the process-wide version object.

#include "core/CalcTypes.h"

#include <QDate>
#include <QSettings>
#include <QString>
#include <QtGlobal>
#include <memory>

// The product code of this program (the data-input product of the suite).
inline constexpr quint8 kProductCodeDataInput = 7;

// The edition key of this program: the settings live under "Zorv/<key>".
inline constexpr char kEditionKey[] = "DRAVENT";
// The key of product codes that have no edition of their own.
inline constexpr char kDefaultEditionKey[] = "FINTARO";
// The organisation under which every product of the suite keeps its settings.
inline constexpr char kSettingsOrganisation[] = "Zorv";

// Version and release date of this release, stamped at start.
inline constexpr quint16 kProgramVersionNumber = 201;
inline constexpr qint32 kProgramReleaseDate = 180621;

quint8 GetEditionCode();
// The edition key of a product code (one upper-case word).
QString GetEditionKey(quint8 productCode);
// "\SOFTWARE\Zorv\" followed by the product's edition key. On this platform the
// text names the settings root in diagnostics; the settings themselves are
// opened with CreateRegistrySettings.
QString GetRegistryRoot(quint8 productCode);
// The native settings store of the program (organisation "Zorv", application
// the edition key of this program). The caller owns the object.
std::unique_ptr<QSettings> CreateRegistrySettings();

bool CanChangeActivityType(quint8 productCode, bool isFact);
bool IsActivitySupported(quint8 productCode, TCalcType kind, bool isFact);
bool IsSpecialEdition();

// Packed version: bits 0..15 N div 100, bits 16..23 the tens digit of the
// remainder, bits 24..31 its units digit.
qint32 IntToProgramVersion(qint32 n);
// "%d.%d" of the major number and the tens digit: 201 gives "2.0".
QString VersionToStr(qint32 packed);
// A date packed as yymmdd (years from 2000) as a date-time value (days since
// 30 December 1899). A packed value that names no valid date gives 0.
double PackedDateToDateTime(qint32 packed);
QDate PackedDateToDate(qint32 packed);

// The process-wide version number and packed release date, stamped at start.
quint16 ProgramVersionNumber();
qint32 ProgramReleaseDate();
void StampProgramVersion();

// The application title: the program's product title, which the main window
// shows up to its first comma. Set once at start; empty until then.
void SetApplicationTitle(const QString &title);
const QString &ApplicationTitle();
// The title up to its first comma: the caption of the main window while no
// variant is open and of the message boxes titled with the program's name.
QString ApplicationCaption();

// The program version object through which other parts ask for the program's
// caption, version and release date. The shell implements it.
class IProgramVersion
{
public:
    virtual ~IProgramVersion() = default;
    virtual QString GetProgramCaption(bool withTitle, bool withVersion, bool withDate) const = 0;
    virtual double GetReleaseDate() const = 0;
    virtual qint32 GetVersion() const = 0;
    virtual quint8 GetProductCode() const = 0;
};

std::shared_ptr<IProgramVersion> GetProgramVersionIntf();
// Stores the object, releasing the previous one; nullptr clears it.
void SetProgramVersionIntf(std::shared_ptr<IProgramVersion> value);

// The caption rule of the version object: the title, the version text and the
// release date text, each followed by one blank when asked for, then trimmed.
QString ComposeProgramCaption(const QString &title, const QString &versionText,
                              const QString &dateText, bool withTitle, bool withVersion,
                              bool withDate);
