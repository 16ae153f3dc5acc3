#include "economics/ui/EcoReflectors.h"

#include "core/KvorItems.h"

void TTuningReflector::InitReflector(std::vector<int> DataIdx, TColor AColor, int ALevel)
{
    FDataIdx = std::move(DataIdx);
    FColor = AColor;
    FLevel = ALevel;
}

int TTuningReflector::ConvertIndex(int Idx)
{
    return Idx >= 0 && size_t(Idx) < FDataIdx.size() ? FDataIdx[size_t(Idx)] : Idx;
}

int TTuningReflector::GetLevel()
{
    return FLevel >= 0 ? FLevel : RequireItem("TTuningReflector.GetLevel")->GetLevel();
}

TTypeEcoData TTuningReflector::DataType(int J)
{
    TKvorItem *item = GetItem();
    return item ? item->GetDataType(ConvertIndex(J), 1) : dtNone;
}

void TTuningReflector::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    const TTypeEcoData type = DataType(J);
    if (type == dtNone)
        return;
    RequireItem("TTuningReflector.GetData")->GetData(AData, I, ConvertIndex(J));
    AData = ScaledMoney(AData, type);
}

void TTuningReflector::SetData(Currency AData, int I, int J)
{
    const TTypeEcoData type = DataType(J);
    if (type == dtNone || type == dtEmpty)
        return;
    RequireItem("TTuningReflector.SetData")->SetData(UnscaleMoneyValue(AData, type, GetScaleValue()), I, ConvertIndex(J));
}
