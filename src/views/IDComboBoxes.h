#pragma once
// A drop-down list whose entries carry integer identifiers: dialogs choose
// currencies, scales, periods, time types and calculation methods by
// identifier, not by position.

#include <QComboBox>
#include <QString>

class TIDComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TIDComboBox(QWidget *parent = nullptr);

    // Appends the entry S with identifier ID; answers its index.
    int AddItem(const QString &S, int ID);
    // Inserts the entry S with identifier ID at Index; answers Index.
    int InsertItem(int Index, const QString &S, int ID);

    // The identifier of entry N; -1 when there is no such entry. An entry
    // added without an identifier reads as -10000.
    int GetID(int N) const;
    int GetIDByIndex(int Index) const { return GetID(Index); }
    // The identifier of the selected entry; -1 when nothing is selected.
    int GetItemID() const { return GetID(currentIndex()); }
    int ItemID() const { return GetItemID(); }
    // The first entry with identifier ID; -1 when none.
    int GetIndexByID(int ID) const;
    // Selects the entry with identifier ID (no selection when there is none)
    // and answers ItemID.
    int SetItemByID(int ID);
    // Raises EListError "List index out of bounds (N)" for a missing entry.
    void SetID(int N, int Value);

private:
    // Identifiers are kept shifted so that an untagged entry (data 0) is told
    // apart from the identifier 0.
    static constexpr int IDOffset = 10000;
};
