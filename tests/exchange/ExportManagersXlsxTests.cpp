// A small window table exported through the export manager into an .xlsx
// file and read back by openpyxl: header lines, merged captions, indents,
// number formats, borders, print titles and the narrowed first column.
#include "common/ScriptedMessageService.h"
#include "common/SyntheticExports.h"
#include "common/ZxSeamsGuards.h"
#include "exchange/ZxExcelExporters.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Exports one synthetic table to .xlsx twice, with and without the header block, and lets a Python
// script judge the result, so that the writer is checked by a reader other than itself. The
// dialogs are replaced by seams: the save question is answered with a path in a temporary folder.
// The script takes that path and the table's top row and prints one line per group of facts; the
// C++ side then compares those lines by position.
TEST(XlsxOutsideCheck, ASyntheticTableReadsBackWithItsLayoutFormatsAndBorders)
{
    // Needs python3 with openpyxl on the machine, so it is skipped unless the environment variable
    // is set to a non-empty value.
    if (qEnvironmentVariableIsEmpty("DRAVENT_OUTSIDE_CHECKS"))
        GTEST_SKIP() << "run with the outside-check label";
    ZxSeamsGuard guard;
    QTemporaryDir folder;
    // Answers true without starting anything, so the finished workbook is not opened on screen.
    ZxExportSeams().OpenFile = [](const QString &) { return true; };
    ScriptedMessageService messages;

    // Body rows from top + 2: the fixed row, profit, costs, staff (level 2),
    // the long name (an "X" pre-column) and the total.
    const QString script = uR"PY(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
top = int(sys.argv[2])
v = lambda r, c: ws.cell(top + r, c)
print(ws.title, '|', ws.cell(1, 1).value, '|', ws.cell(2, 1).value, '|', ws.cell(4, 1).value)
print(sorted(str(r) for r in ws.merged_cells.ranges))
print(v(0, 1).value, v(0, 3).value == '2021\u00a0г.', v(1, 3).value, v(1, 4).value)
print([v(r, 1).value for r in range(3, 6)], v(5, 1).alignment.indent)
print(v(6, 2).value, v(6, 2).alignment.horizontal)
print(v(3, 3).value, v(3, 4).value, v(3, 4).number_format)
print(v(4, 3).value, v(4, 3).number_format == '(#,##0.000);#,##0.000;("\u00a0")')
print(v(5, 2).value, v(5, 3).value, v(5, 3).number_format)
print(v(2, 1).border.left.style, v(7, 6).border.right.style, v(3, 3).border.left.style, v(0, 1).border.top.style)
print(ws.print_title_rows, ws.print_title_cols)
print(ws.column_dimensions['A'].width < 40, v(6, 1).alignment.wrap_text)
)PY"_s;

    for (const quint8 flags : {quint8(1), quint8(0)}) {
        SCOPED_TRACE(flags ? "print header" : "no header block");
        HeaderSettingsGuard settings(flags);
        const QString target = folder.filePath(flags ? u"a.xlsx"_s : u"b.xlsx"_s);
        ZxExportSeams().AskSaveFile = [&](const QString &, int) { return std::optional<TZxSaveChoice>({target, 1}); };
        Synthetic s;
        TZxExcelExporter exporter;
        s.Info.EIXL = &exporter;
        TSheetExportManager m(&s.Project);
        m.Init(&s.Info);
        m.ExportToExcel();
        ASSERT_TRUE(exporter.Disconnect());
        ASSERT_EQ(messages.Count(), 0);

        // The header block moves the table's first row from 1 to 5. The script addresses the
        // table's cells relative to this row, so the same expectations serve both passes.
        const int top = flags ? 5 : 1;
        QProcess python;
        python.start(u"/usr/bin/python3"_s, {u"-c"_s, script, target, QString::number(top)});
        ASSERT_TRUE(python.waitForFinished(60000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        const QStringList out = QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(u'\n');
        // One line per print call of the script. A new print must raise this count, and one put in
        // the middle shifts the indices below.
        ASSERT_EQ(out.size(), 11) << out.join(u'\n').toStdString();
        if (flags)
            EXPECT_EQ(out[0], u"Доходы | Краткое название предприятия: ООО Ромашка | Вариант: План 2022 | "
                              u"Таблица: Доходы и расходы"_s);
        else
            EXPECT_EQ(out[0], u"Доходы | Показатель | None | Выручка"_s);
        // The two caption rows: 5 and 6 with the header block, giving 'A5:A6' and 'C5:D5', or 1
        // and 2 without it. The script sorts the ranges as text, which fixes their order.
        const QString t = QString::number(top), t1 = QString::number(top + 1);
        EXPECT_EQ(out[1], u"['A%1:A%2', 'B%1:B%2', 'C%1:D%1', 'E%1:F%1']"_s.arg(t, t1));
        EXPECT_EQ(out[2], u"Показатель True Стоимость Цена"_s);
        EXPECT_EQ(out[3], u"['Выручка', 'Затраты', 'Персонал'] 2.0"_s);
        EXPECT_EQ(out[4], u"X center"_s);
        EXPECT_EQ(out[5], u"None 150 #,##0.000;(#,##0.000)"_s) << "a profit zero stays empty";
        EXPECT_EQ(out[6], u"0 True"_s) << "a cost zero is a number with the cost format";
        EXPECT_EQ(out[7], u"123 123.45 #,##0"_s);
        EXPECT_EQ(out[8], u"medium medium thin medium"_s);
        EXPECT_EQ(out[9], u"$%1:$%2 $A:$A"_s.arg(t, t1));
        EXPECT_EQ(out[10], u"True True"_s);
    }
}

} // namespace
