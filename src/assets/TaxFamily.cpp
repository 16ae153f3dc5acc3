#include "assets/TaxFamily.h"

#include "assets/AssetValues.h"
#include "assets/OilTaxItems.h"
#include "assets/PayItems.h"
#include "assets/TaxItems.h"
#include "assets/TaxRules.h"
#include "core/ClassCasts.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/StreamFormat.h"
#include "economics/EcoConsts.h"
#include "economics/OneDataItems.h"

using namespace Qt::StringLiterals;
using AssetValues::KindOf;
using namespace tax;
using namespace eco;

KVOR_DEFINE_OBJECT_CLASS(TGlbTaxesFamily, TFamily)
KVOR_DEFINE_OBJECT_CLASS(TTaxFamily, TTreeFamily)

namespace {

constexpr qint16 kTaxFamily = 23;
constexpr qint16 kGlobalTaxFamily = 10023;
// The unified agricultural tax, paid from profit.
constexpr qint16 kAgroTaxGroup = 64;
constexpr qint16 kAgroTaxIdent = 2;

bool IsProductionOrAgro(TKvorObject *O)
{
    return O->GetEntType() == etPRODUCTION || O->GetEntType() == etAGRO;
}

bool AgroWithECXN(TKvorObject *O)
{
    return O->GetEntType() == etAGRO && O->GetAgroWithECXN();
}

// The variant is its own basic plan: the number of its basic plan is its own number.
bool IsOwnBasicPlan(TKvorObject *O)
{
    TKvorObject *project = O->GetProject();
    if (!project)
        return false;
    qint32 basis = 0, own = 0;
    return project->GetInfo(&basis, 604, 0, 0) == 604 && project->GetInfo(&own, 602, 0, 0) == 602 && basis == own;
}

// Members are rows the total sums without being their parent.
void AddMember(TKvorItem *Total, TKvorItem *Row)
{
    if (Row && Total->IndexOf(Row) < 0)
        Total->Add(Row);
}

// A total of the section's taxes (in the costs, in the other expenses, paid
// from profit) that also answers what its taxes paid in a period (kind 61):
// each tax pays by its payment terms, or at once when it has none. Over a
// range of periods it counts the plan periods only, as the payment terms do.
// It answers as well, at the end of a period, what its taxes paid since the
// start of planning beyond what they accrued (kind 62 of their payment rows;
// on a tax row that kind is its federal share, so the total asks the payment
// rows), each tax's advance on its own, so that one tax's advance is not set
// off against another's debt.
template <class Total>
class TTaxTotal final : public Total
{
public:
    using Total::Total;

    void GetData(Currency &AData, int I, int J) override
    {
        if (J != kKindPaid && J != kPaidBeyondAccruedKind) {
            Total::GetData(AData, I, J);
            return;
        }
        AData = Currency();
        if (I < 1 || I > this->GetRange())
            return;
        thread_local TClassCast<TKvorItem> asRow;
        for (int k = 0; k < this->GetCount(); ++k) {
            auto *row = asRow(this->GetItems(k));
            if (J == kKindPaid)
                AData += KindOf(row, I, kKindPaid);
            else if (TPaymentItem *payment = PaymentRowOf(row))
                AData += KindOf(payment, I, kPaidBeyondAccruedKind);
        }
    }
    TTypeEcoData GetDataType(int J, int I) override
    {
        return J == kKindPaid || J == kPaidBeyondAccruedKind ? dtCost : Total::GetDataType(J, I);
    }
    Currency GetPeriodData(int Idx, int S, int E, void *Sender) override
    {
        if (Idx == kPaidBeyondAccruedKind) {
            Currency atEnd;
            GetData(atEnd, std::min(E, this->GetRange()), Idx);
            return atEnd;
        }
        return Total::GetPeriodData(Idx, std::max(S, 0), E, Sender);
    }
};

} // namespace

TGlbTaxesFamily::TGlbTaxesFamily(TKvorHostObject *AOwner) : TFamily(AOwner)
{
    FIdentNo = kGlobalTaxFamily;
}

TTaxFamily::TTaxFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner)
{
    FIdentNo = kTaxFamily;
    FPriority = 63;
}

// The internal totals go first: their destructors let go of the rows below them.
TTaxFamily::~TTaxFamily()
{
    FCostTax.reset();
    FFinTax.reset();
    FCTotal.reset();
    if (FNDSBase)
        FNDSBase->Clear();
    FNDSBase.reset();
    FPropertyTaxBase.reset();
}

void TTaxFamily::DoSetCurrentFactor(int Value)
{
    if (Value != FCurrentFactor)
        FCurrentFactor = Value;
}

TKvorItem *TTaxFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    if (AGroupNo == 6 && AIdentNo == 35 && FCostTax)
        return FCostTax.get();
    if (AGroupNo == 48 && AIdentNo == 35 && FFinTax)
        return FFinTax.get();
    if (AGroupNo == 64 && AIdentNo == 0 && FCTotal)
        return FCTotal.get();
    if (AGroupNo == 2048 && AIdentNo == 0 && FNDSBase)
        return FNDSBase.get();
    if (AGroupNo == 0 && AIdentNo == 9 && FPropertyTaxBase)
        return FPropertyTaxBase.get();
    return TTreeFamily::FindItemWord(AGroupNo, AIdentNo);
}

TKvorItem *TTaxFamily::Required(qint16 AGroupNo, qint16 AIdentNo)
{
    TKvorItem *row = nullptr;
    AssignStdItem(AGroupNo, AIdentNo, row);
    return row;
}

TKvorItem *TTaxFamily::Required(qint16 AFamilyNo, qint16 AGroupNo, qint16 AIdentNo)
{
    auto *row = dynamic_cast<TKvorItem *>(SearchObject(AFamilyNo, AGroupNo, AIdentNo));
    if (!row)
        throw EDataObjError(u"TTaxFamily: не найдена стандартная статья(%1; %2, %3)"_s.arg(AFamilyNo).arg(AGroupNo).arg(AIdentNo));
    return row;
}

void TTaxFamily::FreeRow(qint16 AGroupNo, qint16 AIdentNo)
{
    delete TTreeFamily::FindItemWord(AGroupNo, AIdentNo);
}

TKvorItem *TTaxFamily::NewStdRow(const QString &AClassName, TKvorItem *Source)
{
    TKvorObject *made = CreateNewKvorObject(AClassName);
    auto *row = dynamic_cast<TKvorItem *>(made);
    if (!row) {
        delete made;
        throw EAssertionFailed(u"Assertion failure (TTaxFamily.AddStdTaxItems %1)"_s.arg(AClassName));
    }
    // The list's rows belong to no variant: their record is read field by field.
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    record.ItemGroupNo = Source->GetGroupNo();
    record.ItemIdentNo = Source->GetIdentNo();
    record.ItemName = Source->GetName();
    record.ItemEcoFlags = Source->GetEcoFlags();
    record.ItemParentGroupNo = Source->GetParentGroupNo();
    record.ItemParentIdentNo = Source->GetParentIdentNo();
    record.ItemImportFamily = Source->GetImportFamily();
    record.ItemImportGroupNo = Source->GetImportGroupNo();
    record.ItemImportIdentNo = Source->GetImportIdentNo();
    record.ItemOrder = Source->GetOrder();
    row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    return row;
}

void TTaxFamily::AddStdTaxItems(qint16 Group, qint16 Ident, const TEcoFlags &Flags)
{
    auto *list = dynamic_cast<TFamily *>(SearchObject(kGlobalTaxFamily, 0, 0));
    if (!list)
        throw EDataObjError(u"Не найден глобальный список налогов"_s);
    for (int k = 0; k < list->GetCount(); ++k) {
        auto *source = dynamic_cast<TKvorItem *>(list->GetItems(k));
        if (!source)
            continue;
        const bool matches = (Group == -1 || source->GetGroupNo() == Group) &&
                             (Ident == -1 || source->GetIdentNo() == Ident) &&
                             (Flags.IsEmpty() || source->EcoFlagSet(Flags));
        // A row the section has already is never added twice, whatever the request.
        if (matches && !TTreeFamily::FindItemWord(source->GetGroupNo(), source->GetIdentNo()))
            NewStdRow(source->GetIdentNo() == 12 ? u"TLandTaxItem"_s : u"TTaxesItem"_s, source);
        // The request ends at its own row: an ident alone would stop at a row of another group.
        if (Ident != -1 && source->GetIdentNo() == Ident && (Group == -1 || source->GetGroupNo() == Group))
            break;
    }
}

void TTaxFamily::InitialParse()
{
    RunInUpdate([&] {
        TKvorItem *insurance = Required(6, 9);
        if (auto *desc = dynamic_cast<TDescItem *>(insurance); desc && !desc->GetName().contains(u"взносы"_s))
            desc->SetName(desc->GetName() + u" (страховые взносы)"_s);
        if (GetEntType() == etTRADE && !TTreeFamily::FindItemWord(1, 1)) {
            auto *vat = dynamic_cast<TTaxesItem *>(CreateNewKvorObject(u"TTaxesItem"_s));
            KVOR_ASSERT(vat != nullptr, "TTaxFamily.InitialParse");
            TEcoItemCreateStruct record = AssetValues::OwnRowRecord(1, 1, u"НДС по товарам"_s, TEcoFlags{efNDS}, 0);
            record.ItemOrder = 1;
            vat->CreateParam(static_cast<TKvorCreateStruct *>(&record));
            for (int t = 1; t <= GetRange(); ++t)
                vat->SetData(Currency::FromRaw(GeneralVATFraction(GetDate(t - 1))), t, kKindRateFraction);
        }
        FSumNDS = dynamic_cast<TTaxesItem *>(Required(0, 1));
        KVOR_ASSERT(FSumNDS != nullptr, "TTaxFamily.InitialParse");
        for (int i = 0; i < GetCount(); ++i)
            if (auto *row = dynamic_cast<TKvorItem *>(GetItems(i)); row && row != FSumNDS && row->FlagSet(kVATFlag))
                row->SetParent(FSumNDS);
        FSumNDS->SetFlags(0x40000002, true);
        FSumNDS->Init(nullptr);
        if (GetIsNewProject() && !GetSecondary() && !GetModified()) {
            // The VAT of the other sales (rent, materials and fixed assets
            // sold) takes the VAT total's rate only when it has one: a plan
            // made from its template charges it at the general rate in force
            // in each period, as a trade plan's VAT on goods is charged, and
            // a rate the user types stays. A plan under the unified
            // agricultural tax charges no VAT.
            TKvorItem *otherSales = TTreeFamily::FindItemWord(kOtherSalesVATGroup, kOtherSalesVATIdent);
            const Currency rate = FSumNDS->GetCValue(1);
            for (int k = 0; k < FSumNDS->GetCount(); ++k)
                if (auto *row = dynamic_cast<TKvorItem *>(FSumNDS->GetItems(k));
                    row && row->GetGroupNo() != 1 && (row != otherSales || !rate.IsZero()))
                    for (int t = 0; t <= GetRange(); ++t)
                        row->SetData(rate, t, kKindC);
            if (otherSales && otherSales->GetParent() == FSumNDS && GetIsCreateNewProject() && !AgroWithECXN(this) &&
                KindOf(otherSales, 1, kKindRateFraction).IsZero())
                for (int t = 1; t <= GetRange(); ++t)
                    otherSales->SetData(Currency::FromRaw(GeneralVATFraction(GetDate(t - 1))), t, kKindRateFraction);
        }
    });
}

void TTaxFamily::MakeInternalRows()
{
    if (AgroWithECXN(this))
        FPropertyTaxBase.reset();
    else if (!FPropertyTaxBase) {
        FPropertyTaxBase = std::make_unique<TStorageItem>(this);
        RemoveItemFromList(FPropertyTaxBase.get());
        FPropertyTaxBase->SetGroupNo(0);
        FPropertyTaxBase->SetIdentNo(9);
    }
    if (FCostTax)
        return;
    FCostTax = std::make_unique<TTaxTotal<TOneDataItem>>(this);
    RemoveItemFromList(FCostTax.get());
    TEcoItemCreateStruct cost = AssetValues::OwnRowRecord(
        6, 35, u"Налоги и начисления в составе расходов по обычным видам деятельности"_s, TEcoFlags{efSUBTOTAL, efNOEDIT}, 6200);
    FCostTax->CreateParam(static_cast<TKvorCreateStruct *>(&cost));

    FFinTax = std::make_unique<TTaxTotal<TOneDataEcoItem>>(this);
    RemoveItemFromList(FFinTax.get());
    TEcoItemCreateStruct fin = AssetValues::OwnRowRecord(48, 35, u"Налоги в составе прочих расходов"_s,
                                              TEcoFlags{efSUBTOTAL, efNEGATIVE, efNOEDIT}, 6300);
    FFinTax->CreateParam(static_cast<TKvorCreateStruct *>(&fin));

    FCTotal = std::make_unique<TTaxTotal<TOneDataEcoItem>>(this);
    RemoveItemFromList(FCTotal.get());
    TEcoItemCreateStruct profit = AssetValues::OwnRowRecord(64, 0, u"Налоги, выплачиваемые из прибыли"_s,
                                                 TEcoFlags{efSUBTOTAL, efNEGATIVE, efNOEDIT}, 6400);
    FCTotal->CreateParam(static_cast<TKvorCreateStruct *>(&profit));

    FNDSBase = std::make_unique<TStorageItem>(this);
    RemoveItemFromList(FNDSBase.get());
    FNDSBase->SetGroupNo(2048);
    FNDSBase->SetIdentNo(0);
}

void TTaxFamily::ReleaseTotals()
{
    for (TKvorItem *total :
         std::initializer_list<TKvorItem *>{FCostTax.get(), FFinTax.get(), FCTotal.get(), FNDSBase.get()})
        if (total) {
            for (int k = total->GetCount() - 1; k >= 0; --k)
                if (auto *row = dynamic_cast<TKvorItem *>(total->GetItems(k)); row && row->GetParent() == total)
                    row->SetParent(nullptr);
            total->Clear();
        }
    FSumNDS = nullptr;
}

void TTaxFamily::Parse()
{
    RunInUpdate([&] {
        // The totals outlive a parse (other sections keep them): they let go
        // of the rows of the last one before the tree is linked again.
        ReleaseTotals();

        if (GetEntType() == etAGRO && GetIsOldInvestPrj() && GetHasBasicPlanPrj() && IsOwnBasicPlan(this)) {
            const bool ecxn = GetAgroWithECXN();
            bool freed = false;
            for (int i = GetCount() - 1; i >= 0; --i)
                if (auto *row = dynamic_cast<TKvorItem *>(GetItems(i));
                    row && row->EcoFlagSet(ecxn ? efNOECXN : efONLYAGROECXN)) {
                    delete row;
                    freed = true;
                }
            if (freed)
                AddStdTaxItems(-1, -1, TEcoFlags{ecxn ? efONLYAGROECXN : efNOECXN});
        }
        // A plan that pays the agricultural tax has the rows of that tax: a
        // file saved while the tax list gave them to no such plan gets them.
        if (AgroWithECXN(this) && !TTreeFamily::FindItemWord(kAgroTaxGroup, kAgroTaxIdent))
            AddStdTaxItems(-1, -1, TEcoFlags{efONLYAGROECXN});
        if (!TTreeFamily::FindItemWord(0, 200)) {
            for (auto [g, i] : {std::pair<qint16, qint16>{6, 101}, {6, 102}, {6, 103}, {6, 104}, {0, 200}})
                AddStdTaxItems(g, i, {});
            FRatesNeeded = true;
        }
        if (!TTreeFamily::FindItemWord(6, 105)) {
            for (auto [g, i] : {std::pair<qint16, qint16>{6, 105}, {6, 106}, {6, 107}, {0, 240}, {0, 250}})
                AddStdTaxItems(g, i, {});
            if (TKvorItem *old = TTreeFamily::FindItemWord(6, 101))
                old->MoveData(Required(6, 105));
            for (auto [from, to] : {std::pair<qint16, qint16>{222, 240}, {221, 250}})
                if (TKvorItem *old = TTreeFamily::FindItemWord(0, from)) {
                    old->MoveData(Required(0, to));
                    delete old;
                }
            FreeRow(0, 210);
            FreeRow(0, 220);
        }
        if (TKvorItem *row = TTreeFamily::FindItemWord(6, 106))
            row->SetEcoFlags(TEcoFlags{efADDINSURANCETAX}, true);
        if (!TTreeFamily::FindItemWord(0, 201))
            for (qint16 i : {201, 202, 203})
                AddStdTaxItems(0, i, {});

        InitialParse();
        TTreeFamily::Parse();

        if (GetIsNewProject() || FRatesNeeded)
            InitSalaryTaxesRates(this, 1, GetRange());
        FRatesNeeded = false;
        if (GetDate(0) > EncodeDate(2012, 2, 1))
            if (TKvorItem *row = TTreeFamily::FindItemWord(6, 104)) {
                row->SetEcoFlags(TEcoFlags{efDELETED}, true);
                row->ClearAllData(0, GetRange());
            }
        TKvorItem *salaryBase = Required(0, 200);
        if (GetEntType() == etTRADE)
            salaryBase->SetImportFamily(36);
        FTotalSalary = dynamic_cast<TKvorItem *>(SearchObject(GetCostPriceFamilyNo(), 6, 2));

        MakeInternalRows();
        AddMember(FCostTax.get(), Required(6, 9));
        if (GetPropertyTaxInMainCost())
            if (TKvorItem *row = TTreeFamily::FindItemWord(48, 9))
                row->SetParent(FCostTax.get());
        if (GetLandTaxInMainCost())
            if (TKvorItem *row = TTreeFamily::FindItemWord(48, 12))
                row->SetParent(FCostTax.get());
        TKvorItem *costTaxes = Required(GetCostPriceFamilyNo(), 4, 35);
        const bool ecxn = GetAgroWithECXN();
        for (int k = 0; k < costTaxes->GetCount(); ++k) {
            auto *child = dynamic_cast<TKvorItem *>(costTaxes->GetItems(k));
            if (!child || child->GetIdentNo() == 46 || child->GetIdentNo() == 47)
                continue;
            AddMember(FCostTax.get(), child);
            if (child->GetIdentNo() != 40)
                continue;
            child->SetFlags(eco::kNotEditableFlag, ecxn);
            if (ecxn)
                child->SetOnEvaluate(ECXNCostEvaluate);
        }
        FCostTax->SetOnEvaluate(CostTaxEvaluate);

        for (int i = 0; i < GetCount(); ++i) {
            auto *row = dynamic_cast<TKvorItem *>(GetItems(i));
            if (!row)
                continue;
            if (row->GetGroupNo() == 48 && !row->GetParent())
                row->SetParent(FFinTax.get());
            else if (row->GetGroupNo() == 64 && !row->GetParent())
                row->SetParent(FCTotal.get());
        }
        FFinTax->Init(nullptr);
        FCTotal->Init(nullptr);

        if (auto *row = dynamic_cast<TKvorItem *>(SearchObject(25, 8192, 0)))
            AddMember(FNDSBase.get(), row);
        if (IsProductionOrAgro(this))
            if (auto *row = dynamic_cast<TKvorItem *>(SearchObject(21, 2, 91)))
                AddMember(FNDSBase.get(), row);
        if (auto *row = dynamic_cast<TKvorItem *>(SearchObject(22, 16, 4)))
            AddMember(FNDSBase.get(), row);
        FNDSBase->SetOnEvaluate(SumRealizeEvaluate);
        if (FPropertyTaxBase)
            FPropertyTaxBase->SetOnEvaluate(PropertyTaxBaseEvaluate);

        if (IsProductionOrAgro(this)) {
            const auto relink = [](TKvorItem *row) {
                if (row && row->GetImportFamily() == kTaxFamily && row->GetImportGroupNo() == 1 &&
                    row->GetImportIdentNo() == 0) {
                    row->SetImportFamily(20);
                    row->SetImportIdentNo(10);
                }
            };
            for (int i = 0; i < GetCount(); ++i)
                relink(dynamic_cast<TKvorItem *>(GetItems(i)));
            for (int k = 0; k < FCostTax->GetCount(); ++k)
                relink(dynamic_cast<TKvorItem *>(FCostTax->GetItems(k)));
        }
        // The totals outside the row list are not linked with the tree: the
        // windows' expand rules reach them here.
        if (ItemExpandHook)
            for (TKvorItem *total : {static_cast<TKvorItem *>(FSumNDS), static_cast<TKvorItem *>(FCostTax.get()),
                                     static_cast<TKvorItem *>(FFinTax.get()), static_cast<TKvorItem *>(FCTotal.get())})
                if (total)
                    ItemExpandHook(total);
        if (TKvorItem *property = TTreeFamily::FindItemWord(48, 9))
            property->SetOnEvaluate(PropertyTaxEvaluate);
        if (TKvorItem *old = TTreeFamily::FindItemWord(48, 11)) {
            // The row of an older file is a tax of the user's now.
            old->SetIdentNo(GetNextUserIdent(48));
        }
    });
}

void TTaxFamily::MoveTaxRow(qint16 Ident, bool InCostPrice, int Position)
{
    TKvorItem *row = TTreeFamily::FindItemWord(48, Ident);
    if (!row || !FCostTax || !FFinTax)
        return;
    if (!InCostPrice) {
        row->SetParent(FFinTax.get());
        return;
    }
    row->SetParent(FCostTax.get());
    // Position 1 is the first row under the total.
    FCostTax->Move(FCostTax->IndexOf(row), std::min(Position - 1, FCostTax->GetCount() - 1));
}

void TTaxFamily::SetPropertyTaxInMainCost(bool Value)
{
    if (Value == GetPropertyTaxInMainCost())
        return;
    MoveTaxRow(9, Value, 1);
}

void TTaxFamily::SetLandTaxInMainCost(bool Value)
{
    if (Value == GetLandTaxInMainCost())
        return;
    MoveTaxRow(12, Value, !GetPropertyTaxInMainCost() || AgroWithECXN(this) ? 1 : 2);
}

void TTaxFamily::Reorder(int &Index)
{
    TTreeFamily::Reorder(Index);
    if (FFinTax)
        FFinTax->Reorder(Index);
    if (FCTotal)
        FCTotal->Reorder(Index);
}

void TTaxFamily::Evaluate(int FromIndex, int ToIndex)
{
    if (ToIndex == 0)
        return;
    const int from = FromIndex == 0 ? 1 : FromIndex;
    RunInUpdate([&] {
        for (TKvorItem *row : {static_cast<TKvorItem *>(FNDSBase.get()), static_cast<TKvorItem *>(FCostTax.get()),
                               static_cast<TKvorItem *>(FFinTax.get())})
            if (row)
                row->Evaluate(from, ToIndex);
        if (FSumNDS)
            for (int k = 0; k < FSumNDS->GetCount(); ++k)
                if (auto *row = dynamic_cast<TKvorItem *>(FSumNDS->GetItems(k)))
                    row->Evaluate(from, ToIndex);
        Required(0, 15)->Evaluate(from, ToIndex);
        const TCalcType kind = GetEntType();
        if (kind == etPRODUCTION || kind == etTRADE || kind == etAGRO) {
            TKvorItem *sales = Required(0, 24);
            TKvorItem *total = kind == etTRADE ? Required(35, 1, 0) : Required(20, 1, 0);
            sales->RunInUpdate([&] {
                for (int t = from; t <= ToIndex; ++t)
                    sales->SetSValue(t, KindOf(total, t, 13));
            });
            sales->Evaluate(from, ToIndex);
            TKvorItem *purchases = Required(0, 23);
            TKvorItem *source = kind == etTRADE ? Required(35, 1, 0) : Required(21, 2, 91);
            TKvorItem *invest = Required(26, 4096, 0);
            purchases->RunInUpdate([&] {
                for (int t = from; t <= ToIndex; ++t)
                    purchases->SetSValue(t, KindOf(source, t, 21) + KindOf(invest, t, 22) + KindOf(invest, t, 21));
            });
            purchases->Evaluate(from, ToIndex);
        }
        // The VAT total and the VAT paid later pay by their own rules from
        // the amounts accrued, once every amount of the period is in.
        if (FSumNDS)
            FSumNDS->Evaluate(from, ToIndex);
        if (TKvorItem *delayed = TTreeFamily::FindItemWord(0, 22))
            delayed->Evaluate(from, ToIndex);
    });
    SetModified(false);
}

void TTaxFamily::EvaluateForEarlyReader(int FromIndex, int ToIndex)
{
    if (TKvorItem *total = TTreeFamily::FindItemWord(6, 9))
        SalaryTaxRates(total, FromIndex, ToIndex);
}

void TTaxFamily::ChangedTimeRange(int)
{
    InitSalaryTaxesRates(this, 1, GetRange());
}

void TTaxFamily::LoadTailFromStream(TStream &Stream)
{
    TTreeFamily::LoadTailFromStream(Stream);
    const int version = ReadingFormatVersion();
    RunInUpdate([&] {
        if (version <= 32) {
            Required(6, 9)->SetEcoFlags(TEcoFlags{efINSURANCETAX}, true);
            if (TKvorItem *row = TTreeFamily::FindItemWord(6, 101))
                row->SetEcoFlags(TEcoFlags{efINSURANCETAX}, true);
            if (TKvorItem *old = TTreeFamily::FindItemWord(0, 210))
                if (TKvorItem *base = TTreeFamily::FindItemWord(0, 200)) {
                    old->SetName(base->GetName());
                    old->SetIdentNo(base->GetIdentNo());
                    old->SetOrder(base->GetOrder());
                    old->SetParentIdentNo(0);
                    delete base;
                }
        }
        if (GetIsNewProject() && AgroWithECXN(this)) {
            for (int i = GetCount() - 1; i >= 0; --i)
                if (auto *row = dynamic_cast<TKvorItem *>(GetItems(i)); row && row->EcoFlagSet(efNOECXN))
                    delete row;
            AddStdTaxItems(-1, -1, TEcoFlags{efONLYAGROECXN});
            return;
        }
        if (version <= 10) {
            AddStdTaxItems(0, -1, {});
            if (GetEntType() == etPRODUCTION) {
                TKvorItem *goods = Required(1, 1);
                goods->SetImportFamily(80);
                goods->SetImportGroupNo(12000);
                goods->SetImportIdentNo(1);
                TKvorItem *purchases = Required(2048, 1);
                purchases->SetImportFamily(80);
                purchases->SetImportGroupNo(18000);
                purchases->SetImportIdentNo(2);
            } else if (GetEntType() == etTRADE) {
                Required(0, 15)->SetImportFamily(36);
            }
        }
        if (version < 25)
            AddStdTaxItems(48, 12, {});
    });
}

void TTaxFamily::CloneItems(TFamily *Dest)
{
    // The destination's rows are replaced: its totals must not keep them.
    if (auto *taxes = dynamic_cast<TTaxFamily *>(Dest))
        taxes->ReleaseTotals();
    auto *dest = dynamic_cast<TTaxFamily *>(Dest);
    if (!dest) {
        TTreeFamily::CloneItems(Dest);
        return;
    }
    // The copy takes the taxes of its own regime only: an agricultural plan
    // that stops paying the unified agricultural tax leaves that tax behind,
    // one that starts paying it the profit tax and the property tax.
    dest->Clear();
    int order = 0;
    Reorder(order);
    for (int i = 0; i < GetCount(); ++i)
        if (auto *row = dynamic_cast<TKvorItem *>(GetItems(i)); row && dest->CanCloneItem(row))
            CloneItemInto(dest, row);
    const TDateTime end = GetDate(GetRange());
    const int endInDest = dest->IndexOfDate(end);
    if (dest->GetRange() > GetRange() && endInDest >= 0)
        for (int i = 0; i < dest->GetCount(); ++i)
            if (auto *row = dynamic_cast<TKvorItem *>(dest->GetItems(i)))
                for (int t = endInDest + 1; t <= dest->GetRange(); ++t)
                    row->SetData(KindOf(row, endInDest, kKindC), t, kKindC);
    if (GetEntType() == etAGRO && GetAgroWithECXN() != dest->GetAgroWithECXN())
        dest->AddStdTaxItems(-1, -1, TEcoFlags{dest->GetAgroWithECXN() ? efONLYAGROECXN : efNOECXN});
    if (dest->GetRange() > GetRange() && dest->TTreeFamily::FindItemWord(6, 9))
        InitSalaryTaxesRates(dest, std::max(endInDest + 1, 1), dest->GetRange());
}

void FillTaxFamilyRows(TFamily *Family)
{
    auto *taxes = dynamic_cast<TTaxFamily *>(Family);
    if (!taxes || taxes->GetCount() > 0)
        return;
    auto *list = dynamic_cast<TFamily *>(taxes->SearchObject(kGlobalTaxFamily, 0, 0));
    if (!list)
        return;
    // The unified agricultural tax's rows join a variant that pays it when it is made.
    for (int k = 0; k < list->GetCount(); ++k)
        if (auto *source = dynamic_cast<TKvorItem *>(list->GetItems(k)); source && !source->EcoFlagSet(efONLYAGROECXN))
            taxes->AddStdTaxItems(source->GetGroupNo(), source->GetIdentNo(), {});
}
