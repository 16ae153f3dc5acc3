// Tables as written: the sample table byte for byte, merged headers, the
// split into sub-tables with their captions and page breaks.
#include "SorvaneTestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A table of one fixed column and the periods given, the header rows and
// body rows given, every cell holding "r<row>c<col>" unless texts are set.
struct TableFixture {
    TRTFPtr<TRtfExport> Export = NewExport();
    TRTFPtr<IRTFDocument> Document = Export->AddDocument();
    TRTFPtr<IRTFTable> Table = Document->AddTable();

    TableFixture(int Periods, int ColsPerPeriod, int FixedRows, int BodyRows, int PostCols = 0)
    {
        Table->SetFixedCols(1);
        Table->SetFixedColWidth(0, 45);
        Table->SetColsPerPeriod(ColsPerPeriod);
        Table->SetStdCols(Periods);
        Table->SetPostCols(PostCols);
        Table->SetFixedRows(FixedRows);
        Table->SetBodyRows(BodyRows);
        for (int r = 0; r < FixedRows + BodyRows; ++r)
            for (int c = 0; c < Table->GetColCount(); ++c)
                Table->GetCells(r, c)->AddText()->SetText(u"r%1c%2"_s.arg(r).arg(c));
    }
    void SetTexts(int Row, const QStringList &Texts)
    {
        for (int c = 0; c < Texts.size(); ++c)
            Table->GetCells(Row, c)->GetTexts(0)->SetText(Texts[c]);
    }
    QByteArray Rtf()
    {
        QByteArray out;
        dynamic_cast<TRtfTable *>(Table.Get())->SaveToStream(out);
        return out;
    }
};

QList<int> RightEdges(const QByteArray &Rtf)
{
    QList<int> edges;
    static const QRegularExpression cellx(u"\\\\cellx(\\d+)"_s);
    for (const auto &m : cellx.globalMatch(QString::fromLatin1(Rtf)))
        edges << m.captured(1).toInt();
    return edges;
}

const QByteArray kHeaderRowHead = CrLf(R"({\trowd \trgaph108 \trleft0 \trkeep \trhdr 
\trbrdrt \brdrs \brdrw10 
\trbrdrl \brdrs \brdrw10 
\trbrdrb \brdrs \brdrw10 
\trbrdrr \brdrs \brdrw10 
\trbrdrh \brdrs \brdrw10 
\trbrdrv \brdrs \brdrw10 
\pard \plain \intbl \qc \keepn
)");

QByteArray Definition(const char *VertAlign, int Top, int Left, int Bottom, int Right, int Edge)
{
    return CrLf("\n" + QByteArray(VertAlign) + "\n\\clbrdrt\\brdrs\\brdrw" + QByteArray::number(Top) +
                " \n\\clbrdrl\\brdrs\\brdrw" + QByteArray::number(Left) + " \n\\clbrdrb\\brdrs\\brdrw" +
                QByteArray::number(Bottom) + " \n\\clbrdrr\\brdrs\\brdrw" + QByteArray::number(Right) +
                " \n\\cltxlrtb\\cellx" + QByteArray::number(Edge) + " \n");
}

QByteArray Content(const char *Props, const char *Text)
{
    return CrLf("\\pard \\intbl " + QByteArray(Props) + "\n{\\f0 \\fs24 \\b0 \\i0 \\ul0 " + Text + "\\cell }\n");
}

} // namespace

TEST(RtfTable, SampleTableIsWrittenByteForByte)
{
    TableFixture t(2, 1, 1, 1);
    t.SetTexts(0, {u"Item"_s, u"Q1"_s, u"Q2"_s});
    t.SetTexts(1, {u"Sales"_s, u"100"_s, u"200"_s});
    const QByteArray header = kHeaderRowHead + Definition("\\clvertalc ", 30, 30, 30, 30, 4014) +
                              Definition("\\clvertalc ", 30, 30, 30, 30, 6684) +
                              Definition("\\clvertalc ", 30, 30, 30, 30, 9354) +
                              Content("\\qc \\li0 \\keep \\keepn ", "Item") +
                              Content("\\qc \\li0 \\keep \\keepn ", "Q1") +
                              Content("\\qc \\li0 \\keep \\keepn ", "Q2") + CrLf("\\row}\n");
    QByteArray body = kHeaderRowHead;
    body.replace("\\trhdr ", "").replace("\\qc \\keepn", "");
    body += Definition("\\clvertalt ", 30, 30, 30, 30, 4014) + Definition("\\clvertalt ", 10, 10, 30, 10, 6684) +
            Definition("\\clvertalt ", 10, 10, 30, 30, 9354) + Content("\\ql \\li0 \\keep ", "Sales") +
            Content("\\qr \\li0 \\keep ", "100") + Content("\\qr \\li0 \\keep ", "200") + CrLf("\\row}\n");
    const QByteArray expected = CrLf("\\pard \\sb0 \n{\n{") + header + body + CrLf("\\par}\n}\n");
    EXPECT_EQ(t.Rtf().toStdString(), expected.toStdString());
}

// A statutory form's table: explanations, name and code columns weighted
// 210, 820 and 210, three periods of 330, in Times 11. The code 1210.1 and
// the header "Пояснения" stand whole on one line: their columns are widened
// (1210.1 needs 673 twips in Arial's advances, "Пояснения" 1 138, each
// with 216 of gaps) at the cost of the name column, and the table keeps
// the page width.
TEST(RtfTable, CodesAndHeaderWordsStandWholeOnOneLine)
{
    TRTFPtr<TRtfExport> exporter = NewExport();
    TRTFPtr<IRTFDocument> document = exporter->AddDocument();
    TRTFPtr<IRTFTable> table = document->AddTable();
    table->SetColumnsOnPage(6);
    table->SetFixedCols(3);
    table->SetStdCols(3);
    table->SetFixedRows(1);
    table->SetBodyRows(1);
    const int weights[] = {210, 820, 210};
    for (int i = 0; i < 3; ++i)
        table->SetFixedColWidth(i, weights[i]);
    table->SetStdColWidth(0, 330);
    const QStringList rows[] = {{u"Пояснения"_s, u"Наименование показателя"_s, u"Код"_s, u"2012"_s, u"2011"_s, u"2010"_s},
                                {QString(), u"Запасы"_s, u"1210.1"_s, u"1 500"_s, u"1 200"_s, u"900"_s}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 6; ++c) {
            TRTFPtr<IRTFText> text = table->GetCells(r, c)->AddText();
            text->SetFontSize(11);
            text->SetText(rows[r][c]);
        }
    QByteArray rtf;
    dynamic_cast<TRtfTable *>(table.Get())->SaveToStream(rtf);
    const QList<int> edges = RightEdges(rtf).mid(0, 6);
    ASSERT_EQ(edges.size(), 6);
    EXPECT_GE(edges[0], 1138 + 216);
    EXPECT_GE(edges[2] - edges[1], 673 + 216);
    // The periods keep their widths (330 of 2 230 weight units of 9 354
    // twips: 4 twips a unit) and the table the page width.
    EXPECT_EQ(edges[3] - edges[2], 330 * 4);
    EXPECT_EQ(edges[5], 9354);
    EXPECT_FALSE(rtf.contains("\\page"));
}

TEST(RtfTable, MergedHeaderSpansPeriodsAndRows)
{
    TableFixture t(2, 2, 2, 1);
    const QByteArray rtf = t.Rtf();
    // First header row: the fixed caption starts a vertical merge, each
    // period caption spans its two columns; the second row has all five.
    EXPECT_EQ(RightEdges(rtf), (QList<int>{2634, 5994, 9354, 2634, 4314, 5994, 7674, 9354, 2634, 4314, 5994, 7674,
                                           9354}));
    EXPECT_TRUE(rtf.contains(CrLf("\n\\clvmgf \\clvertalc\n")));
    EXPECT_TRUE(rtf.contains(CrLf("\n\\clvmrg \\clvertalc\n")));
    // The merged contents: fixed cell with the one below, each period's
    // first column's runs before its second's.
    EXPECT_TRUE(rtf.contains("r0c0\\f0 \\fs24 \\b0 \\i0 \\ul0 r1c0\\cell"));
    EXPECT_TRUE(rtf.contains("r0c1\\f0 \\fs24 \\b0 \\i0 \\ul0 r0c2\\cell"));
    EXPECT_TRUE(rtf.contains("r0c3\\f0 \\fs24 \\b0 \\i0 \\ul0 r0c4\\cell"));
    EXPECT_TRUE(rtf.contains(CrLf("\\keepn \n{\\cell }"))) << "the merged cell below writes an empty content";
}

TEST(RtfTable, PeriodsSplitIntoSubTablesWithCaptions)
{
    TableFixture t(12, 1, 1, 2, 1);
    const QByteArray rtf = t.Rtf();
    const QByteArray continued = "\\'D2\\'E0\\'E1\\'EB\\'E8\\'F6\\'E0 1 (\\'EF\\'F0\\'EE\\'E4";  // "Таблица 1 (прод"
    const QByteArray last = "1 (\\'EE\\'EA\\'EE\\'ED";                                         // "1 (окон"
    EXPECT_EQ(rtf.count(continued), 2);
    EXPECT_EQ(rtf.count(last), 1);
    EXPECT_EQ(rtf.count("\\row}"), 4 * 3);
    // Sub-tables of 4, 4, 4 periods and then the post column alone, each
    // with the fixed column first.
    EXPECT_TRUE(rtf.contains("r0c12\\cell"));
    EXPECT_TRUE(rtf.contains("r0c13\\cell"));
    const qsizetype lastCaption = rtf.indexOf(last);
    EXPECT_GT(rtf.indexOf("r0c13\\cell"), lastCaption);
    EXPECT_LT(rtf.indexOf("r0c12\\cell"), lastCaption);
    EXPECT_FALSE(rtf.contains("\\page")) << "ten rows or fewer: no page break between sub-tables";
    t.Table->SetPgBreakAfter(2);
    EXPECT_EQ(t.Rtf().count("\\page\\par}"), 3);
}

TEST(RtfTable, UnnumberedTablesGetAnEmptyParagraphBeforeEverySubTable)
{
    TableFixture t(12, 1, 1, 1, 1);
    t.Export->SetNotNumberedTables(true);
    const QByteArray rtf = t.Rtf();
    EXPECT_EQ(rtf.count(CrLf("{\\par }\n")), 4);
    EXPECT_FALSE(rtf.contains("\\'D2\\'E0\\'E1"));
}

TEST(RtfTable, LandscapeDocumentsTakeNineColumns)
{
    TRTFPtr<TRtfExport> exporter = NewExport();
    TRTFPtr<IRTFDocument> document = exporter->AddDocument();
    document->SetOrientation(roLandscape);
    EXPECT_EQ(document->AddTable()->GetColumnsOnPage(), 9);
    TableFixture portrait(1, 1, 0, 1);
    EXPECT_EQ(portrait.Table->GetColumnsOnPage(), 5);
}

TEST(RtfTable, NameCellLevelFromLeadingBlanks)
{
    TableFixture t(1, 1, 0, 1);
    t.Table->GetCells(0, 0)->GetTexts(0)->SetFontSize(10);
    t.Table->GetCells(0, 0)->GetTexts(0)->SetText(u"    Name"_s);
    const QByteArray rtf = t.Rtf();
    EXPECT_EQ(t.Table->GetCells(0, 0)->GetLevel(), 2);
    EXPECT_TRUE(rtf.contains("\\ql \\li160 \\keep")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\ul0 Name\\cell"));
}

TEST(RtfTable, NumberCaptionIsRenewedFromTheTablesPlace)
{
    TRTFPtr<TRtfExport> exporter = NewExport();
    TRTFPtr<IRTFDocument> first = exporter->AddDocument();
    first->AddTable()->SetBodyRows(1);
    TRTFPtr<IRTFDocument> second = exporter->AddDocument();
    second->AddParagraph()->AddText()->SetText(u"Отчёт"_s);
    second->AddParagraph();
    TRTFPtr<IRTFParagraph> caption = second->AddParagraph();
    caption->AddText()->SetText(u"Таблица "_s);
    caption->AddText()->SetText(u"7"_s);
    TRTFPtr<IRTFTable> table = second->AddTable();
    table->SetBodyRows(1);
    EXPECT_EQ(table->GetTableNumber(), 1);
    const QByteArray rtf = exporter->ToRtf();
    // "Таблица 2", the second run emptied.
    EXPECT_TRUE(rtf.contains("{\\'D2\\'E0\\'E1\\'EB\\'E8\\'F6\\'E0 2\\par }")) << rtf.toStdString();
}
