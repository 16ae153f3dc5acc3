#pragma once
// The document interfaces between the program and its two document
// libraries ("libPlessa.so" writes DOCX, "libSorvane.so" RTF and HTML), as
// both sides see them: the enumerations, the reference-counted document
// objects (export, document, paragraph, text, table, row, cell) and the one
// entry point with its records. Header-only: the libraries include it too.
//
// Every object is owned through its reference count. An operation that
// returns an object hands the caller a reference of its own, held in a
// TRTFPtr, which releases it when it goes. Nothing of a library may outlive
// the library's binding: the program releases every reference before it lets
// the library go.
//
// Lengths are centimetres, colours RGB (red in the low byte), texts QString.

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <type_traits>
#include <utility>

QT_FORWARD_DECLARE_CLASS(QWidget)

enum TRTFUnits : qint32 { ruTwips, ruCentimeters, ruInches };
enum TRTFOrientation : qint32 { roPortrait, roLandscape };
enum TRTFHorzAlignment : qint32 { rhaLeft, rhaRight, rhaJustified, rhaCentered };
enum TRTFVertAlignment : qint32 { rvaTop, rvaBottom, rvaCentered };
enum TRTFTableKind : qint32 { tkConventional, tkHelper };
enum TPermissionType : qint32 { ptNone, ptOverWrite, ptAppend };
enum TRTFLinkUpType : qint32 { luNone, luRoot, luMerge };
enum TRTFLinkRightType : qint32 { lrNone, lrRoot, lrMerge };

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

class IRTFText : public IRTFUnknown
{
public:
    virtual void SetFontName(const QString &Value) = 0;
    virtual void SetText(const QString &Value) = 0;
    virtual void SetBold(bool Value) = 0;
    virtual void SetItalic(bool Value) = 0;
    virtual void SetUnderline(bool Value) = 0;
    virtual void SetFontSize(qint32 Value) = 0;
    virtual void AddLineBreak() = 0;
    virtual void AppendText(const QString &Value) = 0;
};

// A paragraph; tables and cells are paragraphs too.
class IRTFParagraph : public IRTFUnknown
{
public:
    virtual void SetHorzAlignment(TRTFHorzAlignment Value) = 0;
    virtual void SetLeftIndent(double Value) = 0;
    virtual void SetFontName(const QString &Value) = 0;
    virtual void SetTextColor(qint32 Value) = 0;
    virtual TRTFPtr<IRTFText> AddText() = 0;
    virtual void AddLineBreak() = 0;
    virtual void SetBold(bool Value) = 0;
    virtual void SetFontSize(qint32 Value) = 0;
    virtual void SetSpaceBefore(double Value) = 0;
    virtual void SetKeepWithNext(bool Value) = 0;
    virtual void SetKeepTogether(bool Value) = 0;
    // A heading for the table of contents.
    virtual void SetIsHeader(bool Value) = 0;
    virtual void SetIsTOCHolder(bool Value) = 0;
    virtual bool IsConventionalTable() = 0;
    virtual TRTFPtr<IRTFDocument> Document() = 0;
};

class IRTFCell : public IRTFParagraph
{
public:
    // Setting a link switches the table's automatic linking in that direction off.
    virtual TRTFLinkUpType LinkUp() = 0;
    virtual void SetLinkUp(TRTFLinkUpType Value) = 0;
    virtual TRTFLinkRightType LinkRight() = 0;
    virtual void SetLinkRight(TRTFLinkRightType Value) = 0;
};

class IRTFRow : public IRTFUnknown
{
public:
    // Null outside the row.
    virtual TRTFPtr<IRTFCell> Cells(qint32 Index) = 0;
};

// A table: the columns run fixed, pre, standard (ColsPerPeriod per group),
// post; setting any of those counts sets ColCount to their total.
class IRTFTable : public IRTFParagraph
{
public:
    virtual void SetTableKind(TRTFTableKind Value) = 0;
    virtual qint32 ColCount() = 0;
    virtual void SetColCount(qint32 Value) = 0;
    virtual qint32 FixedCols() = 0;
    virtual void SetFixedCols(qint32 Value) = 0;
    virtual qint32 PreCols() = 0;
    virtual void SetPreCols(qint32 Value) = 0;
    virtual qint32 PostCols() = 0;
    virtual void SetPostCols(qint32 Value) = 0;
    virtual qint32 ColsPerPeriod() = 0;
    virtual void SetColsPerPeriod(qint32 Value) = 0;
    virtual qint32 StdCols() = 0;
    virtual void SetStdCols(qint32 Value) = 0;
    virtual qint32 FixedRows() = 0;
    virtual void SetFixedRows(qint32 Value) = 0;
    virtual qint32 BodyRows() = 0;
    virtual void SetBodyRows(qint32 Value) = 0;
    virtual qint32 FooterRows() = 0;
    virtual void SetFooterRows(qint32 Value) = 0;
    virtual bool AutoLinkHorz() = 0;
    virtual void SetAutoLinkHorz(bool Value) = 0;
    virtual bool AutoLinkVert() = 0;
    virtual void SetAutoLinkVert(bool Value) = 0;
    virtual bool AutoAllignCells() = 0;
    virtual void SetAutoAllignCells(bool Value) = 0;
    virtual TRTFPtr<IRTFRow> Rows(qint32 Index) = 0;
    virtual TRTFPtr<IRTFCell> Cell(qint32 Row, qint32 Column) = 0;
    virtual void SetColomnsOnPage(qint32 Value) = 0;
    // An index outside the fixed columns is ignored.
    virtual void SetFixedColsWidths(qint32 Index, qint32 Value) = 0;
    virtual void SetStdColsWidths(qint32 Index, qint32 Value) = 0;
    // 0 or less becomes 10.
    virtual void SetPgBreakAfter(qint32 Value) = 0;
    virtual void SetAutoInitBorders(bool Value) = 0;
};

class IRTFDocument : public IRTFUnknown
{
public:
    virtual void SetName(const QString &Value) = 0;
    virtual TRTFPtr<IRTFParagraph> Paragraphs(qint32 Index) = 0;
    virtual TRTFPtr<IRTFParagraph> AddParagraph() = 0;
    virtual TRTFPtr<IRTFTable> AddTable() = 0;
    virtual TRTFPtr<IRTFExport> Owner() = 0;
    virtual qint32 ParagraphCount() = 0;
    virtual void SetOrientation(TRTFOrientation Value) = 0;
    // The exporter's setting.
    virtual bool TablesNotNumbered() = 0;
};

class IRTFExport : public IRTFUnknown
{
public:
    virtual TRTFPtr<IRTFDocument> Documents(qint32 Index) = 0;
    virtual TRTFPtr<IRTFDocument> AddDocument() = 0;
    // 1: finished with errors.
    virtual qint32 Execute() = 0;
    // The page header text.
    virtual void SetHeader(const QString &Value) = 0;
    virtual qint32 DocCount() = 0;
    virtual void SetUseHeader(bool Value) = 0;
    // Open the finished document with the application registered for it.
    virtual void SetAutoStart(bool Value) = 0;
    virtual void SetBottomMargin(double Value) = 0;
    virtual void SetLeftMargin(double Value) = 0;
    virtual void SetRightMargin(double Value) = 0;
    virtual void SetTopMargin(double Value) = 0;
    virtual void SetGutter(double Value) = 0;
    virtual void SetColorPrinter(bool Value) = 0;
    virtual bool NotNumberedTables() = 0;
    virtual void SetNotNumberedTables(bool Value) = 0;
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

extern "C" {
// The exporter for the parameters: 0 and a reference in *Exporter on
// success, 1 when the parameters are missing or wrong or no exporter could
// be made (*Exporter then null).
Q_DECL_EXPORT qint32 GetRTFExport(const TRTFExportParams *Params, IRTFExport **Exporter);
}
using TGetRTFExportProc = decltype(&GetRTFExport);
