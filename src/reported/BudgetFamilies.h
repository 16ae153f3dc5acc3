#pragma once
// Settlements with the budget of a fact variant (family 9): for each tax or
// payment row the amounts settled with the federal, the regional and the
// municipal budget per period, and their total. The rows are made from the
// catalogue of budget rows (global family 10009). Files of format 31 and
// older kept these amounts in rows of the cash-flow statement; such a file
// takes them from there once, and the cash-flow rows are then dropped.

#include "core/DescItems.h"
#include "core/Families.h"
#include "core/KvorTypes.h"

inline constexpr qint16 kBudgetFamilyNo = 9;
inline constexpr qint16 kBudgetGlobalNo = 10009;
// The two root rows: receipts from and payments to the budget.
inline constexpr qint16 kBudgetInGroup = 16;
inline constexpr qint16 kBudgetOutGroup = 32;

// The data kinds of a budget row.
inline constexpr int kBudgetTotal = 61;
inline constexpr int kBudgetFederal = 62;
inline constexpr int kBudgetRegional = 63;
inline constexpr int kBudgetMunicipal = 64;

// One period of a budget row is the tax row's record: its amounts of kinds
// 61 to 64 are the paid amount and the three budget shares' fields.
using TBudgetItemDataStruct = TTaxItemDataStruct;
// The amount of kind 61 + K of the record.
inline Currency &BudgetAmount(TBudgetItemDataStruct &R, int K)
{
    switch (K) {
    case 0: return R.ItemPaid;
    case 1: return R.ItemFederal;
    case 2: return R.ItemRegional;
    default: return R.ItemLocal;
    }
}

class TInpBudgetItem : public THeaderItem
{
    KVOR_OBJECT_CLASS(TInpBudgetItem)

public:
    static constexpr int DefaultFieldsCount() { return 4; }
    explicit TInpBudgetItem(TKvorHostObject *AOwner) : THeaderItem(AOwner, DefaultFieldsCount()) {}

    // Kind J (61 to 64) of period I (1 to Range); 0 elsewhere.
    void GetData(Currency &AData, int I, int J) override;
    // Stores kind J of period I; other kinds and periods are ignored.
    void SetData(Currency AData, int I, int J) override;
    bool GetCanEdit(int, int) override { return true; }
    // A leaf totals its three budgets; a group sums its children kind by kind.
    void Evaluate(int FromIndex, int ToIndex) override;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;
};

// The catalogue of budget rows of the global information.
class TGlbInpBudgetFamily : public TFamily
{
    KVOR_OBJECT_CLASS(TGlbInpBudgetFamily)

public:
    explicit TGlbInpBudgetFamily(TKvorHostObject *AOwner);
    int GetRange() override { return 0; }
};

class TInpBudgetFamily : public TTreeFamily
{
    KVOR_OBJECT_CLASS(TInpBudgetFamily)

public:
    // Made for a file of format 31 or older, the family takes its rows from
    // the catalogue and their amounts from the cash-flow statement.
    explicit TInpBudgetFamily(TKvorHostObject *AOwner);

    bool NeedImportData() const { return FNeedImportData; }
    // Takes the amounts of every row from its cash-flow rows. A missing
    // source row stops the import with a warning in the family's list.
    void ImportFlowData();

    void Parse() override;
    void Evaluate(int FromIndex, int ToIndex) override;
    bool NeedsEvaluateInInput() override { return true; }
    void LoadTailFromStream(TStream &Stream) override;

private:
    // Whether an import may run now: rows just made from the catalogue, or
    // cash-flow sources still present while no amount was entered here.
    bool ImportWanted();

    bool FNeedImportData = false;
};

// Creates the rows of a budget family that has none from the catalogue, when
// the variant's global information holds one (a new variant's template, a
// file saved without the family); does nothing for other families.
void FillBudgetRowsFromCatalogue(TFamily *Family);
