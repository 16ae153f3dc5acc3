/*
 * Totals the material rows below a group row and exchanges the totals by kind number or by record.
 * Evaluate pulls the rows' figures through RowKind and stores the sums with the row's own setters;
 * GetData reads them back and works out the sale and stock prices on demand. AssignData and
 * AskData carry one period at a time, located by the record's date. Period 0 stands apart
 * throughout: it holds an opening stock and no turnover.
 */
#include "reported/FactSumMatExpensesItems.h"

#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "economics/EcoConsts.h"
#include "economics/FactMaterialItems.h"
#include "shell/ProjectOptions.h"

#include <vector>

using namespace eco;

KVOR_DEFINE_OBJECT_CLASS(TFactSumMatExpensesItem, TCustomSumMatExpensesItem)

namespace {

// Reads through the virtual GetData, so a row of whatever class answers with its own meaning of
// kind J. Evaluate depends on the kind numbers being the same in the rows below as here.
Currency RowKind(TKvorItem *Row, int I, int J)
{
    Currency value;
    Row->GetData(value, I, J);
    return value;
}

} // namespace

// AData is cleared first, so a price asked of a group that does not sum quantities comes back as
// zero. Kinds 26 and 27 are other numbers for the base class's value and price. The purchase price
// (6) is a stored field, while the sale price (12) and stock price (39) are quotients of stored
// sums.
void TFactSumMatExpensesItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    switch (J) {
    case 26: TCustomSumMatExpensesItem::GetData(AData, I, kKindS); return;
    case 27: TCustomSumMatExpensesItem::GetData(AData, I, kKindC); return;
    case 4: AData = GetBuySumValue(I); return;
    case 5: AData = GetBuyNatValue(I); return;
    case 6: AData = GetBuyPriceValue(I); return;
    case 10: AData = GetSaleSumValue(I); return;
    case 11: AData = GetSaleNatValue(I); return;
    case 12:
        if (SumsQuantities())
            AData = EcoDivide(GetSaleSumValue(I), GetSaleNatValue(I));
        return;
    case 37: AData = GetRestSumValue(I); return;
    case 38: AData = GetRestNatValue(I); return;
    case 39:
        if (SumsQuantities())
            AData = EcoDivide(GetRestSumValue(I), GetRestNatValue(I));
        return;
    case 287:
    case 297: {
        // The step's closing stock depends on an option of the owner, and a row without an owner
        // is treated as if the option were off. Kinds 287 and 297 share the calculation and differ
        // in the flag J == 287.
        TKvorObject *family = Owner();
        const bool stored = family && family->GetAddOptions().Contains(ProjectOptions::OldFileM);
        AData = MaterialStepEndStock(this, I, J == 287, stored);
        return;
    }
    default: TCustomSumMatExpensesItem::GetData(AData, I, J); return;
    }
}

// The derived prices 12 and 39 have no field to write here, so they go to the base class with the
// other kinds.
void TFactSumMatExpensesItem::SetData(Currency AData, int I, int J)
{
    switch (J) {
    case 4: SetBuySumValue(I, AData); return;
    case 5: SetBuyNatValue(I, AData); return;
    case 6: SetBuyPriceValue(I, AData); return;
    case 10: SetSaleSumValue(I, AData); return;
    case 11: SetSaleNatValue(I, AData); return;
    case 37: SetRestSumValue(I, AData); return;
    case 38: SetRestNatValue(I, AData); return;
    default: TCustomSumMatExpensesItem::SetData(AData, I, J); return;
    }
}

void TFactSumMatExpensesItem::AssignData(void *P)
{
    KVOR_ASSERT(P != nullptr, "TFactSumMatExpensesItem.AssignData");
    auto *record = static_cast<TKvorCreateStruct *>(P);
    if (auto *r = CreateStructAs<TMatResourceDataStruct>(record)) {
        const int period = IndexOfDate(r->Date);
        // A material record dated outside the row's range is passed over without an error, unlike
        // the general record below, which must fall in a period from 1 on.
        if (period < 0 || period > GetRange())
            return;
        // For period 0 just the stock is taken; turnover in such a record is dropped.
        if (period > 0) {
            SetSValue(period, r->S);
            SetNValue(period, r->N);
            SetCValue(period, r->C);
            SetBuySumValue(period, r->BuySum);
            SetBuyNatValue(period, r->BuyNat);
            SetBuyPriceValue(period, r->BuyPrice);
            SetSaleNatValue(period, r->SaleNat);
            SetSaleSumValue(period, r->SaleCost);
        }
        SetRestNatValue(period, r->RestNat);
        SetRestSumValue(period, r->RestSum);
        return;
    }
    // A general record has one value, quantity and price. They are entered both as purchase and as
    // consumption, as if all that was bought was used, which is why the stock fields need no
    // change.
    if (auto *r = CreateStructAs<TEcoItemDataStruct>(record)) {
        const int period = IndexOfDate(r->Date);
        KVOR_ASSERT(period >= 1 && period <= GetRange(), "TFactSumMatExpensesItem.AssignData");
        SetBuySumValue(period, r->S);
        SetBuyNatValue(period, r->N);
        SetBuyPriceValue(period, r->C);
        SetSValue(period, r->S);
        SetNValue(period, r->N);
        SetCValue(period, r->C);
        return;
    }
    TCustomSumMatExpensesItem::AssignData(P);
}

void TFactSumMatExpensesItem::AskData(void *P)
{
    KVOR_ASSERT(P != nullptr, "TFactSumMatExpensesItem.AskData");
    auto *r = CreateStructAs<TMatResourceDataStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r) {
        TCostItem::AskData(P);
        return;
    }
    const int period = IndexOfDate(r->Date);
    KVOR_ASSERT(period >= 0 && period <= GetRange(), "TFactSumMatExpensesItem.AskData");
    // Mirrors AssignData: at period 0 the turnover fields are filled with zeros, so the caller
    // gets no leftovers from its own record and the turnover getters are not asked for that
    // period.
    const bool stocksOnly = period == 0;
    r->S = stocksOnly ? Currency() : GetSValue(period);
    r->N = stocksOnly ? Currency() : GetNValue(period);
    r->C = stocksOnly ? Currency() : GetCValue(period);
    r->BuySum = stocksOnly ? Currency() : GetBuySumValue(period);
    r->BuyNat = stocksOnly ? Currency() : GetBuyNatValue(period);
    r->BuyPrice = stocksOnly ? Currency() : GetBuyPriceValue(period);
    r->SaleNat = stocksOnly ? Currency() : GetSaleNatValue(period);
    r->SaleCost = stocksOnly ? Currency() : GetSaleSumValue(period);
    r->RestNat = GetRestNatValue(period);
    r->RestSum = GetRestSumValue(period);
    r->Unused = r->PayExcise = r->CustomsTax = r->RestExcise = Currency();
}

void TFactSumMatExpensesItem::Evaluate(int FromIndex, int ToIndex)
{
    const bool quantities = SumsQuantities();
    std::vector<TCustomMatExpensesItem *> children;
    // The rows are checked and collected before anything is written, so a row of a foreign class
    // stops the evaluation with the old totals intact.
    for (int i = 0; i < GetCount(); ++i) {
        auto *child = dynamic_cast<TCustomMatExpensesItem *>(GetItems(i));
        KVOR_ASSERT(child != nullptr, "TFactSumMatExpensesItem.Evaluate");
        children.push_back(child);
    }
    RunInUpdate([&] {
        // The rows come up to date before they are summed. This pass must precede the change of
        // FromIndex below, since the rows need the original start to evaluate their own opening
        // stock.
        for (TCustomMatExpensesItem *child : children)
            if (child->GetModified() || GetInUse())
                child->Evaluate(FromIndex, ToIndex);
        // Period 0 gets its stock totals here and is then skipped, which keeps the loop below from
        // writing turnover into it.
        if (FromIndex <= 0) {
            Currency restSum, restNat;
            for (TCustomMatExpensesItem *child : children) {
                restSum += RowKind(child, 0, 37);
                if (quantities)
                    restNat += RowKind(child, 0, 38);
            }
            SetRestSumValue(0, restSum);
            SetRestNatValue(0, restNat);
            FromIndex = 1;
        }
        for (int t = FromIndex; t <= ToIndex; ++t) {
            Currency s, n, buySum, buyNat, saleSum, saleNat, restSum, restNat;
            for (TCustomMatExpensesItem *child : children) {
                s += RowKind(child, t, kKindS);
                buySum += RowKind(child, t, 4);
                saleSum += RowKind(child, t, 10);
                restSum += RowKind(child, t, 37);
                if (quantities) {
                    n += RowKind(child, t, kKindN);
                    buyNat += RowKind(child, t, 5);
                    saleNat += RowKind(child, t, 11);
                    restNat += RowKind(child, t, 38);
                }
            }
            SetSValue(t, s);
            SetNValue(t, n);
            // The group's price is weighted by quantity. Rows of 100 for 10 units and 300 for 20
            // give 400 / 30 = 13.33, not the mean 12.5 of the prices 10 and 15. The purchase price
            // is formed in the same way.
            SetCValue(t, EcoDivide(s, n));
            SetBuySumValue(t, buySum);
            SetBuyNatValue(t, buyNat);
            SetBuyPriceValue(t, EcoDivide(buySum, buyNat));
            SetSaleSumValue(t, saleSum);
            SetSaleNatValue(t, saleNat);
            SetRestSumValue(t, restSum);
            SetRestNatValue(t, restNat);
        }
    });
    // Cleared after the setters have run, so the row ends unmodified whatever they did to the
    // flag. If a row's evaluation throws, this is not reached and the flag is left alone.
    SetModified(false);
}
