#include "core/ExportSettings.h"

#include "core/AppConfig.h"
#include "core/IniFiles.h"
#include "core/StringLists.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

const QString kHeaderSection = u"Header Fields"_s;
const QString kFinSection = u"FIN_EXPORT"_s;
const QString kWordSection = u"Word Margins"_s;
const QString kExcelSection = u"XL_EXPORT"_s;
const QString kItemPrefix = u"Item_"_s;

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
    for (const QString &entry : Order.split(u','))
        if (qint32 n = 0; !TryParseInt32(entry.trimmed(), n) || n < From || n > To)
            return false;
    return true;
}

// An index of a choice between From and To; anything else gives the default.
int ReadChoice(const TCustomIniFile &Ini, const QString &Section, const QString &Key, int From, int To,
               int Default)
{
    const qint32 value = Ini.ReadInteger(Section, Key, Default);
    return value >= From && value <= To ? value : Default;
}

TFinExportType ReadFinExportType(const TCustomIniFile &Ini, const QString &Key)
{
    return TFinExportType(ReadChoice(Ini, kFinSection, Key, feByTuning, feDynamic, feByTuning));
}

QString JoinFieldNumbers(const TStringList &Items)
{
    QStringList numbers;
    for (int i = 0; i < Items.Count(); ++i)
        numbers << QString::number(Items.Objects(i));
    return numbers.join(u',');
}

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

TExportSettings::TExportSettings() : EntFieldsOrder(DefaultEntFieldsOrder()), PrjFieldsOrder(DefaultPrjFieldsOrder())
{
}

TExportSettings::~TExportSettings() = default;

void TExportSettings::LoadHeaderFieldsSettings(const QString &FileName)
{
    if (FHeaderFieldList)
        FHeaderFieldList->Clear();
    else
        FHeaderFieldList = std::make_unique<TStringList>();

    const TMemIniFile ini(FileName);
    const QStringList lines = ini.ReadSectionValues(kHeaderSection);
    SelectedFields = quint32(ini.ReadInteger(kHeaderSection, u"Selected Fields"_s, qint32(SelectedFields)));
    PrintHeader = ini.ReadBool(kHeaderSection, u"Print Header"_s, true);
    PrintFooter = ini.ReadBool(kHeaderSection, u"Print Footer"_s, true);
    ColorPrinter = ini.ReadBool(kHeaderSection, u"Color Printer"_s, false);
    EntFieldsOrder = ini.ReadString(kHeaderSection, u"EntFieldsOrder"_s, DefaultEntFieldsOrder());
    PrjFieldsOrder = ini.ReadString(kHeaderSection, u"PrjFieldsOrder"_s, DefaultPrjFieldsOrder());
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

    if (lines.isEmpty()) {
        for (int n : {0, 2, 5, 6, 7, 8, 19, 20})
            FHeaderFieldList->AddObject(GetHeaderFieldCaption(n), n);
        return;
    }
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (!line.startsWith(kItemPrefix, Qt::CaseInsensitive) || eq < 0)
            continue;
        if (qint32 n = 0; TryParseInt32(line.mid(eq + 1).trimmed(), n) && n >= 0 && n < kHeaderFieldCount)
            FHeaderFieldList->AddObject(GetHeaderFieldCaption(n), n);
    }
}

bool TExportSettings::SaveHeaderFieldsSettings(const QString &FileName)
{
    if (!FHeaderFieldList)
        return true;
    TMemIniFile ini(FileName);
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
    const bool written = ini.UpdateFile();
    FHeaderFieldList.reset();
    return written;
}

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
        if (!TryParseInt32(entry.trimmed(), n) || n < from || n > to)
            continue;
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
    AutoStart = Ini.ReadBool(kWordSection, u"AutoStart"_s, true);
    AutoContent = Ini.ReadBool(kWordSection, u"AutoContent"_s, true);
    TableNumbers = Ini.ReadBool(kWordSection, u"TableNumbers"_s, true);
}

int TExportSettings::ReadExcelLang(const TCustomIniFile &Ini)
{
    return ReadChoice(Ini, kExcelSection, u"ExcelLang"_s, 0, 1, 0);
}

int TExportSettings::ReadExcelExportKind(const TCustomIniFile &Ini)
{
    return ReadChoice(Ini, kExcelSection, u"Excel Export Kind"_s, 0, 1, 1);
}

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

void TExportSettings::UpdateXLExportType()
{
    ExcelExportKind = GetExcelExportKind();
}

TExportSettings &ExportSettings()
{
    static TExportSettings settings;
    return settings;
}

int GetExcelExportKind()
{
    const TIniFile *ini = SettingsIni();
    return ini ? TExportSettings::ReadExcelExportKind(*ini) : 1;
}
