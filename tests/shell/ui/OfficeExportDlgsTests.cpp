// The office export settings dialog driven by clicks and keys: the header
// page's lists and buttons, the separator lists, and what OK and Cancel leave
// in the export settings, the number settings and Settings.ini.
#include "shell/ui/OfficeExportDlgs.h"

#include "common/ModalDrivers.h"
#include "core/AppConfig.h"
#include "core/DataPrecisions.h"
#include "core/ExportSettings.h"
#include "core/IniFiles.h"
#include "shell/ProjectManagers.h"
#include "mainwindow/ui/TuningCommands.h"
#include "views/IDComboBoxes.h"
#include "views/RadioGroups.h"

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Opens the office export settings dialog for real and works it with clicks and keys, then checks
// what it left behind. TuneOfficeExport() does not return until the dialog is closed, so a test
// first hands its steps to WhenModal and calls the command afterwards. Results are read from
// global state: ExportSettings(), DataPrecision() and the settings ini. That state outlives a
// test, so the fixture moves the application data to a temporary folder and puts the settings back
// at the end.
constexpr QChar kNbsp(0x00A0);

class OfficeExportTest : public ::testing::Test
{
protected:
    // A failed assertion on the folder skips the test body, so the dialog does not run with an
    // empty data path.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        AppConfig::InitApplicationData(m_dir.path());
        ResetExportSettings();
        m_decimal = DataPrecision().DecimalSeparator();
        m_thousand = DataPrecision().ThousandSeparator();
    }
    // Undoes what the tests change in global objects. ExcelExportKind needs its own line because
    // ResetExportSettings() covers only the header fields, and the last test leaves it at 0.
    void TearDown() override
    {
        ResetExportSettings();
        ExportSettings().ExcelExportKind = 1;
        DataPrecision().SetSeparators(m_decimal, m_thousand);
        AppConfig::Finalize(0);
    }
    // SelectedFields is a bit mask with one bit per header field number. The field order is reset
    // along with it, since a test that moves rows would otherwise hand its order to the next one.
    static void ResetExportSettings()
    {
        ExportSettings().SelectedFields = kDefaultSelectedFields;
        ExportSettings().LoadHeaderFieldsSettings(QString());
    }
    static TIniFile *Ini() { return GetConfigIniFile(kSettingsIni); }
    // Returns the widget Qt reports as focused instead of w itself, so the keys go where a user's
    // keys would go.
    static QWidget *FocusOn(QWidget *w)
    {
        w->setFocus();
        EXPECT_EQ(QApplication::focusWidget(), w);
        return QApplication::focusWidget();
    }

    QTemporaryDir m_dir;
    // The separators found at the start, kept so that TearDown can put them back.
    QChar m_decimal;
    QChar m_thousand;
};

TEST_F(OfficeExportTest, HeaderOffDisablesBothListsAndTheirButtons)
{
    // The two lists share one numbering: the 19 enterprise rows are fields 0 to 18 and the 5
    // project rows are fields 19 to 23.
    WhenModal<TTuneOfficeExportDlg>([](TTuneOfficeExportDlg *d) {
        EXPECT_EQ(d->pcMain->currentWidget(), d->tsHeader);
        EXPECT_EQ(d->clbEnterprises->count(), 19);
        EXPECT_EQ(d->clbProjects->count(), 5);
        EXPECT_EQ(d->clbProjects->item(1)->text(), u"Денежная единица");
        // The first field is selected: it can move down only.
        EXPECT_FALSE(d->sbProjectsUp->isEnabled());
        EXPECT_TRUE(d->sbProjectsDn->isEnabled());
        EXPECT_TRUE(d->buSelectAllEnterprises->isEnabled());
        EXPECT_TRUE(d->buClearAllEnterprises->isEnabled());
        // The box starts checked. The three clicks in this test clear it, set it and clear it
        // again, so OK stores PrintHeader as false.
        QTest::mouseClick(d->cbxPrintHeader, Qt::LeftButton);
        // The element type is spelled out because the widgets have different classes and no common
        // type could be deduced. The tool tip tells in a failure message which widget was meant.
        for (QWidget *w : std::initializer_list<QWidget *>{
                 d->clbEnterprises, d->clbProjects, d->buSelectAllEnterprises, d->buClearAllEnterprises,
                 d->sbEnterprisesUp, d->sbEnterprisesDn, d->buSelectAllProjects, d->buClearAllProjects,
                 d->sbProjectsUp, d->sbProjectsDn})
            EXPECT_FALSE(w->isEnabled()) << w->toolTip().toStdString();
        QTest::mouseClick(d->cbxPrintHeader, Qt::LeftButton);
        EXPECT_TRUE(d->clbProjects->isEnabled());
        // The Down button comes back enabled, so the selected row has survived the time the list
        // was disabled.
        EXPECT_TRUE(d->sbProjectsDn->isEnabled());
        QTest::mouseClick(d->cbxPrintHeader, Qt::LeftButton);
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    EXPECT_TRUE(TuneOfficeExport());
    EXPECT_FALSE(ExportSettings().PrintHeader);
}

// Follows field 0 through the list. Ctrl+Down turns 0,1,2,3 into 1,0,2,3, Space unchecks it in row
// 1, and Ctrl with the keypad's 2 gives 1,2,0,3, the order expected at the end.
TEST_F(OfficeExportTest, HeaderFieldsAreCheckedAndOrderedFromTheKeyboard)
{
    WhenModal<TTuneOfficeExportDlg>([](TTuneOfficeExportDlg *d) {
        QListWidget *list = d->clbEnterprises;
        QWidget *focus = FocusOn(list);
        QTest::keyClick(focus, Qt::Key_Down, Qt::ControlModifier);
        EXPECT_EQ(list->item(1)->text(), u"Краткое название предприятия");
        EXPECT_EQ(list->currentRow(), 1);
        QTest::keyClick(focus, Qt::Key_Space);
        EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
        // The numeric pad's 2 with Ctrl moves down too; with Shift as well it does not.
        QTest::keyClick(focus, Qt::Key_2, Qt::ControlModifier | Qt::KeypadModifier);
        QTest::keyClick(focus, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(list->item(2)->text(), u"Краткое название предприятия");
        // Once no project field is checked, there is nothing left to clear, so this button goes
        // grey and its counterpart becomes available.
        QTest::mouseClick(d->buClearAllProjects, Qt::LeftButton);
        EXPECT_FALSE(d->buClearAllProjects->isEnabled());
        EXPECT_TRUE(d->buSelectAllProjects->isEnabled());
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    EXPECT_TRUE(TuneOfficeExport());
    const TExportSettings &s = ExportSettings();
    EXPECT_EQ(s.EntFieldsOrder, u"1,2,0,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18");
    EXPECT_EQ(s.PrjFieldsOrder, u"19,20,21,22,23");
    // Bit n stands for field n. Bit 0 was cleared with Space, bits 19 and 20 by the clear button.
    // Bits 21 to 23 are not named, so this holds only while the default mask leaves them off.
    EXPECT_EQ(s.SelectedFields, kDefaultSelectedFields & ~((1u << 0) | (1u << 19) | (1u << 20)));
}

TEST_F(OfficeExportTest, ACharacterTakenByBothListsMovesTheOtherOn)
{
    // A row gives the separators at the start, the list to operate, the key to press, and the pair
    // expected after OK.
    struct Case {
        QChar decimal, thousand;
        bool inDecimalList;
        Qt::Key key;
        QChar wantDecimal, wantThousand;
    } cases[] = {
        {u'.', u',', true, Qt::Key_Up, u',', kNbsp},     // "Запятая" for decimals: groups by blanks
        {u',', kNbsp, false, Qt::Key_Down, u'.', u','},  // "Запятая" for groups: decimals by points
    };
    // Each case sets its own starting pair, so it does not depend on what the one before it
    // stored.
    for (const Case &c : cases) {
        ASSERT_TRUE(DataPrecision().SetSeparators(c.decimal, c.thousand));
        // Capturing c by reference works because the steps run inside TuneOfficeExport() below,
        // within the same iteration.
        WhenModal<TTuneOfficeExportDlg>([&](TTuneOfficeExportDlg *d) {
            ClickTab(d->pcMain, d->tsOther);
            TIDComboBox *changed = c.inDecimalList ? d->cbDecSep : d->cbThouSep;
            TIDComboBox *other = c.inDecimalList ? d->cbThouSep : d->cbDecSep;
            QTest::keyClick(FocusOn(changed), c.key);
            EXPECT_EQ(changed->currentText(), u"Запятая");
            EXPECT_NE(other->currentText(), u"Запятая");
            // With an ordinary separator the decimal list keeps two entries. An odd one adds a
            // third, as the next test shows.
            EXPECT_EQ(d->cbDecSep->count(), 2);
            QTest::mouseClick(d->btnOk, Qt::LeftButton);
        });
        EXPECT_TRUE(TuneOfficeExport());
        EXPECT_EQ(DataPrecision().DecimalSeparator(), c.wantDecimal);
        EXPECT_EQ(DataPrecision().ThousandSeparator(), c.wantThousand);
    }
}

// Neither character is among the usual choices. The dialog has to list and select them, or a plain
// OK would replace the user's separators with others.
TEST_F(OfficeExportTest, AnOddSeparatorIsListedAsItself)
{
    ASSERT_TRUE(DataPrecision().SetSeparators(u'/', u'\''));
    WhenModal<TTuneOfficeExportDlg>([](TTuneOfficeExportDlg *d) {
        EXPECT_EQ(d->cbDecSep->count(), 3);
        EXPECT_EQ(d->cbDecSep->currentText(), u"/");
        EXPECT_EQ(d->cbThouSep->currentText(), u"'");
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    EXPECT_TRUE(TuneOfficeExport());
    EXPECT_EQ(DataPrecision().DecimalSeparator(), u'/');
    EXPECT_EQ(DataPrecision().ThousandSeparator(), u'\'');
}

// Cancel does not undo the clicks: both boxes have already changed the settings in memory. The ini
// file keeps its "1" for TableNumbers and gets no spreadsheet section.
TEST_F(OfficeExportTest, TableNumbersClickedAndCancelledStayInMemoryOnly)
{
    Ini()->WriteBool(u"Word Margins"_s, u"TableNumbers"_s, true);
    WhenModal<TTuneOfficeExportDlg>([](TTuneOfficeExportDlg *d) {
        ClickTab(d->pcMain, d->tsOther);
        EXPECT_TRUE(d->cbShowTableNumbers->isChecked());
        QTest::mouseClick(d->cbShowTableNumbers, Qt::LeftButton);
        QTest::mouseClick(d->cbxAutoContent, Qt::LeftButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_FALSE(TuneOfficeExport());
    EXPECT_FALSE(ExportSettings().TableNumbers);
    EXPECT_TRUE(ExportSettings().AutoContent);
    EXPECT_EQ(Ini()->ReadString(u"Word Margins"_s, u"TableNumbers"_s, {}), u"1");
    EXPECT_FALSE(Ini()->SectionExists(u"XL_EXPORT"_s));
}

// Shows that the keys are not treated alike on OK. AutoStart, switched on, loses its key;
// AutoContent stays as "0"; TableNumbers, absent before, is written as "1".
TEST_F(OfficeExportTest, OkWritesTheDocumentAndSpreadsheetKeys)
{
    Ini()->WriteBool(u"Word Margins"_s, u"AutoStart"_s, false);
    Ini()->WriteBool(u"Word Margins"_s, u"AutoContent"_s, false);
    // The fixture leaves the kind at 1 after each test, so a 0 found later must have come from
    // this key.
    Ini()->WriteInteger(u"XL_EXPORT"_s, u"Excel Export Kind"_s, 0);
    CreateProjectManager();
    WhenModal<TTuneOfficeExportDlg>([](TTuneOfficeExportDlg *d) {
        ClickTab(d->pcMain, d->tsOther);
        EXPECT_FALSE(d->cbAutoStart->isChecked());
        EXPECT_EQ(d->rgExportToExcel->ItemIndex(), 0);
        EXPECT_EQ(d->rgExcelLanguage->ItemIndex(), 0);
        QTest::mouseClick(d->cbAutoStart, Qt::LeftButton);
        ClickIndicator(d->rgExcelLanguage->Buttons(1));
        ClickTab(d->pcMain, d->cxtFinance);
        // Button indexes count from 0, so this is the third choice, and it is stored as feDynamic.
        ClickIndicator(d->rgUserReport->Buttons(2));
        QTest::mouseClick(d->cbExportData, Qt::LeftButton);
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    EXPECT_TRUE(TuneOfficeExport());
    // The manager has read the spreadsheet kind again.
    EXPECT_EQ(ExportSettings().ExcelExportKind, 0);
    // The manager is freed before the file is examined, so the missing FIN_EXPORT section below
    // also shows that freeing it does not write one.
    FreeProjectManager();
    EXPECT_FALSE(Ini()->ValueExists(u"Word Margins"_s, u"AutoStart"_s));
    EXPECT_EQ(Ini()->ReadString(u"Word Margins"_s, u"AutoContent"_s, {}), u"0");
    EXPECT_EQ(Ini()->ReadString(u"Word Margins"_s, u"TableNumbers"_s, {}), u"1");
    EXPECT_EQ(Ini()->ReadString(u"XL_EXPORT"_s, u"ExcelLang"_s, {}), u"1");
    EXPECT_EQ(Ini()->ReadString(u"XL_EXPORT"_s, u"Excel Export Kind"_s, {}), u"0");
    const TExportSettings &s = ExportSettings();
    EXPECT_TRUE(s.AutoStart);
    EXPECT_FALSE(s.AutoContent);
    EXPECT_EQ(s.UserRepFinExportType, feDynamic);
    EXPECT_TRUE(s.OnlyMainData);
    // Statement kinds are kept by the settings the program stores at its end.
    EXPECT_FALSE(Ini()->SectionExists(u"FIN_EXPORT"_s));
}

} // namespace
