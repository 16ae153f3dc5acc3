#pragma once
// The loans section of a plan variant (`TLoansFamily`, family 29): the loan
// agreements, and six total rows (`TTotalLoanItem`) that sum the agreements
// by kind per period in the variant's currency. The family evaluates its
// agreements, lets each check itself, recomputes the totals, answers other
// sections by info codes, copies its agreements into another variant and
// shifts their dates when the variant's time range moves.

#include "core/DescItems.h"
#include "core/Families.h"

#include <array>
#include <memory>

class TLoanItem;

inline constexpr qint16 kLoansFamilyNo = 29;

// A total row; it stands outside the family's item list and is never stored.
class TTotalLoanItem : public TDescItem
{
    KVOR_OBJECT_CLASS(TTotalLoanItem)

public:
    static constexpr int DefaultFieldsCount() { return 4; }
    explicit TTotalLoanItem(TKvorHostObject *AOwner);

    // The four series: principal outstanding, received, repaid, interest paid.
    Currency GetSeries(int Row, int I) { return I >= 0 && I <= GetRange() ? MatrixValue(I, Row) : Currency(); }
    void SetSeries(int Row, int I, Currency Value);

    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    Currency GetSValue(int I) override { return GetSeries(0, I); }
    void SetSValue(int I, Currency Value) override { SetSeries(0, I, Value); }
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void Init(void *P) override;
    bool IsStreamed() override { return false; }
};

// Whether an agreement of group Group counts in the total row Ident (1 to 6).
bool LoanTotalTakes(int Ident, int Group);
// The evaluation hook of every total row: the sums of its kinds over Start..Stop.
void LoanTotalEvaluate(TKvorItem *Item, int Start, int Stop);

class TLoansFamily : public TTreeFamily
{
    KVOR_OBJECT_CLASS(TLoansFamily)

public:
    explicit TLoansFamily(TKvorHostObject *AOwner);
    ~TLoansFamily() override;

    // ---- operations introduced ----
    void SetTotalEvaluators();
    TTotalLoanItem *TotalItem(int Ident) const;
    TLoanItem *Agreement(int Idx);

    // The first column, last column and money floor of an automatic
    // calculation; no command of the program sets them.
    int AutoCalcFromIdx = -1;
    int AutoCalcToIdx = -1;
    Currency RestMin;

    // ---- inherited operations answered here ----
    void Parse() override;
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    bool NeedsEvaluateInInput() override { return true; }
    void Reorder(int &) override {}
    void CloneItems(TFamily *Dest) override;
    bool NeedTimeRangeChanged() override { return true; }
    void ChangedTimeRange(int nMonths) override;

protected:
    bool HandleMessage(TMessage &M) override;

private:
    void MakeTotalRows();

    std::array<std::unique_ptr<TTotalLoanItem>, 7> FTotalItems;
};
