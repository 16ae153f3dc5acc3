/*
 * Builds, calculates, copies and streams the tree of lines under a leasing agreement. A line
 * learns agreement-wide settings such as the first and last period or the payment method by
 * climbing its owners, and reaches another line by climbing to the agreement and searching down by
 * ident. A new agreement takes its parameters in CreateParam, after which Init builds the lines
 * those parameters call for, seeds the price, numbers the lines and copies a source agreement's
 * values. Slave lines hand reading and writing to another line, and an agreement's totals add up
 * its own row converted to the family's currency and scale. Loading reads the head first, then a
 * tail whose lines replace those already built.
 */
#include "loans/LeasingItems.h"

#include "core/CurrencyGuides.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/PrivateMessages.h"
#include "core/StreamFormat.h"
#include "loans/LeasingMath.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A line tree nested deeper than any agreement builds comes from a damaged file.
constexpr int kMaxLineDepth = 8;
// Counts the nested LoadTailFromStream calls of this thread, so loads running in different threads
// do not add to each other's depth.
thread_local int LineReadDepth = 0;

// Money in units (a double) as a stored value.
Currency UnitsToCurrency(double Units)
{
    // Scaling is done in long double and rounded once at the end, so that no digits are lost
    // earlier where that type is wider than double.
    return leasing::Rounded(static_cast<long double>(Units) * Currency::kScale);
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
    // Lines are matched by ident and added where missing; lines that Dest has and Src lacks stay
    // as they are, so this merges and does not replace.
    for (int i = 0; i < Src->LineCount(); ++i) {
        TCustomLeasingItem *child = Src->Line(i);
        if (!child)
            continue;
        // Locate looks at the direct children alone: a line with the same ident deeper in Dest
        // does not count as the counterpart.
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
    // The date is computed at the first call, which keeps it independent of the order in which
    // static objects of other units are initialised.
    static const TDateTime date = EncodeDate(2004, 1, 1);
    return date;
}

// ---- TCustomLeasingItem ---------------------------------------------------------------------------

TCustomLeasingItem::TCustomLeasingItem(TKvorHostObject *AOwner, int AFieldsCount) : TDescItem(AOwner, AFieldsCount)
{
    // A line owns the lines below it.
    SetShouldDelete(true);
    // Line flags are of their own layout in every file version.
    SetOnReadFlags(nullptr);
    // The cast is unchecked. It holds because the callback is set on this very line, so the item
    // handed back is a TCustomLeasingItem.
    SetOnEvaluate([](TKvorItem *Item, int From, int To) { static_cast<TCustomLeasingItem *>(Item)->Calc(From, To); });
}

// The group is taken from the owner as it stands now. If the owner's group changes later,
// SetGroupNo has to carry it down.
void TCustomLeasingItem::Define(qint16 Ident, const QString &Name, quint32 Flags)
{
    FIdentNo = Ident;
    FName = Name;
    FFlags = Flags;
    if (auto *up = dynamic_cast<TCustomLeasingItem *>(FOwner))
        FGroupNo = up->GetGroupNo();
}

// The setting is not stored in the line: each call climbs one owner until a class that overrides
// this answers. A line with no leasing line above it gets cfBalance.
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

// Depth first, starting with the line itself, so of two lines sharing an ident the first in line
// order wins.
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

// Without an owning agreement both ends are -1, so GetCanEdit refuses every period from 1 up.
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

// A plain line carries nothing over from its source; TLevelledLeasingItem overrides this with the
// real copy.
void TCustomLeasingItem::CopyDataFrom(TCustomLeasingItem *) {}

// Covers the line and everything below it; a line without children answers with its own ident.
int TCustomLeasingItem::GetMaxIdentNo()
{
    int result = FIdentNo;
    for (int i = 0; i < GetCount(); ++i)
        if (auto *line = Line(i))
            result = std::max(result, line->GetMaxIdentNo());
    return result;
}

// Searches the whole agreement, not just the branch below this line, so it finds siblings and
// parents too. Outside an agreement the answer is null.
TCustomLeasingItem *TCustomLeasingItem::FindItemWithID(qint16 Ident)
{
    TLeasingItem *agreement = GetLeasingItem();
    return agreement ? agreement->FindSubItem(Ident) : nullptr;
}

// Direct children only, unlike FindSubItem, which includes the line itself and goes through all
// levels.
TCustomLeasingItem *TCustomLeasingItem::Locate(qint16 Ident)
{
    for (int i = 0; i < GetCount(); ++i)
        if (auto *line = Line(i); line && line->GetIdentNo() == Ident)
            return line;
    return nullptr;
}

// Climbs until the owner is no longer a leasing line. For a line of an agreement held by a family
// that is the agreement; a line without a leasing owner returns itself.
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
    // Periods count from 1 and the values sit in column 0. Any other column or period reads as
    // zero instead of failing.
    AData = J == 0 && I >= 1 && I <= GetRange() ? MatrixValue(I, 0) : Currency();
}

void TCustomLeasingItem::SetData(Currency AData, int I, int J)
{
    // An equal value returns early, so writing the same number again does not mark the line
    // modified.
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

// The whole branch has to share one group: FindItemWord compares group and ident on each line and
// would miss a child left with the old group.
void TCustomLeasingItem::SetGroupNo(qint16 Value)
{
    TDescItem::SetGroupNo(Value);
    for (int i = 0; i < GetCount(); ++i)
        if (auto *line = Line(i))
            line->SetGroupNo(Value);
}

// On top of the inherited rule, both the first and the last period of the agreement are editable
// and those outside are not.
bool TCustomLeasingItem::GetCanEdit(int I, int J)
{
    return TDescItem::GetCanEdit(I, J) && I >= BeginDateIndex() && I <= EndDateIndex();
}

void TCustomLeasingItem::CopyData(int J, int FromIndex, int ToIndex)
{
    // The range is cut to the agreement's life: with an agreement over periods 3 to 14, a copy
    // over 1 to 20 touches 3 to 14.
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
        // The totals of different agreements stand side by side under the family's total rows, so
        // the agreement's name is added in brackets to tell them apart.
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
        // Answers -1 for a line whose values are data to be carried over, which CloneItemTo asks
        // before copying them. The price line counts as such even when it cannot be edited.
        const bool data = FIdentNo == llObjPrice || (!GetNoEdit() && GetFieldsCount() > 0);
        Dst.StoreInteger(data ? -1 : 0, kPlace);
        return Code;
    }
    case 706:
        Dst.Ref<TKvorObject *>(kPlace) = FindItemWithID(qint16(I));
        return Code;
    case 707:
        // Fills an empty additional line with its two starting lines and answers their count. If
        // it already has lines, the case drops through to the inherited answer and nothing is
        // added.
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
        // Marks the whole branch modified. The children get an empty destination because the
        // request returns no value.
        SetModified(true);
        for (int i = 0; i < GetCount(); ++i)
            if (auto *line = Line(i))
                line->GetInfo(TInfoDst(), 709, I, J);
        return Code;
    case 710:
        // The size field confirms the record type before the cast; the top line then fills it, so
        // any line of the agreement can be asked. Another record goes to the inherited handler.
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

// Values are addressed by date, so caller and line may number their periods differently. A date
// outside the line's range is dropped without an error.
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
    // A date outside the range gives zero, so the caller's record is filled in either case.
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
    // The test comes before the increment: eight nested calls pass and the ninth throws. Without
    // it a damaged file could drive the recursion until the stack runs out.
    if (LineReadDepth >= kMaxLineDepth)
        throw EReadError(u"Неверная структура лизингового соглашения \"%1\""_s.arg(GetName()));
    ++LineReadDepth;
    try {
        // What the constructors built gives way to what the stream holds.
        Clear();
        TKvorHostObject::LoadTailFromStream(Stream);
        for (int i = 0; i < GetCount(); ++i) {
            // Each line read must be a leasing line but not an agreement. A nested agreement would
            // stop the climb in GetLeasingItem, and the lines under it would take it for their
            // own.
            auto *line = dynamic_cast<TCustomLeasingItem *>(GetItems(i));
            if (!line || dynamic_cast<TLeasingItem *>(line))
                throw EReadError(u"Неверная структура лизингового соглашения \"%1\""_s.arg(GetName()));
        }
    } catch (...) {
        // The counter outlives the call, so it must also be restored on failure; otherwise later
        // loads in this thread would start too deep and be refused.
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
    // Stays 0 if the request is not answered, in which case no values are copied.
    qint32 flag = 0;
    GetInfo(&flag, 652, 0, 0);
    auto *dest = dynamic_cast<TCustomLeasingItem *>(Dest);
    if (flag == -1 && dest) {
        for (int i = 1; i <= dest->GetRange(); ++i) {
            // Periods are paired by date. If the target's period 1 is this line's period 4, value
            // 4 goes to period 1; target periods with no match here keep what they hold.
            const int own = IndexOfDate(dest->GetDate(i));
            if (own >= 1 && own <= GetRange())
                dest->SetData(Value(own), i, 0);
        }
    }
    // A target of another kind has received the parameters by now, but takes neither values nor
    // lines.
    if (!dest)
        return;
    CloneLinesInto(this, dest);
}

void TCustomLeasingItem::EvaluateLine(TCustomLeasingItem *Line, int From, int To)
{
    if (Line)
        Line->Evaluate(From, To);
}

// Unlike EvaluateLine, this recalculates just a line that is modified or in use and leaves others
// with their present values. Both accept a null line.
void TCustomLeasingItem::RefreshLine(TCustomLeasingItem *Line, int From, int To)
{
    if (Line && (Line->GetModified() || Line->GetInUse()))
        Line->Evaluate(From, To);
}

// For lines a calculation cannot do without: it throws, naming the ident and the calling place,
// where FindItemWithID would return null.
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
    // The expanded state is taken over even by lines that copy no values.
    SetExpandedIn(90, Src->GetExpandedIn(90));
    if (GetCopiesData()) {
        // Values are matched by date: the two agreements' periods need not coincide.
        const int b = BeginDateIndex();
        const int e = std::min(EndDateIndex(), GetRange());
        const int srcRange = Src->GetRange();
        for (int i = std::max(b, 1); i <= e; ++i) {
            const int s = Src->IndexOfDate(GetDate(i));
            // Where the source's index is negative or past its range, the period keeps the value
            // it already has.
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
    // Reuses an existing line and creates a missing one, then descends into it. The call can
    // therefore be repeated on a finished tree without doubling lines; it adds but does not
    // remove.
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
        // The payment basis selects which of the three reward lines is built; a value other than
        // cfAnnual or cfRest gets the balance line.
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
            // The opening credit can be written just when the agreement begins at period 1 or
            // later, as an earlier start has no period to hold it.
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
        // The additional lines are the user's own, so those of a source agreement are cloned.
        // Without a source an empty line gets the two starting ones, except while a stored project
        // is loading, where the stream decides and an empty list must remain empty.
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
    // A name of its own wins, even an empty one if FOwnName is set. The lookup avoids Source()
    // because that asserts, while a name may be asked for before the source line exists.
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
    // The write lands in the source line, so both lines show the same number and there is no
    // second copy to keep in step.
    Source()->SetData(AData, I, J);
}

bool TSlaveLeasingItem::GetCanEdit(int I, int J)
{
    // Uses the kept source or a plain lookup instead of Source(), so a missing source answers "not
    // editable" and raises no assertion. The next queries work the same way.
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
    // A missing source counts as locked, in agreement with GetCanEdit.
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
    // Replaces the rule of the ident lower by 100: a total reads the row of the agreement itself.
    return GetLeasingItem();
}

Currency TCustomSlaveTotal::GetRangeValue(int A, int B)
{
    TLeasingItem *agreement = GetLeasingItem();
    if (!agreement)
        return Currency();
    // The totals read what the agreement brings into the plan: its money
    // converted as the family's sum row converts it into the leasing
    // payments of the costs (the variant's rate from the agreement's
    // currency and scale entry to the family's), in the scale the variant
    // is shown in, whatever currency and scale the agreement was entered in.
    // (The variant keeps the power of ten of its scale as its scale
    // identifier and agreements of older files their currency code, so that
    // the two entries differ even where they stand for the same money: a
    // factor of the directory for equal entries alone would read 0.)
    TKvorHostObject *family = agreement->Owner();
    // The divisor must be positive, so a family without a usable look-up scale counts as 1. An
    // agreement that stands alone uses its own scale value unless that is 0.
    double s = family && family->GetLookUpScaleValue() > 0 ? family->GetLookUpScaleValue() : 1.0;
    if (!family && agreement->GetLeasingScaleValue() != 0)
        s = agreement->GetLeasingScaleValue();
    const int guide = GetGuideID();
    const int familyScale = family ? family->GetScaleID() : agreement->GetScaleID();
    double sum = 0;
    // The range is clipped to the existing periods; an empty or reversed range adds up to zero.
    for (int p = std::max(A, 1); p <= std::min(B, GetRange()); ++p) {
        const Currency l0 = agreement->Value(p);
        // The rate is taken anew for each period's date, so a sum over several periods cannot be
        // converted afterwards with one rate.
        const double f = family ? GetCurrRate(guide, agreement->GetScaleID(), familyScale, GetDate(p)) : 1.0;
        // The scaled value is rounded, halves to even, before the rate is applied. A raw 1234565
        // (123.4565) with scale 10 gives 123456.5, rounded to 123456; at rate 2 it adds 24.6912.
        // Rounding after the sum could give other last digits.
        sum += double(RoundHalfEvenToInt64(leasing::RawOf(l0) / s)) * f / 10000.0;
    }
    return leasing::Rounded(10000.0L * sum);
}

// ---- the agreement ------------------------------------------------------------------------------------

TLeasingItem::TLeasingItem(TKvorHostObject *AOwner) : TLevelledLeasingItem(AOwner)
{
    FIdentNo = llAgreement;
    SetExpandedIn(90, true);
}

// The setters share this, so filling an agreement from a stream does not make it look changed by
// the user.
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
    // Dates are kept as whole days, so a value that differs just in its time of day is no change.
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
    // While the price line exists and the agreement begins at period 1 or later, the line's value
    // is the valid one and refreshes the field. Otherwise the field answers, which covers a start
    // before the plan and lines not yet built.
    if (TCustomLeasingItem *price = FindSubItem(llObjPrice); price && BeginDateIndex() >= 1)
        FStartValue = price->Value(BeginDateIndex());
    return FStartValue;
}

void TLeasingItem::SetLeasingValue(Currency Value)
{
    // Both places are written because GetLeasingValue may answer from either.
    FStartValue = Value;
    if (TCustomLeasingItem *price = FindSubItem(llObjPrice))
        price->SetValue(BeginDateIndex(), Value);
}

Currency TLeasingItem::GetCreditValue()
{
    // A credit sum has meaning under cmCreditSum alone; under the average method it reads as zero
    // and SetCreditValue ignores the write.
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
    // Clears all periods, not just those of the agreement, so that no payment is left behind in
    // periods it no longer covers.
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
    // Both dates move by the same number of months inside one outer update, so the two setters act
    // as a single change.
    RunInUpdate([&] {
        SetBeginDate(IncMonth(FBeginDate, nMonths));
        SetEndDate(IncMonth(FEndDate, nMonths));
    });
}

void TLeasingItem::CopyDataFrom(TCustomLeasingItem *Src)
{
    if (!Src)
        return;
    // Unlike a levelled line, the agreement copies no row or expanded state of its own here, just
    // the values of its lines.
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
    // The use tax line is built in any case and merely hidden when the tax is not part of the
    // payments, so switching the option needs no rebuilding.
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

// The order matters. CreateHierarchy comes first because the later steps work on its lines, and
// CopyDataFrom comes last so that a source's values can replace the seeded price. A null source
// builds a blank agreement.
void TLeasingItem::Init(void *P)
{
    auto *src = static_cast<TLeasingItem *>(P);
    RunInUpdate([&] {
        CreateHierarchy(src);
        // CreateParam stored the price in the field alone; this puts it into the first period of
        // the price line, provided that period is inside the plan.
        if (TCustomLeasingItem *price = FindSubItem(llObjPrice); price && BeginDateIndex() >= 1)
            price->SetValue(BeginDateIndex(), FStartValue);
        SetGroupNo(FGroupNo);
        for (int i = 0; i < GetCount(); ++i)
            if (auto *line = Line(i))
                line->SetGroupNo(FGroupNo);
        // One counter runs through all top lines, so the numbers go on from one branch to the next
        // and do not restart.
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
        // Sets the flag word as a whole; the form with two arguments switches a single flag.
        TKvorItem::SetFlags(r->ItemFlags);
        SetHelpContext(r->ItemHelpContext);
        SetOrder(r->ItemOrder);
        FCurrencyID = r->ItemCurrencyID;
        FScaleID = r->ItemScaleID;
        FLeasingScaleValue = r->ItemScaleValue;
        // An unknown payment code falls back to cfBalance, and an unknown credit method to
        // cmAverage, so the choices in CreateHierarchy always meet a known value.
        FBalancePayment = r->ItemPayment == cfAnnual ? cfAnnual : r->ItemPayment == cfRest ? cfRest : cfBalance;
        FCreditPayment = r->ItemCreditMethod == cmCreditSum ? cmCreditSum : cmAverage;
        // The money goes into the fields only; the lines may not exist yet and receive the price
        // in Init.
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
    // Read through the getter, so the record carries the price as it now stands in the line and
    // not the one the agreement was created with.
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
    // The period just before the start stands for the opening price. With a start at period 3, a
    // value dated in period 2 goes to the row and to FStartValue; with a start at period 1 the
    // index is 0 and just FStartValue changes.
    if (i >= 0 && i == BeginDateIndex() - 1)
        FStartValue = r->Value;
}

void TLeasingItem::AskData(void *P)
{
    auto *r = CreateStructAs<TItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TLeasingItem.AskData");
    const int i = IndexOfDate(r->Date);
    // A negative index, a date before the indexed periods, answers with the opening price instead
    // of zero.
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

// The fields carry no tags, so they must be read in exactly the order SaveHeadToStream writes
// them. Version 0 is treated as the current layout, which is why each check for an older one
// excludes it.
void TLeasingItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TLevelledLeasingItem::LoadHeadFromStream(Stream);
        const qint32 version = ReadingFormatVersion();
        FCreditor = ReadString(Stream);
        FLeasingObject = ReadString(Stream);
        FCurrencyID = ReadInteger(Stream);
        // Before version 10 a boolean stood here, telling annual from balance; cfRest could not be
        // stored.
        if (version != 0 && version < 10) {
            FBalancePayment = ReadBoolean(Stream) ? cfAnnual : cfBalance;
        } else {
            const qint32 payment = ReadInteger(Stream);
            FBalancePayment = payment == cfAnnual ? cfAnnual : payment == cfRest ? cfRest : cfBalance;
        }
        FBeginDate = ReadInteger(Stream);
        FEndDate = ReadInteger(Stream);
        FLeasingScaleValue = ReadFloat(Stream);
        // The totals divide by this scale when the agreement has no family, so zero, negative and
        // non-finite values become 1.
        if (!std::isfinite(FLeasingScaleValue) || FLeasingScaleValue <= 0)
            FLeasingScaleValue = 1.0;
        FScaleID = ReadInteger(Stream);
        const auto money = [&](const char *) {
            const long double v = static_cast<long double>(ReadFloat(Stream)) * Currency::kScale;
            // A value no fixed-point number can hold is a damaged file, not an agreement.
            if (!std::isfinite(v) || std::fabs(v) > 9.0e18L)
                throw EReadError(u"Неверная стоимость в лизинговом соглашении \"%1\""_s.arg(FName));
            return leasing::Rounded(v);
        };
        FStartValue = money("start");
        // Files before version 12 hold no credit sum and no credit method. Neither may be read
        // from them, or the fields that follow would be taken from the wrong place.
        FCreditValue = version != 0 && version < 12 ? Currency() : money("credit");
        FManuallyEdited = ReadBoolean(Stream);
        FCreditPayment = cmAverage;
        if (version == 0 || version >= 12)
            FCreditPayment = ReadInteger(Stream) == cmCreditSum ? cmCreditSum : cmAverage;
    });
}

// Writes the current layout, without the branches for older versions. A field added here needs a
// matching read and a version check in LoadHeadFromStream.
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
    // Renamed at each load, so agreements saved under another name for this line show the present
    // one.
    vat->SetName(u"Начисленный НДС"_s);
    if (Locate(llPayValue))
        return;
    // Files of before the VAT to pay kept only the accrued VAT.
    TCustomLeasingItem *pay = CreateLeasingLine(this, llPayValue);
    // The new line is moved directly behind the accrued VAT and numbered one higher, so that
    // position and order agree.
    Move(IndexOf(pay), IndexOf(vat) + 1);
    pay->SetOrder(vat->GetOrder() + 1);
    pay->SetGroupNo(FGroupNo);
    // The accrued VAT is taken as the VAT to pay, period by period within the agreement's life;
    // periods outside it are not filled.
    const int e = std::min(EndDateIndex(), GetRange());
    for (int i = std::max(BeginDateIndex(), 1); i <= e; ++i)
        pay->SetValue(i, vat->Value(i));
}

void TLeasingItem::MakeAdditionalInitialization()
{
    const qint32 version = ReadingFormatVersion();
    // Agreements of versions 1 to 11 may lack the use tax line. It is added behind the counted
    // payments with its rate and base below it, and hidden unless the tax belongs to the payments.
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
    // An agreement running past the target's last period is cut there: one ending in 2030, cloned
    // into a plan that ends in 2028, ends with the plan.
    if (record.ItemEndDate > last)
        record.ItemEndDate = last;
    // Parameters come first, since Init chooses the lines by payment basis and credit method. Init
    // then builds the standard lines without a source, and the cloning fills them and adds the
    // user's own.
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
    // The VAT to recover is not stored but derived: it repeats the VAT column, except for an
    // etAGRO enterprise with GetAgroWithECXN set, where it is zero.
    if (J == kLeasingRootVATToRecover)
        AData = GetEntType() == etAGRO && GetAgroWithECXN() ? Currency() : MatrixValue(I, kLeasingRootVAT);
    else
        AData = (J == kLeasingRootPayments || J == kLeasingRootVAT) ? MatrixValue(I, J) : Currency();
}

void TRootLeasingItem::SetData(Currency AData, int I, int J)
{
    // Just the two stored columns accept values; the derived one is ignored. Period 0 is allowed
    // here, whereas the agreement lines begin at 1.
    if ((J == 0 || J == 1) && I >= 0 && I <= GetRange())
        StoreMatrixValue(I, J, AData);
}

KVOR_DEFINE_OBJECT_CLASS(TCustomLeasingItem, TDescItem)
KVOR_DEFINE_OBJECT_CLASS(TLevelledLeasingItem, TCustomLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TSlaveLeasingItem, TCustomLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TCustomSlaveTotal, TSlaveLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TLeasingItem, TLevelledLeasingItem)
KVOR_DEFINE_OBJECT_CLASS(TRootLeasingItem, TKvorItem)
