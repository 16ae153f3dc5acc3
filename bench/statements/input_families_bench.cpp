// One edited cell of the balance sheet of a monthly fact variant of 120
// periods, next to a full evaluation of the same variant. The balance sheet
// and the income statement hold a full set of lines (sections, totals,
// checks) over a catalogue built here; after an edit the balance family is
// evaluated over the edited period with its checks, as the input window
// does it. The closing lines give both times and their ratio.

#include "common/BenchSupport.h"
#include "core/FinCalendars.h"
#include "core/MessageService.h"
#include "reported/ReportedClasses.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "shell/ShellClasses.h"
#include "statements/FinBalanceFamilies.h"
#include "statements/FinGlobalItems.h"
#include "statements/FinReportFamilies.h"
#include "statements/StatementClasses.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace {

constexpr int kEditedPeriod = 60;

// Fills the global family with lines and their formulas. The order matters: Formula looks its line
// up by group and ident, so Line has to add that line first. Arguments are written as group_ident
// and parted by spaces, such as "0_1110 0_1120".
class Catalogue
{
public:
    explicit Catalogue(TProjectManager &Manager)
    {
        // Six dates, matching the six passes over e in Line and Formula. The nested choice picks
        // the month: July 1996, April 2000, February 2011, and January for 2004, 2007 and 2013.
        for (int y : {1996, 2000, 2004, 2007, 2011, 2013})
            Manager.FinCalendar()->AddDate(EncodeDate(y, y == 2000 ? 4 : y == 2011 ? 2 : y == 1996 ? 7 : 1, 1), 0);
        FFamily = new TFinGlobalInFamily(Manager.GetFamilyManager());
        // Balance: two asset and three liability sections of nine lines each.
        QStringList assets, liabilities;
        for (int section = 1; section <= 5; ++section) {
            const qint16 total = qint16(1000 + section * 100);
            QStringList parts;
            for (int k = 1; k <= 9; ++k) {
                const qint16 ident = qint16(total + k * 10);
                Line(0, ident, "E");
                parts << QStringLiteral("0_%1").arg(ident);
            }
            Line(0, total, "C");
            Formula(0, total, 0, 1, parts.join(u' '));
            // The first line of each section is checked against two sub-lines.
            Line(0, qint16(total + 11), "E");
            Line(0, qint16(total + 12), "E");
            Formula(0, qint16(total + 10), 1, 1, QStringLiteral("0_%1 0_%2").arg(total + 11).arg(total + 12));
            (section <= 2 ? assets : liabilities) << QStringLiteral("0_%1").arg(total);
        }
        // The closing lines take section totals as arguments, not single lines: 1600 names 1100
        // and 1200, while 1700 names 1300, 1400 and 1500.
        Line(0, 1600, "CA");
        Formula(0, 1600, 0, 1, assets.join(u' '));
        Line(0, 1700, "CP");
        Formula(0, 1700, 0, 1, liabilities.join(u' '));
        // Income statement: forty entered lines and a result line.
        QStringList income;
        for (int k = 1; k <= 40; ++k) {
            Line(1, qint16(2000 + k * 10), "E");
            income << QStringLiteral("1_%1").arg(2000 + k * 10);
        }
        Line(1, 2500, "C");
        Formula(1, 2500, 0, 1, income.join(u' '));
        Line(0, 1220, "E");
    }

private:
    // Names are stored for all six indexes, while flags, code, level and order are set at index 0.
    // Code and order both equal the ident.
    void Line(qint16 Group, qint16 Ident, const char *Flags)
    {
        auto *line = new TFinGlobalInpItem(FFamily);
        line->SetGroupNo(Group);
        line->SetIdentNo(Ident);
        for (int e = 0; e < 6; ++e)
            line->XSetName(e, QStringLiteral("Статья %1").arg(Ident));
        line->LoadFlags(0, QString::fromLatin1(Flags));
        line->XSetCode(0, Ident);
        line->XSetLevel(0, 1);
        line->XSetOrder(0, Ident);
    }
    void Formula(qint16 Group, qint16 Ident, int Type, int Number, const QString &Args)
    {
        // The result is used without a test, so the line must already be in the family. The same
        // formula is then set for each of the line's six dates.
        auto *line = dynamic_cast<TFinGlobalInpItem *>(FFamily->FindItemWord(Group, Ident));
        for (int e = 0; e < 6; ++e)
            line->SetFormula(line->GetDate(e), Type, Args, Number, QString(), QString());
    }
    TFinGlobalInFamily *FFamily;
};

// Builds the catalogue first, then a variant with the two input families, fills it with values and
// evaluates it once. Both benchmarks work on this one variant. The catalogue object keeps a plain
// pointer to a family made with the manager's family manager, so it is declared after the manager
// and goes first on destruction.
struct Fixture {
    Fixture()
    {
        RegisterStatementClasses();
        RegisterReportedClasses();
        RegisterShellClasses();
        manager = std::make_unique<TProjectManager>();
        catalogue = std::make_unique<Catalogue>(*manager);
        variant = new TProject(manager.get());
        TProjectCreateStruct record;
        KvorInitProjectCreateStruct(&record);
        record.PrjEntType = 1;
        record.PrjEntNum = 1;
        record.PrjVarNum = 1;
        record.PrjEntName.Set(u"Предприятие");
        record.PrjIsFact = -1;
        record.PrjTimeType = ttMONTH;
        record.PrjFromTime = EncodeDate(2014, 2, 1);
        // Both end months count: 11 months of 2014, 108 for 2015 to 2023, and January 2024 make
        // 120.
        record.PrjToTime = EncodeDate(2024, 1, 1); // 120 months
        record.PrjActivityType = 1;
        record.PrjScaleValue = 1000;
        record.PrjScaleID = 1;
        record.PrjCurrencyCode = 643;
        variant->CreateParam(&record);
        variant->Init(nullptr);
        variant->CreateNewKvorObject(QStringLiteral("TFinBalanceInputFamily"));
        variant->CreateNewKvorObject(QStringLiteral("TFinReportInputFamily"));
        // The families are sorted and parsed after both have been created and before values are
        // written or anything is evaluated.
        variant->SortFamilies();
        variant->ParseFamilies();
        balance = variant->GetFamilies(104);
        // Values everywhere; the year-begin columns repeat the year-ends.
        for (TFamily *family : {balance, variant->GetFamilies(105)})
            for (int k = 0; k < family->GetCount(); ++k)
                if (auto *line = dynamic_cast<TFinLocalInpItem *>(family->GetItems(k)))
                    for (int p = 0; p <= variant->GetRange(); ++p)
                        for (int c = 0; c < 2; ++c)
                            line->SetFinData(p, c, Currency::FromInt((line->GetIdentNo() % 97 + 1) * (p + 1) * 10));
        edited = dynamic_cast<TFinLocalInpItem *>(balance->FindItemWord(0, 1120));
        // One evaluation up front, so the first timed edit meets a variant that has already been
        // evaluated as a whole.
        Full();
    }
    // Marks the lines of both families as modified before recalculating from period 0 to the end
    // of the range. The marks are set again on every call, so a repeated pass starts from the same
    // state as the first and not from lines left unmarked.
    void Full()
    {
        for (TFamily *family : {balance, variant->GetFamilies(105)})
            for (int k = 0; k < family->GetCount(); ++k)
                if (auto *line = dynamic_cast<TFinLocalBaseItem *>(family->GetItems(k)))
                    line->SetModified(true);
        variant->RecalcProject(-1, 0, variant->GetRange());
    }
    std::unique_ptr<TProjectManager> manager;
    std::unique_ptr<Catalogue> catalogue;
    TProject *variant = nullptr;
    TFamily *balance = nullptr;
    TFinLocalInpItem *edited = nullptr;
};

// Built on the first call, after main has created the application object. Edits made by one
// benchmark stay in the variant for the next.
Fixture &Data()
{
    static Fixture fixture;
    return fixture;
}

void BM_EditOneCell(benchmark::State &state)
{
    Fixture &f = Data();
    int n = 0;
    for (auto _ : state) {
        // The amount runs through 1001 to 1006 and then 1000, so two successive passes never write
        // the same value: the seventh writes 1000, the eighth 1001.
        f.edited->SetFinData(kEditedPeriod, 0, Currency::FromInt(1000 + (++n % 7)));
        f.edited->SetModify();
        // Start and end are the same period, and the call goes to the balance family alone; the
        // income statement is left out of this figure.
        f.balance->Evaluate(kEditedPeriod, kEditedPeriod);
    }
    state.counters["errors"] = f.balance->GetErrorCount();
}
BENCHMARK(BM_EditOneCell)->Unit(benchmark::kMillisecond);

void BM_EvaluateVariant(benchmark::State &state)
{
    Fixture &f = Data();
    // Setting the modified marks is part of Full, so its cost is included in the measured time.
    for (auto _ : state)
        f.Full();
    state.counters["warnings"] = f.balance->GetWarningCount();
}
BENCHMARK(BM_EvaluateVariant)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The keys must match the benchmark function names. The summary needs both figures above zero,
    // which also keeps the division valid; 0.5 ms against 50 ms would print a ratio of 0.0100.
    const double edit = reporter.Milliseconds["BM_EditOneCell"];
    const double full = reporter.Milliseconds["BM_EvaluateVariant"];
    if (edit > 0 && full > 0)
        std::printf("\nA monthly fact variant of 120 periods, %d balance and %d income statement lines:\n"
                    "  one edited cell (balance evaluated and checked over its period) %9.3f ms\n"
                    "  full evaluation of the variant                                  %9.3f ms\n"
                    "  ratio                                                           %9.4f\n",
                    Data().balance->GetCount(), Data().variant->GetFamilies(105)->GetCount(), edit, full, edit / full);
    benchmark::Shutdown();
    return 0;
}
