#pragma once
// The customers directory library's side of the partner records: what it
// keeps between its entry points (the caller's window, help file, product
// code, program state, network flag, and the counter of new partner
// identifiers) and the small helpers its two dialogs share.
//
// The partner records themselves are the program's (partners/PartnerLists.h):
// the library reads and changes the caller's list through the same code.

#include "partners/CustomerDirectoryRecords.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

struct TCustomersLibrary {
    // The caller's window: the owner of the library's dialogs. Guarded: the
    // caller may close it between two calls.
    QPointer<QWidget> AppWindow;
    QString HelpFile;
    quint8 ProductCode = kZorvProductCode;
    quint8 ProgState = 0;
    bool Net = false;
    // The last identifier given to a partner; set each time a partner list is copied.
    qint32 PartnerIdCounter = -1;
};

TCustomersLibrary &CustomersLibrary();

// The number of plan rows linked to the partner, all statuses together.
qint32 LinkedItemsCount(const TPartnerDef &Def);

// The identifier of a partner added to List: one more than the counter and
// than every identifier List holds (its deleted partners included), so that
// no partner of the list, nor of the variant it is written back to, shares it.
qint32 NewPartnerId(const TPartnersList &List, qint32 Counter);

// Incremental search in names sorted as partner names are: the first name not
// below Text, when it begins with Text (letter case ignored); else -1.
int FindPrefixIndex(const QStringList &Names, const QString &Text);
