#pragma once
// Plan variants with loan agreements, built in code:
//
//   LoanVariant v({ttMONTH});                 // plan production, 2012 by months, units
//   TLoanItem *loan = v.Add({.Group = loNewLoan, .Rate = 12});
//   loan->SetCreditObtain(1, Cur(1000));
//   v.Evaluate();                             // the loans family over 1..Range
//
// Terms name periods by index; the agreement's dates are those periods' dates.

#include "assets/LoanServFamily.h"
#include "assets/RateItems.h"
#include "assets/ServiceFamily.h"
#include "common/EcoFixtures.h"
#include "loans/LoanItems.h"
#include "loans/LoansClasses.h"
#include "loans/LoansFamily.h"

inline void RegisterLoanFixtureClasses()
{
    RegisterEcoFixtureClasses();
    RegisterLoansClasses();
    InitEcoFixtureFamilySets();
}

struct LoanTerms {
    qint16 Group = loNewLoan;
    qint16 Ident = 1;
    int Begin = 1;
    int End = 12;
    int StartPay = 1;
    double Rate = 12;
    quint32 Flags = 0;
    double Scale = 1;
    qint32 CurrencyCode = kRoubleCurrencyCode;
    QChar Budget = u' ';
    QString Name = QStringLiteral("Заем");
};

inline TVariantRecipe LoanRecipe(TTimeType TimeType = ttMONTH, double Scale = 1)
{
    TVariantRecipe recipe;
    recipe.IsFact = false;
    recipe.TimeType = TimeType;
    recipe.From = EncodeDate(2012, 1, 1);
    recipe.To = EncodeDate(2013, 1, 1);
    recipe.ScaleValue = Scale;
    return recipe;
}

// The service family of a variant with its two rate rows, as a template holds them.
inline TServiceFamily *ServiceOf(TProject *Project)
{
    auto *family = dynamic_cast<TServiceFamily *>(Project->GetFamilies(kServiceFamilyNo));
    if (family) {
        family->TakeOrCreate(1, QStringLiteral("Ставка рефинансирования"));
        family->TakeOrCreate(2, QStringLiteral("Ставка по валютным обязательствам"));
    }
    return family;
}

class LoanVariant : public TestVariant
{
public:
    explicit LoanVariant(const TVariantRecipe &Recipe = LoanRecipe()) : TestVariant(Recipe) { ServiceOf(Project); }
    explicit LoanVariant(const QString &FileName) : TestVariant(FileName) {}

    TLoansFamily *Loans()
    {
        if (auto *family = dynamic_cast<TLoansFamily *>(Project->GetFamilies(kLoansFamilyNo)))
            return family;
        auto *family = new TLoansFamily(Project);
        Project->SortFamilies();
        return family;
    }
    TLoanItemCreateStruct Record(const LoanTerms &T)
    {
        TLoanItemCreateStruct record;
        KvorInitLoanItemCreateStruct(&record);
        record.ItemGroupNo = T.Group;
        record.ItemIdentNo = T.Ident;
        record.ItemName = T.Name;
        record.ItemCreditor = QStringLiteral("Банк");
        record.ItemFlags = T.Flags;
        record.ItemBeginDate = Project->GetDate(T.Begin);
        record.ItemEndDate = Project->GetDate(T.End);
        record.ItemStartPayDate = Project->GetDate(T.StartPay);
        record.ItemScaleValue = T.Scale;
        record.ItemScaleID = T.CurrencyCode;
        record.ItemPercentage = T.Rate;
        record.ItemBudgetKind = T.Budget;
        return record;
    }
    TLoanItem *Add(const LoanTerms &T)
    {
        auto *loan = new TLoanItem(Loans());
        TLoanItemCreateStruct record = Record(T);
        loan->CreateParam(&record);
        loan->Init(nullptr);
        // A new agreement calls for its schedule, as after its dialog.
        loan->SetModified(true);
        return loan;
    }
    // The loans family evaluated as the variant evaluates it.
    void Evaluate()
    {
        Loans()->SetModified(true);
        Loans()->Evaluate(1, Project->GetRange());
    }
    // The texts of the loans family's warnings and errors.
    QStringList Warnings() { return Texts(false); }
    QStringList Errors() { return Texts(true); }

private:
    QStringList Texts(bool Errors)
    {
        QStringList texts;
        const int n = Errors ? Loans()->GetErrorCount() : Loans()->GetWarningCount();
        for (int k = 0; k < n; ++k)
            texts << (Errors ? Loans()->GetErrors(k) : Loans()->GetWarnings(k));
        return texts;
    }
};

