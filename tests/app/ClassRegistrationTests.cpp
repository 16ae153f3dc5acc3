// The start-up registers every persistent class from one list per subsystem:
// each class that the shipped variant templates and the global information
// file name (and each family a new variant gets beside them) is registered,
// and by one subsystem's list only.
#include "shell/ShippedTemplateFixtures.h"

#include "core/ClassLists.h"
#include "core/KvorHostObjects.h"
#include "mainwindow/ui/ProgramStartUps.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

void CollectClassNames(TKvorObject *Object, QSet<QString> &Names)
{
    Names.insert(QString::fromLatin1(Object->ClassName()));
    if (auto *host = dynamic_cast<TKvorHostObject *>(Object))
        for (int i = 0; i < host->GetCount(); ++i)
            if (TKvorObject *child = host->GetItems(i))
                CollectClassNames(child, Names);
}

class ClassRegistration : public ShippedTemplates
{
};

} // namespace

TEST_F(ClassRegistration, EveryClassTheShippedFilesNameIsRegisteredByOneSubsystemList)
{
    InitProgramUnits();
    for (const TemplateKind &k : kTemplateKinds)
        ASSERT_NE(CreateProjectFromTemplate(&Manager, NewVariantRecord(k)), nullptr) << k.File;
    // The manager holds the global information it read and every variant made.
    QSet<QString> names;
    CollectClassNames(&Manager, names);
    // Rows of statements, products, costs, taxes, loans, partners and their families.
    ASSERT_GT(names.size(), 100);
    for (const char *expected : {"TProjectManager", "TProject", "TInvestFamily", "TLoansFamily", "TPlanGainFamily"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(expected))) << expected;

    const QHash<QString, QStringList> lists = KvorClassLists();
    for (const QString &name : names) {
        const QStringList by = lists.value(name.toUpper());
        EXPECT_EQ(by.size(), 1) << qPrintable(name) << " is registered by: " << qPrintable(by.join(u", "_s));
    }
}

TEST(ClassLists, NoClassIsRegisteredByTwoSubsystemLists)
{
    InitProgramUnits();
    const QHash<QString, QStringList> lists = KvorClassLists();
    // Each subsystem with persistent classes has its list (import and export has none).
    QSet<QString> subsystems;
    for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
        EXPECT_LE(it->size(), 1) << qPrintable(it.key()) << ": " << qPrintable(it->join(u", "_s));
        for (const QString &list : *it)
            subsystems.insert(list);
    }
    EXPECT_EQ(subsystems, (QSet<QString>{u"core"_s, u"shell"_s, u"statements"_s, u"economics"_s, u"partners"_s,
                                         u"loans"_s, u"reported"_s, u"assets"_s}));
}
