#pragma once
// A table cursor over a plain text file in which every line is one record and
// every field occupies a fixed run of columns. The columns are described by a
// schema file of the same name with the extension ".SCH":
//
//   [OKVED]
//   FILETYPE=FIXED
//   CHARSET=ANSI
//   FIELD1=CODE,CHAR,8,0,0
//   FIELD2=TITLE,CHAR,256,0,8
//
// A field line is "name,type,width[,decimals[,offset]]"; the columns of the
// fields follow each other from column 1 in the order of the lines (the number
// in the key and the offset play no part). Both files are Windows-1251 text,
// so a column is one byte; numbers and dates are read with fixed rules, never
// with the machine's locale: a full stop and a comma both serve as the decimal
// mark, dates are day.month.year and times hours:minutes[:seconds].
//
// Files are untrusted: a missing or unreadable file, an oversized file, a
// schema whose widths do not add up to a sane record and a line shorter than
// the record all end in a clear EDatabaseError or in blank fields, never in a
// read beyond the text.

#include "core/DateSerials.h"
#include "core/Exceptions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtGlobal>

#include <functional>
#include <vector>

enum TFieldType {
    ftUnknown,
    ftString,
    ftFloat,
    ftInteger,
    ftBoolean,
    ftDate,
    ftTime,
    ftDateTime,
};

struct TFixedFieldDef
{
    QString Name;        // upper case
    TFieldType DataType = ftUnknown;
    QString TypeName;    // as written in the schema (upper case)
    int Size = 0;        // the width for strings, else 0
    int FieldNo = 0;     // 1, 2, ... in the order of the schema's lines
    int Start = 1;       // first column, 1-based
    int Width = 0;       // columns
};

// The widest record a schema may describe: the widths add up to at most this.
inline constexpr int kMaxFixedFieldsWidth = 65534;
// Files beyond these sizes are refused before they are read.
inline constexpr qint64 kMaxFixedDataFileSize = 64 * 1024 * 1024;
inline constexpr qint64 kMaxFixedSchemaFileSize = 1024 * 1024;

// The schema's file name: the data file's name with the extension ".SCH".
QString FixedSchemaFileName(const QString &dataFileName);
// Reads the field layout from the lines of a schema (errors as EDatabaseError).
std::vector<TFixedFieldDef> ParseFixedSchema(const QStringList &lines);
// Splits file bytes into lines at CR LF, LF or a lone CR.
std::vector<QByteArray> SplitFixedLines(const QByteArray &bytes);

// The value of a field's text (already cut out of its columns): null when the
// trimmed text is empty or cannot be read as the type; QString for strings,
// int for integers, bool, double for floats and date-time values (days since
// 30 December 1899).
QVariant ParseFixedFieldText(TFieldType type, QByteArrayView text);
// The text written into a field's columns for a value, exactly width bytes
// (blanks for a null value).
QByteArray FormatFixedFieldText(const TFixedFieldDef &field, const QVariant &value);

// Locate options.
enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };

class TFixedAsciiDataset
{
public:
    enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
    // Called for each line offered to the filter; clear accept to reject it.
    // While it runs the data set's field values are those of that line.
    using TFilterRecordEvent = std::function<void(TFixedAsciiDataset &dataSet, bool &accept)>;

    TFixedAsciiDataset() = default;
    ~TFixedAsciiDataset();
    TFixedAsciiDataset(const TFixedAsciiDataset &) = delete;
    TFixedAsciiDataset &operator=(const TFixedAsciiDataset &) = delete;

    const QString &FileName() const { return m_fileName; }
    // Takes effect at the next open.
    void SetFileName(const QString &fileName) { m_fileName = fileName; }
    bool AutoSave() const { return m_autoSave; }
    void SetAutoSave(bool value) { m_autoSave = value; }

    // Loads the data file and its schema. A missing or unreadable file raises
    // EDatabaseError "Ошибка открытия файла: <file>"; a bad schema raises its
    // own message. The data set stays closed after a failure.
    void Open();
    // Writes the lines back when AutoSave is on and something changed (an edit
    // still open is posted first), then releases them. A write failure raises
    // EDatabaseError and leaves the data set open with its changes.
    void Close();
    // Discards every change and reads the file again.
    void Refresh();
    bool Active() const { return m_state != dsInactive; }
    TDataSetState State() const { return m_state; }
    bool Modified() const { return m_changed; }

    const std::vector<TFixedFieldDef> &Fields() const { return m_fields; }
    // The index of a field in Fields() (names compare without case), or -1.
    int FieldIndex(const QString &name) const;
    // 1 + the sum of the widths.
    int RecordLength() const { return m_recordLength; }
    // The number of lines (0 while closed).
    int RecordCount() const { return int(m_lines.size()); }

    // Navigation over the lines the filter accepts.
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const;
    // The index of the current line, -1 when there is none.
    int CurrentLine() const { return m_current; }

    // Values of the current record (of the edited record while editing);
    // null when there is no record. Field indexes are those of Fields().
    QVariant FieldValue(int field) const;
    QVariant FieldByName(const QString &name) const;
    bool IsNull(int field) const { return FieldValue(field).isNull(); }

    // Finds the first record whose key fields hold the key values, testing
    // the current record first; stays put when nothing matches.
    bool Locate(const QStringList &keyFields, const QVariantList &keyValues, int options = 0);

    // A bookmark is the number a line got when it was loaded or added; 0 is
    // no bookmark.
    quint32 GetBookmark() const;
    // EDatabaseError "Не найдена закладка" for a number no line carries.
    void GotoBookmark(quint32 bookmark);
    bool BookmarkValid(quint32 bookmark) const;

    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool value);
    void SetOnFilterRecord(TFilterRecordEvent handler);

    // Editing: the record is kept in a buffer of the record's columns until
    // Post writes it into the lines.
    void Edit();
    void Insert();
    void Append();
    void SetFieldValue(int field, const QVariant &value);
    void Post();
    void Cancel();
    void Delete();

private:
    void CheckActive() const;
    void CheckBrowseMode();
    bool Accepts(int line);
    QByteArrayView ActiveText() const;
    QByteArray RecordBuffer(int line) const;
    bool Matches(const std::vector<int> &fields, const QVariantList &values, int options) const;
    void Release();

    QString m_fileName;
    bool m_autoSave = true;
    TDataSetState m_state = dsInactive;
    std::vector<TFixedFieldDef> m_fields;
    int m_recordLength = 1;
    std::vector<QByteArray> m_lines;
    std::vector<quint32> m_bookmarks;
    quint32 m_lastBookmark = 0;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_changed = false;
    QByteArray m_lineBreak = QByteArrayLiteral("\r\n");
    // The record being edited or inserted (record length - 1 bytes).
    QByteArray m_editBuffer;
    int m_insertAt = -1;
    // The line the filter is looking at, -1 outside the filter.
    int m_filterLine = -1;
    bool m_filtered = false;
    TFilterRecordEvent m_onFilterRecord;
};
