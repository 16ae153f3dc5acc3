/*
 * Keeps one process-wide pointer to a currency directory and a cache of index answers taken from
 * it. The wrappers that receive a directory as an argument check it for null and give a neutral
 * value, and those built on Rate and AverageRate also turn the answer -1 into 0.0.
 * GetCachedCurrencyCode and KvorGetCurrencyCode use the installed directory instead and raise when
 * there is none, so SetCurrencyGuide has to come before them.
 */
#include "core/CurrencyGuides.h"

#include "core/KvorObjects.h"

#include <algorithm>
#include <utility>
#include <vector>

TFamilyNumbers ProblemsHiddenFamilies;
quint8 ProblemsHiddenPeriodChecks = 0;
bool CloseWithoutAsking = false;

namespace {

// Not owned: replacing the pointer deletes nothing.
TCurrencyGuide *g_guide = nullptr;

// (key, answer) pairs, the most recently used first. Keys are the few
// currency and scale entries a session touches, so a list is enough.
std::vector<std::pair<qint32, qint32>> &CurrencyCodeCache()
{
    static std::vector<std::pair<qint32, qint32>> cache;
    return cache;
}

double RateOrZero(double rate)
{
    // The exact comparison works because -1.0 is a marker with an exact binary form, not a
    // computed rate.
    return rate == -1.0 ? 0.0 : rate;
}

} // namespace

TCurrencyGuide *CurrencyGuide()
{
    return g_guide;
}

void SetCurrencyGuide(TCurrencyGuide *guide)
{
    g_guide = guide;
    CurrencyCodeCache().clear();
}

// None of the codes returned by the cases is itself a case, so converting twice gives the same
// result as converting once.
qint32 CurrencyIdToISOCode(qint32 id)
{
    switch (id) {
    case 1:
        return 840;
    case 2:
        return 810;
    case 11:
        return 826;
    case 33:
        return 392;
    case 199:
        return 978;
    default:
        return id;
    }
}

qint32 GuideIndexOf(TCurrencyGuide *guide, qint32 key)
{
    return guide ? guide->EntryIndex(key) : -1;
}

QString GuideGetEntryText(TCurrencyGuide *guide, qint32 key)
{
    // The key is first turned into an index, and that index is passed on unchecked, whatever
    // EntryIndex answers.
    return guide ? guide->EntryText(guide->EntryIndex(key)) : QString();
}

qint32 GuideGetEntryCode(TCurrencyGuide *guide, qint32 key)
{
    return guide ? guide->EntryCode(guide->EntryIndex(key)) : -1;
}

QString GuideGetText(TCurrencyGuide *guide, qint32 id)
{
    if (!guide)
        return QString();
    double value = 0;
    QString text;
    // The id goes in as it is, without EntryIndex; the value fetched along with the text is
    // dropped.
    guide->EntryValueAndText(id, value, text);
    return text;
}

double GuideGetValue(TCurrencyGuide *guide, qint32 id)
{
    if (!guide)
        return 0.0;
    double value = 0;
    QString text;
    guide->EntryValueAndText(id, value, text);
    return value;
}

double GuideGetCrossRate(TCurrencyGuide *guide, qint32 id1, qint32 id2, TDateTime date)
{
    // Tested before the directory, so this pair gives 1.0 even without one.
    if (id1 == -1 && id2 == -1)
        return 1.0;
    if (!guide)
        return 0.0;
    try {
        return guide->CrossRate(id1, id2, date);
    } catch (...) {
        // A failure looks the same to the caller as a rate of 0.0.
        return 0.0;
    }
}

double GuideGetRateToBase(TCurrencyGuide *guide, qint32 id, TDateTime date)
{
    return guide ? RateOrZero(guide->Rate(id, TCurrencyGuide::kBaseCurrency, date)) : 0.0;
}

qint32 GuideGetEntryInt(TCurrencyGuide *guide, qint32 a, qint32 b)
{
    return guide ? guide->EntryNumber(a, b) : -1;
}

double GuideGetRate(TCurrencyGuide *guide, qint32 id1, qint32 id2, TDateTime date)
{
    return guide ? RateOrZero(guide->Rate(id1, id2, date)) : 0.0;
}

double GuideGetAverageRate(TCurrencyGuide *guide, qint32 id, TDateTime fromDate, TDateTime toDate)
{
    return guide ? RateOrZero(guide->AverageRate(id, TCurrencyGuide::kBaseCurrency, fromDate, toDate))
                 : 0.0;
}

qint32 GetCachedCurrencyCode(qint32 key)
{
    if (!g_guide)
        throw ECurrencyError(QStringLiteral("Не создан справочник валют"));
    auto &cache = CurrencyCodeCache();
    const auto found = std::find_if(cache.begin(), cache.end(),
                                    [key](const auto &pair) { return pair.first == key; });
    if (found != cache.end()) {
        // Moves the found pair to the front and shifts those before it back by one: asking for C
        // in A, B, C leaves C, A, B.
        std::rotate(cache.begin(), found, found + 1);
        return cache.front().second;
    }
    const qint32 answer = g_guide->EntryIndex(key);
    // Any answer is remembered, so a key keeps it until SetCurrencyGuide empties the cache, even
    // if the directory would now answer otherwise. The list has no size limit.
    cache.insert(cache.begin(), {key, answer});
    return answer;
}

qint32 KvorGetCurrencyCode(qint32 key)
{
    // Without this check GuideGetEntryCode would quietly answer -1.
    KVOR_ASSERT(g_guide != nullptr, "KvorGetCurrencyCode");
    return GuideGetEntryCode(g_guide, key);
}

double GetCurrencyScaleRate(qint32, qint32, qint32, TDateTime)
{
    return 1.0;
}

double GetSameCurrencyRate(qint32, qint32 fromId, qint32 toId, TDateTime)
{
    return fromId == toId ? 1.0 : 0.0;
}

TDateTime GetDenominationDate()
{
    return DenominationDate;
}
