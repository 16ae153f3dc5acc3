// The spreadsheet exporter factory: the back end the settings name, the
// creation hook, the release that writes the workbook, and "Напрямую" writing
// a temporary workbook that the desktop opens.
#include "exchange/ExcelExporterFactory.h"

#include "core/ExportManagers.h"
#include "core/ExportSettings.h"
#include "common/ScriptedMessageService.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Exercises the creation and release of spreadsheet exporters with the file dialog and the desktop
// replaced by lambdas. These replacements, the chosen back end and the creation hook are state of
// the whole process, so the fixture copies the first two when it is built and puts them back when
// it is destroyed, clearing the hook as well. A test sets them, creates and connects an exporter,
// fills sheets and releases it; the release is the step that writes the workbook and has it
// opened.
class FactoryTest : public ::testing::Test
{
protected:
    FactoryTest() : m_seams(ZxExportSeams()), m_kind(ExportSettings().ExcelBackEnd) {}
    ~FactoryTest() override
    {
        // The lambdas set by a test capture its locals by reference; left in place, they would be
        // called by a later test after those locals are gone.
        ZxExportSeams() = m_seams;
        ExportSettings().ExcelBackEnd = m_kind;
        // Cleared rather than restored: each test begins without a hook and installs its own if it
        // needs one.
        ExportSettings().OnExporterCreated = nullptr;
    }

private:
    TZxExportSeams m_seams;
    TExcelExportKind m_kind;
};

TEST_F(FactoryTest, TheSettingsChooseTheBackEndAndTheHookSeesEveryExporter)
{
    std::vector<TCustomExcelExporter *> seen;
    // Keeps the pointers in order of creation, so the comparison below proves one call for each
    // exporter, whichever back end was chosen.
    ExportSettings().OnExporterCreated = [&](TCustomExcelExporter *E) { seen.push_back(E); };
    ExportSettings().ExcelBackEnd = eekViaFile;
    TCustomExcelExporter *file = CreateExcelExporter();
    EXPECT_EQ(dynamic_cast<TDirectExcelExporter *>(file), nullptr);
    EXPECT_NE(dynamic_cast<TZxExcelExporter *>(file), nullptr);
    ExportSettings().ExcelBackEnd = eekViaOLE;
    TCustomExcelExporter *direct = CreateExcelExporter();
    EXPECT_NE(dynamic_cast<TDirectExcelExporter *>(direct), nullptr);
    EXPECT_EQ(seen, (std::vector<TCustomExcelExporter *>{file, direct}));
    EXPECT_GE(ExcelVersion(), 12);

    // Neither was connected: freeing writes nothing and asks nothing.
    int asked = 0;
    // The comma expression counts the call and then returns no choice, as if the user had
    // cancelled the dialog.
    ZxExportSeams().AskSaveFile = [&](const QString &, int) -> std::optional<TZxSaveChoice> { return ++asked, std::nullopt; };
    FreeExcelExporter(file);
    FreeExcelExporter(direct);
    // The release takes the caller's pointer and resets it to null, so an exporter cannot be used
    // by accident afterwards. A pointer that is null from the start is accepted too.
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(direct, nullptr);
    EXPECT_EQ(asked, 0);
    TCustomExcelExporter *none = nullptr;
    FreeExcelExporter(none);
}

TEST_F(FactoryTest, TheExportFrameGivesEveryExporterThePrintSwitches)
{
    TExportSettings &settings = ExportSettings();
    // The fixture does not look after the print switches, so this test saves them itself and puts
    // them back at the end.
    const bool header = settings.PrintHeader, footer = settings.PrintFooter;
    const quint8 flags = settings.PrintFlags;
    InstallExportFrame();
    for (const bool on : {true, false}) {
        settings.PrintHeader = on;
        settings.PrintFooter = true;
        // The flags are worked out when an exporter is created, so the switches have to be set
        // before this call.
        TCustomExcelExporter *exporter = CreateExcelExporter();
        // The header counts 1 and the footer 2: both on give 3, the footer alone gives 2.
        EXPECT_EQ(settings.PrintFlags, on ? 3 : 2);
        FreeExcelExporter(exporter);
    }
    RemoveExportFrame();
    // Removing the frame must leave no hook behind, or later exporters would still call it.
    EXPECT_FALSE(settings.OnExporterCreated);
    settings.PrintHeader = header;
    settings.PrintFooter = footer;
    settings.PrintFlags = flags;
}

TEST_F(FactoryTest, ADirectRunOfTwoWindowsOpensOneNewWorkbookWithoutADialog)
{
    ExportSettings().ExcelBackEnd = eekViaOLE;
    int asked = 0;
    ZxExportSeams().AskSaveFile = [&](const QString &, int) -> std::optional<TZxSaveChoice> { return ++asked, std::nullopt; };
    QStringList opened;
    // Notes the name and reports success, so the exporter believes the desktop has opened the
    // workbook.
    ZxExportSeams().OpenFile = [&](const QString &Name) { return opened << Name, true; };
    ScriptedMessageService messages;

    TCustomExcelExporter *exporter = CreateExcelExporter();
    exporter->Connect();
    exporter->SetFileName(QString());
    exporter->CurrentSheet()->GetCellObject(1, 1)->SetAsString(u"Баланс"_s);
    // The second window adds a sheet to the same exporter; the single opened name below shows that
    // both went into one workbook.
    exporter->MakeNewSheet()->GetCellObject(2, 2)->SetAsFloat(3.5);
    // Nothing has been opened up to here: the release writes the file and hands it to the desktop.
    FreeExcelExporter(exporter);
    EXPECT_EQ(exporter, nullptr);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(messages.Count(), 0);
    ASSERT_EQ(opened.size(), 1);
    const QFileInfo file(opened[0]);
    EXPECT_EQ(file.suffix(), u"xlsx");
    EXPECT_GT(file.size(), 0);
    // The application has its copy: the temporary file goes when the program ends.
    RemoveOpenedDirectWorkbooks();
    EXPECT_FALSE(QFileInfo::exists(opened[0]));
}

// The application opened the temporary workbook and may save into it: at the
// end of the run only a file still as the program wrote it goes.
TEST_F(FactoryTest, AnOpenedWorkbookGoesAtTheEndOnlyWhenNobodySavedIntoIt)
{
    ExportSettings().ExcelBackEnd = eekViaOLE;
    QStringList opened;
    ZxExportSeams().OpenFile = [&](const QString &Name) { return opened << Name, true; };
    ScriptedMessageService messages;
    // The two ways a file can differ from what was written: by its size, or by its time alone.
    // Each must be enough to keep it.
    enum class TUserSave { None, Longer, SameSizeLater };
    const struct
    {
        TUserSave Save;
        bool Removed;
    } cases[] = {{TUserSave::None, true}, {TUserSave::Longer, false}, {TUserSave::SameSizeLater, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Save));
        // The list outlives the loop, so it is emptied to let the count of one hold for each case.
        opened.clear();
        TCustomExcelExporter *exporter = CreateExcelExporter();
        exporter->Connect();
        exporter->SetFileName(QString());
        exporter->CurrentSheet()->GetCellObject(1, 1)->SetAsString(u"Выручка"_s);
        FreeExcelExporter(exporter);
        ASSERT_EQ(opened.size(), 1);
        const QString name = opened[0];
        QFile file(name);
        if (c.Save == TUserSave::Longer) {
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write("saved by the user");
            file.close();
        } else if (c.Save == TUserSave::SameSizeLater) {
            // A save that happens to keep the size still moves the time.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // Moves the time five seconds on, a step large enough not to be lost in a coarse file
            // time, and leaves the contents alone.
            const QDateTime later = file.fileTime(QFileDevice::FileModificationTime).addSecs(5);
            ASSERT_TRUE(file.setFileTime(later, QFileDevice::FileModificationTime));
            file.close();
        }
        RemoveOpenedDirectWorkbooks();
        EXPECT_EQ(QFileInfo::exists(name), !c.Removed);
        // Clears away the files that were rightly kept; where the file is already gone the call
        // merely returns false.
        QFile::remove(name);
    }
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(FactoryTest, AWorkbookNothingOpensIsNamedInTheMessage)
{
    // Stands for a desktop with no program for the workbook: the file is written, but opening it
    // fails.
    ZxExportSeams().OpenFile = [](const QString &) { return false; };
    ScriptedMessageService messages;
    // A local object and a direct Disconnect are used instead of the factory, because the result
    // and the name of the written file are read after the release.
    TDirectExcelExporter exporter;
    exporter.Connect();
    exporter.SetFileName(QString());
    exporter.CurrentSheet()->GetCellObject(1, 1)->SetAsInteger(1);
    EXPECT_FALSE(exporter.Disconnect());
    ASSERT_EQ(messages.Count(), 1);
    // The message ends with the full name of the file, so the user can find the workbook and open
    // it by other means.
    EXPECT_EQ(messages.Last().Text,
              u"Возможно, на Вашем компьютере не установлен MS Excel\n"_s + exporter.WrittenFile());
    EXPECT_TRUE(QFileInfo::exists(exporter.WrittenFile()));
    // Nothing has it but the file: it stays for the user.
    RemoveOpenedDirectWorkbooks();
    EXPECT_TRUE(QFileInfo::exists(exporter.WrittenFile()));
    // The program leaves this file in place on purpose, so the test has to delete it itself.
    QFile::remove(exporter.WrittenFile());
}

} // namespace
