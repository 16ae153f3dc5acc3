#pragma once
// The table files of the program and its libraries: the enterprise list
// (Variants/LPerson.dbs), the attached-document index (Variants/VarInfo.dbs)
// and the units-of-measure reference files (Templates/UNITS.dat,
// UNITSGROUP.dat). Each is a SQLite database holding one table with the name
// and the fields of its memory table; rows keep the order they were written
// in.
//
// The program and the organisation manager library open the same files, so
// every write runs in one transaction: a reader sees the table as it was
// before a write or after it, never half of it. Values travel as bound
// parameters only; SQL text is made from the table definitions below and the
// constant queries of the callers, never from data.
//
// Files are untrusted: every SQLite result is checked, and a file that is
// missing, is no database, lacks its table or holds a value of the wrong kind
// raises EDatabaseError naming the file ("Ошибка чтения файла \"UNITS.dat\":
// no such table: UNITS"). A text is held to the size of its field, as the
// memory table held it.
//
//   TDataFile file(path, TDataFile::dmWrite);
//   file.ReplaceRows(kLPersonTable, rows);          // one transaction
//   TDataStatement s = file.Prepare("SELECT ID_PERSON FROM LPerson ORDER BY rowid");
//   while (s.Step()) ids.Add(s.Integer(0, "ID_PERSON"));

#include "core/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <memory>
#include <span>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

enum class TDataFieldKind { Integer, Float, Text };

struct TDataField {
    const char *Name;
    TDataFieldKind Kind;
    int Size = 0; // characters of a text field
};

struct TDataTable {
    const char *Name;
    std::span<const TDataField> Fields;

    int IndexOf(const char *FieldName) const;
};

// A row of a table: one value per field in the table's order; a null value
// is an empty cell. Integers are qint32, floats double, texts QString.
using TDataRow = QVariantList;

// ---- the tables ------------------------------------------------------------------------

// The enterprise list, fields in their stored order.
enum TLPersonField : int {
    lpIdPerson, lpShortTitle, lpFullTitle, lpOKPO, lpINN, lpFactAddr, lpLegalAddr, lpPostAddr,
    lpEmail, lpBoss, lpAccnt, lpBossPhone, lpAccntPhone, lpKFS, lpOPF, lpOKVED, lpOKATO, lpKPP,
    lpURL, lpOGRN,
    lpFieldCount
};
extern const TDataTable kLPersonTable;

// The attached-document index: one document path per variant number.
enum TVarInfoField : int { viIdProject, viInfoFileName, viFieldCount };
extern const TDataTable kVarInfoTable;

// The read-only classifiers of the organisation manager (Templates/OPF.dbs,
// KFS.dbs, OKATO.dbs): legal forms and forms of ownership are codes with
// titles, territories name the territory that contains them by ParentID.
enum TCodeTitleField : int { ctCode, ctTitle, ctFieldCount };
extern const TDataTable kOPFTable;
extern const TDataTable kKFSTable;
enum TOKATOField : int { okId, okCode, okTitle, okParentId, okFieldCount };
extern const TDataTable kOKATOTable;

// ---- access ----------------------------------------------------------------------------

class TDataStatement;

class TDataFile
{
public:
    enum TMode {
        dmRead,  // the file must exist; nothing is written
        dmWrite, // created when missing
    };
    TDataFile(const QString &FileName, TMode Mode);
    ~TDataFile();
    TDataFile(const TDataFile &) = delete;
    TDataFile &operator=(const TDataFile &) = delete;

    const QString &FileName() const { return m_fileName; }

    // Creates the table when the file lacks it (dmWrite only).
    void CreateTable(const TDataTable &Table);
    // Every row of the table in stored order, each value checked against its field.
    std::vector<TDataRow> ReadRows(const TDataTable &Table);
    // Replaces the rows of the table (created when missing) in one transaction.
    void ReplaceRows(const TDataTable &Table, const std::vector<TDataRow> &Rows);
    // Replaces the rows of the table (created when missing) inside the caller's transaction.
    void WriteRows(const TDataTable &Table, const std::vector<TDataRow> &Rows);
    // Appends one row (without a transaction of its own).
    void InsertRow(const TDataTable &Table, const TDataRow &Row);
    bool HasTable(const char *Name);

    TDataStatement Prepare(const QByteArray &Sql);
    // Runs a statement that answers no rows.
    void Execute(const QByteArray &Sql);

    // EDatabaseError "Ошибка чтения файла" (or "записи", for a file opened to
    // write) naming the file, with the reason or SQLite's last message.
    [[noreturn]] void Fail(const QString &Reason = QString()) const;

private:
    friend class TDataStatement;
    struct CloseDb {
        void operator()(sqlite3 *Db) const;
    };

    QString m_fileName;
    TMode m_mode;
    std::unique_ptr<sqlite3, CloseDb> m_db;
};

class TDataStatement
{
public:
    TDataStatement(TDataStatement &&) noexcept;
    ~TDataStatement();

    // Parameters count from 1, as SQLite numbers them. A null value binds NULL.
    void Bind(int Index, const QVariant &Value);
    // True while a row is at hand; false when the rows are done.
    bool Step();
    // Runs the statement to its end, then makes it ready to run again.
    void Run();

    bool IsNull(int Column) const;
    qint32 Integer(int Column, const char *Name) const;
    double Float(int Column, const char *Name) const;
    // Text; a null reads as empty.
    QString Text(int Column, const char *Name) const;
    // The value of a field: null for an empty cell, else as TDataRow holds it.
    QVariant Value(int Column, const TDataField &Field) const;

private:
    friend class TDataFile;
    struct Finalize {
        void operator()(sqlite3_stmt *Stmt) const;
    };
    TDataStatement(const TDataFile *File, sqlite3_stmt *Stmt);
    [[noreturn]] void BadValue(const char *Name) const;

    const TDataFile *m_file;
    std::unique_ptr<sqlite3_stmt, Finalize> m_stmt;
    int m_row = 0;
};

// A write transaction: begun at construction, rolled back when it ends
// without Commit.
class TDataTransaction
{
public:
    explicit TDataTransaction(TDataFile &File);
    ~TDataTransaction();
    TDataTransaction(const TDataTransaction &) = delete;
    TDataTransaction &operator=(const TDataTransaction &) = delete;
    void Commit();

private:
    TDataFile &m_file;
    bool m_done = false;
};

// The text held to a field of Size characters (a surrogate pair is kept whole or dropped).
QString FitToField(const QString &Text, int Size);

// ---- the enterprise list -----------------------------------------------------------------
//
// Variants name their enterprise by number, so a number once given is never
// given again: the enterprise list keeps, in a table of its own beside LPerson
// ("LPersonMark", one row, HIGHEST_ID), the highest number ever given.
//
// Several copies of the program (and the organisation manager in each) may
// work on one list at once. None writes the list whole: a new number is taken
// from the file itself, and a copy writes back only the rows it added,
// changed or deleted, so that what another copy wrote meanwhile stays.

// The highest number ever given; 0 when the file holds no mark.
qint32 ReadPersonNumberMark(TDataFile &File);
// The next number for a new enterprise: one more than the larger of the
// highest number among Rows and Mark.
qint32 NextPersonNumber(const std::vector<TDataRow> &Rows, qint32 Mark);
// Takes a number for a new enterprise in one transaction: the next number
// after those the file holds and has ever given and after Floor; the file's
// mark keeps it, so no other copy takes it again.
qint32 TakePersonNumber(TDataFile &File, qint32 Floor);

// What one copy changed in the enterprise list: whole rows added or changed,
// and the numbers of the rows it deleted.
struct TPersonListChanges {
    std::vector<TDataRow> Stored;
    std::vector<qint32> Deleted;
    bool IsEmpty() const { return Stored.empty() && Deleted.empty(); }
};
// Writes the changes in one transaction (the table is created when missing):
// the deleted rows go, each stored row replaces the row of its number or is
// appended when there is none, and the mark rises to Mark and to the highest
// number in the list. Answers the rows of the file after the change.
std::vector<TDataRow> SavePersonChanges(TDataFile &File, const TPersonListChanges &Changes, qint32 Mark);
