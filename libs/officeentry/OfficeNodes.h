#pragma once
// What the nodes of both document libraries answer alike through the
// document interfaces: the reference count and the text attributes every
// node keeps (TOfficeNode), the alignment and indents of paragraph-like
// nodes (TOfficeAligned) and the text of a run (TOfficeTextRun). Each
// library derives its own node classes from these and writes them in its
// own format.
//
// A node class TNode derives from TOfficeNode<TNode> and gives the font and
// colour tables' answers (FontNameAt, AddFont, ColorAt, AddColor), the unit
// (Units) and the length conversions (ToTwips, FromTwips); an aligned node
// gives the working area of its page (GetPageWidth, GetPageHeight).

#include "core/OfficeConsts.h"
#include "officeentry/OfficeNodeTree.h"

#include <QString>

#include <algorithm>
#include <limits>

// A length worked out in 64 bits, held at the integer range.
inline int ClampedTwips(qint64 Twips)
{
    return int(std::clamp<qint64>(Twips, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

template <class TNode>
class TOfficeNode : public TOfficeNodeTree<TNode>, public virtual IRTFTextAttributes
{
public:
    TOfficeNode(const TOfficeNode &) = delete;
    TOfficeNode &operator=(const TOfficeNode &) = delete;

    // ---- reference count ----
    void AddRef() override { ++m_nRefCount; }
    void Release() override
    {
        if (--m_nRefCount == 0)
            delete this;
    }
    qint32 RefCount() const { return m_nRefCount; }

    // ---- the text attribute group ----
    QString GetFontName() override { return FontNameAt(m_nFontNo); }
    void SetFontName(const QString &Value) override { m_nFontNo = AddFont(Value); }
    qint32 GetTextColor() override { return ColorAt(m_nTextColorNo); }
    void SetTextColor(qint32 Value) override { m_nTextColorNo = AddColor(Value); }
    bool GetBold() override { return m_bBold; }
    void SetBold(bool Value) override { m_bBold = Value; }
    bool GetItalic() override { return m_bItalic; }
    void SetItalic(bool Value) override { m_bItalic = Value; }
    bool GetUnderline() override { return m_bUnderline; }
    void SetUnderline(bool Value) override { m_bUnderline = Value; }
    qint32 GetFontSize() override { return m_nFontSize; }
    void SetFontSize(qint32 Value) override { m_nFontSize = Value; }
    int FontNo() const { return m_nFontNo; }
    void SetFontNo(int Value) { m_nFontNo = Value; }
    int ColorNo() const { return m_nTextColorNo; }

    // ---- the font and colour tables, by number ----
    virtual QString FontNameAt(int Index) const = 0;
    // The number of the font; the node keeps its own when there is no table.
    virtual int AddFont(const QString &Name) = 0;
    virtual qint32 ColorAt(int Number) const = 0;
    virtual int AddColor(qint32 Color) = 0;

protected:
    TOfficeNode() = default;
    ~TOfficeNode() override = default;

    void CopyTextAttributesFrom(const TOfficeNode &Source)
    {
        m_nFontNo = Source.m_nFontNo;
        m_nTextColorNo = Source.m_nTextColorNo;
        m_bBold = Source.m_bBold;
        m_bItalic = Source.m_bItalic;
        m_bUnderline = Source.m_bUnderline;
        m_nFontSize = Source.m_nFontSize;
    }

    int m_nFontNo = 0;
    int m_nTextColorNo = 0;
    bool m_bBold = false;
    bool m_bItalic = false;
    bool m_bUnderline = false;
    qint32 m_nFontSize = 0;

private:
    qint32 m_nRefCount = 0;
};

// A node with alignment and indents (held in twips): paragraphs, cells,
// tables, pictures, documents and the export.
template <class TBase>
class TOfficeAligned : public TBase, public virtual IRTFAlignment
{
public:
    TRTFHorzAlignment GetHorzAlignment() override { return m_eHorzAlignment; }
    void SetHorzAlignment(TRTFHorzAlignment Value) override
    {
        m_eHorzAlignment = Value >= rhaLeft && Value <= rhaCentered ? Value : rhaLeft;
    }
    double GetLeftIndent() override { return this->FromTwips(m_nLeftIndent); }
    void SetLeftIndent(double Value) override { m_nLeftIndent = this->ToTwips(Value); }
    double GetRightIndent() override { return this->FromTwips(m_nRightIndent); }
    void SetRightIndent(double Value) override { m_nRightIndent = this->ToTwips(Value); }
    double GetFirstLineIndent() override { return this->FromTwips(m_nFirstLineIndent); }
    void SetFirstLineIndent(double Value) override { m_nFirstLineIndent = this->ToTwips(Value); }
    double GetWorkWidth() override { return this->FromTwips(GetPageWidth()); }
    double GetWorkHeight() override { return this->FromTwips(GetPageHeight()); }
    TRTFUnits GetUnits() override { return this->Units(); }

    int LeftIndentInTwips() const { return m_nLeftIndent; }
    void SetLeftIndentInTwips(int Value) { m_nLeftIndent = Value; }
    int RightIndentInTwips() const { return m_nRightIndent; }
    int FirstLineIndentInTwips() const { return m_nFirstLineIndent; }
    void SetFirstLineIndentInTwips(int Value) { m_nFirstLineIndent = Value; }

    // The paper less the margins, the gutter and the node's own indents;
    // the paper less the top and bottom margins (twips).
    virtual int GetPageWidth() const = 0;
    virtual int GetPageHeight() const = 0;

protected:
    using TBase::TBase;

    void CopyAlignmentFrom(const TOfficeAligned &Source)
    {
        m_eHorzAlignment = Source.m_eHorzAlignment;
        m_nLeftIndent = Source.m_nLeftIndent;
        m_nRightIndent = Source.m_nRightIndent;
        m_nFirstLineIndent = Source.m_nFirstLineIndent;
    }

    TRTFHorzAlignment m_eHorzAlignment = rhaLeft;
    int m_nLeftIndent = 0;
    int m_nRightIndent = 0;
    int m_nFirstLineIndent = 0;
};

// A run of text with one set of attributes; setting and appending text are
// the library's own.
template <class TBase>
class TOfficeTextRun : public TBase, public virtual IRTFText
{
public:
    QString GetText() override { return m_Text; }
    void AddTab() override { m_Text += QChar(0x09); }
    void AddTabs(qint32 Count) override { m_Text += QString(std::max(Count, 1), QChar(0x09)); }
    void AddLineBreak() override { m_Text += QChar(0x0A); }
    void AddNonBreakingSpace() override { m_Text += QChar(0x13); }
    void AddEmDash() override { m_Text += QChar(0x12); }
    void AddEnDash() override { m_Text += QChar(0x11); }
    void AddNonBreakingHyphen() override { m_Text += QChar(0x14); }
    void AddOptionalHyphen() override { m_Text += QChar(0x15); }
    void AddSignC() override { m_Text += QChar(0x00A9); }
    void AddSignR() override { m_Text += QChar(0x00AE); }
    void AddSignTM() override { m_Text += QChar(0x2122); }

    // The run belongs to a table cell.
    bool InTbl() const { return m_bInTbl; }
    void SetInTbl(bool Value) { m_bInTbl = Value; }
    QString &Text() { return m_Text; }

protected:
    using TBase::TBase;

    QString m_Text;
    bool m_bInTbl = false;
};
