/*
 * Delivers a message by filling a record on the stack, offering it to HandleMessage and, when that
 * answers false, to DefaultHandler; the answer travels back in the same record. The base data
 * operations raise EDataObjError naming the class and the method, so a descendant overrides those
 * it supports, while GetNameEx, GetInfo and PaintEx route to the overridable ones. The rest looks
 * up currency codes and scale factors in two constant tables, and both the composed names and the
 * shared lists are built from those tables.
 */
#include "core/CmdTargets.h"

#include "core/Exceptions.h"
#include "core/StringLists.h"

#include <cmath>
#include <cstring>

// ---- TCmdTarget -----------------------------------------------------------------

intptr_t TCmdTarget::Perform(quint16 Msg, quint16 WParam, intptr_t LParam)
{
    TMessage m;
    m.Msg = Msg;
    m.WParam = WParam;
    m.LParam = LParam;
    m.Result = 0;
    Dispatch(m);
    // A handler answers by writing Result; when none does, the 0 set above comes back.
    return m.Result;
}

intptr_t TCmdTarget::Perform(TCmdTarget *Target, quint16 Msg, quint16 WParam, intptr_t LParam)
{
    return Target ? Target->Perform(Msg, WParam, LParam) : 0;
}

void TCmdTarget::Dispatch(TMessage &M)
{
    if (!HandleMessage(M))
        DefaultHandler(M);
}

bool TCmdTarget::HandleMessage(TMessage &)
{
    return false;
}

void TCmdTarget::DefaultHandler(TMessage &) {}

void TCmdTarget::ClearEvent(TMessage &M)
{
    // The zeroing has to come first, as it would wipe a result stored before it.
    M = TMessage{};
    M.Result = reinterpret_cast<intptr_t>(this);
}

// ---- TDataObject ------------------------------------------------------------------

void TInfoDst::ThrowTypeMismatch(const char *place)
{
    throw EAssertionFailed(QStringLiteral("Assertion failed: information destination of a wrong type (%1)")
                               .arg(QLatin1StringView(place)));
}

void TInfoDst::StoreInteger(qint64 Value, const char *place) const
{
    // A width of 0 marks a destination that is no integer; the constructor leaves it 0 for bool
    // too.
    if (m_ptr == nullptr || m_intBytes == 0)
        ThrowTypeMismatch(place);
    const int bits = m_intBytes * 8;
    bool fits;
    // Width 64 is settled before the shifts, whose bounds would not fit in qint64. With one byte,
    // the signed range is -128 to 127 (1 << 7 is 128) and the unsigned one 0 to 255.
    if (m_intSigned)
        fits = bits == 64 || (Value >= -(qint64(1) << (bits - 1)) && Value < (qint64(1) << (bits - 1)));
    else
        fits = Value >= 0 && (bits == 64 || Value < (qint64(1) << bits));
    if (!fits)
        throw EAssertionFailed(QStringLiteral("Assertion failed: information answer %1 does not fit a %2-bit destination (%3)")
                                   .arg(Value)
                                   .arg(bits)
                                   .arg(QLatin1StringView(place)));
    // Little- or big-endian alike: the value is narrowed, then copied whole.
    switch (m_intBytes) {
    case 1: { const auto v = quint8(Value); std::memcpy(m_ptr, &v, 1); break; }
    case 2: { const auto v = quint16(Value); std::memcpy(m_ptr, &v, 2); break; }
    case 4: { const auto v = quint32(Value); std::memcpy(m_ptr, &v, 4); break; }
    // Eight-byte destinations need no narrowing: a value that passed the range test has the same
    // bits signed and unsigned.
    default: std::memcpy(m_ptr, &Value, 8); break;
    }
}

// ClassName is virtual, so the text names the descendant's class where that overrides it.
void TDataObject::DataNotImplemented(const char *Method) const
{
    throw EDataObjError(QStringLiteral("В классе %1 не реализован метод %2")
                            .arg(QLatin1StringView(ClassName()), QLatin1StringView(Method)));
}

QString TDataObject::GetName()
{
    // No return statement follows because DataNotImplemented is [[noreturn]].
    DataNotImplemented("GetName");
}

void TDataObject::SetName(const QString &)
{
    DataNotImplemented("SetName");
}

QString TDataObject::GetNameEx()
{
    return GetName();
}

void TDataObject::GetData(Currency &, int, int)
{
    DataNotImplemented("GetData");
}

void TDataObject::SetData(Currency, int, int)
{
    DataNotImplemented("SetData");
}

void TDataObject::GetValue(void *, int, int)
{
    DataNotImplemented("GetValue");
}

void TDataObject::SetValue(const void *, int, int)
{
    DataNotImplemented("SetValue");
}

quint16 TDataObject::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    switch (Code) {
    case 2:
        // The right side of an assignment is evaluated first, so GetName runs, and may raise,
        // before the destination type is checked.
        Dst.Ref<QString>("TDataObject.GetInfo") = GetName();
        return 2;
    case 3:
        // Here the type check comes first, as part of the argument, and GetData then writes
        // straight into the asker's variable.
        GetData(Dst.Ref<Currency>("TDataObject.GetInfo"), I, J);
        return 3;
    default:
        // An unknown code leaves the destination untouched and its type unchecked.
        return 0;
    }
}

void TDataObject::Paint(QPainter *, const QRect &, int, int)
{
    DataNotImplemented("Paint");
}

void TDataObject::PaintEx(QPainter *Canvas, const QRect &Rect, int I, int J, TPaintMode)
{
    Paint(Canvas, Rect, I, J);
}

void TDataObject::Print(QPainter *, const QRect &, int, int)
{
    DataNotImplemented("Print");
}

// ---- currencies and scales ------------------------------------------------------

namespace {

struct TCurrencyEntry {
    int Code;
    const char16_t *Name;
    const char16_t *ShortName;
};

// Codes as the program has always stored them (not all are the ISO numbers).
constexpr TCurrencyEntry kCurrencies[kCurrencyCount] = {
    {810, u"Рубль", u"руб."},
    {840, u"Доллар США", u"долл."},
    {978, u"ЕВРО", u"ЕВРО"},
    {846, u"Английский фунт", u"ф.ст."},
    {392, u"Японская йена", u"йен"},
    {48, u"Немецкая марка", u"DEM"},
    {22, u"Французский франк", u"FRF"},
};

struct TScaleEntry {
    const char16_t *Name;
    // Put directly before the short currency name, so any blank between the two must be part of
    // the prefix.
    const char16_t *Prefix;
    qint64 Factor;
};

// The order matters: units must stay first as the fallback of ScaleIndexOfValue, and
// GetScaleNameList hands out the positions as values.
constexpr TScaleEntry kScales[kScaleCount] = {
    {u"Единицы", u"", 1},
    {u"Тысячи", u"тыс. ", 1000},
    {u"Миллионы", u"млн.", 1000000},
    {u"Миллиарды", u"млрд.", 1000000000},
};

} // namespace

int CurrencyIndexOfCode(int Code)
{
    for (int i = 0; i < kCurrencyCount; ++i)
        if (kCurrencies[i].Code == Code)
            return i;
    // Code 810 also has index 0, so a caller cannot tell an unknown code from the rouble.
    return 0;
}

int ScaleIndexOfValue(Currency Factor)
{
    // Entry 0 needs no test, being the fallback. Thousands match at a raw value of 10 000 000,
    // that is 1000 * 10000.
    for (int i = 1; i < kScaleCount; ++i)
        if (Factor.Raw() == kScales[i].Factor * Currency::kScale)
            return i;
    return 0;
}

QString GetScaledCurrencyNameByCode(int Code, double Scale)
{
    // Nearest integer of Scale × 10000, ties to even; a scale that does not fit
    // the fixed-point range (or is not a number) can match no entry.
    int scaleIndex = 0;
    const double raw = std::nearbyint(Scale * double(Currency::kScale));
    // The limit lies just below 2^63 (about 9.223e18), which keeps the cast to qint64 defined. A
    // Scale of 999.99999 becomes 9999999.9, rounds to 10 000 000 and still counts as thousands.
    if (std::isfinite(raw) && std::fabs(raw) < 9.2e18)
        scaleIndex = ScaleIndexOfValue(Currency::FromRaw(qint64(raw)));
    return QString::fromUtf16(kScales[scaleIndex].Prefix)
         + QString::fromUtf16(kCurrencies[CurrencyIndexOfCode(Code)].ShortName);
}

QString GetCurrencyNameByCode(int Code)
{
    return QString::fromUtf16(kCurrencies[CurrencyIndexOfCode(Code)].Name);
}

const TStringList *GetCurrencyNameList()
{
    // The lambda runs once, on the first call, and the language makes that initialisation
    // thread-safe; later calls return the same address.
    static const TStringList list = [] {
        TStringList l;
        for (const TCurrencyEntry &c : kCurrencies)
            l.AddObject(QString::fromUtf16(c.Name), c.Code);
        return l;
    }();
    return &list;
}

const TStringList *GetScaleNameList()
{
    static const TStringList list = [] {
        TStringList l;
        for (int i = 0; i < kScaleCount; ++i)
            l.AddObject(QString::fromUtf16(kScales[i].Name), i);
        return l;
    }();
    return &list;
}
