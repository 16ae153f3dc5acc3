/*
 * Keeps each entry's identifier in its item data, shifted up by a fixed offset on writing and back
 * on reading; lookups by identifier scan the entries in order.
 */
#include "views/IDComboBoxes.h"

#include "core/Exceptions.h"

TIDComboBox::TIDComboBox(QWidget *parent) : QComboBox(parent)
{
}

int TIDComboBox::AddItem(const QString &S, int ID)
{
    // Widened to 64 bits before the shift, so a large ID cannot overflow; ID 5 is stored as 10005.
    addItem(S, qint64(ID) + IDOffset);
    return count() - 1;
}

int TIDComboBox::InsertItem(int Index, const QString &S, int ID)
{
    insertItem(Index, S, qint64(ID) + IDOffset);
    return Index;
}

int TIDComboBox::GetID(int N) const
{
    if (N < 0 || N >= count())
        return -1;
    return int(itemData(N).toLongLong() - IDOffset);
}

int TIDComboBox::GetIndexByID(int ID) const
{
    for (int i = 0, n = count(); i < n; ++i)
        if (GetID(i) == ID)
            return i;
    return -1;
}

int TIDComboBox::SetItemByID(int ID)
{
    setCurrentIndex(GetIndexByID(ID));
    return ItemID();
}

void TIDComboBox::SetID(int N, int Value)
{
    if (N < 0 || N >= count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(N));
    setItemData(N, qint64(Value) + IDOffset);
}
