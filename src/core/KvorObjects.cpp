/*
 * Implements the hand-written defaults of the data-model object. Loading and assignment run inside
 * an update batch and split into a head and a tail step that descendants supply. Messages, the
 * dirty mark, the paint mode and unanswered info queries climb through the owner, and each climb
 * first tests that an owner exists. The period helpers turn a date into an index through
 * IndexOfDate, and the denomination helpers combine the currency, the start time and the period's
 * date.
 */
#include "core/KvorObjects.h"

#include "core/Exceptions.h"
#include "core/StringLists.h"

#include <algorithm>
#include <cmath>

const TDateTime DenominationDate = 35796.0; // 1 January 1998

const TKvorClassInfo TKvorObject::ClassInfo{"TKvorObject", nullptr,
                                            [](TKvorHostObject *AOwner) -> TKvorObject * {
                                                return new TKvorObject(AOwner);
                                            }};

bool TKvorClassInfo::InheritsFrom(const TKvorClassInfo *Other) const
{
    // The walk starts at this class, so a class inherits from itself. Identity is the address of
    // the info record, not its name, and a null Other answers false.
    for (const TKvorClassInfo *c = this; c; c = c->Parent)
        if (c == Other)
            return true;
    return false;
}

TKvorObject::TKvorObject(TKvorHostObject *AOwner) : FOwner(AOwner) {}

TKvorObject::TKvorObject(TCreateEmpty) {}

TKvorObject::~TKvorObject()
{
    // With the owner gone first, code that asks this object while its references are cleared gets
    // the ownerless answers, for example true from GetDestroying. Descendant destructors have
    // already run, so virtual calls reach this class's own versions.
    FOwner = nullptr;
    // Windows and lists that still refer to this object read null from now on.
    ForgetReferences();
}

void TKvorObject::NoOwnerError() const
{
    throw EDataObjError(QStringLiteral("В классе %1 не задан объект-владелец (Owner)")
                            .arg(QString::fromLatin1(ClassName())));
}

void TKvorObject::CheckOwner() const
{
    RequireOwner();
}

void TKvorObject::InvalidCastError(const TStreamable *A, const TStreamable *B)
{
    const auto name = [](const TStreamable *o) {
        return o ? QString::fromLatin1(o->ClassName()) : QStringLiteral("nil");
    };
    throw EInvalidCast(QStringLiteral("Невозможно привести класс %1 к классу %2").arg(name(A), name(B)));
}

// ---- the CUSTOM rows, in the table's order -----------------------------------

void TKvorObject::SetChildrenModified(bool Value)
{
    // ForEach and SetModified both raise the not-implemented error by default, so a class needs
    // its own ForEach and its children their own DoSetModified.
    ForEach([Value](TKvorObject *Child, void *) { Child->SetModified(Value); }, nullptr);
}

QString TKvorObject::DoGetNickNames(TNameConst)
{
    return GetName();
}

void TKvorObject::DoSetNickNames(TNameConst, const QString &Value)
{
    SetName(Value);
}

QString TKvorObject::DoGetNames(int)
{
    return GetName();
}

void TKvorObject::DoSetNames(int, const QString &Value)
{
    SetName(Value);
}

int TKvorObject::GetLIdent()
{
    return GetIdentNo();
}

int TKvorObject::GetCurrentEnterprise()
{
    return GetEntNum();
}

void TKvorObject::DoSetDirty(bool Value)
{
    // Only the mark climbs: it is cleared where it is stored.
    if (Value && FOwner)
        OwnerObject()->SetDirty(true);
}

bool TKvorObject::GetHasDirectCost()
{
    const TVarExpenses v = GetInTotal();
    return v == meFORUNIT || v == meFOREACH;
}

void TKvorObject::SetPaintMode(TPaintMode Value)
{
    if (FOwner)
        OwnerObject()->SetPaintMode(Value);
}

QString TKvorObject::DoGetScaledCurrencyName()
{
    return GetScaledCurrencyNameWithID(GetScaleID());
}

QString TKvorObject::DoGetLookUpScaledCurrencyName()
{
    return GetScaledCurrencyNameByCode(GetCurrencyCode(), GetLookUpScaleValue());
}

QString TKvorObject::DoGetCurrencyName()
{
    return GetCurrencyNameByCode(GetCurrencyCode());
}

QString TKvorObject::DoGetLookUpCurrencyName()
{
    return GetCurrencyNameWithID(GetLookUpScaleID(), true);
}

bool TKvorObject::DoGetCurrencyIsRouble()
{
    return GetCurrencyCode() == 810;
}

int TKvorObject::DoGetProblemCount()
{
    return GetErrorCount() + GetWarningCount();
}

QString TKvorObject::TranslateClassName(const QString &AClassName)
{
    return AClassName;
}

void TKvorObject::DoLoad(void *Arg)
{
    FHandlers.Fire(&THandlers::OnLoad, this, Arg);
}

void TKvorObject::DoStore(void *Arg)
{
    FHandlers.Fire(&THandlers::OnStore, this, Arg);
}

void TKvorObject::GetDataEx(Currency &AData, int I, int Idx, void *, TPaintMode)
{
    GetData(AData, I, Idx);
}

void TKvorObject::Load(void *Arg)
{
    RunInUpdate([&] { DoLoad(Arg); });
}

void TKvorObject::Store(void *Arg)
{
    DoStore(Arg);
}

void TKvorObject::MessageEvent(const QString &S, TMsgDlgType MsgType)
{
    // The nearest handler ends the climb and receives the object that holds it as Sender, not the
    // one that first reported. With neither handler nor owner the message is dropped.
    if (const TMessageEvent &handler = OnMessageEvent())
        handler(this, S, MsgType);
    else if (FOwner)
        OwnerObject()->MessageEvent(S, MsgType);
}

bool TKvorObject::HasData()
{
    const int range = GetRange();
    for (int i = 1; i <= range; ++i)
        if (HasData(i))
            return true;
    return false;
}

int TKvorObject::GetAbsoluteIndex(int Idx)
{
    return Idx;
}

int TKvorObject::MinErrorDateIndex()
{
    // One past the last period: a range of 12 gives 13, which no index from 1 to the range equals.
    return GetRange() + 1;
}

// ---- overrides and services --------------------------------------------------

void TKvorObject::Assign(TStreamable *Source)
{
    KVOR_ASSERT(Source != nullptr, "TKvorObject.Assign");
    auto *src = dynamic_cast<TKvorObject *>(Source);
    if (!src) {
        TDataObject::Assign(Source);
        return;
    }
    RunInUpdate([&] {
        AssignHead(src);
        AssignTail(src);
    });
}

void TKvorObject::LoadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        LoadHeadFromStream(Stream);
        LoadTailFromStream(Stream);
    });
}

void TKvorObject::SaveToStream(TStream &Stream)
{
    SaveHeadToStream(Stream);
    SaveTailToStream(Stream);
}

quint16 TKvorObject::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    const quint16 answer = TDataObject::GetInfo(Dst, Code, I, J);
    if (answer == 0 && FOwner)
        return OwnerObject()->GetInfo(Dst, Code, I, J);
    return answer;
}

Currency ScaleMoneyValue(Currency Value, TTypeEcoData Type, double Scale)
{
    // The finite test also stops NaN, which the comparison with 0 does not catch. With a scale of
    // 1000, a dtCost value of 1500000 becomes 1500.
    if (!IsScaledMoneyType(Type) || Scale == 0 || !std::isfinite(Scale))
        return Value;
    return Value / Scale;
}

void TKvorObject::NotYet(const QString &Method)
{
    // The text keeps the program's own spelling of "классе" (its fifth letter is a Latin c).
    ShowInfo(QStringLiteral("Метод \"%1\" в клас\x63е %2 пока не реализован")
                 .arg(Method, QString::fromLatin1(ClassName())));
}

bool TKvorObject::ValidDenomination(int Idx)
{
    // Both bounds include the date itself. GetDate is asked last, only when the start time and the
    // currency already qualify.
    return GetFromTime() <= DenominationDate && GetCurrencyIsRouble() && GetDate(Idx) <= DenominationDate;
}

double TKvorObject::GetDenominationFactor(int Idx)
{
    return GetIsFact() && ValidDenomination(Idx) ? 1000.0 : 1.0;
}

int TKvorObject::GetDenominationIndex()
{
    return IndexOfDate(DenominationDate);
}

namespace {
// Day number of 1 January of the year of the day before ADate.
TDateTime FirstDayOfYearBefore(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    // Stepping back one day makes 1 January belong to the year before: 35796 becomes 31 December
    // 1997 and yields 1 January 1997, while 2 January 1998 yields 1 January 1998.
    DecodeDate(ADate - 1, y, m, d);
    TDateTime result = 0;
    if (!TryEncodeDate(y, 1, 1, result))
        return 0;
    return result;
}
} // namespace

int TKvorObject::GetIndexOfFirstYearPeriod(TDateTime ADate)
{
    const int f = IndexOfDate(FirstDayOfYearBefore(ADate));
    // Any negative index falls back to period 1; an index of 12 gives 13.
    return f >= 0 ? f + 1 : 1;
}

int TKvorObject::GetIndexOfFirstYearLPeriod(TDateTime ADate)
{
    const int f = IndexOfDate(FirstDayOfYearBefore(ADate));
    // With f = -1, a start index of 5 and a step of 4, the result is max(0, 2) = 2.
    return std::max(f + 1, GetLookUpStartIndex() - GetLookUpStep() + 1);
}

int TKvorObject::GetIndexOfPrevYearLPeriod(TDateTime ADate)
{
    const int f = IndexOfDate(FirstDayOfYearBefore(ADate));
    return std::max(f, GetLookUpStartIndex() - GetLookUpStep());
}

void TKvorObject::IncludeAddOption(const TSysCharSet &AVal, bool AEnable)
{
    const TSysCharSet current = GetAddOptions();
    SetAddOptions(AEnable ? current + AVal : current - AVal);
}

QString TKvorObject::GetTextSubVarList()
{
    const TStringList *list = GetSubVarList();
    if (!list)
        return QString();
    QString result;
    for (int i = 0; i < list->Count(); ++i) {
        // The comma goes before each item but the first, so identifiers 5, 7 and 12 give 5,7,12
        // with none trailing.
        if (i > 0)
            result += u',';
        result += QString::number(qint64(list->Objects(i)));
    }
    return result;
}
