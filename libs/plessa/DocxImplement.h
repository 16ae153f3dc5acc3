#pragma once
// The document (IRTFDocument): one report of an export, an ordered list of
// paragraphs, tables and pictures, written into the body of document.xml
// with the separators WordprocessingML needs and closed by the page setting
// of its section. And the export object (IRTFExport): the page, the
// documents, the font and colour tables, and the answers to the questions
// every node hands up to it.

#include "plessa/DocxParagraphs.h"
#include "plessa/DocxParsers.h"
#include "plessa/DocxPictures.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class TCustomDocxStream;

// A table of an existing document kept as its XML: written back element by
// element under each element's own name, with left and right cell margins
// of 108 twips.
class TDocxExtraTable final : public TDocxObject
{
public:
    TDocxExtraTable() : TDocxObject(dxtpExtraTable) {}
    // Takes the "w:tbl" element (its document stays with the reader);
    // false, keeping nothing, for one nested too deep to write back.
    bool AssignNode(const QDomNode &Node);
    void SaveToStream(TCustomDocxStream &Stream) override;
    const char *ClassName() const override { return "TDocxExtraTable"; }

private:
    ~TDocxExtraTable() override = default;

    QDomNode m_pRoot;
};

class TDocxDocument final : public TDocxAlgnedObject, public virtual IRTFDocument
{
public:
    TDocxDocument() : TDocxAlgnedObject(dxptDocument) {}

    // ---- IRTFDocument ----
    QString GetName() override { return m_strName; }
    void SetName(const QString &Value) override { m_strName = Value; }
    TRTFPtr<IRTFParagraph> GetParagraphs(qint32 Index) override;
    void SetParagraphs(qint32 Index, IRTFParagraph *Value) override;
    TRTFPtr<IRTFParagraph> AddParagraph() override;
    TRTFPtr<IRTFTable> AddTable() override;
    TRTFPtr<IRTFPicture> AddPicture() override;
    qint32 GetOwnIndex() override;
    TRTFPtr<IRTFExport> GetExport() override;
    qint32 GetCount() override { return Count(); }
    TRTFOrientation GetOrientation() override { return m_eOrientation; }
    void SetOrientation(TRTFOrientation Value) override;
    qint32 GetReferenceCount() override { return RefCount(); }
    bool GetNotNumberedTables() override;

    // ---- the node ----
    int PaperH() const override;
    int PaperW() const override;
    TRTFOrientation Orientation() const override { return m_eOrientation; }
    void ChangeOrientation(TRTFOrientation Value) override { SetOrientation(Value); }
    void CopyAttributesFrom(const TDocxObject &Source) override;
    // The items with their separators, then a section break (every document
    // but the last) or the page setting of the file (the last).
    void SaveToStream(TCustomDocxStream &Stream) override;
    void BeforeChild(TCustomDocxStream &Stream, int Index, TDocxObject *Child) override;
    // The progress window's sub-position follows the items written.
    void AfterChild(TCustomDocxStream &Stream, int Index, TDocxObject *Child) override;
    // The section properties of this document's pages.
    void WriteSectionProps(TCustomDocxStream &Stream, bool Final);
    const char *ClassName() const override { return "TDocxDocument"; }

    // ---- reading an existing document ----
    // A section, paragraph or table of the body.
    bool ParseNodeXML(const QDomNode &Node) override;
    bool ParseParagraph(const QDomNode &Node);
    bool ParseSection(const QDomNode &Node);
    bool ParsePageSize(const QDomNode &Node);
    TDocxExtraTable *AddExtraTable();

private:
    ~TDocxDocument() override = default;

    QString m_strName;
    TRTFOrientation m_eOrientation = roPortrait;
    TDocxParagraph *m_pCurrentPara = nullptr;
    TDocxPicture *m_pCurrentPicture = nullptr;
};

class TDocxExport final : public TDocxAlgnedObject, public virtual IRTFExport
{
public:
    TDocxExport();

    // ---- IRTFExport ----
    TRTFPtr<IRTFDocument> GetDocuments(qint32 Index) override;
    void SetDocuments(qint32 Index, IRTFDocument *Value) override;
    TRTFPtr<IRTFDocument> AddDocument() override;
    qint32 Execute() override;
    qint32 GetReferenceCount() override { return RefCount(); }
    void SetDocViewKind(TRTFDocViewKind Value) override;
    void SetHeader(const QString &Value) override { m_strHeader = Value; }
    qint32 GetDocCount() override { return Count(); }
    qint32 GetHeaderColor() override { return ColorAt(m_nHeaderColorNo); }
    void SetHeaderColor(qint32 Value) override { m_nHeaderColorNo = AddColor(Value); }
    void SetUnits(TRTFUnits Value) override;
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
    bool GetHtmlHidden() override { return !HtmlAvailable(); }
    void SetHtmlHidden(bool Value) override { m_bHtmlVisible = !Value; }
    bool GetNotNumberedTables() override { return m_bNotNumberedTables; }
    void SetNotNumberedTables(bool Value) override { m_bNotNumberedTables = Value; }
    double GetSingleBorderWidth() override { return FromTwips(10); }

    // ---- the target ----
    QString FileName() const { return m_strFileName; }
    void SetFileName(const QString &Value) { m_strFileName = Value; }
    void SetRegKey(const QString &Value) { m_strRegKey = Value; }
    // The caller's window: the parent of the library's dialogs.
    void SetWindow(QWidget *Value) { m_pWindow = Value; }
    void SetShowAppend(bool Value) { m_bShowAppend = Value; }
    void SetDirectExport(bool Value) { m_bDirectExport = Value; }
    bool HtmlAvailable() const { return false; }
    // The folder the save dialog starts in, by the export type.
    QString ReadWorkDirectory() const;
    void WriteWorkDirectory(const QString &Folder) const;
    // Settles the target: the caller's, else the user's choice; false when
    // there is none.
    bool InitFileName();
    // Writes the target by its extension; anything but ".docx" is refused.
    void ExportToFile(const QString &FileName);
    // The package: parts built in memory, zipped beside the target and
    // renamed over it at the end, so a failed or cancelled export leaves an
    // existing target as it was.
    void ExportToDocx(const QString &FileName);
    // Opens the finished file with the desktop's application.
    void ShowWinWord(const QString &FileName);

    // ---- answers to the nodes ----
    TRTFUnits Units() const override { return m_eUnits; }
    TPermissionType Permission() const override { return m_ePermission; }
    void SetPermission(TPermissionType Value) override { m_ePermission = Value; }
    int PictureCount() const override { return int(m_pPictList.size()); }
    // The pictures of all documents in the order they were added.
    void AddToPictures(TDocxPicture *Picture) { m_pPictList.emplace_back(Picture); }
    int IndexOfPicture(const TDocxPicture *Picture) const override;
    bool NotNumberedTables() const override { return m_bNotNumberedTables; }
    IDocxProgress *Progress() const override { return m_pProgress; }
    int LeftMarginInTwips() const override { return m_nMargl; }
    int RightMarginInTwips() const override { return m_nMargr; }
    int TopMarginInTwips() const override { return m_nMargt; }
    int BottomMarginInTwips() const override { return m_nMargb; }
    int GutterInTwips() const override { return m_nGutter; }
    const std::vector<TDocxParagraph *> *ParagraphList() const override { return &m_pParaList; }
    TDocxParagraph *TOC() const override { return m_pTOC; }
    bool UseHeaderPart() const override { return m_bUseHeader; }
    QString HeaderText() const override { return m_strHeader; }
    int HeaderPosition() const override { return m_yHeaderY; }
    int FooterPosition() const override { return m_yFooterY; }
    int HeaderID() const override { return m_nHeaderID; }
    int FooterID() const override { return m_nFooterID; }
    // Made the first time it is asked for, removed with the export.
    QString WorkFolder() const override;
    QString FontNameAt(int Index) const override { return m_pFontTable.FontName(Index); }
    int AddFont(const QString &Name) override { return m_pFontTable.AddFont(Name); }
    qint32 ColorAt(int Number) const override { return m_pColorTable.Color(Number); }
    int AddColor(qint32 Color) override { return m_pColorTable.AddColor(Color); }
    TRTFOrientation Orientation() const override { return m_eOrientation; }
    void ChangeOrientation(TRTFOrientation Value) override { SetOrientation(Value); }
    TXMLEncode Encoding() const override { return m_eEncode; }

    // ---- writing ----
    // The page header is written: on, and a text to show.
    bool HasHeaderPart() const { return m_bUseHeader && !m_strHeader.trimmed().isEmpty(); }
    bool UseFooter() const { return m_bUseFooter; }
    bool UseStyles() const { return m_bUseStyles; }
    void SetHeaderID(int Value) { m_nHeaderID = Value; }
    void SetFooterID(int Value) { m_nFooterID = Value; }
    // Collects the paragraphs of all documents, keeps the first contents
    // holder (later ones are hidden) and numbers the headings, so that every
    // heading carries the bookmark its contents line points to wherever it
    // stands.
    void PrepareTOC();
    // The documents one after the other, under a progress window made by
    // the maker given (none without one); a Cancel there stops the run after
    // the document being written with ERTFException.
    void WriteDocuments(TCustomDocxStream &Stream);
    using TProgressMaker = std::function<std::unique_ptr<IDocxProgress>()>;
    void SetProgressMaker(TProgressMaker Maker) { m_ProgressMaker = std::move(Maker); }

    // The part writers of the current run, in the order they were made; a
    // writer's relationship number is its position + 1.
    TCustomDocxStream *FindStream(TStreamType Type) const;
    TCustomDocxStream &AddStream(std::unique_ptr<TCustomDocxStream> Stream);
    // document.xml: the root, the body and the documents.
    void WriteMainDocument(TCustomDocxStream &Stream);
    // The parts written after the main document: the content types, the
    // package's relationships and those of the main document.
    void WriteOtherParts(TCustomDocxStream &Word, TCustomDocxStream &Content, TCustomDocxStream &Rels);
    const char *ClassName() const override { return "TDocxExport"; }

    // ---- appending to an existing document ----
    // Reads the target back before the export's own documents: false (with
    // the reason raised) when it is no package of this library.
    void ReadExistingDocument(const QString &FileName);
    // The body of the document read: its paragraphs, pictures and section
    // breaks become documents of the export, its tables are kept as XML.
    bool ParseNodeXML(const QDomNode &Node) override;
    // One contents holder where the first former contents line stood; the
    // old lines go (the holder writes the contents anew).
    void RestoreTOC();
    TDocxDocumentParser *Parser() const { return m_pParser.get(); }

private:
    ~TDocxExport() override;

    TDocxDocument *m_pCurrentDoc = nullptr;
    QString m_strFileName;
    mutable QString m_strTempDir;
    QString m_strHeader;
    QString m_strRegKey;
    QPointer<QWidget> m_pWindow;
    TRTFUnits m_eUnits = ruCentimeters;
    int m_nMargl = kDefaultLeftMargin;
    int m_nMargr = kDefaultRightMargin;
    int m_nMargt = kDefaultTopMargin;
    int m_nMargb = kDefaultBottomMargin;
    int m_nGutter = 0;
    int m_yHeaderY = 709;
    int m_yFooterY = 709;
    TRTFOrientation m_eOrientation = roPortrait;
    TRTFExportType m_eExportType = etCommon;
    TRTFDocViewKind m_eDocViewKind = dvkPageLayout;
    int m_nHeaderColorNo = 0;
    bool m_bUseHeader = true;
    bool m_bUseFooter = true;
    bool m_bUseStyles = true;
    bool m_bAutoShowWord = true;
    bool m_bColorPrinter = false;
    bool m_bNotNumberedTables = false;
    bool m_bShowAppend = false;
    bool m_bDirectExport = false;
    TPermissionType m_ePermission = ptNone;
    bool m_bHtmlVisible = false;
    int m_nHeaderID = 0;
    int m_nFooterID = 0;
    TXMLEncode m_eEncode = enWindows1251;
    TDocxFontTable m_pFontTable;
    TDocxColorTable m_pColorTable;
    std::vector<TDocxParagraph *> m_pParaList;
    TDocxParagraph *m_pTOC = nullptr;
    TProgressMaker m_ProgressMaker;
    std::vector<std::unique_ptr<TCustomDocxStream>> m_pSteamList;
    std::vector<TRTFPtr<TDocxPicture>> m_pPictList;
    IDocxProgress *m_pProgress = nullptr;
    std::unique_ptr<TDocxDocumentParser> m_pParser;
};
