// The package part writers: indentation and line ends, the ready-made
// elements, relationships and content types, and the fixed parts (header,
// footer, styles) as an outside XML reader sees them.
#include "PlessaTestSupport.h"

#include "plessa/DocxUtils.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

// Drives the part writers directly, without an export, and compares their bytes or has xmllint
// read them. A stream starts with the XML declaration and gathers UTF-8 text; a part is made by
// opening its root tag with the namespaces, writing the content and closing the root again. The
// relationship and content type streams are filled with lines that the other streams supply about
// themselves. The last test sends the output to a sink instead, where Flush must follow the
// writing.
TEST(DocxStreams, BlockTagsIndentAndInlineTagsEndNoLine)
{
    TWordStream s;
    EXPECT_TRUE(s.Data().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"));
    s.OpenTag(tgPara);
    s.OpenTag(tgArea);
    // At level 2 the first line gets four blanks. The lines after a line feed get one blank more,
    // and each ends in a carriage return and line feed.
    s.WriteLeveledStringLN(u"a\nb\nc"_s);
    // This is an inline tag: it neither ends its line nor raises the level. The next string
    // therefore follows on the same line, still with the four blanks of level 2.
    s.OpenTag(tgParaProps);
    s.WriteLeveledStringLN(u"<w:keepNext />"_s);
    s.CloseTag(tgParaProps);
    s.CloseTag(tgArea);
    s.CloseTag(tgPara);
    EXPECT_EQ(BodyOf(s), u"<w:p>\r\n"
                         "  <w:r>\r\n"
                         "    a\r\n"
                         "     b\r\n"
                         "     c\r\n"
                         "<w:pPr>    <w:keepNext />\r\n"
                         "</w:pPr>\r\n"
                         "  </w:r>\r\n"
                         "</w:p>\r\n"_s);
    // Each opened tag was closed, so the level is back to zero; a tag left open would indent
    // whatever is written later.
    EXPECT_EQ(s.Level(), 0u);
}

TEST(DocxStreams, ColoursAndReadyMadeElements)
{
    TWordStream s;
    // Colour 0 writes nothing, so the expected text begins with the element for 255.
    s.PutTextColor(0);
    s.PutTextColor(255);
    s.PutCellColor(0x00FF00);
    s.PutFont(u"A&B"_s, 20);
    // The field name comes out in capitals, as PAGE.
    s.PutInstr(u"Page"_s);
    s.PutText(u"- "_s, u"preserve"_s);
    s.PutText(u"1"_s);
    EXPECT_EQ(BodyOf(s), u"<w:color w:val=\"FF0000\" />\r\n"
                         "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"00FF00\" />\r\n"
                         "<w:rFonts w:ascii=\"A&amp;B\" w:hAnsi=\"A&amp;B\" w:cs=\"A&amp;B\" />\r\n"
                         "<w:sz w:val=\"20\" />\r\n"
                         "<w:szCs w:val=\"20\" />\r\n"
                         "<w:instrText xml:space=\"preserve\">PAGE</w:instrText>\r\n"
                         " <w:t xml:space=\"preserve\">- </w:t>\r\n"
                         "<w:t>1</w:t>\r\n"_s);
    // The model keeps red in the low byte while the XML puts it first, so the outer bytes change
    // places: 0000FF becomes 0xFF0000, and 0x996666 becomes 666699. Text that is not hexadecimal
    // gives 0.
    EXPECT_EQ(HexToColor(u"0000FF"_s), 0xFF0000);
    EXPECT_EQ(HexToColor(u"zz"_s), 0);
    EXPECT_EQ(ColorToHex(0x996666), u"666699"_s);
}

TEST(DocxStreams, RelationshipsContentTypesAndFiles)
{
    TRelsStream rels;
    THeaderStream header;
    TStylesStream styles;
    TContentStream content;
    // The argument counts from zero and the id from one, with two digits: 2 gives rId03.
    EXPECT_EQ(rels.ExtractRelations(2),
              u"<Relationship Id=\"rId03\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
              "relationships/\" Target=\"_rels/.rels\"/>"_s);
    EXPECT_EQ(header.ExtractRelations(3),
              u"<Relationship Id=\"rId04\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
              "relationships/header\" Target=\"/header1.xml\"/>"_s);
    EXPECT_EQ(header.OverrideContent(),
              u"<Override PartName=\"/header1.xml\" ContentType=\"application/vnd.openxmlformats-"
              "officedocument.wordprocessingml.header+xml\"/>"_s);
    EXPECT_TRUE(styles.OverrideContent().endsWith(u"styles+xml\" />"_s));
    // These two parts need no override of their own and answer with an empty string; the
    // relationships part is covered by the default for its extension.
    EXPECT_EQ(content.OverrideContent(), QString());
    EXPECT_EQ(rels.OverrideContent(), QString());
    EXPECT_EQ(rels.DefaultContent(),
              u"<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"_s);

    QTemporaryDir dir;
    rels.StoreToFile(dir.path());
    rels.StoreToFile(dir.path()); // the subfolder is there now and is reused
    QFile stored(dir.filePath(u"_rels/.rels"_s));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), rels.Data());

    // A subfolder that cannot be made: a file stands in its place.
    QTemporaryDir blocked;
    // The temporary QFile closes at the end of the statement and leaves an empty file called
    // "_rels", so a folder of that name cannot be created.
    QFile(blocked.filePath(u"_rels"_s)).open(QIODevice::WriteOnly);
    try {
        rels.StoreToFile(blocked.path());
        FAIL() << "stored below a file";
    } catch (const ERTFException &e) {
        EXPECT_EQ(e.Message(), u"Ошибка при создании подкаталога \"_rels\""_s);
    }
}

TEST(DocxStreams, FixedPartsAreWellFormed)
{
    THeaderStream header;
    header.OpenTag(tgHeader, DocumentNamespaces());
    // U+0001 may not occur in XML 1.0, not even escaped. It comes out as blanks, so the part stays
    // readable.
    header.MakePara(u"Программный комплекс \"A & B\"\u0001"_s);
    // An empty text must leave the part well-formed too.
    header.MakePara(QString());
    header.CloseTag(tgHeader);
    EXPECT_EQ(XmllintErrors(header), QString());
    EXPECT_TRUE(BodyOf(header).contains(u"Программный комплекс &quot;A &amp; B&quot;    "_s));

    TFooterStream footer;
    footer.OpenTag(tgFooter, DocumentNamespaces());
    footer.MakePara(QString());
    footer.CloseTag(tgFooter);
    EXPECT_EQ(XmllintErrors(footer), QString());

    TStylesStream styles;
    styles.OpenTag(tgStyles, StylesNamespaces());
    // For this stream MakePara writes the set of styles, and it does so with an empty text as
    // well.
    styles.MakePara(QString());
    styles.CloseTag(tgStyles);
    EXPECT_EQ(XmllintErrors(styles), QString());
    const QString flat = Flat(BodyOf(styles));
    // Every style the body names exists; the heading is "heading 1".
    for (const QString &id : {u"Normal"_s, u"TOC1"_s, u"Heading1"_s, u"1"_s, u"Hyperlink"_s})
        EXPECT_TRUE(flat.contains(u"w:styleId=\"%1\""_s.arg(id))) << id.toStdString();
    EXPECT_TRUE(flat.contains(u"<w:name w:val=\"heading 1\" />"_s));
    // The contents lines are italic through their run properties.
    const QString toc = flat.mid(flat.indexOf(u"w:styleId=\"TOC1\""_s));
    // Both searches start at the TOC1 style and find the first match, so the italic mark must lie
    // inside the first run properties after it.
    EXPECT_LT(toc.indexOf(u"<w:rPr>"_s), toc.indexOf(u"<w:i/>"_s));
    EXPECT_LT(toc.indexOf(u"<w:i/>"_s), toc.indexOf(u"</w:rPr>"_s));

    TContentStream content;
    content.OpenTag(tgTypes, ContentTypesNamespace());
    // The header stream supplies its own override line here, so the check covers lines from two
    // streams together in one part.
    content.WriteLeveledStringLN(content.DefaultContent());
    content.WriteLeveledStringLN(header.OverrideContent());
    content.CloseTag(tgTypes);
    EXPECT_EQ(XmllintErrors(content), QString());

    TRelsStream rels;
    rels.OpenTag(tgRels, RelationshipsNamespace());
    rels.WriteLeveledStringLN(TWordStream().ExtractRelations(0));
    rels.CloseTag(tgRels);
    EXPECT_EQ(XmllintErrors(rels), QString());
}

TEST(DocxStreams, TextIsWrittenInUtf8AsQtEncodesIt)
{
    // Escaped or not, the bytes are those of toUtf8, surrogate pairs and
    // lone surrogates included.
    const QString cases[] = {
        u""_s,
        u"plain ASCII 123"_s,
        u"<a href=\"x\">&'</a>"_s,
        u"Статья 12 — ёж ü ß €"_s,
        u"emoji 😀 pair"_s,
        u"lone "_s + QChar(0xD800) + u" high"_s,
        u"lone "_s + QChar(0xDC00) + u" low & <"_s,
        QString(QChar(0xDBFF)),
        u"\uFFFE\uFFFF\u0800\u07FF\u0080\u007F"_s,
    };
    // The last case sits on the borders between encoded lengths: U+007F takes one byte, U+0080 and
    // U+07FF take two, U+0800 takes three.
    for (const QString &text : cases) {
        TWordStream plain;
        // The length of the declaration is measured once and skipped in both streams, as both
        // begin with the same one.
        const qsizetype prolog = plain.Data().size();
        plain.WriteUtf8(text);
        EXPECT_EQ(plain.Data().mid(prolog), text.toUtf8()) << text.toStdString();
        TWordStream escaped;
        escaped.WriteEscaped(text);
        // Escaping while writing must give the same bytes as escaping the string first and
        // encoding it afterwards.
        EXPECT_EQ(escaped.Data().mid(prolog), EscapeXml(text).toUtf8()) << text.toStdString();
    }
}

TEST(DocxStreams, APartHandedOnThroughASinkIsTheSameBytes)
{
    FixedFonts fonts;
    TRTFPtr<TDocxExport> exporter = NewExport();
    TRTFPtr<IRTFTable> table = exporter->AddDocument()->AddTable();
    // One fixed column and 40 periods by one header row and 39 body rows make 41 x 40 = 1640
    // cells, enough text for more than one block.
    table->SetFixedCols(1);
    table->SetStdCols(40);
    table->SetColsPerPeriod(1);
    table->SetFixedRows(1);
    table->SetBodyRows(39);
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 41; ++c)
            table->GetCells(r, c)->AddText()->SetText(c == 0 ? u"Статья & %1"_s.arg(r) : QString::number(r * c));

    TWordStream whole;
    exporter->WriteMainDocument(whole);
    TWordStream passed;
    std::string received;
    int blocks = 0;
    // The view is copied at once, since its bytes need not outlive the call.
    passed.SetSink([&](std::string_view Bytes) {
        received.append(Bytes);
        ++blocks;
    });
    exporter->WriteMainDocument(passed);
    // Flush hands on what is still buffered; without it the end of the part would be missing from
    // received.
    passed.Flush();
    // An empty buffer shows that the bytes were passed on and not also kept in memory.
    EXPECT_TRUE(passed.Data().isEmpty());
    EXPECT_GT(blocks, 1);
    EXPECT_EQ(QByteArray::fromStdString(received), whole.Data());
}
