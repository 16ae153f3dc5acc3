#pragma once
// The package part writers: one in-memory stream per part of a DOCX package
// that knows its file name, content type and relationship type, the fixed
// content of the header, footer and styles parts, and the primitives the
// document model writes WordprocessingML with (elements by tag, indented
// lines, comments, ready-made run properties).
//
// Parts are UTF-8 with CR LF line ends, indented two blanks per level. An
// inline element (w:t, w:rPr, w:pPr, Default, Override, the section
// elements) is written without indentation, and its opening tag ends no line.
//
// A big table writes hundreds of bytes per cell: the writers append UTF-8
// straight to the part's buffer (WriteLine, WriteBytes, WriteNumber,
// WriteEscaped), with no text object per line; the main document passes on
// to its zip entry a block at a time (SetSink), and the small parts are
// handed to the zip writer whole (TakeData) rather than copied.

#include "plessa/DocxTypes.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

// The attribute text of the root of document.xml, header1.xml and
// footer1.xml, and that of styles.xml.
QString DocumentNamespaces();
QString StylesNamespaces();
// The default namespaces of [Content_Types].xml and of the relationship parts.
QString ContentTypesNamespace();
QString RelationshipsNamespace();

// Six upper-case hexadecimal digits, red first (the colour holds red in its
// low byte); and back, 0 when the first six characters are no number.
QString ColorToHex(qint32 Color);
qint32 HexToColor(const QString &Text);

class TCustomDocxStream
{
public:
    virtual ~TCustomDocxStream() = default;
    TCustomDocxStream(const TCustomDocxStream &) = delete;
    TCustomDocxStream &operator=(const TCustomDocxStream &) = delete;

    TStreamType StreamType() const { return m_StreamType; }
    QString FileName() const { return m_strFileName; }
    QString DirName() const { return m_strDirName; }
    bool CreateSub() const { return m_bCreateSub; }
    // The file name, or subfolder "/" file name for a part in a subfolder.
    QString PartName() const;
    QByteArray Data() const { return QByteArray(m_data.data(), qsizetype(m_data.size())); }
    // The bytes written, moved out; the writer is empty afterwards.
    std::string TakeData() { return std::exchange(m_data, std::string()); }
    unsigned Level() const { return m_nLevel; }

    // Content type and relationship of the part.
    virtual QString GetContentTypeTemplate() const { return {}; }
    virtual QString GetRelationsSchema() const;
    virtual QString GetRelationType() const { return {}; }
    virtual QString DefaultContent() const;
    virtual QString OverrideContent() const;
    // The fixed content of the header, footer and styles parts.
    virtual void MakePara(const QString &Text);
    virtual void MakeTabs() {}
    virtual void MakeArea() {}

    void WriteString(const QByteArray &Bytes) { m_data.append(Bytes.constData(), std::size_t(Bytes.size())); }
    void NewLine()
    {
        m_data.append("\r\n", 2);
        if (m_sink && m_data.size() >= kSinkBlock)
            Flush();
    }
    // From now on the bytes go on to the sink a block at a time, as lines
    // end, so that a part of a hundred megabytes never stands whole in
    // memory; Flush hands on what is left. Data answers only what has not
    // gone on yet.
    void SetSink(std::function<void(std::string_view)> Sink) { m_sink = std::move(Sink); }
    void Flush();
    // Bytes as they stand: UTF-8 text or markup.
    void WriteBytes(std::string_view Bytes) { m_data.append(Bytes); }
    // The text in UTF-8; WriteEscaped with the five XML special characters
    // as their entities (as EscapeXml).
    void WriteUtf8(QStringView Text);
    void WriteEscaped(QStringView Text);
    void WriteNumber(qint64 Value);
    // The indentation of the current level: two blanks per level.
    void WriteIndent() { m_data.append(std::size_t(2) * m_nLevel, ' '); }
    // A line of one piece of markup at the current level, as
    // WriteLeveledStringLN writes a text without line breaks.
    void WriteLine(std::string_view Line)
    {
        WriteIndent();
        m_data.append(Line);
        NewLine();
    }
    // One level deeper (1) or back (-1).
    void Indent(int Delta) { m_nLevel = unsigned(std::max(int(m_nLevel) + Delta, 0)); }
    // Lines of the text, the first indented two blanks per level, the
    // following ones one blank more; no line end after the last.
    void WriteLeveledString(const QString &Text);
    void WriteLeveledStringLN(const QString &Text);
    // "<!-- text  -->" on a line of its own.
    void WriteComment(const QString &Text, bool LineBreakFirst);
    void WriteTaggedText(const QString &Attributes, const QString &Text);
    void OpenTag(TXMLTag Tag) { WriteTag(Tag, std::string_view(), true); }
    void OpenTag(TXMLTag Tag, const QString &Attributes);
    void OpenTag(TXMLTag Tag, const char *Attributes) { WriteTag(Tag, std::string_view(Attributes), true); }
    void CloseTag(TXMLTag Tag) { WriteTag(Tag, std::string_view(), false); }
    void PutBold();
    void PutItalic();
    void PutUnderline();
    void PutFont(const QString &Face, int HalfPoints);
    void PutAlign(const QString &Value);
    void PutTab(const QString &Kind, int Position);
    void PutText(const QString &Text, const QString &Space = QString());
    void PutField(const QString &Kind);
    void PutInstr(const QString &Instruction);
    void PutTextColor(qint32 Color);
    void PutCellColor(qint32 Color);
    // The Relationship element of this part as the index-th writer of a run.
    QString ExtractRelations(int Index) const;
    // Saves the part below the folder (in its subfolder, made when missing).
    void StoreToFile(const QString &Folder) const;

protected:
    TCustomDocxStream(TStreamType Type, const QString &FileName, const QString &DirName = QString());
    void WriteText(const QString &Text);

private:
    static constexpr std::size_t kSinkBlock = std::size_t(256) << 10;

    // Attributes in UTF-8; a line break in them continues the tag on a
    // line of its own, as in a leveled string.
    void WriteTag(TXMLTag Tag, std::string_view Attributes, bool Opening);
    // The lines of the UTF-8 text as WriteLeveledString writes them.
    void WriteLeveledBytes(std::string_view Text);
    void WriteProlog();

    QString m_strFileName;
    QString m_strDirName;
    TStreamType m_StreamType;
    unsigned m_nLevel = 0;
    bool m_bCreateSub = false;
    // The bytes not yet handed on; with a sink, a block at most (and a line).
    std::string m_data;
    std::function<void(std::string_view)> m_sink;
};

class TDocxStream : public TCustomDocxStream
{
protected:
    using TCustomDocxStream::TCustomDocxStream;
};

class TWordStream : public TDocxStream
{
public:
    TWordStream() : TDocxStream(stWord, QStringLiteral("document.xml")) {}
    QString GetContentTypeTemplate() const override;
    QString GetRelationType() const override { return QStringLiteral("officeDocument"); }
};

class TContentStream : public TDocxStream
{
public:
    TContentStream() : TDocxStream(stContent_Types, QStringLiteral("[Content_Types].xml")) {}
};

class TRelsStream : public TDocxStream
{
public:
    TRelsStream() : TDocxStream(stRels, QStringLiteral(".rels"), QStringLiteral("_rels")) {}
    QString DefaultContent() const override;
};

class THeaderStream : public TDocxStream
{
public:
    THeaderStream() : TDocxStream(stHeader, QStringLiteral("header1.xml")) {}
    QString GetContentTypeTemplate() const override;
    QString GetRelationType() const override { return QStringLiteral("header"); }
    // The right-aligned header paragraph; with a text, the text and the
    // maker's notice.
    void MakePara(const QString &Text) override;
};

class TFooterStream : public TDocxStream
{
public:
    TFooterStream() : TDocxStream(stFooter, QStringLiteral("footer1.xml")) {}
    QString GetContentTypeTemplate() const override;
    QString GetRelationType() const override { return QStringLiteral("footer"); }
    // The centred page number between dashes.
    void MakePara(const QString &Text) override;
    void MakeTabs() override;
    void MakeArea() override;
};

class TWordRelsStream : public TDocxStream
{
public:
    TWordRelsStream() : TDocxStream(stWordRels, QStringLiteral("document.xml.rels"), QStringLiteral("_rels")) {}
};

class TStylesStream : public TDocxStream
{
public:
    TStylesStream() : TDocxStream(stStyles, QStringLiteral("styles.xml")) {}
    QString GetContentTypeTemplate() const override;
    QString GetRelationType() const override { return QStringLiteral("styles"); }
    // The document defaults and every style the body names: Normal, the
    // contents lines (TOC1), the headings (Heading1), the contents holder
    // ("1") and the links of the contents (Hyperlink).
    void MakePara(const QString &Text) override;
};
