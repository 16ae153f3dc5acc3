#pragma once
// Command targets receive numbered private messages synchronously (`Perform`);
// data objects add the generic data protocol every model object answers. The
// unit also holds the process-wide tables of currencies and display scales.

#include "core/Currency.h"
#include "core/Streamables.h"

#include <QString>

#include <cstdint>
#include <type_traits>
#include <typeinfo>

class QPainter;
class QRect;
class TStringList;

// The record a message travels in. LParam and Result are pointer-wide, since
// object references are passed in them.
struct TMessage {
    quint32 Msg = 0;
    quint32 WParam = 0;
    intptr_t LParam = 0;
    intptr_t Result = 0;
};

class TCmdTarget : public TStreamable
{
public:
    const char *ClassName() const override { return "TCmdTarget"; }

    // Sends one message and returns its result. Msg and WParam are 16-bit:
    // larger numbers are cut to their low 16 bits by the parameter types.
    intptr_t Perform(quint16 Msg, quint16 WParam, intptr_t LParam);
    // The same for a target that may be null; a null target answers 0.
    static intptr_t Perform(TCmdTarget *Target, quint16 Msg, quint16 WParam, intptr_t LParam);

    // Runs the handler of the nearest class that declares one for M.Msg, else DefaultHandler.
    void Dispatch(TMessage &M);
    // Called for a message that no class of the chain handles; does nothing here.
    virtual void DefaultHandler(TMessage &M);

    // Zeroes the record and stores the object itself in its result field.
    void ClearEvent(TMessage &M);

protected:
    // A class declares its handlers by overriding this: handle the message
    // numbers it knows and answer true, pass any other to its base class.
    virtual bool HandleMessage(TMessage &M);
};

enum TPaintMode { pmNormal, pmYearSum, pmTotal };

// Where GetInfo puts its answer. The code of the query fixes the type of the
// destination; the pointer remembers its type, and a query with the wrong
// destination type is a programming error (EAssertionFailed), not memory damage.
//   code 2: QString    code 3: Currency
//
// Integers are the exception: askers and answerers of one code do not always
// agree on the width (a one-byte option set answered from a 16-bit settings
// word), so an integer answer goes through StoreInteger, which fills an
// integer destination of any width and signedness when the value fits it.
class TInfoDst
{
public:
    TInfoDst() = default;
    template <class T>
    TInfoDst(T *p) : m_ptr(p), m_type(&typeid(T))
    {
        if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
            m_intBytes = quint8(sizeof(T));
            m_intSigned = std::is_signed_v<T>;
        }
    }
    bool IsNull() const { return m_ptr == nullptr; }
    // Stores Value into an integer destination of any width. A value the
    // destination cannot hold, or a destination that is not an integer, is a
    // programming error (EAssertionFailed naming the place): a cut value would
    // be a wrong answer that nobody sees.
    void StoreInteger(qint64 Value, const char *place) const;
    // The destination as T, or null when it has another type.
    template <class T>
    T *As() const
    {
        return m_ptr && *m_type == typeid(T) ? static_cast<T *>(m_ptr) : nullptr;
    }
    // The destination as T; EAssertionFailed naming the place when it has another type.
    template <class T>
    T &Ref(const char *place) const
    {
        T *p = As<T>();
        if (!p)
            ThrowTypeMismatch(place);
        return *p;
    }

private:
    [[noreturn]] static void ThrowTypeMismatch(const char *place);
    void *m_ptr = nullptr;
    const std::type_info *m_type = nullptr;
    // Width in bytes of an integer destination, 0 for any other type.
    quint8 m_intBytes = 0;
    bool m_intSigned = false;
};

class TDataObject : public TCmdTarget
{
public:
    const char *ClassName() const override { return "TDataObject"; }

    QString Name() { return GetName(); }
    QString NameEx() { return GetNameEx(); }

    virtual QString GetName();
    virtual void SetName(const QString &Value);
    virtual QString GetNameEx();
    // I is a period index, J a data kind whose codes the answering class interprets.
    virtual void GetData(Currency &AData, int I, int J);
    virtual void SetData(Currency AData, int I, int J);
    // Untyped values: the answering class fixes the type behind the pointer.
    virtual void GetValue(void *AValue, int I, int J);
    virtual void SetValue(const void *AValue, int I, int J);
    // Answers Code when the query was answered, 0 otherwise. Descendants answer
    // further codes and fall back to the inherited GetInfo.
    virtual quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J);
    virtual void Paint(QPainter *Canvas, const QRect &Rect, int I, int J);
    // Paints as Paint does; the mode is not passed on.
    virtual void PaintEx(QPainter *Canvas, const QRect &Rect, int I, int J, TPaintMode Mode);
    virtual void Print(QPainter *Canvas, const QRect &Rect, int I, int J);

protected:
    // EDataObjError "В классе %s не реализован метод %s".
    [[noreturn]] void DataNotImplemented(const char *Method) const;
};

// ---- currencies and scales ------------------------------------------------------

constexpr int kCurrencyCount = 7;
constexpr int kScaleCount = 4;

// Index in the currency table of a currency code; an unknown code gives 0 (the rouble).
int CurrencyIndexOfCode(int Code);
// Index in the scale table of a scale factor in fixed point (exact match with
// 1000, 1 000 000 or 1 000 000 000; any other factor gives 0, units).
int ScaleIndexOfValue(Currency Factor);
// Scale prefix and short currency name, e.g. "тыс. руб." or "млн.руб.".
QString GetScaledCurrencyNameByCode(int Code, double Scale);
QString GetCurrencyNameByCode(int Code);
// Shared lists for choice boxes, built on first use; each name carries its
// currency code (currencies) or its index (scales). Callers must not free them.
const TStringList *GetCurrencyNameList();
const TStringList *GetScaleNameList();
