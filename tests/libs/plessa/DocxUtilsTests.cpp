// The support routines of the DOCX library: the text of runs made XML, style
// lengths, tag names, and the small text and file routines.
#include "plessa/DocxParsers.h"
#include "plessa/DocxUtils.h"

#include "officeentry/OfficeFiles.h"

#include "common/ScriptedMessageService.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The run text and its font name go in and finished run XML comes out, so the expected strings are
// markup, not text still to be escaped.
TEST(DocxUtils, ReplaceSymbolsMapsEveryControlCharacterOfARun)
{
    // U+0013 is checked apart from the table because its replacement carries the font name passed
    // in, while the table's results do not depend on the font.
    EXPECT_EQ(ReplaceSymbols(u"x\u0013y"_s, u"Arial"_s), u"x<w:sym w:font=\"Arial\" w:char=\"00A0\" />y"_s);

    // An empty Out means the character is dropped without a trace: "a", U+0001, "b" must give
    // "ab".
    const struct {
        char16_t In;
        QString Out;
    } cases[] = {
        {0x09, u"<w:tab/>"_s},
        {0x0A, u"<w:br />"_s},
        {0x0D, u"<w:br />"_s},
        {0x0C, u"<w:br w:type=\"page\"/>"_s},
        {0x11, u"\u2013"_s},
        {0x12, u"\u2014"_s},
        {0x14, u"<w:noBreakHyphen/>"_s},
        {0x15, u"<w:softHyphen/>"_s},
        {0x00, QString()},
        {0x01, QString()},
        {0x0B, QString()},
        {0x10, QString()},
        {0x1F, QString()},
        {0xFFFF, QString()},
    };
    // The letters on both sides show a replacement that swallows a neighbour or cuts the text
    // short, which matters for U+0000 in particular. The code is printed in hex since most of
    // these characters cannot be seen in a failure message.
    for (const auto &c : cases)
        EXPECT_EQ(ReplaceSymbols(u"a"_s + QChar(c.In) + u"b"_s, u"Arial"_s), u"a"_s + c.Out + u"b"_s)
            << "U+" << std::hex << int(c.In);

    // A bare "<" becomes a symbol that no later replacement takes apart; a
    // font name is escaped inside its attribute.
    EXPECT_EQ(ReplaceSymbols(u"<>"_s, u"A&B"_s),
              u"<w:sym w:font=\"A&amp;B\" w:char=\"003C\" /><w:sym w:font=\"A&amp;B\" w:char=\"003E\" />"_s);
    // Tab, LF and CR survive here, whereas U+0011 and U+0013, which ReplaceSymbols turns into a
    // dash and a symbol, are simply removed.
    EXPECT_EQ(StripControlChars(u"a\tb\nc\rd\u0011e\u0013"_s), u"a\tb\nc\rde"_s);
}

TEST(DocxUtils, EscapeXmlReplacesTheFiveSpecialCharacters)
{
    // The ampersands that the replacement itself brings in must not be escaped again: "<" gives
    // "&lt;", never "&amp;lt;". Separate replacements would therefore have to start with "&".
    EXPECT_EQ(EscapeXml(u"a<b & \"c\""_s), u"a&lt;b &amp; &quot;c&quot;"_s);
    EXPECT_EQ(EscapeXml(u"'>"_s), u"&apos;&gt;"_s);
}

// A length in points comes back in twips, 20 to the point, so 12.5pt is 250 and 72pt is 1440. A
// number without a unit is returned as it stands, and -1 means that the name is absent or its
// value is not a number.
TEST(DocxUtils, StyleLengthReadsTheNumberAfterTheName)
{
    const struct {
        const char16_t *Style;
        const char16_t *Name;
        int Twips;
    } cases[] = {
        {u"width:12.5pt;height:30pt", u"height", 600},
        {u"width:12.5pt;height:30pt", u"width", 250},
        {u"width:72pt", u"width", 1440},
        {u"width:100", u"width", 100},
        {u"width:100", u"height", -1},
        {u"width:auto", u"width", -1},
        {u"width:1.2.3pt", u"width", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StyleLength(QString::fromUtf16(c.Style), QString::fromUtf16(c.Name)), c.Twips)
            << QString::fromUtf16(c.Style).toStdString();
}

// Reading is tolerant and writing is exact: "w:pgsz" is recognised in any letter case, but the
// name written for the same tag is "w:pgSz".
TEST(DocxUtils, TagOfNameIgnoresPrefixAndLetterCase)
{
    EXPECT_EQ(TagOfName(u"W:TBL"_s), tgTable);
    EXPECT_EQ(TagOfName(u"tbl"_s), tgTable);
    EXPECT_EQ(TagOfName(u"w:pgsz"_s), tgPageSize);
    // An unknown name is not an error; it maps to tgNone, the value that also has no name to
    // write.
    EXPECT_EQ(TagOfName(u"w:unknown"_s), tgNone);
    // Blanks go from both ends and from behind the colon, so the prefix need not touch the name.
    EXPECT_EQ(StripPrefix(u" w: p "_s), u"p"_s);
    // The names written are the schema's.
    EXPECT_EQ(XMLTagName(tgPageSize), u"w:pgSz"_s);
    EXPECT_EQ(XMLTagName(tgHeaderReference), u"w:headerReference"_s);
    // Comparing with QString() accepts a null string and an empty one alike, here and in the other
    // tests.
    EXPECT_EQ(XMLTagName(tgNone), QString());
}

TEST(DocxUtils, SmallRoutines)
{
    // The text sought comes first and positions count from 1, leaving 0 for "not found". In C:\A\B
    // the backslashes stand at 3 and 5, and the last one wins.
    EXPECT_EQ(LastPos(u"\\"_s, u"C:\\A\\B"_s), 5);
    EXPECT_EQ(LastPos(u"abc"_s, u"abc"_s), 1);
    EXPECT_EQ(LastPos(u"x"_s, u"abc"_s), 0);
    // All the bits of the second argument must be set: 1010 and 0110 share only 0010, which is not
    // enough.
    EXPECT_TRUE(FlagsSet(0b1110, 0b0110));
    EXPECT_FALSE(FlagsSet(0b1010, 0b0110));
    EXPECT_EQ(EncodingOfName(u" utf-8 "_s), enUTF8);
    EXPECT_EQ(EncodingOfName(u"windows-1251"_s), enWindows1251);

    // ShowFileInUse is not given the service, so the service has to exist before the call to
    // receive the message.
    ScriptedMessageService messages;
    ShowFileInUse(u"/tmp/отчет.docx"_s);
    // Fatal on purpose, since Last() below needs a message to return.
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().Text,
              u"Невозможно открыть файл\n\"/tmp/отчет.docx\"\nВероятно, он уже используется другим приложением."_s);

    TIntArray a{1, 2};
    // The fill value goes to the new elements only: 1 and 2 stay and three sevens follow. When the
    // array shrinks, the tail is cut and the fill value plays no part.
    SetIntArrayLength(a, 5, 7);
    EXPECT_EQ(a, (TIntArray{1, 2, 7, 7, 7}));
    SetIntArrayLength(a, 1, 0);
    EXPECT_EQ(a, (TIntArray{1}));
    try {
        // A negative length must throw before anything is resized; reaching the next line fails
        // the test.
        SetIntArrayLength(a, -1, 0);
        FAIL() << "a negative length was taken";
    } catch (const ERTFException &e) {
        EXPECT_EQ(e.Message(), u"Недопустимое значение длины массива -1"_s);
    }
}

TEST(DocxUtils, FindFileInTreeFollowsTheFirstComponentAndSearchesOtherFolders)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath(u"word/_rels"_s));
    ASSERT_TRUE(dir.mkpath(u"other/word"_s));
    for (const QString &name : {u"word/document.xml"_s, u"word/_rels/document.xml.rels"_s, u"other/word/x.xml"_s}) {
        QFile f(dir.filePath(name));
        // Opening for writing is enough to create an empty file; the search looks at names, not at
        // contents.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Letter case is ignored in the path asked for, and the result carries the names as they are
    // on disk.
    EXPECT_EQ(FindFileInTree(root.path(), u"WORD/Document.xml"_s), dir.filePath(u"word/document.xml"_s));
    // The root has no "_rels" of its own, so the search has to go down into "word" to find the
    // first component.
    EXPECT_EQ(FindFileInTree(root.path(), u"_rels/document.xml.rels"_s),
              dir.filePath(u"word/_rels/document.xml.rels"_s));
    // Folders are visited in order: "other" comes first and holds word/x.xml.
    EXPECT_EQ(FindFileInTree(root.path(), u"word/x.xml"_s), dir.filePath(u"other/word/x.xml"_s));
    // Both "word" folders are tried, and neither holds y.xml. Failure is an empty path, also for a
    // root that does not exist.
    EXPECT_EQ(FindFileInTree(root.path(), u"word/y.xml"_s), QString());
    EXPECT_EQ(FindFileInTree(root.path(), u"missing.xml"_s), QString());
    EXPECT_EQ(FindFileInTree(root.path() + u"/none"_s, u"a"_s), QString());
}

TEST(DocxUtils, XmlTreeSearches)
{
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(
        u"<w:document xmlns:w=\"urn:w\"><w:body>"
        "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>"
        "<w:tbl><w:tr/></w:tbl><w:p/></w:body></w:document>"_s));
    const QDomNode root = doc.documentElement();
    const QDomNode body = root.firstChild();

    EXPECT_EQ(FindFirstTag(root, {tgTable}).nodeName(), u"w:tbl"_s);
    // The order of the list does not matter: tgRow is named first, but the text in the first
    // paragraph comes before the row in the document.
    EXPECT_EQ(FindFirstTag(root, {tgRow, tgText}).nodeName(), u"w:t"_s); // depth first, in order
    // The starting node is itself a candidate, not just what lies below it.
    EXPECT_EQ(FindFirstTag(root, {tgDocument}), root);
    EXPECT_TRUE(FindFirstTag(body.firstChild(), {tgTable}).isNull()); // never past the node searched
    // The name is matched without regard to letter case or surrounding blanks, at any depth.
    EXPECT_EQ(FindNamedNode(root, u" W:JC "_s).toElement().attribute(u"w:val"_s), u"center"_s);
    EXPECT_TRUE(FindNamedNode(root, u"w:none"_s).isNull());
    EXPECT_EQ(FindChildTag(body, {tgTable}).nodeName(), u"w:tbl"_s);
    // The child searches look one level down only: paragraphs are children of the body and so
    // grandchildren of the root.
    EXPECT_TRUE(FindChildTag(root, {tgPara}).isNull());
    // The body has two paragraphs, and the first is the one returned.
    EXPECT_EQ(FindChildNamed(body, u"w:p"_s), body.firstChild());
    EXPECT_TRUE(FindChildNamed(root, u"w:p"_s).isNull());

    int number = 5;
    EXPECT_TRUE(ReadIntAttr(u"283"_s, number));
    EXPECT_EQ(number, 283);
    for (const QString &bad : {QString(), u""_s, u"12pt"_s}) {
        // A failed read overwrites the variable with 0 instead of leaving the earlier 283, so a
        // caller cannot preset a default. Trailing text such as "pt" makes the whole value
        // invalid.
        EXPECT_FALSE(ReadIntAttr(bad, number)) << bad.toStdString();
        EXPECT_EQ(number, 0);
    }
    QString text = u"old"_s;
    // Likewise a null string clears the old text and reports false.
    EXPECT_FALSE(ReadStrAttr(QString(), text));
    EXPECT_EQ(text, QString());
    EXPECT_TRUE(ReadStrAttr(u"Arial"_s, text));
    EXPECT_EQ(text, u"Arial"_s);
}

TEST(DocxUtils, ExportFoldersAreKeptByExportTypeOnceAWorkDirectoryWasWritten)
{
    const QString key = u"\\SOFTWARE\\Zorv\\WorkDirectoryTest"_s;
    // The key must hold nothing at this point, as the steps below depend on which folders have
    // been written so far.
    EXPECT_EQ(ReadWorkDirectory(key, etCommon), QString());
    // Every type is read only once the common folder exists.
    WriteWorkDirectory(key, etGraphic, u"/charts"_s);
    // The graphic folder is already stored but stays hidden until a common one is written; the
    // same read succeeds below without a second write.
    EXPECT_EQ(ReadWorkDirectory(key, etGraphic), QString());
    WriteWorkDirectory(key, etCommon, u"/reports"_s);
    EXPECT_EQ(ReadWorkDirectory(key, etCommon), u"/reports"_s);
    EXPECT_EQ(ReadWorkDirectory(key, etGraphic), u"/charts"_s);
    // A type never written reads as empty and does not fall back to the common folder.
    EXPECT_EQ(ReadWorkDirectory(key, etResume), QString());
}
