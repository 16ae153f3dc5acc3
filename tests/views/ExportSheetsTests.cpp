// Sheet names in a workbook: every sheet an export names gets a valid name
// distinct from the other sheets of the workbook, also when two windows or
// two pages ask for the same one.
#include "common/RecordingSheets.h"
#include "views/MultiExportManagers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ExportSheets, NameSheetKeepsTheNamesOfAWorkbookDistinct)
{
    RecordingSheetExporter workbook;
    const QString long40 = QString(40, u'я');
    struct Case {
        QString Asked;
        QString Given;
    };
    // In naming order, each against the names given before it.
    const Case cases[] = {
        {u"Реализация"_s, u"Реализация"_s},
        {u"РЕАЛИЗАЦИЯ"_s, u"РЕАЛИЗАЦИЯ_2"_s},   // no regard to case
        {u"Реализация"_s, u"Реализация_3"_s},
        {u"Итоги: 2011/2012 гг."_s, u"Итоги_2011_2012_гг"_s},
        {u"[Баланс]"_s, u"Баланс"_s},
        {u"'Доходы' [план]"_s, u"Доходы'_план"_s},
        {long40, QString(31, u'я')},
        {long40, QString(29, u'я') + u"_2"_s},   // the suffix stays within 31
        {QString(), u"Лист9"_s},                  // the sheet's position
        {u"  "_s, u"Лист10"_s},
        {u"Лист9"_s, u"Лист9_2"_s},
    };
    for (const Case &c : cases) {
        TCustomSheet *sheet = workbook.MakeNewSheet();
        EXPECT_EQ(workbook.NameSheet(sheet, c.Asked), c.Given) << c.Asked.toStdString();
        EXPECT_EQ(sheet->Caption(), c.Given);
        EXPECT_LE(sheet->Caption().size(), 31);
    }
    EXPECT_EQ(workbook.SheetNames().size(), qsizetype(std::size(cases)));

    // Naming a sheet again does not clash with its own name.
    TCustomSheet *first = workbook.SheetAt(0);
    EXPECT_EQ(workbook.NameSheet(first, u"Реализация"_s), u"Реализация"_s);
    EXPECT_EQ(workbook.SheetNames().size(), qsizetype(std::size(cases)));
    EXPECT_EQ(workbook.NameSheet(nullptr, u"Реализация"_s), QString());
}

TExportInfoStruct Record(const QString &XLCaption, TCustomExcelExporter *Exporter)
{
    TExportInfoStruct info;
    InitExportInfo(info);
    info.EIXL = Exporter;
    info.EICaption = XLCaption;
    info.EIXLCaption = XLCaption;
    info.EIStdCols = 2;
    info.EIOnFillBody = [](TExportMaster *M) { M->AddExport()->SetNames(0, u"Сталь"_s); };
    return info;
}

TEST(ExportSheets, TwoWindowsWithOneCaptionGetDistinctSheets)
{
    RecordingSheetExporter workbook;
    for (int i = 0; i < 2; ++i) {
        TSheetExportManager manager;
        const TExportInfoStruct info = Record(u"Планирование реализации"_s, &workbook);
        manager.Init(&info);
        manager.ExportToExcel();
    }
    ASSERT_EQ(workbook.SheetCount(), 2);
    EXPECT_EQ(workbook.SheetAt(0)->Caption(), u"Планирование_реализации"_s);
    EXPECT_EQ(workbook.SheetAt(1)->Caption(), u"Планирование_реализации_2"_s);
}

TEST(ExportSheets, PagesWhoseNamesAreCutAlikeGetDistinctSheets)
{
    RecordingSheetExporter workbook;
    TMainMultiExportManager holder;
    holder.CreateParam(Record(u"Ресурсы"_s, &workbook));
    // Both page names share their first 31 characters.
    for (const QString &page : {u"Планирование расходов на ресурсы (Сырье)"_s,
                                u"Планирование расходов на ресурсы (Топливо)"_s}) {
        TFrameExportManager *sub = holder.AddSubManager();
        ASSERT_NE(sub, nullptr);
        const TExportInfoStruct info = Record(page, &workbook);
        sub->Init(&info);
    }
    holder.ExportToExcel();
    ASSERT_EQ(workbook.SheetCount(), 2);
    const QString first = workbook.SheetAt(0)->Caption();
    const QString second = workbook.SheetAt(1)->Caption();
    EXPECT_EQ(first, u"Планирование_расходов_на_ресурс"_s);
    EXPECT_EQ(second, u"Планирование_расходов_на_ресу_2"_s);
}

} // namespace

namespace {

TEST(ExportSheets, LocalizeFormatStringTrimsEachSectionOnly)
{
    RecordingSheetExporter workbook;
    const TCustomSheet *sheet = workbook.MakeNewSheet();
    const QString nbsp(QChar(0x00A0));
    const std::pair<QString, QString> cases[] = {
        {u"  # ##0,00 ; (# ##0,00) "_s, u"# ##0,00;(# ##0,00)"_s},
        {u"0.00;;\t0 "_s, u"0.00;;0"_s},                       // empty sections stay
        {u"#,##0; "_s + nbsp + u"0"_s + nbsp, u"#,##0;"_s + nbsp + u"0"_s + nbsp},   // no-break spaces stay
        {u" General "_s, u"General"_s},
        {QString(), QString()},
    };
    for (const auto &[format, localized] : cases)
        EXPECT_EQ(sheet->LocalizeFormatString(format), localized) << format.toStdString();
}

} // namespace
