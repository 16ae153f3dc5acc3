/*
 * Holds the library's one shared state record and the lookups over partner lists: link totals,
 * unused identifiers and a binary prefix search.
 */
#include "CustomerRecords.h"

#include <algorithm>
#include <limits>

TCustomersLibrary &CustomersLibrary()
{
    static TCustomersLibrary library;
    return library;
}

qint32 LinkedItemsCount(const TPartnerDef &Def)
{
    qint32 sum = 0;
    for (qint32 n : Def.ItemsCount.Values)
        sum += n;
    return sum;
}

qint32 NewPartnerId(const TPartnersList &List, qint32 Counter)
{
    // Identifiers 1, 2 and 7 with counter 2 give 8.
    qint32 highest = Counter;
    for (int i = 0; i < List.Count(); ++i)
        highest = std::max(highest, List.GetItem(i)->PartnerId);
    if (highest < std::numeric_limits<qint32>::max())
        return highest + 1;
    // A damaged file may carry the largest identifier: take the first free one above 0.
    qint32 id = 1;
    while (List.FindByIdent(id))
        ++id;
    return id;
}

int FindPrefixIndex(const QStringList &Names, const QString &Text)
{
    int low = 0;
    int high = int(Names.size()) - 1;
    while (low <= high) {
        const int i = (low + high) / 2;
        if (PartnerNameCompare(Names[i], Text) < 0)
            low = i + 1;
        else
            high = i - 1;
    }
    // Here low is the first name not below Text: for Alfa, Beta, Gamma and Be it ends at 1.
    if (low < Names.size() && Names[low].toUpper().startsWith(Text.toUpper()))
        return low;
    return -1;
}
