#pragma once
// The balance sheet of a variant (family 104): in a fact variant the reported
// balance at every reporting date, in a plan the opening balance in period 0.
// After every evaluation the family checks its lines (negative values, totals
// that do not match their components, year-begin values that differ from the
// previous year-end) and that assets equal liabilities; the findings go to
// its error and warning lists. Files of older program versions are converted
// to the forms of 2000, 2004 and 2011 while they are read, and their user
// lines become catalogue user lines.
//
// The plan balance forecasts its fixed-assets line from the fixed-assets and
// investment families when the variant holds them; the plan balance data
// (family 110) are calculated lines of the plan output catalogue.

#include "core/FamilyEvaluation.h"
#include "statements/FinLocalFamilies.h"

#include <QSet>

#include <memory>

class TFinBalanceInputFamily : public TFinLocalInFamily
{
    KVOR_OBJECT_CLASS(TFinBalanceInputFamily)

public:
    explicit TFinBalanceInputFamily(TKvorHostObject *AOwner);
    ~TFinBalanceInputFamily() override;

    // ---- operations introduced, in the class's own order ----
    // Checks one line at one period; at a 1 January period also the same
    // line at the periods of the following year.
    void CheckItem(TFinLocalInpItem *Line, int Period);
    void ConvertToForm2004(int StartIdx, int StopIdx);
    TFinBindList *BindList() const { return FBindList.get(); }
    // Whether a conversion to the 2011 form waits for the next Parse.
    bool Form2011Pending() const { return FConvertDataIdx != 0; }

    // ---- inherited operations answered here ----
    // 661: a fact variant from 1 April 2000 on with user lines of an older format.
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    // Without the year-begin comparisons while the user hides them.
    int DoGetWarningCount() override;
    void LoadTailFromStream(TStream &Stream) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    // True when the balance of that period and column is empty; never in a plan.
    bool ZeroBalanceValue(int Index, int Column) override;
    bool NeedsEvaluateInInput() override { return true; }
    // Balance data are not added into union variants.
    void JoinTo(TJoinStruct *) override {}
    void ConvertToForm2000(int StartIdx, int StopIdx) override;
    void ConvertToForm2011(int StartIdx, int StopIdx) override;
    bool HasData(int Index) override;
    using TFinLocalInFamily::HasData;
    // Links the lines, then runs a pending conversion to the 2011 form.
    void Parse() override;

protected:
    // A line tells the family the edition of an older record it was given.
    bool HandleMessage(TMessage &M) override;
    qint16 BalanceGroup() { return GetBalanceGroupNo(); }
    // The assets and liabilities totals: the first and the last line named at
    // period Range that carries the assets or liabilities flag.
    void FindTotals(TFinLocalInpItem *&Assets, TFinLocalInpItem *&Liabilities);

private:
    void EvaluateFact(int FromIndex, int ToIndex);
    void EvaluatePlan();
    void CheckNegatives(TFinLocalInpItem *Line, int r, const QString &Caption, const QString &DateText);
    void CheckYearBegin(TFinLocalInpItem *Line, int r, const QString &Caption, const QString &DateText);
    // Whether the line's year-begin value is compared at period r (and, at
    // a 1 January period, the following year checked again).
    bool ComparesYearBegin(TFinLocalInpItem *Line, int r);
    void CheckComponents(TFinLocalInpItem *Line, int r, const QString &Caption, const QString &DateText);
    // Assets against liabilities in every column of the period; fact or plan codes.
    void CheckTotals(int Period, TFinLocalInpItem *AssetsLine, TFinLocalInpItem *LiabilitiesLine);
    void CheckColumnTotals(int Period, Currency Assets, Currency Liabilities, const QString &ColumnCaption);
    TFinLocalInpItem *RequireLine(qint16 Ident);

    // Known while the family evaluates: the totals, and that the entries the
    // checks replace were removed beforehand.
    struct TEvaluationState {
        TFinBalanceInputFamily &Family;
        TEvaluationState(TFinBalanceInputFamily &F, TFinLocalInpItem *Assets, TFinLocalInpItem *Liabilities)
            : Family(F)
        {
            Family.FAssetsTotal = Assets;
            Family.FLiabilitiesTotal = Liabilities;
            Family.FTotalsKnown = true;
        }
        ~TEvaluationState() { Family.FTotalsKnown = false; }
        TEvaluationState(const TEvaluationState &) = delete;
        TEvaluationState &operator=(const TEvaluationState &) = delete;
    };
    TFinLocalInpItem *FAssetsTotal = nullptr;
    TFinLocalInpItem *FLiabilitiesTotal = nullptr;
    bool FTotalsKnown = false;
    bool FChecksCleared = false;
    QSet<quint64> FChecked;
    static quint64 CheckKey(int Group, int Ident, int Period)
    {
        return (quint64(quint16(Group)) << 48) | (quint64(quint16(Ident)) << 32) | quint32(Period);
    }

    bool FCheckItemTempFlag1 = false;
    qint32 FConvertDataIdx = 0;
    std::unique_ptr<TFinBindList> FBindList;
};

// The plan balance: the fixed-assets line (0, 1220) is forecast from the
// fixed-assets family (25) and the investment family (26) when both exist.
class TFinPlanBalanceInputFamily : public TFinBalanceInputFamily, public TEvaluatesAfterSources
{
    KVOR_OBJECT_CLASS(TFinPlanBalanceInputFamily)

public:
    explicit TFinPlanBalanceInputFamily(TKvorHostObject *AOwner) : TFinBalanceInputFamily(AOwner) {}

    // The forecast of periods FromIdx..ToIdx (from 1 on) of the fixed-assets line.
    void DoPrognose(TKvorItem *Line, int FromIdx, int ToIdx);
    // Whether the fixed-assets line is forecast in this variant.
    bool Forecasting() const { return FForecastLine != nullptr; }

    void Parse() override;
    // The forecast reads the fixed assets and the investments, evaluated
    // after this family: it runs once they are.
    int GetLateSourcesPriority() override;
    void EvaluateAfterSources(int FromIndex, int ToIndex) override;

private:
    TKvorItem *FForecastLine = nullptr;
};

// The plan balance data: calculated lines of group 6 of the plan output catalogue.
class TFinLocalBalanceDataFamily : public TFinLocalBaseFamily
{
    KVOR_OBJECT_CLASS(TFinLocalBalanceDataFamily)

public:
    explicit TFinLocalBalanceDataFamily(TKvorHostObject *AOwner);

    bool NeedSaveDisk() override { return !GetIsCreateNewProject(); }
    // Group 10 is the calculated balance's (108).
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;
    // Only marks the family evaluated.
    void Evaluate(int, int) override { SetModified(false); }
    // Every line goes onto the destination's line of its key; lines the
    // destination lacks are skipped.
    void CloneItems(TFamily *Dest) override;
};
