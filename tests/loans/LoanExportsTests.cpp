// The description of an agreement in its exports: the captioned lines of the
// document by kind of agreement, the layout table they fill, and the refusals
// of a missing or wrong record.

#include "common/RecordingDocuments.h"
#include "core/Exceptions.h"
#include "loans/LoanExports.h"
#include "loans/LoanFixtures.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Sets up one agreement and an export request that describes it. Record.Reserved holds the address
// of the Currency member and Info is given the address of Record, so an instance must stay where
// it was built and outlive any manager still reading its Info.
struct LoanExport {
    LoanVariant Variant;
    TExportInfoStruct Info;
    TLoanItemCreateStruct Record;
    QString Currency = u"тыс. руб."_s;

    // Document may be null: the description can then still be built, but one without tabs in the
    // budget line, as the 'R' case below shows.
    explicit LoanExport(const LoanTerms &Terms, IRTFExport *Document = nullptr)
    {
        TLoanItem *loan = Variant.Add(Terms);
        // The debt standing at period 0. The agreements of the old kinds print it in their last
        // line as 2 500,000; for the new kinds the last line is the rate or the budget.
        loan->SetCreditRest(0, Cur(2500));
        InitExportInfo(Info);
        Info.EIProject = Variant.Project;
        Info.EIRTF = Document;
        Info.EITimeType = ttMONTH;
        Info.EIFromTime = Variant.Project->GetDate(0);
        Info.EIToTime = Variant.Project->GetDate(12);
        Info.EIRange = 12;
        Info.EILookupStep = 1;
        KvorInitLoanItemCreateStruct(&Record);
        loan->AskParam(&Record);
        Record.Reserved = &Currency;
        SetLoanRecord(Info, &Record);
    }
};

TEST(LoanExport, DescriptionLinesFollowTheKindOfAgreement)
{
    struct Case {
        qint16 Group;
        QChar Budget;
        bool Document;
        int Lines;
        QString Last;
    };
    // A budget agreement has one line more than the credit of the same age: 11 against 10 when
    // new, 6 against 5 when old. The 'L' and 'R' cases also differ in Document, which decides
    // whether a tab or a space stands before the budget's name.
    const Case cases[] = {
        {loNewCredit, u' ', true, 10, u"Годовая процентная ставка:\t\t12,00"_s},
        {loNewBudget, u'L', true, 11, u"Отчисления направляются в\tместный бюджет"_s},
        {loNewBudget, u'R', false, 11, u"Отчисления направляются в региональный бюджет"_s},
        {loOldCredit, u' ', true, 5, u"Задолженность по кредиту:\t\t\t\t2 500,000"_s},
        // The caption of the debt follows the kind, as in the workbook.
        {loOldLoan, u' ', true, 5, u"Задолженность по займу:\t\t\t\t2 500,000"_s},
        {loOldBudget, u' ', true, 6, u"Задолженность по ссуде:\t\t\t\t2 500,000"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Group);
        // Declared before e and manager so that it is destroyed after them, since Info refers to
        // it.
        RecExporter exporter;
        LoanExport e({.Group = c.Group, .Budget = c.Budget}, c.Document ? &exporter : nullptr);
        TLoanExportManager manager(e.Variant.Project);
        manager.CreateParam(e.Info);
        ASSERT_EQ(manager.AnlCount(), c.Lines);
        EXPECT_EQ(manager.AnlNames(0), u"Название:\t\t\t\tЗаем"_s);
        // The formatted number may group its thousands with a no-break space (U+00A0); it is
        // turned into a plain space to match the expected text.
        EXPECT_EQ(manager.AnlNames(c.Lines - 1).replace(QChar(0xA0), u' '), c.Last) << qPrintable(manager.AnlNames(c.Lines - 1));
        // The index just past the last line gives an empty string, not an error.
        EXPECT_EQ(manager.AnlNames(c.Lines), QString());
    }
}

TEST(LoanExport, DescriptionTableSplitsCaptionAndBoldValue)
{
    // One kind of each age is enough here, as the width of the caption column depends on it: 80
    // for the new credit, 60 for the old.
    for (const qint16 group : {qint16(loNewCredit), qint16(loOldCredit)}) {
        SCOPED_TRACE(group);
        RecExporter exporter;
        LoanExport e({.Group = group}, &exporter);
        TLoanExportManager manager(e.Variant.Project);
        manager.CreateParam(e.Info);
        TRTFPtr<IRTFDocument> doc = exporter.AddDocument();
        manager.ExportInfoToRTF(doc.Get());
        RecTable *table = exporter.Doc(0)->LastTable();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->Kind, tkHelper);
        EXPECT_EQ(table->FixedWidths[0], group == loNewCredit ? 80 : 60);
        EXPECT_EQ(table->StdWidths[0], 100);
        // Each description line becomes one body row. The run of tabs in "Название:\t\t\t\tЗаем"
        // counts as a single split, so the value lands in cell 1 and not in cell 4.
        EXPECT_EQ(table->BodyRowCount, manager.AnlCount());
        EXPECT_EQ(table->CellText(0, 0), u"Название:"_s);
        EXPECT_EQ(table->CellText(0, 1), u"Заем"_s);
        ASSERT_NE(table->CellObject(0, 1)->LastText(), nullptr);
        EXPECT_TRUE(table->CellObject(0, 1)->LastText()->Bold);
        if (group == loNewCredit) {
            // The line without a tab fills its first cell only.
            EXPECT_EQ(table->CellText(6, 0), u"--- Условия соглашения ---"_s);
            EXPECT_EQ(table->CellText(6, 1), QString());
        }
    }
}

TEST(LoanExport, MissingOrWrongRecordIsRefused)
{
    LoanExport e({});
    // Takes back the record the constructor had set, which leads to the "not set" refusal.
    e.Info.Reserved = nullptr;
    TLoanExportManager manager(e.Variant.Project);
    try {
        manager.CreateParam(e.Info);
        // Reached only if CreateParam returns normally; an exception of another type leaves the
        // handler unmatched and fails the test through the framework.
        ADD_FAILURE() << "no refusal";
    } catch (const EAssertionFailed &error) {
        EXPECT_EQ(error.Message(), u"TLoanExportManager.CreateParam: Не задана информационная структура"_s);
    }
    // A record that is present but of another type passes the check for a missing one and must be
    // refused with the second message.
    TEcoItemCreateStruct other;
    SetLoanRecord(e.Info, &other);
    try {
        manager.CreateParam(e.Info);
        ADD_FAILURE() << "no refusal";
    } catch (const EAssertionFailed &error) {
        EXPECT_EQ(error.Message(), u"TLoanExportManager.CreateParam: Неверная информационная структура"_s);
    }
}


TEST(LoanExport, ManagersAreKnownToTheExportFrameByNameOnce)
{
    // The frame is shared beyond this test, so it is removed at the end. The checks between are
    // EXPECT, not ASSERT, so that a failed one does not return before the removal.
    InstallExportFrame();
    RegisterLoanExportManagers();
    const int first = ExportManagerClassNumber(u"TLoanExportManager"_s);
    EXPECT_GT(first, 0);
    EXPECT_GT(ExportManagerClassNumber(u"TMainLoanExportManager"_s), 0);
    EXPECT_GT(ExportManagerClassNumber(u"TOneLoanExportManager"_s), 0);
    // Registering again (a second start-up step) changes nothing.
    RegisterLoanExportManagers();
    EXPECT_EQ(ExportManagerClassNumber(u"TLoanExportManager"_s), first);
    RemoveExportFrame();
}

} // namespace
