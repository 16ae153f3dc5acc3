// Information codes, options, copy and the per-variant settings of Projects.ini.
#include "common/ProjectFixtures.h"

#include "core/AppConfig.h"
#include "shell/ProjectOptions.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ProjectOptionsTest : public ::testing::Test
{
protected:
    ProjectOptionsTest() { AppConfig::InitApplicationData(m_dir.path()); }
    ~ProjectOptionsTest() override { ProjectFileHooks() = TProjectFileHooks(); }
    TIniFile *Ini() { return GetConfigIniFile(kProjectsIni); }

    TestFamilySets m_sets;
    QTemporaryDir m_dir;
};

TEST_F(ProjectOptionsTest, InformationCodes)
{
    TestVariant v;
    TProject &p = *v.Project;
    int number = 0;
    EXPECT_EQ(p.GetInfo(&number, 602, 0, 0), 602);
    EXPECT_EQ(number, 12);
    EXPECT_EQ(p.GetInfo(&number, 603, 0, 0), 603);
    EXPECT_EQ(number, 3);

    const int levels = 2;
    p.SetInfo(&levels, 607, 0, 1);
    EXPECT_EQ(p.GetInfo(&number, 607, 0, 1), 607);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(p.GetInfo(&number, 607, 0, 0), 607);
    EXPECT_EQ(number, -1);

    // A family the code is routed to that the variant lacks: no answer.
    EXPECT_EQ(p.GetInfo(&number, 2100, 0, 0), 0);
    bool flag = true;
    EXPECT_EQ(p.GetInfo(&flag, 660, 0, 0), 660);
    EXPECT_FALSE(flag);
}

TEST_F(ProjectOptionsTest, EnterpriseCardCodes)
{
    TestVariant noCard({.EntNum = 0});
    QString text;
    EXPECT_EQ(noCard.Project->GetInfo(&text, 610, 1, 0), 0);

    ProjectFileHooks().RefreshEnterpriseCard = [](TProjectCreateStruct *P) {
        auto *Card = static_cast<TAdditionalOrgManagerInfo *>(P->Reserved);
        Card->szFullName.Set(u"Общество \"Ромашка\"");
        Card->szOKVED.Set(u"15.1");
        Card->szWeb.Set(u"romashka.example");
        return true;
    };
    TestVariant v;
    EXPECT_EQ(v.Project->GetInfo(&text, 610, 1, 0), 610);
    EXPECT_EQ(text, u"Общество \"Ромашка\"");
    EXPECT_EQ(v.Project->GetInfo(&text, 610, 12, 0), 610);
    EXPECT_EQ(text, u"romashka.example");
    EXPECT_EQ(v.Project->GetInfo(&text, 610, 13, 0), 0);
    EXPECT_TRUE(text.isEmpty());
    // The description's own code asks the card with the selector second.
    EXPECT_EQ(v.Project->GetInfo(&text, 631, 0, 0), 610);
    EXPECT_EQ(text, u"Общество \"Ромашка\"");
    TAdditionalOrgManagerInfo *record = nullptr;
    EXPECT_EQ(v.Project->GetInfo(&record, 610, 0, 0), 610);
    EXPECT_EQ(record, v.Project->AddOrgInfo());
}

TEST_F(ProjectOptionsTest, OptionsFollowTheKindOfVariant)
{
    TestVariant trade({.Kind = etTRADE});
    trade.Project->SetAgroWithECXN(true);
    EXPECT_FALSE(trade.Project->GetAddOptions().Contains(ProjectOptions::AgroWithECXN));
    TestVariant agro({.Kind = etAGRO});
    agro.Project->SetAgroWithECXN(true);
    EXPECT_TRUE(agro.Project->GetAgroWithECXN());

    // Production options of plan variants only: a fact variant keeps them off.
    TestVariant fact;
    fact.Project->SetNZPCalculation(true);
    EXPECT_FALSE(fact.Project->GetNZPCalculation());

    fact.Project->SetStrategicKPECalcMethod(scmCommandMinFin);
    EXPECT_TRUE(fact.Project->GetDirty());
    EXPECT_EQ(fact.Project->GetStrategicKPECalcMethod(), scmCommandMinFin);
}

TEST_F(ProjectOptionsTest, CloneToAnotherClassChangesNothing)
{
    TestVariant v;
    TestManager manager;
    auto *desc = new TProjectDescription(&manager);
    desc->SetVarNum(5);
    EXPECT_THROW(v.Project->CloneTo(desc), EInvalidCast);
    EXPECT_EQ(desc->GetVarNum(), 5);
    EXPECT_FALSE(v.Project->GetWasCopied());

    TestVariant other;
    v.Project->SetNotes(u"копия"_s);
    v.Project->SetPerPeriod(fvGRANDTOTAL);
    v.Project->CloneTo(other.Project);
    EXPECT_TRUE(v.Project->GetWasCopied());
    EXPECT_EQ(other.Project->Notes(), u"копия");
    EXPECT_EQ(other.Project->GetPerPeriod(), fvGRANDTOTAL);
}

TEST_F(ProjectOptionsTest, SettingsInProjectsIni)
{
    const QString section = ProjectSettingsSection(12);
    {
        TestVariant v;
        Ini()->WriteInteger(section, u"Stale"_s, 1);
        Ini()->EraseSection(section);
        v.Project->SaveSettings(); // all defaults
        EXPECT_FALSE(Ini()->SectionExists(section));

        const int levels = 2;
        v.Project->SetInfo(&levels, 607, 0, 1);
        v.Project->SetStartLookUp(EncodeDate(2012, 6, 1));
        v.Project->SetCanShowTotal(true);
        v.Project->SaveSettings();
        EXPECT_EQ(Ini()->ReadInteger(section, u"MaxProductLevels"_s, 0), 2);
        EXPECT_TRUE(Ini()->ReadBool(section, u"CanShowTotal"_s, false));
        EXPECT_EQ(Ini()->ReadFloat(section, u"LookUpStart"_s, 0), EncodeDate(2012, 6, 1));
    }
    struct Case {
        const char *key;
        int value;
        int perPeriod;
        int productLevels;
        int expensesLevels;
    } cases[] = {
        {"PerPeriod", 5, fvFORM2AVERAGE, 2, -1},  // out of bounds: unchanged
        {"PerPeriod", 2, fvGRANDTOTAL, 2, -1},
        {"MaxExpensesLevels", -2, fvFORM2AVERAGE, 2, -2},
        {"MaxProductLevels", 3, fvFORM2AVERAGE, -1, -1}, // not a depth: ignored (the stored 2 is overwritten)
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        Ini()->WriteInteger(section, QLatin1StringView(c.key), c.value);
        TestVariant v;
        v.Project->ReadLookUpIni();
        EXPECT_EQ(v.Project->GetPerPeriod(), TFinValuesKind(c.perPeriod));
        EXPECT_EQ(v.Project->MaxProductLevels(1), c.productLevels);
        EXPECT_EQ(v.Project->MaxExpensesLevels(0), c.expensesLevels);
        EXPECT_EQ(v.Project->GetLookUpStartIndex(), 5);
        EXPECT_TRUE(v.Project->GetCanShowTotal());
        Ini()->DeleteKey(section, QLatin1StringView(c.key));
    }
}

} // namespace
