#pragma once
// Document objects that do nothing, for stand-ins that record only the few
// operations a test looks at: derive and override those. Their reference
// counts are left to the deriving class.

#include "core/OfficeConsts.h"

class NullRTFAlignment : public virtual IRTFAlignment
{
public:
    TRTFHorzAlignment GetHorzAlignment() override { return rhaLeft; }
    void SetHorzAlignment(TRTFHorzAlignment) override {}
    double GetLeftIndent() override { return 0; }
    void SetLeftIndent(double) override {}
    double GetRightIndent() override { return 0; }
    void SetRightIndent(double) override {}
    double GetFirstLineIndent() override { return 0; }
    void SetFirstLineIndent(double) override {}
    // Both work sizes are zero, so code that shares the width out among columns gets zero widths,
    // and code that divides by it needs an override.
    double GetWorkWidth() override { return 0; }
    double GetWorkHeight() override { return 0; }
    TRTFUnits GetUnits() override { return ruCentimeters; }
};

// Mixin for the character formatting shared by texts, paragraphs, documents and exports. Values do
// not round-trip: after SetBold(true), GetBold() still answers false, so a test that checks
// formatting has to record the setter's argument.
class NullRTFTextAttributes : public virtual IRTFTextAttributes
{
public:
    QString GetFontName() override { return {}; }
    void SetFontName(const QString &) override {}
    qint32 GetTextColor() override { return 0; }
    void SetTextColor(qint32) override {}
    bool GetBold() override { return false; }
    void SetBold(bool) override {}
    bool GetItalic() override { return false; }
    void SetItalic(bool) override {}
    bool GetUnderline() override { return false; }
    void SetUnderline(bool) override {}
    qint32 GetFontSize() override { return 0; }
    void SetFontSize(qint32) override {}
};

// Takes its formatting answers from the mixin and adds the content operations. Appended pieces are
// dropped, so after AppendText("a") and AddTab() GetText() is still empty; a recorder that wants
// the whole text must override the special-character calls as well as AppendText.
class NullRTFText : public NullRTFTextAttributes, public virtual IRTFText
{
public:
    QString GetText() override { return {}; }
    void SetText(const QString &) override {}
    void AddTab() override {}
    void AddTabs(qint32) override {}
    void AddLineBreak() override {}
    void AppendText(const QString &) override {}
    void AddNonBreakingSpace() override {}
    void AddEmDash() override {}
    void AddEnDash() override {}
    void AddNonBreakingHyphen() override {}
    void AddOptionalHyphen() override {}
    void AddSignC() override {}
    void AddSignR() override {}
    void AddSignTM() override {}
};

// Base is the interface to be implemented, and it must itself offer the paragraph operations,
// because the bodies below are marked override. Passing it as a parameter lets cells and tables
// reuse these bodies while still being an IRTFCell or IRTFTable.
template <class Base>
class NullRTFParagraphOf : public NullRTFAlignment, public NullRTFTextAttributes, public virtual Base
{
public:
    TRTFPtr<IRTFText> GetTexts(qint32) override { return nullptr; }
    void SetTexts(qint32, IRTFText *) override {}
    TRTFPtr<IRTFText> AddText() override { return nullptr; }
    void AddTab() override {}
    void AddTabs(qint32) override {}
    void AddLineBreak() override {}
    double GetSpaceBefore() override { return 0; }
    void SetSpaceBefore(double) override {}
    double GetSpaceAfter() override { return 0; }
    void SetSpaceAfter(double) override {}
    bool GetKeepWithNext() override { return false; }
    void SetKeepWithNext(bool) override {}
    bool GetKeepTogether() override { return false; }
    void SetKeepTogether(bool) override {}
    // Agrees with the null from GetTexts: a loop up to the count never runs. Overriding GetTexts
    // alone leaves such a loop empty, so the two are overridden together.
    qint32 GetTextCount() override { return 0; }
    TRTFPtr<IRTFTable> GetAsTable() override { return nullptr; }
    bool GetIsHeader() override { return false; }
    void SetIsHeader(bool) override {}
    bool GetIsTOCHolder() override { return false; }
    void SetIsTOCHolder(bool) override {}
    bool IsTable() override { return false; }
    bool IsConventionalTable() override { return false; }
    TRTFPtr<IRTFDocument> GetDocument() override { return nullptr; }
};

using NullRTFParagraph = NullRTFParagraphOf<IRTFParagraph>;

// A cell that belongs to no table: it has no neighbours, no row and no position, and its borders
// have zero width.
class NullRTFCell : public NullRTFParagraphOf<IRTFCell>
{
public:
    double GetCellWidth() override { return 0; }
    void SetCellWidth(double) override {}
    double GetBorderTop() override { return 0; }
    void SetBorderTop(double) override {}
    double GetBorderLeft() override { return 0; }
    void SetBorderLeft(double) override {}
    double GetBorderBottom() override { return 0; }
    void SetBorderBottom(double) override {}
    double GetBorderRight() override { return 0; }
    void SetBorderRight(double) override {}
    TRTFLinkUpType GetLinkUp() override { return luNone; }
    void SetLinkUp(TRTFLinkUpType) override {}
    TRTFLinkRightType GetLinkRight() override { return lrNone; }
    void SetLinkRight(TRTFLinkRightType) override {}
    qint32 GetCellColor() override { return 0; }
    void SetCellColor(qint32) override {}
    bool GetRotate() override { return false; }
    void SetRotate(bool) override {}
    qint32 GetLevel() override { return 0; }
    void SetLevel(qint32) override {}
    // The lookups report failure through the return value and leave the reference argument as it
    // was. A pointer that was already filled before the call therefore keeps its old object, and
    // only the returned code tells the caller that nothing was found.
    qint32 GetRow(TRTFPtr<IRTFRow> &) override { return kRTFFailed; }
    qint32 GetTable(TRTFPtr<IRTFTable> &) override { return kRTFFailed; }
    qint32 GetLeftCell(TRTFPtr<IRTFCell> &) override { return kRTFFailed; }
    qint32 GetRightCell(TRTFPtr<IRTFCell> &) override { return kRTFFailed; }
    qint32 GetUpperCell(TRTFPtr<IRTFCell> &) override { return kRTFFailed; }
    qint32 GetLowerCell(TRTFPtr<IRTFCell> &) override { return kRTFFailed; }
    // Minus one lies outside the zero-based indices, so a detached cell cannot be mistaken for the
    // first one, at 0.
    qint32 GetRowIndex() override { return -1; }
    qint32 GetColIndex() override { return -1; }
    TRTFVertAlignment GetVertAlignment() override { return rvaTop; }
    void SetVertAlignment(TRTFVertAlignment) override {}
};

// Uses neither mixin, as a row here is only a counted list of cells. The count of 0 and the null
// cells go together, so an override of one normally needs the other.
class NullRTFRow : public virtual IRTFRow
{
public:
    qint32 Count() override { return 0; }
    TRTFPtr<IRTFCell> GetCells(qint32) override { return nullptr; }
};

// Adds the table layout to the paragraph answers. The column and row counts are independent
// constants: SetBodyRows(3) leaves GetBodyRows() at 0 and creates no rows, so GetRows(0) is still
// null.
class NullRTFTable : public NullRTFParagraphOf<IRTFTable>
{
public:
    TRTFTableKind GetTableKind() override { return tkConventional; }
    void SetTableKind(TRTFTableKind) override {}
    qint32 GetTableIndex() override { return -1; }
    qint32 GetTableNumber() override { return -1; }
    qint32 GetColCount() override { return 0; }
    void SetColCount(qint32) override {}
    qint32 GetFixedCols() override { return 0; }
    void SetFixedCols(qint32) override {}
    qint32 GetPreCols() override { return 0; }
    void SetPreCols(qint32) override {}
    qint32 GetPostCols() override { return 0; }
    void SetPostCols(qint32) override {}
    qint32 GetColsPerPeriod() override { return 0; }
    void SetColsPerPeriod(qint32) override {}
    qint32 GetStdCols() override { return 0; }
    void SetStdCols(qint32) override {}
    qint32 GetFixedRows() override { return 0; }
    void SetFixedRows(qint32) override {}
    qint32 GetBodyRows() override { return 0; }
    void SetBodyRows(qint32) override {}
    qint32 GetFooterRows() override { return 0; }
    void SetFooterRows(qint32) override {}
    bool GetAutoLinkHorz() override { return false; }
    void SetAutoLinkHorz(bool) override {}
    bool GetAutoLinkVert() override { return false; }
    void SetAutoLinkVert(bool) override {}
    bool GetAutoAllignCells() override { return false; }
    void SetAutoAllignCells(bool) override {}
    TRTFPtr<IRTFRow> GetRows(qint32) override { return nullptr; }
    TRTFPtr<IRTFCell> GetCells(qint32, qint32) override { return nullptr; }
    void LinkHorz() override {}
    void LinkVert() override {}
    qint32 GetColumnsOnPage() override { return 0; }
    void SetColumnsOnPage(qint32) override {}
    // The four width getters ignore the column index and what was set: after SetFixedColWidth(0,
    // 5), GetFixedColWidth(0) is still -1. This differs from the zero counts above, so a caller
    // can tell it from a width of 0.
    qint32 GetFixedColWidth(qint32) override { return -1; }
    void SetFixedColWidth(qint32, qint32) override {}
    qint32 GetPreColWidth(qint32) override { return -1; }
    void SetPreColWidth(qint32, qint32) override {}
    qint32 GetPostColWidth(qint32) override { return -1; }
    void SetPostColWidth(qint32, qint32) override {}
    qint32 GetStdColWidth(qint32) override { return -1; }
    void SetStdColWidth(qint32, qint32) override {}
    // Not zero like the other counts of the table, and not changed by SetPgBreakAfter.
    qint32 GetPgBreakAfter() override { return 10; }
    void SetPgBreakAfter(qint32) override {}
    bool GetSeparatePostCols() override { return false; }
    void SetSeparatePostCols(bool) override {}
    bool GetUseBoldBorders() override { return false; }
    void SetUseBoldBorders(bool) override {}
    bool GetAutoInitBorders() override { return false; }
    void SetAutoInitBorders(bool) override {}
    void ReCalculateTable() override {}
};

class NullRTFPicture : public NullRTFAlignment, public virtual IRTFPicture
{
public:
    void SetPictureHandle(quintptr, TRTFPictureType) override {}
    TRTFPictureType GetPictureKind() override { return rptNone; }
    // The scales are 100 while the picture's width and height are 0, so a size computed from them
    // stays 0, yet dividing by a scale is defined.
    qint32 GetScaleX() override { return 100; }
    qint32 GetScaleY() override { return 100; }
    void SetScaleX(qint32) override {}
    void SetScaleY(qint32) override {}
    // The same answer for whichever side the index names, and still -1 after SetCrop.
    double GetCrop(qint32) override { return -1; }
    void SetCrop(qint32, double) override {}
    TPictureSaveType GetSaveType() override { return pstEMBED; }
    void SetSaveType(TPictureSaveType) override {}
    TRTFPtr<IRTFDocument> GetDocument() override { return nullptr; }
    QString GetPicturePath() override { return {}; }
    qint32 GetPictureWidth() override { return 0; }
    void SetPictureWidth(qint32) override {}
    qint32 GetPictureHeight() override { return 0; }
    void SetPictureHeight(qint32) override {}
    qint32 GetModificator() override { return 0; }
    void SetModificator(qint32) override {}
};

class NullRTFDocument : public NullRTFAlignment, public NullRTFTextAttributes, public virtual IRTFDocument
{
public:
    QString GetName() override { return {}; }
    void SetName(const QString &) override {}
    TRTFPtr<IRTFParagraph> GetParagraphs(qint32) override { return nullptr; }
    void SetParagraphs(qint32, IRTFParagraph *) override {}
    TRTFPtr<IRTFParagraph> AddParagraph() override { return nullptr; }
    TRTFPtr<IRTFTable> AddTable() override { return nullptr; }
    TRTFPtr<IRTFPicture> AddPicture() override { return nullptr; }
    qint32 GetOwnIndex() override { return -1; }
    TRTFPtr<IRTFExport> GetExport() override { return nullptr; }
    qint32 GetCount() override { return 0; }
    TRTFOrientation GetOrientation() override { return roPortrait; }
    void SetOrientation(TRTFOrientation) override {}
    // A constant, not tied to the counting that the deriving class supplies; unless this is
    // overridden too, it reports 0 however many references are held.
    qint32 GetReferenceCount() override { return 0; }
    bool GetNotNumberedTables() override { return false; }
};

class NullRTFExport : public NullRTFAlignment, public NullRTFTextAttributes, public virtual IRTFExport
{
public:
    TRTFPtr<IRTFDocument> GetDocuments(qint32) override { return nullptr; }
    void SetDocuments(qint32, IRTFDocument *) override {}
    TRTFPtr<IRTFDocument> AddDocument() override { return nullptr; }
    // Produces no output and returns 0 whatever was set before, so a test learns that the export
    // was started only by overriding this.
    qint32 Execute() override { return 0; }
    qint32 GetReferenceCount() override { return 0; }
    void SetDocViewKind(TRTFDocViewKind) override {}
    void SetHeader(const QString &) override {}
    qint32 GetDocCount() override { return 0; }
    qint32 GetHeaderColor() override { return 0; }
    void SetHeaderColor(qint32) override {}
    // Has no effect on GetUnits, which comes from the alignment mixin and goes on answering
    // ruCentimeters.
    void SetUnits(TRTFUnits) override {}
    bool GetUseHeader() override { return false; }
    void SetUseHeader(bool) override {}
    bool GetUseFooter() override { return false; }
    void SetUseFooter(bool) override {}
    bool GetAutoShowWord() override { return false; }
    void SetAutoShowWord(bool) override {}
    double GetBottomMargin() override { return 0; }
    void SetBottomMargin(double) override {}
    double GetLeftMargin() override { return 0; }
    void SetLeftMargin(double) override {}
    double GetRightMargin() override { return 0; }
    void SetRightMargin(double) override {}
    double GetTopMargin() override { return 0; }
    void SetTopMargin(double) override {}
    double GetGutter() override { return 0; }
    void SetGutter(double) override {}
    TRTFOrientation GetOrientation() override { return roPortrait; }
    void SetOrientation(TRTFOrientation) override {}
    TRTFExportType GetExportType() override { return etCommon; }
    void SetExportType(TRTFExportType) override {}
    bool GetColorPrinter() override { return false; }
    void SetColorPrinter(bool) override {}
    // The one flag in these classes that reads true by default; SetHtmlHidden(false) does not
    // change it.
    bool GetHtmlHidden() override { return true; }
    void SetHtmlHidden(bool) override {}
    bool GetNotNumberedTables() override { return false; }
    void SetNotNumberedTables(bool) override {}
    double GetSingleBorderWidth() override { return 0; }
};
