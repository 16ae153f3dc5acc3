// Build-time generator of the reference tables of the Templates folder from
// the reviewable text sources in data/sources:
//
//   classifiers/okved2.tsv,    -> OKVED.dbf + OKVED.SCH, OKONX.dbf + OKONX.SCH
//   okonx.tsv                     (fixed-width Windows-1251 text, CR LF lines,
//                                 every line padded to the whole record)
//   unitgroups.tsv, units.tsv  -> UNITSGROUP.dat, UNITS.dat (SQLite, one table
//                                 each, records in source order)
//   classifiers/okfs.tsv,      -> KFS.dbs, OPF.dbs, OKATO.dbs (SQLite, the
//   classifiers/okopf.tsv,        organisation manager's classifiers: forms of
//   classifiers/okato-regions.tsv ownership, legal forms, territories)
//
// The files of classifiers/ are copies of the official classifiers as
// published (CODE, PARENT, TITLE, LEVEL, and SECTION for the activities),
// kept verbatim so that a new edition replaces them whole; every PARENT must
// be a code of the same file. Their rows keep the official order.
//
//   statutory/<form>.tsv       -> <form>.DBT + <form>.SCH in the statutory templates
//                                 folder (the lines of each statement form: caption,
//                                 printed code, layout letters, family, group and
//                                 ident of the statement line; fixed-width
//                                 Windows-1251, CR LF lines)
//
// Sources are UTF-8, tab-separated, with a header line naming the columns.
// Any value that does not fit its column (or the code page), a duplicate code,
// a unit of an unknown group or a base that is no unit stops the build with a
// message naming the source line.
//
// Usage: ReferenceDataGenerator <sources folder> <output folder> [<statutory templates folder>]

#include "TsvSources.h"
#include "core/Cp1251.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Failure = SourceError;

constexpr int kActivityTitleWidth = 512;
using Source = TsvSource;

QString Where(const Source &source, std::size_t row)
{
    return source.Where(row);
}

// The Windows-1251 bytes of a text, padded to the column's width.
QByteArray FixedCell(const Source &source, std::size_t row, const QString &text, int width)
{
    const QByteArray bytes = Cp1251::Encode(text);
    if (Cp1251::Decode(bytes) != text)
        throw Failure(u"%1: \"%2\" has characters outside Windows-1251"_s.arg(Where(source, row), text));
    if (bytes.size() > width)
        throw Failure(u"%1: \"%2\" is %3 bytes, its column holds %4"_s.arg(Where(source, row), text)
                          .arg(bytes.size()).arg(width));
    return bytes + QByteArray(width - bytes.size(), ' ');
}

void WriteFile(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Failure(u"cannot write %1"_s.arg(fileName));
}

// The official copies: their header, and the index of CODE, PARENT and TITLE.
const QStringList kOfficialColumns = {u"CODE"_s, u"PARENT"_s, u"TITLE"_s, u"LEVEL"_s};
constexpr int kOfficialCode = 0;
constexpr int kOfficialParent = 1;
constexpr int kOfficialTitle = 2;

// An official copy: unique codes, each PARENT a code of the file.
Source ReadOfficial(const QString &fileName, const QStringList &columns = kOfficialColumns)
{
    Source src = ReadTsv(fileName, columns);
    QSet<QString> codes;
    for (std::size_t i = 0; i < src.Rows.size(); ++i) {
        const QString &code = src.Rows[i][kOfficialCode];
        if (code.trimmed() != code || code.isEmpty() || codes.contains(code))
            throw Failure(u"%1: the code \"%2\" is empty, padded or repeated"_s.arg(Where(src, i), code));
        codes.insert(code);
    }
    for (std::size_t i = 0; i < src.Rows.size(); ++i) {
        const QString &parent = src.Rows[i][kOfficialParent];
        if (!parent.isEmpty() && !codes.contains(parent))
            throw Failure(u"%1: the parent \"%2\" is no code of the file"_s.arg(Where(src, i), parent));
    }
    return src;
}

// A fixed-width classifier of the wizard and the variant: CODE, then TITLE.
void WriteClassifier(const QString &out, const Source &src, int codeColumn, int titleColumn,
                     const QString &table, int codeWidth, int titleWidth)
{
    QByteArray data;
    QSet<QString> codes;
    for (std::size_t i = 0; i < src.Rows.size(); ++i) {
        const QString &code = src.Rows[i][codeColumn];
        if (code.trimmed() != code || code.isEmpty() || codes.contains(code))
            throw Failure(u"%1: the code \"%2\" is empty, padded or repeated"_s.arg(Where(src, i), code));
        codes.insert(code);
        data += FixedCell(src, i, code, codeWidth);
        data += FixedCell(src, i, src.Rows[i][titleColumn], titleWidth);
        data += "\r\n";
    }
    const QString schema = u"[%1]\r\nFILETYPE=FIXED\r\nCHARSET=ANSI\r\n"
                           "FIELD1=CODE,CHAR,%2,0,0\r\nFIELD2=TITLE,CHAR,%3,0,%2\r\n"_s
                               .arg(table).arg(codeWidth).arg(titleWidth);
    WriteFile(out + u'/' + table + u".dbf"_s, data);
    WriteFile(out + u'/' + table + u".SCH"_s, schema.toLatin1());
}

// A small checked wrapper over a database being written.
class Database
{
public:
    explicit Database(const QString &fileName) : m_fileName(fileName)
    {
        QFile::remove(fileName);
        if (sqlite3_open_v2(QFile::encodeName(fileName).constData(), &m_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            Fail();
    }
    ~Database()
    {
        sqlite3_finalize(m_stmt);
        sqlite3_close(m_db);
    }
    void Exec(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail();
    }
    void Prepare(const char *sql)
    {
        if (sqlite3_prepare_v2(m_db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            Fail();
    }
    void BindInt(int index, qint64 v) { Check(sqlite3_bind_int64(m_stmt, index, v)); }
    void BindDouble(int index, double v) { Check(sqlite3_bind_double(m_stmt, index, v)); }
    void BindNull(int index) { Check(sqlite3_bind_null(m_stmt, index)); }
    void BindText(int index, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        Check(sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
    }
    void StepAndReset()
    {
        if (sqlite3_step(m_stmt) != SQLITE_DONE)
            Fail();
        Check(sqlite3_reset(m_stmt));
    }

private:
    void Check(int rc)
    {
        if (rc != SQLITE_OK)
            Fail();
    }
    [[noreturn]] void Fail()
    {
        throw Failure(u"%1: %2"_s.arg(m_fileName, QString::fromUtf8(sqlite3_errmsg(m_db))));
    }

    QString m_fileName;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

qint64 Integer(const Source &src, std::size_t row, int column)
{
    bool ok = false;
    const qint64 v = src.Rows[row][column].toInt(&ok);
    if (!ok)
        throw Failure(u"%1: column %2 must be an integer"_s.arg(Where(src, row)).arg(column + 1));
    return v;
}

void WriteUnits(const QString &sources, const QString &out)
{
    const Source groups = ReadTsv(sources + u"/unitgroups.tsv"_s, {u"ID"_s, u"TITLE"_s});
    const Source units = ReadTsv(sources + u"/units.tsv"_s,
                                 {u"ID"_s, u"CODE"_s, u"TITLE"_s, u"SHORTTITLE"_s, u"ID_GROUP"_s,
                                  u"BASIC_ID"_s, u"CALC_KOEF"_s});
    QSet<qint64> groupIds;
    {
        Database db(out + u"/UNITSGROUP.dat"_s);
        db.Exec("CREATE TABLE UNITSGROUP (ID INTEGER NOT NULL UNIQUE, TITLE TEXT NOT NULL)");
        db.Exec("BEGIN");
        db.Prepare("INSERT INTO UNITSGROUP (ID, TITLE) VALUES (?, ?)");
        for (std::size_t i = 0; i < groups.Rows.size(); ++i) {
            const qint64 id = Integer(groups, i, 0);
            if (id <= 0 || groupIds.contains(id))
                throw Failure(u"%1: the group's ID must be positive and unique"_s.arg(Where(groups, i)));
            groupIds.insert(id);
            db.BindInt(1, id);
            db.BindText(2, groups.Rows[i][1]);
            db.StepAndReset();
        }
        db.Exec("COMMIT");
    }

    QSet<qint64> ids;
    QSet<qint64> codes;
    for (std::size_t i = 0; i < units.Rows.size(); ++i) {
        const qint64 id = Integer(units, i, 0);
        const qint64 code = Integer(units, i, 1);
        if (id <= 0 || code <= 0 || ids.contains(id) || codes.contains(code))
            throw Failure(u"%1: the unit's ID and CODE must be positive and unique"_s.arg(Where(units, i)));
        // Bases are compared as codes, so a unit's identifier is its code.
        if (id != code)
            throw Failure(u"%1: the unit's ID must equal its CODE"_s.arg(Where(units, i)));
        ids.insert(id);
        codes.insert(code);
        if (!groupIds.contains(Integer(units, i, 4)))
            throw Failure(u"%1: unknown group"_s.arg(Where(units, i)));
    }
    Database db(out + u"/UNITS.dat"_s);
    db.Exec("CREATE TABLE UNITS (ID INTEGER NOT NULL UNIQUE, CODE INTEGER NOT NULL, TITLE TEXT NOT NULL, "
            "SHORTTITLE TEXT NOT NULL, ID_GROUP INTEGER NOT NULL, BASIC_ID INTEGER, CALC_KOEF REAL)");
    db.Exec("BEGIN");
    db.Prepare("INSERT INTO UNITS (ID, CODE, TITLE, SHORTTITLE, ID_GROUP, BASIC_ID, CALC_KOEF) "
               "VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (std::size_t i = 0; i < units.Rows.size(); ++i) {
        const QStringList &r = units.Rows[i];
        db.BindInt(1, Integer(units, i, 0));
        db.BindInt(2, Integer(units, i, 1));
        db.BindText(3, r[2]);
        db.BindText(4, r[3]);
        db.BindInt(5, Integer(units, i, 4));
        if (r[5].isEmpty()) {
            if (!r[6].isEmpty())
                throw Failure(u"%1: a rate without a base"_s.arg(Where(units, i)));
            db.BindNull(6);
            db.BindNull(7);
        } else {
            const qint64 base = Integer(units, i, 5);
            bool ok = false;
            const double rate = r[6].toDouble(&ok);
            if (!ids.contains(base) || !ok || !(rate > 0))
                throw Failure(u"%1: the base must be a unit and the rate positive"_s.arg(Where(units, i)));
            db.BindInt(6, base);
            db.BindDouble(7, rate);
        }
        db.StepAndReset();
    }
    db.Exec("COMMIT");
}

// A code table of the organisation manager: CODE (Width characters) and TITLE.
void WriteCodeTable(const QString &sources, const QString &out, const QString &source, const char *table,
                    int width)
{
    const Source src = ReadOfficial(sources + u'/' + source);
    for (std::size_t i = 0; i < src.Rows.size(); ++i)
        if (src.Rows[i][kOfficialCode].size() > width || src.Rows[i][kOfficialTitle].size() > 256)
            throw Failure(u"%1: the code or the title does not fit its column"_s.arg(Where(src, i)));
    Database db(out + u'/' + QLatin1String(table) + u".dbs"_s);
    db.Exec(QByteArray("CREATE TABLE " + QByteArray(table) + " (CODE VARCHAR(" + QByteArray::number(width) +
                       "), TITLE VARCHAR(256))").constData());
    db.Exec("BEGIN");
    db.Prepare(QByteArray("INSERT INTO " + QByteArray(table) + " (CODE, TITLE) VALUES (?, ?)").constData());
    for (const QStringList &r : src.Rows) {
        db.BindText(1, r[kOfficialCode]);
        db.BindText(2, r[kOfficialTitle]);
        db.StepAndReset();
    }
    db.Exec("COMMIT");
}

// The territories: rows are numbered from 1 in the official order, and each
// names the territory that contains it by that number (0: none).
void WriteTerritories(const QString &sources, const QString &out)
{
    const Source src = ReadOfficial(sources + u"/classifiers/okato-regions.tsv"_s);
    QHash<QString, qint64> ids;
    for (std::size_t i = 0; i < src.Rows.size(); ++i) {
        if (src.Rows[i][kOfficialCode].size() > 11 || src.Rows[i][kOfficialTitle].size() > 256)
            throw Failure(u"%1: the code or the title does not fit its column"_s.arg(Where(src, i)));
        ids.insert(src.Rows[i][kOfficialCode], qint64(i) + 1);
    }
    Database db(out + u"/OKATO.dbs"_s);
    db.Exec("CREATE TABLE OKATO (ID INTEGER, CODE VARCHAR(11), TITLE VARCHAR(256), ParentID INTEGER)");
    db.Exec("BEGIN");
    db.Prepare("INSERT INTO OKATO (ID, CODE, TITLE, ParentID) VALUES (?, ?, ?, ?)");
    for (std::size_t i = 0; i < src.Rows.size(); ++i) {
        const QStringList &r = src.Rows[i];
        db.BindInt(1, qint64(i) + 1);
        db.BindText(2, r[kOfficialCode]);
        db.BindText(3, r[kOfficialTitle]);
        db.BindInt(4, ids.value(r[kOfficialParent], 0));
        db.StepAndReset();
    }
    db.Exec("COMMIT");
}

// The statutory form templates: every source of the statutory folder.
void WriteStatutoryTemplates(const QString &sources, const QString &out)
{
    struct Field {
        const char *Name;
        const char *Type;
        int Width;
    };
    static const Field fields[] = {{"NAME", "CHAR", 300}, {"CODE", "CHAR", 8}, {"FLAGS", "CHAR", 8},
                                   {"FAMILYNO", "NUMBER", 6}, {"GROUPNO", "NUMBER", 6}, {"IDENTNO", "NUMBER", 6}};
    const QStringList columns = {u"NAME"_s, u"CODE"_s, u"FLAGS"_s, u"FAMILYNO"_s, u"GROUPNO"_s, u"IDENTNO"_s};
    const QDir dir(sources + u"/statutory"_s);
    const QStringList files = dir.entryList({u"*.tsv"_s}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        throw Failure(u"%1: no statutory form templates"_s.arg(dir.path()));
    for (const QString &file : files) {
        const Source src = ReadTsv(dir.filePath(file), columns);
        const QString table = file.left(file.size() - 4);
        QByteArray data;
        for (std::size_t i = 0; i < src.Rows.size(); ++i) {
            for (int f = 0; f < 3; ++f)
                data += FixedCell(src, i, src.Rows[i][f], fields[f].Width);
            for (int f = 3; f < 6; ++f) {
                const qint64 n = src.Integer(i, f, -32768, 32767);
                data += FixedCell(src, i, QString::number(n).rightJustified(fields[f].Width), fields[f].Width);
            }
            data += "\r\n";
        }
        QString schema = u"[%1]\r\nFILETYPE=FIXED\r\nCHARSET=ANSI\r\n"_s.arg(table);
        int offset = 0;
        for (int f = 0; f < 6; ++f) {
            schema += u"FIELD%1=%2,%3,%4,0,%5\r\n"_s.arg(f + 1)
                          .arg(QLatin1StringView(fields[f].Name), QLatin1StringView(fields[f].Type))
                          .arg(fields[f].Width)
                          .arg(offset);
            offset += fields[f].Width;
        }
        WriteFile(out + u'/' + table + u".DBT"_s, data);
        WriteFile(out + u'/' + table + u".SCH"_s, schema.toLatin1());
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s <sources folder> <output folder> [<statutory templates folder>]\n", argv[0]);
        return 2;
    }
    const QString sources = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    try {
        if (!QDir().mkpath(out))
            throw Failure(u"cannot create %1"_s.arg(out));
        // The longest official activity name has 422 characters: the title
        // column holds every name whole.
        const QStringList activityColumns = kOfficialColumns + QStringList{u"SECTION"_s};
        WriteClassifier(out, ReadOfficial(sources + u"/classifiers/okved2.tsv"_s, activityColumns),
                        kOfficialCode, kOfficialTitle, u"OKVED"_s, 8, kActivityTitleWidth);
        WriteClassifier(out, ReadTsv(sources + u"/okonx.tsv"_s, {u"CODE"_s, u"TITLE"_s}), 0, 1, u"OKONX"_s, 5, 128);
        WriteUnits(sources, out);
        WriteCodeTable(sources, out, u"classifiers/okfs.tsv"_s, "KFS", 2);
        WriteCodeTable(sources, out, u"classifiers/okopf.tsv"_s, "OPF", 5);
        WriteTerritories(sources, out);
        if (argc == 4) {
            const QString statutory = QString::fromLocal8Bit(argv[3]);
            if (!QDir().mkpath(statutory))
                throw Failure(u"cannot create %1"_s.arg(statutory));
            WriteStatutoryTemplates(sources, statutory);
        }
    } catch (const SourceError &e) {
        std::fprintf(stderr, "ReferenceDataGenerator: %s\n", e.what());
        return 1;
    }
    return 0;
}
