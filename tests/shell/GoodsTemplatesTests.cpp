// The goods and trade-expenses sections of trade plans made from the shipped
// templates: the rows the two families require are in the template, and a
// plan with a goods row evaluates, is saved and reopens with them.
#include "ShippedTemplateFixtures.h"

#include "partners/GoodsCustomerItems.h"
#include "partners/GoodsFamilies.h"
#include "partners/PlanGoodsItems.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class GoodsOfTradeTemplates : public ShippedTemplates, public ::testing::WithParamInterface<TemplateKind>
{
protected:
    // The rows the goods and trade-expenses families need and do not make
    // themselves, and the standard rows of the fixed assets and investments.
    static void ExpectRequiredRows(TProject *V)
    {
        const struct {
            qint16 Family, Group, Ident;
        } rows[] = {{35, 1, 0}, {36, 6, 1}, {36, 4, 9}, {36, 4, 33}, {36, 4, 35}, {36, 4, 12}, {25, 8192, 0}, {26, 4096, 0}};
        for (const auto &r : rows)
            EXPECT_NE(V->SearchObject(r.Family, r.Group, r.Ident), nullptr) << r.Family << ": " << r.Group << ","
                                                                             << r.Ident;
    }
};

const TemplateKind kTradePlans[] = {
    {"PlanTradeInput.PLN", false, etTRADE, ptPlan},
    {"StratTradeInput.PLN", false, etTRADE, ptStrategic},
};

} // namespace

TEST_P(GoodsOfTradeTemplates, OpenEvaluateAndReopenWithTheirStandardRows)
{
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(GetParam()));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    auto *goods = dynamic_cast<TGoodsFamily *>(v->GetFamilies(kGoodsFamilyNo));
    ASSERT_NE(goods, nullptr);
    ASSERT_NE(goods->Root(), nullptr);
    ExpectRequiredRows(v);
    EXPECT_NE(v->GetFamilies(27), nullptr);
    EXPECT_EQ(v->GetGainItem(), goods->Root());
    // One kind of goods to begin with, beside which the goods window adds
    // the user's kinds, linked to its catch-all buyer and supplier.
    auto *sample = dynamic_cast<TGoodsItem *>(goods->FindItemWord(1, 256));
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->GetName(), u"Вид товаров"_s);
    EXPECT_EQ(sample->GetParent(), goods->Root());
    EXPECT_EQ(sample->Customers()->GetCount(), 1);
    EXPECT_EQ(sample->Suppliers()->GetCount(), 1);

    // A goods row with a purchase and a sale.
    auto *row = new TGoodsItem(goods);
    TGoodsItemCreateStruct record;
    KvorInitGoodsItemCreateStruct(&record);
    record.ItemGroupNo = 1;
    record.ItemIdentNo = goods->GetNextUserIdent(1);
    record.ItemName = u"Сахар"_s;
    record.ItemParentGroupNo = 1;
    record.ItemNDSRate = Currency::FromInt(18);
    row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    v->ParseFamilies();
    ASSERT_EQ(row->Suppliers()->GetCount(), 1);
    dynamic_cast<TKvorItem *>(row->Suppliers()->GetItems(0))->SetData(Currency::FromInt(300), 1, 4);
    dynamic_cast<TKvorItem *>(row->Customers()->GetItems(0))->SetData(Currency::FromInt(450), 1, 10);
    v->SetInUse(true);
    EXPECT_NO_THROW(v->EvaluateAll());
    v->SetInUse(false);
    EXPECT_EQ(goods->Root()->GetSValue(1), Currency::FromInt(450));
    EXPECT_EQ(goods->Root()->GetGoodsSumValue(1), Currency::FromInt(300));

    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    v->SaveToFile(path);
    TProject *reopened = nullptr;
    ASSERT_NO_THROW(reopened = ReopenSavedVariant(Manager, path));
    ExpectRequiredRows(reopened);
    auto *again = dynamic_cast<TGoodsItem *>(reopened->SearchObject(kGoodsFamilyNo, 1, row->GetIdentNo()));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Customers()->GetCount(), 1);
    EXPECT_EQ(again->GetSValue(1), Currency::FromInt(450));
    EXPECT_EQ(again->GetNDSRate(), Currency::FromInt(18));
    delete reopened;
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, GoodsOfTradeTemplates, ::testing::ValuesIn(kTradePlans),
                         TemplateTestName);
