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
#include "economics/CostingPasses.h"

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

// What the pass last noted of the outputs of a list of products (one for
// the lists that share their products' rows): see OutputKeptSince.
struct TNotedOutputs;

// What the products of the lists that share their rows sold in one period
// (SoldIn).
struct TSoldQuantities;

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
    // [i]: link I's table of average costs (TProductSlaveItem::PlainAverages)
    // for a Plain copy, null where the link is to be asked.
    const double *const *Averages = nullptr;
    TNotedOutputs *Noted = nullptr;     // of Products, for the lists that share them
    TSoldQuantities *Sold = nullptr;    // of Products, for the lists that share them (SoldIn)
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

// What the products of a Plain copy sold in period P (1..Range): Sold[i] is
// Rows[i].SoldAt(P).ToDouble(), 0 exactly where nothing was sold, and
// SalesOnly[i] is set where nothing was sold but the sales are not 0. Any
// is set when some product has either. Taken again only when a product's
// matrix changed since the lists that share the products last asked; valid
// until the next question.
struct TPeriodSold {
    const double *Sold = nullptr;
    const char *SalesOnly = nullptr;
    bool Any = false;
};
TPeriodSold SoldIn(const TCopiedLinks &Links, int P);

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
