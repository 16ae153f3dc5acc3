#pragma once
// Customer rows: the share of a plan row (a product, a service, a resource,
// an asset, an expense, an opening debt) that goes to one partner. A customer
// row belongs to the family of its plan row, stands in the plan row's
// partner-link list of its partner group and is a child of its master, the
// partner row of the partners family with the same group and ident. Its group
// is the partner group plus the plan row's ident; it has no name of its own.
//
// Neither the partner-link list nor the master owns the row: it leaves both
// when it is destroyed or moved.
//
// The plan rows of every section hold their partner-link lists, so these
// classes stand with the economic rows; the partners subsystem derives its
// customer, supplier and debt rows from TCustomerItem, and its partner rows
// answer a customer row through IPartnerRow.

#include "core/KvorHostObjects.h"
#include "core/KvorTypes.h"
#include "economics/EcoItems.h"

#include <functional>
#include <initializer_list>
#include <vector>

class TCustomerItem;

// The partners family.
inline constexpr qint16 kPartnersFamilyNo = 80;

// What a partner row of the partners family, the master of customer rows,
// answers the customer rows it totals. The partner rows derive from it.
class IPartnerRow
{
public:
    virtual ~IPartnerRow() = default;
    virtual qint32 PartnerIdent() const = 0;
    virtual TPartnerStatus PartnerStatus() const = 0;
    virtual void SetHasExcise(bool Value) = 0;
    // Trade across the border; a row that keeps no such options answers no
    // and ignores the setting.
    virtual bool IsForExport() { return false; }
    virtual bool IsForImport() { return false; }
    virtual void SetIsForImport(bool) {}
    // Excise worked out by percentages of the amounts rather than per unit.
    virtual bool IsCalcExciseByPrc() { return false; }
};

// The customer rows of one partner group of one plan row (the owner).
class TPartnerLinksObject : public TKvorHostObject
{
    KVOR_OBJECT_CLASS(TPartnerLinksObject)

public:
    explicit TPartnerLinksObject(TKvorHostObject *AOwner);
    ~TPartnerLinksObject() override;

    int Add(TKvorObject *AItem) override;
    void Delete(int Idx) override;
    TKvorItem *FindByPartnerId(qint32 Ident);
    void Reorder(int &Index) override;
    void Init(void *P) override;
    void LoadTailFromStream(TStream &Stream) override;
    void GetData(Currency &AData, int I, int J) override;
    qint16 GetGroupNo() override;
    qint16 GetIdentNo() override;
    qint16 DoGetFamilyNo() override;
    bool DoGetModified() override;
    void DoSetModified(bool Value) override;
    bool DoGetDestroying() override { return FDestroying || TKvorHostObject::DoGetDestroying(); }
    // The list is being destroyed by its plan row's variant: its rows stay.
    void MarkDestroying() { FDestroying = true; }

private:
    TKvorItem *OwnerItem() const;
    bool FModified = false;
    bool FDestroying = false;
};

// The partner rows a list holds, in its order; none for no list.
std::vector<TKvorItem *> PartnerRows(TPartnerLinksObject *List);

class TCustomerItem : public TCustomEcoItem
{
    KVOR_OBJECT_CLASS(TCustomerItem)

public:
    explicit TCustomerItem(TKvorHostObject *AOwner) : TCustomerItem(AOwner, DefaultFieldsCount()) {}
    ~TCustomerItem() override;

    // ---- operations introduced, in the class's own order ----
    virtual void ChangeCurrency(int, int) {}
    virtual void DoSetOptions(const TItemOptions &Value);
    virtual bool GetHasExcise() { return GetItemOptions().Contains(pioExcised); }
    virtual void SetHasExcise(bool Value);
    virtual bool GetIsNormByCost() { return false; }
    virtual qint16 GetPartnerGroupNo() { return 0; }
    // The VAT rate as percent x 100 in the raw value (2000 for 20 %).
    virtual Currency GetNDSRate() { return Currency(); }

    TKvorItem *Master() const { return FMaster; }
    void SetMaster(TKvorItem *Value);
    void AttachToMaster();
    void DetachFromMaster() { SetMaster(nullptr); }
    TItemOptions Options() const { return FOptions; }
    void SetOptions(const TItemOptions &Value) { DoSetOptions(Value); }
    TPartnerStatus PartnerStatus();
    int ItemScaleID() { return FItemCurrencyCode; }
    void SetItemScaleID(int Value);
    int StoredItemScaleID() const { return FItemScaleID; }
    double ItemScaleValue() const { return FItemScaleValue; }
    void SetItemScaleValue(double Value);
    int ItemCurrencyCode() const { return FItemCurrencyCode; }
    void SetItemCurrencyCode(int Value) { FItemCurrencyCode = Value; }
    QString ItemScaledCurrencyName();
    // Kind J of period I as typed for this partner in the plan row's list:
    // the list's catch-all row (partner 0, "Прочие ...") gives up what this
    // row gains and takes back what it loses, never below nothing, so that a
    // total already planned is split among the partners instead of growing.
    void SetDataTakingFromRest(Currency AData, int I, int J);

    // ---- inherited operations answered here ----
    QString GetName() override;
    void SetParent(TKvorItem *Value) override;
    void Init(void *P) override;
    bool IsSystemItem() override;
    TItemOptions GetItemOptions() override { return FOptions; }
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void AssignHead(TKvorObject *Source) override;
    void CloneItemTo(TKvorItem *Dest) override;
    void DoSetModified(bool Value) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

protected:
    TCustomerItem(TKvorHostObject *AOwner, int AFieldsCount);

    // A value of period I held in the row's currency, in the variant's: the
    // same when the currencies agree, else times the rounded rate of the date.
    Currency ToVariantCurrency(Currency Value, int I);
    // The factor that copies this row's values into Dest's variant at ADate:
    // 1 unless the two variants keep different currencies.
    double RateToVariantOf(TKvorItem *Dest, TDateTime ADate);
    // Copies the supplier record of ADate into Dest. When Dest's variant keeps
    // another currency, the amounts named in Always are recounted at its rate,
    // and those in InItemScale too while the row keeps the variant's scale.
    using TSupplierAmount = Currency TSupplierDataStruct::*;
    void ImproveSupplierData(TKvorItem *Dest, TDateTime ADate, std::initializer_list<TSupplierAmount> InItemScale,
                             std::initializer_list<TSupplierAmount> Always);
    // Which of sum, quantity and price an edit re-derives: the current factor
    // of the family that holds the row (its plan row's, whose windows type
    // into it); where that family keeps none, the partners family's; else 1.
    int PartnersCurrentFactor();
    // Options of a row that may be an import: leaving import clears the
    // customs of every period (ClearCustoms) and tells the partner; taking it
    // up tells the partner while the row is not in use yet.
    void SetImportOptions(const TItemOptions &Value, bool WasImport, void (*ClearCustoms)(TCustomerItem &Row, int I));
    // A unit Rate times smaller, inside one update: a quantity (field
    // NatRow) becomes Rate times larger and its price follows the value
    // (ValueRow) over it; without a quantity the price (PriceRow) is divided
    // by Rate. The row's own setters store; the row is then marked modified.
    using TPeriodSetter = std::function<void(int I, Currency Value)>;
    void ScaleQuantities(double ARate, int ValueRow, int NatRow, int PriceRow, const TPeriodSetter &SetNat,
                         const TPeriodSetter &SetPrice);
    // Fields RowA and RowB of every period times the rounded directory factor
    // from FromID to ToID at the period's date, inside one update.
    void ConvertRows(int FromID, int ToID, int RowA, int RowB, const TPeriodSetter &SetA, const TPeriodSetter &SetB);

    TKvorItem *FMaster = nullptr;
    // The partner-link list the row stands in (its parent's list of its group).
    TKvorHostObject *FLinks = nullptr;
    TItemOptions FOptions;
    qint32 FItemScaleID = kUnsetRecordValue;
    qint32 FItemCurrencyCode = 0;
    double FItemScaleValue = 1.0;
};

// The currency code of a customer row as a stream of that format stores it:
// streams before 24 hold a currency directory identity; a negative value is
// the variant's currency.
qint32 StoredCurrencyCode(qint32 Stored, qint32 Version, qint32 VariantCode);

// A currency-scale rate rounded to four decimals, as every conversion of the
// partner rows applies it.
double RoundedScaleRate(qint32 GuideId, qint32 FromId, qint32 ToId, TDateTime Date);

// The default partner row of a plan row: an object of ClassName made in
// Row's family under Row, group Row's ident + GroupBase, the given ident and
// name, with natural data, in the variant's currency and scale, first in
// order. Not initialised; null when the class cannot be made.
TKvorItem *NewDefaultPartnerRow(TKvorItem *Row, const QString &ClassName, int GroupBase, qint16 Ident,
                                const QString &Name);

// Before a template's first kind of product, service or goods is made: the
// partners section's standard rows, which linking gives the kind as its
// catch-all partners, since the section itself is linked after the kinds.
void PreparePartnersForTemplateKind(TKvorObject *Member);
