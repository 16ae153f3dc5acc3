#pragma once
// The document interfaces between the program and its two document
// libraries ("libPlessa.so" writes DOCX, "libSorvane.so" RTF and HTML), as
// both sides see them: the enumerations, the reference-counted document
// objects (export, document, paragraph, text, table, row, cell, picture)
// and the one entry point with its records. Header-only: the libraries
// include it too.
//
// Every object is owned through its reference count. An operation that
// returns an object hands the caller a reference of its own, held in a
// TRTFPtr, which releases it when it goes. Nothing of a library may outlive
// the library's binding: the program releases every reference before it lets
// the library go.
//
// Lengths are in the export's current unit (centimetres unless the caller
// changes it), colours RGB (red in the low byte), texts QString.

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <type_traits>
#include <utility>

QT_FORWARD_DECLARE_CLASS(QWidget)

// Enumerated values cross the interfaces as 32-bit integers; a library
// checks the range of every value it is handed.
enum TRTFExportType : qint32 { etCommon, etGraphic, etResume };
enum TRTFObjectType : qint32 {
    rptObject, rptExport, rptDocument, rptParagraph, rptUserTags, rptText, rptTable, rptRow, rptCell, rtpPicture
};
enum TRTFUnits : qint32 { ruTwips, ruCentimeters, ruInches };
enum TRTFOrientation : qint32 { roPortrait, roLandscape };
enum TRTFHorzAlignment : qint32 { rhaLeft, rhaRight, rhaJustified, rhaCentered };
enum TRTFVertAlignment : qint32 { rvaTop, rvaBottom, rvaCentered };
enum TRTFNotesPlacement : qint32 { rfnpEndnotes, rfnpEnddoc, rfnpFtnTj, rfnpFtnBj };
enum TRTFDocViewKind : qint32 { dvkNone, dvkPageLayout, dvkOutline, dvkMasterDoc, dvkNormalView, dvkOnlineLayout };
enum TRTFTableKind : qint32 { tkConventional, tkHelper };
enum TPermissionType : qint32 { ptNone, ptOverWrite, ptAppend };
enum TRTFLinkUpType : qint32 { luNone, luRoot, luMerge };
enum TRTFLinkRightType : qint32 { lrNone, lrRoot, lrMerge };
enum TRTFPictureType : qint32 { rptNone, rptBitmap, rptIcon, rptMetaFile, rptJpeg, rptPng };
enum TPictureSaveType : qint32 { pstEMBED, pstLINK };

// The answer of an operation that found nothing to do (a cell without a
// neighbour) and of Execute when the user cancelled.
inline constexpr qint32 kRTFFailed = qint32(0x80004005u);

// The reference count every document object carries.
class IRTFUnknown
{
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;

protected:
    // Objects go through Release only.
    virtual ~IRTFUnknown() = default;
};

// The one owning pointer of document objects: holds one reference.
template <class T>
class TRTFPtr
{
public:
    TRTFPtr() = default;
    TRTFPtr(std::nullptr_t) {}
    // Adopts a reference the caller was handed (an entry point's out value).
    static TRTFPtr Adopt(T *Object)
    {
        TRTFPtr p;
        p.m_object = Object;
        return p;
    }
    // Takes a reference of its own.
    explicit TRTFPtr(T *Object) : m_object(Object)
    {
        if (m_object)
            m_object->AddRef();
    }
    TRTFPtr(const TRTFPtr &Other) : TRTFPtr(Other.m_object) {}
    TRTFPtr(TRTFPtr &&Other) noexcept : m_object(std::exchange(Other.m_object, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U *, T *>
    TRTFPtr(TRTFPtr<U> Other) : m_object(Other.Detach())
    {
    }
    TRTFPtr &operator=(TRTFPtr Other) noexcept
    {
        std::swap(m_object, Other.m_object);
        return *this;
    }
    ~TRTFPtr() { Reset(); }

    void Reset()
    {
        if (T *object = std::exchange(m_object, nullptr))
            object->Release();
    }
    // Hands the reference over to the caller.
    [[nodiscard]] T *Detach() { return std::exchange(m_object, nullptr); }
    T *Get() const { return m_object; }
    T *operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T *m_object = nullptr;
};

class IRTFExport;
class IRTFDocument;
class IRTFParagraph;
class IRTFText;
class IRTFTable;
class IRTFRow;
class IRTFCell;
class IRTFPicture;

// The interfaces share their common operations through virtual bases, so
// that one object implements each of them once whatever interface it is
// reached through.

// Alignment and indents of a paragraph-like object, and the working area
// of the page it stands on.
class IRTFAlignment : public virtual IRTFUnknown
{
public:
    virtual TRTFHorzAlignment GetHorzAlignment() = 0;
    // A value outside the enumeration stores rhaLeft.
    virtual void SetHorzAlignment(TRTFHorzAlignment Value) = 0;
    virtual double GetLeftIndent() = 0;
    virtual void SetLeftIndent(double Value) = 0;
    virtual double GetRightIndent() = 0;
    virtual void SetRightIndent(double Value) = 0;
    // Negative: a hanging indent.
    virtual double GetFirstLineIndent() = 0;
    virtual void SetFirstLineIndent(double Value) = 0;
    // The paper less the margins, gutter and the object's own indents.
    virtual double GetWorkWidth() = 0;
    virtual double GetWorkHeight() = 0;
    virtual TRTFUnits GetUnits() = 0;
};

// The text attributes of a run, and of the export, documents and
// paragraphs, whose attributes the objects added to them later start with.
class IRTFTextAttributes : public virtual IRTFUnknown
{
public:
    virtual QString GetFontName() = 0;
    virtual void SetFontName(const QString &Value) = 0;
    // RGB, red in the low byte; 0 is automatic.
    virtual qint32 GetTextColor() = 0;
    virtual void SetTextColor(qint32 Value) = 0;
    virtual bool GetBold() = 0;
    virtual void SetBold(bool Value) = 0;
    virtual bool GetItalic() = 0;
    virtual void SetItalic(bool Value) = 0;
    virtual bool GetUnderline() = 0;
    virtual void SetUnderline(bool Value) = 0;
    // Whole points.
    virtual qint32 GetFontSize() = 0;
    virtual void SetFontSize(qint32 Value) = 0;
};

// A run of text with one set of attributes. The text is plain text in which
// U+0009 is a tab, U+000A a line break, U+000C a page break, U+0011 an en
// dash, U+0012 an em dash, U+0013 a no-break space, U+0014 a no-break
// hyphen and U+0015 an optional hyphen.
class IRTFText : public virtual IRTFTextAttributes
{
public:
    virtual QString GetText() = 0;
    // "&nbsp;" (when written so in small letters) becomes U+0013.
    virtual void SetText(const QString &Value) = 0;
    virtual void AddTab() = 0;
    // Fewer than 1 appends one.
    virtual void AddTabs(qint32 Count) = 0;
    virtual void AddLineBreak() = 0;
    virtual void AppendText(const QString &Value) = 0;
    virtual void AddNonBreakingSpace() = 0;
    virtual void AddEmDash() = 0;
    virtual void AddEnDash() = 0;
    virtual void AddNonBreakingHyphen() = 0;
    virtual void AddOptionalHyphen() = 0;
    virtual void AddSignC() = 0;
    virtual void AddSignR() = 0;
    virtual void AddSignTM() = 0;
};

// A paragraph; tables and cells are paragraphs too.
class IRTFParagraph : public virtual IRTFAlignment, public virtual IRTFTextAttributes
{
public:
    // Null outside the runs.
    virtual TRTFPtr<IRTFText> GetTexts(qint32 Index) = 0;
    // The given run takes the place of the run at the index.
    virtual void SetTexts(qint32 Index, IRTFText *Value) = 0;
    virtual TRTFPtr<IRTFText> AddText() = 0;
    // These three append to the last run, and do nothing without one.
    virtual void AddTab() = 0;
    virtual void AddTabs(qint32 Count) = 0;
    virtual void AddLineBreak() = 0;
    virtual double GetSpaceBefore() = 0;
    virtual void SetSpaceBefore(double Value) = 0;
    virtual double GetSpaceAfter() = 0;
    virtual void SetSpaceAfter(double Value) = 0;
    virtual bool GetKeepWithNext() = 0;
    virtual void SetKeepWithNext(bool Value) = 0;
    virtual bool GetKeepTogether() = 0;
    virtual void SetKeepTogether(bool Value) = 0;
    virtual qint32 GetTextCount() = 0;
    // Null when the paragraph is no table.
    virtual TRTFPtr<IRTFTable> GetAsTable() = 0;
    // A heading for the table of contents; tables and cells are never one.
    virtual bool GetIsHeader() = 0;
    virtual void SetIsHeader(bool Value) = 0;
    // The table of contents follows this paragraph.
    virtual bool GetIsTOCHolder() = 0;
    virtual void SetIsTOCHolder(bool Value) = 0;
    virtual bool IsTable() = 0;
    virtual bool IsConventionalTable() = 0;
    // The document the paragraph stands in; null when none.
    virtual TRTFPtr<IRTFDocument> GetDocument() = 0;
};

// A cell of a table row. Setting a link switches the table's automatic
// linking in that direction off. The neighbours answer kRTFFailed (and a
// null cell) where there is none.
class IRTFCell : public virtual IRTFParagraph
{
public:
    virtual double GetCellWidth() = 0;
    virtual void SetCellWidth(double Value) = 0;
    // 0: no border.
    virtual double GetBorderTop() = 0;
    virtual void SetBorderTop(double Value) = 0;
    virtual double GetBorderLeft() = 0;
    virtual void SetBorderLeft(double Value) = 0;
    virtual double GetBorderBottom() = 0;
    virtual void SetBorderBottom(double Value) = 0;
    virtual double GetBorderRight() = 0;
    virtual void SetBorderRight(double Value) = 0;
    virtual TRTFLinkUpType GetLinkUp() = 0;
    virtual void SetLinkUp(TRTFLinkUpType Value) = 0;
    virtual TRTFLinkRightType GetLinkRight() = 0;
    virtual void SetLinkRight(TRTFLinkRightType Value) = 0;
    // Shading; 0 is none.
    virtual qint32 GetCellColor() = 0;
    virtual void SetCellColor(qint32 Value) = 0;
    // Text running bottom to top.
    virtual bool GetRotate() = 0;
    virtual void SetRotate(bool Value) = 0;
    virtual qint32 GetLevel() = 0;
    virtual void SetLevel(qint32 Value) = 0;
    virtual qint32 GetRow(TRTFPtr<IRTFRow> &Row) = 0;
    virtual qint32 GetTable(TRTFPtr<IRTFTable> &Table) = 0;
    virtual qint32 GetLeftCell(TRTFPtr<IRTFCell> &Cell) = 0;
    virtual qint32 GetRightCell(TRTFPtr<IRTFCell> &Cell) = 0;
    virtual qint32 GetUpperCell(TRTFPtr<IRTFCell> &Cell) = 0;
    virtual qint32 GetLowerCell(TRTFPtr<IRTFCell> &Cell) = 0;
    // -1 without a table.
    virtual qint32 GetRowIndex() = 0;
    virtual qint32 GetColIndex() = 0;
    virtual TRTFVertAlignment GetVertAlignment() = 0;
    virtual void SetVertAlignment(TRTFVertAlignment Value) = 0;
};

class IRTFRow : public virtual IRTFUnknown
{
public:
    virtual qint32 Count() = 0;
    // Null outside the row.
    virtual TRTFPtr<IRTFCell> GetCells(qint32 Index) = 0;
};

// A table: the columns run fixed, pre, standard (ColsPerPeriod per period),
// post; setting any of those counts sets ColCount to their total. Column
// widths are relative weights, which the library turns into lengths.
class IRTFTable : public virtual IRTFParagraph
{
public:
    virtual TRTFTableKind GetTableKind() = 0;
    virtual void SetTableKind(TRTFTableKind Value) = 0;
    // Among the conventional tables of its document, from 0.
    virtual qint32 GetTableIndex() = 0;
    // Among the conventional tables of the whole export, from 0.
    virtual qint32 GetTableNumber() = 0;
    virtual qint32 GetColCount() = 0;
    virtual void SetColCount(qint32 Value) = 0;
    virtual qint32 GetFixedCols() = 0;
    virtual void SetFixedCols(qint32 Value) = 0;
    virtual qint32 GetPreCols() = 0;
    virtual void SetPreCols(qint32 Value) = 0;
    virtual qint32 GetPostCols() = 0;
    virtual void SetPostCols(qint32 Value) = 0;
    virtual qint32 GetColsPerPeriod() = 0;
    virtual void SetColsPerPeriod(qint32 Value) = 0;
    // The number of periods.
    virtual qint32 GetStdCols() = 0;
    virtual void SetStdCols(qint32 Value) = 0;
    virtual qint32 GetFixedRows() = 0;
    virtual void SetFixedRows(qint32 Value) = 0;
    virtual qint32 GetBodyRows() = 0;
    virtual void SetBodyRows(qint32 Value) = 0;
    virtual qint32 GetFooterRows() = 0;
    virtual void SetFooterRows(qint32 Value) = 0;
    virtual bool GetAutoLinkHorz() = 0;
    virtual void SetAutoLinkHorz(bool Value) = 0;
    virtual bool GetAutoLinkVert() = 0;
    virtual void SetAutoLinkVert(bool Value) = 0;
    virtual bool GetAutoAllignCells() = 0;
    virtual void SetAutoAllignCells(bool Value) = 0;
    // Null outside the table.
    virtual TRTFPtr<IRTFRow> GetRows(qint32 Index) = 0;
    virtual TRTFPtr<IRTFCell> GetCells(qint32 Row, qint32 Column) = 0;
    virtual void LinkHorz() = 0;
    virtual void LinkVert() = 0;
    // The columns one part of a wide table holds on its page.
    virtual qint32 GetColumnsOnPage() = 0;
    virtual void SetColumnsOnPage(qint32 Value) = 0;
    // -1 outside the group; setting outside it is ignored.
    virtual qint32 GetFixedColWidth(qint32 Index) = 0;
    virtual void SetFixedColWidth(qint32 Index, qint32 Value) = 0;
    virtual qint32 GetPreColWidth(qint32 Index) = 0;
    virtual void SetPreColWidth(qint32 Index, qint32 Value) = 0;
    virtual qint32 GetPostColWidth(qint32 Index) = 0;
    virtual void SetPostColWidth(qint32 Index, qint32 Value) = 0;
    // A column within one period.
    virtual qint32 GetStdColWidth(qint32 Index) = 0;
    virtual void SetStdColWidth(qint32 Index, qint32 Value) = 0;
    virtual qint32 GetPgBreakAfter() = 0;
    // Below 1 stores 10.
    virtual void SetPgBreakAfter(qint32 Value) = 0;
    virtual bool GetSeparatePostCols() = 0;
    virtual void SetSeparatePostCols(bool Value) = 0;
    virtual bool GetUseBoldBorders() = 0;
    virtual void SetUseBoldBorders(bool Value) = 0;
    virtual bool GetAutoInitBorders() = 0;
    virtual void SetAutoInitBorders(bool Value) = 0;
    // Lays the table out now, as writing does.
    virtual void ReCalculateTable() = 0;
};

// A picture paragraph; the caller stores the image at GetPicturePath.
class IRTFPicture : public virtual IRTFAlignment
{
public:
    // A zero handle clears the kind and keeps the handle.
    virtual void SetPictureHandle(quintptr Handle, TRTFPictureType Kind) = 0;
    virtual TRTFPictureType GetPictureKind() = 0;
    // Percent.
    virtual qint32 GetScaleX() = 0;
    virtual qint32 GetScaleY() = 0;
    virtual void SetScaleX(qint32 Value) = 0;
    virtual void SetScaleY(qint32 Value) = 0;
    // Sides: bit 1 << side (left, top, right, bottom); -1 when the sides differ.
    virtual double GetCrop(qint32 Sides) = 0;
    virtual void SetCrop(qint32 Sides, double Value) = 0;
    virtual TPictureSaveType GetSaveType() = 0;
    virtual void SetSaveType(TPictureSaveType Value) = 0;
    virtual TRTFPtr<IRTFDocument> GetDocument() = 0;
    virtual QString GetPicturePath() = 0;
    // Points.
    virtual qint32 GetPictureWidth() = 0;
    virtual void SetPictureWidth(qint32 Value) = 0;
    virtual qint32 GetPictureHeight() = 0;
    virtual void SetPictureHeight(qint32 Value) = 0;
    // The caller's tag.
    virtual qint32 GetModificator() = 0;
    virtual void SetModificator(qint32 Value) = 0;
};

// One report of an export: paragraphs, tables and pictures in order.
class IRTFDocument : public virtual IRTFAlignment, public virtual IRTFTextAttributes
{
public:
    virtual QString GetName() = 0;
    virtual void SetName(const QString &Value) = 0;
    // The item at the index when it is a paragraph (tables are), else null.
    virtual TRTFPtr<IRTFParagraph> GetParagraphs(qint32 Index) = 0;
    virtual void SetParagraphs(qint32 Index, IRTFParagraph *Value) = 0;
    virtual TRTFPtr<IRTFParagraph> AddParagraph() = 0;
    virtual TRTFPtr<IRTFTable> AddTable() = 0;
    virtual TRTFPtr<IRTFPicture> AddPicture() = 0;
    // -1 without an export.
    virtual qint32 GetOwnIndex() = 0;
    virtual TRTFPtr<IRTFExport> GetExport() = 0;
    // The number of items.
    virtual qint32 GetCount() = 0;
    virtual TRTFOrientation GetOrientation() = 0;
    virtual void SetOrientation(TRTFOrientation Value) = 0;
    virtual qint32 GetReferenceCount() = 0;
    // The export's setting.
    virtual bool GetNotNumberedTables() = 0;
};

// The whole export: its page, its documents, and the writing of the target.
class IRTFExport : public virtual IRTFAlignment, public virtual IRTFTextAttributes
{
public:
    // Null outside the documents.
    virtual TRTFPtr<IRTFDocument> GetDocuments(qint32 Index) = 0;
    virtual void SetDocuments(qint32 Index, IRTFDocument *Value) = 0;
    // The new document starts with the attributes of the one before it.
    virtual TRTFPtr<IRTFDocument> AddDocument() = 0;
    // 0 written, 1 an error was shown, kRTFFailed the user cancelled.
    virtual qint32 Execute() = 0;
    virtual qint32 GetReferenceCount() = 0;
    virtual void SetDocViewKind(TRTFDocViewKind Value) = 0;
    // The page header text.
    virtual void SetHeader(const QString &Value) = 0;
    virtual qint32 GetDocCount() = 0;
    virtual qint32 GetHeaderColor() = 0;
    virtual void SetHeaderColor(qint32 Value) = 0;
    virtual void SetUnits(TRTFUnits Value) = 0;
    virtual bool GetUseHeader() = 0;
    virtual void SetUseHeader(bool Value) = 0;
    virtual bool GetUseFooter() = 0;
    virtual void SetUseFooter(bool Value) = 0;
    // Open the finished document with the application registered for it.
    virtual bool GetAutoShowWord() = 0;
    virtual void SetAutoShowWord(bool Value) = 0;
    virtual double GetBottomMargin() = 0;
    virtual void SetBottomMargin(double Value) = 0;
    virtual double GetLeftMargin() = 0;
    virtual void SetLeftMargin(double Value) = 0;
    virtual double GetRightMargin() = 0;
    virtual void SetRightMargin(double Value) = 0;
    virtual double GetTopMargin() = 0;
    virtual void SetTopMargin(double Value) = 0;
    virtual double GetGutter() = 0;
    virtual void SetGutter(double Value) = 0;
    // Handed to the next document added.
    virtual TRTFOrientation GetOrientation() = 0;
    virtual void SetOrientation(TRTFOrientation Value) = 0;
    virtual TRTFExportType GetExportType() = 0;
    virtual void SetExportType(TRTFExportType Value) = 0;
    virtual bool GetColorPrinter() = 0;
    virtual void SetColorPrinter(bool Value) = 0;
    virtual bool GetHtmlHidden() = 0;
    virtual void SetHtmlHidden(bool Value) = 0;
    virtual bool GetNotNumberedTables() = 0;
    virtual void SetNotNumberedTables(bool Value) = 0;
    // A single border in the current unit.
    virtual double GetSingleBorderWidth() = 0;
};

// ---- the entry point -------------------------------------------------------------------

// The libraries' files, looked for in the library folder only.
inline constexpr char kDocxLibraryName[] = "libPlessa.so";
inline constexpr char kRtfLibraryName[] = "libSorvane.so";
inline constexpr char kGetRTFExportEntry[] = "GetRTFExport";

// The target file of an export. The records cross in the process's own
// layout; the library checks the size field before it reads anything.
struct TRTFFileParams {
    quint32 Size;                // sizeof(TRTFFileParams)
    const char16_t *FileName;    // zero-terminated
    qint16 ShowAppend;           // always -1
    qint16 Permission;           // a TPermissionType
};

struct TRTFExportParams {
    quint32 Size;                // sizeof(TRTFExportParams)
    QWidget *Handle;             // the main window: parent of the library's dialogs
    const char16_t *RegKey;      // the program's settings root, zero-terminated
    const TRTFFileParams *FileParams; // null when no file is given
};

static_assert(std::is_standard_layout_v<TRTFFileParams> && std::is_trivially_copyable_v<TRTFFileParams>);
static_assert(std::is_standard_layout_v<TRTFExportParams> && std::is_trivially_copyable_v<TRTFExportParams>);

// What a library checks before it reads a record.
inline bool IsRTFExportParams(const TRTFExportParams *P)
{
    return P != nullptr && P->Size == sizeof(TRTFExportParams) &&
           (P->FileParams == nullptr || P->FileParams->Size == sizeof(TRTFFileParams));
}

// The types by which the program calls the entries it looks up by name; each
// library declares and exports its entries itself and checks them against
// these types.
//
// The exporter for the parameters: 0 and a reference in *Exporter on
// success, 1 when the parameters are missing or wrong or no exporter could
// be made (*Exporter then null).
using TGetRTFExportProc = qint32 (*)(const TRTFExportParams *Params, IRTFExport **Exporter);
