// Paragraphs and runs of an existing document read back into the model: what
// this library wrote comes back with its properties and roles.
#include "PlessaTestSupport.h"

#include "plessa/DocxParsers.h"

#include <QDomDocument>

using namespace Qt::StringLiterals;

namespace {

// The "w:p" elements of the body of a main document.
std::vector<QDomNode> ParagraphsOf(QDomDocument &Doc, const QString &Xml)
{
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. Text that
    // does not parse should give no paragraphs, which is why callers assert the count before they
    // index the result.
    EXPECT_TRUE(Doc.setContent(Xml));
    std::vector<QDomNode> result;
    const QDomNode body = FindFirstTag(Doc.documentElement(), {tgBody});
    // Only direct children of the body are visited, so a paragraph inside a table cell is not
    // collected.
    for (QDomNode n = body.firstChild(); !n.isNull(); n = n.nextSibling())
        if (TagOfName(n.nodeName()) == tgPara)
            result.push_back(n);
    return result;
}

} // namespace

// One export writes and a second, fresh one reads, so every value found in the end must have
// travelled through the XML and cannot be left over from the writing model.
TEST(DocxReadBack, AParagraphComesBackWithItsPropertiesAndRuns)
{
    FixedFonts fonts;
    TRTFPtr<TDocxExport> source = NewExport();
    // In twips the numbers set below go in unconverted. The reading export keeps its own default
    // unit, so the checks use the getters that answer in twips.
    source->SetUnits(ruTwips);
    TRTFPtr<IRTFParagraph> written = source->AddDocument()->AddParagraph();
    written->SetHorzAlignment(rhaCentered);
    written->SetLeftIndent(200);
    // A negative first line is a hanging indent; its sign has to survive the round trip.
    written->SetFirstLineIndent(-300);
    written->SetSpaceBefore(283);
    written->SetSpaceAfter(100);
    written->SetKeepWithNext(true);
    written->SetKeepTogether(true);
    TRTFPtr<IRTFText> first = written->AddText();
    first->SetText(u"Итого & всего"_s);
    first->SetFontName(u"Courier New"_s);
    first->SetFontSize(11);
    first->SetBold(true);
    first->SetTextColor(255);
    TRTFPtr<IRTFText> second = written->AddText();
    // The leading blank survives only if the text is marked to keep its white space when written.
    second->SetText(u" второй"_s);
    second->SetBold(false);
    second->SetItalic(true);
    second->SetUnderline(true);
    TRTFPtr<IRTFText> breakOnly = written->AddText();
    breakOnly->AddLineBreak();

    QDomDocument doc;
    const std::vector<QDomNode> paragraphs = ParagraphsOf(doc, MainDocumentOf(*source.Get()));
    ASSERT_EQ(paragraphs.size(), 1u);

    TRTFPtr<TDocxExport> target = NewExport();
    TRTFPtr<IRTFParagraph> read = target->AddDocument()->AddParagraph();
    // The reference points into the object that read holds, so read has to stay alive while p is
    // used.
    auto &p = *dynamic_cast<TDocxParagraph *>(read.Get());
    ASSERT_TRUE(p.ParseParagraphNode(paragraphs[0]));
    EXPECT_EQ(p.GetHorzAlignment(), rhaCentered);
    EXPECT_EQ(p.LeftIndentInTwips(), 200);
    EXPECT_EQ(p.FirstLineIndentInTwips(), -300);
    EXPECT_EQ(p.SpaceBeforeInTwips(), 283);
    EXPECT_EQ(p.SpaceAfterInTwips(), 100);
    EXPECT_TRUE(p.GetKeepWithNext());
    EXPECT_TRUE(p.GetKeepTogether());
    EXPECT_FALSE(p.GetIsHeader());
    ASSERT_EQ(p.GetTextCount(), 3);
    EXPECT_EQ(p.GetTexts(0)->GetText(), u"Итого & всего"_s);
    EXPECT_EQ(p.GetTexts(0)->GetFontName(), u"Courier New"_s);
    // WordprocessingML states font sizes in half-points, so 11 comes back only if writing doubles
    // the number and reading halves it.
    EXPECT_EQ(p.GetTexts(0)->GetFontSize(), 11);
    EXPECT_TRUE(p.GetTexts(0)->GetBold());
    // 255 is red in the low byte and is written as FF0000. Read back without swapping the bytes it
    // would be 16711680.
    EXPECT_EQ(p.GetTexts(0)->GetTextColor(), 255);
    EXPECT_EQ(p.GetTexts(1)->GetText(), u" второй"_s);
    EXPECT_TRUE(p.GetTexts(1)->GetItalic());
    EXPECT_TRUE(p.GetTexts(1)->GetUnderline());
    EXPECT_EQ(p.GetTexts(2)->GetText(), u"\n"_s); // a run of a break alone keeps it
}

TEST(DocxReadBack, RolesOfTheContentsAreRecognised)
{
    FixedFonts fonts;
    TRTFPtr<TDocxExport> source = NewExport();
    TRTFPtr<IRTFDocument> document = source->AddDocument();
    TRTFPtr<IRTFParagraph> holder = document->AddParagraph();
    holder->AddText()->SetText(u"Оглавление"_s);
    holder->SetIsTOCHolder(true);
    TRTFPtr<IRTFParagraph> heading = document->AddParagraph();
    heading->AddText()->SetText(u"Раздел"_s);
    heading->SetIsHeader(true);

    QDomDocument doc;
    const std::vector<QDomNode> paragraphs = ParagraphsOf(doc, MainDocumentOf(*source.Get()));
    // the holder, one contents line, the end of the contents field, the heading
    ASSERT_EQ(paragraphs.size(), 4u);

    TRTFPtr<TDocxExport> target = NewExport();
    TRTFPtr<IRTFDocument> into = target->AddDocument();
    std::vector<TDocxParagraph *> read;
    // The read vector has bare pointers only; held keeps the counted references that keep those
    // paragraphs alive.
    std::vector<TRTFPtr<IRTFParagraph>> held;
    for (const QDomNode &node : paragraphs) {
        held.push_back(into->AddParagraph());
        read.push_back(dynamic_cast<TDocxParagraph *>(held.back().Get()));
        EXPECT_TRUE(read.back()->ParseParagraphNode(node));
    }
    EXPECT_TRUE(read[0]->IsTOCHolder());
    EXPECT_EQ(read[0]->GetTextCount(), 0); // only its properties
    EXPECT_TRUE(read[1]->IsTOCMember());
    // The contents line is known by its role alone, and its text is not taken into the model.
    EXPECT_EQ(read[1]->GetTextCount(), 0);
    // A heading, unlike the contents lines, keeps its text as well as its role. The third
    // paragraph, the end of the field, only has to parse.
    EXPECT_TRUE(read[3]->GetIsHeader());
    EXPECT_EQ(read[3]->AsString(), u"Раздел"_s);
}
