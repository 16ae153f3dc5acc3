// A holder of frame managers stacking several tables on one sheet of a
// recording workbook: where each table and its "Закладка" line land, and the
// column widths after the export.
#include "common/RecordingDocuments.h"
#include "common/RecordingSheets.h"
#include "core/FrameExportManagers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A sheet whose fitting records the longest text of each column (one unit a
// character) as the width a back end would measure.
class MeasuringSheet final : public RecordingSheet
{
public:
    void AutoFitCol(const TxlCellRect &Rect) override
    {
        RecordingSheet::AutoFitCol(Rect);
        for (int c = Rect.Left; c <= Rect.Right; ++c)
            for (int r = Rect.Top; r <= Rect.Bottom; ++r)
                SetImprovedColWidth(c, std::max(GetImprovedColWidth(c), int(Text(r, c).size())));
    }
};

class MeasuringExporter final : public TSheetExporter
{
public:
    MeasuringSheet *Sheet() const { return static_cast<MeasuringSheet *>(GetSheets(0)); }
    bool Connect() override
    {
        TSheetExporter::Connect();
        SetCurrentSheetIndex(AddSheet(std::make_unique<MeasuringSheet>()));
        return true;
    }
};

// A one-line-header table of two name columns and one period.
TExportInfoStruct Table(const QString &Caption, int Rows, const QString &Unit = u"шт"_s)
{
    TExportInfoStruct info;
    InitExportInfo(info);
    info.EICaption = Caption;
    info.EIXLCaption = Caption;
    info.EIFixedCols = 2;
    info.EIStdCols = 1;
    info.EIColCount = 3;
    info.EIFixedRows = 1;
    info.EIOnFillBody = [=](TExportMaster *M) {
        for (int i = 0; i < Rows; ++i) {
            TExportReflector *r = M->AddExport();
            r->SetNames(0, Caption + QString::number(i));
            r->SetNames(1, Unit);
        }
    };
    return info;
}

TEST(ExportManHolder, TablesStackWithTwoEmptyRowsBeforeEachBookmarkAndColumnsTakeTheirWidestWidth)
{
    MeasuringExporter exporter;
    TExportManHolder holder;
    holder.OnGetSubmanagerClass = [](TExportManHolder *, int, TExportManagerClass &Ref) {
        Ref = [](TExportManHolder *) { return std::make_unique<TFrameExportManager>(); };
    };
    TExportInfoStruct info = Table(u"Кредиты"_s, 0);
    info.EIXL = &exporter;
    holder.CreateParam(info);
    const struct {
        QString Caption;
        int Rows;
        QString Unit;
    } frames[] = {{u"Банк"_s, 5, u"руб."_s}, {u"Лизинг"_s, 0, u"шт"_s}, {u"Заём у учредителя"_s, 7, u"тыс. руб."_s}};
    for (const auto &f : frames) {
        TFrameExportManager *sub = holder.AddSubManager();
        ASSERT_TRUE(sub);
        const TExportInfoStruct table = Table(f.Caption, f.Rows, f.Unit);
        sub->Init(&table);
    }
    ASSERT_EQ(holder.SubCount(), 3);

    holder.ExportToExcel();
    const MeasuringSheet *sheet = exporter.Sheet();
    // The holder's block: "Таблица" at 3. Then per table its bookmark, the
    // header and the rows: 5, 6, 7..11; 14, 15; 18, 19, 20..26.
    EXPECT_EQ(sheet->Text(3, 1), u"Таблица: Кредиты"_s);
    EXPECT_EQ(sheet->Text(5, 1), u"Закладка: Банк"_s);
    EXPECT_EQ(sheet->Text(11, 1), u"Банк4"_s);
    EXPECT_EQ(sheet->Text(12, 1), QString());
    EXPECT_EQ(sheet->Text(13, 1), QString());
    EXPECT_EQ(sheet->Text(14, 1), u"Закладка: Лизинг"_s);
    EXPECT_EQ(sheet->Text(16, 1), QString());
    EXPECT_EQ(sheet->Text(17, 1), QString());
    EXPECT_EQ(sheet->Text(18, 1), u"Закладка: Заём у учредителя"_s);
    EXPECT_EQ(sheet->Text(26, 1), u"Заём у учредителя6"_s);
    EXPECT_EQ(sheet->TitleRows, std::make_pair(0, 0)) << "frames set no print titles";
    // Column 1 widest in the third table, column 2 in the third too.
    EXPECT_EQ(sheet->Widths.at(1), int(u"Заём у учредителя6"_s.size()));
    EXPECT_EQ(sheet->Widths.at(2), int(u"тыс. руб."_s.size()));
}

TEST(ExportManHolder, WithoutAClassOfSubManagersOnlyTheHeaderBlockIsWritten)
{
    MeasuringExporter exporter;
    TExportManHolder holder;
    TExportInfoStruct info = Table(u"Кредиты"_s, 0);
    info.EIXL = &exporter;
    holder.CreateParam(info);
    EXPECT_EQ(holder.AddSubManager(), nullptr);
    EXPECT_EQ(holder.SubCount(), 0);
    EXPECT_EQ(holder.DirectExportToExcel(&exporter, 0), 4);
    EXPECT_EQ(exporter.Sheet()->Cells.size(), 1u);
}

TEST(FrameExportManager, WritesItsTableIntoADocumentAnotherManagerPrepared)
{
    RecExporter document;
    TFrameExportManager frame;
    const TExportInfoStruct table = Table(u"Банк"_s, 2);
    frame.Init(&table);
    TRTFPtr<IRTFDocument> doc = document.AddDocument();
    frame.DirectExportToRTF(doc.Get());
    EXPECT_EQ(document.Doc(0)->Name, u"Банк"_s);
    const RecTable *written = document.Doc(0)->LastTable();
    EXPECT_EQ(written->RowText(2), u"Банк1|шт|0"_s) << "period cells show their zeros";
}

} // namespace
