/*
 * Keeps the settings of document export and builds the header texts printed with them. One number
 * identifies a header field throughout: it is the index of its caption, its bit in SelectedFields
 * and its entry in the two order strings. LoadHeaderFieldsSettings reads an ini file into the
 * settings object and creates the field list; SaveHeaderFieldsSettings writes both back and drops
 * the list, so a save needs a load before it. The Word and Excel options have readers and writers
 * of their own that work on an ini file the caller has opened. ExportSettings() hands out the one
 * instance shared by the program.
 */
#include "core/ExportSettings.h"

#include "core/AppConfig.h"
#include "core/Exceptions.h"
#include "core/IniFiles.h"
#include "core/KvorTypes.h"
#include "core/OrgManagerRecords.h"
#include "core/StringLists.h"

#include <array>
#include <bit>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

const QString kHeaderSection = u"Header Fields"_s;
const QString kFinSection = u"FIN_EXPORT"_s;
const QString kWordSection = u"Word Margins"_s;
const QString kExcelSection = u"XL_EXPORT"_s;
const QString kItemPrefix = u"Item_"_s;

// Indexed by field number. The same numbers are stored in ini files and used in CardSubCode and
// GetHeaderFieldValue, so inserting or reordering entries would change the meaning of saved
// settings.
const std::array<QString, kHeaderFieldCount> kCaptions = {
    u"Краткое название предприятия"_s,
    u"Предприятие"_s,
    u"ИНН"_s,
    u"КПП"_s,
    u"ОГРН"_s,
    u"ОКПО"_s,
    u"Собственность"_s,
    u"Организационно-правовая форма"_s,
    u"ОКВЭД"_s,
    u"ОКАТО"_s,
    u"Фактический адрес"_s,
    u"Юридический адрес"_s,
    u"Почтовый адрес"_s,
    u"E-mail"_s,
    u"WWW"_s,
    u"Руководитель"_s,
    u"Телефон руководителя"_s,
    u"Гл. бухгалтер"_s,
    u"Телефон гл. бухгалтера"_s,
    u"Вариант"_s,
    u"Денежная единица"_s,
    u"Период анализа"_s,
    u"Вид деятельности"_s,
    u"ОКВЭД варианта"_s,
};

// Both ends are included: 0 to 3 gives "0,1,2,3". If From is greater than To the text is empty.
QString NumbersText(int From, int To)
{
    QStringList numbers;
    for (int n = From; n <= To; ++n)
        numbers << QString::number(n);
    return numbers.join(u',');
}

QString DefaultEntFieldsOrder()
{
    return NumbersText(0, kLastEnterpriseField);
}

QString DefaultPrjFieldsOrder()
{
    return NumbersText(kFirstProjectField, kHeaderFieldCount - 1);
}

// Every entry is a field number within From..To, and there is at least one.
bool OrderIsValid(const QString &Order, int From, int To)
{
    if (Order.trimmed().isEmpty())
        return false;
    // Only the range of each entry is checked. Repeated numbers pass, and so does an order that
    // leaves fields out.
    for (const QString &entry : Order.split(u','))
        if (qint32 n = 0; !TryParseInt32(entry.trimmed(), n) || n < From || n > To)
            return false;
    return true;
}

// An index of a choice between From and To; anything else gives the default.
int ReadChoice(const TCustomIniFile &Ini, const QString &Section, const QString &Key, int From, int To,
               int Default)
{
    // A value out of range is replaced by Default, not moved to the nearest limit: with 0..1 and
    // default 1, a stored 7 gives 1 and a stored 0 stays 0.
    const qint32 value = Ini.ReadInteger(Section, Key, Default);
    return value >= From && value <= To ? value : Default;
}

TFinExportType ReadFinExportType(const TCustomIniFile &Ini, const QString &Key)
{
    return TFinExportType(ReadChoice(Ini, kFinSection, Key, feByTuning, feDynamic, feByTuning));
}

QString JoinFieldNumbers(const TStringList &Items)
{
    // The numbers come from the objects attached to the entries, not from their texts, so the
    // captions shown may change without affecting the stored order.
    QStringList numbers;
    for (int i = 0; i < Items.Count(); ++i)
        numbers << QString::number(Items.Objects(i));
    return numbers.join(u',');
}

// Sub-codes of the enterprise card texts (information 610) by header field.
int CardSubCode(int FieldNo)
{
    // The result 0 means that the field is not one of the card texts; GetHeaderFieldValue relies
    // on this to go on to its own switch.
    switch (FieldNo) {
    case 1: return 1;
    case 9: return 10;
    case 10: return 2;
    case 11: return 3;
    case 12: return 4;
    case 13: return 9;
    case 14: return 12;
    case 15: return 5;
    case 16: return 6;
    case 17: return 7;
    case 18: return 8;
    default: return 0;
    }
}

QString InfoText(TKvorObject *Project, quint16 Code, int SubCode)
{
    QString text;
    // GetInfo answers with the requested code when it succeeds. With any other answer the text is
    // dropped, so callers see an empty string rather than a partial result.
    if (Project->GetInfo(&text, Code, SubCode, 0) != Code)
        return QString();
    return text;
}

TEnterpriseInfoSource &EnterpriseInfoSource()
{
    // A local static is created at the first call, so a source can be registered from another
    // unit's start-up code whatever the order of initialisation.
    static TEnterpriseInfoSource source;
    return source;
}

const std::array<QString, 12> kMonthsNominative = {
    u"январь"_s, u"февраль"_s, u"март"_s,    u"апрель"_s,  u"май"_s,    u"июнь"_s,
    u"июль"_s,   u"август"_s,  u"сентябрь"_s, u"октябрь"_s, u"ноябрь"_s, u"декабрь"_s,
};
const std::array<QString, 12> kMonthsGenitive = {
    u"января"_s, u"февраля"_s, u"марта"_s,    u"апреля"_s,  u"мая"_s,    u"июня"_s,
    u"июля"_s,   u"августа"_s, u"сентября"_s, u"октября"_s, u"ноября"_s, u"декабря"_s,
};

// Null when no settings file name is configured. Callers must check for this and keep their
// defaults.
TIniFile *SettingsIni()
{
    return GetConfigFileName(kSettingsIni).isEmpty() ? nullptr : GetConfigIniFile(kSettingsIni);
}

} // namespace

QString GetHeaderFieldCaption(int FieldNo)
{
    return FieldNo >= 0 && FieldNo < kHeaderFieldCount ? kCaptions[size_t(FieldNo)] : QString();
}

QString GetHeaderFieldShortCaption(int FieldNo)
{
    return GetHeaderFieldCaption(FieldNo);
}

QString GetHeaderFieldValue(TKvorObject *Project, int FieldNo)
{
    KVOR_ASSERT(Project, "GetHeaderFieldValue");
    // Card texts are taken first, because every non-zero sub-code is read the same way from
    // information 610. Only fields with sub-code 0 reach the switch below, and numbers without a
    // case there give an empty text.
    if (const int sub = CardSubCode(FieldNo))
        return InfoText(Project, 610, sub);
    switch (FieldNo) {
    case 0: return Project->GetEntName();
    case 2: return Project->GetCodeINN();
    case 3: return InfoText(Project, 619, 0);
    case 4: return InfoText(Project, 620, 0);
    case 5: return Project->GetCodeOKPO();
    // A form code of 0 means that none is set, so the name is not looked up and the field stays
    // empty. The next case does the same.
    case 6: return Project->GetCodeKFS() != 0 ? InfoText(Project, 618, 0) : QString();
    case 7: return Project->GetCodeOPF() != 0 ? InfoText(Project, 617, 0) : QString();
    case 8: return InfoText(Project, 615, 0);
    case 19: return Project->GetPrjName();
    case 20: return Project->GetLookUpScaledCurrencyName();
    case 22: {
        const int kind = Project->GetEntType();
        // The kind is used as an index into ActivityNames, so it is checked against both ends
        // first.
        return kind >= 0 && kind <= etSIMPLE ? ActivityNames[kind].toString() : QString();
    }
    case 23: return InfoText(Project, 615, 1);
    default: return QString();
    }
}

// Turns any number into a usable caption index: everything outside the field range becomes field
// 0, including numbers that are too large.
int ClampHeaderField(int FieldNo)
{
    return FieldNo >= 0 && FieldNo < kHeaderFieldCount ? FieldNo : 0;
}

void SetEnterpriseInfoSource(TEnterpriseInfoSource Source)
{
    EnterpriseInfoSource() = std::move(Source);
}

// Form 1 selects the genitive wording, any other form the nominative. Date is the day after the
// period, so 1 January 2024 falls back to 31 December 2023: ttYEAR gives "2023 г.", ttQUARTER
// gives (12 - 1) / 3 + 1 = 4 and so "4-й кв. 2023 г.", and ttMONTH gives "декабрь 2023 г.". Other
// time types give an empty text.
QString GetPeriodText(TTimeType TimeType, int Form, TDateTime Date)
{
    // The period ends on the day before the date.
    int year = 0, month = 0, day = 0;
    DecodeDate(Date - 1, year, month, day);
    const QString yearText = u"%1 г."_s.arg(year, 4, 10, QChar(u'0'));
    const bool genitive = Form == 1;
    switch (TimeType) {
    case ttYEAR:
        return yearText;
    case ttQUARTER:
        return u"%1-%2 кв. %3"_s.arg((month - 1) / 3 + 1).arg(genitive ? u"го"_s : u"й"_s, yearText);
    case ttMONTH:
        return (genitive ? kMonthsGenitive : kMonthsNominative)[size_t(month - 1)] + u' ' + yearText;
    default:
        return QString();
    }
}

bool IsBitClear(quint32 Mask, int Bit)
{
    // Bits outside 0..31 count as clear. The test must come before the shift, since shifting a
    // 32-bit value by a negative amount or by 32 and more is undefined.
    return Bit < 0 || Bit > 31 || (Mask & (1u << Bit)) == 0;
}

void SetBitClear(quint32 &Mask, int Bit, bool Clear)
{
    if (Bit < 0 || Bit > 31)
        return;
    // Clear = true removes the bit and false sets it, matching the sense of IsBitClear.
    if (Clear)
        Mask &= ~(1u << Bit);
    else
        Mask |= 1u << Bit;
}

int CountBits(quint32 Value)
{
    return std::popcount(Value);
}

QString FormatPageBookmark(int Page)
{
    return u"PAGE%1"_s.arg(Page);
}

double TwipsToCentimeters(int Twips)
{
    // An inch has 1440 twips and 2.54 cm, so 1440 twips give 1440 * 254 / 144000 = 2.54.
    return double(Twips) * 254.0 / 144000.0;
}

// The orders start out complete, so the field lists can be filled even before any settings file
// has been loaded.
TExportSettings::TExportSettings() : EntFieldsOrder(DefaultEntFieldsOrder()), PrjFieldsOrder(DefaultPrjFieldsOrder())
{
}

TExportSettings::~TExportSettings() = default;

void TExportSettings::LoadHeaderFieldsSettings(const QString &FileName)
{
    // The existence of this list also marks the settings as loaded: SaveHeaderFieldsSettings
    // writes nothing without it. A repeated load empties the list so that entries do not pile up.
    if (FHeaderFieldList)
        FHeaderFieldList->Clear();
    else
        FHeaderFieldList = std::make_unique<TStringList>();

    const TMemIniFile ini(FileName);
    const QStringList lines = ini.ReadSectionValues(kHeaderSection);
    // The present mask serves as the default, so a file without this key leaves the selection as
    // it was. The casts carry all 32 bits through the signed integer the ini file stores.
    SelectedFields = quint32(ini.ReadInteger(kHeaderSection, u"Selected Fields"_s, qint32(SelectedFields)));
    PrintHeader = ini.ReadBool(kHeaderSection, u"Print Header"_s, true);
    PrintFooter = ini.ReadBool(kHeaderSection, u"Print Footer"_s, true);
    ColorPrinter = ini.ReadBool(kHeaderSection, u"Color Printer"_s, false);
    EntFieldsOrder = ini.ReadString(kHeaderSection, u"EntFieldsOrder"_s, DefaultEntFieldsOrder());
    PrjFieldsOrder = ini.ReadString(kHeaderSection, u"PrjFieldsOrder"_s, DefaultPrjFieldsOrder());
    // The two orders are replaced together: one bad entry in either string brings back the
    // defaults for both.
    if (!OrderIsValid(EntFieldsOrder, 0, kLastEnterpriseField) ||
        !OrderIsValid(PrjFieldsOrder, kFirstProjectField, kHeaderFieldCount - 1)) {
        EntFieldsOrder = DefaultEntFieldsOrder();
        PrjFieldsOrder = DefaultPrjFieldsOrder();
    }

    WordFinExportType = ReadFinExportType(ini, u"Word FinExport"_s);
    ExcelFinExportType = ReadFinExportType(ini, u"Excel FinExport"_s);
    UserRepFinExportType = ReadFinExportType(ini, u"UserReport FinExport"_s);
    OnlyMainData = ini.ReadBool(kFinSection, u"OnlyMainData"_s, false);

    // The document flags live in the same file; read at start they hold from
    // the first export on, not only after the settings dialog was opened once.
    ReadWordMargins(ini);
    ReadWordPageMargins(ini);

    // An empty or missing header section gives a starting list of eight fields. SelectedFields is
    // not changed by this; it keeps the value read above.
    if (lines.isEmpty()) {
        for (int n : {0, 2, 5, 6, 7, 8, 19, 20})
            FHeaderFieldList->AddObject(GetHeaderFieldCaption(n), n);
        return;
    }
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (!line.startsWith(kItemPrefix, Qt::CaseInsensitive) || eq < 0)
            continue;
        // Entries are added in the order of the section's lines, for example "Item_003=7" adds
        // field 7. The digits in the key are not evaluated, and a value that is no valid field
        // number is skipped.
        if (qint32 n = 0; TryParseInt32(line.mid(eq + 1).trimmed(), n) && n >= 0 && n < kHeaderFieldCount)
            FHeaderFieldList->AddObject(GetHeaderFieldCaption(n), n);
    }
}

bool TExportSettings::SaveHeaderFieldsSettings(const QString &FileName)
{
    // Without a loaded list there is nothing to save, which counts as success.
    if (!FHeaderFieldList)
        return true;
    TMemIniFile ini(FileName);
    // The index is padded to three digits, giving Item_000, Item_001 and so on, while the value is
    // the field number attached to the entry.
    for (int i = 0; i < FHeaderFieldList->Count(); ++i)
        ini.WriteInteger(kHeaderSection, kItemPrefix + u"%1"_s.arg(i, 3, 10, QChar(u'0')),
                         qint32(FHeaderFieldList->Objects(i)));
    ini.WriteInteger(kHeaderSection, u"Selected Fields"_s, qint32(SelectedFields));
    ini.WriteString(kHeaderSection, u"EntFieldsOrder"_s, EntFieldsOrder);
    ini.WriteString(kHeaderSection, u"PrjFieldsOrder"_s, PrjFieldsOrder);
    ini.WriteBool(kHeaderSection, u"Print Footer"_s, PrintFooter);
    ini.WriteBool(kHeaderSection, u"Print Header"_s, PrintHeader);
    ini.WriteBool(kHeaderSection, u"Color Printer"_s, ColorPrinter);
    ini.WriteInteger(kFinSection, u"Word FinExport"_s, WordFinExportType);
    ini.WriteInteger(kFinSection, u"Excel FinExport"_s, ExcelFinExportType);
    ini.WriteInteger(kFinSection, u"UserReport FinExport"_s, UserRepFinExportType);
    ini.WriteBool(kFinSection, u"OnlyMainData"_s, OnlyMainData);
    // The values above are collected in memory and reach the disk here, so this result decides
    // whether the save succeeded.
    const bool written = ini.UpdateFile();
    // The list is released even when writing failed. Another save does nothing until the settings
    // are loaded again.
    FHeaderFieldList.reset();
    return written;
}

// The group flags work by exclusion: hflProject leaves out the enterprise order and hflEnterprise
// the project order. With neither, enterprise fields come first and project fields follow. Without
// hflClear the entries are appended to what List already holds.
void TExportSettings::FillHeaderFieldList(TStringList &List, int Flags) const
{
    if (Flags & hflClear)
        List.Clear();
    QStringList order;
    if (!(Flags & hflProject))
        order << EntFieldsOrder;
    if (!(Flags & hflEnterprise))
        order << PrjFieldsOrder;
    const int from = (Flags & hflProject) ? kFirstProjectField : 0;
    const int to = (Flags & hflEnterprise) ? kLastEnterpriseField : kHeaderFieldCount - 1;
    for (const QString &entry : order.join(u',').split(u',')) {
        qint32 n = 0;
        // The range check keeps a field of the other group out of the list even if it stands in
        // this group's order string. It also keeps n valid for the shift below.
        if (!TryParseInt32(entry.trimmed(), n) || n < from || n > to)
            continue;
        // Bit n stands for field n: a mask of 33 (bits 0 and 5) lets only fields 0 and 5 through.
        if ((Flags & hflSelected) && !(SelectedFields & (1u << n)))
            continue;
        List.AddObject((Flags & hflShortCaptions) ? GetHeaderFieldShortCaption(n) : GetHeaderFieldCaption(n), n);
    }
}

void TExportSettings::FillEnterpriseFieldList(TStringList &Items) const
{
    FillHeaderFieldList(Items, hflClear | hflEnterprise);
}

void TExportSettings::FillProjectFieldList(TStringList &Items) const
{
    FillHeaderFieldList(Items, hflClear | hflProject);
}

void TExportSettings::FillSelectedEnterpriseFields(TStringList &Items) const
{
    FillHeaderFieldList(Items, hflClear | hflEnterprise | hflSelected | hflShortCaptions);
}

void TExportSettings::FillSelectedProjectFields(TStringList &Items) const
{
    FillHeaderFieldList(Items, hflClear | hflProject | hflSelected | hflShortCaptions);
}

int TExportSettings::SelectedHeaderFieldCount() const
{
    if (!HeaderIsPrinted())
        return 0;
    // The mask cuts off bits that belong to no header field, so stray bits in a stored selection
    // are not counted.
    return CountBits(SelectedFields & ((1u << kHeaderFieldCount) - 1));
}

// Builds the values of the selected fields in print order, each with its field number attached.
// Returns false when no source is registered or the source fails; List is cleared only after both
// checks, so it then keeps its old content.
bool TExportSettings::CollectHeaderFieldValues(TKvorObject *Project, TStringList &List) const
{
    KVOR_ASSERT(Project, "CollectHeaderFieldValues");
    const TEnterpriseInfoSource &source = EnterpriseInfoSource();
    if (!source)
        return false;
    TOrgManagerData card;
    ClearOrgManagerData(card);
    TAdditionalOrgManagerInfo extended;
    // The extension block is zeroed as a whole, then given its signature and size before the
    // source sees it. It is a local variable, so the pointer in card holds only until this method
    // returns.
    std::memset(static_cast<void *>(&extended), 0, sizeof extended);
    extended.nSignature = 1;
    extended.nSize = sizeof extended;
    card.iOrgID = Project->GetEntNum();
    card.pReserved = &extended;
    if (!source(card))
        return false;

    List.Clear();
    for (const QString &entry : (EntFieldsOrder + u',' + PrjFieldsOrder).split(u',')) {
        qint32 n = 0;
        if (!TryParseInt32(entry.trimmed(), n) || n < 0 || n >= kHeaderFieldCount || !(SelectedFields & (1u << n)))
            continue;
        QString value = GetHeaderFieldValue(Project, n);
        // Only the two form fields get their code in front of the name, padded to two digits: code
        // 5 gives "05 — " and then the name. With code 0 the name stands alone.
        const quint16 code = n == 6 ? card.nOKFS : n == 7 ? card.nOPF : 0;
        if (code != 0)
            value = u"%1 — %2"_s.arg(code, 2, 10, QChar(u'0')).arg(value);
        List.AddObject(value, n);
    }
    return true;
}

// Takes over the sequence of the list as it stands. Numbers are not checked here; that happens
// when the order is loaded and when a field list is filled from it.
void TExportSettings::StoreEntFieldsOrder(const TStringList &Items)
{
    EntFieldsOrder = JoinFieldNumbers(Items);
}

void TExportSettings::StorePrjFieldsOrder(const TStringList &Items)
{
    PrjFieldsOrder = JoinFieldNumbers(Items);
}

void TExportSettings::ReadWordMargins(const TCustomIniFile &Ini)
{
    // The default must stay true for AutoStart and AutoContent, because the writers delete these
    // keys when the option is on and store only false.
    AutoStart = Ini.ReadBool(kWordSection, u"AutoStart"_s, true);
    AutoContent = Ini.ReadBool(kWordSection, u"AutoContent"_s, true);
    TableNumbers = Ini.ReadBool(kWordSection, u"TableNumbers"_s, true);
}

namespace {

// The page margin keys of [Word Margins] with their defaults in centimetres.
struct TMarginKey {
    const char16_t *Key;
    double Default;
    // The pointer to member lets reading and writing run over the same table, so a further margin
    // needs only one new row.
    Currency TExportSettings::*Field;
};
constexpr TMarginKey kMarginKeys[] = {
    {u"Left", 3.0, &TExportSettings::WordLeftMargin},
    {u"Right", 1.5, &TExportSettings::WordRightMargin},
    {u"Top", 2.0, &TExportSettings::WordTopMargin},
    {u"Bottom", 2.0, &TExportSettings::WordBottomMargin},
    {u"Gutter", 0.0, &TExportSettings::WordGutter},
};

} // namespace

void TExportSettings::ReadWordPageMargins(const TCustomIniFile &Ini)
{
    for (const TMarginKey &m : kMarginKeys) {
        // Currency holds four decimals as a whole number, so 1.5 cm becomes the raw value 15000. A
        // value that is not a number fails both comparisons and gives the default as well.
        const double cm = Ini.ReadFloat(kWordSection, QString::fromUtf16(m.Key), m.Default);
        // A value no page can have is taken as missing.
        this->*m.Field = Currency::FromRaw(qRound64((cm >= 0 && cm <= 100 ? cm : m.Default) * 10000));
    }
}

bool TExportSettings::WriteWordPageMargins(TCustomIniFile &Ini) const
{
    // Only this group's keys are rewritten: "TableNumbers" and "AutoContent"
    // belong to the office export settings and must survive.
    bool written = true;
    for (const TMarginKey &m : kMarginKeys) {
        const QString key = QString::fromUtf16(m.Key);
        // The key is removed first and written again only if the margin differs from its default.
        // Both sides are compared as rounded raw values, so 2.0 cm matches 20000 exactly and
        // leaves no key.
        Ini.DeleteKey(kWordSection, key);
        const Currency value = this->*m.Field;
        if (value != Currency::FromRaw(qRound64(m.Default * 10000)))
            written = Ini.WriteFloat(kWordSection, key, value.ToDouble()) && written;
    }
    Ini.DeleteKey(kWordSection, u"AutoStart"_s);
    // The write stands left of && so that it is carried out even after an earlier failure; the
    // result still reports that failure.
    if (!AutoStart)
        written = Ini.WriteBool(kWordSection, u"AutoStart"_s, false) && written;
    return written;
}

int TExportSettings::ReadExcelLang(const TCustomIniFile &Ini)
{
    return ReadChoice(Ini, kExcelSection, u"ExcelLang"_s, 0, 1, 0);
}

int TExportSettings::ReadExcelExportKind(const TCustomIniFile &Ini)
{
    return ReadChoice(Ini, kExcelSection, u"Excel Export Kind"_s, 0, 1, 1);
}

// AutoStart and AutoContent are stored only when switched off, whereas TableNumbers is written
// each time. AutoStart is also written by WriteWordPageMargins, so both must keep the same
// convention.
bool TExportSettings::WriteOfficeExportSettings(TCustomIniFile &Ini, int ExcelLang, int ExcelExportKind) const
{
    bool written = Ini.WriteInteger(kExcelSection, u"ExcelLang"_s, ExcelLang);
    written = Ini.WriteInteger(kExcelSection, u"Excel Export Kind"_s, ExcelExportKind) && written;
    // Deleting a key that is not there is no failure.
    Ini.DeleteKey(kWordSection, u"AutoStart"_s);
    Ini.DeleteKey(kWordSection, u"AutoContent"_s);
    if (!AutoStart)
        written = Ini.WriteBool(kWordSection, u"AutoStart"_s, false) && written;
    if (!AutoContent)
        written = Ini.WriteBool(kWordSection, u"AutoContent"_s, false) && written;
    return Ini.WriteBool(kWordSection, u"TableNumbers"_s, TableNumbers) && written;
}

// Refreshes the export kind and the back end from the settings file. Without one the kind becomes
// 1 and the back end keeps its present value.
void TExportSettings::UpdateXLExportType()
{
    ExcelExportKind = GetExcelExportKind();
    // Loaded here as well as by the export-list dialog: a chosen back end also
    // holds for exports of the current window alone, which never show it.
    if (const TIniFile *ini = SettingsIni())
        LoadExcelExportFormat(*ini);
}

void TExportSettings::LoadExcelExportFormat(const TCustomIniFile &Ini)
{
    const QString name = Ini.ReadString(u"Excel"_s, u"Export Format"_s, u"eekViaOLE"_s).trimmed();
    // Case and surrounding blanks do not matter. A missing key means eekViaOLE, but any other
    // unknown name selects eekViaFile.
    ExcelBackEnd = name.compare(u"eekViaOLE"_s, Qt::CaseInsensitive) == 0 ? eekViaOLE : eekViaFile;
}

bool TExportSettings::SaveExcelExportFormat(TCustomIniFile &Ini) const
{
    return Ini.WriteString(u"Excel"_s, u"Export Format"_s, ExcelBackEnd == eekViaOLE ? u"eekViaOLE"_s : u"eekViaFile"_s);
}

TExportSettings &ExportSettings()
{
    // Created at the first call and kept until the program ends, so the reference stays valid and
    // changes are seen by all callers.
    static TExportSettings settings;
    return settings;
}

int GetExcelExportKind()
{
    const TIniFile *ini = SettingsIni();
    // The 1 must match the default in ReadExcelExportKind, so that a missing file and a missing
    // key give the same kind.
    return ini ? TExportSettings::ReadExcelExportKind(*ini) : 1;
}
