/*
 * Checks how numbers become text: the decimals of each kind of value, the two separators, and the
 * options for zeros, units and groups. TDataPrecision holds the decimals and separators; an
 * RPrecisionFormat is bound to one by SetPrecision and keeps the formats it builds until
 * ClearCache. The free functions starting with Kvor use the global DataPrecision() instead. The
 * last tests carry the settings through an ini file and the registry group, with damaged and
 * missing values among them.
 */
#include "core/DataPrecisions.h"

#include "core/Editions.h"
#include "core/PrivateMessages.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

const QChar kNbsp(0x00A0);

// Lets expected texts show a no-break space as '~', since in source it looks just like an ordinary
// space.
QString Nbsp(const char *utf8)
{
    return QString::fromUtf8(utf8).replace(u'~', kNbsp);
}

// Values pass through the money type first, so they are held to four decimals before a format sees
// them.
Currency C(double v)
{
    return Currency::FromDouble(v);
}

// Russian separators whatever the machine.
class DataPrecisionsTest : public ::testing::Test
{
protected:
    // The thousands separator goes first, because a decimal separator equal to the current
    // thousands one is refused. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(precision.SetThousandSeparator(kNbsp));
        ASSERT_TRUE(precision.SetDecimalSeparator(u','));
    }
    // The test framework builds a new fixture for each test, so changed settings do not leak into
    // the next one.
    TDataPrecision precision;
};

} // namespace

TEST_F(DataPrecisionsTest, DecimalsByKind)
{
    const std::pair<TTypeEcoData, int> cases[] = {
        {dtCost, 3},   {dtCostOne, 3}, {dtNat, 1},    {dtPrice, 3},   {dtStaff, 0},  {dtIndex, 3},
        {dtPercent, 1}, {dtDays, 1},   {dtMarks, 1},  {dtFixed1, 1},  {dtFixed2, 2}, {dtFixed4, 4},
        {dtNone, 0},   {dtInteger, 0}, {dtString, 0}, {dtDate, 0},    {dtBoolean, 0},
    };
    // Kinds that are not numbers, such as dtString and dtDate, answer 0 decimals.
    for (auto [kind, decimals] : cases)
        EXPECT_EQ(precision.GetPrecisionForType(kind), decimals) << int(kind);

    precision.SetFromControl(2, dtNat);
    precision.SetFromControl(5, dtCostOne); // no setting of its own: ignored
    precision.SetFromControl(7, dtFixed2);
    precision.SetPrecisionForType(dtMarks, 99); // held to the largest count
    EXPECT_EQ(precision.GetPrecisionForType(dtNat), 2);
    // Still 3: the 5 given for dtCostOne was not passed on to dtCost.
    EXPECT_EQ(precision.GetPrecisionForType(dtCost), 3);
    EXPECT_EQ(precision.GetPrecisionForType(dtFixed2), 2);
    EXPECT_EQ(precision.GetPrecisionForType(dtMarks), TDataPrecision::kMaxPrecision);
}

TEST_F(DataPrecisionsTest, PrecisionStringsByType)
{
    const struct {
        double value;
        TTypeEcoData kind;
        bool forView, needZero;
        const char *expected; // '~' a no-break space
    } cases[] = {
        {1234.5, dtCost, true, true, "1~234,500"},
        {1234.5, dtCost, false, true, "1234,500"},
        {-1234567.25, dtCost, true, true, "-1~234~567,250"},
        {0, dtNat, true, false, ""},
        {0, dtNat, false, false, ""},
        {0, dtNat, true, true, "0,0"},
        {12, dtStaff, true, true, "12"},
        {12.6, dtStaff, true, true, "13"},
        {3, dtFixed4, true, true, "3,0000"},
        {0.12345, dtFixed4, true, true, "0,1235"},
        {7.25, dtString, true, true, "7"},
        {2.5, dtPercent, false, true, "2,5"},
        {0.0005, dtCost, false, true, "0,001"}, // halves away from zero
    };
    // Grouping appears only with forView. needZero decides whether zero gives "0,0" or an empty
    // text.
    for (const auto &c : cases)
        EXPECT_EQ(precision.GetPrecisionStringByType(C(c.value), c.kind, c.forView, c.needZero), Nbsp(c.expected))
            << c.value << " kind " << int(c.kind);
}

TEST_F(DataPrecisionsTest, RecordsDropDecimalsOfWholeValuesAndCacheTheirFormats)
{
    RPrecisionFormat format(dtCost);
    format.SetPrecision(&precision);
    // Half a unit of the last decimal: with three decimals, 0.001 / 2 = 0.0005. A value closer
    // than this to a whole number is written as whole, so 12.0004 gives "12", while 12.0006 is too
    // far off and gives "12,001".
    EXPECT_EQ(format.m_FractionalEpsylon, 0.0005);
    EXPECT_EQ(format.FormatCurrency(C(12.0004)), QStringLiteral("12"));
    // The flags tell which form the last value did without: m_SkipDbl after a whole one, m_SkipInt
    // after one with decimals.
    EXPECT_TRUE(format.m_SkipDbl);
    EXPECT_EQ(format.FormatCurrency(C(12.0006)), QStringLiteral("12,001"));
    EXPECT_TRUE(format.m_SkipInt);
    EXPECT_EQ(format.FormatDouble(12.0004), QStringLiteral("12"));
    EXPECT_EQ(format.FormatDouble(-12.0006), QStringLiteral("-12,001"));
    EXPECT_EQ(format.FormatDouble(1234567.0), Nbsp("1~234~567"));
    // Both strings are filled by now, because whole and fractional values have both been
    // formatted.
    EXPECT_EQ(format.IntFormatString, QStringLiteral("%.0n"));
    EXPECT_EQ(format.DblFormatString, QStringLiteral("%.3n"));

    // The cache keeps the decimals it was built with until cleared.
    precision.SetFromControl(1, dtCost);
    // The setting is already 1, yet the cached format still writes three decimals. After
    // ClearCache the tie 2.25 is rounded away from zero to "2,3".
    EXPECT_EQ(format.FormatCurrency(C(2.25)), QStringLiteral("2,250"));
    format.ClearCache();
    EXPECT_EQ(format.FormatCurrency(C(2.25)), QStringLiteral("2,3"));

    // Not a number is never whole.
    EXPECT_FALSE(format.FormatDouble(std::numeric_limits<double>::quiet_NaN()).isEmpty());
    // It takes the form with decimals. The text itself is not fixed here, only that there is one.
    EXPECT_TRUE(format.m_SkipInt);
}

TEST_F(DataPrecisionsTest, MoneyAndFloatPathsAgree)
{
    // Chosen where the two paths could part: 999.9995 is an exact tie at three decimals in the
    // money type but only close to one in binary, and its carry lengthens the whole part. -0.0004
    // rounds to zero at three decimals, where the minus sign must be treated alike.
    const double values[] = {0, 1, -1, 0.5, -0.0004, 999.9995, -999.9995, 1234567.8912, 0.0001, -42.125};
    for (TTypeEcoData kind : {dtCost, dtNat, dtStaff, dtFixed4}) {
        for (bool view : {false, true}) {
            for (double v : values) {
                TPrecisionFormatOptions options;
                if (view)
                    options.Include(pfoThousandSeparators);
                EXPECT_EQ(precision.FormatValue(C(v), kind, options, QString()),
                          precision.FormatValue(v, kind, options, QString()))
                    << v << " kind " << int(kind);
            }
        }
    }
}

TEST_F(DataPrecisionsTest, ZeroTextAndUnits)
{
    RPrecisionFormat format(dtCost);
    format.SetPrecision(&precision);
    // Options add up in this test: each one included stays in force for the calls below it.
    format.m_Options.Include(pfoZeroSubst);
    format.ZeroText = QStringLiteral("-");
    EXPECT_EQ(format.FormatCurrency(Currency()), QStringLiteral("-"));

    format.m_Options.Include(pfoUnitOrCurrency);
    format.MeasureUnit = QStringLiteral("руб.");
    EXPECT_EQ(format.FormatCurrency(C(5)), QStringLiteral("5 руб."));
    EXPECT_EQ(format.FormatCurrency(Currency()), QStringLiteral("-")); // the zero text goes alone
    format.m_Options.Include(pfoUnitNoDelim);
    EXPECT_EQ(format.FormatCurrency(C(5)), QStringLiteral("5руб."));
    format.MeasureUnit.clear();
    // With an empty unit the number stands alone, although the unit option is still on.
    EXPECT_EQ(format.FormatCurrency(C(5)), QStringLiteral("5"));
}

TEST_F(DataPrecisionsTest, GroupsShareOneLook)
{
    RPrecisionFormat format(dtCost);
    format.SetPrecision(&precision);
    // One fractional member gives decimals to the whole group, so 2 becomes "2,000" beside
    // "1,500"; a group of whole values shows none.
    EXPECT_EQ(format.FormatDoubleGroup(std::vector<double>{1.5, 2}), (QStringList{"1,500", "2,000"}));
    EXPECT_EQ(format.FormatDoubleGroup(std::vector<double>{1, 2}), (QStringList{"1", "2"}));
    EXPECT_EQ(format.FormatCurrencyGroup(std::vector<Currency>{C(0), C(2.5)}), (QStringList{"0,000", "2,500"}));
    EXPECT_EQ(format.FormatCurrencyGroup({}), QStringList());

    format.m_Options.Include(pfoZeroSubst);
    format.ZeroText = QStringLiteral("x");
    // The zero text is used only when every value of the group is zero.
    EXPECT_EQ(format.FormatCurrencyGroup(std::vector<Currency>{C(0), C(0)}), (QStringList{"x", "x"}));
    // A zero in a non-zero group is written as a number.
    EXPECT_EQ(format.FormatCurrencyGroup(std::vector<Currency>{C(0), C(3)}), (QStringList{"0", "3"}));

    format.m_Options.Include(pfoUnitOrCurrency);
    format.m_Options.Include(pfoUnitOnlyLastInGroup);
    format.MeasureUnit = QStringLiteral("шт");
    // Starts with an old entry to show that FormatValues replaces the content of the list and does
    // not append to it.
    QStringList out{"stale"};
    format.FormatValues(std::vector<double>{1, 2, 3}, out);
    EXPECT_EQ(out, (QStringList{"1", "2", "3 шт"}));
    // Without this option each member of the group carries the unit.
    format.m_Options.Exclude(pfoUnitOnlyLastInGroup);
    format.FormatValues(std::vector<double>{1, 2}, out);
    EXPECT_EQ(out, (QStringList{"1 шт", "2 шт"}));
}

TEST(DataPrecisions, SignedFormsOfTheGlobalSettings)
{
    // The Kvor functions read the global settings, which this test does not set. It therefore
    // requires the Russian separators first, and a test that changes them must put them back.
    ASSERT_EQ(DataPrecision().ThousandSeparator(), kNbsp);
    ASSERT_EQ(DataPrecision().DecimalSeparator(), u',');
    const struct {
        int mode;
        double value;
        const char *expected;
    } cases[] = {
        {0, -5, "-5,000"},   {0, 5, "5,000"},     {1, -5, "(5,000)"}, {1, 5, "5,000"},
        {1, 0, "0,000"},     {2, 5, "(5,000)"},   {2, -5, "5,000"},   {2, 0, "(~)"},
        {7, -5, "-5,000"},
    };
    // Mode 1 puts negative amounts in parentheses. Mode 2 does so for positive ones and drops the
    // minus of negative ones, so -5 reads "5,000"; its zero is a no-break space in parentheses.
    // Mode 7 behaves like mode 0, the plain form.
    for (const auto &c : cases)
        EXPECT_EQ(KvorGetFormatStringSigned(dtCost, c.mode, false, true, C(c.value)), Nbsp(c.expected))
            << c.mode << ' ' << c.value;
    EXPECT_EQ(KvorGetFormatStringByType(dtCost, true, true, C(1234.5)), Nbsp("1~234,500"));
    EXPECT_EQ(KvorGetPrecisionForType(dtPrice), 3);
    // The smallest money value has no magnitude; it is shown, not thrown.
    EXPECT_FALSE(KvorGetFormatStringSigned(dtCost, 2, false, true, Currency::FromRaw(std::numeric_limits<qint64>::min()))
                     .isEmpty());
}

TEST_F(DataPrecisionsTest, UpdateProjectsTellsTheMainWindow)
{
    std::vector<quint16> sent;
    precision.UpdateProjects(); // nobody listening: nothing happens
    precision.OnSendToMainWindow = [&](quint16 msg, quint16 wParam, qintptr lParam) {
        EXPECT_EQ(wParam, 0);
        EXPECT_EQ(lParam, 0);
        sent.push_back(msg);
    };
    precision.UpdateProjects();
    // One entry: the call made before the handler was set is not delivered later.
    EXPECT_EQ(sent, std::vector<quint16>{VmPrecisionChanged});
}

TEST_F(DataPrecisionsTest, SeparatorsMustSeparate)
{
    // A separator must not be the other separator, a digit, the minus sign or a null character;
    // otherwise the written number could not be read back unambiguously. Null is allowed for
    // thousands alone, where it means no grouping.
    EXPECT_FALSE(precision.SetDecimalSeparator(kNbsp)); // the thousands separator
    EXPECT_FALSE(precision.SetDecimalSeparator(u'5'));
    EXPECT_FALSE(precision.SetDecimalSeparator(u'-'));
    EXPECT_FALSE(precision.SetDecimalSeparator(QChar()));
    EXPECT_FALSE(precision.SetThousandSeparator(u','));
    EXPECT_TRUE(precision.SetThousandSeparator(QChar())); // no grouping
    // With grouping off, the view form equals the plain one.
    EXPECT_EQ(precision.GetPrecisionStringByType(C(1234.5), dtCost, true, true), QStringLiteral("1234,500"));

    // Both at once may trade places; equal or unusable pairs change nothing.
    ASSERT_TRUE(precision.SetSeparators(u'.', u','));
    EXPECT_FALSE(precision.SetSeparators(u',', u','));
    EXPECT_FALSE(precision.SetSeparators(u'-', u' '));
    // The first argument is the decimal separator. One at a time this exchange would fail, because
    // the comma is still the thousands separator when it is asked for as the decimal one.
    ASSERT_TRUE(precision.SetSeparators(u',', u'.'));
    EXPECT_EQ(precision.GetPrecisionStringByType(C(1234.5), dtCost, true, true), QStringLiteral("1.234,500"));
}

TEST_F(DataPrecisionsTest, SettingsRoundTripThroughAnIniFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("precision.ini"));
    {
        precision.SetFromControl(2, dtNat);
        precision.SetFromControl(0, dtCost);
        // The decimal separator must change first: the comma is free for the thousands only after
        // the decimals have given it up.
        ASSERT_TRUE(precision.SetDecimalSeparator(u'.'));
        ASSERT_TRUE(precision.SetThousandSeparator(u','));
        // The block ends the life of this object, and its destructor writes the file that the next
        // block reads.
        QSettings ini(file, QSettings::IniFormat);
        precision.SaveToIni(ini, QStringLiteral("Precision"));
    }
    {
        QSettings ini(file, QSettings::IniFormat);
        EXPECT_EQ(ini.value(QStringLiteral("Precision/Quantity")).toInt(), 2);
        // Separators are stored as character codes, not as text, so the dot is 46.
        EXPECT_EQ(ini.value(QStringLiteral("Precision/DecimalSeparator")).toInt(), int('.'));
        EXPECT_EQ(ini.value(QStringLiteral("Precision/ThousandSeparator")).toInt(), int(','));
        // The root holds one entry, the group itself, so nothing was written outside it.
        EXPECT_EQ(ini.childKeys().size() + ini.childGroups().size(), 1);
    }
    TDataPrecision loaded; // Russian separators
    QSettings ini(file, QSettings::IniFormat);
    loaded.LoadFromIni(ini, QStringLiteral("Precision"));
    EXPECT_EQ(loaded.GetPrecisionForType(dtNat), 2);
    EXPECT_EQ(loaded.GetPrecisionForType(dtCost), 0);
    EXPECT_EQ(loaded.GetPrecisionForType(dtPrice), 3);
    // The two characters exchange places even though each alone would clash.
    ASSERT_TRUE(loaded.SetThousandSeparator(QChar()));
    ASSERT_TRUE(loaded.SetDecimalSeparator(u','));
    ASSERT_TRUE(loaded.SetThousandSeparator(u'.'));
    loaded.LoadFromIni(ini, QStringLiteral("Precision"));
    EXPECT_EQ(loaded.DecimalSeparator(), u'.');
    EXPECT_EQ(loaded.ThousandSeparator(), u',');
}

TEST_F(DataPrecisionsTest, DamagedOrMissingValuesGiveTheDefaults)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("damaged.ini"));
    {
        QSettings ini(file, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Precision"));
        ini.setValue(QStringLiteral("Cost"), QStringLiteral("2")); // a number stored as text
        ini.setValue(QStringLiteral("Quantity"), QStringLiteral("many"));
        // A count out of range is replaced by the default on loading, so Price gives 3.
        // SetPrecisionForType differs here, as it holds a too large count to the maximum.
        ini.setValue(QStringLiteral("Price"), -1);
        ini.setValue(QStringLiteral("Coef"), 100000);
        // A digit can never separate, and the thousands code below lies one past the last Unicode
        // character, so both separators fall back.
        ini.setValue(QStringLiteral("DecimalSeparator"), int('7'));
        ini.setValue(QStringLiteral("ThousandSeparator"), 0x110000);
        ini.endGroup();
    }
    // Moved off its default of 1, so that the check below tells a reset from a value merely left
    // alone.
    precision.SetFromControl(4, dtDays);
    QSettings ini(file, QSettings::IniFormat);
    precision.LoadFromIni(ini, QStringLiteral("Precision"));
    EXPECT_EQ(precision.GetPrecisionForType(dtCost), 2);
    EXPECT_EQ(precision.GetPrecisionForType(dtNat), 1);
    EXPECT_EQ(precision.GetPrecisionForType(dtPrice), 3);
    EXPECT_EQ(precision.GetPrecisionForType(dtIndex), 3);
    EXPECT_EQ(precision.GetPrecisionForType(dtDays), 1); // missing: the default
    EXPECT_EQ(precision.DecimalSeparator(), u',');
    EXPECT_EQ(precision.ThousandSeparator(), kNbsp);
}

TEST(DataPrecisions, RegistryGroupSurvivesAReload)
{
    // Test mode moves the settings to a separate place and must be on before they are first
    // opened. The check on the file name then stops the test before it can remove the user's own
    // group.
    QStandardPaths::setTestModeEnabled(true);
    {
        const auto settings = CreateRegistrySettings();
        ASSERT_TRUE(settings->fileName().contains(QStringLiteral(".qttest"))) << settings->fileName().toStdString();
        settings->remove(QStringLiteral("Precision"));
    }
    TDataPrecision first;
    first.SetFromControl(2, dtNat);
    first.SetFromControl(0, dtPrice);
    // Saving needs no separate settings object from the caller; the next block opens its own to
    // see what was stored.
    first.SaveToRegistry();
    {
        const auto settings = CreateRegistrySettings();
        EXPECT_EQ(settings->value(QStringLiteral("Precision/Quantity")).toInt(), 2);
        EXPECT_EQ(settings->value(QStringLiteral("Precision/Cost")).toInt(), 3); // written changed or not
    }
    TDataPrecision next;
    next.LoadFromRegistry();
    EXPECT_EQ(next.GetPrecisionForType(dtNat), 2);
    EXPECT_EQ(next.GetPrecisionForType(dtPrice), 0);
    // Two decimals come from the loaded setting; the default of one would round this to "1,3".
    EXPECT_EQ(next.GetPrecisionStringByType(C(1.25), dtNat, false, true), QStringLiteral("1,25"));
    // Removes the group while test mode is still on, so that the removal hits the test settings.
    CreateRegistrySettings()->remove(QStringLiteral("Precision"));
    QStandardPaths::setTestModeEnabled(false);
}
