#pragma once
// The small input families that supplement the balance sheet and the income
// statement: the additional data to the income statement (106, with the
// option of taking depreciation over from the plan), the data on shares
// (107) and the additional data to the balance sheet (111), whose evaluation
// cross-checks some of its lines against the two statements.

#include "statements/FinLocalFamilies.h"

class TFinReportAddInputFamily : public TFinLocalInFamily
{
    KVOR_OBJECT_CLASS(TFinReportAddInputFamily)

public:
    explicit TFinReportAddInputFamily(TKvorHostObject *AOwner);

    bool ImportDepreciation() const { return FImportDepreciation; }

    // ---- inherited operations answered here ----
    // 908 the depreciation option (item index not 0), 401 its text
    // ("NoImport", "Auto" in a union).
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void SetInfo(const void *Param, quint16 Code, int I, int J) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;
    // The lines are written and read whatever NeedSaveDisk answers.
    void LoadTailFromStream(TStream &Stream) override;
    void SaveTailToStream(TStream &Stream) override;
    void CloneTo(TKvorObject *Dest) override;
    // From FromIndex to the end of the range, whatever ToIndex is.
    void Evaluate(int FromIndex, int ToIndex) override;
    bool HasData(int Index) override;
    using TFinLocalInFamily::HasData;
    TFamilyNumbers GetWatchedFamilies() override;
    // Groups 100..200 are lines of the product input family (60).
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;
    // Whether the family's data belong to the variant's file and its unions.
    bool NeedSaveDisk() override;
    bool NeedRecalcInInputState() override { return true; }

protected:
    // A modified family marks every line, so that all of them are evaluated again.
    bool HandleMessage(TMessage &M) override;

private:
    bool FImportDepreciation = true;
};

// The data on shares, entered at the end of the year: lines of catalogue group 5.
class TFinStocksInputFamily : public TFinLocalInFamily
{
    KVOR_OBJECT_CLASS(TFinStocksInputFamily)

public:
    explicit TFinStocksInputFamily(TKvorHostObject *AOwner);
};

// The additional data to the balance sheet (catalogue group 4).
class TFinAddingInputFamily : public TFinLocalInFamily
{
    KVOR_OBJECT_CLASS(TFinAddingInputFamily)

public:
    explicit TFinAddingInputFamily(TKvorHostObject *AOwner);

    // The inherited evaluation, then (but in a small-business fact variant)
    // the net profit of the completed year against the income statement,
    // overdue receivables against the balance and, from December 2014, the
    // deferred income against the balance.
    void Evaluate(int FromIndex, int ToIndex) override;

private:
    void CheckNetProfit(int FromIndex, int ToIndex);
    void CheckOverdueReceivables(int FromIndex, int ToIndex);
    void CheckDeferredIncome(int FromIndex, int ToIndex);
};
