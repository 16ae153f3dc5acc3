/*
 * Turns table definitions into SQL and moves rows between SQLite files and lists of variants, and
 * on top of that hands out enterprise numbers. A file object owns the connection and prepares
 * statements; a statement binds parameters, steps through rows and checks each value it reads, and
 * errors of both end in Fail, which throws. The order of a definition's fields ties the layers
 * together: field i is column i of a select and parameter i + 1 of an insert. Statements and
 * transactions point back to their file, so they must end before it does. Code that reads and then
 * writes on the strength of what it read opens its transaction first.
 */
#include "shell/DataStores.h"

#include "shell/SqliteCalls.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The order must match TLPersonField, because rows are indexed by that enum. The assertion below
// compares the counts alone, so two swapped entries would compile and put values under the wrong
// names.
constexpr TDataField kLPersonFields[] = {
    {"ID_PERSON", TDataFieldKind::Integer},
    {"SHORTTITLE", TDataFieldKind::Text, 84},
    {"FULLTITLE", TDataFieldKind::Text, 256},
    {"OKPO", TDataFieldKind::Text, 8},
    {"INN", TDataFieldKind::Text, 12},
    {"FACTADDR", TDataFieldKind::Text, 256},
    {"LEGALADDR", TDataFieldKind::Text, 256},
    {"POSTADDR", TDataFieldKind::Text, 256},
    {"EMAIL", TDataFieldKind::Text, 128},
    {"BOSS", TDataFieldKind::Text, 256},
    {"ACCNT", TDataFieldKind::Text, 256},
    {"BOSSPHONE", TDataFieldKind::Text, 128},
    {"ACCNTPHONE", TDataFieldKind::Text, 128},
    {"KFS", TDataFieldKind::Text, 2},
    {"OPF", TDataFieldKind::Text, 5},
    {"OKVED", TDataFieldKind::Text, 8},
    {"OKATO", TDataFieldKind::Text, 11},
    {"KPP", TDataFieldKind::Text, 9},
    {"URL", TDataFieldKind::Text, 128},
    {"OGRN", TDataFieldKind::Text, 16},
};
static_assert(std::size(kLPersonFields) == lpFieldCount);

// The document path is kept whole: a path cut to a field width would name
// another file.
constexpr TDataField kVarInfoFields[] = {
    {"ID_PROJECT", TDataFieldKind::Integer},
    {"INFO_FILENAME", TDataFieldKind::Text},
};
static_assert(std::size(kVarInfoFields) == viFieldCount);

// The code widths here and in the next two tables equal those of OPF (5), KFS (2) and OKATO (11)
// in the enterprise list, so a classifier code fits there uncut. Change them together.
constexpr TDataField kOPFFields[] = {
    {"CODE", TDataFieldKind::Text, 5},
    {"TITLE", TDataFieldKind::Text, 256},
};
constexpr TDataField kKFSFields[] = {
    {"CODE", TDataFieldKind::Text, 2},
    {"TITLE", TDataFieldKind::Text, 256},
};
static_assert(std::size(kOPFFields) == ctFieldCount && std::size(kKFSFields) == ctFieldCount);
constexpr TDataField kOKATOFields[] = {
    {"ID", TDataFieldKind::Integer},
    {"CODE", TDataFieldKind::Text, 11},
    {"TITLE", TDataFieldKind::Text, 256},
    {"ParentID", TDataFieldKind::Integer},
};
static_assert(std::size(kOKATOFields) == okFieldCount);

constexpr TDataField kPersonMarkFields[] = {
    {"HIGHEST_ID", TDataFieldKind::Integer},
};
const TDataTable kPersonMarkTable{"LPersonMark", kPersonMarkFields};

// No value of these files comes near this; a damaged file claiming more is
// refused by SQLite instead of being allocated.
constexpr int kMaxValueBytes = 1 << 20;

// Accepts a letter or underscore followed by letters, digits or underscores; null and empty names
// are refused. "ID_PERSON" passes, "1A" and "A B" do not. The casts to uchar matter because the
// character functions are undefined for negative values.
bool IsPlainName(const char *Name)
{
    if (!Name || !*Name || !(std::isalpha(uchar(*Name)) || *Name == '_'))
        return false;
    for (const char *p = Name; *p; ++p)
        if (!(std::isalnum(uchar(*p)) || *p == '_'))
            return false;
    return true;
}

// No escaping of quotes is needed, since a name that passes the check cannot contain one.
QByteArray Quoted(const char *Name)
{
    // Names come from the definitions of this program; checked all the same,
    // so that no name can change a statement.
    KVOR_ASSERT(IsPlainName(Name), "DataStores: table or field name");
    return '"' + QByteArray(Name) + '"';
}

QByteArray FieldList(const TDataTable &Table)
{
    QByteArray list;
    for (const TDataField &f : Table.Fields) {
        if (!list.isEmpty())
            list += ", ";
        list += Quoted(f.Name);
    }
    return list;
}

// SQLite does not enforce the length in VARCHAR(n), so the declared width is informative and
// FitToField does the actual cutting. A text field of size 0 becomes TEXT, without a limit.
QByteArray DeclaredType(const TDataField &Field)
{
    switch (Field.Kind) {
    case TDataFieldKind::Integer:
        return "INTEGER";
    case TDataFieldKind::Float:
        return "REAL";
    case TDataFieldKind::Text:
        return Field.Size > 0 ? "VARCHAR(" + QByteArray::number(Field.Size) + ')' : QByteArray("TEXT");
    }
    return "TEXT";
}

} // namespace

// The comparison is case-sensitive, so "ParentID" is found and "PARENTID" is not. FieldName must
// not be null; an unknown name gives -1.
int TDataTable::IndexOf(const char *FieldName) const
{
    for (size_t i = 0; i < Fields.size(); ++i)
        if (std::strcmp(Fields[i].Name, FieldName) == 0)
            return int(i);
    return -1;
}

const TDataTable kLPersonTable{"LPerson", kLPersonFields};
const TDataTable kVarInfoTable{"VarInfo", kVarInfoFields};
const TDataTable kOPFTable{"OPF", kOPFFields};
const TDataTable kKFSTable{"KFS", kKFSFields};
const TDataTable kOKATOTable{"OKATO", kOKATOFields};

// Size counts UTF-16 units, and zero or less means no limit.
QString FitToField(const QString &Text, int Size)
{
    if (Size <= 0 || Text.size() <= Size)
        return Text;
    qsizetype n = Size;
    // A high surrogate in the last kept place would lose its partner. With Size 5 and a pair in
    // units 4 and 5 (from 0), no pair is split and 5 units stay; with the pair in units 4 and 5
    // counted from 1 the same holds, but a pair starting at the fifth unit leaves 4.
    if (Text.at(n - 1).isHighSurrogate())
        --n;
    return Text.left(n);
}

// ---- TDataFile ----------------------------------------------------------------------------

void TDataFile::CloseDb::operator()(sqlite3 *Db) const
{
    // sqlite3_close refuses to close a connection that still has unfinalised statements, which is
    // why they must be destroyed before the file.
    SqliteCalls().sqlite3_close(Db);
}

// The name and mode are set before anything can fail, because Fail builds its message from them.
// When the constructor throws, the members already built are still destroyed, so the connection is
// closed.
TDataFile::TDataFile(const QString &FileName, TMode Mode) : m_fileName(FileName), m_mode(Mode)
{
    if (Mode == dmRead && !QFileInfo(FileName).isFile())
        Fail(u"файл не найден"_s);
    const QByteArray path = QFile::encodeName(FileName);
    const int flags = Mode == dmRead ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    sqlite3 *db = nullptr;
    const int rc = SqliteCalls().sqlite3_open_v2(path.constData(), &db, flags, nullptr);
    m_db.reset(db); // closed even when the open failed
    if (rc != SQLITE_OK)
        Fail();
    // The files come from outside: no schema of theirs may run functions
    // with side effects, and no value may make us allocate without bound.
    if (SqliteCalls().sqlite3_db_config(m_db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) != SQLITE_OK ||
        SqliteCalls().sqlite3_db_config(m_db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) != SQLITE_OK)
        Fail();
    // This call returns the previous limit and not a result code, so there is nothing to compare
    // with SQLITE_OK.
    SqliteCalls().sqlite3_limit(m_db.get(), SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    // The program and a library may touch the file at the same moment.
    if (SqliteCalls().sqlite3_busy_timeout(m_db.get(), 5000) != SQLITE_OK)
        Fail();
}

TDataFile::~TDataFile() = default;

namespace {

// What a failure of SQLite means to the user; its own text goes to the log.
QString SqliteFailure(int Code)
{
    // The low byte of an extended result code is its primary code: 266, a read error, is 256 + 10,
    // and 10 is SQLITE_IOERR.
    switch (Code & 0xff) {
    case SQLITE_NOTADB: return u"файл поврежден или не является файлом данных"_s;
    case SQLITE_CORRUPT: return u"файл поврежден"_s;
    case SQLITE_CANTOPEN: return u"файл не удалось открыть"_s;
    case SQLITE_READONLY: return u"файл доступен только для чтения"_s;
    case SQLITE_PERM:
    case SQLITE_AUTH: return u"нет прав доступа к файлу"_s;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return u"файл занят другой программой"_s;
    case SQLITE_FULL: return u"нет места на диске"_s;
    case SQLITE_IOERR: return u"ошибка ввода-вывода"_s;
    case SQLITE_NOMEM: return u"недостаточно памяти"_s;
    case SQLITE_TOOBIG: return u"слишком большое значение в файле"_s;
    default: return u"данные файла не соответствуют ожидаемым"_s;
    }
}

} // namespace

void TDataFile::Fail(const QString &Reason) const
{
    QString why = Reason;
    if (why.isEmpty()) {
        // The code belongs to the latest call on the connection, so Fail must come straight after
        // the call that failed. Without a connection there is nothing to ask, and the failure
        // counts as one of opening.
        const int code = m_db ? SqliteCalls().sqlite3_errcode(m_db.get()) : SQLITE_CANTOPEN;
        why = SqliteFailure(code);
        qWarning("%s: SQLite %d: %s", qUtf8Printable(QDir::toNativeSeparators(m_fileName)), code,
                 m_db ? SqliteCalls().sqlite3_errmsg(m_db.get()) : "no connection");
    }
    const QString action = m_mode == dmRead ? u"чтения"_s : u"записи"_s;
    throw EDatabaseError(u"Ошибка %1 файла \"%2\": %3"_s.arg(action, QFileInfo(m_fileName).fileName(), why));
}

TDataStatement TDataFile::Prepare(const QByteArray &Sql)
{
    sqlite3_stmt *stmt = nullptr;
    const int rc = SqliteCalls().sqlite3_prepare_v2(m_db.get(), Sql.constData(), int(Sql.size()), &stmt, nullptr);
    TDataStatement statement(this, stmt); // finalised whatever happens next
    // Empty SQL compiles without an error but yields no statement, hence the second test. Text
    // after the first statement is ignored, so pass one statement at a time.
    if (rc != SQLITE_OK || !stmt)
        Fail();
    return statement;
}

void TDataFile::Execute(const QByteArray &Sql)
{
    Prepare(Sql).Run();
}

// An existing table is left as it is, even if its columns differ. No key is declared, so SQLite
// does not keep ID_PERSON unique; the code that saves the list has to.
void TDataFile::CreateTable(const TDataTable &Table)
{
    QByteArray sql = "CREATE TABLE IF NOT EXISTS " + Quoted(Table.Name) + " (";
    for (size_t i = 0; i < Table.Fields.size(); ++i) {
        if (i > 0)
            sql += ", ";
        sql += Quoted(Table.Fields[i].Name) + ' ' + DeclaredType(Table.Fields[i]);
    }
    Execute(sql + ')');
}

std::vector<TDataRow> TDataFile::ReadRows(const TDataTable &Table)
{
    // Without ORDER BY, SQLite promises no order; rowid gives the order of insertion. A missing
    // table already fails here, before a row is read.
    TDataStatement s = Prepare("SELECT " + FieldList(Table) + " FROM " + Quoted(Table.Name) + " ORDER BY rowid");
    std::vector<TDataRow> rows;
    while (s.Step()) {
        TDataRow row;
        row.reserve(qsizetype(Table.Fields.size()));
        for (size_t i = 0; i < Table.Fields.size(); ++i)
            row.append(s.Value(int(i), Table.Fields[i]));
        rows.push_back(std::move(row));
    }
    return rows;
}

void TDataFile::InsertRow(const TDataTable &Table, const TDataRow &Row)
{
    KVOR_ASSERT(Row.size() == qsizetype(Table.Fields.size()), "TDataFile.InsertRow");
    QByteArray places;
    // For two fields this builds "?1, ?2", matching the one-based indexes used in the binding
    // loop.
    for (size_t i = 1; i <= Table.Fields.size(); ++i)
        places += (i > 1 ? ", ?" : "?") + QByteArray::number(qulonglong(i));
    TDataStatement s =
        Prepare("INSERT INTO " + Quoted(Table.Name) + " (" + FieldList(Table) + ") VALUES (" + places + ')');
    for (size_t i = 0; i < Table.Fields.size(); ++i) {
        const TDataField &f = Table.Fields[i];
        const QVariant &v = Row.at(qsizetype(i));
        // Text is cut to its field before it is stored. A null is passed on unchanged, since
        // converting it to a string would turn an empty cell into empty text.
        s.Bind(int(i) + 1, f.Kind == TDataFieldKind::Text && !v.isNull() ? QVariant(FitToField(v.toString(), f.Size)) : v);
    }
    s.Run();
}

// Call this inside a transaction: otherwise each statement commits by itself, and another reader
// could find the table empty or half filled. The table is created first so that the DELETE has
// something to work on.
void TDataFile::WriteRows(const TDataTable &Table, const std::vector<TDataRow> &Rows)
{
    CreateTable(Table);
    Execute("DELETE FROM " + Quoted(Table.Name));
    for (const TDataRow &row : Rows)
        InsertRow(Table, row);
}

// If a row fails, the exception skips Commit and the transaction's destructor brings the old rows
// back. SQLite transactions do not nest, so this must not be called while one is open; WriteRows
// serves that case.
void TDataFile::ReplaceRows(const TDataTable &Table, const std::vector<TDataRow> &Rows)
{
    TDataTransaction transaction(*this);
    WriteRows(Table, Rows);
    transaction.Commit();
}

bool TDataFile::HasTable(const char *Name)
{
    TDataStatement s = Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    s.Bind(1, QString::fromLatin1(Name));
    return s.Step();
}

// ---- enterprise numbers --------------------------------------------------------------------

qint32 ReadPersonNumberMark(TDataFile &File)
{
    if (!File.HasTable(kPersonMarkTable.Name))
        return 0;
    qint32 mark = 0;
    // The largest value wins if the table has several rows; nulls and negative values count as 0.
    for (const TDataRow &row : File.ReadRows(kPersonMarkTable))
        mark = qMax(mark, row.at(0).isNull() ? 0 : row.at(0).toInt());
    return mark;
}

namespace {

// Starts from zero at least, so a negative mark has no effect, and passes over rows that are empty
// or have no number.
qint32 HighestPersonNumber(const std::vector<TDataRow> &Rows, qint32 Mark)
{
    qint32 highest = qMax(Mark, 0);
    for (const TDataRow &row : Rows)
        if (!row.isEmpty() && !row.at(lpIdPerson).isNull())
            highest = qMax(highest, row.at(lpIdPerson).toInt());
    return highest;
}

} // namespace

// With rows 3 and 7 and a mark of 9 the answer is 10, although no row 9 is left. With no rows and
// a mark of 0 it is 1.
qint32 NextPersonNumber(const std::vector<TDataRow> &Rows, qint32 Mark)
{
    const qint32 highest = HighestPersonNumber(Rows, Mark);
    // A damaged file claiming the largest number leaves none to give.
    if (highest == std::numeric_limits<qint32>::max())
        throw EDatabaseError(u"Нет свободного номера предприятия"_s);
    return highest + 1;
}

// The write lock is held from before the reading until the new mark is committed, so two copies
// cannot see the same highest number. No enterprise row is added; the mark alone reserves the
// number. With a highest row of 7, a mark of 9 and a Floor of 12, the result is 13.
qint32 TakePersonNumber(TDataFile &File, qint32 Floor)
{
    TDataTransaction transaction(File);
    File.CreateTable(kLPersonTable);
    const qint32 number =
        NextPersonNumber(File.ReadRows(kLPersonTable), qMax(ReadPersonNumberMark(File), Floor));
    File.WriteRows(kPersonMarkTable, {TDataRow{number}});
    transaction.Commit();
    return number;
}

namespace {

QByteArray PersonUpdateSql()
{
    QByteArray sql = "UPDATE " + Quoted(kLPersonTable.Name) + " SET ";
    // Starts at 1 because field 0, the number, goes into the WHERE clause as ?1. The others keep
    // position + 1, so FULLTITLE at index 2 is ?3 and the row binds in the same order as for an
    // insert.
    for (size_t i = 1; i < kLPersonTable.Fields.size(); ++i)
        sql += (i > 1 ? ", " : "") + Quoted(kLPersonTable.Fields[i].Name) + " = ?" +
               QByteArray::number(qulonglong(i + 1));
    return sql + " WHERE " + Quoted(kLPersonTable.Fields[lpIdPerson].Name) + " = ?1";
}

// The row must hold a value for each field of the table. All parameters are bound again, nulls
// included, because a reset statement keeps its old bindings and would carry a value over from the
// previous row.
void BindPersonRow(TDataStatement &Statement, const TDataRow &Row)
{
    for (size_t i = 0; i < kLPersonTable.Fields.size(); ++i) {
        const TDataField &f = kLPersonTable.Fields[i];
        const QVariant &v = Row.at(qsizetype(i));
        Statement.Bind(int(i) + 1,
                       f.Kind == TDataFieldKind::Text && !v.isNull() ? QVariant(FitToField(v.toString(), f.Size)) : v);
    }
}

} // namespace

std::vector<TDataRow> SavePersonChanges(TDataFile &File, const TPersonListChanges &Changes, qint32 Mark)
{
    // Declared before the statements, so on an exception they are finalised first and the rollback
    // follows.
    TDataTransaction transaction(File);
    File.CreateTable(kLPersonTable);
    const QByteArray idField = Quoted(kLPersonTable.Fields[lpIdPerson].Name);
    TDataStatement remove = File.Prepare("DELETE FROM " + Quoted(kLPersonTable.Name) + " WHERE " + idField + " = ?1");
    // Deletions come first, so a number in both lists ends up stored. Deleting a number the file
    // no longer has changes nothing and is no error.
    for (qint32 id : Changes.Deleted) {
        remove.Bind(1, id);
        remove.Run();
    }
    TDataStatement exists = File.Prepare("SELECT 1 FROM " + Quoted(kLPersonTable.Name) + " WHERE " + idField + " = ?1");
    TDataStatement update = File.Prepare(PersonUpdateSql());
    for (const TDataRow &row : Changes.Stored) {
        KVOR_ASSERT(row.size() == lpFieldCount && !row.at(lpIdPerson).isNull(), "SavePersonChanges");
        exists.Bind(1, row.at(lpIdPerson));
        const bool present = exists.Step();
        // Finishes and resets the query; without this the next Bind would be refused, as SQLite
        // does not bind to a statement in mid-run.
        exists.Run();
        // Updating keeps the rowid and so the row's place in the list; deleting and inserting
        // would move it to the end.
        if (present) {
            BindPersonRow(update, row);
            update.Run();
        } else {
            File.InsertRow(kLPersonTable, row);
        }
    }
    std::vector<TDataRow> rows = File.ReadRows(kLPersonTable);
    // The old mark is read before WriteRows replaces it, so the mark cannot fall. If the list now
    // ends at 7, the file's mark is 9 and Mark is 8, then 9 is written.
    File.WriteRows(kPersonMarkTable, {TDataRow{HighestPersonNumber(rows, qMax(Mark, ReadPersonNumberMark(File)))}});
    transaction.Commit();
    return rows;
}

// ---- TDataStatement --------------------------------------------------------------------

void TDataStatement::Finalize::operator()(sqlite3_stmt *Stmt) const
{
    SqliteCalls().sqlite3_finalize(Stmt);
}

TDataStatement::TDataStatement(const TDataFile *File, sqlite3_stmt *Stmt) : m_file(File), m_stmt(Stmt) {}

TDataStatement::TDataStatement(TDataStatement &&) noexcept = default;

TDataStatement::~TDataStatement() = default;

void TDataStatement::Bind(int Index, const QVariant &Value)
{
    sqlite3_stmt *s = m_stmt.get();
    int rc = SQLITE_OK;
    // Tested before the type, since an invalid variant would otherwise reach the default branch
    // and be stored as empty text.
    if (Value.isNull()) {
        rc = SqliteCalls().sqlite3_bind_null(s, Index);
    } else {
        switch (Value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            rc = SqliteCalls().sqlite3_bind_int64(s, Index, Value.toLongLong());
            break;
        case QMetaType::Double:
            rc = SqliteCalls().sqlite3_bind_double(s, Index, Value.toDouble());
            break;
        default: {
            const QByteArray text = Value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because the buffer
            // is gone at the end of this block.
            rc = SqliteCalls().sqlite3_bind_text(s, Index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        m_file->Fail();
}

// The row counter makes the first row number 1 in the messages of BadValue.
bool TDataStatement::Step()
{
    const int rc = SqliteCalls().sqlite3_step(m_stmt.get());
    if (rc == SQLITE_ROW) {
        ++m_row;
        return true;
    }
    if (rc != SQLITE_DONE)
        m_file->Fail();
    return false;
}

// Rows that come up are discarded. The reset keeps the bindings, and clearing the counter makes a
// repeated run number its rows from 1 again.
void TDataStatement::Run()
{
    while (Step()) {
    }
    if (SqliteCalls().sqlite3_reset(m_stmt.get()) != SQLITE_OK)
        m_file->Fail();
    m_row = 0;
}

bool TDataStatement::IsNull(int Column) const
{
    return SqliteCalls().sqlite3_column_type(m_stmt.get(), Column) == SQLITE_NULL;
}

void TDataStatement::BadValue(const char *Name) const
{
    m_file->Fail(u"недопустимое значение поля %1 в записи %2"_s.arg(QString::fromLatin1(Name)).arg(m_row));
}

// SQLite types each value and not the column, so the declaration proves nothing about what is
// stored. Null is refused too; test IsNull first where it is allowed. A value such as 3000000000
// is rejected, not wrapped to 32 bits.
qint32 TDataStatement::Integer(int Column, const char *Name) const
{
    if (SqliteCalls().sqlite3_column_type(m_stmt.get(), Column) != SQLITE_INTEGER)
        BadValue(Name);
    const sqlite3_int64 v = SqliteCalls().sqlite3_column_int64(m_stmt.get(), Column);
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        BadValue(Name);
    return qint32(v);
}

double TDataStatement::Float(int Column, const char *Name) const
{
    const int type = SqliteCalls().sqlite3_column_type(m_stmt.get(), Column);
    // Whole numbers may be stored as integers, so 12 is accepted and read as 12.0.
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER)
        BadValue(Name);
    return SqliteCalls().sqlite3_column_double(m_stmt.get(), Column);
}

QString TDataStatement::Text(int Column, const char *Name) const
{
    const int type = SqliteCalls().sqlite3_column_type(m_stmt.get(), Column);
    if (type == SQLITE_NULL)
        return QString();
    if (type != SQLITE_TEXT)
        BadValue(Name);
    // The text is fetched before its length, because fetching may convert it to UTF-8 and the byte
    // count must describe the converted form.
    const auto *text = reinterpret_cast<const char *>(SqliteCalls().sqlite3_column_text(m_stmt.get(), Column));
    return QString::fromUtf8(text, SqliteCalls().sqlite3_column_bytes(m_stmt.get(), Column));
}

QVariant TDataStatement::Value(int Column, const TDataField &Field) const
{
    // Empty cells are settled here, since Integer and Float treat null as a bad value.
    if (IsNull(Column))
        return QVariant();
    switch (Field.Kind) {
    case TDataFieldKind::Integer:
        return Integer(Column, Field.Name);
    case TDataFieldKind::Float:
        return Float(Column, Field.Name);
    case TDataFieldKind::Text:
        return FitToField(Text(Column, Field.Name), Field.Size);
    }
    return QVariant();
}

// ---- TDataTransaction ------------------------------------------------------------------

TDataTransaction::TDataTransaction(TDataFile &File) : m_file(File)
{
    // Taken for writing at once, so that two writers queue instead of one
    // failing half-way.
    m_file.Execute("BEGIN IMMEDIATE");
}

// Exceptions are caught because one leaving a destructor would end the program, most likely while
// another is already on its way. If BEGIN failed, the object was never built and no rollback is
// tried.
TDataTransaction::~TDataTransaction()
{
    if (m_done)
        return;
    try {
        m_file.Execute("ROLLBACK");
    } catch (const EDatabaseError &) {
        // SQLite rolls back by itself when the failure ended the transaction.
    }
}

void TDataTransaction::Commit()
{
    m_file.Execute("COMMIT");
    // Set after COMMIT has succeeded: if it throws, the flag stays false and the destructor rolls
    // back.
    m_done = true;
}
