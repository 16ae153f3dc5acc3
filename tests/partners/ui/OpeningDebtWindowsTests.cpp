// The opening-debt windows (views 40, 58 and 59) on a small production plan
// with the program's debt repayment section and partners family, opened
// through the view manager and the debtors button as a user opens them and
// driven with keys and clicks: a repayment typed into the receivables, the
// debtors of a receivable row chosen in the customers directory, the
// opening-debt editor applied with Enter and left with Esc, the captions
// and the sheets of the exports.

#include "PartnerWindowFixtures.h"

#include "core/DataPrecisions.h"
#include "core/ExportInfos.h"
#include "partners/DebtItems.h"
#include "partners/PayDebtsItems.h"
#include "partners/ui/OldDebtsViews.h"
#include "partners/ui/PayDebtsViews.h"
#include "stubs/GrendalStub.h"

#include <QAction>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Opens the opening-debt windows on a freshly built production plan and checks what keys, clicks
// and exports do to the debt rows behind them. A test first adds partner rows and splits debt
// rows, then calls Link, which evaluates the plan and attaches it to the view manager, and only
// then opens a window with Show or OpenFor. From there it works through the form's grid, buttons
// and editor, and reads results back from the plan rows as well as from the form. The helpers
// return null when a row or window is not found, so tests assert on the pointer before using it.
class OpeningDebtWindowTest : public PartnerWindowFixture
{
protected:
    // The plan is made here but not linked, because tests still add partners and split rows before
    // the view manager sees the plan.
    void SetUp() override
    {
        PartnerWindowFixture::SetUp();
        Make(PartnerRecipe(etPRODUCTION));
    }
    void TearDown() override
    {
        // One test points the library folder at a stub. Clearing it here, even after a failed
        // assertion, keeps that setting from reaching the next test.
        SetLibraryFolder(QString());
        PartnerWindowFixture::TearDown();
    }
    TPayDebtsItem *Debt(qint16 Group, qint16 Ident) { return v->Find<TPayDebtsItem>(32, Group, Ident); }
    // The partner row of the catch-all partner that takes the debts a row
    // of Ident had before it was split.
    void StandardDebtPartner(qint16 Ident)
    {
        // The row is filled through a create record rather than the Partner helper, since its
        // ident is derived from the debt row's ident and its partner is the fixed catch-all one,
        // which is not added to the partners list here.
        auto *row = new TPartnerItem(Partners());
        TPartnerCreateStruct record;
        KvorInitPartnerCreateStruct(&record);
        record.ItemGroupNo = 28000;
        record.ItemIdentNo = StandardDebtPartnerOf(Ident);
        record.ItemPartnerIdent = kCatchAllPartnerId;
        record.ItemName = u"Прочие дебиторы"_s;
        record.ItemStatus = psDebts;
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    }
    // The debt row split by partner, as a row whose list entry says so: its
    // first partner row takes what it had.
    TPayDebtsItem *SplitByPartners(qint16 Group, qint16 Ident)
    {
        TPayDebtsItem *debt = Debt(Group, Ident);
        EXPECT_NE(debt, nullptr);
        if (!debt)
            return nullptr;
        // The catch-all partner is looked up first so that a variant which already has it does not
        // get a second row under the same group and ident. It has to exist before Init below,
        // which sets up the debt row as a split one.
        if (!v->Project->SearchObject(80, 28000, StandardDebtPartnerOf(Ident)))
            StandardDebtPartner(Ident);
        TKvorItem *master = debt->GetMaster();
        // The flag goes on the master, not on the debt row, so the master is assigned again and
        // Init is run for the row to pick up its split state.
        master->SetFlags(8, true);
        debt->SetMaster(master);
        debt->Init(nullptr);
        return debt;
    }
    // Share adds the debt row's ident to the partner's group number, so a debtor of row 210 with a
    // partner from group 28000 lands in group 28210.
    TPartnerDebtItem *DebtOf(TPayDebtsItem *Debt, TPartnerItem *Partner)
    {
        return Share<TPartnerDebtItem>(Debt, Partner);
    }
    template <class Form>
    Form *Show(quint16 Kind)
    {
        // The project travels through the message as an integer. It is cast to TKvorObject before
        // that, so that the address is the one of the base class whatever the layout of the
        // project class. A window of another class gives null.
        auto *form = dynamic_cast<Form *>(
            FormFromParam(m_manager->Perform(VmOpenView, Kind, intptr_t(static_cast<TKvorObject *>(v->Project)))));
        if (form) {
            form->resize(1100, 450);
            Flush();
        }
        return form;
    }
    template <class Form>
    Form *OpenWindowOf()
    {
        // The search runs from the last view to the first, so with several windows of one class
        // the one with the highest index is returned.
        for (int i = m_manager->Count() - 1; i >= 0; --i)
            if (auto *form = dynamic_cast<Form *>(m_manager->Views(i)))
                return form;
        return nullptr;
    }
    // Reads the caption straight from the form's export info, before an export turns it into a
    // sheet name; the two can differ, as the creditors test shows.
    static QString SheetCaption(TPrimaryForm *Form)
    {
        TExportInfoStruct info;
        InitExportInfo(info);
        Form->FillExportInfo(info, nullptr, nullptr);
        return info.EIXLCaption;
    }
    // Opens the opening-debt editor on grid row ARow of Form as the menu does.
    static QLineEdit *OpenStartData(TCustomOldDebtsForm *Form, int ARow)
    {
        // The row is selected before the action is triggered because the editor opens on the
        // current row. The result is whatever line edit holds the focus afterwards, or null, so
        // comparing it with edStartData also proves that the editor took the focus.
        Form->grItems->SetRow(ARow);
        Form->grItems->setFocus();
        Form->miEditStartData->trigger();
        return qobject_cast<QLineEdit *>(Form->window()->focusWidget());
    }
};

// Uses two receivable rows side by side: 210 is split by partners and 110 is not. The same button
// must be disabled on the unsplit row, where repayments are typed directly, and enabled on the
// split one, where it leads to the debtors.
TEST_F(OpeningDebtWindowTest, TheReceivablesAreRepaidByPeriodAndOpenTheDebtorsOfASplitRow)
{
    TPayDebtsItem *customers = SplitByPartners(24, 210);
    ASSERT_NE(customers, nullptr);
    TPayDebtsItem *longCustomers = Debt(24, 110);
    ASSERT_NE(longCustomers, nullptr);
    Link();
    auto *form = Show<TPayDebtsForm>(VkPayDebts);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    EXPECT_EQ(form->StoredCaption(), u"Погашение дебиторской задолженности, возникшей на начало планирования"_s);
    QStringList names;
    for (int k = 0; k < form->ReflexCount(); ++k)
        names << form->Reflectors(k)->GetName();
    ASSERT_GE(names.size(), 5);
    EXPECT_EQ(names.first(), Debt(24, 100)->GetName());
    EXPECT_EQ(names.last(), Debt(48, 10)->GetName() + u" за ресурсы для продукции"_s);

    // A repayment of a row without partners is typed into it.
    Activate(form);
    form->grItems->SetRow(GridRowOf(form, longCustomers));
    EXPECT_FALSE(form->sbDebts->isEnabled());
    TypeInCell(form->grItems, ColOf(form, 2), GridRowOf(form, longCustomers), u"40"_s);
    EXPECT_EQ(longCustomers->GetSValue(2), Cur(40));

    // The split row opens its debtors.
    form->grItems->SetRow(GridRowOf(form, customers));
    ASSERT_TRUE(form->sbDebts->isEnabled());
    QTest::mouseClick(form->sbDebts, Qt::LeftButton);
    Flush();
    auto *debtors = OpenWindowOf<TDebitorsForm>();
    ASSERT_NE(debtors, nullptr) << qPrintable(LastMessage());
    EXPECT_EQ(debtors->RootSt(), customers);
    // No debtor was added by the test, so the one row shown is the catch-all partner made by
    // SplitByPartners.
    EXPECT_EQ(debtors->ReflexCount(), 1);

    const SheetRead sheet = ExportToXlsx(form);
    EXPECT_EQ(sheet.Name, u"Погашение_ДЗ_начало"_s);
    EXPECT_TRUE(sheet.Strings.contains(u"Задолженность на начало"_s));
    EXPECT_TRUE(sheet.Strings.contains(u"Остаток задолженности"_s));
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(LastMessage());
}

// Both rows sit in group 24 and open the same form class, so the ident alone decides the wording:
// 200 gives the short-term texts and 100 the long-term ones.
TEST_F(OpeningDebtWindowTest, TheDebtorsWindowNamesItsTermInTheCaptionAndTheSheet)
{
    Link();
    const struct {
        qint16 Ident;
        const char16_t *Caption, *Sheet, *Footer;
    } cases[] = {
        {200, u"Погашение краткосрочной дебиторской задолженности покупателями", u"Погашение_краткоср_ДЗ",
         u"Краткосрочная задолженность покупателей"},
        {100, u"Погашение долгосрочной дебиторской задолженности покупателями", u"Погашение_долгоср_ДЗ",
         u"Долгосрочная задолженность покупателей"},
    };
    for (const auto &c : cases) {
        TPayDebtsItem *row = Debt(24, c.Ident);
        ASSERT_NE(row, nullptr);
        auto *form = OpenFor<TDebitorsForm>(VkDebitors, row);
        ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
        EXPECT_EQ(form->StoredCaption(), QString::fromUtf16(c.Caption));
        EXPECT_EQ(SheetCaption(form), QString::fromUtf16(c.Sheet));
        ASSERT_NE(form->FooterReflector(0), nullptr);
        EXPECT_EQ(form->FooterReflector(0)->GetName(), QString::fromUtf16(c.Footer));
        EXPECT_EQ(form->FooterReflector(1)->GetName(), u"Разница"_s);
        EXPECT_TRUE(form->RootReflector()->GetName().endsWith(u", всего"_s));
    }
}

// The order of work shows in the numbers. The row starts with the catch-all and Альфа, so before
// is 2. Adding first gives the new rows orders 2 and 3; removing Альфа then leaves 2 + 2 - 1 = 3
// rows. Dropping first would have started the new orders at 1.
TEST_F(OpeningDebtWindowTest, NewDebtorsAreMadeBeforeTheDroppedOnesGoSoTheyCountEveryRow)
{
    TPayDebtsItem *customers = SplitByPartners(24, 210);
    ASSERT_NE(customers, nullptr);
    TPartnerItem *alpha = Partner(psDebts, 21, u"Альфа"_s);
    Partner(psDebts, 22, u"Бета"_s);
    Partner(psDebts, 23, u"Гамма"_s);
    DebtOf(customers, alpha);
    Link();
    TKvorHostObject *links = customers->GetPartnerList(28000);
    ASSERT_NE(links, nullptr);
    const int before = links->GetCount();
    ASSERT_EQ(before, 2);
    // The folder must be set before the button is clicked, so that the partner choice is answered
    // by the stub: it drops 21 and adds 22 and 23.
    SetLibraryFolder(StubLibraryFolder("complete"));
    TGrendalStub &stub = GrendalStub();
    stub.Drop = 21;
    stub.AddId = 22;
    std::u16string name = u"Бета";
    std::copy(name.begin(), name.end(), stub.AddName);
    stub.AddId2 = 23;
    name = u"Гамма";
    std::copy(name.begin(), name.end(), stub.AddName2);
    auto *form = OpenFor<TDebitorsForm>(VkDebitors, customers);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    EXPECT_EQ(form->sbDebts->toolTip(), u"Формирование списка дебиторов"_s);

    QTest::mouseClick(form->sbDebts, Qt::LeftButton);
    Flush();
    ASSERT_EQ(stub.SelectCalls, 1) << qPrintable(LastMessage());
    EXPECT_EQ(stub.SeenItem.Status, psDebts);
    ASSERT_EQ(links->GetCount(), 3);
    // List positions close up after the removal while orders do not: Бета is at index 1 but keeps
    // order 2.
    auto *beta = dynamic_cast<TPartnerDebtItem *>(links->GetItems(1));
    auto *gamma = dynamic_cast<TPartnerDebtItem *>(links->GetItems(2));
    ASSERT_NE(beta, nullptr);
    ASSERT_NE(gamma, nullptr);
    EXPECT_EQ(beta->GetName(), u"Бета"_s);
    EXPECT_EQ(beta->GetOrder(), before);
    EXPECT_EQ(gamma->GetOrder(), before + 1);
    EXPECT_EQ(beta->GetGroupNo(), 28210);
    EXPECT_EQ(form->ReflexCount(), 3);
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(LastMessage());
}

TEST_F(OpeningDebtWindowTest, TheOpeningDebtEditorAppliesOnEnterAndLeavesTheDebtOnEscOrABadText)
{
    TPayDebtsItem *customers = SplitByPartners(24, 210);
    ASSERT_NE(customers, nullptr);
    TPartnerItem *alpha = Partner(psDebts, 21, u"Альфа"_s);
    TPartnerDebtItem *debt = DebtOf(customers, alpha);
    Link();
    auto *form = OpenFor<TDebitorsForm>(VkDebitors, customers);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    Activate(form);
    const int row = GridRowOf(form, debt);
    ASSERT_GE(row, 0);

    QLineEdit *editor = OpenStartData(form, row);
    ASSERT_EQ(editor, form->edStartData);
    EXPECT_EQ(editor->geometry(), form->grItems->CellRect(1, row));
    // The untouched debt is shown as zero with three decimals, using the separator of the data
    // settings, so a comma there gives 0,000.
    EXPECT_EQ(editor->text(), QString::number(0.0, 'f', 3).replace(u'.', DataPrecision().DecimalSeparator()));
    // Selecting everything makes the typed digits replace the shown zero instead of joining it.
    editor->selectAll();
    QTest::keyClicks(editor, u"1000"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(KindOf(debt, 0, 73), Cur(1000));
    EXPECT_FALSE(form->edStartData->isVisible());
    EXPECT_EQ(form->window()->focusWidget(), form->grItems);
    // The debt row and the window follow.
    EXPECT_EQ(KindOf(customers, 0, 73), Cur(1000));
    TypeInCell(form->grItems, ColOf(form, 1), row, u"300"_s);
    EXPECT_EQ(KindOf(debt, 1, 73), Cur(300));
    // The column after the last period holds what is left: 1000 at the start less 300 repaid in
    // period 1 is 700.
    EXPECT_EQ(KindOf(debt, Range() + 1, 73), Cur(700));
    Currency shown;
    form->RootReflector()->GetData(shown, 0, 0);
    EXPECT_EQ(shown, Cur(1000));

    // Two ways to leave the editor without a change: Esc drops even a valid number silently, while
    // Enter on text that is no number gives one message. In both cases the debt stays 1000, the
    // editor hides and the grid gets the focus back.
    const struct {
        const char16_t *Text;
        Qt::Key Key;
        int Messages;
    } left[] = {{u"55", Qt::Key_Escape, 0}, {u"12x", Qt::Key_Return, 1}};
    for (const auto &c : left) {
        const int messages = m_messages.Count();
        editor = OpenStartData(form, row);
        ASSERT_EQ(editor, form->edStartData);
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromUtf16(c.Text));
        QTest::keyClick(editor, c.Key);
        EXPECT_EQ(KindOf(debt, 0, 73), Cur(1000)) << qPrintable(QString::fromUtf16(c.Text));
        EXPECT_FALSE(form->edStartData->isVisible());
        EXPECT_EQ(form->window()->focusWidget(), form->grItems);
        EXPECT_EQ(m_messages.Count() - messages, c.Messages);
    }
}

TEST_F(OpeningDebtWindowTest, TheCreditorsWindowShowsTheSuppliersTotalAndAnEmptySubjectInItsSheet)
{
    TPayDebtsItem *staff = SplitByPartners(48, 2);
    ASSERT_NE(staff, nullptr);
    TPartnerItem *alpha = Partner(psDebts, 21, u"Альфа"_s);
    TPartnerDebtItem *debt = DebtOf(staff, alpha);
    Link();
    auto *form = OpenFor<TCreditorsForm>(VkCreditors, staff);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    EXPECT_EQ(form->StoredCaption(), u"Погашение кредиторской задолженности перед поставщиками  "_s + staff->GetName());
    EXPECT_EQ(form->RootReflector()->GetName(), u"Всего "_s + staff->GetName());
    // Row 2 has no subject word, so the caption ends in a bare underscore, whereas ident 21 below
    // completes it. The exported sheet further down carries the name without that trailing
    // underscore.
    EXPECT_EQ(SheetCaption(form), u"Погашение_КЗ_за_"_s);
    ASSERT_NE(form->FooterReflector(0), nullptr);
    // The footer stands for the parent of the opened row, so it shows the total over suppliers and
    // not just this row's own creditors.
    EXPECT_EQ(form->FooterReflector(0)->Item(), staff->GetParent());
    EXPECT_EQ(form->FooterReflector(0)->GetName(), u"Задолженность перед поставщиками, всего"_s);
    EXPECT_EQ(CreditorsSheetName(21), u"Погашение_КЗ_за_сырье"_s);

    Activate(form);
    TypeInCell(form->grItems, ColOf(form, 2), GridRowOf(form, debt), u"15"_s);
    EXPECT_EQ(KindOf(debt, 2, 73), Cur(15));
    const SheetRead sheet = ExportToXlsx(form);
    EXPECT_EQ(sheet.Name, u"Погашение_КЗ_за"_s);
    EXPECT_TRUE(sheet.Strings.contains(u"Задолженность перед поставщиками, всего"_s));
    EXPECT_TRUE(sheet.Strings.contains(u"Разница"_s));
    EXPECT_TRUE(sheet.Strings.contains(u"Альфа"_s));
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(LastMessage());
}

} // namespace
