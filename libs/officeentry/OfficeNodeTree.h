#pragma once
// The tree of a document model as both document libraries keep it: a node
// lists its children and holds one reference to each, and every child knows
// the node that lists it. Releasing a node releases its children; a child a
// caller still holds lives on without an owner. The node class derives from
// TOfficeNodeTree<itself> and brings AddRef and Release.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

template <class TNode>
class TOfficeNodeTree
{
public:
    TNode *Owner() const { return m_pOwner; }
    int Count() const { return int(m_pList.size()); }
    // Null outside the list.
    TNode *Child(int Index) const
    {
        return Index >= 0 && Index < Count() ? m_pList[std::size_t(Index)] : nullptr;
    }
    // -1 without owner.
    int OwnIndex() const
    {
        if (!m_pOwner)
            return -1;
        const auto &list = Tree(m_pOwner).m_pList;
        const auto at = std::find(list.begin(), list.end(), Self());
        return at == list.end() ? -1 : int(at - list.begin());
    }
    bool IsLastInList() const
    {
        return m_pOwner && !Tree(m_pOwner).m_pList.empty() && Tree(m_pOwner).m_pList.back() == Self();
    }
    // Appends the child: the list holds a reference, the child's owner is set.
    void AppendChild(TNode *Child)
    {
        Child->AddRef();
        Tree(Child).m_pOwner = Self();
        m_pList.push_back(Child);
    }
    // The child at the index gives way to the given one (nothing outside the list).
    void ReplaceChild(int Index, TNode *Child)
    {
        if (!Child || Index < 0 || Index >= Count() || m_pList[std::size_t(Index)] == Child)
            return;
        // A node stands in one list only: it leaves the one it was in.
        Child->AddRef();
        if (TNode *previousOwner = Tree(Child).m_pOwner) {
            auto &list = Tree(previousOwner).m_pList;
            const auto at = std::find(list.begin(), list.end(), Child);
            if (at != list.end()) {
                list.erase(at);
                Child->Release();
            }
        }
        TNode *old = std::exchange(m_pList[std::size_t(Index)], Child);
        Tree(Child).m_pOwner = Self();
        if (Tree(old).m_pOwner == Self())
            Tree(old).m_pOwner = nullptr;
        old->Release();
    }
    // Moves the child at From to the position To (both within the list).
    void MoveChild(int From, int To)
    {
        if (From < 0 || From >= Count() || To < 0 || To >= Count() || From == To)
            return;
        TNode *child = m_pList[std::size_t(From)];
        m_pList.erase(m_pList.begin() + From);
        m_pList.insert(m_pList.begin() + To, child);
    }
    // Takes the child out of the list and gives up its reference.
    void RemoveChild(TNode *Child)
    {
        const auto at = std::find(m_pList.begin(), m_pList.end(), Child);
        if (at == m_pList.end())
            return;
        m_pList.erase(at);
        if (Tree(Child).m_pOwner == Self())
            Tree(Child).m_pOwner = nullptr;
        Child->Release();
    }
    // Takes the children from the count on out of the list and gives up
    // their references.
    void TruncateChildren(int NewCount)
    {
        while (Count() > std::max(NewCount, 0)) {
            TNode *child = m_pList.back();
            m_pList.pop_back();
            if (Tree(child).m_pOwner == Self())
                Tree(child).m_pOwner = nullptr;
            child->Release();
        }
    }

protected:
    TOfficeNodeTree() = default;
    ~TOfficeNodeTree() = default;
    // The node's destructor calls this while the node is still whole.
    void ReleaseChildren() { TruncateChildren(0); }

    TNode *m_pOwner = nullptr;
    std::vector<TNode *> m_pList;

private:
    TNode *Self() { return static_cast<TNode *>(this); }
    const TNode *Self() const { return static_cast<const TNode *>(this); }
    static TOfficeNodeTree &Tree(TNode *Node) { return *Node; }
    static const TOfficeNodeTree &Tree(const TNode *Node) { return *Node; }
};
