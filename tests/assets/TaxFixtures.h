#pragma once
// Plans with tax rows, built in code:
//
//   TaxVariant v({.TimeType = ttQUARTER, .From = EncodeDate(2012, 4, 1)});
//   auto *vat = v.Tax(0, 1);                        // a TTaxesItem (0, 1) of family 23
//   vat->SetSValue(3, Cur(900));
//   NDSPaidEvaluate(vat, 1, v.Range());             // rules are called directly
//
// Family 23 is the test family of the fixtures until a test asks for the
// real section; the statement line (104; 0, 1220) is the test's own. As in
// every plan, the payment section gives each new tax row its terms.

#include "AssetFixtures.h"
#include "assets/TaxItems.h"
#include "assets/TaxRules.h"
#include "assets/TaxFamily.h"
#include "assets/PayFamily.h"
#include "common/ItemFixtures.h"

class TaxVariant : public EcoVariant
{
public:
    explicit TaxVariant(const AssetRecipe &R = {}) : EcoVariant(AssetVariantRecipe(R))
    {
        if (R.Agro)
            Project->SetAgroWithECXN(true);
        delete dynamic_cast<TFamily *>(Project->GetFamilies(104));
        new TestInputFamily(Project);
        if (!dynamic_cast<TPaymentFamily *>(Project->GetFamilies(kPaymentFamilyNo)))
            new TPaymentFamily(Project);
        Project->SortFamilies();
    }

    int Range() const { return Project->GetRange(); }
    // A row (Group, Ident) of class T in the tax family under Parent.
    template <class T = TTaxesItem>
    T *Tax(qint16 Group, qint16 Ident, std::initializer_list<TEcoFlag> Flags = {}, TKvorItem *Parent = nullptr)
    {
        return Row<T>(23, Group, Ident, Flags, Parent);
    }
    // A value of the statement line (104; 0, Line) in period I, kind J.
    void Account(int Line, int I, int J, double Value)
    {
        auto *input = dynamic_cast<TestInputFamily *>(Project->GetFamilies(104));
        auto *line = dynamic_cast<TestMatrixItem *>(input->FindItemWord(0, qint16(Line)));
        if (!line)
            line = new TestMatrixItem(input, 0, qint16(Line));
        line->SetMatrix(I, J, Value);
    }
    static void ImportFrom(TKvorItem *Row, qint16 Family, qint16 Group, qint16 Ident)
    {
        Row->SetImportFamily(Family);
        Row->SetImportGroupNo(Group);
        Row->SetImportIdentNo(Ident);
    }
};

// The value of kind J in period I of a row, as a double for readable expectations.
inline double ValueOf(TKvorObject *Row, int I, int J = 0)
{
    Currency value;
    Row->GetData(value, I, J);
    return value.ToDouble();
}


// The global tax list of the variant's manager (the test variants make it).
inline TGlbTaxesFamily *GlobalTaxList(TestVariant &V)
{
    return dynamic_cast<TGlbTaxesFamily *>(V.Project->SearchObject(10023, 0, 0));
}
