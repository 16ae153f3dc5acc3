// The import of an exchange file (.fed) of a production enterprise as the
// command runs it, from the file to the new reported variant evaluated and
// its balance window open, for files that describe 100, 1,000 and 6,000
// products, beside the same file without products (the fixed part: the
// header, the variant made from its template, the cost rows, the windows).
// Each product has its description line and, in each of the four quarters,
// a production line, a sales line and a norm of one material per unit; the
// file holds ten materials. The sizes run interleaved in several rounds (five,
// or IMPORT_ROUNDS when that asks for more); the closing table gives the
// least and the median time of each, and the time per product over the
// fixed part (goal: the 6,000-product file at most 1.2 times the time per
// product of the 100-product file, and the whole import under a second).

#include "common/BenchMain.h"
#include "common/BenchSupport.h"

#include "core/AppConfig.h"
#include "core/Cp1251.h"
#include "exchange/ImportFedCommands.h"
#include "mainwindow/ui/ProgramStartUps.h"
#include "mainwindow/ui/ProjectWindowServices.h"
#include "shell/ProjectCommands.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSizes[] = {0, 100, 1000, 6000};
constexpr int kMaterials = 10;

// The text of a file with Products products.
QString FileText(int Products)
{
    QString text = u"[Версия]\r\n2.2\r\n[Предприятие]\r\nООО \"Ромашка\"\r\n7701234567;12345678\r\nТЫС. РУБ.\r\n1\r\n"_s;
    const char *const quarters[][2] = {
        {"01.01.2023", "31.03.2023"}, {"01.04.2023", "30.06.2023"}, {"01.07.2023", "30.09.2023"}, {"01.10.2023", "31.12.2023"}};
    const auto code = [](int P) { return u"И%1"_s.arg(P + 1, 5, 10, QChar(u'0')); };
    for (int q = 0; q < 4; ++q) {
        text += u"[Период]\r\n%1\r\n%2\r\n"_s.arg(QLatin1StringView(quarters[q][0]), QLatin1StringView(quarters[q][1]));
        if (q == 0) {
            text += u"[Продукция]\r\n"_s;
            for (int p = 0; p < Products; ++p)
                text += u"%1;Изделие %2\r\n"_s.arg(code(p)).arg(p + 1);
            text += u"[Затраты прямые]\r\n"_s;
            for (int m = 0; m < kMaterials; ++m)
                text += u"М%1;Материал %1;1\r\n"_s.arg(m + 1);
        }
        text += u"[Производство]\r\n"_s;
        for (int p = 0; p < Products; ++p)
            text += u"%1;%2\r\n"_s.arg(code(p)).arg(100 + (p + q) % 50);
        text += u"[Реализация]\r\n"_s;
        for (int p = 0; p < Products; ++p)
            text += u"%1;%2,5;%3\r\n"_s.arg(code(p)).arg(1500 + (p * 7 + q) % 400).arg(90 + (p + q) % 40);
        text += u"[Нормативы]\r\n"_s;
        for (int p = 0; p < Products; ++p)
            text += u"%1;М%2;%3,25\r\n"_s.arg(code(p)).arg(1 + (p + q) % kMaterials).arg(1 + p % 9);
    }
    return text;
}

struct Fixture {
    Fixture()
    {
        AppConfig::InitApplicationData(dir.path());
        InitProgramUnits();
        // The variant gets its view manager and its balance window, as in the program.
        InstallProjectWindowServices();
        LoadPrjManagerInfo(&manager);
        services.AskImportVariantName = [](TProjectManager *, TProjectCreateStruct &P) {
            P.PrjPrjName.Set(u"Импорт"_s);
            return true;
        };
        services.ShowImportErrors = [this](const QStringList &Messages) {
            protocol = Messages;
            return true;
        };
        previous = SetFEDImportServices(&services);
        for (int products : kSizes) {
            const QString name = dir.filePath(u"import-%1.fed"_s.arg(products));
            QFile f(name);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return;
            f.write(Cp1251::Encode(FileText(products)));
            files.push_back(name);
        }
    }
    ~Fixture()
    {
        manager.CloseAllProjects(true);
        SetFEDImportServices(previous);
        UninstallProjectWindowServices();
    }
    // The variant an import made, closed unsaved.
    void CloseImported()
    {
        while (manager.GetCount() > 0) {
            TProject *v = manager.GetProjects(manager.GetCount() - 1);
            v->SetDirty(false);
            manager.CloseProject(v);
        }
    }

    QTemporaryDir dir;
    TProjectManager manager;
    TFEDImportServices services;
    TFEDImportServices *previous = nullptr;
    QStringList protocol;
    std::vector<QString> files;
};

std::unique_ptr<Fixture> &Holder()
{
    static std::unique_ptr<Fixture> fixture;
    return fixture;
}

// The argument is the index of the size in kSizes.
void BM_ImportFED(benchmark::State &state)
{
    if (!Holder())
        Holder() = std::make_unique<Fixture>();
    Fixture *f = Holder().get();
    const size_t size = size_t(state.range(0));
    if (size >= f->files.size()) {
        state.SkipWithError("the exchange files could not be written");
        return;
    }
    QString failure;
    for (auto _ : state) {
        const bool imported = ImportFEDFileNamed(&f->manager, f->files[size]);
        state.PauseTiming();
        if (!imported || f->manager.GetCount() != 1)
            failure = u"the import failed"_s;
        else if (!f->protocol.isEmpty())
            failure = u"the import wrote a protocol: "_s + f->protocol.first();
        f->protocol.clear();
        f->CloseImported();
        state.ResumeTiming();
    }
    if (!failure.isEmpty())
        state.SkipWithError(failure.toUtf8().constData());
    state.counters["products"] = kSizes[size];
}
BENCHMARK(BM_ImportFED)->DenseRange(0, int(std::size(kSizes)) - 1)->Unit(benchmark::kMillisecond);

int Rounds()
{
    static const int rounds = std::max(5, qEnvironmentVariableIntValue("IMPORT_ROUNDS"));
    return rounds;
}

// IMPORT_ONLY=i runs the size kSizes[i] alone, for a profiler.
bool Runs(size_t Size)
{
    return qEnvironmentVariableIsEmpty("IMPORT_ONLY") || qEnvironmentVariableIntValue("IMPORT_ONLY") == int(Size);
}

std::string NameOf(size_t Size)
{
    return "BM_ImportFED/" + std::to_string(Size);
}

} // namespace

int main(int argc, char **argv)
{
    return BenchMain::RunOffscreenWith(
        argc, argv, true,
        [](FigureReporter &reporter) {
            for (int round = 0; round < Rounds(); ++round)
                for (size_t size = 0; size < std::size(kSizes); ++size)
                    if (Runs(size))
                        benchmark::RunSpecifiedBenchmarks(&reporter, "^" + NameOf(size) + "$");
        },
        [](FigureReporter &reporter) {
            const double fixedLeast = reporter.Milliseconds[NameOf(0)];
            const double fixedMedian = reporter.MedianMilliseconds(NameOf(0));
            std::printf("\n%d rounds, the sizes interleaved; least / median of the rounds\n", Rounds());
            std::printf("%-10s %24s  %30s\n", "products", "whole import", "per product over the fixed part");
            std::vector<std::pair<double, double>> perProduct(std::size(kSizes));
            for (size_t size = 0; size < std::size(kSizes); ++size) {
                const double least = reporter.Milliseconds[NameOf(size)];
                const double median = reporter.MedianMilliseconds(NameOf(size));
                if (kSizes[size] > 0)
                    perProduct[size] = {(least - fixedLeast) * 1e3 / kSizes[size],
                                        (median - fixedMedian) * 1e3 / kSizes[size]};
                std::printf("%-10d %9.2f /%9.2f ms  %13.2f /%9.2f us\n", kSizes[size], least, median,
                            perProduct[size].first, perProduct[size].second);
            }
            const size_t last = std::size(kSizes) - 1;
            const auto ratio = [](double M, double B) { return B > 0 ? M / B : 0.0; };
            std::printf("%d products / %d, per product: %6.3f / %6.3f  (goal: at most 1.2)\n", kSizes[last], kSizes[1],
                        ratio(perProduct[last].first, perProduct[1].first),
                        ratio(perProduct[last].second, perProduct[1].second));
            std::printf("%d products, whole import: %.0f / %.0f ms  (goal: under 1000 ms)\n", kSizes[last],
                        reporter.Milliseconds[NameOf(last)], reporter.MedianMilliseconds(NameOf(last)));
            Holder().reset();
        });
}
