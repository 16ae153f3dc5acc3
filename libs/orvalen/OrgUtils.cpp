/*
 * Looks up address types by linear search, the first match winning, and stores address text so
 * that an equal text leaves the modified mark alone.
 */
#include "OrgUtils.h"

int AddrColumn(int AddrType)
{
    for (const TAddrTypeDef &t : kAddrTypes)
        if (t.ID == AddrType)
            return t.Column;
    return -1;
}

void TAddrRec::SetAddress(const QString &Address)
{
    if (Address == m_address)
        return;
    m_address = Address;
    m_modified = true;
}

TAddrRec *FindAddr(TAddrList &List, int AddrType)
{
    for (TAddrRec &a : List)
        if (a.AddrType() == AddrType)
            return &a;
    return nullptr;
}
