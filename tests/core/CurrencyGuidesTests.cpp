/*
 * Checks the free functions that put questions to a currency directory, using a stub whose answers
 * are simple arithmetic on its arguments, so that an expected number shows which calls led to it.
 * Some functions receive the directory as an argument, while KvorGetCurrencyCode and
 * GetCachedCurrencyCode use the one installed through SetCurrencyGuide. That installed pointer is
 * shared by the tests, so each test that sets it restores null through a scope guard.
 */
#include "core/CurrencyGuides.h"

#include <gtest/gtest.h>

namespace {

// A directory that counts what it is asked.
class CountingGuide final : public TCurrencyGuide
{
public:
    // Only EntryIndex counts its calls, which is how the cache test tells a remembered answer from
    // a fresh one.
    int indexCalls = 0;
    bool throwOnCrossRate = false;

    qint32 EntryIndex(qint32 key) override
    {
        ++indexCalls;
        // The factor of ten keeps an index apart from its key: key 3 gives index 30, hence "text
        // 30" and code 31.
        return key * 10;
    }
    void EntryValueAndText(qint32 entry, double &value, QString &text) override
    {
        value = entry / 2.0;
        text = QStringLiteral("entry %1").arg(entry);
    }
    QString EntryText(qint32 index) override { return QStringLiteral("text %1").arg(index); }
    qint32 EntryCode(qint32 index) override { return index + 1; }
    double CrossRate(qint32, qint32, TDateTime) override
    {
        if (throwOnCrossRate)
            throw Exception(QStringLiteral("no rate"));
        return 2.5;
    }
    double Rate(qint32 entry, qint32, TDateTime) override { return entry == 7 ? -1.0 : 3.0; }
    double AverageRate(qint32, qint32 target, TDateTime, TDateTime) override
    {
        // The -1.0 is reached only when the wrapper passes the base currency as target; with
        // another target the average would be 4.0.
        return target == kBaseCurrency ? -1.0 : 4.0;
    }
    qint32 EntryNumber(qint32 a, qint32 b) override { return a + b; }
};

// Declare it after the directory it installs: locals are destroyed in reverse order, so the
// pointer is cleared before that directory goes away.
struct GuideInstalled {
    explicit GuideInstalled(TCurrencyGuide *guide) { SetCurrencyGuide(guide); }
    ~GuideInstalled() { SetCurrencyGuide(nullptr); }
};

} // namespace

TEST(CurrencyGuides, OldCurrencyIdsBecomeIsoCodes)
{
    const std::pair<int, int> cases[] = {{1, 840}, {2, 810}, {11, 826}, {33, 392}, {199, 978},
                                         {810, 810}, {0, 0}, {-1, -1}, {3, 3}};
    // Ids outside the translation come back unchanged, among them 0, -1 and the code 810 itself.
    for (auto [id, code] : cases)
        EXPECT_EQ(CurrencyIdToISOCode(id), code) << id;
}

TEST(CurrencyGuides, RatesOfThisProgramNeverConvert)
{
    EXPECT_EQ(GetCurrencyScaleRate(0, 1, 2, 0), 1.0);
    EXPECT_EQ(GetSameCurrencyRate(0, 5, 5, 0), 1.0);
    EXPECT_EQ(GetSameCurrencyRate(0, 5, 6, 0), 0.0);
    EXPECT_EQ(GetDenominationDate(), EncodeDate(1998, 1, 1));
}

TEST(CurrencyGuides, WithoutDirectoryWrappersAnswerNeutrallyAndTheStrictOnesRefuse)
{
    ASSERT_EQ(CurrencyGuide(), nullptr);
    // Equal currencies give 1 even with no directory; different ones give 0, meaning no rate.
    EXPECT_EQ(GuideGetCrossRate(nullptr, -1, -1, 0), 1.0);
    EXPECT_EQ(GuideGetCrossRate(nullptr, 1, 2, 0), 0.0);
    EXPECT_EQ(GuideIndexOf(nullptr, 3), -1);
    EXPECT_EQ(GuideGetEntryCode(nullptr, 3), -1);
    EXPECT_EQ(GuideGetEntryInt(nullptr, 1, 2), -1);
    EXPECT_EQ(GuideGetEntryText(nullptr, 3), QString());
    EXPECT_EQ(GuideGetText(nullptr, 3), QString());
    EXPECT_EQ(GuideGetValue(nullptr, 3), 0.0);
    EXPECT_EQ(GuideGetRate(nullptr, 1, 2, 0), 0.0);
    EXPECT_EQ(GuideGetRateToBase(nullptr, 1, 0), 0.0);
    EXPECT_EQ(GuideGetAverageRate(nullptr, 1, 0, 1), 0.0);

    try {
        GetCachedCurrencyCode(1);
        FAIL() << "no error";
    } catch (const ECurrencyError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Не создан справочник валют"));
    }
    // The two strict functions fail differently: the cached lookup raises ECurrencyError with a
    // text for the user, this one fails an assertion.
    EXPECT_THROW(KvorGetCurrencyCode(1), EAssertionFailed);
}

TEST(CurrencyGuides, WrappersAskTheInstalledDirectory)
{
    CountingGuide guide;
    GuideInstalled installed(&guide);
    EXPECT_EQ(GuideIndexOf(&guide, 3), 30);
    EXPECT_EQ(GuideGetEntryText(&guide, 3), QStringLiteral("text 30"));
    EXPECT_EQ(GuideGetEntryCode(&guide, 3), 31);
    EXPECT_EQ(KvorGetCurrencyCode(3), 31);
    EXPECT_EQ(GuideGetText(&guide, 4), QStringLiteral("entry 4"));
    EXPECT_EQ(GuideGetValue(&guide, 4), 2.0);
    EXPECT_EQ(GuideGetEntryInt(&guide, 2, 3), 5);
    EXPECT_EQ(GuideGetCrossRate(&guide, 1, 2, 0), 2.5);
    // The stub would answer 2.5, so the 1.0 shows that equal currencies are settled without its
    // rate.
    EXPECT_EQ(GuideGetCrossRate(&guide, -1, -1, 0), 1.0);
    guide.throwOnCrossRate = true;
    EXPECT_EQ(GuideGetCrossRate(&guide, 1, 2, 0), 0.0); // the failure is absorbed
    // "No rate" (-1) reads as 0.
    EXPECT_EQ(GuideGetRate(&guide, 1, 2, 0), 3.0);
    EXPECT_EQ(GuideGetRate(&guide, 7, 2, 0), 0.0);
    EXPECT_EQ(GuideGetRateToBase(&guide, 7, 0), 0.0);
    EXPECT_EQ(GuideGetAverageRate(&guide, 1, 0, 1), 0.0);
}

TEST(CurrencyGuides, CachedCodesAskTheDirectoryOncePerKey)
{
    CountingGuide guide;
    GuideInstalled installed(&guide);
    EXPECT_EQ(GetCachedCurrencyCode(4), 40);
    EXPECT_EQ(GetCachedCurrencyCode(5), 50);
    EXPECT_EQ(GetCachedCurrencyCode(4), 40);
    EXPECT_EQ(GetCachedCurrencyCode(5), 50);
    // The keys alternate, so a cache holding just the last key would have asked four times.
    EXPECT_EQ(guide.indexCalls, 2);

    // A directory installed anew does not answer from its predecessor's cache.
    CountingGuide other;
    SetCurrencyGuide(&other);
    EXPECT_EQ(GetCachedCurrencyCode(4), 40);
    // Both stubs answer 40, so the value alone proves nothing; the count shows that the new
    // directory was asked.
    EXPECT_EQ(other.indexCalls, 1);
}

TEST(CurrencyGuides, KeyDatesAreTheirCalendarDays)
{
    const struct {
        TDateTime value;
        int y, m, d;
    } cases[] = {
        {KeyDate20170101, 2017, 1, 1}, {KeyDate20141130, 2014, 11, 30}, {KeyDate20120201, 2012, 2, 1},
        {KeyDate20000401, 2000, 4, 1}, {KeyDate19960701, 1996, 7, 1},   {KeyDate19970201, 1997, 2, 1},
        {KeyDateOf(1899, 12, 30), 1899, 12, 30}, {KeyDateOf(1900, 3, 1), 1900, 3, 1},
    };
    // The last two rows cover day zero of TDateTime and the day after February 1900, which had 28
    // days.
    for (const auto &c : cases)
        EXPECT_EQ(c.value, EncodeDate(c.y, c.m, c.d)) << c.y << '-' << c.m << '-' << c.d;
    EXPECT_TRUE(ProblemsHiddenFamilies.IsEmpty());
    EXPECT_EQ(ProblemsHiddenPeriodChecks, 0);
    EXPECT_FALSE(CloseWithoutAsking);
}
