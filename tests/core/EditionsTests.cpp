/*
 * Checks the edition helpers against fixed values: packing and printing a version number, decoding
 * a packed release date, the activity types product 7 admits, registry roots and captions. Most
 * tests are plain calls on constants. The stamped version, the test mode of QStandardPaths and the
 * registered version object outlive a single call, so the tests set them before reading anything
 * that depends on them, and the last one ends with no version object registered.
 */
#include "core/DateSerials.h"
#include "core/Editions.h"
#include "common/QtPrinters.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(Editions, VersionPacking)
{
    // 201 splits into 2, 0 and 1: the hundreds fill the low bits, the tens start at bit 16 and the
    // units at bit 24.
    EXPECT_EQ(IntToProgramVersion(201), 2 | (0 << 16) | (1 << 24));
    // The units never reach the text: 235 prints as 2.3, and 1000 as 10.0 because the hundreds may
    // exceed one digit.
    const std::pair<int, const char *> cases[] = {{201, "2.0"}, {235, "2.3"}, {99, "0.9"},
                                                  {1000, "10.0"}, {0, "0.0"}};
    for (auto [n, text] : cases)
        EXPECT_EQ(VersionToStr(IntToProgramVersion(n)), QString::fromLatin1(text)) << n;
}

TEST(Editions, PackedReleaseDate)
{
    EXPECT_EQ(PackedDateToDate(180621), QDate(2018, 6, 21));
    EXPECT_EQ(PackedDateToDateTime(180621), QDateToDateTime(QDate(2018, 6, 21)));
    // The leading zero of the year is lost in an integer, so 10101 reads as 01-01-01.
    EXPECT_EQ(PackedDateToDate(10101), QDate(2001, 1, 1));
    EXPECT_EQ(PackedDateToDateTime(10101), QDateToDateTime(QDate(2001, 1, 1)));
    // No such day: no date rather than a neighbouring one.
    EXPECT_EQ(PackedDateToDateTime(180231), 0.0);
    StampProgramVersion();
    EXPECT_EQ(ProgramVersionNumber(), 201);
    EXPECT_EQ(ProgramReleaseDate(), 180621);
}

TEST(Editions, ProductRulesOfTheDataInputProgram)
{
    EXPECT_EQ(GetEditionCode(), 7);
    EXPECT_FALSE(IsSpecialEdition());
    EXPECT_TRUE(CanChangeActivityType(7, true));
    EXPECT_FALSE(CanChangeActivityType(7, false));
    for (bool fact : {true, false}) {
        EXPECT_FALSE(IsActivitySupported(7, etFOOD, fact));
        EXPECT_FALSE(IsActivitySupported(7, etRESERVE, fact));
        EXPECT_TRUE(IsActivitySupported(7, etNONE, fact));
        EXPECT_TRUE(IsActivitySupported(7, etTRADE, fact));
        // etSIMPLE is the one type here whose answer depends on the fact flag.
        EXPECT_EQ(IsActivitySupported(7, etSIMPLE, fact), fact);
    }
}

TEST(Editions, RegistryRootIsOneKeyPerProduct)
{
    EXPECT_EQ(GetRegistryRoot(7), u"\\SOFTWARE\\Zorv\\DRAVENT"_s);
    EXPECT_EQ(GetRegistryRoot(3), u"\\SOFTWARE\\Zorv\\FINTARO"_s);
    QStandardPaths::setTestModeEnabled(true);
    const auto settings = CreateRegistrySettings();
    EXPECT_EQ(settings->organizationName(), u"Zorv"_s);
    EXPECT_EQ(settings->applicationName(), u"DRAVENT"_s);
}

TEST(Editions, ProgramCaption)
{
    const QString title = u"Дравент"_s;
    EXPECT_EQ(ComposeProgramCaption(title, u"2.0"_s, u"21/июн/2018"_s, false, false, false), QString());
    EXPECT_EQ(ComposeProgramCaption(title, u"2.0"_s, u"21/июн/2018"_s, true, false, false), title);
    EXPECT_EQ(ComposeProgramCaption(title, u"2.0"_s, u"21/июн/2018"_s, false, true, true),
              u"2.0 21/июн/2018"_s);
    EXPECT_EQ(ComposeProgramCaption(title, u"2.0"_s, QString(), true, true, false),
              u"Дравент 2.0"_s);
}

TEST(Editions, ProgramVersionObjectIsReleasedWhenReplaced)
{
    struct Version : IProgramVersion {
        QString GetProgramCaption(bool, bool, bool) const override { return u"x"_s; }
        double GetReleaseDate() const override { return 0; }
        qint32 GetVersion() const override { return 0; }
        quint8 GetProductCode() const override { return 7; }
    };
    EXPECT_EQ(GetProgramVersionIntf(), nullptr);
    auto first = std::make_shared<Version>();
    std::weak_ptr<Version> watch = first;
    // Moving gives away the only strong reference; a copy kept here would stop the weak pointer
    // from expiring below.
    SetProgramVersionIntf(std::move(first));
    EXPECT_EQ(GetProgramVersionIntf()->GetProductCode(), 7);
    SetProgramVersionIntf(nullptr);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(GetProgramVersionIntf(), nullptr);
}

} // namespace
