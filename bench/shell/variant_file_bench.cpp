// Saving and loading a large variant: 500 items of 10 fields over 120 monthly
// periods in one section, next to a plain read of the same file. Each figure
// is reported in bytes of the file per second, so the load and save rates
// read directly against the raw read (the cost of the disk and the cache).

#include "core/Families.h"
#include "core/KvorItems.h"
#include "core/MessageService.h"
#include "shell/ProjectFiles.h"
#include "shell/Projects.h"
#include "shell/ShellClasses.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Opens up the protected matrix of TKvorItem so that the benchmark can fill it directly; the ten
// fields are fixed in the constructor call.
class BenchItem : public TKvorItem
{
    KVOR_OBJECT_CLASS(BenchItem)

public:
    static constexpr int DefaultFieldsCount() { return 10; }
    explicit BenchItem(TKvorHostObject *AOwner) : TKvorItem(AOwner, DefaultFieldsCount()) {}
    // Sets the keys and gives each cell a value from its item, column and field, so neighbouring
    // cells differ. Seed 2, column 4, field 1 gives 2 * 1.5 + 4 * 0.25 - 1 = 3.
    void Fill(qint16 Ident, int Seed)
    {
        FGroupNo = 1;
        FIdentNo = Ident;
        for (int j = 0; j < MatrixFields(); ++j)
            for (int i = 0; i < MatrixColumns(); ++i)
                StoreMatrixValue(i, j, Currency::FromDouble(Seed * 1.5 + i * 0.25 - j));
    }
};

class BenchFamily : public TTreeFamily
{
    KVOR_OBJECT_CLASS(BenchFamily)

public:
    explicit BenchFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner) { FIdentNo = 104; }
};

class BenchManager : public TKvorHostObject
{
    KVOR_OBJECT_CLASS(BenchManager)

public:
    BenchManager() : TKvorHostObject(nullptr) {}
    bool GetFinYear_360() override { return false; }
};

KVOR_DEFINE_OBJECT_CLASS(BenchItem, TKvorItem)
KVOR_DEFINE_OBJECT_CLASS(BenchFamily, TTreeFamily)
KVOR_DEFINE_ABSTRACT_OBJECT_CLASS(BenchManager, TKvorHostObject)

constexpr int kItems = 500;

// Builds the variant once and writes it to a temporary folder, so the file exists and its size is
// known before a read or load is timed. The class registrations come first. The folder is declared
// before the manager and so is removed after the manager is destroyed.
struct Fixture {
    Fixture()
    {
        RegisterShellClasses();
        RegisterKvorClass(&BenchItem::ClassInfo);
        RegisterKvorClass(&BenchFamily::ClassInfo);
        fileName = dir.path() + QStringLiteral("/000001.fct");
        variant = new TProject(&manager);
        TProjectCreateStruct record;
        KvorInitProjectCreateStruct(&record);
        record.PrjEntType = 1;
        record.PrjEntNum = 1;
        record.PrjVarNum = 1;
        record.PrjEntName.Set(u"Предприятие");
        record.PrjIsFact = -1;
        record.PrjTimeType = ttMONTH;
        record.PrjFromTime = EncodeDate(2012, 2, 1);
        // Both end months count: 11 months of 2012, 9 * 12 = 108 for 2013 to 2021, and January
        // 2022 make 120.
        record.PrjToTime = EncodeDate(2022, 1, 1); // 120 months
        record.PrjScaleValue = 1;
        variant->CreateParam(&record);
        variant->Init(nullptr);
        auto *family = new BenchFamily(variant);
        for (int k = 0; k < kItems; ++k)
            (new BenchItem(family))->Fill(qint16(k + 1), k);
        variant->SaveToFile(fileName);
        fileSize = QFile(fileName).size();
    }
    QTemporaryDir dir;
    QString fileName;
    BenchManager manager;
    TProject *variant = nullptr;
    qint64 fileSize = 0;
};

// Built on the first call, which a benchmark makes before its timed loop, so the set-up stays out
// of the figures. The three benchmarks share the one variant and file.
Fixture &Data()
{
    static Fixture fixture;
    return fixture;
}

void BM_RawRead(benchmark::State &state)
{
    Fixture &f = Data();
    for (auto _ : state) {
        QFile file(f.fileName);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
    state.SetBytesProcessed(state.iterations() * f.fileSize);
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

void BM_SaveVariant(benchmark::State &state)
{
    Fixture &f = Data();
    for (auto _ : state)
        f.variant->SaveToFile(f.fileName);
    // The saves rewrite the file from a variant that nothing here changes, so the size taken in
    // the fixture serves for every pass.
    state.SetBytesProcessed(state.iterations() * f.fileSize);
    state.counters["file_MB"] = double(f.fileSize) / 1e6;
}
BENCHMARK(BM_SaveVariant)->Unit(benchmark::kMillisecond);

void BM_LoadVariant(benchmark::State &state)
{
    Fixture &f = Data();
    for (auto _ : state) {
        // A new manager and project for each pass, so a load does not start from an already filled
        // project. Making and destroying the manager falls inside the timed loop.
        BenchManager manager;
        auto *p = new TProject(&manager);
        p->LoadFromFile(f.fileName);
        benchmark::DoNotOptimize(p->GetCount());
    }
    state.SetBytesProcessed(state.iterations() * f.fileSize);
}
BENCHMARK(BM_LoadVariant)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must exist before the first call of Data(), which happens while the benchmarks run.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
