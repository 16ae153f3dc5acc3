#pragma once
// One address of an enterprise and the address types the card knows.

#include "shell/DataStores.h"

#include <QString>

#include <vector>

// Address types: their identifiers and the enterprise columns they fill.
inline constexpr int kFactAddrType = 0;
inline constexpr int kLegalAddrType = 1;
inline constexpr int kPostAddrType = 4;

struct TAddrTypeDef {
    const char16_t *Caption;
    int ID;
    TLPersonField Column;
};
inline constexpr TAddrTypeDef kAddrTypes[] = {
    {u"Фактический", kFactAddrType, lpFactAddr},
    {u"Юридический", kLegalAddrType, lpLegalAddr},
    {u"Почтовый", kPostAddrType, lpPostAddr},
};
// The column of an address type; -1 for a type the table has no column for.
int AddrColumn(int AddrType);

class TAddrRec
{
public:
    TAddrRec() = default;
    TAddrRec(const QString &Address, int AddrType, int AddrID) : m_address(Address), m_type(AddrType), m_id(AddrID) {}

    const QString &Address() const { return m_address; }
    // A different text is stored and marks the address modified.
    void SetAddress(const QString &Address);
    int AddrType() const { return m_type; }
    int AddrID() const { return m_id; }
    bool Modified() const { return m_modified; }
    void Assign(const TAddrRec &Other) { *this = Other; }

private:
    QString m_address;
    int m_type = 0;
    int m_id = -1;
    bool m_modified = false;
};

using TAddrList = std::vector<TAddrRec>;

// The address of a type in the list, or null.
TAddrRec *FindAddr(TAddrList &List, int AddrType);
