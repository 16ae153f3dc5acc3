// The counterparty directory as the program opens it: ChoiceCustomers of
// libGrendal.so on a partner list built here, driven by keys and clicks.
#include "GrendalFixtures.h"
#include "common/PaintedTexts.h"

#include <QHeaderView>

#include <array>

namespace {

// Drives the library's partner directory from outside and checks what comes back in the caller's
// list. A test typically fills Partners, registers with WhenModal the steps to perform in the
// dialog, and then calls Choice. The registration has to come first, because Choice returns only
// once the steps have closed the dialog. A dialog opened from within those steps is handled the
// same way, one level deeper. Leaving through OK makes Choice return true with the edits in
// Partners; the other ways out return false and leave the list as it was.
class Directory : public GrendalHost
{
protected:
    // Adds a partner through the add dialog as a user does: the name, INN and
    // OKPO typed field after field, a status ticked, Enter.
    static void AddPartner(QDialog *D, const QString &Name, const QString &Inn, const QString &Okpo)
    {
        // Registered before the click below, which opens the add dialog. The texts are captured by
        // value, so the steps do not depend on the caller's strings.
        WhenModal<QDialog>([Name, Inn, Okpo](QDialog *A) {
            EXPECT_EQ(A->windowTitle(), u"Добавление контрагента"_s);
            auto *name = Child<QLineEdit>(A, "edName");
            name->setFocus();
            TypeText(name, Name);
            QTest::keyClick(name, Qt::Key_Tab);
            // From here the text goes to whichever widget holds the focus, not to a field found by
            // name. INN and OKPO therefore arrive in their fields only while the tab order stays
            // name, INN, OKPO.
            TypeText(A->focusWidget(), Inn);
            QTest::keyClick(A->focusWidget(), Qt::Key_Tab);
            TypeText(A->focusWidget(), Okpo);
            EXPECT_FALSE(ButtonIn(A, u"OK"_s)->isEnabled()) << "no status yet";
            ClickIndicator(Child<QCheckBox>(A, "cbCustomer"));
            // Enter is sent to the focused widget rather than to the button, so this also checks
            // that the keyboard alone accepts the dialog once a status is ticked.
            QTest::keyClick(A->focusWidget(), Qt::Key_Return);
            EXPECT_FALSE(A->isVisible());
        });
        Click(D, u"&Добавить..."_s);
    }
};

// Identifiers 0 to 4 are held at the start, so the two partners added get 5 and 6 in the order
// they were entered, whatever rows their names put them on.
TEST_F(Directory, AddedPartnersReachTheCallersListWithTheirCodesAndNewIdentifiers)
{
    AddPartners({Partner(0, u"Прочие"_s), Partner(1, u"Бета"_s), Partner(2, u"Альфа"_s), Partner(3, u"Гамма"_s),
                 Partner(4, u"Дельта"_s)});
    WhenModal<QDialog>([](QDialog *D) {
        EXPECT_EQ(D->windowTitle(), u"Формирование списка контрагентов"_s);
        // The first partner carries the awkward input: spaces around the name and the OKPO, and an
        // INN of 15 digits, of which the first 12 remain. The second has a short INN and no OKPO.
        AddPartner(D, u"  Новый  "_s, u"770100000012345"_s, u" 1234 "_s);
        AddPartner(D, u"Второй"_s, u"123"_s, u""_s);
        // The rows stand by name, not by identifier: «Второй» comes between «Бета» and «Гамма».
        // Partner 0 is stored as «Прочие» but shown under the fixed text «Прочие контрагенты».
        EXPECT_EQ(Rows(D), QStringList({u"Альфа"_s, u"Бета"_s, u"Второй"_s, u"Гамма"_s, u"Дельта"_s, u"Новый"_s,
                                        u"Прочие контрагенты"_s}));
        Click(D, u"OK"_s);
    });
    EXPECT_TRUE(Choice(&Customers));
    ASSERT_EQ(Partners.Count(), 7);
    const TPartnerDef *added = Partners.FindByIdent(5);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Name, u"Новый"_s);
    // The INN field takes 12 characters; the texts are stored trimmed.
    EXPECT_EQ(added->INN.Get(), u"770100000012"_s);
    EXPECT_EQ(added->OKPO.Get(), u"1234"_s);
    EXPECT_TRUE(added->Flags.Contains(psCustomer));
    EXPECT_TRUE(added->Flags.Contains(pfNew));
    ASSERT_NE(Partners.FindByIdent(6), nullptr);
    EXPECT_EQ(Partners.FindByIdent(6)->Name, u"Второй"_s);
    EXPECT_EQ(Partners.FindByIdent(6)->INN.Get(), u"123"_s);
}

// Four partners hold 0, 1, 3 and 4, so an identifier taken from their number would be 4 and would
// hit «Дельта». The new partner has to get 5, one above the highest held.
TEST_F(Directory, AGapInTheIdentifiersNeverMakesANewPartnerOverwriteAnOldOne)
{
    AddPartners({Partner(0, u"Прочие"_s), Partner(1, u"Бета"_s), Partner(3, u"Гамма"_s), Partner(4, u"Дельта"_s)});
    // Gives the old partner a value the new one lacks. Together with the name and the absent pfNew
    // flag, it shows below that record 4 is still the same one.
    Partners.FindByIdent(4)->INN.Set(u"5005"_s);
    WhenModal<QDialog>([](QDialog *D) {
        AddPartner(D, u"Новый"_s, u""_s, u""_s);
        Click(D, u"OK"_s);
    });
    EXPECT_TRUE(Choice(&Customers));
    ASSERT_EQ(Partners.Count(), 5);
    ASSERT_NE(Partners.FindByIdent(5), nullptr);
    EXPECT_EQ(Partners.FindByIdent(5)->Name, u"Новый"_s);
    const TPartnerDef *old = Partners.FindByIdent(4);
    EXPECT_EQ(old->Name, u"Дельта"_s);
    EXPECT_EQ(old->INN.Get(), u"5005"_s);
    EXPECT_FALSE(old->Flags.Contains(pfNew));
}

TEST_F(Directory, TheCatchAllRowIsLastAndNeitherChangedNorDeleted)
{
    TPartnerDef linked = Partner(2, u"Альфа"_s);
    // One plan row uses «Альфа», which is why it can be changed but not deleted, while the unused
    // «Бета» allows both.
    linked.ItemsCount.Values[0] = 1;
    // Partner 0 gets a name of its own here to show that the row does not take its text from the
    // record. Partner 7 is already marked deleted, so it stays in the list but gets no row.
    AddPartners({Partner(0, u"Ярус"_s), linked, Partner(1, u"Бета"_s), Partner(7, u"Ушедший"_s, {pfDeleted})});
    WhenModal<QDialog>([](QDialog *D) {
        EXPECT_EQ(Rows(D), QStringList({u"Альфа"_s, u"Бета"_s, u"Прочие контрагенты"_s}));
        const struct {
            QString Row;
            bool Change;
            bool Delete;
        } cases[] = {{u"Прочие контрагенты"_s, false, false}, {u"Альфа"_s, true, false}, {u"Бета"_s, true, true}};
        for (const auto &c : cases) {
            ClickRow(D, c.Row);
            EXPECT_EQ(ButtonIn(D, u"&Изменить..."_s)->isEnabled(), c.Change) << c.Row.toStdString();
            EXPECT_EQ(ButtonIn(D, u"&Удалить..."_s)->isEnabled(), c.Delete) << c.Row.toStdString();
            // The search field follows the row chosen.
            EXPECT_EQ(Child<QLineEdit>(D, "edSearch")->text(), c.Row);
        }
        // The controls of the general list stay hidden and disabled.
        for (const char *name : {"buSelect", "btImportFromFile"}) {
            auto *b = Child<QPushButton>(D, name);
            EXPECT_FALSE(b->isVisible() || b->isEnabled()) << name;
        }
        D->close();
    });
    EXPECT_FALSE(Choice(&Customers));
}

TEST_F(Directory, EachRowShowsThePicturesOfItsPartnersStatuses)
{
    // No partner 0 is added here, yet the directory still has the «Прочие контрагенты» row, which
    // the steps below click.
    AddPartners({Partner(1, u"Альфа"_s, {psCustomer}), Partner(2, u"Бета"_s, {psSupplier}),
                 Partner(3, u"Гамма"_s, {psCustomer, psSupplier, psInvestor, psService})});
    WhenModal<QDialog>([](QDialog *D) {
        auto *list = Child<QTreeWidget>(D, "lbCustomers");
        // Moves the selection to a row that is not measured, so that no highlight is painted over
        // the three rows whose pixels are read. It must happen before the picture is taken.
        ClickRow(D, u"Прочие контрагенты"_s);
        const QImage shot = list->viewport()->grab().toImage();
        // The colours of the pictures met in the status column of a row: green
        // for buyers, blue for suppliers of resources, brown and orange for
        // suppliers of assets and of services.
        const auto colours = [&](const QString &Row) {
            // The item's rectangle is in viewport coordinates, the same as the grabbed picture, so
            // its top and bottom serve directly as pixel rows as long as the picture has one pixel
            // per unit.
            const QRect cell = list->visualItemRect(list->findItems(Row, Qt::MatchExactly).value(0));
            const int left = list->header()->sectionPosition(1);
            int green = 0, blue = 0, other = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = left; x < left + list->header()->sectionSize(1); ++x) {
                    // Only exact colours count, so blended pixels at the edges of a picture are
                    // passed over; one full match is enough. Brown and orange share a counter, so
                    // the third flag says that at least one of them is present, not which.
                    const QColor c = shot.pixelColor(x, y);
                    if (c == QColor(0, 160, 0))
                        ++green;
                    else if (c == QColor(0, 64, 208))
                        ++blue;
                    else if (c == QColor(160, 96, 32) || c == QColor(240, 144, 0))
                        ++other;
                }
            return std::array<bool, 3>{green > 0, blue > 0, other > 0};
        };
        EXPECT_EQ(colours(u"Альфа"_s), (std::array<bool, 3>{true, false, false}));
        EXPECT_EQ(colours(u"Бета"_s), (std::array<bool, 3>{false, true, false}));
        EXPECT_EQ(colours(u"Гамма"_s), (std::array<bool, 3>{true, true, true}));
        D->close();
    });
    EXPECT_FALSE(Choice(&Customers));
}

TEST_F(Directory, TheNamesStandWholeBesideTheStatusColumnAtTheRightEdge)
{
    AddPartners({Partner(1, u"Альфа"_s, {psCustomer}), Partner(2, u"Торговый дом Бета"_s, {psSupplier})});
    WhenModal<QDialog>([](QDialog *D) {
        auto *list = Child<QTreeWidget>(D, "lbCustomers");
        QStringList painted;
        // The texts are collected as they are drawn. A name cut short with an ellipsis would be a
        // different string, and the exact comparison below would not find it.
        for (const PaintedText &t : PaintedTexts(list->viewport()))
            painted << t.Text;
        for (const QString &name : {u"Альфа"_s, u"Торговый дом Бета"_s, u"Прочие контрагенты"_s})
            EXPECT_TRUE(painted.contains(name)) << name.toStdString() << " in " << painted.join(u'|').toStdString();
        // The name column takes the room the status column leaves.
        QHeaderView *header = list->header();
        // The end of the status column may fall one pixel short of the viewport's width, but no
        // more.
        EXPECT_GE(header->sectionPosition(1) + header->sectionSize(1), list->viewport()->width() - 1);
        D->close();
    });
    EXPECT_FALSE(Choice(&Customers));
}

TEST_F(Directory, DeletingBeforeOkDropsANewPartnerAndMarksAnOldOne)
{
    AddPartners({Partner(0, u"Прочие"_s), Partner(1, u"Бета"_s), Partner(2, u"Альфа"_s)});
    // One answer for each of the two deletions below, queued before the dialog opens because the
    // question comes up in the middle of the steps.
    Messages.Answer(mrYes);
    Messages.Answer(mrYes);
    WhenModal<QDialog>([](QDialog *D) {
        AddPartner(D, u"Временный"_s, u""_s, u""_s);
        ClickRow(D, u"Временный"_s);
        Click(D, u"&Удалить..."_s);
        ClickRow(D, u"Альфа"_s);
        Click(D, u"&Удалить..."_s);
        EXPECT_EQ(Rows(D), QStringList({u"Бета"_s, u"Прочие контрагенты"_s}));
        Click(D, u"OK"_s);
    });
    EXPECT_TRUE(Choice(&Customers));
    ASSERT_EQ(Messages.Count(), 2);
    EXPECT_EQ(Messages.Last().Caption, u"Подтвердите"_s);
    EXPECT_EQ(Messages.Last().Text, u"Вы уверены, что хотите удалить \"Альфа\" из списка контрагентов варианта?"_s);
    // Three records are left of the four held for a while: «Временный» was never in the caller's
    // list and is gone, while «Альфа» stays as a record marked pfDeleted, though its row has
    // vanished.
    EXPECT_EQ(Partners.Count(), 3);
    EXPECT_TRUE(Partners.FlagSet(2, pfDeleted));
    EXPECT_FALSE(Partners.FlagSet(1, pfDeleted));
}

TEST_F(Directory, RenamingKeepsTheRowUntilTheNextRefillAndMarksThePartner)
{
    TPartnerDef linked = Partner(1, u"Бета"_s, {psCustomer, psSupplier});
    // Two plan rows use the partner as a customer. This locks the customer box in the change
    // dialog and leaves the supplier box free.
    linked.ItemsCount.Values[0] = 2;
    AddPartners({Partner(0, u"Прочие"_s), linked, Partner(2, u"Альфа"_s)});
    // Sorted by name, the list reads «Альфа», «Бета», «Прочие». After the renaming it reads
    // «Альфа», «Прочие», «Яблоко», so partner 1 moves from index 1 to index 2, where the last
    // check looks for it.
    Partners.SetSorted(true);
    WhenModal<QDialog>([](QDialog *D) {
        ClickRow(D, u"Бета"_s);
        WhenModal<QDialog>([](QDialog *C) {
            EXPECT_EQ(C->windowTitle(), u"Изменение характеристик контрагента"_s);
            // The partner already has a name and a status, so OK is off here because nothing has
            // been changed yet.
            EXPECT_FALSE(ButtonIn(C, u"OK"_s)->isEnabled());
            // A status the partner's plan rows use stays; another can go.
            EXPECT_FALSE(Child<QCheckBox>(C, "cbCustomer")->isEnabled());
            EXPECT_FALSE(Child<QLineEdit>(C, "edINN")->isVisible());
            ClickIndicator(Child<QCheckBox>(C, "cbSupplier"));
            auto *alias = Child<QLineEdit>(C, "edAlias");
            alias->setFocus();
            alias->selectAll();
            TypeText(alias, u"Яблоко"_s);
            QTest::keyClick(alias, Qt::Key_Return);
        });
        Click(D, u"&Изменить..."_s);
        EXPECT_EQ(Rows(D), QStringList({u"Альфа"_s, u"Яблоко"_s, u"Прочие контрагенты"_s}));
        Click(D, u"OK"_s);
    });
    EXPECT_TRUE(Choice(&Customers));
    const TPartnerDef *def = Partners.FindByIdent(1);
    EXPECT_EQ(def->Name, u"Яблоко"_s);
    EXPECT_TRUE(def->Flags.Contains(pfModified));
    EXPECT_TRUE(def->Flags.Contains(psCustomer));
    EXPECT_FALSE(def->Flags.Contains(psSupplier));
    // The caller's sorted list takes the new name's place.
    EXPECT_EQ(Partners.GetItem(2), def);
}

TEST_F(Directory, CancelOrTheSystemMenuLeavesTheListUntouched)
{
    AddPartners({Partner(0, u"Прочие"_s), Partner(1, u"Бета"_s)});
    Messages.Answer(mrYes);
    const std::function<void(QDialog *)> closes[] = {
        [](QDialog *D) { Click(D, u"Отмена"_s); },
        [](QDialog *D) { D->close(); },
        [](QDialog *D) { QTest::keyClick(D->focusWidget(), Qt::Key_Escape); },
    };
    // The three rounds share one partner list. An addition or a deletion mark that slipped through
    // in one round would therefore still be there in the next.
    for (const auto &close : closes) {
        WhenModal<QDialog>([&close](QDialog *D) {
            AddPartner(D, u"Новый"_s, u""_s, u""_s);
            ClickRow(D, u"Бета"_s);
            Click(D, u"&Удалить..."_s);
            close(D);
        });
        Messages.Answer(mrYes);
        EXPECT_FALSE(Choice(&Customers));
        ASSERT_EQ(Partners.Count(), 2);
        EXPECT_FALSE(Partners.FlagSet(1, pfDeleted));
    }
}

TEST_F(Directory, AReadOnlyVariantShowsTheListAndOffersNoChange)
{
    AddPartners({Partner(0, u"Прочие"_s), Partner(1, u"Бета"_s)});
    Customers.ReadOnly = true;
    WhenModal<QDialog>([](QDialog *D) {
        EXPECT_EQ(Rows(D), QStringList({u"Бета"_s, u"Прочие контрагенты"_s}));
        // With an unused partner chosen, an editable variant would enable changing and deleting,
        // so the disabled buttons come from ReadOnly and not from a missing choice.
        ClickRow(D, u"Бета"_s);
        for (const char *name : {"buAdd", "buChange", "buDelete"})
            EXPECT_FALSE(Child<QPushButton>(D, name)->isEnabled()) << name;
        EXPECT_FALSE(Child<QPushButton>(D, "buOk")->isVisible());
        Click(D, u"&Закрыть"_s);
    });
    EXPECT_FALSE(Choice(&Customers));
    EXPECT_EQ(Partners.Count(), 2);
}

TEST_F(Directory, TypingInTheSearchFieldSelectsTheFirstMatchingRow)
{
    AddPartners({Partner(0, u"Прочие"_s), Partner(1, u"Бета"_s), Partner(2, u"Альфа"_s), Partner(3, u"Балтика"_s)});
    WhenModal<QDialog>([](QDialog *D) {
        auto *search = Child<QLineEdit>(D, "edSearch");
        auto *list = Child<QTreeWidget>(D, "lbCustomers");
        search->setFocus();
        // The field holds the text of the current row, so it is emptied before typing; otherwise
        // the letters would be added to that name.
        search->clear();
        TypeText(search, u"бе"_s);
        EXPECT_EQ(list->currentItem()->text(0), u"Бета"_s);
        // The rows stand as «Альфа», «Балтика», «Бета». «бе» fits only «Бета», while the remaining
        // «б» goes back to «Балтика», the first that fits; case does not matter.
        QTest::keyClick(search, Qt::Key_Backspace);
        EXPECT_EQ(list->currentItem()->text(0), u"Балтика"_s);
        // Leaving the field puts the row's whole text into it.
        list->setFocus();
        EXPECT_EQ(search->text(), u"Балтика"_s);
        D->close();
    });
    EXPECT_FALSE(Choice(&Customers));
}

// No steps are registered with WhenModal, since the calls must return false before any dialog
// appears.
TEST_F(Directory, RecordsOfAnotherSizeOrWithoutAListAreRefusedUnseen)
{
    AddPartners({Partner(0, u"Прочие"_s)});
    TSelectCustomers wrongSize = Customers;
    // Each copy differs from the valid record in a single field, so the refusal can be put down to
    // that field.
    wrongSize.nSize -= 1;
    TSelectCustomers noList = Customers;
    noList.PartnerList = nullptr;
    // The cast gives the null the same type as the other two pointers; a bare nullptr would keep
    // the compiler from deducing the type of the braced list.
    for (TSelectCustomers *c : {&wrongSize, &noList, static_cast<TSelectCustomers *>(nullptr)})
        EXPECT_FALSE(Choice(c));
    EXPECT_EQ(Partners.Count(), 1);
    TZorvProjectInfoStruct info;
    ClearZorvProjectInfoStruct(info);
    // Set after the clearing, so that the size is what makes this record unfit.
    info.nSize = 4;
    EXPECT_FALSE(InitDll(&info));
    EXPECT_FALSE(InitDll(nullptr));
}

} // namespace
