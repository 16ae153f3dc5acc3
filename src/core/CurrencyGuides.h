#pragma once
// Currencies and scales of a variant's money: the conversion of the currency
// identifiers of old files to ISO 4217 numeric codes, the hook through which a
// currency directory (currencies, scales and exchange rates) is reached, the
// wrappers the rest of the program asks for rates and factors, and the fixed
// key dates on which statutory forms, taxes or rules changed.
//
// This program installs no currency directory. Every wrapper therefore answers
// a neutral value when none is installed (0.0 for rates and values, an empty
// text, -1 for indexes and codes) instead of reaching through a null pointer;
// only the two operations that must not run without a directory refuse.

#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/FlagSets.h"

#include <QString>
#include <QtGlobal>

KVOR_DECLARE_EXCEPTION(ECurrencyError, Exception)

// The operations a currency directory offers.
class TCurrencyGuide
{
public:
    // The base currency as a target entry of the rate operations.
    static constexpr qint32 kBaseCurrency = -10;

    virtual ~TCurrencyGuide() = default;
    virtual qint32 EntryIndex(qint32 key) = 0;
    virtual void EntryValueAndText(qint32 entry, double &value, QString &text) = 0;
    virtual QString EntryText(qint32 index) = 0;
    virtual qint32 EntryCode(qint32 index) = 0;
    virtual double CrossRate(qint32 entry1, qint32 entry2, TDateTime date) = 0;
    // -1 when the directory has no rate.
    virtual double Rate(qint32 entry, qint32 target, TDateTime date) = 0;
    virtual double AverageRate(qint32 entry, qint32 target, TDateTime fromDate, TDateTime toDate) = 0;
    virtual qint32 EntryNumber(qint32 a, qint32 b) = 0;
};

// The installed directory; none in this program.
TCurrencyGuide *CurrencyGuide();
// Installs a directory the caller keeps alive (nullptr: none). The cache of
// currency codes belongs to the directory it was filled from, so it is emptied.
void SetCurrencyGuide(TCurrencyGuide *guide);

// A currency identifier of files older than version 24 as its ISO 4217
// numeric code; other values come back unchanged.
qint32 CurrencyIdToISOCode(qint32 id);

qint32 GuideIndexOf(TCurrencyGuide *guide, qint32 key);
QString GuideGetEntryText(TCurrencyGuide *guide, qint32 key);
qint32 GuideGetEntryCode(TCurrencyGuide *guide, qint32 key);
QString GuideGetText(TCurrencyGuide *guide, qint32 id);
double GuideGetValue(TCurrencyGuide *guide, qint32 id);
// 1.0 for two ids of -1 without asking; 0.0 when the directory fails.
double GuideGetCrossRate(TCurrencyGuide *guide, qint32 id1, qint32 id2, TDateTime date);
// The rate against the base currency; 0.0 when the directory has none.
double GuideGetRateToBase(TCurrencyGuide *guide, qint32 id, TDateTime date);
qint32 GuideGetEntryInt(TCurrencyGuide *guide, qint32 a, qint32 b);
double GuideGetRate(TCurrencyGuide *guide, qint32 id1, qint32 id2, TDateTime date);
double GuideGetAverageRate(TCurrencyGuide *guide, qint32 id, TDateTime fromDate, TDateTime toDate);

// The directory's entry index of a key, remembered: the most recently asked
// key stands first. Without a directory raises ECurrencyError.
qint32 GetCachedCurrencyCode(qint32 key);
// The entry code of a key; requires an installed directory (EAssertionFailed
// otherwise).
qint32 KvorGetCurrencyCode(qint32 key);
// The conversion factor between two currency and scale entries: the program
// never converts, so always 1.0.
double GetCurrencyScaleRate(qint32 guideId, qint32 fromId, qint32 toId, TDateTime date);
// 1.0 when both entries are the same, else 0.0.
double GetSameCurrencyRate(qint32 guideId, qint32 fromId, qint32 toId, TDateTime date);
// The denomination date of the rouble, 1 January 1998.
TDateTime GetDenominationDate();

// The day number of a date known when compiling (Gregorian calendar).
constexpr TDateTime KeyDateOf(int year, int month, int day)
{
    // Days from 1 March of year 0, then shifted to 30 December 1899.
    const int y = month <= 2 ? year - 1 : year;
    const int era = y / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return double(era * 146097 + doe - 693899);
}

inline constexpr TDateTime KeyDate20170101 = KeyDateOf(2017, 1, 1);
inline constexpr TDateTime KeyDate20160101 = KeyDateOf(2016, 1, 1);
inline constexpr TDateTime KeyDate20150101 = KeyDateOf(2015, 1, 1);
inline constexpr TDateTime KeyDate20141130 = KeyDateOf(2014, 11, 30);
inline constexpr TDateTime KeyDate20140101 = KeyDateOf(2014, 1, 1);
inline constexpr TDateTime KeyDate20130101 = KeyDateOf(2013, 1, 1);
inline constexpr TDateTime KeyDate20120201 = KeyDateOf(2012, 2, 1);
inline constexpr TDateTime KeyDate20120101 = KeyDateOf(2012, 1, 1);
inline constexpr TDateTime KeyDate20110201 = KeyDateOf(2011, 2, 1);
inline constexpr TDateTime KeyDate20110101 = KeyDateOf(2011, 1, 1);
inline constexpr TDateTime KeyDate20100101 = KeyDateOf(2010, 1, 1);
inline constexpr TDateTime KeyDate20090101 = KeyDateOf(2009, 1, 1);
inline constexpr TDateTime KeyDate20070101 = KeyDateOf(2007, 1, 1);
inline constexpr TDateTime KeyDate20040101 = KeyDateOf(2004, 1, 1);
inline constexpr TDateTime KeyDate20000401 = KeyDateOf(2000, 4, 1);
inline constexpr TDateTime KeyDate19960701 = KeyDateOf(1996, 7, 1);
inline constexpr TDateTime KeyDate19970201 = KeyDateOf(1997, 2, 1);

// Settings of the problems view, held here for the families and the
// statement checks: the families whose errors and warnings are not counted in
// fact variants, and the bits 0, 1 and 2 (values 1, 2 and 4) that hide the
// period-comparison warnings of statement forms 1, 2 and 4. The project
// manager reads and writes both as settings.
using TFamilyNumbers = TFlagSet<quint8, 256, 32>;
extern TFamilyNumbers ProblemsHiddenFamilies;
extern quint8 ProblemsHiddenPeriodChecks;
// When true the project manager closes variants without asking.
extern bool CloseWithoutAsking;
