#pragma once
// What the benchmark programs share: a variant that answers the few questions
// items and families ask of it, a message service that answers every
// question without a window, and a reporter that keeps the figures of each
// run for the closing lines in which a program sets its results beside its
// baseline.

#include "core/KvorHostObjects.h"
#include "core/MessageService.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class BenchVariant : public TKvorHostObject
{
public:
    BenchVariant() : TKvorHostObject(CreateEmpty) {}
    // Set before the items are made: an item sizes its matrix by it.
    int Range = 12;
    double Scale = 1.0;
    bool Destroying = false;
    int GetRange() override { return Range; }
    double DoGetCurrencyFactor(int) override { return 1.0 / Scale; }
    double DoGetLookUpScaleValue() override { return Scale; }
    bool DoGetIsCreateNewProject() override { return false; }
    bool DoGetLoading() override { return false; }
    bool DoGetInUse() override { return false; }
    bool DoGetDestroying() override { return Destroying; }
};

// Every message answered with its default, without a window, while it lives.
class ScriptedSilence final : public TMessageService
{
public:
    ScriptedSilence() : m_previous(InstallMessageService(this)) {}
    ~ScriptedSilence() override { InstallMessageService(m_previous); }
    int Show(const TMessageRequest &request) override { return DefaultMessageResult(request); }

private:
    TMessageService *m_previous;
};

// Keeps, by benchmark name, the real time of one iteration in milliseconds
// (the least over the repetitions: a run with a cold heap or a busy machine
// does not stand for the code), the time of every run of it, and the value of
// every counter. A program may run its benchmarks in several rounds into one
// reporter: the machine is described once.
class FigureReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> Milliseconds;
    std::map<std::string, std::vector<double>> Runs;
    std::map<std::string, std::map<std::string, double>> Counters;

    // The median of the runs' times of a benchmark; 0 when it did not run.
    double MedianMilliseconds(const std::string &Benchmark) const
    {
        const auto runs = Runs.find(Benchmark);
        if (runs == Runs.end() || runs->second.empty())
            return 0;
        std::vector<double> sorted = runs->second;
        std::sort(sorted.begin(), sorted.end());
        const size_t half = sorted.size() / 2;
        return sorted.size() % 2 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
    }

    bool ReportContext(const Context &context) override
    {
        if (m_contextShown) {
            name_field_width_ = std::max(name_field_width_, context.name_field_width);
            return true;
        }
        m_contextShown = true;
        return ConsoleReporter::ReportContext(context);
    }

    // 0 for a benchmark or counter that did not run.
    double Counter(const std::string &Benchmark, const std::string &Name) const
    {
        const auto run = Counters.find(Benchmark);
        if (run == Counters.end())
            return 0;
        const auto counter = run->second.find(Name);
        return counter == run->second.end() ? 0 : counter->second;
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate)
                continue;
            const std::string name = run.benchmark_name();
            const double ms = run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const auto known = Milliseconds.find(name);
            Milliseconds[name] = known == Milliseconds.end() ? ms : std::min(known->second, ms);
            Runs[name].push_back(ms);
            for (const auto &[counter, value] : run.counters)
                Counters[name][counter] = value.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    bool m_contextShown = false;
};
