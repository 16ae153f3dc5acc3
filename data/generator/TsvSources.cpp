/*
 * Reads a tab-separated source into rows of text cells and keeps each row's line number beside it.
 * Readers of the rows then report faults through Fail, or through Integer for numeric cells, and
 * both end in a SourceError that Where has given its place.
 */
#include "TsvSources.h"

#include <QFile>

using namespace Qt::StringLiterals;

QString TsvSource::Where(std::size_t Row) const
{
    return u"%1:%2"_s.arg(FileName).arg(LineNumbers[Row]);
}

void TsvSource::Fail(std::size_t Row, const QString &Reason) const
{
    throw SourceError(u"%1: %2"_s.arg(Where(Row), Reason));
}

qint64 TsvSource::Integer(std::size_t Row, int Column, qint64 Min, qint64 Max, qint64 Empty) const
{
    const QString &cell = Rows[Row][Column];
    // Empty is returned as it is, without the check against Min and Max.
    if (cell.isEmpty())
        return Empty;
    bool ok = false;
    const qint64 v = cell.toLongLong(&ok);
    if (!ok || v < Min || v > Max)
        Fail(Row, u"%1 must be an integer from %2 to %3, not \"%4\""_s.arg(Columns[Column]).arg(Min).arg(Max).arg(cell));
    return v;
}

TsvSource ReadTsv(const QString &FileName, const QStringList &Columns)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw SourceError(u"cannot read %1"_s.arg(FileName));
    TsvSource source{FileName, {}, {}, Columns};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    bool header = true;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A line of nothing but tabs and spaces counts as blank too, so it is skipped and not read
        // as a row of empty cells.
        if (line.trimmed().isEmpty())
            continue;
        const QStringList cells = line.split(u'\t');
        if (header) {
            if (cells != Columns)
                throw SourceError(u"%1:%2: the header must be \"%3\""_s.arg(FileName).arg(i + 1).arg(Columns.join(u'\t')));
            header = false;
            continue;
        }
        if (cells.size() != Columns.size())
            throw SourceError(u"%1:%2: %3 columns expected, %4 found"_s.arg(FileName).arg(i + 1).arg(Columns.size()).arg(cells.size()));
        source.Rows.push_back(cells);
        source.LineNumbers.push_back(i + 1);
    }
    if (header)
        throw SourceError(u"%1: the header line is missing"_s.arg(FileName));
    return source;
}
