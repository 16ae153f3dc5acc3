#include "shell/UnitsData.h"

#include "shell/ReferenceFolders.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One read-only query over a reference file; every SQLite result is checked
// and turned into an EDatabaseError naming the file.
class ReferenceQuery
{
public:
    ReferenceQuery(const QString &fileName, const char *sql) : m_fileName(fileName)
    {
        if (!QFileInfo(fileName).isFile())
            Fail(u"файл не найден"_s);
        const QByteArray path = QFile::encodeName(fileName);
        sqlite3 *db = nullptr;
        const int rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        m_db.reset(db);  // closed even when the open failed
        if (rc != SQLITE_OK)
            Fail();
        sqlite3_stmt *stmt = nullptr;
        const int prc = sqlite3_prepare_v2(m_db.get(), sql, -1, &stmt, nullptr);
        m_stmt.reset(stmt);
        if (prc != SQLITE_OK)
            Fail();
    }
    ReferenceQuery(const ReferenceQuery &) = delete;
    ReferenceQuery &operator=(const ReferenceQuery &) = delete;

    bool Step()
    {
        const int rc = sqlite3_step(m_stmt.get());
        if (rc == SQLITE_ROW) {
            ++m_record;
            return true;
        }
        if (rc != SQLITE_DONE)
            Fail();
        return false;
    }

    bool IsNull(int column) const { return sqlite3_column_type(m_stmt.get(), column) == SQLITE_NULL; }

    qint32 Integer(int column, const char *name) const
    {
        if (sqlite3_column_type(m_stmt.get(), column) != SQLITE_INTEGER)
            BadValue(name);
        const sqlite3_int64 v = sqlite3_column_int64(m_stmt.get(), column);
        if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
            BadValue(name);
        return qint32(v);
    }
    double Float(int column, const char *name) const
    {
        const int type = sqlite3_column_type(m_stmt.get(), column);
        if (type != SQLITE_FLOAT && type != SQLITE_INTEGER)
            BadValue(name);
        return sqlite3_column_double(m_stmt.get(), column);
    }
    // Text; a null reads as empty.
    QString Text(int column, const char *name) const
    {
        const int type = sqlite3_column_type(m_stmt.get(), column);
        if (type == SQLITE_NULL)
            return QString();
        if (type != SQLITE_TEXT)
            BadValue(name);
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt.get(), column));
        return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt.get(), column));
    }

private:
    [[noreturn]] void Fail(const QString &reason = QString()) const
    {
        const QString why = reason.isEmpty() && m_db ? QString::fromUtf8(sqlite3_errmsg(m_db.get())) : reason;
        throw EDatabaseError(u"Ошибка чтения файла \"%1\": %2"_s.arg(QFileInfo(m_fileName).fileName(), why));
    }
    [[noreturn]] void BadValue(const char *name) const
    {
        Fail(u"недопустимое значение поля %1 в записи %2"_s.arg(QString::fromLatin1(name)).arg(m_record));
    }

    struct CloseDb { void operator()(sqlite3 *db) const { sqlite3_close(db); } };
    struct Finalize { void operator()(sqlite3_stmt *stmt) const { sqlite3_finalize(stmt); } };

    QString m_fileName;
    // Declared in this order so that the statement goes before its database.
    std::unique_ptr<sqlite3, CloseDb> m_db;
    std::unique_ptr<sqlite3_stmt, Finalize> m_stmt;
    int m_record = 0;
};

} // namespace

TdmOKEI::TdmOKEI(QString folder) : m_folder(std::move(folder)) {}

TdmOKEI::~TdmOKEI() = default;

QString TdmOKEI::FilePath(const char *fileName) const
{
    QString folder = m_folder.isEmpty() ? GetTemplatesFolder() : m_folder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder + QString::fromLatin1(fileName);
}

void TdmOKEI::LoadUnitGroupsFromDB(TUnitList *list) const
{
    KVOR_ASSERT(list != nullptr, "TdmOKEI.LoadUnitGroupsFromDB");
    list->Clear();
    ReferenceQuery query(FilePath(kUnitGroupsFileName), "SELECT ID, TITLE FROM UNITSGROUP ORDER BY rowid");
    list->BeginUpdate();
    struct Guard { TUnitList *l; ~Guard() { l->EndUpdate(); } } guard{list};
    while (query.Step()) {
        auto group = std::make_unique<TCustomUnitInfo>();
        group->IdentNo = query.Integer(0, "ID");
        group->Title = query.Text(1, "TITLE");
        list->Add(group.get());
        group.release();
    }
}

void TdmOKEI::LoadUnitsFromDB(TUnitList *list) const
{
    KVOR_ASSERT(list != nullptr, "TdmOKEI.LoadUnitsFromDB");
    list->Clear();
    ReferenceQuery query(FilePath(kUnitsFileName),
                         "SELECT ID, CODE, TITLE, SHORTTITLE, ID_GROUP, BASIC_ID, CALC_KOEF "
                         "FROM UNITS ORDER BY rowid");
    list->BeginUpdate();
    struct Guard { TUnitList *l; ~Guard() { l->EndUpdate(); } } guard{list};
    while (query.Step()) {
        auto unit = std::make_unique<TUnitInfo>();
        unit->IdentNo = query.Integer(0, "ID");
        unit->SetCode(query.Integer(1, "CODE"));
        unit->Title = query.Text(2, "TITLE");
        unit->SetShortTitle(query.Text(3, "SHORTTITLE"));
        unit->SetGroupNo(query.Integer(4, "ID_GROUP"));
        if (query.IsNull(5)) {
            unit->SetBasicCode(-1);
            unit->SetRate(0);
        } else {
            unit->SetBasicCode(query.Integer(5, "BASIC_ID"));
            unit->SetRate(query.IsNull(6) ? 0.0 : query.Float(6, "CALC_KOEF"));
        }
        list->Add(unit.get());
        unit.release();
    }
}

const TUnitList *TdmOKEI::Units()
{
    // Read once per file; another folder means another file.
    const QString path = FilePath(kUnitsFileName);
    if (path != m_unitsPath) {
        m_unitsPath = path;
        m_units.reset();
        auto units = std::make_unique<TUnitList>();
        try {
            LoadUnitsFromDB(units.get());
            m_units = std::move(units);
        } catch (const EDatabaseError &) {
            // The look-ups answer "unknown" for an unreadable file.
        }
    }
    return m_units.get();
}

qint32 TdmOKEI::GetUnitIdByCode(qint32 code)
{
    if (code <= 0 || !Units())
        return -1;
    const TCustomUnitInfo *unit = Units()->FindByCode(code);
    return unit ? unit->IdentNo : -1;
}

qint32 TdmOKEI::GetUnitCodeByID(qint32 id)
{
    if (id <= 0 || !Units())
        return -1;
    const TCustomUnitInfo *unit = Units()->FindByIdent(id);
    return unit ? unit->GetCode() : -1;
}

QString TdmOKEI::GetUnitTitleByID(qint32 id)
{
    if (id <= 0 || !Units())
        return QString();
    const TCustomUnitInfo *unit = Units()->FindByIdent(id);
    return unit ? unit->Title : QString();
}

TdmOKEI *dmOKEI()
{
    static TdmOKEI instance;
    return &instance;
}
