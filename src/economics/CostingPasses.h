#pragma once
// What the rows of costing keep from one costing pass to the next, and the
// number of the pass that runs: the norm-link index (NormLinkIndexes.h) runs
// the passes and works these figures out; the rows only hold them.

#include "core/Currency.h"
#include "core/KvorObjects.h"

#include <QtGlobal>

#include <vector>

class TKvorItem;
class TPlanProductItem;

// What costing last read of a plan product's output, period by period, with
// the stamp (OutputStamp) of the last change it found in each period: while
// the product's matrix version stays, nothing needs to be compared again.
struct TSeenOutput {
    bool Known = false;
    quint64 Version = 0;           // the product's MatrixVersion when last compared
    std::vector<qint64> Made;      // the output of periods 0..Last as last read
    std::vector<quint64> Stamps;   // [P]: the stamp of the last change found in period P
    quint64 Resized = 0;           // the stamp of the last change of the periods themselves
};

// A row list's sums of its plain norms' money or quantity (PlainNormsSum),
// kept from one pass to the next beside the copy of its norms they were
// worked out from, with what else they were worked out from: the settings
// and products of the list's links, the output stamps and the price of the
// period. A sum whose products' output of its period has not changed since
// (no stamp newer than its own) and whose price is the same is the sum the
// walk would give again.
struct TKeptNormSums {
    struct TSum {
        quint64 Stamp = 0;         // the last output stamp when worked out; 0 = none kept
        bool Priced = false;       // the walk asked for the owner's price
        quint64 Price = 0;         // the bits of that price
        Currency Sum;
    };
    TKvorItem *Owner = nullptr;
    bool ByCost = true;
    TVarExpenses InTotal = meINTOTAL;
    int Range = 0;
    std::vector<TPlanProductItem *> Products;
    std::vector<TSum> ByKind[2];   // quantity, money; [P]
};

// A number of the costing pass that runs (the outermost scope), other than
// that of any earlier pass; 0 outside a pass. What a link works out once from
// the settings of its rows may be kept for the pass under it: no setting of a
// row changes while a pass runs. Asked per norm link and period, so the
// thread reads it directly.
extern thread_local constinit quint64 tCostingPass __attribute__((tls_model("initial-exec")));
inline quint64 CostingPass()
{
    return tCostingPass;
}

// A value worked out once for the costing pass that runs and kept for it
// until the pass ends; outside a pass it is worked out at each question.
template <class T>
class TPassKept
{
public:
    // The value kept for the pass that runs; null outside a pass and before
    // this pass kept one.
    const T *Kept() const
    {
        const quint64 pass = CostingPass();
        return pass != 0 && pass == FPass ? &FValue : nullptr;
    }
    // Keeps Value for the pass that runs and answers it.
    const T &Keep(const T &Value)
    {
        FPass = CostingPass();
        FValue = Value;
        return FValue;
    }
    // What was kept is worked out again at the next question.
    void Forget() { FPass = 0; }

private:
    quint64 FPass = 0;
    T FValue{};
};

// The price (kind 2) a row answered for each period during the costing pass
// that runs, with the row's matrix version it was answered at. A row whose
// price follows from its own matrix alone (its settings do not change while
// a pass runs) keeps it here, so that a costing walk that asks the row's
// price per norm and period reads it without a call.
class TPassPrices
{
public:
    // The price kept of period P while the matrix is at Version; null when
    // none is kept for this pass at that version.
    const Currency *Kept(int P, quint64 Version) const
    {
        if (unsigned(P) >= FPrices.size())
            return nullptr;
        const TEntry &kept = FPrices[size_t(P)];
        const quint64 pass = CostingPass();
        return pass != 0 && kept.Pass == pass && kept.Version == Version ? &kept.Price : nullptr;
    }
    // Keeps Price of period P (0..Columns - 1) at Version for the pass that
    // runs; nothing outside a pass.
    void Keep(int P, quint64 Version, Currency Price, int Columns)
    {
        const quint64 pass = CostingPass();
        if (pass == 0 || P < 0 || P >= Columns)
            return;
        if (FPrices.size() != size_t(Columns))
            FPrices.assign(size_t(Columns), TEntry());
        FPrices[size_t(P)] = {pass, Version, Price};
    }

private:
    struct TEntry {
        quint64 Pass = 0;
        quint64 Version = 0;
        Currency Price;
    };
    std::vector<TEntry> FPrices;
};

// A norm of a link was written, or a link was made, freed or moved: the
// copies kept from earlier passes are made again when next asked for (and
// those of the pass that runs at once: ForgetCopiedLinks).
void NoteNormsWritten();
// Goes up with every NoteNormsWritten: a copy of norms made at one value
// holds while it stays.
quint64 NormsEpoch();

// What NoteNormsWritten calls while a pass runs, to drop the copies that
// pass made (ForgetCopiedLinks); the index sets it as it opens a pass.
void SetPassCopiesForget(void (*Forget)());
