/*
 * Checks a program-wide table of texts by number: blocks registered during static initialisation
 * can be looked up later, and an unknown number gives an empty string.
 */
#include "core/StringResources.h"

#include "common/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Registered the way units register theirs: during static initialisation.
const bool registeredAtStart = RegisterStringResources({
    {990001, QStringLiteral("Первая строка")},
    {990002, QStringLiteral("Вторая %s")},
});

TEST(StringResources, StaticRegistrationAndLookUp)
{
    EXPECT_TRUE(registeredAtStart);
    EXPECT_EQ(LoadResString(990001), QStringLiteral("Первая строка"));
    EXPECT_EQ(LoadResString(990002), QStringLiteral("Вторая %s"));
    EXPECT_EQ(LoadResString(990003), QString());
    EXPECT_EQ(LoadResString(-1), QString());
}

TEST(StringResources, SecondRegistrationOfAnIdentifier)
{
    ASSERT_TRUE(RegisterStringResources({{990010, QStringLiteral("a")}}));
    EXPECT_TRUE(RegisterStringResources({{990010, QStringLiteral("a")}})); // same text: harmless
    // A different text for a known number returns false yet still replaces the old one, so the
    // latest registration wins.
    EXPECT_FALSE(RegisterStringResources({{990010, QStringLiteral("b")}}));
    EXPECT_EQ(LoadResString(990010), QStringLiteral("b"));
}

} // namespace
