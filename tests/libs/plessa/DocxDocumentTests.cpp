// Paragraphs and documents as they are written into document.xml: paragraph
// properties, table captions, the table of contents with its bookmarks, the
// separators between items, the page setting of every section, and the
// whole part as an outside XML reader sees it.
#include "PlessaTestSupport.h"
#include "plessa/DocxUtils.h"

using namespace Qt::StringLiterals;

namespace {

// An item of another kind than a paragraph, standing in for tables and
// pictures in a document.
class ItemStandIn final : public TDocxAlgnedObject
{
public:
    // The document chooses its separators by the kind handed to the base class, so one class can
    // stand for a table, an extra table or a picture.
    explicit ItemStandIn(TDocxObjectType Kind) : TDocxAlgnedObject(Kind) {}
    void SaveToStream(TCustomDocxStream &Stream) override
    {
        // The kind goes out as a number in an element of its own name. It never looks like an
        // empty paragraph, so counting those finds just what the document put between the items.
        Stream.WriteLeveledStringLN(u"<stand-in kind=\"%1\"/>"_s.arg(int(GetRTFType())));
    }
};

// Members are built in this order and released in reverse, so the fonts are in place before the
// export is made and outlive it. Each test starts with one document already in the export, and
// AddDocument in a test makes the second.
struct DocumentTest : ::testing::Test {
    FixedFonts Fonts;
    TRTFPtr<TDocxExport> Export = NewExport();
    TRTFPtr<IRTFDocument> Document = Export->AddDocument();

    TDocxDocument &Doc() { return *dynamic_cast<TDocxDocument *>(Document.Get()); }
    TRTFPtr<IRTFParagraph> AddParagraph(IRTFDocument *In, const QString &Text)
    {
        TRTFPtr<IRTFParagraph> p = In->AddParagraph();
        // With an empty text the paragraph gets no run at all, rather than a run holding an empty
        // string.
        if (!Text.isEmpty())
            p->AddText()->SetText(Text);
        return p;
    }
};

} // namespace

TEST_F(DocumentTest, ParagraphPropertiesInSchemaOrder)
{
    TRTFPtr<IRTFParagraph> p = AddParagraph(Document.Get(), u"x"_s);
    EXPECT_TRUE(Flat(XmlOf(*dynamic_cast<TDocxParagraph *>(p.Get())))
                    .contains(u"<w:spacing  w:before=\"0\" w:after=\"0\" />"_s));
    // The length is in centimetres here: 0.5 * 1440 / 2.54 = 283.46, written as 283 twips.
    p->SetSpaceBefore(0.5);
    p->SetKeepWithNext(true);
    p->SetKeepTogether(true);
    p->SetIsHeader(true);
    // The properties were set in another order than they are expected in. The schema makes w:pPr a
    // sequence, so the writer has to fix the order itself: style, keeps, spacing, alignment.
    EXPECT_TRUE(Flat(XmlOf(*dynamic_cast<TDocxParagraph *>(p.Get())))
                    .contains(u"<w:pPr><w:pStyle w:val=\"Heading1\"/><w:keepNext /><w:keepLines />"
                              "<w:spacing  w:before=\"283\" w:after=\"0\" /><w:jc w:val=\"left\" /></w:pPr>"_s));
}

TEST_F(DocumentTest, TableCaptions)
{
    // Blanks around the word and the number do not matter. A letter after the number, a missing
    // number, a small first letter or another form of the word makes it ordinary text.
    const struct {
        QString Text;
        bool Caption;
    } cases[] = {
        {u"Таблица 12"_s, true},  {u" Таблица  7 "_s, true}, {u"Таблица 12a"_s, false},
        {u"Таблица"_s, false},    {u"таблица 12"_s, false},  {u"Таблицы 12"_s, false},
    };
    for (const auto &c : cases) {
        TRTFPtr<IRTFParagraph> p = AddParagraph(Document.Get(), c.Text);
        EXPECT_EQ(dynamic_cast<TDocxParagraph *>(p.Get())->IsTableCaption(), c.Caption) << c.Text.toStdString();
    }
    // A caption takes the font of its last run.
    TRTFPtr<IRTFParagraph> p = AddParagraph(Document.Get(), u"Таблица "_s);
    // The word and the number stand in two runs, so the paragraph is a caption only if the texts
    // of its runs are joined before the check.
    TRTFPtr<IRTFText> number = p->AddText();
    number->SetFontName(u"Arial"_s);
    number->SetText(u"3"_s);
    ASSERT_TRUE(dynamic_cast<TDocxParagraph *>(p.Get())->IsTableCaption());
    EXPECT_EQ(p->GetFontName(), u"Arial"_s);
}

TEST_F(DocumentTest, TableOfContentsLinksEveryHeadingWhereverItStands)
{
    // This heading stands before the holder, so a writer that collected headings only from the
    // holder onwards would miss it.
    TRTFPtr<IRTFParagraph> early = AddParagraph(Document.Get(), u"Раздел 0"_s);
    early->SetIsHeader(true);
    AddParagraph(Document.Get(), u"Оглавление"_s)->SetIsTOCHolder(true);
    // The size changes after the run and the holder were made. 16 points are 32 half-points, the
    // w:sz value counted at the end.
    early->SetFontSize(16);
    TRTFPtr<IRTFDocument> second = Export->AddDocument();
    // The second title holds characters that must be escaped, and the third a line break. A run
    // writes a break as an element between two texts, so the unbroken title looked for below comes
    // from its contents line, where the break became a blank.
    for (const QString &title : {u"Раздел 1"_s, u"Раздел 2 & <3>"_s, u"Раздел\n3"_s})
        AddParagraph(second.Get(), title)->SetIsHeader(true);
    // A second holder is no holder: with the word alone it is left out.
    AddParagraph(second.Get(), u"Оглавление"_s)->SetIsTOCHolder(true);

    const QString xml = Flat(MainDocumentOf(*Export.Get()));
    // Headings are numbered through the whole export, not per document: 1 is the one in the first
    // document, 2 to 4 are those of the second.
    for (int n = 1; n <= 4; ++n) {
        const QString name = u"_Toc3145900%1"_s.arg(n, 2, 10, QChar(u'0'));
        // The bookmark, the link and the page reference must carry the same name. If one of them
        // differed, the contents line would lead nowhere or show no page number.
        EXPECT_TRUE(xml.contains(u"<w:bookmarkStart w:id=\"%1\" w:name=\"%2\"/>"_s.arg(n).arg(name)))
            << name.toStdString();
        EXPECT_TRUE(xml.contains(u"<w:hyperlink w:anchor=\"%1\" w:history=\"1\">"_s.arg(name)));
        EXPECT_TRUE(xml.contains(u"PAGEREF %1 \\h"_s.arg(name)));
    }
    EXPECT_EQ(xml.count(u"<w:pStyle w:val=\"TOC1\" />"_s), 4);
    EXPECT_EQ(xml.count(u"TOC \\o \"1-4\" \\h \\z \\u"_s), 1);
    // One field is the contents itself, the other four are the page references, one in each line.
    EXPECT_EQ(xml.count(u"<w:fldChar w:fldCharType=\"begin\" />"_s), 1 + 4);
    EXPECT_EQ(xml.count(u"<w:pStyle w:val=\"1\"/>"_s), 1);
    // The word is left once, in the first holder.
    EXPECT_EQ(xml.count(u"Оглавление"_s), 1);
    // The contents field opens before the first line's link and closes after the last.
    EXPECT_LT(xml.indexOf(u"TOC \\o"_s), xml.indexOf(u"<w:hyperlink"_s));
    // The closing field mark has a paragraph of its own after the last line, outside that line's
    // link.
    EXPECT_TRUE(xml.contains(u"</w:hyperlink></w:p><w:p><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"_s));
    EXPECT_TRUE(xml.contains(u"<w:t>Раздел 2 &amp; &lt;3&gt;</w:t>"_s));
    EXPECT_TRUE(xml.contains(u"<w:t>Раздел 3</w:t>"_s));
    // Every heading takes the font size of the first.
    EXPECT_EQ(xml.count(u"<w:sz w:val=\"32\" />"_s), 4);
    // The number is filled with zeros to four digits, so heading 3 is _Toc314590003. A fifth digit
    // makes the name longer instead of being cut, which keeps names distinct.
    EXPECT_EQ(TOCBookmarkName(10000), u"_Toc3145910000"_s);
}

TEST_F(DocumentTest, ItemsAreSeparatedWhereTheyWouldRunTogether)
{
    // A table is parted from whatever follows it, a picture only from another picture, and a
    // paragraph needs nothing after it. The last case counts two: extra table to paragraph, and
    // table to picture. Nothing is added after the last item.
    const struct {
        std::vector<TDocxObjectType> Kinds;
        int Separators;
    } cases[] = {
        {{dxptTable, dxptTable}, 1},
        {{dxptTable, dxptParagraph}, 1},
        {{dxptParagraph, dxptParagraph}, 0},
        {{dxptParagraph, dxptTable}, 0},
        {{dxtpPicture, dxtpPicture}, 1},
        {{dxtpPicture, dxptParagraph}, 0},
        {{dxtpExtraTable, dxptParagraph, dxptTable, dxtpPicture}, 2},
    };
    for (const auto &c : cases) {
        // Each case has a document of its own, so items of an earlier case cannot add to its
        // count.
        TRTFPtr<IRTFDocument> document = Export->AddDocument();
        auto &doc = *dynamic_cast<TDocxDocument *>(document.Get());
        for (const TDocxObjectType kind : c.Kinds) {
            if (kind == dxptParagraph)
                AddParagraph(document.Get(), u"p"_s);
            else
                doc.AppendChild(new ItemStandIn(kind));
        }
        EXPECT_EQ(XmlOf(doc).count(u"<w:p />"_s), c.Separators) << c.Kinds.size() << " items";
    }
}

TEST_F(DocumentTest, EverySectionKeepsItsOwnPage)
{
    Export->SetHeader(u"Программный комплекс \"X\""_s);
    AddParagraph(Document.Get(), u"portrait"_s);
    TRTFPtr<IRTFDocument> landscape = Export->AddDocument();
    landscape->SetOrientation(roLandscape);
    AddParagraph(landscape.Get(), u"landscape"_s);
    // The numbers are set after both documents were made and still reach both sections, since they
    // are read when the document is written. They are filled to two digits: 4 becomes rId04.
    Export->SetFooterID(4);
    Export->SetHeaderID(5);

    const QString xml = Flat(MainDocumentOf(*Export.Get()));
    // Both sections are compared with the same margins: turning the page swaps its width and
    // height and leaves the margins on their sides.
    const QString margins =
        u"<w:pgMar w:left=\"1701\" w:right=\"851\" w:top=\"1134\" w:bottom=\"1134\" w:header=\"709\" w:footer=\"709\" />"_s;
    const QString references = u"<w:footerReference w:type=\"default\" r:id=\"rId04\" />"
                               "<w:headerReference w:type=\"default\" r:id=\"rId05\" />"_s;
    // The first document ends with a section break of its own page...
    EXPECT_TRUE(xml.contains(u"portrait</w:t></w:r></w:p>"
                             "<!-- Задание параметров страницы секции (фиктивный параграф)  -->"
                             "<w:p><w:pPr><w:rPr /><w:sectPr>"_s + references +
                             u"<w:pgSz w:w=\"11906\" w:h=\"16838\" />"_s + margins + u"</w:sectPr></w:pPr></w:p>"_s))
        << xml.toStdString();
    // ...and the last one closes the body with the landscape page.
    EXPECT_TRUE(xml.contains(u"landscape</w:t></w:r></w:p><w:sectPr>"
                             "<!-- Задание параметров страницы документа  -->"_s +
                             references + u"<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\" />"_s +
                             margins + u"</w:sectPr></w:body>"_s));

    // Without a header text no header distance; a gutter is written when set.
    Export->SetHeader(QString());
    // The unit has to change first, because a length is converted when it is set: the gutter of
    // 200 is then 200 twips and not 200 centimetres.
    Export->SetUnits(ruTwips);
    Export->SetGutter(200);
    // A top margin of zero is not written as zero; the attribute is left out, as the expected line
    // shows.
    Export->SetTopMargin(0);
    EXPECT_TRUE(Flat(MainDocumentOf(*Export.Get()))
                    .contains(u"<w:pgMar w:left=\"1701\" w:right=\"851\" w:bottom=\"1134\" w:gutter=\"200\" "
                              "w:footer=\"709\" />"_s));

    // A document with no items writes only its page setting.
    TRTFPtr<TDocxExport> bare = NewExport();
    // The only document is also the last one, so its page setting stands bare, without the
    // paragraph that carries a section break.
    TRTFPtr<IRTFDocument> empty = bare->AddDocument();
    EXPECT_TRUE(Flat(XmlOf(*dynamic_cast<TDocxDocument *>(empty.Get()))).startsWith(u"<w:sectPr>"_s));
}

TEST_F(DocumentTest, TheMainDocumentIsWellFormedWhateverTheTextHolds)
{
    // Codes 0 to 31 include characters XML 1.0 forbids and those a run uses as signs for dashes,
    // hyphens and hard spaces. The dot after each keeps them from running together.
    QString everything;
    for (int c = 0; c < 0x20; ++c)
        everything += QChar(c) + u"."_s;
    // U+FFFF is not an XML character either, and the named entity is not defined in XML, so
    // neither may reach the part as it is.
    everything += u"<>&\"' \u00A0\u2014\uFFFF Ёж&nbsp;"_s;

    AddParagraph(Document.Get(), u"Оглавление"_s)->SetIsTOCHolder(true);
    // The first round uses the fixture's document and the second adds one, so the part has both a
    // section break and a closing page setting. The headings also take the text through the
    // contents lines.
    for (int d = 0; d < 2; ++d) {
        TRTFPtr<IRTFDocument> document = d == 0 ? Document : Export->AddDocument();
        document->SetName(everything);
        TRTFPtr<IRTFParagraph> heading = AddParagraph(document.Get(), everything);
        heading->SetIsHeader(true);
        TRTFPtr<IRTFParagraph> p = AddParagraph(document.Get(), everything);
        // A second run in the same paragraph brings in the form that preserves blanks.
        TRTFPtr<IRTFText> run = p->AddText();
        run->SetFontName(u"Courier New"_s);
        run->SetText(everything);
        run->SetTextColor(0x0000FF);
        p->SetHorzAlignment(rhaJustified);
        p->SetFirstLineIndent(-0.5);
    }
    Export->SetHeader(everything);

    TWordStream word;
    Export->WriteMainDocument(word);
    EXPECT_EQ(XmllintErrors(word), QString());
    const QString xml = QString::fromUtf8(word.Data());
    // The text holds a long dash but no short one, so this character can only come from control
    // code 0x11.
    EXPECT_TRUE(xml.contains(u"\u2013"_s));
    EXPECT_TRUE(xml.contains(u"<w:noBreakHyphen/>"_s));
    EXPECT_TRUE(xml.contains(u"<w:softHyphen/>"_s));
    EXPECT_TRUE(xml.contains(u"<w:tab/>"_s));
    EXPECT_TRUE(xml.contains(u"<w:br w:type=\"page\"/>"_s));
    EXPECT_TRUE(xml.contains(u"w:char=\"00A0\""_s));

    // The header is an XML part with its own root element, so it must declare the namespaces
    // itself and is parsed apart from the main document.
    THeaderStream header;
    header.OpenTag(tgHeader, DocumentNamespaces());
    header.MakePara(Export->HeaderText());
    header.CloseTag(tgHeader);
    EXPECT_EQ(XmllintErrors(header), QString());
}

namespace {

// The progress window as the export drives it, as a log of calls; it
// answers Cancel once the given number of documents is written.
class RecordingProgress final : public IDocxProgress
{
public:
    // The log is held by reference and must outlive the window. A CancelAfter of 0 means the run
    // is never cancelled.
    RecordingProgress(QStringList &Log, int CancelAfter) : m_log(Log), m_cancelAfter(CancelAfter) {}
    void SetRange(int Value) override { m_log << u"range %1"_s.arg(Value); }
    void SetPosition(int Value) override
    {
        m_log << u"position %1"_s.arg(Value);
        // The position is kept because Terminated compares it with the limit: with a limit of 1 it
        // says no through the whole first document, at position 0, and yes once position 1 is
        // reported.
        m_position = Value;
    }
    void SetSubRange(int Value) override { m_log << u"subrange %1"_s.arg(Value); }
    void SetSubPosition(int Value) override { m_log << u"sub %1"_s.arg(Value); }
    void SetTitle(const QString &Value) override { m_log << u"title %1"_s.arg(Value); }
    bool Terminated() override { return m_cancelAfter > 0 && m_position >= m_cancelAfter; }

private:
    QStringList &m_log;
    int m_cancelAfter;
    int m_position = 0;
};

} // namespace

TEST_F(DocumentTest, ProgressFollowsDocumentsAndTheirItemsAndCancelStopsAfterTheDocument)
{
    Document->SetName(u"Баланс"_s);
    AddParagraph(Document.Get(), u"a"_s);
    AddParagraph(Document.Get(), u"b"_s);
    TRTFPtr<IRTFDocument> second = Export->AddDocument();
    second->SetName(u"Отчет"_s);
    AddParagraph(second.Get(), u"second document"_s);

    QStringList log;
    Export->SetProgressMaker([&log] { return std::make_unique<RecordingProgress>(log, 0); });
    MainDocumentOf(*Export.Get());
    // The position counts finished documents, and the inner range is the number of items of the
    // current one: 2, then 1. The title is emptied after each document, before the next name is
    // shown.
    EXPECT_EQ(log, (QStringList{u"range 2"_s, u"position 0"_s, u"subrange 100"_s, u"sub 0"_s, u"title "_s,
                                u"title Баланс"_s, u"subrange 2"_s, u"sub 0"_s, u"sub 1"_s, u"sub 2"_s,
                                u"position 1"_s, u"title "_s, u"title Отчет"_s, u"subrange 1"_s, u"sub 0"_s,
                                u"sub 1"_s, u"position 2"_s, u"title "_s}));

    // Cancel during the first document: it is finished, the second is not begun.
    Export->SetProgressMaker([&log] { return std::make_unique<RecordingProgress>(log, 1); });
    TWordStream stream;
    // The exception is caught by hand because its message is checked, and the stream is still
    // needed after it.
    try {
        Export->WriteMainDocument(stream);
        ADD_FAILURE() << "a cancelled run must fail";
    } catch (const ERTFException &e) {
        EXPECT_EQ(e.Message(), u"Вывод прерван пользователем"_s);
    }
    const QString xml = QString::fromUtf8(stream.Data());
    EXPECT_TRUE(xml.contains(u">b<"_s));
    EXPECT_FALSE(xml.contains(u"second document"_s));
    // Cancelling still closes the open elements before the exception leaves, so the stream ends as
    // a whole document.
    EXPECT_TRUE(xml.trimmed().endsWith(u"</w:document>"_s));
}
