// The dialogs of the statement windows: the copy destination, the additional
// data of the income statement, the names of the income statement's own
// lines and a user line under a statement line.
#include "StatementWindowFixtures.h"

#include "common/ModalDrivers.h"
#include "core/FinCalendars.h"
#include "shell/ProjectCommands.h"
#include "shell/ReferenceFolders.h"
#include "statements/FinGlobalItems.h"
#include "statements/ui/StatementLineDlgs.h"
#include "views/NumInps.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Drives the dialogs of the statement windows with clicks and key presses and checks what they
// leave in the variant and in the shared lines. A modal dialog blocks the call that opens it, so a
// test registers its handler with WhenModal first and starts the action afterwards; the handler
// checks the controls, types and clicks. Stored values, names and messages are read after the call
// has returned. Two text functions, one for captions and one for typed numbers, are checked
// without a window.
const QStringList kStatementFamilies = {u"TFinBalanceInputFamily"_s, u"TFinReportInputFamily"_s};

// Takes the buttons in the order findChildren returns them, which the test relies on as column
// order. An index past the end gives null; a negative one is not caught.
QRadioButton *ColumnButton(TExpDestDlg *Dialog, int Index)
{
    const QList<QRadioButton *> buttons = Dialog->rgColumn->findChildren<QRadioButton *>();
    return Index < buttons.size() ? buttons[Index] : nullptr;
}

TEST(CleanColumnCaptionTest, PutsACaptionOnOneLine)
{
    // The three captions cover a lone break, a break followed by a blank, and a mixed run with
    // blanks at both ends; each run becomes one blank and the ends are trimmed.
    EXPECT_EQ(CleanColumnCaption(u"На 31 декабря\r2011 г."_s), u"На 31 декабря 2011 г."_s);
    EXPECT_EQ(CleanColumnCaption(u"За 1-й квартал\r 2012 г."_s), u"За 1-й квартал 2012 г."_s);
    EXPECT_EQ(CleanColumnCaption(u" За\r\n\n\r  2011   г. "_s), u"За 2011 г."_s);
}

TEST_F(StatementWindowTest, TheCopyDestinationDiffersFromTheSourceInDateOrColumn)
{
    OpenVariant({.From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1)});
    // The number of the last period, which has no next period to offer as a destination.
    const int range = m_variant->Project->GetRange();
    m_variant->Set(104, 0, 1150, 1, 0, 40.0);
    m_variant->Set(104, 0, 1150, range, 0, 9.0);
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    TQivDrawGrid *grid = form->grItems;

    // From period 1: the next period is offered, with the source's column.
    grid->SetRow(RowOf(form, 1150));
    // Columns count from zero, so the number of fixed columns is the index of the first value
    // column.
    grid->SetCol(grid->FixedCols());
    WhenModal<TExpDestDlg>([&](TExpDestDlg *d) {
        EXPECT_EQ(d->SelectedDateIdx(), 2);
        EXPECT_EQ(d->FromTimeLabel->text(), u"31.12.2011 г."_s);
        EXPECT_EQ(d->FromColumnLabel->text(), u"На 31 декабря 2011 г."_s);
        EXPECT_EQ(d->SelectedColumn(), 0);
        // Same column but another date, so the destination already differs from the source.
        EXPECT_TRUE(d->btOk->isEnabled());
        // The year-begin column of period 2.
        QTest::mouseClick(ColumnButton(d, 1), Qt::LeftButton, {}, QPoint(6, ColumnButton(d, 1)->height() / 2));
        QTest::mouseClick(d->btOk, Qt::LeftButton);
    });
    ChooseMenuItem(form, form->miCopyTo);
    Flush();
    EXPECT_DOUBLE_EQ(Thousands(1150, 2, 1), 40.0);
    EXPECT_DOUBLE_EQ(Thousands(1100, 2, 1), 40.0);

    // From the last period: the last date is offered and OK waits for another column.
    form->ChangePeriod(range);
    grid->SetRow(RowOf(form, 1150));
    grid->SetCol(grid->FixedCols());
    WhenModal<TExpDestDlg>([&](TExpDestDlg *d) {
        // With no later period the source's own date is offered. Date and column are then both
        // equal to the source, and OK stays off until the column differs.
        EXPECT_EQ(d->SelectedDateIdx(), range);
        EXPECT_FALSE(d->btOk->isEnabled());
        // The click goes near the left edge, because a radio button reacts on its indicator and
        // text, and the middle of a wide one may lie outside both.
        QTest::mouseClick(ColumnButton(d, 2), Qt::LeftButton, {}, QPoint(6, ColumnButton(d, 2)->height() / 2));
        EXPECT_TRUE(d->btOk->isEnabled());
        QTest::mouseClick(ColumnButton(d, 0), Qt::LeftButton, {}, QPoint(6, ColumnButton(d, 0)->height() / 2));
        EXPECT_FALSE(d->btOk->isEnabled());
        QTest::mouseClick(d->btCancel, Qt::LeftButton);
    });
    ChooseMenuItem(form, form->miCopyTo);
    Flush();
    // Column 2 was picked for a moment, but cancelling must write nothing.
    EXPECT_DOUBLE_EQ(Thousands(1150, range, 2), 0.0);
    EXPECT_EQ(m_messages.Count(), 0);
}

class DopDataTest : public StatementWindowTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, as the lines are added to its m_world; they must be there
        // before a test opens a variant.
        StatementWindowTest::SetUp();
        // The hidden lines of the additional data of the income statement.
        for (qint16 ident : {7, 9, 8000})
            m_world->AddLine({1, ident, u"Доп. данные", "EH", 0});
    }
};

TEST_F(DopDataTest, ThePlanTakesTheAdditionalDataOfItsOpeningReport)
{
    OpenVariant({.IsFact = false, .TimeType = ttQUARTER, .From = EncodeDate(2012, 10, 1), .To = EncodeDate(2013, 7, 1),
                 .ProjectType = ptPlan, .Families = kStatementFamilies});
    m_variant->Set(105, 1, 1400, 0, 0, 250.0);
    m_variant->Set(105, 1, 8000, 0, 0, 12.5);
    TReportForm *form = OpenReport();
    ASSERT_NE(form, nullptr);
    // isHidden() asks whether the button itself was hidden, whatever the state of its parents.
    ASSERT_FALSE(form->buDopData->isHidden());
    WhenModal<TfmDopData>([&](TfmDopData *d) {
        // No tax base yet: the profit before tax is offered.
        EXPECT_DOUBLE_EQ(double(d->NalProfit->Value()), 250.0);
        EXPECT_DOUBLE_EQ(double(d->niDeprecation->Value()), 12.5);
        // Without the agricultural tax its input is not there.
        EXPECT_TRUE(d->ECXNTax->isHidden());
        d->niDeprecation->setFocus(Qt::TabFocusReason);
        // Selecting the old 12.5 makes the typed text replace it.
        d->niDeprecation->selectAll();
        TypeText(d->niDeprecation, u"40.5"_s);
        QTest::mouseClick(d->buOK, Qt::LeftButton);
    });
    QTest::mouseClick(form->buDopData, Qt::LeftButton);
    Flush();
    EXPECT_DOUBLE_EQ(Thousands(9, 0, 0, 105, 1), 250.0);
    EXPECT_DOUBLE_EQ(Thousands(8000, 0, 0, 105, 1), 40.5);
    EXPECT_DOUBLE_EQ(Thousands(7, 0, 0, 105, 1), 0.0);
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(DopDataTest, AVariantOfYearsGetsNoDialog)
{
    OpenVariant({.IsFact = false, .ProjectType = ptPlan, .Families = kStatementFamilies});
    // If a dialog opens against expectation, this timer fires inside its event loop, records the
    // failure and closes it, so the run does not hang.
    QTimer::singleShot(0, [] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "a dialog was shown";
            modal->close();
        }
    });
    EXPECT_FALSE(TfmDopData::ExecuteDopData(m_variant->Project));
    Flush();
}

TEST(DopDataFilterTest, KeepsWhatReadsAsANumber)
{
    struct Case {
        QString Typed;
        QString Kept;
        int Caret;
    };
    // Empty text becomes "0". Text that does not read as a number loses just its last character,
    // and what is left need not be a number: "1,,5" gives "1,,".
    const Case cases[] = {
        {u""_s, u"0"_s, 1},
        {u"12,5"_s, u"12,5"_s, 4},
        {u"12x"_s, u"12"_s, 2},
        {u"x"_s, u""_s, 1},
        {u"12,5,"_s, u"12,5"_s, 4},
        {u"1,,5"_s, u"1,,"_s, 3},
    };
    for (const Case &c : cases) {
        // No case expects -1, so a caret that is never set is noticed.
        int caret = -1;
        EXPECT_EQ(FilterDopDataText(c.Typed, u',', QChar(0xA0), caret), c.Kept) << qPrintable(c.Typed);
        EXPECT_EQ(caret, c.Caret) << qPrintable(c.Typed);
    }
}

class RenameReportItemsTest : public StatementWindowTest
{
protected:
    void SetUp() override
    {
        StatementWindowTest::SetUp();
        // Makes eight pairs whose identifiers lie 100 apart: k = 0 gives 110 and 210, k = 7 gives
        // 180 and 280.
        for (int k = 0; k < 8; ++k) {
            m_world->AddLine({1, qint16(110 + 10 * k), u"Прочее", "E", 11 + k});
            m_world->AddLine({1, qint16(210 + 10 * k), u"Прочее", "E", 21 + k});
        }
        ASSERT_TRUE(m_folder.isValid());
        // Points the templates folder at a temporary one, so the test does not write among real
        // templates.
        SetTemplatesFolder(m_folder.path());
    }
    void TearDown() override
    {
        // The setting outlives the fixture, while the temporary folder is deleted with it, so the
        // path is reset first.
        SetTemplatesFolder(QString());
        StatementWindowTest::TearDown();
    }
    QString NameOf(qint16 Ident, int Edition) { return m_world->Line(1, Ident)->XGetName(Edition); }

    QTemporaryDir m_folder;
};

TEST_F(RenameReportItemsTest, TheNamesOfBothRowsOfAPairAreWrittenAtTheLastTwoEditions)
{
    OpenVariant({.Families = kStatementFamilies});
    TProjectManager *manager = m_world->Manager.get();
    // Connects the project with the window manager for the length of the renaming; it is
    // disconnected again below, because the manager belongs to the fixture.
    manager->SetViewManagers(manager->IndexOfProject(m_variant->Project), m_manager.get());
    TestViewForm *other = Open(m_manager.get(), 21);
    ASSERT_NE(other, nullptr);
    // Drops the messages received while opening, so that the count below comes from the renaming.
    other->Received.clear();
    WhenModal<TRenameReportItemsDlg>([&](TRenameReportItemsDlg *d) {
        // Sixteen lines but eight inputs, as one name serves both rows of a pair.
        ASSERT_EQ(d->Names.size(), 8u);
        EXPECT_EQ(d->Names[0]->text(), u"Прочее"_s);
        d->Names[0]->setFocus();
        d->Names[0]->selectAll();
        TypeText(d->Names[0], u"Субсидии"_s);
        d->Names[1]->setFocus();
        d->Names[1]->selectAll();
        QTest::keyClick(d->Names[1], Qt::Key_Delete);
        QTest::mouseClick(d->OkBtn, Qt::LeftButton);
    });
    RenameReportItems(manager);
    Flush();
    manager->SetViewManagers(manager->IndexOfProject(m_variant->Project), nullptr);

    for (qint16 ident : {110, 210})
        for (int e : {e2011, e2013})
            EXPECT_EQ(NameOf(ident, e), u"Субсидии"_s) << ident << " " << e;
    // Editions before the last two keep the old name.
    EXPECT_EQ(NameOf(110, e2007), u"Прочее"_s);
    // An emptied name is one blank: the line stays in the form.
    EXPECT_EQ(NameOf(120, e2013), u" "_s);
    EXPECT_EQ(NameOf(220, e2011), u" "_s);
    EXPECT_EQ(NameOf(130, e2013), u"Прочее"_s);
    EXPECT_GE(other->ReceivedCount(VmUpdateGrid), 1);
    EXPECT_TRUE(QFileInfo::exists(PrjManagerInfoFileName()));

    // Nothing changed: nothing written.
    QFile::remove(PrjManagerInfoFileName());
    WhenModal<TRenameReportItemsDlg>([](TRenameReportItemsDlg *d) { QTest::mouseClick(d->OkBtn, Qt::LeftButton); });
    RenameReportItems(manager);
    EXPECT_FALSE(QFileInfo::exists(PrjManagerInfoFileName()));
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(StatementWindowTest, AUserLineUnderRevenueIsMirroredUnderCostsAndANameTakenIsRefused)
{
    OpenVariant({.From = EncodeDate(2005, 1, 1), .To = EncodeDate(2006, 1, 1), .Families = kStatementFamilies});
    TFinLocalInpItem *revenue = m_variant->Line(105, 1, 100);
    ASSERT_NE(revenue, nullptr);
    // Receives the mirrored line, or null when there is none.
    TFinGlobalInpItem *second = nullptr;
    WhenModal<TAddUserStDlg>([&](TAddUserStDlg *d) {
        EXPECT_EQ(d->ParentStName->text(), u"Выручка"_s);
        // The first OK comes with an empty name: a message appears and the dialog stays open for
        // the second attempt.
        QTest::mouseClick(d->buOK, Qt::LeftButton);
        ASSERT_EQ(m_messages.Count(), 1);
        EXPECT_EQ(m_messages.Last().Text, u"Название статьи обязательно должно быть задано!"_s);
        EXPECT_TRUE(d->isVisible());
        d->cbItemName->setFocus();
        TypeText(d->cbItemName->lineEdit(), u"  Экспорт "_s);
        QTest::mouseClick(d->buOK, Qt::LeftButton);
    });
    TFinGlobalInpItem *first = TAddUserStDlg::ExecuteAddUserSt(revenue, 1, second);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The name is stored as typed, outer blanks included; they are left out of account when names
    // are compared.
    EXPECT_EQ(first->XGetName(e2004), u"  Экспорт "_s);
    EXPECT_EQ(second->XGetName(e2004), u"  Экспорт "_s);
    // The typed line hangs under revenue, 100, and its mirror under costs, 200.
    EXPECT_EQ(first->GetParent(), m_world->Line(1, 100));
    EXPECT_EQ(second->GetParent(), m_world->Line(1, 200));
    EXPECT_GE(first->GetIdentNo(), kFirstUserLineIdent);

    // The variant takes the line; the same name again, blanks aside, is refused.
    auto *line = dynamic_cast<TFinLocalInpItem *>(
        m_variant->Family(105)->CreateNewKvorObject(u"TFinLocalInpItem"_s));
    ASSERT_NE(line, nullptr);
    // The master ties the variant's line to the shared one and its name, and the parent places it
    // under revenue, where the next dialog has to find the name taken.
    line->SetMaster(first);
    line->SetParent(revenue);
    // Cleared so that the count of one below means the new refusal, not the earlier message.
    m_messages.Clear();
    WhenModal<TAddUserStDlg>([&](TAddUserStDlg *d) {
        TypeText(d->cbItemName->lineEdit(), u"Экспорт "_s);
        QTest::mouseClick(d->buOK, Qt::LeftButton);
        ASSERT_EQ(m_messages.Count(), 1);
        EXPECT_EQ(m_messages.Last().Text, u"Статья с таким названием уже есть в варианте!"_s);
        EXPECT_TRUE(d->isVisible());
    });
    // "Экспорт " and the stored "  Экспорт " differ only in blanks, so no line is created and null
    // comes back.
    EXPECT_EQ(TAddUserStDlg::ExecuteAddUserSt(revenue, 1, second), nullptr);
    // Under another line the name is free.
    WhenModal<TAddUserStDlg>([&](TAddUserStDlg *d) {
        TypeText(d->cbItemName->lineEdit(), u"Экспорт"_s);
        QTest::mouseClick(d->buOK, Qt::LeftButton);
    });
    EXPECT_NE(TAddUserStDlg::ExecuteAddUserSt(m_variant->Line(105, 1, 1400), 1, second), nullptr);
    EXPECT_EQ(second, nullptr);
}

} // namespace
