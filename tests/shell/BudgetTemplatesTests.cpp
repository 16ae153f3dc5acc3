// The settlements with the budget of variants made from the shipped templates
// over the shipped catalogue: which kinds hold them, their rows, an
// evaluation and a save and reopen.
#include "ShippedTemplateFixtures.h"

#include "core/StreamFormat.h"
#include "reported/BudgetFamilies.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Runs once for each entry of kTemplateKinds. A variant is made from the template, and kinds that
// are not reported ones, or are etSIMPLE, must lack the budget family and stop there. For the
// others the family is compared with the global catalogue, amounts are typed into the first
// payment row, and the total is checked after an evaluation and again in the variant read back
// from disk.
class BudgetOfEveryTemplate : public ShippedTemplates, public ::testing::WithParamInterface<TemplateKind>
{
};

} // namespace

TEST_P(BudgetOfEveryTemplate, HoldsTheCatalogueRowsEvaluatesAndReopensWithThem)
{
    const TemplateKind &k = GetParam();
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(k));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    auto *family = dynamic_cast<TInpBudgetFamily *>(v->GetFamilies(kBudgetFamilyNo));
    if (!k.IsFact || k.Kind == etSIMPLE) {
        EXPECT_EQ(family, nullptr);
        return;
    }
    ASSERT_NE(family, nullptr);
    auto *catalogue = dynamic_cast<TFamily *>(Manager.SearchObject(kBudgetGlobalNo, 0, 0));
    ASSERT_NE(catalogue, nullptr);
    ASSERT_GT(catalogue->GetCount(), 2);
    EXPECT_EQ(family->GetCount(), catalogue->GetCount());
    TKvorItem *payments = family->FindItemWord(kBudgetOutGroup, 0);
    ASSERT_NE(payments, nullptr);
    ASSERT_NE(family->FindItemWord(kBudgetInGroup, 0), nullptr);
    ASSERT_GT(payments->GetCount(), 0);
    auto *tax = dynamic_cast<TKvorItem *>(payments->GetItems(0));
    ASSERT_NE(tax, nullptr);
    // Kept because the reopened variant has row objects of its own, and the same tax is found
    // there by this number.
    const qint16 ident = tax->GetIdentNo();

    // The three amounts go to consecutive kinds from kBudgetFederal on, so 7 000 lands in
    // kBudgetRegional. The total is 5 000 + 7 000 + 11 000 = 23 000.
    int kind = kBudgetFederal;
    for (double amount : {5'000.0, 7'000.0, 11'000.0})
        tax->SetData(Currency::FromDouble(amount), 2, kind++);
    v->SetInUse(true);
    EXPECT_NO_THROW(v->EvaluateAll());
    v->SetInUse(false);
    Currency total;
    // Read from the group row, to which the one filled tax gives its whole total.
    payments->GetData(total, 2, kBudgetTotal);
    EXPECT_EQ(total, Currency::FromInt(23'000));

    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    v->SaveToFile(path);
    auto *reopened = ReopenSavedVariant(Manager, path);
    auto *again = dynamic_cast<TInpBudgetFamily *>(reopened->GetFamilies(kBudgetFamilyNo));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetCount(), catalogue->GetCount());
    TKvorItem *row = again->FindItemWord(kBudgetOutGroup, ident);
    ASSERT_NE(row, nullptr);
    row->GetData(total, 2, kBudgetTotal);
    EXPECT_EQ(total, Currency::FromInt(23'000));
    row->GetData(total, 2, kBudgetRegional);
    EXPECT_EQ(total, Currency::FromInt(7'000));
    delete reopened;
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, BudgetOfEveryTemplate, ::testing::ValuesIn(kTemplateKinds),
                         TemplateTestName);
