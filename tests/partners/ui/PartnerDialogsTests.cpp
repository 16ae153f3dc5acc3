// The dialogs of partner rows on a small production plan with the program's
// partners family: the currency, scale and export or import flag of a
// customer or supplier row (with the warning when the partner has other
// rows), and the copy between the partner rows of one plan row.

#include "PartnerWindowFixtures.h"

#include "assets/FundsItems.h"
#include "assets/InvestItems.h"
#include "common/ModalDrivers.h"
#include "core/MessageService.h"
#include "partners/MainCustomerItems.h"
#include "partners/OPFSupplierItems.h"
#include "partners/PartnerFixtures.h"
#include "partners/ui/CustomerChangedDlgs.h"
#include "partners/ui/MoveCustomerDlgs.h"
#include "views/IDComboBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Drives the modal dialogs of partner rows and checks what they offer and what they leave in the
// rows. Each test hands WhenModal a function that will act on the dialog, then makes the call that
// opens it; the function records what it sees in captured variables, which are compared once the
// call has returned. A function that does not press OK counts as a cancel, and the opening call
// then gives false. The rows come from a plan with two products and two customers built in SetUp,
// and partner rows are added per test with Share, which takes the plan's currency and scale unless
// told otherwise.
std::vector<int> IdsOf(const TIDComboBox *Box)
{
    std::vector<int> ids;
    for (int i = 0; i < Box->count(); ++i)
        ids.push_back(Box->GetID(i));
    return ids;
}

bool Holds(const std::vector<int> &Ids, int Id)
{
    return std::find(Ids.begin(), Ids.end(), Id) != Ids.end();
}

class PartnerDialogTest : public PartnerWindowFixture
{
protected:
    // The fixture classes are registered before Make, and the currency code is put in the recipe
    // before it too, because Make builds the variant from both. The scale of 1000 is what rows
    // without a scale of their own end up with.
    void SetUp() override
    {
        PartnerWindowFixture::SetUp();
        RegisterPartnerFixtureClasses();
        // A variant kept in roubles as the currency list names them.
        TVariantRecipe recipe = PartnerRecipe(etPRODUCTION, 1000);
        recipe.CurrencyCode = 810;
        Make(recipe);
        tables = plan->Product(301, u"Столы"_s);
        chairs = plan->Product(302, u"Стулья"_s);
        alpha = Partner(psCustomer, 21, u"Альфа"_s);
        beta = Partner(psCustomer, 22, u"Бета"_s);
    }
    // Runs the dialog of the window kind for Row with Drive acting on it.
    template <class Dialog>
    bool Edit(TKvorItem *Row, quint16 Kind, std::function<void(Dialog *)> Drive)
    {
        // The driver has to be set up first: the next call does not return until the dialog is
        // closed, so nothing after it could reach the dialog.
        WhenModal<Dialog>(std::move(Drive));
        return EditCustomerItem(Row, Kind);
    }

    // These rows belong to the current plan. Calling Make again destroys that plan, so a test
    // doing so must fetch the rows it needs anew.
    TPlanProductItem *tables = nullptr, *chairs = nullptr;
    TPartnerItem *alpha = nullptr, *beta = nullptr;
};

// Codes 48 and 22 are both retired here. A row in the plan's own currency is offered neither, and
// a row already kept in 48 is offered 48 but still not 22, so the exception covers only the row's
// own code.
TEST_F(PartnerDialogTest, RetiredCurrenciesAreOfferedOnlyToTheRowsThatKeepThem)
{
    auto *rouble = Share<TProductCustomerItem>(tables, alpha);
    auto *mark = Share<TProductCustomerItem>(tables, beta, {}, 48, 1000000);
    std::vector<int> offered;
    int scale = -1;
    QString item, customer;
    ASSERT_FALSE(Edit<TProdCustomerChangedDialog>(rouble, VkCustomersSale, [&](TProdCustomerChangedDialog *d) {
        offered = IdsOf(d->cbCurrency);
        item = d->stItem->text();
        customer = d->stCustomer->text();
    }));
    EXPECT_FALSE(Holds(offered, 48));
    EXPECT_FALSE(Holds(offered, 22));
    EXPECT_TRUE(Holds(offered, 840));
    EXPECT_EQ(item, u" Столы"_s);
    EXPECT_EQ(customer, u" Альфа"_s);

    ASSERT_FALSE(Edit<TProdCustomerChangedDialog>(mark, VkProdCustomers, [&](TProdCustomerChangedDialog *d) {
        offered = IdsOf(d->cbCurrency);
        scale = d->cbScale->ItemID();
        EXPECT_EQ(d->cbCurrency->ItemID(), 48);
    }));
    EXPECT_TRUE(Holds(offered, 48));
    EXPECT_FALSE(Holds(offered, 22));
    EXPECT_EQ(scale, 2);   // millions
    // Cancelled: the row is as it was.
    EXPECT_EQ(mark->ItemCurrencyCode(), 48);
}

// The row starts with scale 1 and the plan has 1000, so a result of 1000 can only come from the
// plan: an empty choice neither keeps the old scale nor raises a message.
TEST_F(PartnerDialogTest, WithoutAScaleChosenTheRowTakesTheVariantsScale)
{
    auto *row = Share<TProductCustomerItem>(tables, alpha, {}, 0, 1);
    ASSERT_TRUE(Edit<TProdCustomerChangedDialog>(row, VkProdCustomers, [](TProdCustomerChangedDialog *d) {
        d->cbScale->setCurrentIndex(-1);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    }));
    EXPECT_EQ(row->ItemScaleValue(), 1000.0);
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(PartnerDialogTest, ARowInACurrencyTheListLacksKeepsItWhenNoneIsChosen)
{
    // The rouble code of after the denomination is not among the listed currencies.
    auto *row = Share<TProductCustomerItem>(tables, alpha, {}, 643, 1000);
    // Starts at 0, a valid index, so the -1 expected below proves that the driver ran and found
    // nothing selected.
    int shown = 0;
    ASSERT_TRUE(Edit<TProdCustomerChangedDialog>(row, VkProdCustomers, [&](TProdCustomerChangedDialog *d) {
        shown = d->cbCurrency->currentIndex();
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    }));
    EXPECT_EQ(shown, -1);
    EXPECT_EQ(row->ItemCurrencyCode(), 643);
    EXPECT_EQ(row->ItemScaleValue(), 1000.0);
}

// Альфа has rows under both products and Бета under one, so the same input meets both paths. With
// Альфа the export flag affects other rows and is asked about; with Бета it is set without a
// question.
TEST_F(PartnerDialogTest, TheExportFlagOfAPartnerWithOtherRowsIsAskedForAndCancelKeepsItButNotTheCurrency)
{
    auto *onTables = Share<TProductCustomerItem>(tables, alpha);
    Share<TProductCustomerItem>(chairs, alpha);
    auto *single = Share<TProductCustomerItem>(tables, beta);
    // One Down key moves the currency from the plan's 810 to the next listed entry, 840, so a
    // single pass changes both the flag and the currency.
    const auto tickExportAndTakeDollars = [](TProdCustomerChangedDialog *d) {
        ClickIndicator(d->cbExport);
        d->cbCurrency->setFocus();
        QTest::keyClick(d->cbCurrency, Qt::Key_Down);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    };

    // The answer is queued before the dialog runs, as the question comes up while OK is being
    // handled.
    m_messages.Answer(mrCancel);
    // Still true although the question is cancelled: Cancel withdraws only the flag, and the rest
    // of the dialog is applied, which is why the currency becomes 840.
    ASSERT_TRUE(Edit<TProdCustomerChangedDialog>(onTables, VkCustomersSale, tickExportAndTakeDollars));
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Text, u"Внимание! Установлен признак \"продажа на экспорт\". Платежи покупателя за "
                                      u"все виды продукции будут освобождаться от НДС."_s);
    EXPECT_FALSE(onTables->Options().Contains(pioExpCustoms));
    EXPECT_EQ(onTables->ItemCurrencyCode(), 840);

    // A partner with this one row changes at once.
    ASSERT_TRUE(Edit<TProdCustomerChangedDialog>(single, VkCustomersSale, tickExportAndTakeDollars));
    // The count is still 1 from the first row, so the second edit asked nothing.
    EXPECT_EQ(m_messages.Count(), 1);
    EXPECT_TRUE(single->Options().Contains(pioExpCustoms));

    // A kind of window without a partner dialog shows none.
    EXPECT_FALSE(EditCustomerItem(single, VkPayDebts));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(PartnerDialogTest, TheSupplierOfAnAssetUnderALandRowHasNoImportBoxAndALowerDialog)
{
    auto *gamma = Partner(psInvestor, 23, u"Гамма"_s);
    // The extra flag on the asset is the only difference between the cases. It hides the import
    // box and the dialog shrinks from 181 to 163, by 18 pixels.
    const struct {
        quint32 Flags;
        bool ImportBox;
        int Height;
    } cases[] = {{kFundsFixedAsset, true, 181}, {kFundsFixedAsset | 0x8000, false, 163}};
    // Both assets live in the same plan at once, so each case takes its own ident, 301 and then
    // 302.
    qint16 ident = 301;
    for (const auto &c : cases) {
        auto *invest = v->Row<TNewInvestItem>(kInvestFamilyNo, kInvestGroup, ident++);
        invest->SetFlags(c.Flags, true);
        auto *supplier = Share<TOPFSupplierItem>(invest, gamma);
        bool shown = false;
        int height = 0;
        QString item;
        Edit<TSupplierChangedDlg>(supplier, VkOPFSupplier, [&](TSupplierChangedDlg *d) {
            shown = !d->cbCustoms->isHidden();
            height = d->height();
            item = d->lbItem->text();
        });
        EXPECT_EQ(shown, c.ImportBox);
        EXPECT_EQ(height, c.Height);
        EXPECT_EQ(item, u"Объект :"_s);
    }
}

// ---- the copy between partner rows -----------------------------------------------------------

TEST_F(PartnerDialogTest, ASinglePartnerRowHasNothingToCopyInto)
{
    auto *only = dynamic_cast<TCustomerItem *>(tables->Customers()->GetItems(0));
    ASSERT_NE(only, nullptr);
    // Both variables start with values opposite to the expected ones, so the checks fail if the
    // dialog never appears.
    bool ok = true;
    int destinations = -1;
    WhenModal<TChoiceCustomersForCopyDlg>([&](TChoiceCustomersForCopyDlg *d) {
        destinations = d->cbDest->count();
        ok = d->OkButton()->isEnabled();
    });
    EXPECT_FALSE(CopyCustomerData(tables, only, 12000, 1));
    EXPECT_EQ(destinations, 0);
    EXPECT_FALSE(ok);
}

// The source is in 840 and the destination in 810. Kinds 0 and 2 cannot be copied between them and
// OK stays disabled, while kind 1 can, though copying all data at once is still not offered.
TEST_F(PartnerDialogTest, AcrossCurrenciesValuesAreRefusedAndOtherKindsCopyOnlyTheCurrentOne)
{
    // The dollar row's first destination is the catch-all customer, in roubles.
    auto *dollar = Share<TProductCustomerItem>(tables, beta, {}, 840, 1000);
    auto *rouble = dynamic_cast<TCustomerItem *>(tables->Customers()->GetItems(0));
    const struct {
        int Index;
        bool Ok;
        bool AllOffered;
    } cases[] = {{0, false, false}, {2, false, false}, {1, true, false}};
    for (const auto &c : cases) {
        bool ok = false, all = true;
        WhenModal<TChoiceCustomersForCopyDlg>([&](TChoiceCustomersForCopyDlg *d) {
            ASSERT_EQ(d->Destination(), rouble);
            ok = d->OkButton()->isEnabled();
            all = d->rbAll->isEnabled();
            EXPECT_TRUE(d->rbOne->isChecked());
        });
        // False in all three cases, even where OK is enabled, because the driver only looks and
        // never presses it.
        EXPECT_FALSE(CopyCustomerData(tables, dollar, 12000, c.Index));
        EXPECT_EQ(ok, c.Ok) << c.Index;
        if (c.Ok)
            EXPECT_EQ(all, c.AllOffered) << c.Index;
    }
}

// The source holds 5 and 7 in kind 1 and 300 in kind 0. The first copy takes only kind 1 and
// leaves the source as it was; the second takes all kinds and empties it.
TEST_F(PartnerDialogTest, TheCurrentKindIsCopiedPeriodByPeriodAndAllDataMayLeaveTheSourceEmpty)
{
    auto *from = Share<TProductCustomerItem>(tables, alpha);
    auto *to = dynamic_cast<TCustomerItem *>(tables->Customers()->GetItems(0));
    from->SetData(Cur(5), 2, 1);
    from->SetData(Cur(7), 4, 1);
    from->SetData(Cur(300), 5, 0);

    WhenModal<TChoiceCustomersForCopyDlg>([](TChoiceCustomersForCopyDlg *d) {
        EXPECT_EQ(d->edSource->text(), u"Альфа"_s);
        EXPECT_EQ(d->rbAll->text(), u"Копирование все&х данных по статье  (стоимость, количество, цена)"_s);
        EXPECT_FALSE(d->cbClear->isEnabled());
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(CopyCustomerData(tables, from, 12000, 1));
    EXPECT_EQ(KindOf(to, 2, 1), Cur(5));
    EXPECT_EQ(KindOf(to, 4, 1), Cur(7));
    EXPECT_EQ(KindOf(from, 4, 1), Cur(7));

    WhenModal<TChoiceCustomersForCopyDlg>([](TChoiceCustomersForCopyDlg *d) {
        // Clearing the source goes only with copying all data. Returning to the single kind
        // unticks the box, and choosing all data again does not bring the tick back, so it is
        // clicked once more before OK.
        ClickIndicator(d->rbAll);
        ASSERT_TRUE(d->cbClear->isEnabled());
        ClickIndicator(d->cbClear);
        ClickIndicator(d->rbOne);
        EXPECT_FALSE(d->cbClear->isChecked());
        ClickIndicator(d->rbAll);
        ClickIndicator(d->cbClear);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    // Index 3 is the current kind, yet the 300 of kind 0 arrives as well, since the choice of all
    // data overrides the index.
    ASSERT_TRUE(CopyCustomerData(tables, from, 12000, 3));
    EXPECT_EQ(KindOf(to, 5, 0), Cur(300));
    EXPECT_EQ(KindOf(from, 5, 0), Currency());
    EXPECT_EQ(KindOf(from, 4, 1), Currency());
}

TEST_F(PartnerDialogTest, AServiceOfGroupTwoCopiesAllItsDataWithoutAChoice)
{
    // Replaces the production plan from SetUp, so both partners are created again in the new one
    // before any row is shared.
    Make(PartnerRecipe(etSERVICE));
    auto *service = v->Row<TestGainRow>(20, 2, 301);
    alpha = Partner(psCustomer, 21, u"Альфа"_s);
    beta = Partner(psCustomer, 22, u"Бета"_s);
    auto *from = Share<TServiceCustomerItem>(service, alpha);
    auto *to = Share<TServiceCustomerItem>(service, beta);
    from->SetData(Cur(9), 3, 0);
    int height = 0;
    WhenModal<TChoiceCustomersForCopyDlg>([&](TChoiceCustomersForCopyDlg *d) {
        EXPECT_TRUE(d->rbAll->isChecked());
        EXPECT_TRUE(d->rbOne->isHidden());
        EXPECT_TRUE(d->rbAll->isHidden());
        height = d->height();
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    // The value was put in kind 0 while the index passed is 1, so its arrival shows that
    // everything was copied. The source keeps its 9, as clearing was not ticked.
    ASSERT_TRUE(CopyCustomerData(service, from, 12000, 1));
    EXPECT_EQ(height, 184);
    EXPECT_EQ(KindOf(to, 3, 0), Cur(9));
    EXPECT_EQ(KindOf(from, 3, 0), Cur(9));
}

} // namespace
