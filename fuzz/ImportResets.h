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
// figures and the settings back.
//
// The importers of the activity data do more: they drop the template's
// sample rows, make rows of their own, give rows codes, flags, parents and
// norms. ImportReset also remembers the bytes each family saves to;
// RestoreFamilies puts back the figures of the families whose rows stand as
// they stood, and replaces every family that still saves otherwise by a copy
// read back from those bytes, as reading the whole variant back would make
// it. Only a change outside the families is not undone: the variant is
// closed and made again then.
//
//   PrepareForImports(V);
//   ImportReset fresh(V);
//   ... import into V ...
//   const QByteArray key = fresh.ImportedFigures(V); // empty: more than figures changed
//   if (!key.isEmpty()) fresh.Restore(V);
//   else if (!fresh.RestoreFamilies(V)) ... make the variant again ...
//
// ImportedState describes what an import left beside figures, by the bytes
// every family saves to; RestoreFamilies then uses what it found.

#include "core/ClassCasts.h"
#include "core/Families.h"
#include "core/KvorHostObjects.h"
#include "core/KvorItems.h"
#include "core/KvorRefs.h"
#include "core/OutsideChildren.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "reported/FactFlowFamilies.h"
#include "shell/Projects.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

// Builds the index of keys a family makes on its first look-up by key. An
// input that allocates more than it frees is run again by libFuzzer with a
// leak check over the whole heap; an index built for the first time during
// an input is such an allocation.
inline void BuildKeyIndex(TKvorObject *Object)
{
    if (auto *family = dynamic_cast<TFamily *>(Object))
        family->FindItemWord(0, 0);
}

// Links the cash-flow family as every import of version 2.0 or later does
// before it reads a cash-flow section, and leaves the variant unmodified,
// with the index of keys of each family built.
inline void PrepareForImports(TProject *V)
{
    if (auto *flow = dynamic_cast<TFactInputFlowFamily *>(V->SearchObject(kFactFlowFamilyNo, 0, 0))) {
        V->SetInUse(true);
        flow->Parse();
        V->SetInUse(false);
    }
    for (int k = 0; k < V->GetCount(); ++k)
        BuildKeyIndex(V->GetItems(k));
    V->SetDirty(false);
}

class ImportReset
{
public:
    explicit ImportReset(TProject *V) : ImportReset(V, nullptr) {}

    // The same for a variant read back from the bytes Like's variant was read
    // back from and prepared the same way: what each of its children saves
    // to is taken from Like instead of saved again (a variant read back from
    // the same bytes saves to the same bytes, which the caller checks now and
    // then). Like may be of a variant closed since.
    ImportReset(TProject *V, const ImportReset &Like) : ImportReset(V, &Like) {}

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
    void Restore(TProject *V)
    {
        m_noted = false;
        V->SetInUse(true);
        if (TFactInputFlowFamily *flow = FlowOf(V)) {
            flow->SetFlowDataType(m_flowType);
            flow->SetIsAutoCalc(m_flowAutoCalc);
        }
        for (const Row &row : m_rows)
            PutBack(row);
        V->SetInUse(false);
        V->SetDirty(false);
    }

    // What the import left, beside figures, for telling whether it was met
    // before: the settings of the cash-flow family and the bytes each child
    // of the variant saves to, added to Hash. It notes the children that
    // save otherwise than before the import for the RestoreFamilies that
    // follows. False when the variant's own children are not the ones it had.
    bool ImportedState(TProject *V, QCryptographicHash &Hash)
    {
        if (!SameTops(V))
            return false;
        if (TFactInputFlowFamily *flow = FlowOf(V)) {
            const char settings[2] = {char(flow->GetFlowDataType()), char(flow->GetIsAutoCalc())};
            Hash.addData(QByteArrayView(settings, 2));
        }
        m_changed.assign(m_tops.size(), false);
        for (size_t k = 0; k < m_tops.size(); ++k) {
            const QByteArrayView bytes = Saved(m_tops[k].Object.Get());
            Hash.addData(bytes);
            m_changed[k] = bytes != QByteArrayView(m_tops[k].Bytes);
        }
        m_noted = true;
        return true;
    }

    // Brings the variant back after any import: the figures of each family
    // whose rows stand as they stood are put back, and each family that then
    // still saves to other bytes than it did (its rows or what they hold
    // beside figures changed) is replaced by a family read back from those
    // bytes. False when what changed is not a family's (the variant's own
    // list, a child that is no family): only a new variant undoes that.
    bool RestoreFamilies(TProject *V)
    {
        if (!m_noted && !NoteChanges(V))
            return false;
        m_noted = false;
        std::vector<size_t> renew;
        std::vector<size_t> resave;
        for (size_t k = 0; k < m_tops.size(); ++k) {
            const Top &top = m_tops[k];
            size_t next = top.Begin;
            if (SameRow(top.Object.Get(), next) && next == top.End) {
                if (m_changed[k])
                    resave.push_back(k);
                continue;
            }
            if (!dynamic_cast<TFamily *>(top.Object.Get()))
                return false;
            renew.push_back(k);
        }
        V->SetInUse(true);
        TFactInputFlowFamily *flow = FlowOf(V);
        for (size_t k = 0; k < m_tops.size(); ++k) {
            if (std::find(renew.begin(), renew.end(), k) != renew.end())
                continue;
            const Top &top = m_tops[k];
            for (size_t i = top.Begin; i < top.End; ++i)
                PutBack(m_rows[i]);
            if (flow && top.Object.Get() == flow) {
                flow->SetFlowDataType(m_flowType);
                flow->SetIsAutoCalc(m_flowAutoCalc);
            }
        }
        bool whole = true;
        for (size_t k : resave)
            if (Saved(m_tops[k].Object.Get()) != QByteArrayView(m_tops[k].Bytes)) {
                if (dynamic_cast<TFamily *>(m_tops[k].Object.Get()))
                    renew.push_back(k);
                else
                    whole = false;
            }
        for (size_t k : renew)
            whole = ReadFamilyBack(V, k) && whole;
        V->SetInUse(false);
        V->SetDirty(false);
        return whole;
    }

private:
    ImportReset(TProject *V, const ImportReset *Like)
    {
        Walk(V);
        for (Row &row : m_rows)
            KeepFigures(row);
        const bool same = Like && Like->m_tops.size() == m_tops.size() &&
                          std::equal(m_tops.begin(), m_tops.end(), Like->m_tops.begin(),
                                     [](const Top &A, const Top &B) { return A.Class == B.Class; });
        for (size_t k = 0; k < m_tops.size(); ++k)
            m_tops[k].Bytes = same ? Like->m_tops[k].Bytes : SavedBytes(m_tops[k].Object.Get());
        if (TFactInputFlowFamily *flow = FlowOf(V)) {
            m_flowType = flow->GetFlowDataType();
            m_flowAutoCalc = flow->GetIsAutoCalc();
        }
    }

    // The plain store into a row's matrix, which the items keep for their own
    // SetData: putting figures back must not work anything out from them.
    struct Storage : TKvorItem {
        using TKvorItem::StoreMatrixValue;
    };
    static constexpr bool (TKvorItem::*Store)(int, int, Currency) = &Storage::StoreMatrixValue;

    // A row is known by a reference that its destruction clears, not by its
    // address alone: a row the import made may stand where a row it deleted
    // stood (the allocator hands the freed block out again), with the same
    // class and parent.
    struct Row {
        TKvorObjectRef Object;
        const char *Class = nullptr;
        TKvorItem *Item = nullptr;
        TKvorItem *Parent = nullptr;
        TKvorHostObject *Host = nullptr;
        std::vector<Currency> Figures;
    };

    // A child of the variant itself (a family, mostly): its rows stand in
    // m_rows from Begin (the child's own) to End.
    struct Top {
        TKvorObjectRef Object;
        const char *Class = nullptr;
        size_t Begin = 0;
        size_t End = 0;
        QByteArray Bytes; // what it saved to
    };

    static TFactInputFlowFamily *FlowOf(TProject *V)
    {
        return dynamic_cast<TFactInputFlowFamily *>(V->SearchObject(kFactFlowFamilyNo, 0, 0));
    }

    static QByteArray SavedBytes(TKvorObject *Object)
    {
        TMemoryStream stream;
        Object->SaveToStream(stream);
        return stream.Bytes();
    }

    // What Object saves to, in a stream kept for the purpose, valid until
    // the next call.
    QByteArrayView Saved(TKvorObject *Object)
    {
        m_scratch.SetSize(0);
        Object->SaveToStream(m_scratch);
        return QByteArrayView(m_scratch.Memory(), m_scratch.Size());
    }

    // ImportedState's notes without its digest.
    bool NoteChanges(TProject *V)
    {
        QCryptographicHash ignored(QCryptographicHash::Md5);
        return ImportedState(V, ignored);
    }

    static void KeepFigures(Row &R)
    {
        if (R.Item && R.Item->HasMatrix()) {
            const Currency *data = R.Item->MatrixData();
            R.Figures.assign(data, data + size_t(R.Item->MatrixFields()) * size_t(R.Item->MatrixColumns()));
        }
    }

    static void PutBack(const Row &R)
    {
        if (!R.Item || R.Figures.empty())
            return;
        const int columns = R.Item->MatrixColumns();
        if (std::memcmp(R.Item->MatrixData(), R.Figures.data(), R.Figures.size() * sizeof(Currency)) == 0)
            return;
        for (int j = 0; j < R.Item->MatrixFields(); ++j)
            for (int i = 0; i < columns; ++i)
                (R.Item->*Store)(i, j, R.Figures[size_t(j) * size_t(columns) + size_t(i)]);
    }

    // Child and everything it owns below it, depth first.
    static void WalkChild(TKvorObject *Child, std::vector<Row> &Rows)
    {
        Row row;
        row.Object = Child;
        row.Class = Child->ClassName();
        thread_local TClassCast<TKvorItem> asItem;
        thread_local TClassCast<TKvorHostObject> asHost;
        row.Item = asItem(Child);
        row.Parent = row.Item ? row.Item->GetParent() : nullptr;
        row.Host = asHost(Child);
        Rows.push_back(std::move(row));
        if (TKvorHostObject *host = Rows.back().Host)
            WalkHost(host, Rows);
    }

    // Everything Host owns below it, its list in order, then the children
    // it keeps outside its list, depth first.
    static void WalkHost(TKvorHostObject *Host, std::vector<Row> &Rows)
    {
        for (int k = 0; k < Host->GetCount(); ++k)
            if (TKvorObject *child = Host->GetItems(k); child && child->Owner() == Host)
                WalkChild(child, Rows);
        for (TKvorObject *child : OutsideChildren(Host))
            WalkChild(child, Rows);
    }

    void Walk(TProject *V)
    {
        for (TKvorObject *child : OwnedChildren(V)) {
            Top top;
            top.Object = child;
            top.Class = child->ClassName();
            top.Begin = m_rows.size();
            WalkChild(child, m_rows);
            top.End = m_rows.size();
            m_tops.push_back(std::move(top));
        }
    }

    // Whether the variant's own children are the ones remembered, in order.
    bool SameTops(TProject *V) const
    {
        const std::vector<TKvorObject *> tops = OwnedChildren(V);
        if (tops.size() != m_tops.size())
            return false;
        for (size_t k = 0; k < tops.size(); ++k)
            if (tops[k] != m_tops[k].Object.Get() || tops[k]->ClassName() != m_tops[k].Class)
                return false;
        return true;
    }

    // Replaces the family of m_tops[K] by one of its class read back from
    // the bytes it saved to, at its place, and remembers its rows; the
    // cash-flow family is linked again as PrepareForImports linked it.
    bool ReadFamilyBack(TProject *V, size_t K)
    {
        Top &top = m_tops[K];
        auto *old = dynamic_cast<TFamily *>(top.Object.Get());
        const int place = V->IndexOf(old);
        if (!old || place < 0)
            return false;
        TKvorObject *made = nullptr;
        {
            TStreamFormatVersionGuard version(kCurrentStreamFormatVersion);
            V->DoSetLoading(true);
            try {
                made = V->CreateNewKvorObject(QString::fromLatin1(top.Class));
                if (made) {
                    TMemoryStream stream(top.Bytes);
                    made->LoadFromStream(stream);
                }
            } catch (...) {
                V->DoSetLoading(false);
                delete made;
                throw;
            }
            V->DoSetLoading(false);
        }
        if (!made)
            return false;
        delete old;
        const int at = V->IndexOf(made);
        if (at < 0)
            return false;
        V->Move(at, place);
        if (auto *flow = dynamic_cast<TFactInputFlowFamily *>(made))
            flow->Parse();
        BuildKeyIndex(made);
        std::vector<Row> rows;
        WalkChild(made, rows);
        top.Object = made;
        if (rows.size() != top.End - top.Begin)
            return false;
        for (size_t i = 0; i < rows.size(); ++i) {
            KeepFigures(rows[i]);
            m_rows[top.Begin + i] = std::move(rows[i]);
        }
        return true;
    }

    // Whether Child is the row remembered at Next, with its class and parent,
    // and owns the rows remembered after it, in the order of the walk; Next
    // then stands past them. The rows are followed by what was remembered of
    // them, so no row is asked what it is again.
    bool SameRow(TKvorObject *Child, size_t &Next) const
    {
        if (Next >= m_rows.size())
            return false;
        const Row &was = m_rows[Next++];
        if (Child != was.Object.Get() || Child->ClassName() != was.Class ||
            (was.Item && was.Item->GetParent() != was.Parent))
            return false;
        return !was.Host || SameRows(was.Host, Next);
    }

    bool SameRows(TKvorHostObject *Host, size_t &Next) const
    {
        for (int k = 0; k < Host->GetCount(); ++k)
            if (TKvorObject *child = Host->GetItems(k); child && child->Owner() == Host && !SameRow(child, Next))
                return false;
        for (TKvorObject *child : OutsideChildren(Host))
            if (!SameRow(child, Next))
                return false;
        return true;
    }

    std::vector<Row> m_rows;
    std::vector<Top> m_tops;
    std::vector<bool> m_changed; // by m_tops: saves otherwise since the import
    bool m_noted = false;        // m_changed describes the import just done
    TMemoryStream m_scratch;
    TFlowDataType m_flowType{};
    bool m_flowAutoCalc = false;
};
