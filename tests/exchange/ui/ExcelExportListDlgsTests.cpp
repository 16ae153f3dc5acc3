// The list of windows of a spreadsheet export run and its find window,
// driven by the user's clicks and keys on a variant's test windows.
#include "common/ModalDrivers.h"
#include "common/ScriptedMessageService.h"
#include "core/ExportSettings.h"
#include "core/IniFiles.h"
#include "exchange/ui/ExcelExportListDlgs.h"
#include "exchange/ui/URFindDlgs.h"
#include "views/ViewTestSupport.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Runs the export list, its find window and the search function behind them with real clicks and
// keys. Source windows go into Execute, which lists those that allow export, lets the user check
// and reorder them, and returns the checked ones in list order. Execute blocks, so the handler
// that plays the user is registered before it. Questions from the search go to a scripted message
// service, whose answer must be queued before the search starts. The fixture keeps the view
// manager's lifetime inside that of the base fixture.
class ExportListTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_manager.reset(CreateViewManager(NewProject()));
    }
    void TearDown() override
    {
        // Runs while the manager still exists; the base fixture is torn down last.
        Flush();
        m_manager.reset();
        ViewFixture::TearDown();
    }
    // Opens a window of kind Kind with its caption; Exportable false refuses exports.
    TPrimaryForm *Window(int Kind, const QString &Caption, bool Exportable = true)
    {
        TestViewForm *form = Open(m_manager.get(), Kind);
        form->SetStoredCaption(Caption);
        if (!Exportable)
            form->OnCanExportToWord = [](TPrimaryForm *, bool &Enable) { Enable = false; };
        return form;
    }
    void ClickItem(TExcelExporListDlg *D, int Row)
    {
        QListWidget *list = D->lbxForms;
        // visualItemRect gives viewport coordinates, so the click must go to the viewport and not
        // to the list widget itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(Row)).center());
    }
    QStringList Captions(TExcelExporListDlg *D)
    {
        QStringList captions;
        for (int i = 0; i < D->lbxForms->count(); ++i)
            captions << D->lbxForms->item(i)->text();
        return captions;
    }

    std::unique_ptr<TViewManager> m_manager;
};

TEST_F(ExportListTest, WithoutAnExportableWindowTheListIsEmptyAndOkDisabled)
{
    std::vector<TPrimaryForm *> source{Window(2, u"Баланс"_s, false)}, chosen;
    WhenModal<TExcelExporListDlg>([](TExcelExporListDlg *D) {
        EXPECT_EQ(D->lbxForms->count(), 0);
        EXPECT_FALSE(D->buOK->isEnabled());
    });
    TExcelExporListDlg dialog;
    EXPECT_FALSE(dialog.Execute(&source, &chosen));
}

TEST_F(ExportListTest, OneWindowDisablesMovingAndSearchAndOkKeepsTheBackEnd)
{
    // Sets a known starting choice: eekViaOLE makes the dialog open with rbDirect checked, so the
    // later change to eekViaFile must come from the click.
    ExportSettings().ExcelBackEnd = eekViaOLE;
    std::vector<TPrimaryForm *> source{Window(2, u"Баланс"_s)}, chosen;
    WhenModal<TExcelExporListDlg>([](TExcelExporListDlg *D) {
        // A single window is checked from the start, so OK can be pressed without touching the
        // list.
        EXPECT_EQ(D->lbxForms->item(0)->checkState(), Qt::Checked);
        EXPECT_FALSE(D->sbUp->isEnabled());
        EXPECT_FALSE(D->sbDown->isEnabled());
        EXPECT_FALSE(D->sbSearch->isEnabled());
        EXPECT_TRUE(D->rbDirect->isChecked());
        ClickIndicator(D->rbViaFile);
        QTest::mouseClick(D->buOK, Qt::LeftButton);
    });
    TExcelExporListDlg dialog;
    ASSERT_TRUE(dialog.Execute(&source, &chosen));
    EXPECT_EQ(chosen, source);
    EXPECT_EQ(ExportSettings().ExcelBackEnd, eekViaFile);
    // The choice is kept in memory and also written to the ini file, as the name of the enumerator
    // and not as a number.
    EXPECT_EQ(GetConfigIniFile(kSettingsIni)->ReadString(u"Excel"_s, u"Export Format"_s, QString()), u"eekViaFile"_s);
}

TEST_F(ExportListTest, ClicksCheckAndOrderTheWindowsToExport)
{
    TPrimaryForm *balance = Window(2, u"Баланс"_s);
    TPrimaryForm *report = Window(5, u"Отчет о прибылях"_s);
    TPrimaryForm *flow = Window(21, u"Движение денежных средств"_s);
    std::vector<TPrimaryForm *> source{balance, report, flow}, chosen;
    WhenModal<TExcelExporListDlg>([&](TExcelExporListDlg *D) {
        EXPECT_EQ(Captions(D), (QStringList{u"Баланс"_s, u"Отчет о прибылях"_s, u"Движение денежных средств"_s}));
        ClickItem(D, 0);  // checks the balance and selects it
        // Row 0 has nothing above it, so it can move down but not up.
        EXPECT_TRUE(D->sbDown->isEnabled());
        EXPECT_FALSE(D->sbUp->isEnabled());
        QTest::mouseClick(D->sbDown, Qt::LeftButton);
        // The selection travels with the moved item. The order is now report, balance, flow.
        EXPECT_EQ(D->lbxForms->currentRow(), 1);
        QTest::mouseClick(D->sbClear, Qt::LeftButton);
        EXPECT_FALSE(D->buOK->isEnabled());
        // Checks all three again. The next click unchecks flow in row 2, which leaves report and
        // balance, in the order made by the move.
        QTest::mouseClick(D->sbSelectAll, Qt::LeftButton);
        ClickItem(D, 2);  // the last one unchecked again
        QTest::mouseClick(D->buOK, Qt::LeftButton);
    });
    TExcelExporListDlg dialog;
    ASSERT_TRUE(dialog.Execute(&source, &chosen));
    EXPECT_EQ(chosen, (std::vector<TPrimaryForm *>{report, balance}));
}

TEST_F(ExportListTest, TheFindWindowWrapsRoundOnlyWhenTheUserAgrees)
{
    std::vector<TPrimaryForm *> source{Window(2, u"Баланс"_s), Window(5, u"Отчет о прибылях"_s),
                                       Window(21, u"Движение денежных средств"_s)},
        chosen;
    ScriptedMessageService messages;
    WhenModal<TExcelExporListDlg>([&](TExcelExporListDlg *D) {
        QTest::mouseClick(D->sbSearch, Qt::LeftButton);
        // The find window stays open between searches, and the list behind it can still be read
        // and changed by them.
        TURFindDlg *find = D->FindDialog();
        ASSERT_TRUE(find->isVisible());
        // Find is disabled while the text is empty, so text has to be typed before the click.
        EXPECT_FALSE(find->buFind->isEnabled());
        TypeText(find->edFind, u"баланс"_s);
        // Down from the last item: the question names the start; No keeps the selection.
        messages.Answer(mrNo);
        QTest::mouseClick(find->buFind, Qt::LeftButton);
        ASSERT_EQ(messages.Count(), 1);
        EXPECT_EQ(messages.Last().Text, u"Строка \"баланс\" не найдена.\nпродолжить поиск с начала списка?"_s);
        EXPECT_EQ(D->lbxForms->currentRow(), 2);
        messages.Answer(mrYes);
        // Return in the edit field searches just as the button does. This time the agreed wrap
        // reaches row 0, where "Баланс" matches "баланс" because letter case is ignored by
        // default.
        QTest::keyClick(find->edFind, Qt::Key_Return);
        EXPECT_EQ(D->lbxForms->currentRow(), 0);
        QTest::mouseClick(find->buClose, Qt::LeftButton);
        EXPECT_FALSE(find->isVisible());
    });
    TExcelExporListDlg dialog;
    dialog.Execute(&source, &chosen);
}

TEST(FindInStrings, WholeWordsLetterCaseAndDirection)
{
    const QStringList lines{u"1\tБаланс предприятия"_s, u"2\tОтчет о прибылях"_s, u"3\tБалансовая стоимость"_s};
    struct Case {
        const char *Name;
        QString Text;
        int Start;
        TSearchOptions Options;
        int Found;
    };
    const Case cases[] = {
        {"a substring is found inside a word", u"Баланс"_s, 0, 0, 2},
        {"a whole word misses a part of a word", u"Баланс"_s, 0, soWholeWord, 0},
        {"whole word", u"баланс"_s, 1, soWholeWord, 1},  // not found: the start stays
        {"letter case", u"отчет"_s, 0, soCaseSensitive, 0},
        {"upwards", u"предприятия"_s, 2, soSearchBack, 0},
        {"the part before the tab is not searched", u"2"_s, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ScriptedMessageService messages;
        messages.Answer(mrNo);
        EXPECT_EQ(FindInStrings(lines, c.Text, c.Start, c.Options), c.Found);
    }
    ScriptedMessageService messages;
    messages.Answer(mrYes);
    EXPECT_EQ(FindInStrings(lines, u"Баланс"_s, 0, soWholeWord | soSearchBack), 0);  // the start line is tested last
    EXPECT_EQ(messages.Last().Text, u"Строка \"Баланс\" не найдена.\nпродолжить поиск с конца списка?"_s);
    messages.Answer(mrYes);
    EXPECT_EQ(FindInStrings(lines, u"Отчет"_s, 1, soWholeWord), 1);
    messages.Answer(mrYes);
    EXPECT_EQ(FindInStrings(lines, u"нет такого"_s, 1, 0), 1);
    // After a full round without a match, the last message is a closing notice and no longer the
    // question about wrapping. The start line is returned.
    EXPECT_EQ(messages.Last().Text, u"Поиск в списке завершен. Строка \"нет такого\" не найдена"_s);
}

TEST(URFindDlg, ClosingIsRefusedWhileASearchRuns)
{
    TURFindDlg find;
    bool stillShown = false;
    // The callback runs inside the click on Find, so both attempts to close, directly and by the
    // button, come while the search is still in progress.
    find.SetOnFind([&](TURFindDlg *D) {
        D->close();
        QTest::mouseClick(D->buClose, Qt::LeftButton);
        stillShown = D->isVisible();
    });
    find.Execute();
    TypeText(find.edFind, u"x"_s);
    QTest::mouseClick(find.buFind, Qt::LeftButton);
    EXPECT_TRUE(stillShown);
    find.SetOnFind(nullptr);
    // With the search over and the callback cleared, the window is hidden without another click on
    // Close.
    EXPECT_FALSE(find.isVisible());
}

}  // namespace
