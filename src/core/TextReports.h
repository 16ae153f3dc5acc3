#pragma once
// The lines of plain text reports: fixed-width tables of 80 characters per line
// whose column borders are drawn by a character at chosen positions and whose
// cell texts are wrapped and centred inside their columns.

#include <QList>
#include <QString>
#include <QStringList>
#include <bitset>

inline constexpr int kTextLineWidth = 80;

// A character position of a report line, 1 to 80.
using TextPosition = int;

// A set of positions 1..80; used as the column borders of a table. With its
// members in ascending order b0 < b1 < ... < bk, column N lies strictly between
// b(N) and b(N + 1).
class TextPositions
{
public:
    TextPositions() = default;
    TextPositions(std::initializer_list<TextPosition> positions);
    void Include(TextPosition p);
    bool Contains(TextPosition p) const;
    int Count() const { return static_cast<int>(m_bits.count()); }
    // The N-th member in ascending order (from 0); 0 when there is none.
    TextPosition Member(int n) const;

private:
    std::bitset<kTextLineWidth + 1> m_bits;
};

// One cell of a report line: its text, the width of its column and the
// column's first position.
struct TextCell
{
    QString text;
    int width = 0;
    TextPosition first = 1;
};

// The line made 80 characters long with `c` at every position of the set.
QString &MakeTextLineBySet(QString &line, QChar c, const TextPositions &positions);
// The line made 80 characters long with `c` at every position from the smaller
// to the larger of a and b.
QString &MakeTextLineRange(QString &line, QChar c, TextPosition a, TextPosition b);
// Copies the text into the line from `start` on, cut at position 80. Returns
// the position after the text, or 80 when the text reached position 80.
TextPosition PutTextIntoLine(QString &line, const QString &text, TextPosition start);

int TextPositionCount(const TextPositions &positions);
TextPosition TextColumnStart(const TextPositions &positions, int n);
int TextColumnWidth(const TextPositions &positions, int n);

// Word wrap that breaks before a line would reach the width; a text without
// words gives one line of no-break spaces.
void WrapTextToList(const QString &text, QStringList &list, int width);
// Word wrap that breaks only when a line would exceed the width, with forced
// breaks at `breakChar`.
void WrapTextWithBreaks(const QString &text, QStringList &list, QChar breakChar, int width);
int TextWrappedLinesCount(const QString &text, int width);
// Puts line number `lineNo` (from 1) of every wrapped cell, centred in its
// column, into the report line.
void PutCellLinesIntoLine(QString &line, const QList<TextCell> &cells, int lineNo);
// Wraps a numbered text ("1. Sales ...") with every line indented past the
// numbering; returns the number of lines.
int WrapTextWithIndent(const QString &text, QStringList &list, int width);
