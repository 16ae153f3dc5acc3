#pragma once
// Every stored figure of a variant, row by row, to tell whether a step
// changed any of them: a reopened variant against the one saved, or a
// variant against itself after a whole recalculation.
//
//   const VariantFingerprint before = FingerprintOf(v);
//   v->RecalcProject(-1, 0, v->GetRange());
//   EXPECT_EQ(Differences(before, FingerprintOf(v)), QStringList());

#include "core/KvorHostObjects.h"
#include "core/KvorItems.h"

#include <QStringList>

#include <map>
#include <vector>

// The raw stored values of every row that holds a matrix, by family, row key
// and name (a second row of one key and name gets a mark).
using VariantFingerprint = std::map<QString, std::vector<qint64>>;

inline VariantFingerprint FingerprintOf(TKvorHostObject *V)
{
    VariantFingerprint rows;
    for (int f = 0; f < V->GetCount(); ++f) {
        auto *family = dynamic_cast<TKvorHostObject *>(V->GetItems(f));
        if (!family)
            continue;
        for (int k = 0; k < family->GetCount(); ++k) {
            auto *item = dynamic_cast<TKvorItem *>(family->GetItems(k));
            if (!item || !item->HasMatrix())
                continue;
            QString key = QStringLiteral("%1/%2/%3 %4")
                              .arg(family->GetIdentNo())
                              .arg(item->GetGroupNo())
                              .arg(item->GetIdentNo())
                              .arg(item->GetName());
            while (rows.count(key))
                key += u'\'';
            std::vector<qint64> &values = rows[key];
            const Currency *data = item->MatrixData();
            for (int i = 0; i < item->MatrixFields() * item->MatrixColumns(); ++i)
                values.push_back(data[i].Raw());
        }
    }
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
