#pragma once
// Document objects that do nothing, for stand-ins that record only the few
// operations a test looks at: derive and override those. Their reference
// counts are left to the deriving class.

#include "core/OfficeConsts.h"

template <class Base>
class NullRTFParagraphOf : public Base
{
public:
    void SetHorzAlignment(TRTFHorzAlignment) override {}
    void SetLeftIndent(double) override {}
    void SetFontName(const QString &) override {}
    void SetTextColor(qint32) override {}
    TRTFPtr<IRTFText> AddText() override { return nullptr; }
    void AddLineBreak() override {}
    void SetBold(bool) override {}
    void SetFontSize(qint32) override {}
    void SetSpaceBefore(double) override {}
    void SetKeepWithNext(bool) override {}
    void SetKeepTogether(bool) override {}
    void SetIsHeader(bool) override {}
    void SetIsTOCHolder(bool) override {}
    bool IsConventionalTable() override { return false; }
    TRTFPtr<IRTFDocument> Document() override { return nullptr; }
};

class NullRTFTable : public NullRTFParagraphOf<IRTFTable>
{
public:
    void SetTableKind(TRTFTableKind) override {}
    qint32 ColCount() override { return 0; }
    void SetColCount(qint32) override {}
    qint32 FixedCols() override { return 0; }
    void SetFixedCols(qint32) override {}
    qint32 PreCols() override { return 0; }
    void SetPreCols(qint32) override {}
    qint32 PostCols() override { return 0; }
    void SetPostCols(qint32) override {}
    qint32 ColsPerPeriod() override { return 0; }
    void SetColsPerPeriod(qint32) override {}
    qint32 StdCols() override { return 0; }
    void SetStdCols(qint32) override {}
    qint32 FixedRows() override { return 0; }
    void SetFixedRows(qint32) override {}
    qint32 BodyRows() override { return 0; }
    void SetBodyRows(qint32) override {}
    qint32 FooterRows() override { return 0; }
    void SetFooterRows(qint32) override {}
    bool AutoLinkHorz() override { return false; }
    void SetAutoLinkHorz(bool) override {}
    bool AutoLinkVert() override { return false; }
    void SetAutoLinkVert(bool) override {}
    bool AutoAllignCells() override { return false; }
    void SetAutoAllignCells(bool) override {}
    TRTFPtr<IRTFRow> Rows(qint32) override { return nullptr; }
    TRTFPtr<IRTFCell> Cell(qint32, qint32) override { return nullptr; }
    void SetColomnsOnPage(qint32) override {}
    void SetFixedColsWidths(qint32, qint32) override {}
    void SetStdColsWidths(qint32, qint32) override {}
    void SetPgBreakAfter(qint32) override {}
    void SetAutoInitBorders(bool) override {}
};

class NullRTFExport : public IRTFExport
{
public:
    TRTFPtr<IRTFDocument> Documents(qint32) override { return nullptr; }
    TRTFPtr<IRTFDocument> AddDocument() override { return nullptr; }
    qint32 Execute() override { return 0; }
    void SetHeader(const QString &) override {}
    qint32 DocCount() override { return 0; }
    void SetUseHeader(bool) override {}
    void SetAutoStart(bool) override {}
    void SetBottomMargin(double) override {}
    void SetLeftMargin(double) override {}
    void SetRightMargin(double) override {}
    void SetTopMargin(double) override {}
    void SetGutter(double) override {}
    void SetColorPrinter(bool) override {}
    bool NotNumberedTables() override { return false; }
    void SetNotNumberedTables(bool) override {}
};
