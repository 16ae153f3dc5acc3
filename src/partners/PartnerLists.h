#pragma once
// The counterparties a variant knows: one partner record per partner, kept in
// the variant's partner list, which is stored with the variant and handed to
// the customers directory library (which keeps the same records in its own
// directory and links this same code). The list stands on a small streamable
// sorted list of untyped references.
//
// Names are ordered by the Russian collation without regard to letter case
// (PartnerNameCompare); a new record goes before the records of an equal name.

#include "core/FlagLetters.h"
#include "core/FlagSets.h"
#include "core/KvorTypes.h"
#include "core/Streamables.h"

#include <QString>
#include <QStringView>

#include <array>
#include <vector>

class TKvorItem;

using TPartnerFlags = TFlagSet<TPartnerFlag, pfNew + 1, 2>;

inline bool IsPartnerStatus(int Status)
{
    return Status >= psCustomer && Status <= psDebts;
}

// One Integer per status (psCustomer..psDebts); a value that is no status reads 0 and takes nothing.
struct TPartnerData {
    std::array<qint32, 5> Values{};
    qint32 operator[](TPartnerStatus Status) const { return IsPartnerStatus(Status) ? Values[Status - 1] : 0; }
    qint32 *At(TPartnerStatus Status) { return IsPartnerStatus(Status) ? &Values[Status - 1] : nullptr; }
};

// The partner identities with a meaning of their own.
inline constexpr qint32 kSummaryPartnerId = -1;
inline constexpr qint32 kCatchAllPartnerId = 0;

struct TPartnerDef {
    qint32 PartnerId = kUnsetRecordValue;
    QString Name;
    TKvorArray12 INN{};
    TKvorArray8 OKPO{};
    TPartnerFlags Flags;
    qint32 PersonId = 0;
    TPartnerData ItemsCount;
    TKvorItem *MainItem = nullptr;   // the partner's main row; not owned, never stored
    qint32 Reserved = 0;
};

// Zero fields, identity unset, empty name.
void InitPartnerDef(TPartnerDef &Def);
void SetPartnerDefFlag(TPartnerDef &Def, TPartnerFlag Flag, bool Enable);

// ---- constants by status ------------------------------------------------------------

// 12000, 18000, 24000, 28000, 28000; 0 for a value that is no status.
qint16 PartnerGroupOf(TPartnerStatus Status);
// The ident of the summary row of the status: 1, 2, 3, 4, 4.
qint16 SumPartnerIdentOf(TPartnerStatus Status);
// The name of the catch-all partner of the status; service variants call their customers otherwise.
QString CatchAllPartnerName(TPartnerStatus Status, bool ServiceVariant);
// The title of the summary of customers, suppliers, investors or services by the variant's activity.
QString PartnerSummaryTitle(TPartnerStatus Status, TCalcType Activity);

// The order of partner names: Russian collation, letter case ignored.
int PartnerNameCompare(QStringView A, QStringView B);

// ---- the sorted list --------------------------------------------------------------------

class TSortedList : public TStreamable
{
public:
    TSortedList() = default;
    ~TSortedList() override;
    const char *ClassName() const override { return "TSortedList"; }

    // ---- operations introduced, in the class's own order ----
    virtual void QuickSort(int L, int R);
    virtual QString GetString(int Index);
    virtual int Add(void *Value);
    virtual void Clear();
    virtual void Delete(int Index);
    virtual void Move(int CurIndex, int NewIndex);

    void Insert(int Index, void *Value);
    void Remove(void *Value);
    int IndexOf(void *Value) const;
    // The first index whose key equals S (true), or where S would be inserted
    // (false); the list is taken as sorted.
    bool Find(const QString &S, int &Index);
    void Exchange(int Index1, int Index2);

    int Count() const { return int(FList.size()); }
    // An index outside the list raises EListError.
    void *Get(int Index) const;
    QString Strings(int Index) { return GetString(Index); }
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);

protected:
    void CheckIndex(int Index) const;
    void Sort();

    std::vector<void *> FList;
    bool FSorted = false;
};

// The variant's partner list: the records belong to the list.
class TPartnersList : public TSortedList
{
public:
    TPartnersList() = default;
    ~TPartnersList() override;
    const char *ClassName() const override { return "TPartnersList"; }

    QString GetString(int Index) override;
    // Value is a TPartnerDef made with new; the list takes it. A sorted list
    // puts it before the first record of an equal name.
    int Add(void *Value) override;
    void Clear() override;
    void Delete(int Index) override;
    void Assign(TStreamable *Source) override;
    void LoadFromStream(TStream &Stream) override;
    void SaveToStream(TStream &Stream) override;

    // A copy of Def added as above.
    int AddCopy(const TPartnerDef &Def);
    TPartnerDef *GetItem(int Index) const { return static_cast<TPartnerDef *>(Get(Index)); }
    TPartnerDef *FindByIdent(qint32 PartnerIdent) const;
    void SetFlags(qint32 PartnerIdent, TPartnerFlag Flag, bool Enable);
    bool FlagSet(qint32 PartnerIdent, TPartnerFlag Flag) const;
};
