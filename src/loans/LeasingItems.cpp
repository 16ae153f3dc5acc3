#include "loans/LeasingItems.h"

#include "core/CurrencyGuides.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/PrivateMessages.h"
#include "core/StreamFormat.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A line tree nested deeper than any agreement builds comes from a damaged file.
constexpr int kMaxLineDepth = 8;
thread_local int LineReadDepth = 0;

Currency Rounded(long double Raw)
{
    return Currency::FromRaw(RoundHalfEvenToInt64(Raw));
}

long double RawOf(Currency V)
{
    return static_cast<long double>(V.Raw());
}

// Money in units (a double) as a stored value.
Currency UnitsToCurrency(double Units)
{
    return Rounded(static_cast<long double>(Units) * Currency::kScale);
}

TLeasingItem *AgreementOf(TKvorObject *Obj)
{
    for (TKvorObject *o = Obj; o; o = o->Owner())
        if (auto *a = dynamic_cast<TLeasingItem *>(o))
            return a;
    return nullptr;
}

// Clones each line below Src into the line of Dest with its ident, made when Dest lacks it.
void CloneLinesInto(TCustomLeasingItem *Src, TCustomLeasingItem *Dest)
{
    for (int i = 0; i < Src->LineCount(); ++i) {
        TCustomLeasingItem *child = Src->Line(i);
        if (!child)
            continue;
        TKvorObject *counterpart = Dest->Locate(child->GetIdentNo());
        if (!counterpart)
            counterpart = Dest->CreateNewKvorObject(QString::fromLatin1(child->ClassName()));
        if (counterpart)
            child->CloneTo(counterpart);
    }
}

} // namespace

TDateTime LeasingAdvanceDate()
{
    static const TDateTime date = EncodeDate(2004, 1, 1);
    return date;
}

// ---- the line classes --------------------------------------------------------------------------

#define LEASING_LINE(ClassT, BaseT, Ident, Text, Flags)                                  \
    class ClassT : public BaseT                                                            \
    {                                                                                      \
        KVOR_OBJECT_CLASS(ClassT)                                                          \
    public:                                                                                \
        explicit ClassT(TKvorHostObject *AOwner) : BaseT(AOwner) { Define(Ident, Text, Flags); } \
    };

#define LEASING_CALC_LINE(ClassT, BaseT, Ident, Text, Flags)                             \
    class ClassT : public BaseT                                                            \
    {                                                                                      \
        KVOR_OBJECT_CLASS(ClassT)                                                          \
    public:                                                                                \
        explicit ClassT(TKvorHostObject *AOwner) : BaseT(AOwner) { Define(Ident, Text, Flags); } \
        void Calc(int From, int To) override;                                              \
    };

// Input lines copy the user's values by date when an agreement is rebuilt.
#define LEASING_INPUT_LINE(ClassT, Ident, Text, Flags)                                   \
    class ClassT : public TLevelledLeasingItem                                             \
    {                                                                                      \
        KVOR_OBJECT_CLASS(ClassT)                                                          \
    public:                                                                                \
        explicit ClassT(TKvorHostObject *AOwner) : TLevelledLeasingItem(AOwner)            \
        {                                                                                  \
            Define(Ident, Text, Flags);                                                    \
            SetCopiesData(true);                                                           \
        }                                                                                  \
        void Calc(int From, int To) override;                                              \
    };

LEASING_CALC_LINE(TCountedPayments, TLevelledLeasingItem, llCountedPayments, u"Начисленные лизинговые платежи"_s, 0x500)
LEASING_CALC_LINE(TDepreciationLeasingItem, TLevelledLeasingItem, llDepreciation,
                  u"Амортизационные отчисления, причитающиеся лизингодателю"_s, 0)
LEASING_CALC_LINE(TLeasingObjPriceItem, TLevelledLeasingItem, llObjPrice, u"Стоимость объекта лизинга"_s, 0x2000)
LEASING_INPUT_LINE(TLeasingAmortizationNormItem, llNorm, u"Норма амортизации, %"_s, 0x1000)
LEASING_CALC_LINE(TCreditPaymentItem, TLevelledLeasingItem, llCreditPayment,
                  u"Плата лизингодателю за кредитные ресурсы, использованные им для приобретения имущества по договору лизинга"_s,
                  0)
LEASING_CALC_LINE(TLeasingStartPrice, TLevelledLeasingItem, llStartPrice,
                  u"Остаточная стоимость имущества на начало периода"_s, 0x2800)
LEASING_CALC_LINE(TLeasingStopPrice, TLevelledLeasingItem, llStopPrice,
                  u"Остаточная стоимость имущества на конец периода"_s, 0x2800)
LEASING_CALC_LINE(TLeasingAveragePrice, TLevelledLeasingItem, llAveragePrice,
                  u"Средняя за период остаточная стоимость имущества"_s, 0x2800)
LEASING_INPUT_LINE(TLeasingLoansPartItem, llLoansPart,
                   u"Доля заемных средств в общей стоимости приобретаемого лизингодателем имущества, %"_s, 0x1000)
LEASING_INPUT_LINE(TLeasingLoanRate, llLoanRate, u"Ставка по кредиту, %"_s, 0x1000)
LEASING_INPUT_LINE(TCreditReturn, llCreditReturn, u"Возврат кредита"_s, 0)
LEASING_CALC_LINE(TCreditRest, TLevelledLeasingItem, llCreditRest, u"Остаточная стоимость кредита на начало периода"_s, 0)
LEASING_INPUT_LINE(TRewardRateItem, llRewardRate, u"Ставка комиссионного вознаграждения, %"_s, 0x1800)
LEASING_CALC_LINE(TRewardItemVar1, TLevelledLeasingItem, llRewardAnnual, u"Комиссионное вознаграждение"_s, 0)
LEASING_CALC_LINE(TRewardItemVar2, TLevelledLeasingItem, llRewardBalance, u"Комиссионное вознаграждение"_s, 0)
LEASING_CALC_LINE(TRewardItemVar3, TLevelledLeasingItem, llRewardRest, u"Комиссионное вознаграждение"_s, 0)
LEASING_CALC_LINE(TAdditionalPayments, TLevelledLeasingItem, llAdditional,
                  u"Плата за дополнительные услуги лизингодателя"_s, 0x2000)
LEASING_CALC_LINE(TUseTax, TLevelledLeasingItem, llUseTax, u"Налог на имущество"_s, 0x4400)
// The rate is read from the tax section's property tax in each period.
class TUseTaxRate : public TLevelledLeasingItem
{
    KVOR_OBJECT_CLASS(TUseTaxRate)

public:
    explicit TUseTaxRate(TKvorHostObject *AOwner) : TLevelledLeasingItem(AOwner)
    {
        Define(llUseTaxRate, u"Ставка налога на имущество, %"_s, 0x1800);
    }
    void GetData(Currency &AData, int I, int J) override;
};
LEASING_CALC_LINE(TUseTaxBase, TLevelledLeasingItem, llUseTaxBase, u"Налогооблагаемая база"_s, 0x800)
// The payments and the VAT to pay are entered too: a rebuilt agreement keeps them by date.
LEASING_INPUT_LINE(TPaymentsToPay, llPaymentsToPay, u"Лизинговые платежи к выплате"_s, 0x400)
LEASING_INPUT_LINE(TLeasingTaxRate, llTaxRate, u"Ставка НДС, %"_s, 0x1400)
LEASING_CALC_LINE(TLeasingTaxValue, TLevelledLeasingItem, llTaxValue, u"Начисленный НДС"_s, 0x2400)
LEASING_INPUT_LINE(TLeasingPayValue, llPayValue, u"НДС к выплате"_s, 0x400)

// A user line of additional services: its ident and name come from its creation record.
class TUserLeasingItem : public TLevelledLeasingItem
{
    KVOR_OBJECT_CLASS(TUserLeasingItem)

public:
    explicit TUserLeasingItem(TKvorHostObject *AOwner) : TLevelledLeasingItem(AOwner)
    {
        Define(llFirstUserLine, QString(), kLeasingUserLine);
        SetCopiesData(true);
    }
    void CreateParam(void *P) override
    {
        auto *r = CreateStructAs<TEcoItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
        KVOR_ASSERT(r != nullptr, "TUserLeasingItem.CreateParam");
        SetGroupNo(r->ItemGroupNo);
        SetIdentNo(r->ItemIdentNo);
        SetName(r->ItemName);
        SetOrder(r->ItemOrder);
    }
    void AskParam(void *P) override
    {
        auto *r = CreateStructAs<TEcoItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
        KVOR_ASSERT(r != nullptr, "TUserLeasingItem.AskParam");
        r->ItemGroupNo = GetGroupNo();
        r->ItemIdentNo = GetIdentNo();
        r->ItemName = GetName();
        r->ItemOrder = GetOrder();
    }
};

LEASING_LINE(TSlaveObjPriceItem, TSlaveLeasingItem, 111, QString(), kLeasingComputed)
LEASING_LINE(TSlaveStartPrice, TSlaveLeasingItem, 114, QString(), kLeasingComputed)
LEASING_LINE(TSlaveStopPrice, TSlaveLeasingItem, 115, QString(), kLeasingComputed)
LEASING_LINE(TSlaveAveragePrice, TSlaveLeasingItem, 116, QString(), kLeasingComputed)
LEASING_LINE(TSlaveRewardRateItem, TSlaveLeasingItem, 118, QString(), kLeasingPercent)
LEASING_LINE(TSlaveLeasingLoanRate, TSlaveLeasingItem, 117, QString(), kLeasingComputed)

// Line 80: a caption row with the agreement's name.
class TSlaveTotalAggr : public TCustomSlaveTotal
{
    KVOR_OBJECT_CLASS(TSlaveTotalAggr)

public:
    explicit TSlaveTotalAggr(TKvorHostObject *AOwner) : TCustomSlaveTotal(AOwner) { Define(llTotalAggr, QString(), 0x42400); }
    void GetData(Currency &AData, int, int) override { AData = Currency(); }
    Currency GetSLValue(int) override { return Currency(); }
    TTypeEcoData GetDataType(int, int) override { return dtNone; }
};

// Line 81: the payments with VAT over the look-up step that ends at the period.
class TSlaveTotalWithNDS : public TCustomSlaveTotal
{
    KVOR_OBJECT_CLASS(TSlaveTotalWithNDS)

public:
    explicit TSlaveTotalWithNDS(TKvorHostObject *AOwner) : TCustomSlaveTotal(AOwner)
    {
        Define(llTotalWithNDS, u"Лизинговые платежи с учетом НДС"_s, 0x42000);
        FOwnName = true;
    }
    void GetData(Currency &AData, int I, int) override
    {
        AData = I >= 1 && I <= GetRange() ? GetRangeValue(std::max(I - GetLookUpStep() + 1, 1), I) : Currency();
    }
};

// Line 82: the running total of the payments with VAT.
class TSlaveGrandTotal : public TCustomSlaveTotal
{
    KVOR_OBJECT_CLASS(TSlaveGrandTotal)

public:
    explicit TSlaveGrandTotal(TKvorHostObject *AOwner) : TCustomSlaveTotal(AOwner)
    {
        Define(llGrandTotal, u"Платежи нарастающим итогом"_s, 0x42000);
        FOwnName = true;
    }
    void GetData(Currency &AData, int I, int) override
    {
        AData = I >= 1 && I <= GetRange() ? GetRangeValue(1, I) : Currency();
    }
    void GetDataEx(Currency &AData, int I, int Idx, void *Obj, TPaintMode Mode) override
    {
        if (Idx != 0) {
            AData = Currency();
            return;
        }
        TCustomSlaveTotal::GetDataEx(AData, I, Idx, Obj, Mode);
    }
    using TKvorObject::GetDataEx;
};

TCustomLeasingItem *CreateLeasingLine(TKvorHostObject *Owner, qint16 Ident)
{
    switch (Ident) {
    case llCountedPayments: return new TCountedPayments(Owner);
    case llPaymentsToPay: return new TPaymentsToPay(Owner);
    case llTaxRate: return new TLeasingTaxRate(Owner);
    case llTaxValue: return new TLeasingTaxValue(Owner);
    case llDepreciation: return new TDepreciationLeasingItem(Owner);
    case llCreditPayment: return new TCreditPaymentItem(Owner);
    case llRewardAnnual: return new TRewardItemVar1(Owner);
    case llRewardBalance: return new TRewardItemVar2(Owner);
    case llAdditional: return new TAdditionalPayments(Owner);
    case llRewardRest: return new TRewardItemVar3(Owner);
    case llObjPrice: return new TLeasingObjPriceItem(Owner);
    case llNorm: return new TLeasingAmortizationNormItem(Owner);
    case llLoansPart: return new TLeasingLoansPartItem(Owner);
    case llStartPrice: return new TLeasingStartPrice(Owner);
    case llStopPrice: return new TLeasingStopPrice(Owner);
    case llAveragePrice: return new TLeasingAveragePrice(Owner);
    case llLoanRate: return new TLeasingLoanRate(Owner);
    case llRewardRate: return new TRewardRateItem(Owner);
    case llUseTax: return new TUseTax(Owner);
    case llUseTaxRate: return new TUseTaxRate(Owner);
    case llUseTaxBase: return new TUseTaxBase(Owner);
    case llCreditReturn: return new TCreditReturn(Owner);
    case llCreditRest: return new TCreditRest(Owner);
    case llPayValue: return new TLeasingPayValue(Owner);
    case llTotalAggr: return new TSlaveTotalAggr(Owner);
    case llTotalWithNDS: return new TSlaveTotalWithNDS(Owner);
    case llGrandTotal: return new TSlaveGrandTotal(Owner);
    case 111: return new TSlaveObjPriceItem(Owner);
    case 114: return new TSlaveStartPrice(Owner);
    case 115: return new TSlaveStopPrice(Owner);
    case 116: return new TSlaveAveragePrice(Owner);
    case 117: return new TSlaveLeasingLoanRate(Owner);
    case 118: return new TSlaveRewardRateItem(Owner);
    default: break;
    }
    if (Ident >= llFirstUserLine) {
        auto *line = new TUserLeasingItem(Owner);
        line->SetIdentNo(Ident);
        return line;
    }
    return nullptr;
}

// ---- TCustomLeasingItem ---------------------------------------------------------------------------

TCustomLeasingItem::TCustomLeasingItem(TKvorHostObject *AOwner, int AFieldsCount) : TDescItem(AOwner, AFieldsCount)
{
    // A line owns the lines below it.
    SetShouldDelete(true);
    // Line flags are of their own layout in every file version.
    SetOnReadFlags(nullptr);
    SetOnEvaluate([](TKvorItem *Item, int From, int To) { static_cast<TCustomLeasingItem *>(Item)->Calc(From, To); });
}

void TCustomLeasingItem::Define(qint16 Ident, const QString &Name, quint32 Flags)
{
    FIdentNo = Ident;
    FName = Name;
    FFlags = Flags;
    if (auto *up = dynamic_cast<TCustomLeasingItem *>(FOwner))
        FGroupNo = up->GetGroupNo();
}

TCommission TCustomLeasingItem::DoGetBalancePayment()
{
    auto *up = dynamic_cast<TCustomLeasingItem *>(FOwner);
    return up ? up->DoGetBalancePayment() : cfBalance;
}

TCreditMethod TCustomLeasingItem::DoGetCreditPayment()
{
    auto *up = dynamic_cast<TCustomLeasingItem *>(FOwner);
    return up ? up->DoGetCreditPayment() : cmAverage;
}

bool TCustomLeasingItem::DoGetWrongAlgorithm()
{
    auto *up = dynamic_cast<TCustomLeasingItem *>(FOwner);
    return up ? up->DoGetWrongAlgorithm() : true;
}

TLeasingItem *TCustomLeasingItem::GetLeasingItem()
{
    auto *up = dynamic_cast<TCustomLeasingItem *>(FOwner);
    return up ? up->GetLeasingItem() : nullptr;
}

TCustomLeasingItem *TCustomLeasingItem::FindSubItem(qint16 Ident)
{
    if (FIdentNo == Ident)
        return this;
    for (int i = 0; i < GetCount(); ++i)
        if (auto *line = Line(i))
            if (TCustomLeasingItem *found = line->FindSubItem(Ident))
                return found;
    return nullptr;
}

int TCustomLeasingItem::BeginDateIndex()
{
    auto *up = dynamic_cast<TCustomLeasingItem *>(FOwner);
    return up ? up->BeginDateIndex() : -1;
}

int TCustomLeasingItem::EndDateIndex()
{
    auto *up = dynamic_cast<TCustomLeasingItem *>(FOwner);
    return up ? up->EndDateIndex() : -1;
}

bool TCustomLeasingItem::GetAutoCalc()
{
    auto *up = dynamic_cast<TCustomLeasingItem *>(FOwner);
    return up ? up->GetAutoCalc() : false;
}

void TCustomLeasingItem::CopyDataFrom(TCustomLeasingItem *) {}

int TCustomLeasingItem::GetMaxIdentNo()
{
    int result = FIdentNo;
    for (int i = 0; i < GetCount(); ++i)
        if (auto *line = Line(i))
            result = std::max(result, line->GetMaxIdentNo());
    return result;
}

TCustomLeasingItem *TCustomLeasingItem::FindItemWithID(qint16 Ident)
{
    TLeasingItem *agreement = GetLeasingItem();
    return agreement ? agreement->FindSubItem(Ident) : nullptr;
}

TCustomLeasingItem *TCustomLeasingItem::Locate(qint16 Ident)
{
    for (int i = 0; i < GetCount(); ++i)
        if (auto *line = Line(i); line && line->GetIdentNo() == Ident)
            return line;
    return nullptr;
}

TCustomLeasingItem *TCustomLeasingItem::TopLeasigItem()
{
    TCustomLeasingItem *top = this;
    while (auto *up = dynamic_cast<TCustomLeasingItem *>(top->Owner()))
        top = up;
    return top;
}

Currency TCustomLeasingItem::Value(int I)
{
    Currency v;
    GetData(v, I, 0);
    return v;
}

void TCustomLeasingItem::GetData(Currency &AData, int I, int J)
{
    AData = J == 0 && I >= 1 && I <= GetRange() ? MatrixValue(I, 0) : Currency();
}

void TCustomLeasingItem::SetData(Currency AData, int I, int J)
{
    if (J != 0 || I < 1 || I > GetRange() || MatrixValue(I, 0) == AData)
        return;
    RunInUpdate([&] { StoreMatrixValue(I, 0, AData); });
    SetModified(true);
}

void TCustomLeasingItem::DoSetModified(bool Value)
{
    TKvorItem::DoSetModified(Value);
}

qint16 TCustomLeasingItem::DoGetFamilyNo()
{
    return FOwner ? FOwner->GetFamilyNo() : kLeasingFamilyNo;
}

void TCustomLeasingItem::SetGroupNo(qint16 Value)
{
    TDescItem::SetGroupNo(Value);
    for (int i = 0; i < GetCount(); ++i)
        if (auto *line = Line(i))
            line->SetGroupNo(Value);
}

bool TCustomLeasingItem::GetCanEdit(int I, int J)
{
    return TDescItem::GetCanEdit(I, J) && I >= BeginDateIndex() && I <= EndDateIndex();
}

void TCustomLeasingItem::CopyData(int J, int FromIndex, int ToIndex)
{
    TDescItem::CopyData(J, std::max(FromIndex, BeginDateIndex()), std::min(ToIndex, EndDateIndex()));
}

TKvorItem *TCustomLeasingItem::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    if (FGroupNo == AGroupNo && FIdentNo == AIdentNo)
        return this;
    for (int i = 0; i < GetCount(); ++i)
        if (auto *line = Line(i))
            if (TKvorItem *found = line->FindItemWord(AGroupNo, AIdentNo))
                return found;
    return nullptr;
}

quint16 TCustomLeasingItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    static const char *const kPlace = "TCustomLeasingItem.GetInfo";
    switch (Code) {
    case 2:
        if (FIdentNo == llTotalWithNDS || FIdentNo == llGrandTotal) {
            TLeasingItem *agreement = GetLeasingItem();
            Dst.Ref<QString>(kPlace) = u"%1 (%2)"_s.arg(GetName(), agreement ? agreement->GetName() : QString());
            return Code;
        }
        break;
    case 9:
        Dst.StoreInteger(FlagSet(kLeasingDeleted) ? 1 : 0, kPlace);
        return Code;
    case 652: {
        const bool data = FIdentNo == llObjPrice || (!GetNoEdit() && GetFieldsCount() > 0);
        Dst.StoreInteger(data ? -1 : 0, kPlace);
        return Code;
    }
    case 706:
        Dst.Ref<TKvorObject *>(kPlace) = FindItemWithID(qint16(I));
        return Code;
    case 707:
        if (FIdentNo == llAdditional && GetCount() == 0) {
            CreateLeasingLine(this, llFirstUserLine)->SetName(u"Страхование лизингового имущества"_s);
            CreateLeasingLine(this, llSecondUserLine)->SetName(u"Дополнительные услуги"_s);
            for (int k = 0; k < GetCount(); ++k)
                Line(k)->SetGroupNo(FGroupNo);
            Dst.StoreInteger(GetCount(), kPlace);
            return Code;
        }
        break;
    case 709:
        SetModified(true);
        for (int i = 0; i < GetCount(); ++i)
            if (auto *line = Line(i))
                line->GetInfo(TInfoDst(), 709, I, J);
        return Code;
    case 710:
        if (auto *r = Dst.As<TLeasingItemCreateStruct>(); r && r->Size == TLeasingItemCreateStruct::kSize) {
            TopLeasigItem()->AskParam(static_cast<TKvorCreateStruct *>(r));
            return Code;
        }
        break;
    case 711:
        Dst.StoreInteger(FIdentNo == llGrandTotal ? 1 : 0, kPlace);
        return Code;
    default: break;
    }
    return TDescItem::GetInfo(Dst, Code, I, J);
}

void TCustomLeasingItem::AssignData(void *P)
{
    auto *r = CreateStructAs<TItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TCustomLeasingItem.AssignData");
    const int i = IndexOfDate(r->Date);
    if (i >= 1 && i <= GetRange())
        SetData(r->Value, i, 0);
}

void TCustomLeasingItem::AskData(void *P)
{
    auto *r = CreateStructAs<TItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TCustomLeasingItem.AskData");
    const int i = IndexOfDate(r->Date);
    r->Value = i >= 1 && i <= GetRange() ? Value(i) : Currency();
}

void TCustomLeasingItem::LoadHeadFromStream(TStream &Stream)
{
    // The lines the stream holds replace whatever was built before.
    Clear();
    TDescItem::LoadHeadFromStream(Stream);
    SetShouldDelete(true);
}

void TCustomLeasingItem::LoadTailFromStream(TStream &Stream)
{
    if (LineReadDepth >= kMaxLineDepth)
        throw EReadError(u"Неверная структура лизингового соглашения \"%1\""_s.arg(GetName()));
    ++LineReadDepth;
    try {
        // What the constructors built gives way to what the stream holds.
        Clear();
        TKvorHostObject::LoadTailFromStream(Stream);
        for (int i = 0; i < GetCount(); ++i) {
            auto *line = dynamic_cast<TCustomLeasingItem *>(GetItems(i));
            if (!line || dynamic_cast<TLeasingItem *>(line))
                throw EReadError(u"Неверная структура лизингового соглашения \"%1\""_s.arg(GetName()));
        }
    } catch (...) {
        --LineReadDepth;
        throw;
    }
    --LineReadDepth;
}

void TCustomLeasingItem::SaveTailToStream(TStream &Stream)
{
    TKvorHostObject::SaveTailToStream(Stream);
}

void TCustomLeasingItem::Reorder(int &I)
{
    ++I;
    FOrder = I;
    for (int i = 0; i < GetCount(); ++i)
        if (auto *line = Line(i))
            line->Reorder(I);
}

void TCustomLeasingItem::CloneItemTo(TKvorItem *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TCustomLeasingItem.CloneItemTo");
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    AskParam(static_cast<TKvorCreateStruct *>(&record));
    Dest->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    qint32 flag = 0;
    GetInfo(&flag, 652, 0, 0);
    auto *dest = dynamic_cast<TCustomLeasingItem *>(Dest);
    if (flag == -1 && dest) {
        for (int i = 1; i <= dest->GetRange(); ++i) {
            const int own = IndexOfDate(dest->GetDate(i));
            if (own >= 1 && own <= GetRange())
                dest->SetData(Value(own), i, 0);
        }
    }
    if (!dest)
        return;
    CloneLinesInto(this, dest);
}

void TCustomLeasingItem::EvaluateLine(TCustomLeasingItem *Line, int From, int To)
{
    if (Line)
        Line->Evaluate(From, To);
}

void TCustomLeasingItem::RefreshLine(TCustomLeasingItem *Line, int From, int To)
{
    if (Line && (Line->GetModified() || Line->GetInUse()))
        Line->Evaluate(From, To);
}

TCustomLeasingItem *TCustomLeasingItem::Need(qint16 Ident, const char *Place)
{
    TCustomLeasingItem *line = FindItemWithID(Ident);
    if (!line)
        throw EAssertionFailed(u"Assertion failed: нет строки %1 лизингового соглашения (%2)"_s.arg(Ident).arg(
            QString::fromLatin1(Place)));
    return line;
}

// ---- TLevelledLeasingItem ----------------------------------------------------------------------------

void TLevelledLeasingItem::CopyDataFrom(TCustomLeasingItem *Src)
{
    if (!Src)
        return;
    SetExpandedIn(90, Src->GetExpandedIn(90));
    if (GetCopiesData()) {
        // Values are matched by date: the two agreements' periods need not coincide.
        const int b = BeginDateIndex();
        const int e = std::min(EndDateIndex(), GetRange());
        const int srcRange = Src->GetRange();
        for (int i = std::max(b, 1); i <= e; ++i) {
            const int s = Src->IndexOfDate(GetDate(i));
            if (s < 0 || s > srcRange)
                continue;
            TItemDataStruct data;
            KvorInitItemDataStruct(&data);
            data.Date = GetDate(i);
            Src->AskData(&data);
            AssignData(&data);
        }
    }
    for (int i = 0; i < GetCount(); ++i)
        if (TCustomLeasingItem *child = Line(i))
            if (TCustomLeasingItem *from = Src->FindItemWithID(child->GetIdentNo()))
                child->CopyDataFrom(from);
}

void TLevelledLeasingItem::CreateHierarchy(TLeasingItem *Src)
{
    const auto ensure = [&](qint16 Ident) -> TCustomLeasingItem * {
        TCustomLeasingItem *line = Locate(Ident);
        if (!line) {
            line = CreateLeasingLine(this, Ident);
            KVOR_ASSERT(line != nullptr, "TLevelledLeasingItem.CreateHierarchy");
        }
        if (auto *levelled = dynamic_cast<TLevelledLeasingItem *>(line))
            levelled->CreateHierarchy(Src);
        return line;
    };
    switch (FIdentNo) {
    case llCountedPayments:
        ensure(llDepreciation);
        ensure(llCreditPayment);
        ensure(llRewardRate);
        switch (GetBalancePayment()) {
        case cfAnnual: ensure(llRewardAnnual); break;
        case cfRest: ensure(llRewardRest); break;
        default: ensure(llRewardBalance); break;
        }
        ensure(llAdditional);
        break;
    case llDepreciation:
        ensure(llObjPrice);
        ensure(llNorm);
        break;
    case llCreditPayment: {
        ensure(llStartPrice);
        ensure(llStopPrice);
        ensure(llAveragePrice);
        if (GetCreditPayment() == cmCreditSum) {
            ensure(llCreditReturn);
            TCustomLeasingItem *rest = ensure(llCreditRest);
            if (TLeasingItem *agreement = GetLeasingItem(); agreement && agreement->BeginDateIndex() >= 1)
                rest->SetValue(agreement->BeginDateIndex(), agreement->GetCreditStartValue());
        } else {
            ensure(llLoansPart);
            ensure(114);
            ensure(115);
            ensure(116);
        }
        ensure(llLoanRate);
        break;
    }
    case llRewardBalance:
        ensure(111);
        ensure(118);
        break;
    case llRewardAnnual:
        ensure(114);
        ensure(115);
        ensure(116);
        ensure(118);
        break;
    case llRewardRest:
        ensure(115);
        ensure(118);
        break;
    case llAdditional:
        if (Src) {
            TCustomLeasingItem *srcLine = Src->FindSubItem(llAdditional);
            if (srcLine)
                CloneLinesInto(srcLine, this);
        } else if (GetCount() == 0 && !(GetLoading() && !GetIsNewProject())) {
            qint16 count = 0;
            GetInfo(&count, 707, 0, 0);
        }
        break;
    case llUseTax:
        ensure(llUseTaxRate);
        ensure(llUseTaxBase);
        break;
    case llTotalAggr:
        break;
    default: break;
    }
}

// ---- TSlaveLeasingItem ----------------------------------------------------------------------------

TCustomLeasingItem *TSlaveLeasingItem::Source()
{
    if (!FSource) {
        FSource = FindItemWithID(qint16(FIdentNo - 100));
        KVOR_ASSERT(FSource != nullptr && FSource != this, "TSlaveLeasingItem.Source");
    }
    return FSource;
}

QString TSlaveLeasingItem::GetName()
{
    if (FOwnName || !FName.isEmpty())
        return FName;
    TCustomLeasingItem *source = FindItemWithID(qint16(FIdentNo - 100));
    return source && source != this ? source->GetName() : QString();
}

void TSlaveLeasingItem::GetData(Currency &AData, int I, int J)
{
    Source()->GetData(AData, I, J);
}

void TSlaveLeasingItem::SetData(Currency AData, int I, int J)
{
    Source()->SetData(AData, I, J);
}

bool TSlaveLeasingItem::GetCanEdit(int I, int J)
{
    TCustomLeasingItem *source = FSource ? FSource : FindItemWithID(qint16(FIdentNo - 100));
    return source && source != this && source->GetCanEdit(I, J);
}

bool TSlaveLeasingItem::DoGetModified()
{
    TCustomLeasingItem *source = FSource ? FSource : FindItemWithID(qint16(FIdentNo - 100));
    return source && source != this ? source->GetModified() : false;
}

bool TSlaveLeasingItem::GetNoEdit()
{
    TCustomLeasingItem *source = FSource ? FSource : FindItemWithID(qint16(FIdentNo - 100));
    return !source || source == this || source->GetNoEdit();
}

TTypeEcoData TSlaveLeasingItem::GetDataType(int J, int I)
{
    TCustomLeasingItem *source = FSource ? FSource : FindItemWithID(qint16(FIdentNo - 100));
    return source && source != this ? source->GetDataType(J, I) : dtCost;
}

// ---- totals of one agreement -------------------------------------------------------------------------

TCustomLeasingItem *TCustomSlaveTotal::Source()
{
    return GetLeasingItem();
}

Currency TCustomSlaveTotal::GetRangeValue(int A, int B)
{
    TLeasingItem *agreement = GetLeasingItem();
    if (!agreement)
        return Currency();
    const double s = agreement->GetLeasingScaleValue() != 0 ? agreement->GetLeasingScaleValue() : 1.0;
    // The variant keeps the power of ten of its scale as its scale identifier,
    // and agreements of older files their currency code: the two entries are
    // compared by what they stand for, the currency and the scale.
    TKvorHostObject *family = agreement->Owner();
    const int lookUpScale = family ? family->GetLookUpScaleID() : agreement->GetScaleID();
    const bool same = !family || (family->GetCurrencyCode() == agreement->GetCurrencyIDValue() &&
                                  family->GetLookUpScaleValue() == s);
    double sum = 0;
    for (int p = std::max(A, 1); p <= std::min(B, GetRange()); ++p) {
        const Currency l0 = agreement->Value(p);
        const double f = same ? 1.0
                              : GetSameCurrencyRate(GetGuideID(), agreement->GetScaleID(), lookUpScale, GetDate(p));
        sum += double(RoundHalfEvenToInt64(RawOf(l0) / s)) * f / 10000.0;
    }
    return Rounded(10000.0L * sum);
}

// ---- the agreement ------------------------------------------------------------------------------------

TLeasingItem::TLeasingItem(TKvorHostObject *AOwner) : TLevelledLeasingItem(AOwner)
{
    FIdentNo = llAgreement;
    SetExpandedIn(90, true);
}

void TLeasingItem::MarkDirty()
{
    if (!GetLoading())
        SetDirty(true);
}

void TLeasingItem::SetCreditor(const QString &Value)
{
    if (Value != FCreditor) {
        FCreditor = Value;
        MarkDirty();
    }
}

void TLeasingItem::SetLeasingObject(const QString &Value)
{
    if (Value != FLeasingObject) {
        FLeasingObject = Value;
        MarkDirty();
    }
}

void TLeasingItem::SetBeginDate(TDateTime Value)
{
    const qint32 day = TruncDays(Value);
    if (day == FBeginDate)
        return;
    RunInUpdate([&] { FBeginDate = day; });
    MarkDirty();
}

void TLeasingItem::SetEndDate(TDateTime Value)
{
    const qint32 day = TruncDays(Value);
    if (day == FEndDate)
        return;
    RunInUpdate([&] { FEndDate = day; });
    MarkDirty();
}

Currency TLeasingItem::GetLeasingValue()
{
    if (TCustomLeasingItem *price = FindSubItem(llObjPrice); price && BeginDateIndex() >= 1)
        FStartValue = price->Value(BeginDateIndex());
    return FStartValue;
}

void TLeasingItem::SetLeasingValue(Currency Value)
{
    FStartValue = Value;
    if (TCustomLeasingItem *price = FindSubItem(llObjPrice))
        price->SetValue(BeginDateIndex(), Value);
}

Currency TLeasingItem::GetCreditValue()
{
    if (FCreditPayment != cmCreditSum)
        return Currency();
    TCustomLeasingItem *rest = FindSubItem(llCreditRest);
    return rest ? rest->Value(BeginDateIndex()) : Currency();
}

void TLeasingItem::SetCreditValue(Currency Value)
{
    if (FCreditPayment != cmCreditSum)
        return;
    FCreditValue = Value;
    if (TCustomLeasingItem *rest = FindSubItem(llCreditRest))
        rest->SetValue(BeginDateIndex(), Value);
}

void TLeasingItem::ZeroPayments()
{
    if (TCustomLeasingItem *pay = FindSubItem(llPaymentsToPay))
        for (int i = 1; i <= GetRange(); ++i)
            pay->SetValue(i, Currency());
}

QString TLeasingItem::DoGetScaledCurrencyName()
{
    return GetScaledCurrencyNameByCode(FCurrencyID, FLeasingScaleValue);
}

void TLeasingItem::ChangedTimeRange(int nMonths)
{
    RunInUpdate([&] {
        SetBeginDate(IncMonth(FBeginDate, nMonths));
        SetEndDate(IncMonth(FEndDate, nMonths));
    });
}

void TLeasingItem::CopyDataFrom(TCustomLeasingItem *Src)
{
    if (!Src)
        return;
    for (int i = 0; i < GetCount(); ++i)
        if (TCustomLeasingItem *child = Line(i))
            if (TCustomLeasingItem *from = Src->FindItemWithID(child->GetIdentNo()))
                child->CopyDataFrom(from);
}

void TLeasingItem::CreateHierarchy(TLeasingItem *Src)
{
    const auto ensure = [&](qint16 Ident) {
        TCustomLeasingItem *line = Locate(Ident);
        if (!line)
            line = CreateLeasingLine(this, Ident);
        if (auto *levelled = dynamic_cast<TLevelledLeasingItem *>(line))
            levelled->CreateHierarchy(Src);
        return line;
    };
    ensure(llCountedPayments);
    TCustomLeasingItem *tax = ensure(llUseTax);
    tax->SetFlags(kLeasingHidden, !FlagSet(kLeasingTaxInPayments));
    ensure(llPaymentsToPay);
    ensure(llTaxRate);
    ensure(llTaxValue);
    ensure(llPayValue);
    TCustomLeasingItem *totals = Locate(llTotalAggr);
    if (!totals)
        totals = CreateLeasingLine(this, llTotalAggr);
    // A file being read supplies the totals itself.
    if (!GetLoading()) {
        if (!totals->Locate(llTotalWithNDS))
            CreateLeasingLine(totals, llTotalWithNDS);
        if (!totals->Locate(llGrandTotal))
            CreateLeasingLine(totals, llGrandTotal);
    }
}

void TLeasingItem::Init(void *P)
{
    auto *src = static_cast<TLeasingItem *>(P);
    RunInUpdate([&] {
        CreateHierarchy(src);
        if (TCustomLeasingItem *price = FindSubItem(llObjPrice); price && BeginDateIndex() >= 1)
            price->SetValue(BeginDateIndex(), FStartValue);
        SetGroupNo(FGroupNo);
        for (int i = 0; i < GetCount(); ++i)
            if (auto *line = Line(i))
                line->SetGroupNo(FGroupNo);
        int order = 0;
        for (int i = 0; i < GetCount(); ++i)
            if (auto *line = Line(i))
                line->Reorder(order);
        CopyDataFrom(src);
    });
}

void TLeasingItem::CreateParam(void *P)
{
    auto *r = CreateStructAs<TLeasingItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TLeasingItem.CreateParam");
    RunInUpdate([&] {
        SetGroupNo(r->ItemGroupNo);
        SetIdentNo(r->ItemIdentNo);
        SetName(r->ItemName);
        SetCreditor(r->ItemCreditor);
        SetLeasingObject(r->ItemObject);
        SetBeginDate(r->ItemBeginDate);
        SetEndDate(r->ItemEndDate);
        TKvorItem::SetFlags(r->ItemFlags);
        SetHelpContext(r->ItemHelpContext);
        SetOrder(r->ItemOrder);
        FCurrencyID = r->ItemCurrencyID;
        FScaleID = r->ItemScaleID;
        FLeasingScaleValue = r->ItemScaleValue;
        FBalancePayment = r->ItemPayment == cfAnnual ? cfAnnual : r->ItemPayment == cfRest ? cfRest : cfBalance;
        FCreditPayment = r->ItemCreditMethod == cmCreditSum ? cmCreditSum : cmAverage;
        FStartValue = UnitsToCurrency(r->ItemValue);
        FCreditValue = UnitsToCurrency(r->ItemCreditValue);
        FManuallyEdited = !r->ItemAutoCalc;
    });
}

void TLeasingItem::AskParam(void *P)
{
    auto *r = CreateStructAs<TLeasingItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TLeasingItem.AskParam");
    r->ItemName = GetName();
    r->ItemCreditor = FCreditor;
    r->ItemObject = FLeasingObject;
    r->ItemGroupNo = FGroupNo;
    r->ItemIdentNo = FIdentNo;
    r->ItemBeginDate = FBeginDate;
    r->ItemEndDate = FEndDate;
    r->ItemFlags = FFlags;
    r->ItemHelpContext = FHelpCtx;
    r->ItemOrder = FOrder;
    r->ItemCurrencyID = FCurrencyID;
    r->ItemScaleID = FScaleID;
    r->ItemScaleValue = FLeasingScaleValue;
    r->ItemPayment = FBalancePayment;
    r->ItemCreditMethod = FCreditPayment;
    r->ItemValue = GetLeasingValue().ToDouble();
    r->ItemCreditValue = GetCreditValue().ToDouble();
    r->ItemAutoCalc = GetAutoCalc();
}

void TLeasingItem::AssignData(void *P)
{
    auto *r = CreateStructAs<TItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TLeasingItem.AssignData");
    const int i = IndexOfDate(r->Date);
    if (i >= 1 && i <= GetRange())
        SetData(r->Value, i, 0);
    if (i >= 0 && i == BeginDateIndex() - 1)
        FStartValue = r->Value;
}

void TLeasingItem::AskData(void *P)
{
    auto *r = CreateStructAs<TItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TLeasingItem.AskData");
    const int i = IndexOfDate(r->Date);
    r->Value = i < 0 ? FStartValue : Value(i);
}

quint16 TLeasingItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    switch (Code) {
    case 704:
        Dst.Ref<Currency>("TLeasingItem.GetInfo(704)") = FindSubItem(llPaymentsToPay) ? FindSubItem(llPaymentsToPay)->Value(I) : Currency();
        return Code;
    case 705:
        Dst.Ref<Currency>("TLeasingItem.GetInfo(705)") = FindSubItem(llPayValue) ? FindSubItem(llPayValue)->Value(I) : Currency();
        return Code;
    default: return TLevelledLeasingItem::GetInfo(Dst, Code, I, J);
    }
}

void TLeasingItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TLevelledLeasingItem::LoadHeadFromStream(Stream);
        const qint32 version = ReadingFormatVersion();
        FCreditor = ReadString(Stream);
        FLeasingObject = ReadString(Stream);
        FCurrencyID = ReadInteger(Stream);
        if (version != 0 && version < 10) {
            FBalancePayment = ReadBoolean(Stream) ? cfAnnual : cfBalance;
        } else {
            const qint32 payment = ReadInteger(Stream);
            FBalancePayment = payment == cfAnnual ? cfAnnual : payment == cfRest ? cfRest : cfBalance;
        }
        FBeginDate = ReadInteger(Stream);
        FEndDate = ReadInteger(Stream);
        FLeasingScaleValue = ReadFloat(Stream);
        if (!std::isfinite(FLeasingScaleValue) || FLeasingScaleValue <= 0)
            FLeasingScaleValue = 1.0;
        FScaleID = ReadInteger(Stream);
        const auto money = [&](const char *) {
            const long double v = static_cast<long double>(ReadFloat(Stream)) * Currency::kScale;
            // A value no fixed-point number can hold is a damaged file, not an agreement.
            if (!std::isfinite(v) || std::fabs(v) > 9.0e18L)
                throw EReadError(u"Неверная стоимость в лизинговом соглашении \"%1\""_s.arg(FName));
            return Rounded(v);
        };
        FStartValue = money("start");
        FCreditValue = version != 0 && version < 12 ? Currency() : money("credit");
        FManuallyEdited = ReadBoolean(Stream);
        FCreditPayment = cmAverage;
        if (version == 0 || version >= 12)
            FCreditPayment = ReadInteger(Stream) == cmCreditSum ? cmCreditSum : cmAverage;
    });
}

void TLeasingItem::SaveHeadToStream(TStream &Stream)
{
    TDescItem::SaveHeadToStream(Stream);
    WriteString(Stream, FCreditor);
    WriteString(Stream, FLeasingObject);
    WriteInteger(Stream, FCurrencyID);
    WriteInteger(Stream, FBalancePayment);
    WriteInteger(Stream, FBeginDate);
    WriteInteger(Stream, FEndDate);
    WriteFloat(Stream, FLeasingScaleValue);
    WriteInteger(Stream, FScaleID);
    WriteFloat(Stream, FStartValue.ToDouble());
    WriteFloat(Stream, FCreditValue.ToDouble());
    WriteBoolean(Stream, FManuallyEdited);
    WriteInteger(Stream, FCreditPayment);
}

void TLeasingItem::LoadTailFromStream(TStream &Stream)
{
    TLevelledLeasingItem::LoadTailFromStream(Stream);
    TCustomLeasingItem *vat = Locate(llTaxValue);
    if (!vat)
        return;
    vat->SetName(u"Начисленный НДС"_s);
    if (Locate(llPayValue))
        return;
    // Files of before the VAT to pay kept only the accrued VAT.
    TCustomLeasingItem *pay = CreateLeasingLine(this, llPayValue);
    Move(IndexOf(pay), IndexOf(vat) + 1);
    pay->SetOrder(vat->GetOrder() + 1);
    pay->SetGroupNo(FGroupNo);
    const int e = std::min(EndDateIndex(), GetRange());
    for (int i = std::max(BeginDateIndex(), 1); i <= e; ++i)
        pay->SetValue(i, vat->Value(i));
}

void TLeasingItem::MakeAdditionalInitialization()
{
    const qint32 version = ReadingFormatVersion();
    if (version >= 1 && version <= 11 && !Locate(llUseTax)) {
        auto *tax = static_cast<TLevelledLeasingItem *>(CreateLeasingLine(this, llUseTax));
        if (TCustomLeasingItem *counted = Locate(llCountedPayments))
            Move(IndexOf(tax), IndexOf(counted) + 1);
        tax->CreateHierarchy(nullptr);
        tax->SetFlags(kLeasingHidden, !FlagSet(kLeasingTaxInPayments));
        tax->SetGroupNo(FGroupNo);
    }
}

void TLeasingItem::CloneItemTo(TKvorItem *Dest)
{
    auto *dest = dynamic_cast<TLeasingItem *>(Dest);
    KVOR_ASSERT(dest != nullptr, "TLeasingItem.CloneItemTo");
    TLeasingItemCreateStruct record;
    KvorInitLeasingItemCreateStruct(&record);
    AskParam(&record);
    const TDateTime last = dest->GetDate(dest->GetRange());
    if (record.ItemEndDate > last)
        record.ItemEndDate = last;
    dest->CreateParam(&record);
    dest->Init(nullptr);
    CloneLinesInto(this, dest);
}

bool TLeasingItem::HandleMessage(TMessage &M)
{
    if (M.Msg == VmRecalcSchedule) {
        // An agreement has no checks of its own after its family evaluated it.
        M.Result = 1;
        return true;
    }
    return TLevelledLeasingItem::HandleMessage(M);
}

// ---- the root row -------------------------------------------------------------------------------------

TRootLeasingItem::TRootLeasingItem(TKvorHostObject *AOwner) : TKvorItem(AOwner, 2)
{
    FIdentNo = 1;
}

void TRootLeasingItem::GetData(Currency &AData, int I, int J)
{
    AData = (J == 0 || J == 1) ? MatrixValue(I, J) : Currency();
}

void TRootLeasingItem::SetData(Currency AData, int I, int J)
{
    if ((J == 0 || J == 1) && I >= 0 && I <= GetRange())
        StoreMatrixValue(I, J, AData);
}

// ---- the computation ----------------------------------------------------------------------------------
//
// L_k(p) below is the value of line k in period p; B and E are the agreement's
// first and last periods. Products of fixed-point values are taken on the raw
// integers in extended precision and rounded once, halves to even.

namespace {

bool ClosesQuarterMonth(int Month)
{
    return Month == 3 || Month == 6 || Month == 9 || Month == 12;
}

// The period after the last January-dated period before R (down to B); B when there is none.
int FirstPaymentPeriod(TKvorObject *Item, int R, int B)
{
    for (int i = R - 1; i >= B; --i)
        if (MonthOfDate(Item->GetDate(i)) == 1)
            return i + 1;
    return B;
}

// Percent line P applied to value X: X x P / 100 / 10000.
Currency ApplyPercent(Currency X, Currency P, long double Divisor = 100.0L)
{
    return Rounded(RawOf(X) * RawOf(P) / Divisor / 10000.0L);
}

} // namespace

void TLeasingItem::Calc(int, int)
{
    const int b = std::max(BeginDateIndex(), 1);
    const int e = std::min(EndDateIndex(), GetRange());
    if (BeginDateIndex() < 0 || b > e)
        return;
    for (int i = 0; i < GetCount(); ++i)
        EvaluateLine(Line(i), b, e);
    TCustomLeasingItem *pay = Locate(llPaymentsToPay);
    TCustomLeasingItem *vatToPay = Locate(llPayValue);
    if (FlagSet(kLeasingCopyVATOnce)) {
        if (TCustomLeasingItem *vat = Locate(llTaxValue); vat && vatToPay)
            for (int p = b; p <= e; ++p)
                vatToPay->SetValue(p, vat->Value(p));
        SetFlags(kLeasingCopyVATOnce, false);
    }
    for (int p = b; p <= e; ++p)
        SetValue(p, (pay ? pay->Value(p) : Currency()) + (vatToPay ? vatToPay->Value(p) : Currency()));
}

// The user's input lines keep what was entered.
void TLeasingLoansPartItem::Calc(int, int) {}
void TLeasingLoanRate::Calc(int, int) {}
void TCreditReturn::Calc(int, int) {}
void TPaymentsToPay::Calc(int, int) {}
void TLeasingPayValue::Calc(int, int) {}
void TRewardRateItem::Calc(int, int) {}

void TCountedPayments::Calc(int From, int To)
{
    TLeasingItem *agreement = GetLeasingItem();
    const bool withTax = agreement && agreement->FlagSet(kLeasingTaxInPayments);
    TCustomLeasingItem *tax = withTax ? FindItemWithID(llUseTax) : nullptr;
    if (tax)
        EvaluateLine(tax, From, To);
    for (int i = 0; i < GetCount(); ++i)
        EvaluateLine(Line(i), From, To);
    for (int p = From; p <= To; ++p) {
        Currency sum;
        for (int i = 0; i < GetCount(); ++i)
            if (TCustomLeasingItem *line = Line(i); line && line->GetIdentNo() >= 5 && line->GetIdentNo() <= 10)
                sum += line->Value(p);
        if (tax)
            sum += tax->Value(p);
        SetValue(p, sum);
    }
}

namespace {

// A value entered once, in the agreement's first period, holds for its whole term.
void CopyFirstPeriodForward(TCustomLeasingItem *Line)
{
    const int b = Line->BeginDateIndex();
    const int e = std::min(Line->EndDateIndex(), Line->GetRange());
    if (b < 1)
        return;
    for (int p = b + 1; p <= e; ++p)
        Line->SetValue(p, Line->Value(b));
}

} // namespace

void TLeasingObjPriceItem::Calc(int, int)
{
    CopyFirstPeriodForward(this);
}

void TLeasingAmortizationNormItem::Calc(int, int)
{
    if (!GetAutoCalc())
        return;
    const int b = BeginDateIndex();
    const int e = std::min(EndDateIndex(), GetRange());
    if (b < 1 || b > e)
        return;
    const long double full = 1000000.0L;
    const Currency c = Rounded(full / (e - b + 1));
    Currency rest = Currency::FromRaw(1000000);
    for (int p = b; p < e; ++p) {
        SetValue(p, c);
        rest -= c;
    }
    SetValue(e, rest);
}

void TDepreciationLeasingItem::Calc(int From, int To)
{
    TCustomLeasingItem *price = Locate(llObjPrice);
    TCustomLeasingItem *norm = Locate(llNorm);
    EvaluateLine(price, From, To);
    EvaluateLine(norm, From, To);
    if (!price || !norm)
        return;
    // C keeps the uncapped sum: once the object value is reached, later periods give 0.
    Currency c;
    for (int p = From; p <= To; ++p) {
        const Currency value = price->Value(p);
        Currency d = ApplyPercent(value, norm->Value(p));
        const Currency previous = c;
        c += d;
        if (value < c)
            d = value - previous;
        if (d < Currency())
            d = Currency();
        SetValue(p, d);
    }
}

namespace {

// The residual values: at the start of each period (Start) or at its end.
void ResidualValues(TCustomLeasingItem *Line, int From, int To, bool Start)
{
    TCustomLeasingItem *price = Line->FindItemWithID(llObjPrice);
    TCustomLeasingItem *depreciation = Line->FindItemWithID(llDepreciation);
    KVOR_ASSERT(price && depreciation, "TLeasingStartPrice.Calc");
    const int b = Line->BeginDateIndex();
    const Currency initial = price->Value(b);
    Currency s;
    for (int p = From; p <= To; ++p) {
        if (Start) {
            Line->SetValue(p, initial - s);
            s += depreciation->Value(p);
        } else {
            s += depreciation->Value(p);
            Line->SetValue(p, initial - s);
        }
    }
}

} // namespace

void TLeasingStartPrice::Calc(int From, int To)
{
    RefreshLine(FindItemWithID(llObjPrice), From, To);
    RefreshLine(FindItemWithID(llDepreciation), From, To);
    ResidualValues(this, From, To, true);
}

void TLeasingStopPrice::Calc(int From, int To)
{
    RefreshLine(FindItemWithID(llObjPrice), From, To);
    RefreshLine(FindItemWithID(llDepreciation), From, To);
    ResidualValues(this, From, To, false);
}

void TLeasingAveragePrice::Calc(int From, int To)
{
    TCustomLeasingItem *start = Need(llStartPrice, "TLeasingAveragePrice.Calc");
    TCustomLeasingItem *stop = Need(llStopPrice, "TLeasingAveragePrice.Calc");
    RefreshLine(start, From, To);
    RefreshLine(stop, From, To);
    for (int p = From; p <= To; ++p)
        SetValue(p, Rounded((RawOf(start->Value(p)) + RawOf(stop->Value(p))) * 0.5L));
}

void TCreditPaymentItem::Calc(int From, int To)
{
    for (int i = 0; i < GetCount(); ++i)
        EvaluateLine(Line(i), From, To);
    TCustomLeasingItem *rate = Need(llLoanRate, "TCreditPaymentItem.Calc");
    if (GetCreditPayment() == cmCreditSum) {
        TCustomLeasingItem *rest = Need(llCreditRest, "TCreditPaymentItem.Calc");
        for (int p = From; p <= To; ++p)
            SetValue(p, ApplyPercent(rest->Value(p), rate->Value(p)));
        return;
    }
    TCustomLeasingItem *share = Need(llLoansPart, "TCreditPaymentItem.Calc");
    TCustomLeasingItem *average = Need(llAveragePrice, "TCreditPaymentItem.Calc");
    for (int p = From; p <= To; ++p) {
        double k = 1.0 * double(share->Value(p).Raw()) / 100 / 10000;
        k = k * double(rate->Value(p).Raw()) / 100 / 10000;
        SetValue(p, Rounded(RawOf(average->Value(p)) * k));
    }
}

void TCreditRest::Calc(int From, int To)
{
    TCustomLeasingItem *repaid = Need(llCreditReturn, "TCreditRest.Calc");
    for (int p = From + 1; p <= To; ++p) {
        const Currency r = Value(p - 1);
        const Currency q = repaid->Value(p - 1);
        // The user's repayment is corrected in place: never negative, never above the credit.
        if (q < Currency())
            repaid->SetValue(p - 1, Currency());
        else if (q > r)
            repaid->SetValue(p - 1, r);
        SetValue(p, r - repaid->Value(p - 1));
    }
}

namespace {

void Commission(TCustomLeasingItem *Line, qint16 BaseLine, int From, int To)
{
    TCustomLeasingItem *rate = Line->FindItemWithID(llRewardRate);
    TCustomLeasingItem *base = Line->FindItemWithID(BaseLine);
    KVOR_ASSERT(rate && base, "TRewardItem.Calc");
    for (int p = From; p <= To; ++p) {
        double k = double(rate->Value(p).Raw()) / 10000;
        k = 0.01 * k;
        Line->SetValue(p, Rounded(RawOf(base->Value(p)) * k));
    }
}

} // namespace

void TRewardItemVar1::Calc(int From, int To)
{
    Commission(this, llAveragePrice, From, To);
}

void TRewardItemVar2::Calc(int From, int To)
{
    Commission(this, llObjPrice, From, To);
}

void TRewardItemVar3::Calc(int From, int To)
{
    Commission(this, llStopPrice, From, To);
}

void TAdditionalPayments::Calc(int From, int To)
{
    for (int p = From; p <= To; ++p) {
        Currency sum;
        for (int i = 0; i < GetCount(); ++i)
            if (TCustomLeasingItem *line = Line(i))
                sum += line->Value(p);
        SetValue(p, sum);
    }
}

void TLeasingTaxRate::Calc(int, int)
{
    CopyFirstPeriodForward(this);
}

void TLeasingTaxValue::Calc(int From, int To)
{
    TCustomLeasingItem *pay = Need(llPaymentsToPay, "TLeasingTaxValue.Calc");
    TCustomLeasingItem *rate = Need(llTaxRate, "TLeasingTaxValue.Calc");
    // VAT is charged on the payments made, not on the accrued ones.
    for (int p = From; p <= To; ++p)
        SetValue(p, ApplyPercent(pay->Value(p), rate->Value(p)));
}

void TUseTaxRate::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (J != 0 || I < 1 || I > GetRange())
        return;
    auto *tax = dynamic_cast<TKvorItem *>(SearchObject(23, 48, 9));
    if (!tax)
        return;
    Currency k;
    tax->GetData(k, I, 95);
    AData = Rounded(100.0L * RawOf(k));
}

void TUseTax::Calc(int From, int To)
{
    TCustomLeasingItem *rate = Locate(llUseTaxRate);
    TCustomLeasingItem *base = Locate(llUseTaxBase);
    EvaluateLine(rate, From, To);
    EvaluateLine(base, From, To);
    if (!rate || !base)
        return;
    const TTimeType type = GetTimeType();
    const int b = BeginDateIndex();
    const TDateTime advances = LeasingAdvanceDate();
    const auto yearTaxLessAdvances = [&](int p) {
        Currency paid;
        for (int q = FirstPaymentPeriod(this, p, b); q <= p - 1; ++q)
            paid += Value(q);
        return ApplyPercent(base->Value(p), rate->Value(p)) - paid;
    };
    for (int p = From; p <= To; ++p) {
        const Currency full = ApplyPercent(rate->Value(p), base->Value(p));
        switch (type) {
        case ttYEAR: SetValue(p, full); break;
        case ttQUARTER: {
            if (GetDate(p) <= advances) {
                SetValue(p, full);
                break;
            }
            const int m = MonthOfDate(IncMonth(GetDate(p), -1));
            if (m == 3 || m == 6 || m == 9)
                SetValue(p, ApplyPercent(rate->Value(p), base->Value(p), 400.0L));
            else if (m == 12)
                SetValue(p, yearTaxLessAdvances(p));
            break;
        }
        case ttMONTH: {
            SetValue(p, Currency());
            const int m = MonthOfDate(GetDate(p - 1));
            if (GetDate(p) > advances) {
                if (m == 3 || m == 6 || m == 9)
                    SetValue(p, ApplyPercent(rate->Value(p), base->Value(p), 400.0L));
                else if (m == 12)
                    SetValue(p, yearTaxLessAdvances(p));
            } else if (ClosesQuarterMonth(m)) {
                SetValue(p, full);
            }
            break;
        }
        default: break;
        }
    }
}

void TUseTaxBase::Calc(int From, int To)
{
    TCustomLeasingItem *start = Need(llStartPrice, "TUseTaxBase.Calc");
    TCustomLeasingItem *stop = Need(llStopPrice, "TUseTaxBase.Calc");
    TCustomLeasingItem *average = Need(llAveragePrice, "TUseTaxBase.Calc");
    const bool corrected = !GetWrongAlgorithm();
    const int b = BeginDateIndex();
    const int e = EndDateIndex();
    const int range = GetRange();
    const TDateTime advances = LeasingAdvanceDate();
    // V(x): the end-of-period residual value of the period dated x; 0 for no such period.
    const auto valueAt = [&](TDateTime Date) {
        const int i = IndexOfDate(Date);
        return i >= 1 && i <= range ? stop->Value(i) : Currency();
    };
    // The average of the start of the year and the ends of the periods of the year so far.
    const auto yearAverage = [&](int G) {
        const int f = FirstPaymentPeriod(this, G, b);
        Currency t;
        int n = 0;
        for (int q = f; q <= G; ++q, ++n)
            t += stop->Value(q);
        t += start->Value(f);
        return Rounded(RawOf(t) / (n + 1));
    };
    if (corrected)
        EvaluateLine(average, From, To);
    else {
        EvaluateLine(start, From, To);
        EvaluateLine(stop, From, To);
    }
    switch (GetTimeType()) {
    case ttYEAR:
        if (corrected) {
            for (int p = 1; p <= range; ++p)
                SetValue(p, average->Value(p));
        } else {
            for (int p = From; p <= To; ++p) {
                const Currency s = p == From ? Currency() : start->Value(p);
                SetValue(p, Rounded((RawOf(s) + RawOf(stop->Value(p))) / 2));
            }
        }
        break;
    case ttQUARTER:
        if (corrected) {
            for (int g = 1; g <= range; ++g) {
                if (GetDate(g) > advances)
                    SetValue(g, g >= b && g <= e ? yearAverage(g) : Currency());
                else
                    SetValue(g, Rounded(RawOf(average->Value(g)) / 4));
            }
        } else {
            for (int g = From; g <= To; ++g) {
                SetValue(g, Currency());
                if (ClosesQuarterMonth(MonthOfDate(IncMonth(GetDate(g), -1))))
                    SetValue(g, Rounded((RawOf(valueAt(IncMonth(GetDate(g), -3))) + RawOf(valueAt(GetDate(g)))) *
                                        0.5L / 4));
            }
        }
        break;
    case ttMONTH:
        for (int p = From; p <= To; ++p) {
            const int m = MonthOfDate(GetDate(p - 1));
            if (corrected) {
                if (GetDate(p) > advances) {
                    SetValue(p, ClosesQuarterMonth(m) ? yearAverage(p) : Currency());
                } else if (ClosesQuarterMonth(m)) {
                    Currency q;
                    for (int k = p - 2; k <= p; ++k)
                        if (k >= 1)
                            q += average->Value(k);
                    SetValue(p, Rounded(RawOf(q) / 12));
                } else {
                    SetValue(p, Currency());
                }
                continue;
            }
            SetValue(p, Currency());
            int y = 0, mm = 0, d = 0;
            DecodeDate(IncMonth(GetDate(p), -1), y, mm, d);
            if (!ClosesQuarterMonth(mm))
                continue;
            const auto f = [&](int M) {
                if (M == 0)
                    return Currency();
                const TDateTime x = M == 12 ? EncodeDate(y + 1, 2, 1) : EncodeDate(y, M + 2, 1);
                Currency w = Rounded((RawOf(valueAt(EncodeDate(y, 2, 1))) + RawOf(valueAt(x))) * 0.5L);
                if (M >= 6)
                    w += valueAt(EncodeDate(y, 5, 1));
                if (M >= 9)
                    w += valueAt(EncodeDate(y, 8, 1));
                if (M == 12)
                    w += valueAt(EncodeDate(y, 11, 1));
                return Rounded(RawOf(w) * 0.25L);
            };
            SetValue(p, f(mm) - f(mm - 3));
        }
        break;
    default: break;
    }
}

void TRootLeasingItem::Init(void *)
{
    SetOnEvaluate([](TKvorItem *Item, int, int) {
        auto *root = static_cast<TRootLeasingItem *>(Item);
        TKvorHostObject *family = root->Owner();
        if (!family)
            return;
        const int range = root->GetRange();
        const int guide = root->GetGuideID();
        const int familyScale = family->GetScaleID();
        for (int p = 1; p <= range; ++p) {
            Currency pay, vat;
            for (int k = 0; k < family->GetCount(); ++k) {
                auto *agreement = dynamic_cast<TLeasingItem *>(family->GetItems(k));
                if (!agreement)
                    continue;
                const long double rate = root->GetCurrRate(guide, agreement->GetScaleID(), familyScale, root->GetDate(p));
                Currency v;
                agreement->GetInfo(&v, 704, p, 0);
                pay = Rounded(rate * RawOf(v) + RawOf(pay));
                agreement->GetInfo(&v, 705, p, 0);
                vat = Rounded(rate * RawOf(v) + RawOf(vat));
            }
            root->StoreMatrixValue(p, 0, pay);
            root->StoreMatrixValue(p, 1, vat);
        }
    });
}

KVOR_DEFINE_OBJECT_CLASS(TCustomLeasingItem, TDescItem)
KVOR_DEFINE_OBJECT_CLASS(TLevelledLeasingItem, TCustomLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TSlaveLeasingItem, TCustomLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TCustomSlaveTotal, TSlaveLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TLeasingItem, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TRootLeasingItem, TKvorItem)
KVOR_DEFINE_OBJECT_CLASS(TCountedPayments, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TDepreciationLeasingItem, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TLeasingObjPriceItem, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TLeasingAmortizationNormItem, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TCreditPaymentItem, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TLeasingStartPrice, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TLeasingStopPrice, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TLeasingAveragePrice, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TLeasingLoansPartItem, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TLeasingLoanRate, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TCreditReturn, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TCreditRest, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TRewardRateItem, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TRewardItemVar1, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TRewardItemVar2, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TRewardItemVar3, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TAdditionalPayments, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TUserLeasingItem, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TUseTax, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TUseTaxRate, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TUseTaxBase, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TPaymentsToPay, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TLeasingTaxRate, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TLeasingTaxValue, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TLeasingPayValue, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TSlaveObjPriceItem, TSlaveLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TSlaveStartPrice, TSlaveLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TSlaveStopPrice, TSlaveLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TSlaveAveragePrice, TSlaveLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TSlaveRewardRateItem, TSlaveLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TSlaveLeasingLoanRate, TSlaveLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TSlaveTotalAggr, TCustomSlaveTotal)
KVOR_DEFINE_OBJECT_CLASS(TSlaveTotalWithNDS, TCustomSlaveTotal)
KVOR_DEFINE_OBJECT_CLASS(TSlaveGrandTotal, TCustomSlaveTotal)

void RegisterLeasingItemClasses()
{
    RegisterDescItemClasses();
    for (TKvorObjectClass c :
         {&TRootLeasingItem::ClassInfo,         &TLeasingItem::ClassInfo,         &TCountedPayments::ClassInfo,
          &TDepreciationLeasingItem::ClassInfo, &TLeasingObjPriceItem::ClassInfo, &TLeasingAmortizationNormItem::ClassInfo,
          &TCreditPaymentItem::ClassInfo,       &TLeasingStartPrice::ClassInfo,   &TLeasingStopPrice::ClassInfo,
          &TLeasingAveragePrice::ClassInfo,     &TLeasingLoansPartItem::ClassInfo, &TLeasingLoanRate::ClassInfo,
          &TCreditReturn::ClassInfo,            &TCreditRest::ClassInfo,          &TRewardRateItem::ClassInfo,
          &TRewardItemVar1::ClassInfo,          &TRewardItemVar2::ClassInfo,      &TRewardItemVar3::ClassInfo,
          &TAdditionalPayments::ClassInfo,      &TUserLeasingItem::ClassInfo,     &TUseTax::ClassInfo,
          &TUseTaxRate::ClassInfo,              &TUseTaxBase::ClassInfo,          &TPaymentsToPay::ClassInfo,
          &TLeasingTaxRate::ClassInfo,          &TLeasingTaxValue::ClassInfo,     &TLeasingPayValue::ClassInfo,
          &TSlaveObjPriceItem::ClassInfo,       &TSlaveStartPrice::ClassInfo,     &TSlaveStopPrice::ClassInfo,
          &TSlaveAveragePrice::ClassInfo,       &TSlaveRewardRateItem::ClassInfo, &TSlaveLeasingLoanRate::ClassInfo,
          &TSlaveTotalAggr::ClassInfo,          &TSlaveTotalWithNDS::ClassInfo,   &TSlaveGrandTotal::ClassInfo})
        RegisterKvorClass(c);
}

