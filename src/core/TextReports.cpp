/*
 * Lays out plain text forms from lines of fixed width. Positions are 1-based; each function that
 * writes into a line first brings it to kTextLineWidth characters, so position p can be written at
 * index p - 1. A TextPositions set marks column borders, from which the start and width of each
 * column are derived. The wrapping functions cut text to such a width, and PutCellLinesIntoLine
 * centres one wrapped line of each cell and writes it into the shared line. Nothing is kept
 * between calls: the lines and lists belong to the caller.
 */
#include "core/TextReports.h"

#include <algorithm>

namespace {

void FitLine(QString &line)
{
    if (line.size() < kTextLineWidth)
        line += QString(kTextLineWidth - line.size(), u' ');
    else if (line.size() > kTextLineWidth)
        line.truncate(kTextLineWidth);
}

QStringList SplitWords(const QString &text)
{
    QStringList words;
    qsizetype start = -1;
    // The loop runs one step past the end, where i == text.size() acts as a separator, so a word
    // touching the end of the text is also closed.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool separator = i == text.size() || text[i] == u' ' || text[i] == u'\t';
        if (separator) {
            if (start >= 0)
                words.append(text.mid(start, i - start));
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    return words;
}

// A word longer than its column is cut into pieces of the column width rather
// than left out: a report must never lose text. Full pieces become lines of
// their own; the returned tail continues the current line.
QString SplitLongWord(const QString &word, int width, QStringList &list)
{
    // At least one character per piece, or the loop below would never advance for a zero width.
    const qsizetype step = std::max(width, 1);
    qsizetype pos = 0;
    // The strict comparison leaves a full last piece as the tail: 20 characters at width 10 give
    // one listed piece and a tail of 10, not an empty tail.
    while (word.size() - pos > step) {
        list.append(word.mid(pos, step));
        pos += step;
    }
    return word.mid(pos);
}

} // namespace

TextPositions::TextPositions(std::initializer_list<TextPosition> positions)
{
    for (TextPosition p : positions)
        Include(p);
}

void TextPositions::Include(TextPosition p)
{
    if (p >= 1 && p <= kTextLineWidth)
        m_bits.set(static_cast<std::size_t>(p));
}

bool TextPositions::Contains(TextPosition p) const
{
    return p >= 1 && p <= kTextLineWidth && m_bits.test(static_cast<std::size_t>(p));
}

// Counts n from 0 over the members in ascending order: for {1, 10, 20}, Member(1) is 10. Answers
// 0, which is no valid position, when there is no such member.
TextPosition TextPositions::Member(int n) const
{
    for (TextPosition p = 1; p <= kTextLineWidth; ++p)
        if (m_bits.test(static_cast<std::size_t>(p)) && n-- == 0)
            return p;
    return 0;
}

QString &MakeTextLineBySet(QString &line, QChar c, const TextPositions &positions)
{
    FitLine(line);
    for (TextPosition p = 1; p <= kTextLineWidth; ++p)
        if (positions.Contains(p))
            line[p - 1] = c;
    return line;
}

// The ends may come in either order; a range wholly outside the line writes nothing.
QString &MakeTextLineRange(QString &line, QChar c, TextPosition a, TextPosition b)
{
    FitLine(line);
    const TextPosition from = std::max(std::min(a, b), 1);
    const TextPosition to = std::min(std::max(a, b), kTextLineWidth);
    for (TextPosition p = from; p <= to; ++p)
        line[p - 1] = c;
    return line;
}

// Overwrites in place and drops what passes the right edge. The answer is the position after the
// text, capped at the last one, so kTextLineWidth does not tell whether that position is still
// free.
TextPosition PutTextIntoLine(QString &line, const QString &text, TextPosition start)
{
    FitLine(line);
    start = std::max(start, 1);
    if (start > kTextLineWidth)
        return kTextLineWidth;
    const qsizetype room = kTextLineWidth - start + 1;
    const qsizetype count = std::min(text.size(), room);
    line.replace(start - 1, count, text.left(count));
    const TextPosition after = start + static_cast<TextPosition>(count);
    return after > kTextLineWidth ? kTextLineWidth : after;
}

int TextPositionCount(const TextPositions &positions)
{
    return positions.Count();
}

// Column n lies between borders n and n + 1, so borders {1, 10, 20} make two columns: starts 2 and
// 11, widths 8 and 9.
TextPosition TextColumnStart(const TextPositions &positions, int n)
{
    if (n < 0 || n >= positions.Count() - 1)
        return 1;
    return positions.Member(n) + 1;
}

int TextColumnWidth(const TextPositions &positions, int n)
{
    if (n < 0 || n >= positions.Count() - 1)
        return 0;
    return positions.Member(n + 1) - positions.Member(n) - 1;
}

void WrapTextToList(const QString &text, QStringList &list, int width)
{
    list.clear();
    const QStringList words = SplitWords(text);
    if (words.isEmpty()) {
        // An empty text still yields one line, filled with no-break spaces.
        list.append(QString(std::max(width, 0), QChar(0x00A0)));
        return;
    }
    QString current;
    for (const QString &word : words) {
        QString piece = word;
        if (word.size() > width) {
            if (!current.isEmpty())
                list.append(current.trimmed());
            current.clear();
            piece = SplitLongWord(word, width, list);
            // A tail as wide as the column is a finished line: ten letters at width 5 give two
            // lines and leave current empty.
            if (piece.size() == std::max(width, 1)) {
                list.append(piece);
                continue;
            }
        } else if (current.size() + word.size() >= width) {
            // A line about to reach the width is closed first, even an empty
            // one: a first word as long as the width leaves an empty line.
            list.append(current.trimmed());
            current.clear();
        }
        current += piece + u' ';
    }
    if (!current.isEmpty())
        list.append(current);
}

// Unlike WrapTextToList, this fills a line up to the full width and gives no lines for an empty
// text. At width 5, "ab|cd ef" becomes "ab" and "cd ef " (the last line keeps its trailing blank).
// A break at the very end adds one more, blank line.
void WrapTextWithBreaks(const QString &text, QStringList &list, QChar breakChar, int width)
{
    list.clear();
    QString current;
    qsizetype counted = 0;
    for (QString word : SplitWords(text)) {
        qsizetype at;
        while ((at = word.indexOf(breakChar)) >= 0) {
            const QString head = word.left(at);
            word = word.mid(at + 1);
            if (head.size() > width) {
                if (counted > 0)
                    list.append(current.trimmed());
                const QString tail = SplitLongWord(head, width, list);
                list.append(tail.trimmed());
            } else if (counted + head.size() > width) {
                list.append(current.trimmed());
                list.append(head.trimmed());
            } else {
                list.append((current + head).trimmed());
            }
            current.clear();
            counted = 0;
        }
        if (word.size() > width) {
            // Without this test, a long word at the start of a line would put an empty line before
            // its pieces.
            if (counted > 0)
                list.append(current.trimmed());
            word = SplitLongWord(word, width, list);
            current.clear();
            counted = 0;
        }
        if (counted + word.size() > width) {
            list.append(current.trimmed());
            current = word + u' ';
        } else {
            current += word + u' ';
        }
        counted = current.size();
    }
    if (counted > 0)
        list.append(current);
}

// Must wrap with the same function and break character as PutCellLinesIntoLine, so that the count
// matches the line numbers which print something there.
int TextWrappedLinesCount(const QString &text, int width)
{
    QStringList lines;
    WrapTextWithBreaks(text, lines, u'|', width);
    return static_cast<int>(lines.size());
}

void PutCellLinesIntoLine(QString &line, const QList<TextCell> &cells, int lineNo)
{
    QStringList wrapped;
    for (const TextCell &cell : cells) {
        WrapTextWithBreaks(cell.text, wrapped, u'|', cell.width);
        // A cell with fewer lines leaves its part of the line as it was.
        if (lineNo < 1 || lineNo > wrapped.size())
            continue;
        QString text = wrapped[lineNo - 1].trimmed();
        if (text.size() < cell.width) {
            // Halves are rounded down separately: width 10 with 5 characters gives 5 - 2 = 3
            // blanks before and 2 after.
            const qsizetype before = cell.width / 2 - text.size() / 2;
            text = QString(before, u' ') + text;
            text += QString(std::max<qsizetype>(cell.width - text.size(), 0), u' ');
        }
        PutTextIntoLine(line, text, cell.first);
    }
}

int WrapTextWithIndent(const QString &text, QStringList &list, int width)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    while (i < n && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    while (i < n && text[i] == u'.')
        ++i;
    while (i < n && text[i] == u' ')
        ++i;
    // The indent is the length of the leading number with its points and blanks, plus one: "12.
    // Text" gives 5. Only the first group of digits counts, and a text without a number gets 1.
    const int indent = static_cast<int>(i) + 1;

    QStringList wrapped;
    WrapTextToList(text.trimmed(), wrapped, width - indent);
    list.clear();
    const QString blanks(indent, u' ');
    // The number stays in the text, and the first line is indented like the rest.
    for (const QString &l : wrapped)
        list.append(blanks + l.trimmed());
    return static_cast<int>(list.size());
}
