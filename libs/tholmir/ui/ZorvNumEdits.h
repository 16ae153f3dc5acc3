#pragma once
// A single-line edit for one number of a chosen type. It lets through only
// the keys that can make such a number, shows the number fixed-format while
// it has the focus and in its own format (aligned as asked) otherwise, and
// reads its text back tolerantly: a currency symbol, thousands separators and
// accounting parentheses are understood, and a second decimal separator ends
// the number. The number is offered as any of nine types; each typed reader
// answers 0 for a value outside its type's range.
//
// Texts are read and written with a format-settings value (separators and
// the currency symbol with its placement), by default the program's number
// settings.

#include <QChar>
#include <QLineEdit>
#include <QString>

class Currency;

enum class TNEDataType : quint8 { dtByte, dtWord, dtDWord, dtSmallInt, dtInteger, dtSingle, dtDouble, dtExtended };
enum class TNEFloatFormat : quint8 { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

struct TNumFormatSettings {
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = u' ';
    QString CurrencyString = QStringLiteral("р.");
    // Placement of the symbol: 0 "р.1", 1 "1р.", 2 "р. 1", 3 "1 р.".
    quint8 CurrencyFormat = 3;
    // Negative amounts, the sixteen usual forms: 0 "(р.1)", 1 "-р.1", ... 8 "-1 р.", ... 15 "(1 р.)".
    quint8 NegCurrFormat = 8;
    quint8 CurrencyDecimals = 2;
};

// The program's number settings: its separators, the rouble symbol after the number.
TNumFormatSettings ProgramNumFormat();

// The number a text stands for (see the header); false when it does not read.
bool NumEditTextToValue(const QString &Text, const TNumFormatSettings &Format, double &Value);
// Formats a value as the format asks, with Precision significant digits and Digits decimals.
QString NumEditFloatToText(double Value, TNEFloatFormat Format, int Precision, int Digits,
                           const TNumFormatSettings &Settings);

class TZorvCustomNumEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TZorvCustomNumEdit(QWidget *Parent = nullptr);

    const TNumFormatSettings &FormatSettings() const { return m_format; }
    void SetFormatSettings(const TNumFormatSettings &Format);

    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment Value);
    bool AllowEmpty() const { return FAllowEmpty; }
    void SetAllowEmpty(bool Value);
    bool AllowNegative() const { return FAllowNegative; }
    void SetAllowNegative(bool Value);
    TNEDataType DataType() const { return FDataType; }
    void SetDataType(TNEDataType Value);
    int Decimals() const { return FDecimals; }
    void SetDecimals(int Value);
    int Digits() const { return FDigits; }
    void SetDigits(int Value);
    TNEFloatFormat FloatFormat() const { return FFloatFormat; }
    void SetFloatFormat(TNEFloatFormat Value);

    // 0 for an empty or unreadable text.
    double Value() const;
    void SetValue(double X) { ShowValue(false, X); }

    quint8 AsByte() const;
    quint16 AsWord() const;
    quint32 AsDWord() const;
    qint16 AsSmallInt() const;
    qint32 AsInteger() const;
    float AsSingle() const;
    double AsDouble() const;
    Currency AsCurrency() const;
    QString AsString() const;

    bool IsEmpty() const { return text().isEmpty(); }
    void Clear();
    // The one routine that writes the text; with Force an empty text stays empty.
    void ShowValue(bool Force, double X);

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;

private:
    bool IsIntegerType() const;
    bool IsUnsignedType() const;
    bool IsFloatType() const { return !IsIntegerType(); }
    bool KeyAllowed(QChar Key) const;
    void ApplyAlignment();

    TNumFormatSettings m_format;
    Qt::Alignment FAlignment = Qt::AlignRight;
    bool FAllowNegative = true;
    bool FFocused = false;
    int FDecimals = 2;
    int FDigits = 12;
    TNEFloatFormat FFloatFormat = TNEFloatFormat::ffGeneral;
    TNEDataType FDataType = TNEDataType::dtExtended;
    bool FAllowEmpty = true;
};

class TZorvNumEdit : public TZorvCustomNumEdit
{
    Q_OBJECT
public:
    using TZorvCustomNumEdit::TZorvCustomNumEdit;
};
