// The variant dialogs driven as a user drives them: the choice of a variant
// of one enterprise (sorted, refused without an enterprise, turned into the
// delete dialog), the list of open variants, the save-as question and the
// exchange-file dialogs with their extension check and remembered folder.
#include "shell/ui/VariantDlgs.h"

#include "common/ManagerFixtures.h"
#include "common/ModalDrivers.h"
#include "core/AppConfig.h"
#include "core/IniFiles.h"
#include "shell/ProjectManagers.h"
#include "shell/AttachedDocuments.h"
#include "shell/UserDataFolders.h"
#include "shell/VariantLists.h"
#include "shell/ui/ProjectInfoForms.h"
#include "mainwindow/ui/ProjectWindowServices.h"
#include "stubs/StubLibraries.h"
#include "views/ViewTestSupport.h"

#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Every test starts with an empty user folder and the complete set of stub libraries. These
// settings and the highest variant number are global, so TearDown puts them back before the base
// fixture ends.
class VariantDlgsTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        SetUserDataFolder(m_dir.path());
        SetLibraryFolder(StubLibraryFolder("complete"));
        SetMaxVariantNumber(-1);
    }
    void TearDown() override
    {
        SetLibraryFolder(QString());
        SetUserDataFolder(QString());
        SetMaxVariantNumber(-1);
        ViewFixture::TearDown();
    }
    // Enterprise 3 "ООО Ромашка" is known to the organisation manager.
    static TOrvalenStub &KnowEnterprise3()
    {
        TOrvalenStub &stub = OrvalenStub();
        stub.EnterpriseCount = 1;
        stub.Enterprises[0].nSize = sizeof(TOrgManagerData);
        stub.Enterprises[0].iOrgID = 3;
        stub.Enterprises[0].szOrgName.Set(u"ООО \"Ромашка\"");
        // The stub is returned so that a test can go on to script what the enterprise manager
        // answers.
        return stub;
    }
    // A variant file of the folder.
    void StoreVariant(const TVariantRecipe &Recipe, const QString &Name)
    {
        // The manager and its services exist only inside this helper. What remains for the test is
        // the file alone, as if the variant had been saved in an earlier session.
        TestFamilySets sets;
        ScriptedManagerServices services;
        TProjectManager manager;
        TProject *p = OpenVariant(manager, Recipe, Name);
        QString folder;
        ASSERT_TRUE(GetVariantsFolder(folder, true));
        // The number is padded to six digits: variant 1 becomes 000001.var. The program reads the
        // number of a damaged file back from this name.
        p->SaveToFile(folder + u"/%1.var"_s.arg(Recipe.VarNum, 6, 10, QChar(u'0')));
    }
    // Rows come in the order shown, so comparing them with a list checks the sorting as well as
    // the content.
    static QStringList Rows(QTreeWidget *List, int Column = 0)
    {
        QStringList rows;
        for (int i = 0; i < List->topLevelItemCount(); ++i)
            rows << List->topLevelItem(i)->text(Column);
        return rows;
    }

    ScriptedMessageService m_messages;
};

TEST_F(VariantDlgsTest, ChoiceListsTheEnterprisesVariantsFactFirstAndOpensTheChosenOne)
{
    StoreVariant({.IsFact = false, .VarNum = 1}, u"б-план"_s);
    StoreVariant({.TimeType = ttYEAR, .From = EncodeDate(2011, 1, 1), .To = EncodeDate(2013, 1, 1), .VarNum = 2},
                 u"Я-факт"_s);
    // This variant belongs to enterprise 5. It is loaded with the others, so the count below is 4,
    // but the dialog for enterprise 3 must leave it out.
    StoreVariant({.VarNum = 3, .EntNum = 5}, u"чужой"_s);
    StoreVariant({.Kind = etSIMPLE, .VarNum = 4}, u"а-усно"_s);
    KnowEnterprise3();
    TVariantList variants;
    ASSERT_EQ(LoadVariantList(variants), 4);

    WhenModal<TVarOpenDlg>([](TVarOpenDlg *d) {
        EXPECT_EQ(d->windowTitle(), u"Открытие варианта"_s);
        EXPECT_EQ(d->OrgEd->text(), u"ООО \"Ромашка\""_s);
        // By name alone б-план would stand before Я-факт. It comes last because variants by fact
        // go first, and names are compared only among variants of the same sort.
        EXPECT_EQ(Rows(d->VarList), (QStringList{u"а-усно"_s, u"Я-факт"_s, u"б-план"_s}));
        EXPECT_EQ(Rows(d->VarList, 1), (QStringList{u"УСНО"_s, u"Факт"_s, u"План"_s}));
        // Each bound is shown as the year that ended on it: 1 January 2011 gives 2010 and 1
        // January 2013 gives 2012.
        EXPECT_EQ(d->VarList->topLevelItem(1)->text(2), u"2010 г. - 2012 г."_s);
        // Every period is read whole.
        for (int i = 0; i < d->VarList->topLevelItemCount(); ++i) {
            const QString period = d->VarList->topLevelItem(i)->text(2);
            EXPECT_GE(d->VarList->columnWidth(2), d->VarList->fontMetrics().horizontalAdvance(period))
                << period.toStdString();
        }
        // A click on the first column sorts by the name alone.
        QHeaderView *header = d->VarList->header();
        // The header handles the mouse in its viewport, so the click goes there, five pixels into
        // the first column and halfway down.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        // Letter case does not count in this order. Compared by character codes, the capital Я
        // would come before both small letters.
        EXPECT_EQ(Rows(d->VarList), (QStringList{u"а-усно"_s, u"б-план"_s, u"Я-факт"_s}));
        // The second row with the arrow key, then Enter.
        d->VarList->setFocus();
        d->VarList->setCurrentItem(d->VarList->topLevelItem(0));
        // Down moves from the first row to б-план, so Enter must return variant 1.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_TRUE(d->OkBtn->isEnabled());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    TVarOpenDlg dialog;
    TVarInfo info;
    // EntNum goes in as the enterprise to list. After a choice the same record comes back filled
    // with the variant's number, name, enterprise name and file.
    info.EntNum = 3;
    ASSERT_TRUE(dialog.Execute(variants, info, true));
    EXPECT_EQ(info.VarNum, 1);
    EXPECT_EQ(info.PrjName, u"б-план"_s);
    EXPECT_EQ(info.EntName, u"ООО \"Ромашка\""_s);
    EXPECT_TRUE(info.FileName.endsWith(u"Variants/000001.var"_s));
}

// A variant open in the program is marked in the open dialog: its row in
// bold, with a hint; the others as ever.
TEST_F(VariantDlgsTest, TheOpenDialogMarksTheVariantsOpenInTheProgram)
{
    StoreVariant({.IsFact = false, .VarNum = 1}, u"план"_s);
    StoreVariant({.VarNum = 2}, u"факт"_s);
    KnowEnterprise3();
    TVariantList variants;
    ASSERT_EQ(LoadVariantList(variants), 2);
    WhenModal<TVarOpenDlg>([](TVarOpenDlg *d) {
        ASSERT_EQ(d->VarList->topLevelItemCount(), 2);
        for (int i = 0; i < 2; ++i) {
            QTreeWidgetItem *row = d->VarList->topLevelItem(i);
            // Variant 2 is the one named in OpenVariants below, so the row with its name is the
            // only one expected in bold.
            const bool open = row->text(0) == u"факт"_s;
            // The mark has to cover all three columns, and an unmarked row must have no hint at
            // all.
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(row->font(c).bold(), open) << row->text(0).toStdString() << " " << c;
                EXPECT_EQ(row->toolTip(c), open ? u"Вариант уже открыт"_s : QString());
            }
        }
        QTest::keyClick(d, Qt::Key_Escape);
    });
    TVarOpenDlg dialog;
    // The dialog does not look for open variants itself here: the caller hands over their numbers
    // before Execute.
    dialog.OpenVariants = {2};
    TVarInfo info;
    info.EntNum = 3;
    EXPECT_FALSE(dialog.Execute(variants, info, true));
}

// The program's "Информация" shows the chosen stored variant read-only,
// with the document its index names.
TEST_F(VariantDlgsTest, InformationShowsTheChosenStoredVariantReadOnly)
{
    StoreVariant({.VarNum = 2}, u"факт"_s);
    // The index ties the document to variant number 2. Only the path is recorded and shown; the
    // document itself is never created in this test.
    AddVarInfo(2, m_dir.path() + u"/Пояснения.docx"_s);
    KnowEnterprise3();
    TVariantList variants;
    ASSERT_EQ(LoadVariantList(variants), 1);
    // The fixture does not install these services, so this test installs them and takes them back
    // itself.
    InstallProjectWindowServices();
    bool shown = false;
    WhenModal<TVarOpenDlg>([&](TVarOpenDlg *d) {
        ASSERT_TRUE(d->InfoBtn->isVisible());
        d->VarList->setFocus();
        // The arrow key makes the row current, and with a variant chosen the information button
        // becomes available.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        ASSERT_TRUE(d->InfoBtn->isEnabled());
        // The inner handler must be waiting before the button is clicked, because the click does
        // not return until the information window closes. The first Escape closes that window, the
        // second the list.
        WhenModal<TfmFactInfo>([&](TfmFactInfo *w) {
            shown = true;
            // The panel puts a space before its text, so the expected name has one too.
            EXPECT_EQ(w->paVarName->text(), u" факт"_s);
            // Without a visible OK button the window can only be closed, which is what makes it
            // read-only for the user.
            EXPECT_FALSE(w->OKBtn->isVisible());
            EXPECT_EQ(w->WordDocName(), m_dir.path() + u"/Пояснения.docx"_s);
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QTest::mouseClick(d->InfoBtn, Qt::LeftButton);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    TVarOpenDlg dialog;
    TVarInfo info;
    info.EntNum = 3;
    EXPECT_FALSE(dialog.Execute(variants, info, true));
    UninstallProjectWindowServices();
    EXPECT_TRUE(shown);
}

TEST_F(VariantDlgsTest, WithoutAnEnterpriseTheListIsEmptyUntilOneIsChosen)
{
    StoreVariant({.VarNum = 2}, u"факт"_s);
    TOrvalenStub &stub = KnowEnterprise3();
    // This is the scripted reply of the enterprise chooser: enterprise 3 is selected.
    stub.Choice.iOrgID = 3;
    stub.Choice.Result = omrSelect;
    stub.Choice.szOrgName.Set(u"ООО \"Ромашка\"");
    TVariantList variants;
    LoadVariantList(variants);

    WhenModal<TVarOpenDlg>([&stub](TVarOpenDlg *d) {
        EXPECT_EQ(d->VarList->topLevelItemCount(), 0);
        EXPECT_FALSE(d->OkBtn->isEnabled());
        // With no enterprise number there is nothing to ask for, so opening the dialog must not
        // query the enterprise manager.
        EXPECT_EQ(stub.GetEnterpriseInfoCalls, 0);
        d->OrgEllipsis->trigger();
        // The library receives its caption in code page 1251, so it is decoded before the
        // comparison.
        EXPECT_EQ(Cp1251::Decode(QByteArrayView(stub.SeenCaption)), u"Выберите предприятие"_s);
        // -1 tells the chooser that no enterprise is selected beforehand.
        EXPECT_EQ(stub.Seen.iOrgID, -1);
        // The list is filled as soon as the enterprise is chosen, and the OK button comes on with
        // it; the dialog need not be reopened.
        EXPECT_EQ(Rows(d->VarList), QStringList{u"факт"_s});
        EXPECT_TRUE(d->OkBtn->isEnabled());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    TVarOpenDlg dialog;
    TVarInfo info;
    // -1 means that no enterprise is known yet. Escape ends the dialog with false even though one
    // was chosen inside it.
    info.EntNum = -1;
    EXPECT_FALSE(dialog.Execute(variants, info, true));
}

// A file of the folder that cannot be read closes the list under any
// enterprise, marked as damaged: it cannot be opened, and the delete dialog
// hands it over for deletion.
TEST_F(VariantDlgsTest, ADamagedFileIsListedMarkedAndOfferedForDeletionOnly)
{
    StoreVariant({.IsFact = false, .VarNum = 2}, u"план"_s);
    QString folder;
    ASSERT_TRUE(GetVariantsFolder(folder, true));
    {
        // The file object lives in its own block, so the bytes are written out and the file is
        // closed before the list is loaded.
        QFile damaged(folder + u"/000007.var"_s);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(64, '\x5a'));
    }
    KnowEnterprise3();
    TVariantList variants;
    // The result counts only the variants that could be read. The damaged file is reported in one
    // message and still kept in the list, where the dialog finds it.
    ASSERT_EQ(LoadVariantList(variants), 1);
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_TRUE(m_messages.Last().Text.contains(u"000007.var"_s));
    EXPECT_TRUE(m_messages.Last().Text.endsWith(
        u"Поврежденный файл можно удалить командой \"Удалить ...\" меню \"Вариант\"."_s));

    // Clicks the middle of a row through the viewport, as a user would, so that the buttons follow
    // from a real change of selection.
    auto clickRow = [](QTreeWidget *List, int Row) {
        const QRect at = List->visualItemRect(List->topLevelItem(Row));
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, at.center());
    };
    // The same loaded list is shown in both modes. The rows must be identical; only what may be
    // done with the damaged one differs.
    for (const bool forOpen : {true, false}) {
        SCOPED_TRACE(forOpen ? "open" : "delete");
        WhenModal<TVarOpenDlg>([&clickRow, forOpen](TVarOpenDlg *d) {
            // The damaged file stays last whichever column sorts the list.
            QHeaderView *header = d->VarList->header();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
            EXPECT_EQ(Rows(d->VarList), (QStringList{u"план"_s, u"000007.var"_s}));
            EXPECT_EQ(Rows(d->VarList, 1), (QStringList{u"План"_s, u"Поврежден"_s}));
            EXPECT_FALSE(d->VarList->topLevelItem(1)->toolTip(0).isEmpty());
            clickRow(d->VarList, 1);
            // A damaged file can be handed over for deletion but never opened. Information is off
            // in both modes, as there is nothing to read from the file.
            EXPECT_EQ(d->OkBtn->isEnabled(), !forOpen);
            EXPECT_FALSE(d->InfoBtn->isEnabled());
            // Going to the good row and back shows that the button follows the current row and
            // does not stick in its last state.
            clickRow(d->VarList, 0);
            EXPECT_TRUE(d->OkBtn->isEnabled());
            clickRow(d->VarList, 1);
            if (forOpen)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else
                QTest::mouseClick(d->OkBtn, Qt::LeftButton);
        });
        TVarOpenDlg dialog;
        TVarInfo info;
        info.EntNum = 3;
        // Opening is left with Escape and returns false; deleting is confirmed on the damaged row
        // and returns true.
        EXPECT_EQ(dialog.Execute(variants, info, forOpen), !forOpen);
        if (!forOpen) {
            EXPECT_TRUE(info.Damaged);
            // The content gives no number or name, so the number 7 comes from the file name
            // 000007.var, and the file name also serves as the variant's name.
            EXPECT_EQ(info.VarNum, 7);
            EXPECT_EQ(info.FileName, folder + u"/000007.var"_s);
            EXPECT_EQ(info.PrjName, u"000007.var"_s);
        }
    }
}

TEST_F(VariantDlgsTest, DeleteModeNamesItself)
{
    KnowEnterprise3();
    TVariantList variants;
    WhenModal<TVarOpenDlg>([](TVarOpenDlg *d) {
        EXPECT_EQ(d->windowTitle(), u"Удаление варианта"_s);
        EXPECT_EQ(d->OkBtn->text(), u"Удалить"_s);
        // No variants were loaded, so the list is empty and there is nothing to confirm.
        EXPECT_FALSE(d->OkBtn->isEnabled());
    });
    TVarOpenDlg dialog;
    TVarInfo info;
    info.EntNum = 3;
    EXPECT_FALSE(dialog.Execute(variants, info, false));
}

TEST_F(VariantDlgsTest, ListOfOpenVariantsStartsOnTheCurrentOne)
{
    TestFamilySets sets;
    ScriptedManagerServices services;
    TProjectManager manager;
    OpenVariant(manager, {}, u"первый"_s);
    OpenVariant(manager, {.IsFact = false}, u"второй"_s);
    OpenVariant(manager, {}, u"третий"_s);

    WhenModal<TPrjListDlg>([](TPrjListDlg *d) {
        // The variants were opened as first, second and third, and the list shows them the other
        // way round, with the current one on top.
        EXPECT_EQ(Rows(d->VarList), (QStringList{u"третий"_s, u"второй"_s, u"первый"_s}));
        EXPECT_EQ(d->VarList->currentItem(), d->VarList->topLevelItem(0));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    TPrjListDlg current;
    ASSERT_TRUE(current.Execute(&manager));
    // FSelected is the position in the manager, not the row. The top row is the variant opened
    // last, which has index 2.
    EXPECT_EQ(current.FSelected, 2);

    WhenModal<TPrjListDlg>([](TPrjListDlg *d) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    TPrjListDlg other;
    ASSERT_TRUE(other.Execute(&manager));
    // One step down is the second row, the variant opened second, with index 1.
    EXPECT_EQ(other.FSelected, 1);
}

TEST_F(VariantDlgsTest, SaveAsPresetsAndTheTypedName)
{
    // The first three fields go into the dialog, the last two are what it must show. Only
    // ReplaceDenied switches replacing off. Saving as new is preset by a negative number, by a
    // denied replacement or by the caller's wish, so {12, false, false} is the one case that
    // starts on replacing.
    struct Case {
        qint32 VarNum;
        bool ReplaceDenied;
        bool AsNew;
        bool AsNewChecked;
        bool ReplaceEnabled;
    } cases[] = {
        {12, false, false, false, true},
        {-1, false, false, true, true},
        {12, true, false, true, false},
        {12, false, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.VarNum << c.ReplaceDenied << c.AsNew);
        WhenModal<TReplaceRequestDlg>([&c](TReplaceRequestDlg *d) {
            EXPECT_EQ(d->windowTitle(), u"Сохранить вариант как ..."_s);
            EXPECT_EQ(d->paEnterprise->text(), u"ООО \"Ромашка\""_s);
            EXPECT_EQ(d->rbAsNew->isChecked(), c.AsNewChecked);
            EXPECT_EQ(d->rbReplace->isEnabled(), c.ReplaceEnabled);
            // Bold type follows the checked choice, so the user sees at once what will happen.
            EXPECT_EQ(d->rbAsNew->font().bold(), c.AsNewChecked);
            // An empty name cannot be confirmed.
            QTest::keyClick(d->edProject, Qt::Key_Delete);
            // A single Delete empties the field, which works because the old name is selected when
            // the dialog opens.
            EXPECT_FALSE(d->OKBtn->isEnabled());
            TypeText(d->edProject, u"Новый план"_s);
            EXPECT_TRUE(d->OKBtn->isEnabled());
            QTest::keyClick(d->edProject, Qt::Key_Return);
        });
        // Both variables go in as presets and come back as the user's answer.
        bool asNew = c.AsNew;
        QString name = u"План 2013"_s;
        ASSERT_TRUE(AskSaveAs(3, c.VarNum, u"ООО \"Ромашка\""_s, c.ReplaceDenied, asNew, name));
        EXPECT_EQ(name, u"Новый план"_s);
        // The handler never touches the radio buttons, so the answer must equal the preset.
        EXPECT_EQ(asNew, c.AsNewChecked);
    }
}

TEST_F(VariantDlgsTest, OpenDialogRefusesAForeignExtensionAndRemembersTheFolder)
{
    QDir(m_dir.path()).mkpath(u"exchange"_s);
    const QString folder = m_dir.path() + u"/exchange"_s;
    // The names probe the extension check: a foreign one, an allowed one in mixed case, and one
    // that is only the beginning of pln. The files stay empty, as the check goes by the name
    // alone.
    for (const QString &name : {u"a.txt"_s, u"b.Fct"_s, u"c.pl"_s}) {
        QFile file(folder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The dialog starts in the remembered folder, so the bare names typed below resolve to the
    // files made here.
    GetConfigIniFile(1)->WriteString(u"Directories"_s, u"LastDirectory"_s, folder);
    const auto choose = [](const QString &Name) {
        // The name is captured by value because the handler runs later, after choose has returned.
        WhenModal<QFileDialog>([Name](QFileDialog *d) {
            EXPECT_EQ(d->windowTitle(), u"Загрузка варианта из файла"_s);
            // fileNameEdit is the object name of the line edit in Qt's own file dialog. A native
            // system dialog has no such child, and the search would give null.
            auto *edit = d->findChild<QLineEdit *>(u"fileNameEdit"_s);
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            TypeText(edit, Name);
            QTest::keyClick(edit, Qt::Key_Return);
        });
    };
    {
        QFile variant(folder + u"/000001.var"_s);
        ASSERT_TRUE(variant.open(QIODevice::WriteOnly));
    }
    const struct {
        QString Name;
        // The kind selects the extensions accepted: 0 takes both fct and pln, 2 only pln. The
        // message names exactly those that would have been taken.
        int Kind;
        QString Said;
    } refused[] = {
        {u"a.txt"_s, 0,
         u"Файл \"%1/a.txt\" не является файлом обмена вариантами: отсюда считываются только файлы вариантов по "
         u"факту (*.fct) и файлы плановых вариантов (*.pln)."_s},
        {u"c.pl"_s, 2,
         u"Файл \"%1/c.pl\" не является файлом обмена вариантами: отсюда считываются только файлы плановых "
         u"вариантов (*.pln)."_s},
        {u"000001.var"_s, 0,
         u"Файл \"%1/000001.var\" не является файлом обмена вариантами: отсюда считываются только файлы вариантов по "
         u"факту (*.fct) и файлы плановых вариантов (*.pln).\nФайл варианта (*.var) открывается командой "
         u"\"Открыть ...\" меню \"Вариант\"."_s},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.Name.toStdString());
        // Cleared for each case, so that the count of one below belongs to this file alone.
        m_messages.Clear();
        choose(c.Name);
        QString fileName;
        EXPECT_FALSE(OpenVariantFileDialog(fileName, c.Kind));
        ASSERT_EQ(m_messages.Count(), 1);
        // The message shows the path with the separators of the platform, so the folder is
        // converted before it replaces %1.
        EXPECT_EQ(m_messages.Last().Text, c.Said.arg(QDir::toNativeSeparators(folder)));
    }

    GetConfigIniFile(1)->WriteString(u"Directories"_s, u"LastDirectory"_s, m_dir.path() + u"/gone"_s);
    m_messages.Clear();
    WhenModal<QFileDialog>([folder](QFileDialog *d) {
        // A remembered folder that no longer exists gives the home folder.
        EXPECT_EQ(d->directory().absolutePath(), QDir::homePath());
        auto *edit = d->findChild<QLineEdit *>(u"fileNameEdit"_s);
        edit->setFocus();
        // The dialog is now in the home folder, so the full path is typed.
        TypeText(edit, folder + u"/b.Fct"_s);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QString fileName;
    ASSERT_TRUE(OpenVariantFileDialog(fileName, 0));
    EXPECT_EQ(m_messages.Count(), 0);
    // The extension is compared without regard to case, and the name comes back as it was typed,
    // not in lower case.
    EXPECT_EQ(fileName, folder + u"/b.Fct"_s);
    // The folder of the accepted file replaces the one that no longer exists. It may be stored
    // with native separators, so it is converted back before the comparison.
    EXPECT_EQ(QDir::fromNativeSeparators(GetConfigIniFile(1)->ReadString(u"Directories"_s, u"LastDirectory"_s, {})),
              folder);
}

TEST_F(VariantDlgsTest, ExchangeWarningShowsTheCardOfTheVariant)
{
    TestFamilySets sets;
    ScriptedManagerServices services;
    TProjectManager manager;
    TProject *p = OpenVariant(manager, {}, u"из файла"_s);
    // These two codes are set here so that the card has something of its own to show; each appears
    // after a leading space.
    p->SetCodeOKPO(u"12345678"_s);
    p->SetOKVEDCode(u"15.1"_s);
    WhenModal<TPrjWarningDlg>([](TPrjWarningDlg *d) {
        EXPECT_EQ(d->windowTitle(), u"Внимание !"_s);
        EXPECT_EQ(d->OrgName->text(), u" ООО \"Ромашка\""_s);
        EXPECT_EQ(d->paOKVEDCode->text(), u" 15.1"_s);
        EXPECT_EQ(d->paOKPO->text(), u" 12345678"_s);
        EXPECT_TRUE(d->lbInfo->text().startsWith(u"Вариант, загруженный из файла, необходимо отождествить"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    TPrjWarningDlg dialog;
    EXPECT_TRUE(dialog.Execute(p));
}

TEST_F(VariantDlgsTest, ANewDocumentNameIsAskedAgainWhileItIsTaken)
{
    const QString folder = GetDocumentsFolder();
    // Both the name offered at first and the one typed first are taken, so the question has to be
    // asked again.
    for (const QString &name : {u"Смета.docx"_s, u"Смета 2.docx"_s}) {
        QFile file(folder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TProjectManagerServices services;
    // Fills the service table with the real dialogs. The test then calls the callback as the
    // manager would, without needing a manager.
    InstallVariantDialogs(services);
    const auto type = [](const QString &Name, std::function<void()> Then) {
        WhenModal<QFileDialog>([Name, Then](QFileDialog *d) {
            auto *edit = d->findChild<QLineEdit *>(u"fileNameEdit"_s);
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            edit->clear();
            TypeText(edit, Name);
            // Then runs before Enter is pressed. Enter closes this dialog, and the next one opens
            // within the same AskNewDocName call, so its handler must already be waiting.
            if (Then)
                Then();
            QTest::keyClick(edit, Qt::Key_Return);
        });
    };
    // The taken name first, then a free one with a character no file name may hold.
    type(u"Смета 2.docx"_s, [&type] { type(u"Смета: 3.docx"_s, nullptr); });
    QString path = folder + u"/Смета.docx"_s;
    ASSERT_TRUE(services.AskNewDocName(path));
    // The colon is replaced by a space. With the space that followed it, the name now holds two in
    // a row.
    EXPECT_EQ(path, folder + u"/Смета  3.docx"_s);
    // Only the taken name is reported; the forbidden character is replaced without a message.
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Text, u" Файл с таким именем уже существует!\r\n Необходимо изменить имя файла!"_s);

    // Rejecting the dialog ends the question at once, and the caller learns of it from the false
    // result.
    WhenModal<QFileDialog>([](QFileDialog *d) { d->reject(); });
    EXPECT_FALSE(services.AskNewDocName(path));
}

} // namespace
