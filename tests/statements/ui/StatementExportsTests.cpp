// The statement windows written as tables and as statutory text forms.
#include "StatementWindowFixtures.h"

#include "common/FakeExportRowsOwner.h"
#include "common/WindowXlsxExports.h"
#include "exchange/ui/StatementExportInstalls.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Checks what the balance and income statement windows hand to text, Word and Excel exports. The
// text cases replace the export factories with ones that return a recording manager, let the
// window fill it with values and callbacks, then call those callbacks to read titles, dates, codes
// and row rules. The table case takes the description a window passes to a fake document and runs
// its body filler on a fake layout. The sheet case goes on to a real .xlsx file and reads it back
// through Python. A variant is opened before its window, because captions and periods follow the
// variant's dates and kind.
const QStringList kStatements = {u"TFinBalanceInputFamily"_s, u"TFinReportInputFamily"_s};

// A text manager that keeps what the window gives it.
class RecordingTextManager final : public TTextExportManager
{
public:
    // The log is kept by reference and must outlive the manager. Both factories pass the fixture's
    // own list, so the manager's calls land behind the entry that records its creation.
    explicit RecordingTextManager(QStringList &Log) : m_log(Log) {}
    // The log tells whether a project was given, not which one.
    void SetProject(TKvorObject *Project) override { m_log << (Project ? u"text.project"_s : u"text.none"_s); }
    void CreateParam(const TExportInfoStruct &) override { m_log << u"text.param"_s; }
    void Init(const TExportInfoStruct *) override { m_log << u"text.init"_s; }
    void ExportToText() override { m_log << u"text.write"_s; }
    // From here on the setters keep their argument and log nothing, so the log holds just the
    // creation, project, parameter, init and write steps.
    void SetCurrentPeriod(int Period) override { CurrentPeriod = Period; }
    void SetExportDate(TDateTime Date) override { ExportDate = Date; }
    void SetOnGetTitle(std::function<QString()> E) override { Title = std::move(E); }
    void SetOnGetDate(std::function<QString()> E) override { Date = std::move(E); }
    void SetOnGetFormNo(std::function<int()> E) override { FormNo = std::move(E); }
    void SetOnGetFormCode(std::function<QString()> E) override { FormCode = std::move(E); }
    void SetOnGetFooterTail(std::function<QString()> E) override { FooterTail = std::move(E); }
    void SetOnGetMainTableTitles(std::function<QString(int)> E) override { Titles = std::move(E); }
    void SetOnGetNeedHideCode(std::function<bool(TKvorItem *)> E) override { HideCode = std::move(E); }
    void SetBeforePrintRow(std::function<void(TKvorItem *, int &)> E) override { Section = std::move(E); }
    void SetOnSkipRow(std::function<bool(TKvorItem *)> E) override { Skip = std::move(E); }

    // No case expects -1, so a window that never sets a period fails the checks for 0 or 1.
    int CurrentPeriod = -1;
    TDateTime ExportDate = 0;
    // The callbacks are stored without being run; a test calls them once the export is set up.
    // Calling an empty std::function throws, so a callback the window forgot to install cannot
    // pass unnoticed.
    std::function<QString()> Title, Date, FormCode, FooterTail;
    std::function<int()> FormNo;
    std::function<QString(int)> Titles;
    std::function<bool(TKvorItem *)> HideCode, Skip;
    std::function<void(TKvorItem *, int &)> Section;

private:
    QStringList &m_log;
};

// Adds export services to the window fixture and two ways to use them: ExportText stops at the
// filled text manager, while SheetRows carries the export through to a file and returns its rows.
class StatementExportTest : public StatementWindowTest
{
protected:
    // Runs a text export of the window and keeps its manager.
    RecordingTextManager *ExportText(TFinInputForm *Form)
    {
        // Cleared first, so a window that creates no manager yields null and not the pointer of an
        // earlier export.
        m_text = nullptr;
        // This factory is given a file name alone and the next one a form name as well. The first
        // log entry therefore shows which of the two the window chose: "text.create form.txt" or
        // "text.create TTextBalanceExportManager2011 form.txt".
        m_exports.Services.CreateTextExportManager = [this](const QString &FileName) {
            m_exports.Log << u"text.create "_s + FileName;
            auto manager = std::make_unique<RecordingTextManager>(m_exports.Log);
            // The raw pointer is taken before the move, since the returned pointer has the base
            // type and no longer gives access to the recorded fields.
            m_text = manager.get();
            return std::unique_ptr<TTextExportManager>(std::move(manager));
        };
        m_exports.Services.CreateStatementTextExportManager = [this](const QString &Name, const QString &FileName) {
            m_exports.Log << u"text.create "_s + Name + u' ' + FileName;
            auto manager = std::make_unique<RecordingTextManager>(m_exports.Log);
            m_text = manager.get();
            return std::unique_ptr<TTextExportManager>(std::move(manager));
        };
        // Emptied right before the export, so that Log.first() is the creation entry of this
        // export.
        m_exports.Log.clear();
        // The assignment destroys the manager of the previous export. A pointer returned by an
        // earlier ExportText call dangles from here on, which is why tests that export twice
        // assign the new result to the same variable.
        m_textManager = Form->CreateTextExportManager(u"form.txt"_s);
        return m_text;
    }
    TKvorItem *LineOf(qint16 Family, qint16 Group, qint16 Ident) { return m_variant->Line(Family, Group, Ident); }

    // The window written to an .xlsx file as the user's "Через файл" writes
    // it, through the statutory form the window chooses; every row of the
    // sheet as openpyxl reads it, the cells joined by "|" (empty ones left
    // out, line breaks inside a cell read as blanks).
    QStringList SheetRows(TPrimaryForm *Form)
    {
        // The folder and the workbook in it are removed when the function returns, so the file has
        // to be read before that.
        QTemporaryDir folder;
        const QString target = folder.filePath(u"statement.xlsx"_s);
        Form->setFocus();
        // The export below works on the manager's current view, so the window must be made current
        // first.
        m_manager->SetCurrentView(Form);
        // A separate set of services: the statement factories are installed first, then the sheet
        // manager and the Excel exporter are set to real ones, so that a file is really written.
        RecordingExportServices exports;
        InstallStatementExports(exports.Services);
        exports.Services.CreateExportManager = [](TKvorObject *Owner) -> std::unique_ptr<TExportManager> {
            return std::make_unique<TSheetExportManager>(Owner);
        };
        exports.Services.CreateExcelExporter = [] { return ::CreateExcelExporter(); };
        exports.Services.FreeExcelExporter = [](TCustomExcelExporter *&Exporter) { ::FreeExcelExporter(Exporter); };
        ZxSeamsGuard seams;
        // The setting outlives this function, so the old back end is kept here and put back after
        // the export.
        const TExcelExportKind backEnd = std::exchange(ExportSettings().ExcelBackEnd, eekViaFile);
        // Answers the question for a file name with the target path, so no dialog waits for a
        // user.
        ZxExportSeams().AskSaveFile = [&](const QString &, int) { return std::optional<TZxSaveChoice>({target, 1}); };
        // Reports the file as opened without starting a program for it.
        ZxExportSeams().OpenFile = [](const QString &) { return true; };
        InstallExportFrame();
        m_manager->ExportCurrentViewToMSExcel();
        RemoveExportFrame();
        ExportSettings().ExcelBackEnd = backEnd;
        QProcess python;
        // The script prints one line per sheet row. Empty cells are dropped, so a cell's place in
        // the line is not its column number, and split() with join() turns a line break inside a
        // cell into one blank.
        python.start(u"/usr/bin/python3"_s,
                     {u"-c"_s,
                      u"import sys, openpyxl\n"
                      "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                      "for row in ws.iter_rows(values_only=True):\n"
                      "    print('|'.join(' '.join(str(v).split()) for v in row if v is not None))\n"_s,
                      target});
        python.waitForFinished(60000);
        // The error text comes back as the only row. It matches no header, so it shows up in the
        // message of the failed comparison.
        if (python.exitCode() != 0)
            return {u"openpyxl failed: "_s + QString::fromUtf8(python.readAllStandardError())};
        return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n');
    }
    // The sheet's row that begins with Cell; empty when none does.
    static QString RowStartingWith(const QStringList &Rows, const QString &Cell)
    {
        // The bar after the cell is part of the match: "Код" finds "Код|1150" but not "Код
        // строки|1150", nor a row that holds that cell alone. The first match wins.
        for (const QString &row : Rows)
            if (row.startsWith(Cell + u'|'))
                return row;
        return QString();
    }

    // Declared before m_textManager and so destroyed after it; the manager holds a reference to
    // the log in here.
    RecordingExportServices m_exports;
    // Points into the object m_textManager owns and must not be deleted through this pointer.
    RecordingTextManager *m_text = nullptr;
    std::unique_ptr<TTextExportManager> m_textManager;
};

TEST_F(StatementExportTest, TheBalanceOfThe2011FormsWritesItsOwnTextForm)
{
    OpenVariant({.From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1)});
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    RecordingTextManager *text = ExportText(form);
    ASSERT_NE(text, nullptr);
    // The form name in the entry shows that the factory for statutory forms was used.
    EXPECT_EQ(m_exports.Log.first(), u"text.create TTextBalanceExportManager2011 form.txt"_s);
    EXPECT_EQ(text->CurrentPeriod, 1);
    // The export date is the day after the reporting date: 1 January 2012 is printed below as 31
    // December 2011.
    EXPECT_EQ(text->ExportDate, EncodeDate(2012, 1, 1));
    EXPECT_EQ(text->Title(), u"БУХГАЛТЕРСКИЙ БАЛАНС"_s);
    EXPECT_EQ(text->Date(), u"на 31 декабря 2011 г."_s);
    EXPECT_EQ(text->FormNo(), 1);
    // In these strings a semicolon ends each column heading and a bar marks a line break inside
    // it.
    EXPECT_EQ(text->Titles(0),
              u"Наименование|показателя;Код;На 31|декабря|2011 г.;На 31|декабря|2010 г.;На 31|декабря|2009 г.;"_s);
}

TEST_F(StatementExportTest, AStatementOfAPlanIsExportedAtThePeriodItsColumnsShow)
{
    // Quarters: period 1 ends on 31 March 2012, period 0, the opening figures, on 31 December 2011.
    OpenVariant({.IsFact = false,
                 .TimeType = ttQUARTER,
                 .From = EncodeDate(2012, 4, 1),
                 .To = EncodeDate(2013, 1, 1),
                 .ProjectType = ptPlan,
                 .Families = kStatements});
    std::vector<TDateTime> dated;
    // Only the date matters here, so the factory notes it and returns no manager.
    m_exports.Services.CreateStatementExportManager = [&](const QString &, TKvorObject *, TDateTime Date,
                                                          std::optional<bool>) -> std::unique_ptr<TExportManager> {
        dated.push_back(Date);
        return nullptr;
    };
    TBalanceForm *balance = OpenBalance();
    ASSERT_NE(balance, nullptr);
    // Fixes the premise of the case: the first column shows the opening figures. value(0) gives an
    // empty string when there are no captions, so the check fails without reading past the end.
    ASSERT_EQ(ColumnCaptions(balance).value(0), u"На 31 декабря\r2011 г."_s);
    RecordingTextManager *text = ExportText(balance);
    ASSERT_NE(text, nullptr);
    // A fact variant of years exports period 1 for this same date; the plan has to take period 0.
    EXPECT_EQ(text->CurrentPeriod, 0);
    EXPECT_EQ(text->ExportDate, EncodeDate(2012, 1, 1));
    EXPECT_EQ(text->Date(), u"на 31 декабря 2011 г."_s);
    balance->CreateExportManager(nullptr);

    TReportForm *report = OpenReport();
    ASSERT_NE(report, nullptr);
    text = ExportText(report);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->CurrentPeriod, 0);
    report->CreateExportManager(nullptr);
    // One date from the balance and one from the income statement. Both are the opening date, not
    // 1 April 2012, where period 1 ends.
    EXPECT_EQ(dated, (std::vector<TDateTime>{EncodeDate(2012, 1, 1), EncodeDate(2012, 1, 1)}));
}

TEST_F(StatementExportTest, TheBalanceBefore2011WritesAssetsAndLiabilitiesAsTwoTables)
{
    // Both lines are added before the variant is opened, because LineOf looks them up in the
    // variant further down.
    m_world->AddLine({0, 2520, u"Строка", "E", 252});
    m_world->AddLine({0, 9100, u"Справочно", "E", 910});
    OpenVariant({.From = EncodeDate(2004, 1, 1), .To = EncodeDate(2005, 1, 1)});
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    RecordingTextManager *text = ExportText(form);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(m_exports.Log.first(), u"text.create form.txt"_s);
    EXPECT_EQ(text->CurrentPeriod, 1);
    // The older form prints the first day of the period itself, where the 2011 form prints the day
    // before.
    EXPECT_EQ(text->Date(), u"на 01 января 2004 г."_s);
    EXPECT_EQ(text->FormCode(), u"0710001"_s);
    EXPECT_EQ(text->FooterTail(),
              u"(квалификационный аттестат профессионального; бухгалтера от \"___\" __________ г. № ______)"_s);
    // The argument is the number of the table, the same number the section callback gives a row: 0
    // for assets, 1 for liabilities.
    EXPECT_EQ(text->Titles(0), u"АКТИВ;Код|стр.;На начало|отчетного|периода;На конец|отчетного|периода;"_s);
    EXPECT_EQ(text->Titles(1), u"ПАССИВ;Код|стр.;На начало|отчетного|периода;На конец|отчетного|периода;"_s);
    struct Case {
        qint16 Ident;
        int Section;
        bool Skipped;
    };
    for (const Case &c : {Case{1150, 0, false}, Case{2520, 1, false}, Case{4900, 1, false}, Case{9100, 1, true}}) {
        TKvorItem *line = LineOf(104, 0, c.Ident);
        ASSERT_NE(line, nullptr) << c.Ident;
        // Neither table has the number 7, so a callback that leaves the reference untouched fails
        // for every line.
        int section = 7;
        text->Section(line, section);
        EXPECT_EQ(section, c.Section) << c.Ident;
        EXPECT_EQ(text->Skip(line), c.Skipped) << c.Ident;
    }
    EXPECT_TRUE(text->Skip(nullptr));

    // Before the 2000 forms the date line stays empty.
    OpenVariant({.From = EncodeDate(1999, 1, 1), .To = EncodeDate(2000, 1, 1)});
    form = OpenBalance();
    ASSERT_NE(form, nullptr);
    text = ExportText(form);
    ASSERT_NE(text, nullptr);
    // Qt treats a null and an empty string as equal, so either passes; the callback itself must
    // still be installed.
    EXPECT_EQ(text->Date(), QString());
}

TEST_F(StatementExportTest, TheIncomeStatementNamesThePartOfTheYearItCovers)
{
    OpenVariant({.TimeType = ttQUARTER, .From = EncodeDate(2012, 4, 1), .To = EncodeDate(2013, 1, 1),
                 .Families = kStatements});
    TReportForm *form = OpenReport();
    ASSERT_NE(form, nullptr);
    RecordingTextManager *text = ExportText(form);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(m_exports.Log.first(), u"text.create TTextReportExportManager2011 form.txt"_s);
    EXPECT_EQ(text->Title(), u"Отчет о финансовых результатах"_s);
    EXPECT_EQ(text->Date(), u"за 1-й квартал 2012 г."_s);
    EXPECT_EQ(text->FormNo(), 2);
    EXPECT_EQ(text->FormCode(), u"0710002"_s);
    // The second value column is the same quarter one year earlier, not the quarter before.
    EXPECT_EQ(text->Titles(0), u"Наименование показателя;Код;За 1-й квартал 2012 г.;За 1-й квартал 2011 г.;"_s);

    // A variant that starts in 2005 goes through the factory without a form name and has another
    // title, another date line and other headings.
    OpenVariant({.From = EncodeDate(2005, 1, 1), .To = EncodeDate(2006, 1, 1), .Families = kStatements});
    form = OpenReport();
    ASSERT_NE(form, nullptr);
    text = ExportText(form);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(m_exports.Log.first(), u"text.create form.txt"_s);
    EXPECT_EQ(text->Title(), u"Отчет о прибылях и убытках"_s);
    EXPECT_EQ(text->Date(), u"за период с 1 января по 01 января 2005 г."_s);
    EXPECT_EQ(text->Titles(0),
              u"Наименование показателя;Код|стр.;За отчетный|период;За аналогич-|ный период|прошлого года;"_s);
}

TEST_F(StatementExportTest, TheTableOfAPeriodCarriesTheNamesCodesAndValuesOfTheForm)
{
    m_world->AddLine({0, 1151, u"в том числе здания", "E", 1151});
    m_world->AddLine({0, 1160, u"в том числе сооружения", "E", 11501});
    OpenVariant({.From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1)});
    // Three different values for period 1, columns 0 to 2, so that swapped columns are noticed.
    m_variant->Set(104, 0, 1150, 1, 0, 800.0);
    m_variant->Set(104, 0, 1150, 1, 1, 700.0);
    m_variant->Set(104, 0, 1150, 1, 2, 600.0);
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->ExportToWord(&m_exports.Document));
    const TExportInfoStruct &info = m_exports.LastInfo;
    // Six columns are the three fixed ones plus the three dates named further down.
    EXPECT_EQ(info.EIColCount, 6);
    EXPECT_EQ(info.EIFixedCols, 3);
    EXPECT_EQ(info.EIRange, 1);
    EXPECT_EQ(info.EIStdCols, 1);
    EXPECT_EQ(info.EIPeriod, 3);
    // Tests this one bit, so other flags may change freely.
    EXPECT_NE(info.EIFlags & 2, 0u);
    ASSERT_TRUE(info.EIOnGetFixedNames);
    EXPECT_EQ(info.EIOnGetFixedNames(nullptr), (QStringList{u"Пояснения"_s, u"Наименование показателя"_s, u"Код"_s}));
    ASSERT_TRUE(info.EIOnGetSubNames);
    EXPECT_EQ(info.EIOnGetSubNames(nullptr),
              (QStringList{u"На 31 декабря\n2011 г."_s, u"На 31 декабря\n2010 г."_s, u"На 31 декабря\n2009 г."_s}));

    ASSERT_TRUE(info.EIOnFillBody);
    // The layout is built from the window's own counts, and it must outlive the master, which is
    // given its address.
    FakeExportRowsOwner layout = FakeExportRowsOwner::Periods(info.EIStdCols, info.EIPeriod, info.EIFixedCols);
    TExportMaster master(&layout);
    info.EIOnFillBody(&master);
    // Finds a row by identifier, since its position depends on which lines are exported. Returns
    // null for a line that was not written, so callers assert before using it.
    auto row = [&](qint16 Ident) -> TExportReflector * {
        for (int k = 0; k < master.Count(); ++k)
            if (master.GetReflectors(k)->IdentNo() == Ident)
                return master.GetReflectors(k);
        return nullptr;
    };
    ASSERT_NE(row(1150), nullptr);
    // Index 0 is the name and 1 the code, so these indexes do not match the list of fixed names
    // above, which starts with the notes column.
    EXPECT_EQ(row(1150)->Names(0), u"Основные средства"_s);
    EXPECT_EQ(row(1150)->Names(1), u" 1150"_s);
    EXPECT_DOUBLE_EQ(row(1150)->Data(1, 0).ToDouble(), 800.0);
    EXPECT_DOUBLE_EQ(row(1150)->Data(1, 1).ToDouble(), 700.0);
    EXPECT_DOUBLE_EQ(row(1150)->Data(1, 2).ToDouble(), 600.0);
    // Only a line whose identifier is a multiple of ten writes its code.
    ASSERT_NE(row(1151), nullptr);
    // 1151 leaves a remainder of 1, so its code stays out. 1160 passes by its identifier, although
    // its code 11501 is not a multiple of ten.
    EXPECT_EQ(row(1151)->Names(1), QString());
    // A code of five digits as the window shows it.
    ASSERT_NE(row(1160), nullptr);
    EXPECT_EQ(row(1160)->Names(1), u" 1150.1"_s);
}

} // namespace

// The sheet of a statement has the row that names its columns: the name and
// code columns and each value column by the date or period it shows, as the
// window's own column captions read, in a fact and in a plan variant.
TEST_F(StatementExportTest, TheSheetOfAStatementNamesThePeriodOfEachColumn)
{
    struct TCase {
        const char *Name;
        InputVariantRecipe Recipe;
        bool Balance;
        QString Header;
    };
    // The plans start on 1 April 2012 and run in quarters, yet they expect the same headers as the
    // fact variants of years, because they show the opening figures.
    const TCase cases[] = {
        {"fact balance",
         {.From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1), .Families = kStatements},
         true,
         u"Пояснения|Наименование показателя|Код|На 31 декабря 2011 г.|На 31 декабря 2010 г.|На 31 декабря 2009 г."_s},
        {"fact income statement",
         {.From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1), .Families = kStatements},
         false,
         u"Пояснения|Наименование показателя|Код|За 2011 г.|За 2010 г."_s},
        // Quarters: the statements of a plan show its opening figures, at 31 December 2011.
        {"plan balance",
         {.IsFact = false, .TimeType = ttQUARTER, .From = EncodeDate(2012, 4, 1), .To = EncodeDate(2013, 1, 1),
          .ProjectType = ptPlan, .Families = kStatements},
         true,
         u"Пояснения|Наименование показателя|Код|На 31 декабря 2011 г.|На 31 декабря 2010 г.|На 31 декабря 2009 г."_s},
        {"plan income statement",
         {.IsFact = false, .TimeType = ttQUARTER, .From = EncodeDate(2012, 4, 1), .To = EncodeDate(2013, 1, 1),
          .ProjectType = ptPlan, .Families = kStatements},
         false,
         u"Пояснения|Наименование показателя|Код|За 2011 г.|За 2010 г."_s},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        OpenVariant(c.Recipe);
        // The cast gives both branches one pointer type, which the conditional operator needs.
        TFinInputForm *form = c.Balance ? static_cast<TFinInputForm *>(OpenBalance()) : OpenReport();
        ASSERT_NE(form, nullptr);
        // The captions the window itself shows over its value columns.
        QStringList shown;
        // Captions contain carriage returns. Joining the words with single blanks gives the same
        // shape SheetRows produces, so one expected string serves both.
        for (const QString &caption : ColumnCaptions(form))
            shown << caption.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts).join(u' ');
        // Window and sheet are compared with the header separately, so a failure shows which of
        // them is off.
        EXPECT_EQ(u"Пояснения|Наименование показателя|Код|"_s + shown.join(u'|'), c.Header);
        const QStringList rows = SheetRows(form);
        EXPECT_EQ(RowStartingWith(rows, u"Пояснения"_s), c.Header) << rows.join(u'\n').toStdString();
    }
}
