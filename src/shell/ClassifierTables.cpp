/*
 * Looks up codes and titles in fixed-width table files. Most look-ups go through Table, which
 * keeps the rows of each file in m_cache and rereads them when the size or time of the data or
 * schema file changes. The current record lives in the same cache entry, so a reread also puts it
 * back to 0. FillCodeInfo stands apart: it opens its own dataset and neither uses nor fills the
 * cache.
 */
#include "shell/ClassifierTables.h"

#include "core/MessageService.h"
#include "shell/ReferenceFolders.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

void TellUser(const QString &text)
{
    ShowMessageDialog(text, mdtCustom, {mdbOK});
}

} // namespace

QString ClassifierFileName(const QString &tableName)
{
    const QString folder = GetTemplatesFolder();
    if (folder.isEmpty())
        return QString();
    // The folder is joined without a separator, so it must already end with one.
    return folder + tableName + u".dbf"_s;
}

TdmInput::TdmInput() = default;
TdmInput::~TdmInput() = default;

TdmInput::CachedTable &TdmInput::Table(const QString &fileName)
{
    const QFileInfo data(fileName);
    const QFileInfo schema(FixedSchemaFileName(fileName));
    CachedTable &table = m_cache[fileName];
    const qint64 dataSize = data.exists() ? data.size() : -1;
    const qint64 schemaSize = schema.exists() ? schema.size() : -1;
    const QDateTime dataTime = data.lastModified();
    const QDateTime schemaTime = schema.lastModified();
    // A missing file has size -1, just like a fresh entry, so Loaded is what tells a table already
    // tried from one never read.
    if (table.Loaded && table.DataSize == dataSize && table.SchemaSize == schemaSize
        && table.DataTime == dataTime && table.SchemaTime == schemaTime)
        return table;

    table = CachedTable();
    // Set before the reading, so a failure is remembered as well: the next call finds the same
    // stamps and returns the empty table without a second message.
    table.Loaded = true;
    table.DataSize = dataSize;
    table.SchemaSize = schemaSize;
    table.DataTime = dataTime;
    table.SchemaTime = schemaTime;
    try {
        TFixedAsciiDataset set;
        set.SetAutoSave(false);
        set.SetFileName(fileName);
        set.Open();
        const int code = set.FieldIndex(u"CODE"_s);
        const int title = set.FieldIndex(u"TITLE"_s);
        if (code < 0 || title < 0)
            throw EDatabaseError(u"Поле '%1' не найдено"_s.arg(code < 0 ? u"CODE"_s : u"TITLE"_s));
        table.Rows.reserve(std::size_t(set.RecordCount()));
        for (set.First(); !set.Eof(); set.Next())
            table.Rows.emplace_back(set.FieldValue(code).toString(), set.FieldValue(title).toString());
    } catch (const EDatabaseError &e) {
        // Drops the rows read before the error, so a table is either complete or empty.
        table.Rows.clear();
        TellUser(e.Message());
    }
    return table;
}

TdmInput::CachedTable *TdmInput::TableOf(const QString &tableName)
{
    const QString fileName = ClassifierFileName(tableName);
    return fileName.isEmpty() ? nullptr : &Table(fileName);
}

const TdmInput::TCodeRows &TdmInput::CodeRows(const QString &tableName)
{
    // Static, because the caller receives a reference that must outlive this call. A reference to
    // cached rows holds only until that table is reread or the cache is cleared.
    static const TCodeRows none;
    const CachedTable *table = TableOf(tableName);
    return table ? table->Rows : none;
}

int TdmInput::CurrentRecord(const QString &tableName)
{
    const CachedTable *table = TableOf(tableName);
    // An empty table still has Current at 0, which names no record, so it is answered with -1.
    if (!table || table->Rows.empty())
        return -1;
    return table->Current;
}

void TdmInput::SetCurrentRecord(const QString &tableName, int row)
{
    CachedTable *table = TableOf(tableName);
    if (table && row >= 0 && std::size_t(row) < table->Rows.size())
        table->Current = row;
}

int TdmInput::LocateCode(const QString &tableName, const QString &prefix)
{
    CachedTable *table = TableOf(tableName);
    if (!table)
        return -1;
    // With codes 01, 02 and 02.1, the prefix "02" gives row 1 and "02.1" gives row 2. An empty
    // prefix matches the first row.
    for (std::size_t i = 0; i < table->Rows.size(); ++i)
        if (table->Rows[i].first.startsWith(prefix, Qt::CaseSensitive)) {
            table->Current = int(i);
            return int(i);
        }
    return -1;
}

QString TdmInput::GetTitleByCode(const QString &tableName, const QString &code)
{
    const QString fileName = ClassifierFileName(tableName);
    if (fileName.isEmpty())
        return QString();
    // Unlike LocateCode, this leaves the current record alone. The match is by prefix, so a longer
    // code standing earlier in the file wins over an exact one.
    for (const auto &[rowCode, rowTitle] : Table(fileName).Rows)
        if (rowCode.startsWith(code, Qt::CaseSensitive))
            return rowTitle;
    return QString();
}

bool TdmInput::FillCodeInfo(const QString &tableName)
{
    const QString fileName = ClassifierFileName(tableName);
    if (fileName.isEmpty())
        return false;
    auto set = std::make_unique<TFixedAsciiDataset>();
    set->SetAutoSave(false);
    set->SetFileName(fileName);
    try {
        set->Open();
    } catch (const EDatabaseError &e) {
        TellUser(e.Message());
        return false;
    }
    // Replaced only after a successful open, so a failed fill keeps the earlier dataset. A pointer
    // taken from MemoryData before this line is no longer valid after it.
    m_memoryData = std::move(set);
    m_memoryData->First();
    return true;
}

void TdmInput::CloseDataSet()
{
    m_memoryData.reset();
}

void TdmInput::ClearCache()
{
    // Also forgets current records and failed reads, so an unreadable table is reported again at
    // its next look-up. MemoryData is not touched.
    m_cache.clear();
}

TdmInput &dmInput()
{
    static TdmInput instance;
    return instance;
}

QString GetClassifierTitle(const QString &tableName, const QString &code)
{
    // An empty code is a prefix of every code and would otherwise bring back the title of the
    // first record.
    if (code.isEmpty())
        return QString();
    return dmInput().GetTitleByCode(tableName, code);
}

QString GetOKVEDCodeWithTitle(const QString &code)
{
    const QString title = GetClassifierTitle(u"OKVED"_s, code);
    return title.isEmpty() ? code : code + u" — "_s + title;
}

QString GetOKONXCodeWithTitle(const QString &code)
{
    if (code.isEmpty())
        return code;
    return code + u" — "_s + GetClassifierTitle(u"OKONX"_s, code);
}
