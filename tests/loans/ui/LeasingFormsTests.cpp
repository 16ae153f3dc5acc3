// The leasing window (view 90) and its dialogs as a user drives them: typing
// a payment stores it, recomputes the agreement and passes it to the expense
// row; the window without agreements; editing an agreement by its change
// mask; spreading the accrued payments; user lines; the agreement dialog's
// checks, amounts and period captions.

#include "common/ModalDrivers.h"
#include "common/RecordingDocuments.h"
#include "common/RecordingSheets.h"
#include "core/ViewKinds.h"
#include "loans/LeasingFixtures.h"
#include "loans/ui/AgreementForms.h"
#include "loans/ui/LeasingDlgs.h"
#include "loans/ui/LeasingForms.h"
#include "loans/ui/LoansSubsystem.h"
#include "views/GridFormTestSupport.h"
#include "views/ViewTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// These tests drive the leasing window and its agreement dialog through simulated clicks and keys,
// then check what reached the model. The fixture builds a plan variant, Add puts an evaluated
// agreement into it, and OpenLeasings shows it through a view manager. RowOf and
// ColumnOfLeasingPeriod turn a line and a period into a grid cell to type into, and Expense reads
// what the agreements pass on. Once a view manager exists it frees the project, so TearDown has to
// destroy the manager before the variant.
class LeasingWindow : public ViewFixture
{
protected:
    void SetUp() override
    {
        RegisterLoansViews();
        ViewFixture::SetUp();
        m_variant = std::make_unique<LeasingVariant>(Recipe());
        m_variant->SetPropertyTaxRate(2.2);
    }
    void TearDown() override
    {
        Flush();
        m_manager.reset();
        // The manager has just freed the project, so the variant must forget its pointer or it
        // would free it a second time. In a test that opened no window the flag is still false and
        // the variant keeps its project.
        if (m_manager_owned_variant)
            m_variant->Project = nullptr;
        m_variant.reset();
        ViewFixture::TearDown();
    }
    // SetUp calls this after the object is fully constructed, so an override in a derived fixture
    // takes effect. A call from a constructor would not reach it.
    virtual TVariantRecipe Recipe() { return LeasingRecipe(ttQUARTER); }
    // Creates the view manager on the first call and reuses it later. The result is null when the
    // view that opens is not a TfmLeasings, which is why the tests assert on it before going on.
    TfmLeasings *OpenLeasings()
    {
        if (!m_manager) {
            m_manager.reset(CreateViewManager(m_variant->Project));
            m_manager_owned_variant = true;
        }
        auto *form = dynamic_cast<TfmLeasings *>(FormFromParam(m_manager->Perform(VmOpenView, VkLeasings, 0)));
        // The grid gets a fixed size, so tests that click by cell rectangle work on the same
        // geometry in each run.
        if (form)
            form->grItems->resize(900, 400);
        return form;
    }
    // The agreement as its dialog and the window's add command leave it, evaluated.
    TLeasingItem *Add(const LeasingTerms &T)
    {
        TLeasingItem *a = m_variant->Add(T);
        // The list is told of the new agreement first, then the leasing family is recalculated
        // from period 1 to the end of the range, so computed lines hold values before a window
        // reads them.
        m_variant->Leasing()->LeasingListChanged();
        m_variant->Project->RecalcProject(kLeasingFamilyNo, 1, m_variant->Project->GetRange());
        return a;
    }
    // The grid row of line Ident of the current agreement, -1 when it is not listed.
    static int RowOf(TfmLeasings *Form, qint16 Ident)
    {
        // Reflectors are counted from 0 below the fixed rows: with one fixed row, reflector 3 is
        // grid row 4. Rows whose item is not a leasing line fail the cast and are skipped.
        for (int i = 0; i < Form->ReflexCount(); ++i)
            if (auto *line = dynamic_cast<TCustomLeasingItem *>(Form->Reflectors(i)->Item()); line && line->GetIdentNo() == Ident)
                return Form->grItems->FixedRows() + i;
        return -1;
    }
    // Builds the text from the row's reflector, value first and format second, instead of reading
    // the screen. GetDateIndex maps the column, so the total column can be asked in the same way
    // as a period.
    static QString CellText(TfmLeasings *Form, int Col, int Row)
    {
        TReflector *r = Form->RowReflector(Row);
        Currency v;
        r->GetData(v, Form->GetDateIndex(Col), 0);
        return r->FormatData(v, 0, 0);
    }
    // Drags row FromRow by its name cell onto row ToRow.
    static void DragRow(TfmLeasings *Form, int FromRow, int ToRow)
    {
        // Cell rectangles are in viewport coordinates, so the mouse events go to the viewport.
        // Both points are taken before the press, so rows that move during the drag cannot shift
        // the target.
        QWidget *vp = Form->grItems->viewport();
        const QPoint from = Form->grItems->CellRect(0, FromRow).center();
        const QPoint to = Form->grItems->CellRect(0, ToRow).center();
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        QTest::mouseMove(vp, to);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
        Flush();
    }
    Currency Expense(int P)
    {
        Currency v;
        m_variant->Expense->GetData(v, P, 0);
        return v;
    }

    std::unique_ptr<LeasingVariant> m_variant;
    std::unique_ptr<TViewManager> m_manager;
    bool m_manager_owned_variant = false;
};

TEST_F(LeasingWindow, ATypedPaymentIsStoredRecomputesTheAgreementAndReachesTheExpenseRow)
{
    TLeasingItem *a = Add({.Cost = 1000});
    // The rate is entered in period 1 only, yet the test relies on it in period 2: a payment of
    // 300 there must give 300 * 20% = 60 of tax.
    a->FindSubItem(llTaxRate)->SetValue(1, Cur(20));
    m_variant->Project->RecalcProject(kLeasingFamilyNo, 1, m_variant->Project->GetRange());
    // The flag has to be set while nothing is paid, otherwise the later check that it was cleared
    // would prove nothing.
    ASSERT_TRUE(m_variant->Expense->FlagSet(128));
    TfmLeasings *form = OpenLeasings();
    ASSERT_NE(form, nullptr);
    // A second window is opened only to count the update messages it receives.
    TestViewForm *other = Open(m_manager.get(), 5);
    // Messages left from opening the windows are handled before the count is taken, so that only
    // those caused by the typing raise it.
    Flush();
    const int updates = other->ReceivedCount(VmUpdateOtherViews);
    EXPECT_EQ(form->CurrentLeasing(), a);
    EXPECT_EQ(form->laCurrency->text(), a->GetScaledCurrencyName());
    // Four quarters and the total column.
    EXPECT_EQ(form->grItems->ColCount(), form->grItems->FixedCols() + 5);
    QString caption;
    form->GetColumnCaption(form->grItems->ColCount() - 1, caption);
    EXPECT_EQ(caption, u"Итого"_s);

    // The row is looked up by line identifier, because its position depends on which lines the
    // grid lists.
    const int row = RowOf(form, llPaymentsToPay);
    ASSERT_GE(row, 0);
    const int col = form->ColumnOfLeasingPeriod(2);
    TypeInCell(form->grItems, col, row, u"300"_s);
    EXPECT_EQ(a->FindSubItem(llPaymentsToPay)->Value(2), Cur(300));
    // The agreement is recomputed: VAT on the payment, the sums of the family.
    EXPECT_EQ(a->FindSubItem(llTaxValue)->Value(2), Cur(60));
    EXPECT_EQ(Expense(2), Cur(300));
    // The first payment clears the flag that was asserted above.
    EXPECT_FALSE(m_variant->Expense->FlagSet(128));
    // The expense row appeared: the other windows rebuild their rows.
    Flush();
    EXPECT_GT(other->ReceivedCount(VmUpdateOtherViews), updates);
    // Period 2 holds the only payment so far, so the total is 0 + 300 + 0 + 0 and must read the
    // same as that cell. The check has to come before period 3 is filled.
    EXPECT_EQ(CellText(form, form->grItems->ColCount() - 1, row), CellText(form, col, row));
    // A negative entry is stored as its absolute value.
    TypeInCell(form->grItems, form->ColumnOfLeasingPeriod(3), row, u"-50"_s);
    EXPECT_EQ(a->FindSubItem(llPaymentsToPay)->Value(3), Cur(50));
    EXPECT_EQ(Expense(3), Cur(50));
}

TEST_F(LeasingWindow, WithoutAgreementsShowsTheGradientAndRefusesEditDeleteAndExports)
{
    TfmLeasings *form = OpenLeasings();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->CurrentLeasing(), nullptr);
    // isVisibleTo asks whether the widget would show if the form did, so the answer does not
    // depend on the form being on screen.
    EXPECT_FALSE(form->grItems->isVisibleTo(form));
    EXPECT_TRUE(form->PaintBox->isVisibleTo(form));
    EXPECT_TRUE(form->laCurrency->text().isEmpty());
    EXPECT_TRUE(form->buAdd->isEnabled());
    EXPECT_FALSE(form->buEdit->isEnabled());
    EXPECT_FALSE(form->buDelete->isEnabled());
    RecExporter document;
    // The exporter travels as an integer message parameter. The window has to answer with a
    // message, which is compared right after each call, before the next export adds its own.
    form->Perform(VmExportToWord, 0, reinterpret_cast<intptr_t>(&document));
    EXPECT_EQ(m_messages.Last().Text, u"Экспорт в MS Word невозможен, так как отсутствуют лизинговые соглашения"_s);
    RecordingSheetExporter workbook;
    // The cast to the base class must come before the pointer becomes an integer. The base part
    // may lie at another address than the whole object, and the receiver could not correct that
    // afterwards.
    form->Perform(VmExportToExcel, 0, reinterpret_cast<intptr_t>(static_cast<TCustomExcelExporter *>(&workbook)));
    EXPECT_EQ(m_messages.Last().Text, u"Экспорт в MS Excel невозможен, так как отсутствуют лизинговые соглашения"_s);
}

// The agreement shown deleted under the open window (as another window or
// an import drops it), without a word to the window: the window holds no
// agreement, and keys in its grid and list reach only what stands; the
// other agreement is chosen in the list and typed into as before.
TEST_F(LeasingWindow, AnAgreementDeletedUnderTheWindowIsNoLongerShownOrTyped)
{
    TLeasingItem *a = Add({.Cost = 1000, .Name = u"Станок"_s});
    TLeasingItem *b = Add({.Group = 2, .Cost = 500, .Name = u"Пресс"_s});
    TfmLeasings *form = OpenLeasings();
    ASSERT_NE(form, nullptr);
    // The agreement added first is the current one when the window opens.
    ASSERT_EQ(form->CurrentLeasing(), a);
    // Besides storing 10, this leaves the current cell on the payment of period 2, which is where
    // the later keys are aimed.
    TypeInCell(form->grItems, form->ColumnOfLeasingPeriod(2), RowOf(form, llPaymentsToPay), u"10"_s);
    ASSERT_EQ(a->FindSubItem(llPaymentsToPay)->Value(2), Cur(10));

    // Neither LeasingListChanged nor a window message follows the deletion, so the window has to
    // notice by itself that its agreement is gone.
    a->SetDeleted(true);
    delete a;
    EXPECT_EQ(form->CurrentLeasing(), nullptr);
    // repaint draws at once instead of posting an event, so the painting code runs here with no
    // agreement behind the rows.
    form->grItems->repaint();
    // Keys to the grid where its current cell stood.
    form->grItems->setFocus(Qt::OtherFocusReason);
    // The focused widget is looked up again for each key, because a key may move the focus, for
    // instance into a cell editor.
    for (const char key : {'3', '0', '0'})
        QTest::keyClick(FocusedIn(form->grItems), key);
    QTest::keyClick(FocusedIn(form->grItems), Qt::Key_Return);
    // Moving down and back up also takes the grid through leaving and entering cells that no
    // longer have an agreement.
    QTest::keyClick(FocusedIn(form->grItems), Qt::Key_Down);
    QTest::keyClick(FocusedIn(form->grItems), Qt::Key_Up);
    Flush();
    // The other agreement must not receive the typed 300 in place of the deleted one.
    EXPECT_EQ(b->FindSubItem(llPaymentsToPay)->Value(2), Currency());
    // The list still names the deleted agreement first: choosing it takes none.
    ASSERT_EQ(form->cbAgreements->count(), 2);
    form->cbAgreements->setFocus();
    QTest::keyClick(form->cbAgreements, Qt::Key_Down);
    Flush();
    ASSERT_EQ(form->CurrentLeasing(), b);
    // Goes back to the entry of the deleted agreement: the list accepts the choice, but the window
    // must hold null and not a stale pointer.
    QTest::keyClick(form->cbAgreements, Qt::Key_Up);
    Flush();
    EXPECT_EQ(form->CurrentLeasing(), nullptr);
    QTest::keyClick(form->cbAgreements, Qt::Key_Down);
    Flush();
    ASSERT_EQ(form->CurrentLeasing(), b);
    TypeInCell(form->grItems, form->ColumnOfLeasingPeriod(2), RowOf(form, llPaymentsToPay), u"40"_s);
    EXPECT_EQ(b->FindSubItem(llPaymentsToPay)->Value(2), Cur(40));
    // Only the 40 is left in the expense row; the 10 typed into the deleted agreement no longer
    // counts.
    EXPECT_EQ(Expense(2), Cur(40));
}

TEST_F(LeasingWindow, ANameOnlyEditRecalculatesNothingAndANewEndKeepsThePaymentsByDate)
{
    // As the add dialog leaves it: property tax in the payments, corrected base.
    TLeasingItem *a = Add({.Cost = 1000, .Flags = kLeasingTaxInPayments | kLeasingCorrectedTax, .Name = u"Станок"_s});
    TfmLeasings *form = OpenLeasings();
    ASSERT_NE(form, nullptr);
    TypeInCell(form->grItems, form->ColumnOfLeasingPeriod(2), RowOf(form, llPaymentsToPay), u"300"_s);
    ASSERT_EQ(a->FindSubItem(llPaymentsToPay)->Value(2), Cur(300));
    // A computed value left stale shows whether anything was recalculated.
    a->FindSubItem(llTaxValue)->SetValue(1, Cur(999));
    // Clears any modified mark left by the typing or by SetValue, so that a recalculation after
    // the edit could only come from the edit itself.
    a->SetModified(false);
    // The handler is armed before the click, because the click runs the dialog modally and returns
    // only when the dialog has closed. The same order holds wherever WhenModal is used.
    WhenModal<TfmEditOneLeasing>([](TfmEditOneLeasing *D) {
        D->edName->selectAll();
        TypeText(D->edName, u"Пресс"_s);
        QTest::mouseClick(D->btnOK, Qt::LeftButton);
    });
    form->buEdit->click();
    // A change of name keeps the same object, so the old pointer is still good here.
    EXPECT_EQ(form->CurrentLeasing(), a);
    EXPECT_EQ(a->GetName(), u"Пресс"_s);
    EXPECT_EQ(form->cbAgreements->currentText(), u"Пресс"_s);
    // The planted 999 survives, which shows that no calculation ran over the agreement.
    EXPECT_EQ(a->FindSubItem(llTaxValue)->Value(1), Cur(999));

    WhenModal<TfmEditOneLeasing>([](TfmEditOneLeasing *D) {
        // The agreement begins in period 1, so entry 2 of the end list, counted from 0, is period
        // 3.
        D->cbStopLookUp->setCurrentIndex(2);
        QTest::mouseClick(D->btnOK, Qt::LeftButton);
    });
    form->buEdit->click();
    // The agreement is asked from the window again, since a new end may replace the object. The
    // old pointer is not used from here on.
    TLeasingItem *renewed = form->CurrentLeasing();
    ASSERT_NE(renewed, nullptr);
    // Whether replaced or changed in place, the agreement must not end up in the list twice.
    EXPECT_EQ(m_variant->Leasing()->GetCount(), 1);
    EXPECT_EQ(renewed->EndDateIndex(), 3);
    // The payment typed before the edit stays at its period and in the expense row.
    EXPECT_EQ(renewed->FindSubItem(llPaymentsToPay)->Value(2), Cur(300));
    EXPECT_EQ(Expense(2), Cur(300));
    // Three periods now share the norm.
    EXPECT_EQ(renewed->FindSubItem(llNorm)->Value(3), Cur(33.3334));
    // Three periods and the total make four columns, where the four quarters had five.
    EXPECT_EQ(form->grItems->ColCount(), form->grItems->FixedCols() + 4);
}

TEST_F(LeasingWindow, SpreadingTheAccruedPaymentsWritesSharesThatAddUpToTheSum)
{
    // The automatic norm is off, so the 100 percent set for period 1 stands and the whole cost of
    // 100 accrues there.
    TLeasingItem *a = Add({.Begin = 1, .End = 3, .Cost = 100, .AutoNorm = false});
    a->FindSubItem(llNorm)->SetValue(1, Cur(100));
    // Marks the agreement as changed before the recalculation, as its norm was written directly
    // and not through the window.
    a->SetModified(true);
    m_variant->Project->RecalcProject(kLeasingFamilyNo, 1, m_variant->Project->GetRange());
    // This is the sum to be spread; the shares below are derived from it.
    ASSERT_EQ(a->FindSubItem(llCountedPayments)->Value(1), Cur(100));
    TfmLeasings *form = OpenLeasings();
    ASSERT_NE(form, nullptr);
    const int row = RowOf(form, llCountedPayments);
    ASSERT_GE(row, 0);
    QWidget *viewport = form->grItems->viewport();
    // The row is scrolled into view first, as a user would.
    form->grItems->SetRow(row);
    form->grItems->SetCol(form->ColumnOfLeasingPeriod(1));
    // The rectangle is read only after the row and column are selected, because scrolling moves
    // the cell.
    const QPoint at = form->grItems->CellRect(form->ColumnOfLeasingPeriod(1), row).center();
    QTest::mouseClick(viewport, Qt::RightButton, {}, at);
    // The test continues while the menu is open, so the menu is found as the application's active
    // popup and not through a modal handler.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(form->miUniformly->isVisible());
    // Accrued payments are not a user line, so the menu must not offer to delete them.
    EXPECT_FALSE(form->pmiDeleteItem->isVisible());
    // The action is hit at the centre of its rectangle in the menu's own coordinates, so the click
    // takes the same path as a user's.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(form->miUniformly).center());
    // The rounding left over is carried on: 33.3333 + 33.3334 + 33.3333 = 100.
    const double shares[] = {33.3333, 33.3334, 33.3333};
    // Each share is rounded to four decimals and its error moves to the next. Period 1 rounds
    // 33.33333 down to 33.3333, period 2 gets 33.33337 and rounds up to 33.3334, and period 3
    // falls back to 33.3333.
    for (int p = 1; p <= 3; ++p)
        EXPECT_EQ(a->FindSubItem(llPaymentsToPay)->Value(p), Cur(shares[p - 1])) << p;
    EXPECT_EQ(Expense(1), Cur(33.3333));
    EXPECT_EQ(Expense(1) + Expense(2) + Expense(3), Cur(100));
}

TEST_F(LeasingWindow, UserLinesAreNumberedAfterTheLargestAndTheDefaultOnesKeepTheirNames)
{
    TLeasingItem *a = Add({.Cost = 1000});
    TCustomLeasingItem *services = a->FindSubItem(llAdditional);
    // The names end in 1 and 3 on purpose. The next must be 4: neither the free 2 nor a number
    // taken from the count of lines.
    CreateLeasingLine(services, 258)->SetName(u"Дополнительные услуги 1"_s);
    CreateLeasingLine(services, 259)->SetName(u"Дополнительные услуги 3"_s);
    TfmLeasings *form = OpenLeasings();
    ASSERT_NE(form, nullptr);
    // The new line is added from the row of 258, not from the last line, so that its place can be
    // told from a plain append.
    const int row = RowOf(form, 258);
    ASSERT_GE(row, 0);
    QString offered;
    WhenModal<TdlgLeasingItem>([&](TdlgLeasingItem *D) {
        offered = D->edItemName->text();
        QTest::mouseClick(D->OkButton(), Qt::LeftButton);
    });
    form->grItems->SetRow(row);
    form->grItems->setFocus();
    QTest::keyClick(form->grItems, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(offered, u"Дополнительные услуги 4"_s);
    // Identifiers also continue after the largest one: 258 and 259 are taken, so the new line is
    // 260.
    TCustomLeasingItem *added = a->FindSubItem(260);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetName(), u"Дополнительные услуги 4"_s);
    // Placed right after the line it was added beside.
    EXPECT_EQ(services->Line(services->IndexOf(a->FindSubItem(258)) + 1), added);
    EXPECT_GE(RowOf(form, 260), 0);

    // The default lines can be neither renamed nor deleted.
    for (qint16 ident : {llFirstUserLine, llSecondUserLine}) {
        // No modal handler is armed in this loop, so the test also relies on Ctrl+E opening no
        // dialog for these rows.
        form->grItems->SetRow(RowOf(form, ident));
        QTest::keyClick(form->grItems, Qt::Key_E, Qt::ControlModifier);
        QTest::keyClick(form->grItems, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_NE(a->FindSubItem(ident), nullptr);
    }
    EXPECT_EQ(a->FindSubItem(llSecondUserLine)->GetName(), u"Дополнительные услуги"_s);
}

TEST_F(LeasingWindow, UserLinesAreDraggedAmongTheirHostsLinesOnly)
{
    TLeasingItem *a = Add({.Cost = 1000});
    TCustomLeasingItem *services = a->FindSubItem(llAdditional);
    TCustomLeasingItem *first = CreateLeasingLine(services, 258);
    first->SetName(u"Дополнительные услуги 1"_s);
    CreateLeasingLine(services, 259)->SetName(u"Дополнительные услуги 2"_s);
    TfmLeasings *form = OpenLeasings();
    ASSERT_NE(form, nullptr);
    // Every line in sight.
    form->resize(1000, 1000);
    Flush();
    // Reads the order from the host line itself and not from the grid, so the checks see what the
    // drag stored.
    const auto order = [&] {
        QList<qint16> idents;
        for (int i = 0; i < services->LineCount(); ++i)
            idents << services->Line(i)->GetIdentNo();
        return idents;
    };
    // Created lines go after the two default ones, in order of creation.
    ASSERT_EQ(order(), (QList<qint16>{llFirstUserLine, llSecondUserLine, 258, 259}));

    // Onto the first line of the block: before it, and its row is current.
    DragRow(form, RowOf(form, 259), RowOf(form, llFirstUserLine));
    EXPECT_EQ(order(), (QList<qint16>{259, llFirstUserLine, llSecondUserLine, 258}));
    EXPECT_EQ(form->grItems->Row(), RowOf(form, 259));
    // The new order has to mark the host line as changed.
    EXPECT_TRUE(services->GetDirty());

    // Onto a line of another host: it stops at the edge of its block.
    const int payments = RowOf(form, llPaymentsToPay);
    ASSERT_GE(payments, 0);
    // The outcome depends on where the payments row lies. Dragged upwards, 258 stops at the top of
    // its block; dragged downwards, it stops at the bottom, where it already was. After the first
    // drag 259 is the top row of the block, so it serves as the mark.
    const bool above = payments < RowOf(form, 259);
    DragRow(form, RowOf(form, 258), payments);
    EXPECT_EQ(first->Owner(), services);
    const QList<qint16> clamped = above ? QList<qint16>{258, 259, llFirstUserLine, llSecondUserLine}
                                        : QList<qint16>{259, llFirstUserLine, llSecondUserLine, 258};
    EXPECT_EQ(order(), clamped);
    EXPECT_EQ(RowOf(form, llPaymentsToPay), payments);

    // The lines of the agreement itself cannot be dragged.
    const QList<qint16> before = order();
    const int accrued = RowOf(form, llCountedPayments);
    // Both rows belong to the agreement and not to a host line, so the drag must change neither
    // their places nor the user lines.
    DragRow(form, payments, accrued);
    EXPECT_EQ(RowOf(form, llPaymentsToPay), payments);
    EXPECT_EQ(RowOf(form, llCountedPayments), accrued);
    EXPECT_EQ(order(), before);
}

// ---- the agreement dialog -----------------------------------------------------------------------------

class LeasingDialog : public LeasingWindow
{
protected:
    // Replaces the quarterly variant with a monthly one that starts on 1 February 2018, which the
    // caption checks of the dialog depend on.
    TVariantRecipe Recipe() override
    {
        TVariantRecipe recipe = LeasingRecipe(ttMONTH);
        recipe.From = EncodeDate(2018, 2, 1);
        recipe.To = EncodeDate(2019, 1, 1);
        recipe.CurrencyCode = 810;
        return recipe;
    }
    // The initialiser runs first because it fills the whole record; the project and the currency
    // set after it would otherwise be lost. The dialog gets its project through the Reserved
    // field.
    TLeasingItemCreateStruct NewRecord()
    {
        TLeasingItemCreateStruct record;
        KvorInitLeasingItemCreateStruct(&record);
        record.Reserved = m_variant->Project;
        record.ItemCurrencyID = m_variant->Project->GetCurrencyCode();
        return record;
    }
};

TEST_F(LeasingDialog, OkNeedsTheTextsAndACostAndTheCostIsStoredInUnits)
{
    TLeasingItemCreateStruct record = NewRecord();
    // Starts as true, so the test also fails if the handler never runs.
    bool okWithBlankName = true;
    QStringList starts, stops, currencies;
    WhenModal<TfmAddOneLeasing>([&](TfmAddOneLeasing *D) {
        for (int i = 0; i < 2; ++i) {
            starts << D->cbStartLookUp->itemText(i);
            stops << D->cbStopLookUp->itemText(i);
        }
        for (int i = 0; i < D->cbCurrency->count(); ++i)
            currencies << D->cbCurrency->itemData(i).toString();
        // Only blanks go into the name while the other fields are filled properly, so the name
        // alone can keep OK disabled.
        TypeText(D->edName, u"   "_s);
        TypeText(D->edCreditor, u"Лизинг-Центр"_s);
        TypeText(D->edObject, u"Погрузчик"_s);
        TypeText(D->edCost, u"1500"_s);
        okWithBlankName = D->btnOK->isEnabled();
        // The blanks are removed first so that they do not end up in the stored name.
        D->edName->clear();
        TypeText(D->edName, u"Погрузчик"_s);
        // Entry 1 is the scale of 1000, so the typed 1500 is stored as 1500 * 1000 = 1500000.
        D->cbScale->setCurrentIndex(1);
        QTest::mouseClick(D->btnOK, Qt::LeftButton);
    });
    TfmAddOneLeasing dialog;
    ASSERT_TRUE(dialog.Execute(&record));
    EXPECT_FALSE(okWithBlankName);
    // The variant starts on 1 February 2018, yet the first entry of both lists is captioned
    // January 2018. The start list uses the genitive and the end list the nominative.
    EXPECT_EQ(starts.value(0), u"Января 2018 года"_s);
    EXPECT_EQ(stops.value(0), u"Январь 2018 года"_s);
    EXPECT_EQ(starts.value(1), u"Февраля 2018 года"_s);
    EXPECT_FALSE(currencies.contains(u"48"_s));
    EXPECT_FALSE(currencies.contains(u"22"_s));
    EXPECT_EQ(record.ItemName, u"Погрузчик"_s);
    EXPECT_DOUBLE_EQ(record.ItemValue, 1500000);
    EXPECT_DOUBLE_EQ(record.ItemScaleValue, 1000);
    EXPECT_TRUE(record.ItemAutoCalc);
    // The period lists were left alone, so the agreement spans the whole range of the variant.
    EXPECT_EQ(record.ItemBeginDate, m_variant->Project->GetDate(1));
    EXPECT_EQ(record.ItemEndDate, m_variant->Project->GetDate(m_variant->Project->GetRange()));
    // The mask leaves other bits of the field out of the comparison.
    EXPECT_EQ(record.ItemFlags & (kLeasingTaxInPayments | kLeasingCorrectedTax),
              kLeasingTaxInPayments | kLeasingCorrectedTax);
}

TEST_F(LeasingDialog, ACreditSumIsRequiredOnlyForTheCreditMethod)
{
    TLeasingItemCreateStruct record = NewRecord();
    // Both start opposite to the expected result, so neither check can pass unless the handler has
    // run.
    bool okWithoutSum = true, okWithSum = false;
    WhenModal<TfmAddOneLeasing>([&](TfmAddOneLeasing *D) {
        TypeText(D->edName, u"Л"_s);
        TypeText(D->edCreditor, u"Б"_s);
        TypeText(D->edObject, u"О"_s);
        TypeText(D->edCost, u"10"_s);
        // All other fields are filled by now, so choosing this method is what makes OK unavailable
        // until a sum is typed.
        ClickIndicator(D->rbCreditSum);
        okWithoutSum = D->btnOK->isEnabled();
        TypeText(D->edCreditSum, u"5"_s);
        okWithSum = D->btnOK->isEnabled();
        QTest::mouseClick(D->btnOK, Qt::LeftButton);
    });
    TfmAddOneLeasing dialog;
    ASSERT_TRUE(dialog.Execute(&record));
    EXPECT_FALSE(okWithoutSum);
    EXPECT_TRUE(okWithSum);
    EXPECT_EQ(record.ItemCreditMethod, cmCreditSum);
}

} // namespace

TEST_F(LeasingWindow, AnAgreementIsExportedWithItsTermsAndItsTotalColumn)
{
    TLeasingItem *a = Add({.Cost = 1500000, .Payment = cfAnnual, .Scale = 1000, .Name = u"Станок"_s});
    // The payment is written straight into the model, so a recalculation must follow before the
    // window is opened for export.
    a->FindSubItem(llPaymentsToPay)->SetValue(2, Cur(300));
    m_variant->Project->RecalcProject(kLeasingFamilyNo, 1, m_variant->Project->GetRange());
    TfmLeasings *form = OpenLeasings();
    ASSERT_NE(form, nullptr);

    // A document: the title, the terms as a layout table, the commission basis.
    RecExporter document;
    form->Perform(VmExportToWord, 0, reinterpret_cast<intptr_t>(&document));
    // If nothing was exported, the last message box text is printed, as it may hold the reason.
    ASSERT_GE(document.GetDocCount(), 1) << (m_messages.Count() ? m_messages.Last().Text.toStdString() : std::string());
    RecDocument *doc = document.Doc(0);
    const QStringList outline = doc->Outline();
    ASSERT_GE(outline.size(), 4) << outline.join(u'\n').toStdString();
    // After the document's header and the title.
    ASSERT_EQ(outline.value(2), u"[helper]"_s) << outline.join(u'\n').toStdString();
    // TableAt takes the same position as the outline, where entry 2 was just found to be the
    // layout table.
    RecTable *terms = doc->TableAt(2);
    ASSERT_NE(terms, nullptr) << outline.join(u'\n').toStdString();
    EXPECT_EQ(terms->Kind, tkHelper);
    EXPECT_EQ(terms->CellText(0, 0), u"Название:"_s);
    EXPECT_EQ(terms->CellText(0, 1), u"Станок"_s);
    EXPECT_EQ(terms->CellText(3, 0), u"Стоимость объекта лизинга:"_s);
    // 1 500 000 in thousands.
    EXPECT_TRUE(QString(terms->CellText(3, 1)).replace(QChar(0xA0), u' ').startsWith(u"1 500,"_s))
        << terms->CellText(3, 1).toStdString();
    EXPECT_TRUE(terms->CellText(4, 1).startsWith(u"с "_s));
    // This sentence goes with the annual payment basis given to the agreement above.
    EXPECT_EQ(outline.value(3),
              u"Комиссионное вознаграждение лизингодателю рассчитывается от среднегодовой остаточной стоимости имущества."_s);
    EXPECT_TRUE(outline.contains(u"[table]"_s));

    // A workbook: the enterprise and variant, then the agreement's frame with its
    // terms, the lines and the total after the last period.
    RecordingSheetExporter workbook;
    form->Perform(VmExportToExcel, 0, reinterpret_cast<intptr_t>(static_cast<TCustomExcelExporter *>(&workbook)));
    ASSERT_GE(workbook.SheetCount(), 1);
    const RecordingSheet *sheet = workbook.SheetAt(0);
    QStringList column;
    // Sheet rows count from 1 and the list from 0, so entry n of the list is row n + 1.
    for (int r = 1; r <= 40; ++r)
        column << sheet->Text(r, 1);
    const QString all = column.join(u'\n');
    // The caption is searched for because other rows stand above it. The terms are then read at
    // fixed distances below it: the name at 1, the cost at 4, the currency unit at 6.
    const qsizetype table = column.indexOf(QRegularExpression(u"^Таблица: .+"_s));
    ASSERT_GE(table, 0) << all.toStdString();
    EXPECT_EQ(column.value(table + 1), u" Название: Станок"_s);
    EXPECT_TRUE(column.value(table + 4).startsWith(u" Стоимость объекта лизинга: "_s)) << all.toStdString();
    EXPECT_TRUE(column.value(table + 6).startsWith(u" Денежная единица: "_s)) << all.toStdString();
    const qsizetype head = column.indexOf(u"Наименование показателя"_s);
    ASSERT_GE(head, 0) << all.toStdString();
    QStringList header;
    // The list position plus 1 gives the sheet row. Column 1 is the line name and columns 2 to 5
    // the quarters, so the total is column 6, which is entry 5 here.
    for (int c = 1; c <= 8; ++c)
        header << sheet->Text(int(head) + 1, c);
    // Four quarters and the total after them.
    EXPECT_EQ(header.value(5), u"Итого"_s) << header.join(u'|').toStdString();
}

// A workbook holds a table per agreement, captioned by the window's caption
// and the agreement's number; the agreement shown before stays current.
TEST_F(LeasingWindow, AWorkbookOfTwoAgreementsNumbersTheirTablesOneAndTwo)
{
    TLeasingItem *first = Add({.Cost = 1000, .Name = u"Станок"_s});
    Add({.Cost = 2000, .Name = u"Погрузчик"_s});
    TfmLeasings *form = OpenLeasings();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->CurrentLeasing(), first);
    const QString caption = form->StoredCaption();
    RecordingSheetExporter workbook;
    form->Perform(VmExportToExcel, 0, reinterpret_cast<intptr_t>(static_cast<TCustomExcelExporter *>(&workbook)));
    ASSERT_GE(workbook.SheetCount(), 1);
    QStringList column;
    // One table per agreement is expected on the first sheet, so more rows are read than for a
    // single one.
    for (int r = 1; r <= 120; ++r)
        column << workbook.SheetAt(0)->Text(r, 1);
    for (int n = 1; n <= 2; ++n)
        EXPECT_TRUE(column.contains(u"Таблица: %1 %2"_s.arg(caption).arg(n))) << n << column.join(u'\n').toStdString();
    EXPECT_TRUE(column.contains(u" Название: Погрузчик"_s));
    // The export goes through both agreements but must leave the window on the one it showed
    // before.
    EXPECT_EQ(form->CurrentLeasing(), first);
}
