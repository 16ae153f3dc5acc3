/*
 * Holds the facts that tell this program from others: its edition key and settings store, the
 * activity rules, the title, and the version number and release date. Most functions are plain
 * calculations on their arguments. The rest read process-wide values that stay zero, empty or null
 * until start-up code calls StampProgramVersion, SetApplicationTitle and SetProgramVersionIntf, so
 * those calls must precede the first reader.
 */
#include "core/Editions.h"

#include "core/DateSerials.h"

namespace {
quint16 g_versionNumber = 0;
qint32 g_releaseDate = 0;
std::shared_ptr<IProgramVersion> g_programVersion;

// Built on first use, so the title can be reached whatever the order in which static objects are
// initialised.
QString &TitleRef()
{
    static QString title;
    return title;
}
}

void SetApplicationTitle(const QString &title)
{
    TitleRef() = title;
}

const QString &ApplicationTitle()
{
    return TitleRef();
}

QString ApplicationCaption()
{
    // A title without a comma comes back whole.
    return TitleRef().section(u',', 0, 0);
}

quint8 GetEditionCode()
{
    return kProductCodeDataInput;
}

QString GetEditionKey(quint8 productCode)
{
    return QString::fromLatin1(productCode == kProductCodeDataInput ? kEditionKey : kDefaultEditionKey);
}

QString GetRegistryRoot(quint8 productCode)
{
    return QStringLiteral("\\SOFTWARE\\%1\\%2")
        .arg(QString::fromLatin1(kSettingsOrganisation), GetEditionKey(productCode));
}

std::unique_ptr<QSettings> CreateRegistrySettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QString::fromLatin1(kSettingsOrganisation),
                                       GetEditionKey(GetEditionCode()));
}

bool CanChangeActivityType(quint8 /*productCode*/, bool isFact)
{
    return isFact;
}

bool IsActivitySupported(quint8 /*productCode*/, TCalcType kind, bool isFact)
{
    // Two kinds are refused outright, etSIMPLE is allowed for facts only, and a kind not named
    // here is supported.
    switch (kind) {
    case etRESERVE:
    case etFOOD:
        return false;
    case etSIMPLE:
        return isFact;
    default:
        return true;
    }
}

bool IsSpecialEdition()
{
    return false;
}

qint32 IntToProgramVersion(qint32 n)
{
    // For 201 the quotient is 2 and the rest 1, so the tens digit is 0 and the units digit 1: the
    // packed value is 0x01000002.
    const qint32 rest = n % 100;
    const quint32 packed = (static_cast<quint32>(n / 100) & 0xFFFFu)
                           | ((static_cast<quint32>(rest / 10) & 0xFFu) << 16)
                           | ((static_cast<quint32>(rest % 10) & 0xFFu) << 24);
    return static_cast<qint32>(packed);
}

QString VersionToStr(qint32 packed)
{
    const quint32 bits = static_cast<quint32>(packed);
    // The units digit is not shown: 201 and 209 both read "2.0".
    return QStringLiteral("%1.%2").arg(bits & 0xFFFFu).arg((bits >> 16) & 0xFFu);
}

QDate PackedDateToDate(qint32 packed)
{
    // 180621 splits into 18, 6 and 21, which is 21 June 2018.
    return QDate(2000 + packed / 10000, (packed % 10000) / 100, packed % 100);
}

double PackedDateToDateTime(qint32 packed)
{
    const QDate date = PackedDateToDate(packed);
    return QDateToDateTime(date);
}

quint16 ProgramVersionNumber()
{
    return g_versionNumber;
}

qint32 ProgramReleaseDate()
{
    return g_releaseDate;
}

void StampProgramVersion()
{
    g_releaseDate = kProgramReleaseDate;
    g_versionNumber = kProgramVersionNumber;
}

std::shared_ptr<IProgramVersion> GetProgramVersionIntf()
{
    // The caller gets a share of its own, so the object survives a later SetProgramVersionIntf for
    // as long as the caller holds it.
    return g_programVersion;
}

void SetProgramVersionIntf(std::shared_ptr<IProgramVersion> value)
{
    g_programVersion = std::move(value);
}

QString ComposeProgramCaption(const QString &title, const QString &versionText,
                              const QString &dateText, bool withTitle, bool withVersion,
                              bool withDate)
{
    QString caption;
    if (withTitle)
        caption += title + u' ';
    if (withVersion)
        caption += versionText + u' ';
    if (withDate)
        caption += dateText;
    // Without the date the last piece leaves a blank behind, which is cut here: "A" and "2.0" give
    // "A 2.0".
    return caption.trimmed();
}
