// The windows of the budget shares (view 95), the additional pension
// contributions (view 57) and the insurance contributions (view 42) on plans
// made from the shipped production template, driven as a user drives them:
// opened through the view manager, the mode chosen in its box, rates typed
// into the focused grid with Enter.
#include "TaxWindowFixtures.h"

#include "assets/ui/ContributionViews.h"
#include "assets/ui/TaxesViews.h"

#include "common/RecordingDocuments.h"
#include "common/RecordingExports.h"
#include "common/ZxSeamsGuards.h"
#include "core/ExportManagers.h"
#include "core/ExportSettings.h"
#include "economics/EcoItems.h"
#include "exchange/ExcelExporterFactory.h"
#include "libs/officehost/OfficeHostSupport.h"

#include <QComboBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>



using namespace Qt::StringLiterals;

namespace {

// Two lookups shared by the tests below. Neither fails by itself: without a salary row the first
// gives null, without a message the second an empty string, so a test has to assert what it gets.
class ContributionWindows : public PlanWindowFixture
{
protected:
    // A leaf salary row of the expense section.
    TKvorItem *SalaryLeaf()
    {
        TKvorItem *total = Row(21, 6, 2);
        // Goes down through the first child of each level. A child of another class makes the cast
        // null, which ends the loop and is returned.
        while (total && total->GetCount() > 0)
            total = dynamic_cast<TKvorItem *>(total->GetItems(0));
        return total;
    }
    QString LastMessage() { return m_messages.Count() ? m_messages.Last().Text : QString(); }
};

// The window has two modes in one grid. The first edits the shares of the budgets; mode 1 shows
// the rate by budget, and there a tax such as VAT is locked and empty.
TEST_F(ContributionWindows, RatesByBudgetLockOtherTaxesAndSetTheRateOfATaxWithoutOne)
{
    ASSERT_NE(MakePlan(), nullptr);
    auto *form = OpenKind<TAssessmentTaxForm>(VkAssessmentTax);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    TKvorItem *vat = Row(23, 0, 1);
    TKvorItem *income = Row(23, 0, 15);
    ASSERT_NE(CellOf(form, vat, 1, 0).y(), -1);
    // Shares: every row takes input, and a share left empty reads "0".
    EXPECT_TRUE(EditorOpensIn(form->grItems, CellOf(form, vat, 1, 0).x(), CellOf(form, vat, 1, 0).y()));
    for (int p = 1; p <= v->GetRange(); ++p)
        vat->SetData(Currency(), p, 64);
    QString text = form->RowReflector(CellOf(form, vat, 1, 2).y())->FormatData(Currency(), 1, 2);
    quint16 format = kValueCellFormat;
    // The text to check is what is left after both steps: FormatData makes it from the value, then
    // PreparePaint gets it with the format of the cell.
    form->RowReflector(CellOf(form, vat, 1, 2).y())->PreparePaint(nullptr, QRect(), 1, 2, text, format);
    EXPECT_EQ(text.trimmed(), u"0"_s);

    form->cbTypeAssessment->setFocus();
    QTest::keyClick(form->cbTypeAssessment, Qt::Key_Down);
    Flush();
    ASSERT_EQ(form->Mode(), 1);
    const QPoint vatCell = CellOf(form, vat, 2, 0);
    EXPECT_FALSE(EditorOpensIn(form->grItems, vatCell.x(), vatCell.y()));
    auto *vatRow = form->RowReflector(vatCell.y());
    Currency shown;
    vatRow->GetData(shown, 2, 0);
    EXPECT_EQ(shown, Currency());

    // The income tax with its rate cleared: a rate typed for the federal budget becomes its rate.
    for (int p = 1; p <= v->GetRange(); ++p)
        income->SetData(Currency(), p, 2);
    const QPoint cell = CellOf(form, income, 3, 0);
    ASSERT_TRUE(EditorOpensIn(form->grItems, cell.x(), cell.y()));
    TypeInCell(form->grItems, cell.x(), cell.y(), u"13"_s);
    Flush();
    // 13 % is held as 13000. With no rate to divide, the typed 13 becomes the whole rate, and 13
    // of 13 makes the federal share 100.
    EXPECT_EQ(Kind(income, 3, 2), Currency::FromInt(13000));
    EXPECT_EQ(Kind(income, 3, 62), Currency::FromInt(100));
}

// The window leaves out the months before 2013, so period numbers and grid columns differ: the
// first column after the fixed ones is period 4. CellOf and GetDateIndex translate between them.
TEST_F(ContributionWindows, AdditionalContributionsStartIn2013AndTakeTheirRateInPercent)
{
    ASSERT_NE(MakePlan({.From = EncodeDate(2012, 11, 1), .To = EncodeDate(2014, 1, 1)}), nullptr);
    TKvorItem *leaf = SalaryLeaf();
    ASSERT_NE(leaf, nullptr);
    leaf->SetEcoFlags(TEcoFlags{efADDINSURANCECOSTS}, true);
    auto *form = OpenKind<TfmExtraSalaryTax>(VkExtraSalaryTax);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    // October 2012 is period 1: January 2013 (dated 1 February) is period 4.
    EXPECT_EQ(form->StartIndex(), 4);
    EXPECT_EQ(form->GetDateIndex(form->grItems->FixedCols()), 4);
    ASSERT_EQ(form->ReflexCount(), 1);
    const QPoint rate = CellOf(form, leaf, 5, 0);
    TypeInCell(form->grItems, rate.x(), rate.y(), u"6"_s);
    Flush();
    // The item keeps the rate divided by 100: 6 % is the stored integer 600.
    EXPECT_EQ(Kind(leaf, 5, 59), Currency::FromRaw(600));
    EXPECT_EQ(EditorTextIn(form->grItems, rate.x(), rate.y()).replace(u',', u'.').toDouble(), 6.0);
    const QPoint base = CellOf(form, leaf, 5, 1);
    EXPECT_FALSE(EditorOpensIn(form->grItems, base.x(), base.y()));
}

TEST_F(ContributionWindows, AContributionWindowRefusesAPlanWithoutItsYear)
{
    struct Case {
        quint16 Kind;
        TDateTime From, To;
    };
    // Periods are dated after their end, so the first plan stops with December 2012 and the second
    // with November 2009, each short of the first year its window shows.
    for (const Case &c : {Case{VkExtraSalaryTax, EncodeDate(2012, 2, 1), EncodeDate(2013, 1, 1)},
                          Case{VkInsurancePayments, EncodeDate(2008, 2, 1), EncodeDate(2009, 12, 1)}}) {
        ASSERT_NE(MakePlan({.From = c.From, .To = c.To}), nullptr);
        // Cleared first, so that the message found below belongs to this opening.
        m_messages.Clear();
        EXPECT_EQ(m_manager->Perform(VmOpenView, c.Kind, 0), 0) << c.Kind;
        ASSERT_GE(m_messages.Count(), 1);
        EXPECT_TRUE(LastMessage().startsWith(u"Окно не может быть открыто"_s)) << qPrintable(LastMessage());
        // The view manager is taken out of the list before it is destroyed, so no entry points at
        // it when the next plan is made.
        Manager.SetViewManagers(Manager.IndexOfProject(v), nullptr);
        m_manager.reset();
        Flush();
    }
}

TEST_F(ContributionWindows, InsuranceStartsIn2010AndARateTypedInMarchRunsToTheYearsEnd)
{
    ASSERT_NE(MakePlan({.From = EncodeDate(2009, 2, 1), .To = EncodeDate(2011, 1, 1)}), nullptr);
    auto *form = OpenKind<TfmInsurancePayments>(VkInsurancePayments);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    // Period 1 is January 2009, dated 1 February, so January 2010 is 1 + 12 = 13.
    EXPECT_EQ(form->StartIndex(), 13);
    EXPECT_EQ(form->GetDateIndex(form->grItems->FixedCols()), 13);
    // March 2010 (period 15) recalculates up to December 2010, dated 1 January 2011.
    EXPECT_EQ(form->GetRecalcStopIndex(15), 24);
    EXPECT_EQ(form->GetRecalcStopIndex(24), 24);

    TKvorItem *total = Row(23, 6, 9);
    TKvorItem *fund = nullptr;
    // Takes the first live row without children, since the total above it refuses a typed rate.
    for (int k = 0; k < total->GetCount() && !fund; ++k)
        if (auto *child = dynamic_cast<TKvorItem *>(total->GetItems(k)); child && !child->GetDeleted() && child->GetCount() == 0)
            fund = child;
    ASSERT_NE(fund, nullptr);
    // The total's rate is not typed.
    int totalRow = -1;
    // An item can have more than one row in the window, so the insurance row of the total is found
    // by class; adding FixedRows turns the place in the list into a grid row.
    for (int k = 0; k < form->ReflexCount(); ++k)
        if (form->Reflectors(k)->Item() == total && dynamic_cast<TInsurancePaymentReflector *>(form->Reflectors(k)))
            totalRow = k + form->grItems->FixedRows();
    ASSERT_GT(totalRow, 0);
    const QPoint totalRate = CellOf(form, total, 15, 1);
    EXPECT_FALSE(EditorOpensIn(form->grItems, totalRate.x(), totalRow));
    const QPoint rate = CellOf(form, fund, 15, 1);
    TypeInCell(form->grItems, rate.x(), rate.y(), u"22"_s);
    Flush();
    EXPECT_EQ(Kind(fund, 15, 2), Currency::FromInt(22000));
}

TEST_F(ContributionWindows, AMonthlyInsuranceWindowOfA2012PlanShowsEveryPeriodAndExportsItsSeparatorFramed)
{
    ASSERT_NE(MakePlan(), nullptr);
    auto *form = OpenKind<TfmInsurancePayments>(VkInsurancePayments);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    EXPECT_EQ(form->StartIndex(), 1);
    EXPECT_EQ(form->GetDateIndex(form->grItems->FixedCols()), 1);

    // The window written to an .xlsx file as the "Через файл" choice writes it.
    m_manager->SetCurrentView(form);
    RecordingExportServices exports;
    exports.Services.CreateStatementExportManager = nullptr;
    // The recorder hands out the real exporter here, since the test reads the file it writes.
    exports.Services.CreateExcelExporter = [] { return ::CreateExcelExporter(); };
    exports.Services.FreeExcelExporter = [](TCustomExcelExporter *&Exporter) { ::FreeExcelExporter(Exporter); };
    ZxSeamsGuard seams;
    // The back end is a setting shared by the whole program, so the former value is kept and put
    // back after the export.
    const TExcelExportKind backEnd = std::exchange(ExportSettings().ExcelBackEnd, eekViaFile);
    QTemporaryDir folder;
    const QString target = folder.filePath(u"insurance.xlsx"_s);
    // Stands in for the save dialog, as the next seam does for opening the finished file, so the
    // export runs through without a user.
    ZxExportSeams().AskSaveFile = [&](const QString &, int) { return std::optional<TZxSaveChoice>({target, 1}); };
    ZxExportSeams().OpenFile = [](const QString &) { return true; };
    InstallExportFrame();
    m_manager->ExportCurrentViewToMSExcel();
    RemoveExportFrame();
    ExportSettings().ExcelBackEnd = backEnd;

    const auto part = [&](const QString &Name) {
        QProcess unzip;
        unzip.start(u"unzip"_s, {u"-p"_s, target, Name});
        unzip.waitForFinished(60000);
        return QString::fromUtf8(unzip.readAllStandardOutput());
    };
    const QString strings = part(u"xl/sharedStrings.xml"_s);
    ASSERT_FALSE(strings.isEmpty());
    for (const QString &text : {u"База"_s, u"Ставка"_s, u"Сумма взносов"_s})
        EXPECT_TRUE(strings.contains(u">"_s + text + u"<"_s)) << qPrintable(text);
    const QString styles = part(u"xl/styles.xml"_s);
    // Only a framed row inside the table has cells with medium lines above and below.
    // In a document the table keeps the alignment of its cells and a name column 62 wide.
    RecExporter document;
    form->Perform(VmExportToWord, 0, reinterpret_cast<intptr_t>(&document));
    ASSERT_FALSE(document.Docs.empty());
    RecTable *table = document.Docs.front()->LastTable();
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(table->AutoAlign);
    EXPECT_EQ(table->FixedWidths[0], 62);

    // The lookahead keeps both lines inside one border element; without it the top of one style
    // and the bottom of a later one would match.
    const QRegularExpression framed(u"<top style=\"medium\">(?:(?!</border>).)*<bottom style=\"medium\">"_s);
    EXPECT_TRUE(framed.match(styles).hasMatch()) << qPrintable(styles);
}

TEST_F(ContributionWindows, TheInsuranceWindowWrittenToADocumentDrawsItsSeparatorCellsWithThickLinesAboveAndBelow)
{
    ASSERT_NE(MakePlan(), nullptr);
    auto *form = OpenKind<TfmInsurancePayments>(VkInsurancePayments);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    // Static, so the library stays loaded for as long as an exporter made from it may live.
    static TOfficeHostLibrary plessa(QStringLiteral(DRAVENT_LIBRARY_DIR "/libPlessa.so"));
    ASSERT_NE(plessa.Entry, nullptr) << plessa.Lib.errorString().toStdString();
    QTemporaryDir folder;
    const QString target = folder.filePath(u"insurance.docx"_s);
    TRTFPtr<IRTFExport> exporter = NewHostExport(plessa.Entry, nullptr, target);
    ASSERT_TRUE(exporter);
    // Perform hands the table to the exporter; Execute then has to run before unzip can find the
    // finished document.
    EXPECT_EQ(form->Perform(VmExportToWord, 0, reinterpret_cast<intptr_t>(exporter.Get())), 0);
    ASSERT_EQ(exporter->Execute(), 0);

    QProcess unzip;
    unzip.start(u"unzip"_s, {u"-p"_s, target, u"document.xml"_s});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
    ASSERT_FALSE(xml.isEmpty());

    // The table's lines are 4 eighths of a point; the separator cells, on
    // every page of the table, get 12 above and below, the rows around them none.
    EXPECT_TRUE(xml.contains(u"<w:insideH w:val=\"single\" w:sz=\"4\""_s));
    // The class [ >] after w:tr keeps tags such as w:trPr from starting a row, and the lazy .*?
    // ends the match at the nearest closing tag.
    const QRegularExpression rowPattern(u"<w:tr[ >].*?</w:tr>"_s, QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression cellPattern(u"<w:tc>.*?</w:tc>"_s, QRegularExpression::DotMatchesEverythingOption);
    const QString thickTop = u"<w:top w:val=\"single\" w:sz=\"12\""_s;
    const QString thickBottom = u"<w:bottom w:val=\"single\" w:sz=\"12\""_s;
    int separators = 0;
    QString previous;
    for (auto rows = rowPattern.globalMatch(xml); rows.hasNext();) {
        const QString row = rows.next().captured();
        if (row.contains(u">Ставка<"_s)) {
            ++separators;
            int captions = 0;
            for (auto cells = cellPattern.globalMatch(row); cells.hasNext();) {
                const QString cell = cells.next().captured();
                if (!cell.contains(u">База<"_s) && !cell.contains(u">Ставка<"_s) && !cell.contains(u">Сумма взносов<"_s))
                    continue;
                ++captions;
                EXPECT_TRUE(cell.contains(thickTop) && cell.contains(thickBottom)) << cell.toStdString();
            }
            EXPECT_GT(captions, 0);
            // The three captions come as a set repeated across the row, so their number divides by
            // three.
            EXPECT_EQ(captions % 3, 0);
            auto before = cellPattern.globalMatch(previous);
            ASSERT_TRUE(before.hasNext());
            // Skips the first cell of the row above and checks the second, whose top must be free
            // of the thick line.
            before.next();
            ASSERT_TRUE(before.hasNext());
            EXPECT_FALSE(before.next().captured().contains(thickTop));
        }
        previous = row;
    }
    EXPECT_GT(separators, 0);
}

TEST_F(ContributionWindows, After2015ALabourBaseShowsOnlyWhereTheFundBasesAgreeAndTheFundsCommandShowsThem)
{
    ASSERT_NE(MakePlan({.From = EncodeDate(2015, 2, 1), .To = EncodeDate(2016, 1, 1)}), nullptr);
    // The bases are figured from one worker's pay times the headcount: one
    // worker paid a seventh of the social insurance limit a month passes that
    // limit in July, before the higher pension limit.
    auto *leaf = dynamic_cast<TCustomEcoItem *>(SalaryLeaf());
    ASSERT_NE(leaf, nullptr);
    const Currency socialLimit = Kind(Row(99, 16384, 61), 1, 0);
    const Currency pensionLimit = Kind(Row(99, 16384, 60), 1, 0);
    ASSERT_GT(pensionLimit, socialLimit);
    // Raw 10000 is one unit of money. Six months give 6/7 of the limit and 6, still under it;
    // seven give the limit and about 7, just over, and the rounding of the division loses far less
    // than that.
    const Currency pay = Currency::FromRaw(socialLimit.Raw() / 7 + 10000);
    v->SetInUse(true);
    for (int p = 1; p <= v->GetRange(); ++p) {
        leaf->SetNValue(p, Currency::FromInt(1));
        leaf->SetSValue(p, pay);
    }
    v->EvaluateAll();
    v->SetInUse(false);
    v->SetDirty(false);
    // The plan has to be as described before the window is judged: in June the first two bases
    // still agree, in July they part.
    ASSERT_EQ(Kind(leaf, 6, 52), Kind(leaf, 6, 53));
    ASSERT_NE(Kind(leaf, 7, 52), Kind(leaf, 7, 53));
    ASSERT_NE(Kind(leaf, 7, 53), Kind(leaf, 7, 54));

    auto *form = OpenKind<TfmInsurancePayments>(VkInsurancePayments);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    const auto rowsOf = [&] {
        std::vector<int> rows;
        for (int k = 0; k < form->ReflexCount(); ++k)
            if (form->Reflectors(k)->Item() == leaf)
                rows.push_back(k);
        return rows;
    };
    const auto shown = [&](int K, int P) {
        Currency value;
        form->Reflectors(K)->GetData(value, P, 0);
        return value;
    };
    ASSERT_EQ(rowsOf().size(), 1u);
    const int k = rowsOf().front();
    // Up to June one figure serves all the funds; from July there is none, so the row reads empty.
    for (int p : {1, 6})
        EXPECT_NE(shown(k, p), Currency()) << p;
    for (int p : {7, 8})
        EXPECT_EQ(shown(k, p), Currency()) << p;

    // With the bases apart the command shows the three bases under the row.
    const QPoint cell = CellOf(form, leaf, 1, 0);
    // The command works on the current row, so the click has to select the leaf first.
    QTest::mouseClick(form->grItems->viewport(), Qt::LeftButton, {}, form->grItems->CellRect(cell.x(), cell.y()).center());
    Flush();
    ASSERT_EQ(form->grItems->Row(), cell.y());
    EXPECT_TRUE(form->actInsuranceBase->isEnabled());
    QTest::mouseClick(form->sbItemInsuranceBase, Qt::LeftButton);
    Flush();
    EXPECT_TRUE(leaf->EcoFlagSet(efINSURANCEBASEINFO));
    // The list is built again because the command adds rows: the row itself and one for each of
    // the three funds make 4.
    const std::vector<int> rows = rowsOf();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(form->Reflectors(rows[1])->GetName(), u"- база для начисления страховых взносов в ПФ РФ"_s);
    EXPECT_EQ(shown(rows[1], 6), shown(rows.front(), 6));
    EXPECT_NE(shown(rows[1], 7), shown(rows[2], 7));
    EXPECT_NE(shown(rows[2], 7), shown(rows[3], 7));
}

} // namespace
