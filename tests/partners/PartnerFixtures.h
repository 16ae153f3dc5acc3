#pragma once
// Small plan variants with partners, built in code:
//
//   PartnerVariant v;                                   // plan production, 12 months
//   TPartnerItem *alpha = v.Partner(psCustomer, 21, u"Альфа"_s);
//   TestPlanRow *product = v.PlanRow(301);
//   TestCustomerRow *share = v.Customer(product, alpha);
//   share->Put(1, 1000, 200, 1000);                     // turnover, VAT, VAT base of period 1
//   v.Link();
//
// The partners family is a stand-in (family 80) that holds the partner list
// and answers whether a group's repayments are planned by percentages. Plan
// rows keep one partner-link list per partner group; customer rows answer
// the turnover, VAT and VAT base kinds (70, 71, 72), the excise (18, 20),
// an opening debt (73) and a VAT for cash flows (10, 13) from a matrix of their own.

#include "common/EcoFixtures.h"
#include "core/PrivateMessages.h"
#include "core/RowValues.h"
#include "economics/CustomerItems.h"
#include "economics/GainItems.h"
#include "economics/PartnerParents.h"
#include "partners/PartnerItems.h"
#include "partners/PartnersClasses.h"

#include <map>

class TestPartnersFamily : public TTreeFamily
{
    KVOR_OBJECT_CLASS(TestPartnersFamily)

public:
    explicit TestPartnersFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner) { FIdentNo = kPartnersFamilyNo; }
    TPartnersList Partners;
    std::map<int, bool> ByPercent;   // by group; true when not listed
    int Factor = 1;                  // the current factor of the customer rows

    int DoGetCurrentFactor() override { return Factor; }
    void DoSetCurrentFactor(int Value) override { Factor = Value; }

    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override
    {
        if (Code == 655) {
            Dst.Ref<TPartnersList *>("TestPartnersFamily(655)") = &Partners;
            return Code;
        }
        if (Code == 192) {
            const auto it = ByPercent.find(I);
            Dst.Ref<bool>("TestPartnersFamily(192)") = it == ByPercent.end() || it->second;
            return Code;
        }
        return TTreeFamily::GetInfo(Dst, Code, I, J);
    }
};

// A plan row with partner-link lists for customers, suppliers and investors.
class TestPlanRow : public TPlanEcoItem
{
    KVOR_OBJECT_CLASS(TestPlanRow)

public:
    explicit TestPlanRow(TKvorHostObject *AOwner)
        : TPlanEcoItem(AOwner), Customers(std::make_unique<TPartnerLinksObject>(this)),
          Suppliers(std::make_unique<TPartnerLinksObject>(this))
    {
    }
    ~TestPlanRow() override
    {
        if (GetDestroying()) {
            Customers->MarkDestroying();
            Suppliers->MarkDestroying();
        }
    }
    TKvorHostObject *GetPartnerList(qint16 Group) override
    {
        if (Group == 12000)
            return Customers.get();
        if (Group == 18000 || Group == 24000)
            return Suppliers.get();
        return nullptr;
    }
    std::unique_ptr<TPartnerLinksObject> Customers;
    std::unique_ptr<TPartnerLinksObject> Suppliers;
};

// A revenue plan row (a product or a service) with its VAT rate and options.
class TestGainRow : public TGainItem
{
    KVOR_OBJECT_CLASS(TestGainRow)

public:
    explicit TestGainRow(TKvorHostObject *AOwner) : TGainItem(AOwner), Customers(std::make_unique<TPartnerLinksObject>(this)) {}
    ~TestGainRow() override
    {
        if (GetDestroying())
            Customers->MarkDestroying();
    }
    TKvorHostObject *GetPartnerList(qint16 Group) override { return Group == 12000 ? Customers.get() : nullptr; }
    Currency GetNDSRate() override { return Rate; }
    TItemOptions GetOptions() override { return Options; }
    std::unique_ptr<TPartnerLinksObject> Customers;
    Currency Rate = Currency::FromInt(20);
    TItemOptions Options;
};

// A row answering a rate as kind 94 (expense rows) and 95 (tax rows) of period 1.
class TestVatRateRow : public TestPlanRow
{
    KVOR_OBJECT_CLASS(TestVatRateRow)

public:
    explicit TestVatRateRow(TKvorHostObject *AOwner) : TestPlanRow(AOwner) {}
    void GetData(Currency &AData, int I, int J) override
    {
        if ((J == 94 || J == 95) && I == 1)
            AData = Rate;
        else
            TestPlanRow::GetData(AData, I, J);
    }
    Currency Rate = Currency::FromRaw(2000);
};

// A customer row of a plan row with the values a partner row totals.
class TestCustomerRow : public TCustomerItem
{
    KVOR_OBJECT_CLASS(TestCustomerRow)

public:
    explicit TestCustomerRow(TKvorHostObject *AOwner) : TCustomerItem(AOwner, 6) {}
    qint16 Group = 12000;
    Currency Rate = Currency::FromRaw(2000);

    qint16 GetPartnerGroupNo() override { return Group; }
    Currency GetNDSRate() override { return Rate; }
    TTypeEcoData GetDataType(int J, int I) override
    {
        if (J == 202)
            return dtPrice;
        if (J == 201)
            return dtNat;
        return TCustomerItem::GetDataType(J, I);
    }
    void GetData(Currency &AData, int I, int J) override
    {
        switch (J) {
        case 70: AData = MatrixValue(I, 0); return;
        case 71: AData = MatrixValue(I, 1); return;
        case 72: AData = MatrixValue(I, 2); return;
        case 18:
        case 20: AData = MatrixValue(I, 3); return;
        case 73: AData = MatrixValue(I, 4); return;
        case 10:
        case 13: AData = MatrixValue(I, 5); return;
        default: TCustomerItem::GetData(AData, I, J);
        }
    }
    // Turnover, VAT and VAT base of a period, in whole money units.
    void Put(int I, double Turnover, double Vat, double Base, double Excise = 0)
    {
        StoreMatrixValue(I, 0, Currency::FromDouble(Turnover));
        StoreMatrixValue(I, 1, Currency::FromDouble(Vat));
        StoreMatrixValue(I, 2, Currency::FromDouble(Base));
        StoreMatrixValue(I, 3, Currency::FromDouble(Excise));
    }
    // The opening debt a debt row answers (kind 73).
    void PutDebt(int I, double Debt) { StoreMatrixValue(I, 4, Currency::FromDouble(Debt)); }
    // The VAT a partner row takes from it for its cash flows (kinds 10 and 13).
    void PutVat(int I, double Vat) { StoreMatrixValue(I, 5, Currency::FromDouble(Vat)); }
};

inline KVOR_DEFINE_OBJECT_CLASS(TestPartnersFamily, TTreeFamily)
inline KVOR_DEFINE_OBJECT_CLASS(TestPlanRow, TPlanEcoItem)
inline KVOR_DEFINE_OBJECT_CLASS(TestCustomerRow, TCustomerItem)
inline KVOR_DEFINE_OBJECT_CLASS(TestGainRow, TGainItem)
inline KVOR_DEFINE_OBJECT_CLASS(TestVatRateRow, TestPlanRow)

inline void RegisterPartnerFixtureClasses()
{
    RegisterEcoFixtureClasses();
    RegisterPartnerClasses();
    for (TKvorObjectClass c : {&TestPartnersFamily::ClassInfo, &TestPlanRow::ClassInfo, &TestCustomerRow::ClassInfo,
                               &TestGainRow::ClassInfo, &TestVatRateRow::ClassInfo})
        RegisterKvorClass(c);
}

// A partner row of the status in Family (group of the status, ident = the identity).
inline TPartnerItem *NewPartnerRow(TKvorHostObject *Family, TPartnerStatus Status, qint32 Id, const QString &Name)
{
    auto *row = new TPartnerItem(Family);
    TPartnerCreateStruct record;
    KvorInitPartnerCreateStruct(&record);
    record.ItemGroupNo = PartnerGroupOf(Status);
    record.ItemIdentNo = qint16(Id);
    record.ItemPartnerIdent = Id;
    record.ItemName = Name;
    record.ItemStatus = Status;
    row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    return row;
}

class PartnerVariant : public EcoVariant
{
public:
    explicit PartnerVariant(const TVariantRecipe &Recipe = EcoRecipe(Plan))
        : EcoVariant(Recipe), Partners(StandIn(Project))
    {
    }
    explicit PartnerVariant(TCalcType Kind) : EcoVariant(Plan, Kind), Partners(StandIn(Project)) {}

    // The stand-in takes the place of the program's partners family.
    static TestPartnersFamily *StandIn(TProject *Project)
    {
        delete Project->GetFamilies(kPartnersFamilyNo);
        return new TestPartnersFamily(Project);
    }

    // A partner record and its row of the status (group of the status, ident = the identity).
    TPartnerItem *Partner(TPartnerStatus Status, qint32 Id, const QString &Name, bool Record = true)
    {
        if (Record) {
            TPartnerDef def;
            InitPartnerDef(def);
            def.PartnerId = Id;
            def.Name = Name;
            def.Flags.Include(Status);
            Partners->Partners.AddCopy(def);
        }
        return NewPartnerRow(Partners, Status, Id, Name);
    }
    TestPlanRow *PlanRow(qint16 Ident) { return Row<TestPlanRow>(20, 1, Ident); }
    // A customer row of the plan row for the partner row, attached to both.
    TestCustomerRow *Customer(TKvorItem *Plan, TPartnerItem *Partner)
    {
        auto *row = new TestCustomerRow(Plan->Owner());
        row->Group = Partner->GetGroupNo();
        return Attach(row, Plan, Partner);
    }
    // A row of class T of the plan row for the partner row, attached to both.
    template <class T>
    T *Share(TKvorItem *Plan, TPartnerItem *Partner, TItemOptions Options = {})
    {
        return Attach(new T(Plan->Owner()), Plan, Partner, Options);
    }
    template <class T>
    T *Attach(T *row, TKvorItem *Plan, TPartnerItem *Partner, TItemOptions Options = {})
    {
        TCustomerCreateStruct record;
        KvorInitCustomerCreateStruct(&record);
        record.ItemGroupNo = qint16(Partner->GetGroupNo() + Plan->GetIdentNo());
        record.ItemIdentNo = Partner->GetIdentNo();
        record.ItemParentGroupNo = Plan->GetGroupNo();
        record.ItemParentIdentNo = Plan->GetIdentNo();
        record.ItemCScaleId = Project->GetCurrencyCode();
        record.ItemCScaleValue = 1;
        record.ItemOptions = Options;
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        row->SetParent(Plan);
        row->Init(nullptr);
        return row;
    }

    TestPartnersFamily *Partners;
};

// The windows of a variant as its view manager, counting the partners' first values.
class PartnerWindows final : public TCmdTarget
{
public:
    int FirstValues = 0;

protected:
    bool HandleMessage(TMessage &M) override
    {
        if (M.Msg == VmPartnerChanged)
            ++FirstValues;
        return true;
    }
};

inline Currency Raw(qint64 Value)
{
    return Currency::FromRaw(Value);
}

// The value of data kind J of period I.