// The variant information windows driven by keys and clicks: the notes of an
// open variant, the description texts, the read-only window of a stored
// variant, and the documents created, attached, opened and detached through
// the window, with the document index in a folder of the test's own.
#include "shell/ui/ProjectInfoForms.h"

#include "common/ModalDrivers.h"
#include "common/ProjectFixtures.h"
#include "common/ScriptedMessageService.h"
#include "shell/AttachedDocuments.h"
#include "shell/CommentServers.h"
#include "shell/ProjectFiles.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "shell/UserDataFolders.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Runs the variant information windows with typed text, menu clicks and file dialogs, and checks
// three places where a document link can live: the window, the variant and the index file. The
// fixture moves the user data to a temporary folder, records documents that would be opened and
// collects messages. A test prepares its variant, queues its steps with WhenModal and then calls
// the function that shows the window. Steps that open a second dialog need that dialog's answer
// queued first, from inside the window's own steps.
class InfoWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUserDataFolder(Folder.path());
        // Takes the place of starting a real program: the path is noted, and true reports that
        // opening succeeded.
        DocumentOpener() = [this](const QString &Path) {
            Opened.push_back(Path);
            return true;
        };
        // The services are a member of the fixture, so TearDown must put the earlier pointer back
        // before this object goes away.
        FPrevious = SetProjectManagerServices(&Services);
    }
    void TearDown() override
    {
        SetProjectManagerServices(FPrevious);
        DocumentOpener() = nullptr;
        SetUserDataFolder(QString());
    }

    // A file outside the documents folder, as a user keeps one.
    QString ForeignDocument(const QString &Name)
    {
        QDir(Folder.path()).mkpath(u"elsewhere"_s);
        const QString path = Folder.path() + u"/elsewhere/"_s + Name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The contents need not be a real document, because the replaced opener only notes the
        // path.
        file.write("not really a document");
        return path;
    }
    bool IndexExists() const { return QFile::exists(Folder.path() + u"/Variants/VarInfo.dbs"_s); }

    QTemporaryDir Folder;
    ScriptedMessageService Messages;
    // Holds the callbacks the window asks for. Tests that create a document fill in AskNewDocName.
    TProjectManagerServices Services;
    std::vector<QString> Opened;
    TestFamilySets Sets;

private:
    TProjectManagerServices *FPrevious = nullptr;
};

// Opens the document menu under the menu button and clicks one of its entries.
void ClickMenuEntry(TfmPlanInfo *W, QAction *Entry)
{
    QTest::mouseClick(W->buMenu, Qt::LeftButton);
    // The place of an entry is known only once the menu is laid out on the screen, so a menu that
    // failed to open ends the helper here.
    ASSERT_TRUE(W->pmDocument->isVisible());
    QTest::mouseClick(W->pmDocument, Qt::LeftButton, {}, W->pmDocument->actionGeometry(Entry).center());
}

// Answers the next file dialog by typing Path into its name field and pressing Enter.
void WhenFileDialog(const QString &Path)
{
    // Path is captured by value because the steps run later, when this function has already
    // returned.
    WhenModal<QFileDialog>([Path](QFileDialog *d) {
        // This is the object name of the name field in Qt's own file dialog. A native system
        // dialog has no such child.
        auto *name = d->findChild<QLineEdit *>(u"fileNameEdit"_s);
        ASSERT_NE(name, nullptr);
        name->setFocus();
        // A name already proposed in the field would otherwise stay in front of the typed path.
        name->selectAll();
        TypeText(name, Path);
        QTest::keyClick(name, Qt::Key_Return);
    });
}

// Replaces the whole note: Ctrl+A selects the old text and the typing overwrites it. Choosing the
// tab has to put the cursor into the notes, which the assertion checks before keys are sent.
void TypeNotes(TfmPlanInfo *W, const QString &Text)
{
    ClickTab(W->pcInfo, W->tsNotes);
    ASSERT_EQ(QApplication::focusWidget(), W->meNotes);
    QTest::keyClick(W->meNotes, Qt::Key_A, Qt::ControlModifier);
    TypeText(W->meNotes, Text);
}

TEST_F(InfoWindowTest, NotesTypedAndConfirmedAreStoredAndShownAgain)
{
    TestVariant v;
    EXPECT_EQ(v.Project->Notes(), u" ");
    WhenModal<TfmFactInfo>([](TfmFactInfo *w) {
        EXPECT_EQ(w->windowTitle(), u"Информация о варианте по факту");
        // A single blank is no note at all.
        EXPECT_EQ(w->meNotes->toPlainText(), u"");
        // OK stays disabled until something has been edited, and becomes the default button only
        // of use then.
        EXPECT_FALSE(w->OKBtn->isEnabled());
        TypeNotes(w, u"Проверено аудитором"_s);
        EXPECT_TRUE(w->OKBtn->isEnabled());
        EXPECT_TRUE(w->OKBtn->isDefault());
        QTest::mouseClick(w->OKBtn, Qt::LeftButton);
    });
    ShowProjectInfo(v.Project);
    EXPECT_EQ(v.Project->Notes(), u"Проверено аудитором");
    // Closing the variant now asks whether to save the notes.
    EXPECT_TRUE(v.Project->GetDirty());

    // A second window shows that the notes come from the variant and not from the first window.
    WhenModal<TfmFactInfo>([](TfmFactInfo *w) {
        EXPECT_EQ(w->meNotes->toPlainText(), u"Проверено аудитором");
        w->reject();
    });
    ShowProjectInfo(v.Project);
}

// "Закрыть" drops the edited notes, but a document attached meanwhile is the
// variant's document, in the variant and in the index.
TEST_F(InfoWindowTest, CloseKeepsTheAttachedDocumentButNotTheNotes)
{
    TestVariant v;
    const QString doc = ForeignDocument(u"План.docx"_s);
    WhenModal<TfmFactInfo>([&](TfmFactInfo *w) {
        EXPECT_FALSE(w->actOpenDoc->isEnabled());
        EXPECT_FALSE(w->buDocument->isEnabled());
        TypeNotes(w, u"черновик"_s);
        // Queued before the menu click, because the click opens the file dialog and does not
        // return until it is answered.
        WhenFileDialog(doc);
        ClickMenuEntry(w, w->actLinkDoc);
        EXPECT_EQ(w->WordDocName(), doc);
        EXPECT_TRUE(w->buDocument->isEnabled());
        EXPECT_TRUE(w->actUnlinkDoc->isEnabled());
        QTest::mouseClick(w->CloseBtn, Qt::LeftButton);
    });
    ShowProjectInfo(v.Project);
    EXPECT_EQ(v.Project->Notes(), u" ");
    EXPECT_EQ(v.Project->WordDocumentName(), doc);
    // 12 is the number under which the test variant is entered in the index.
    EXPECT_EQ(GetVarInfo(12), doc);
    // Attaching a document also opens it, exactly once.
    EXPECT_EQ(Opened, std::vector<QString>{doc});
    EXPECT_EQ(Messages.Count(), 0);
}

// A variant not stored yet keeps its document only in the window and the
// variant; its document is found at its full path whatever the current folder.
TEST_F(InfoWindowTest, AnUnnumberedVariantNeverTouchesTheIndex)
{
    // Without a number there is no key for an index entry, so the index file must not even be
    // created.
    TestVariant v({.VarNum = kProjectNone});
    const QString doc = ForeignDocument(u"Пояснения.docx"_s);
    WhenModal<TfmFactInfo>([&](TfmFactInfo *w) {
        WhenFileDialog(doc);
        ClickMenuEntry(w, w->actLinkDoc);
        QTest::mouseClick(w->CloseBtn, Qt::LeftButton);
    });
    ShowProjectInfo(v.Project);
    EXPECT_EQ(v.Project->WordDocumentName(), doc);
    EXPECT_FALSE(IndexExists());

    // Makes sure the test can tell the difference: if the document lay in the current folder, a
    // lookup by bare name would succeed as well.
    ASSERT_NE(QDir::currentPath(), QFileInfo(doc).absolutePath());
    // Attaching has already opened the document once. Emptying the list leaves only the opening by
    // the button to be counted.
    Opened.clear();
    WhenModal<TfmFactInfo>([&](TfmFactInfo *w) {
        EXPECT_EQ(w->WordDocName(), doc);
        QTest::mouseClick(w->buDocument, Qt::LeftButton);
        EXPECT_EQ(w->WordDocName(), doc);
        ClickMenuEntry(w, w->actUnlinkDoc);
        EXPECT_EQ(w->WordDocName(), u"");
        QTest::mouseClick(w->CloseBtn, Qt::LeftButton);
    });
    ShowProjectInfo(v.Project);
    EXPECT_EQ(Opened, std::vector<QString>{doc});
    EXPECT_EQ(Messages.Count(), 0);
    EXPECT_EQ(v.Project->WordDocumentName(), u"");
    EXPECT_FALSE(IndexExists());
}

TEST_F(InfoWindowTest, AVanishedDocumentIsReportedAndUnlinked)
{
    TestVariant v;
    const QString doc = ForeignDocument(u"Старый.docx"_s);
    // Entering the link first and then deleting the file leaves an index entry that points to
    // nothing.
    AddVarInfo(12, doc);
    QFile::remove(doc);
    WhenModal<TfmFactInfo>([&](TfmFactInfo *w) {
        EXPECT_EQ(w->WordDocName(), doc);
        // The missing file is noticed on opening, not when the window appears. The click reports
        // it and removes the link from both the window and the index.
        QTest::mouseClick(w->buDocument, Qt::LeftButton);
        EXPECT_EQ(w->WordDocName(), u"");
        EXPECT_FALSE(w->buDocument->isEnabled());
        QTest::mouseClick(w->CloseBtn, Qt::LeftButton);
    });
    ShowProjectInfo(v.Project);
    // An assertion and not an expectation, because the next line reads the last message.
    ASSERT_EQ(Messages.Count(), 1);
    EXPECT_EQ(Messages.Last().Text, u"Файл был удален или переименован!");
    EXPECT_EQ(GetVarInfo(12), u"");
    EXPECT_TRUE(Opened.empty());
}

// A new document is proposed as "<enterprise>-<variant>" made a valid file
// name, written into the documents folder, linked and opened.
TEST_F(InfoWindowTest, ACreatedDocumentIsWrittenLinkedAndOpened)
{
    TestVariant v;
    QString proposed;
    // Path works both ways: it arrives as the proposed bare name and leaves as the full path to
    // write.
    Services.AskNewDocName = [&](QString &Path) {
        proposed = Path;
        Path = GetDocumentsFolder() + u'/' + Path + u".docx"_s;
        return true;
    };
    WhenModal<TfmFactInfo>([&](TfmFactInfo *w) {
        ClickMenuEntry(w, w->actNewDoc);
        QTest::mouseClick(w->CloseBtn, Qt::LeftButton);
    });
    ShowProjectInfo(v.Project);
    // Each quotation mark of ООО "Ромашка" becomes a blank. That gives two blanks before the name
    // and one between it and the hyphen.
    EXPECT_EQ(proposed, u"ООО  Ромашка -Отчёт 2012");
    const QString doc = GetDocumentsFolder() + u"/ООО  Ромашка -Отчёт 2012.docx"_s;
    EXPECT_TRUE(QFileInfo(doc).isFile());
    // No file with the .partial ending may stay beside the finished document.
    EXPECT_FALSE(QFile::exists(doc + u".partial"_s));
    EXPECT_EQ(GetVarInfo(12), doc);
    EXPECT_EQ(v.Project->WordDocumentName(), doc);
    EXPECT_EQ(Opened, std::vector<QString>{doc});
}

TEST_F(InfoWindowTest, ADocumentThatCannotBeWrittenStaysUnlinked)
{
    TestVariant v;
    Services.AskNewDocName = [&](QString &Path) {
        // The folders in this path do not exist, so the document cannot be created there.
        Path = Folder.path() + u"/missing/folder/"_s + Path + u".docx"_s;
        return true;
    };
    WhenModal<TfmFactInfo>([&](TfmFactInfo *w) {
        ClickMenuEntry(w, w->actNewDoc);
        EXPECT_EQ(w->WordDocName(), u"");
        QTest::mouseClick(w->CloseBtn, Qt::LeftButton);
    });
    ShowProjectInfo(v.Project);
    // One message only: the failed write ends the action, with nothing linked and nothing opened.
    ASSERT_EQ(Messages.Count(), 1);
    EXPECT_TRUE(Messages.Last().Text.startsWith(u"Недостаточно прав доступа для записи файла"));
    EXPECT_EQ(GetVarInfo(12), u"");
    EXPECT_TRUE(Opened.empty());
}

// An index that cannot be written is reported, and the link it did not
// record is not shown as the variant's document.
TEST_F(InfoWindowTest, AnIndexThatCannotBeSavedIsReported)
{
    TestVariant v;
    const QString doc = ForeignDocument(u"План.docx"_s);
    // A folder with the index's name stands where the file should be, so the index can be neither
    // read nor written.
    QDir(Folder.path()).mkpath(u"Variants/VarInfo.dbs"_s);
    WhenModal<TfmFactInfo>([&](TfmFactInfo *w) {
        WhenFileDialog(doc);
        ClickMenuEntry(w, w->actLinkDoc);
        EXPECT_EQ(w->WordDocName(), u"");
        QTest::mouseClick(w->CloseBtn, Qt::LeftButton);
    });
    ShowProjectInfo(v.Project);
    // The unreadable index is reported when the window reads it, and the
    // failed write of the link when the document is attached.
    const auto &messages = Messages.Messages();
    // More than one message is expected here, so the test looks for the saving error among them
    // without relying on its position.
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const TMessageRequest &m) {
        return m.Text.endsWith(u"\r\n Ошибка при сохранении в набор данных TdxMemData!");
    }));
    EXPECT_EQ(v.Project->WordDocumentName(), u"");
}

// ---- the description ----

struct FillCase {
    const char *name;
    bool isFact;
    TCalcType kind;
    // Letters that go into the project's flags. In the planning row, no E gives " нет", E alone
    // gives " до начала планирования", and E with e gives " c начала планирования".
    const char *flags;
    TTimeType timeType;
    // The window names the period before this date. February 2012 gives January, the year 2011
    // gives 2010, and August 2012, in the third quarter, gives the second quarter.
    TDateTime from;
    // The end is exclusive: 1 January 2013 shows as December 2012, as the 4th quarter of 2012 or
    // as the year 2012, depending on the time type.
    TDateTime to;
    const char16_t *ecxn;     // null: the row is hidden
    const char16_t *first;
    const char16_t *last;
    const char16_t *begWork = nullptr;  // null: the row is hidden
};

TEST_F(InfoWindowTest, DescriptionTexts)
{
    const FillCase cases[] = {
        {"agro plan, E without e", false, etAGRO, "E", ttMONTH, EncodeDate(2012, 2, 1), EncodeDate(2013, 1, 1),
         u" до начала планирования", u" Января 2012 г.", u" Декабрь 2012 г."},
        {"agro plan, E and e", false, etAGRO, "Ee", ttMONTH, EncodeDate(2012, 2, 1), EncodeDate(2013, 1, 1),
         u" c начала планирования", u" Января 2012 г.", u" Декабрь 2012 г."},
        {"agro plan without E", false, etAGRO, "", ttMONTH, EncodeDate(2012, 2, 1), EncodeDate(2013, 1, 1),
         u" нет", u" Января 2012 г.", u" Декабрь 2012 г."},
        {"yearly fact", true, etPRODUCTION, "", ttYEAR, EncodeDate(2011, 1, 1), EncodeDate(2013, 1, 1), nullptr,
         u" 2010 г.", u" 2012 г."},
        {"quarterly from August", false, etTRADE, "", ttQUARTER, EncodeDate(2012, 8, 1), EncodeDate(2013, 1, 1),
         nullptr, u" 2-го квартала 2012 г.", u" 4-й квартал 2012 г."},
        {"new plan with liquidation", false, etSERVICE, "jl", ttMONTH, EncodeDate(2012, 2, 1),
         EncodeDate(2013, 1, 1), nullptr, u" Января 2012 г.", u" Декабрь 2012 г.", u" Март 2012 г."},
    };
    for (const FillCase &c : cases) {
        // Adds the case's name to failure messages, as the checks below are shared by the whole
        // table.
        SCOPED_TRACE(c.name);
        TestVariant v({.IsFact = c.isFact, .Kind = c.kind, .TimeType = c.timeType, .From = c.from, .To = c.to});
        TProjectCreateStruct record;
        KvorInitProjectCreateStruct(&record);
        // Reads the variant's present parameters first, so that writing the record back changes
        // only the flags and the start date set in between.
        v.Project->AskParam(&record);
        record.PrjFlags.Set(QString::fromLatin1(c.flags));
        // Set in every case, yet the row with this date is expected only for the flags "jl". The
        // date alone does not bring it up.
        record.PrjBegWorkDate = EncodeDate(2012, 3, 15);
        v.Project->CreateParam(&record);
        // Takes the plan window type for both kinds, since the fact window can be passed as one
        // too.
        auto check = [&](TfmPlanInfo *w) {
            EXPECT_EQ(w->paEntName->text(), u" ООО \"Ромашка\"");
            EXPECT_EQ(w->paVarName->text(), u" Отчёт 2012");
            EXPECT_EQ(w->paOKVED->text(), u" не задан");
            EXPECT_EQ(w->paECXN->isVisible(), c.ecxn != nullptr);
            if (c.ecxn)
                EXPECT_EQ(w->paECXN->text(), QStringView(c.ecxn));
            EXPECT_EQ(w->paFrom->text(), QStringView(c.first));
            EXPECT_EQ(w->paTo->text(), QStringView(c.last));
            EXPECT_EQ(w->paBegWork->isVisible(), c.begWork != nullptr);
            if (c.begWork)
                EXPECT_EQ(w->paBegWork->text(), QStringView(c.begWork));
            EXPECT_EQ(w->pnPlan->isVisible(), !c.isFact);
            if (!c.isFact)
                EXPECT_EQ(w->paLiquidation->text(),
                          QString::fromLatin1(c.flags).contains(u'l') ? u" предусмотрена" : u" не предусмотрена");
        };
        // WhenModal waits for a window of a given class, so the class has to match the kind of
        // variant.
        if (c.isFact)
            WhenModal<TfmFactInfo>([&](TfmFactInfo *w) { check(w); });
        else
            WhenModal<TfmPlanInfo>([&](TfmPlanInfo *w) { check(w); });
        ShowProjectInfo(v.Project);
    }
}

TEST_F(InfoWindowTest, TheInformationCommandShowsTheCurrentVariant)
{
    TestVariant v({.IsFact = false});
    // The expectations sit inside the steps, so if no window opened they would be skipped
    // silently. This flag makes that case fail.
    bool shown = false;
    WhenModal<TfmPlanInfo>([&](TfmPlanInfo *w) {
        shown = true;
        EXPECT_EQ(w->windowTitle(), u"Информация о плановом варианте");
        EXPECT_EQ(w->paVarName->text(), u" Отчёт 2012");
        QTest::keyClick(w, Qt::Key_Escape);
    });
    ShowCurrentProjectInfo(v.Manager.get());
    EXPECT_TRUE(shown);
    // Without a manager there is nothing to show.
    ShowCurrentProjectInfo(nullptr);
}

// The variant choice's information: the stored variant's description,
// read-only, with the document its index names.
TEST_F(InfoWindowTest, AStoredVariantsWindowIsReadOnly)
{
    TestVariant v;
    const QString doc = ForeignDocument(u"План.docx"_s);
    // The index entry is made directly, without a window, so the stored variant has a document to
    // show.
    AddVarInfo(12, doc);
    QString folder;
    ASSERT_TRUE(GetVariantsFolder(folder, true));
    const QString file = folder + u"/000012.var"_s;
    v.Project->SaveToFile(file);
    // The description is loaded from the saved file, so the window works without the open project.
    TVarDesc desc(nullptr);
    desc.LoadFromFile(file);

    WhenModal<TfmFactInfo>([&](TfmFactInfo *w) {
        EXPECT_FALSE(w->OKBtn->isVisible());
        EXPECT_TRUE(w->CloseBtn->isDefault());
        EXPECT_FALSE(w->buMenu->isEnabled());
        EXPECT_EQ(w->paCurrency->text().isEmpty(), false);
        EXPECT_EQ(w->WordDocName(), doc);
        ClickTab(w->pcInfo, w->tsNotes);
        // The typed letter must not appear, which shows that the notes field refuses input here.
        TypeText(w->meNotes, u"x"_s);
        EXPECT_EQ(w->meNotes->toPlainText(), u"");
        // Enter reaches Close, the default button while OK is hidden, and so shuts the window.
        QTest::keyClick(w, Qt::Key_Return);
        EXPECT_FALSE(w->isVisible());
    });
    ShowVarInfo(&desc);
    EXPECT_EQ(GetVarInfo(12), doc);
}

// Checked from outside: the empty document opens in python-docx.
TEST(DocumentOutsideCheck, ACreatedDocumentOpensInPythonDocx)
{
    // Needs Python with python-docx, so it runs only on request. A variable that is set but empty
    // counts as not set.
    if (qEnvironmentVariableIsEmpty("DRAVENT_OUTSIDE_CHECKS"))
        GTEST_SKIP() << "run with the outside-check label";
    QTemporaryDir folder;
    const QString doc = folder.path() + u"/Пустой.docx"_s;
    ASSERT_TRUE(WriteEmptyDocument(doc));
    QProcess python;
    // The path goes in as a separate argument and not as part of the script text, so blanks or
    // quotation marks in it need no escaping.
    python.start(u"/usr/bin/python3"_s,
                 {u"-c"_s, u"import sys, docx; d = docx.Document(sys.argv[1]); "
                           u"print(len(d.paragraphs), repr(d.paragraphs[0].text))"_s,
                  doc});
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // The document has one paragraph with no text. Printing it through repr makes the empty text
    // visible as two quotation marks.
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "1 ''");
}

} // namespace
