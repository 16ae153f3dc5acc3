// libSorvane.so loaded by absolute path as the program loads it, driven only
// through GetRTFExport and the document interfaces: the records it checks,
// the page header named after the main window, the file written, the
// picture folder cleaned of our stale pictures only, and an existing file
// kept whole when an export fails.
#include "core/OfficeConsts.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Library {
    QLibrary Lib{QStringLiteral(DRAVENT_LIBRARY_DIR "/libSorvane.so")};
    TGetRTFExportProc Entry = nullptr;
    Library()
    {
        Lib.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (Lib.load())
            Entry = reinterpret_cast<TGetRTFExportProc>(Lib.resolve(kGetRTFExportEntry));
    }
};

Library &Sorvane()
{
    // Loaded once and kept until the end, as the program keeps it.
    static Library library;
    return library;
}

TRTFPtr<IRTFExport> NewExport(QWidget *Window, const QString &Target)
{
    const std::u16string file = Target.toStdU16String();
    const TRTFFileParams fileParams{sizeof(TRTFFileParams), file.c_str(), -1, ptOverWrite};
    const TRTFExportParams params{sizeof(TRTFExportParams), Window, u"Software/Zorv/Test", &fileParams};
    IRTFExport *exporter = nullptr;
    if (!Sorvane().Entry || Sorvane().Entry(&params, &exporter) != 0)
        return nullptr;
    TRTFPtr<IRTFExport> owned = TRTFPtr<IRTFExport>::Adopt(exporter);
    // A test never starts a desktop application.
    owned->SetAutoShowWord(false);
    return owned;
}

QByteArray ReadAll(const QString &Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
    IRTFExport *exporter = reinterpret_cast<IRTFExport *>(1);
    TRTFExportParams params{sizeof(TRTFExportParams) + 1, nullptr, u"", nullptr};
    EXPECT_EQ(Sorvane().Entry(&params, &exporter), 1);
    EXPECT_EQ(exporter, nullptr);
    EXPECT_EQ(Sorvane().Entry(nullptr, &exporter), 1);
    params.Size = sizeof(TRTFExportParams);
    ASSERT_EQ(Sorvane().Entry(&params, &exporter), 0);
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
    EXPECT_TRUE(rtf.contains("\\langfenp1049\\'CF\\'F0\\'EE\\'E3\\'F0\\'E0\\'EC\\'EC\\'E0 {\\b\\i"));
    EXPECT_TRUE(rtf.contains("{\\'C1\\'E0\\'EB\\'E0\\'ED\\'F1\\par }"));
}

TEST(SorvaneHost, PictureFolderLosesOnlyOurStalePictures)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"report.rtf"_s);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"report"_s));
    for (const QString &name : {u"image7.png"_s, u"notes.txt"_s, u"image1.png"_s, u"image2.jpg"_s})
        WriteAll(dir.filePath(u"report/"_s + name), "x");
    TRTFPtr<IRTFExport> exporter = NewExport(nullptr, target);
    ASSERT_TRUE(exporter);
    TRTFPtr<IRTFDocument> document = exporter->AddDocument();
    for (TRTFPictureType kind : {rptPng, rptJpeg}) {
        TRTFPtr<IRTFPicture> picture = document->AddPicture();
        picture->SetPictureHandle(1, kind);
        WriteAll(picture->GetPicturePath(), "picture");
    }
    EXPECT_EQ(exporter->Execute(), 0);
    const QStringList left = QDir(dir.filePath(u"report"_s)).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, (QStringList{u"image1.png"_s, u"image2.jpg"_s, u"notes.txt"_s}));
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
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    if (QFile probe(locked + u"/probe"_s); probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "this user writes into read-only folders";
    }
    TRTFPtr<IRTFExport> exporter = NewExport(nullptr, rtf);
    exporter->AddDocument()->AddParagraph()->AddText()->SetText(u"new"_s);
    EXPECT_EQ(exporter->Execute(), 1);
    EXPECT_EQ(ReadAll(rtf), before);
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
