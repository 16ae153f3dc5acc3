// New variants made from the shipped templates: the template each kind
// reads, the families it brings, and what happens when there is none.
#include "common/ManagerFixtures.h"
#include "common/ScriptedMessageService.h"

#include "shell/FamilySets.h"
#include "shell/ProjectCommands.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "shell/ReferenceFolders.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The program's family sets and the shipped global information, in a
// manager whose view managers record.
class ShippedTemplates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterProjectFixtureClasses();
        for (int k = 0; k < kFamilySetCount; ++k)
            m_saved[k] = FamilySet(TFamilySetKind(k));
        InitFamilySets();
        SetTemplatesFolder(QStringLiteral(DRAVENT_TEMPLATES_DIR));
        LoadPrjManagerInfo(&Manager);
    }
    void TearDown() override
    {
        Manager.CloseAllProjects(true);
        SetTemplatesFolder(QString());
        for (int k = 0; k < kFamilySetCount; ++k)
            FamilySet(TFamilySetKind(k)) = m_saved[k];
    }

    ScriptedManagerServices Services;
    ScriptedMessageService Messages;
    TProjectManager Manager;

private:
    QStringList m_saved[kFamilySetCount];
};

struct TemplateKind {
    const char *File;
    bool IsFact;
    TCalcType Kind;
    TProjectType Type;
};

const TemplateKind kTemplateKinds[] = {
    {"UsnoInput.FCT", true, etSIMPLE, ptFact},
    {"SMPInput.FCT", true, etPRODUCTION, ptFactMP},
    {"TradeSMPInput.FCT", true, etTRADE, ptFactMP},
    {"ServiceSMPInput.FCT", true, etSERVICE, ptFactMP},
    {"AgroSMPInput.FCT", true, etAGRO, ptFactMP},
    {"OtherSMPInput.FCT", true, etOTHER, ptFactMP},
    {"FactInput.FCT", true, etPRODUCTION, ptFact},
    {"FactTradeInput.FCT", true, etTRADE, ptFact},
    {"FactServiceInput.FCT", true, etSERVICE, ptFact},
    {"FactAgroInput.FCT", true, etAGRO, ptFact},
    {"FactOtherInput.FCT", true, etOTHER, ptFact},
    {"PlanInput.PLN", false, etPRODUCTION, ptPlan},
    {"PlanTradeInput.PLN", false, etTRADE, ptPlan},
    {"PlanServiceInput.PLN", false, etSERVICE, ptPlan},
    {"PlanAgroInput.PLN", false, etAGRO, ptPlan},
    {"PlanOtherInput.PLN", false, etOTHER, ptPlan},
    {"StratInput.PLN", false, etPRODUCTION, ptStrategic},
    {"StratTradeInput.PLN", false, etTRADE, ptStrategic},
    {"StratServiceInput.PLN", false, etSERVICE, ptStrategic},
    {"StratAgroInput.PLN", false, etAGRO, ptStrategic},
    {"StratOtherInput.PLN", false, etOTHER, ptStrategic},
};

TProjectCreateStruct NewVariantRecord(const TemplateKind &K)
{
    TProjectCreateStruct record = MakeCreateRecord(
        {.IsFact = K.IsFact, .Kind = K.Kind, .TimeType = ttQUARTER, .From = EncodeDate(2012, 1, 1),
         .To = EncodeDate(2014, 1, 1), .VarNum = kProjectNone});
    record.PrjProjectType = K.Type;
    return record;
}

class EveryTemplate : public ShippedTemplates, public ::testing::WithParamInterface<TemplateKind>
{
};

TEST_P(EveryTemplate, MakesAVariantOfItsKindWithExactlyItsSetsFamilies)
{
    const TemplateKind &k = GetParam();
    const TProjectCreateStruct record = NewVariantRecord(k);
    EXPECT_EQ(TemplateFileName(record), QString::fromLatin1(k.File));
    TProject *v = CreateProjectFromTemplate(&Manager, record);
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    EXPECT_EQ(Messages.Count(), 0);
    EXPECT_EQ(Manager.GetCount(), 1);

    QStringList families;
    for (int i = 0; i < v->GetCount(); ++i)
        families << QString::fromLatin1(v->GetItems(i)->ClassName());
    QStringList expected = FamilySet(CreationSetOf(v));
    families.sort();
    expected.sort();
    EXPECT_EQ(families, expected);
    EXPECT_FALSE(expected.isEmpty());

    // The template itself holds every family of the set that files hold.
    QStringList streamed;
    for (int i = 0; i < v->GetCount(); ++i)
        if (v->GetItems(i)->IsStreamed())
            streamed << QString::fromLatin1(v->GetItems(i)->ClassName());
    TProjectCreateStruct copy = record;
    TProject bare(&Manager);
    bare.SetCreateStruct(&copy);
    bare.SetIsCreateNewProject(true);
    bare.LoadFromFile(QStringLiteral(DRAVENT_TEMPLATES_DIR "/") + QString::fromLatin1(k.File));
    QStringList held;
    for (int i = 0; i < bare.GetCount(); ++i)
        held << QString::fromLatin1(bare.GetItems(i)->ClassName());
    held.sort();
    streamed.sort();
    EXPECT_EQ(held, streamed);

    // The record's period and kind, no number, clean, with its view manager.
    EXPECT_EQ(v->GetTimeType(), ttQUARTER);
    EXPECT_EQ(v->GetFromTime(), record.PrjFromTime);
    EXPECT_EQ(v->GetToTime(), record.PrjToTime);
    EXPECT_EQ(v->GetEntType(), k.Kind);
    EXPECT_EQ(v->GetProjectType(), k.Type);
    EXPECT_EQ(v->GetVarNum(), kProjectNone);
    EXPECT_FALSE(v->GetDirty());
    EXPECT_FALSE(v->GetIsCreateNewProject());
    EXPECT_NE(ViewManagerOf(Manager, v), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, EveryTemplate, ::testing::ValuesIn(kTemplateKinds),
                         [](const auto &Info) {
                             std::string name = Info.param.File;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST_F(ShippedTemplates, WithoutATemplatesFolderNothingIsCreatedAndTheFolderIsNamed)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(u"Templates"_s);
    SetTemplatesFolder(missing);
    try {
        CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[6]));
        FAIL() << "a variant was made";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Ошибка при загрузке template-файла. Отсутствует директория %1."_s.arg(missing));
    }
    EXPECT_EQ(Manager.GetCount(), 0);
}

TEST_F(ShippedTemplates, AMissingTemplateIsReportedAndLeavesNoEntry)
{
    QTemporaryDir dir;
    SetTemplatesFolder(dir.path());
    EXPECT_EQ(CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[6])), nullptr);
    ASSERT_EQ(Messages.Count(), 1);
    EXPECT_TRUE(Messages.Last().Text.startsWith(u"Ошибка "_s));
    EXPECT_TRUE(Messages.Last().Text.endsWith(u" при создании нового варианта"_s));
    EXPECT_EQ(Messages.Last().Kind, mdtError);
    EXPECT_EQ(Manager.GetCount(), 0);
}

TEST_F(ShippedTemplates, EveryVariantMadeFromATemplateEvaluates)
{
    for (const TemplateKind &k : kTemplateKinds) {
        SCOPED_TRACE(k.File);
        TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(k));
        ASSERT_NE(v, nullptr);
        v->SetInUse(true);
        EXPECT_NO_THROW(v->EvaluateAll());
        v->SetInUse(false);
        // A recalculation evaluates every family, checks of the statements included.
        EXPECT_NO_THROW(v->RecalcProject(-1, 0, v->GetRange()));
        Manager.CloseAllProjects(true);
    }
    EXPECT_EQ(Messages.Count(), 0);
}

} // namespace
