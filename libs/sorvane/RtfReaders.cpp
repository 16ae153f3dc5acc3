/*
 * Scans RTF bytes just far enough to find the font and colour tables and the places where text can
 * be spliced in. The tokenizer cuts the buffer into tokens, and ReadRtfTables counts brace depth
 * over them. On a table it hands the same tokenizer to ReadFonts or ReadColors, which read on
 * through the group's closing brace, so the three share one read position. RtfFinalBrace uses no
 * tokens and searches the raw bytes. All positions are byte offsets into the caller's data, with
 * -1 for not found.
 */
#include "sorvane/RtfReaders.h"

#include "core/Cp1251.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

struct TToken {
    // End is the default, so a token returned untouched means the data has run out.
    enum TKind { Open, Close, Word, Symbol, Semicolon, Text, End } Kind = End;
    // The offset of the token's first byte, taken after skipped line breaks; for Close it is the
    // brace itself.
    qsizetype Pos = 0;
    QByteArray Name;      // a control word or symbol
    bool HasParam = false;
    qint64 Param = 0;
    QByteArray Bytes;     // text, escapes decoded
};

// The tokens of RTF: braces, control words with their number, control
// symbols, ";" and runs of text ("\'hh" gives its byte).
class TRtfTokenizer
{
public:
    explicit TRtfTokenizer(const QByteArray &Data) : m_Data(Data) {}

    TToken Next()
    {
        TToken t;
        // Raw line breaks carry no text in RTF. The text loop below stops at them too, so a run
        // broken over two lines arrives as two Text tokens.
        while (m_nPos < m_Data.size() && (m_Data[m_nPos] == '\r' || m_Data[m_nPos] == '\n'))
            ++m_nPos;
        t.Pos = m_nPos;
        if (m_nPos >= m_Data.size())
            return t;
        const char c = m_Data[m_nPos];
        if (c == '{' || c == '}' || c == ';') {
            ++m_nPos;
            t.Kind = c == '{' ? TToken::Open : c == '}' ? TToken::Close : TToken::Semicolon;
            return t;
        }
        if (c == '\\')
            return Control(t);
        t.Kind = TToken::Text;
        while (m_nPos < m_Data.size()) {
            const char d = m_Data[m_nPos];
            if (d == '{' || d == '}' || d == ';' || d == '\\' || d == '\r' || d == '\n')
                break;
            t.Bytes += d;
            ++m_nPos;
        }
        return t;
    }

private:
    // Reads what follows a backslash. Escaped bytes come back as Text, so callers see them as
    // ordinary characters.
    TToken Control(TToken &t)
    {
        ++m_nPos;
        // A lone backslash at the end of the data gives a nameless Symbol, and the next call gives
        // End.
        if (m_nPos >= m_Data.size()) {
            t.Kind = TToken::Symbol;
            return t;
        }
        const char c = m_Data[m_nPos];
        if (IsLetter(c)) {
            t.Kind = TToken::Word;
            // After 32 letters the name is cut, and the remaining letters come back as Text.
            while (m_nPos < m_Data.size() && IsLetter(m_Data[m_nPos]) && t.Name.size() < 32)
                t.Name += m_Data[m_nPos++];
            const qsizetype start = m_nPos;
            if (m_nPos < m_Data.size() && m_Data[m_nPos] == '-')
                ++m_nPos;
            // The limit of 10 counts the minus sign as well, which keeps the number well inside
            // qint64.
            while (m_nPos < m_Data.size() && IsDigit(m_Data[m_nPos]) && m_nPos - start < 10)
                ++m_nPos;
            // A minus without digits is no number: the position goes back, so the "-" is read
            // again as text.
            if (m_nPos > start && !(m_nPos == start + 1 && m_Data[start] == '-')) {
                t.HasParam = true;
                t.Param = m_Data.mid(start, m_nPos - start).toLongLong();
            } else {
                m_nPos = start;
            }
            // One space after a control word is its delimiter and belongs to it; a second space
            // would be text.
            if (m_nPos < m_Data.size() && m_Data[m_nPos] == ' ')
                ++m_nPos;
            return t;
        }
        // Both hex digits must be present: "\'cf" gives the single byte 0xCF. Otherwise the quote
        // falls through and becomes a Symbol.
        if (c == '\'' && m_nPos + 2 < m_Data.size() && IsHex(m_Data[m_nPos + 1]) && IsHex(m_Data[m_nPos + 2])) {
            t.Kind = TToken::Text;
            t.Bytes += char(m_Data.mid(m_nPos + 1, 2).toInt(nullptr, 16));
            m_nPos += 3;
            return t;
        }
        // An escaped brace must not come back as Open or Close, or the depth counts of the readers
        // would go wrong.
        if (c == '\\' || c == '{' || c == '}') {
            t.Kind = TToken::Text;
            t.Bytes += c;
            ++m_nPos;
            return t;
        }
        t.Kind = TToken::Symbol;
        t.Name += c;
        ++m_nPos;
        return t;
    }
    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    // A reference, not a copy: the buffer must outlive the tokenizer and stay unchanged while it
    // reads.
    const QByteArray &m_Data;
    qsizetype m_nPos = 0;
};

[[noreturn]] void BadColour(const QString &FileName)
{
    throw ERtfError(u"Неверное описание цвета в таблице цветов файла \"%1\". Дозапись невозможна"_s.arg(
        QDir::toNativeSeparators(FileName)));
}

// The font group from after "\fonttbl" to its closing brace.
void ReadFonts(TRtfTokenizer &Tokens, TRtfFileTables &Tables)
{
    int depth = 0;       // inside an entry's braces
    int number = -1;
    QByteArray name;
    bool skipping = false; // inside a destination of an entry ("{\*\panose ...}")
    int skipDepth = 0;
    // Stores an entry only when it has both a number and a name, then resets. In "{\f0 Arial;}"
    // the ";" stores the font, and the "}" after it finds number -1 and adds nothing.
    const auto finish = [&] {
        if (number >= 0 && !name.trimmed().isEmpty())
            Tables.Fonts.emplace_back(number, Cp1251::Decode(name.trimmed()).trimmed());
        number = -1;
        name.clear();
    };
    for (TToken t = Tokens.Next(); t.Kind != TToken::End; t = Tokens.Next()) {
        if (t.Kind == TToken::Open) {
            ++depth;
            // Depth 1 is an entry's own braces; anything deeper is skipped, and skipDepth
            // remembers the outermost such group.
            if (depth > 1 && !skipping) {
                skipping = true;
                skipDepth = depth;
            }
            continue;
        }
        if (t.Kind == TToken::Close) {
            // At depth 0 this brace closes the table itself. It also finishes a last entry written
            // without braces or ";".
            if (depth == 0) {
                finish();
                Tables.FontTableEnd = t.Pos;
                return;
            }
            if (skipping && depth == skipDepth)
                skipping = false;
            if (depth == 1)
                finish();
            --depth;
            continue;
        }
        if (skipping)
            continue;
        // Only a plain "\f" with a number starts an entry; words such as "\fcharset204" have
        // another name and leave the font name being gathered alone.
        if (t.Kind == TToken::Word && t.Name == "f" && t.HasParam) {
            number = int(t.Param);
            name.clear();
        } else if (t.Kind == TToken::Text) {
            name += t.Bytes;
        } else if (t.Kind == TToken::Semicolon) {
            finish();
        }
    }
}

// The colour group from after "\colortbl" to its closing brace.
void ReadColors(TRtfTokenizer &Tokens, TRtfFileTables &Tables, const QString &FileName)
{
    int red = -1, green = 0, blue = 0;
    bool any = false;
    for (TToken t = Tokens.Next(); t.Kind != TToken::End; t = Tokens.Next()) {
        if (t.Kind == TToken::Close) {
            Tables.ColorTableEnd = t.Pos;
            return;
        }
        if (t.Kind == TToken::Semicolon) {
            // Red takes the low byte: "\red255\green128\blue0;" gives 255 + 128 * 256 = 33023. An
            // empty entry is stored as -1, so later colours keep their numbers.
            Tables.Colors.push_back(any ? qint32(red | (green << 8) | (blue << 16)) : -1);
            red = -1, green = blue = 0, any = false;
            continue;
        }
        if (t.Kind != TToken::Word)
            continue;
        int *channel = t.Name.startsWith("red")     ? &red
                       : t.Name.startsWith("green") ? &green
                       : t.Name.startsWith("blue")  ? &blue
                                                    : nullptr;
        if (!channel)
            continue;
        // "\redx": a channel whose number is no number.
        if (t.Name != "red" && t.Name != "green" && t.Name != "blue")
            BadColour(FileName);
        if (!t.HasParam || t.Param < 0 || t.Param > 255)
            BadColour(FileName);
        *channel = int(t.Param);
        any = true;
        // Without this an entry with only green or blue would be combined with -1 and come out as
        // the automatic colour.
        if (red < 0)
            red = 0;
    }
}

} // namespace

TRtfFileTables ReadRtfTables(const QByteArray &Data, const QString &FileName)
{
    TRtfFileTables tables;
    TRtfTokenizer tokens(Data);
    int depth = 0;
    bool fonts = false;
    bool colors = false;
    // Stops as soon as both tables are read, so the body of the document is normally not scanned.
    for (TToken t = tokens.Next(); t.Kind != TToken::End && !(fonts && colors); t = tokens.Next()) {
        if (t.Kind == TToken::Open) {
            ++depth;
        } else if (t.Kind == TToken::Close) {
            --depth;
        } else if (t.Kind == TToken::Word) {
            // 4 is the length of "\rtf", and the digits of its number are added: "\rtf1" at offset
            // 1 gives 1 + 4 + 1 = 6.
            if (depth == 1 && t.Name == "rtf" && tables.AfterHeader < 0)
                tables.AfterHeader = t.Pos + 4 + (t.HasParam ? QByteArray::number(t.Param).size() : 0);
            // Depth 2 is a group directly inside the document, as in "{\rtf1{\fonttbl"; the first
            // such table is the one used.
            if (depth == 2 && t.Name == "fonttbl" && !fonts) {
                ReadFonts(tokens, tables);
                fonts = true;
                // ReadFonts has consumed the group's closing brace, so this loop will not see it
                // and must lower the depth itself.
                --depth;
            } else if (depth == 2 && t.Name == "colortbl" && !colors) {
                ReadColors(tokens, tables, FileName);
                colors = true;
                --depth;
            }
        }
    }
    return tables;
}

qsizetype RtfFinalBrace(const QByteArray &Data)
{
    const qsizetype open = Data.indexOf('{');
    if (open < 0 || open == Data.size() - 1 || Data.mid(open + 1, 4) != "\\rtf")
        return -1;
    // Searching from the end lets bytes after the last brace, such as a line break, do no harm.
    const qsizetype close = Data.lastIndexOf('}');
    return close > open ? close : -1;
}
