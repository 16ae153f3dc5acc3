#pragma once
// The variant folder as the commands see it: the highest variant number (a
// new variant takes the next one), the list of variant descriptions that the
// variant dialogs offer, and the enterprise list "LPerson.dbs" that the
// organisation manager keeps: built from the variant files when it is
// missing, and used to delete the variants of enterprises the user deleted.
//
// An empty file that another copy of the program holds the lock of is a
// variant being saved there for the first time: it is left out quietly.
// A variant file that cannot be read never stops a list: it is kept apart as
// a damaged file (the variant dialogs offer it for deletion only), and every
// such file of one reading of the folder is named in one warning. Files are
// taken in the order of their names.

#include "core/IntegerLists.h"
#include "core/KvorTypes.h"
#include "shell/ProjectFiles.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// What a variant dialog is asked for and answers.
struct TVarInfo {
    qint32 EntNum = 0; // the enterprise whose variants are offered
    qint32 VarNum = 0; // the chosen variant
    QString EntName;
    QString PrjName;
    QString FileName;
    // The chosen file could not be read: it has no enterprise or variant
    // name, and VarNum is the number its file name carries (0 without one).
    bool Damaged = false;
};

// A variant file of the folder that could not be read, and why.
struct TDamagedVariantFile {
    QString FileName;
    QString Reason;
};

// Variant descriptions read from the variant folder, each shown as " " and
// the variant name, each owning its description.
class TVariantList
{
public:
    int Count() const { return int(m_entries.size()); }
    const QString &Strings(int Index) const;
    TVarDesc *Descs(int Index) const;
    void Add(std::unique_ptr<TVarDesc> Desc);
    void Delete(int Index);
    void Clear()
    {
        m_entries.clear();
        m_damaged.clear();
    }
    // The files of the folder that could not be read, in the order of their names.
    const std::vector<TDamagedVariantFile> &Damaged() const { return m_damaged; }
    void AddDamaged(TDamagedVariantFile File) { m_damaged.push_back(std::move(File)); }

private:
    struct TEntry {
        QString Text;
        std::unique_ptr<TVarDesc> Desc;
    };
    void CheckIndex(int Index) const;
    std::vector<TEntry> m_entries;
    std::vector<TDamagedVariantFile> m_damaged;
};

// The highest variant number: the largest number that a file name "<N>.var"
// of the variant folder or a variant head read since carries; 0 without a
// folder. Kept for the rest of the run once known.
qint32 GetMaxVariantNumber();
// The store command tells the number it has just given; -1 forgets the kept number.
void SetMaxVariantNumber(qint32 N);

// Empties List, then adds a description per readable variant file of the
// folder (none without a folder) and raises the highest number to the
// numbers they hold; the other files go to List's damaged files. Answers the
// number of entries.
int LoadVariantList(TVariantList &List);
void ClearVariantList(TVariantList &List);

// The variant dialog: offers Variants for Info.EntNum (for opening, or for
// deleting when ForOpen is false) and fills Info with the chosen one; false
// when the user cancelled.
using TVarChoiceDialog = std::function<bool(const TVariantList &Variants, TVarInfo &Info, bool ForOpen)>;
// Runs the dialog over the variant folder; a deletion is confirmed first.
// Answers the chosen number with its file in FileName, or kUnsetRecordValue
// when nothing was chosen; Damaged tells that the chosen file is a damaged
// one (offered for deletion only).
qint32 ChooseVariantFile(bool ForOpen, QString &FileName, qint32 EntNum, const TVarChoiceDialog &Dialog,
                         bool *Damaged = nullptr);
// The variant number a file name "<N>.var" carries; 0 when it carries none.
qint32 VariantNumberOfFileName(const QString &FileName);

// Builds the enterprise list from the variant files when there is none;
// called once at start-up. A failure is shown and leaves no list, so that
// the next start tries again.
void CreatePersonListIfMissing();
// Writes the enterprise list FileName from Variants: one row per enterprise;
// a list that another copy of the program wrote meanwhile stays as it is.
// Variants of enterprises that differ only in their numbers (equal name,
// OKPO and INN, letter case counting) are moved to the number of the first
// such enterprise and their files are rewritten in place; a file that cannot
// be rewritten keeps its enterprise (named in a warning). A failure leaves
// no new file behind.
void BuildPersonList(const QString &FileName, TVariantList &Variants);
// Ids := the enterprise numbers of the list FileName, first to last; an
// unreadable list raises EDatabaseError and leaves Ids as it was.
void ReadPersonIds(TIntegerList &Ids, const QString &FileName);
// Writes the enterprise number of Desc into its file in place.
void RewriteVariantHead(TVarDesc *Desc);

// Ids := the enterprise numbers of the enterprise list, when the list is a
// regular file we may write and it reads; false (Ids untouched) otherwise.
// An unreadable list is named in a warning.
bool ReadEnterpriseList(TIntegerList &Ids);
// Deletes the variant files (and their document entries) of the enterprises
// that were in Before, the list read before the organisation manager ran,
// and are missing from the list now, which goes to Ids. Nothing is deleted
// when the list cannot be read (false). Files that could not be deleted are
// named in one warning.
bool PurgeVariantsOfDeletedEnterprises(const TIntegerList &Before, TIntegerList &Ids);
