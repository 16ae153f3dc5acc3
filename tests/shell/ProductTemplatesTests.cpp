// The plan product section of variants made from the shipped templates:
// which kinds hold it, its revenue total, an evaluation with a product and
// a save and reopen.
#include "ShippedTemplateFixtures.h"

#include "core/StreamFormat.h"
#include "economics/CustomerItems.h"
#include "economics/PlanProductItems.h"
#include "economics/ProductFamily.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class ProductsOfEveryTemplate : public ShippedTemplates, public ::testing::WithParamInterface<TemplateKind>
{
};

} // namespace

TEST_P(ProductsOfEveryTemplate, HoldTheRevenueTotalEvaluateAndReopenWithIt)
{
    const TemplateKind &k = GetParam();
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(k));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    auto *family = dynamic_cast<TProductFamily *>(v->GetFamilies(20));
    if (k.IsFact || (k.Kind != etPRODUCTION && k.Kind != etAGRO)) {
        EXPECT_EQ(family, nullptr);
        return;
    }
    ASSERT_NE(family, nullptr);
    ASSERT_NE(family->Root(), nullptr);
    EXPECT_EQ(family->Root()->GetParent(), nullptr);
    EXPECT_EQ(v->GetGainItem(), family->Root());
    // A production plan starts with one kind of product, linked to its
    // catch-all buyer: the products window adds further kinds beside it.
    auto *sample = dynamic_cast<TPlanProductItem *>(family->FindItemWord(1, 256));
    if (k.Kind == etPRODUCTION) {
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(sample->GetName(), u"Вид продукции"_s);
        EXPECT_EQ(sample->GetParent(), family->Root());
        ASSERT_EQ(sample->Customers()->GetCount(), 1);
    } else {
        EXPECT_EQ(sample, nullptr);
    }
    v->SetInUse(true);
    EXPECT_NO_THROW(v->EvaluateAll());
    v->SetInUse(false);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    v->SaveToFile(path);
    TProject *reopened = nullptr;
    ASSERT_NO_THROW(reopened = ReopenSavedVariant(Manager, path));
    auto *again = dynamic_cast<TProductFamily *>(reopened->GetFamilies(20));
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->Root(), nullptr);
    EXPECT_NE(again->FindItemWord(1, 10), nullptr);   // revenue with VAT
    delete reopened;
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, ProductsOfEveryTemplate, ::testing::ValuesIn(kTemplateKinds),
                         TemplateTestName);
