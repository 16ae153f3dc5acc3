// The entry points of libGrendal.so. Each refuses a record of another size,
// or one without the partner list it works on, before it shows anything, and
// lets no exception out. Whatever a dialog made is freed before the entry
// returns; only the settings of InitDLL and the identifier counter stay.
#include "CustomerRecords.h"
#include "ui/CustomersDlgs.h"
#include "ui/SelectCustomerDlgs.h"

#include "entryguards/EntryGuards.h"

#include <QApplication>
#include <QFile>

#include <type_traits>
#include <utility>

// The entries the program looks up by name, of the types it calls them by.
extern "C" {
Q_DECL_EXPORT bool InitDLL(TZorvProjectInfoStruct *I);
Q_DECL_EXPORT bool ChoiceCustomers(TSelectCustomers *C);
Q_DECL_EXPORT bool SelectCustomersToItem(TSelectCustomers *C, TSelectedPartnerList *List);
}
static_assert(std::is_same_v<decltype(&InitDLL), TInitDLLProc>);
static_assert(std::is_same_v<decltype(&ChoiceCustomers), TChoiceCustomersProc>);
static_assert(std::is_same_v<decltype(&SelectCustomersToItem), TSelectCustomersToItemProc>);

using namespace Qt::StringLiterals;

namespace {

template <class Body>
bool Guarded(Body &&Run)
{
    return GuardedEntry(false, u"Непредвиденная ошибка справочника контрагентов"_s, std::forward<Body>(Run));
}

} // namespace

bool InitDLL(TZorvProjectInfoStruct *I)
{
    return Guarded([I] {
        if (!IsZorvProjectInfoStruct(I) || !qobject_cast<QApplication *>(QCoreApplication::instance()))
            return false;
        TCustomersLibrary &library = CustomersLibrary();
        library.AppWindow = I->hAppHandle;
        // The caller's text lives only as long as it likes: the library keeps a copy.
        library.HelpFile = I->strHLPFile ? QFile::decodeName(I->strHLPFile) : QString();
        library.ProductCode = quint8(I->nZorvID);
        library.ProgState = quint8(I->nProgState);
        library.Net = I->bNet;
        return true;
    });
}

bool ChoiceCustomers(TSelectCustomers *C)
{
    if (!IsSelectCustomers(C) || !C->PartnerList)
        return false;
    return Guarded([C] {
        const TCustomersLibrary &library = CustomersLibrary();
        TfmCustomersDlg dialog(library.AppWindow.data());
        return dialog.Execute(*C, library.Net) == QDialog::Accepted;
    });
}

bool SelectCustomersToItem(TSelectCustomers *C, TSelectedPartnerList *List)
{
    if (!IsSelectCustomers(C) || !C->PartnerList || !IsSelectCustomersForItem(C->ItemInfo) || !List)
        return false;
    return Guarded([C, List] {
        const TCustomersLibrary &library = CustomersLibrary();
        TfmSelectCustomer dialog(library.AppWindow.data());
        dialog.PreProcess(*C, library.Net, *List);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        dialog.PostProcess(*List);
        return true;
    });
}
