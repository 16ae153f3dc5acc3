// The export manager on a recording workbook and a recording document: what
// the record gives, the refusals, the sheet layout of a small table and the
// document route (header table, title, numbering, table cells).
#include "common/RecordingDocuments.h"
#include "common/RecordingSheets.h"
#include "common/SyntheticExports.h"
#include "core/Exceptions.h"
#include "core/StringLists.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Returns the message of the Exception thrown, or an empty string when F returns normally, so an
// expected text also proves that something was thrown.
QString ErrorOf(const std::function<void()> &F)
{
    try {
        F();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

// Each case changes the record before CreateParam and then reads the derived counts back from the
// manager.
TEST(ExportManager, TheRecordDecidesSubColumnsSequenceAndSizeTag)
{
    struct Case {
        const char *Name;
        quint32 Flags;
        qint16 Sequence;
        int ColsInPeriod, Visible, ColCount, FixedCols, ColumnsOnPage;
    };
    // The record: 3 sub-columns, the middle one hidden, 8 columns, 4 on a page.
    const Case cases[] = {
        {"as recorded", 0, 0, 3, 2, 8, 1, 4},
        {"one value column per period", kExportFlagOneValueColumn, 0, 1, 1, 8, 1, 4},
        {"sequence column", 0, -1, 3, 2, 9, 2, 5},
    };
    // The flag cuts three sub-columns to one but leaves the 8 recorded columns alone. A sequence
    // of -1 adds one column, which counts as fixed and also widens the page: 8, 1, 4 becomes 9, 2,
    // 5.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Synthetic s;
        s.Info.EIFlags = c.Flags;
        s.Info.EINeedSequence = c.Sequence;
        s.Info.EIColsOnPage = 4;
        TSheetExportManager m(&s.Project);
        m.CreateParam(s.Info);
        EXPECT_EQ(m.ColsInPeriod(), c.ColsInPeriod);
        EXPECT_EQ(m.ExportedColsInPeriod(), c.Visible);
        EXPECT_EQ(m.ColCount(), c.ColCount);
        EXPECT_EQ(m.FixedCols(), c.FixedCols);
        EXPECT_EQ(m.ColumnsOnPage(), c.ColumnsOnPage);
        // The record held by the manager points back to that manager.
        EXPECT_EQ(m.Info().Reserved, &m);
    }
    Synthetic s;
    s.Info.Size = 1160;
    TSheetExportManager m(&s.Project);
    // The record carries its own size, and CreateParam asserts that it fits before using the rest.
    EXPECT_THROW(m.CreateParam(s.Info), EAssertionFailed);
}

TEST(ExportManager, RefusalsNameWhatIsWrong)
{
    HeaderSettingsGuard settings;
    {
        // This record has no sheet exporter set, so the export stops with a message for the user
        // instead of an assertion.
        Synthetic s;
        TSheetExportManager m(&s.Project);
        m.Init(&s.Info);
        EXPECT_EQ(ErrorOf([&] { m.ExportToExcel(); }), u"Отсутствует менеджер экспорта в XLS"_s);
    }
    {
        Synthetic s;
        RecordingSheetExporter exporter;
        s.Info.EIXL = &exporter;
        // The exporter is present this time, so the refusal can only come from the three header
        // rows.
        s.Info.EIFixedRows = 3;
        TSheetExportManager m(&s.Project);
        m.Init(&s.Info);
        EXPECT_EQ(ErrorOf([&] { m.ExportToExcel(); }), u"Нельзя вывести заголовок из 3 строк"_s);
    }
    {
        // A body cell the sheet does not give is an internal error; a title
        // line it does not give is skipped.
        Synthetic s;
        TSheetExportManager m(&s.Project);
        m.Init(&s.Info);
        RecordingSheet body;
        // The missing cell is given as row 12, column 1, while the rectangle names the column
        // first: column 1, rows 10 to 15. The cell therefore lies inside the range being filled.
        body.Missing = {{12, 1}};
        EXPECT_THROW(m.XLFillFixedColumns(&body, TxlCellRect{1, 10, 1, 15}), EAssertionFailed);
        RecordingSheet titles;
        titles.Missing = {{1, 1}};
        // Row 1 cannot be written, yet the table's name still goes to row 2 and the call returns
        // normally.
        EXPECT_EQ(m.XLFillCommonInfo(&titles, 0), 3);
        EXPECT_EQ(titles.Text(2, 1), u"Таблица: Доходы и расходы"_s);
    }
}

TEST(ExportManager, OkeiCodeOfTheMoneyScale)
{
    // Only roubles in thousands or millions have a code here; another scale, such as 500, or
    // another currency gives an empty text.
    const struct {
        bool Rouble;
        double Scale;
        const char16_t *Code;
    } cases[] = {{true, 1000, u"384"}, {true, 1e6, u"385"}, {true, 1, u""}, {false, 1000, u""}, {true, 500, u""}};
    for (const auto &c : cases) {
        SyntheticProject project;
        project.Rouble = c.Rouble;
        project.ScaleValue = c.Scale;
        EXPECT_EQ(GetCurrencyCodeOKEI(&project), QString::fromUtf16(c.Code)) << c.Scale;
    }
    // No project is a valid argument and gives an empty code, not an error.
    EXPECT_EQ(GetCurrencyCodeOKEI(nullptr), QString());
}

// The sheet layout of the synthetic table on a recording sheet; the same
// export written to .xlsx is read back from outside in the exchange tests.
TEST(ExportManager, SheetTableLaysOutHeaderColumnsAndFrame)
{
    // The same table is laid out with and without the header block, and the expectations below are
    // relative to top, so only the offset may differ.
    for (const quint8 flags : {quint8(1), quint8(0)}) {
        SCOPED_TRACE(flags ? "print header" : "no header block");
        HeaderSettingsGuard settings(flags);
        Synthetic s;
        RecordingSheetExporter exporter;
        s.Info.EIXL = &exporter;
        TSheetExportManager m(&s.Project);
        m.Init(&s.Info);
        m.ExportToExcel();
        const RecordingSheet *sheet = exporter.SheetAt(0);
        // With the header block: lines 1 and 2, an empty line, the table's
        // name at 4; the header from 5. Without it the header starts at 1.
        const int top = flags ? 5 : 1;
        if (flags) {
            EXPECT_EQ(sheet->Text(1, 1), u"Краткое название предприятия: ООО Ромашка"_s);
            EXPECT_EQ(sheet->Text(2, 1), u"Вариант: План 2022"_s);
            EXPECT_EQ(sheet->Text(4, 1), u"Таблица: Доходы и расходы"_s);
        } else {
            EXPECT_EQ(sheet->Text(1, 3), u"2021\u00A0г."_s) << "the header right at the top";
        }
        EXPECT_EQ(sheet->Tab, u"Доходы"_s);
        EXPECT_EQ(sheet->Text(top, 3), u"2021\u00A0г."_s);
        // The sub-column captions stand one row below the period. With the middle one hidden, 2021
        // takes columns 3 and 4, and 2022 starts at 5.
        EXPECT_EQ(sheet->Text(top + 1, 3), u"Стоимость"_s);
        EXPECT_EQ(sheet->Text(top + 1, 4), u"Цена"_s);
        EXPECT_EQ(sheet->Text(top, 5), u"2022\u00A0г."_s);
        // Two visible sub-columns per group: the table is 2 + 2 x 2 wide.
        EXPECT_EQ(sheet->TitleRows, std::make_pair(top, top + 1));
        // Two caption rows are followed by six table rows, top + 2 to top + 7, and column 6 is the
        // last of 2 + 2 x 2.
        const RecordingCell *corner = sheet->Cell(top + 7, 6);
        ASSERT_TRUE(corner) << "the frame's last cell";
        EXPECT_TRUE(corner->HasBorder(xlbRight));
        EXPECT_EQ(sheet->Cell(top + 2, 7), nullptr) << "nothing beyond the table";
    }
}

// A window of up to twelve periods prints one page wide; a longer one at its
// own size, page after page.
TEST(ExportManager, SheetsOfUpToTwelvePeriodsPrintOnePageWide)
{
    HeaderSettingsGuard settings(0);
    // 12 and 13 lie on either side of the limit, so a shifted comparison would show up here.
    for (const auto [periods, fits] : {std::pair{2, true}, std::pair{12, true}, std::pair{13, false}}) {
        SCOPED_TRACE(periods);
        Synthetic s;
        s.Info.EIStdCols = periods;
        // Two fixed columns and three sub-columns per period, counting the hidden one: two periods
        // give 8, twelve give 38.
        s.Info.EIColCount = 1 + 1 + periods * 3;
        RecordingSheetExporter exporter;
        s.Info.EIXL = &exporter;
        TSheetExportManager m(&s.Project);
        m.Init(&s.Info);
        m.ExportToExcel();
        ASSERT_NE(exporter.SheetAt(0), nullptr);
        EXPECT_EQ(exporter.SheetAt(0)->FitsPageWidth, fits);
    }
}

// ---- the document route ----------------------------------------------------------------

struct DocExport {
    // The manager keeps a pointer to the project inside S, so S is declared first: members are
    // destroyed in reverse order, and M goes before it.
    Synthetic S;
    std::unique_ptr<TSheetExportManager> M;
    // Tune has to run before CreateParam, because that is where the manager takes the record; a
    // later change to S.Info would come too late for the set-up here.
    explicit DocExport(RecExporter &Exporter, const std::function<void(TExportInfoStruct &)> &Tune = {})
    {
        S.Info.EIRTF = &Exporter;
        if (Tune)
            Tune(S.Info);
        M = std::make_unique<TSheetExportManager>(&S.Project);
        M->CreateParam(S.Info);
        // The record was already handed over by CreateParam, so Init gets null; the tests that
        // skip CreateParam pass the record to Init instead.
        M->Init(nullptr);
    }
};

TEST(ExportManagerDocument, TablesAreNumberedAcrossWindowsAndTheHeaderRepeatsAfterABreak)
{
    struct Case {
        const char *Name;
        bool Numbers;
        bool CheckBreak;
        QStringList First, Second;
    };
    const QString title = Synthetic::Caption();
    const Case cases[] = {
        {"numbered", true, false, {u"[helper]"_s, title, u"Таблица 1"_s, u"[table]"_s},
         {title, u"Таблица 2"_s, u"[table]"_s}},
        {"numbers off", false, false, {u"[helper]"_s, title, u"[table]"_s}, {title, u"[table]"_s}},
        {"break", true, true, {u"[helper]"_s, title, u"Таблица 1"_s, u"[table]"_s},
         {u"\f"_s, u"[helper]"_s, title, u"Таблица 2"_s, u"[table]"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        HeaderSettingsGuard settings;
        // One exporter serves both windows while each window gets a new manager, so the running
        // table number has to survive in the exporter for the second to become 2.
        RecExporter exporter;
        exporter.NotNumbered = !c.Numbers;
        for (int window = 0; window < 2; ++window) {
            // With the break requested, the second document opens with a form feed and then the
            // header table again; without it the header appears only in the first.
            DocExport e(exporter, [&](TExportInfoStruct &I) { I.EICheckBreak = c.CheckBreak; });
            e.M->ExportToWord();
        }
        ASSERT_EQ(exporter.Docs.size(), 2u);
        EXPECT_EQ(exporter.Doc(0)->Outline(), c.First);
        EXPECT_EQ(exporter.Doc(1)->Outline(), c.Second);
        EXPECT_EQ(exporter.Doc(1)->Name, title);
    }
}

TEST(ExportManagerDocument, ADocumentIsEmptyUntilATableIsWrittenIntoItOrBeforeIt)
{
    HeaderSettingsGuard settings;
    RecExporter exporter;
    DocExport first(exporter);
    EXPECT_TRUE(first.M->ToRTF());
    first.M->ExportToWord();
    // The second manager writes nothing itself before its own export, but shares the exporter that
    // already holds the first table.
    DocExport second(exporter);
    second.M->ExportToWord();
    ASSERT_EQ(exporter.Docs.size(), 2u);
    // It also answers for a document written by the other manager, so emptiness does not depend on
    // who wrote the table.
    EXPECT_FALSE(second.M->IsDocEmpty(exporter.Doc(0)));
    EXPECT_FALSE(second.M->IsDocEmpty(exporter.Doc(1)));

    Synthetic withoutDocument;
    TSheetExportManager sheetOnly;
    sheetOnly.CreateParam(withoutDocument.Info);
    // No document exporter is set in this record, so the manager does not take the document route.
    EXPECT_FALSE(sheetOnly.ToRTF());
}

TEST(ExportManager, ClassesAreRegisteredOnceByNameWhateverTheCase)
{
    // The frame brings in TExportManager as class number 0, so the next class registered gets 1.
    InstallExportFrame();
    EXPECT_EQ(ExportManagerClassNumber(u"texportmanager"_s), 0);
    EXPECT_EQ(RegisterExportManagerClass(u"TProblemExportManager"_s), 1);
    EXPECT_EQ(ExportManagerClassNumber(u"TPROBLEMEXPORTMANAGER"_s), 1);
    // A second registration of the same name is an error and not a lookup of the existing number.
    EXPECT_FALSE(ErrorOf([] { RegisterExportManagerClass(u"TExportManager"_s); }).isEmpty());
    EXPECT_EQ(ExportManagerClassNumber(u"TLoanExportManager"_s), -1);
    // Removing the frame empties the registry, so even the base class is unknown afterwards and
    // later tests do not see the classes registered here.
    RemoveExportFrame();
    EXPECT_EQ(ExportManagerClassNumber(u"TExportManager"_s), -1);
}

TEST(ExportManagerDocument, TitleLinesAndTableCells)
{
    HeaderSettingsGuard settings(1, 0);   // no header fields
    RecExporter exporter;
    DocExport e(exporter, [](TExportInfoStruct &I) {
        I.EIFirstFixedName = u"Статья|расходов"_s;
        I.EIPERPERIOD = u"В тыс. руб."_s;
    });
    // Reflector 2 is the third body row. After two caption rows and the fixed row it lands in
    // table row 5, where level 3 shows as an indent of 0.75.
    e.M->BodyMaster()->Reflectors(2)->SetLevel(3);
    e.M->ExportToWord();
    const RecDocument *doc = exporter.Doc(0);
    // The unit line is put in brackets and its first letter lowered. With no header fields chosen
    // there is no helper table, so the data table is item 3.
    EXPECT_EQ(doc->Outline(), (QStringList{Synthetic::Caption(), u"(в тыс. руб.)"_s, u"Таблица 1"_s, u"[table]"_s}));
    EXPECT_EQ(doc->ParagraphAt(0)->LastText()->Size, 14);
    EXPECT_TRUE(doc->ParagraphAt(1)->LastText()->Italic);

    const RecTable *t = doc->TableAt(3);
    // Two caption rows; the fixed master's row, four body rows and the footer.
    EXPECT_EQ(t->FixedRowCount, 2);
    EXPECT_EQ(t->BodyRowCount, 4 + 1);
    EXPECT_EQ(t->Cols, 1 + 1 + 2 * 2) << "two visible sub-columns per group";
    EXPECT_EQ(t->CellText(0, 0), u"Статья\nрасходов"_s) << "'|' breaks the caption";
    EXPECT_EQ(t->CellText(0, 2), u"2021\u00A0г."_s);
    // As on the sheet, the hidden sub-column leaves no gap: columns 2 and 3 belong to 2021, and
    // 2022 starts at 4.
    EXPECT_EQ(t->CellText(1, 2), u"Стоимость"_s);
    EXPECT_EQ(t->CellText(1, 3), u"Цена"_s);
    EXPECT_EQ(t->CellText(0, 4), u"2022\u00A0г."_s);
    // Rows from 2: the fixed row, profit, costs, staff, the long name, total.
    EXPECT_EQ(t->RowText(2), u"Раздел 1|||||"_s);
    EXPECT_EQ(t->CellText(3, 3), u"150,000"_s);
    EXPECT_EQ(t->CellText(4, 4), u"(300,000)"_s) << "costs are shown with the sign inverted";
    EXPECT_DOUBLE_EQ(t->CellObject(5, 0)->Indent, 0.75);
    EXPECT_EQ(t->CellText(6, 1), u"X"_s);
    EXPECT_EQ(t->CellObject(6, 1)->Align, rhaCentered);

    RecExporter hidden;
    DocExport h(hidden, [](TExportInfoStruct &I) { I.EIHideTitle = true; });
    h.M->ExportToWord();
    // Hiding the title drops the unit line with the caption position, but the table keeps its
    // number.
    EXPECT_EQ(hidden.Doc(0)->Outline(), (QStringList{u"Таблица 1"_s, u"[table]"_s}));
}

TEST(ExportManagerDocument, TheHeaderTableKeepsItsLastLineWhateverTheHandlersCount)
{
    // Enterprise name, variant and analysis period selected; outside a user
    // report the handlers drop the period from the names and one more line
    // from the count, yet every line written keeps its row.
    HeaderSettingsGuard settings(1, (1u << 0) | (1u << 19) | (1u << 21));
    for (const bool method : {false, true}) {
        SCOPED_TRACE(method ? "with the method line" : "names only");
        RecExporter exporter;
        DocExport e(exporter, [&](TExportInfoStruct &I) {
            I.EIFinAnalysisType = method;
            I.EICALCMETHOD = u"по среднему"_s;
        });
        TSheetExportManager *m = e.M.get();
        // The handlers are not connected by default, so the test wires them to the manager's own
        // methods. They capture a raw pointer, which stays valid because e lives until the end of
        // the loop body.
        m->OnModifyTotalLineCount = [m](TSheetExportManager *S, int &N) { m->DoModifyTotalLineCount(S, N); };
        m->OnModifyHeaderFieldsList = [m](TSheetExportManager *S, TStringList &L) {
            m->DoModifyHeaderFieldsList(S, L);
        };
        m->ExportToWord();
        const RecTable *header = exporter.Doc(0)->TableAt(0);
        ASSERT_EQ(header->Kind, tkHelper);
        // The enterprise name and the variant make two lines; the method line, when switched on,
        // is the third and last, the one a count that is too low would cut off.
        const int lines = method ? 3 : 2;
        EXPECT_EQ(header->BodyRowCount, lines);
        // Rows count from 0 and the enterprise name takes the first, so the variant is row 1 with
        // or without the method line.
        EXPECT_EQ(header->RowText(1), u"Вариант:|План 2022"_s);
        if (method) {
            EXPECT_EQ(header->RowText(2), u"Метод расчёта показателей:|по среднему"_s);
            EXPECT_TRUE(header->CellObject(2, 1)->LastText()->Bold);
            EXPECT_EQ(header->FixedWidths.at(0), 42);
        }
    }
}

} // namespace
