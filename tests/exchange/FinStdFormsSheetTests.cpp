// The statutory forms written into an .xlsx workbook and read back: the
// header row, the values signed as their lines are at the form's date, the
// narrowed caption column and the evened value columns of the forms from
// 2011, and the oldest statements that leave lines the variant lacks empty.
#include "StdFormFixtures.h"

#include "common/ScriptedMessageService.h"
#include "common/SyntheticExports.h"
#include "common/XlsxReadBack.h"
#include "common/ZxSeamsGuards.h"
#include "exchange/ZxExcelExporters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr const char16_t *kLongName =
    u"Резервы под условные обязательства, возникшие по договорам поручительства и гарантиям третьих лиц";

// A window row: its name and code, and the values of its two sub-columns
// (in display units; the type of both cells).
struct SheetRow {
    qint16 Ident;
    QString Name;
    QString Code;
    qint64 First;
    qint64 Second;
    TTypeEcoData Type = dtCost;
};

// A statement window of one period with two sub-columns, written by a form
// manager into a workbook file that is read back.
class FormSheet
{
public:
    explicit FormSheet(StdFormFixture &F) : m_f(F) {}

    XlsxReadBack Write(const QString &Manager, TDateTime Date, const std::vector<SheetRow> &Rows)
    {
        TExportInfoStruct info = m_f.Info;
        info.EIFixedCols = 3;
        info.EIStdCols = 1;
        info.EIPeriod = 2;
        info.EIColCount = 5;
        info.EIFixedRows = 1;
        info.EIXLCaption = u"Баланс"_s;
        info.EIOnGetFixedNames = [](TExportMaster *) {
            return QStringList{u"Пояснения"_s, u"Наименование показателя"_s, u"Код"_s};
        };
        info.EIOnGetSubNames = [](TExportMaster *) {
            return QStringList{u"На отчетную дату"_s, u"На 31 декабря предыдущего года"_s};
        };
        info.EIOnFillBody = [Rows](TExportMaster *M) {
            for (const SheetRow &row : Rows) {
                TExportReflector *r = M->AddExport();
                r->SetName(row.Name);
                r->SetNames(1, row.Code);
                r->SetFamilyNo(104);
                r->SetGroupNo(0);
                r->SetIdentNo(row.Ident);
                // The period's cells: the type stands under the value.
                for (const auto &[sub, units] : {std::pair{0, row.First}, std::pair{1, row.Second}}) {
                    r->SetDataType(row.Type, 0, sub);
                    r->SetData(Currency::FromRaw(units * 10000), 1, sub);
                }
            }
        };
        ZxSeamsGuard seams;
        const QString target = m_dir.filePath(Manager + u".xlsx"_s);
        ZxExportSeams().AskSaveFile = [&](const QString &, int) { return std::optional<TZxSaveChoice>({target, 1}); };
        ZxExportSeams().OpenFile = [](const QString &) { return true; };
        HeaderSettingsGuard noHeaderBlock(0);
        TZxExcelExporter exporter;
        info.EIXL = &exporter;
        std::unique_ptr<TExportManager> manager =
            CreateStdFormManager(Manager, m_f.Variant->Project, Date, false);
        auto *sheets = dynamic_cast<TSheetExportManager *>(manager.get());
        sheets->Init(&info);
        sheets->ExportToExcel();
        EXPECT_TRUE(exporter.Disconnect());
        EXPECT_EQ(m_messages.Count(), 0);
        return XlsxReadBack(target);
    }

private:
    StdFormFixture &m_f;
    QTemporaryDir m_dir;
    ScriptedMessageService m_messages;
};

} // namespace

// The header row (row 1) names the columns; body rows follow from row 2. An
// income line shows nothing for 0, an expense line "( )" and its values in
// parentheses; every value cell is centred vertically.
TEST(StdFormsSheet, TheBalanceSheetOf2011SignsItsValuesAtTheFormsDateAndEvensTheValueColumns)
{
    StdFormFixture f;
    f.World.AddLine({0, 1300, u"Запасы", "E", 1210, e2011});
    f.World.AddLine({0, 1400, kLongName, "E-", 1430, e2011});
    f.Open({.From = EncodeDate(2011, 1, 1), .To = EncodeDate(2013, 1, 1)});
    FormSheet sheet(f);
    const XlsxReadBack book = sheet.Write(u"TFactBalanceExportManager_2011"_s, EncodeDate(2012, 1, 1),
                                          {{1300, u"Запасы"_s, u" 1210"_s, 1500, 0},
                                           {1400, QString::fromUtf16(kLongName), u" 1430"_s, 0, 800}});
    ASSERT_TRUE(book.Failure.isEmpty()) << qPrintable(book.Failure);

    const QStringList header{u"Пояснения"_s, u"Наименование показателя"_s, u"Код"_s, u"На отчетную дату"_s,
                             u"На 31 декабря предыдущего года"_s};
    for (int c = 1; c <= 5; ++c) {
        SCOPED_TRACE(c);
        const XlsxCellRead cell = book.Cell(1, c);
        EXPECT_EQ(cell.Text, header[c - 1]);
        EXPECT_EQ(cell.Horizontal, u"center"_s);
        EXPECT_EQ(cell.Vertical, u"center"_s);
        EXPECT_TRUE(cell.Wrap);
    }

    // The window sets its codes off by a blank; the form's cell holds the code alone.
    EXPECT_EQ(book.Text(2, 2), u"Запасы"_s);
    EXPECT_EQ(book.Text(2, 3), u"1210"_s);
    EXPECT_EQ(book.Text(3, 3), u"1430"_s);
    EXPECT_EQ(book.Text(2, 4), u"1500"_s);
    EXPECT_EQ(book.Cell(2, 4).Vertical, u"center"_s);
    EXPECT_FALSE(book.Cell(2, 4).Format.contains(u"\"\u00a0\""_s));
    EXPECT_FALSE(book.Cell(2, 5).HasValue);

    const XlsxCellRead zeroCost = book.Cell(3, 4);
    ASSERT_TRUE(zeroCost.HasValue);
    EXPECT_EQ(zeroCost.Text, u"0"_s);
    EXPECT_TRUE(zeroCost.Format.startsWith(u"(#,##0"_s)) << qPrintable(zeroCost.Format);
    EXPECT_EQ(book.Text(3, 5), u"800"_s);
    EXPECT_EQ(book.Cell(3, 5).Format, zeroCost.Format);
    EXPECT_EQ(book.Cell(3, 5).Vertical, u"center"_s);

    // The long caption column is narrowed to three default widths and wraps;
    // the empty explanations column is a seventh wider than a default one;
    // both value columns take the wider width.
    EXPECT_TRUE(book.Cell(3, 2).Wrap);
    EXPECT_NEAR(book.Width(2), (3 * kZxDefaultColWidth - 5) / 7.0, 0.8);
    EXPECT_NEAR(book.Width(1), (kZxDefaultColWidth * 8 / 7 - 5) / 7.0, 0.8);
    EXPECT_GT(book.Width(5), 0);
    EXPECT_EQ(book.Width(4), book.Width(5));
}

// Before the forms of 2000 the window's own table is written: a row whose
// line the variant does not hold stays empty, and cells are not centred.
TEST(StdFormsSheet, TheOldestStatementsLeaveRowsOfMissingLinesEmpty)
{
    StdFormFixture f;
    f.World.AddLine({0, 1400, u"Расходы будущих периодов", "E-", 1430, e1996});
    f.Open({.From = EncodeDate(1998, 1, 1), .To = EncodeDate(2000, 1, 1)});
    FormSheet sheet(f);
    const XlsxReadBack book = sheet.Write(u"TFinAncientExportManager"_s, EncodeDate(1999, 1, 1),
                                          {{1400, u"Расходы будущих периодов"_s, u"217"_s, 0, 300},
                                           {1999, u"Строка без линии"_s, u"218"_s, 40, 50}});
    ASSERT_TRUE(book.Failure.isEmpty()) << qPrintable(book.Failure);
    EXPECT_EQ(book.Text(2, 1), u"Расходы будущих периодов"_s);
    EXPECT_EQ(book.Text(2, 4), u"0"_s);
    EXPECT_TRUE(book.Cell(2, 4).Format.startsWith(u"(#,##0"_s)) << qPrintable(book.Cell(2, 4).Format);
    EXPECT_EQ(book.Text(2, 5), u"300"_s);
    EXPECT_NE(book.Cell(2, 5).Vertical, u"center"_s);
    EXPECT_EQ(book.Text(3, 1), u"Строка без линии"_s);
    EXPECT_FALSE(book.Cell(3, 4).HasValue);
    EXPECT_FALSE(book.Cell(3, 5).HasValue);
}
