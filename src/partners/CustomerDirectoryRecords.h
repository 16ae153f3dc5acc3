#pragma once
// The customers directory library ("libGrendal.so") as the program and the
// library both see it: the records of its calls and its entry points. Both
// sides include this header. The library links the program's model, so the
// partner list it is handed is the program's own object (PartnerLists.h).
//
// Records cross in the process's own layout with a leading size field that
// the receiver checks. Texts are zero-terminated UTF-16 owned by the caller.
// A chosen partner is a 170-byte block made and freed only through
// NewSelectedPartner / FreeSelectedPartner, on either side.

#include "core/LibraryLoaders.h"
#include "core/VariantWizardRecords.h"
#include "partners/PartnerLists.h"

#include <QtGlobal>

#include <cstring>
#include <type_traits>
#include <vector>

inline constexpr char kCustomerDirectoryLibraryName[] = "libGrendal.so";
inline constexpr char kChoiceCustomersEntry[] = "ChoiceCustomers";
inline constexpr char kSelectCustomersToItemEntry[] = "SelectCustomersToItem";
// Asked for by the program's binding; the library offers no such entry.
inline constexpr char kLinkPartnersToDBEntry[] = "LinkPartnersToDB";

// The plan row whose partners are chosen.
struct TSelectCustomersForItem {
    quint32 nSize;                // sizeof(TSelectCustomersForItem)
    qint32 ItemId;                // the plan row's group (24 and 48: opening debtors and creditors)
    const char16_t *Name;         // the plan row's name
    TPartnerStatus Status;        // the status of the partners to choose
};

struct TSelectCustomers {
    quint32 nSize;                // sizeof(TSelectCustomers)
    qint32 OrgId;                 // the variant's enterprise, or -1
    const char16_t *OrgName;      // the enterprise's name, or empty
    qint32 PrjId;                 // the variant's number, or -1
    quint8 CalcType;              // the variant's activity (3: service)
    TPartnersList *PartnerList;   // the variant's partner list, or null
    TSelectCustomersForItem *ItemInfo;   // for the choice of a plan row's partners, else null
    void *pDBConnect;             // always null
    bool ReadOnly;                // the directory is shown read-only
};

static_assert(std::is_standard_layout_v<TSelectCustomers> && std::is_trivially_copyable_v<TSelectCustomers>);
static_assert(std::is_standard_layout_v<TSelectCustomersForItem> &&
              std::is_trivially_copyable_v<TSelectCustomersForItem>);

inline void ClearSelectCustomers(TSelectCustomers &C)
{
    std::memset(&C, 0, sizeof C);
    C.nSize = sizeof C;
    C.OrgId = -1;
    C.PrjId = -1;
}
inline void ClearSelectCustomersForItem(TSelectCustomersForItem &I)
{
    std::memset(&I, 0, sizeof I);
    I.nSize = sizeof I;
}
inline bool IsSelectCustomers(const TSelectCustomers *C)
{
    return C != nullptr && C->nSize == sizeof(TSelectCustomers);
}
inline bool IsSelectCustomersForItem(const TSelectCustomersForItem *I)
{
    return I != nullptr && I->nSize == sizeof(TSelectCustomersForItem);
}

// One chosen partner: the ident of the partner's row already linked to the
// plan row (-1 for a partner the library added), the partner's identity and
// name (at most 80 characters).
#pragma pack(push, 1)
struct TSelectedPartner {
    qint32 ItemIdent;
    qint32 PartnerId;
    TKvorWideArray<81> Name;
};
#pragma pack(pop)
static_assert(sizeof(TSelectedPartner) == 170);

using TSelectedPartnerList = std::vector<TSelectedPartner *>;

inline TSelectedPartner *NewSelectedPartner(qint32 ItemIdent, qint32 PartnerId, QStringView Name)
{
    auto *p = new TSelectedPartner;
    p->ItemIdent = ItemIdent;
    p->PartnerId = PartnerId;
    p->Name.Set(Name);
    return p;
}
inline void FreeSelectedPartner(TSelectedPartner *P)
{
    delete P;
}

// The types by which the program calls the entries it looks up by name; each
// library declares and exports its entries itself and checks them against
// these types.
//
// The counterparty directory of the enterprise (or variant) over the partner
// list in C->PartnerList; true when closed with OK, the list's records may
// then be new, changed (pfModified) or deleted (pfDeleted).
using TChoiceCustomersProc = bool (*)(TSelectCustomers *C);
// The two-list picker of the partners of C->ItemInfo's plan row; on OK List
// holds the chosen partners: the library frees the blocks it drops and adds new ones.
using TSelectCustomersToItemProc = bool (*)(TSelectCustomers *C, TSelectedPartnerList *List);
using TLinkPartnersToDBProc = bool (*)(TSelectCustomers *C);
