// libSorvane.so loaded by absolute path as the program loads it, driven only
// through GetRTFExport and the document interfaces: the records it checks,
// the page header named after the main window, the file written, the
// picture folder cleaned of our stale pictures only, and an existing file
// kept whole when an export fails.
#include "core/OfficeConsts.h"
#include "libs/officehost/OfficeHostSupport.h"

#include "common/LibreOfficeSheets.h"
#include "common/ModalDrivers.h"
#include "views/DocumentDialogs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The static is built on the first call, so a test run alone or in a different order still finds
// the library loaded, and Entry and Lib belong to one instance.
TOfficeHostLibrary &Sorvane()
{
    // Loaded once and kept until the end, as the program keeps it.
    static TOfficeHostLibrary library(QStringLiteral(DRAVENT_LIBRARY_DIR "/libSorvane.so"));
    return library;
}

// Target has to name a file: an empty one makes the library ask with a save dialog, which is why
// the dialog test calls NewHostExport itself.
TRTFPtr<IRTFExport> NewExport(QWidget *Window, const QString &Target)
{
    return NewHostExport(Sorvane().Entry, Window, Target);
}

// A file that can't be opened reads as empty, so a comparison with non-empty bytes fails for a
// missing file too.
QByteArray ReadAll(const QString &Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT leaves only this function and the calling test goes on. The file is closed on
// return, so the bytes are on disk before the caller's next step.
void WriteAll(const QString &Path, const QByteArray &Data)
{
    QFile file(Path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Data);
}

} // namespace

TEST(SorvaneHost, EntryChecksItsRecords)
{
    ASSERT_NE(Sorvane().Entry, nullptr) << Sorvane().Lib.errorString().toStdString();
    // The pointer starts as a non-null dummy, so finding nullptr after the refused call proves
    // that Entry cleared it.
    IRTFExport *exporter = reinterpret_cast<IRTFExport *>(1);
    // The record's Size is one byte too large and must be refused with 1; the same record with the
    // exact size is accepted below.
    TRTFExportParams params{sizeof(TRTFExportParams) + 1, nullptr, u"", nullptr};
    EXPECT_EQ(Sorvane().Entry(&params, &exporter), 1);
    EXPECT_EQ(exporter, nullptr);
    EXPECT_EQ(Sorvane().Entry(nullptr, &exporter), 1);
    params.Size = sizeof(TRTFExportParams);
    ASSERT_EQ(Sorvane().Entry(&params, &exporter), 0);
    // Entry gives out a raw pointer; adopting it and resetting at once releases the exporter.
    TRTFPtr<IRTFExport>::Adopt(exporter).Reset();
}

TEST(SorvaneHost, WritesTheReportWithTheProgramNameInTheHeader)
{
    QWidget window;
    window.setWindowTitle(u"Программа 2.0 - Баланс"_s);
    QTemporaryDir dir;
    const QString target = dir.filePath(u"report.rtf"_s);
    TRTFPtr<IRTFExport> exporter = NewExport(&window, target);
    ASSERT_TRUE(exporter);
    TRTFPtr<IRTFDocument> document = exporter->AddDocument();
    document->AddParagraph()->AddText()->SetText(u"Баланс"_s);
    EXPECT_EQ(exporter->Execute(), 0);
    const QByteArray rtf = ReadAll(target);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1251"));
    EXPECT_TRUE(rtf.endsWith("}\r\n"));
    // The escapes are "Программа" in code page 1251. The version from the window title must not
    // follow directly: a bold italic group opens after the space.
    EXPECT_TRUE(rtf.contains("\\langfenp1049\\'CF\\'F0\\'EE\\'E3\\'F0\\'E0\\'EC\\'EC\\'E0 {\\b\\i"));
    EXPECT_TRUE(rtf.contains("{\\'C1\\'E0\\'EB\\'E0\\'ED\\'F1\\par }"));
}

TEST(SorvaneHost, PictureFolderLosesOnlyOurStalePictures)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"report.rtf"_s);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"report"_s));
    // Only image7.png is stale: the two pictures added below take the names image1.png and
    // image2.jpg again, and notes.txt is not a picture of the library's.
    for (const QString &name : {u"image7.png"_s, u"notes.txt"_s, u"image1.png"_s, u"image2.jpg"_s})
        WriteAll(dir.filePath(u"report/"_s + name), "x");
    TRTFPtr<IRTFExport> exporter = NewExport(nullptr, target);
    ASSERT_TRUE(exporter);
    TRTFPtr<IRTFDocument> document = exporter->AddDocument();
    for (TRTFPictureType kind : {rptPng, rptJpeg}) {
        TRTFPtr<IRTFPicture> picture = document->AddPicture();
        // The kind is set before the path is asked for, as the extension follows it. The number
        // runs on across kinds, so the JPEG is image2.jpg and not image1.jpg.
        picture->SetPictureHandle(1, kind);
        WriteAll(picture->GetPicturePath(), "picture");
    }
    EXPECT_EQ(exporter->Execute(), 0);
    const QStringList left = QDir(dir.filePath(u"report"_s)).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, (QStringList{u"image1.png"_s, u"image2.jpg"_s, u"notes.txt"_s}));
    // The picture is referred to by a path relative to the report, without the temporary folder's
    // name.
    EXPECT_TRUE(ReadAll(target).contains("INCLUDEPICTURE \"report//image2.jpg\""));
}

TEST(SorvaneHost, FailedExportLeavesTheExistingFileAsItWas)
{
    QTemporaryDir dir;
    const QByteArray before = "{\\rtf1 earlier report}\r\n";
    // A target the library does not write.
    const QString doc = dir.filePath(u"report.doc"_s);
    WriteAll(doc, before);
    TRTFPtr<IRTFExport> wrongKind = NewExport(nullptr, doc);
    wrongKind->AddDocument()->AddParagraph()->AddText()->SetText(u"new"_s);
    // The unsupported extension is refused here, by Execute, and not when the exporter is created.
    EXPECT_EQ(wrongKind->Execute(), 1);
    EXPECT_EQ(ReadAll(doc), before);
}

TEST(SorvaneHost, TargetInAFolderThatTakesNoNewFileIsKept)
{
    QTemporaryDir dir;
    const QByteArray before = "{\\rtf1 earlier report}\r\n";
    const QString locked = dir.filePath(u"locked"_s);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"locked"_s));
    const QString rtf = locked + u"/report.rtf"_s;
    WriteAll(rtf, before);
    // Without write permission the folder takes no new file, but report.rtf itself stays writable.
    // An export that wrote straight into it would succeed and fail this test.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    // A superuser ignores folder permissions, so the probe finds out whether the lock works at
    // all. Permissions are given back before the skip, which returns at once, so that the
    // temporary folder can be removed.
    if (QFile probe(locked + u"/probe"_s); probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "this user writes into read-only folders";
    }
    TRTFPtr<IRTFExport> exporter = NewExport(nullptr, rtf);
    exporter->AddDocument()->AddParagraph()->AddText()->SetText(u"new"_s);
    // These checks are EXPECT and not ASSERT, so that a failure still reaches the line restoring
    // the permissions.
    EXPECT_EQ(exporter->Execute(), 1);
    EXPECT_EQ(ReadAll(rtf), before);
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

namespace {

// A title, "Таблица 1" and a table of 12 months with a total column and two
// body rows: four sub-tables with continuation captions.
void WriteWideReport(const QString &Target)
{
    QWidget window;
    window.setWindowTitle(u"Программа 1.0"_s);
    TRTFPtr<IRTFExport> exporter = NewExport(&window, Target);
    ASSERT_TRUE(exporter);
    TRTFPtr<IRTFDocument> document = exporter->AddDocument();
    document->AddParagraph()->AddText()->SetText(u"Бюджет доходов и расходов"_s);
    document->AddParagraph()->AddText()->SetText(u"Таблица 1"_s);
    TRTFPtr<IRTFTable> table = document->AddTable();
    table->SetStdCols(12);
    table->SetPostCols(1);
    table->SetFixedRows(1);
    table->SetBodyRows(2);
    // There are 14 columns: the row captions in 0, months in 1 to 12 and the total in 13. Body
    // cells hold 100 or 200 plus the column, so a figure tells its place: 212 is month 12 of the
    // second body row.
    for (int c = 0; c < table->GetColCount(); ++c) {
        const QString caption = c == 0 ? u"Статья"_s : c == 13 ? u"Итого"_s : u"Месяц %1"_s.arg(c);
        table->GetCells(0, c)->AddText()->SetText(caption);
        table->GetCells(1, c)->AddText()->SetText(c == 0 ? u"Выручка"_s : QString::number(100 + c));
        table->GetCells(2, c)->AddText()->SetText(c == 0 ? u"Затраты"_s : QString::number(200 + c));
    }
    ASSERT_EQ(exporter->Execute(), 0);
}

} // namespace

TEST(RtfOutsideCheck, WideReportConvertsInLibreOffice)
{
    if (!LibreOfficeChecksWanted())
        GTEST_SKIP() << "run with the libreoffice label";
    QTemporaryDir dir;
    const QString target = dir.filePath(u"report.rtf"_s);
    WriteWideReport(target);

    QString log;
    const QString pdfOut = dir.filePath(u"pdf"_s);
    // An empty string means success; the converted file is then read as book1 in the output
    // folder.
    ASSERT_EQ(ConvertInLibreOffice({target}, u"pdf"_s, pdfOut, &log), QString());
    QProcess text;
    text.start(u"pdftotext"_s, {u"-layout"_s, pdfOut + u"/book1.pdf"_s, u"-"_s});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString &expected : {u"Бюджет доходов и расходов"_s, u"Таблица 1 (продолжение)"_s,
                                    u"Таблица 1 (окончание)"_s, u"Месяц 12"_s, u"Выручка"_s, u"212"_s,
                                    u"Программа"_s})
        EXPECT_TRUE(shown.contains(expected)) << expected.toStdString() << "\n" << shown.left(2000).toStdString();

    // Read again as DOCX by python-docx: the four sub-tables and their cells.
    const QString docxOut = dir.filePath(u"docx"_s);
    ASSERT_EQ(ConvertInLibreOffice({target}, u"docx"_s, docxOut, &log), QString());
    QProcess python;
    // The script prints the number of tables, then for each its row count, the first cells of its
    // header and first body row, and its bottom right cell.
    python.start(u"/usr/bin/python3"_s, {u"-c"_s, uR"(
import sys, docx
d = docx.Document(sys.argv[1])
print(len(d.tables))
for t in d.tables:
    print(len(t.rows), t.cell(0, 0).text, t.cell(1, 0).text, t.cell(2, len(t.columns) - 1).text)
)"_s, docxOut + u"/book1.docx"_s});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // One line for the count and one for each of four tables. The first table ends with month 4,
    // so its last cell is 204; the last has only the total beside the captions, so 213.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], u"4"_s);
    EXPECT_EQ(lines[1], u"3 Статья Выручка 204"_s);
    EXPECT_EQ(lines[4], u"3 Статья Выручка 213"_s);
}

TEST(SorvaneDialogs, WithoutATargetTheLibraryAsksOverTheCallersWindowAndAppendsWhenTold)
{
    QWidget window;
    window.setWindowTitle(u"Dravent 2.01"_s);
    QTemporaryDir dir;
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, u"Zorv"_s, u"Test"_s);
    // The save dialog starts in this folder, so the bare name typed later lands in the temporary
    // directory.
    settings.setValue(u"EXPORT/Work Directory"_s, dir.path());
    settings.sync();
    // Each call makes a new exporter. The -1 for a failed creation differs from the 0 and 1
    // Execute returns in these tests.
    const auto exportOne = [&window](const QString &Text) {
        TRTFPtr<IRTFExport> exporter = NewHostExport(Sorvane().Entry, &window, QString());
        if (!exporter)
            return -1;
        exporter->AddDocument()->AddParagraph()->AddText()->SetText(Text);
        return int(exporter->Execute());
    };

    QWidget *saveParent = nullptr;
    // The driver is set up before the export starts, because the modal dialog holds up exportOne
    // until it is answered.
    WhenShown<TFilteredTSaveDialog>([&](TFilteredTSaveDialog *save) {
        saveParent = save->parentWidget();
        TypeNameAndEnter(save, u"report"_s);
    });
    ASSERT_EQ(exportOne(u"Первый"_s), 0);
    // This fails too if no dialog was shown, since saveParent would still be null.
    EXPECT_EQ(saveParent, &window);
    // The name was typed without an extension; the file gets an upper-case one.
    const QString target = dir.filePath(u"report.RTF"_s);
    ASSERT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(settings.value(u"EXPORT/Work Directory"_s).toString(), dir.path());

    QWidget *questionParent = nullptr;
    WhenShown<TFilteredTSaveDialog>([&](TFilteredTSaveDialog *save) {
        // The driver for the question is registered before the name is entered, since Enter is
        // what brings the question up.
        WhenShown<TRewriteDlg>([&](TRewriteDlg *question) {
            questionParent = question->parentWidget();
            EXPECT_TRUE(question->AppendEnabled());
            for (auto *radio : question->findChildren<QRadioButton *>())
                if (radio->text() == u"Дописать в конец"_s)
                    ClickIndicator(radio);
            for (auto *button : question->findChildren<QPushButton *>())
                if (button->text() == u"OK"_s)
                    QTest::mouseClick(button, Qt::LeftButton);
        });
        // The lower-case extension must still lead to the existing report.RTF, which is the file
        // read below.
        TypeNameAndEnter(save, u"report.rtf"_s);
    });
    ASSERT_EQ(exportOne(u"Второй"_s), 0);
    EXPECT_EQ(questionParent, &window);
    const QByteArray both = ReadAll(target);
    // Appending keeps one RTF document with two sections: a single opening header, and at the end
    // an inner group closed before the outer one.
    EXPECT_EQ(both.count("{\\rtf1"), 1);
    EXPECT_EQ(both.count("\\sectd "), 2);
    EXPECT_TRUE(both.endsWith("}\r\n}\r\n"));
}
