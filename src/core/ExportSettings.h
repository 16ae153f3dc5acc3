#pragma once
// The export settings of the program, kept once for all variants: which of
// the 24 header fields an exported table is preceded by and in which order,
// the printing switches, the forms in which statutory statements are
// exported, the document flags of [Word Margins] and the spreadsheet export
// kind of [XL_EXPORT]. There is one object (ExportSettings()): the project
// manager loads it from Settings.ini at start and stores it at the end, the
// office export settings dialog edits it, and the export managers read it.
//
// Header fields are numbered 0 to 23: 0..18 describe the enterprise, 19..23
// the variant. The orders are texts of comma-separated field numbers.

#include "core/Currency.h"
#include "core/DateSerials.h"
#include "core/KvorObjects.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class TCustomExcelExporter;
class TCustomIniFile;
class TStringList;
struct TOrgManagerData;

// The engine a spreadsheet export is written by: the workbook opened in the
// desktop's spreadsheet application ("Напрямую") or a file the user names
// ("Через файл").
enum TExcelExportKind : quint8 { eekViaOLE, eekViaFile };

inline constexpr int kHeaderFieldCount = 24;
inline constexpr int kLastEnterpriseField = 18;
inline constexpr int kFirstProjectField = 19;
// Fields 0, 2, 5, 6, 7, 8, 19 and 20.
inline constexpr quint32 kDefaultSelectedFields = 0x1801E5;

// Flags of FillHeaderFieldList.
enum THeaderFieldListFlag : int {
    hflClear = 1,        // clear the list first
    hflEnterprise = 2,   // enterprise fields only
    hflProject = 4,      // variant fields only
    hflSelected = 8,     // selected fields only
    hflShortCaptions = 16,
};

// The caption of a field in an exported document's header, and the one of
// the spreadsheet route (the same texts); empty outside 0..23.
QString GetHeaderFieldCaption(int FieldNo);
QString GetHeaderFieldShortCaption(int FieldNo);
// The value of a field for a variant: its name, codes, card texts, currency
// and kind of activity; empty for the analysis period (21), which the export
// manager gives, and outside 0..23. A missing variant is a programming error.
QString GetHeaderFieldValue(TKvorObject *Project, int FieldNo);
// FieldNo when it is a field number, else 0.
int ClampHeaderField(int FieldNo);

// The enterprise card a header is made from, as the organisation manager
// library gives it; the program installs the source at start. Without a
// source no card is had.
using TEnterpriseInfoSource = std::function<bool(TOrgManagerData &O)>;
void SetEnterpriseInfoSource(TEnterpriseInfoSource Source);

// The text of the period that ends on Date (the day after it) for the
// "за %s" and "с %s по %s" captions: form 1 in the genitive ("марта 2021 г."),
// forms 0 and 2 in the nominative ("март 2021 г."); empty for time types
// without periods.
QString GetPeriodText(TTimeType TimeType, int Form, TDateTime Date);

// Bit helpers of the export code: sub-column k is exported while bit k of
// the invisible mask is clear.
bool IsBitClear(quint32 Mask, int Bit);
void SetBitClear(quint32 &Mask, int Bit, bool Clear);
int CountBits(quint32 Value);
// "PAGE%d": the bookmark of a document page.
QString FormatPageBookmark(int Page);
double TwipsToCentimeters(int Twips);

class TExportSettings
{
public:
    TExportSettings();
    ~TExportSettings();
    TExportSettings(const TExportSettings &) = delete;
    TExportSettings &operator=(const TExportSettings &) = delete;

    // ---- header fields ----
    quint32 SelectedFields = kDefaultSelectedFields; // bit n: field n is selected
    bool PrintHeader = true;
    bool PrintFooter = true;
    bool ColorPrinter = false;
    QString EntFieldsOrder;
    QString PrjFieldsOrder;

    // ---- statutory statements ([FIN_EXPORT]) ----
    TFinExportType WordFinExportType = feByTuning;
    TFinExportType ExcelFinExportType = feByTuning;
    TFinExportType UserRepFinExportType = feByTuning;
    // In the dynamic form, only the data of the current period.
    bool OnlyMainData = false;

    // ---- documents ([Word Margins]) ----
    bool AutoStart = true;      // open the document after the export
    bool AutoContent = true;    // table of contents in the user report
    bool TableNumbers = true;   // numbered tables
    // Page margins and gutter in centimetres, for documents and sheets alike.
    Currency WordLeftMargin = Currency::FromRaw(30000);
    Currency WordRightMargin = Currency::FromRaw(15000);
    Currency WordTopMargin = Currency::FromRaw(20000);
    Currency WordBottomMargin = Currency::FromRaw(20000);
    Currency WordGutter;
    // Set by the choice of the target document for each export: on for a new
    // or overwritten document, the user's choice when appending.
    bool HeaderForCurrentDocument = true;

    // ---- spreadsheets ([XL_EXPORT]) ----
    // 0: the current window alone; 1: windows chosen by the user. The value
    // read last by UpdateXLExportType.
    int ExcelExportKind = 1;

    // ---- spreadsheet back end ([Excel] "Export Format") ----
    TExcelExportKind ExcelBackEnd = eekViaOLE;
    // Set by the export managers for each run: bit 0 prints the header block,
    // bit 1 the footer.
    quint8 PrintFlags = 0;
    // Called with every exporter the spreadsheet exporter factory makes.
    std::function<void(TCustomExcelExporter *)> OnExporterCreated;
    // The back end by its member name, letter case aside ("eekViaOLE" when
    // the key is missing); a name of no member means the file.
    void LoadExcelExportFormat(const TCustomIniFile &Ini);
    bool SaveExcelExportFormat(TCustomIniFile &Ini) const;

    // Reads the settings above from an INI file: keys that are missing or
    // malformed take their defaults, and two orders of which either is empty
    // or names a field outside its range both return to their defaults.
    void LoadHeaderFieldsSettings(const QString &FileName);
    // Writes them back and frees the header field list; does nothing when no
    // list was loaded. Documents and spreadsheet flags are written by the
    // office export settings dialog alone. False when the file could not be
    // written.
    bool SaveHeaderFieldsSettings(const QString &FileName);
    // The fields of the "Item_" keys with their numbers as objects; null
    // before loading and after saving.
    const TStringList *HeaderFieldList() const { return FHeaderFieldList.get(); }

    // Captions with their field numbers as objects, in the stored order.
    void FillHeaderFieldList(TStringList &List, int Flags) const;
    void FillEnterpriseFieldList(TStringList &Items) const;
    void FillProjectFieldList(TStringList &Items) const;
    // The selected fields with the captions of the spreadsheet route.
    void FillSelectedEnterpriseFields(TStringList &Items) const;
    void FillSelectedProjectFields(TStringList &Items) const;
    // The field numbers held as objects, joined with ",", become the order.
    void StoreEntFieldsOrder(const TStringList &Items);
    void StorePrjFieldsOrder(const TStringList &Items);

    // The header is printed: the switch is on and the current document wants one.
    bool HeaderIsPrinted() const { return PrintHeader && HeaderForCurrentDocument; }
    // The selected fields while the header is printed, else 0.
    int SelectedHeaderFieldCount() const;
    // The values of the selected fields of the variant, enterprise fields
    // first, each with its number as object; the form of ownership and the
    // legal form are prefixed with the card's code. False, and the list left
    // as it was, when the enterprise card could not be had.
    bool CollectHeaderFieldValues(TKvorObject *Project, TStringList &List) const;

    // [Word Margins] "AutoStart", "AutoContent" and "TableNumbers" (default
    // true) into the flags above.
    void ReadWordMargins(const TCustomIniFile &Ini);
    // [Word Margins] "Left" (3.0), "Right" (1.5), "Top" (2.0), "Bottom" (2.0)
    // and "Gutter" (0), in centimetres, into the page margins.
    void ReadWordPageMargins(const TCustomIniFile &Ini);
    // Writes the page margins and "AutoStart" to [Word Margins], each key only
    // while it differs from its default (the margins above, "AutoStart" on);
    // the other keys of the section stay as they are. False when a write failed.
    bool WriteWordPageMargins(TCustomIniFile &Ini) const;
    // Values outside their choices read as the default.
    // [XL_EXPORT] "ExcelLang" (default 0): the language of the office package
    // a spreadsheet is written for. The file writer does not depend on it; the
    // value is kept for the files other installations share.
    static int ReadExcelLang(const TCustomIniFile &Ini);
    // [XL_EXPORT] "Excel Export Kind" (default 1).
    static int ReadExcelExportKind(const TCustomIniFile &Ini);
    // Writes the language and the kind to [XL_EXPORT], and the document flags
    // to [Word Margins]: "AutoStart" and "AutoContent" stand there only while
    // they are off, "TableNumbers" always. False when a write failed.
    bool WriteOfficeExportSettings(TCustomIniFile &Ini, int ExcelLang, int ExcelExportKind) const;
    // Reads the spreadsheet export kind and the back end of Settings.ini into
    // ExcelExportKind and ExcelBackEnd.
    void UpdateXLExportType();

private:
    std::unique_ptr<TStringList> FHeaderFieldList;
};

// The settings of the program.
TExportSettings &ExportSettings();
// [XL_EXPORT] "Excel Export Kind" of Settings.ini; 1 before the data folder
// is known.
int GetExcelExportKind();
