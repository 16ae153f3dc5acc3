#pragma once
// The loan servicing section of a plan (`TSubLoansFamily`, family 30): 37
// rows of period values (group 0, idents 1 to 37) that turn the agreements of
// the loans family into money received and repaid by kind, term and budget
// level, interest paid by currency and use, interest within the deductible
// limit and exchange differences of foreign-currency loans, all in the
// variant's currency. It also checks, at the start of planning, that the old
// agreements' debts do not exceed the loan lines of the opening balance.
// Its rows are made when it is linked and are never stored or copied.

#include "core/Families.h"

inline constexpr qint16 kLoanServicingFamilyNo = 30;

class TSubLoansFamily : public TFamily
{
    KVOR_OBJECT_CLASS(TSubLoansFamily)

public:
    explicit TSubLoansFamily(TKvorHostObject *AOwner);

    // The value of row Ident in period I.
    Currency Value(int Ident, int I);

    TFamilyNumbers GetWatchedFamilies() override;
    void Parse() override;
    void Evaluate(int FromIndex, int ToIndex) override;
    bool NeedsEvaluateInInput() override { return true; }
    void CloneItems(TFamily *) override {}
    void LoadTailFromStream(TStream &) override {}
    void SaveTailToStream(TStream &) override {}

private:
    void Add(int Ident, int I, Currency Value);
    // Adds error Code at column 0 when the debt at the start of the agreements
    // of Groups (long- or short-term) exceeds the balance line Line.
    void CheckOldLoans(std::initializer_list<int> Groups, int Code, int Line, bool LongTerm);
    Currency BalanceLine(int Line);
};
