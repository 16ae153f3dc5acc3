// The organisation manager binder against the stand-in library: what each
// call puts into the record, what it takes back, and how it fails.
#include "common/FakeProject.h"
#include "common/ProjectFixtures.h"

#include "core/AppConfig.h"
#include "core/Cp1251.h"
#include "core/ExportSettings.h"
#include "core/StringLists.h"
#include "shell/OrgManagerBinders.h"
#include "stubs/StubLibraries.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

// The project manager as the enterprise choices see it: its current enterprise.
class EnterpriseHolder : public TKvorHostObject
{
    KVOR_OBJECT_CLASS(EnterpriseHolder)

public:
    EnterpriseHolder() : TKvorHostObject(nullptr) {}
    // Tests read a 7 left here as "the current enterprise was not changed".
    int Current = 7;
    int GetCurrentEnterprise() override { return Current; }
    void SetCurrentEnterprise(int Value) override { Current = Value; }
};
KVOR_DEFINE_ABSTRACT_OBJECT_CLASS(EnterpriseHolder, TKvorHostObject)

QString Ansi(const char *Bytes)
{
    // The bytes must end in a zero, since the view finds its length by it.
    return Cp1251::Decode(QByteArrayView(Bytes));
}

// An enterprise as the library keeps it.
TOrgManagerData Enterprise(qint32 Id, const QString &Name)
{
    // Clearing comes first so that fields not named below hold their defaults. The INN is 15
    // characters long on purpose: the creation record has room for 12, and the refresh test
    // watches the cut.
    TOrgManagerData e;
    ClearOrgManagerData(e);
    e.iOrgID = Id;
    e.szOrgName.Set(Name);
    e.szOrgINN.Set(u"123456789012345");
    e.szOrgKPP.Set(u"770101001");
    e.szOrgOKPO.Set(u"12345678");
    e.szOrgOGRN.Set(u"1027700000001");
    e.iOKVED = 31;
    e.szOKVED.Set(u"47.11");
    e.nOKFS = 16;
    e.nOPF = 65;
    e.szKFSTitle.Set(u"Частная собственность");
    e.szOPFTitle.Set(u"Общество с ограниченной ответственностью");
    return e;
}

TAdditionalOrgManagerInfo OrgCard(const QString &FullName)
{
    TAdditionalOrgManagerInfo card;
    InitAdditionalOrgManagerInfo(card);
    card.szFullName.Set(FullName);
    card.szBoss.Set(u"Иванов И. И.");
    return card;
}

// Points the program's global settings and hooks at members of the test object, and takes the
// hooks back when the test ends. Tests start with the complete library and switch folders
// themselves when they need a failure.
class OrgManagerBinderTest : public ::testing::Test
{
protected:
    OrgManagerBinderTest()
    {
        AppConfig::InitApplicationData(m_dir.path());
        SetLibraryFolder(StubLibraryFolder("complete"));
        // The address of a plain int stands for the window. It serves only to be compared with
        // what the library received, so it must not be used as a real widget.
        SetLibraryParentWindowSource([this] { return reinterpret_cast<QWidget *>(&m_window); });
        // Keeps the order of cursor changes, true for busy and false for restored, so that tests
        // can check that each start has its end.
        ProjectHooks().WaitCursor = [this](bool Busy) { m_cursor.push_back(Busy); };
    }
    ~OrgManagerBinderTest() override
    {
        // The hooks are global and two of them capture this object; left in place they would point
        // to a destroyed test. The card hook is cleared here too, so a test that sets it may end
        // early.
        SetLibraryFolder(QString());
        SetLibraryParentWindowSource(nullptr);
        ProjectHooks().WaitCursor = {};
        ProjectFileHooks().RefreshEnterpriseCard = {};
    }

    // The stub knows enterprise 3 with its extended card.
    TOrvalenStub &StubWithEnterprise3()
    {
        // Returns the stub itself, not a copy: a test can go on changing its answers and read what
        // the last call received. The enterprise and its card share index 0.
        TOrvalenStub &stub = OrvalenStub();
        stub.EnterpriseCount = 1;
        stub.Enterprises[0] = Enterprise(3, u"ООО \"Ромашка\""_s);
        stub.Cards[0] = OrgCard(u"Общество с ограниченной ответственностью \"Ромашка\""_s);
        return stub;
    }

    void ExpectProgramPassedOn(const TOrvalenStub &Stub)
    {
        EXPECT_EQ(Stub.Seen.nSize, sizeof(TOrgManagerData));
        EXPECT_EQ(Stub.Seen.hAppHandle, reinterpret_cast<QWidget *>(&m_window));
        // Checked on its own because two empty strings would make the next comparison pass without
        // any key having been handed over.
        EXPECT_FALSE(AppConfig::RegistryRoot().isEmpty());
        EXPECT_EQ(Ansi(Stub.SeenRegKey), AppConfig::RegistryRoot());
    }

    QTemporaryDir m_dir;
    int m_window = 0;
    std::vector<bool> m_cursor;
};

TEST_F(OrgManagerBinderTest, AMissingLibraryOrEntryPointEndsTheCallWithItsMessage)
{
    // A folder without the library file gives the load error, whose code is the system's ENOENT.
    // The partial library further down does load but lacks one entry point, which gives the other
    // exception type and code 0.
    QTemporaryDir empty;
    SetLibraryFolder(empty.path());
    TOrgManagerData O;
    ClearOrgManagerData(O);
    try {
        CallGetEnterpriseInfo(O);
        ADD_FAILURE() << "no error";
    } catch (const ELibraryLoadError &error) {
        EXPECT_EQ(error.Message(), u"[Ошибка загрузки библиотеки %1/libOrvalen.so]. Код: %2"_s.arg(empty.path()).arg(ENOENT));
    }
    // The hourglass of the enterprise choice starts only once the library is there.
    TProjectCreateStruct P;
    KvorInitProjectCreateStruct(&P);
    EnterpriseHolder manager;
    EXPECT_THROW(ChooseEnterpriseForVariant(&manager, P), ELibraryLoadError);
    EXPECT_TRUE(m_cursor.empty());

    SetLibraryFolder(StubLibraryFolder("partial"));
    try {
        CallGetEnterpriseInfo(O);
        ADD_FAILURE() << "no error";
    } catch (const ELibraryEntryError &error) {
        EXPECT_EQ(error.Message(), u"[Ошибка загрузки программы GetEnterpriseInfo]. Код: 0"_s);
    }
    P.PrjEntNum = 3;
    // The refresh lets the entry error through to its caller instead of answering false, which it
    // keeps for an unknown enterprise.
    EXPECT_THROW(RefreshEnterpriseCard(&P), ELibraryEntryError);
    // The library itself works: its other entry point answers.
    TOrvalenStub &stub = OrvalenStub();
    stub.Choice.Result = omrSelect;
    EXPECT_TRUE(CallOrgsManager(O));
    EXPECT_EQ(stub.OrgsManagerCalls, 1);
    // A dialog left otherwise than by selecting answers false.
    stub.Choice.Result = omrVarCreate;
    EXPECT_FALSE(CallOrgsManager(O));
}

TEST_F(OrgManagerBinderTest, TheCardOfAnEnterpriseIsFetchedWithoutADialog)
{
    TOrvalenStub &stub = StubWithEnterprise3();
    TAdditionalOrgManagerInfo card;
    InitAdditionalOrgManagerInfo(card);
    TOrgManagerData O;
    ClearOrgManagerData(O);
    O.iOrgID = 3;
    // The card travels by pointer inside the record, so the library fills the caller's own card in
    // place. It must stay alive for the whole call.
    O.pReserved = &card;
    ASSERT_TRUE(CallGetEnterpriseInfo(O));
    ExpectProgramPassedOn(stub);
    EXPECT_EQ(stub.Seen.pReserved, &card);
    EXPECT_EQ(O.szOrgName.Get(), u"ООО \"Ромашка\"");
    EXPECT_EQ(O.nOPF, 65);
    EXPECT_EQ(card.szFullName.Get(), u"Общество с ограниченной ответственностью \"Ромашка\"");
    // The key's text lived only for the call.
    EXPECT_EQ(O.lpszRegKey, nullptr);

    // An enterprise the library does not know: false, and the record as it was.
    TOrgManagerData unknown;
    ClearOrgManagerData(unknown);
    unknown.iOrgID = 5;
    unknown.szOrgName.Set(u"Прежнее имя");
    EXPECT_FALSE(CallGetEnterpriseInfo(unknown));
    EXPECT_EQ(unknown.szOrgName.Get(), u"Прежнее имя");
}

TEST_F(OrgManagerBinderTest, TheCardRefreshCopiesTheCardIntoTheCreationRecordCutToItsFields)
{
    StubWithEnterprise3();
    TProjectCreateStruct P;
    KvorInitProjectCreateStruct(&P);
    P.PrjEntNum = 3;
    TAdditionalOrgManagerInfo card;
    InitAdditionalOrgManagerInfo(card);
    // Handing over a card is the caller's choice; with one attached, the refresh fills it as well,
    // which the check of szBoss below shows.
    P.Reserved = &card;
    ASSERT_TRUE(RefreshEnterpriseCard(&P));
    EXPECT_EQ(P.PrjEntName.Get(), u"ООО \"Ромашка\"");
    EXPECT_EQ(P.PrjINN.Get(), u"123456789012"); // 15 characters into a field of 12
    // Twelve characters take Data[0] to Data[11], so index 12 must hold the closing zero. An uncut
    // copy of 123456789012345 would have its thirteenth character, 3, there.
    EXPECT_EQ(P.PrjINN.Data[12], 0);
    EXPECT_EQ(P.PrjKPP.Get(), u"770101001");
    EXPECT_EQ(P.PrjOKPO.Get(), u"12345678");
    EXPECT_EQ(P.PrjOGRN.Get(), u"1027700000001");
    EXPECT_EQ(quint16(P.PrjKFSCode), 16);
    EXPECT_EQ(quint16(P.PrjOPFCode), 65);
    EXPECT_EQ(P.PrjKFSTitle.Get(), u"Частная собственность");
    EXPECT_EQ(P.PrjOPFTitle.Get(), u"Общество с ограниченной ответственностью");
    EXPECT_EQ(card.szBoss.Get(), u"Иванов И. И.");
    // The variant's activity code is not the card's business.
    EXPECT_EQ(qint32(P.PrjOKVEDId), 0);
    EXPECT_EQ(P.PrjOKVEDCode.Get(), u"");

    TProjectCreateStruct other;
    KvorInitProjectCreateStruct(&other);
    // Number 4 is unknown to the stub. The refresh answers false and must not blank the fields
    // already filled.
    other.PrjEntNum = 4;
    other.PrjINN.Set(u"7701234567");
    EXPECT_FALSE(RefreshEnterpriseCard(&other));
    EXPECT_EQ(other.PrjINN.Get(), u"7701234567");
}

TEST_F(OrgManagerBinderTest, AVariantFilesCardRefreshReachesTheLibrary)
{
    TOrvalenStub &stub = StubWithEnterprise3();
    ProjectFileHooks().RefreshEnterpriseCard = RefreshEnterpriseCard;
    TestFamilySets sets;
    ScriptedMessageService messages;
    const QString file = m_dir.filePath(u"000012.var"_s);
    {
        TestVariant original; // enterprise 3
        original.Project->SaveToFile(file);
    }
    // Only a lower bound, so that the test does not depend on how often building and saving a
    // variant ask for the card.
    EXPECT_GE(stub.GetEnterpriseInfoCalls, 1);
    EXPECT_EQ(stub.Seen.iOrgID, 3);

    stub.EnterpriseCount = 0; // the enterprise is gone: the file's card stays
    TestVariant copy(file);
    // The stub now knows no enterprise, so these values have to come from what was saved in the
    // file.
    EXPECT_EQ(copy.Project->KPPCode(), u"770101001");
    ASSERT_NE(copy.Project->AddOrgInfo(), nullptr);
    EXPECT_EQ(copy.Project->AddOrgInfo()->szFullName.Get(), u"Общество с ограниченной ответственностью \"Ромашка\"");
}

TEST_F(OrgManagerBinderTest, SelectingTheCurrentEnterpriseTakesOnlyASelection)
{
    // The answer decides the returned value, the answer together with omrSelect decides whether
    // the current enterprise moves from 7 to 42, and the flag D alone decides Deleted. The second
    // and fourth rows keep these three apart.
    const struct {
        const char *Case;
        qint32 Answer;
        TOrgMgrResult Result;
        const char16_t *Flags;
        bool Expected;
        int Current;
        bool Deleted;
    } cases[] = {
        {"selected", 1, omrSelect, u"", true, 42, false},
        {"variant opened, enterprises deleted", 1, omrVarOpen, u"D", true, 7, true},
        {"closed without a choice", 0, omrSelect, u"", false, 7, false},
        // "Закрыть" after a deletion: nothing chosen, the deletion saved.
        {"closed after a deletion", 0, omrSelect, u"D", false, 7, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        TOrvalenStub &stub = OrvalenStub();
        stub.OrgsManagerAnswer = c.Answer;
        stub.Choice.iOrgID = 42;
        stub.Choice.Result = c.Result;
        stub.Choice.szFlags.Set(c.Flags);
        EnterpriseHolder manager;
        // Starts as the opposite of what is expected, so a call that never writes the flag fails
        // in either direction.
        bool deleted = !c.Deleted;
        EXPECT_EQ(SelectCurrentEnterprise(&manager, deleted), c.Expected);
        EXPECT_EQ(manager.Current, c.Current);
        EXPECT_EQ(deleted, c.Deleted);

        ExpectProgramPassedOn(stub);
        // The current enterprise goes in as the starting selection, and no caption is sent; the
        // choice for a variant below does the reverse on both points.
        EXPECT_EQ(stub.Seen.iOrgID, 7);
        EXPECT_EQ(stub.Seen.OrgButtons.Bytes()[0], 6);
        EXPECT_EQ(stub.Seen.lpszDlgCaption, nullptr);
    }
}

TEST_F(OrgManagerBinderTest, TheEnterpriseOfAVariantBroughtInIsChosenFromItsCard)
{
    // The variant's own activity code wins when its id is set: 12 stays 12. With -1 the library's
    // 31 and 47.11 replace it, even though the text 01.11 is filled in both cases.
    const struct {
        const char *Case;
        qint32 OKVEDId;     // of the variant; negative for none yet
        bool WithCard;
        int ExpectedOKVEDId;
        const char16_t *ExpectedOKVED;
    } cases[] = {
        {"variant with an activity code, no card", 12, false, 12, u"01.11"},
        {"variant without an activity code, with its card", -1, true, 31, u"47.11"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        // The fixture lives through both cases, and each expects exactly one pair of cursor
        // changes.
        m_cursor.clear();
        TOrvalenStub &stub = OrvalenStub();
        stub.Choice = Enterprise(9, u"АО \"Василёк\""_s);
        // The choice still counts as made, unlike in CallOrgsManager, which accepts omrSelect
        // alone.
        stub.Choice.Result = omrClose; // whatever closed the dialog
        stub.Choice.szFlags.Set(u"A");
        stub.ChoiceCard = OrgCard(u"Акционерное общество \"Василёк\""_s);

        TProjectCreateStruct P;
        KvorInitProjectCreateStruct(&P);
        P.PrjEntName.Set(u"Василёк");
        P.PrjINN.Set(u"5001234567");
        P.PrjOKVEDId = c.OKVEDId;
        P.PrjOKVEDCode.Set(u"01.11");
        P.PrjKFSCode = 13;
        P.PrjFlags.Set(u"EF");
        TAdditionalOrgManagerInfo variantCard;
        InitAdditionalOrgManagerInfo(variantCard);
        if (c.WithCard)
            P.Reserved = &variantCard;
        EnterpriseHolder manager;
        ASSERT_TRUE(ChooseEnterpriseForVariant(&manager, P));

        ExpectProgramPassedOn(stub);
        EXPECT_EQ(Ansi(stub.SeenCaption), u"Выбор предприятия");
        // No enterprise is preselected, although the manager's current one is 7: the dialog gets
        // the variant's own name, INN and codes instead.
        EXPECT_EQ(stub.Seen.iOrgID, kUnsetRecordValue);
        EXPECT_EQ(stub.Seen.OrgButtons.Bytes()[0], 0x66);
        EXPECT_EQ(stub.Seen.szFlags.Get(), u"I");
        EXPECT_EQ(stub.Seen.szOrgName.Get(), u"Василёк");
        EXPECT_EQ(stub.Seen.szOrgINN.Get(), u"5001234567");
        EXPECT_EQ(stub.Seen.szOKVED.Get(), u"01.11");
        EXPECT_EQ(stub.Seen.iOKVED, c.OKVEDId);
        EXPECT_EQ(stub.Seen.nOKFS, 13);
        ASSERT_TRUE(stub.SeenCard);
        if (c.WithCard) {
            // A card that the variant brings is passed as it is and comes back filled. Without one
            // the binder supplies its own, which the test can't reach, so the stub's copy of the
            // bytes is examined.
            EXPECT_EQ(stub.Seen.pReserved, &variantCard);
            EXPECT_EQ(variantCard.szFullName.Get(), u"Акционерное общество \"Василёк\"");
        } else {
            // The binder's own card: signed, sized and carrying the variant's activity code.
            EXPECT_EQ(quint32(stub.SeenCardBytes.nSignature), 1u);
            EXPECT_EQ(quint32(stub.SeenCardBytes.nSize), 1416u);
            EXPECT_EQ(stub.SeenCardBytes.szOKVED.Get(), u"01.11");
        }

        EXPECT_EQ(manager.Current, 9);
        EXPECT_EQ(qint32(P.PrjEntNum), 9);
        EXPECT_EQ(P.PrjEntName.Get(), u"АО \"Василёк\"");
        EXPECT_EQ(P.PrjOPFTitle.Get(), u"Общество с ограниченной ответственностью");
        EXPECT_EQ(qint32(P.PrjOKVEDId), c.ExpectedOKVEDId);
        EXPECT_EQ(P.PrjOKVEDCode.Get(), c.ExpectedOKVED);
        // The variant's marks E and F stay in front and one is appended. The flags are not
        // overwritten by the A that the library returned.
        EXPECT_EQ(P.PrjFlags.Get(), u"EFЫ");
        EXPECT_EQ(m_cursor, (std::vector<bool>{true, false}));
    }
}

TEST_F(OrgManagerBinderTest, AnEnterpriseChoiceThatFailsLeavesTheVariantAndTheCursorAlone)
{
    TProjectCreateStruct P;
    KvorInitProjectCreateStruct(&P);
    P.PrjEntName.Set(u"Василёк");
    EnterpriseHolder manager;

    TOrvalenStub &stub = OrvalenStub();
    stub.OrgsManagerAnswer = 0;
    // The choice is filled in although the answer is 0, so a binder that copied the record before
    // looking at the answer would be caught.
    stub.Choice = Enterprise(9, u"АО \"Василёк\""_s);
    EXPECT_FALSE(ChooseEnterpriseForVariant(&manager, P));
    EXPECT_EQ(P.PrjEntName.Get(), u"Василёк");
    EXPECT_EQ(qint32(P.PrjEntNum), kUnsetRecordValue);
    EXPECT_EQ(manager.Current, 7);

    std::strcpy(stub.Raise, "Таблица предприятий повреждена");
    try {
        ChooseEnterpriseForVariant(&manager, P);
        ADD_FAILURE() << "no error";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), u"Таблица предприятий повреждена");
    }
    // Two calls, two complete pairs: the cursor is restored after the refusal and also when the
    // library's error leaves the call as an exception.
    EXPECT_EQ(m_cursor, (std::vector<bool>{true, false, true, false}));
}

} // namespace

namespace {

// A variant without a legal form of its own.
class NoLegalFormProject : public FakeProject
{
public:
    // Zero makes the export look for the legal form elsewhere, here on the library's card.
    quint16 GetCodeOPF() override { return 0; }
};

TEST_F(OrgManagerBinderTest, ExportHeadersTakeTheCardFromTheLibraryOnceInstalled)
{
    TOrvalenStub &stub = StubWithEnterprise3();
    NoLegalFormProject project;
    project.EntNum = 3;
    TExportSettings settings;
    // A single bit selects a single header field, hence exactly one value below.
    settings.SelectedFields = 1u << 7;
    TStringList values;
    InstallExportHeaderSource();
    ASSERT_TRUE(settings.CollectHeaderFieldValues(&project, values));
    EXPECT_EQ(stub.GetEnterpriseInfoCalls, 1);
    EXPECT_EQ(stub.Seen.iOrgID, 3);
    ASSERT_EQ(values.Count(), 1);
    // The number 65 comes from the stub's enterprise; no title follows the dash.
    EXPECT_EQ(values.Strings(0), u"65 — ") << "the card's legal form";

    // Without the entry point the table goes without a header.
    SetLibraryFolder(StubLibraryFolder("partial"));
    // Here the missing entry point ends in false, not in an exception as with the direct calls, so
    // the export can go on.
    EXPECT_FALSE(settings.CollectHeaderFieldValues(&project, values));
    // The installed source is global and the fixture's destructor does not reset it, so the test
    // removes it itself.
    SetEnterpriseInfoSource(nullptr);
}

} // namespace
