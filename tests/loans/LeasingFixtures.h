#pragma once
// Plan variants with leasing agreements, built in code:
//
//   LeasingVariant v(ttQUARTER);                  // plan production, 2012 by quarters
//   TLeasingItem *a = v.Add({.Begin = 1, .End = 4, .Cost = 1000});
//   v.Line(a, llPaymentsToPay)->SetValue(1, Cur(300));
//   v.Evaluate();                                 // the leasing family over 1..Range
//
// The variant has the expense row (21; 4, 55) the family writes into and a
// property tax row (23; 48, 9) whose rate a test sets.

#include "loans/LeasingFamilies.h"
#include "loans/LoanFixtures.h"

// The tax section's property tax: data kind 95 answers the rate as a fraction.
class TestPropertyTaxRow : public TPlanEcoItem
{
    KVOR_OBJECT_CLASS(TestPropertyTaxRow)

public:
    explicit TestPropertyTaxRow(TKvorHostObject *AOwner) : TPlanEcoItem(AOwner) {}
    Currency Rate;
    void GetData(Currency &AData, int I, int J) override
    {
        if (J == 95) {
            AData = Rate;
            return;
        }
        TPlanEcoItem::GetData(AData, I, J);
    }
};
inline KVOR_DEFINE_OBJECT_CLASS(TestPropertyTaxRow, TPlanEcoItem)

struct LeasingTerms {
    qint16 Group = 1;
    int Begin = 1;
    int End = 4;
    double Cost = 1000;
    quint32 Flags = kLeasingCorrectedTax;
    TCommission Payment = cfBalance;
    TCreditMethod Method = cmAverage;
    double Credit = 0;
    bool AutoNorm = true;
    double Scale = 1;
    QString Name = QStringLiteral("Лизинг");
};

inline TVariantRecipe LeasingRecipe(TTimeType TimeType = ttQUARTER, TCalcType Kind = etPRODUCTION)
{
    TVariantRecipe recipe;
    recipe.IsFact = false;
    recipe.Kind = Kind;
    recipe.TimeType = TimeType;
    // The variant's first date closes its first period: 2012 from its first month, quarter or year.
    recipe.From = IncMonth(EncodeDate(2012, 1, 1), TimeType == ttMONTH ? 1 : TimeType == ttQUARTER ? 3 : 12);
    recipe.To = EncodeDate(2013, 1, 1);
    recipe.ScaleValue = 1;
    recipe.CurrencyCode = kRoubleCurrencyCode;
    return recipe;
}

class LeasingVariant : public EcoVariant
{
public:
    explicit LeasingVariant(const TVariantRecipe &Recipe = LeasingRecipe()) : EcoVariant(Register(Recipe))
    {
        // The section the variant was made with was linked before these
        // rows existed: it is made anew after them.
        delete dynamic_cast<TLeasingFamily *>(Project->GetFamilies(kLeasingFamilyNo));
        Expense = Row(21, 4, 55);
        TaxRow = Row<TestPropertyTaxRow>(23, 48, 9);
        Leasing();
        Link();
    }
    explicit LeasingVariant(TTimeType TimeType) : LeasingVariant(LeasingRecipe(TimeType)) {}
    // A variant read from a file.
    explicit LeasingVariant(const QString &FileName) : EcoVariant(Registered(FileName)) {}

    TLeasingFamily *Leasing()
    {
        if (auto *family = dynamic_cast<TLeasingFamily *>(Project->GetFamilies(kLeasingFamilyNo)))
            return family;
        auto *family = new TLeasingFamily(Project);
        Project->SortFamilies();
        return family;
    }
    TLeasingItemCreateStruct Record(const LeasingTerms &T)
    {
        TLeasingItemCreateStruct record;
        KvorInitLeasingItemCreateStruct(&record);
        record.ItemGroupNo = T.Group;
        record.ItemName = T.Name;
        record.ItemCreditor = QStringLiteral("Лизингодатель");
        record.ItemObject = QStringLiteral("Станок");
        record.ItemFlags = T.Flags;
        record.ItemBeginDate = Project->GetDate(T.Begin);
        record.ItemEndDate = Project->GetDate(T.End);
        record.ItemValue = T.Cost;
        record.ItemCreditValue = T.Credit;
        record.ItemScaleValue = T.Scale;
        record.ItemCurrencyID = Project->GetCurrencyCode();
        record.ItemScaleID = Project->GetCurrencyCode();
        record.ItemPayment = T.Payment;
        record.ItemCreditMethod = T.Method;
        record.ItemAutoCalc = T.AutoNorm;
        return record;
    }
    // A new agreement as its dialog leaves it: built, all lines marked for evaluation.
    TLeasingItem *Add(const LeasingTerms &T)
    {
        auto *agreement = new TLeasingItem(Leasing());
        TLeasingItemCreateStruct record = Record(T);
        agreement->CreateParam(&record);
        agreement->Init(nullptr);
        agreement->GetInfo(TInfoDst(), 709, 0, 0);
        return agreement;
    }
    static TCustomLeasingItem *Line(TLeasingItem *A, qint16 Ident) { return A->FindSubItem(Ident); }
    static Currency L(TLeasingItem *A, qint16 Ident, int P) { return A->FindSubItem(Ident)->Value(P); }
    void Evaluate()
    {
        Leasing()->SetModified(true);
        Leasing()->Evaluate(1, Project->GetRange());
    }
    // The property tax rate of the tax section in percent (2.2 for 2.2 %).
    void SetPropertyTaxRate(double Percent) { TaxRow->Rate = Cur(Percent / 100); }

    TKvorItem *Expense = nullptr;
    TestPropertyTaxRow *TaxRow = nullptr;

private:
    static const QString &Registered(const QString &FileName)
    {
        RegisterLoanFixtureClasses();
        RegisterKvorClass(&TestPropertyTaxRow::ClassInfo);
        return FileName;
    }
    static const TVariantRecipe &Register(const TVariantRecipe &Recipe)
    {
        RegisterLoanFixtureClasses();
        RegisterKvorClass(&TestPropertyTaxRow::ClassInfo);
        return Recipe;
    }
};
