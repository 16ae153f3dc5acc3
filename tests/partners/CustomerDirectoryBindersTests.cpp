// The customers directory binding, on the stand-in library of the test build
// (tests/stubs/GrendalStub.h) and on a library folder without it.
#include "core/Editions.h"
#include "partners/CustomerDirectoryBinders.h"
#include "stubs/GrendalStub.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CustomerDirectoryBinding : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetLibraryFolder(StubLibraryFolder("complete"));
        TPartnerDef def;
        InitPartnerDef(def);
        def.PartnerId = 21;
        def.Name = QStringLiteral("Альфа");
        Partners.AddCopy(def);
        ClearSelectCustomers(Customers);
        // Only a pointer is handed over, so a rename made by the library shows up in Partners
        // itself.
        Customers.PartnerList = &Partners;
        Customers.CalcType = etSERVICE;
    }
    void TearDown() override
    {
        FreeSelectedPartners(&List);
        SetLibraryFolder(QString());
    }

    // Declared before Customers, which points to it, and therefore destroyed after it.
    TPartnersList Partners;
    TSelectCustomers Customers{};
    TSelectedPartnerList List;
};

TEST_F(CustomerDirectoryBinding, WithoutTheLibraryEveryCallFailsAndTheListStays)
{
    QTemporaryDir empty;
    // Replaces the folder chosen in SetUp with one that holds no library.
    SetLibraryFolder(empty.path());
    List.push_back(NewSelectedPartner(5, 21, u"Альфа"));
    const std::function<void()> calls[] = {[&] { CallChoiceCustomers(Customers, false); },
                                           [&] { CallSelectCustomersToItem(Customers, List); },
                                           [&] { CallLinkPartnersToDB(Customers); }};
    for (const auto &call : calls) {
        try {
            call();
            // Reached only if the call returned; the failure is recorded and the loop goes on to
            // the next call.
            ADD_FAILURE() << "no error raised";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Ошибка при загрузке Grendal.dll"));
        }
    }
    ASSERT_EQ(Partners.Count(), 1);
    EXPECT_EQ(Partners.GetItem(0)->Name, QStringLiteral("Альфа"));
    EXPECT_EQ(List.size(), 1u);
}

TEST_F(CustomerDirectoryBinding, TheDirectoryIsInitialisedAndWorksOnTheVariantsOwnList)
{
    TGrendalStub &stub = GrendalStub();
    // The stub renames this partner during the call, which proves that the library works on the
    // variant's list and that the change is flagged as pfModified.
    stub.RenameId = 21;
    std::u16string name = u"Альфа-Плюс";
    std::copy(name.begin(), name.end(), stub.NewName);
    // The second argument reaches the library as bReadOnly.
    EXPECT_TRUE(CallChoiceCustomers(Customers, true));
    EXPECT_EQ(stub.InitCalls, 1);
    EXPECT_EQ(stub.SeenInfo.nZorvID, GetEditionCode());
    EXPECT_TRUE(stub.SeenInfo.bReadOnly);
    EXPECT_EQ(stub.SeenInfo.pDBConnect, nullptr);
    EXPECT_EQ(stub.Seen.CalcType, etSERVICE);
    EXPECT_EQ(stub.SeenPartnerCount, 1);
    EXPECT_EQ(Partners.GetItem(0)->Name, QStringLiteral("Альфа-Плюс"));
    EXPECT_TRUE(Partners.FlagSet(21, pfModified));

    // A refused initialisation calls nothing further.
    stub.InitAnswer = false;
    try {
        CallChoiceCustomers(Customers, false);
        ADD_FAILURE() << "no error raised";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Ошибка при инициализации Grendal.dll"));
    }
    // Still 1 from the first call: the refused one stopped before the choice.
    EXPECT_EQ(stub.ChoiceCalls, 1);
}

TEST_F(CustomerDirectoryBinding, ChoosingAPlanRowsPartnersKeepsTheCallersBlocksOnCancel)
{
    TGrendalStub &stub = GrendalStub();
    TSelectCustomersForItem item;
    ClearSelectCustomersForItem(item);
    item.ItemId = 12005;
    item.Name = u"Изделие";
    item.Status = psCustomer;
    // ItemInfo points to the local item, which has to live until the calls are over.
    Customers.ItemInfo = &item;
    List.push_back(NewSelectedPartner(21, 21, u"Альфа"));
    List.push_back(NewSelectedPartner(22, 22, u"Бета"));

    stub.Answer = false;
    // The stub drops 21 even though it answers with a cancel, so finding both blocks afterwards,
    // 22 still at index 1, shows the caller's list was left alone.
    stub.Drop = 21;
    EXPECT_FALSE(CallSelectCustomersToItem(Customers, List));
    EXPECT_FALSE(stub.SeenInfo.bReadOnly);
    EXPECT_EQ(stub.SeenItem.ItemId, 12005);
    EXPECT_EQ(QString::fromUtf16(stub.SeenItemName), QStringLiteral("Изделие"));
    ASSERT_EQ(List.size(), 2u);
    EXPECT_EQ(IndexOfSelectedPartner(&List, 22), 1);
    FreeSelectedPartners(&List);
    EXPECT_TRUE(List.empty());

    // On OK the library's choice comes back: one dropped, one added with ident -1.
    List.push_back(NewSelectedPartner(21, 21, u"Альфа"));
    List.push_back(NewSelectedPartner(22, 22, u"Бета"));
    stub.Answer = true;
    stub.AddId = 30;
    std::u16string name = u"Гамма";
    std::copy(name.begin(), name.end(), stub.AddName);
    EXPECT_TRUE(CallSelectCustomersToItem(Customers, List));
    ASSERT_EQ(List.size(), 2u);
    EXPECT_EQ(IndexOfSelectedPartner(&List, 21), -1);
    // 21 is gone and 22 has moved to index 0, so the added partner 30 stands at index 1.
    EXPECT_EQ(List[1]->ItemIdent, -1);
    EXPECT_EQ(List[1]->Name.Get(), QStringLiteral("Гамма"));
    // A null list is answered like a partner that is not found.
    EXPECT_EQ(IndexOfSelectedPartner(nullptr, 22), -1);
}

TEST_F(CustomerDirectoryBinding, LinkingToTheDirectoryAnswersFalseWithoutCallingTheLibrary)
{
    TGrendalStub &stub = GrendalStub();
    // The same call raises an error when the library is missing, yet here it answers false without
    // even initialising it.
    EXPECT_FALSE(CallLinkPartnersToDB(Customers));
    EXPECT_EQ(stub.InitCalls, 0);
    EXPECT_EQ(Partners.GetItem(0)->Reserved, 0);
}

} // namespace
