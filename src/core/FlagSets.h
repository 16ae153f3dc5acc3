#pragma once
// A fixed-size set of enumeration members stored as the file formats store
// sets: bit i of byte i div 8 for the member of ordinal i.

#include <QtGlobal>
#include <array>
#include <cstddef>
#include <initializer_list>

template <typename Enum, int MemberCount, int ByteCount>
class TFlagSet
{
    static_assert(MemberCount <= ByteCount * 8, "set does not fit its bytes");

public:
    static constexpr int kMemberCount = MemberCount;
    static constexpr int kByteCount = ByteCount;

    constexpr TFlagSet() = default;
    constexpr TFlagSet(std::initializer_list<Enum> members)
    {
        for (Enum m : members)
            Include(m);
    }

    constexpr bool Contains(Enum m) const
    {
        const int i = static_cast<int>(m);
        return i >= 0 && i < MemberCount && (m_bytes[i / 8] >> (i % 8)) & 1u;
    }
    constexpr void Include(Enum m)
    {
        const int i = static_cast<int>(m);
        if (i >= 0 && i < MemberCount)
            m_bytes[i / 8] |= static_cast<quint8>(1u << (i % 8));
    }
    constexpr void Exclude(Enum m)
    {
        const int i = static_cast<int>(m);
        if (i >= 0 && i < MemberCount)
            m_bytes[i / 8] &= static_cast<quint8>(~(1u << (i % 8)));
    }
    constexpr bool IsEmpty() const
    {
        for (quint8 b : m_bytes)
            if (b)
                return false;
        return true;
    }
    constexpr TFlagSet operator+(const TFlagSet &o) const
    {
        TFlagSet r;
        for (int i = 0; i < ByteCount; ++i)
            r.m_bytes[i] = m_bytes[i] | o.m_bytes[i];
        return r;
    }
    constexpr TFlagSet operator-(const TFlagSet &o) const
    {
        TFlagSet r;
        for (int i = 0; i < ByteCount; ++i)
            r.m_bytes[i] = m_bytes[i] & static_cast<quint8>(~o.m_bytes[i]);
        return r;
    }
    constexpr bool operator==(const TFlagSet &) const = default;

    // The stored form. Bits beyond the last member are dropped on reading so
    // that a damaged file cannot create members that do not exist.
    const std::array<quint8, ByteCount> &Bytes() const { return m_bytes; }
    static constexpr TFlagSet FromBytes(const quint8 *bytes)
    {
        TFlagSet r;
        for (int i = 0; i < MemberCount; ++i)
            if ((bytes[i / 8] >> (i % 8)) & 1u)
                r.m_bytes[i / 8] |= static_cast<quint8>(1u << (i % 8));
        return r;
    }

private:
    std::array<quint8, ByteCount> m_bytes{};
};
