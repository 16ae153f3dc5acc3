#pragma once
// Configuration files in the Windows INI form. Section and key names compare
// without regard to case; a value is the text after the first "=" with the
// surrounding blanks (and one pair of surrounding quotes) removed. Files are
// UTF-8, so keys with blanks and Cyrillic values stay readable in the file.
//
// TIniFile works on the disk: every read sees the current contents of the file
// and every write reaches the disk at once, through a temporary file that
// replaces the old one, so a crash never leaves a truncated file. A file comes
// into being at its first write. TMemIniFile keeps its contents in memory.
//
// Files are untrusted: lines that are neither a section header nor a
// "key=value" line are ignored, and a file beyond kMaxIniFileSize is treated as
// empty and never rewritten.

#include "core/DateSerials.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QtGlobal>
#include <memory>

inline constexpr qint64 kMaxIniFileSize = 8 * 1024 * 1024;

class IniDocument;

class TCustomIniFile
{
public:
    explicit TCustomIniFile(QString fileName);
    virtual ~TCustomIniFile();
    TCustomIniFile(const TCustomIniFile &) = delete;
    TCustomIniFile &operator=(const TCustomIniFile &) = delete;

    const QString &FileName() const { return m_fileName; }

    virtual QString ReadString(const QString &section, const QString &ident,
                               const QString &defaultValue) const = 0;
    // Writes return false when the file cannot be written; callers of this
    // program do not report that.
    virtual bool WriteString(const QString &section, const QString &ident, const QString &value) = 0;
    // Key names of a section, in file order.
    virtual QStringList ReadSection(const QString &section) const = 0;
    // Section names, in file order.
    virtual QStringList ReadSections() const = 0;
    virtual bool EraseSection(const QString &section) = 0;
    virtual bool DeleteKey(const QString &section, const QString &ident) = 0;

    // "key=value" for every key of the section.
    QStringList ReadSectionValues(const QString &section) const;
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &ident) const;

    // Decimal, or hexadecimal after "0x" or "$"; an unreadable value or one
    // beyond 32 bits gives the default.
    qint32 ReadInteger(const QString &section, const QString &ident, qint32 defaultValue) const;
    bool WriteInteger(const QString &section, const QString &ident, qint32 value);
    // Written as "1" or "0"; any non-zero integer reads as true.
    bool ReadBool(const QString &section, const QString &ident, bool defaultValue) const;
    bool WriteBool(const QString &section, const QString &ident, bool value);
    // Written with a point; read with a point or a comma.
    double ReadFloat(const QString &section, const QString &ident, double defaultValue) const;
    bool WriteFloat(const QString &section, const QString &ident, double value);
    // Date-time values (days since 30 December 1899) written as "dd.MM.yyyy",
    // "hh:mm:ss" and "dd.MM.yyyy hh:mm:ss"; an unreadable text gives the default.
    TDateTime ReadDate(const QString &section, const QString &ident, TDateTime defaultValue) const;
    TDateTime ReadTime(const QString &section, const QString &ident, TDateTime defaultValue) const;
    TDateTime ReadDateTime(const QString &section, const QString &ident, TDateTime defaultValue) const;
    bool WriteDate(const QString &section, const QString &ident, TDateTime value);
    bool WriteTime(const QString &section, const QString &ident, TDateTime value);
    bool WriteDateTime(const QString &section, const QString &ident, TDateTime value);

private:
    QString m_fileName;
};

class TIniFile : public TCustomIniFile
{
public:
    explicit TIniFile(QString fileName);

    QString ReadString(const QString &section, const QString &ident,
                       const QString &defaultValue) const override;
    bool WriteString(const QString &section, const QString &ident, const QString &value) override;
    QStringList ReadSection(const QString &section) const override;
    QStringList ReadSections() const override;
    bool EraseSection(const QString &section) override;
    bool DeleteKey(const QString &section, const QString &ident) override;

private:
    bool Load(IniDocument &doc) const;
    bool Save(const IniDocument &doc) const;
};

class TMemIniFile : public TCustomIniFile
{
public:
    // With a file name the contents are read from that file; UpdateFile
    // writes them back.
    explicit TMemIniFile(QString fileName = QString());
    ~TMemIniFile() override;

    QString ReadString(const QString &section, const QString &ident,
                       const QString &defaultValue) const override;
    bool WriteString(const QString &section, const QString &ident, const QString &value) override;
    QStringList ReadSection(const QString &section) const override;
    QStringList ReadSections() const override;
    bool EraseSection(const QString &section) override;
    bool DeleteKey(const QString &section, const QString &ident) override;

    // The contents as INI lines: every section as its header, its "key=value"
    // lines and one empty line.
    QStringList GetStrings() const;
    void SetStrings(const QStringList &lines);
    void Clear();
    bool UpdateFile() const;

private:
    std::unique_ptr<IniDocument> m_doc;
};

// Reads a whole text as a 32-bit integer: optional sign and decimal digits, or
// hexadecimal after "$" or "0x". False for anything else or a value beyond 32
// bits.
bool TryParseInt32(const QString &text, qint32 &value);
// The date-time value of a date and a time of day, and back (an invalid date
// and time for a value without a calendar date).
TDateTime DateTimeValue(const QDate &date, const QTime &time);
void SplitDateTimeValue(TDateTime value, QDate &date, QTime &time);
