#pragma once
// Revenue of the plans that do not plan it product by product: a tree of
// revenue rows (`TPlanSimpleGainItem`) under the root of net revenue (1, 0),
// each with a money value per period and its buyers, held by the plan
// revenue family `TPlanGainFamily` (number 20, priority 30). The family also
// keeps, outside its item list and never stored, the row of revenue
// including VAT (1, 10), recomputed after every evaluation.
//
// A row with exactly one buyer writes the revenue entered to that buyer
// too; a new leaf takes over its parent's buyers, or gets a buyer "Прочие
// покупатели" of its own; deleting the only child gives its buyers back.

#include "core/Families.h"
#include "economics/GainItems.h"

#include <memory>

class TPartnerLinksObject;

inline constexpr qint16 kPlanGainFamilyNo = 20;

class TPlanSimpleGainItem : public TSimpleGainItem
{
    KVOR_OBJECT_CLASS(TPlanSimpleGainItem)

public:
    explicit TPlanSimpleGainItem(TKvorHostObject *AOwner);
    ~TPlanSimpleGainItem() override;

    TPartnerLinksObject *Customers() const { return FCustomers.get(); }
    // The VAT on the revenue of period I at the tax section's rate.
    Currency VatValue(int I);

    // ---- inherited operations answered here ----
    TKvorHostObject *GetPartnerList(qint16 Group) override;
    TTypeEcoData GetDataType(int, int) override { return dtCost; }
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    void Init(void *P) override;
    void SetDeleted(bool Value) override;

private:
    void MakeDefaultCustomer();
    // Moves every buyer link of this row to Target.
    void MoveCustomersTo(TKvorItem *Target);

    std::unique_ptr<TPartnerLinksObject> FCustomers;
};

class TPlanGainFamily : public TTreeFamily
{
    KVOR_OBJECT_CLASS(TPlanGainFamily)

public:
    explicit TPlanGainFamily(TKvorHostObject *AOwner);
    ~TPlanGainFamily() override;

    TKvorItem *Root() const { return FRoot; }
    TKvorItem *GainNDS() const { return FGainNDS.get(); }

    // ---- inherited operations answered here ----
    TFamilyNumbers GetWatchedFamilies() override { return TFamilyNumbers(); }
    void Parse() override;
    TKvorObject *DoGetGainItem() override { return FRoot; }
    void Evaluate(int FromIndex, int ToIndex) override;
    void Reorder(int &Index) override;
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;
    bool HasData(int I) override;
    using TTreeFamily::HasData;
    bool GetIsDependOnCalcType() override { return true; }
    bool NeedsEvaluateInInput() override { return GetModified(); }

private:
    TKvorItem *FRoot = nullptr;
    std::unique_ptr<TKvorItem> FGainNDS;
};

// Gives the revenue family of a new plan's template its root (1, 0); other
// families and a family that has its root are left alone.
void FillPlanGainFamilyRoot(TFamily *Family);
