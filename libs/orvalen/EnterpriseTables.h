#pragma once
// The tables of the organisation manager, held in memory for one call of the
// library: the enterprise list (Variants/LPerson.dbs in the variant folder)
// and the read-only classifiers of the Templates folder: legal forms (OPF.dbs),
// forms of ownership (KFS.dbs), territories (OKATO.dbs) and kinds of activity
// (OKVED.dbf). It answers the look-ups of the entry points and the dialogs and
// writes the enterprise list back when the list dialog asks it to.
//
// The enterprise list and the two small code tables are loaded when the
// tables are made; the territories and the kinds of activity, which only the
// dialogs need, when first asked for, so that a card look-up without a dialog
// reads no more than it uses. A table that cannot be loaded is reported once;
// when one of the first three fails, the tables after it in the loading order
// (list, legal forms, forms of ownership, territories, activities) stay
// closed too. A closed table finds nothing, titles from it are empty, and a
// closed enterprise list is never written, so a failed load never empties the
// file.
//
// Other copies of the program may change the enterprise list while the tables
// are held: a new enterprise takes its number from the file, saving writes
// back only the rows added, changed or deleted here, and Refresh reads the
// list again when another copy has changed it, keeping what is not saved yet.

#include "core/OrgManagerRecords.h"
#include "shell/DataStores.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// One code with its title (a row of the flat classifiers).
struct TCodeTitle {
    QString Code;
    QString Title;
};

// A flat classifier with a current row that look-ups move, so that a picker
// opens where the last look-up stood.
struct TCodeTable {
    bool Open = false;
    std::vector<TCodeTitle> Rows;
    int Current = -1;

    // The row whose code equals Code (letter case counts), or -1.
    int IndexOf(const QString &Code) const;
    QString CurrentCode() const;
};

// A territory: ParentID names the territory that contains it.
struct TOKATORow {
    qint32 ID = 0;
    QString Code;
    QString Title;
    qint32 ParentID = 0;
};

enum class TClassifierKind { KFS, OPF, OKVED };

class TDM
{
public:
    // Loads the tables; failures are shown and leave the rest closed.
    TDM();

    // ---- the enterprise list ----------------------------------------------------------
    bool PersonOpen() const { return m_personOpen; }
    // Every row, in stored order; a row holds lpFieldCount values.
    const std::vector<TDataRow> &PersonRows() const { return m_persons; }
    // The rows the search condition lets pass (all of them without one), as indexes.
    std::vector<int> VisibleRows() const;
    // The current row: an index into PersonRows, -1 when there is none.
    int Current() const { return m_current; }
    void SetCurrent(int Row);
    // The text of a field of the current row (empty without a row or value).
    QString Field(TLPersonField F) const;
    // The number of the current row; 0 without one.
    qint32 CurrentID() const;

    // The search condition of the list dialog; a null condition removes it.
    using TPersonCondition = std::function<bool(const TDataRow &)>;
    void SetCondition(TPersonCondition Condition);
    bool HasCondition() const { return bool(m_condition); }
    bool Passes(int Row) const;

    // Makes the first enterprise current whose number, then INN, then OKPO
    // (then short name, when given) matches; texts compare without letter case,
    // and an empty text matches nothing. False when none matches.
    bool LocateEnterprise(qint32 ID, const QString &INN, const QString &OKPO,
                          const QString &ShortName = QString());
    // The row with that number, or -1.
    int RowOf(qint32 ID) const;

    // Writes a row (lpFieldCount values): the row with its number when there
    // is one, else a new row at the end, which becomes current.
    void StoreRow(const TDataRow &Row);
    // Whether rows were added, changed or deleted since the last save.
    bool HasChanges() const { return !m_stored.empty() || !m_deleted.empty(); }
    // Deletes the current row; the next one (or the one before) becomes current.
    void DeleteCurrent();

    // A number for a new enterprise: -2 while the list is closed, else one more
    // than the larger of the highest number in the list and the highest ever
    // given, so that no deleted enterprise's number comes back. The number is
    // taken from the file, so that no other copy of the program gives it too;
    // a file that cannot be written raises EDatabaseError.
    qint32 GetNewID();
    // True when the list shows no row: closed, empty, or nothing passes the condition.
    bool LPersonIsEmpty() const;
    // Writes the rows added, changed and deleted since the last save
    // (whatever the condition) to the enterprise file, then holds the list as
    // the file has it, with what other copies wrote. A failure is shown
    // ("Ошибка %s при сохранении таблицы в файл %s") and answers false; a
    // closed list, or one without changes, writes nothing and answers true.
    bool SaveChanges();
    // Reads the list again when another copy changed the file since it was
    // last read; the changes not saved yet stay, and so does the current
    // enterprise when it is still there. True when the rows changed.
    bool Refresh();
    QString PersonFileName() const { return m_personFile; }

    // Called after every change of the current row or of the rows.
    std::function<void()> OnPersonChange;

    // ---- the card in the exchange records ------------------------------------------
    // Looks the enterprise of O up by iOrgID, szOrgINN and szOrgOKPO and writes
    // its card (with the extended card when pReserved qualifies, without szWeb);
    // false and nothing written when none is found.
    bool GetEnterpriseInfo(TOrgManagerData &O);
    // The extended card from the current row, when the pointer qualifies; szWeb stays.
    void ImproveFields(TAdditionalOrgManagerInfo *Info) const;
    // The card of the current row, "D" appended to szFlags when Deletions,
    // and the whole extended card with szWeb when pReserved qualifies.
    void UpdateOrgManagerData(TOrgManagerData &O, bool Deletions);

    // ---- classifiers ----------------------------------------------------------------------
    QString GetKFSTitle(const QString &Code);
    QString GetOPFTitle(const QString &Code);
    // The first territory whose code begins with the trimmed code, without
    // letter case; empty for a blank code.
    QString GetOKATOTitle(const QString &Code) const;
    // The first activity whose code begins with the trimmed code; empty for a blank code.
    QString GetOKVEDTitle(const QString &Code) const;

    TCodeTable &Classifier(TClassifierKind Kind);
    const std::vector<TOKATORow> &OKATORows() const;
    bool OKATOOpen() const;

private:
    void LoadTables();
    void LoadPersons();
    // Loads a table that is read on first use (once; a failure is shown).
    void LoadLater(bool &Tried, void (TDM::*Load)()) const;
    void LoadOKATO();
    void LoadOKVED();
    void Changed();
    void CardInto(TOrgManagerData &O);
    // Rows := the file's rows with the changes not saved yet applied; the
    // current row follows its number.
    void TakeFileRows(std::vector<TDataRow> FileRows);
    // The Russian reason of a failed write of the list.
    QString WriteFailure(const Exception &E) const;

    QString m_personFile;
    bool m_personOpen = false;
    std::vector<TDataRow> m_persons;
    qint32 m_numberMark = 0;
    // The changes not saved yet: rows by number, in the order they were made.
    std::vector<TDataRow> m_stored;
    std::vector<qint32> m_deleted;
    // The open reading of the list, which tells when another copy wrote it.
    std::unique_ptr<TDataFile> m_personReader;
    qint64 m_personVersion = 0;
    int m_current = -1;
    TPersonCondition m_condition;

    TCodeTable m_opf;
    TCodeTable m_kfs;
    TCodeTable m_okved;
    bool m_okatoOpen = false;
    std::vector<TOKATORow> m_okato;
    bool m_loadStopped = false;
    mutable bool m_okatoTried = false;
    mutable bool m_okvedTried = false;
};

// Whether an extended card may be read and written: set, of its size and signature.
bool QualifiedCard(const TAdditionalOrgManagerInfo *Info);
// "Contains" of the list's search: the trimmed text, upper-cased, occurs in
// the upper-cased value; an empty text is contained nowhere.
bool FieldContains(const QString &Value, const QString &Text);
