// The territory tree of the territory picker: 200,000 generated territories
// (regions, districts, towns, settlements, in table order, children after
// their parents as the classifier lists them) built into the tree, beside
// reading the same rows from an OKATO table in SQLite.
#include "OKATOTrees.h"

#include "shell/DataStores.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 200000;

std::vector<TOKATORow> GeneratedRows()
{
    std::vector<TOKATORow> rows;
    rows.reserve(kRows);
    // 40 regions, each of 50 districts, each of 99 towns and settlements.
    qint32 id = 0;
    for (int r = 1; r <= 40 && id < kRows; ++r) {
        const qint32 region = ++id;
        rows.push_back({region, QString::asprintf("%02d000000000", r), QStringLiteral("Область %1").arg(r), 0});
        for (int d = 1; d <= 50 && id < kRows; ++d) {
            const qint32 district = ++id;
            rows.push_back({district, QString::asprintf("%02d%03d000000", r, d), QStringLiteral("Район %1").arg(d), region});
            for (int t = 1; t <= 99 && id < kRows; ++t)
                rows.push_back({++id, QString::asprintf("%02d%03d%03d000", r, d, t), QStringLiteral("Поселение %1").arg(t), district});
        }
    }
    return rows;
}

void BM_BuildTerritoryTree(benchmark::State &State)
{
    const std::vector<TOKATORow> rows = GeneratedRows();
    for (auto _ : State) {
        TOKATOTree tree(rows);
        benchmark::DoNotOptimize(tree.Nodes().data());
    }
    State.SetItemsProcessed(State.iterations() * qint64(rows.size()));
}
BENCHMARK(BM_BuildTerritoryTree)->Unit(benchmark::kMillisecond);

void BM_ReadTerritoriesFromSQLite(benchmark::State &State)
{
    QTemporaryDir dir;
    const QString fileName = dir.path() + QStringLiteral("/OKATO.dbs");
    {
        std::vector<TDataRow> rows;
        for (const TOKATORow &r : GeneratedRows())
            rows.push_back({r.ID, r.Code, r.Title, r.ParentID});
        TDataFile file(fileName, TDataFile::dmWrite);
        file.ReplaceRows(kOKATOTable, rows);
    }
    for (auto _ : State) {
        TDataFile file(fileName, TDataFile::dmRead);
        const std::vector<TDataRow> rows = file.ReadRows(kOKATOTable);
        benchmark::DoNotOptimize(rows.data());
    }
    State.SetItemsProcessed(State.iterations() * kRows);
}
BENCHMARK(BM_ReadTerritoriesFromSQLite)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
