#pragma once
// The text sources of the generated reference files: UTF-8, tab-separated,
// one header line naming the columns, blank lines ignored. Every error names
// the source file and line.

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

// An error in a source: "<file>:<line>: <reason>", or "<file>: <reason>".
class SourceError : public std::runtime_error
{
public:
    explicit SourceError(const QString &Text) : std::runtime_error(Text.toStdString()), m_text(Text) {}
    const QString &Text() const { return m_text; }

private:
    QString m_text;
};

struct TsvSource
{
    QString FileName;
    std::vector<QStringList> Rows;
    std::vector<int> LineNumbers;

    // "<file>:<line>" of a row.
    QString Where(std::size_t Row) const;
    // Raises SourceError "<file>:<line>: <reason>".
    [[noreturn]] void Fail(std::size_t Row, const QString &Reason) const;
    // The cell as an integer; an empty cell answers Empty, text that is not
    // a decimal integer in Min..Max fails with the column's name.
    qint64 Integer(std::size_t Row, int Column, qint64 Min, qint64 Max, qint64 Empty = 0) const;

    QStringList Columns;
};

// Reads a source whose header must be exactly Columns.
TsvSource ReadTsv(const QString &FileName, const QStringList &Columns);
