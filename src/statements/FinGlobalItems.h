#pragma once
// The statement line catalogue: one description per line of the statutory
// statement forms for the whole installation, read with the global families
// from the global information file. The forms changed over the years, so most
// attributes of a line are kept per edition, an edition being a date of the
// finance calendar; a variant line asks its catalogue line for an attribute
// at the edition in force on the date of its period.
//
// Two reading rules apply, and which one an attribute uses matters:
//   exact     the value stored for the edition itself (names; the argument
//             lists of input lines): a line exists in an edition exactly when
//             it has a name there;
//   in force  the value of the edition or of the nearest earlier edition that
//             has one (codes, flags, levels, orders, help contexts, formulas).
// Outside the editions both rules give none (0, empty, no list).
//
// A formula is, per edition, a formula number and an argument list. The
// meaning of the numbers belongs to the lines that evaluate them.

#include "core/DescItems.h"
#include "core/Families.h"
#include "core/FinReferences.h"
#include "core/KvorTypes.h"
#include "core/SomeDatas.h"

#include <QString>

#include <memory>

// Which kinds of variant a catalogue line serves.
enum TFinItemScope : quint8 { fisNotDefined, fisFactOnly, fisPlanOnly, fisFactPlan };

// The edition index that the information queries of input lines read as the last edition.
inline constexpr int kLastEditionIndex = -100;

// ---- creation records ----------------------------------------------------------------------

// A catalogue line and its attributes for one edition.
struct TFinGlobalItemCreateStruct : TKvorCreateStruct {
    KVOR_RECORD_KIND(TFinGlobalItemCreateStruct, 53)
    qint32 EditionIndex = 0;
    qint16 GroupNo = 0;
    qint16 IdentNo = 0;
    QString Name;
    QString EnglishName;   // output lines only
    TFinFlags Flags;
    qint16 Level = 0;
    qint32 Order = 0;      // input lines
    qint16 UnitCode = 0;   // output lines
};

// A formula of a catalogue line for the edition in force on ItemDate.
struct TFinFormulaCreateStruct : TKvorCreateStruct {
    KVOR_RECORD_KIND(TFinFormulaCreateStruct, 36)
    TDateTime ItemDate = 0;
    qint32 FrmlType = 0;   // 0 calculation, 1 check
    QString SubItems;      // the argument list as text
    qint32 Formula = 0;
    QString FormulaTxt;
    QString FormulaArgs;
};

// ---- the lines ---------------------------------------------------------------------------

// The part common to all catalogue lines: the formulas per edition.
class TFinGlobalBaseItem : public TDescItem
{
    KVOR_OBJECT_CLASS(TFinGlobalBaseItem)

public:
    explicit TFinGlobalBaseItem(TKvorHostObject *AOwner);
    ~TFinGlobalBaseItem() override;

    // ---- operations introduced, in the class's own order ----
    // The argument lists of edition I; none here.
    virtual TItemIdentsList *XGetImportList(int) { return nullptr; }
    virtual TItemIdentsList *XGetCheckList(int) { return nullptr; }
    virtual TFinItemScope GetItemScope() { return fisNotDefined; }
    // Parses SubItems into an argument list and stores it with Formula for the
    // edition of ItemDate: as the calculation (FrmlType 0) or the check
    // (FrmlType 1); any other type stores nothing. FormulaTxt and FormulaArgs
    // are not kept. A date before the first edition is a programming error.
    virtual void SetFormula(TDateTime ItemDate, int FrmlType, const QString &SubItems, int Formula,
                            const QString &FormulaTxt, const QString &FormulaArgs);

    // ---- formulas per edition (in force) ----
    qint16 XGetCalcFormula(int I) const;
    qint16 XGetCheckFormula(int I) const;
    void XSetCalcFormula(int I, qint16 Value);
    void XSetCheckFormula(int I, qint16 Value);
    void XSetImportList(int I, std::unique_ptr<TItemIdentsList> Value);
    void XSetCheckList(int I, std::unique_ptr<TItemIdentsList> Value);
    // Kept with the line; nothing fills it.
    TItemIdentsList *GlobalExportList() const { return FGlobalExportList.get(); }
    // The number of editions the line keeps.
    int EditionCount() const { return FCalcFormuls->RangeBase(); }
    // The edition index of a date: the last calendar date not after it, -1 before the first.
    int EditionOf(TDateTime ADate) { return IndexOfDate(ADate); }

    // ---- inherited operations answered here ----
    int GetUnitCode() override { return FUnitCode; }
    void SetUnitCode(int Value) override { FUnitCode = qint16(Value); }
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

protected:
    // The editions' argument lists by the exact and the in-force rule.
    TItemIdentsList *ExactList(const TSomeData &Data, int I) const;
    TItemIdentsList *InForceList(const TSomeData &Data, int I) const;

    std::unique_ptr<TSomeData> FCalcFormuls;
    std::unique_ptr<TSomeData> FCheckFormuls;
    std::unique_ptr<TSomeData> FImportList;
    std::unique_ptr<TSomeData> FCheckList;
    std::unique_ptr<TItemIdentsList> FGlobalExportList;
    qint16 FUnitCode = -1;
};

// A line of the input statements: balance sheet, income statement, additional data.
class TFinGlobalInpItem : public TFinGlobalBaseItem
{
    KVOR_OBJECT_CLASS(TFinGlobalInpItem)

public:
    explicit TFinGlobalInpItem(TKvorHostObject *AOwner);
    ~TFinGlobalInpItem() override;

    // ---- attributes per edition: names exact, the rest in force ----
    QString XGetName(int I) const;
    TFinFlags XGetFlags(int I) const;
    qint16 XGetHelpCtx(int I) const;
    qint16 XGetLevel(int I) const;
    qint32 XGetOrder(int I) const;
    qint32 XGetCode(int I) const;
    void XSetName(int I, const QString &Value);
    void XSetFlags(int I, const TFinFlags &Value);
    void XSetHelpCtx(int I, qint16 Value);
    void XSetLevel(int I, qint16 Value);
    void XSetOrder(int I, qint32 Value);
    void XSetCode(int I, qint32 Value);
    // The code at the edition of 1 January 2007.
    qint32 XGetCode2007();
    // Decodes a string of flag letters and stores the set for edition I.
    void LoadFlags(int I, const QString &Letters);

    // ---- inherited operations answered here ----
    TItemIdentsList *XGetImportList(int I) override { return ExactList(*FImportList, I); }
    TItemIdentsList *XGetCheckList(int I) override { return ExactList(*FCheckList, I); }
    TFinItemScope GetItemScope() override { return fisFactOnly; }
    // A catalogue line record (size 53): key, and name, flags, level and order
    // of its edition. Any other record is a programming error.
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    // P, when given, becomes the parent of a line that has none.
    void Init(void *P) override;
    // I an edition index, kLastEditionIndex the last: 2 name, 902 flags, 903
    // the 2007 name (else the 1 February 2011 one), 904 parent ident, 905
    // level, 906 order.
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

private:
    int EditionIndex(int I) const { return I == kLastEditionIndex ? EditionCount() - 1 : I; }

    std::unique_ptr<TSomeData> FNames;
    std::unique_ptr<TSomeData> FFlags;
    std::unique_ptr<TSomeData> FLevels;
    std::unique_ptr<TSomeData> FHelpCtxs;
    std::unique_ptr<TSomeData> FOrder;
    std::unique_ptr<TSomeData> FCode;
};

// A line a user added under a standard line; its ident lies in 20001..32565.
class TFinGlobalUserInpItem : public TFinGlobalInpItem
{
    KVOR_OBJECT_CLASS(TFinGlobalUserInpItem)

public:
    explicit TFinGlobalUserInpItem(TKvorHostObject *AOwner) : TFinGlobalInpItem(AOwner) {}
};

inline constexpr qint16 kFirstUserLineIdent = 20001;
inline constexpr qint16 kLastUserLineIdent = 32565;

// A catalogue line whose description does not change by edition.
class TGlobalMonoBaseItem : public TFinGlobalBaseItem
{
    KVOR_OBJECT_CLASS(TGlobalMonoBaseItem)

public:
    explicit TGlobalMonoBaseItem(TKvorHostObject *AOwner) : TFinGlobalBaseItem(AOwner) {}

    QString XGetName() const { return FName; }
    void XSetName(const QString &Value) { FName = Value; }
    const TFinFlags &XGetFlags() const { return FFlag; }
    void XSetFlags(const TFinFlags &Value) { FFlag = Value; }
    qint16 XGetLevel() const { return FLevel; }
    void XSetLevel(qint16 Value) { FLevel = Value; }
    qint32 XGetOrder() const { return FOrder; }
    void XSetOrder(qint32 Value) { FOrder = Value; }
    void LoadFlags(const QString &Letters);

    TItemIdentsList *XGetImportList(int I) override { return InForceList(*FImportList, I); }
    TItemIdentsList *XGetCheckList(int I) override { return InForceList(*FCheckList, I); }
    // 2 name, 902 flags, 922 the scope (one byte); the last edition reads as 0.
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;

protected:
    TFinFlags FFlag;
    qint16 FLevel = 0;
    qint32 FOrder = 0;
};

// A calculated output line (ratios and derived statements).
class TFinGlobalOutItem : public TGlobalMonoBaseItem
{
    KVOR_OBJECT_CLASS(TFinGlobalOutItem)

public:
    explicit TFinGlobalOutItem(TKvorHostObject *AOwner) : TGlobalMonoBaseItem(AOwner) {}

    QString GetEnglishName() const { return FEnglishName; }
    void SetEnglishName(const QString &Value) { FEnglishName = Value; }
    qint16 XGetHelpCtx() const { return qint16(FHelpCtx); }
    Currency ConstValue() const { return FConstValue; }
    void SetConstValue(Currency Value) { FConstValue = Value; }

    TFinItemScope GetItemScope() override;
    // Formula 58 takes SubItems as a number ("." or "," as the decimal mark; 0
    // when it does not read) into ConstValue, and keeps no arguments.
    void SetFormula(TDateTime ItemDate, int FrmlType, const QString &SubItems, int Formula,
                    const QString &FormulaTxt, const QString &FormulaArgs) override;
    // A line record (53) sets key, name, level, unit code, English name and
    // flags; a formula record (36) sets a formula; other records do nothing.
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    // 938 and 939: the formula text and arguments, which nothing fills.
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

private:
    QString FEnglishName;
    Currency FConstValue;
    QString FFormulaTxt;
    QString FFormulaArgs;
};

// An input line of the single-column statements.
class TFinGlobalInMonoItem : public TGlobalMonoBaseItem
{
    KVOR_OBJECT_CLASS(TFinGlobalInMonoItem)

public:
    explicit TFinGlobalInMonoItem(TKvorHostObject *AOwner) : TGlobalMonoBaseItem(AOwner) {}

    // Declared with the line; no catalogue operation fills or stores it.
    qint16 XGetCode() const { return FCode; }

    TFinItemScope GetItemScope() override;
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void Init(void *P) override;
    // 2 and 903 name, 902 flags, 904 parent ident, 905 level, 915 parent group.
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

private:
    qint16 FCode = 0;
};

// ---- the input catalogue family ----------------------------------------------------------

inline constexpr qint16 kFinInputCatalogueNo = 10103;

class TFinGlobalInFamily : public TGlbFamily
{
    KVOR_OBJECT_CLASS(TFinGlobalInFamily)

public:
    explicit TFinGlobalInFamily(TKvorHostObject *AOwner);

    // 907 creates a user line, 916 a single-column input line, each answered
    // as TKvorObject *.
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
};

// The catalogue user line named Name under the standard line Parent, created
// when absent: the first line under Parent whose name at the edition of 1
// April 2000 is Name (letter case counts) is answered; otherwise a new one
// takes the first free ident from 20001, the next order and the level below
// Parent, with its name and the flags of a new user line at the editions of
// 2000 and 2004.
TFinGlobalInpItem *GetNewGlobalUserInpItem(TFinGlobalInpItem *Parent, const QString &Name);
