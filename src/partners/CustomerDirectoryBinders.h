#pragma once
// The calls of the program into the customers directory library: the
// directory dialog, the choice of the partners of one plan row, and the
// linking of a variant's partner list to the directory.
//
// Each call asks the loader for the library (loaded by full path from the
// library folder on first use and kept until the program ends), looks up
// InitDLL and the call's entry before calling either, initialises the library
// with the program's window, product code and help file, and calls the entry.
// A library that cannot be loaded raises "Ошибка при загрузке Grendal.dll",
// a refused initialisation "Ошибка при инициализации Grendal.dll"; the
// partner list is then left as it was.

#include "partners/CustomerDirectoryRecords.h"

#include <QString>

QString CustomerDirectoryLoadMessage();
QString CustomerDirectoryInitMessage();

// The directory dialog (read-only when asked); true when closed with OK.
bool CallChoiceCustomers(TSelectCustomers &Customers, bool ReadOnly);
// The choice of the partners of Customers.ItemInfo's plan row; true on OK,
// List then holds the chosen partners. The caller frees what remains.
bool CallSelectCustomersToItem(TSelectCustomers &Customers, TSelectedPartnerList &List);
// Links Customers.PartnerList to the directory. The library has no entry for
// it: without one nothing is called and the answer is false.
bool CallLinkPartnersToDB(TSelectCustomers &Customers);

// Opens the directory for the shell's counterparty command
// (ProjectCommandHooks().ChooseCustomers): the record of a variant, or of
// none, and CallChoiceCustomers. The program calls it once at start-up.
void InstallCustomerDirectoryHooks();

// Frees every block of the list, from the last, and leaves the list empty; nothing for null.
void FreeSelectedPartners(TSelectedPartnerList *List);
// The index of the first block of that partner; -1 when none or for a null list.
int IndexOfSelectedPartner(const TSelectedPartnerList *List, qint32 PartnerId);
