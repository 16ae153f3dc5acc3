// A 2011 balance sheet written by the DOCX library as the program loads it,
// then opened by python-docx: the code block, the form code, the variant's
// INN and the line codes are where a reader of the document finds them.
#include "../StdFormFixtures.h"

#include "libs/officehost/OfficeHostSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Exports a balance sheet through the library loaded at run time and reads the file back with a
// separate Python process. The fixture supplies the variant, its lines and the template; the
// export manager takes the exporter from f.Info, fills a document, and Execute must return 0
// before the file is read. The test is skipped unless the environment variable is set, as it needs
// python3 with python-docx on the machine.
TEST(StatutoryFormOutsideCheck, ABalanceSheetOf2011OpensInPythonDocx)
{
    if (qEnvironmentVariableIsEmpty("DRAVENT_OUTSIDE_CHECKS"))
        GTEST_SKIP() << "run with the outside-check label";
    static TOfficeHostLibrary plessa(QStringLiteral(DRAVENT_LIBRARY_DIR "/libPlessa.so"));
    ASSERT_NE(plessa.Entry, nullptr) << plessa.Lib.errorString().toStdString();

    StdFormFixture f;
    f.Open({.From = EncodeDate(2011, 1, 1), .To = EncodeDate(2013, 1, 1)});
    f.Variant->Project->SetCodeINN(u"7701234567"_s);
    f.Show(104, 0, 1110, u"Нематериальные активы"_s);
    f.Show(104, 0, 1150, u"Основные средства"_s);
    f.WriteTemplate(u"B2011A"_s, {{u"Нематериальные активы"_s, u"x"_s, 104, 0, 1110},
                                  {u"Основные средства"_s, u"x"_s, 104, 0, 1150}});
    QTemporaryDir folder;
    const QString target = folder.path() + u"/Баланс.docx"_s;
    TRTFPtr<IRTFExport> exporter = NewHostExport(plessa.Entry, nullptr, target);
    ASSERT_TRUE(exporter);
    // The exporter goes into Info before CreateParam receives the record. Info gets a plain
    // pointer, so the smart pointer has to live until the export is over.
    f.Info.EIRTF = exporter.Get();
    auto manager = CreateStdFormManager(u"TFactBalanceExportManager_2011"_s, f.Variant->Project, EncodeDate(2012, 1, 1),
                                        false);
    manager->CreateParam(f.Info);
    manager->Init(nullptr);
    dynamic_cast<TSheetExportManager *>(manager.get())->ExportDocumentToRTF(exporter->AddDocument().Get());
    ASSERT_EQ(exporter->Execute(), 0);

    QProcess python;
    // The script prints table cells alone, so the texts looked for below must lie in tables and
    // not in loose paragraphs. The target path arrives as sys.argv[1].
    python.start(u"/usr/bin/python3"_s, {u"-c"_s, uR"(
import sys, docx
d = docx.Document(sys.argv[1])
for t in d.tables:
    print(" | ".join(c.text for r in t.rows for c in r.cells))
)"_s, target});
    // The wait is at most 60 seconds.
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(python.readAllStandardOutput());
    EXPECT_TRUE(out.contains(u"Коды"_s)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"0710001"_s)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"7701234567"_s)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"1110"_s) && out.contains(u"1150"_s)) << out.toStdString();
}
