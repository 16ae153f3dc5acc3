#pragma once
// The root of the DOCX document model: the node every object of a document
// is (TDocxObject) with its tree, its ownership, the questions it hands up
// to its owner and the conversion of lengths; the aligned node behind
// IRTFAlignment; the text run behind IRTFText; and the font and colour
// tables that text attributes refer to.
//
// The tree owns its nodes: a parent holds one reference to each child it
// lists, and a caller holds its own through the interfaces. Releasing the
// export frees every node no caller still holds, each once; a node a caller
// still holds outlives its parent, without an owner.
//
// Lengths are stored in twips. Export-wide values (paper, margins, units,
// fonts, colours, header data) live in the export; every other node asks its
// owner for them, and a node without an export answers the defaults.

#include "plessa/DocxTypes.h"

#include "core/OfficeConsts.h"
#include "officeentry/OfficeDesktop.h"
#include "officeentry/OfficeNodes.h"

#include <QString>
#include <QStringList>

class QDomNode;

#include <optional>
#include <vector>

class TCustomDocxStream;
class TDocxExport;

using IDocxProgress = IOfficeProgress;
class TDocxParagraph;
class TDocxPicture;

// The paper (A4) and the default page margins, in twips.
inline constexpr int kPaperWidth = 11906;
inline constexpr int kPaperHeight = 16838;
inline constexpr int kDefaultLeftMargin = 1701;
inline constexpr int kDefaultRightMargin = 851;
inline constexpr int kDefaultTopMargin = 1134;
inline constexpr int kDefaultBottomMargin = 1134;

// Lengths between a unit and twips (to twips rounded to the nearest, halves
// to even).
int ToTwipsIn(TRTFUnits Units, double Value);
double FromTwipsIn(TRTFUnits Units, int Twips);

// The installed font families the font tables accept: Qt's font database
// (while a GUI application runs) plus "Times New Roman" and "Arial", which
// every document may name. A list set here replaces it for exports made
// afterwards; nullopt gives the default back.
QStringList InstalledFontFamilies();
void SetInstalledFontFamilies(std::optional<QStringList> Families);

// The fonts a document names, by number; "Times New Roman" and "Arial" are
// fonts 0 and 1.
class TDocxFontTable
{
public:
    explicit TDocxFontTable(QStringList AllFonts);
    // The number of the font, added when installed; 0 for a font that is not.
    int AddFont(const QString &Name);
    // -1 when the table does not hold it.
    int IndexOfFont(const QString &Name) const;
    // "???" for a number outside the table.
    QString FontName(int Index) const;
    int Count() const { return int(m_pFonts.size()); }

    // Lower case, with a capital at the start and after every separator.
    static QString NormalizedName(const QString &Name);

private:
    QStringList m_pFonts;
    QStringList m_pAllFonts;
};

// The colours a document names; number n is entry n - 1, 0 is automatic.
class TDocxColorTable
{
public:
    int AddColor(qint32 Color);
    qint32 Color(int Number) const;
    int Count() const { return int(m_pColors.size()); }

private:
    std::vector<qint32> m_pColors;
};

class TDocxObject : public TOfficeNode<TDocxObject>
{
public:
    qint32 PointSize() const { return m_nFontSize; }

    // ---- the tree ----
    TDocxObjectType GetRTFType() const { return m_Type; }
    // The export at the root; null when the root is none.
    TDocxExport *Manager() const;
    // The same root as a node of the tree, for the nodes that only walk it.
    const TDocxObject *ExportRoot() const;

    // ---- questions handed up to the owner ----
    virtual int PaperH() const;
    virtual int PaperW() const;
    virtual TRTFUnits Units() const;
    virtual TPermissionType Permission() const;
    virtual void SetPermission(TPermissionType Value);
    virtual int PictureCount() const;
    // The place of a picture among those of the export; -1 outside one.
    virtual int IndexOfPicture(const TDocxPicture *Picture) const;
    // Whether the export writes its tables without captions.
    virtual bool NotNumberedTables() const;
    // The progress window while the export writes; null otherwise.
    virtual IDocxProgress *Progress() const;
    virtual int LeftMarginInTwips() const;
    virtual int RightMarginInTwips() const;
    virtual int TopMarginInTwips() const;
    virtual int BottomMarginInTwips() const;
    virtual int GutterInTwips() const;
    virtual const std::vector<TDocxParagraph *> *ParagraphList() const;
    virtual TDocxParagraph *TOC() const;
    virtual bool UseHeaderPart() const;
    virtual QString HeaderText() const;
    virtual int HeaderPosition() const;
    virtual int FooterPosition() const;
    virtual int HeaderID() const;
    virtual int FooterID() const;
    virtual QString WorkFolder() const;
    QString FontNameAt(int Index) const override;
    int AddFont(const QString &Name) override;
    qint32 ColorAt(int Number) const override;
    int AddColor(qint32 Color) override;
    virtual TRTFOrientation Orientation() const;
    virtual void ChangeOrientation(TRTFOrientation Value);
    virtual TXMLEncode Encoding() const;

    // ---- writing ----
    virtual void SaveToStream(TCustomDocxStream &Stream);
    virtual void SaveChildren(TCustomDocxStream &Stream);
    virtual void BeforeChild(TCustomDocxStream &, int, TDocxObject *) {}
    virtual void AfterChild(TCustomDocxStream &, int, TDocxObject *) {}
    virtual void WriteProps(TCustomDocxStream &) {}
    virtual void WriteBookmarkStart(TCustomDocxStream &) {}
    virtual void WriteBookmarkEnd(TCustomDocxStream &) {}
    virtual bool HasBookmark() const { return false; }
    virtual void WriteEmptyParagraph(TCustomDocxStream &Stream);
    // A paragraph adds itself; any other node asks its children.
    virtual void CollectParagraphs(std::vector<TDocxParagraph *> &List);

    // ---- reading a document back ----
    // Takes over what the element of an existing document says of the node.
    virtual bool ParseNodeXML(const QDomNode &) { return true; }
    // Font, style, size and colour from a "w:rPr" element; what it does not
    // name stays as it was.
    virtual bool ParseRunProps(const QDomNode &Props);

    // ---- attributes ----
    virtual void CopyAttributesFrom(const TDocxObject &Source);
    virtual void UpdateLayout() {}

    // Lengths in the current unit.
    int ToTwips(double Value) const { return ToTwipsIn(Units(), Value); }
    double FromTwips(int Twips) const { return FromTwipsIn(Units(), Twips); }
    // The class name the not-implemented message names.
    virtual const char *ClassName() const { return "TDocxObject"; }

protected:
    explicit TDocxObject(TDocxObjectType Type = dxptObject);
    ~TDocxObject() override;
    [[noreturn]] void RaiseNotImplemented(const char *Method) const;

    TDocxObjectType m_Type;
};

// A node with alignment and indents: paragraphs, cells, tables, pictures,
// documents and the export.
class TDocxAlgnedObject : public TOfficeAligned<TDocxObject>
{
public:
    int GetPageWidth() const override;
    int GetPageHeight() const override;
    // The paragraph properties that stand before the indents and alignment.
    virtual void WriteExtraProps(TCustomDocxStream &) {}
    // "w:pPr": the extra properties, the indents, the alignment.
    void WriteProps(TCustomDocxStream &Stream) override;
    void CopyAttributesFrom(const TDocxObject &Source) override;
    const char *ClassName() const override { return "TDocxAlgnedObject"; }

protected:
    using TOfficeAligned<TDocxObject>::TOfficeAligned;
};

// A run of text with one set of attributes.
class TDocxText final : public TOfficeTextRun<TDocxObject>
{
public:
    TDocxText() : TOfficeTextRun<TDocxObject>(dxptText) {}

    void SetText(const QString &Value) override;
    void AppendText(const QString &Value) override { m_Text += Value; }

    // "w:r" with its properties and text; nothing for an empty text.
    void SaveToStream(TCustomDocxStream &Stream) override;
    // "w:rPr": font, style, colour, size, underline.
    void WriteProps(TCustomDocxStream &Stream) override;
    // A "w:r": its properties, its text, or a line break.
    bool ParseNodeXML(const QDomNode &Node) override;
    const char *ClassName() const override { return "TDocxText"; }

private:
    ~TDocxText() override = default;
};
