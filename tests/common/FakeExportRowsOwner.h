#pragma once
// A stand-in for the export manager that owns the row masters: it answers the
// rows' questions from plain fields a test sets.
//
//   FakeExportRowsOwner layout;
//   layout.Range = 12;
//   TExportMaster master(&layout);

#include "core/ExportReflectors.h"

#include <functional>

struct FakeExportRowsOwner final : TExportRowsOwner {
    int Period = 1;
    int Columns = 0;
    int Fixed = 1;
    int Pre = 0;
    int Post = 0;
    int Std = 0;
    int Range = 0;
    TTimeType TimeType = ttMONTH;
    int StartIndex = 1;
    int StopIndex = 0;
    int Step = 1;
    // The date of a period; none (0) by default.
    std::function<TDateTime(int)> Dates;
    bool YearTotals = false;
    bool Total = false;
    TKvorObject *Project = nullptr;

    // A window of Std periods, each with SubCols sub-columns.
    static FakeExportRowsOwner Periods(int StdCols, int SubCols, int FixedCols = 1)
    {
        FakeExportRowsOwner layout;
        layout.Std = StdCols;
        layout.Range = StdCols;
        layout.StopIndex = StdCols;
        layout.Period = SubCols;
        layout.Fixed = FixedCols;
        return layout;
    }

    int ColsInPeriod() const override { return Period; }
    int ColCount() const override { return Columns; }
    int FixedCols() const override { return Fixed; }
    int PreCols() const override { return Pre; }
    int PostCols() const override { return Post; }
    int StdCols() const override { return Std; }
    int StdSubCols() const override { return Period; }
    int GetRange() const override { return Range; }
    TTimeType GetTimeType() const override { return TimeType; }
    int LookUpStartIndex() const override { return StartIndex; }
    int LookUpStopIndex() const override { return StopIndex; }
    int LookUpStep() const override { return Step; }
    TDateTime GetDate(int Index) const override { return Dates ? Dates(Index) : TDateTime(0); }
    bool ShouldShowYearTotal() const override { return YearTotals; }
    bool ShouldShowTotal() const override { return Total; }
    TKvorObject *GetProject() const override { return Project; }
};
