// The workloads the program is measured by, each beside its baseline in one
// run, on a monthly production plan of 120 periods from the shipped template
// with 500 rows: 100 products, 150 variable expense rows and 150 material
// rows (each with a norm for every product), 50 fixed assets and 50 loans.
// - one produced quantity typed into the open production window in period
//   60 and in period 1 (the editor, the reflector, the evaluation the edit
//   starts, every open window refreshed), each beside a loop that evaluates
//   only the rows the edit changes, over the periods it changes them in
//   (found once by comparing every stored matrix before and after the edit)
//   (goals: at most 0.1 of that loop in period 60 and 0.2 in period 1);
// - on a small sparse plan besides (40 products, 40 cost rows each holding
//   the norms of two products, the fixed costs shared by the quantity made),
//   a produced quantity typed into its production window and a material's
//   purchase price typed in period 60: what an edit costs when it reaches
//   few products' costing (no baseline; compared between builds);
// - a full evaluation of the variant, warm (the variant evaluated before),
//   and the first evaluation of a variant just opened, each per norm of a
//   product and period, beside as many multiply-adds of a norm by a quantity
//   over flat arrays of doubles with no model around them (goal: at most 30
//   times that);
// - the plan's file loaded with a warm heap, beside a plain read of its
//   bytes into one reused buffer from the page cache (goal: within 2x);
// - the largest open window exported to .xlsx, beside the writer library
//   writing the same cells with the same formats alone (goal: within 1.5x);
// - the program started as a process to its idle main window, beside a bare
//   Qt Widgets process showing a main window with a multi-document area,
//   both offscreen in a home folder of their own (goal: within 1.5x).
// Each pair runs interleaved, the measured side then its baseline, in
// several rounds (five, or JOURNEYS_ROUNDS when that asks for more), so that
// a busy spell of the machine falls on both sides; the closing table gives
// each pair's least and median over the rounds, their ratios and the goal,
// which holds for the ratio of the medians.

#include "common/BenchMain.h"
#include "common/BenchSupport.h"
#include "common/PlanTyping.h"
#include "common/ProcessStartUpBench.h"

#include "core/AppConfig.h"
#include "core/FamilyEvaluation.h"
#include "core/PrivateMessages.h"
#include "core/StreamFormat.h"
#include "core/ViewKinds.h"
#include "economics/CostItems.h"
#include "economics/MatResourceItems.h"
#include "economics/ui/PlanProductViews.h"
#include "exchange/ZxExcelExporters.h"
#include "exchange/ZxWorkbooks.h"
#include "shell/FamilySets.h"
#include "mainwindow/ui/ProgramStartUps.h"
#include "views/PrimaryForms.h"
#include "views/ViewMgrs.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <regex>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kProducts = 100;
constexpr int kExpenseRows = 150;
constexpr int kMaterialRows = 150;
constexpr int kAssets = 50;
constexpr int kLoans = 50;
// The windows open while a cell is typed: production, costs, materials.
constexpr quint16 kOpenViews[] = {kPlanProductView, VkPromExpenses, VkPlanMatResources};

// The cells of an exported sheet as the writer library takes them.
struct RawCell {
    int Row, Col, Format;
    double Value;
    std::string Text;
    bool Number;
};

// A row whose stored figures an edit changed, with the first and the last
// period in which some field of it changed.
struct ChangedRow {
    TKvorItem *Row;
    int From, To, Cells;
};

// The stored matrix of every row of every family, in family order.
using MatrixSnapshot = std::vector<std::pair<TKvorItem *, std::vector<Currency>>>;

MatrixSnapshot SnapshotOf(TProject *Variant)
{
    MatrixSnapshot rows;
    for (int f = 0; f < Variant->GetCount(); ++f)
        if (auto *family = dynamic_cast<TKvorHostObject *>(Variant->GetItems(f)))
            for (int k = 0; k < family->GetCount(); ++k)
                if (auto *item = dynamic_cast<TKvorItem *>(family->GetItems(k)); item && item->HasMatrix()) {
                    const Currency *data = item->MatrixData();
                    rows.emplace_back(item, std::vector<Currency>(data, data + item->MatrixFields() * item->MatrixColumns()));
                }
    return rows;
}

std::vector<ChangedRow> ChangesBetween(const MatrixSnapshot &Before, const MatrixSnapshot &After)
{
    std::vector<ChangedRow> changed;
    for (size_t r = 0; r < std::min(Before.size(), After.size()); ++r) {
        const auto &[row, before] = Before[r];
        const std::vector<Currency> &after = After[r].second;
        if (After[r].first != row || before == after)
            continue;
        const int columns = row->MatrixColumns();
        ChangedRow entry{row, columns, -1, 0};
        for (size_t i = 0; i < std::min(before.size(), after.size()); ++i)
            if (before[i] != after[i]) {
                const int period = int(i) % columns;
                entry.From = std::min(entry.From, period);
                entry.To = std::max(entry.To, period);
                ++entry.Cells;
            }
        if (entry.Cells > 0)
            changed.push_back(entry);
    }
    return changed;
}

// The small sparse plan: 40 products, 20 variable expense and 20 material
// rows, each row holding the norms of two neighbouring products, the fixed
// costs shared by the quantity made; no assets or loans.
constexpr int kSparseProducts = 40;
constexpr int kSparseExpenseRows = 20;
constexpr int kSparseMaterialRows = 20;

struct Fixture {
    explicit Fixture(bool Sparse = false)
    {
        // The program's data and classes are set up once for both plans.
        static const bool unitsReady = [this] {
            AppConfig::InitApplicationData(dir.path());
            InitProgramUnits();
            return true;
        }();
        (void)unitsReady;
        LoadPrjManagerInfo(&manager);
        variant = PlanBuilders::NewProductionPlan(&manager);
        if (!variant)
            return;
        if (Sparse) {
            edited = PlanBuilders::AddProducts(variant, kSparseProducts, kSparseProducts / 2);
            PlanBuilders::AddExpenseRows(variant, kSparseExpenseRows);
            PlanBuilders::AddMaterialRows(variant, kSparseMaterialRows);
            int row = 0;
            if (TKvorHostObject *costs = variant->GetFamilies(21))
                for (int k = 0; k < costs->GetCount(); ++k)
                    if (auto *expense = dynamic_cast<TExpensesItem *>(costs->GetItems(k));
                        expense && expense->GetIdentNo() >= 1000 && expense->GetMasterList() &&
                        expense->GetMasterList()->GetCount() > 0) {
                        PlanBuilders::KeepNormsOf(expense, 2 * row % kSparseProducts, 2);
                        if (!priced && dynamic_cast<TMatResourcesItem *>(expense) && 2 * row % kSparseProducts == 0)
                            priced = dynamic_cast<TMatResourcesItem *>(expense);
                        ++row;
                    }
            variant->SetCostSharing(icmCOUNT);
        } else {
            edited = PlanBuilders::AddProducts(variant, kProducts, kProducts / 2);
            PlanBuilders::AddExpenseRows(variant, kExpenseRows);
            PlanBuilders::AddMaterialRows(variant, kMaterialRows);
            PlanBuilders::AddAssets(variant, kAssets);
            PlanBuilders::AddLoans(variant, kLoans);
        }
        variant->SortFamilies();
        variant->ParseFamilies();
        Evaluate(variant);
        fileName = dir.path() + QStringLiteral("/000001.pln");
        variant->SaveToFile(fileName);
        fileSize = QFile(fileName).size();
        views.reset(CreateViewManager(variant));
        manager.SetViewManagers(manager.IndexOfProject(variant), views.get());
        for (quint16 kind : kOpenViews) {
            auto *form = FormFromParam(views->Perform(VmOpenView, kind, 0));
            if (!form)
                continue;
            form->resize(1200, 600);
            form->show();
            QCoreApplication::processEvents();
            if (kind == kPlanProductView)
                products = dynamic_cast<TPlanProductForm *>(form);
            int rows = 0;
            for (TQivDrawGrid *grid : form->findChildren<TQivDrawGrid *>())
                rows += grid->RowCount();
            if (!largest || rows > largestRows) {
                largest = form;
                largestRows = rows;
            }
        }
    }
    ~Fixture()
    {
        if (views) {
            manager.SetViewManagers(manager.IndexOfProject(variant), nullptr);
            views.reset();
        }
    }
    static void Evaluate(TProject *Variant) { PlanBuilders::EvaluateVariant(Variant); }
    void EvaluateEverything() { PlanBuilders::RecalcEverything(variant); }
    void Type(int P, const QString &Text) { PlanBuilders::TypeQuantity(products, edited, P, Text); }
    // The purchase price of the sparse plan's first material typed in
    // period P, evaluated as the materials window evaluates a typed figure.
    void TypePrice(int P, Currency Price)
    {
        TKvorItem *supplier = priced && priced->SupplierCount() > 0 ? priced->Supplier(0) : nullptr;
        if (!supplier)
            return;
        supplier->SetData(Price, P, 8);
        variant->SetInUse(true);
        {
            const TTypedFigureEvaluation typed;
            EvaluateFamiliesFrom(variant, supplier->GetFamilyNo(), P, variant->GetRange());
        }
        variant->SetInUse(false);
    }
    // The rows a figure typed in period P changes, and the periods it
    // changes them in: the figure is typed twice, the second time with
    // every matrix compared before and after.
    const std::vector<ChangedRow> &ChangedBy(int P)
    {
        auto known = changedBy.find(P);
        if (known != changedBy.end())
            return known->second;
        Type(P, QStringLiteral("200"));
        const MatrixSnapshot before = SnapshotOf(variant);
        Type(P, QStringLiteral("201"));
        return changedBy[P] = ChangesBetween(before, SnapshotOf(variant));
    }
    // Each changed row's own evaluation over the periods the edit changed
    // it in, in family order: what an edit costs that computes only what
    // it changes.
    void EvaluateChanged(const std::vector<ChangedRow> &Rows)
    {
        variant->SetInUse(true);
        for (const ChangedRow &row : Rows)
            row.Row->Evaluate(std::max(row.From, 1), std::max(row.To, 1));
        variant->SetInUse(false);
    }
    // The norms of products in the plan's expense and material rows.
    int NormLinks() const
    {
        int links = 0;
        if (TKvorHostObject *costs = variant->GetFamilies(21))
            for (int k = 0; k < costs->GetCount(); ++k)
                if (auto *row = dynamic_cast<TExpensesItem *>(costs->GetItems(k)))
                    if (TMasterObject *list = row->GetMasterList())
                        links += list->GetCount();
        return links;
    }
    // The largest window through the program's export into a workbook.
    bool ExportLargest(TZxExcelExporter &Exporter, const QString &File)
    {
        Exporter.SetFileName(QString());
        largest->Perform(VmExportToExcel, 0, reinterpret_cast<intptr_t>(&Exporter));
        return Exporter.WriteWorkbook(File).isEmpty();
    }
    // The cells and formats the export made, for the writer library alone.
    void TakeRawCells()
    {
        TZxExcelExporter exporter;
        if (!ExportLargest(exporter, dir.path() + QStringLiteral("/first.xlsx")))
            return;
        TZxWorkbook &book = exporter.Workbook();
        if (book.SheetCount() == 0)
            return;
        const TZxWorksheet &sheet = book.Sheet(book.SheetCount() - 1);
        // Taken anew each time the benchmark runs, not added to the last take.
        styles.clear();
        rawCells.clear();
        widths.clear();
        for (int s = 0; s < book.StyleCount(); ++s)
            styles.push_back(book.Style(s));
        sheet.ForEachCell([&](int Col, int Row, const TZxCellData &Cell) {
            RawCell raw{Row, Col, Cell.Style, Cell.Value, {}, Cell.Type == zctNumber};
            if (!raw.Number)
                raw.Text = sheet.Data(Cell).toStdString();
            rawCells.push_back(std::move(raw));
        });
        for (const auto &[col, width] : sheet.ColWidths().asKeyValueRange())
            widths.emplace_back(col, width);
    }
    bool WriteRaw(const QByteArray &File) const
    {
        lxw_workbook *book = workbook_new(File.constData());
        lxw_worksheet *ws = workbook_add_worksheet(book, nullptr);
        std::vector<lxw_format *> formats;
        for (const TZxStyle &style : styles) {
            lxw_format *format = workbook_add_format(book);
            if (style.Bold)
                format_set_bold(format);
            format_set_font_size(format, style.FontSize);
            if (!style.NumberFormat.isEmpty())
                format_set_num_format(format, style.NumberFormat.toUtf8().constData());
            if (style.Indent)
                format_set_indent(format, uint8_t(style.Indent));
            if (style.WrapText)
                format_set_text_wrap(format);
            if (style.Borders[0].LineStyle != xllsNone || style.Borders[1].LineStyle != xllsNone)
                format_set_border(format, LXW_BORDER_THIN);
            formats.push_back(format);
        }
        for (const RawCell &cell : rawCells) {
            lxw_format *format = cell.Format >= 0 && size_t(cell.Format) < formats.size() ? formats[size_t(cell.Format)] : nullptr;
            if (cell.Number)
                worksheet_write_number(ws, lxw_row_t(cell.Row), lxw_col_t(cell.Col), cell.Value, format);
            else
                worksheet_write_string(ws, lxw_row_t(cell.Row), lxw_col_t(cell.Col), cell.Text.c_str(), format);
        }
        for (const auto &[col, width] : widths)
            worksheet_set_column(ws, lxw_col_t(col), lxw_col_t(col), width / 7.0, nullptr);
        return workbook_close(book) == LXW_NO_ERROR;
    }

    QTemporaryDir dir;
    QString fileName;
    qint64 fileSize = 0;
    TProjectManager manager;
    TProject *variant = nullptr;
    std::unique_ptr<TViewManager> views;
    TPlanProductForm *products = nullptr;
    TPlanProductItem *edited = nullptr;
    TMatResourcesItem *priced = nullptr;
    TPrimaryForm *largest = nullptr;
    int largestRows = 0;
    std::vector<TZxStyle> styles;
    std::vector<RawCell> rawCells;
    std::vector<std::pair<int, int>> widths;
    std::map<int, std::vector<ChangedRow>> changedBy;
};

// Made on first use and freed before the application object goes.
std::unique_ptr<Fixture> &Holder()
{
    static std::unique_ptr<Fixture> fixture;
    return fixture;
}

Fixture *Data(benchmark::State &state)
{
    if (!Holder())
        Holder() = std::make_unique<Fixture>();
    if (!Holder()->products) {
        state.SkipWithError("the plan or its windows could not be made");
        return nullptr;
    }
    return Holder().get();
}

void BM_FullEvaluation(benchmark::State &state)
{
    Fixture *f = Data(state);
    if (!f)
        return;
    for (auto _ : state)
        f->EvaluateEverything();
    state.counters["rows"] = kProducts + kExpenseRows + kMaterialRows + kAssets + kLoans;
    state.counters["norm_periods"] = double(f->NormLinks()) * f->variant->GetRange();
}
BENCHMARK(BM_FullEvaluation)->Unit(benchmark::kMillisecond);

// The physical floor of the evaluation's main work: as many multiply-adds of
// a norm by a product's quantity as the plan holds norm-periods, each link's
// norms and each product's quantities a contiguous array of doubles by
// period, summed into its cost row's array, with no model around them.
void BM_PhysicalNormSums(benchmark::State &state)
{
    Fixture *f = Data(state);
    if (!f)
        return;
    const size_t periods = size_t(f->variant->GetRange());
    const size_t links = size_t(f->NormLinks());
    const size_t rows = (links + kProducts - 1) / kProducts;
    std::vector<double> norms(links * periods), quantities(size_t(kProducts) * periods), sums(rows * periods);
    for (size_t i = 0; i < norms.size(); ++i)
        norms[i] = 0.25 + double(i % 13) * 0.125;
    for (size_t i = 0; i < quantities.size(); ++i)
        quantities[i] = 100.0 + double(i % 17);
    for (auto _ : state) {
        std::fill(sums.begin(), sums.end(), 0.0);
        for (size_t l = 0; l < links; ++l) {
            const double *norm = norms.data() + l * periods;
            const double *quantity = quantities.data() + (l % kProducts) * periods;
            double *sum = sums.data() + (l / kProducts) * periods;
            for (size_t t = 0; t < periods; ++t)
                sum[t] += norm[t] * quantity[t];
        }
        benchmark::DoNotOptimize(sums.data());
        benchmark::ClobberMemory();
    }
    state.counters["norm_periods"] = double(links * periods);
}
BENCHMARK(BM_PhysicalNormSums)->Unit(benchmark::kMillisecond);

// The argument is the period typed into.
void BM_TypedCell(benchmark::State &state)
{
    Fixture *f = Data(state);
    if (!f)
        return;
    const int period = int(state.range(0));
    // Kept across repetitions: each round types a figure other than the one
    // in the cell, or the editor would take no edit.
    static int round = 0;
    for (auto _ : state)
        f->Type(period, QString::number(200 + (++round % 2)));
    state.counters["windows"] = f->views->Count();
}
BENCHMARK(BM_TypedCell)->Arg(60)->Arg(1)->Unit(benchmark::kMillisecond);

// Made on first use and freed before the application object goes.
std::unique_ptr<Fixture> &SparseHolder()
{
    static std::unique_ptr<Fixture> fixture;
    return fixture;
}

Fixture *SparseData(benchmark::State &state)
{
    if (!SparseHolder())
        SparseHolder() = std::make_unique<Fixture>(true);
    if (!SparseHolder()->products || !SparseHolder()->priced) {
        state.SkipWithError("the sparse plan or its windows could not be made");
        return nullptr;
    }
    return SparseHolder().get();
}

// Runs Edit on the sparse plan once an iteration, in the period the
// argument gives, each time with a figure other than the one before.
template <class E>
void EditSparse(benchmark::State &state, E &&Edit)
{
    Fixture *f = SparseData(state);
    if (!f)
        return;
    const int period = int(state.range(0));
    static int round = 0;
    for (auto _ : state)
        Edit(*f, period, ++round % 2);
}

// A produced quantity typed into the sparse plan's production window.
void BM_TypedCellSparse(benchmark::State &state)
{
    EditSparse(state, [](Fixture &F, int P, int Odd) { F.Type(P, QString::number(200 + Odd)); });
}
BENCHMARK(BM_TypedCellSparse)->Arg(60)->Unit(benchmark::kMillisecond);

// A material's purchase price typed in the sparse plan: its row holds the
// norms of two products of forty.
void BM_TypedPriceSparse(benchmark::State &state)
{
    EditSparse(state, [](Fixture &F, int P, int Odd) { F.TypePrice(P, Currency::FromInt(30 + Odd)); });
}
BENCHMARK(BM_TypedPriceSparse)->Arg(60)->Unit(benchmark::kMillisecond);

void BM_ChangedRowsOnly(benchmark::State &state)
{
    Fixture *f = Data(state);
    if (!f)
        return;
    const std::vector<ChangedRow> &rows = f->ChangedBy(int(state.range(0)));
    for (auto _ : state)
        f->EvaluateChanged(rows);
    int cells = 0;
    for (const ChangedRow &row : rows)
        cells += row.Cells;
    state.counters["rows"] = double(rows.size());
    state.counters["cells"] = cells;
}
BENCHMARK(BM_ChangedRowsOnly)->Arg(60)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RawRead(benchmark::State &state)
{
    Fixture *f = Data(state);
    if (!f)
        return;
    // One buffer for every round, its pages made before the timing, and the
    // file in the page cache after a first read: the bytes' cost alone.
    std::vector<char> buffer(size_t(f->fileSize) + 1, '\0');
    const auto readAll = [&] {
        QFile file(f->fileName);
        return file.open(QIODevice::ReadOnly) && file.read(buffer.data(), qint64(buffer.size())) == f->fileSize;
    };
    if (!readAll()) {
        state.SkipWithError("the plan's file could not be read");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(readAll());
        benchmark::ClobberMemory();
    }
    state.counters["file_MB"] = double(f->fileSize) / 1e6;
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

// The steps of opening a variant from the list, into the program's own
// project manager, up to its evaluation: reading, parsing and linking. The
// variant is left in use, for FinishOpening.
TProject *ReadVariant(TProjectManager &Manager, const QString &File)
{
    auto *p = new TProject(&Manager);
    p->LoadFromFile(File);
    const TStreamFormatVersionGuard reading(p->FileFormatVersion());
    p->SetSorted(false);
    KvorCreateFamilies(p);
    KvorDropExtraFamilies(p);
    p->SortFamilies();
    p->Init(nullptr);
    p->SetInUse(true);
    p->ParseFamilies();
    return p;
}

// The last step of opening: the evaluation when Evaluate is set.
void FinishOpening(TProject *P, bool Evaluate)
{
    if (Evaluate)
        P->EvaluateAll();
    P->SetInUse(false);
}

TProject *OpenVariant(TProjectManager &Manager, const QString &File, bool Evaluate)
{
    TProject *p = ReadVariant(Manager, File);
    FinishOpening(p, Evaluate);
    return p;
}

// The evaluation that opening a variant runs, on a variant just read: what
// a user waits for after the file is read, with nothing kept from an
// evaluation before.
void BM_FirstEvaluation(benchmark::State &state)
{
    Fixture *f = Data(state);
    if (!f)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        TProject *p = ReadVariant(f->manager, f->fileName);
        state.ResumeTiming();
        FinishOpening(p, true);
        state.PauseTiming();
        delete p;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstEvaluation)->Unit(benchmark::kMillisecond);

void BM_LoadAndEvaluate(benchmark::State &state)
{
    Fixture *f = Data(state);
    if (!f)
        return;
    // The variant goes again after each round.
    for (auto _ : state) {
        TProject *p = OpenVariant(f->manager, f->fileName, true);
        benchmark::DoNotOptimize(p->GetCount());
        state.PauseTiming();
        delete p;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadAndEvaluate)->Unit(benchmark::kMillisecond);

// The loading part of the pair alone: reading, parsing and linking, no evaluation.
void BM_LoadOnly(benchmark::State &state)
{
    Fixture *f = Data(state);
    if (!f)
        return;
    for (auto _ : state) {
        TProject *p = OpenVariant(f->manager, f->fileName, false);
        benchmark::DoNotOptimize(p->GetCount());
        state.PauseTiming();
        delete p;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadOnly)->Unit(benchmark::kMillisecond);

void BM_ExportLargestWindow(benchmark::State &state)
{
    Fixture *f = Data(state);
    if (!f)
        return;
    const QString file = f->dir.path() + QStringLiteral("/window.xlsx");
    // One export before the timing, as the writer alone has had one: the
    // first grows the heap, which later ones reuse.
    {
        TZxExcelExporter warm;
        f->ExportLargest(warm, file);
    }
    for (auto _ : state) {
        TZxExcelExporter exporter;
        if (!f->ExportLargest(exporter, file))
            state.SkipWithError("export failed");
    }
    state.counters["rows"] = f->largestRows;
    // A copy of the workbook, to compare the parts that one build and another write.
    const QString keep = qEnvironmentVariable("JOURNEYS_KEEP_XLSX");
    if (!keep.isEmpty()) {
        QFile::remove(keep);
        QFile::copy(file, keep);
    }
}
BENCHMARK(BM_ExportLargestWindow)->Unit(benchmark::kMillisecond);

void BM_WriterLibraryAlone(benchmark::State &state)
{
    Fixture *f = Data(state);
    if (!f)
        return;
    f->TakeRawCells();
    const QByteArray file = (f->dir.path() + QStringLiteral("/raw.xlsx")).toUtf8();
    f->WriteRaw(file);
    for (auto _ : state)
        if (!f->WriteRaw(file))
            state.SkipWithError("write failed");
    state.counters["cells"] = double(f->rawCells.size());
}
BENCHMARK(BM_WriterLibraryAlone)->Unit(benchmark::kMillisecond);

// Both start-ups as whole processes, from the launch to the idle window.
void BM_BareMainWindowProcess(benchmark::State &state)
{
    ProcessStartUpBench::TimeStartUp(state, BENCH_BARE_MAIN_WINDOW);
}
BENCHMARK(BM_BareMainWindowProcess)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_ProgramProcess(benchmark::State &state) { ProcessStartUpBench::TimeStartUp(state, BENCH_PROGRAM); }
BENCHMARK(BM_ProgramProcess)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The bare window with the program's libraries loaded: the part of the
// program's start-up that loading the libraries takes.
void BM_LibrariesMainWindowProcess(benchmark::State &state)
{
    ProcessStartUpBench::TimeStartUp(state, BENCH_LIBRARIES_MAIN_WINDOW);
}
BENCHMARK(BM_LibrariesMainWindowProcess)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The rounds every group below runs in: five, or more when JOURNEYS_ROUNDS
// asks for more.
int Rounds()
{
    static const int rounds = std::max(5, qEnvironmentVariableIntValue("JOURNEYS_ROUNDS"));
    return rounds;
}

// The benchmarks by group, each measured side before its baseline; a round
// runs every group once, each benchmark of a group right after the other.
const std::vector<std::vector<std::string>> &Groups()
{
    static const std::vector<std::vector<std::string>> groups = {
        {"BM_TypedCell/60", "BM_ChangedRowsOnly/60"},
        {"BM_TypedCell/1", "BM_ChangedRowsOnly/1"},
        {"BM_TypedCellSparse/60", "BM_TypedPriceSparse/60"},
        {"BM_FullEvaluation", "BM_FirstEvaluation", "BM_PhysicalNormSums"},
        {"BM_LoadOnly", "BM_RawRead", "BM_LoadAndEvaluate"},
        {"BM_ExportLargestWindow", "BM_WriterLibraryAlone"},
        {"BM_ProgramProcess/iterations:10/manual_time", "BM_BareMainWindowProcess/iterations:10/manual_time",
         "BM_LibrariesMainWindowProcess/iterations:10/manual_time"},
    };
    return groups;
}

// Runs the groups in rounds; a filter given on the command line (a leading
// '-' negates it) keeps the benchmarks it selects.
void RunInRounds(FigureReporter &Reporter)
{
    std::string filter = benchmark::GetBenchmarkFilter();
    const bool negated = !filter.empty() && filter[0] == '-';
    if (negated)
        filter.erase(0, 1);
    if (filter.empty() || filter == "all")
        filter = ".";
    const std::regex selects(filter);
    for (int round = 0; round < Rounds(); ++round)
        for (const std::vector<std::string> &group : Groups())
            for (const std::string &name : group)
                if (std::regex_search(name, selects) != negated)
                    benchmark::RunSpecifiedBenchmarks(&Reporter, "^" + name + "$");
}

} // namespace

int main(int argc, char **argv)
{
    return BenchMain::RunOffscreenWith(argc, argv, true, RunInRounds, [](FigureReporter &reporter) {
        const auto least = [&](const char *Name) { return reporter.Milliseconds[Name]; };
        const auto median = [&](const char *Name) { return reporter.MedianMilliseconds(Name); };
        const auto ratio = [](double M, double B) { return B > 0 ? M / B : 0.0; };
        const auto pair = [&](const char *What, const char *Measured, const char *Baseline, const char *Goal) {
            const double m = least(Measured), b = least(Baseline), mm = median(Measured), bm = median(Baseline);
            std::printf("%-34s %9.2f /%9.2f ms  %9.2f /%9.2f ms  %6.3f /%6.3f  %s\n", What, m, mm, b, bm, ratio(m, b),
                        ratio(mm, bm), Goal);
        };
        std::printf("\n%d rounds, each pair interleaved; least / median of the rounds\n", Rounds());
        std::printf("%-34s %24s  %24s  %15s  %s\n", "pair", "measured", "baseline", "ratio", "goal");
        pair("typed cell, period 60 / changed", "BM_TypedCell/60", "BM_ChangedRowsOnly/60", "at most 0.1");
        pair("typed cell, period 1 / changed", "BM_TypedCell/1", "BM_ChangedRowsOnly/1", "at most 0.2");
        pair("full evaluation / physical", "BM_FullEvaluation", "BM_PhysicalNormSums", "at most 30");
        pair("first evaluation / physical", "BM_FirstEvaluation", "BM_PhysicalNormSums", "(after open, at most 30)");
        const double normPeriods = reporter.Counter("BM_FullEvaluation", "norm_periods");
        const auto perNormPeriod = [&](double Ms) { return normPeriods > 0 ? Ms * 1e3 / normPeriods : 0.0; };
        const auto perNorm = [&](const char *What, const char *Name) {
            std::printf("%-34s %9.3f /%9.3f us  %13.0f np\n", What, perNormPeriod(least(Name)),
                        perNormPeriod(median(Name)), normPeriods);
        };
        perNorm("  full evaluation per norm-period", "BM_FullEvaluation");
        perNorm("  first evaluation per norm-period", "BM_FirstEvaluation");
        perNorm("  physical per norm-period", "BM_PhysicalNormSums");
        pair("load (warm) / plain read", "BM_LoadOnly", "BM_RawRead", "at most 2");
        pair("load + evaluation / plain read", "BM_LoadAndEvaluate", "BM_RawRead", "(the two above together)");
        pair("window to xlsx / writer alone", "BM_ExportLargestWindow", "BM_WriterLibraryAlone", "at most 1.5");
        pair("start-up / bare main window", "BM_ProgramProcess/iterations:10/manual_time",
             "BM_BareMainWindowProcess/iterations:10/manual_time", "at most 1.5 (whole processes)");
        pair("  libraries loaded / bare window", "BM_LibrariesMainWindowProcess/iterations:10/manual_time",
             "BM_BareMainWindowProcess/iterations:10/manual_time", "(the share of loading the libraries)");
        pair("  start-up / libraries loaded", "BM_ProgramProcess/iterations:10/manual_time",
             "BM_LibrariesMainWindowProcess/iterations:10/manual_time", "(the program's own start-up)");
        Holder().reset();
        SparseHolder().reset();
    });
}
