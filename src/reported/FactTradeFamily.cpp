/*
 * Computes the full cost of goods sold and the profit of the main activity from rows of two
 * sections. LinkGoods puts rows of the goods section into the lists of FCostPrice and FMainProfit,
 * where they are summed while still belonging to their own section; ForgetGoods and the destructor
 * undo links when a section goes. InitRootItem has to find the standard rows before LinkGoods or
 * Evaluate can use them. Old streams are renumbered on loading, ahead of that search.
 */
#include "reported/FactTradeFamily.h"

#include "core/Exceptions.h"
#include "core/StreamFormat.h"
#include "economics/EcoConsts.h"
#include "economics/EcoItems.h"
#include "economics/FactEcoItems.h"
#include "economics/OneDataItems.h"
#include "economics/PlanExpensesFamilies.h"

#include <algorithm>

using namespace eco;
using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TFactTradeFamily, TFactExpensesFamily)

namespace {

constexpr int kLastRenumberedVersion = 12;

// Leaves Row's list holding only rows whose parent it is.
void ForgetAddedRows(TKvorItem *Row)
{
    // Runs from the end because a removal shifts the rows behind it. A null Row starts at -1 and
    // does nothing.
    for (int i = Row ? Row->GetCount() - 1 : -1; i >= 0; --i)
        if (auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(i)); child && child->GetParent() != Row)
            Row->RemoveFromList(child);
}

// Linking happens repeatedly, and a row listed twice would be summed twice. Null on either side is
// accepted, so callers can pass a failed search straight in.
void AddOnce(TKvorItem *Row, TKvorItem *Summand)
{
    if (Row && Summand && Row->IndexOf(Summand) < 0)
        Row->Add(Summand);
}

} // namespace

TFactTradeFamily::TFactTradeFamily(TKvorHostObject *AOwner) : TFactExpensesFamily(AOwner) {}

TFactTradeFamily::~TFactTradeFamily()
{
    // The purchase cost of the goods sold belongs to the goods section.
    ForgetAddedRows(FCostPrice);
    // The sales result of the profit family sums the full cost: it forgets it
    // while the variant can still be searched.
    try {
        // The search may throw, and an exception leaving a destructor would end the program, hence
        // the catch.
        if (FCostPrice && Owner())
            if (auto *sales = dynamic_cast<TKvorItem *>(SearchObject(kFactProfitFamily, 128, 1)))
                sales->RemoveFromList(FCostPrice);
    } catch (const Exception &) {
        // A variant that cannot be searched any more holds nothing to forget.
    }
}

void TFactTradeFamily::InitRootItem()
{
    FCostPrice = TreeRow(6, 0);
    // The row is missing after an old stream was renumbered, as its (6, 0) has become (6, 1). The
    // new row gets the flags the template gives it.
    if (!FCostPrice)
        FCostPrice = CreateRow(u"TFactOneDataCostItem"_s,
                               EcoRecord(6, 0, u"Полная себестоимость реализованных товаров"_s,
                                         {efTOTAL, efNEGATIVE, efONLYCOST, efONLYSUM}));
    FRootItem = dynamic_cast<TCustomEcoItem *>(TreeRow(6, 1));
    KVOR_ASSERT(FRootItem != nullptr, "TFactTradeFamily.InitRootItem");
    FSalaryTotal = TreeRow(6, 2);
    KVOR_ASSERT(FSalaryTotal != nullptr, "TFactTradeFamily.InitStandardItems");
    FSalaryTax = TreeRow(kIndirectGroup, 9);
    KVOR_ASSERT(FSalaryTax != nullptr, "TFactTradeFamily.InitStandardItems");
    KVOR_ASSERT(FReportCost && FDifference, "TFactTradeFamily.InitRootItem");
    FReportCost->Init(nullptr);
    FDifference->Init(nullptr);

    LinkGoods();
}

void TFactTradeFamily::Parse()
{
    TFactExpensesFamily::Parse();
    LinkGoods();
}

void TFactTradeFamily::ForgetGoods(TKvorItem *GoodsRoot)
{
    ForgetAddedRows(FCostPrice);
    // Cleared so that CalcSumFactors does not reach for a row of a section that is going.
    FBuyGoods = nullptr;
    if (MainProfit() && GoodsRoot)
        MainProfit()->RemoveFromList(GoodsRoot);
}

// Builds the links from scratch, so it can run from InitRootItem and again from Parse. With
// distribution costs of 200 and a purchase cost of 600 the full cost becomes 800; without a goods
// section the search gives null, AddOnce skips it and 200 remains.
void TFactTradeFamily::LinkGoods()
{
    // A variant without the reported goods section counts its distribution
    // costs alone.
    ForgetAddedRows(FCostPrice);
    FBuyGoods = dynamic_cast<TCustomEcoItem *>(SearchObject(eco::kTradeFamily, 6, 5));
    AddOnce(FCostPrice, FBuyGoods);
    FCostPrice->Init(nullptr);
    // The full cost sums the purchase cost too, which is not a row of its tree.
    FCostPrice->SetOnEvaluate(SumEcoItemEvaluate);

    // The rows are taken off the list, not deleted: they belong elsewhere and are added again
    // below if still found.
    while (FMainProfit->GetCount() > 0)
        FMainProfit->RemoveFromList(FMainProfit->GetItems(FMainProfit->GetCount() - 1));
    AddOnce(FMainProfit.get(), dynamic_cast<TKvorItem *>(SearchObject(eco::kTradeFamily, 1, 0)));
    AddOnce(FMainProfit.get(), FCostPrice);
    FMainProfit->Init(nullptr);

    AddOnce(dynamic_cast<TKvorItem *>(SearchObject(kFactProfitFamily, 128, 1)), FCostPrice);
}

void TFactTradeFamily::Evaluate(int FromIndex, int ToIndex)
{
    if (!GetModified() && !GetInUse())
        return;
    if (GetInUse())
        SetModified(true);
    // A start of 0 moves to 1, and an end of -1 means the starting period alone: (0, -1) evaluates
    // period 1, (0, 12) periods 1 to 12.
    const int from = FromIndex == 0 ? 1 : FromIndex;
    const int to = ToIndex == -1 ? from : ToIndex;
    KVOR_ASSERT(FRootItem != nullptr && FCostPrice != nullptr, "TFactTradeFamily.Evaluate");
    try {
        RunInUpdate([&] {
            FReportCost->Evaluate(from, to);
            if (FRootItem->GetModified() || GetInUse())
                FRootItem->Evaluate(from, to);
            // Follows FRootItem, which it sums, and precedes FMainProfit, which sums it. It is
            // evaluated even if the root was unchanged, since the purchase cost from the other
            // section may have moved.
            FCostPrice->Evaluate(from, to);
            FDifference->Evaluate(from, to);
            FMainProfit->Evaluate(from, to);
        });
    } catch (...) {
        DoSetModified(false);
        throw;
    }
    DoSetModified(false);
}

// Rows of the goods section enter the sums here, so its changes concern this family. The set is
// built anew without asking the base class.
TFamilyNumbers TFactTradeFamily::GetWatchedFamilies()
{
    TFamilyNumbers numbers;
    numbers.Include(quint8(eco::kTradeFamily));
    numbers.Include(quint8(105));
    return numbers;
}

TKvorItem *TFactTradeFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    // The section's root answers to two numbers, so code that looks for the indirect costs' root
    // finds the distribution costs. Likewise (6, 9) below gives the charges row stored under
    // kIndirectGroup. Before InitRootItem has run, the tree is searched instead.
    if ((AGroupNo == 6 && AIdentNo == 1) || (AGroupNo == kIndirectGroup && AIdentNo == 0))
        return FRootItem ? FRootItem : TreeRow(6, 1);
    if (AGroupNo == 6 && AIdentNo == 0 && FCostPrice)
        return FCostPrice;
    if (AGroupNo == 6 && AIdentNo == 9 && FSalaryTax)
        return FSalaryTax;
    return TFactExpensesFamily::FindItemWord(AGroupNo, AIdentNo);
}

void TFactTradeFamily::CalcSumFactors(int BaseIndex, int FromIndex, int ToIndex)
{
    TFactExpensesFamily::CalcSumFactors(BaseIndex, FromIndex, ToIndex);
    if (!FBuyGoods)
        return;
    // A step of 0 would keep the loop from ending. With a negative BaseIndex each period is
    // compared with the one a step earlier: at step 3, period 6 against period 3.
    const int step = std::max(1, GetLookUpStep());
    for (int t = FromIndex; t <= ToIndex; t += step) {
        const Currency f = FBuyGoods->GetSFactor(t, BaseIndex < 0 ? t - step : BaseIndex);
        // The base class has filled both rows already, so the goods' share is added: 40 turns a
        // Plus of 100 into 140, while -40 turns a Minus of -10 into -50.
        if (f > Currency())
            Plus()->SetSValue(t, Plus()->GetSValue(t) + f);
        else if (f < Currency())
            Minus()->SetSValue(t, Minus()->GetSValue(t) + f);
    }
}

void TFactTradeFamily::LoadTailFromStream(TStream &Stream)
{
    TFactExpensesFamily::LoadTailFromStream(Stream);
    if (ReadingFormatVersion() > kLastRenumberedVersion)
        return;
    // The distribution costs were the root (6, 0) then; the full cost of the
    // goods sold above them is made when the section is linked.
    RunInUpdate([&] {
        for (int i = GetCount() - 1; i >= 0; --i) {
            auto *row = dynamic_cast<TKvorItem *>(GetItems(i));
            if (!row)
                continue;
            // The old root and its children are told apart by else-if. Otherwise the root, just
            // given the parent (6, 0), would match the second test and become its own parent (6,
            // 1).
            if (row->GetGroupNo() == 6 && row->GetIdentNo() == 0) {
                row->SetIdentNo(1);
                row->SetParentGroupNo(6);
                row->SetParentIdentNo(0);
                row->SetEcoFlags(TEcoFlags{efTOTAL, efNOEDIT, efNODELETE, efONLYCOST});
            } else if (row->GetParentGroupNo() == 6 && row->GetParentIdentNo() == 0) {
                row->SetParentIdentNo(1);
            }
        }
    });
}
