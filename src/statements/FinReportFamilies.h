#pragma once
// The income statement of a variant (family 105): cumulative amounts from the
// beginning of the year in a fact variant (column 0 the reporting period,
// column 1 the same period a year earlier), the opening report in period 0 of
// a plan. After every evaluation the family checks the result lines against
// their formulas, the previous-year column against the value reported a year
// earlier, and that cumulative amounts do not fall within a year; all
// findings are warnings. Files of older program versions are converted to the
// forms of 2000 and 2007 while they are read, and their user lines become
// catalogue user lines (old lines without a name are dropped and logged).

#include "shell/ProjectOptions.h"
#include "statements/FinLocalFamilies.h"

#include <memory>

class TFinReportInputFamily : public TFinLocalInFamily, public TForm2007Convertible
{
    KVOR_OBJECT_CLASS(TFinReportInputFamily)

public:
    explicit TFinReportInputFamily(TKvorHostObject *AOwner);
    ~TFinReportInputFamily() override;

    // ---- operations introduced, in the class's own order ----
    void CheckItem(TFinLocalInpItem *Line, int Period);
    void CheckTotalLine(TFinLocalInpItem *Line, int Period);
    void ConvertToForm2007(int StartIdx, int StopIdx) override;
    TFinBindList *BindList() const { return FBindList.get(); }
    bool Total2004AutoCalc() const { return FTotal2004AutoCalc; }

    // ---- inherited operations answered here ----
    // 401 the option "0"/"1", 662 user lines of an older format, 936 the
    // totals of the 2004 forms computed at period I.
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void SetInfo(const void *Param, quint16 Code, int I, int J) override;
    // Without the previous-year comparisons while the user hides them.
    int DoGetWarningCount() override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;
    void LoadTailFromStream(TStream &Stream) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    bool ZeroGainValue(int Index, int Column) override;
    bool NeedsEvaluateInInput() override { return true; }
    void JoinTo(TJoinStruct *P) override;
    void ConvertToForm2000(int StartIdx, int StopIdx) override;
    // The 2011 forms keep the income statement's lines as they are.
    void ConvertToForm2011(int, int) override {}
    bool HasData(int Index) override;
    using TFinLocalInFamily::HasData;

private:
    qint16 ReportGroup() { return GetReportGroupNo(); }
    TFinLocalInpItem *OwnLine(qint16 Group, qint16 Ident);
    // Gives the old lines of versions 12 to 15 their names from the list that follows the lines.
    void ReadOldNames(TStream &Stream);
    // Drops the records whose names stayed empty, noting each in the diagnostic log.
    void DropUnnamedRecords();
    // The union of this family into a variant without a target family.
    void JoinUserLines();

    TFinLocalInpItem *FGainItem = nullptr;
    TFinLocalInpItem *FProfitItem = nullptr;
    bool FCheckItemTempFlag1 = false;
    qint32 FConvertDataIdx = 0;
    std::unique_ptr<TFinBindList> FBindList;
    bool FTotal2004AutoCalc = false;
};
