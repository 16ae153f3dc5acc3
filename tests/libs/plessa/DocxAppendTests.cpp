// Appending to an existing document: a document this library wrote comes
// back whole before the new documents (paragraphs, kept tables, the page
// of its sections), and every other file, however it is made, is refused
// with a message and left as it was, nothing of it landing outside the
// reader's own folder.
#include "PlessaTestSupport.h"

#include "common/ScriptedMessageService.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kRootRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"/document.xml\"/></Relationships>";

// A package as this library writes it, its body given.
std::vector<ZipEntry> OwnPackage(const QByteArray &Body, const QByteArray &Rels = kRootRels)
{
    const QByteArray document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>" +
        Body + "<w:sectPr><!-- Задание параметров страницы документа --><w:pgSz w:w=\"11906\" w:h=\"16838\" />"
               "</w:sectPr></w:body></w:document>";
    return {{u"[Content_Types].xml"_s, "<?xml version=\"1.0\"?><Types/>"},
            {u"_rels/.rels"_s, Rels},
            {u"document.xml"_s, document}};
}

struct AppendTest : ::testing::Test {
    FixedFonts Fonts;
    ScriptedMessageService Messages;
    QTemporaryDir Dir;

    AppendTest()
    {
        DocxDesktop() = {};
        DocxDesktop().OpenFile = [](const QString &) { return true; };
    }
    ~AppendTest() override { DocxDesktop() = {}; }

    QString Target(const QString &Name = u"Отчет.docx"_s) const { return Dir.filePath(Name); }
    // An export of one document with one paragraph of the text, appended
    // to (or written over) the target.
    qint32 Export(const QString &Text, TPermissionType Permission, TRTFOrientation Orientation = roPortrait)
    {
        TRTFPtr<TDocxExport> exporter = NewExport();
        exporter->SetHeader(u"Программный комплекс \"Name \""_s);
        TRTFPtr<IRTFDocument> document = exporter->AddDocument();
        document->SetOrientation(Orientation);
        document->AddParagraph()->AddText()->SetText(Text);
        exporter->SetFileName(Target());
        exporter->SetPermission(Permission);
        return exporter->Execute();
    }
    QString Document() const { return QString::fromUtf8(PackageParts(Target()).value(u"document.xml"_s)); }
    static QByteArray ReadFile(const QString &Path)
    {
        QFile f(Path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

} // namespace

TEST_F(AppendTest, ADocumentOfThisLibraryKeepsItsContentBeforeTheNewDocuments)
{
    ASSERT_EQ(Export(u"Первый отчет"_s, ptOverWrite, roLandscape), 0);
    ASSERT_EQ(Export(u"Второй отчет"_s, ptAppend), 0) << Messages.Last().Text.toStdString();
    ASSERT_EQ(Export(u"Третий отчет"_s, ptAppend), 0);
    const QString xml = Document();
    const qsizetype first = xml.indexOf(u"Первый отчет"_s);
    const qsizetype second = xml.indexOf(u"Второй отчет"_s);
    const qsizetype third = xml.indexOf(u"Третий отчет"_s);
    ASSERT_GE(first, 0);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_EQ(xml.count(u"Первый отчет"_s), 1);
    EXPECT_EQ(xml.count(u"Задание параметров страницы документа"_s), 1);
    // The first document stays landscape, in its own section.
    const QString firstSection = xml.mid(first, second - first);
    EXPECT_TRUE(firstSection.contains(u"w:orient=\"landscape\""_s)) << firstSection.toStdString();
    EXPECT_FALSE(xml.mid(second).contains(u"w:orient=\"landscape\""_s));
}

TEST_F(AppendTest, KeptTablesKeepTheirElementsAndGainLeftAndRightCellMargins)
{
    WriteZip(Target(), OwnPackage("<w:p><w:r><w:t>До таблицы</w:t></w:r></w:p>"
                                  "<w:tbl><w:tblPr><w:tblCellMar><w:top w:w=\"50\" w:type=\"dxa\"/></w:tblCellMar>"
                                  "</w:tblPr><w:tr><w:tc><w:p><w:r><w:t>A &amp; B</w:t></w:r>"
                                  "<w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r></w:p>"
                                  "</w:tc></w:tr></w:tbl><w:p/>"
                                  "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"16838\" w:h=\"11906\"/></w:sectPr></w:pPr></w:p>"
                                  "<w:p><w:r><w:t>Вторая секция</w:t></w:r></w:p>"));
    ASSERT_EQ(Export(u"Новый отчет"_s, ptAppend), 0) << Messages.Last().Text.toStdString();
    const QString xml = Flat(Document());
    const qsizetype before = xml.indexOf(u"До таблицы"_s);
    const qsizetype table = xml.indexOf(u"<w:tbl "_s);
    const qsizetype second = xml.indexOf(u"Вторая секция"_s);
    const qsizetype added = xml.indexOf(u"Новый отчет"_s);
    ASSERT_GE(before, 0);
    EXPECT_LT(before, table);
    EXPECT_LT(table, second);
    EXPECT_LT(second, added);
    EXPECT_TRUE(xml.contains(u">A &amp; B</w:t>"_s));
    EXPECT_TRUE(xml.contains(u"<w:instrText xml:space=\"preserve\" > PAGE </w:instrText>"_s)) << xml.toStdString();
    const QString margins = xml.mid(xml.indexOf(u"<w:tblCellMar"_s), xml.indexOf(u"</w:tblCellMar >"_s) - xml.indexOf(u"<w:tblCellMar"_s));
    EXPECT_TRUE(margins.contains(u"<w:top "_s));
    for (const QString &side : {u"w:left"_s, u"w:right"_s}) {
        const qsizetype at = margins.indexOf(u"<"_s + side);
        ASSERT_GE(at, 0) << side.toStdString();
        const QString element = margins.mid(at, margins.indexOf(u"/>"_s, at) - at);
        EXPECT_TRUE(element.contains(u"w:w=\"108\""_s) && element.contains(u"w:type=\"dxa\""_s)) << element.toStdString();
    }
    // The section break of the file made the first document landscape.
    const QString firstSection = xml.left(second);
    EXPECT_TRUE(firstSection.contains(u"w:orient=\"landscape\""_s));
    EXPECT_FALSE(xml.mid(second).contains(u"w:orient=\"landscape\""_s));
}

// The contents of the file are built anew: its old lines go, and the
// holder is the paragraph before them, or a new empty one put in front of
// them when they open the document or of what stands before them.
TEST_F(AppendTest, OldContentsLinesGiveWayToOneContentsBuiltAnew)
{
    const QByteArray entry = "<w:p><w:pPr><w:pStyle w:val=\"TOC1\"/></w:pPr><w:r><w:t>Старый пункт</w:t></w:r></w:p>";
    const QByteArray heading = "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:bookmarkStart w:id=\"1\" "
                               "w:name=\"_Toc1\"/><w:r><w:t>Глава</w:t></w:r><w:bookmarkEnd w:id=\"1\"/></w:p>";
    const QByteArray table = "<w:tbl><w:tblPr/><w:tr><w:tc><w:p><w:r><w:t>Ячейка</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
    const QByteArray title = "<w:p><w:r><w:t>Содержание</w:t></w:r></w:p>";
    const struct {
        const char *Name;
        QByteArray Body;
        bool Contents;
        QString HolderText; // what the holder paragraph says
    } cases[] = {
        {"after a paragraph", title + entry + entry + heading, true, u"Содержание"_s},
        {"opening the document", entry + heading, true, QString()},
        {"after a table", table + entry + heading, true, QString()},
        {"no contents", title + heading, false, QString()},
    };
    const QString holder = u"<w:pStyle w:val=\"1\"/>"_s;
    const QString field = u"TOC \\o"_s;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Messages.Clear();
        WriteZip(Target(), OwnPackage(c.Body));
        ASSERT_EQ(Export(u"Новый отчет"_s, ptAppend), 0) << Messages.Last().Text.toStdString();
        const QString xml = Flat(Document());
        EXPECT_FALSE(xml.contains(u"Старый пункт"_s));
        if (!c.Contents) {
            EXPECT_FALSE(xml.contains(holder));
            EXPECT_FALSE(xml.contains(field));
            continue;
        }
        ASSERT_EQ(xml.count(holder), 1) << xml.toStdString();
        ASSERT_EQ(xml.count(field), 1) << xml.toStdString();
        // In every fixture the holder stands first, before any text or table.
        const qsizetype at = xml.indexOf(holder);
        EXPECT_FALSE(xml.left(at).contains(u"<w:t>"_s) || xml.left(at).contains(u"<w:tbl"_s)) << xml.toStdString();
        const QString paragraph = xml.mid(at, xml.indexOf(u"</w:p>"_s, at) - at);
        EXPECT_EQ(paragraph.contains(u"<w:t>"_s), !c.HolderText.isEmpty()) << paragraph.toStdString();
        if (!c.HolderText.isEmpty())
            EXPECT_TRUE(paragraph.contains(c.HolderText));
        // The heading of the file is listed; its line comes before the
        // table and the heading itself.
        const qsizetype line = xml.indexOf(u">Глава</w:t>"_s);
        EXPECT_GT(line, xml.indexOf(field));
        EXPECT_GT(xml.indexOf(u">Глава</w:t>"_s, line + 1), line);
        if (xml.contains(u"Ячейка"_s))
            EXPECT_GT(xml.indexOf(u"<w:tbl"_s), line);
    }
}

// The files appending refuses, by name: a non-zip, a "../evil" entry, a link
// entry, a zip bomb, another writer's document, a document type
// declaration, a package relationship leading out of the package, an
// external one, and documents nested far past anything this library
// writes, with its marker and without (a DOM of those overflows the stack
// when it is freed).
std::vector<std::pair<std::string, QByteArray>> RefusedFiles(const QString &Scratch)
{
    const auto zipped = [&Scratch](const std::vector<ZipEntry> &Entries) {
        WriteZip(Scratch, Entries);
        QFile f(Scratch);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray body = "<w:p><w:r><w:t>x</w:t></w:r></w:p>";
    std::vector<ZipEntry> evil = OwnPackage(body);
    evil.push_back({u"../evil.txt"_s, "escaped"});
    std::vector<ZipEntry> link = OwnPackage(body);
    link.push_back({u"media/image1.png"_s, "/etc/passwd", true});
    std::vector<ZipEntry> bombed = OwnPackage(body);
    bombed.push_back({u"media/zeros.bin"_s, QByteArray(20 << 20, '\0')});
    std::vector<ZipEntry> foreign = OwnPackage(body);
    foreign[2].Data.replace("<!-- Задание параметров страницы документа -->", "");
    std::vector<ZipEntry> dtd = OwnPackage("<w:p><w:r><w:t>&x;</w:t></w:r></w:p>");
    dtd[2].Data.replace("?>\r\n", "?>\r\n<!DOCTYPE w:document [<!ENTITY x \"expanded\">]>\r\n");
    const int depth = 60000;
    const QByteArray nested =
        "<w:p>" + QByteArray("<w:r>").repeated(depth) + "<w:t>x</w:t>" + QByteArray("</w:r>").repeated(depth) + "</w:p>";
    std::vector<ZipEntry> deepForeign = OwnPackage(nested);
    deepForeign[2].Data.replace("<!-- Задание параметров страницы документа -->", "");
    const auto relsTo = [](const QByteArray &Target, const QByteArray &Mode) {
        QByteArray rels = kRootRels;
        return rels.replace("Target=\"/document.xml\"", "Target=\"" + Target + "\"" + Mode);
    };
    return {
        {"no_zip", "{\\rtf1 not a package}"},
        {"evil_entry", zipped(evil)},
        {"link_entry", zipped(link)},
        {"zip_bomb", zipped(bombed)},
        {"foreign_document", zipped(foreign)},
        {"doctype", zipped(dtd)},
        {"rels_outside", zipped(OwnPackage("<w:p/>", relsTo("../../x", "")))},
        {"rels_external", zipped(OwnPackage("<w:p/>", relsTo("http://example.org/d.xml", " TargetMode=\"External\"")))},
        {"deep_document", zipped(OwnPackage(nested))},
        {"deep_foreign_document", zipped(deepForeign)},
    };
}

TEST_F(AppendTest, EveryOtherFileIsRefusedAndLeftAsItWas)
{
    for (const auto &[name, bytes] : RefusedFiles(Dir.filePath(u"scratch.zip"_s))) {
        SCOPED_TRACE(name);
        QFile::remove(Dir.filePath(u"scratch.zip"_s));
        {
            QFile f(Target());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        Messages.Clear();
        EXPECT_EQ(Export(u"Новый отчет"_s, ptAppend), 1);
        ASSERT_EQ(Messages.Count(), 1);
        EXPECT_TRUE(Messages.Last().Text.contains(u"Дозапись невозможна"_s)) << Messages.Last().Text.toStdString();
        EXPECT_EQ(ReadFile(Target()), bytes);
        EXPECT_FALSE(QFileInfo::exists(QDir(Dir.path()).filePath(u"../evil.txt"_s)));
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Отчет.docx"_s});
    }
}

// Not a check: writes a package of this library and the refused files as
// seeds of the package reader's fuzz target into the folder named by
// DRAVENT_SEED_DIR (run with --gtest_also_run_disabled_tests).
TEST_F(AppendTest, DISABLED_WriteFuzzSeeds)
{
    const QString dir = qEnvironmentVariable("DRAVENT_SEED_DIR");
    ASSERT_FALSE(dir.isEmpty());
    ASSERT_EQ(Export(u"Отчет"_s, ptOverWrite), 0);
    std::vector<std::pair<std::string, QByteArray>> seeds{{"own_package", ReadFile(Target())}};
    for (auto &seed : RefusedFiles(Dir.filePath(u"scratch.zip"_s)))
        if (seed.first != "zip_bomb")   // megabytes past the fuzzer's input size
            seeds.push_back(seed);
    for (const auto &[name, bytes] : seeds) {
        QFile f(dir + u'/' + QString::fromStdString(name) + u".bin"_s);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
}

// The kept-table rewriter takes a table nested up to the reader's limit and
// refuses, untouched, one a level deeper; what it takes it writes back
// whole, one line per element.
TEST(KeptTableTest, ATableNestedPastTheLimitIsRefusedUntouched)
{
    for (const int depth : {kMaxXmlDepth, kMaxXmlDepth + 1}) {
        SCOPED_TRACE(depth);
        QDomDocument xml;
        QDomElement table = xml.appendChild(xml.createElement(u"w:tbl"_s)).toElement();
        table.appendChild(xml.createElement(u"w:tblPr"_s));
        QDomElement inner = table.appendChild(xml.createElement(u"w:tr"_s)).toElement();
        for (int level = 3; level <= depth; ++level)
            inner = inner.appendChild(xml.createElement(u"w:x"_s)).toElement();
        const bool taken = PrepareKeptTable(table);
        EXPECT_EQ(taken, depth <= kMaxXmlDepth);
        EXPECT_EQ(FindNamedNode(table, u"w:tblCellMar"_s).isNull(), !taken);
        if (!taken)
            continue;
        TWordStream stream;
        WriteKeptTable(stream, table);
        const QString written = QString::fromUtf8(stream.Data());
        EXPECT_EQ(written.count(u"<w:x "_s), depth - 2);
        EXPECT_EQ(written.count(u"</w:x >"_s), depth - 3);
        EXPECT_TRUE(written.trimmed().endsWith(u"</w:tbl >"_s));
    }
}
