// Family sets: creating the missing families, dropping the extra ones of an
// opened variant file, and the creation registry.
#include "ShippedTemplateFixtures.h"
#include "common/LoggedWarnings.h"
#include "common/ProjectFixtures.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Sorted, so two variants compare equal whatever order their families stand in; a class present
// twice appears twice, so a duplicate shows as a difference.
QStringList FamilyClasses(TProject *V)
{
    QStringList names;
    for (int i = 0; i < V->GetCount(); ++i)
        names.append(QLatin1StringView(V->GetItems(i)->ClassName()));
    names.sort();
    return names;
}

TEST(FamilySetsTest, CreatesTheMissingFamiliesOnce)
{
    TestFamilySets sets;
    TestVariant v; // created with both test sections
    ASSERT_EQ(v.Project->GetCount(), 2);
    KvorCreateFamilies(v.Project);
    EXPECT_EQ(v.Project->GetCount(), 2);

    // The set already names the two test families, at 0 and 1, so the appended name gets index 2,
    // the number the assertion text quotes.
    FamilySet(fsFactProduction).append(u"TNoSuchFamily"_s);
    try {
        KvorCreateFamilies(v.Project);
        FAIL() << "created";
    } catch (const EAssertionFailed &e) {
        EXPECT_EQ(e.Message(), u"FamNames[2] = \"TNoSuchFamily\"");
    }
    // The refused call has neither added a family nor removed one of those already there.
    EXPECT_EQ(v.Project->GetCount(), 2);
}

TEST(FamilySetsTest, OpeningDropsFamiliesTheSetDoesNotNameAndAnEmptySetNone)
{
    TestFamilySets sets;
    QTemporaryDir dir;
    ScriptedMessageService messages;
    TestVariant v;
    // The constructor attaches the family to the project, so the save below writes three families,
    // one more than the set names.
    new TestExtraFamily(v.Project);
    const QString var = dir.path() + u"/000012.var"_s;
    v.Project->SaveToFile(var);

    // Read as an exchange file: families are created, none dropped.
    TestVariant exchange(var);
    EXPECT_NE(exchange.Project->GetFamilies(50), nullptr);
    // A set that names nothing drops nothing, and the log says so.
    FamilySet(fsFactProduction).clear();
    {
        // Collects warnings only within this block, so the second drop below does not add to the
        // count.
        LogWarnings log;
        KvorDropExtraFamilies(exchange.Project);
        EXPECT_EQ(FamilyClasses(exchange.Project),
                  QStringList({u"TestExtraFamily"_s, u"TestInputFamily"_s, u"TestSumFamily"_s}));
        // Must hold before Lines[0] is read; an empty log would otherwise be indexed out of range.
        ASSERT_EQ(log.Lines.size(), 1);
        EXPECT_TRUE(log.Lines[0].contains(u"empty"_s)) << log.Lines[0].toStdString();
    }
    // Opened as a variant file: the extra family goes; a name that differs
    // only in letter case is kept.
    FamilySet(fsFactProduction) = {u"testinputfamily"_s, u" TestSumFamily "_s};
    // The spaces around the second name do not matter either: TestSumFamily survives, and only
    // family 50, which neither name matches, is removed.
    KvorDropExtraFamilies(exchange.Project);
    EXPECT_EQ(exchange.Project->GetFamilies(50), nullptr);
    EXPECT_NE(exchange.Project->GetFamilies(104), nullptr);
    EXPECT_NE(exchange.Project->GetFamilies(108), nullptr);
}

TEST(FamilySetsTest, AVariantOfEveryKindKeepsItsFamiliesThroughSaveAndReopen)
{
    // The program's own sets; a plan is made from its shipped template, whose
    // sections hold the rows their linking needs.
    TestFamilySets saved; // put back afterwards
    // Replaces the test sets with the program's own, so it has to follow the declaration of saved,
    // which restores what it found.
    InitFamilySets();
    QTemporaryDir dir;
    ScriptedMessageService messages;
    ScriptedManagerServices services;
    TProjectManager templates;
    SetTemplatesFolder(QStringLiteral(DRAVENT_TEMPLATES_DIR));
    LoadPrjManagerInfo(&templates);
    // As the open command reads a variant file.
    const auto open = [](TProject *V, const QString &path) {
        V->LoadFromFile(path);
        // The version is known only once the file is loaded; the guard keeps it in force for the
        // remaining steps and ends with the lambda.
        const TStreamFormatVersionGuard reading(V->FileFormatVersion());
        // Missing families are created and extra ones dropped before sorting, Init and linking, so
        // those steps work on the final set of families.
        KvorCreateFamilies(V);
        KvorDropExtraFamilies(V);
        V->SortFamilies();
        V->Init(nullptr);
        V->ParseFamilies();
        V->SetInUse(true);
        V->EvaluateAll();
        V->SetInUse(false);
    };
    // Eleven variants in all: six facts and five plans.
    for (bool fact : {true, false})
        for (TCalcType kind : {etPRODUCTION, etTRADE, etSERVICE, etAGRO, etOTHER, etSIMPLE}) {
            if (!fact && kind == etSIMPLE)
                continue; // the simplified kind keeps only reported statements
            SCOPED_TRACE(testing::Message() << (fact ? "fact " : "plan ") << int(kind));
            // Owns a fact variant for one pass of the loop. A plan is made in the templates
            // manager instead and stays there until CloseAllProjects; v only borrows either one.
            std::unique_ptr<TestVariant> made;
            TProject *v = nullptr;
            if (fact) {
                made = std::make_unique<TestVariant>(TVariantRecipe{.IsFact = true, .Kind = kind});
                v = made->Project;
            } else {
                v = CreateProjectFromTemplate(&templates, NewVariantRecord({"", false, kind, ptPlan}));
                ASSERT_NE(v, nullptr) << (messages.Count() ? qPrintable(messages.Last().Text) : "");
            }
            // Taken before the first save; both rounds below are compared with this list.
            const QStringList families = FamilyClasses(v);
            // The input statements of each kind.
            QStringList statements = fact ? QStringList{u"TFinBalanceInputFamily"_s, u"TFinReportInputFamily"_s,
                                                        u"TFinReportAddInputFamily"_s, u"TFinStocksInputFamily"_s,
                                                        u"TFinAddingInputFamily"_s}
                                          : QStringList{u"TFinPlanBalanceInputFamily"_s, u"TFinReportInputFamily"_s,
                                                        u"TFinReportAddInputFamily"_s,
                                                        u"TFinLocalBalanceDataFamily"_s, u"TPartnersFamily"_s,
                                                        u"TTaxFamily"_s, u"TPaymentFamily"_s, u"TLeasingFamily"_s};
            // Reached only for a fact, since the simplified plan was skipped above.
            if (kind == etSIMPLE)
                statements << u"TFinLocalIncomeAndExpensesInFamily"_s << u"TFinLocalPropertyInFamily"_s;
            // Checks only that these names are present; the complete list is compared after each
            // reopening.
            for (const QString &name : statements)
                EXPECT_TRUE(families.contains(name)) << name.toStdString();
            const QString path = dir.path() + u"/000012.var"_s;
            v->SaveToFile(path);
            // The second round opens the file written by the first round's reopened variant, so a
            // family lost or gained by saving such a variant is caught too.
            for (int round = 0; round < 2; ++round) {
                // A plan reads the global lists of the program's manager.
                TestManager manager;
                FillTestGlobalProfitLists(manager.Globals.get());
                FillTestOperationLists(manager.Globals.get());
                // Declared after manager and therefore destroyed before it, so a reopened fact
                // does not outlive the manager it was given.
                std::unique_ptr<TProject> reopened(fact ? new TProject(&manager) : new TProject(&templates));
                ASSERT_NO_THROW(open(reopened.get(), path)) << "round " << round;
                EXPECT_EQ(FamilyClasses(reopened.get()), families) << "round " << round;
                reopened->SaveToFile(path);
            }
        }
    templates.CloseAllProjects(true);
    SetTemplatesFolder(QString());
    // Counted after the plans are closed, so a message shown while making, reopening or closing
    // any variant fails the test.
    EXPECT_EQ(messages.Count(), 0);
}

TEST(FamilySetsTest, ListOfAVariantByKind)
{
    TestFamilySets sets;
    struct Case {
        TVariantRecipe recipe;
        // The set that missing families are created from; drop is the set that decides which
        // families may stay. They are the same for ordinary variants and can differ for unions.
        TFamilySetKind creation;
        TFamilySetKind drop;
    } cases[] = {
        {{.Kind = etTRADE}, fsFactTrade, fsFactTrade},
        {{.Kind = etSIMPLE}, fsSimple, fsSimple},
        {{.Kind = etOTHER}, fsFactOther, fsFactOther},
        {{.IsFact = false, .Kind = etAGRO}, fsPlanAgro, fsPlanAgro},
        {{.IsFact = false, .Kind = etNONE}, fsPlanOther, fsPlanOther},
    };
    // A recipe that leaves IsFact out makes a fact, so etTRADE alone expects fsFactTrade. A plan
    // of kind etNONE falls back to the list for other activities.
    for (const Case &c : cases) {
        TestVariant v(c.recipe);
        EXPECT_EQ(CreationSetOf(v.Project), c.creation) << int(c.recipe.Kind);
        EXPECT_EQ(DropSetOf(v.Project), c.drop) << int(c.recipe.Kind);
    }

    // Union variants: the simplified list comes before the union lists;
    // the drop takes the list of the kind.
    const Case unions[] = {
        {{.Kind = etSIMPLE}, fsSimple, fsSimple},
        {{.Kind = etTRADE}, fsUnionFact, fsFactTrade},
        {{.IsFact = false, .Kind = etSIMPLE}, fsUnionPlan, fsPlanOther},
    };
    // A trade fact is created from fsUnionFact but trimmed by fsFactTrade. The simplified list
    // takes precedence only for facts: a simplified plan is created from fsUnionPlan and trimmed
    // by fsPlanOther.
    for (const Case &c : unions) {
        TestManager manager;
        auto *p = new TProject(&manager);
        TProjectCreateStruct record = MakeCreateRecord(c.recipe);
        // Set before CreateParam, which takes the union status from the record; the assertion
        // below confirms it arrived.
        record.PrjUnionStatus = 1;
        p->CreateParam(&record);
        ASSERT_TRUE(p->GetIsUnion());
        EXPECT_EQ(CreationSetOf(p), c.creation) << "union " << int(c.recipe.Kind);
        EXPECT_EQ(DropSetOf(p), c.drop) << "union " << int(c.recipe.Kind);
    }
}

TEST(FamilySetsTest, CreationRegistry)
{
    // A list of its own, so the entries added here do not reach the program's registry checked at
    // the end.
    TRegisterList list;
    TInitFamilyStruct entry;
    entry.Name = u"TProject"_s;
    // Add returns the position of the new entry, 0 for the first.
    EXPECT_EQ(list.Add(&entry), 0);
    int index = -1;
    // Unlike the names in a family set, registered names are matched with regard to letter case. A
    // failed search leaves -1 in index.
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
    // The same entry is reused without its name, so the refusal below is about the missing name
    // and not about a duplicate.
    entry.Name.clear();
    try {
        list.Insert(0, &entry);
        FAIL() << "added without a name";
    } catch (const ETransferRegisterError &e) {
        EXPECT_EQ(e.Message(), u"Ошибка регистрации процедур обмена: Не задано имя класса");
    }
    // Neither refused call left an entry behind.
    EXPECT_EQ(list.Count(), 1);
    // Nothing registers in the program's registry.
    EXPECT_FALSE(KvorGetLoadProcToClassName(u"TestInputFamily"_s));
    // A null object raises an assertion, whereas an unregistered class name above merely yields
    // nothing.
    EXPECT_THROW(KvorGetStoreProcToObject(nullptr), EAssertionFailed);
}

} // namespace
