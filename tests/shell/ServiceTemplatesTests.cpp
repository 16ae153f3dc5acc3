// The plan service section of a service plan made from the shipped
// template: its revenue total, the revenue with VAT, and a save and reopen.
#include "ShippedTemplateFixtures.h"

#include "economics/PlanServiceFamily.h"
#include "economics/ServiceGainItems.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class ServiceTemplate : public ShippedTemplates
{
};

const TemplateKind &ServicePlanKind()
{
    for (const TemplateKind &k : kTemplateKinds)
        if (!k.IsFact && k.Kind == etSERVICE && k.Type == ptPlan)
            return k;
    throw std::logic_error("no service plan template");
}

} // namespace

TEST_F(ServiceTemplate, PlanHoldsTheServiceFamilyAndReopensWithIt)
{
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(ServicePlanKind()));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    auto *family = dynamic_cast<TPlanServiceFamily *>(v->GetFamilies(20));
    ASSERT_NE(family, nullptr);
    ASSERT_NE(dynamic_cast<TPlanMainServiceItem *>(family->Root()), nullptr);
    EXPECT_EQ(v->GetGainItem(), family->Root());
    // One kind of services to begin with, beside which the services window
    // adds the user's kinds.
    TKvorItem *sample = family->FindItemWord(1, 256);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->GetName(), u"Вид услуг"_s);
    EXPECT_EQ(sample->GetParent(), family->Root());
    v->SetInUse(true);
    EXPECT_NO_THROW(v->EvaluateAll());
    v->SetInUse(false);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    v->SaveToFile(path);
    TProject *reopened = nullptr;
    ASSERT_NO_THROW(reopened = ReopenSavedVariant(Manager, path));
    auto *again = dynamic_cast<TPlanServiceFamily *>(reopened->GetFamilies(20));
    ASSERT_NE(again, nullptr);
    ASSERT_NE(dynamic_cast<TPlanMainServiceItem *>(again->Root()), nullptr);
    ASSERT_NE(again->GainNDS(), nullptr);
    EXPECT_EQ(static_cast<void *>(again->FindItemWord(1, 10)), static_cast<void *>(again->GainNDS()));
    delete reopened;
}
