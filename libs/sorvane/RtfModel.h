#pragma once
// The RTF library's document model: a tree of reference-counted nodes
// (export, documents, paragraphs, runs, tables, rows, cells, pictures) that
// implement the document interfaces, and each writes itself as RTF.
//
// A parent holds one reference to each child it lists and a caller holds its
// own through the interfaces; releasing the export frees every node no
// caller still holds, each once. Lengths are stored in twips; export-wide
// values live in the export, which every node reaches through its owners
// (a node without an export answers the defaults).

#include "core/Exceptions.h"
#include "core/OfficeConsts.h"
#include "officeentry/OfficeDesktop.h"
#include "officeentry/OfficeNodes.h"
#include "sorvane/RtfReaders.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>


class TRtfExport;
class TRtfDocument;
class TRtfTable;

// ---- the output --------------------------------------------------------------------------

// Appends text through the RTF text transformation. In text mode (the text
// of runs and of the page header) backslash and braces are escaped; in
// control mode they pass, so control words can be written. Characters
// Windows-1251 lacks are written as "\uN?".
void WriteRtfString(QByteArray &Out, QStringView Text, bool TextMode);
inline constexpr char kCrLf[] = "\r\n";
// A control word with its number and the blank after it ("\\fs16 "),
// appended in place: a cell of a table writes a dozen of them.
void AppendRtfWord(QByteArray &Out, const char *Name, int Value);

// ---- installed fonts ---------------------------------------------------------------------

// An installed font family and its family class (0 nil, 1 roman, 2 swiss,
// 3 modern, 4 script, 5 decor).
struct TRtfFontDesc {
    QString Name;
    int Family = 0;
};
// The fonts the font table accepts: Qt's font database while a GUI
// application runs, plus Arial, which every document names as font 0. A
// list set here replaces it for exports made afterwards; nullopt gives the
// default back.
std::vector<TRtfFontDesc> RtfInstalledFonts();
void SetRtfInstalledFonts(std::optional<std::vector<TRtfFontDesc>> Fonts);

class TRtfFontTable
{
public:
    explicit TRtfFontTable(std::vector<TRtfFontDesc> AllFonts) : m_AllFonts(std::move(AllFonts)) {}
    // The number of the font, added when installed; 0 for a font that is not.
    int AddFont(const QString &Name);
    // "???" outside the table.
    QString FontName(int Index) const;
    int Count() const { return int(m_Fonts.size()); }
    // The family class of the font at the number.
    int Family(int Index) const { return Index >= 0 && Index < Count() ? m_Fonts[std::size_t(Index)].Family : 0; }
    void Write(QByteArray &Out) const;
    // Lower case, a capital at the start and after every separator.
    static QString NormalizedName(const QString &Name);

private:
    std::vector<TRtfFontDesc> m_Fonts;
    std::vector<TRtfFontDesc> m_AllFonts;
};

// Colour n is entry n - 1; 0 is automatic, and black is never stored.
class TRtfColorTable
{
public:
    int AddColor(qint32 Color);
    qint32 Color(int Number) const;
    int Count() const { return int(m_Colors.size()); }
    void Write(QByteArray &Out) const;

private:
    std::vector<qint32> m_Colors;
};

// ---- nodes -------------------------------------------------------------------------------

class TRtfObject : public TOfficeNode<TRtfObject>
{
public:
    // Through the export's tables; without an export the node keeps its own
    // numbers, and answers "???" and automatic.
    QString FontNameAt(int Index) const override;
    int AddFont(const QString &Name) override;
    qint32 ColorAt(int Number) const override;
    int AddColor(qint32 Color) override;

    TRTFObjectType Kind() const { return m_Type; }
    // The export at the root; null when there is none.
    virtual TRtfExport *Manager() const;
    TRtfDocument *Document() const;

    virtual int PaperW() const;
    virtual int PaperH() const;
    TRTFUnits Units() const;
    int ToTwips(double Value) const;
    double FromTwips(int Twips) const;
    bool CanPrintColors() const;

    virtual void CopyAttributesFrom(const TRtfObject &Source);
    // Font and colour numbers through the maps (from the export's own
    // numbers to those of a file appended to), this node and all below it.
    virtual void Renumber(const std::vector<int> &Fonts, const std::vector<int> &Colors);
    virtual void SaveToStream(QByteArray &Out);
    void SaveChildren(QByteArray &Out);

    bool Bold() const { return m_bBold; }
    bool Italic() const { return m_bItalic; }
    bool Underline() const { return m_bUnderline; }
    int FontSize() const { return m_nFontSize; }

protected:
    explicit TRtfObject(TRTFObjectType Type) : m_Type(Type) {}
    ~TRtfObject() override;

    TRTFObjectType m_Type;
};

class TRtfAlignedObject : public TOfficeAligned<TRtfObject>
{
public:
    int GetPageWidth() const override;
    int GetPageHeight() const override;
    void CopyAttributesFrom(const TRtfObject &Source) override;

protected:
    using TOfficeAligned<TRtfObject>::TOfficeAligned;
    // "\ql " and its kin.
    const char *AlignmentWord() const;
};

class TRtfText final : public TOfficeTextRun<TRtfObject>
{
public:
    TRtfText() : TOfficeTextRun<TRtfObject>(rptText) {}

    void SetText(const QString &Value) override;
    void AppendText(const QString &Value) override;

    // Outside tables: the attributes that differ from the paragraph's, the
    // text, and the paragraph's attributes restored.
    void SaveToStream(QByteArray &Out) override;
    // In a cell: every attribute, then the text.
    void SaveInCell(QByteArray &Out);

private:
    ~TRtfText() override = default;
};

class TRtfParagraph : public TRtfAlignedObject, public virtual IRTFParagraph
{
public:
    TRtfParagraph() : TRtfParagraph(rptParagraph) {}

    TRTFPtr<IRTFText> GetTexts(qint32 Index) override;
    void SetTexts(qint32 Index, IRTFText *Value) override;
    TRTFPtr<IRTFText> AddText() override;
    void AddTab() override;
    void AddTabs(qint32 Count) override;
    void AddLineBreak() override;
    double GetSpaceBefore() override { return FromTwips(m_nSpaceBefore); }
    void SetSpaceBefore(double Value) override { m_nSpaceBefore = ToTwips(Value); }
    double GetSpaceAfter() override { return FromTwips(m_nSpaceAfter); }
    void SetSpaceAfter(double Value) override { m_nSpaceAfter = ToTwips(Value); }
    bool GetKeepWithNext() override { return m_bKeepWithNext; }
    void SetKeepWithNext(bool Value) override { m_bKeepWithNext = Value; }
    bool GetKeepTogether() override { return m_bKeepTogether; }
    void SetKeepTogether(bool Value) override { m_bKeepTogether = Value; }
    qint32 GetTextCount() override;
    TRTFPtr<IRTFTable> GetAsTable() override { return nullptr; }
    // This library writes neither headings nor a table of contents.
    bool GetIsHeader() override { return false; }
    void SetIsHeader(bool) override {}
    bool GetIsTOCHolder() override { return false; }
    void SetIsTOCHolder(bool) override {}
    bool IsTable() override { return false; }
    bool IsConventionalTable() override { return false; }
    TRTFPtr<IRTFDocument> GetDocument() override;

    TRtfText *Run(int Index) const;
    // The concatenated runs start with "Таблица" and a number; the
    // paragraph then takes its last run's font.
    bool IsTableNumCaption();
    void SetLinkedTable(TRtfTable *Table) { m_pLinkedTable = Table; }
    TRtfTable *LinkedTable() const { return m_pLinkedTable; }
    void CopyAttributesFrom(const TRtfObject &Source) override;
    void SaveToStream(QByteArray &Out) override;
    int SpaceBeforeTwips() const { return m_nSpaceBefore; }

protected:
    explicit TRtfParagraph(TRTFObjectType Type) : TRtfAlignedObject(Type) {}
    ~TRtfParagraph() override;
    void WriteProps(QByteArray &Out) const;

    TRtfTable *m_pLinkedTable = nullptr;
    int m_nSpaceAfter = 0;
    int m_nSpaceBefore = 0;
    bool m_bKeepWithNext = false;
    bool m_bKeepTogether = false;
};

class TRtfPicture final : public TRtfAlignedObject, public virtual IRTFPicture
{
public:
    TRtfPicture() : TRtfAlignedObject(rtpPicture) {}

    void SetPictureHandle(quintptr Handle, TRTFPictureType Kind) override;
    TRTFPictureType GetPictureKind() override { return m_eKind; }
    qint32 GetScaleX() override { return m_nScaleX; }
    qint32 GetScaleY() override { return m_nScaleY; }
    void SetScaleX(qint32 Value) override { m_nScaleX = Value; }
    void SetScaleY(qint32 Value) override { m_nScaleY = Value; }
    double GetCrop(qint32 Sides) override;
    void SetCrop(qint32 Sides, double Value) override;
    TPictureSaveType GetSaveType() override { return m_eSaveType; }
    void SetSaveType(TPictureSaveType Value) override;
    TRTFPtr<IRTFDocument> GetDocument() override;
    QString GetPicturePath() override;
    // Size and the caller's tag are not kept by this library.
    qint32 GetPictureWidth() override { return 0; }
    void SetPictureWidth(qint32) override {}
    qint32 GetPictureHeight() override { return 0; }
    void SetPictureHeight(qint32) override {}
    qint32 GetModificator() override { return 0; }
    void SetModificator(qint32) override {}

    int PictureNo() const { return m_nPictureNo; }
    void SetPictureNo(int Value) { m_nPictureNo = Value; }
    // The file name the picture's path ends with ("image3.png"); empty
    // without a kind.
    QString FileName() const;
    QString PathMade() const { return m_strPicturePath; }
    void SetSpaceBeforeTwips(int Value) { m_nSpaceBefore = Value; }
    void CopyAttributesFrom(const TRtfObject &Source) override;
    void SaveToStream(QByteArray &Out) override;

private:
    ~TRtfPicture() override = default;
    quintptr m_hHandle = 0;
    TRTFPictureType m_eKind = rptNone;
    TPictureSaveType m_eSaveType = pstLINK;
    int m_nScaleX = 100;
    int m_nScaleY = 100;
    int m_nCrop[4] = {0, 0, 0, 0};
    int m_nPictureNo = 0;
    int m_nSpaceBefore = 0;
    int m_nSpaceAfter = 0;
    bool m_bKeepWithNext = false;
    QString m_strPicturePath;
};

class TRtfDocument final : public TRtfAlignedObject, public virtual IRTFDocument
{
public:
    TRtfDocument() : TRtfAlignedObject(rptDocument) {}

    QString GetName() override { return m_strName; }
    void SetName(const QString &Value) override { m_strName = Value; }
    TRTFPtr<IRTFParagraph> GetParagraphs(qint32 Index) override;
    void SetParagraphs(qint32 Index, IRTFParagraph *Value) override;
    TRTFPtr<IRTFParagraph> AddParagraph() override;
    TRTFPtr<IRTFTable> AddTable() override;
    TRTFPtr<IRTFPicture> AddPicture() override;
    qint32 GetOwnIndex() override { return OwnIndex(); }
    TRTFPtr<IRTFExport> GetExport() override;
    qint32 GetCount() override { return Count(); }
    TRTFOrientation GetOrientation() override { return m_eOrientation; }
    void SetOrientation(TRTFOrientation Value) override;
    qint32 GetReferenceCount() override { return RefCount(); }
    bool GetNotNumberedTables() override;

    int PaperW() const override { return m_eOrientation == roLandscape ? 16838 : 11906; }
    int PaperH() const override { return m_eOrientation == roLandscape ? 11906 : 16838; }
    void CopyAttributesFrom(const TRtfObject &Source) override;
    // One section.
    void SaveToStream(QByteArray &Out) override;

private:
    ~TRtfDocument() override = default;
    QString m_strName;
    TRTFOrientation m_eOrientation = roPortrait;
};

class TRtfExport final : public TRtfAlignedObject, public virtual IRTFExport
{
public:
    // The notice closing the page header.
    static QString DefaultNotice();
    explicit TRtfExport(std::vector<TRtfFontDesc> Fonts = RtfInstalledFonts(), QString Notice = DefaultNotice());

    TRTFPtr<IRTFDocument> GetDocuments(qint32 Index) override;
    void SetDocuments(qint32 Index, IRTFDocument *Value) override;
    TRTFPtr<IRTFDocument> AddDocument() override;
    qint32 Execute() override;
    qint32 GetReferenceCount() override { return RefCount(); }
    void SetDocViewKind(TRTFDocViewKind Value) override;
    void SetHeader(const QString &Value) override { m_strHeader = Value; }
    qint32 GetDocCount() override { return Count(); }
    qint32 GetHeaderColor() override { return m_Colors.Color(m_nHeaderColorNo); }
    void SetHeaderColor(qint32 Value) override { m_nHeaderColorNo = m_Colors.AddColor(Value); }
    void SetUnits(TRTFUnits Value) override { m_eUnits = (Value < ruTwips || Value > ruInches) ? ruCentimeters : Value; }
    bool GetUseHeader() override { return m_bUseHeader; }
    void SetUseHeader(bool Value) override { m_bUseHeader = Value; }
    bool GetUseFooter() override { return m_bUseFooter; }
    void SetUseFooter(bool Value) override { m_bUseFooter = Value; }
    bool GetAutoShowWord() override { return m_bAutoShowWord; }
    void SetAutoShowWord(bool Value) override { m_bAutoShowWord = Value; }
    double GetBottomMargin() override { return FromTwips(m_nMargb); }
    void SetBottomMargin(double Value) override { m_nMargb = ToTwips(Value); }
    double GetLeftMargin() override { return FromTwips(m_nMargl); }
    void SetLeftMargin(double Value) override { m_nMargl = ToTwips(Value); }
    double GetRightMargin() override { return FromTwips(m_nMargr); }
    void SetRightMargin(double Value) override { m_nMargr = ToTwips(Value); }
    double GetTopMargin() override { return FromTwips(m_nMargt); }
    void SetTopMargin(double Value) override { m_nMargt = ToTwips(Value); }
    double GetGutter() override { return FromTwips(m_nGutter); }
    void SetGutter(double Value) override { m_nGutter = ToTwips(Value); }
    TRTFOrientation GetOrientation() override { return m_eOrientation; }
    void SetOrientation(TRTFOrientation Value) override;
    TRTFExportType GetExportType() override { return m_eExportType; }
    void SetExportType(TRTFExportType Value) override;
    bool GetColorPrinter() override { return m_bColorPrinter; }
    void SetColorPrinter(bool Value) override { m_bColorPrinter = Value; }
    // No HTML writer stands behind the library: HTML is never offered.
    bool GetHtmlHidden() override { return true; }
    void SetHtmlHidden(bool) override {}
    bool GetNotNumberedTables() override { return m_bNotNumberedTables; }
    void SetNotNumberedTables(bool Value) override { m_bNotNumberedTables = Value; }
    double GetSingleBorderWidth() override { return FromTwips(10); }

    TRtfExport *Manager() const override { return const_cast<TRtfExport *>(this); }
    TRTFUnits UnitsOwn() const { return m_eUnits; }
    int Margl() const { return m_nMargl; }
    int Margr() const { return m_nMargr; }
    int Margt() const { return m_nMargt; }
    int Margb() const { return m_nMargb; }
    int Gutter() const { return m_nGutter; }
    bool ColorPrinter() const { return m_bColorPrinter; }
    TRtfFontTable &Fonts() { return m_Fonts; }
    TRtfColorTable &Colors() { return m_Colors; }
    int NextPictureNo() { return ++m_nPictureCount; }
    // The position, from 1, of the conventional table among those of the
    // whole export; 0 when it stands in none of its documents.
    int TableNumber(const TRtfTable *Table) const;

    // ---- the target ----
    QString FileName() const { return m_strFileName; }
    void SetFileName(const QString &Value) { m_strFileName = Value; }
    void SetRegKey(const QString &Value) { m_strRegKey = Value; }
    // The caller's window: the parent of the library's dialogs.
    void SetWindow(QWidget *Value) { m_pWindow = Value; }
    void SetShowAppend(bool Value) { m_bShowAppend = Value; }
    void SetDirectExport(bool Value) { m_bDirectExport = Value; }
    TPermissionType Permission() const { return m_ePermission; }
    void SetPermission(TPermissionType Value) { m_ePermission = Value; }

    // The whole file of a new document.
    QByteArray ToRtf();
    // The documents as sections, under the progress window of three or more.
    void WriteDocuments(QByteArray &Out);
    // An existing file with the documents appended as sections before its
    // final brace; the fonts and colours it lacks join its own tables and
    // the nodes take the file's numbers. An empty file gives a whole new
    // document. ERtfError when the file is no RTF.
    QByteArray AppendedTo(const QByteArray &Existing, const QString &FileName);
    // Writes the target: the file is built in memory, checked against the
    // free space of the target's folder and saved through a temporary file
    // renamed over the target, so a failure leaves an existing file as it was.
    void ExportToFile(const QString &FileName);
    // Removes, from the picture folder, the files named like our pictures
    // (image<n> with a picture extension) that no current picture uses.
    void CleanPictureFolder() const;
    // The folder the pictures of the target go to: its name less the extension.
    QString PictureFolder() const;

private:
    ~TRtfExport() override = default;
    void WriteHeader(QByteArray &Out) const;
    void WriteSettings(QByteArray &Out) const;

    QString m_strNotice;
    QString m_strFileName;
    QString m_strRegKey;
    QPointer<QWidget> m_pWindow;
    QString m_strHeader;
    TRtfFontTable m_Fonts;
    TRtfColorTable m_Colors;
    TRTFUnits m_eUnits = ruCentimeters;
    int m_nMargl = 1701;
    int m_nMargr = 851;
    int m_nMargt = 1134;
    int m_nMargb = 1134;
    int m_nGutter = 0;
    TRTFOrientation m_eOrientation = roPortrait;
    TRTFExportType m_eExportType = etCommon;
    TRTFDocViewKind m_eDocViewKind = dvkPageLayout;
    int m_nHeaderColorNo = 0;
    int m_nPictureCount = 0;
    bool m_bUseHeader = true;
    bool m_bUseFooter = true;
    bool m_bAutoShowWord = true;
    bool m_bColorPrinter = false;
    bool m_bNotNumberedTables = false;
    bool m_bShowAppend = false;
    bool m_bDirectExport = false;
    TPermissionType m_ePermission = ptNone;
};
