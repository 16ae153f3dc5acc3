#pragma once
// Items: the rows of data of a variant. `TItemStub` holds an item's identity
// (group and ident numbers inside its family) and its place in the family's
// tree; `TKvorItem` adds the standard flag word, the matrix of period values,
// the reflectors that mirror the item in windows, and the operations that
// compute with the values.
//
// Ownership: the family owns every item of its tree in one flat list (the
// item's owner is always the family). Each item is itself a host whose child
// list references its direct sub-items without owning them.
//
// The value matrix is one contiguous block of fixed-point values, field-major:
// the value of field f in period p lies at f * (Range + 1) + p, column 0 being
// the base period before the first period. It is sized once, in the
// constructor, with the Range of that moment; nothing resizes it, and every
// access is bounded by the size it was given.

#include "core/FlagLetters.h"
#include "core/IntegerLists.h"
#include "core/KvorHostObjects.h"
#include "core/TextHelpers.h"

#include <functional>
#include <memory>
#include <vector>

class TKvorItem;
class TFamily;

// Run-time state of an item; never streamed.
enum TItemState : quint8 { cisModified, cisSelected, cisDeleted };
using TItemStates = TFlagSet<TItemState, 3, 1>;

// Colours in the platform's 32-bit form (blue in the high byte, system colours
// with the top bit set).
using TColor = qint32;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clWindowText = TColor(0xFF000008);
// The RGB value of a colour: system colours (top bit set) become the classic
// desktop colour of their index; plain colours stay.
TColor ColorToRGB(TColor Color);

// Font styles of a text.
enum TFontStyle : quint8 { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TFlagSet<TFontStyle, 4, 1>;

using TEvaluateProc = std::function<void(TKvorItem *Item, int FromIndex, int ToIndex)>;
using TGetItemDWordEvent = std::function<void(TKvorItem *Item, quint32 &Value)>;
// A supplier of values for data kinds a derived item does not keep itself.
using TOnGetData = std::function<void(TKvorItem *Sender, int I, int J, Currency &AData)>;

// ---- the standard flag word and the item flag set -----------------------------------

// Bit 0 efTOTAL ... bit 30 efNOANL; bit 31 is efINVISIBLE and efFOROLDINVESTPRJ.
inline constexpr quint32 kFlagTotal = 0x00000001;
inline constexpr quint32 kFlagDeleted = 0x00000080;
inline constexpr quint32 kFlagNoData = 0x01000000;
inline constexpr quint32 kFlagNoSum = 0x02000000;

// The bit of one member, 0 for a member without a bit.
quint32 EcoFlagToStd(TEcoFlag Flag);
// The member of one bit; bit 31 and any value that is not a single bit give the empty set.
TEcoFlags FlagToEco(quint32 Flag);
quint32 ConvertEcoFlagsToStd(const TEcoFlags &Flags);
TEcoFlags ConvertFlagsToEco(quint32 Flags);

// ---- reflectors as their item sees them ------------------------------------------------

// A window that shows reflectors; the view framework's data windows answer it.
class TReflectorWindow
{
public:
    virtual ~TReflectorWindow() = default;
    virtual int GetViewType() = 0;
    virtual bool GetIsGraphicView() = 0;
    // Delivers a private message synchronously and answers its result.
    virtual intptr_t PerformMessage(quint16 Msg, quint16 WParam, intptr_t LParam) = 0;
};

// The part of a reflector that its item's chain uses: the reflector of the
// view framework derives from it. Its owner is its item; destroying it takes
// it out of the item's chain.
class TReflectorLink : public TKvorObject
{
public:
    explicit TReflectorLink(TKvorHostObject *AItem) : TKvorObject(AItem) {}
    ~TReflectorLink() override;
    const char *ClassName() const override { return "TReflectorLink"; }

    TReflectorLink *Next() const { return FNext; }
    TReflectorWindow *Window() const { return FWindow; }
    void SetWindow(TReflectorWindow *Value) { FWindow = Value; }

private:
    friend class TKvorItem;
    TReflectorLink *FNext = nullptr;
    TReflectorWindow *FWindow = nullptr;
};

// ---- identity and tree ------------------------------------------------------------------

class TItemStub : public TLinkedHostObject
{
    KVOR_OBJECT_CLASS(TItemStub)

public:
    // The item enters its owner's list; its own child list does not own the sub-items.
    explicit TItemStub(TKvorHostObject *AOwner);
    ~TItemStub() override;

    // ---- operations introduced, in the class's own order ----
    virtual void SetParentGroupNo(qint16 Value);
    virtual qint16 GetParentIdentNo();
    virtual void SetParentIdentNo(qint16 Value);
    // Leaves the old parent's child list, joins the new one's (once) and takes
    // its numbers as the parent numbers; no parent keeps the stored numbers.
    virtual void SetParent(TKvorItem *Value);

    TKvorItem *GetParent() const { return FParent; }
    qint16 GetParentGroupNo() const { return FParentGroupNo; }
    qint32 GetOrder() const { return FOrder; }
    void SetOrder(qint32 Value) { FOrder = Value; }
    // Takes every sub-item that names this item as its parent out of the child list.
    void ReleaseChildren();

    // ---- overrides ----
    qint16 DoGetFamilyNo() override;
    qint16 GetGroupNo() override { return FGroupNo; }
    void SetGroupNo(qint16 Value) override;
    qint16 GetIdentNo() override { return FIdentNo; }
    void SetIdentNo(qint16 Value) override;
    TKvorHostObject *DoGetFamily() override { return FOwner; }
    void AssignHead(TKvorObject *Source) override;
    void AssignTail(TKvorObject *) override {}
    void LoadHeadFromStream(TStream &Stream) override;
    void LoadTailFromStream(TStream &) override {}
    void SaveHeadToStream(TStream &Stream) override;
    void SaveTailToStream(TStream &) override {}
    void Clear() override;

protected:
    // The child list names sub-items and members of other items' totals
    // without owning them: each item knows the lists that name it, and
    // leaves them all when it is destroyed, whichever family frees it first.
    void ChildEntered(TKvorObject *Child) override;
    void ChildLeft(TKvorObject *Child) override;

    // Tells the owner that the item's key changed, so that the family's index
    // of keys follows. The setters and the head reader call it; a class that
    // writes FGroupNo or FIdentNo itself after the item joined its family
    // calls it too.
    void KeyChanged();
    // Gives the item the key (Group, Ident) and tells the owner only when it
    // differs from the key the item had: an item read or copied over with its
    // own key leaves the family's index of keys good.
    void AssignKey(qint16 Group, qint16 Ident);

    qint16 FGroupNo = 0;
    qint16 FIdentNo = 0;
    qint16 FParentGroupNo = 0;
    qint16 FParentIdentNo = 0;
    qint32 FOrder = 0;
    TKvorItem *FParent = nullptr;

private:
    // The items whose child list names this one (once per entry).
    std::vector<TItemStub *> FHolders;
};

// The comparison that sorts items and child lists: Order, then group, then ident.
// Both must be items (EAssertionFailed otherwise).
int CompareItemOrders(TKvorObject *A, TKvorObject *B);
// Calls the item's Init (Arg); families pass it to ForEachEx after linking.
void DoInitItem(TKvorObject *Item, void *Arg);

// ---- the item --------------------------------------------------------------------------

class TKvorItem : public TItemStub
{
    KVOR_OBJECT_CLASS(TKvorItem)

public:
    // A base item has no matrix.
    explicit TKvorItem(TKvorHostObject *AOwner) : TKvorItem(AOwner, DefaultFieldsCount()) {}
    ~TKvorItem() override;

    // The number of fields of the class; derived classes with a matrix declare
    // their own and pass it to the protected constructor.
    static constexpr int DefaultFieldsCount() { return 0; }

    // ---- operations introduced, in the class's own order ----
    virtual int GetFieldsCount() { return GetDefaultFieldsCount(); }
    // Ignores the count here; a class whose field count varies resizes its
    // matrix (ResizeMatrix) to the counts it can take.
    virtual void SetFieldsCount(int) {}
    virtual bool GetCanBeDeleted() { return IsUserItem(); }
    virtual bool GetNoEdit() { return GetCount() > 0; }
    virtual bool GetCanEdit(int I, int J);
    virtual TTypeEcoData GetDataType(int J, int I);
    virtual bool GetHasNatData() { return false; }
    virtual bool GetOnRealisation();
    virtual bool GetDeleted() { return (FFlags & kFlagDeleted) != 0; }
    virtual void SetDeleted(bool) {}
    virtual QString GetCharCode() { return QString(); }
    virtual void SetCharCode(const QString &) {}
    virtual int GetUnitCode() { return -1; }
    virtual void SetUnitCode(int) {}
    virtual QString GetUnitShortTitle();
    // The `Flags` property writer: a plain store while loading, else inside a batch.
    virtual void SetFlags(quint32 Value);
    virtual TEcoFlags GetEcoFlags();
    // The `EcoFlags` property writer: Flags := the bits of the set.
    virtual void SetEcoFlags(const TEcoFlags &Value);
    virtual TOwnProductMode GetOwnProductMode() { return opmNONE; }
    virtual void SetOwnProductMode(TOwnProductMode) {}
    virtual bool GetUsedParentTuning() { return false; }
    virtual TKvorItem *GetChildren(int Idx);
    virtual int GetChildrenCount();
    virtual bool GetHasChildren();
    virtual int GetTreeDepth();
    virtual int GetMinLeafDepth();
    virtual Currency GetSValue(int I);
    virtual void SetSValue(int I, Currency Value);
    virtual Currency GetSLValue(int I);
    virtual int GetDefaultFieldsCount() { return FMatrixFields; }
    virtual void ReadFlagsFromStream(TStream &Stream);
    virtual qint16 GetImportFamily() { return 0; }
    virtual void SetImportFamily(qint16 Value);
    virtual qint16 GetImportGroupNo() { return 0; }
    virtual void SetImportGroupNo(qint16 Value);
    virtual qint16 GetImportIdentNo() { return 0; }
    virtual void SetImportIdentNo(qint16 Value);
    virtual int GetLevel();
    virtual TColor GetTextColor() { return clWindowText; }
    virtual void ImproveData(TKvorItem *Dest, TDateTime ADate);
    virtual void CloneItemTo(TKvorItem *Dest);
    virtual void AttachReflector(TReflectorLink *R);
    virtual void DetachReflector(TReflectorLink *R);
    // Sets (Enable) or clears the bits of Value inside a batch and marks the item dirty.
    virtual void SetFlags(quint32 Value, bool Enable);
    virtual bool FlagSet(quint32 Value) { return (FFlags & Value) != 0; }
    virtual TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo);
    virtual void ClearFields();
    virtual void CopyData(int J, int FromIndex, int ToIndex);
    virtual void ClearData(int J, int FromIndex, int ToIndex);
    virtual Currency GetIntegralUnitValue(int J, int T1, int T2);
    virtual Currency GetIntegralPriceValue(int JNat, int JCost, int T1, int T2);
    virtual Currency GetSumValue(int J, int T1, int T2);
    virtual Currency GetMinValue(int J, int T1, int T2);
    virtual Currency GetMaxValue(int J, int T1, int T2);
    virtual Currency GetMinLValue(int J, int T1, int T2);
    virtual Currency GetMaxLValue(int J, int T1, int T2);
    virtual Currency GetAverageLValue(int J, int T1, int T2);
    virtual void CorrectAnalyze(Currency &, int, int) {}
    virtual void SetNewUnitValue(int ACode, int RecalcMode, double ARate);
    // Copies this item's matrix into Dest's, within the smaller of the two blocks.
    virtual void MoveData(TKvorItem *Dest);
    virtual void ChildrenModified(bool) {}
    virtual bool CanBeParent() { return false; }
    virtual bool CanNatSum() { return false; }
    virtual bool IsUserItem() { return !IsSystemItem(); }
    virtual bool IsSystemItem() { return true; }
    virtual bool CanBeExpanded() { return GetCount() > 0; }
    virtual bool CheckInTotal(TKvorItem *AItem);
    virtual TKvorHostObject *GetPartnerList(qint16) { return nullptr; }
    virtual int GetAllowedChangingUnit() { return 0; }
    virtual void SetEcoFlags(const TEcoFlags &Value, bool Enable);
    virtual bool EcoFlagSet(const TEcoFlags &Value);
    virtual bool EcoFlagSet(TEcoFlag Flag);
    virtual bool EcoFlagsSet(const TEcoFlags &Value);
    virtual TEcoFlags FlagToEco(quint32 Flag) { return ::FlagToEco(Flag); }
    virtual TItemOptions GetItemOptions() { return TItemOptions(); }
    // Adds to Rows the rows beyond this one and its children that Evaluate
    // evaluates along with it as the variant stands; false when Evaluate may
    // change more than those (the default: the row does not tell).
    virtual bool AddRowsEvaluatedWith(std::vector<TKvorItem *> &) { return false; }
    // Dynamic operations.
    virtual void CopyColToCol(int, int, int, int) {}
    virtual void CopyAnyColToAnyCol(int JFrom, int JTo, int FromIndex, int ToIndex);

    // ---- object-model operations answered here ----
    TObjValueType GetValueType(int) override { return ovtCurrency; }
    bool DoGetModified() override { return FState.Contains(cisModified); }
    void DoSetModified(bool Value) override;
    TCalcTypeMode DoGetCalcTypeMode() override { return IsSystemItem() ? ictAllCalcs : ictOwn; }
    TPlanFactModes DoGetPlanFactMode() override;
    void Reorder(int &I) override;
    bool CanRename() override { return IsUserItem(); }
    void CloneTo(TKvorObject *Dest) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    int AddError(int FormatId, int Period, TFormatArgs Args) override;
    int AddWarning(int FormatId, int Period, TFormatArgs Args) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void GetValue(void *AValue, int I, int J) override;
    void SetValue(const void *AValue, int I, int J) override;
    Currency GetValueAsCurrency(int I, int J) override;
    void SetValueAsCurrency(int I, int J, Currency NewValue) override;
    double GetValueAsDouble(int I, int J) override;
    void SetValueAsDouble(int I, int J, double NewValue) override;
    int GetValueAsInteger(int I, int J) override;
    void SetValueAsInteger(int I, int J, int NewValue) override;
    Currency GetPeriodData(int Idx, int S, int E, void *Sender) override;
    void GetDataEx(Currency &AData, int I, int Idx, void *Obj, TPaintMode Mode) override;
    using TKvorObject::GetDataEx;
    // The 16-byte item creation record: group, ident and flags.
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void AssignHead(TKvorObject *Source) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

    // ---- further operations ----
    quint32 GetFlags() const { return FFlags; }
    bool FlagsSet(quint32 Value) const { return (FFlags & Value) == Value; }
    TItemStates GetState() const { return FState; }
    TReflectorLink *GetRootReflector() const { return FReflectors; }
    // Frees every reflector still attached.
    void ClearReflectList();
    TReflectorLink *FindReflectorByForm(TReflectorWindow *Form) const;
    bool GetUsedInGraphics() const;
    void SendMessage(int ViewType, quint16 Msg, quint16 WParam, intptr_t LParam);
    bool GetExpandedIn(int ViewNo) const;
    void SetExpandedIn(int ViewNo, bool Enable);
    void ClearExpandList() { FExpandList.reset(); }
    // Copies a block of FieldsCount * (Range + 1) values into (ToItem) or out
    // of the matrix; a block of any other size is left alone.
    void FillData(void *SrcData, qint64 DataSize, bool ToItem);

    Currency GetIntegralSValue(int T1, int T2);
    Currency GetIntegralValue(int J, int T1, int T2);
    Currency GetLValue(int J, int T);
    Currency GetUValue(int J, int T);
    Currency GetULValue(int J, int T);
    // The change of Data against Data0 in percent; false when it has no meaning.
    bool GetRelativeValue(Currency Data0, Currency Data, Currency &Rel);
    void GetSumItemData(Currency &AData, int I, int J);
    void ClearAllData(int FromIndex, int ToIndex);
    void RemoveData(int J, int FromIndex, int ToIndex);
    bool HasImport() { return GetImportGroupNo() != 0 || GetImportIdentNo() != 0; }
    bool HasFarImport() { return HasImport() && GetImportFamily() != 0; }
    TKvorObject *GetImportItem();
    TKvorItem *SearchItem(qint16 AFamilyNo, qint16 AGroupNo, qint16 AIdentNo);
    void MoveItem(TKvorItem *Dest);
    static Currency RoundCurrency(Currency Value, int Digits);
    QString GetUnitTitle() { return GetUnitShortTitle(); }
    void ClearErrorsIn(int FromIndex, int ToIndex);
    void ClearWarningsIn(int FromIndex, int ToIndex);
    void ClearErrorsWithCode(int ACode, int FromIndex, int ToIndex);

    const TEvaluateProc &OnEvaluate() const { return FOnEvaluate; }
    void SetOnEvaluate(TEvaluateProc Value) { FOnEvaluate = std::move(Value); }
    const TGetItemDWordEvent &OnReadFlags() const { return FOnReadFlags; }
    void SetOnReadFlags(TGetItemDWordEvent Value) { FOnReadFlags = std::move(Value); }
    const TOnGetData &OnGetData() const { return FOnGetData; }
    void SetOnGetData(TOnGetData Value) { FOnGetData = std::move(Value); }

    // ---- the matrix ----
    bool HasMatrix() const { return FData != nullptr; }
    int MatrixFields() const { return FMatrixFields; }
    int MatrixColumns() const { return FMatrixColumns; }
    // The block itself (MatrixFields * MatrixColumns values), null without one.
    const Currency *MatrixData() const { return FData.get(); }
    // Grows with every write into the matrix: what is worked out from the
    // matrix alone may be kept while it stays the same.
    quint64 MatrixVersion() const { return FMatrixVersion; }
    // Asks the processor for the cells of periods I - 1 and I of every field
    // ahead of their use. A pass that takes one period of row after row finds
    // each row's cells a field apart, and would wait for them one by one.
    void PrefetchPeriodCells(int I) const
    {
        if (unsigned(I) >= unsigned(FMatrixColumns))
            return;
        const Currency *at = FData.get() + I;
        const size_t stride = size_t(FMatrixColumns);
        for (int f = 0; f < FMatrixFields; ++f, at += stride) {
            __builtin_prefetch(at);
            if (I > 0)
                __builtin_prefetch(at - 1);
        }
    }

protected:
    // AFieldsCount rows of Range + 1 zero values, Range asked through the owner.
    TKvorItem(TKvorHostObject *AOwner, int AFieldsCount);

    // Plain storage for the GetData and SetData of derived items: the value of
    // field J in period I, 0 outside the matrix; a store outside it is refused.
    Currency MatrixValue(int I, int J) const
    {
        if (unsigned(J) < unsigned(FMatrixFields) && unsigned(I) < unsigned(FMatrixColumns)) [[likely]]
            return FData[size_t(J) * size_t(FMatrixColumns) + size_t(I)];
        return Currency();
    }
    bool StoreMatrixValue(int I, int J, Currency Value)
    {
        if (unsigned(J) < unsigned(FMatrixFields) && unsigned(I) < unsigned(FMatrixColumns)) [[likely]] {
            FData[size_t(J) * size_t(FMatrixColumns) + size_t(I)] = Value;
            ++FMatrixVersion;
            return true;
        }
        return false;
    }
    // Gives the matrix AFieldsCount rows, keeping the values of the rows the
    // old and the new size share; new rows start at zero and 0 frees the
    // matrix. The period columns stay as they are (Range + 1 when the item had
    // no matrix). A class whose field count varies calls it from its
    // SetFieldsCount, which the head reader calls with the stored count
    // before it reads the values.
    void ResizeMatrix(int AFieldsCount);
    // Gives the matrix AColumns periods per field, for a class whose range
    // differs from its owner's; the values of the periods both sizes share
    // are kept, new ones start at zero.
    void ResizeMatrixColumns(int AColumns);
    // The matrix part of the head is written and read only when this holds.
    bool MatrixPartPresent();
    TFamily *OwnerFamily() const;

    quint32 FFlags = 0;
    TItemStates FState;

private:
    std::unique_ptr<Currency[]> FData;
    int FMatrixFields = 0;
    int FMatrixColumns = 0;
    quint64 FMatrixVersion = 0;
    TReflectorLink *FReflectors = nullptr;
    std::unique_ptr<TIntegerList> FExpandList;
    TEvaluateProc FOnEvaluate;
    TGetItemDWordEvent FOnReadFlags;
    TOnGetData FOnGetData;
};

// The handler families give to items with an import link: evaluates the import
// item and copies its field 0 into the item's field 0 over the periods.
void DoEvaluateImport(TKvorItem *Item, int FromIndex, int ToIndex);
