/*
 * Keeps pairs of text and value in a vector and reports edits through OnChange. Access by index
 * passes CheckIndex first, and an edit ends in Changed, which calls the handler at once or, inside
 * a batch, sets a flag that EndUpdate turns into a single call.
 */
#include "core/StringLists.h"

#include "core/Exceptions.h"

void TStringList::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

const QString &TStringList::Strings(int Index) const
{
    CheckIndex(Index);
    return m_items[size_t(Index)].String;
}

intptr_t TStringList::Objects(int Index) const
{
    CheckIndex(Index);
    return m_items[size_t(Index)].Object;
}

void TStringList::SetStrings(int Index, const QString &S)
{
    CheckIndex(Index);
    m_items[size_t(Index)].String = S;
    Changed();
}

void TStringList::SetObject(int Index, intptr_t Object)
{
    CheckIndex(Index);
    m_items[size_t(Index)].Object = Object;
    Changed();
}

int TStringList::AddObject(const QString &S, intptr_t Object)
{
    m_items.push_back({S, Object});
    Changed();
    return Count() - 1;
}

void TStringList::Delete(int Index)
{
    CheckIndex(Index);
    m_items.erase(m_items.begin() + Index);
    Changed();
}

void TStringList::Clear()
{
    // Clearing an empty list is no change, so OnChange stays silent.
    if (m_items.empty())
        return;
    m_items.clear();
    Changed();
}

int TStringList::IndexOf(const QString &S) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[size_t(i)].String.compare(S, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TStringList::IndexOfObject(intptr_t Object) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[size_t(i)].Object == Object)
            return i;
    return -1;
}

QStringList TStringList::ToStringList() const
{
    QStringList result;
    result.reserve(Count());
    for (const TItem &item : m_items)
        result.append(item.String);
    return result;
}

void TStringList::EndUpdate()
{
    // An EndUpdate without a batch does nothing. With two nested batches the count goes 2, 1, 0,
    // and only the step to 0 can fire.
    if (m_updateCount > 0 && --m_updateCount == 0 && m_changedInBatch) {
        // Reset before the call, so a batch opened by the handler starts with a clear flag.
        m_changedInBatch = false;
        if (OnChange)
            OnChange(this);
    }
}

void TStringList::Changed()
{
    if (m_updateCount > 0)
        m_changedInBatch = true;
    else if (OnChange)
        OnChange(this);
}
