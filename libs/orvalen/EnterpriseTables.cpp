#include "EnterpriseTables.h"

#include "core/MessageService.h"
#include "shell/ClassifierTables.h"
#include "shell/FixedAsciiDatasets.h"
#include "shell/ReferenceFolders.h"
#include "shell/UserDataFolders.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void NoFolder(const QString &Folder)
{
    throw Exception(u"Директория \"%1\" не существует!"_s.arg(QDir::toNativeSeparators(Folder)));
}

QString VariantsFolder()
{
    QString folder;
    if (!GetVariantsFolder(folder, false))
        NoFolder(folder);
    return folder + u'/';
}

QString TemplatesFolder()
{
    const QString folder = GetTemplatesFolder();
    if (folder.isEmpty())
        NoFolder(TemplatesFolderPath());
    return folder;
}

QString Text(const TDataRow &Row, int F)
{
    return Row.at(F).isNull() ? QString() : Row.at(F).toString();
}

// An empty key matches nothing, and neither does a cell without a value.
bool SameText(const QVariant &Cell, const QString &Key)
{
    return !Key.isEmpty() && !Cell.isNull() && Cell.toString().compare(Key, Qt::CaseInsensitive) == 0;
}

void SetNumber(quint16 &Target, const QString &Code)
{
    bool ok = false;
    const int value = Code.trimmed().toInt(&ok);
    if (ok && value >= 0 && value <= 0xFFFF)
        Target = quint16(value);
}

TCodeTable ReadCodeTable(const QString &FileName, const TDataTable &Table)
{
    TDataFile file(FileName, TDataFile::dmRead);
    TCodeTable t;
    for (const TDataRow &row : file.ReadRows(Table))
        t.Rows.push_back({Text(row, ctCode), Text(row, ctTitle)});
    t.Open = true;
    t.Current = t.Rows.empty() ? -1 : 0;
    return t;
}

} // namespace

int TCodeTable::IndexOf(const QString &Code) const
{
    for (size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i].Code == Code)
            return int(i);
    return -1;
}

QString TCodeTable::CurrentCode() const
{
    return Current >= 0 && Current < int(Rows.size()) ? Rows[size_t(Current)].Code : QString();
}

bool QualifiedCard(const TAdditionalOrgManagerInfo *Info)
{
    return Info && Info->nSize == kAdditionalOrgManagerInfoSize && Info->nSignature == 1;
}

bool FieldContains(const QString &Value, const QString &Text)
{
    const QString text = Text.trimmed().toUpper();
    return !text.isEmpty() && Value.toUpper().contains(text);
}

// ---- loading -------------------------------------------------------------------------------

TDM::TDM()
{
    try {
        LoadTables();
    } catch (const Exception &e) {
        m_loadStopped = true;
        ShowError(e.Message());
    }
}

void TDM::LoadTables()
{
    LoadPersons();
    m_opf = ReadCodeTable(TemplatesFolder() + u"OPF.dbs"_s, kOPFTable);
    m_kfs = ReadCodeTable(TemplatesFolder() + u"KFS.dbs"_s, kKFSTable);
}

void TDM::LoadLater(bool &Tried, void (TDM::*Load)()) const
{
    if (Tried || m_loadStopped)
        return;
    Tried = true;
    auto *self = const_cast<TDM *>(this); // loading on first use is no change of what the tables hold
    try {
        (self->*Load)();
    } catch (const Exception &e) {
        ShowError(e.Message());
    }
}

void TDM::LoadOKATO()
{
    TDataFile file(TemplatesFolder() + u"OKATO.dbs"_s, TDataFile::dmRead);
    for (const TDataRow &row : file.ReadRows(kOKATOTable))
        m_okato.push_back({row.at(okId).toInt(), Text(row, okCode), Text(row, okTitle), row.at(okParentId).toInt()});
    m_okatoOpen = true;
}

bool TDM::OKATOOpen() const
{
    LoadLater(m_okatoTried, &TDM::LoadOKATO);
    return m_okatoOpen;
}

const std::vector<TOKATORow> &TDM::OKATORows() const
{
    LoadLater(m_okatoTried, &TDM::LoadOKATO);
    return m_okato;
}

void TDM::LoadOKVED()
{
    TemplatesFolder();
    TFixedAsciiDataset okved;
    okved.SetAutoSave(false);
    okved.SetFileName(ClassifierFileName(u"OKVED"_s));
    okved.Open();
    const int code = okved.FieldIndex(u"CODE"_s);
    const int title = okved.FieldIndex(u"TITLE"_s);
    for (okved.First(); !okved.Eof(); okved.Next())
        m_okved.Rows.push_back({okved.FieldValue(code).toString().trimmed(), okved.FieldValue(title).toString()});
    m_okved.Open = true;
    m_okved.Current = m_okved.Rows.empty() ? -1 : 0;
}

void TDM::LoadPersons()
{
    m_personFile = VariantsFolder() + QString::fromLatin1(kPersonListFileName);
    TDataFile file(m_personFile, TDataFile::dmRead);
    m_persons = file.ReadRows(kLPersonTable);
    m_numberMark = ReadPersonNumberMark(file);
    m_personOpen = true;
    m_current = m_persons.empty() ? -1 : 0;
}

// ---- the enterprise list ----------------------------------------------------------------

void TDM::Changed()
{
    if (OnPersonChange)
        OnPersonChange();
}

bool TDM::Passes(int Row) const
{
    return !m_condition || m_condition(m_persons[size_t(Row)]);
}

std::vector<int> TDM::VisibleRows() const
{
    std::vector<int> rows;
    for (int i = 0; i < int(m_persons.size()); ++i)
        if (Passes(i))
            rows.push_back(i);
    return rows;
}

void TDM::SetCurrent(int Row)
{
    if (Row < -1 || Row >= int(m_persons.size()) || Row == m_current)
        return;
    m_current = Row;
    Changed();
}

QString TDM::Field(TLPersonField F) const
{
    return m_current < 0 ? QString() : Text(m_persons[size_t(m_current)], F);
}

qint32 TDM::CurrentID() const
{
    return m_current < 0 ? 0 : m_persons[size_t(m_current)].at(lpIdPerson).toInt();
}

void TDM::SetCondition(TPersonCondition Condition)
{
    m_condition = std::move(Condition);
    if (m_current < 0 || !Passes(m_current)) {
        const std::vector<int> rows = VisibleRows();
        m_current = rows.empty() ? -1 : rows.front();
    }
    Changed();
}

int TDM::RowOf(qint32 ID) const
{
    for (int i = 0; i < int(m_persons.size()); ++i)
        if (!m_persons[size_t(i)].at(lpIdPerson).isNull() && m_persons[size_t(i)].at(lpIdPerson).toInt() == ID)
            return i;
    return -1;
}

bool TDM::LocateEnterprise(qint32 ID, const QString &INN, const QString &OKPO, const QString &ShortName)
{
    if (!m_personOpen)
        return false;
    const std::vector<int> rows = VisibleRows();
    const auto find = [&](auto &&Matches) {
        for (int r : rows)
            if (Matches(m_persons[size_t(r)])) {
                SetCurrent(r);
                return true;
            }
        return false;
    };
    return find([&](const TDataRow &r) { return !r.at(lpIdPerson).isNull() && r.at(lpIdPerson).toInt() == ID; }) ||
           find([&](const TDataRow &r) { return SameText(r.at(lpINN), INN); }) ||
           find([&](const TDataRow &r) { return SameText(r.at(lpOKPO), OKPO); }) ||
           find([&](const TDataRow &r) { return SameText(r.at(lpShortTitle), ShortName); });
}

void TDM::StoreRow(const TDataRow &Row)
{
    KVOR_ASSERT(Row.size() == lpFieldCount && m_personOpen, "TDM.StoreRow");
    int row = RowOf(Row.at(lpIdPerson).toInt());
    if (row >= 0) {
        m_persons[size_t(row)] = Row;
    } else {
        m_persons.push_back(Row);
        row = int(m_persons.size()) - 1;
    }
    m_current = row;
    Changed();
}

void TDM::DeleteCurrent()
{
    if (m_current < 0)
        return;
    const int gone = m_current;
    m_persons.erase(m_persons.begin() + gone);
    m_current = -1;
    for (int r : VisibleRows()) {
        m_current = r;
        if (r >= gone)
            break;
    }
    Changed();
}

qint32 TDM::GetNewID()
{
    if (!m_personOpen)
        return -2;
    m_numberMark = NextPersonNumber(m_persons, m_numberMark);
    return m_numberMark;
}

bool TDM::LPersonIsEmpty() const
{
    return !m_personOpen || VisibleRows().empty();
}

bool TDM::SaveChanges()
{
    if (!m_personOpen)
        return true;
    try {
        TDataFile file(m_personFile, TDataFile::dmWrite);
        SavePersonList(file, m_persons, m_numberMark);
    } catch (const Exception &e) {
        ShowErrorFmt(u"Ошибка %s при сохранении таблицы в файл %s"_s,
                     {e.Message(), QDir::toNativeSeparators(m_personFile)});
        return false;
    }
    return true;
}

// ---- the card ------------------------------------------------------------------------------

void TDM::CardInto(TOrgManagerData &O)
{
    O.iOrgID = CurrentID();
    O.szOrgName.Set(Field(lpShortTitle).trimmed());
    O.szOrgINN.Set(Field(lpINN).trimmed());
    O.szOrgKPP.Set(Field(lpKPP).trimmed());
    O.szOrgOKPO.Set(Field(lpOKPO).trimmed());
    O.szOrgOGRN.Set(Field(lpOGRN).trimmed());
    O.szOKVED.Set(Field(lpOKVED).trimmed());
    SetNumber(O.nOKFS, Field(lpKFS));
    O.szKFSTitle.Set(GetKFSTitle(Field(lpKFS)).trimmed());
    SetNumber(O.nOPF, Field(lpOPF));
    O.szOPFTitle.Set(GetOPFTitle(Field(lpOPF)).trimmed());
}

bool TDM::GetEnterpriseInfo(TOrgManagerData &O)
{
    if (!LocateEnterprise(O.iOrgID, O.szOrgINN.Get(), O.szOrgOKPO.Get()))
        return false;
    CardInto(O);
    ImproveFields(O.pReserved);
    return true;
}

void TDM::ImproveFields(TAdditionalOrgManagerInfo *Info) const
{
    if (!QualifiedCard(Info) || m_current < 0)
        return;
    Info->szFullName.Set(Field(lpFullTitle).trimmed());
    Info->szAddress.Set(Field(lpFactAddr).trimmed());
    Info->szUrAddress.Set(Field(lpLegalAddr).trimmed());
    Info->szPAddress.Set(Field(lpPostAddr).trimmed());
    Info->szBoss.Set(Field(lpBoss).trimmed());
    Info->szBookKeeper.Set(Field(lpAccnt).trimmed());
    Info->szPhoneBoss.Set(Field(lpBossPhone).trimmed());
    Info->szPhoneBK.Set(Field(lpAccntPhone).trimmed());
    Info->szEmail.Set(Field(lpEmail).trimmed());
    Info->szOKATO.Set(Field(lpOKATO).trimmed());
    Info->szOKVED.Set(Field(lpOKVED).trimmed());
}

void TDM::UpdateOrgManagerData(TOrgManagerData &O, bool Deletions)
{
    CardInto(O);
    if (Deletions)
        O.szFlags.Set(O.szFlags.Get() + u'D');
    if (!QualifiedCard(O.pReserved))
        return;
    ImproveFields(O.pReserved);
    O.pReserved->szFullName.Set(Field(lpFullTitle));
    O.pReserved->szWeb.Set(Field(lpURL).trimmed());
}

// ---- classifiers -----------------------------------------------------------------------------

TCodeTable &TDM::Classifier(TClassifierKind Kind)
{
    switch (Kind) {
    case TClassifierKind::KFS:
        return m_kfs;
    case TClassifierKind::OPF:
        return m_opf;
    case TClassifierKind::OKVED:
        break;
    }
    LoadLater(m_okvedTried, &TDM::LoadOKVED);
    return m_okved;
}

namespace {

QString TitleOf(TCodeTable &Table, const QString &Code)
{
    const int row = Table.IndexOf(Code);
    if (row < 0)
        return QString();
    Table.Current = row;
    return Table.Rows[size_t(row)].Title;
}

} // namespace

QString TDM::GetKFSTitle(const QString &Code)
{
    return TitleOf(m_kfs, Code);
}

QString TDM::GetOPFTitle(const QString &Code)
{
    return TitleOf(m_opf, Code);
}

QString TDM::GetOKATOTitle(const QString &Code) const
{
    const QString code = Code.trimmed();
    if (code.isEmpty())
        return QString();
    for (const TOKATORow &row : OKATORows())
        if (row.Code.startsWith(code, Qt::CaseInsensitive))
            return row.Title;
    return QString();
}

QString TDM::GetOKVEDTitle(const QString &Code) const
{
    const QString code = Code.trimmed();
    if (m_loadStopped || code.isEmpty())
        return QString();
    return dmInput().GetTitleByCode(u"OKVED"_s, code);
}
