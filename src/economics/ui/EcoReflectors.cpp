/*
 * Stands between the figures an item stores and the figures a grid row shows or takes in. Reading
 * fetches the value from the item behind the row and applies the money scale; writing takes the
 * scale off again before the item gets the value. One kind of row sends its columns through an
 * index table and scales by data type, the other gives columns 0 to 2 fixed rules that depend on
 * the item's flags and children.
 */
#include "economics/ui/EcoReflectors.h"

#include "core/DataPrecisions.h"
#include "core/Exceptions.h"
#include "core/KvorItems.h"
#include "economics/EcoItems.h"
#include "views/ViewColors.h"

void TTuningReflector::InitReflector(std::vector<int> DataIdx, TColor AColor, int ALevel)
{
    FDataIdx = std::move(DataIdx);
    FColor = AColor;
    FLevel = ALevel;
}

int TTuningReflector::ConvertIndex(int Idx)
{
    // With a table of {4, 7}, index 1 becomes 7, while 2 or -1 falls outside and passes unchanged;
    // an empty table therefore leaves every index as it is.
    return Idx >= 0 && size_t(Idx) < FDataIdx.size() ? FDataIdx[size_t(Idx)] : Idx;
}

int TTuningReflector::GetLevel()
{
    // A negative FLevel means the level comes from the item, and only then must an item be
    // present.
    return FLevel >= 0 ? FLevel : RequireItem("TTuningReflector.GetLevel")->GetLevel();
}

TTypeEcoData TTuningReflector::DataType(int J)
{
    TKvorItem *item = GetItem();
    // Answering dtNone for a missing item lets GetData return zero and SetData do nothing before
    // either reaches RequireItem.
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

// ---- rows of the reported sections --------------------------------------------------------

TCustomEcoItem *TCustomEcoReflector::EcoRow(const char *Place)
{
    auto *row = dynamic_cast<TCustomEcoItem *>(RequireItem(Place));
    if (!row)
        throw EAssertionFailed(QStringLiteral("Assertion failure (%1)").arg(QLatin1StringView(Place)));
    return row;
}

bool TCustomEcoReflector::IsProfitTax()
{
    auto *row = dynamic_cast<TCustomEcoItem *>(GetItem());
    // A missing item or one of another class answers false here, whereas EcoRow throws.
    return row && row->BelongsTo(64) && row->GetIdentNo() == 1;
}

void TCustomEcoReflector::GetData(Currency &AData, int I, int J)
{
    TCustomEcoItem *row = EcoRow("TCustomEcoReflector.GetData");
    AData = Currency();
    row->GetData(AData, I, J);
    const double scale = GetScaleValue();
    const auto scaled = [&] { AData = ScaleMoneyValue(AData, dtCost, scale); };
    const bool parent = row->GetCount() > 0;
    switch (J) {
    case 0:
        scaled();
        break;
    case 1:
        if (parent) {
            if (!row->EcoFlagSet(efHASNATDATA))
                AData = Currency();
        } else if (row->GetNatIsCost()) {
            scaled();
        }
        break;
    case 2:
        // For a row without children exactly one of columns 1 and 2 is scaled, chosen by
        // GetNatIsCost. A parent shows zero in both unless it has efHASNATDATA; with it, column 1
        // stays unscaled and column 2 is scaled.
        if (parent && !row->EcoFlagSet(efHASNATDATA))
            AData = Currency();
        else if (parent || !row->GetNatIsCost())
            scaled();
        break;
    default:
        break;
    }
}

void TCustomEcoReflector::SetData(Currency AData, int I, int J)
{
    TCustomEcoItem *row = EcoRow("TCustomEcoReflector.SetData");
    // Parents refuse typed values, except the row IsProfitTax recognises.
    if (row->GetCount() > 0 && !IsProfitTax())
        return;
    const double scale = GetScaleValue();
    // Such a row still takes column 0, which marks it efCOSTEDITED, but ignores column 1.
    const bool imported = row->HasImport() && !row->HasFarImport();
    switch (J) {
    case 0:
        row->SetData(UnscaleMoneyValue(AData, dtCost, scale), I, 0);
        if (imported)
            row->SetEcoFlags(TEcoFlags{efCOSTEDITED}, true);
        break;
    case 1:
        if (imported || row->EcoFlagSet(efNONATEDIT))
            return;
        row->SetData(row->EcoFlagSet(efHASNATDATA) ? AData : UnscaleMoneyValue(AData, dtCost, scale), I, 1);
        break;
    case 2:
        row->SetData(row->GetNatIsCost() ? AData : UnscaleMoneyValue(AData, dtCost, scale), I, 2);
        break;
    default:
        row->SetData(AData, I, J);
        break;
    }
}

QString TCustomEcoReflector::FormatData(Currency C, int, int J)
{
    return KvorGetFormatStringByType(DataType(J), true, false, C);
}

QString TCustomEcoReflector::FormatDataForEditor(Currency C, int, int J)
{
    return EcoEditorText(C, DataType(ConvertIndex(J)), GetScaleValue());
}

TColor TCustomEcoReflector::GetColors(int, int J)
{
    TKvorItem *row = GetItem();
    if (!row)
        return 0;
    if (J == 1 && row->GetGroupNo() == 1 && !row->EcoFlagSet(efTOTAL)) {
        const TCalcType kind = row->GetEntType();
        if (kind == etPRODUCTION || kind == etTRADE || kind == etAGRO)
            return clGrayText;
    }
    return row->GetTextColor();
}

bool TCustomEcoReflector::GetNoEdit()
{
    TKvorItem *row = GetItem();
    return !row || row->EcoFlagSet(efNOEDIT) || row->GetCount() > 0;
}

qint16 TCustomEcoReflector::GetGroupNo()
{
    return RequireItem("TCustomEcoReflector.GetGroupNo")->GetGroupNo();
}

qint16 TCustomEcoReflector::GetIdentNo()
{
    return RequireItem("TCustomEcoReflector.GetIdentNo")->GetIdentNo();
}

int TFactEcoReflector::GetLevel()
{
    TKvorItem *row = RequireItem("TFactEcoReflector.GetLevel");
    // In group 1 an inherited level of 3 becomes 2; other groups keep 3.
    return TCustomEcoReflector::GetLevel() - (row->GetGroupNo() == 1 ? 1 : 0);
}
