#pragma once
// Number precision: how many decimals each kind of value is shown with, the
// decimal and thousand separators, and the formatting of values with them.
// One process-wide instance serves every grid cell, export and report; the
// user sets its numbers on the main window's precision toolbar and they are
// kept in the settings store (group "Precision") between runs: loaded when the
// main window is built, saved whenever the program ends.

#include "core/Currency.h"
#include "core/FormatStrings.h"
#include "core/FlagSets.h"
#include "core/KvorObjects.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <span>

enum TPrecisionFormatOption : quint8 {
    pfoZeroSubst,           // a zero value is shown as ZeroText
    pfoNoDecimalZeroes,     // a whole value is shown without decimals
    pfoThousandSeparators,  // the number is grouped by thousands
    pfoUnitOrCurrency,      // MeasureUnit follows the number when not empty
    pfoUnitNoDelim,         // no blank between the number and the unit
    pfoUnitOnlyLastInGroup, // in a group only the last value gets the unit
};
using TPrecisionFormatOptions = TFlagSet<TPrecisionFormatOption, 6, 1>;

class TDataPrecision;

// The formatting options of one kind of value, with its format strings cached.
// The cache and the epsilon reflect the decimals when they were built: after a
// change of precision make the record anew or call ClearCache.
struct RPrecisionFormat {
    QString DblFormatString;
    QString IntFormatString;
    bool m_SkipDbl = false;
    bool m_SkipInt = false;
    TTypeEcoData m_Kind = dtNone;
    TPrecisionFormatOptions m_Options;
    TDataPrecision *m_Precision = nullptr;
    // Half a unit of the kind's last decimal: a fraction below it is whole.
    double m_FractionalEpsylon = 0.5;
    QString ZeroText;
    QString MeasureUnit;

    // Options pfoNoDecimalZeroes and pfoThousandSeparators, the global settings.
    RPrecisionFormat(TTypeEcoData kind = dtNone); // NOLINT: a kind converts implicitly
    static RPrecisionFormat Create(TTypeEcoData kind) { return RPrecisionFormat(kind); }

    void ClearCache();
    // nullptr: the global settings.
    void SetPrecision(TDataPrecision *precision);
    TDataPrecision &Precision() const;

    QString FormatDouble(double value);
    QString FormatCurrency(Currency value);
    QStringList FormatDoubleGroup(std::span<const double> values);
    QStringList FormatCurrencyGroup(std::span<const Currency> values);
    void FormatValues(std::span<const double> values, QStringList &out);
    void FormatValues(std::span<const Currency> values, QStringList &out);
};

class TDataPrecision
{
public:
    // The largest number of decimals the settings hold; a stored number outside
    // 0..kMaxPrecision is not taken.
    static constexpr int kMaxPrecision = 10;

    // Defaults; separators of the user's format settings.
    TDataPrecision();

    // The "Precision" group of the program's settings store.
    void LoadFromRegistry();
    void SaveToRegistry() const;
    // A missing or unusable value leaves the default (precisions) or the
    // current character (separators).
    void LoadFromIni(QSettings &ini, const QString &section);
    void SaveToIni(QSettings &ini, const QString &section) const;

    int GetPrecisionForType(TTypeEcoData kind) const;
    // Kinds without a setting of their own are ignored; the value is held to
    // 0..kMaxPrecision.
    void SetFromControl(int value, TTypeEcoData kind);
    void SetPrecisionForType(TTypeEcoData kind, int value) { SetFromControl(value, kind); }
    // Tells the main window that the precision changed; it has every grid
    // re-initialised and repainted.
    void UpdateProjects();

    QChar DecimalSeparator() const { return m_cDecimalSeparator; }
    QChar ThousandSeparator() const { return m_cThousandSeparator; }
    // False (nothing changed) for a character that cannot separate digits.
    bool SetDecimalSeparator(QChar ch);
    bool SetThousandSeparator(QChar ch);
    // Both at once, in whichever order lets each pass (so two separators may
    // trade places); false, with nothing changed, when they are equal or
    // either cannot separate digits.
    bool SetSeparators(QChar decimal, QChar thousand);

    // Thousand separators when ForView; an empty text for zero unless NeedZero.
    QString GetPrecisionStringByType(Currency value, TTypeEcoData kind, bool ForView, bool NeedZero);
    QString FormatValue(double value, TTypeEcoData kind, TPrecisionFormatOptions options,
                        const QString &zeroText);
    QString FormatValue(Currency value, TTypeEcoData kind, TPrecisionFormatOptions options,
                        const QString &zeroText);
    QString FormatValue(double value, RPrecisionFormat &format);
    QString FormatValue(Currency value, RPrecisionFormat &format);
    // Formats values alike: all with decimals when any has a fraction, all as
    // zero only when every one is zero.
    void FormatValueGroup(std::span<const double> values, QStringList &out, RPrecisionFormat &format);
    void FormatValueGroup(std::span<const Currency> values, QStringList &out, RPrecisionFormat &format);

    // Where UpdateProjects sends its message (message, WParam, LParam); the
    // main window connects it.
    std::function<void(quint16, quint16, qintptr)> OnSendToMainWindow;

    int m_nCostPrec = 3;
    int m_nQuantityPrec = 1;
    int m_nPricePrec = 3;
    int m_nSalaryPrec = 0;
    int m_nCoefPrec = 3;
    int m_nPercentPrec = 1;
    int m_nDaysPrec = 1;
    int m_nQualityPrec = 1;

private:
    template <typename T>
    QString FormatOne(T value, bool whole, bool zero, bool withUnit, RPrecisionFormat &format);
    template <typename T>
    void FormatGroup(std::span<const T> values, QStringList &out, RPrecisionFormat &format);
    int *FieldOf(TTypeEcoData kind);

    QChar m_cDecimalSeparator;
    QChar m_cThousandSeparator;
    TFormatSettings m_FormatSettings;
};

// The settings of the program.
TDataPrecision &DataPrecision();

// GetPrecisionStringByType of the global settings; never raises (the text
// "ERROR in KvorGetFormatStringByType" stands for a failure).
QString KvorGetFormatStringByType(TTypeEcoData kind, bool ForView, bool NeedZero, Currency value);
// Mode 0 as above (trimmed); mode 1 shows negatives in parentheses; mode 2
// inverts the sign: negatives plain, zero and positives in parentheses.
QString KvorGetFormatStringSigned(TTypeEcoData kind, int mode, bool ForView, bool NeedZero, Currency value);
// 0 when it fails.
int KvorGetPrecisionForType(TTypeEcoData kind);

// Reads a typed number (ParseCurrencyText, ParseDoubleText of
// core/TextHelpers.h) with the separators of the global settings; a refused
// text is reported through the message service (a warning, or an error for a
// number too large) and its code returned. Callers keep their old value on
// any non-zero result; a positive one is where to put the caret.
int TextToCurrency(Currency &Value, const QString &Text);
int TextToDouble(double &Value, const QString &Text);
