// The properties dialogs of a plan's products, driven as a user drives them:
// the proposed name of a new product under the chosen parent, the unit
// change with its rescaling question, and the questions before a change of
// use that can lose data.

#include "ProductPlanFixtures.h"
#include "common/LayoutFaults.h"
#include "common/ModalDrivers.h"
#include "common/ScriptedMessageService.h"
#include "core/MessageService.h"
#include "economics/ui/ProductDlgs.h"
#include "shell/ReferenceFolders.h"
#include "shell/UnitsGuideDrvs.h"
#include "views/RadioGroups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint16 kKilogram = 166, kTonne = 168;

// The units picker of the test: it chooses one unit and counts its showings.
class ChoosingPicker : public IUnitsPicker
{
public:
    explicit ChoosingPicker(qint32 Choice) : m_choice(Choice) {}
    void SetOnlyLookup(bool) override {}
    bool Execute(TUnitDef *aUnitDef, qint32) override
    {
        aUnitDef->Code = m_choice;
        aUnitDef->Title = u"Тонна"_s;
        aUnitDef->ShortTitle = u"т"_s;
        return true;
    }

private:
    qint32 m_choice;
};

class ProductDlgsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTemplatesFolder(QStringLiteral(DRAVENT_TEMPLATES_DIR));
        m_previous = SetUnitsPickerFactory(
            [](const TUnitsDictionary &) { return std::make_unique<ChoosingPicker>(kTonne); });
        m_units = std::make_unique<TUnitsGuideDrv>();
    }
    void TearDown() override
    {
        m_units.reset();
        SetUnitsPickerFactory(m_previous);
        SetTemplatesFolder(QString());
    }

    ScriptedMessageService messages;
    ProductPlan p;
    std::unique_ptr<TUnitsGuideDrv> m_units;
    TUnitsPickerFactory m_previous;
};

TEST_F(ProductDlgsTest, InsertProposesTheFirstFreeNumberedNameUnderTheChosenParent)
{
    TPlanProductItem *master = p.Product(301, u"Мебель"_s, nullptr, kKilogram);
    TPlanProductItem *second = p.Product(302, u"Мебель 2"_s, master, kKilogram);
    p.Product(303, u"Мебель 3"_s, master, kKilogram);
    master->SetNDSRate(Currency::FromRaw(100000));

    // As the products window calls it: the record of the current row, its
    // row as the parent; the dialog offers the row itself and its parent.
    TProductItemCreateStruct record;
    KvorInitProductItemCreateStruct(&record);
    second->AskParam(static_cast<TKvorCreateStruct *>(&record));
    TKvorItem *parent = second;
    QString proposed, unit, nds;
    int choices = 0;
    WhenModal<TInsertProdDialog>([&](TInsertProdDialog *d) {
        proposed = d->edName->text();
        unit = d->ceUnit->text();
        nds = d->seNDS->text();
        choices = d->cbMasters->count();
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(KvorInsertProduct(&record, parent));
    EXPECT_EQ(choices, 2);
    // Two children: "3" is taken, the scan starts again and finds "4".
    EXPECT_EQ(proposed, u"Мебель 4"_s);
    EXPECT_EQ(parent, master);
    EXPECT_EQ(record.ItemName, u"Мебель 4"_s);
    // The new product takes the master's unit and, untouched, its VAT rate.
    EXPECT_TRUE(unit.startsWith(u"Килограмм"_s)) << unit.toStdString();
    EXPECT_EQ(record.ItemUnitCode, kKilogram);
    EXPECT_EQ(record.ItemNDSRate, Currency::FromRaw(100000)) << nds.toStdString();
    EXPECT_EQ(messages.Count(), 0);

    // A name of the user's own stays; an emptied name keeps OK disabled.
    bool okWhenEmpty = true;
    parent = second;
    WhenModal<TInsertProdDialog>([&](TInsertProdDialog *d) {
        d->edName->setFocus();
        d->edName->selectAll();
        QTest::keyClick(d->edName, Qt::Key_Delete);
        okWhenEmpty = d->OkButton()->isEnabled();
        TypeText(d->edName, u"Кресло"_s);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(KvorInsertProduct(&record, parent));
    EXPECT_FALSE(okWhenEmpty);
    EXPECT_EQ(record.ItemName, u"Кресло"_s);
}

// Every page of the insert dialog shows its texts whole: the kinds of
// product, the tax base and the buttons are neither cut nor drawn over one
// another.
TEST_F(ProductDlgsTest, EveryPageOfTheDialogShowsItsTextsWhole)
{
    TPlanProductItem *master = p.Product(301, u"Мебель"_s, nullptr, kKilogram);
    TProductItemCreateStruct record;
    KvorInitProductItemCreateStruct(&record);
    master->AskParam(static_cast<TKvorCreateStruct *>(&record));
    TKvorItem *parent = master;
    QStringList faults;
    WhenModal<TInsertProdDialog>([&](TInsertProdDialog *d) {
        for (int page = 0; page < d->pcMain->count(); ++page) {
            d->pcMain->setCurrentIndex(page);
            for (const QString &fault : LayoutFaults(d))
                faults << d->pcMain->tabText(page) + u": "_s + fault;
        }
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(KvorInsertProduct(&record, parent));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// A unit change within one base unit asks whether to rescale: Yes rescales
// the quantities and prices, No keeps the numbers, Cancel returns to the dialog.
TEST_F(ProductDlgsTest, AUnitChangeRescalesOnYesKeepsTheNumbersOnNoAndReturnsOnCancel)
{
    struct Case {
        int Answer;
        bool Result;
        qint16 Unit;
        double N;
        int Showings;
    } cases[] = {
        {mrYes, true, kTonne, 0.01, 1},
        {mrNo, true, kTonne, 10, 1},
        {mrCancel, false, kKilogram, 10, 2},
    };
    qint16 ident = 301;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Answer);
        TPlanProductItem *item = p.Product(ident++, u"Цемент"_s, nullptr, kKilogram);
        // Ten kilograms sold to the product's only customer.
        auto *customer = dynamic_cast<TKvorItem *>(item->Customers()->GetItems(0));
        customer->SetData(Cur(10), 1, 1);
        item->SetModified(true);
        item->Evaluate(1, 1);
        ASSERT_EQ(item->GetNValue(1), Cur(10));
        messages.Answer(c.Answer);
        int showings = 0;
        WhenModal<TRenameProdDialog>([&](TRenameProdDialog *d) {
            ++showings;
            QTest::mouseClick(d->ceUnitButton, Qt::LeftButton);
            EXPECT_TRUE(d->ceUnit->text().startsWith(u"Тонна"_s));
            if (c.Answer == mrCancel)
                WhenShown<TRenameProdDialog>([&](TRenameProdDialog *again) {
                    ++showings;
                    EXPECT_TRUE(again->ceUnit->text().startsWith(u"Тонна"_s));   // the choice is still there
                    QTest::mouseClick(again->CancelButton(), Qt::LeftButton);
                });
            QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        });
        EXPECT_EQ(KvorRenameProduct(item), c.Result);
        EXPECT_EQ(showings, c.Showings);
        // The window evaluates the changed row, as after any change of properties.
        item->Evaluate(1, 1);
        EXPECT_EQ(item->GetUnitCode(), c.Unit);
        EXPECT_EQ(item->GetNValue(1), Cur(c.N));
        ASSERT_GE(messages.Count(), 1);
        EXPECT_TRUE(messages.Last().Text.startsWith(u"Единица измерения для статьи \"Цемент\" изменена"_s))
            << messages.Last().Text.toStdString();
        EXPECT_EQ(messages.Last().Caption, u"Подтвердите"_s);
        messages.Clear();
    }

    // An item without a unit takes one without a question.
    TPlanProductItem *bare = p.Product(ident, u"Песок"_s);
    WhenModal<TRenameProdDialog>([&](TRenameProdDialog *d) {
        QTest::mouseClick(d->ceUnitButton, Qt::LeftButton);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(KvorRenameProduct(bare));
    EXPECT_EQ(bare->GetUnitCode(), kTonne);
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(ProductDlgsTest, AChangeOfUseAsksFirstAndAnAnsweredChangeReachesTheItem)
{
    TPlanProductItem *item = p.Product(301, u"Брус"_s);
    item->SetOwnProductMode(opmSEMIPRODUCT);
    ASSERT_EQ(item->GetOwnProductMode(), opmSEMIPRODUCT);

    // Cancel keeps the dialog open; then OK to the question lets it close.
    messages.Answer(mrCancel);
    messages.Answer(mrOk);
    bool openAfterCancel = false;
    WhenModal<TRenameProdDialog>([&](TRenameProdDialog *d) {
        ClickTab(d->pcMain, d->tsUsage);
        EXPECT_TRUE(d->cbOwnProduct->isChecked());
        EXPECT_TRUE(d->rbAsSemiFinishedProduct->isChecked());
        EXPECT_TRUE(d->rbgNZPMethod->isEnabled());
        ClickIndicator(d->cbOwnProduct);
        EXPECT_FALSE(d->rbAsSemiFinishedProduct->isEnabled());
        EXPECT_FALSE(d->rbgNZPMethod->isEnabled());
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        openAfterCancel = d->isVisible();
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(KvorRenameProduct(item));
    EXPECT_TRUE(openAfterCancel);
    ASSERT_EQ(messages.Count(), 2);
    EXPECT_TRUE(messages.Messages()[0].Text.startsWith(u"Изменение способа использования продукции"_s));
    EXPECT_EQ(item->GetOwnProductMode(), opmNONE);
    EXPECT_FALSE(item->EcoFlagSet(efSEMIPRODUCT));
    EXPECT_EQ(item->GetNZPMethod(), nzpNONE);
}

} // namespace
