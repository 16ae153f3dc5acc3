// The customs payments window of a material supplier (view 47) and the
// excise window of a material row (view 46), opened as detail windows by
// the view manager on a small plan shown in thousands and driven with keys:
// which lines each shows and lets type, the excise typed in thousands that
// goes to the single supplier and is evaluated to the end, and the footer
// that closes the excise balance.

#include "common/EcoFixtures.h"
#include "core/RowValues.h"
#include "economics/CustomerItems.h"
#include "economics/MatResourceItems.h"
#include "economics/SumMatExpensesItems.h"
#include "economics/ui/EconomicsSubsystem.h"
#include "economics/ui/IOSaleViews.h"
#include "economics/ui/MatResPayViews.h"
#include "partners/PartnersClasses.h"
#include "shell/ProjectManagers.h"
#include "views/GridFormTestSupport.h"
#include "views/ViewTestSupport.h"

#include <QIcon>
#include <QImage>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class MatResPayWindowTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        RegisterEconomicsViews();
        RegisterPartnerClasses();
        TVariantRecipe recipe = EcoRecipe(Plan);
        recipe.ScaleValue = 1000;
        v = std::make_unique<EcoVariant>(recipe);
        auto *root = v->Row<TSumMatExpensesItem>(21, 2, 91, {efSUBTOTAL, efNODELETE, efMATRES});
        auto *raw = v->Row<TSumMatExpensesItem>(21, 2, 1, {efSUBSUBTOTAL, efMATRES, efHASNATDATA}, root);
        raw->SetInTotal(meINTOTAL);
        spirit = new TMatResourcesItem(v->Family(21));
        TMatResourceItemCreateStruct record;
        KvorInitMatResourceItemCreateStruct(&record);
        record.ItemGroupNo = 2;
        record.ItemIdentNo = 301;
        record.ItemName = u"Спирт"_s;
        record.ItemFlags = TEcoFlags{efHASNATDATA};
        record.ItemInTotal = meINTOTAL;
        record.ItemParentGroupNo = 2;
        record.ItemParentIdentNo = 1;
        spirit->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        spirit->SetParent(raw);
        spirit->Init(nullptr);
        supplier = dynamic_cast<TCustomerItem *>(spirit->Supplier(0));
        TProject *project = v->Project;
        project->ParseFamilies();
        project->SetInUse(true);
        project->EvaluateAll();
        project->SetInUse(false);
        m_manager.reset(CreateViewManager(project));
        v->Manager->SetViewManagers(v->Manager->IndexOfProject(project), m_manager.get());
    }
    void TearDown() override
    {
        v->Manager->SetViewManagers(v->Manager->IndexOfProject(v->Project), nullptr);
        m_manager.reset();
        v->Project = nullptr;
        v.reset();
        ViewFixture::TearDown();
    }
    template <class Form>
    Form *OpenFor(quint16 Kind, TKvorItem *Item)
    {
        auto *form = dynamic_cast<Form *>(
            FormFromParam(m_manager->Perform(VmOpenZoomView, Kind, intptr_t(static_cast<TKvorObject *>(Item)))));
        if (form) {
            form->resize(1000, 400);
            Flush();
        }
        return form;
    }
    int Range() { return v->Project->GetRange(); }
    // The grid row of the line that shows Kind; -1 when none.
    static int LineOf(TfmSumPay *Form, int Kind)
    {
        for (int k = 0; k < Form->ReflexCount(); ++k)
            if (static_cast<TPayReflector *>(Form->Reflectors(k))->IdxData() == Kind)
                return Form->grItems->FixedRows() + k;
        return -1;
    }
    static int ColOf(TfmSumPay *Form, int P) { return Form->grItems->FixedCols() + P - 1; }

    std::unique_ptr<EcoVariant> v;
    std::unique_ptr<TViewManager> m_manager;
    TMatResourcesItem *spirit = nullptr;
    TCustomerItem *supplier = nullptr;
};

TEST_F(MatResPayWindowTest, TheCustomsWindowOfADomesticSupplierIsReadOnlyOfAnImportOneTakesDutiesAndFees)
{
    ASSERT_NE(supplier, nullptr);
    auto *form = OpenFor<TMatResCustomPayForm>(VkMatResCustomPay, supplier);
    ASSERT_NE(form, nullptr) << (m_messages.Count() ? m_messages.Last().Text.toStdString() : std::string());
    EXPECT_EQ(form->RootSt(), supplier);
    EXPECT_EQ(form->StoredCaption(), u"Спирт. Ввозные таможенные платежи"_s);
    // Without excise at customs: three lines and the total.
    ASSERT_EQ(form->ReflexCount(), 3);
    ASSERT_NE(form->FooterReflector(), nullptr);
    EXPECT_EQ(form->FooterReflector()->IdxData(), 21);
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE(EditorOpensIn(form->grItems, ColOf(form, 1), form->grItems->FixedRows() + k)) << k;
    // The same window is brought back for the same supplier.
    EXPECT_EQ(OpenFor<TMatResCustomPayForm>(VkMatResCustomPay, supplier), form);

    supplier->SetOptions(TItemOptions{pioCustoms});
    form->InitView();
    const struct {
        int Kind;
        bool Editable;
    } lines[] = {{23, true}, {22, true}, {24, false}};
    for (const auto &l : lines)
        EXPECT_EQ(EditorOpensIn(form->grItems, ColOf(form, 2), LineOf(form, l.Kind)), l.Editable) << l.Kind;
    TypeInCell(form->grItems, ColOf(form, 2), LineOf(form, 22), u"2"_s);
    EXPECT_EQ(KindOf(supplier, 2, 22), Cur(2000));
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(MatResPayWindowTest, ExciseTypedInThousandsGoesToTheSupplierAndTheBalanceCloses)
{
    spirit->SetOption(pioExcised, true);
    auto *form = OpenFor<TMatResExciseForm>(VkMatResExcise, spirit);
    ASSERT_NE(form, nullptr) << (m_messages.Count() ? m_messages.Last().Text.toStdString() : std::string());
    ASSERT_EQ(form->ReflexCount(), 5);
    const int paid = LineOf(form, 20);
    // Without an opening stock the opening line takes nothing; nor do the computed lines.
    EXPECT_FALSE(EditorOpensIn(form->grItems, ColOf(form, 1), LineOf(form, 10019)));
    EXPECT_FALSE(EditorOpensIn(form->grItems, ColOf(form, 1), LineOf(form, 13)));

    TypeInCell(form->grItems, ColOf(form, 3), paid, u"1.5"_s);
    EXPECT_EQ(KindOf(supplier, 3, 20), Cur(1500));
    // Evaluated to the end: nothing consumed or sold, the excise stays in stock.
    EXPECT_EQ(KindOf(spirit, 3, 20), Cur(1500));
    EXPECT_EQ(KindOf(spirit, Range(), 19), Cur(1500));

    TypeInCell(form->grItems, ColOf(form, 4), paid, u"-0.5"_s);
    EXPECT_EQ(KindOf(supplier, 4, 20), Cur(500));
    EXPECT_EQ(m_messages.Count(), 0);

    // The footer closes the balance of every period from the lines above it.
    for (int t = 1; t <= Range(); ++t) {
        Currency line[5];
        for (int k = 0; k < 5; ++k)
            form->Reflectors(k)->GetData(line[k], t, 0);
        Currency closing;
        form->FooterReflector()->GetData(closing, t, 0);
        EXPECT_EQ(closing, line[0] + line[1] + line[2] - line[3] - line[4]) << t;
    }

    // Without the excise options nothing is typed.
    spirit->SetOption(pioExcised, false);
    EXPECT_FALSE(EditorOpensIn(form->grItems, ColOf(form, 1), paid));
}

TEST_F(MatResPayWindowTest, TheExciseButtonIsFlatWithAPictureForEachStateAndOpensTheSuppliersExcise)
{
    auto *form = OpenFor<TMatResExciseForm>(VkMatResExcise, spirit);
    ASSERT_NE(form, nullptr);
    QToolButton *button = form->sbExcise;
    EXPECT_TRUE(button->autoRaise());
    EXPECT_EQ(button->size(), QSize(26, 26));
    EXPECT_EQ(button->toolTip(), u"Акцизы по поставщикам"_s);
    const QImage normal = button->icon().pixmap(16, QIcon::Normal).toImage();
    const QImage grey = button->icon().pixmap(16, QIcon::Disabled).toImage();
    ASSERT_FALSE(normal.isNull());
    EXPECT_NE(normal, grey);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_TRUE(m_messages.Last().Text.contains(u"76"_s)) << m_messages.Last().Text.toStdString();
}

} // namespace
