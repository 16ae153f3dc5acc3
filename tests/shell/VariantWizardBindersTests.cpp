// The variant wizard binder against the stand-in library: the start-up
// record, the modes and answers, and how it fails.
#include "shell/VariantWizardBinders.h"

#include "core/TextHelpers.h"
#include "stubs/StubLibraries.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

// Runs the variant wizard binder against a stub library whose fields set the wizard's answers and
// record what it was handed. Each run works on the prefilled record or a copy of it; the tests
// then check the record that comes back, the stub's call counts and the errors raised. The library
// folder and the source of the parent window outlive a test object, so the fixture sets both
// before a run and resets them afterwards.
class VariantWizardBinderTest : public ::testing::Test
{
protected:
    VariantWizardBinderTest()
    {
        SetLibraryFolder(StubLibraryFolder("complete"));
        // No widget stands behind this pointer: it is the address of an int, good for comparing
        // only, and nothing may be called through it.
        SetLibraryParentWindowSource([this] { return reinterpret_cast<QWidget *>(&m_window); });
        KvorInitProjectCreateStruct(&m_record);
        // A number is set so that the tests can tell a record that lost it from one that kept it.
        m_record.PrjVarNum = 12;
        m_record.PrjIsFact = BoolToWordBool(true);
        m_record.PrjFlags.Set(u"E");
        m_record.PrjPrjName.Set(u"Отчёт 2012");
    }
    ~VariantWizardBinderTest() override
    {
        SetLibraryFolder(QString());
        SetLibraryParentWindowSource(nullptr);
    }

    int m_window = 0;
    TProjectCreateStruct m_record;
};

TEST_F(VariantWizardBinderTest, ANewVariantIsDefinedWithoutANumber)
{
    const struct {
        const char *Case;
        bool IsFact;
        quint16 InTotal;
    } cases[] = {
        {"fact: expenses in total", true, meINTOTAL},
        {"plan: expenses as they were", false, meFORUNIT},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        // Fetched in each round, because the counts of InitDLL and DestroyWizard calls are
        // expected to be 1 both times.
        TTholmirStub &stub = TholmirStub();
        // The stub's name is a plain char buffer in code page 1251, so the Cyrillic text is
        // encoded before it is copied.
        std::strcpy(stub.NewName, Cp1251::Encode(u"План 2013").constData());
        TProjectCreateStruct P = m_record;
        P.PrjIsFact = BoolToWordBool(c.IsFact);
        TAdditionalOrgManagerInfo card;
        // The slot has to be filled here: if it were empty, the two nullptr checks below would
        // pass whatever the binder did.
        P.Reserved = &card;
        ASSERT_TRUE(NewVariantByWizard(P));
        // The hand-over slot is not the wizard's to see, and comes back empty.
        EXPECT_EQ(static_cast<void *>(stub.SeenRecord.Reserved), nullptr);
        EXPECT_EQ(static_cast<void *>(P.Reserved), nullptr);

        EXPECT_EQ(stub.SeenMode, kWizardNewVariant);
        // The wizard still sees number 12, while the caller's record comes back without one.
        EXPECT_EQ(qint32(stub.SeenRecord.PrjVarNum), 12);
        EXPECT_EQ(qint32(P.PrjVarNum), kUnsetRecordValue);
        EXPECT_EQ(P.PrjPrjName.Get(), u"План 2013");
        // The flags grow from E to Epm for a new variant only; a changed one keeps its E.
        EXPECT_EQ(P.PrjFlags.Get(), u"Epm");
        EXPECT_EQ(quint16(P.PrjInTotal), c.InTotal);

        // The start-up record: the program's window, product and state, its help file.
        EXPECT_EQ(stub.SeenInfo.nSize, sizeof(TZorvProjectInfoStruct));
        EXPECT_EQ(stub.SeenInfo.hAppHandle, reinterpret_cast<QWidget *>(&m_window));
        EXPECT_EQ(stub.SeenInfo.pDBConnect, nullptr);
        EXPECT_EQ(stub.SeenInfo.nZorvID, 7);
        EXPECT_EQ(stub.SeenInfo.nProgState, 4);
        EXPECT_FALSE(stub.SeenInfo.bNet);
        EXPECT_EQ(QFile::decodeName(stub.SeenHelpFile), GetHelpFileName());
        EXPECT_EQ(stub.InitCalls, 1);
        EXPECT_EQ(stub.DestroyCalls, 1);
    }
}

TEST_F(VariantWizardBinderTest, AChangedVariantLosesItsNumberACancelledOneKeepsEverything)
{
    TTholmirStub &stub = TholmirStub();
    TProjectCreateStruct P = m_record;
    ASSERT_TRUE(ChangeVariantByWizard(P));
    EXPECT_EQ(stub.SeenMode, kWizardChangeVariant);
    EXPECT_EQ(qint32(P.PrjVarNum), kUnsetRecordValue);
    EXPECT_EQ(P.PrjFlags.Get(), u"E");

    stub.Cancel = true;
    for (bool change : {false, true}) {
        SCOPED_TRACE(change ? "change" : "new");
        // The run above took the number out of P, so each round starts from a fresh copy;
        // otherwise the check for 12 could not hold.
        P = m_record;
        EXPECT_FALSE(change ? ChangeVariantByWizard(P) : NewVariantByWizard(P));
        EXPECT_EQ(qint32(P.PrjVarNum), 12);
        EXPECT_EQ(P.PrjFlags.Get(), u"E");
    }
    // The plain call returns the wizard's code, which the two wrappers turn into false.
    EXPECT_EQ(RunVariantWizard(&P, 2), kWizardCancelled);
    // Every run frees its wizard window.
    EXPECT_EQ(stub.DestroyCalls, stub.InitCalls);
}

TEST_F(VariantWizardBinderTest, AWizardThatCannotStartOrRaisesEndsTheCommand)
{
    TTholmirStub &stub = TholmirStub();
    stub.InitAnswer = false;
    TProjectCreateStruct P = m_record;
    try {
        NewVariantByWizard(P);
        ADD_FAILURE() << "no error";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), u"Unable to unitialize DB in Tholmir.DLL");
    }
    // When the start fails, the wizard is neither run nor destroyed, as no window was made.
    EXPECT_EQ(stub.WizardCalls, 0);
    EXPECT_EQ(stub.DestroyCalls, 0);

    stub.InitAnswer = true;
    stub.Raise = true;
    EXPECT_THROW(ChangeVariantByWizard(P), Exception);
    // Here the start succeeded, so the window is freed even though the run raised, and the record
    // keeps its number.
    EXPECT_EQ(stub.DestroyCalls, 1);
    EXPECT_EQ(qint32(P.PrjVarNum), 12);
}

TEST_F(VariantWizardBinderTest, AMissingLibraryOrEntryPointIsReportedBeforeAnythingRuns)
{
    QTemporaryDir empty;
    // The folder exists and is empty, so the missing library file is the only cause and the code
    // is ENOENT.
    SetLibraryFolder(empty.path());
    try {
        RunVariantWizard(&m_record, kWizardNewVariant);
        ADD_FAILURE() << "no error";
    } catch (const EOSError &error) {
        // The system's own number and words, which name the file.
        EXPECT_EQ(error.Code(), ENOENT);
        EXPECT_TRUE(error.Message().startsWith(u"Системная ошибка. Код: %1.\n"_s.arg(ENOENT)));
        EXPECT_TRUE(error.Message().contains(empty.path() + u"/libTholmir.so"_s));
    }

    // A library without DestroyWizard is refused before InitDLL or the wizard run.
    SetLibraryFolder(StubLibraryFolder("partial"));
    TTholmirStub &stub = TholmirStub();
    try {
        RunVariantWizard(&m_record, kWizardNewVariant);
        ADD_FAILURE() << "no error";
    } catch (const ELibraryEntryError &error) {
        EXPECT_EQ(error.Message(), u"[Ошибка загрузки программы DestroyWizard]. Код: 0"_s);
    }
    // The entry points are looked up before the first call. A wizard started without DestroyWizard
    // would leave a window that could not be freed.
    EXPECT_EQ(stub.InitCalls, 0);
    EXPECT_EQ(stub.WizardCalls, 0);
}

} // namespace
