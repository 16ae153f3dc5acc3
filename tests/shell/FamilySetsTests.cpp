// Family sets: creating the missing families, dropping the extra ones of an
// opened variant file, and the creation registry.
#include "ProjectFixtures.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(FamilySetsTest, CreatesTheMissingFamiliesOnce)
{
    TestFamilySets sets;
    TestVariant v; // created with both test sections
    ASSERT_EQ(v.Project->GetCount(), 2);
    KvorCreateFamilies(v.Project);
    EXPECT_EQ(v.Project->GetCount(), 2);

    FamilySet(fsFactProduction).append(u"TNoSuchFamily"_s);
    try {
        KvorCreateFamilies(v.Project);
        FAIL() << "created";
    } catch (const EAssertionFailed &e) {
        EXPECT_EQ(e.Message(), u"FamNames[2] = \"TNoSuchFamily\"");
    }
    EXPECT_EQ(v.Project->GetCount(), 2);
}

TEST(FamilySetsTest, OpeningDropsFamiliesTheSetDoesNotName)
{
    TestFamilySets sets;
    QTemporaryDir dir;
    ScriptedMessageService messages;
    TestVariant v;
    new TestExtraFamily(v.Project);
    const QString var = dir.path() + u"/000012.var"_s;
    v.Project->SaveToFile(var);

    // Read as an exchange file: families are created, none dropped.
    TestVariant exchange(var);
    EXPECT_NE(exchange.Project->GetFamilies(50), nullptr);
    // Opened as a variant file: the extra family goes; a name that differs
    // only in letter case is kept.
    FamilySet(fsFactProduction) = {u"testinputfamily"_s, u" TestSumFamily "_s};
    KvorDropExtraFamilies(exchange.Project);
    EXPECT_EQ(exchange.Project->GetFamilies(50), nullptr);
    EXPECT_NE(exchange.Project->GetFamilies(104), nullptr);
    EXPECT_NE(exchange.Project->GetFamilies(108), nullptr);
}

TEST(FamilySetsTest, ListOfAVariantByKind)
{
    TestFamilySets sets;
    struct Case {
        TVariantSpec recipe;
        TFamilySetKind creation;
        TFamilySetKind drop;
    } cases[] = {
        {{.Kind = etTRADE}, fsFactTrade, fsFactTrade},
        {{.Kind = etSIMPLE}, fsSimple, fsSimple},
        {{.Kind = etOTHER}, fsFactOther, fsFactOther},
        {{.IsFact = false, .Kind = etAGRO}, fsPlanAgro, fsPlanAgro},
        {{.IsFact = false, .Kind = etNONE}, fsPlanOther, fsPlanOther},
    };
    for (const Case &c : cases) {
        TestVariant v(c.recipe);
        EXPECT_EQ(CreationSetOf(v.Project), c.creation) << int(c.recipe.Kind);
        EXPECT_EQ(DropSetOf(v.Project), c.drop) << int(c.recipe.Kind);
    }
}

TEST(FamilySetsTest, CreationRegistry)
{
    TRegisterList list;
    TInitFamilyStruct entry;
    entry.Name = u"TProject"_s;
    EXPECT_EQ(list.Add(&entry), 0);
    int index = -1;
    EXPECT_FALSE(list.Find(u"tproject"_s, index));
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(list.Find(u"TProject"_s, index));
    EXPECT_EQ(index, 0);
    try {
        list.Add(&entry);
        FAIL() << "added twice";
    } catch (const ETransferRegisterError &e) {
        EXPECT_EQ(e.Message(), u"Ошибка регистрации процедур обмена: Класс TProject уже зарегистрирован");
    }
    entry.Name.clear();
    try {
        list.Insert(0, &entry);
        FAIL() << "added without a name";
    } catch (const ETransferRegisterError &e) {
        EXPECT_EQ(e.Message(), u"Ошибка регистрации процедур обмена: Не задано имя класса");
    }
    EXPECT_EQ(list.Count(), 1);
    // Nothing registers in the program's registry.
    EXPECT_FALSE(KvorGetLoadProcToClassName(u"TestInputFamily"_s));
    EXPECT_THROW(KvorGetStoreProcToObject(nullptr), EAssertionFailed);
}

} // namespace
