// The variant commands over a manager whose dialogs are scripted and whose
// libraries are the stand-ins: opening (also an old trade variant completed
// from its template), changing in place or as a copy, storing under a
// claimed number, saving, deleting, the enterprise manager's purge, the
// counterparty directory and the standard items of families.
#include "common/FailingDisks.h"
#include "common/HandMadeVariants.h"
#include "common/LockHolders.h"
#include "common/ReadOnlyFolders.h"
#include "common/ManagerFixtures.h"
#include "common/ScriptedMessageService.h"

#include "core/AppConfig.h"
#include "core/Cp1251.h"
#include "core/IntegerLists.h"
#include "core/StreamFormat.h"
#include "partners/CustomerDirectoryBinders.h"
#include "shell/AttachedDocuments.h"
#include "shell/DataStores.h"
#include "shell/ProjectCommands.h"
#include "shell/ReferenceFolders.h"
#include "shell/UserDataFolders.h"
#include "shell/VariantLists.h"
#include "stubs/GrendalStub.h"
#include "stubs/StubLibraries.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The goods sections that old trade variants take from the trade template.
template <int Number>
class TradeSection : public TTreeFamily
{
public:
    // The number comes from the template argument, so a derived class needs nothing but an owner.
    // The priority follows from it: 35 gives 45, 1 gives 11.
    explicit TradeSection(TKvorHostObject *AOwner) : TTreeFamily(AOwner)
    {
        FIdentNo = Number;
        FPriority = 10 + Number;
    }
};
// The trade family sets further down list their sections by class name, so each number gets a
// named class with class info of its own to register.
class TestTradeFamily35 : public TradeSection<35>
{
    KVOR_OBJECT_CLASS(TestTradeFamily35)
public:
    using TradeSection::TradeSection;
};
class TestTradeFamily1 : public TradeSection<1>
{
    KVOR_OBJECT_CLASS(TestTradeFamily1)
public:
    using TradeSection::TradeSection;
};
class TestTradeFamily3 : public TradeSection<3>
{
    KVOR_OBJECT_CLASS(TestTradeFamily3)
public:
    using TradeSection::TradeSection;
};
class TestTradeFamily11 : public TradeSection<11>
{
    KVOR_OBJECT_CLASS(TestTradeFamily11)
public:
    using TradeSection::TradeSection;
};
// The parent named here is TTreeFamily and not TradeSection, because the template between them has
// no class info of its own.
KVOR_DEFINE_OBJECT_CLASS(TestTradeFamily35, TTreeFamily)
KVOR_DEFINE_OBJECT_CLASS(TestTradeFamily1, TTreeFamily)
KVOR_DEFINE_OBJECT_CLASS(TestTradeFamily3, TTreeFamily)
KVOR_DEFINE_OBJECT_CLASS(TestTradeFamily11, TTreeFamily)

// An item that keeps the record it was made from.
class RecordedEcoItem : public TestMatrixItem
{
    KVOR_OBJECT_CLASS(RecordedEcoItem)
public:
    using TestMatrixItem::TestMatrixItem;
    // Lets a test make an item with nothing but its owner, as is done for the global family; the
    // two zeros go to the base item.
    explicit RecordedEcoItem(TKvorHostObject *AOwner) : TestMatrixItem(AOwner, 0, 0) {}
    // P is untyped and is cast without a check, so the caller must pass a TEcoItemCreateStruct.
    // The fields are copied into public members, so a test can compare them after the record is
    // gone.
    void CreateParam(void *P) override
    {
        auto *r = static_cast<TEcoItemCreateStruct *>(P);
        Name = r->ItemName;
        Group = r->ItemGroupNo;
        Ident = r->ItemIdentNo;
        Parent = {r->ItemParentGroupNo, r->ItemParentIdentNo};
        Order = r->ItemOrder;
    }
    // The counterpart of CreateParam, but narrower: parent and order in the caller's record are
    // left as they were.
    void AskParam(void *P) override
    {
        auto *r = static_cast<TEcoItemCreateStruct *>(P);
        r->ItemName = Name;
        r->ItemGroupNo = Group;
        r->ItemIdentNo = Ident;
    }
    QString Name;
    qint16 Group = 0, Ident = 0;
    // Group number first, identity number second, the order in which CreateParam fills the pair.
    std::pair<qint16, qint16> Parent;
    qint32 Order = 0;
};
KVOR_DEFINE_OBJECT_CLASS(RecordedEcoItem, TestMatrixItem)

class VariantCommandsTest : public ::testing::Test
{
protected:
    // Sets up process-wide state (registered classes, folders, the highest variant number) and
    // scripts the dialogs. The members are already built when this body runs, so the temporary
    // folder exists. The lambdas capture this and read the scripted answers at the moment of the
    // call, so a test may change an answer between two commands.
    VariantCommandsTest()
    {
        RegisterKvorClass(&TestTradeFamily35::ClassInfo);
        RegisterKvorClass(&TestTradeFamily1::ClassInfo);
        RegisterKvorClass(&TestTradeFamily3::ClassInfo);
        RegisterKvorClass(&TestTradeFamily11::ClassInfo);
        RegisterKvorClass(&RecordedEcoItem::ClassInfo);
        SetUserDataFolder(m_dir.path());
        SetTemplatesFolder(m_dir.path() + u"/Templates"_s);
        // The highest number is kept between calls; -1 makes the next store learn it from the
        // files, so a number reached in one test does not carry over into the next.
        SetMaxVariantNumber(-1);
        SetLibraryFolder(StubLibraryFolder("complete"));
        QDir(m_dir.path()).mkpath(u"Variants"_s);
        TProjectManagerServices &s = Services.Services;
        // Plays a user who picks the variant numbered ChosenNumber. If the list has no such
        // variant the dialog counts as cancelled and Info stays untouched.
        s.ChooseVariant = [this](const TVariantList &Variants, TVarInfo &Info, bool ForOpen) {
            // The entry is written before the choice, so a cancelled dialog is logged too.
            // Info.EntNum is still the enterprise the command passed in: with enterprise 4 the
            // entry reads "choose to open 4".
            Services.Log << (ForOpen ? u"choose to open %1"_s : u"choose to delete %1"_s).arg(Info.EntNum);
            for (int i = 0; i < Variants.Count(); ++i)
                if (Variants.Descs(i)->GetVarNum() == ChosenNumber) {
                    Info.VarNum = ChosenNumber;
                    Info.FileName = Variants.Descs(i)->FileName();
                    Info.PrjName = Variants.Descs(i)->GetPrjName();
                    Info.EntName = Variants.Descs(i)->GetEntName();
                    return true;
                }
            return false;
        };
        // Logs what the command offers before answering, so the "new" flag in the log is the
        // preset choice and not the one made below. An empty TypedName means cancelled, and then
        // neither AsNew nor Name is changed.
        s.AskSaveAs = [this](qint32 OrgNum, qint32 VarNum, const QString &, bool Denied, bool &AsNew, QString &Name) {
            Services.Log << u"save as %1 %2 denied %3 new %4"_s.arg(OrgNum).arg(VarNum).arg(Denied).arg(AsNew);
            if (TypedName.isEmpty())
                return false;
            Name = TypedName;
            AsNew = ChooseAsNew;
            return true;
        };
        // The casts are unchecked, so both targets have to be RecordingViewManager objects with a
        // project. The log holds the project names, source first.
        s.ReattachViews = [this](TCmdTarget *From, TCmdTarget *To) {
            Services.Log << u"reattach %1 -> %2"_s.arg(static_cast<RecordingViewManager *>(From)->Project->GetPrjName(),
                                                    static_cast<RecordingViewManager *>(To)->Project->GetPrjName());
        };
        // Keeps the folder of the offered path and replaces the file name. The log takes the bare
        // name, so that expectations do not depend on the temporary folder.
        s.AskNewDocName = [this](QString &Path) {
            Services.Log << u"new name for %1"_s.arg(QFileInfo(Path).fileName());
            if (NewDocName.isEmpty())
                return false;
            Path = QFileInfo(Path).absolutePath() + u'/' + NewDocName;
            return true;
        };
    }
    // Variants are closed while the folders still point to the temporary directory; the global
    // settings are cleared after that, so the next test does not inherit a path that is about to
    // vanish.
    ~VariantCommandsTest() override
    {
        Manager.CloseAllProjects(true);
        SetLibraryFolder(QString());
        SetTemplatesFolder(QString());
        SetUserDataFolder(QString());
        SetMaxVariantNumber(-1);
    }

    // File names carry the number padded with zeros to six digits: 7 gives 000007.var and 42 gives
    // 000042.var.
    QString VariantPath(qint32 Number) const
    {
        return m_dir.path() + u"/Variants/%1.var"_s.arg(Number, 6, 10, QChar(u'0'));
    }
    // A variant file of the folder, written by another manager.
    void StoreFile(const TVariantRecipe &Recipe, const QString &Name)
    {
        // A separate manager with its own services keeps this variant out of the list of the
        // fixture's manager. Saving with SaveToFile instead of StoreProject uses the recipe's
        // number as it is and shows no message. Both locals end here, the manager before the
        // services it was made with.
        ScriptedManagerServices other;
        TProjectManager manager;
        OpenVariant(manager, Recipe, Name)->SaveToFile(VariantPath(Recipe.VarNum));
    }
    // Texts of the messages shown so far.
    QStringList Texts() const
    {
        QStringList texts;
        for (const TMessageRequest &m : Messages.Messages())
            texts << m.Text;
        return texts;
    }
    // Replaces the whole table, so the given ids are the complete new list; an empty list leaves
    // no enterprise at all. Fields other than the id and the short title stay unset.
    static void WritePersonList(std::initializer_list<int> Ids)
    {
        std::vector<TDataRow> rows;
        for (int id : Ids) {
            TDataRow row(lpFieldCount);
            row[lpIdPerson] = id;
            row[lpShortTitle] = u"Предприятие %1"_s.arg(id);
            rows.push_back(std::move(row));
        }
        TDataFile file(GetPersonListFileName(), TDataFile::dmWrite);
        file.ReplaceRows(kLPersonTable, rows);
    }

    // Declared first and therefore destroyed last: the manager and the services go before the
    // folder they work in.
    QTemporaryDir m_dir;
    TestFamilySets Sets;
    ScriptedManagerServices Services;
    ScriptedMessageService Messages;
    TProjectManager Manager;
    // -1 matches no stored variant, so the dialog counts as cancelled until a test sets a number.
    qint32 ChosenNumber = -1;
    // Empty means that the user cancels the save-as dialog.
    QString TypedName;
    bool ChooseAsNew = true;
    // Empty means that the user gives up choosing another document name.
    QString NewDocName;
};

// ---- storing ---------------------------------------------------------------------------------

TEST_F(VariantCommandsTest, AVariantWithoutANumberTakesTheNextOneAndAClaimedNumberIsSkipped)
{
    // The folder now holds 41 as its highest number, so the next one to hand out is 42.
    StoreFile({.VarNum = 41}, u"старый"_s);
    TProject *p = OpenVariant(Manager, {.VarNum = -1}, u"новый"_s);
    p->SetModified(true);
    ASSERT_TRUE(StoreProject(p));
    EXPECT_EQ(p->GetVarNum(), 42);
    // A claimed number is at first an empty file, so the size shows that the variant was really
    // written into it.
    EXPECT_TRUE(QFileInfo(VariantPath(42)).size() > 0);
    EXPECT_FALSE(p->GetDirty());
    EXPECT_EQ(Texts(), QStringList{u"Вариант \"новый\" успешно сохранен."_s});

    // Another program claimed 43 after this one learnt the highest number.
    QFile claim(VariantPath(43));
    // Opening for writing creates 000043.var with no bytes in it, which is what a bare claim looks
    // like.
    ASSERT_TRUE(claim.open(QIODevice::WriteOnly));
    claim.close();
    TProject *q = OpenVariant(Manager, {.VarNum = -1}, u"ещё"_s);
    ASSERT_TRUE(StoreProject(q));
    // The expected next number was 43; the file found there pushes the variant on to 44.
    EXPECT_EQ(q->GetVarNum(), 44);
    // Still empty: the claim of the other program was skipped and not written into.
    EXPECT_EQ(QFileInfo(VariantPath(43)).size(), 0);
}

TEST_F(VariantCommandsTest, AFailedStoreLeavesNoClaimAndNoNumber)
{
    // Throws from inside the model's own writing code, so the save breaks without any fault of the
    // disk. That is why the message expected below carries no disk reason.
    class FailingFamily : public TTreeFamily
    {
    public:
        explicit FailingFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner) { FIdentNo = 60; }
        void SaveTailToStream(TStream &) override { throw EWriteError(u"Stream write error"_s); }
    };
    TProject *p = OpenVariant(Manager, {.VarNum = -1}, u"сбой"_s);
    // The variant is passed as the owner of the family; the test does not delete it.
    new FailingFamily(p);
    p->SetModified(true);
    EXPECT_FALSE(StoreProject(p));
    // The number tried must be taken back. Were it kept, the variant would point to a file that
    // does not exist.
    EXPECT_LT(p->GetVarNum(), 0);
    EXPECT_TRUE(p->GetDirty());
    EXPECT_FALSE(p->GetStoring());
    // The folder was empty before, so the number tried was 1, the one named in the message below;
    // its claim has to be gone as well.
    EXPECT_TRUE(QDir(m_dir.path() + u"/Variants"_s).entryList({u"*.var"_s}).isEmpty());
    // The program's own words, naming the file it meant to write; the
    // model's own text goes to the diagnostic log.
    EXPECT_EQ(Texts(), QStringList{u"Файл \"%1\" не записан.\n"
                                   u"Ошибка при сохранении варианта \"сбой\". Вариант остается открытым, его "
                                   u"изменения не сохранены."_s.arg(QDir::toNativeSeparators(VariantPath(1)))});
    EXPECT_TRUE(AppConfig::DiagLogString().contains(u"Stream write error"_s)) << AppConfig::DiagLogString().toStdString();
}

// A disk that fails part of the way through the file (the first byte, the
// middle, the last byte that makes it whole), or that takes the whole new
// file and then refuses to put it in the old one's place (full, no rights,
// read-only): the file saved before stays as it was, the user reads which
// file was not written and why, and the variant keeps its changes to be
// saved again.
TEST_F(VariantCommandsTest, ASaveOnAFailingDiskKeepsTheOldFileAndTheChanges)
{
    StoreFile({.VarNum = 7}, u"семь"_s);
    TProject *p = OpenVariant(Manager, {.VarNum = 7}, u"семь"_s);
    p->SetModified(true);
    // This save makes the reference content: the bytes compared later are those of this manager,
    // read after the save and not after StoreFile.
    ASSERT_TRUE(StoreProject(p));
    QFile saved(VariantPath(7));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray old = saved.readAll();
    saved.close();
    const qint64 size = old.size();
    // Makes sure that the three failure points are distinct and lie well apart. A file of 1001
    // bytes would fail at 0, 500 and 1000, the last one byte short of the whole.
    ASSERT_GT(size, 1000);
    for (const DiskFailure &f : DiskFailures({0, size / 2, size - 1})) {
        SCOPED_TRACE(f);
        Messages.Clear();
        p->SetModified(true);
        ASSERT_TRUE(p->GetDirty());
        // The failure covers just the call inside the lambda; the comparisons that follow read the
        // disk as it is.
        OnFailingDisk(f, [&] { EXPECT_FALSE(StoreProject(p)); });
        EXPECT_EQ(Texts(), QStringList{u"Файл \"%1\" не записан: %2. Прежнее содержимое файла не изменено.\n"
                                       u"Ошибка при сохранении варианта \"семь\". Вариант остается открытым, его "
                                       u"изменения не сохранены."_s.arg(QDir::toNativeSeparators(VariantPath(7)),
                                                                         f.Reason)});
        EXPECT_TRUE(p->GetDirty());
        EXPECT_FALSE(p->GetStoring());
        EXPECT_EQ(p->GetVarNum(), 7);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        // Compares every byte, so a file that was cut short or partly overwritten fails here even
        // if its size is right.
        EXPECT_EQ(saved.readAll(), old);
        saved.close();
        // No temporary file stays; the lock is that of the variant, open here.
        EXPECT_EQ(QDir(m_dir.path() + u"/Variants"_s).entryList({u"*000007*"_s}, QDir::Files | QDir::Hidden),
                  (QStringList{u"000007.var"_s, u"000007.var.lock"_s}));
    }
    // The disk that takes the file again takes the save.
    Messages.Clear();
    // No SetModified before this call: the variant is still dirty from the last failure, and that
    // alone must be enough for a new save.
    EXPECT_TRUE(StoreProject(p));
    EXPECT_FALSE(p->GetDirty());
}

TEST_F(VariantCommandsTest, AnIndexThatCannotBeWrittenReachesTheSaveMessage)
{
    // 4096 bytes of "x" stand where the index should be. The variant's own file can be written, so
    // the failure comes from the second file the command has to deal with.
    QFile index(GetVarInfoFileName());
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(QByteArray(4096, 'x'));
    index.close();
    TProject *p = OpenVariant(Manager, {.VarNum = -1}, u"индекс"_s);
    EXPECT_FALSE(StoreProject(p));
    ASSERT_EQ(Messages.Count(), 1);
    EXPECT_EQ(Messages.Last().Text, u"Файл \"%1\" не записан.\nОшибка при сохранении варианта \"индекс\". Вариант "
                                    u"остается открытым, его изменения не сохранены."_s.arg(
                                        QDir::toNativeSeparators(VariantPath(1))));
    // The message gives no reason, so the log has to name the place where the failure was caught.
    EXPECT_TRUE(AppConfig::DiagLogString().contains(u"StoreProject"_s)) << AppConfig::DiagLogString().toStdString();
    // A variant file without its index entry would count as half stored, so the new file is taken
    // away again.
    EXPECT_FALSE(QFileInfo::exists(VariantPath(1)));
}

TEST_F(VariantCommandsTest, ANumberOfADeletedVariantCarriesNoDocument)
{
    const QString document = m_dir.path() + u"/Смета.docx"_s;
    QFile doc(document);
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.write("PK document");
    doc.close();
    StoreFile({.VarNum = 11}, u"одиннадцать"_s);
    StoreFile({.VarNum = 12}, u"двенадцать"_s);
    // The index is keyed by the variant number, so an entry that outlives its variant would attach
    // the document to whichever variant gets the number next.
    AddVarInfo(12, document);
    // A second entry left behind by a file deleted by hand.
    AddVarInfo(13, document);

    ChosenNumber = 12;
    // The answer is queued before the command, because the question is asked and answered inside
    // the call.
    Messages.Answer(mrYes);
    DeleteProject(&Manager);
    EXPECT_FALSE(QFileInfo::exists(VariantPath(12)));
    EXPECT_TRUE(GetVarInfo(12).isEmpty());

    // The next run numbers from the files again.
    SetMaxVariantNumber(-1);
    // With 12 deleted, 11 is the highest file left, so the next two numbers are 12 and 13. The
    // first lost its entry through the deletion; the second still has a stale one that the store
    // must clear.
    for (int expected : {12, 13}) {
        TProject *p = OpenVariant(Manager, {.VarNum = -1}, u"новый %1"_s.arg(expected));
        ASSERT_TRUE(StoreProject(p));
        EXPECT_EQ(p->GetVarNum(), expected);
        EXPECT_TRUE(GetVarInfo(expected).isEmpty());
        // Reads the stored file afresh, so the check covers what was written and not just the
        // variant in memory.
        TestVariant reread(VariantPath(expected));
        EXPECT_TRUE(reread.Project->WordDocumentName().isEmpty());
    }
}

TEST_F(VariantCommandsTest, SaveAllShowsOneMessagePerVariantInListOrder)
{
    for (int i = 1; i <= 3; ++i)
        OpenVariant(Manager, {.VarNum = -1}, u"вариант %1"_s.arg(i))->SetModified(true);
    SaveAllProjects(&Manager);
    EXPECT_EQ(Texts(), (QStringList{u"Вариант \"вариант 1\" успешно сохранен."_s,
                                    u"Вариант \"вариант 2\" успешно сохранен."_s,
                                    u"Вариант \"вариант 3\" успешно сохранен."_s}));
    // The numbers follow the list order as the messages do: the variants at positions 0, 1 and 2
    // get 1, 2 and 3.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Manager.GetProjects(i)->GetVarNum(), i + 1);
}

TEST_F(VariantCommandsTest, SaveAsTakesTheTypedNameAndAsNewTheNextNumber)
{
    StoreFile({.VarNum = 5}, u"пять"_s);
    TProject *p = OpenVariant(Manager, {.VarNum = 5}, u"пять"_s);
    TypedName = u"копия"_s;
    SaveCurrentProjectAs(&Manager);
    // Read as enterprise 3 (the recipe's default), variant 5, replacing allowed, a new number
    // preset.
    EXPECT_EQ(Services.Log.last(), u"save as 3 5 denied 0 new 1"_s);
    // 5 is the highest number in the folder, so saving as new gives 6, and the open variant itself
    // moves to that number.
    EXPECT_EQ(p->GetVarNum(), 6);
    EXPECT_EQ(p->GetPrjName(), u"копия"_s);
    EXPECT_EQ(ViewManagerOf(Manager, p)->Of(VmUpdateCaption).size(), 1u);
    TestVariant reread(VariantPath(6));
    EXPECT_EQ(reread.Project->GetPrjName(), u"копия"_s);

    // Replacing keeps the number; cancelling changes nothing.
    ChooseAsNew = false;
    TypedName = u"копия 2"_s;
    SaveCurrentProjectAs(&Manager);
    EXPECT_EQ(p->GetVarNum(), 6);
    TypedName.clear();
    // The empty name cancels the dialog, so the name from the save before, "копия 2", has to
    // survive.
    SaveCurrentProjectAs(&Manager);
    EXPECT_EQ(p->GetPrjName(), u"копия 2"_s);

    // Without a number the replace choice is denied.
    TProject *q = OpenVariant(Manager, {.VarNum = -1}, u"без номера"_s);
    // TypedName is still empty, so this dialog is cancelled as well; what matters is the state it
    // was offered with.
    SaveCurrentProjectAs(&Manager);
    EXPECT_EQ(Services.Log.last(), u"save as 3 %1 denied 1 new 1"_s.arg(q->GetVarNum()));
}

TEST_F(VariantCommandsTest, TheCloseQuestionSavesACopyUnderTheNameTypedForIt)
{
    // Connects the close question to the saving command. The hooks are global, which is why the
    // save hook is taken out again below.
    InstallProjectCommandHooks();
    TProject *p = OpenVariant(Manager, {.VarNum = -1}, u"копия"_s);
    // Marked as a copy, the variant is not saved silently: the name is asked for first, and
    // TypedName supplies it.
    p->SetSecondary(true);
    p->SetModified(true);
    TypedName = u"новое имя"_s;
    Messages.Answer(mrYes);
    // A query with an effect: it asks whether to save, and on yes runs the save before it returns.
    // EXPECT is used so that the hook is removed even if this fails.
    EXPECT_TRUE(p->GetCanClose());
    ProjectHooks().SaveProject = nullptr;
    EXPECT_EQ(p->GetPrjName(), u"новое имя"_s);
    EXPECT_EQ(p->GetVarNum(), 1);
    // Once stored under its own name and number it is no longer treated as a copy.
    EXPECT_FALSE(p->GetSecondary());
    EXPECT_TRUE(QFileInfo::exists(VariantPath(1)));
}

// ---- opening and deleting -------------------------------------------------------------------

TEST_F(VariantCommandsTest, OpeningAVariantFileMakesItCurrentWithItsFirstWindow)
{
    StoreFile({.VarNum = 7, .EntNum = 4}, u"седьмой"_s);
    Manager.SetCurrentEnterprise(4);
    ChosenNumber = 7;
    // The log is compared as a whole further down, so entries from the preparation must not be in
    // it.
    Services.Log.clear();
    // The organisation manager knows the enterprise under a new name now.
    ProjectFileHooks().RefreshEnterpriseCard = [](TProjectCreateStruct *P) {
        P->PrjEntName.Set(u"АО \"Ромашка\"");
        return P->PrjEntNum == 4;
    };
    TProject *p = OpenProject(&Manager);
    // Removed before the first ASSERT, since a failing ASSERT leaves the function and the global
    // hook would stay on for later tests.
    ProjectFileHooks().RefreshEnterpriseCard = nullptr;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetEntName(), u"АО \"Ромашка\""_s);
    EXPECT_EQ(Manager.GetCount(), 1);
    EXPECT_EQ(Manager.CurrentProject(), p);
    EXPECT_EQ(p->GetVarNum(), 7);
    // The name now differs from the one in the file, yet a refreshed enterprise card must not
    // count as a change made by the user.
    EXPECT_FALSE(p->GetDirty());
    EXPECT_EQ(Manager.GetCurrentEnterprise(), 4);
    // The order matters: the choice comes first, then the view manager is made, and the first
    // window opens last.
    EXPECT_EQ(Services.Log, (QStringList{u"choose to open 4"_s, u"view manager"_s, u"first view"_s}));
    // The version is global while a file is read; left at the file's value it would affect
    // whatever is streamed next.
    EXPECT_EQ(StreamFormatVersion, 0);

    // Cancelled: nothing happens.
    ChosenNumber = -1;
    EXPECT_EQ(OpenProject(&Manager), nullptr);
    EXPECT_EQ(Manager.GetCount(), 1);
}

// Another copy of the program has the variant open: here it opens read-only,
// with a message that says so and names the file, and it is neither saved
// nor deleted over the other copy. Once that copy is gone (killed, its lock
// file left behind) the variant opens for editing again.
TEST_F(VariantCommandsTest, AVariantOpenInAnotherCopyOpensReadOnlyAndIsNotWrittenOver)
{
    StoreFile({.VarNum = 7, .EntNum = 4}, u"седьмой"_s);
    // Taken before anything is opened, as the reference for the comparison below. If the file
    // cannot be read the result is empty and that comparison fails.
    const QByteArray stored = [&] {
        QFile f(VariantPath(7));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ChosenNumber = 7;
    // The holder must have the lock before the variant is opened here, otherwise this manager
    // would get it first.
    auto holder = std::make_unique<TLockHolder>(VariantPath(7));
    ASSERT_TRUE(holder->Held());

    TProject *p = OpenProject(&Manager);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->GetROnly());
    // Reading only also closes the way through "save as" for the current variant.
    EXPECT_FALSE(Manager.CanStoreProjectAs());
    ASSERT_EQ(Messages.Count(), 1);
    EXPECT_EQ(Messages.Last().Kind, mdtWarning);
    EXPECT_EQ(Messages.Last().Text, ReadOnlyVariantText(TVariantLock::HeldElsewhere, u"седьмой"_s, VariantPath(7)));
    EXPECT_TRUE(Messages.Last().Text.contains(QDir::toNativeSeparators(VariantPath(7))));

    p->SetModified(true);
    EXPECT_FALSE(StoreProject(p));
    EXPECT_EQ(Messages.Last().Text, u"Вариант \"седьмой\" открыт только для чтения: сохранить его нельзя."_s);
    // Deleting it here is refused too.
    Messages.Answer(mrYes);
    DeleteProject(&Manager);
    EXPECT_TRUE(Messages.Last().Text.contains(u"открыт в другой копии программы"_s)) << Messages.Last().Text.toStdString();
    QFile after(VariantPath(7));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), stored);
    EXPECT_EQ(Manager.GetCount(), 1);
    // Closing a read-only variant asks nothing.
    const int asked = Messages.Count();
    Manager.CloseProject(p);
    EXPECT_EQ(Manager.GetCount(), 0);
    EXPECT_EQ(Messages.Count(), asked);

    // Ends the holder without letting it tidy up, so its lock file stays behind and has to be
    // recognised as abandoned.
    holder->Kill();
    Messages.Clear();
    p = OpenProject(&Manager);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->GetROnly());
    EXPECT_EQ(Messages.Count(), 0);
    p->SetModified(true);
    EXPECT_TRUE(StoreProject(p));
    // This copy holds the lock now: another one would open the variant read-only.
    EXPECT_TRUE(HoldsVariantLock(p, VariantPath(7)));
}

// A variant folder that cannot be written: the variant opens read-only, and
// the message names the folder.
TEST_F(VariantCommandsTest, AVariantInAFolderThatCannotBeWrittenOpensReadOnly)
{
    StoreFile({.VarNum = 7, .EntNum = 4}, u"седьмой"_s);
    // Made after StoreFile, which needs to write into the same folder.
    TReadOnlyFolder readOnly(m_dir.path() + u"/Variants"_s);
    // Some accounts, such as root, are not bound by folder permissions; without a folder that
    // really refuses writing there is nothing to test.
    if (!readOnly.Made())
        GTEST_SKIP() << "neither the permissions nor the immutable attribute keep this user out of a folder here";
    ChosenNumber = 7;
    TProject *p = OpenProject(&Manager);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->GetROnly());
    ASSERT_EQ(Messages.Count(), 1);
    EXPECT_EQ(Messages.Last().Text, ReadOnlyVariantText(TVariantLock::NotWritable, u"седьмой"_s, VariantPath(7)));
    EXPECT_TRUE(Messages.Last().Text.contains(QDir::toNativeSeparators(m_dir.path() + u"/Variants"_s)));
    // No lock file can be created here, so the reason reported must be the folder and not another
    // copy of the program.
    EXPECT_FALSE(QFile::exists(VariantPath(7) + u".lock"_s));
}

// A copy of a variant made by a change of its characteristics takes the
// variant's place and its lock: the copy is saved over the variant's file.
TEST_F(VariantCommandsTest, TheLockOfAVariantFollowsItsNumberWithinOneCopy)
{
    StoreFile({.VarNum = 7, .EntNum = 4}, u"седьмой"_s);
    ChosenNumber = 7;
    TProject *p = OpenProject(&Manager);
    ASSERT_NE(p, nullptr);
    // The second entry has the same number as the first, whose lock is already held by this
    // manager.
    TProject *copy = OpenVariant(Manager, {.VarNum = 7, .EntNum = 4}, u"копия"_s);
    copy->SetModified(true);
    EXPECT_TRUE(StoreProject(copy));
    EXPECT_TRUE(HoldsVariantLock(copy, VariantPath(7)));
    // Closing the former holder must not remove the lock file, since the lock has passed to the
    // copy.
    Manager.CloseProject(p);
    EXPECT_TRUE(QFile::exists(VariantPath(7) + u".lock"_s));
    Manager.CloseProject(copy);
    // The last entry of the number is closed, so the lock file goes with it.
    EXPECT_FALSE(QFile::exists(VariantPath(7) + u".lock"_s));
}

TEST_F(VariantCommandsTest, AnOldTradeVariantTakesItsGoodsSectionsFromTheTemplateAndLeavesOneEntry)
{
    const QStringList trade = {u"TestInputFamily"_s,   u"TestSumFamily"_s,    u"TestTradeFamily35"_s,
                               u"TestTradeFamily1"_s,  u"TestTradeFamily3"_s, u"TestTradeFamily11"_s};
    // Every kind of set gets the same six classes, so the result does not depend on the kind under
    // which the old file is read.
    for (int k = 0; k < kFamilySetCount; ++k)
        FamilySet(TFamilySetKind(k)) = trade;
    {
        // The block ends the template's manager before the old variant is opened, so the sections
        // can come from the template file alone.
        QDir(m_dir.path()).mkpath(u"Templates"_s);
        ScriptedManagerServices other;
        TProjectManager manager;
        TProject *pattern = OpenVariant(manager, {.Kind = etTRADE, .VarNum = -1}, u"шаблон"_s);
        ASSERT_NE(pattern->GetFamilies(35), nullptr);
        // Templates are written as variants being created: without an enterprise card.
        pattern->SetIsCreateNewProject(true);
        pattern->SaveToFile(m_dir.path() + u"/Templates/FactTradeInput.FCT"_s);
    }
    QFile old(VariantPath(12));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Built byte by byte in format version 11, because the present writer does not produce files
    // this old.
    old.write(HandMadeVariant({.Version = 11, .Kind = etTRADE}));
    old.close();

    ChosenNumber = 12;
    TProject *p = OpenProject(&Manager);
    ASSERT_NE(p, nullptr) << Texts().join(u'\n').toStdString();
    // The template has to be opened to take its sections, but it must not remain in the list
    // beside the variant.
    EXPECT_EQ(Manager.GetCount(), 1);
    for (qint16 number : {35, 1, 3, 11}) {
        TFamily *family = p->GetFamilies(number);
        ASSERT_NE(family, nullptr) << number;
        // The sections must have changed owner. Still belonging to the template they would vanish
        // when it is closed.
        EXPECT_EQ(family->Owner(), p);
    }
    // Two common families and four goods sections make six; a section added twice would raise the
    // count.
    EXPECT_EQ(p->GetCount(), trade.size());
}

TEST_F(VariantCommandsTest, AnUnreadableVariantIsReportedAndLeavesNothingOpen)
{
    StoreFile({.VarNum = 7}, u"седьмой"_s);
    ChosenNumber = 7;
    // Replaces the fixture's dialog with one that accepts a path in a folder that does not exist,
    // as if the file had vanished after it was listed.
    Services.Services.ChooseVariant = [](const TVariantList &, TVarInfo &Info, bool) {
        Info.VarNum = 7;
        Info.FileName = QDir::tempPath() + u"/no-such-dir/000007.var"_s;
        return true;
    };
    EXPECT_EQ(OpenProject(&Manager), nullptr);
    EXPECT_EQ(Manager.GetCount(), 0);
    EXPECT_EQ(Messages.Count(), 1);
    // The global version has to be put back on the failing path as well.
    EXPECT_EQ(StreamFormatVersion, 0);
}

TEST_F(VariantCommandsTest, DeletingClosesEveryEntryOfTheNumberWithoutAsking)
{
    StoreFile({.VarNum = 12}, u"двенадцать"_s);
    TProject *a = OpenVariant(Manager, {.VarNum = 12}, u"a"_s);
    // The entry of 13 stands between the two of 12. Closing the first moves the other from
    // position 2 to 1, so a loop that walks forward over the shrinking list could miss it.
    OpenVariant(Manager, {.VarNum = 13}, u"b"_s);
    TProject *c = OpenVariant(Manager, {.VarNum = 12}, u"c"_s);
    // Both entries have unsaved changes, so closing them in the usual way would bring up two more
    // questions.
    a->SetModified(true);
    c->SetModified(true);
    ChosenNumber = 12;
    Messages.Answer(mrYes);
    DeleteProject(&Manager);
    EXPECT_EQ(Messages.Count(), 1); // the confirmation only
    // The name comes from the stored file, not from the open entries "a" and "c".
    EXPECT_EQ(Messages.Last().Text, u"Вы уверены, что хотите удалить вариант \"двенадцать\" для предприятия "
                                    u"\"ООО \"Ромашка\"\"?"_s);
    ASSERT_EQ(Manager.GetCount(), 1);
    EXPECT_EQ(Manager.GetProjects(0)->GetPrjName(), u"b"_s);

    // Not confirmed: nothing is deleted.
    StoreFile({.VarNum = 13}, u"тринадцать"_s);
    ChosenNumber = 13;
    Messages.Answer(mrNo);
    DeleteProject(&Manager);
    EXPECT_TRUE(QFileInfo::exists(VariantPath(13)));
    EXPECT_EQ(Manager.GetCount(), 1);
}

// ---- changing characteristics ----------------------------------------------------------------

TEST_F(VariantCommandsTest, ANameOnlyChangeKeepsTheNumberAndNothingChangedDoesNothing)
{
    TProject *p = OpenVariant(Manager, {.VarNum = 12}, u"старое"_s);
    TTholmirStub &wizard = TholmirStub();
    // The stub hands back the characteristics unchanged. Null means that no copy was made.
    EXPECT_EQ(CorrectProject(&Manager), nullptr);
    EXPECT_EQ(wizard.SeenMode, kWizardChangeVariant);
    EXPECT_FALSE(p->GetDirty());
    EXPECT_TRUE(ViewManagerOf(Manager, p)->Of(VmUpdateCaption).empty());

    // The wizard's buffer holds single-byte CP1251 text ended by a zero, so the five letters take
    // six bytes.
    std::strcpy(wizard.NewName, Cp1251::Encode(u"новое").constData());
    // Null again although the name did change: the change was made in place, so the result tells
    // about a copy and not about success.
    EXPECT_EQ(CorrectProject(&Manager), nullptr);
    EXPECT_EQ(Manager.CurrentProject(), p);
    EXPECT_EQ(p->GetPrjName(), u"новое"_s);
    EXPECT_EQ(p->GetVarNum(), 12);
    EXPECT_TRUE(p->GetDirty());
    EXPECT_EQ(ViewManagerOf(Manager, p)->Of(VmUpdateCaption).size(), 1u);
}

TEST_F(VariantCommandsTest, APeriodChangeMakesACopyThatTakesTheWindows)
{
    TProject *p = OpenVariant(Manager, {.VarNum = 12}, u"год"_s);
    TTholmirStub &wizard = TholmirStub();
    // Moving the end of the period is more than a change of name, so the command builds a copy
    // instead of editing the variant.
    wizard.NewToTime = EncodeDate(2013, 7, 1);
    Services.Log.clear();
    TProject *copy = CorrectProject(&Manager);
    ASSERT_NE(copy, nullptr);
    // One entry, not two: the copy has taken the place of its origin.
    ASSERT_EQ(Manager.GetCount(), 1);
    EXPECT_EQ(Manager.CurrentProject(), copy);
    // The copy carries the number of its origin, which its first save may replace.
    EXPECT_EQ(copy->GetVarNum(), 12);
    EXPECT_TRUE(copy->GetSecondary());
    EXPECT_EQ(copy->GetPrjName(), u"год"_s);
    EXPECT_EQ(copy->GetRange(), 18);
    // Both variants carry the same name, so the log shows that windows were moved but not which
    // variant went; the pointer comparison at the end settles that.
    EXPECT_TRUE(Services.Log.contains(u"reattach год -> год"_s)) << Services.Log.join(u'|').toStdString();
    EXPECT_TRUE(Services.Log.contains(u"free год"_s));
    EXPECT_EQ(Manager.IndexOfProject(p), -1);
}

// ---- enterprises and counterparties -------------------------------------------------------------

TEST_F(VariantCommandsTest, TheEnterpriseManagerPurgesOnlyEnterprisesDeletedInIt)
{
    StoreFile({.VarNum = 1, .EntNum = 3}, u"три"_s);
    StoreFile({.VarNum = 2, .EntNum = 5}, u"пять"_s);
    StoreFile({.VarNum = 3, .EntNum = 8}, u"восемь"_s); // never listed
    WritePersonList({3, 5});
    OpenVariant(Manager, {.VarNum = 1, .EntNum = 3}, u"три"_s);
    OpenVariant(Manager, {.VarNum = 2, .EntNum = 5}, u"пять"_s);

    TOrvalenStub &stub = OrvalenStub();
    stub.Choice.iOrgID = 3;
    stub.Choice.Result = omrSelect;
    // No deletion reported: nothing closes, nothing goes.
    EXPECT_TRUE(ManageEnterprises(&Manager));
    EXPECT_EQ(Manager.GetCount(), 2);

    // "D" is the flag by which the library reports that something was deleted.
    stub.Choice.szFlags.Set(u"D");
    // Runs while the dialog is open, so the list is read as {3, 5} before and as {3} after. The
    // difference is 5, and variant 2 goes. Enterprise 8 was in neither list, so its variant stays.
    stub.DuringDialog = [] { WritePersonList({3}); };
    EXPECT_TRUE(ManageEnterprises(&Manager));
    EXPECT_FALSE(QFileInfo::exists(VariantPath(2)));
    EXPECT_TRUE(QFileInfo::exists(VariantPath(1)));
    EXPECT_TRUE(QFileInfo::exists(VariantPath(3)));
    ASSERT_EQ(Manager.GetCount(), 1);
    EXPECT_EQ(Manager.GetProjects(0)->GetEntNum(), 3);
    EXPECT_EQ(Manager.GetCurrentEnterprise(), 3);

    // Closed with "Закрыть" after a deletion: nothing chosen, the deletion
    // saved and reported, and its variants go all the same.
    stub.OrgsManagerAnswer = 0;
    // Now the list goes from {3} to empty, so enterprise 3 and its variant 1 go.
    stub.DuringDialog = [] { WritePersonList({}); };
    // False says that no enterprise was chosen; the purge must not depend on that result.
    EXPECT_FALSE(ManageEnterprises(&Manager));
    EXPECT_FALSE(QFileInfo::exists(VariantPath(1)));
    EXPECT_TRUE(QFileInfo::exists(VariantPath(3)));
    EXPECT_EQ(Manager.GetCount(), 0);
}

TEST_F(VariantCommandsTest, AnEnterpriseListThatFailsToReadPurgesNothing)
{
    StoreFile({.VarNum = 1, .EntNum = 3}, u"три"_s);
    OpenVariant(Manager, {.VarNum = 1, .EntNum = 3}, u"три"_s);
    WritePersonList({3});
    TOrvalenStub &stub = OrvalenStub();
    stub.Choice.szFlags.Set(u"D");
    // Overwrites the list with bytes that are no table. Were a failed reading taken for an empty
    // list, enterprise 3 would look deleted and its variant would be purged.
    stub.DuringDialog = [] {
        QFile list(GetPersonListFileName());
        list.open(QIODevice::WriteOnly);
        list.write(QByteArray(2048, 'x'));
    };
    // The choice itself went through, so the command still succeeds.
    EXPECT_TRUE(ManageEnterprises(&Manager));
    EXPECT_TRUE(QFileInfo::exists(VariantPath(1)));
    EXPECT_EQ(Manager.GetCount(), 1);
}

TEST_F(VariantCommandsTest, TheCounterpartyDirectoryGetsTheVariantAndRefreshesItsWindows)
{
    InstallCustomerDirectoryHooks();
    {
        // Without the customers library beside the program the directory cannot open.
        QTemporaryDir noLibraries;
        SetLibraryFolder(noLibraries.path());
        EXPECT_THROW(ManageCustomers(nullptr), Exception);
        // Put back before the block ends, because the temporary folder is deleted there and the
        // rest of the test needs the stub library.
        SetLibraryFolder(StubLibraryFolder("complete"));
    }
    TProject *p = OpenVariant(Manager, {.Kind = etTRADE, .VarNum = 12, .EntNum = 4}, u"торговля"_s);
    TGrendalStub &stub = GrendalStub();
    // False stands for a directory closed without changes: the library still receives the
    // variant's data, but no window is refreshed.
    stub.Answer = false;
    ManageCustomers(p);
    EXPECT_EQ(stub.Seen.OrgId, 4);
    EXPECT_EQ(stub.Seen.PrjId, 12);
    EXPECT_EQ(stub.Seen.CalcType, etTRADE);
    EXPECT_EQ(QString::fromUtf16(stub.SeenOrgName), u"ООО \"Ромашка\""_s);
    EXPECT_TRUE(ViewManagerOf(Manager, p)->Of(VmUpdateOtherViews).empty());
    stub.Answer = true;
    ManageCustomers(p);
    EXPECT_EQ(ViewManagerOf(Manager, p)->Of(VmUpdateOtherViews).size(), 1u);
    // The directory can be opened without a variant; the library is then given -1 for both numbers
    // and no partner list.
    ManageCustomers(nullptr);
    EXPECT_EQ(stub.Seen.OrgId, -1);
    EXPECT_EQ(stub.Seen.PrjId, -1);
    EXPECT_EQ(stub.Seen.PartnerList, nullptr);

    // Without the partners' hook the command opens nothing and refreshes nothing.
    ProjectCommandHooks().ChooseCustomers = nullptr;
    // A value that neither call above would leave: with the variant it would turn into 4, without
    // one into -1. Staying at 0 shows that the library was not called.
    stub.Seen.OrgId = 0;
    ManageCustomers(p);
    EXPECT_EQ(stub.Seen.OrgId, 0);
    EXPECT_EQ(ViewManagerOf(Manager, p)->Of(VmUpdateOtherViews).size(), 1u);
}

// ---- documents and standard items ----------------------------------------------------------------

TEST_F(VariantCommandsTest, ATakenDocumentNameIsAskedAgain)
{
    const QString folder = GetDocumentsFolder();
    // The name is free, so the path comes back without a question.
    EXPECT_EQ(ChooseAttachedDocumentPath(u"Смета.docx"_s), folder + u"/Смета.docx"_s);
    QFile taken(folder + u"/Смета.docx"_s);
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    NewDocName = u"Смета 2.docx"_s;
    EXPECT_EQ(ChooseAttachedDocumentPath(u"Смета.docx"_s), folder + u"/Смета 2.docx"_s);
    EXPECT_EQ(Messages.Last().Text, u" Файл с таким именем уже существует!\n Необходимо изменить имя файла!"_s);
    NewDocName.clear();
    // The name is still taken and the user gives up, which the empty path tells the caller.
    EXPECT_TRUE(ChooseAttachedDocumentPath(u"Смета.docx"_s).isEmpty());
    // Three calls but two questions: the first found its name free.
    EXPECT_EQ(Services.Log.count(u"new name for Смета.docx"_s), 2);
}

// A full disk, or one that takes the attached document and refuses to put
// it in place, costs the user the document, not the variant: it opens, and
// the message names the document's file, the reason and that it was not
// saved. A disk with room takes it at the next opening.
TEST_F(VariantCommandsTest, AVariantWhoseDocumentTheDiskRefusesOpensWithoutIt)
{
    const QString document = m_dir.path() + u"/Смета.docx"_s;
    QFile doc(document);
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.write(QByteArray(5000, 'd'));
    doc.close();
    {
        ScriptedManagerServices other;
        TProjectManager manager;
        TProject *v = OpenVariant(manager, {.VarNum = 7, .EntNum = 4}, u"с документом"_s);
        // The document goes into the variant's file when it is saved, so opening the variant can
        // offer to write it out again.
        v->SetWordDocumentName(document);
        v->SaveToFile(VariantPath(7));
    }
    Manager.SetCurrentEnterprise(4);
    ChosenNumber = 7;
    const QString landed = GetDocumentsFolder() + u"/Смета.docx"_s;
    // 1000 lies inside the document's 5000 bytes, so the failure strikes while it is being
    // written.
    for (const DiskFailure &c : DiskFailures({1000})) {
        SCOPED_TRACE(c);
        Messages.Clear();
        // Queued anew on each pass, because the question about the document is asked at every
        // opening.
        Messages.Answer(mrOk);
        TProject *p = nullptr;
        OnFailingDisk(c, [&] { p = OpenProject(&Manager); });
        ASSERT_NE(p, nullptr) << Texts().join(u'\n').toStdString();
        EXPECT_EQ(p->GetPrjName(), u"с документом"_s);
        EXPECT_EQ(Manager.CurrentProject(), p);
        // The variant must not name a document that never reached the disk.
        EXPECT_TRUE(p->WordDocumentName().isEmpty());
        EXPECT_EQ(Texts(), (QStringList{u"К варианту прикреплен файл \"Смета.docx\". Сохранить его на диск?"_s,
                                        u"Файл \"%1\" не записан: %2.\nПрикрепленный к варианту документ "
                                        u"\"Смета.docx\" не сохранен на диск."_s.arg(QDir::toNativeSeparators(landed),
                                                                                    c.Reason)}));
        // Neither a part of the document nor a hidden temporary file may be left.
        EXPECT_TRUE(QDir(GetDocumentsFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        // The next pass has to open the variant from its file again.
        Manager.CloseAllProjects(true);
    }
    Messages.Clear();
    Messages.Answer(mrOk);
    TProject *p = OpenProject(&Manager);
    ASSERT_NE(p, nullptr);
    // The name now points to the copy in the documents folder, not to the path the document was
    // attached from.
    EXPECT_EQ(p->WordDocumentName(), landed);
    QFile kept(landed);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray(5000, 'd'));
}

TEST_F(VariantCommandsTest, StandardItemsFromATableAndFromTheGlobalFamily)
{
    TProject *p = OpenVariant(Manager, {}, u"строки"_s);
    auto *family = new TestExtraFamily(p);
    // This family has no standard items for operation 12, so the call must leave it empty and not
    // fail.
    CreateOperationEcoItems(family, 12);
    EXPECT_EQ(family->GetCount(), 0);

    TEcoItemCreateStruct rows[2];
    rows[0].ItemGroupNo = 16;
    rows[0].ItemIdentNo = 26;
    rows[0].ItemName = u"Доходы"_s;
    rows[0].ItemParentGroupNo = 16;
    rows[0].ItemParentIdentNo = 100;
    rows[0].ItemOrder = 10;
    rows[1].ItemGroupNo = 32;
    rows[1].ItemIdentNo = 27;
    rows[1].ItemName = u"Убытки"_s;
    // The last argument is the highest index and not the count: 1 covers rows 0 and 1, which gives
    // the two items expected below.
    CreateEcoItemsFromTable(family, u"RecordedEcoItem"_s, rows, 1);
    ASSERT_EQ(family->GetCount(), 2);
    // The cast succeeds only if the items were made from the class named in the call.
    auto *first = dynamic_cast<RecordedEcoItem *>(family->GetItems(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name, u"Доходы"_s);
    EXPECT_EQ(first->Parent, (std::pair<qint16, qint16>{16, 100}));
    EXPECT_EQ(first->Order, 10);
    EXPECT_EQ(dynamic_cast<RecordedEcoItem *>(family->GetItems(1))->Name, u"Убытки"_s);

    // The global family is made further down, so there is nothing to copy yet and the count stays
    // at 2.
    CreateItemsFromGlobalFamily(family, QString());
    EXPECT_EQ(family->GetCount(), 2);

    // The global family of the same number gives its items, in order.
    auto *global = new TestTreeFamily(Manager.GetFamilyManager(), 10050);
    for (const char16_t *name : {u"Первая", u"Вторая"}) {
        auto *item = new RecordedEcoItem(global);
        item->Name = QString::fromUtf16(name);
        item->Group = 1;
        // The item has joined its owner in the constructor, so the count already includes it: the
        // first gets 1, the second 2.
        item->Ident = qint16(global->GetCount());
    }
    CreateItemsFromGlobalFamily(family, u"RecordedEcoItem"_s);
    // The new items are appended: two from the table and two from the global family, the latter at
    // positions 2 and 3.
    ASSERT_EQ(family->GetCount(), 4);
    EXPECT_EQ(dynamic_cast<RecordedEcoItem *>(family->GetItems(2))->Name, u"Первая"_s);
    EXPECT_EQ(dynamic_cast<RecordedEcoItem *>(family->GetItems(3))->Name, u"Вторая"_s);
    EXPECT_EQ(dynamic_cast<RecordedEcoItem *>(family->GetItems(3))->Ident, 2);
}

} // namespace

namespace {

TEST_F(VariantCommandsTest, TheChosenOpenVariantBecomesCurrent)
{
    TProject *first = OpenVariant(Manager, {.VarNum = 1}, u"первый"_s);
    OpenVariant(Manager, {.VarNum = 2}, u"второй"_s);
    int answer = -1;
    bool confirm = false;
    // The locals are captured by reference, so the assignments below change the answer of this one
    // function.
    Services.Services.ChooseActiveProject = [&](TProjectManager *, int &Selected) {
        Selected = answer;
        return confirm;
    };
    answer = 0;
    // Position 0 is filled in although the dialog returns false; the command has to go by the
    // result and ignore the position.
    SelectActiveProject(&Manager); // cancelled
    EXPECT_TRUE(ViewManagerOf(Manager, first)->Of(VMMakeFirst).empty());
    confirm = true;
    SelectActiveProject(&Manager);
    // Its view manager brings a window of it forward, which makes it current.
    EXPECT_EQ(ViewManagerOf(Manager, first)->Of(VMMakeFirst).size(), 1u);
}

} // namespace
