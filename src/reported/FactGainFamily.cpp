/*
 * Keeps the revenue rows of a variant as a tree under the root 1/0, with two standard rows beside
 * it: the net revenue taken from the report and its difference from the root. Parse has to run
 * before Evaluate, because it finds the root, prepares the standard rows and hangs the root under
 * a row of the profit family, which the destructor undoes. Evaluate then fills the import, the
 * root and the difference in that order. JoinTo copies the rows into another family of the same
 * class through a key map shared by the whole walk.
 */
#include "reported/FactGainFamily.h"

#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/StreamFormat.h"
#include "economics/EcoConsts.h"
#include "economics/FactEcoItems.h"
#include "economics/FactFamilies.h"
#include "statements/FinLocalFamilies.h"

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;
using namespace eco;

KVOR_DEFINE_OBJECT_CLASS(TFactGainFamily, TTreeFamily)

namespace {

// Ident 0 of this group is the root; DoJoinItemTo leaves rows of other groups alone.
constexpr qint16 kRevenueGroup = 1;

TEcoItemCreateStruct StandardRecord(qint16 Ident, const QString &Name, qint16 ImportFamily, qint16 ImportGroup,
                                    qint16 ImportIdent)
{
    TEcoItemCreateStruct record;
    record.ItemGroupNo = 0;
    record.ItemIdentNo = Ident;
    record.ItemName = Name;
    record.ItemEcoFlags = TEcoFlags{efNOEDIT, efNODELETE};
    record.ItemImportFamily = ImportFamily;
    record.ItemImportGroupNo = ImportGroup;
    record.ItemImportIdentNo = ImportIdent;
    return record;
}

// A row's list may also hold rows it only sums, as the profit row holds the revenue root, so the
// parent test keeps a walk inside the tree.
std::vector<TKvorItem *> ChildrenOf(TKvorItem *Row)
{
    std::vector<TKvorItem *> children;
    for (int i = 0; i < Row->GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(i)); child && child->GetParent() == Row)
            children.push_back(child);
    return children;
}

// Whether every leaf below Row is already in the join's key map.
bool Covered(TKvorItem *Row, const std::vector<TTwoItemStruct> *List)
{
    for (TKvorItem *child : ChildrenOf(Row)) {
        // The mapped key is thrown away; only the answer of the search counts.
        qint16 g = 0, i = 0;
        const bool mapped = SearchInList(List, child->GetGroupNo(), child->GetIdentNo(), g, i);
        // A mapped child counts without a look below it. The count test matters because Covered is
        // true for a row without children, so an unmapped leaf would otherwise pass.
        if (!mapped && !(child->GetCount() > 0 && Covered(child, List)))
            return false;
    }
    return true;
}

} // namespace

TFactGainFamily::TFactGainFamily(TKvorHostObject *AOwner) : TFactGainFamily(AOwner, kFactGainFamily) {}

TFactGainFamily::TFactGainFamily(TKvorHostObject *AOwner, qint16 ANumber) : TTreeFamily(AOwner)
{
    FIdentNo = ANumber;
    FPriority = 100;
    CreateStandardItems();
}

TFactGainFamily::~TFactGainFamily()
{
    // The sales result of the profit family sums the root: it forgets it while
    // the variant can still be searched.
    try {
        // The try is needed because an exception that left the destructor would end the program.
        if (FRootItem && Owner())
            if (auto *sales = dynamic_cast<TKvorItem *>(SearchObject(kFactProfitFamily, 128, 1)))
                sales->RemoveFromList(FRootItem);
    } catch (const Exception &) {
        // A variant that cannot be searched any more holds nothing to forget.
    }
    // Both rows were built with this family as their owner, so they go while its other members and
    // its base are still whole.
    FDifference.reset();
    FReportGain.reset();
}

// Both rows are taken off the family's list at once and belong to the unique_ptr members. Walks
// over the list therefore miss them, and Evaluate and FindItemWord have to name them.
void TFactGainFamily::CreateStandardItems()
{
    const auto outside = [&](TKvorItem *Row, TEcoItemCreateStruct Record) {
        RemoveItemFromList(Row);
        Row->CreateParam(static_cast<TKvorCreateStruct *>(&Record));
    };
    TEcoItemCreateStruct report = StandardRecord(3, u"Чистая выручка по отчету"_s, 109, 11, 100);
    // The source is 109/11/100, or 109/111/100 in a ptFactMP project. The choice is made once, at
    // construction.
    if (GetProjectType() == ptFactMP)
        report.ItemImportGroupNo = 111;
    FReportGain = std::make_unique<TFactImportItem>(this);
    outside(FReportGain.get(), report);
    FDifference = std::make_unique<TFactDifferenceItem>(this);
    outside(FDifference.get(), StandardRecord(6, u"Разница"_s, kFactGainFamily, kRevenueGroup, 0));
}

void TFactGainFamily::InitStandardItems()
{
    FReportGain->Init(nullptr);
    // The net revenue is the income statement's: taken first whenever the family evaluates.
    FReportGain->SetOnEvaluate(DoEvaluateImport);
    // The record was made with the constant kFactGainFamily. A family constructed with another
    // number has to point the row at itself.
    FDifference->SetImportFamily(GetFamilyNo());
    FDifference->Init(nullptr);
}

// ---- linking --------------------------------------------------------------------------------------

void TFactGainFamily::MoveOldRevenueRows()
{
    auto *costs = dynamic_cast<TFamily *>(SearchObject(kFactCostsFamily, 0, 0));
    if (!costs)
        return;
    // The walk runs backwards because each removal shifts the rows behind it. Only rows whose
    // parent key is 0/0 are moved.
    for (int i = costs->GetCount() - 1; i >= 0; --i) {
        auto *row = dynamic_cast<TKvorItem *>(costs->GetItems(i));
        if (!row || row->GetGroupNo() != kRevenueGroup || row->GetParentIdentNo() != 0 ||
            row->GetParentGroupNo() != 0)
            continue;
        Add(row);
        costs->RemoveItemFromList(row);
        row->SetOwner(this);
    }
}

void TFactGainFamily::Parse()
{
    RunInUpdate([&] {
        const qint32 version = ReadingFormatVersion();
        // This comes before the search for the root, which may itself be among the moved rows.
        // Format 11 is still converted, format 12 is not.
        if (GetEntType() == etPRODUCTION && version >= 1 && version <= 11)
            MoveOldRevenueRows();
        // The qualified call goes straight to the base search, past any override.
        FRootItem = dynamic_cast<TCustomEcoItem *>(TTreeFamily::FindItemWord(kRevenueGroup, 0));
        KVOR_ASSERT(FRootItem != nullptr, "TFactGainFamily.Parse");
        TTreeFamily::Parse();
        InitStandardItems();
        // The index test keeps a second Parse from adding the root twice, which would count the
        // revenue double.
        if (auto *profit = dynamic_cast<TKvorItem *>(SearchObject(kFactProfitFamily, 128, 1));
            profit && profit->IndexOf(FRootItem) < 0)
            profit->Add(FRootItem);
    });
}

// ---- evaluation ----------------------------------------------------------------------------------

void TFactGainFamily::Evaluate(int FromIndex, int ToIndex)
{
    // A family in use is recalculated on every call, any other only when it is marked modified.
    if (GetInUse())
        SetModified(true);
    if (!GetModified())
        return;
    KVOR_ASSERT(FRootItem != nullptr, "TFactGainFamily.Evaluate");
    RunInUpdate([&] {
        // The standard rows start at period 1 even when the root starts earlier: for 0 to 12 they
        // get 1 to 12 and the root 0 to 12. The difference goes last, once both other rows are up
        // to date.
        FReportGain->Evaluate(std::max(FromIndex, 1), ToIndex);
        FRootItem->Evaluate(FromIndex, ToIndex);
        FDifference->Evaluate(std::max(FromIndex, 1), ToIndex);
    });
    // An exception that leaves the block skips this, so the family stays marked for the next call.
    DoSetModified(false);
}

void TFactGainFamily::DoSetModified(bool Value)
{
    TTreeFamily::DoSetModified(Value);
    // Only clearing is passed down to the rows here; setting the mark is not.
    if (!Value)
        SetChildrenModified(false);
}

void TFactGainFamily::Reorder(int &Index)
{
    // A template is saved before it is ever linked.
    if (!FRootItem)
        FRootItem = dynamic_cast<TCustomEcoItem *>(TTreeFamily::FindItemWord(kRevenueGroup, 0));
    KVOR_ASSERT(FRootItem != nullptr, "TFactGainFamily.Reorder");
    SetSorted(false);
    FRootItem->Reorder(Index);
    SetSorted(true);
}

// ---- questions --------------------------------------------------------------------------------

TKvorItem *TFactGainFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    // These two rows are not on the list, so the base search cannot find them. The idents are
    // those given in CreateStandardItems.
    if (AGroupNo == 0 && AIdentNo == 3)
        return FReportGain.get();
    if (AGroupNo == 0 && AIdentNo == 6)
        return FDifference.get();
    return TTreeFamily::FindItemWord(AGroupNo, AIdentNo);
}

quint16 TFactGainFamily::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    if (Code == eco::kInfoCostToCostRate) {
        TKvorObject *costs = SearchObject(kFactCostsFamily, 0, 0);
        return costs ? costs->GetInfo(Dst, Code, I, J) : 0;
    }
    return TTreeFamily::GetInfo(Dst, Code, I, J);
}

int TFactGainFamily::DoGetRowCount()
{
    return GetLoading() ? 0 : GetCount();
}

TKvorObject *TFactGainFamily::DoGetGainItem()
{
    return FRootItem;
}

TFamilyNumbers TFactGainFamily::GetWatchedFamilies()
{
    TFamilyNumbers numbers;
    numbers.Include(quint8(105));
    return numbers;
}

// ---- files of older forms ------------------------------------------------------------------------

void TFactGainFamily::LoadTailFromStream(TStream &Stream)
{
    TTreeFamily::LoadTailFromStream(Stream);
    if (GetEntType() == etAGRO && ReadingFormatVersion() <= 30)
        RunInUpdate([&] { ConvertAgroRows(); });
}

// Agricultural sections of old files kept their revenue in plain rows: the
// total becomes a revenue row and the others reported products, each with
// its values and in its place.
void TFactGainFamily::ConvertAgroRows()
{
    // Each pass puts one new row in the place of one old row, so the positions below i stay valid.
    for (int i = GetCount() - 1; i >= 0; --i) {
        auto *old = dynamic_cast<TKvorItem *>(GetItems(i));
        if (!old)
            continue;
        TEcoItemCreateStruct record;
        // The new row takes over the old one's key and parameters; only the flags are replaced.
        old->AskParam(static_cast<TKvorCreateStruct *>(&record));
        const bool total = old->GetIdentNo() == 0;
        record.ItemEcoFlags = total ? TEcoFlags{efTOTAL, efNOEDIT, efNODELETE} : TEcoFlags{efHASNATDATA};
        TKvorObject *made = CreateNewKvorObject(total ? u"TFactGainItem"_s : u"TFactProductItem"_s);
        auto *row = dynamic_cast<TKvorItem *>(made);
        if (!row) {
            delete made;
            throw EAssertionFailed(u"Assertion failure (TFactGainFamily.LoadTailFromStream)"_s);
        }
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        row->RunInUpdate([&] {
            for (int t = 1; t <= GetRange(); ++t)
                row->SetSValue(t, old->GetSValue(t));
        });
        // The old row must still be on the list here, since its index gives the place. Both rows
        // share one key at this point, so they are told apart by pointer.
        Move(IndexOf(row), IndexOf(old));
        delete old;
    }
}

// ---- union of variants -------------------------------------------------------------------------

void TFactGainFamily::JoinTo(TJoinStruct *P)
{
    KVOR_ASSERT(P != nullptr, "TFactGainFamily.JoinTo");
    auto *dest = dynamic_cast<TFamily *>(P->Dest);
    if (!dest || dest->KvorClassType() != KvorClassType())
        throw EDataObjError(u"Не совпадают типы семейства источника и приемника"_s);
    if (!CanJoin())
        return;
    // The static_cast checks nothing by itself, so the tag in Field1 decides whether the record
    // really is of this type.
    const auto *join = P->Field1 == TFactCostsJoinStruct::kTag ? static_cast<const TFactCostsJoinStruct *>(P) : nullptr;
    KVOR_ASSERT(join != nullptr && join->JoinList != nullptr, "TFactGainFamily.JoinTo");
    // Parents before children: a group the union makes exists before its rows look for it.
    const std::function<void(TKvorItem *)> visit = [&](TKvorItem *Row) {
        DoJoinItemTo(Row, *join);
        for (TKvorItem *child : ChildrenOf(Row))
            visit(child);
    };
    // The family's list holds child rows too. Starting only from rows without a parent visits each
    // child once, through its parent.
    for (int i = 0; i < GetCount(); ++i)
        if (auto *row = dynamic_cast<TKvorItem *>(GetItems(i)); row && !row->GetParent())
            visit(row);
}

void TFactGainFamily::AskJoinRecord(TKvorItem *Row, TEcoItemCreateStruct &Record)
{
    Row->AskParam(static_cast<TKvorCreateStruct *>(&Record));
}

void TFactGainFamily::DoJoinItemTo(TKvorItem *Row, const TFactCostsJoinStruct &P)
{
    if (Row->EcoFlagSet(efTOTAL) || Row->GetGroupNo() != kRevenueGroup)
        return;
    // The copy lets Dest be changed from the family to a single row. JoinList is a pointer, so
    // entries added through the copy are seen by the rows that follow.
    TFactCostsJoinStruct copy = P;
    auto *dest = dynamic_cast<TFamily *>(copy.Dest);
    KVOR_ASSERT(dest != nullptr, "DoJoinItemTo");
    std::vector<TTwoItemStruct> *list = copy.JoinList;
    const qint16 group = Row->GetGroupNo();
    qint16 dstGroup = group, dstIdent = Row->GetIdentNo();
    const bool found = SearchInList(list, group, Row->GetIdentNo(), dstGroup, dstIdent);
    // A group already mapped, or whose leaves all are, needs no row of its own in the destination.
    // JoinTo still visits its children afterwards.
    if (Row->GetCount() > 0 && (found || Covered(Row, list)))
        return;
    if (!found) {
        TEcoItemCreateStruct record;
        AskJoinRecord(Row, record);
        // The source ident may be taken in the destination, so the new row gets a free one there.
        record.ItemIdentNo = dest->GetNextUserIdent(group);
        TKvorObject *made = dest->CreateNewKvorObject(QString::fromLatin1(Row->ClassName()));
        auto *added = dynamic_cast<TKvorItem *>(made);
        if (!added) {
            delete made;
            throw EAssertionFailed(u"Assertion failure (DoJoinItemTo)"_s);
        }
        added->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        TKvorItem *parent = Row->GetParent();
        TKvorItem *destParent = nullptr;
        // A system parent has the same key in both families, so the record's parent key serves as
        // it is. Its deleted flag is cleared because it now has a row below it.
        if (!parent || parent->IsSystemItem()) {
            destParent = dest->FindItemWord(record.ItemParentGroupNo, record.ItemParentIdentNo);
            if (destParent)
                destParent->SetEcoFlags(TEcoFlags{efDELETED}, false);
        } else {
            // A parent added by the user may have received another ident in the destination, so
            // the map is asked first.
            qint16 pg = 0, pi = 0;
            if (SearchInList(list, parent->GetGroupNo(), parent->GetIdentNo(), pg, pi))
                destParent = dest->FindItemWord(pg, pi);
            // A parent the union did not map: the destination row of its own
            // key first, else the row one level above it.
            if (!destParent)
                destParent = dest->FindItemWord(parent->GetGroupNo(), parent->GetIdentNo());
            if (!destParent)
                destParent = dest->FindItemWord(parent->GetParentGroupNo(), parent->GetParentIdentNo());
        }
        KVOR_ASSERT(destParent != nullptr, "DoJoinItemTo");
        added->SetParentGroupNo(destParent->GetGroupNo());
        added->SetParentIdentNo(destParent->GetIdentNo());
        added->SetParent(destParent);
        dstGroup = added->GetGroupNo();
        dstIdent = added->GetIdentNo();
        // Only groups are recorded, for their children to find. If source group 1/20 became 1/35,
        // the entry is {1, 20, 1, 35}, and a child whose parent is 1/20 is hung under 1/35.
        if (Row->GetCount() > 0)
            list->push_back({group, Row->GetIdentNo(), dstGroup, dstIdent});
    }
    // Mapped and newly made rows meet here: the target is looked up by key, and the source row
    // then joins into that row instead of the family.
    copy.Dest = dest->FindItemWord(dstGroup, dstIdent);
    KVOR_ASSERT(copy.Dest != nullptr, "DoJoinItemTo");
    Row->JoinTo(&copy);
}
