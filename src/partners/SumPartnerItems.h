#pragma once
// The summary row of a partner status: the totals of the partner rows of its
// group for the windows, the forecast lines and the family's checks. It keeps
// 26 rows: rows 0..23 as a partner row but with the amounts of the parts
// (not their shares) in rows 1..4 and the partners' computed VAT in row 8,
// row 24 the long-term and row 25 the short-term balance (customers only).
// Shares and percentages are derived from the stored amounts.
//
// Settled partner by partner, the balances of the summary's partners, VAT
// included: each partner's debit (a customer's debt, an advance paid to a
// supplier) and credit (an advance received from a customer, a debt to a
// supplier), so that one partner's advance or VAT is not set off against
// another's debt. A partner's advances not yet shipped or supplied against
// are kept apart from its deferred debts too, and are not set off against
// them: data kinds 196, 197 and 198 answer how much the debit balances of
// the debts, their credit balances of up to a year and the long-term credit
// balances (suppliers' credit of more than a year) of all its partners
// changed in a period, kinds 188 and 189 how much the advances paid to
// suppliers and those received from customers did. Data kind 199 answers the
// excise of what the partners that trade in excisable products shipped or
// supplied in a period (their kinds 17 to 20), the excise their settlements
// carry.

#include "partners/PartnerItems.h"

#include <vector>

class TSumPartnerItem : public TBasePartnerItem
{
    KVOR_OBJECT_CLASS(TSumPartnerItem)

public:
    static constexpr int DefaultFieldsCount() { return 26; }
    explicit TSumPartnerItem(TKvorHostObject *AOwner) : TBasePartnerItem(AOwner, DefaultFieldsCount()) {}

    // The partner rows of the summary's group in its family.
    std::vector<TPartnerItem *> PartnerRows();

    int GetOldFieldsCount() override { return 16; }
    double GetNDSRate(int) override { return 0.0; }
    int GetChildrenCount() override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void AskData(void *P) override;
    void AssignData(void *P) override;
    void ImproveData(TKvorItem *, TDateTime) override {}

private:
    // PartnerRows as the family's list last gave them: asked for every
    // period and kind a window or a statement reads, the list is walked again
    // only after it or a key of its rows changed (its list generation).
    const std::vector<TPartnerItem *> &Partners();
    Currency SumOfPartners(int I, int J);
    // The excise of the turnover of the partners with excise in period I.
    Currency TurnoverExcise(int I);
    // The changes of balances by period, from the partner rows, in the order
    // of the kinds 196, 197, 198, 188 and 189.
    void EvaluateBalances();

    std::vector<Currency> FBalanceChanges[5];
    std::vector<TPartnerItem *> FPartners;
    const TKvorHostObject *FPartnersFamily = nullptr;
    quint64 FPartnersGeneration = 0;
    qint16 FPartnersGroup = 0;
};

inline constexpr int kPartnersDebitChangeKind = 196;
inline constexpr int kPartnersCreditChangeKind = 197;
inline constexpr int kPartnersLongCreditChangeKind = 198;
inline constexpr int kPartnersTurnoverExciseKind = 199;
inline constexpr int kPartnersAdvancesPaidChangeKind = 188;
inline constexpr int kPartnersAdvancesReceivedChangeKind = 189;
