// Information codes, options, copy and the per-variant settings of Projects.ini.
#include "common/ProjectFixtures.h"

#include "core/AppConfig.h"
#include "shell/ProjectOptions.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Exercises a variant's project object through its numeric information codes, its option setters,
// copying, and the settings it keeps in an ini file. A query writes its result through the pointer
// and returns the code that answered, or 0 for no answer, so the tests check both. The ini file
// lives in a temporary directory made for each test, while the hooks are shared by the whole
// process and have to be put back after each one.
class ProjectOptionsTest : public ::testing::Test
{
protected:
    // Members are constructed before this body runs, so the temporary directory already exists
    // when its path becomes the application data location.
    ProjectOptionsTest() { AppConfig::InitApplicationData(m_dir.path()); }
    // Assigning a default-constructed set drops whatever hook a test installed; otherwise the card
    // filler below would still be active in later tests.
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
    // The last argument picks one of two separate depths: slot 1 becomes 2, while slot 0 still
    // reads -1.
    p.SetInfo(&levels, 607, 0, 1);
    EXPECT_EQ(p.GetInfo(&number, 607, 0, 1), 607);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(p.GetInfo(&number, 607, 0, 0), 607);
    EXPECT_EQ(number, -1);

    // A family the code is routed to that the variant lacks: no answer.
    EXPECT_EQ(p.GetInfo(&number, 2100, 0, 0), 0);
    // Starts as true so that the false below can only come from the query.
    bool flag = true;
    EXPECT_EQ(p.GetInfo(&flag, 660, 0, 0), 660);
    EXPECT_FALSE(flag);
}

TEST_F(ProjectOptionsTest, EnterpriseCardCodes)
{
    TestVariant noCard({.EntNum = 0});
    QString text;
    EXPECT_EQ(noCard.Project->GetInfo(&text, 610, 1, 0), 0);

    // Installed before the variant below is created and queried. The record to fill arrives
    // untyped in Reserved, hence the cast.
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
    // Selector 13 has no answer, yet the text left by the previous query is cleared rather than
    // kept.
    EXPECT_EQ(v.Project->GetInfo(&text, 610, 13, 0), 0);
    EXPECT_TRUE(text.isEmpty());
    // The description's own code asks the card with the selector second.
    EXPECT_EQ(v.Project->GetInfo(&text, 631, 0, 0), 610);
    EXPECT_EQ(text, u"Общество \"Ромашка\"");
    TAdditionalOrgManagerInfo *record = nullptr;
    // Selector 0 hands out the project's own record, not a copy, so the pointer equals
    // AddOrgInfo().
    EXPECT_EQ(v.Project->GetInfo(&record, 610, 0, 0), 610);
    EXPECT_EQ(record, v.Project->AddOrgInfo());
}

// The owner of a variant that keeps the program's settings in 16 bits, as the
// project manager does.
class SettingsManager : public TestManager
{
    KVOR_OBJECT_CLASS(SettingsManager)

public:
    quint16 Settings = 0;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override
    {
        // Only 626 is answered here; other codes keep the base manager's behaviour.
        if (Code != 626)
            return TestManager::GetInfo(Dst, Code, I, J);
        Dst.StoreInteger(Settings, "SettingsManager.GetInfo(626)");
        return Code;
    }
};
KVOR_DEFINE_ABSTRACT_OBJECT_CLASS(SettingsManager, TestManager)

TEST_F(ProjectOptionsTest, RelativeValueOptionsComeFromTheOwnersSettings)
{
    SettingsManager manager;
    auto *project = new TProject(&manager);
    TProjectCreateStruct record = MakeCreateRecord({});
    project->CreateParam(&record);
    TestMatrixItem *item = (new TestInputFamily(project))->AddItem(1);

    // Statements shown in dynamics (bit 11) beside "zero to plus is 100 %" (bit 1).
    manager.Settings = 0x0802;
    quint8 options = 0;
    EXPECT_EQ(project->GetInfo(&options, 626, 0, 0), 626);
    EXPECT_EQ(options, 0x02);
    // An 8-bit destination would lose bit 11 of 0x0802 anyway. Reading into an int shows that the
    // bit is masked out and not just cut off, and that an item reaches the same settings through
    // its project.
    int wide = 0;
    EXPECT_EQ(item->GetInfo(&wide, 626, 0, 0), 626);
    EXPECT_EQ(wide, 0x02);
    Currency rel;
    // Growth from 0 to 5 has no ratio, so the answer depends on bit 1: set, it gives 100; cleared,
    // as with 0x0800 below, the call returns false.
    EXPECT_TRUE(item->GetRelativeValue(Currency(), Currency::FromInt(5), rel));
    EXPECT_EQ(rel, Currency::FromInt(100));
    manager.Settings = 0x0800;
    EXPECT_FALSE(item->GetRelativeValue(Currency(), Currency::FromInt(5), rel));

    // Without an owner nobody keeps settings: no answer, no option.
    TProject alone(nullptr);
    // A marker value: an unanswered query must leave the destination as it was.
    options = 0x7F;
    EXPECT_EQ(alone.GetInfo(&options, 626, 0, 0), 0);
    EXPECT_EQ(options, 0x7F);
}

// A variant whose description is not filled yet has no display scale.
TEST_F(ProjectOptionsTest, ScaledValuesOfAFreshDescriptionAreUnscaled)
{
    TProject fresh(nullptr);
    // The rest relies on this zero scale. Applying it as a factor would lose the 12.5, so zero has
    // to mean "no scaling".
    ASSERT_EQ(fresh.GetScaleValue(), 0.0);
    TestMatrixItem *item = (new TestInputFamily(&fresh))->AddItem(1);
    item->SetMatrix(0, 1, 12.5);
    Currency value;
    EXPECT_EQ(item->GetInfo(&value, 197, 0, 1), 197);
    EXPECT_EQ(value, Currency::FromDouble(12.5));
}

TEST_F(ProjectOptionsTest, OptionsFollowTheKindOfVariant)
{
    TestVariant trade({.Kind = etTRADE});
    // The setter can be called on any kind of variant, but the option takes hold only where the
    // kind allows it: refused for trade, kept for agro.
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
    // A recognisable number, to show that the failed copy did not touch its target.
    desc->SetVarNum(5);
    EXPECT_THROW(v.Project->CloneTo(desc), EInvalidCast);
    EXPECT_EQ(desc->GetVarNum(), 5);
    EXPECT_FALSE(v.Project->GetWasCopied());

    TestVariant other;
    v.Project->SetNotes(u"копия"_s);
    v.Project->SetPerPeriod(fvGRANDTOTAL);
    v.Project->CloneTo(other.Project);
    // A successful copy marks the source; after the failed cast above the mark was still unset.
    EXPECT_TRUE(v.Project->GetWasCopied());
    EXPECT_EQ(other.Project->Notes(), u"копия");
    EXPECT_EQ(other.Project->GetPerPeriod(), fvGRANDTOTAL);
}

TEST_F(ProjectOptionsTest, SettingsInProjectsIni)
{
    // 12 is the number a default TestVariant reports for code 602, so this is the section its
    // settings go to.
    const QString section = ProjectSettingsSection(12);
    {
        TestVariant v;
        Ini()->WriteInteger(section, u"Stale"_s, 1);
        // Writing a key and erasing the section guarantees a clean start, so a section found after
        // the save could only come from SaveSettings, which writes nothing for defaults.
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
        // The date is stored as a floating-point number, so it is read back with ReadFloat.
        EXPECT_EQ(Ini()->ReadFloat(section, u"LookUpStart"_s, 0), EncodeDate(2012, 6, 1));
    }
    // Each row writes one key over the settings saved above and lists what a new variant must then
    // read. -1 is the depth when nothing valid is stored, and -2 is accepted as a depth for
    // expenses.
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
    // Row order matters. The first three rows expect the stored product depth of 2, which the last
    // row overwrites and then deletes.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        Ini()->WriteInteger(section, QLatin1StringView(c.key), c.value);
        TestVariant v;
        v.Project->ReadLookUpIni();
        EXPECT_EQ(v.Project->GetPerPeriod(), TFinValuesKind(c.perPeriod));
        EXPECT_EQ(v.Project->MaxProductLevels(1), c.productLevels);
        EXPECT_EQ(v.Project->MaxExpensesLevels(0), c.expensesLevels);
        // No row touches the start date or the total flag, so both must come through from the
        // first save every time.
        EXPECT_EQ(v.Project->GetLookUpStartIndex(), 5);
        EXPECT_TRUE(v.Project->GetCanShowTotal());
        // Removes the row's key so that the next row starts without it.
        Ini()->DeleteKey(section, QLatin1StringView(c.key));
    }
}

} // namespace
