/*
 * Reads the variant files into a TVariantList and keeps the enterprise list in step with them.
 * LoadVariantList is the base of the rest: choosing a file, building a missing enterprise list and
 * purging the variants of deleted enterprises each start from a fresh load. The highest variant
 * number is kept for the whole process and raised by loading. Trouble with single files is
 * collected and shown in one warning, so one bad file does not stop a run over the others.
 */
#include "shell/VariantLists.h"

#include "core/Exceptions.h"
#include "core/FileErrors.h"
#include "core/MessageService.h"
#include "shell/AttachedDocuments.h"
#include "shell/DataStores.h"
#include "shell/UserDataFolders.h"
#include "shell/VariantLocks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

qint32 &MaxVariantNumber()
{
    // -1 means not determined yet; 0 is a valid result for a folder without numbered variants.
    static qint32 number = -1;
    return number;
}

// The variant files of the folder, in the order of their names.
QStringList VariantFileNames(const QString &Folder)
{
    // The order is that of text, not of numbers: "10.var" comes before "2.var".
    return QDir(Folder).entryList({u"*.var"_s}, QDir::Files, QDir::Name);
}

// One warning naming the files of a step, with the reason of each, and the
// Tail below them; a long list is cut so that the message still fits on the
// screen.
void WarnAboutFiles(const QString &Heading, const QStringList &Lines, const QString &Tail = QString())
{
    if (Lines.isEmpty())
        return;
    constexpr int kShown = 15;
    QStringList shown = Lines.mid(0, kShown);
    // With 20 lines, 15 are shown and the added line says 5 more.
    if (Lines.size() > kShown)
        shown << u"… и ещё %1"_s.arg(Lines.size() - kShown);
    if (!Tail.isEmpty())
        shown << Tail;
    ShowWarning(Heading + u'\n' + shown.join(u'\n'));
}

QString FileLine(const QString &Path, const QString &Reason)
{
    return u"%1: %2"_s.arg(QFileInfo(Path).fileName(), Reason);
}

// "Attributes exactly 32" of the original: a regular file, not read-only.
bool IsWritableRegularFile(const QString &Path)
{
    const QFileInfo info(Path);
    // isWritable asks about the current user, and an administrator on Unix may write even a
    // read-only file; the owner's write bit catches that case.
    return info.isFile() && info.isWritable() && (info.permissions() & QFileDevice::WriteOwner);
}

// One record per variant while the enterprise list is built. EntNum equal to NewEntNum marks a
// record that gets a row of its own; a merged one has EntNum -1 and the number of its enterprise
// in NewEntNum.
struct TOrgInfo {
    qint32 EntNum;
    qint32 NewEntNum;
    QString EntName;
    QString InnCode;
    QString OkpoCode;
    QString OkvedCode;
};

} // namespace

// ---- TVariantList ------------------------------------------------------------------------

void TVariantList::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EStringListError(u"List index out of bounds (%1)"_s.arg(Index));
}

const QString &TVariantList::Strings(int Index) const
{
    CheckIndex(Index);
    return m_entries[size_t(Index)].Text;
}

TVarDesc *TVariantList::Descs(int Index) const
{
    CheckIndex(Index);
    return m_entries[size_t(Index)].Desc.get();
}

void TVariantList::Add(std::unique_ptr<TVarDesc> Desc)
{
    KVOR_ASSERT(Desc != nullptr, "TVariantList.Add");
    // The text is fixed at this moment; a later change of the project name in the descriptor does
    // not reach it.
    QString text = u' ' + Desc->GetPrjName();
    m_entries.push_back({std::move(text), std::move(Desc)});
}

void TVariantList::Delete(int Index)
{
    CheckIndex(Index);
    // This also destroys the descriptor, so a pointer obtained from Descs for this entry is
    // invalid afterwards, and later entries move down by one.
    m_entries.erase(m_entries.begin() + Index);
}

// ---- numbers and the list ----------------------------------------------------------------

qint32 GetMaxVariantNumber()
{
    qint32 &number = MaxVariantNumber();
    if (number >= 0)
        return number;
    // Stored before the folder is looked for, so a missing folder also counts as determined and
    // later calls return 0 without searching again.
    number = 0;
    QString folder;
    if (!GetVariantsFolder(folder, false))
        return number;
    for (const QString &name : VariantFileNames(folder))
        number = std::max(number, VariantNumberOfFileName(name));
    return number;
}

qint32 VariantNumberOfFileName(const QString &FileName)
{
    bool ok = false;
    // Takes the text before the first dot: "12.var" and "12.old.var" give 12, while "abc.var" and
    // "-3.var" give 0.
    const qint32 n = QFileInfo(FileName).fileName().section(u'.', 0, 0).toInt(&ok, 10);
    return ok && n > 0 ? n : 0;
}

void SetMaxVariantNumber(qint32 N)
{
    // A negative N makes the next GetMaxVariantNumber count the file names again.
    MaxVariantNumber() = N;
}

int LoadVariantList(TVariantList &List)
{
    // Done before the folder check, so the caller's old entries are gone even when the result is
    // 0.
    ClearVariantList(List);
    QString folder;
    if (!GetVariantsFolder(folder, false))
        return 0;
    // The numbers of the heads raise a kept number that the names set first.
    GetMaxVariantNumber();
    QStringList unreadable;
    for (const QString &name : VariantFileNames(folder)) {
        const QString path = folder + u'/' + name;
        // The number another copy of the program has just claimed for a
        // variant it is saving: its file is written in a moment.
        if (QFileInfo(path).size() == 0 && VariantFileLockedElsewhere(path))
            continue;
        auto desc = std::make_unique<TVarDesc>(nullptr);
        try {
            desc->LoadFromFile(path);
        } catch (const std::exception &e) {
            // A damaged, truncated or empty file (also the claim of a save
            // that never finished) must not hide the other variants.
            const QString reason = ReadFailureReason(path, e, u"файлом варианта"_s);
            unreadable << FileLine(path, reason);
            List.AddDamaged({path, reason});
            continue;
        }
        if (desc->GetVarNum() > MaxVariantNumber())
            MaxVariantNumber() = desc->GetVarNum();
        List.Add(std::move(desc));
    }
    WarnAboutFiles(u"Следующие файлы вариантов не удалось прочитать, они пропущены:"_s, unreadable,
                   u"Поврежденный файл можно удалить командой \"Удалить ...\" меню \"Вариант\"."_s);
    return List.Count();
}

void ClearVariantList(TVariantList &List)
{
    List.Clear();
}

// Lets the dialog pick a variant and, for deletion, asks for confirmation; the deletion itself is
// left to the caller. Every refusal returns kUnsetRecordValue and leaves FileName and *Damaged
// untouched, so callers must test the result first.
qint32 ChooseVariantFile(bool ForOpen, QString &FileName, qint32 EntNum, const TVarChoiceDialog &Dialog,
                         bool *Damaged)
{
    KVOR_ASSERT(bool(Dialog), "ChooseVariantFile");
    // The list lives only for this call, so the dialog must not keep pointers to its descriptors.
    TVariantList variants;
    LoadVariantList(variants);
    TVarInfo info;
    info.EntNum = EntNum;
    if (!Dialog(variants, info, ForOpen))
        return kUnsetRecordValue;
    // A damaged file can be chosen for deletion but not for opening.
    if (info.Damaged && ForOpen)
        return kUnsetRecordValue;
    if (!ForOpen && info.Damaged &&
        ConfirmYesNoFmt(u"Вы уверены, что хотите удалить поврежденный файл варианта \"%s\"?"_s,
                        {QFileInfo(info.FileName).fileName()}) != mrYes)
        return kUnsetRecordValue;
    if (!ForOpen && !info.Damaged &&
        ConfirmYesNoFmt(u"Вы уверены, что хотите удалить вариант \"%s\" для предприятия \"%s\"?"_s,
                        {info.PrjName, info.EntName}) != mrYes)
        return kUnsetRecordValue;
    if (Damaged)
        *Damaged = info.Damaged;
    FileName = info.FileName;
    return info.VarNum;
}

// ---- the enterprise list -------------------------------------------------------------------

void CreatePersonListIfMissing()
{
    const QString name = GetPersonListFileName();
    // The name is empty when the variant folder could not be made; an existing list is never
    // rebuilt from here.
    if (name.isEmpty() || QFileInfo::exists(name))
        return;
    try {
        TVariantList variants;
        LoadVariantList(variants);
        BuildPersonList(name, variants);
    } catch (const Exception &e) {
        ShowError(e.Message());
    }
}

// Merges variants with equal name, OKPO and INN into one enterprise under the number of the first.
// If three such variants carry 5, 7 and 5, the second has its file changed to 5, the third already
// fits, and a single row with number 5 is written.
void BuildPersonList(const QString &FileName, TVariantList &Variants)
{
    std::vector<TOrgInfo> orgs;
    QStringList notRewritten;
    for (int i = 0; i < Variants.Count(); ++i) {
        TVarDesc *desc = Variants.Descs(i);
        TOrgInfo org{desc->GetEntNum(),    desc->GetEntNum(),   desc->GetEntName(),
                     desc->GetCodeINN(),   desc->GetCodeOKPO(), desc->GetOKVEDCode()};
        for (TOrgInfo &earlier : orgs) {
            // Merged records are skipped, so a variant is compared only with those that hold a
            // row.
            if (earlier.NewEntNum != earlier.EntNum || earlier.EntName != org.EntName ||
                earlier.OkpoCode != org.OkpoCode || earlier.InnCode != org.InnCode)
                continue;
            // The file is changed before its record gives up the row; otherwise a variant could
            // name an enterprise that is not in the list.
            if (earlier.EntNum != org.EntNum) {
                const qint32 own = desc->GetEntNum();
                desc->SetEntNum(earlier.EntNum);
                try {
                    RewriteVariantHead(desc);
                } catch (const Exception &e) {
                    // The file still names its own enterprise, so that one keeps its row.
                    desc->SetEntNum(own);
                    notRewritten << FileLine(desc->FileName(), e.Message());
                    break;
                }
            }
            org.NewEntNum = earlier.EntNum;
            // OKVED is not part of the match, so the first non-empty one among the merged variants
            // fills the gap.
            if (earlier.OkvedCode.isEmpty())
                earlier.OkvedCode = org.OkvedCode;
            // Keeps the merged record out of the rows built below.
            org.EntNum = -1;
            break;
        }
        orgs.push_back(std::move(org));
    }

    std::vector<TDataRow> rows;
    for (const TOrgInfo &org : orgs) {
        if (org.EntNum < 0)
            continue;
        TDataRow row(lpFieldCount);
        row[lpIdPerson] = org.EntNum;
        row[lpShortTitle] = org.EntName;
        row[lpFullTitle] = org.EntName;
        row[lpOKPO] = org.OkpoCode;
        row[lpINN] = org.InnCode;
        row[lpOKVED] = org.OkvedCode;
        rows.push_back(std::move(row));
    }
    // Noted before the file is opened for writing, so that a failure removes only a file that was
    // not there before.
    const bool existed = QFileInfo::exists(FileName);
    try {
        // Another copy of the program started at the same time may have
        // built the list meanwhile, and its user may already have changed
        // it: a list that is there stays as it is.
        TDataFile file(FileName, TDataFile::dmWrite);
        TDataTransaction transaction(file);
        if (!file.HasTable(kLPersonTable.Name))
            file.WriteRows(kLPersonTable, rows);
        transaction.Commit();
    } catch (const EDatabaseError &) {
        // The file and transaction objects are already out of scope here, so they are destroyed
        // before the removal is tried.
        if (!existed)
            QFile::remove(FileName);
        throw;
    }
    WarnAboutFiles(u"Следующие файлы вариантов не удалось перевести на общий номер предприятия:"_s, notRewritten);
}

void ReadPersonIds(TIntegerList &Ids, const QString &FileName)
{
    TDataFile file(FileName, TDataFile::dmRead);
    TDataStatement s = file.Prepare("SELECT ID_PERSON FROM LPerson ORDER BY rowid");
    // Collected aside first: if reading fails half-way, the exception leaves the caller's Ids as
    // they were.
    std::vector<qint32> ids;
    while (s.Step())
        ids.push_back(s.Integer(0, "ID_PERSON"));
    Ids.Clear();
    for (qint32 id : ids)
        Ids.Add(id);
}

void RewriteVariantHead(TVarDesc *Desc)
{
    KVOR_ASSERT(Desc != nullptr, "RewriteVariantHead");
    Desc->RewriteEnterpriseInFile();
}

bool ReadEnterpriseList(TIntegerList &Ids)
{
    const QString name = GetPersonListFileName();
    // A list that is missing or read-only gives false without a message; a read error is shown as
    // a warning. Either way Ids keeps its content.
    if (name.isEmpty() || !IsWritableRegularFile(name))
        return false;
    try {
        ReadPersonIds(Ids, name);
    } catch (const EDatabaseError &e) {
        ShowWarning(e.Message());
        return false;
    }
    return true;
}

// Compares the identifiers from before an edit with those now in the file: {1, 2, 3} against {1,
// 3} deletes the variants of 2. Before and Ids must be different objects, since Ids is overwritten
// before the comparison. True means the list was read, even if some files could not be deleted.
bool PurgeVariantsOfDeletedEnterprises(const TIntegerList &Before, TIntegerList &Ids)
{
    // A list that cannot be read must stop here; taken as empty, it would make every enterprise
    // look deleted.
    if (!ReadEnterpriseList(Ids))
        return false;
    std::vector<qint32> gone;
    for (qint32 id : Before.Values())
        if (Ids.IndexOf(id) < 0)
            gone.push_back(id);
    if (gone.empty())
        return true;

    TVariantList variants;
    // Damaged files do not become entries, as their enterprise is unknown, so the purge leaves
    // them in place.
    LoadVariantList(variants);
    QStringList failures;
    // Goes backwards because Delete(i) shifts only the entries after i, which have been handled
    // already.
    for (int i = variants.Count() - 1; i >= 0; --i) {
        TVarDesc *desc = variants.Descs(i);
        if (std::find(gone.begin(), gone.end(), desc->GetEntNum()) == gone.end())
            continue;
        if (VariantFileLockedElsewhere(desc->FileName())) {
            failures << FileLine(desc->FileName(), u"файл открыт в другой копии программы"_s);
            continue;
        }
        QFile file(desc->FileName());
        // The file goes before its document records, so a file that cannot be removed keeps them.
        if (!file.remove()) {
            failures << FileLine(desc->FileName(), file.errorString());
            continue;
        }
        try {
            DeleteVarInfo(desc->GetVarNum());
        } catch (const Exception &e) {
            // There is no continue here: the file is already gone, so the entry leaves the list
            // although its records could not be deleted.
            failures << FileLine(desc->FileName(), e.Message());
        }
        // Destroys desc, so whatever the messages need from it has to be read before this.
        variants.Delete(i);
    }
    WarnAboutFiles(u"Не все варианты удалённых предприятий удалось удалить:"_s, failures);
    return true;
}
