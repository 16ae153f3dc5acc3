// The choice of the target document as a user makes it: the save dialog
// typed into and confirmed with Enter, the question about an existing file
// clicked, and what reaches the document library (stand-ins built for the
// tests record it) and the program's settings.
#include "exchange/ui/DocxIntf.h"

#include "common/ModalDrivers.h"
#include "common/ScriptedMessageService.h"
#include "stubs/DocumentStub.h"
#include "stubs/StubLibraries.h"

#include "core/DocumentLibraries.h"
#include "core/Editions.h"
#include "core/ExportSettings.h"
#include "views/DocumentDialogs.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Drives CreateRTFExportByDialog through the save dialog it opens and checks both ends: the file
// name and permission recorded by the stub library, and the settings left behind. The calls block
// while a dialog is open, so each test registers its handlers and scripted answers first and makes
// the call afterwards. The fixture points the export at stub libraries and a temporary work
// directory, and puts the shared settings back. A successful export is released before the test
// ends, while the libraries are still loaded.
QPushButton *ButtonNamed(QWidget *Dialog, const QString &Text)
{
    for (auto *button : Dialog->findChildren<QPushButton *>())
        if (button->text() == Text)
            return button;
    return nullptr;
}

class DocumentTargetTest : public ::testing::Test
{
protected:
    // The whole EXPORT group goes first, since removing it also deletes its children. Done after
    // the next line, it would take the work directory with it.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetLibraryFolder(StubLibraryFolder("complete"));
        Settings()->remove(u"EXPORT"_s);
        Settings()->setValue(u"EXPORT/Work Directory"_s, m_dir.path());
        ExportSettings().HeaderForCurrentDocument = true;
    }
    // The libraries, the EXPORT group and the header flag outlive a fixture object, so they are
    // reset here. The append test, for one, leaves the header flag false.
    void TearDown() override
    {
        FreeExportLibraries();
        SetLibraryFolder(QString());
        Settings()->remove(u"EXPORT"_s);
        ExportSettings().HeaderForCurrentDocument = true;
    }
    // Each call makes a settings object that dies at the end of the statement, and QSettings
    // writes pending changes when destroyed.
    static std::unique_ptr<QSettings> Settings() { return CreateRegistrySettings(); }
    QString Path(const QString &Name) const { return m_dir.filePath(Name); }
    QString Folder() const { return m_dir.path(); }
    // Returns void because ASSERT_TRUE needs that. The file is closed and flushed when the local
    // QFile goes out of scope.
    void Touch(const QString &Name) const
    {
        QFile file(Path(Name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    // Without a length, fromUtf16 reads up to the terminating zero, so the recorded name must be
    // zero-terminated.
    static QString Seen(const char16_t *Text) { return QString::fromUtf16(Text); }

    ScriptedMessageService messages;

private:
    // A short folder name, so that the overwrite question shows the target
    // whole rather than shortened to the width of its label.
    QTemporaryDir m_dir{QDir::tempPath() + u"/t-XXXXXX"_s};
};

TEST_F(DocumentTargetTest, AnExistingDocxAskedAboutAppendsWithoutTheHeadWhenTheUserSaysSo)
{
    Touch(u"old.docx"_s);
    TDocumentStub &docx = DocumentStub(kDocxLibraryName);
    // Both flags start false, so the checks after the call also fail if the question never
    // appears.
    bool headHiddenFirst = false;
    bool headShownOnAppend = false;
    WhenShown<TFilteredTSaveDialog>([&](TFilteredTSaveDialog *save) {
        // Registered inside the outer handler, before Enter is sent, because Enter is what brings
        // up the question.
        WhenShown<TRewriteDlg>([&](TRewriteDlg *question) {
            // The question shows the path in upper case, while the library later receives it as it
            // was typed.
            EXPECT_EQ(question->Question()->text(), u"Файл\n\"%1\"\nуже существует"_s.arg(Path(u"old.docx"_s).toUpper()));
            headHiddenFirst = !question->HeaderGroup()->isVisible();
            for (auto *radio : question->findChildren<QRadioButton *>())
                if (radio->text() == u"Дописать в конец"_s)
                    ClickIndicator(radio);
            headShownOnAppend = question->HeaderGroup()->isVisible();
            QTest::mouseClick(ButtonNamed(question, u"OK"_s), Qt::LeftButton);
        });
        TypeNameAndEnter(save, u"old.docx"_s);
    });

    TRTFPtr<IRTFExport> exporter = CreateRTFExportByDialog(0, nullptr);
    ASSERT_TRUE(exporter);
    EXPECT_TRUE(headHiddenFirst);
    EXPECT_TRUE(headShownOnAppend);
    EXPECT_EQ(docx.Calls, 1);
    EXPECT_EQ(Seen(docx.FileName), Path(u"old.docx"_s));
    EXPECT_EQ(docx.Permission, ptAppend);
    // SetUp made this flag true and the test never clicks in the header group, so choosing to
    // append is enough to turn it off.
    EXPECT_FALSE(ExportSettings().HeaderForCurrentDocument);
    // No index was stored beforehand. The export writes 1, the DOCX entry, although the filter was
    // not touched.
    EXPECT_EQ(Settings()->value(u"EXPORT/Dialog Filter Index"_s).toInt(), 1);
    ReleaseExportManager(exporter);
}

TEST_F(DocumentTargetTest, TheDefaultExtensionFollowsTheFilterAndDocxComesFirstWithoutAStoredIndex)
{
    struct Case {
        bool ChooseRtf;
        QString Expected;
        int StoredIndex;
    };
    const Case cases[] = {{false, u"plain.DOCX"_s, 1}, {true, u"plain.RTF"_s, 2}};
    for (const Case &c : cases) {
        // The first pass stores 1. Without this removal the second pass would open on a stored
        // index and prove nothing about the default.
        Settings()->remove(u"EXPORT/Dialog Filter Index"_s);
        TDocumentStub &docx = DocumentStub(kDocxLibraryName);
        TDocumentStub &rtf = DocumentStub(kRtfLibraryName);
        WhenShown<TFilteredTSaveDialog>([&](TFilteredTSaveDialog *save) {
            EXPECT_EQ(save->ExportIndex(), 1);
            EXPECT_TRUE(save->selectedNameFilter().startsWith(u"DOCX"_s));
            if (c.ChooseRtf) {
                auto *types = save->findChild<QComboBox *>(u"fileTypeCombo"_s);
                ASSERT_NE(types, nullptr);
                // The key press acts on the combo box, where Down moves from entry 1 to entry 2.
                // The typed "plain" then becomes plain.RTF instead of plain.DOCX.
                types->setFocus();
                QTest::keyClick(types, Qt::Key_Down);
            }
            TypeNameAndEnter(save, u"plain"_s);
        });
        TRTFPtr<IRTFExport> exporter = CreateRTFExportByDialog(0, nullptr);
        ASSERT_TRUE(exporter);
        const TDocumentStub &used = c.ChooseRtf ? rtf : docx;
        EXPECT_EQ(Seen(used.FileName), Path(c.Expected));
        // No file of that name exists, so no question is expected and the permission is
        // ptOverWrite.
        EXPECT_EQ(used.Permission, ptOverWrite);
        EXPECT_TRUE(ExportSettings().HeaderForCurrentDocument);
        EXPECT_EQ(Settings()->value(u"EXPORT/Dialog Filter Index"_s).toInt(), c.StoredIndex);
        ReleaseExportManager(exporter);
    }
}

TEST_F(DocumentTargetTest, AnExistingRtfOfAChartIsAskedAboutPlainly)
{
    Touch(u"chart.rtf"_s);
    // Opens the dialog on the RTF entry, so the handler has no need to change the type.
    Settings()->setValue(u"EXPORT/Dialog Filter Index"_s, 2);
    TDocumentStub &rtf = DocumentStub(kRtfLibraryName);
    messages.Answer(mrYes);
    WhenShown<TFilteredTSaveDialog>([&](TFilteredTSaveDialog *save) { TypeNameAndEnter(save, u"chart.rtf"_s); });
    // With 1 as the first argument and an RTF target, the question arrives through the message
    // service instead of TRewriteDlg, so appending is not offered.
    TRTFPtr<IRTFExport> exporter = CreateRTFExportByDialog(1, nullptr);
    ASSERT_TRUE(exporter);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().Text, u"Файл \"%1\" уже существует. Переписать?"_s.arg(Path(u"chart.rtf"_s)));
    EXPECT_EQ(rtf.Permission, ptOverWrite);
    ReleaseExportManager(exporter);

    // No: nothing is exported.
    messages.Answer(mrNo);
    WhenShown<TFilteredTSaveDialog>([&](TFilteredTSaveDialog *save) { TypeNameAndEnter(save, u"chart.rtf"_s); });
    EXPECT_FALSE(CreateRTFExportByDialog(1, nullptr));
    // The one call counted is from the export confirmed above. The refused one never reached the
    // library.
    EXPECT_EQ(rtf.Calls, 1);
}

TEST_F(DocumentTargetTest, ACancelledSaveDialogChangesNoSetting)
{
    Settings()->setValue(u"EXPORT/Dialog Filter Index"_s, 2);
    TDocumentStub &docx = DocumentStub(kDocxLibraryName);
    WhenShown<TFilteredTSaveDialog>([&](TFilteredTSaveDialog *save) {
        auto *types = save->findChild<QComboBox *>(u"fileTypeCombo"_s);
        types->setFocus();
        // Moves from entry 2 to entry 1 before Escape, so an index saved in spite of the cancel
        // would show up as 1.
        QTest::keyClick(types, Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_FALSE(CreateRTFExportByDialog(0, nullptr));
    EXPECT_EQ(docx.Calls, 0);
    EXPECT_EQ(Settings()->value(u"EXPORT/Dialog Filter Index"_s).toInt(), 2);
    EXPECT_EQ(Settings()->value(u"EXPORT/Work Directory"_s).toString(), Folder());
}

} // namespace
