#pragma once
// A loan agreement added to a plan's loans family as its dialog adds it:
// ident 1 of Group, running from period 1 to period End and paid from
// period 1, in ScaleID's currency at ScaleValue per unit typed.
#include "core/KvorTypes.h"
#include "loans/LoanItems.h"
#include "loans/LoansFamily.h"
#include "shell/Projects.h"

#include <QString>

inline TLoanItem *AddLoanAgreement(TProject *V, TLoansFamily *Loans, qint16 Group, const QString &Name, int End,
                                   double ScaleValue, qint32 ScaleID, double Percentage)
{
    auto *loan = new TLoanItem(Loans);
    TLoanItemCreateStruct record;
    KvorInitLoanItemCreateStruct(&record);
    record.ItemGroupNo = Group;
    record.ItemIdentNo = 1;
    record.ItemName = Name;
    record.ItemBeginDate = V->GetDate(1);
    record.ItemEndDate = V->GetDate(End);
    record.ItemStartPayDate = V->GetDate(1);
    record.ItemScaleValue = ScaleValue;
    record.ItemScaleID = ScaleID;
    record.ItemPercentage = Percentage;
    loan->CreateParam(&record);
    loan->Init(nullptr);
    return loan;
}
