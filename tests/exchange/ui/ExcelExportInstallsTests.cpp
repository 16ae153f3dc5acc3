// The save dialog of spreadsheet exports follows the file type the user picks,
// and the installation fills the export services.
#include "exchange/ui/ExcelExportInstalls.h"

#include "exchange/ZxExcelExporters.h"
#include "views/ViewExports.h"

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks that the spreadsheet save dialog keeps its default suffix, extension and 1-based filter
// index in step with the type picked by keyboard, and that InstallExcelExporters fills the service
// entries and a working text measure. The installation writes to ZxExportSeams, which is shared by
// the program, so its test saves the seams before installing and restores them at the end.
TEST(FilteredSaveDialog, TheDefaultSuffixFollowsTheChosenFileType)
{
    TFilteredTSaveDialog dialog;
    dialog.SetFilter(GetXLSXSaveFilter());
    dialog.setDefaultSuffix(u"XLSX"_s);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *types = dialog.findChild<QComboBox *>(u"fileTypeCombo"_s);
    ASSERT_NE(types, nullptr);
    // The first entry of the filter counts as 1, not 0, so one step down gives 2.
    EXPECT_EQ(dialog.ExportIndex(), 1);
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Down);
    EXPECT_EQ(dialog.defaultSuffix(), u"XML");
    EXPECT_EQ(dialog.ExportIndex(), 2);
    EXPECT_EQ(dialog.CurrentExt(), u".XML");
    QTest::keyClick(types, Qt::Key_Up);
    EXPECT_EQ(dialog.defaultSuffix(), u"XLSX");
    EXPECT_EQ(dialog.ExportIndex(), 1);
    QTest::keyClick(types, Qt::Key_Up);   // the type already chosen
    EXPECT_EQ(dialog.ExportIndex(), 1);
    dialog.reject();
}

TEST(FilteredSaveDialog, TheInstallationFillsTheSpreadsheetEntries)
{
    TExportServices services;
    const TZxExportSeams saved = ZxExportSeams();
    InstallExcelExporters(services);
    EXPECT_TRUE(services.CreateExcelExporter && services.FreeExcelExporter);
    ASSERT_TRUE(services.ExcelVersion);
    EXPECT_GE(services.ExcelVersion(), 12);
    TZxStyle plain, bold;
    bold.Bold = true;
    EXPECT_LT(ZxExportSeams().TextWidth(u"Итого"_s, plain), ZxExportSeams().TextWidth(u"Итого за год"_s, plain));
    // Allows equality, since a font may draw bold text no wider than plain text.
    EXPECT_LE(ZxExportSeams().TextWidth(u"Итого"_s, plain), ZxExportSeams().TextWidth(u"Итого"_s, bold));
    ZxExportSeams() = saved;
}

} // namespace
