#pragma once
// The norm links of a product that stand in one expense row, found by the
// row's ident. Costing asks for them per product, per expense row and per
// period; walking the product's whole slave list for each question made a
// costing pass grow with the square of the rows. While a costing pass runs
// (TNormLinkIndexScope) no link is made or freed, so each list is indexed
// (and its links' norms and products copied) once, on its first question;
// outside a pass the list is walked.

#include "core/Currency.h"
#include "core/KvorObjects.h"

#include <QVarLengthArray>
#include <QtGlobal>

#include <vector>

class TKvorHostObject;
class TDependentItem;
class TKvorItem;
class TPlanProductItem;

using TNormLinks = QVarLengthArray<TDependentItem *, 4>;

// The dependent links of List whose ident is Ident, in list order, into
// Links (emptied first; nothing when List is null).
void NormLinksOfIdent(TKvorHostObject *List, qint16 Ident, TNormLinks &Links);

// The dependent links of List in list order while a scope lives (kept for
// the list from the first question on); null outside a scope or for a null
// list, when the caller walks the list itself.
const std::vector<TDependentItem *> *DependentLinksOf(TKvorHostObject *List);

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

// What the pass last noted of the outputs of a list of products (one for
// the lists that share their products' rows): see OutputKeptSince.
struct TNotedOutputs;

// What a pass copied of List's dependent links, in the order of
// DependentLinksOf(List): a costing walk reads one period of many links, and
// held link by link each of those figures lies in a cache line of its own.
struct TCopiedLinks {
    size_t Links = 0;
    int Columns = 0;                   // the periods 1..Columns of the norms
    const double *Norms = nullptr;     // [(P - 1) * Links + i]
    TKvorItem *const *Masters = nullptr; // [i]: the link's master row
    // Set when every link is a plain norm of a plan product (not a
    // semi-finished product's link) that calculates no work in progress,
    // all with the owner and settings below: each link's figure of a period
    // then follows from its norm, its product's output and the owner's
    // price alone (PlainNormsSum).
    bool Plain = false;
    TPlanProductItem *const *Products = nullptr; // [i]: Masters[i] as the plan product it is
    // A product's sales, their quantity and its output of periods 1..Last
    // as its matrix holds them (a row the matrix lacks is null and reads 0):
    // what GetSValue, GetNValue and GetPNValue answer while the pass runs.
    struct TProductRows {
        const Currency *Sales = nullptr, *Sold = nullptr, *Made = nullptr;
        int Last = 0;
        static Currency At(const Currency *Row, int P, int Last) { return Row && P >= 1 && P <= Last ? Row[P] : Currency(); }
        Currency SalesAt(int P) const { return At(Sales, P, Last); }
        Currency SoldAt(int P) const { return At(Sold, P, Last); }
        Currency MadeAt(int P) const { return At(Made, P, Last); }
    };
    const TProductRows *Rows = nullptr; // [i]: of Products[i]
    TNotedOutputs *Noted = nullptr;     // of Products, for the lists that share them
    TKvorItem *Owner = nullptr;        // the row that owns the list
    bool ByCost = true;                // the norms are held in money
    TVarExpenses InTotal = meINTOTAL;  // how a norm counts: per unit, per period, in total
    int Range = 0;                     // the last period with figures
    bool SemiConsumers = false;        // some product consumes semi-finished products
    // The sums kept with the list's copy of its norms, for a Plain copy of
    // a row's list; null otherwise.
    TKeptNormSums *Sums = nullptr;

    // Link I's norm (its first figure row) of period P; null outside the periods.
    const double *NormAt(int P, size_t I) const
    {
        return P >= 1 && P <= Columns ? Norms + size_t(P - 1) * Links + I : nullptr;
    }
};

// The copies of List's links for the scope that lives, made at the first
// question; null outside a scope and for a null list.
const TCopiedLinks *CopiedLinksOf(TKvorHostObject *List);

// The sum of GetData of kind J (produced quantity 3, money 14, and their
// aliases 34 and 33) over the links of a Plain copy in period P, worked
// out from the copy in one loop: false, and Sum untouched, for another kind
// or a copy that is not Plain.
bool PlainNormsSum(const TCopiedLinks &Links, int P, int J, Currency &Sum);

// The index a pass keeps of one list (NormLinkIndexes.cpp).
struct TNormListIndex;
class TMasterLinksObject;

// The index of List for the pass that runs, null outside a pass: the list
// keeps where it is for the pass, so a list asked period after period is
// not looked up again. DependentLinksOf and CopiedLinksOf of the index
// answer what those of the list answer.
TNormListIndex *PassIndexOf(TMasterLinksObject *List);
const std::vector<TDependentItem *> &DependentLinksOf(TNormListIndex &Index);
const TCopiedLinks &CopiedLinksOf(TNormListIndex &Index);

// Goes up with every change of a plan product's output that costing finds
// (TSeenOutput).
quint64 OutputStamp();

// Keeps PlainNormsSum's sums (TKeptNormSums) while it lives on this thread:
// the sums are taken again where nothing they were worked out from changed.
// Set for the evaluation that follows a typed figure; any other evaluation
// works every sum out anew (and keeps it for the next).
class TKeptNormSumsScope
{
public:
    explicit TKeptNormSumsScope(bool Use);
    ~TKeptNormSumsScope();
    TKeptNormSumsScope(const TKeptNormSumsScope &) = delete;
    TKeptNormSumsScope &operator=(const TKeptNormSumsScope &) = delete;

private:
    bool FWas;
};

// A norm of a link was written, or a link was made, freed or moved, while a
// scope lives: the lists are indexed and copied again at the next question.
void ForgetCopiedLinks();

// A norm of a link was written, or a link was made, freed or moved: the
// copies kept from earlier passes are made again when next asked for (and
// those of the pass that runs at once: ForgetCopiedLinks).
void NoteNormsWritten();
// Goes up with every NoteNormsWritten: a copy of norms made at one value
// holds while it stays.
quint64 NormsEpoch();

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

// Keeps the indexes of the lists asked while it lives (scopes may nest; the
// outermost one frees them).
class TNormLinkIndexScope
{
public:
    TNormLinkIndexScope();
    ~TNormLinkIndexScope();
    TNormLinkIndexScope(const TNormLinkIndexScope &) = delete;
    TNormLinkIndexScope &operator=(const TNormLinkIndexScope &) = delete;
};
