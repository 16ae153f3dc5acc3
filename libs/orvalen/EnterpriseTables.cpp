/*
 * Keeps the enterprise list and its classifiers in memory and merges local changes with a list
 * file that other copies of the program may write too. StoreRow and DeleteCurrent change the rows
 * at once and note the change by id in m_stored or m_deleted; SaveChanges writes these notes, and
 * TakeFileRows lays pending ones over rows read anew, also for Refresh. Searches, edits and the
 * card share one cursor, m_current: Field and CardInto read the row it stands on, so that row has
 * to be located first. OKATO and OKVED load on first use.
 */
#include "EnterpriseTables.h"

#include "core/MessageService.h"
#include "shell/ClassifierTables.h"
#include "shell/FixedAsciiDatasets.h"
#include "shell/ReferenceFolders.h"
#include "shell/UserDataFolders.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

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
    // An empty answer cannot name the folder in the message, so the path is asked for separately.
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

// Target keeps its value unless the code is a whole number from 0 to 65535: " 12 " stores 12,
// while "", "12a" and "70000" change nothing.
void SetNumber(quint16 &Target, const QString &Code)
{
    bool ok = false;
    const int value = Code.trimmed().toInt(&ok);
    if (ok && value >= 0 && value <= 0xFFFF)
        Target = quint16(value);
}

// 0 stands for a row without fields or without an id.
qint32 IdOf(const TDataRow &Row)
{
    return Row.isEmpty() || Row.at(lpIdPerson).isNull() ? 0 : Row.at(lpIdPerson).toInt();
}

// What SQLite counts up whenever another connection commits to the file.
qint64 DataVersion(TDataFile &File)
{
    TDataStatement s = File.Prepare("PRAGMA data_version");
    return s.Step() ? s.Integer(0, "data_version") : 0;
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

// Compares exactly, case and spaces included; the first of several equal codes wins.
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

// Guards the writes into the caller's extension record: with another size or signature its layout
// is not the one known here, and the fields could lie outside its memory.
bool QualifiedCard(const TAdditionalOrgManagerInfo *Info)
{
    return Info && Info->nSize == kAdditionalOrgManagerInfoSize && Info->nSignature == 1;
}

bool FieldContains(const QString &Value, const QString &Text)
{
    const QString text = Text.trimmed().toUpper();
    // Without the emptiness check a blank search text would match every value, since contains is
    // true for an empty string.
    return !text.isEmpty() && Value.toUpper().contains(text);
}

// ---- loading -------------------------------------------------------------------------------

TDM::TDM()
{
    try {
        LoadTables();
    } catch (const Exception &e) {
        // The object stays usable with what was loaded before the failure: if OPF.dbs cannot be
        // read, the enterprise list is already open. The flag also keeps the classifiers from
        // being loaded later.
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
    // Set before the attempt, so a failing load shows its error once and is not repeated at each
    // later access.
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
    // Reached only when the whole table was read; an exception on the way leaves the table marked
    // as not open.
    m_okatoOpen = true;
}

bool TDM::OKATOOpen() const
{
    // The question itself triggers the load, so false means that loading failed or was stopped at
    // the start.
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
    // Called only for its check: a missing folder ends the load with its own message before the
    // dataset is opened.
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
    // Kept open: it tells when another copy of the program wrote the list.
    auto file = std::make_unique<TDataFile>(m_personFile, TDataFile::dmRead);
    // Taken before the rows are read: a commit that falls in between then shows as a new version
    // at the next Refresh, at worst causing a needless read rather than being missed.
    m_personVersion = DataVersion(*file);
    m_persons = file->ReadRows(kLPersonTable);
    m_numberMark = ReadPersonNumberMark(*file);
    // Handed over only after all reads succeeded; an exception before this leaves m_personOpen
    // unset and no reader behind.
    m_personReader = std::move(file);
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

// The results are indexes into m_persons, not positions in the visible list, and they go stale as
// soon as rows are stored, deleted or taken from the file.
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
    // -1 is allowed and means no current row. An unchanged row returns early, so listeners are not
    // notified for nothing.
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
    // The cursor stays where it is if its row still passes; otherwise it goes to the first visible
    // row, or to -1 when the condition hides them all.
    if (m_current < 0 || !Passes(m_current)) {
        const std::vector<int> rows = VisibleRows();
        m_current = rows.empty() ? -1 : rows.front();
    }
    Changed();
}

// Searches hidden rows too. Rows without an id are skipped, as toInt would turn their null into 0
// and make them match an ID of 0.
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
    // The keys are tried in order of weight over all visible rows: if no row has the ID but one
    // has the INN, that row is taken and OKPO and the name are not looked at. When nothing
    // matches, the cursor does not move.
    return find([&](const TDataRow &r) { return !r.at(lpIdPerson).isNull() && r.at(lpIdPerson).toInt() == ID; }) ||
           find([&](const TDataRow &r) { return SameText(r.at(lpINN), INN); }) ||
           find([&](const TDataRow &r) { return SameText(r.at(lpOKPO), OKPO); }) ||
           find([&](const TDataRow &r) { return SameText(r.at(lpShortTitle), ShortName); });
}

void TDM::StoreRow(const TDataRow &Row)
{
    KVOR_ASSERT(Row.size() == lpFieldCount && m_personOpen, "TDM.StoreRow");
    const qint32 id = IdOf(Row);
    // An id has at most one pending change: the new row replaces an earlier stored one and cancels
    // a pending deletion.
    std::erase_if(m_stored, [id](const TDataRow &R) { return IdOf(R) == id; });
    std::erase(m_deleted, id);
    m_stored.push_back(Row);
    int row = RowOf(id);
    if (row >= 0) {
        m_persons[size_t(row)] = Row;
    } else {
        m_persons.push_back(Row);
        row = int(m_persons.size()) - 1;
    }
    // The stored row becomes current even if the condition hides it.
    m_current = row;
    Changed();
}

void TDM::DeleteCurrent()
{
    if (m_current < 0)
        return;
    const int gone = m_current;
    const qint32 id = IdOf(m_persons[size_t(gone)]);
    std::erase_if(m_stored, [id](const TDataRow &R) { return IdOf(R) == id; });
    // Recorded once per id, and also for a row that was added here and never saved.
    if (std::find(m_deleted.begin(), m_deleted.end(), id) == m_deleted.end())
        m_deleted.push_back(id);
    m_persons.erase(m_persons.begin() + gone);
    m_current = -1;
    // After the erase the following rows have moved up by one, so the search is for the first
    // visible index from gone on, or else the last visible one before it. With rows 1, 4 and 6
    // visible, deleting 4 leaves 1 and 5 and selects 5; deleting 6 leaves 1 and 4 and selects 4.
    for (int r : VisibleRows()) {
        m_current = r;
        if (r >= gone)
            break;
    }
    Changed();
}

qint32 TDM::GetNewID()
{
    // -2 tells the caller that there is no open list to number in.
    if (!m_personOpen)
        return -2;
    const qint32 highest = NextPersonNumber(m_persons, m_numberMark) - 1;
    try {
        // The number is claimed in the file right away, before the row itself is saved, and the
        // returned mark is kept as the floor for the next one.
        TDataFile file(m_personFile, TDataFile::dmWrite);
        m_numberMark = TakePersonNumber(file, highest);
    } catch (const Exception &e) {
        throw EDatabaseError(u"Не удалось записать номер нового предприятия в файл \"%1\": %2"_s.arg(
            QDir::toNativeSeparators(m_personFile), WriteFailure(e)));
    }
    return m_numberMark;
}

bool TDM::LPersonIsEmpty() const
{
    return !m_personOpen || VisibleRows().empty();
}

QString TDM::WriteFailure(const Exception &E) const
{
    const QFileInfo file(m_personFile);
    const QFileInfo folder(file.absolutePath());
    // The folder is checked first because SQLite has to create its journal beside the database; a
    // writable file in a read-only folder still cannot be changed.
    if (!folder.isWritable())
        return u"папка \"%1\" доступна только для чтения"_s.arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    if (file.exists() && !file.isWritable())
        return u"файл доступен только для чтения"_s;
    return E.Message();
}

void TDM::TakeFileRows(std::vector<TDataRow> FileRows)
{
    // Remembered by id, because the merge can shift every index.
    const qint32 current = CurrentID();
    // The file's order is kept. With rows 1, 2, 3 in the file, 2 deleted here and 3 and 9 stored
    // here, the result is 1 from the file, then 3 and 9 as stored here.
    std::vector<TDataRow> rows;
    rows.reserve(FileRows.size() + m_stored.size());
    std::vector<qint32> inFile;
    for (TDataRow &row : FileRows) {
        const qint32 id = IdOf(row);
        inFile.push_back(id);
        // Id 0 is exempt, so a deletion noted under 0 does not remove every row that lacks an id.
        if (id != 0 && std::find(m_deleted.begin(), m_deleted.end(), id) != m_deleted.end())
            continue;
        const auto stored = std::find_if(m_stored.begin(), m_stored.end(), [id](const TDataRow &R) { return IdOf(R) == id; });
        rows.push_back(stored != m_stored.end() ? *stored : std::move(row));
    }
    // Rows added here (or deleted by another copy while changed here) stay.
    for (const TDataRow &row : m_stored)
        if (std::find(inFile.begin(), inFile.end(), IdOf(row)) == inFile.end())
            rows.push_back(row);
    m_persons = std::move(rows);
    m_current = current > 0 ? RowOf(current) : -1;
    if (m_current < 0 || !Passes(m_current)) {
        const std::vector<int> visible = VisibleRows();
        m_current = visible.empty() ? -1 : visible.front();
    }
}

bool TDM::SaveChanges()
{
    // Having nothing to save counts as success, without opening the file or notifying anyone.
    if (!m_personOpen || !HasChanges())
        return true;
    try {
        TDataFile file(m_personFile, TDataFile::dmWrite);
        std::vector<TDataRow> rows = SavePersonChanges(file, {m_stored, m_deleted}, m_numberMark);
        // Cleared only once the write has returned, so a failed save keeps the pending changes for
        // another try. Cleared before the merge, so that the rows just returned are taken as they
        // are.
        m_stored.clear();
        m_deleted.clear();
        TakeFileRows(std::move(rows));
    } catch (const Exception &e) {
        ShowErrorFmt(u"Ошибка %s при сохранении таблицы в файл %s"_s,
                     {u"«%1»"_s.arg(WriteFailure(e)), QDir::toNativeSeparators(m_personFile)});
        return false;
    }
    Changed();
    return true;
}

bool TDM::Refresh()
{
    if (!m_personOpen || !m_personReader)
        return false;
    try {
        // SQLite's value is meaningful only against an earlier one from the same connection, hence
        // the long-lived reader. A save made here goes through another connection and therefore
        // changes it too.
        const qint64 version = DataVersion(*m_personReader);
        if (version == m_personVersion)
            return false;
        m_personVersion = version;
        std::vector<TDataRow> rows = m_personReader->ReadRows(kLPersonTable);
        // The mark never falls, so a number already taken here is not given out again because of
        // an older value read from the file.
        m_numberMark = qMax(m_numberMark, ReadPersonNumberMark(*m_personReader));
        const std::vector<TDataRow> before = m_persons;
        const int current = m_current;
        TakeFileRows(std::move(rows));
        // Keeps listeners quiet when the new version brought no difference, as can happen after
        // this program's own save.
        if (m_persons == before && m_current == current)
            return false;
    } catch (const Exception &) {
        // A list that cannot be read again stays as it was read last; saving
        // still writes only the rows changed here.
        return false;
    }
    Changed();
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
    // Looking up the titles also moves the current row of the KFS and OPF tables, see TitleOf.
    O.szKFSTitle.Set(GetKFSTitle(Field(lpKFS)).trimmed());
    SetNumber(O.nOPF, Field(lpOPF));
    O.szOPFTitle.Set(GetOPFTitle(Field(lpOPF)).trimmed());
}

bool TDM::GetEnterpriseInfo(TOrgManagerData &O)
{
    // The incoming fields of O serve as search keys and are overwritten by the found row
    // afterwards; without a match O stays untouched. A match moves the shared cursor and notifies
    // listeners.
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
    // Appended, so flags already set by the caller survive.
    if (Deletions)
        O.szFlags.Set(O.szFlags.Get() + u'D');
    if (!QualifiedCard(O.pReserved))
        return;
    ImproveFields(O.pReserved);
    // Has to follow ImproveFields, which sets the same field trimmed; here the full name keeps its
    // outer spaces.
    O.pReserved->szFullName.Set(Field(lpFullTitle));
    O.pReserved->szWeb.Set(Field(lpURL).trimmed());
}

// ---- classifiers -----------------------------------------------------------------------------

TCodeTable &TDM::Classifier(TClassifierKind Kind)
{
    // KFS and OPF were read by the constructor and are returned as they are; OKVED leaves the
    // switch to be loaded on first use. After a failed load the returned table is simply empty.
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
    // A hit also makes the row the table's current one, so the lookup is not free of side effects;
    // an unknown code leaves the current row alone.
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
    // The given code only has to be the beginning of the row's code: "45" finds the first row in
    // table order whose code starts with 45. An empty code is turned away above, as it would be a
    // prefix of every row.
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
    // The title comes from dmInput rather than from m_okved, so this call does not load the OKVED
    // table here.
    return dmInput().GetTitleByCode(u"OKVED"_s, code);
}
