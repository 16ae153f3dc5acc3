#pragma once
// Every stored figure of a variant, row by row, to tell whether a step
// changed any of them: a reopened variant against the one saved, or a
// variant against itself after a whole recalculation.
//
//   const VariantFingerprint before = FingerprintOf(v);
//   v->RecalcProject(-1, 0, v->GetRange());
//   EXPECT_EQ(Differences(before, FingerprintOf(v)), QStringList());
//
// The rows are found by walking everything the variant owns, not by a list
// of sections: each family's rows, the rows a family keeps outside its list
// (internal totals and bases, such as the taxes' totals, the leasing root or
// the partners' total) and the rows a row owns itself (an agreement's lines),
// so that a row added to the model is covered without a change here.
//
// The links a row keeps in its own lists (a cost row's norms and shares by
// product, a semi-finished product's links to its consumers) are not rows of
// any list the walk visits; each is taken with the row that owns it, by the
// product it names: its stored figures and the figures costing worked out in
// it. So are a product's costs by expense row, which the cost of sales and
// the stocks are made of.

#include "core/KvorHostObjects.h"
#include "core/KvorItems.h"
#include "core/OutsideChildren.h"
#include "economics/CostItems.h"
#include "economics/LinkedObjects.h"
#include "economics/PlanProductItems.h"
#include "economics/ProductItems.h"
#include "economics/ProductSlaveItems.h"

#include <QStringList>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <exception>
#include <map>
#include <set>
#include <vector>

// The raw stored values of every row, by family, row key,
// the key of the row's parent and name (a second row of one key and name gets
// a mark); a row owned by another row is named after its owner.
using VariantFingerprint = std::map<QString, std::vector<qint64>>;

namespace variant_fingerprint_detail {

// The row's name; a storage row has none (it raises when asked).
inline QString RowName(TKvorItem *Item)
{
    try {
        return Item->GetName();
    } catch (const std::exception &) {
        return QString::fromLatin1(Item->ClassName());
    }
}

inline QString RowKey(TKvorItem *Item)
{
    QString key = QStringLiteral("%1/%2 %3").arg(Item->GetGroupNo()).arg(Item->GetIdentNo()).arg(RowName(Item));
    if (TKvorItem *parent = Item->GetParent())
        key += QStringLiteral(" in %1/%2").arg(parent->GetGroupNo()).arg(parent->GetIdentNo());
    return key;
}

// The values a row keeps: its matrix, or, for a row that keeps its values
// elsewhere (a storage row, a total worked out when asked), its value of
// every period as the row answers it; none for a row that answers nothing.
inline std::vector<qint64> RowValues(TKvorItem *Item)
{
    std::vector<qint64> values;
    if (Item->HasMatrix()) {
        const Currency *data = Item->MatrixData();
        for (int i = 0; i < Item->MatrixFields() * Item->MatrixColumns(); ++i)
            values.push_back(data[i].Raw());
        return values;
    }
    try {
        for (int t = 0; t <= Item->GetRange(); ++t) {
            Currency value;
            Item->GetData(value, t, 0);
            values.push_back(value.Raw());
        }
    } catch (const std::exception &) {
        values.clear();
    }
    return values;
}

inline qint64 Bits(double Value)
{
    return std::bit_cast<qint64>(Value);
}

// A link's figures of every period: what it stores and what costing left in it.
inline std::vector<qint64> LinkValues(TSlaveLinkedObject *Link, int Range)
{
    std::vector<qint64> values;
    if (auto *share = dynamic_cast<TProductLinkedObject *>(Link)) {
        for (int t = 0; t <= Range; ++t) {
            values.push_back(Bits(share->Share(t)));
            values.push_back(Bits(share->Total(t)));
        }
        return values;
    }
    auto *dependent = dynamic_cast<TDependentItem *>(Link);
    if (!dependent)
        return values;
    for (int r = 0; r < dependent->GetDataCount(); ++r)
        for (int t = 1; t <= Range; ++t)
            values.push_back(Bits(dependent->StoredFigure(r, t)));
    if (auto *norm = dynamic_cast<TProductSlaveItem *>(dependent))
        for (int k = 0; k < norm->GetAddDataCount(); ++k)
            for (int t = 0; t <= Range; ++t)
                values.push_back(Bits(norm->GetAddData(TProductSlaveItem::kFirstAddKind + k, t)));
    return values;
}

// The lists of links Item keeps for itself.
inline std::vector<TMasterObject *> LinkListsOf(TKvorItem *Item)
{
    std::vector<TMasterObject *> lists;
    if (auto *costs = dynamic_cast<TCustomExpensesItem *>(Item))
        lists.push_back(costs->GetOwnProductList());
    if (auto *expenses = dynamic_cast<TExpensesItem *>(Item))
        lists.push_back(expenses->GetMasterList());
    if (auto *product = dynamic_cast<TPlanProductItem *>(Item))
        lists.push_back(product->ProductMasterList());
    lists.erase(std::remove(lists.begin(), lists.end(), nullptr), lists.end());
    return lists;
}

inline void AddLinks(TKvorItem *Item, const QString &Key, VariantFingerprint &Rows)
{
    const int range = Item->GetRange();
    for (TMasterObject *list : LinkListsOf(Item))
        for (int k = 0; k < list->GetCount(); ++k) {
            auto *link = dynamic_cast<TSlaveLinkedObject *>(list->GetItems(k));
            if (!link)
                continue;
            QString key = Key + QStringLiteral(" link to %1/%2/%3 (%4)")
                                    .arg(link->GetMasterFamily())
                                    .arg(link->GetMasterGroup())
                                    .arg(link->GetMasterIdent())
                                    .arg(QString::fromLatin1(link->ClassName()));
            while (Rows.count(key))
                key += u'\'';
            Rows[key] = LinkValues(link, range);
        }
    if (auto *product = dynamic_cast<TProductItem *>(Item); product && product->GetCount() == 0) {
        std::vector<qint64> &costs = Rows[Key + QStringLiteral(" costs")];
        for (int k = 0; k < product->GetCostDataCount(); ++k)
            for (int t = 0; t <= range; ++t)
                costs.push_back(product->GetCostData(TProductCostTable::kFirstKind + k, t).Raw());
    }
}

inline void AddOwnedRows(TKvorHostObject *Host, const QString &Prefix, std::set<TKvorObject *> &Seen,
                         VariantFingerprint &Rows)
{
    for (TKvorObject *child : OwnedChildren(Host)) {
        if (!Seen.insert(child).second)
            continue;
        auto *item = dynamic_cast<TKvorItem *>(child);
        QString key = item ? Prefix + RowKey(item) : Prefix + QString::fromLatin1(child->ClassName());
        if (item) {
            std::vector<qint64> values = RowValues(item);
            if (!values.empty()) {
                while (Rows.count(key))
                    key += u'\'';
                Rows[key] = std::move(values);
            }
            AddLinks(item, key, Rows);
        }
        if (auto *host = dynamic_cast<TKvorHostObject *>(child))
            AddOwnedRows(host, key + QStringLiteral(" > "), Seen, Rows);
    }
}

} // namespace variant_fingerprint_detail

inline VariantFingerprint FingerprintOf(TKvorHostObject *V)
{
    VariantFingerprint rows;
    std::set<TKvorObject *> seen;
    for (int f = 0; f < V->GetCount(); ++f)
        if (auto *family = dynamic_cast<TKvorHostObject *>(V->GetItems(f)); family && seen.insert(family).second)
            variant_fingerprint_detail::AddOwnedRows(family, QStringLiteral("%1/").arg(family->GetIdentNo()), seen,
                                                     rows);
    return rows;
}

// The rows new, missing or changed in After, each with the number of its
// cells that changed; empty when After is Before.
inline QStringList Differences(const VariantFingerprint &Before, const VariantFingerprint &After)
{
    QStringList found;
    for (const auto &[key, values] : After)
        if (!Before.count(key))
            found << QStringLiteral("new: ") + key;
    for (const auto &[key, values] : Before) {
        auto it = After.find(key);
        if (it == After.end()) {
            found << QStringLiteral("missing: ") + key;
            continue;
        }
        if (it->second == values)
            continue;
        qsizetype cells = std::abs(qsizetype(values.size()) - qsizetype(it->second.size()));
        QString first;
        for (size_t i = 0; i < std::min(values.size(), it->second.size()); ++i)
            if (values[i] != it->second[i] && cells++ == 0)
                first = QStringLiteral(" (cell %1: %2, then %3)").arg(i).arg(values[i]).arg(it->second[i]);
        found << QStringLiteral("%1 cells: %2%3").arg(cells).arg(key, first);
    }
    return found;
}
