#pragma once
// Graphic reflectors: one chart series each, read from an item (or from a
// supplier of values) over a period window that the series may override.
// Grid windows fill a graphic reflector list when asked for a chart; the
// program has no chart window, so the view manager discards the filled list.
// The unit also keeps the chart-column marker image and two drawing helpers
// of grid windows.

#include "views/Reflectors.h"

#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

enum TUsedRecommendValue : quint8 { urvMIN, urvMAX };
using TUsedRecommendValues = TFlagSet<TUsedRecommendValue, 2, 1>;

class TGraphicReflector;
using TGraphicGetData = std::function<void(TGraphicReflector *Sender, int I, int J, Currency &AData)>;
using TGetIntEvent = std::function<void(TKvorObject *Sender, int &Value)>;

// Columns from this number on are never scaled (they hold counts and rates).
inline constexpr int kFirstUnscaledGraphColumn = 200;

class TGraphicReflector : public TReflector
{
public:
    TGraphicReflector(TKvorItem *AItem, TPrimaryForm *AForm);
    TGraphicReflector(TKvorItem *AItem, TPrimaryForm *AForm, const QString &AnAlias);
    const char *ClassName() const override { return "TGraphicReflector"; }

    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }
    int GraphOwnIndex() const { return FOwnIndex; }
    void SetGraphOwnIndex(int Value) { FOwnIndex = Value; }
    Currency MinRecommendValue() const { return FMinRecommendValue; }
    void SetMinRecommendValue(Currency Value);
    Currency MaxRecommendValue() const { return FMaxRecommendValue; }
    void SetMaxRecommendValue(Currency Value);
    TUsedRecommendValues UsedRecommendValues() const { return FUsedRecommendValues; }
    void SetUsedRecommendValues(TUsedRecommendValues Value) { FUsedRecommendValues = Value; }
    bool MinValueUsed() const { return FUsedRecommendValues.Contains(urvMIN); }
    void SetMinValueUsed(bool Value);
    bool MaxValueUsed() const { return FUsedRecommendValues.Contains(urvMAX); }
    void SetMaxValueUsed(bool Value);
    bool Remember() const { return FRemember; }
    int SelectionIndex() const { return FSelectionIndex; }
    void SetSelectionIndex(int Value) { FSelectionIndex = Value; }
    TTypeEcoData GraphDataType() const { return FDataType; }
    void SetGraphDataType(TTypeEcoData Value) { FDataType = Value; }
    TReflector *Reflect() const { return FReflect; }
    void SetReflect(TReflector *Value) { FReflect = Value; }
    TKvorObject *AdditionalObject() const { return FAdditionalObject; }
    void SetAdditionalObject(TKvorObject *Value) { FAdditionalObject = Value; }
    // A period count of its own; 0 uses the variant's.
    void SetRangeOverride(int Value) { FRange = Value; }

    TGraphicGetData OnGetData;
    TGetIntEvent OnGetLookUpStartIndex;
    TGetIntEvent OnGetLookUpStopIndex;
    TGetIntEvent OnGetLookUpStep;
    TGetIntEvent OnGetRange;

    Currency GetDisplayValue(int I);
    // The 14-byte key record: family, group and ident (16 bits each) at 8, 10, 12.
    void AskParam(void *P) override;

    // OnGetData when set, else the item's value of kind J in period I, money
    // in the display scale.
    void GetData(Currency &AData, int I, int J) override;
    // The item's value as the series gives it without OnGetData; a callback
    // that only adjusts the values starts from it.
    void GetItemData(Currency &AData, int I, int J);
    TTypeEcoData DataType(int) override { return FDataType; }
    QString GetName() override;
    int GetRange() override;
    int DoGetLookUpRange() override;
    int DoGetLookUpStep() override;
    int DoGetLookUpStartIndex() override;
    int DoGetLookUpStopIndex() override;

private:
    int FTag = 0;
    int FOwnIndex = 0;
    int FRange = 0;
    Currency FMinRecommendValue;
    Currency FMaxRecommendValue;
    TUsedRecommendValues FUsedRecommendValues;
    bool FRemember = true;
    int FSelectionIndex = 0;
    TTypeEcoData FDataType = dtNone;
    TReflector *FReflect = nullptr;
    TKvorObject *FAdditionalObject = nullptr;
};

// The size tag and layout of the key record AskParam fills.
inline constexpr quint32 kGraphicKeyRecordSize = 14;

enum TGraphRangeType : quint8 { rtInput, rtLookUp, rtBaseIndex, rtPredIndex, rtCompare, rtAlwaysYear, rtOneDate };
enum TFinFormKind : quint8 { ffNON, ffGRANDTOTAL, ffASKPROJECT };
enum TGraphicType : quint8 { gtLine, gtBar, gtArea, gtPie };
enum TGraphicReflexListState : quint8 {
    gsMoneyType,
    gsIsFinance,
    gsFlat,
    gsShowOnlyIfOriginal,
    gsTotalOnly,
    gsShowFinAnalysisType,
    gsShowOnlyIfTotal,
    gsShowCompleteYears,
};
using TGraphicReflexListStates = TFlagSet<TGraphicReflexListState, 8, 1>;

class TGraphicReflexList
{
public:
    TGraphicReflexList() = default;
    // Frees the series.
    ~TGraphicReflexList();
    TGraphicReflexList(const TGraphicReflexList &) = delete;
    TGraphicReflexList &operator=(const TGraphicReflexList &) = delete;

    int Count() const { return int(FList.size()); }
    // Null outside the list.
    TGraphicReflector *Items(int Index) const;
    // A new series without item and window, appended and owned by the list.
    TGraphicReflector *AddGraphicReflector();

    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &Value) { FCaption = Value; }
    const QString &YUnits() const { return FUnits; }
    void SetYUnits(const QString &Value) { FUnits = Value; }
    const QString &MainName() const { return FMainName; }
    void SetMainName(const QString &Value) { FMainName = Value; }

    TGraphRangeType RangeType = rtInput;
    QString GrandTotal;
    int AlwaysYearBaseIndex = 0;
    int AlwaysYearStep = 0;
    quint16 SourceFormID = 0;
    TFinFormKind FinFormKind = ffNON;
    int Page = 0;
    qint16 SubColumn = 0;
    int RootFamilyNo = 0;
    int RootGroupNo = 0;
    int RootIdentNo = 0;
    TGetFormattedDate OnGetFormattedDate;
    quint16 ParentViewType = 0;
    TGraphicType GraphicType = gtBar;
    quint32 Flags = 0;

    TGraphicReflexListStates State() const { return FState; }
    void SetState(TGraphicReflexListStates Mask, bool Enable);
    bool StateIs(TGraphicReflexListState S) const { return FState.Contains(S); }
    void SetStateIs(TGraphicReflexListState S, bool Enable) { SetState({S}, Enable); }
    bool MoneyType() const { return StateIs(gsMoneyType); }
    bool IsFinance() const { return StateIs(gsIsFinance); }
    bool Flat() const { return StateIs(gsFlat); }
    bool View3D() const { return !Flat(); }

private:
    std::vector<std::unique_ptr<TGraphicReflector>> FList;
    QString FCaption;
    QString FUnits;
    QString FMainName;
    TGraphicReflexListStates FState;
};

// A raised 3-D frame: highlight on the left and top, shadow on the right and bottom.
void DrawRaisedFrame(QPainter *Canvas, const QRect &Rect);
// The leading run of blanks, hyphens, points and digits of a name (a row
// number such as "1.2 - ") is not part of a chart series' name.
QString SeriesAlias(const QString &Name);
inline int MaxInt2(int A, int B)
{
    return A > B ? A : B;
}

// The chart images: image 0 is the marker grid windows draw in chart columns.
class TdmGraphImage
{
public:
    TdmGraphImage();
    const std::vector<QPixmap> &GrImageList() const { return FImages; }
    // The settings file of chart states (Settings.ini).
    const QString &GraphStorageFile() const { return FStorageFile; }

private:
    std::vector<QPixmap> FImages;
    QString FStorageFile;
};

// The module created once at start-up; null before.
TdmGraphImage *dmGraphImage();
void CreateGraphImageModule();
void FreeGraphImageModule();
