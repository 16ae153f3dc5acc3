#pragma once
// A small list of strings, each with an associated value (an index, a code or
// an object pointer), with its own update batch. It is the target of the
// model's "assign to strings" operations and the source of choice boxes.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class TStringList
{
public:
    using TChangeEvent = std::function<void(TStringList *Sender)>;

    int Count() const { return int(m_items.size()); }
    // An index outside the list raises EStringListError "List index out of bounds (%d)".
    const QString &Strings(int Index) const;
    intptr_t Objects(int Index) const;
    void SetStrings(int Index, const QString &S);
    void SetObject(int Index, intptr_t Object);

    int Add(const QString &S) { return AddObject(S, 0); }
    int AddObject(const QString &S, intptr_t Object);
    void Delete(int Index);
    void Clear();
    // First index whose text equals S, case-insensitively, or -1.
    int IndexOf(const QString &S) const;
    int IndexOfObject(intptr_t Object) const;
    QStringList ToStringList() const;

    // Changes inside a batch fire OnChange once, when the outermost batch ends.
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    bool Updating() const { return m_updateCount > 0; }
    TChangeEvent OnChange;

private:
    struct TItem {
        QString String;
        intptr_t Object;
    };
    void CheckIndex(int Index) const;
    void Changed();

    std::vector<TItem> m_items;
    int m_updateCount = 0;
    bool m_changedInBatch = false;
};
