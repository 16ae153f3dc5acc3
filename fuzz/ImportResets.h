#pragma once
// Bringing a variant made for exchange imports back to what it was before an
// import, without closing it and reading it anew.
//
// Every import of version 2.0 or later links the cash-flow family first, and
// a linked family stays linked, so the state to return to is the variant as
// made from its template with that family linked (PrepareForImports): an
// import into it does what an import into the variant just made does.
//
// Most imports of the statement sections only write figures (and the two
// settings of the cash-flow family the import sets). ImportReset remembers
// every row the variant owns, the row's parent and its figures; after an
// import that added, removed, moved or reshaped no row, Restore puts the
// figures and the settings back. An import that did more is not undone:
// the variant is closed and made again.
//
//   PrepareForImports(V);
//   ImportReset fresh(V);
//   ... import into V ...
//   const QByteArray key = fresh.ImportedFigures(V); // empty: more than figures changed
//   if (!key.isEmpty()) fresh.Restore(V);

#include "core/Families.h"
#include "core/KvorHostObjects.h"
#include "core/KvorItems.h"
#include "core/OutsideChildren.h"
#include "reported/FactFlowFamilies.h"
#include "shell/Projects.h"

#include <QByteArray>

#include <cstring>
#include <vector>

// Links the cash-flow family as every import of version 2.0 or later does
// before it reads a cash-flow section, and leaves the variant unmodified.
inline void PrepareForImports(TProject *V)
{
    if (auto *flow = dynamic_cast<TFactInputFlowFamily *>(V->SearchObject(kFactFlowFamilyNo, 0, 0))) {
        V->SetInUse(true);
        flow->Parse();
        V->SetInUse(false);
    }
    V->SetDirty(false);
}

class ImportReset
{
public:
    explicit ImportReset(TProject *V) : m_rows(Walk(V))
    {
        for (Row &row : m_rows)
            if (row.Item && row.Item->HasMatrix()) {
                const Currency *data = row.Item->MatrixData();
                row.Figures.assign(data, data + size_t(row.Item->MatrixFields()) * size_t(row.Item->MatrixColumns()));
            }
        if (TFactInputFlowFamily *flow = FlowOf(V)) {
            m_flowType = flow->GetFlowDataType();
            m_flowAutoCalc = flow->GetIsAutoCalc();
        }
    }

    // What the import changed when it changed only figures: each row whose
    // figures differ, by its place among the rows, with its figures, and the
    // settings of the cash-flow family. Empty when the rows themselves
    // changed (one added, removed, moved or given another parent or matrix
    // shape): only a new variant undoes that.
    QByteArray ImportedFigures(TProject *V) const
    {
        size_t next = 0;
        if (!SameRows(V, next) || next != m_rows.size())
            return {};
        QByteArray key;
        if (TFactInputFlowFamily *flow = FlowOf(V)) {
            key.append(char(flow->GetFlowDataType()));
            key.append(char(flow->GetIsAutoCalc()));
        }
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const Row &was = m_rows[i];
            if (!was.Item)
                continue;
            const size_t cells =
                was.Item->HasMatrix() ? size_t(was.Item->MatrixFields()) * size_t(was.Item->MatrixColumns()) : 0;
            if (cells != was.Figures.size())
                return {};
            if (cells == 0 || std::memcmp(was.Item->MatrixData(), was.Figures.data(), cells * sizeof(Currency)) == 0)
                continue;
            const quint32 place = quint32(i);
            key.append(reinterpret_cast<const char *>(&place), sizeof place);
            key.append(reinterpret_cast<const char *>(was.Item->MatrixData()), qsizetype(cells * sizeof(Currency)));
        }
        // Never empty: the settings or a mark stand first.
        key.prepend('F');
        return key;
    }

    // Puts back the figures of every row and the settings of the cash-flow
    // family, after an import whose changes ImportedFigures answered; the
    // variant is left unmodified and not in use.
    void Restore(TProject *V) const
    {
        V->SetInUse(true);
        if (TFactInputFlowFamily *flow = FlowOf(V)) {
            flow->SetFlowDataType(m_flowType);
            flow->SetIsAutoCalc(m_flowAutoCalc);
        }
        for (const Row &row : m_rows) {
            if (!row.Item || row.Figures.empty())
                continue;
            const int columns = row.Item->MatrixColumns();
            if (std::memcmp(row.Item->MatrixData(), row.Figures.data(), row.Figures.size() * sizeof(Currency)) == 0)
                continue;
            for (int j = 0; j < row.Item->MatrixFields(); ++j)
                for (int i = 0; i < columns; ++i)
                    (row.Item->*Store)(i, j, row.Figures[size_t(j) * size_t(columns) + size_t(i)]);
        }
        V->SetInUse(false);
        V->SetDirty(false);
    }

private:
    // The plain store into a row's matrix, which the items keep for their own
    // SetData: putting figures back must not work anything out from them.
    struct Storage : TKvorItem {
        using TKvorItem::StoreMatrixValue;
    };
    static constexpr bool (TKvorItem::*Store)(int, int, Currency) = &Storage::StoreMatrixValue;

    struct Row {
        TKvorObject *Object = nullptr;
        const char *Class = nullptr;
        TKvorItem *Item = nullptr;
        TKvorItem *Parent = nullptr;
        TKvorHostObject *Host = nullptr;
        std::vector<Currency> Figures;
    };

    static TFactInputFlowFamily *FlowOf(TProject *V)
    {
        return dynamic_cast<TFactInputFlowFamily *>(V->SearchObject(kFactFlowFamilyNo, 0, 0));
    }

    // Everything the variant owns below it, each host's list in order, then
    // the children it keeps outside its list, depth first.
    static void WalkHost(TKvorHostObject *Host, std::vector<Row> &Rows)
    {
        const auto add = [&](TKvorObject *Child) {
            Row row;
            row.Object = Child;
            row.Class = Child->ClassName();
            row.Item = dynamic_cast<TKvorItem *>(Child);
            row.Parent = row.Item ? row.Item->GetParent() : nullptr;
            row.Host = dynamic_cast<TKvorHostObject *>(Child);
            Rows.push_back(std::move(row));
            if (TKvorHostObject *host = Rows.back().Host)
                WalkHost(host, Rows);
        };
        for (int k = 0; k < Host->GetCount(); ++k)
            if (TKvorObject *child = Host->GetItems(k); child && child->Owner() == Host)
                add(child);
        for (TKvorObject *child : OutsideChildren(Host))
            add(child);
    }

    static std::vector<Row> Walk(TProject *V)
    {
        std::vector<Row> rows;
        WalkHost(V, rows);
        return rows;
    }

    // Whether Host owns the rows remembered from Next on, in the order of
    // the walk, each with its class and parent; Next then stands past them.
    // The rows are followed by what was remembered of them, so no row is
    // asked what it is again.
    bool SameRows(TKvorHostObject *Host, size_t &Next) const
    {
        const auto same = [&](TKvorObject *Child) {
            if (Next >= m_rows.size())
                return false;
            const Row &was = m_rows[Next++];
            if (Child != was.Object || Child->ClassName() != was.Class ||
                (was.Item && was.Item->GetParent() != was.Parent))
                return false;
            return !was.Host || SameRows(was.Host, Next);
        };
        for (int k = 0; k < Host->GetCount(); ++k)
            if (TKvorObject *child = Host->GetItems(k); child && child->Owner() == Host && !same(child))
                return false;
        for (TKvorObject *child : OutsideChildren(Host))
            if (!same(child))
                return false;
        return true;
    }

    std::vector<Row> m_rows;
    TFlowDataType m_flowType{};
    bool m_flowAutoCalc = false;
};
