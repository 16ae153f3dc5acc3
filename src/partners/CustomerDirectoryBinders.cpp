/*
 * Calls the customers directory library on behalf of the program. Each call gets the library,
 * resolves its entries, runs InitDLL with a freshly filled record and then passes the caller's
 * records to the entry. The shell reaches the directory dialog through a hook that builds the
 * record from a variant. Helpers search and free the list of chosen partners.
 */
#include "partners/CustomerDirectoryBinders.h"

#include "core/Editions.h"
#include "core/TextHelpers.h"
#include "shell/ProjectCommands.h"
#include "shell/Projects.h"

#include <QFile>

namespace {

// Only a load failure is turned into the directory's own message; other exceptions pass unchanged.
TLoadedLibrary &CustomerDirectory()
{
    try {
        return LoadLibraryFile(QString::fromLatin1(kCustomerDirectoryLibraryName));
    } catch (const ELibraryLoadError &) {
        throw Exception(CustomerDirectoryLoadMessage());
    }
}

// InitDLL with the program's side of the record; false from the library ends the call.
void InitCustomerDirectory(TInitDLLProc InitDll, bool ReadOnly)
{
    // Kept in a named variable because strHLPFile points into its buffer, which must last through
    // the InitDll call.
    const QByteArray helpFile = QFile::encodeName(GetHelpFileName());
    TZorvProjectInfoStruct info;
    ClearZorvProjectInfoStruct(info);
    info.hAppHandle = LibraryParentWindow();
    info.pDBConnect = nullptr;
    info.nZorvID = GetEditionCode();
    info.nProgState = kZorvProgState;
    info.bNet = false;
    info.bReadOnly = ReadOnly;
    info.strHLPFile = helpFile.constData();
    if (!InitDll(&info))
        throw Exception(CustomerDirectoryInitMessage());
}

} // namespace

QString CustomerDirectoryLoadMessage()
{
    return QStringLiteral("Ошибка при загрузке Grendal.dll");
}

QString CustomerDirectoryInitMessage()
{
    return QStringLiteral("Ошибка при инициализации Grendal.dll");
}

bool CallChoiceCustomers(TSelectCustomers &Customers, bool ReadOnly)
{
    TLoadedLibrary &library = CustomerDirectory();
    const auto initDll = library.EntryAs<TInitDLLProc>(kInitDLLEntry);
    const auto choice = library.EntryAs<TChoiceCustomersProc>(kChoiceCustomersEntry);
    InitCustomerDirectory(initDll, ReadOnly);
    return choice(&Customers);
}

bool CallSelectCustomersToItem(TSelectCustomers &Customers, TSelectedPartnerList &List)
{
    TLoadedLibrary &library = CustomerDirectory();
    const auto initDll = library.EntryAs<TInitDLLProc>(kInitDLLEntry);
    const auto select = library.EntryAs<TSelectCustomersToItemProc>(kSelectCustomersToItemEntry);
    InitCustomerDirectory(initDll, false);
    return select(&Customers, &List);
}

bool CallLinkPartnersToDB(TSelectCustomers &Customers)
{
    TLoadedLibrary &library = CustomerDirectory();
    // FindEntry is used since a missing entry is an expected case here: null gives false before
    // the library is initialised. A library that cannot be loaded still raises.
    const auto link = reinterpret_cast<TLinkPartnersToDBProc>(library.FindEntry(kLinkPartnersToDBEntry));
    if (!link)
        return false;
    const auto initDll = library.EntryAs<TInitDLLProc>(kInitDLLEntry);
    InitCustomerDirectory(initDll, false);
    return link(&Customers);
}

void FreeSelectedPartners(TSelectedPartnerList *List)
{
    if (!List)
        return;
    // Each block is freed before its pointer leaves the list; a null element does no harm, as
    // deleting null does nothing.
    while (!List->empty()) {
        FreeSelectedPartner(List->back());
        List->pop_back();
    }
}

int IndexOfSelectedPartner(const TSelectedPartnerList *List, qint32 PartnerId)
{
    if (!List)
        return -1;
    // Null elements are skipped but still count: in {null, partner 7} partner 7 has index 1.
    for (size_t i = 0; i < List->size(); ++i)
        if ((*List)[i] && (*List)[i]->PartnerId == PartnerId)
            return int(i);
    return -1;
}

void InstallCustomerDirectoryHooks()
{
    // Without a variant the record keeps its cleared state: both numbers -1, no partner list, not
    // read-only.
    ProjectCommandHooks().ChooseCustomers = [](TProject *V) {
        TSelectCustomers rec;
        ClearSelectCustomers(rec);
        // Declared outside the branch below because rec.OrgName points into this string, which
        // must live until the dialog returns.
        const QString orgName = V ? V->GetEntName() : QString();
        rec.OrgName = reinterpret_cast<const char16_t *>(orgName.utf16());
        if (V) {
            rec.OrgId = V->GetEntNum();
            rec.PrjId = V->GetVarNum();
            rec.CalcType = quint8(V->GetEntType());
            V->GetInfo(&rec.PartnerList, 655, 0, 0);
            rec.ReadOnly = V->GetROnly();
        }
        return CallChoiceCustomers(rec, rec.ReadOnly);
    };
}
