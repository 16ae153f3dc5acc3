#include "economics/CostingPasses.h"

#include <atomic>

thread_local constinit quint64 tCostingPass = 0;

namespace {

// The epoch times two, plus one while the epoch has been read since it last
// moved: a write moves it on only when a copy may have been made at its value,
// so reading a file, which stores norm after norm, costs a plain load a figure
// rather than a locked increment.
std::atomic<quint64> gNormsEpoch{2};

std::atomic<void (*)()> gForgetPassCopies{nullptr};

} // namespace

void NoteNormsWritten()
{
    quint64 value = gNormsEpoch.load(std::memory_order_relaxed);
    while ((value & 1) != 0 &&
           !gNormsEpoch.compare_exchange_weak(value, (value + 2) & ~quint64(1), std::memory_order_relaxed))
    {
    }
    if (CostingPass() != 0) {
        if (void (*forget)() = gForgetPassCopies.load(std::memory_order_relaxed))
            forget();
    }
}

quint64 NormsEpoch()
{
    return gNormsEpoch.fetch_or(1, std::memory_order_relaxed) >> 1;
}

void SetPassCopiesForget(void (*Forget)())
{
    gForgetPassCopies.store(Forget, std::memory_order_relaxed);
}
