#pragma once
// Reflectors of economic rows beside the plan row of the input windows: rows
// that show no values (`TNoDataReflector`, the maroon summary row
// `TSumNoDataReflector`, and `TDefEcoReflector` with a level and colour of
// its own), and the settings row `TTuningReflector` whose columns show data
// kinds a window chooses, with its read-only form `TNoEditReflector`; the
// rows of the reported sections (`TCustomEcoReflector`, `TFactEcoReflector`).

#include "views/IOPlanEcoForms.h"

class TCustomEcoItem;

#include <vector>

class TNoDataReflector : public TReflector
{
public:
    using TReflector::TReflector;
    const char *ClassName() const override { return "TNoDataReflector"; }
    TTypeEcoData DataType(int) override { return dtNone; }
    bool GetCanEdit(int, int) override { return false; }
};

class TSumNoDataReflector : public TNoDataReflector
{
public:
    using TNoDataReflector::TNoDataReflector;
    const char *ClassName() const override { return "TSumNoDataReflector"; }
    int GetLevel() override { return 0; }
    TColor GetColors(int, int) override { return clMaroon; }
};

class TDefEcoReflector : public TNoDataReflector
{
public:
    using TNoDataReflector::TNoDataReflector;
    const char *ClassName() const override { return "TDefEcoReflector"; }
    int GetLevel() override { return FLevel; }
    void SetLevel(int Value) override { FLevel = Value; }
    TColor GetColors(int, int) override { return FColor; }
    void SetColors(TColor Value) { FColor = Value; }

private:
    TColor FColor = 0;
    int FLevel = 0;
};

class TTuningReflector : public TReflector
{
public:
    using TReflector::TReflector;
    const char *ClassName() const override { return "TTuningReflector"; }

    // Column k shows data kind DataIdx[k]; columns beyond the list show their own number.
    void InitReflector(std::vector<int> DataIdx, TColor AColor, int ALevel);

    int ConvertIndex(int Idx) override;
    int GetLevel() override;
    void SetLevel(int Value) override { FLevel = Value; }
    bool GetNoEdit() override { return false; }
    TColor GetColors(int, int) override { return FColor; }
    TTypeEcoData DataType(int J) override;
    TTypeEcoData FormatDataType(int J, int, TPaintMode) override { return DataType(J); }
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;

private:
    TColor FColor = 0;
    int FLevel = -1;
    std::vector<int> FDataIdx;
};

class TNoEditReflector : public TTuningReflector
{
public:
    using TTuningReflector::TTuningReflector;
    const char *ClassName() const override { return "TNoEditReflector"; }
    bool GetNoEdit() override { return true; }
};

// A row of a reported section in a grid of three sub-columns (0 sum, 1
// natural value, 2 price). Money follows the display scale; a natural value
// that is not money and a price that is an index are shown as they are. Only
// a row without children takes input, and the profit-tax row, which sums the
// rows below it, also as a parent.
class TCustomEcoReflector : public TIOEcoReflector
{
public:
    using TIOEcoReflector::TIOEcoReflector;
    const char *ClassName() const override { return "TCustomEcoReflector"; }

    bool IsProfitTax();

    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    QString FormatData(Currency C, int I, int J) override;
    QString FormatDataForEditor(Currency C, int I, int J) override;
    TColor GetColors(int I, int J) override;
    bool GetNoEdit() override;
    qint16 GetGroupNo() override;
    qint16 GetIdentNo() override;

protected:
    TCustomEcoItem *EcoRow(const char *Place);
};

// The reported row of the input windows: the rows of the revenue group stand
// one level higher.
class TFactEcoReflector : public TCustomEcoReflector
{
public:
    using TCustomEcoReflector::TCustomEcoReflector;
    const char *ClassName() const override { return "TFactEcoReflector"; }

    int GetLevel() override;
};
