#pragma once
// The financial-economic exchange file (".fed") and its reader: sections
// "[Name]" with ";"-separated records, period blocks that begin at each
// "[Период]" header, the import protocol, and the two parsers every section
// importer uses for numbers and dates. Exchange files come from outside: a
// damaged file ends in a reading error or in protocol lines, never in a crash.

#include "core/Currency.h"
#include "core/KvorTypes.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class TFamily;
class TKvorItem;
class TKvorObject;

// The versions the readers know: the highest accepted and the thresholds of
// the sections added on the way (four decimals, 10000 stands for 1).
inline constexpr Currency FEDMaxVersion = Currency::FromRaw(22000);
inline constexpr Currency FEDVersion20 = Currency::FromRaw(20000);
inline constexpr Currency FEDVersion21 = Currency::FromRaw(21000);
inline constexpr Currency FEDVersion22 = Currency::FromRaw(22000);

// Larger files are refused as unreadable: no real exchange file comes near it.
inline constexpr qint64 kFEDMaxFileSize = 64 * 1024 * 1024;

class TFEDFile
{
public:
    struct TRecord {
        QString Text;
        int NumRow = 0; // one-based line of the file
    };

    TFEDFile() = default;

    // Splits decoded text into FileText (CR LF, LF or CR end a line) and
    // applies the OEM detection.
    void SetText(const QString &Text);

    // Loads the records of one section into SectionText. Absolute: the
    // SectionNumber-th header of that name in the whole file; otherwise the
    // first header of that name inside period block SectionNumber. A number
    // below 1 counts as 1. False when the block or the header is not found.
    bool GetSection(const QString &SectionName, int SectionNumber, bool AbsoluteNumber);
    // Splits record Idx of SectionText into StringText.
    bool DivideIntoValues(int Idx);
    int GetNumRow(int Idx) const;
    // "%s (строка %d)." with a line number, else the message as it is.
    void AddError(const QString &ErrMsg, int NumRow);

    int RecordsCount() const { return int(SectionText.size()); }
    int FieldsCount() const { return int(StringText.size()); }
    int ErrorsCount() const { return int(ErrList.size()); }

    // A field of the record split last: ";" stands for a field not given.
    const QString &Field(int Idx) const { return StringText.at(Idx); }
    static bool IsGiven(const QString &Field) { return Field != QLatin1String(";"); }
    // The text of record Idx of the section loaded last.
    const QString &Record(int Idx) const { return SectionText.at(size_t(Idx)).Text; }

    QStringList FileText;
    std::vector<TRecord> SectionText;
    QStringList StringText;
    QStringList ErrList;
    // The period ends (whole day numbers of the day after each period's last
    // day) in the order of the "Период" sections.
    QList<qint32> Dates;

private:
    // The first and last line of period block N (1-based); false when absent.
    bool FindPeriodBlock(int N, int &First, int &Last) const;
    void ConvertFromOem();
    // The lines that may be headers, by their text without regard to case,
    // so that a lookup never scans the whole file.
    void IndexHeaders();
    static QString HeaderKey(QStringView Line);
    QHash<QString, QList<int>> FHeaders;
};

// What the section importers share while one file is imported.
// The error of a line whose code names no row (%1: the code).
inline const QString kNotFound = QStringLiteral("Не найдена статья с кодом <%1>");

// Flag bits of the plan's standard rows that the importers look for.
inline constexpr quint32 kItemTopOfGroup = 4;
inline constexpr quint32 kItemHidden = 128;
inline constexpr quint32 kItemMaterial = 4096;
inline constexpr quint32 kItemPayroll = 8192;

// The row an object of a family is, or null.
TKvorItem *ItemOf(TKvorObject *Object);

// The rows of the families an import reads by their codes, so that a line
// of the file finds its row without a walk over the family. Find answers as
// TFamily::FindItemByCode does: the first row in the family's order whose
// group shares a bit with the mask and is not above it, and whose code
// equals the code. A family's rows are taken at the first lookup and again
// after any change of its list the importer did not report: a row it made
// (Making before, Made after) or a row whose code it changed (CodeSet).
class TFEDRowCodes
{
public:
    TKvorItem *Find(TFamily *Family, qint16 Mask, const QString &Code);

    // Whether the rows of Family are taken and still stand as taken, to be
    // handed to Made once the importer has made its new row.
    struct TMaking {
        TFamily *Family = nullptr;
        bool Current = false;
    };
    TMaking Making(TFamily *Family);
    // Row was made in Making's family and stands last in it.
    void Made(const TMaking &Making, TKvorItem *Row);
    // The importer changed the code of Row, a row of Family, from Before.
    void CodeSet(TFamily *Family, TKvorItem *Row, const QString &Before);

private:
    struct TRows {
        quint64 Generation = 0;
        int Count = -1; // -1: not taken
        // By code, the rows with their positions in the family, in its order.
        QHash<QString, std::vector<std::pair<int, TKvorItem *>>> ByCode;
    };
    static bool Current(TFamily *Family, const TRows &Rows);
    static void Take(TFamily *Family, TRows &Rows);
    static void Place(TRows &Rows, int Position, TKvorItem *Row);
    std::unordered_map<TFamily *, TRows> m_families;
};

struct TFEDImportContext {
    TFEDFile &File;
    // The version of the file, from its "Версия" section.
    Currency FEDFileVersion;
    // Why an importer failed as a whole, for the message that closes the variant.
    QString FailReason;
    // The rows the importers look up by code.
    TFEDRowCodes Codes = {};
};

// The text of an error for the user.
QString ErrorText(const std::exception &E);

// Decodes the bytes of an exchange file: a byte-order mark selects UTF-8 or
// UTF-16, else Windows-1251. False for text that cannot be decoded.
bool DecodeFEDBytes(const QByteArray &Bytes, QString &Text);
// The file read and decoded; null when it cannot be read (missing,
// unreadable, too large, not decodable).
std::unique_ptr<TFEDFile> OpenFEDFile(const QString &FileName);

// The number written in Text times Factor, rounded to four decimals (ties to
// even): the rightmost "." or "," is the decimal mark unless the same mark
// repeats (then both are grouping), blanks and no-break spaces are dropped.
// 0 for a text that is not a number or a product out of range.
Currency FEDStrToValue(const QString &Text, double Factor);
// The same, telling whether Text was read: false (and Value 0) for a text
// that is not a number or a product out of range.
bool FEDTryStrToValue(const QString &Text, double Factor, Currency &Value);
// Field Idx of the record split last (record R of the section), read as
// FEDStrToValue reads it; a given field that is not a number is named in the
// protocol with its line, the record's code and its text, and reads as 0.
Currency FEDFieldValue(TFEDFile &File, int R, int Idx, double Factor);
// day.month.year; a day of 28 to 31 moves one day on, so that the last day of
// a period gives the period's end as the program stores it. 0 when invalid.
TDateTime FEDStrToDate(const QString &Text);
// A field as a whole number; false when it is none.
bool FEDStrToInt(const QString &Text, int &Value);
