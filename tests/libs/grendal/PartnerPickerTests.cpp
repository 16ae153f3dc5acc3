// The choice of a plan row's partners as the program opens it:
// SelectCustomersToItem of libGrendal.so on a partner list and chosen-partner
// entries built here, driven by keys and clicks.
#include "GrendalFixtures.h"

#include <QLabel>
#include <QGroupBox>
#include <QToolButton>

namespace {

// Runs the partner picker dialog against one fixed set of six partners and checks what it shows
// and what it writes back. A test sets the row in Item and the activity in Customers, arms a
// handler with WhenModal and then calls Select, which stays inside the dialog until the handler
// closes it. The handler finds lists and buttons by object name and works them through the static
// helpers. Customers, Item and Chosen are shared fixture state, so loops over cases overwrite the
// same fields before each call.
class Picker : public GrendalHost
{
protected:
    void SetUp() override
    {
        GrendalHost::SetUp();
        // Customers keeps the address of Item, so a test can change Item after this point and
        // Select sees the new values.
        Customers.ItemInfo = &Item;
        // Each partner covers a rule: number 0 is the catch-all in both statuses, Гамма is a
        // supplier alone and Дельта is a deleted customer. The numbers do not follow the names, so
        // a list in number order would fail the expectations.
        AddPartners({Partner(0, u"Прочие контрагенты"_s, {psCustomer, psSupplier}), Partner(1, u"Бета"_s),
                     Partner(2, u"Альфа"_s), Partner(3, u"Гамма"_s, {psSupplier}),
                     Partner(4, u"Дельта"_s, {psCustomer, pfDeleted}), Partner(5, u"Вега"_s)});
    }

    static QListWidget *Left(QDialog *D) { return Child<QListWidget>(D, "lbLeft"); }
    static QListWidget *Right(QDialog *D) { return Child<QListWidget>(D, "lbRight"); }
    // Clicks go to the viewport, where an item view receives its mouse events. A missing or
    // doubled text stops this helper but not the test that called it.
    static void ClickItem(QListWidget *List, const QString &Text)
    {
        const auto found = List->findItems(Text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << Text.toStdString();
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualItemRect(found[0]).center());
    }
    static void DoubleClickItem(QListWidget *List, const QString &Text)
    {
        const auto found = List->findItems(Text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << Text.toStdString();
        // The point is taken once, before the first click, so the click and the double click land
        // on the same spot.
        const QPoint at = List->visualItemRect(found[0]).center();
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(List->viewport(), Qt::LeftButton, {}, at);
    }
    static QToolButton *Tool(QDialog *D, const char *Name) { return Child<QToolButton>(D, Name); }
};

TEST_F(Picker, OnlyLivePartnersOfTheRowsStatusAreOfferedAndTheCatchAllIsNamedByActivity)
{
    // With psCustomer, Гамма (supplier) and Дельта (deleted) drop out of the six, which leaves
    // three partners and the catch-all. The catch-all is stored as "Прочие контрагенты" and shown
    // under a name that depends on both the activity and the status.
    const struct {
        TCalcType Activity;
        TPartnerStatus Status;
        QStringList Offered;
    } cases[] = {
        {etPRODUCTION, psCustomer, {u"Альфа"_s, u"Бета"_s, u"Вега"_s, u"Прочие покупатели"_s}},
        {etSERVICE, psCustomer, {u"Альфа"_s, u"Бета"_s, u"Вега"_s, u"Прочие потребители"_s}},
        {etPRODUCTION, psSupplier, {u"Гамма"_s, u"Прочие поставщики"_s}},
    };
    for (const auto &c : cases) {
        Customers.CalcType = c.Activity;
        Item.Status = c.Status;
        // The handler is armed before Select because Select returns after the dialog has closed.
        // It may hold c by reference, since it runs within the same pass of the loop.
        WhenModal<QDialog>([&c](QDialog *D) {
            EXPECT_EQ(Texts(Left(D)), c.Offered);
            EXPECT_TRUE(Texts(Right(D)).isEmpty());
            Click(D, u"Отмена"_s);
        });
        EXPECT_FALSE(Select(&Customers, &Chosen));
    }
}

TEST_F(Picker, OneChosenPartnerCannotBeRemovedTwoCan)
{
    Chosen.push_back(NewSelectedPartner(31, 1, u"Бета"));
    WhenModal<QDialog>([this](QDialog *D) {
        EXPECT_FALSE(Tool(D, "sbLeft")->isEnabled());
        // The double click is a second way to remove a partner, so it has to respect the same
        // minimum of one as the disabled button.
        DoubleClickItem(Right(D), u"Бета"_s);
        EXPECT_EQ(Texts(Right(D)), QStringList({u"Бета"_s}));
        ClickItem(Left(D), u"Альфа"_s);
        QTest::mouseClick(Tool(D, "sbRight"), Qt::LeftButton);
        EXPECT_EQ(Texts(Right(D)), QStringList({u"Альфа"_s, u"Бета"_s}));
        EXPECT_TRUE(Tool(D, "sbLeft")->isEnabled());
        // Removing puts the partner back among the available ones, selected.
        ClickItem(Right(D), u"Бета"_s);
        QTest::mouseClick(Tool(D, "sbLeft"), Qt::LeftButton);
        EXPECT_EQ(Texts(Right(D)), QStringList({u"Альфа"_s}));
        EXPECT_EQ(Left(D)->currentItem()->text(), u"Бета"_s);
        // Removing Бета brings the count from two back to one, so the button is disabled again.
        EXPECT_FALSE(Tool(D, "sbLeft")->isEnabled());
        Click(D, u"Отмена"_s);
    });
    EXPECT_FALSE(Select(&Customers, &Chosen));
}

TEST_F(Picker, OkKeepsTheEntriesOfKeptPartnersFreesTheRestAndAppendsNewOnes)
{
    Chosen.push_back(NewSelectedPartner(31, 1, u"Бета"));
    Chosen.push_back(NewSelectedPartner(32, 2, u"Альфа"));
    Chosen.push_back(NewSelectedPartner(33, 0, u"Прочие покупатели"));
    // The address is kept to prove that OK reuses the caller's entry instead of building an equal
    // one.
    TSelectedPartner *const kept = Chosen[0];
    WhenModal<QDialog>([this](QDialog *D) {
        EXPECT_EQ(Texts(Right(D)), QStringList({u"Альфа"_s, u"Бета"_s, u"Прочие покупатели"_s}));
        // Вега is the one live customer not yet chosen; partners passed in Chosen are absent from
        // the left list.
        EXPECT_EQ(Texts(Left(D)), QStringList({u"Вега"_s}));
        DoubleClickItem(Right(D), u"Альфа"_s);
        EXPECT_EQ(Texts(Left(D)), QStringList({u"Альфа"_s, u"Вега"_s}));
        ClickItem(Left(D), u"Вега"_s);
        QTest::mouseClick(Tool(D, "sbRight"), Qt::LeftButton);
        EXPECT_EQ(Texts(Right(D)), QStringList({u"Бета"_s, u"Вега"_s, u"Прочие покупатели"_s}));
        Click(D, u"OK"_s);
    });
    EXPECT_TRUE(Select(&Customers, &Chosen));
    ASSERT_EQ(Chosen.size(), 3u);
    EXPECT_EQ(Chosen[0], kept);
    // The result follows the order passed in, not the order shown. The dialog ends with Бета,
    // Вега, catch-all; the list becomes 31, 33 and then the new entry, because 32 was removed and
    // additions go to the end. A new entry has ItemIdent -1, and a kept one retains its own
    // number.
    const struct {
        qint32 ItemIdent;
        qint32 PartnerId;
        QString Name;
    } expected[] = {{31, 1, u"Бета"_s}, {33, 0, u"Прочие покупатели"_s}, {-1, 5, u"Вега"_s}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(Chosen[i]->ItemIdent, expected[i].ItemIdent) << i;
        EXPECT_EQ(Chosen[i]->PartnerId, expected[i].PartnerId) << i;
        EXPECT_EQ(Chosen[i]->Name.Get(), expected[i].Name) << i;
    }
}

TEST_F(Picker, CancelLeavesTheSelectionListExactlyAsPassed)
{
    Chosen.push_back(NewSelectedPartner(31, 1, u"Бета"));
    Chosen.push_back(NewSelectedPartner(32, 2, u"Альфа"));
    const TSelectedPartnerList before = Chosen;
    // This is a copy of the bytes of Альфа, the entry the handler removes in the dialog. Comparing
    // the lists alone would miss a change made inside an entry.
    TSelectedPartner copy = *Chosen[1];
    // The cancel button and closing the window must have the same effect. The second pass also
    // relies on the first having left Chosen intact.
    const std::function<void(QDialog *)> closes[] = {
        [](QDialog *D) { Click(D, u"Отмена"_s); },
        [](QDialog *D) { D->close(); },
    };
    for (const auto &close : closes) {
        WhenModal<QDialog>([this, &close](QDialog *D) {
            DoubleClickItem(Right(D), u"Альфа"_s);
            QTest::mouseClick(Tool(D, "sbRightAll"), Qt::LeftButton);
            EXPECT_TRUE(Texts(Left(D)).isEmpty());
            EXPECT_FALSE(Tool(D, "sbRight")->isEnabled());
            // Two were chosen, Альфа is taken out, and then everything available moves over:
            // Альфа, Вега and the catch-all join Бета, which makes four.
            EXPECT_EQ(Texts(Right(D)).size(), 4);
            close(D);
        });
        EXPECT_FALSE(Select(&Customers, &Chosen));
        EXPECT_EQ(Chosen, before);
        EXPECT_EQ(std::memcmp(Chosen[1], &copy, sizeof copy), 0);
    }
}

TEST_F(Picker, CaptionsFollowTheRowAndTheActivity)
{
    // The words depend on all three inputs. Item 12001 as a customer row reads "покупателей
    // товара" under etTRADE but plain "покупателей" under etAGRO. The psDebts row calls the chosen
    // ones creditors while the available ones are still called suppliers.
    const struct {
        qint32 ItemId;
        TPartnerStatus Status;
        TCalcType Activity;
        QString Window;
        QString Group;
        QString Chosen;
        QString Available;
    } cases[] = {
        {48, psDebts, etPRODUCTION, u"Изделие. Формирование списка кредиторов"_s, u" Кредиторы "_s,
         u"&Выбранные кредиторы:"_s, u"Д&оступные поставщики:"_s},
        {12001, psCustomer, etTRADE, u"Формирование списка покупателей товара \"Изделие\""_s,
         u" Покупатели товара "_s, u"&Выбранные покупатели:"_s, u"Д&оступные покупатели:"_s},
        {12001, psCustomer, etAGRO, u"Формирование списка покупателей \"Изделие\""_s, u" Покупатели "_s,
         u"&Выбранные покупатели:"_s, u"Д&оступные покупатели:"_s},
        {18001, psSupplier, etPRODUCTION, u"Формирование списка поставщиков ресурса \"Изделие\""_s,
         u" Поставщики ресурса "_s, u"&Выбранные поставщики:"_s, u"Д&оступные поставщики:"_s},
    };
    for (const auto &c : cases) {
        Item.ItemId = c.ItemId;
        Item.Status = c.Status;
        Customers.CalcType = c.Activity;
        WhenModal<QDialog>([&c](QDialog *D) {
            EXPECT_EQ(D->windowTitle(), c.Window);
            EXPECT_EQ(Child<QGroupBox>(D, "gbMain")->title(), c.Group);
            // The label text is compared with its ampersand, so the keyboard shortcut letter is
            // checked as well.
            EXPECT_EQ(Child<QLabel>(D, "lbSel")->text(), c.Chosen);
            EXPECT_EQ(Child<QLabel>(D, "lbAll")->text(), c.Available);
            D->close();
        });
        EXPECT_FALSE(Select(&Customers, &Chosen));
    }
}

TEST_F(Picker, RecordsOfAnotherSizeOrWithoutTheirPartsAreRefusedUnseen)
{
    Chosen.push_back(NewSelectedPartner(31, 1, u"Бета"));
    TSelectCustomersForItem wrongItem = Item;
    wrongItem.nSize += 1;
    // Each entry spoils one thing in an otherwise valid record, so a refusal can be traced to that
    // single change.
    const std::function<void(TSelectCustomers &)> breaks[] = {
        [](TSelectCustomers &C) { C.nSize = 0; },
        [](TSelectCustomers &C) { C.PartnerList = nullptr; },
        [](TSelectCustomers &C) { C.ItemInfo = nullptr; },
        [&wrongItem](TSelectCustomers &C) { C.ItemInfo = &wrongItem; },
    };
    for (const auto &brk : breaks) {
        // A fresh copy for each pass keeps one spoiled field from hiding the effect of the next.
        // No handler is armed here, because a refusal must come before any dialog.
        TSelectCustomers c = Customers;
        brk(c);
        EXPECT_FALSE(Select(&c, &Chosen));
    }
    EXPECT_FALSE(Select(&Customers, nullptr));
    ASSERT_EQ(Chosen.size(), 1u);
    EXPECT_EQ(Chosen[0]->ItemIdent, 31);
}

} // namespace
