#pragma once
// A single-line edit for one number. It accepts only the characters of a
// number, keeps the number as an extended-precision value, shows it in a
// chosen notation, bounds it by a range whose outer limits follow a numeric
// data type, and keeps the focus while the typed number is out of range.

#include <QLineEdit>
#include <QString>

#include <cstdint>
#include <functional>

enum TNumericType { ntGeneral, ntExponent, ntFixed };

// The numeric data type whose limits bound Min, Max and Value. A scoped enum:
// its names (dtInteger) also name cell data types of the items.
enum class TDataType {
    dtByte,     // 0 .. 255
    dtDouble,   // -1.7E308 .. 1.7E308
    dtExtended, // no limits of its own
    dtInteger,  // -32768 .. 32767
    dtLongint,  // -2147483647 .. 2147483647
    dtReal,     // -1.7E38 .. 1.7E38
    dtShortint, // -128 .. 127
    dtSingle,   // -3.4E38 .. 3.4E38 in single precision
    dtWord,     // 0 .. 65535
};

// The limits of a data type; false for dtExtended, which has none.
bool NumInpTypeLimits(TDataType type, long double &lo, long double &hi) noexcept;

// A float written as the program's number texts write it, after
// FloatToStrF: general (shortest of fixed and scientific, Precision
// significant digits, at least Digits exponent digits), exponent
// (d.ddd...E+dd with Precision digits) or fixed (Digits decimals). Precision
// is capped at 18 digits, exponent digits at 4.
QString NumInpFloatToText(long double value, TNumericType format, int precision, int digits,
                          QChar decimalSeparator);


class TCustomNumInp : public QLineEdit
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject *Sender)>;

    explicit TCustomNumInp(QWidget *parent = nullptr);

    // The most characters the user can type; a value set by the program is
    // shown in full.
    static constexpr int MaxTypedLength = 12;

    quint16 Decimals() const noexcept { return FDecimals; }
    void SetDecimals(quint16 v);
    quint16 Digits() const noexcept { return FDigits; }
    void SetDigits(quint16 v);
    long double Max() const noexcept { return FMax; }
    void SetMax(long double v);
    long double Min() const noexcept { return FMin; }
    void SetMin(long double v);
    TNumericType NumericType() const noexcept { return FNumericType; }
    void SetNumericType(TNumericType v);
    TDataType Datatype() const noexcept { return FDataType; }
    void SetDatatype(TDataType v);
    long double Value() const noexcept { return FValue; }
    // A value that Valid refuses leaves value and text unchanged.
    void SetValue(long double v);
    bool Validate() const noexcept { return FValidate; }
    void SetValidate(bool v);

    virtual void UpdateText();
    virtual void CheckRange();
    // The value rounded to the nearest integer (ties to even) when it lies
    // within the reader's type, else 0.
    virtual std::uint8_t AsByte() const;
    virtual double AsDouble() const;
    virtual std::int16_t AsInteger() const;
    virtual std::int32_t AsLongint() const;
    virtual double AsReal() const;
    virtual std::int8_t AsShortInt() const;
    virtual float AsSingle() const;
    virtual std::uint16_t AsWord() const;
    // True when Validate is off or the value lies in Min..Max; else tells the
    // user the range and answers false.
    virtual bool Valid(long double value);

    // Fired when the focus has left with an accepted number.
    TNotifyEvent OnExit;
    // Fired for every character that the control lets through.
    std::function<void(QObject *Sender, QChar &Key)> OnKeyPress;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool InTypeRange(TDataType type) const noexcept;

    quint16 FDecimals = 2;
    quint16 FDigits = 12;
    long double FMax = 1.1E4932L;
    long double FMin = -1.1E4932L;
    TNumericType FNumericType = ntGeneral;
    TDataType FDataType = TDataType::dtExtended;
    long double FValue = 0;
    bool FValidate = true;
};

// The control as dialogs place it.
class TNumInp : public TCustomNumInp
{
    Q_OBJECT
public:
    using TCustomNumInp::TCustomNumInp;
};
