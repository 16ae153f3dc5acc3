#pragma once
// Paragraphs: runs of text under one set of paragraph properties (alignment,
// indents, spacing, keep flags), and the two roles that tie paragraphs to a
// table of contents: a heading (listed in the contents, with a bookmark) and
// the contents holder, after which the table of contents is written. Tables
// and cells are paragraphs too.

#include "plessa/DocxObjects.h"

class TDocxParagraph : public TDocxAlgnedObject, public virtual IRTFParagraph
{
public:
    TDocxParagraph() : TDocxAlgnedObject(dxptParagraph) {}

    // ---- IRTFParagraph ----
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
    qint32 GetTextCount() override { return Count(); }
    TRTFPtr<IRTFTable> GetAsTable() override;
    bool GetIsHeader() override { return IsHeader(); }
    void SetIsHeader(bool Value) override { SetHeader(Value); }
    bool GetIsTOCHolder() override { return m_bIsTOCHolder; }
    void SetIsTOCHolder(bool Value) override { m_bIsTOCHolder = Value; }
    bool IsTable() override { return IsTableKind(); }
    bool IsConventionalTable() override;
    TRTFPtr<IRTFDocument> GetDocument() override;

    // ---- operations of the paragraph ----
    // A new run, appended, with the attributes of the previous run or of the paragraph.
    virtual TDocxText *NewText();
    // The paragraph as a table (null for anything else).
    virtual IRTFTable *AsTableObject() { return nullptr; }
    virtual bool IsTableKind() const { return false; }
    // Tables and cells are never headings.
    virtual bool IsHeader() const { return m_bIsHeader; }
    virtual void SetHeader(bool Value) { m_bIsHeader = Value; }

    TDocxText *Run(int Index) const { return static_cast<TDocxText *>(Child(Index)); }
    // The texts of all runs joined.
    QString AsString() const;
    // Some run holds text.
    bool HasTexsts() const;
    // "Таблица" and a whole number: the caption of the table after it. A
    // caption takes the font of its last run.
    bool IsTableCaption();

    bool IsHidden() const { return m_bHidden; }
    void SetHidden(bool Value) { m_bHidden = Value; }
    bool IsTOCHolder() const { return m_bIsTOCHolder; }
    void SetTOCHolder(bool Value) { m_bIsTOCHolder = Value; }
    QString Bookmark() const { return m_strBookmark; }
    int BookmarkID() const { return m_nBookmarkID; }
    // The name the contents line of a heading points to.
    void SetBookmark(int ID, const QString &Name);
    int SpaceBeforeInTwips() const { return m_nSpaceBefore; }
    int SpaceAfterInTwips() const { return m_nSpaceAfter; }

    void SaveToStream(TCustomDocxStream &Stream) override;
    void CopyAttributesFrom(const TDocxObject &Source) override;
    void WriteBookmarkStart(TCustomDocxStream &Stream) override;
    void WriteBookmarkEnd(TCustomDocxStream &Stream) override;
    bool HasBookmark() const override;
    void CollectParagraphs(std::vector<TDocxParagraph *> &List) override;
    // Style, keep flags and spacing.
    void WriteExtraProps(TCustomDocxStream &Stream) override;
    // A "w:p" of an existing document by its style: a former contents line
    // is only marked, the contents holder keeps its properties, a paragraph
    // with a bookmark becomes a heading; the others are read as any.
    bool ParseParagraphNode(const QDomNode &Node);
    // The properties and runs of a "w:p".
    bool ParseNodeXML(const QDomNode &Node) override;
    // It was a line of the table of contents of the document read back.
    bool IsTOCMember() const { return m_bIsTOCMember; }
    const char *ClassName() const override { return "TDocxParagraph"; }

protected:
    using TDocxAlgnedObject::TDocxAlgnedObject;
    ~TDocxParagraph() override = default;

    int m_nSpaceAfter = 0;
    int m_nSpaceBefore = 0;
    bool m_bKeepWithNext = false;
    bool m_bKeepTogether = false;
    bool m_bIsHeader = false;
    bool m_bIsTOCHolder = false;
    bool m_bIsTOCMember = false;
    bool m_bHidden = false;
    QString m_strBookmark;
    int m_nBookmarkID = 0;
    TDocxText *m_pCurrentText = nullptr;

private:
    // The table of contents, written after the holder.
    void WriteTOC(TCustomDocxStream &Stream);
    bool ParseParaProps(const QDomNode &Props);
};

// The bookmark name of the n-th heading.
QString TOCBookmarkName(int Number);
