// The entry points as the program calls them: libOrvalen.so loaded by its
// absolute path from the build's program folder.
#include "OrvalenFixtures.h"

#include "common/ModalDrivers.h"
#include "core/LibraryLoaders.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <cstring>

namespace {

// Calls the library's three entry points through the record O, whose pReserved leads to the
// extended Card, and checks the answer, the record and the stored list. SetUp points the loader at
// the build folder and prepares both records; Entry then fetches a procedure by name. The tests
// expect -1 when a request was carried out or accepted and 0 when it was not. Tests that open the
// manager arm a WhenModal handler first, since the call returns once the dialog is closed.
class OrgManagerEntries : public OrvalenFolder
{
protected:
    void SetUp() override
    {
        OrvalenFolder::SetUp();
        SetLibraryFolder(QStringLiteral(DRAVENT_LIBRARY_DIR));
        ClearOrgManagerData(O);
        InitAdditionalOrgManagerInfo(Card);
        O.pReserved = &Card;
    }
    void TearDown() override
    {
        // The loader's folder is reset before the base class cleans up, the reverse of the order
        // in SetUp.
        SetLibraryFolder(QString());
        OrvalenFolder::TearDown();
    }

    // Proc has to be the type that belongs to Name: the symbol is looked up by its text alone, so
    // a mismatched pair would still compile. The path check proves that the library came from the
    // build folder and not from elsewhere on the system.
    template <class Proc>
    Proc Entry(const char *Name)
    {
        TLoadedLibrary &library = LoadLibraryFile(QString::fromLatin1(kOrgManagerLibraryName));
        EXPECT_EQ(library.FilePath(), QStringLiteral(DRAVENT_LIBRARY_DIR "/libOrvalen.so"));
        return library.EntryAs<Proc>(Name);
    }

    TOrgManagerData O;
    TAdditionalOrgManagerInfo Card;
};

// Pointers inside the record are compared as addresses, so a change in the card behind pReserved
// goes unnoticed here. Tests that care about the card compare it separately.
bool SameBytes(const TOrgManagerData &A, const TOrgManagerData &B)
{
    return std::memcmp(&A, &B, sizeof A) == 0;
}

TEST_F(OrgManagerEntries, GetEnterpriseInfoFindsByInnIgnoringCaseAndLeavesTheWebAddress)
{
    WritePersons({{1, u"Без кодов"_s},
                  {6, u"Альфа"_s, u"77ab01"_s, u"0011"_s, u"16"_s, u"www.alfa.ru"_s, u" ООО Альфа "_s, u"Иванов"_s}});
    const auto proc = Entry<TGetEnterpriseInfoProc>(kGetEnterpriseInfoEntry);
    // No enterprise has number 42, so the search falls through to the INN, where "77AB01" matches
    // the stored "77ab01" and the number becomes 6.
    O.iOrgID = 42;
    O.szOrgINN.Set(u"77AB01"_s);
    // These two numbers and the web address below are markers the call must leave alone, although
    // the stored row has an address of its own.
    O.iOKONXID = 1234;
    O.iOKVED = 5678;
    Card.szWeb.Set(u"keep.me"_s);
    EXPECT_EQ(proc(&O), -1);
    EXPECT_EQ(O.iOrgID, 6);
    EXPECT_EQ(O.szOrgName.Get(), u"Альфа"_s);
    EXPECT_EQ(O.szOrgOKPO.Get(), u"0011"_s);
    EXPECT_EQ(O.nOKFS, 16);
    EXPECT_EQ(O.szKFSTitle.Get(), u"Частная собственность"_s);
    // The stored full name has a space at both ends, and this entry returns it trimmed.
    EXPECT_EQ(Card.szFullName.Get(), u"ООО Альфа"_s);
    EXPECT_EQ(Card.szBoss.Get(), u"Иванов"_s);
    EXPECT_EQ(Card.szWeb.Get(), u"keep.me"_s);
    EXPECT_EQ(O.iOKONXID, 1234);
    EXPECT_EQ(O.iOKVED, 5678);
}

TEST_F(OrgManagerEntries, RecordsThatAreNotAnsweredStayAsTheyWere)
{
    WritePersons({{1, u"Без кодов"_s}, {2, u"Тоже без кодов"_s}});
    const auto info = Entry<TGetEnterpriseInfoProc>(kGetEnterpriseInfoEntry);
    const auto manager = Entry<TOrgsManagerProc>(kOrgsManagerEntry);
    const auto create = Entry<TCreateOrgProc>(kCreateOrgEntry);

    // An unknown number with empty INN and OKPO finds none of the enterprises without them.
    O.iOrgID = 9;
    TOrgManagerData before = O;
    EXPECT_EQ(info(&O), 0);
    EXPECT_TRUE(SameBytes(O, before));

    // A record of another size is refused by every entry.
    O.iOrgID = 1;
    // One byte less is enough to be refused, so the size must match exactly.
    O.nSize = sizeof O - 1;
    before = O;
    EXPECT_EQ(info(&O), 0);
    EXPECT_EQ(manager(&O), 0);
    EXPECT_EQ(create(&O), 0);
    EXPECT_TRUE(SameBytes(O, before));
    O.nSize = sizeof O;
    // The same record is accepted once its size is restored, which shows that the size alone
    // caused the refusals above.
    EXPECT_EQ(create(&O), -1);

    // An extended card of another size is left alone.
    Card.nSize = 1336;
    const TAdditionalOrgManagerInfo cardBefore = Card;
    EXPECT_EQ(info(&O), -1);
    EXPECT_EQ(O.szOrgName.Get(), u"Без кодов"_s);
    // The main record is still filled when the card is refused, so the answer is -1 and only the
    // card has to be unchanged.
    EXPECT_EQ(std::memcmp(&Card, &cardBefore, sizeof Card), 0);
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(OrgManagerEntries, OrgsManagerWithoutCaptionClosedUnacceptedAnswersZeroAndTouchesNothing)
{
    WritePersons({{1, u"Альфа"_s}, {2, u"Бета"_s}});
    const auto manager = Entry<TOrgsManagerProc>(kOrgsManagerEntry);
    // The cast gives both list elements one type; a bare nullptr beside a string literal would not
    // compile. Null and empty captions must both lead to the default title.
    for (const char *caption : {static_cast<const char *>(nullptr), ""}) {
        O.lpszDlgCaption = caption;
        O.iOrgID = 2;
        O.szFlags.Set(u"I"_s);
        // Result is given a value beforehand so that an overwrite would show in the byte
        // comparison.
        O.Result = omrVarCreate;
        const TOrgManagerData before = O;
        QString title;
        // The title is copied out here because the dialog exists only while the call runs.
        WhenModal<QDialog>([&title](QDialog *d) {
            title = d->windowTitle();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        EXPECT_EQ(manager(&O), 0);
        EXPECT_EQ(title, u"Менеджер предприятий"_s);
        EXPECT_TRUE(SameBytes(O, before));
    }
}

// A deletion closed with "Закрыть" is saved and reported by the letter
// alone: nothing is chosen and the card stays the caller's. Closed as a
// cancel, the deletion is not saved and not reported.
TEST_F(OrgManagerEntries, OrgsManagerClosedAfterADeletionReportsItWhenItWasSaved)
{
    for (const bool asCancel : {false, true}) {
        SCOPED_TRACE(asCancel);
        // The list and the fields below are set anew for each pass: the first pass really deletes
        // Альфа and turns the flags into "ID".
        WritePersons({{1, u"Альфа"_s}, {2, u"Бета"_s}});
        const auto manager = Entry<TOrgsManagerProc>(kOrgsManagerEntry);
        O.iOrgID = 1;
        O.szFlags.Set(u"I"_s);
        O.Result = omrVarCreate;
        // This option changes the closing button from "Закрыть" to "Отмена", and with it whether
        // the deletion is saved.
        O.OrgButtons = asCancel ? TOrgButtons{obCloseAsCancel} : TOrgButtons{};
        // The reply to the deletion question is prepared before the dialog opens, since the
        // question appears while the handler is clicking.
        m_messages.Answer(mrYes);
        WhenModal<QDialog>([asCancel](QDialog *d) {
            QTest::mouseClick(Button(d, u"Удалить..."_s), Qt::LeftButton);
            QTest::mouseClick(Button(d, asCancel ? u"Отмена"_s : u"Закрыть"_s), Qt::LeftButton);
        });
        EXPECT_EQ(manager(&O), 0);
        EXPECT_EQ(O.szFlags.Get(), asCancel ? u"I"_s : u"ID"_s);
        EXPECT_EQ(O.iOrgID, 1);
        EXPECT_EQ(O.Result, omrVarCreate);
        EXPECT_EQ(StoredIDs(), asCancel ? (std::vector<qint32>{1, 2}) : (std::vector<qint32>{2}));
    }
}

// Deleting one enterprise and accepting another gives its card and the
// deletion letter after the caller's own.
TEST_F(OrgManagerEntries, OrgsManagerAfterADeletionAppendsTheLetterToTheFlags)
{
    WritePersons({{1, u"Альфа"_s}, {2, u"Бета"_s}, {3, u"Гамма"_s}});
    const auto manager = Entry<TOrgsManagerProc>(kOrgsManagerEntry);
    // The record holds a bare pointer to the caption, so the byte array must live until the call
    // returns. The text is passed in the 1251 code page.
    const QByteArray caption = Cp1251::Encode(u"Выбор предприятия");
    O.lpszDlgCaption = caption.constData();
    // The manager opens on this enterprise, so the delete button acts on Альфа without any
    // selection by the handler.
    O.iOrgID = 1;
    O.szFlags.Set(u"I"_s);
    m_messages.Answer(mrYes);
    QString title;
    WhenModal<QDialog>([&title](QDialog *d) {
        title = d->windowTitle();
        QTest::mouseClick(Button(d, u"Удалить..."_s), Qt::LeftButton);
        // Альфа is gone; Бета stands current: move on to Гамма and accept.
        auto *list = d->findChild<QTreeWidget *>(u"OrgList"_s);
        ASSERT_EQ(list->topLevelItemCount(), 2);
        list->setFocus();
        // One step down from Бета reaches Гамма, so the accepted number 3 differs both from the
        // one passed in and from the row left current by the deletion.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::mouseClick(Button(d, u"OK"_s), Qt::LeftButton);
    });
    EXPECT_EQ(manager(&O), -1);
    EXPECT_EQ(title, u"Выбор предприятия"_s);
    EXPECT_EQ(O.iOrgID, 3);
    EXPECT_EQ(O.szOrgName.Get(), u"Гамма"_s);
    EXPECT_EQ(O.szFlags.Get(), u"ID"_s);
    EXPECT_EQ(O.Result, omrSelect);
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Text,
              u"Предприятие \"Альфа\" и все относящиеся к нему варианты будут удалены.\nВы действительно хотите этого?"_s);
    EXPECT_EQ(StoredIDs(), (std::vector<qint32>{2, 3}));
}

} // namespace
