// The goods dialogs on a small trade plan, run through their routines and
// driven with keys and clicks: the name the insert dialog proposes under a
// kind of goods and under the total, the excise box under an excised group
// and in a group whose kinds disagree, the VAT rate that follows a new
// master until the user types one, and the OK button on a name of blanks.

#include "PartnerWindowFixtures.h"

#include "common/ModalDrivers.h"
#include "partners/ui/TradeDlgs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class TradeDialogTest : public PartnerWindowFixture
{
protected:
    void SetUp() override
    {
        PartnerWindowFixture::SetUp();
        Make(PartnerRecipe(etTRADE));
        sugar = Goods(300, u"Сахар"_s);
        salt = Goods(301, u"Соль"_s);
    }
    TKvorItem *Root() { return dynamic_cast<TKvorItem *>(v->Project->SearchObject(35, 1, 0)); }
    TGoodsItem *Child(TKvorItem *Parent, qint16 Ident, const QString &Name)
    {
        auto *row = v->Row<TGoodsItem>(35, 1, Ident, {}, Parent);
        row->SetName(Name);
        row->SetNDSRate(Cur(18));
        return row;
    }
    // The record of Row as the goods window hands it to the insert dialog.
    static TGoodsItemCreateStruct RecordOf(TKvorItem *Row)
    {
        TGoodsItemCreateStruct record;
        KvorInitGoodsItemCreateStruct(&record);
        Row->AskParam(static_cast<TKvorCreateStruct *>(&record));
        return record;
    }
    // What the insert dialog over Master shows when it opens; it is cancelled.
    struct Shown {
        QString Name;
        bool Excised = false;
        bool ExciseEnabled = true;
    };
    Shown OpenInsert(TKvorItem *Current, TKvorItem *Master)
    {
        Shown shown;
        WhenModal<TInsertGoodsDlg>([&](TInsertGoodsDlg *d) {
            shown.Name = d->edName->text();
            shown.Excised = d->cbExcise->isChecked();
            shown.ExciseEnabled = d->cbExcise->isEnabled();
        });
        TGoodsItemCreateStruct record = RecordOf(Current);
        EXPECT_FALSE(KvorInsertGoods(&record, Master));
        return shown;
    }

    TGoodsItem *sugar = nullptr;
    TGoodsItem *salt = nullptr;
};

TEST_F(TradeDialogTest, TheInsertDialogProposesANameNoChildHas)
{
    Child(sugar, 310, u"Сахар-рафинад"_s);
    Child(sugar, 311, u"Сахар тростниковый"_s);
    v->Link();
    EXPECT_EQ(OpenInsert(sugar, sugar).Name, u"Сахар 3"_s);
    Child(sugar, 312, u"Сахар 4"_s);
    // Three children: "Сахар 4" is taken, the next number is free.
    EXPECT_EQ(OpenInsert(sugar, sugar).Name, u"Сахар 5"_s);

    // Under the total: the general word and the children count + 1.
    TKvorItem *root = Root();
    EXPECT_EQ(OpenInsert(salt, root).Name, u"Товар %1"_s.arg(root->GetCount() + 1));

    // With two children and one of them named "Сахар 3", the name goes on to 4.
    auto *group = Goods(302, u"Крупа"_s);
    Child(group, 320, u"Крупа 3"_s);
    Child(group, 321, u"Гречка"_s);
    v->Link();
    EXPECT_EQ(OpenInsert(group, group).Name, u"Крупа 4"_s);
}

TEST_F(TradeDialogTest, GoodsUnderAnExcisedGroupAreExcisedAndTheBoxIsLocked)
{
    auto *drinks = Goods(302, u"Напитки"_s);
    drinks->SetOptions(TItemOptions{pioExcised});
    auto *wine = Child(drinks, 320, u"Вино"_s);
    wine->SetOptions(TItemOptions{pioExcised});
    v->Link();
    const Shown under = OpenInsert(wine, drinks);
    EXPECT_TRUE(under.Excised);
    EXPECT_FALSE(under.ExciseEnabled);
    const Shown plain = OpenInsert(sugar, sugar);
    EXPECT_FALSE(plain.Excised);
    EXPECT_TRUE(plain.ExciseEnabled);

    // A new kind of goods confirmed under the group carries the excise.
    WhenModal<TInsertGoodsDlg>([](TInsertGoodsDlg *d) { QTest::mouseClick(d->OkButton(), Qt::LeftButton); });
    TGoodsItemCreateStruct record = RecordOf(wine);
    TKvorItem *master = drinks;
    ASSERT_TRUE(KvorInsertGoods(&record, master));
    EXPECT_EQ(master, drinks);
    EXPECT_EQ(record.ItemName, u"Напитки 2"_s);
    EXPECT_TRUE(record.ItemOptions.Contains(pioExcised));
}

TEST_F(TradeDialogTest, TheRateFollowsANewMasterOnlyUntilTheUserTypesOne)
{
    auto *cereals = Goods(302, u"Крупы"_s);
    cereals->SetNDSRate(Cur(10));
    auto *rice = Child(cereals, 320, u"Рис"_s);
    v->Link();
    const struct {
        const char16_t *Typed; // the rate typed before the master changes; none when null
        double Expected;
    } cases[] = {{nullptr, 10.0}, {u"20", 20.0}};
    for (const auto &c : cases) {
        double shown = -1;
        QString masterName;
        WhenModal<TInsertGoodsDlg>([&](TInsertGoodsDlg *d) {
            // The row itself and its parent are offered, the row first.
            ASSERT_EQ(d->cbMasters->count(), 2);
            EXPECT_DOUBLE_EQ(d->seNDS->value(), 18.0);
            if (c.Typed) {
                d->seNDS->setFocus();
                d->seNDS->selectAll();
                TypeText(d->seNDS, QString::fromUtf16(c.Typed));
            }
            d->cbMasters->setFocus();
            QTest::keyClick(d->cbMasters, Qt::Key_Down);
            shown = d->seNDS->value();
            masterName = d->ParentHandle() ? d->ParentHandle()->GetName() : QString();
            EXPECT_EQ(d->edName->text(), u"Крупы 2"_s);
            QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        });
        TGoodsItemCreateStruct record = RecordOf(rice);
        TKvorItem *master = rice;
        ASSERT_TRUE(KvorInsertGoods(&record, master));
        EXPECT_EQ(masterName, u"Крупы"_s);
        EXPECT_EQ(master, cereals);
        EXPECT_DOUBLE_EQ(shown, c.Expected);
        EXPECT_EQ(record.ItemNDSRate, Currency::FromDouble(c.Expected));
    }
}

TEST_F(TradeDialogTest, OkStaysOffForANameOfBlanksAndTheRenamedRowTakesTheDialogsValues)
{
    bool okForBlanks = true;
    WhenModal<TRenameGoodsDlg>([&](TRenameGoodsDlg *d) {
        EXPECT_EQ(d->windowTitle(), u" Изменение характеристик товара"_s);
        EXPECT_EQ(d->edName->text(), u"Сахар"_s);
        d->edName->setFocus();
        d->edName->selectAll();
        TypeText(d->edName, u"   "_s);
        okForBlanks = d->OkButton()->isEnabled();
        d->edName->selectAll();
        TypeText(d->edName, u" Сахар-песок "_s);
        QTest::mouseClick(d->cbExcise, Qt::LeftButton);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(KvorRenameGoods(sugar));
    EXPECT_FALSE(okForBlanks);
    EXPECT_EQ(sugar->GetName(), u"Сахар-песок"_s);
    EXPECT_TRUE(sugar->GetHasExcise());

    // A group whose kinds disagree on excise cannot be switched as a whole.
    auto *group = Goods(302, u"Товары смешанные"_s);
    Child(group, 320, u"Вино"_s)->SetOptions(TItemOptions{pioExcised});
    Child(group, 321, u"Хлеб"_s);
    v->Link();
    bool enabled = true;
    WhenModal<TRenameGoodsDlg>([&](TRenameGoodsDlg *d) { enabled = d->cbExcise->isEnabled(); });
    EXPECT_FALSE(KvorRenameGoods(group));
    EXPECT_FALSE(enabled);
}

} // namespace
