// The RTF file as written: the whole sample document byte for byte, the
// text transformation, and the model's inheritance, fonts and colours.
#include "SorvaneTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Blanks at line ends, as after \sectd and \sect, are part of the expected bytes, so an editor
// that strips them breaks the comparison. Text is in Windows-1251 escapes: \'C1 is the first
// letter of the title. Sizes are in half-points, so 14 points give \fs28 and 12 give \fs24. The
// colour table holds the header colour even though no run is coloured.
const QByteArray kSampleDocument = CrLf(
    R"({\rtf1\ansi\ansicpg1251\uc1 \deff0\deflang1049\deflangfe1049
{\fonttbl{\f0\fswiss\fcharset204 Arial;}
}
{\colortbl ;\red102\green102\blue153;}
{\header \pard\plain \qr \li0\ri0\widctlpar\faauto\adjustright\rin0\lin0\itap0 \fs16\i\b\lang1049\langfe1049\cgrid\langnp1049\langfenp1049\'CF\'F0\'EE\'E3\'F0\'E0\'EC\'EC\'E0 {\b\i\fs16\lang1033\langfe1049\langnp1033(notice) \par}}
{\footer \pard\plain \qc \li0\ri0\widctlpar\tqc\tx4677\tqr\tx9355\aspalpha\aspnum\faauto\adjustright\rin0\lin0\itap0 \fs20\lang1049\langfe1049\cgrid\langnp1049\langfenp1049{- }{\field {\*\fldinst { PAGE }}{\fldrslt }}{ -}{\par }}
\paperw11906\paperh16838\margl1701\margr851\margt1134\margb1134\gutter0\deftab567\widowctrl\ftnbj\aenddoc\noxlattoyen\expshrtn\noultrlspc\dntblnsbdb\nospaceforul\formshade\horzdoc\dgmargin\dghspace180\dgvspace180\dghorigin1701\dgvorigin1984\dghshow1\dgvshow1\jexpand\viewkind1\viewscale100\pgbrdrhead\pgbrdrfoot\fet0 \hyphauto1 
{\*\pnseclvl1\pnucrm\pnstart1\pnindent720\pnhang{\pntxta .}}
{\*\pnseclvl2\pnucltr\pnstart1\pnindent720\pnhang{\pntxta .}}
{\*\pnseclvl3\pndec\pnstart1\pnindent720\pnhang{\pntxta .}}
{\*\pnseclvl4\pnlcltr\pnstart1\pnindent720\pnhang{\pntxta )}}
{\*\pnseclvl5\pndec\pnstart1\pnindent720\pnhang{\pntxtb (}{\pntxta )}}
{\*\pnseclvl6\pnlcltr\pnstart1\pnindent720\pnhang{\pntxtb (}{\pntxta )}}
{\*\pnseclvl7\pnlcrm\pnstart1\pnindent720\pnhang{\pntxtb (}{\pntxta )}}
{\*\pnseclvl8\pnlcltr\pnstart1\pnindent720\pnhang{\pntxtb (}{\pntxta )}}
{\*\pnseclvl9\pnlcrm\pnstart1\pnindent720\pnhang{\pntxtb (}{\pntxta )}}
{
\sectd 
\pgwsxn11906 
\pghsxn16838 
\psz9 
\linex0 
\headery709 
\footery709 
\colsx708 
\endnhere \sectlinegrid360 
\sectdefaultcl 
\pard\plain \qc \li0\ri0\fi0\faauto \f0 \b \i0 \ul0 \fs28 \cgrid {\'C1\'E0\'EB\'E0\'ED\'F1\par }
\pard\plain \ql \li0\ri0\fi0\faauto \f0 \b0 \i0 \ul0 \fs24 \cgrid {\'C8\'F2\'EE\'E3\'EE: \b 100\b0  \'F0\'F3\'E1.\par }
\pard \plain 
\qc 
\li0 \ri0 \fi0 \itap0 {\qc\field\fldedit{\*\fldinst { INCLUDEPICTURE "report//image1.png" \\* MERGEFORMAT \\d }}}
{\par}
\sect 
}
}
)");

// The sample: a centred bold title, a three-run paragraph and a centred picture.
void FillSample(TRtfExport &Export)
{
    TRTFPtr<IRTFDocument> document = Export.AddDocument();
    TRTFPtr<IRTFParagraph> title = document->AddParagraph();
    title->SetHorzAlignment(rhaCentered);
    title->SetBold(true);
    title->SetFontSize(14);
    AddRun(*title.Get(), u"Баланс"_s);
    TRTFPtr<IRTFParagraph> total = document->AddParagraph();
    // A new item starts with the alignment of the item before it, so without this line the
    // paragraph would be centred like the title.
    total->SetHorzAlignment(rhaLeft);
    total->SetBold(false);
    total->SetFontSize(12);
    AddRun(*total.Get(), u"Итого: "_s, false);
    // Only this run is bold, which gives \b 100\b0 in the output. Of the two blanks after \b0 the
    // first ends the control word and the second is the start of the next run's text.
    AddRun(*total.Get(), u"100"_s, true);
    AddRun(*total.Get(), u" руб."_s, false);
    TRTFPtr<IRTFPicture> picture = document->AddPicture();
    picture->SetHorzAlignment(rhaCentered);
    // The document gets a link and no image bytes; rptPng supplies the .png ending of that link.
    picture->SetPictureHandle(1, rptPng);
}

} // namespace

TEST(RtfDocument, SampleDocumentIsWrittenByteForByte)
{
    QTemporaryDir dir;
    TRTFPtr<TRtfExport> exporter = NewExport();
    // The target has to be set although the result is compared in memory: the picture's folder,
    // "report", is taken from the file name.
    exporter->SetFileName(dir.filePath(u"report.rtf"_s));
    exporter->SetHeader(u"Программа "_s);
    FillSample(*exporter.Get());
    EXPECT_EQ(exporter->ToRtf().toStdString(), kSampleDocument.toStdString());
}

TEST(RtfDocument, TextTransformationEscapesInTextModeOnly)
{
    struct Case {
        QString Text;
        // Off means that braces and backslashes pass through unchanged; on means that they are
        // written as hex escapes.
        bool TextMode;
        QByteArray Expected;
    };
    const Case cases[] = {
        {u"{x}\\"_s, true, R"(\'7Bx\'7D\'5C)"},
        {u"{x}\\"_s, false, R"({x}\)"},
        {u"a\tb\nc\fd"_s, true, R"(a\tab b\line c\page d)"},
        {QString(QChar(17)) + QChar(18) + QChar(19) + QChar(20) + QChar(21), true, R"(\endash \emdash \~\_\-)"},
        {u"\r"_s + QChar(0x7F), true, "\\'0D\x7F"},
        {u"Я©®™"_s, true, R"(\'DF\'A9\'AE\'99)"},
        // Outside Windows-1251: the Unicode word with its fallback, never lost.
        {u"Қ"_s, true, R"(\u1178?)"},
        {u"?"_s, true, "?"},
    };
    for (const Case &c : cases) {
        // A fresh buffer for each case, so that the comparison sees this case's output alone.
        QByteArray out;
        WriteRtfString(out, c.Text, c.TextMode);
        EXPECT_EQ(out, c.Expected) << c.Text.toStdString();
    }
}

TEST(RtfDocument, HeaderTextCannotBreakTheFile)
{
    TRTFPtr<TRtfExport> exporter = NewExport();
    exporter->SetHeader(u"A{b}\\c"_s);
    const QByteArray rtf = exporter->ToRtf();
    // A raw closing brace in the caller's text would end the header group early. The group that
    // opens right after the text shows that the structure is intact.
    EXPECT_TRUE(rtf.contains(R"(\langfenp1049A\'7Bb\'7D\'5Cc{\b\i)")) << rtf.toStdString();
}

TEST(RtfDocument, HeaderAndFooterFollowTheirSwitches)
{
    TRTFPtr<TRtfExport> exporter = NewExport();
    EXPECT_FALSE(exporter->ToRtf().contains("{\\header")) << "an empty header text writes no group";
    // The text is set first, so the missing header below is due to the switch and not to an empty
    // text.
    exporter->SetHeader(u"X"_s);
    exporter->SetUseHeader(false);
    exporter->SetUseFooter(false);
    const QByteArray rtf = exporter->ToRtf();
    EXPECT_FALSE(rtf.contains("{\\header"));
    EXPECT_FALSE(rtf.contains("{\\footer"));
}

TEST(RtfDocument, LandscapeSectionAndColours)
{
    TRTFPtr<TRtfExport> exporter = NewExport();
    TRTFPtr<IRTFDocument> document = exporter->AddDocument();
    document->SetOrientation(roLandscape);
    TRTFPtr<IRTFParagraph> para = document->AddParagraph();
    TRTFPtr<IRTFText> run = AddRun(*para.Get(), u"x"_s);
    run->SetTextColor(0x0000FF);
    QByteArray rtf = exporter->ToRtf();
    // Landscape swaps the sizes, 16838 wide by 11906 high, and \lndscpsxn stands before them.
    EXPECT_TRUE(rtf.contains(CrLf("\\sectd \n\\lndscpsxn \n\\pgwsxn16838 \n\\pghsxn11906 \n")));
    // The colour enters the table as soon as a run uses it; only the \cf words wait for the
    // switch.
    EXPECT_TRUE(rtf.contains("\\red255\\green0\\blue0;"));
    EXPECT_FALSE(rtf.contains("\\cf")) << "colours are off until the caller turns them on";
    exporter->SetColorPrinter(true);
    rtf = exporter->ToRtf();
    // Red is 2 because the header colour holds 1, and \cf0 returns to the default colour after the
    // run. The same model is written a second time here, so the first ToRtf call must not use it
    // up.
    EXPECT_TRUE(rtf.contains("{\\cf2 x\\cf0 \\par }")) << rtf.toStdString();
}

TEST(RtfModel, FontsColoursAndUnits)
{
    TRTFPtr<TRtfExport> exporter = NewExport();
    TRTFPtr<IRTFDocument> document = exporter->AddDocument();
    TRTFPtr<IRTFParagraph> para = document->AddParagraph();
    EXPECT_EQ(para->GetFontName(), u"Arial"_s);
    EXPECT_EQ(para->GetFontSize(), 12);
    para->SetFontName(u"Not Installed"_s);
    // An unknown font name is ignored without an error, and the paragraph keeps the font it had.
    EXPECT_EQ(para->GetFontName(), u"Arial"_s);
    para->SetFontName(u"times new roman"_s);
    // Names are matched without regard to case and come back in the library's own spelling.
    EXPECT_EQ(para->GetFontName(), u"Times New Roman"_s);
    TRTFPtr<IRTFParagraph> other = document->AddParagraph();
    other->SetFontName(u"TIMES NEW ROMAN"_s);
    // Arial and Times New Roman: the other spelling shares an entry, and the rejected name added
    // none.
    EXPECT_EQ(exporter->Fonts().Count(), 2);
    para->SetTextColor(0);
    EXPECT_EQ(para->GetTextColor(), 0);
    para->SetTextColor(0x123456);
    other->SetTextColor(0x123456);
    // The same colour set on two paragraphs takes one place in the table.
    EXPECT_EQ(exporter->Colors().Count(), 2);
    para->SetLeftIndent(2);
    // Lengths are kept in whole twips and converted when read. A twip is 254/144000 cm, so the
    // 1701 twips of the default margin read as 3.000375 cm, not 3.
    EXPECT_DOUBLE_EQ(exporter->GetLeftMargin(), 1701 * 254.0 / 144000);
    exporter->SetUnits(ruTwips);
    // The indent was given as 2 cm, which is 1133.86 twips and is stored as 1134. Changing the
    // unit changes how the stored length is read, not the length itself.
    EXPECT_DOUBLE_EQ(para->GetLeftIndent(), 1134);
}

TEST(RtfModel, NodesInheritFromTheItemBefore)
{
    TRTFPtr<TRtfExport> exporter = NewExport();
    TRTFPtr<IRTFDocument> document = exporter->AddDocument();
    TRTFPtr<IRTFTable> table = document->AddTable();
    table->SetHorzAlignment(rhaRight);
    table->SetSpaceBefore(1);
    TRTFPtr<IRTFParagraph> after = document->AddParagraph();
    // Inheritance crosses kinds of item: the paragraph takes its alignment from the table.
    EXPECT_EQ(after->GetHorzAlignment(), rhaRight);
    // Compared with the table's own value and not with 1, because 1 cm becomes 567 twips and reads
    // back as 1.000125.
    EXPECT_DOUBLE_EQ(after->GetSpaceBefore(), table->GetSpaceBefore());
    // What this library does not keep.
    after->SetIsHeader(true);
    EXPECT_FALSE(after->GetIsHeader());
    TRTFPtr<IRTFPicture> picture = document->AddPicture();
    EXPECT_EQ(picture->GetSaveType(), pstLINK);
    picture->SetPictureWidth(10);
    // The setter is accepted without an error but has no effect, so callers cannot read the width
    // back.
    EXPECT_EQ(picture->GetPictureWidth(), 0);
}

TEST(RtfModel, PicturePathNeedsTheTarget)
{
    TRTFPtr<TRtfExport> exporter = NewExport();
    TRTFPtr<IRTFDocument> document = exporter->AddDocument();
    TRTFPtr<IRTFPicture> picture = document->AddPicture();
    picture->SetPictureHandle(1, rptJpeg);
    // The path is derived from the target file, so asking for it before the target is set throws.
    EXPECT_THROW(picture->GetPicturePath(), ERtfError);
    QTemporaryDir dir;
    exporter->SetFileName(dir.filePath(u"report.rtf"_s));
    // The target's name without its extension becomes the folder, and rptJpeg gives .jpg. The
    // picture was added before the target was named, so the path is worked out when asked for.
    EXPECT_EQ(picture->GetPicturePath(), dir.filePath(u"report/image1.jpg"_s));
}
