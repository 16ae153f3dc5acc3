// libPlessa.so loaded by absolute path as the program loads it, driven only
// through GetRTFExport and the document interfaces: the records it checks,
// the page header named after the main window, lengths in the caller's
// unit, and a 30-period report with merged period captions that outside
// readers (unzip, xmllint, python-docx, LibreOffice and pdftotext) open.
#include "core/OfficeConsts.h"
#include "libs/officehost/OfficeHostSupport.h"

#include "common/LibreOfficeSheets.h"

#include <QDomDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TOfficeHostLibrary &Plessa()
{
    // Loaded once and kept until the end, as the program keeps it.
    static TOfficeHostLibrary library(QStringLiteral(DRAVENT_LIBRARY_DIR "/libPlessa.so"));
    return library;
}

TRTFPtr<IRTFExport> NewExport(QWidget *Window, const QString &Target)
{
    return NewHostExport(Plessa().Entry, Window, Target);
}

// unzip's view of a package: its entry names, and each entry's bytes.
QStringList UnzipList(const QString &Package)
{
    QProcess unzip;
    unzip.start(u"unzip"_s, {u"-Z1"_s, Package});
    unzip.waitForFinished(30000);
    return QString::fromUtf8(unzip.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

QByteArray UnzipPart(const QString &Package, const QString &Name)
{
    // unzip reads the name as a pattern: the brackets of "[Content_Types].xml" are escaped.
    QString pattern = Name;
    pattern.replace(u"["_s, u"\\["_s).replace(u"]"_s, u"\\]"_s);
    QProcess unzip;
    unzip.start(u"unzip"_s, {u"-p"_s, Package, pattern});
    unzip.waitForFinished(30000);
    return unzip.readAllStandardOutput();
}

// The report of the outside checks: a title, "Таблица 1", and a table of
// 30 months, two columns each (plan and fact) under a merged month caption,
// a total column, three body rows. Six months a sub-table hold their
// captions and figures whole: five sub-tables and the total on a sixth.
void FillSample(IRTFExport &Export)
{
    TRTFPtr<IRTFDocument> doc = Export.AddDocument();
    doc->SetName(u"Бюджет"_s);
    doc->AddParagraph()->AddText()->SetText(u"Бюджет доходов и расходов"_s);
    doc->AddParagraph()->AddText()->SetText(u"Таблица 1"_s);
    TRTFPtr<IRTFTable> t = doc->AddTable();
    t->SetFontName(u"Arial"_s);
    t->SetFontSize(8);
    t->SetColumnsOnPage(14);
    t->SetFixedCols(1);
    t->SetStdCols(30);
    t->SetPostCols(1);
    t->SetColsPerPeriod(2);
    t->SetFixedRows(2);
    t->SetBodyRows(3);
    t->GetCells(0, 0)->AddText()->SetText(u"Статья"_s);
    for (int p = 0; p < 30; ++p) {
        t->GetCells(0, 1 + 2 * p)->AddText()->SetText(u"Месяц %1"_s.arg(p + 1));
        t->GetCells(1, 1 + 2 * p)->AddText()->SetText(u"План"_s);
        t->GetCells(1, 2 + 2 * p)->AddText()->SetText(u"Факт"_s);
    }
    t->GetCells(0, 61)->AddText()->SetText(u"Итого"_s);
    const QString rows[] = {u"Выручка"_s, u"Затраты"_s, u"Прибыль"_s};
    for (int r = 0; r < 3; ++r) {
        t->GetCells(2 + r, 0)->AddText()->SetText(rows[r]);
        for (int c = 1; c < 62; ++c)
            t->GetCells(2 + r, c)->AddText()->SetText(QString::number(100 + 200 * r + c));
    }
}

// The sample written to the target through the library, as the program of
// main window "Dravent 2.01" writes it.
bool WriteSample(const QString &Target)
{
    QWidget window;
    window.setWindowTitle(u"Dravent 2.01"_s);
    TRTFPtr<IRTFExport> exporter = NewExport(&window, Target);
    if (!exporter)
        return false;
    FillSample(*exporter.Get());
    return exporter->Execute() == 0;
}

// The text pdftotext shows of the document converted by LibreOffice.
void PdfTextOf(const QString &Docx, QString &Shown)
{
    const QString out = QFileInfo(Docx).absolutePath() + u"/pdf"_s;
    QString log;
    ASSERT_EQ(ConvertInLibreOffice({Docx}, u"pdf"_s, out, &log), QString());
    const QString pdf = out + u"/book1.pdf"_s;
    ASSERT_TRUE(QFileInfo(pdf).size() > 0) << log.toStdString();
    QProcess text;
    text.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    ASSERT_TRUE(text.waitForFinished(60000));
    Shown = QString::fromUtf8(text.readAllStandardOutput());
}

// The sample with a report appended to it, as the program appends when the
// user chooses "Дописать в конец".
bool WriteAppendedSample(const QString &Target)
{
    if (!WriteSample(Target))
        return false;
    QWidget window;
    window.setWindowTitle(u"Dravent 2.01"_s);
    TRTFPtr<IRTFExport> exporter = NewHostExport(Plessa().Entry, &window, Target, ptAppend);
    if (!exporter)
        return false;
    TRTFPtr<IRTFDocument> doc = exporter->AddDocument();
    doc->AddParagraph()->AddText()->SetText(u"Дописанный отчет"_s);
    return exporter->Execute() == 0;
}

} // namespace

TEST(PlessaEntry, RecordsAreCheckedAndTheMainWindowNamesTheProgram)
{
    ASSERT_NE(Plessa().Entry, nullptr) << Plessa().Lib.errorString().toStdString();
    IRTFExport *none = reinterpret_cast<IRTFExport *>(1);
    EXPECT_EQ(Plessa().Entry(nullptr, &none), 1);
    EXPECT_EQ(none, nullptr);
    TRTFExportParams wrongSize{sizeof(TRTFExportParams) + 1, nullptr, nullptr, nullptr};
    EXPECT_EQ(Plessa().Entry(&wrongSize, &none), 1);

    QWidget window;
    window.setWindowTitle(u"Name 2.0"_s);
    QTemporaryDir dir;
    const QString target = dir.filePath(u"Отчет.docx"_s);
    TRTFPtr<IRTFExport> exporter = NewExport(&window, target);
    ASSERT_TRUE(exporter);
    exporter->SetLeftMargin(2.5);
    EXPECT_NEAR(exporter->GetLeftMargin(), 2.4994, 0.00005);
    EXPECT_TRUE(exporter->GetHtmlHidden());
    exporter->AddDocument()->AddParagraph()->AddText()->SetText(u"Текст"_s);
    ASSERT_EQ(exporter->Execute(), 0);

    QDomDocument header;
    ASSERT_TRUE(header.setContent(UnzipPart(target, u"header1.xml"_s)));
    EXPECT_TRUE(header.documentElement().text().trimmed().startsWith(u"Программный комплекс \"Name \""_s))
        << header.documentElement().text().toStdString();
    EXPECT_TRUE(UnzipPart(target, u"document.xml"_s).contains("w:left=\"1417\""));
}

TEST(DocxOutsideCheck, ThirtyPeriodReportOpensInPythonDocx)
{
    if (qEnvironmentVariableIsEmpty("DRAVENT_OUTSIDE_CHECKS"))
        GTEST_SKIP() << "run with the outside-check label";
    QTemporaryDir dir;
    const QString target = dir.filePath(u"Бюджет.docx"_s);
    ASSERT_TRUE(WriteSample(target));

    // Entry names with "/", nothing that climbs out; every part well-formed.
    const QStringList entries = UnzipList(target);
    EXPECT_TRUE(entries.contains(u"_rels/.rels"_s) && entries.contains(u"_rels/document.xml.rels"_s)) << entries.join(u' ').toStdString();
    for (const QString &entry : entries) {
        EXPECT_FALSE(entry.contains(u'\\') || entry.contains(u".."_s)) << entry.toStdString();
        const QString part = dir.filePath(u"part.xml"_s);
        QFile out(part);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(UnzipPart(target, entry));
        out.close();
        QProcess lint;
        lint.start(QStringLiteral(DRAVENT_XMLLINT), {u"--noout"_s, part});
        ASSERT_TRUE(lint.waitForFinished(30000));
        EXPECT_EQ(lint.exitCode(), 0) << entry.toStdString() << lint.readAllStandardError().toStdString();
    }

    QProcess python;
    python.start(u"/usr/bin/python3"_s, {u"-c"_s, uR"(
import sys, docx
d = docx.Document(sys.argv[1])
t = d.tables
s = d.sections[-1]
print(len(t))
print(t[0].cell(0, 1).text, t[0].cell(0, 1)._tc.grid_span, t[0].cell(0, 1)._tc is t[0].cell(0, 2)._tc)
print(t[0].cell(1, 2).text, t[0].cell(2, 0).text, t[0].cell(2, 1).text)
print(t[-1].cell(0, len(t[-1].columns) - 1).text, t[-1].cell(4, len(t[-1].columns) - 1).text)
print(s.left_margin.twips, s.page_width.twips, s.page_height.twips, int(s.orientation))
print(d.paragraphs[0].text)
)"_s, target});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n');
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], u"6"_s);
    EXPECT_EQ(lines[1], u"Месяц 1 2 True"_s);
    EXPECT_EQ(lines[2], u"Факт Выручка 101"_s);
    EXPECT_EQ(lines[3], u"Итого 561"_s);
    EXPECT_EQ(lines[4], u"1701 11906 16838 0"_s);
    EXPECT_EQ(lines[5], u"Бюджет доходов и расходов"_s);
}

TEST(DocxOutsideCheck, ThirtyPeriodReportConvertsInLibreOffice)
{
    if (!LibreOfficeChecksWanted())
        GTEST_SKIP() << "run with the libreoffice label";
    QTemporaryDir dir;
    const QString target = dir.filePath(u"Бюджет.docx"_s);
    ASSERT_TRUE(WriteSample(target));

    QString shown;
    ASSERT_NO_FATAL_FAILURE(PdfTextOf(target, shown));
    for (const QString &expected : {u"Бюджет доходов и расходов"_s, u"Таблица 1 (продолжение)"_s,
                                    u"Таблица 1 (окончание)"_s, u"Месяц 1"_s, u"Месяц 30"_s, u"Выручка"_s,
                                    u"101"_s, u"561"_s, u"Программный комплекс \"Dravent \""_s})
        EXPECT_TRUE(shown.contains(expected)) << expected.toStdString() << "\n" << shown.left(2000).toStdString();
}

TEST(DocxOutsideCheck, AnAppendedReportKeepsTheParagraphsAndTablesBeforeIt)
{
    if (qEnvironmentVariableIsEmpty("DRAVENT_OUTSIDE_CHECKS"))
        GTEST_SKIP() << "run with the outside-check label";
    QTemporaryDir dir;
    const QString target = dir.filePath(u"Бюджет.docx"_s);
    ASSERT_TRUE(WriteAppendedSample(target));
    QProcess python;
    python.start(u"/usr/bin/python3"_s, {u"-c"_s, uR"(
import sys, docx
d = docx.Document(sys.argv[1])
texts = [p.text for p in d.paragraphs]
print(len(d.tables))
print(texts.index("Бюджет доходов и расходов") < texts.index("Дописанный отчет"))
print(texts.count("Бюджет доходов и расходов"), texts.count("Дописанный отчет"))
print(d.tables[0].cell(2, 0).text, d.tables[-1].cell(4, len(d.tables[-1].columns) - 1).text)
)"_s, target});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], u"6"_s);
    EXPECT_EQ(lines[1], u"True"_s);
    EXPECT_EQ(lines[2], u"1 1"_s);
    EXPECT_EQ(lines[3], u"Выручка 561"_s);
}

TEST(DocxOutsideCheck, AnAppendedReportConvertsInLibreOffice)
{
    if (!LibreOfficeChecksWanted())
        GTEST_SKIP() << "run with the libreoffice label";
    QTemporaryDir dir;
    const QString target = dir.filePath(u"Бюджет.docx"_s);
    ASSERT_TRUE(WriteAppendedSample(target));
    QString shown;
    ASSERT_NO_FATAL_FAILURE(PdfTextOf(target, shown));
    for (const QString &expected : {u"Бюджет доходов и расходов"_s, u"Выручка"_s, u"Дописанный отчет"_s})
        EXPECT_TRUE(shown.contains(expected)) << expected.toStdString();
    EXPECT_LT(shown.indexOf(u"Бюджет доходов и расходов"_s), shown.indexOf(u"Дописанный отчет"_s));
}
