// The partners section of variants made from the shipped templates: plans
// hold it with its standard rows, its summaries reach the forecast lines of
// the balance data, and a partner is kept through save and reopening.
#include "ShippedTemplateFixtures.h"

#include "core/RowValues.h"
#include "partners/MainPartnerItems.h"
#include "partners/PartnerItems.h"
#include "partners/PartnersFamilies.h"
#include "partners/SumPartnerItems.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class PartnersOfEveryTemplate : public ShippedTemplates, public ::testing::WithParamInterface<TemplateKind>
{
};

} // namespace

TEST_P(PartnersOfEveryTemplate, PlansHoldThePartnersThroughSaveAndReopen)
{
    const TemplateKind &k = GetParam();
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(k));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    auto *family = dynamic_cast<TPartnersFamily *>(v->GetFamilies(80));
    ASSERT_EQ(family != nullptr, !k.IsFact);
    if (!family)
        return;
    ASSERT_NE(family->SumCustomer(), nullptr);
    ASSERT_NE(dynamic_cast<TPartnerItem *>(v->SearchObject(80, 12000, 11)), nullptr);
    EXPECT_EQ(family->GetNextUserIdent(0), 21);
    // The tables of the activity are named after the shipped forecast lines.
    EXPECT_FALSE(family->PrognosTable(0)[0].Name.isEmpty());
    EXPECT_TRUE(family->PrognosTable(0)[0].Name.endsWith(u':'));

    TPartnerCreateStruct record;
    KvorInitPartnerCreateStruct(&record);
    record.ItemPartnerIdent = 7;
    record.ItemName = u"Альфа"_s;
    record.ItemStatus = psCustomer;
    family->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    TPartnerItem *alpha = family->CreateNewPartnerItem(7, psCustomer);
    alpha->SetData(Currency::FromInt(40), 1, 34);
    v->RecalcProject(80, 1, v->GetRange());
    // Sales on advances reach the forecast line of the activity's customers.
    const qint16 line = family->PrognosTable(0)[2].Ident;
    EXPECT_EQ(KindOf(v->SearchObject(110, 6, line), 1, 0), KindOf(family->SumCustomer(), 1, 2));

    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    v->SaveToFile(path);
    TProject *reopened = ReopenSavedVariant(Manager, path);
    auto *again = dynamic_cast<TPartnersFamily *>(reopened->GetFamilies(80));
    ASSERT_NE(again, nullptr);
    auto *row = dynamic_cast<TPartnerItem *>(reopened->SearchObject(80, 12000, 21));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetName(), u"Альфа"_s);
    EXPECT_EQ(KindOf(row, 1, 34), Currency::FromInt(40));
    auto *main = dynamic_cast<TMainPartnerItem *>(again->FindItem(0, 7));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetCount(), 1);
    delete reopened;
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, PartnersOfEveryTemplate, ::testing::ValuesIn(kTemplateKinds),
                         TemplateTestName);
