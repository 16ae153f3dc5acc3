// The document model: lengths and units, alignment and indents, text runs
// and their XML, fonts and colours, attribute inheritance, and ownership of
// the tree.
#include "PlessaTestSupport.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The chain from export to paragraph is ready before each test, every link held by a pointer of
// its own. Members are built in this order, since each is made from the one above it.
struct ModelTest : ::testing::Test {
    FixedFonts Fonts;
    TRTFPtr<TDocxExport> Export = NewExport();
    TRTFPtr<IRTFDocument> Document = Export->AddDocument();
    TRTFPtr<IRTFParagraph> Paragraph = Document->AddParagraph();

    // The interface does not give lengths in twips, and the XML helper takes the concrete class,
    // hence the cast.
    TDocxParagraph &Para() { return *dynamic_cast<TDocxParagraph *>(Paragraph.Get()); }
};

} // namespace

TEST_F(ModelTest, LengthsAreWholeTwipsInTheExportsUnit)
{
    // One centimetre is 1440 / 2.54 = 566.93, kept as 567 twips and read back as 567 * 2.54 / 1440
    // = 1.000125. Halves go to the even neighbour: 100.5 becomes 100 and 101.5 becomes 102.
    const struct {
        TRTFUnits Units;
        double Set;
        int Twips;
        double Read;
    } cases[] = {
        {ruCentimeters, 1.0, 567, 1.000125},
        {ruCentimeters, 2.5, 1417, 1417 * 254 / 144000.0},
        {ruInches, 1.0, 1440, 1.0},
        {ruTwips, 100.5, 100, 100},
        {ruTwips, 101.5, 102, 102},
        {ruTwips, -300, -300, -300},
    };
    for (const auto &c : cases) {
        // The unit comes before the length, which is converted when set and converted back when
        // read.
        Export->SetUnits(c.Units);
        Paragraph->SetLeftIndent(c.Set);
        EXPECT_EQ(Para().LeftIndentInTwips(), c.Twips) << c.Set;
        EXPECT_DOUBLE_EQ(Paragraph->GetLeftIndent(), c.Read) << c.Set;
    }
    // A unit outside the enumeration falls back to centimetres. The margin below proves it is
    // really used: 2.5 gives 1417 twips again.
    Export->SetUnits(TRTFUnits(5));
    EXPECT_EQ(Paragraph->GetUnits(), ruCentimeters);
    Export->SetLeftMargin(2.5);
    EXPECT_EQ(Export->LeftMarginInTwips(), 1417);

    // The working area: the paper less margins, gutter and own indents.
    Export->SetUnits(ruTwips);
    Paragraph->SetLeftIndent(100);
    Paragraph->SetRightIndent(50);
    // That is 9488 twips. The left margin is the 1417 set above, no longer the default 1701.
    EXPECT_EQ(Paragraph->GetWorkWidth(), 11906 - 1417 - 851 - 100 - 50);
    EXPECT_EQ(Paragraph->GetWorkHeight(), 16838 - 1134 - 1134);
    Document->SetOrientation(roLandscape);
    // Landscape swaps the sides of the paper, while left and right margins stay what they were:
    // 14420 twips.
    EXPECT_EQ(Paragraph->GetWorkWidth(), 16838 - 1417 - 851 - 100 - 50);

    // Lengths no page has are held, never wrapped.
    Export->SetLeftMargin(1e15);
    Export->SetRightMargin(1e15);
    EXPECT_EQ(Export->LeftMarginInTwips(), std::numeric_limits<int>::max());
    // Two margins of the largest int do not fit an int together. Subtracted in 32 bits they would
    // wrap round to a small positive width, so the sign shows that they do not.
    EXPECT_LT(Paragraph->GetWorkWidth(), 0);
    // Casting NaN to an integer is undefined in C++, so it has to be caught before the conversion;
    // it counts as 0.
    Paragraph->SetLeftIndent(std::nan(""));
    EXPECT_EQ(Para().LeftIndentInTwips(), 0);
}

TEST_F(ModelTest, AlignmentAndIndentsOfTheParagraphProperties)
{
    // A number outside the enumeration is taken as left, while 3 is a real value, centred. That
    // last setting stays for the rest of the test.
    Paragraph->SetHorzAlignment(TRTFHorzAlignment(7));
    EXPECT_EQ(Paragraph->GetHorzAlignment(), rhaLeft);
    Paragraph->SetHorzAlignment(TRTFHorzAlignment(3));
    EXPECT_EQ(Paragraph->GetHorzAlignment(), rhaCentered);

    Export->SetUnits(ruTwips);
    // A negative first line becomes a hanging indent only beside a left indent: with left at 0
    // nothing is written, and with 200 the full 300 is, though it is more than the left indent.
    const struct {
        int Left, Right, First;
        QString Ind;
    } cases[] = {
        {0, 0, -300, QString()},
        {0, 0, 0, QString()},
        {200, 0, -300, u"<w:ind w:left=\"200\" w:hanging=\"300\" />"_s},
        {0, 0, 150, u"<w:ind w:firstLine=\"150\" />"_s},
        {0, 90, 0, u"<w:ind w:right=\"90\" />"_s},
    };
    // Each round sets the three indents anew, so nothing carries over. The check after the loop
    // sees the last case, with a right indent of 90.
    for (const auto &c : cases) {
        Paragraph->SetLeftIndent(c.Left);
        Paragraph->SetRightIndent(c.Right);
        Paragraph->SetFirstLineIndent(c.First);
        const QString xml = Flat(XmlOf(Para()));
        EXPECT_EQ(xml.contains(u"<w:ind"_s), !c.Ind.isEmpty()) << xml.toStdString();
        if (!c.Ind.isEmpty()) {
            EXPECT_TRUE(xml.contains(c.Ind)) << xml.toStdString();
        }
    }
    // Schema order: spacing, indents, alignment.
    EXPECT_TRUE(Flat(XmlOf(Para()))
                    .contains(u"<w:pPr><w:spacing  w:before=\"0\" w:after=\"0\" /><w:ind w:right=\"90\" />"
                              "<w:jc w:val=\"center\" /></w:pPr>"_s));
}

TEST_F(ModelTest, RunTextCarriesItsControlCharacters)
{
    TRTFPtr<IRTFText> run = Paragraph->AddText();
    run->SetText(u"a&nbsp;b&NBSP;c"_s);
    EXPECT_EQ(run->GetText(), u"a\u0013b\u0013c"_s);
    // The capital form alone stays plain text. Above it was replaced because the small form stood
    // in the same text.
    run->SetText(u"A&NBSP;B"_s);
    EXPECT_EQ(run->GetText(), u"A&NBSP;B"_s);

    // A count of zero or less still adds one tab.
    const struct {
        qint32 Count;
        int Tabs;
    } tabs[] = {{0, 1}, {-5, 1}, {3, 3}};
    for (const auto &t : tabs) {
        // AddTabs appends, so the text is emptied before each count.
        run->SetText(QString());
        run->AddTabs(t.Count);
        EXPECT_EQ(run->GetText(), QString(t.Tabs, QChar(0x09))) << t.Count;
    }
    run->SetText(QString());
    run->AddTab();
    run->AddLineBreak();
    run->AddNonBreakingSpace();
    run->AddEmDash();
    run->AddEnDash();
    run->AddNonBreakingHyphen();
    run->AddOptionalHyphen();
    run->AddSignC();
    run->AddSignR();
    run->AddSignTM();
    run->AppendText(u"x"_s);
    // Spaces, dashes and hyphens are held as control codes 0x11 to 0x15, which the writer later
    // turns into their own XML. The three signs are held as ordinary Unicode characters.
    EXPECT_EQ(run->GetText(), u"\t\n\u0013\u0012\u0011\u0014\u0015\u00A9\u00AE\u2122x"_s);
}

TEST_F(ModelTest, RunXml)
{
    TRTFPtr<IRTFText> run = Paragraph->AddText();
    run->SetFontName(u"Arial"_s);
    run->SetFontSize(11);
    run->SetText(u"a <b>\nc"_s);
    // The lowest byte is red, so 255 is written as FF0000.
    run->SetTextColor(255);
    run->SetBold(true);
    run->SetItalic(true);
    run->SetUnderline(true);
    // The comparison is exact, with line ends and indents. The size of 11 points is written as 22
    // half-points, and the line break splits the text into two elements with a break between.
    EXPECT_EQ(XmlOf(*dynamic_cast<TDocxText *>(run.Get())),
              u"<w:r>\r\n"
              "<w:rPr>  <w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\" />\r\n"
              "  <w:b />\r\n"
              "  <w:i/>\r\n"
              "  <w:color w:val=\"FF0000\" />\r\n"
              "  <w:sz w:val=\"22\" />\r\n"
              "  <w:szCs w:val=\"22\" />\r\n"
              "  <w:u w:val=\"single\" />\r\n"
              "</w:rPr>\r\n"
              "  <w:t>a &lt;b&gt;</w:t>\r\n"
              "  <w:br />\r\n"
              "  <w:t>c</w:t>\r\n"
              "</w:r>\r\n"_s);

    // One run is written without xml:space, two both preserve their blanks;
    // a run without text is not written; colour 0 writes no colour.
    run->SetTextColor(0);
    EXPECT_EQ(run->GetTextColor(), 0);
    run->SetText(u"one"_s);
    EXPECT_FALSE(Flat(XmlOf(Para())).contains(u"xml:space"_s));
    EXPECT_FALSE(Flat(XmlOf(Para())).contains(u"w:color"_s));
    TRTFPtr<IRTFText> second = Paragraph->AddText();
    second->SetText(u" two"_s);
    TRTFPtr<IRTFText> empty = Paragraph->AddText();
    const QString xml = Flat(XmlOf(Para()));
    EXPECT_TRUE(xml.contains(u"<w:t xml:space=\"preserve\">one</w:t>"_s));
    EXPECT_TRUE(xml.contains(u"<w:t xml:space=\"preserve\"> two</w:t>"_s));
    // Three runs were added and two are written: the one without text leaves no trace.
    EXPECT_EQ(xml.count(u"<w:r>"_s), 2);
}

TEST_F(ModelTest, FontsAndColoursGoThroughTheExportsTables)
{
    TRTFPtr<IRTFText> run = Paragraph->AddText();
    EXPECT_EQ(run->GetFontName(), u"Times New Roman"_s);
    // Names are matched without regard to case, and the run answers with the table's spelling.
    run->SetFontName(u"arial"_s);
    EXPECT_EQ(run->GetFontName(), u"Arial"_s);
    run->SetFontName(u"courier new"_s);
    EXPECT_EQ(run->GetFontName(), u"Courier New"_s);
    EXPECT_EQ(dynamic_cast<TDocxText *>(run.Get())->FontNo(), 2);
    run->SetFontName(u"Not Installed"_s);
    // An unknown font gives the default one, not the font the run had before.
    EXPECT_EQ(run->GetFontName(), u"Times New Roman"_s);
    // A letter after a blank or a dot becomes a capital and the others small.
    EXPECT_EQ(TDocxFontTable::NormalizedName(u"TIMES new.roman"_s), u"Times New.Roman"_s);

    // The header colour is the first entry; a colour set twice is kept once.
    EXPECT_EQ(Export->GetHeaderColor(), 0x996666);
    run->SetTextColor(0x123456);
    TRTFPtr<IRTFText> other = Paragraph->AddText();
    other->SetTextColor(0x123456);
    // Adding a known colour answers the number of its entry, here 2, after the header colour.
    EXPECT_EQ(Export->AddColor(0x123456), 2);
    EXPECT_EQ(other->GetTextColor(), 0x123456);
}

TEST_F(ModelTest, NewObjectsStartWithTheAttributesBeforeThem)
{
    EXPECT_EQ(Paragraph->GetFontSize(), 12); // from the export through the document
    Paragraph->SetBold(true);
    Paragraph->SetFontSize(9);
    Paragraph->SetSpaceAfter(1.0);
    Paragraph->SetKeepWithNext(true);
    TRTFPtr<IRTFText> first = Paragraph->AddText();
    EXPECT_TRUE(first->GetBold());
    EXPECT_EQ(first->GetFontSize(), 9);
    first->SetFontSize(14);
    first->SetItalic(true);
    TRTFPtr<IRTFText> second = Paragraph->AddText();
    // A new run copies the run before it, not the paragraph, which still has 9.
    EXPECT_EQ(second->GetFontSize(), 14);
    EXPECT_TRUE(second->GetItalic());
    // Changing the paragraph leaves its runs as they were.
    Paragraph->SetFontSize(20);
    EXPECT_EQ(first->GetFontSize(), 14);

    TRTFPtr<IRTFParagraph> next = Document->AddParagraph();
    // The paragraph before hands on its present size, 20, not the 9 it had when its runs were
    // made.
    EXPECT_EQ(next->GetFontSize(), 20);
    EXPECT_EQ(next->GetSpaceAfter(), Paragraph->GetSpaceAfter());
    EXPECT_TRUE(next->GetKeepWithNext());

    // The orientation set here on the export does not reach the later document, which follows the
    // one before it, as its size of 7 does too.
    Export->SetOrientation(roLandscape);
    Document->SetFontSize(7);
    TRTFPtr<IRTFDocument> later = Export->AddDocument();
    EXPECT_EQ(later->GetFontSize(), 7);
    EXPECT_EQ(later->GetOrientation(), roPortrait); // from the document before it
    later->SetOrientation(TRTFOrientation(-1));
    EXPECT_EQ(later->GetOrientation(), roPortrait);
}

TEST_F(ModelTest, NavigationAnswersNullOutsideTheLists)
{
    EXPECT_FALSE(Paragraph->GetTexts(-1));
    EXPECT_FALSE(Paragraph->GetTexts(0));
    // With no run to append to, tabs and breaks are dropped; they do not create a run.
    Paragraph->AddTab();
    Paragraph->AddTabs(3);
    Paragraph->AddLineBreak();
    EXPECT_EQ(Paragraph->GetTextCount(), 0);
    EXPECT_FALSE(Export->GetDocuments(1));
    EXPECT_FALSE(Document->GetParagraphs(1));
    EXPECT_EQ(Document->GetOwnIndex(), 0);
    EXPECT_EQ(Document->GetExport().Get(), static_cast<IRTFExport *>(Export.Get()));
    EXPECT_EQ(Paragraph->GetDocument().Get(), Document.Get());
    EXPECT_FALSE(Paragraph->GetAsTable());
    EXPECT_FALSE(Paragraph->IsTable());

    // Runs put in place of others: the paragraph holds the new one once.
    TRTFPtr<IRTFText> a = Paragraph->AddText();
    TRTFPtr<IRTFText> b = Paragraph->AddText();
    a->SetText(u"a"_s);
    b->SetText(u"b"_s);
    // The second run already stands at index 1. Putting it at 0 drops the first run and its own
    // old place, so the list shrinks to one.
    Paragraph->SetTexts(0, b.Get());
    EXPECT_EQ(Paragraph->GetTextCount(), 1);
    EXPECT_EQ(Paragraph->GetTexts(0)->GetText(), u"b"_s);
}

TEST(DocxModel, ReleasingTheExportFreesTheTreeAndHeldNodesLiveOn)
{
    FixedFonts fonts;
    // These pointers are declared outside the block so that they outlive the export made in it.
    TRTFPtr<IRTFText> kept;
    TRTFPtr<IRTFParagraph> keptParagraph;
    {
        TRTFPtr<IRTFExport> exporter = NewExport();
        EXPECT_EQ(exporter->GetReferenceCount(), 1);
        for (int d = 0; d < 3; ++d) {
            TRTFPtr<IRTFDocument> document = exporter->AddDocument();
            EXPECT_EQ(document->GetReferenceCount(), 2); // the export's and ours
            for (int p = 0; p < 4; ++p) {
                TRTFPtr<IRTFParagraph> paragraph = document->AddParagraph();
                for (int r = 0; r < 3; ++r)
                    paragraph->AddText()->SetText(u"run"_s);
                // The kept paragraph and run are taken from the middle, with neighbours on both
                // sides that go when the export does.
                if (d == 1 && p == 2) {
                    keptParagraph = paragraph;
                    kept = paragraph->GetTexts(1);
                }
            }
        }
    }
    // The export and its documents are gone; what we hold is ours, unowned.
    EXPECT_EQ(kept->GetText(), u"run"_s);
    // The link to the document is cleared when the document goes, so it answers null and does not
    // dangle.
    EXPECT_FALSE(keptParagraph->GetDocument());
    // The paragraph owns its runs, so the two we do not hold ourselves live on with it.
    EXPECT_EQ(keptParagraph->GetTextCount(), 3);
    // Font names come from the export's table. Without an export the paragraph answers with a
    // placeholder.
    EXPECT_EQ(keptParagraph->GetFontName(), u"???"_s);
}
