#pragma once
// The calculation options of a variant and what it keeps per variant in
// Projects.ini. The options are elements of the description's option set
// (bytes of the Windows-1251 code page); their getters and setters, the
// information codes, copy and join, and the shift of the time range are
// operations of TProject written in ProjectOptions.cpp.

#include <QString>
#include <QtGlobal>

namespace ProjectOptions {
inline constexpr quint8 AgroWithECXN = 'E';
inline constexpr quint8 ProductForOwnUse = 'F';
inline constexpr quint8 SemiFinishedProduct = 'H';
inline constexpr quint8 NZPCalculation = 'Z';
inline constexpr quint8 StrategicCommandMinFin = 'f';
inline constexpr quint8 LandTaxInMainCost = 199;
inline constexpr quint8 PropertyTaxInMainCost = 200;
// Added to files older than version 10.
inline constexpr quint8 OldFileM = 'm';
inline constexpr quint8 OldFileP = 'p';
// Fact variants: stocks of products computed from production and sales
// (without it they are entered by hand).
inline constexpr quint8 ProductStocksComputed = OldFileP;
} // namespace ProjectOptions

// The Projects.ini section of a variant: "Project " and its number.
QString ProjectSettingsSection(int VarNum);

// A family whose lines can be converted to the income statement form of 2007;
// the shift of a variant's time range asks it when the shift reaches that form.
class TForm2007Convertible
{
public:
    virtual ~TForm2007Convertible() = default;
    virtual void ConvertToForm2007(int FromIndex, int ToIndex) = 0;
};
