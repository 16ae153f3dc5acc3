#pragma once
// The territory tree of the territory picker, built from the flat territory
// table in which each row names the territory that contains it (ParentID).
//
// Parents are found through a hash of the IDs (the first row of an ID is the
// territory of that ID), so building is linear in the rows. A row whose parent
// is missing, is itself, or lies on a cycle of ParentIDs stands at the top
// level, so every row appears exactly once. Siblings keep the table's order.
// A row nested deeper than kMaxOKATODepth levels starts a new top-level branch.

#include "EnterpriseTables.h"

#include <QString>

#include <memory>
#include <vector>

inline constexpr int kMaxOKATODepth = 32;

class TOKATOTreeNode
{
public:
    TOKATOTreeNode() = default;
    TOKATOTreeNode(const TOKATORow &Row);
    TOKATOTreeNode(const TOKATOTreeNode &) = delete;
    TOKATOTreeNode &operator=(const TOKATOTreeNode &) = delete;
    virtual ~TOKATOTreeNode() = default;

    TOKATOTreeNode *Owner() const { return m_pOwner; }
    int Count() const { return int(m_pList.size()); }
    // Null outside the range.
    TOKATOTreeNode *SubNodes(int Index) const;
    // Appends a node this one owns from now on.
    TOKATOTreeNode *Add(std::unique_ptr<TOKATOTreeNode> Node);

    qint32 ID() const { return m_nID; }
    qint32 ParentID() const { return m_nParentID; }
    const QString &Code() const { return m_strCode; }
    // The first five characters of the code, padded with '0' to five.
    const QString &SolidCode() const { return m_strSolidCode; }
    const QString &Name() const { return m_strName; }
    // The code followed by " — ", as the tree shows it before the name.
    QString CodeCaption() const { return m_strCode + QString::fromUtf16(u" — "); }
    // The node's position in the tree order (depth first, the root is -1).
    int Index() const { return m_nIndex; }

private:
    friend class TOKATOTree;
    TOKATOTreeNode *m_pOwner = nullptr;
    std::vector<std::unique_ptr<TOKATOTreeNode>> m_pList;
    qint32 m_nID = 0;
    QString m_strCode;
    QString m_strSolidCode;
    QString m_strName;
    qint32 m_nParentID = 0;
    int m_nIndex = -1;
};

// The root: it holds the top-level territories and the nodes in tree order.
class TOKATOTree : public TOKATOTreeNode
{
public:
    // The tree of the rows (codes and titles trimmed).
    explicit TOKATOTree(const std::vector<TOKATORow> &Rows);
    ~TOKATOTree() override;

    // Every node in tree order: each node followed by its subtree.
    const std::vector<TOKATOTreeNode *> &Nodes() const { return m_nodes; }
    // The first node in tree order whose code equals Code (letter case counts), or null.
    TOKATOTreeNode *FindCode(const QString &Code) const;

private:
    void BuildHierarchy(std::vector<std::unique_ptr<TOKATOTreeNode>> Flat);
    std::vector<TOKATOTreeNode *> m_nodes;
};

// "12345" from "1234567890", "12000" from "12".
QString MakeSolidCode(const QString &Code);
