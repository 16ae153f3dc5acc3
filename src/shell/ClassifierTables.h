#pragma once
// The classifier tables of the Templates folder (the activity classifier
// "OKVED" and the economic-sector classifier "OKONX"): fixed-width files
// "<table>.dbf" with a "<table>.SCH" schema holding the fields CODE and TITLE.
//
// Look-ups read a table once and keep it until its files change. A table that
// cannot be read is reported to the user once (until its files change) and
// answers as a table without the code, so the caller shows the code alone.

#include "shell/FixedAsciiDatasets.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class TdmInput
{
public:
    TdmInput();
    ~TdmInput();
    TdmInput(const TdmInput &) = delete;
    TdmInput &operator=(const TdmInput &) = delete;

    // The title of the first record whose CODE begins with the code (letter
    // case counts); empty when the Templates folder does not exist, the table
    // cannot be read or no record matches.
    QString GetTitleByCode(const QString &tableName, const QString &code);
    // The records of a table (code, title) in the order of its file, read on
    // first use; none when it cannot be read.
    using TCodeRows = std::vector<std::pair<QString, QString>>;
    const TCodeRows &CodeRows(const QString &tableName);
    // The current record of a table, shared by every picker and look-up that
    // browses it: 0 after each (re)reading, -1 for a table without records.
    int CurrentRecord(const QString &tableName);
    // Makes a record current; a row outside the table is ignored.
    void SetCurrentRecord(const QString &tableName, int row);
    // Moves to the first record, in file order, whose CODE begins with the
    // text (letter case counts) and answers it; -1 and no move when none does.
    int LocateCode(const QString &tableName, const QString &prefix);

    // Opens the whole table in MemoryData (read-only) at its first record.
    // False when the Templates folder does not exist or the table cannot be
    // read (the user is told why).
    bool FillCodeInfo(const QString &tableName);
    // The table last filled; null before the first fill and after closing.
    TFixedAsciiDataset *MemoryData() const { return m_memoryData.get(); }
    void CloseDataSet();
    // Forgets every table read so far.
    void ClearCache();

private:
    struct CachedTable
    {
        qint64 DataSize = -1;
        qint64 SchemaSize = -1;
        QDateTime DataTime;
        QDateTime SchemaTime;
        bool Loaded = false;
        TCodeRows Rows;  // code, title
        int Current = 0;
    };
    CachedTable &Table(const QString &fileName);
    // The table of a classifier name; null when the Templates folder does not exist.
    CachedTable *TableOf(const QString &tableName);

    std::map<QString, CachedTable> m_cache;
    std::unique_ptr<TFixedAsciiDataset> m_memoryData;
};

// The file of a classifier table: "<Templates>/<table>.dbf", empty when the
// Templates folder does not exist.
QString ClassifierFileName(const QString &tableName);

// The single classifier module of the program.
TdmInput &dmInput();

// Empty for an empty code, else the title of the code in the table.
QString GetClassifierTitle(const QString &tableName, const QString &code);
// The code, followed by " — " and its title when the title is not empty.
QString GetOKVEDCodeWithTitle(const QString &code);
// The code, followed by " — " and its title (even an empty one) when the code
// is not empty.
QString GetOKONXCodeWithTitle(const QString &code);
