// The wizard's reference data: OKVED look-ups on the shared table and the
// entries of its lists.
#include "TholmirFixtures.h"

#include "InputData.h"

namespace {

using InputData = WizardFolder;

// Record numbers count from zero in the order of the fixture's rows. The row "01" does not begin
// with "01.1", so the first match is "01.11" at record 1, and "10.5" matches "10.51" at record 5.
TEST_F(InputData, LookupTakesTheFirstCodeBeginningWithTheTextAndMovesTheSharedRecord)
{
    EXPECT_EQ(LookupOKVEDTitle(u"01.1"_s), u"Выращивание зерновых культур"_s);
    EXPECT_EQ(dmInput().CurrentRecord(u"OKVED"_s), 1);
    EXPECT_EQ(LookupOKVEDTitle(u"10.5"_s), u"Производство молока"_s);
    EXPECT_EQ(dmInput().CurrentRecord(u"OKVED"_s), 5);
    // No match and an empty code leave the record where it was.
    EXPECT_EQ(LookupOKVEDTitle(u"99"_s), QString());
    EXPECT_EQ(LookupOKVEDTitle(QString()), QString());
    EXPECT_EQ(dmInput().CurrentRecord(u"OKVED"_s), 5);
}

// "01.41" counts as agriculture by its digits 01. A code too short to have two digits, or an empty
// one, falls back to production.
TEST_F(InputData, ActivityGuessFollowsTheFirstTwoDigitsOfTheCode)
{
    const struct {
        QString Code;
        int Activity;
    } cases[] = {{u"01.41"_s, kActivityAgriculture}, {u"10.11"_s, kActivityProduction},
                 {u"1"_s, kActivityProduction}, {QString(), kActivityProduction}};
    for (const auto &c : cases) {
        QString title;
        EXPECT_EQ(GuessActivityByOKVED(c.Code, title), c.Activity) << c.Code.toStdString();
    }
}

TEST_F(InputData, MissingClassifierLeavesTheTableEmpty)
{
    // SetUp has already written the classifier, so the file is removed first and the cache dropped
    // afterwards. The next look-up then has to go to the folder and finds nothing, and the current
    // record reads -1.
    QFile::remove(TemplatesFolderPath() + u"/OKVED.dbf"_s);
    dmInput().ClearCache();
    EXPECT_EQ(LookupOKVEDTitle(u"01"_s), QString());
    EXPECT_TRUE(dmInput().CodeRows(u"OKVED"_s).empty());
    EXPECT_EQ(dmInput().CurrentRecord(u"OKVED"_s), -1);
}

TEST(InputDataLists, CurrenciesOfOtherTimesAppearOnlyWhileCurrent)
{
    // Code 48 adds a sixth entry to the usual five, because a variant already kept in marks must
    // still show its currency. The size is asserted before Selected is used as an index.
    const TValueList mark = CurrencyList(48);
    ASSERT_EQ(mark.Entries.size(), 6u);
    EXPECT_EQ(mark.Entries[std::size_t(mark.Selected)].first, u"немецкая марка"_s);
    const TValueList franc = CurrencyList(22);
    EXPECT_EQ(franc.Entries[std::size_t(franc.Selected)].second, 22);
    // A code of 0 names no currency, so only the five usual entries are offered and the rouble is
    // selected.
    const TValueList none = CurrencyList(0);
    ASSERT_EQ(none.Entries.size(), 5u);
    EXPECT_EQ(none.Entries[std::size_t(none.Selected)].first, u"рубль"_s);
    EXPECT_EQ(CurrencyList(978).Entries[std::size_t(CurrencyList(978).Selected)].first, u"ЕВРО"_s);
}

TEST(InputDataLists, ActivitiesOfferSimplifiedTaxationOnlyWhileCurrent)
{
    const TValueList plain = ActivityList(3, 7, true);
    ASSERT_EQ(plain.Entries.size(), 5u);
    EXPECT_EQ(plain.Entries[std::size_t(plain.Selected)].first, u"Услуги"_s);
    // The sixth entry is there because the current activity is simplified taxation itself. With
    // activity 3 the same call gives five.
    const TValueList simplified = ActivityList(kActivitySimplified, 7, true);
    ASSERT_EQ(simplified.Entries.size(), 6u);
    EXPECT_EQ(simplified.Entries[std::size_t(simplified.Selected)].second, kActivitySimplified);
    // A code that names no kind selects the first entry.
    EXPECT_EQ(ActivityList(-1, 7, false).Selected, 0);
    EXPECT_EQ(ActivityList(kActivityOther, 7, false).Entries[std::size_t(ActivityList(kActivityOther, 7, false).Selected)].first,
              u"Прочая деятельность"_s);
}

TEST(InputDataLists, DateStepsKeepTheDayWithinTheTargetMonth)
{
    // The second argument chooses the direction, true being backwards. 31 January plus a month is
    // cut to 29 February in the leap year 2024, and 29 February plus a year to 28 February 2025.
    // An interval of 0 returns the date unchanged.
    const TDateTime jan31 = EncodeDate(2024, 1, 31);
    EXPECT_EQ(ShiftByInterval(ttMONTH, false, jan31), EncodeDate(2024, 2, 29));
    EXPECT_EQ(ShiftByInterval(ttQUARTER, true, EncodeDate(2024, 5, 31)), EncodeDate(2024, 2, 29));
    EXPECT_EQ(ShiftByInterval(ttYEAR, false, EncodeDate(2024, 2, 29)), EncodeDate(2025, 2, 28));
    EXPECT_EQ(ShiftByInterval(0, false, jan31), jan31);
    EXPECT_EQ(PowerOfTen(6), 1000000.0);
    EXPECT_EQ(PowerOfTen(0), 1.0);
}

TEST(InputDataLists, FlagsRoundTripInAscendingOrder)
{
    // The explicit length of 5 carries the zero byte into the view. Reading ends at that zero, so
    // the 'j' behind it is lost and the rest comes out sorted as "Elp".
    const TFlagChars flags = TextToFlags(QByteArrayView("lpE\0j", 5));
    EXPECT_EQ(FlagsToText(flags), QByteArray("Elp"));
    // Bytes above 0x7F sort after the letters, as unsigned values. The literal is split in two
    // because the hex escape would otherwise take the 'a' as another digit.
    EXPECT_EQ(FlagsToText(TextToFlags("\xC0" "a")), QByteArray("a\xC0"));
}

} // namespace
