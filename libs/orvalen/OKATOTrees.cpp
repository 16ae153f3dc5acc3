#include "OKATOTrees.h"

#include <QHash>

QString MakeSolidCode(const QString &Code)
{
    return Code.left(5).leftJustified(5, u'0');
}

TOKATOTreeNode::TOKATOTreeNode(const TOKATORow &Row)
    : m_nID(Row.ID), m_strCode(Row.Code.trimmed()), m_strSolidCode(MakeSolidCode(m_strCode)),
      m_strName(Row.Title.trimmed()), m_nParentID(Row.ParentID)
{
}

TOKATOTreeNode *TOKATOTreeNode::SubNodes(int Index) const
{
    return Index >= 0 && Index < Count() ? m_pList[size_t(Index)].get() : nullptr;
}

TOKATOTreeNode *TOKATOTreeNode::Add(std::unique_ptr<TOKATOTreeNode> Node)
{
    Node->m_pOwner = this;
    m_pList.push_back(std::move(Node));
    return m_pList.back().get();
}

TOKATOTree::TOKATOTree(const std::vector<TOKATORow> &Rows)
{
    std::vector<std::unique_ptr<TOKATOTreeNode>> flat;
    flat.reserve(Rows.size());
    for (const TOKATORow &row : Rows)
        flat.push_back(std::make_unique<TOKATOTreeNode>(row));
    BuildHierarchy(std::move(flat));
}

TOKATOTree::~TOKATOTree()
{
    // Freed level by level, not recursively: a deep chain must not exhaust the stack.
    std::vector<std::unique_ptr<TOKATOTreeNode>> pending = std::move(m_pList);
    m_pList.clear();
    while (!pending.empty()) {
        std::unique_ptr<TOKATOTreeNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto &child : node->m_pList)
            pending.push_back(std::move(child));
        node->m_pList.clear();
    }
}

void TOKATOTree::BuildHierarchy(std::vector<std::unique_ptr<TOKATOTreeNode>> Flat)
{
    const int n = int(Flat.size());
    QHash<qint32, int> byId;
    byId.reserve(n);
    for (int i = 0; i < n; ++i)
        if (!byId.contains(Flat[size_t(i)]->ID()))
            byId.insert(Flat[size_t(i)]->ID(), i);

    // The parent of each row, -1 for the top level.
    std::vector<int> parent(static_cast<size_t>(n), -1);
    for (int i = 0; i < n; ++i) {
        const auto it = byId.constFind(Flat[size_t(i)]->ParentID());
        if (it != byId.cend() && *it != i)
            parent[size_t(i)] = *it;
    }
    // Rows on a cycle of parents go to the top level: walk each chain once,
    // marking the rows of the walk; meeting a row of the same walk closes a cycle.
    enum : int { Unseen = 0, Done = -1 };
    std::vector<int> walk(static_cast<size_t>(n), int(Unseen));
    for (int start = 0; start < n; ++start) {
        int i = start;
        while (i >= 0 && walk[size_t(i)] == Unseen) {
            walk[size_t(i)] = start + 1;
            i = parent[size_t(i)];
        }
        if (i >= 0 && walk[size_t(i)] == start + 1) {
            // i lies on a new cycle: cut it at every member.
            int j = i;
            do {
                const int next = parent[size_t(j)];
                parent[size_t(j)] = -1;
                j = next;
            } while (j != i && j >= 0);
        }
        for (int k = start; k >= 0 && walk[size_t(k)] == start + 1; k = parent[size_t(k)])
            walk[size_t(k)] = Done;
    }

    // A territory nested deeper than any classifier nests (only a damaged
    // file does so) starts a new top-level branch, so that the tree view and
    // everything walking the tree stay shallow.
    std::vector<int> depth(static_cast<size_t>(n), -1);
    std::vector<int> chain;
    for (int i = 0; i < n; ++i) {
        chain.clear();
        int j = i;
        while (j >= 0 && depth[size_t(j)] < 0) {
            chain.push_back(j);
            j = parent[size_t(j)];
        }
        int d = j < 0 ? -1 : depth[size_t(j)];
        for (auto k = chain.rbegin(); k != chain.rend(); ++k) {
            if (++d >= kMaxOKATODepth) {
                parent[size_t(*k)] = -1;
                d = 0;
            }
            depth[size_t(*k)] = d;
        }
    }

    // Children in row order; the nodes move into their owners' lists.
    std::vector<TOKATOTreeNode *> raw(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        raw[size_t(i)] = Flat[size_t(i)].get();
    std::vector<std::vector<int>> children(static_cast<size_t>(n));
    std::vector<int> top;
    for (int i = 0; i < n; ++i)
        (parent[size_t(i)] < 0 ? top : children[size_t(parent[size_t(i)])]).push_back(i);
    for (int i = 0; i < n; ++i)
        for (int c : children[size_t(i)])
            raw[size_t(i)]->Add(std::move(Flat[size_t(c)]));
    for (int t : top)
        Add(std::move(Flat[size_t(t)]));

    // The tree order, without recursion (a deep chain must not exhaust the stack).
    m_nodes.reserve(size_t(n));
    std::vector<std::pair<TOKATOTreeNode *, int>> stack{{this, 0}};
    while (!stack.empty()) {
        auto &[node, next] = stack.back();
        if (next >= node->Count()) {
            stack.pop_back();
            continue;
        }
        TOKATOTreeNode *child = node->SubNodes(next++);
        child->m_nIndex = int(m_nodes.size());
        m_nodes.push_back(child);
        stack.push_back({child, 0});
    }
}

TOKATOTreeNode *TOKATOTree::FindCode(const QString &Code) const
{
    for (TOKATOTreeNode *node : m_nodes)
        if (node->Code() == Code)
            return node;
    return nullptr;
}
