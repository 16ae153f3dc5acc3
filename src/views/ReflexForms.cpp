/*
 * Keeps a window's rows as a list of reflectors and frees them with the window. Adding, removing
 * and sorting rows run inside RunInUpdate, and a row freed elsewhere reports itself by message, so
 * that HandleMessage can drop it. After an edit, ItemChanged evaluates the families first and
 * refreshes the grid afterwards. Exports fill an info structure, hand it to a manager that a
 * registered service creates, and stop quietly when there is none. The rest keeps a program-wide
 * list of rules, matched by family, group and ident number, that say in which view types an item
 * is expanded.
 */
#include "views/ReflexForms.h"

#include "core/FamilyEvaluation.h"
#include "core/Families.h"
#include "core/KvorHostObjects.h"
#include "core/PrivateMessages.h"
#include "views/Reflectors.h"

#include <algorithm>
#include <vector>

TReflexForm::TReflexForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TPrimaryForm(AViewLink, AViewType, DesignCaption)
{
    OnCompareFunc = nullptr;
    FSorted = false;
}

TReflexForm::~TReflexForm()
{
    // The rows must go while this class is still whole, since each one freed sends
    // VmReflectorFreed back to HandleMessage, which searches the list.
    ClearReflectors();
}

TReflector *TReflexForm::Reflectors(int Index) const
{
    return Index >= 0 && Index < ReflexCount() ? FReflexList[size_t(Index)] : nullptr;
}

void TReflexForm::SetReflectors(int Index, TReflector *Value)
{
    KVOR_ASSERT(Index >= 0 && Index < ReflexCount(), "TReflexForm.SetReflectors");
    FReflexList[size_t(Index)] = Value;
}

int TReflexForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TReflexForm.AddItem");
    return AddReflector(new TReflector(AItem, this));
}

int TReflexForm::AddReflector(TReflector *R)
{
    int row = 0;
    RunInUpdate([&] {
        // The window takes the row over and frees it later. It goes to the end even in a sorted
        // window.
        FReflexList.push_back(R);
        row = ReflexCount() - 1;
    });
    return row;
}

void TReflexForm::DeleteReflector(int Index)
{
    KVOR_ASSERT(Index >= 0 && Index < ReflexCount(), "TReflexForm.DeleteReflector");
    RunInUpdate([&] {
        TReflector *r = FReflexList[size_t(Index)];
        // Out of the list before it is freed: the destructor sends VmReflectorFreed, and that
        // handler would otherwise erase the entry first and leave Index pointing at the next row.
        FReflexList.erase(FReflexList.begin() + Index);
        delete r;
    });
}

void TReflexForm::ClearReflectors()
{
    RunInUpdate([&] {
        // Freeing one row may take others with it, hence the second check of the count. If freeing
        // row 4 of five leaves two, 3 and 2 are skipped and the loop goes on at 1.
        for (int i = ReflexCount() - 1; i >= 0; --i)
            if (i < ReflexCount())
                DeleteReflector(i);
        FReflexList.clear();
    });
}

bool TReflexForm::IsValidReflectorData(TReflector *R, Currency X)
{
    bool valid = true;
    if (OnValidateReflectorData)
        OnValidateReflectorData(R, X, valid);
    return valid;
}

namespace {

// The evaluation that follows an edit in family FamilyNo at period From: the
// variant's one evaluation from the edited family, as a recalculation runs
// it, so that a typed figure leaves every family as a whole recalculation
// would. Stocks, cost prices, balances and debts carry from period to period:
// every family runs from From to the end.
void EvaluateAfterEdit(TKvorHostObject *Project, qint16 FamilyNo, int From)
{
    if (!Project || Project->GetDestroying() || Project->GetLoading())
        return;
    const int range = Project->GetRange();
    // The inner max keeps the bounds in order, as std::clamp requires. With a range of 11, -2
    // becomes 0 and 14 becomes 11.
    From = std::clamp(From, 0, std::max(range, 0));
    // Only the call that raised the flag lowers it, on the normal path and on failure, so an
    // evaluation nested in another leaves it set.
    const bool wasInUse = Project->GetInUse();
    if (!wasInUse)
        Project->SetInUse(true);
    try {
        // Lives for the whole evaluation and is destroyed before the flag is lowered, also when
        // the evaluation raises.
        const TTypedFigureEvaluation typed;
        EvaluateFamiliesFrom(Project, FamilyNo, From, range);
    } catch (...) {
        if (!wasInUse)
            Project->SetInUse(false);
        throw;
    }
    if (!wasInUse)
        Project->SetInUse(false);
}

} // namespace

void TReflexForm::RowFreed(qint16 FamilyNo, int From)
{
    EvaluateAfterEdit(Project(), FamilyNo, From);
    TCmdTarget::Perform(ViewLink(), VmUpdateGrid, 0, 0);
}

qint16 TReflexForm::EditedFamilyNo(TReflector *R)
{
    TKvorItem *item = R ? R->Item() : nullptr;
    return item ? item->GetFamilyNo() : AskFamilyNo(R);
}

// Tells whether ItemChanged would evaluate every given row over From to To. The periods must lie
// inside the range: with a range of 11, a To of 12 gives false. Each row's owner must be among the
// families the evaluation covers. An empty list gives true, and the rows must not be null.
bool TReflexForm::EvaluatedAfterEdit(TReflector *R, const std::vector<TKvorItem *> &Rows, int From, int To)
{
    // As EvaluateAfterEdit decides: nothing is evaluated while the variant
    // is read or freed, and the evaluation runs from From to the end.
    TKvorHostObject *project = Project();
    if (!project || project->GetDestroying() || project->GetLoading())
        return false;
    if (From < 0 || To > project->GetRange())
        return false;
    const std::vector<TFamily *> families = FamiliesEvaluatedFrom(project, EditedFamilyNo(R));
    return std::all_of(Rows.begin(), Rows.end(), [&](TKvorItem *Row) {
        auto *family = dynamic_cast<TFamily *>(Row->Owner());
        return family && std::find(families.begin(), families.end(), family) != families.end();
    });
}

// The end of the edited span is not needed, because the evaluation runs from AStart to the last
// period.
intptr_t TReflexForm::ItemChanged(TReflector *R, int AStart, int)
{
    EvaluateAfterEdit(Project(), EditedFamilyNo(R), AStart);
    return TCmdTarget::Perform(ViewLink(), VmUpdateGrid, 0, 0);
}

// Shared by the Word and Excel exports, each passing null for the other's target. The info is
// initialised, filled with content, then with the window's settings, and only then given to the
// manager, which is initialised last. The result is null when no manager can be made.
std::unique_ptr<TExportManager> TReflexForm::PrepareExportManager(IRTFExport *Document,
                                                                  TCustomExcelExporter *Exporter)
{
    TExportInfoStruct info;
    InitExportInfo(info);
    FillExportInfo(info, Document, Exporter);
    FillExportParams(info);
    std::unique_ptr<TExportManager> manager = CreateExportManager(Project());
    if (manager) {
        manager->CreateParam(info);
        manager->Init(nullptr);
    }
    return manager;
}

bool TReflexForm::ExportToWord(IRTFExport *Document)
{
    // The manager goes with this scope, also when the export raises.
    std::unique_ptr<TExportManager> manager = PrepareExportManager(Document, nullptr);
    if (!manager)
        return false;
    manager->ExportToWord();
    return true;
}

bool TReflexForm::ExportToExcel(TCustomExcelExporter *Exporter)
{
    // Released once the export returns: nothing keeps a reference to it.
    std::unique_ptr<TExportManager> manager = PrepareExportManager(nullptr, Exporter);
    if (!manager)
        return false;
    manager->ExportToExcel();
    return true;
}

std::unique_ptr<TExportManager> TReflexForm::CreateExportManager(TKvorObject *)
{
    return CreateStandartExportManager(Project());
}

std::unique_ptr<TTextExportManager> TReflexForm::CreateTextExportManager(const QString &AFileName)
{
    auto &create = ExportServices().CreateTextExportManager;
    if (!create)
        return nullptr;
    std::unique_ptr<TTextExportManager> manager = create(AFileName);
    if (manager)
        manager->SetProject(Project());
    return manager;
}

void TReflexForm::DoExportToTextFile(const QString &FileName)
{
    TExportInfoStruct info;
    InitExportInfo(info);
    FillExportInfo(info, nullptr, nullptr);
    FillExportParams(info);
    std::unique_ptr<TTextExportManager> manager = CreateTextExportManager(FileName);
    if (!manager)
        return;
    manager->CreateParam(info);
    manager->Init(nullptr);
    manager->ExportToText();
}

int TReflexForm::IndexOfReflector(TReflector *R) const
{
    const auto it = std::find(FReflexList.begin(), FReflexList.end(), R);
    return it == FReflexList.end() ? -1 : int(it - FReflexList.begin());
}

void TReflexForm::InsertReflector(int Index, TReflector *R)
{
    KVOR_ASSERT(Index >= 0 && Index <= ReflexCount(), "TReflexForm.InsertReflector");
    RunInUpdate([&] { FReflexList.insert(FReflexList.begin() + Index, R); });
}

void TReflexForm::RemoveReflector(TReflector *R)
{
    RunInUpdate([&] {
        const int row = IndexOfReflector(R);
        if (row >= 0)
            DeleteReflector(row);
    });
}

void TReflexForm::FillExportParams(TExportInfoStruct &Info)
{
    Info.EICheckBreak = FRestartExport ? 1 : 0;
    Info.EILandscape = Landscape();
    Info.EIFormID = ViewType();
    Info.EIColsOnPage = ColumnsPerPage();
    // The flag is cleared as well as set, because VmFillExportInfo passes in a structure from the
    // caller that may already carry it.
    if (ShowTitleInTOC())
        Info.EIFlags |= kExportFlagTitleInTOC;
    else
        Info.EIFlags &= ~kExportFlagTitleInTOC;
}

TReflector *TReflexForm::FindItemReflector(TKvorItem *AItem)
{
    for (TReflector *r : FReflexList)
        if (r && r->GetItem() == AItem)
            return r;
    return nullptr;
}

TReflector *TReflexForm::FindReflector(TKvorItem *AItem, int AIndex)
{
    if (OnFindReflector)
        return OnFindReflector(this, AItem, AIndex);
    if (!AItem)
        return nullptr;
    // Walks the item's chain rather than the row list. As new reflectors join the head, an item
    // with two rows here gives the one attached last, while FindItemReflector gives the upper one.
    // AIndex matters only to OnFindReflector.
    for (TReflectorLink *r = AItem->GetRootReflector(); r; r = r->Next())
        if (r->Window() == static_cast<TReflectorWindow *>(this))
            if (auto *reflector = dynamic_cast<TReflector *>(r))
                return reflector;
    return nullptr;
}

TReflector *TReflexForm::FirstReflectorThat(const TReflexCompareFunc &Comp, void *Arg)
{
    for (TReflector *r : FReflexList)
        if (Comp(r, Arg))
            return r;
    return nullptr;
}

void TReflexForm::ForEachReflector(const TReflexActionProc &Action, void *Arg)
{
    RunInUpdate([&] {
        // The copy lets Action change the row list: rows it adds are not visited, but it must not
        // free a row that is still to come, as the copy keeps its pointer.
        const std::vector<TReflector *> rows = FReflexList;
        for (TReflector *r : rows)
            Action(r, Arg);
    });
}

void TReflexForm::UpdateViewsWithItem(TKvorItem *Item)
{
    if (Item)
        for (TReflectorLink *r = Item->GetRootReflector(); r; r = r->Next())
            if (auto *form = dynamic_cast<TPrimaryForm *>(r->Window()))
                form->SetViewState(vsSHOULDUPDATE, true);
    UpdateMarkedViews();
}

void TReflexForm::SetSorted(bool Value)
{
    // Without a compare function there is no order to apply, so the request turns into false.
    // Setting true on a sorted window does not sort again, and setting false leaves the rows as
    // they stand.
    if (!OnCompareFunc)
        Value = false;
    if (Value == FSorted)
        return;
    if (Value && ReflexCount() >= 2)
        RunInUpdate([&] { SortRows(0, ReflexCount() - 1); });
    FSorted = Value;
}

int TReflexForm::CompareRows(TReflector *P, TReflector *Q)
{
    return OnCompareFunc ? OnCompareFunc(P, Q) : -1;
}

// Quicksort over the inclusive range L to R, which must hold valid rows. Rows 3, 1, 2 take 1 as
// pivot; 3 and 1 swap, i ends at 1 and j at 0, and the second call sorts 3, 2 into 2, 3. Equal
// rows may change their relative order.
void TReflexForm::SortRows(int L, int R)
{
    // Each pass ends once the scans meet; without a compare function every
    // comparison says "less", and the scans still stop at the range's end.
    int i = L;
    int j = R;
    TReflector *pivot = FReflexList[size_t((L + R) / 2)];
    do {
        while (i < R && CompareRows(FReflexList[size_t(i)], pivot) < 0)
            ++i;
        while (j > L && CompareRows(FReflexList[size_t(j)], pivot) > 0)
            --j;
        if (i <= j) {
            if (i != j && CompareRows(FReflexList[size_t(i)], FReflexList[size_t(j)]) != 0)
                std::swap(FReflexList[size_t(i)], FReflexList[size_t(j)]);
            ++i;
            --j;
        }
    } while (i <= j);
    if (L < j)
        SortRows(L, j);
    if (i < R)
        SortRows(i, R);
}

bool TReflexForm::HandleMessage(TMessage &M)
{
    switch (M.Msg) {
    case VmReflectorFreed: {
        // The row is in the middle of its destruction, so the pointer is only compared with the
        // entries, never followed.
        auto *r = reinterpret_cast<TReflector *>(M.LParam);
        const auto it = std::find(FReflexList.begin(), FReflexList.end(), r);
        if (it != FReflexList.end())
            RunInUpdate([&] { FReflexList.erase(std::find(FReflexList.begin(), FReflexList.end(), r)); });
        return true;
    }
    case VmRebuild:
    case VmRecalcOutput:
        Rebuild();
        return true;
    case VmExportToWord: {
        // The export mode outlives this call, so the former one is put back both on the normal
        // path and after an exception.
        const TExportMode saved = TPrimaryForm::GetExportMode();
        SetExportMode(emWord);
        FRestartExport = M.WParam != 0;
        bool ok = false;
        try {
            ok = ExportToWord(reinterpret_cast<IRTFExport *>(M.LParam));
        } catch (...) {
            SetExportMode(saved);
            throw;
        }
        SetExportMode(saved);
        M.Result = ok ? 0 : 1;
        return true;
    }
    case VmExportToExcel: {
        const TExportMode saved = TPrimaryForm::GetExportMode();
        SetExportMode(emExcel);
        bool ok = false;
        try {
            ok = ExportToExcel(reinterpret_cast<TCustomExcelExporter *>(M.LParam));
        } catch (...) {
            SetExportMode(saved);
            throw;
        }
        SetExportMode(saved);
        M.Result = ok ? 0 : 1;
        return true;
    }
    case VmFillExportInfo: {
        auto *info = reinterpret_cast<TExportInfoStruct *>(M.LParam);
        // The size is checked before anything is written, so the caller must have set it; any
        // other structure gets -1.
        if (info && info->Size == kExportInfoSize) {
            FillExportInfo(*info, nullptr, nullptr);
            FillExportParams(*info);
            M.Result = 0;
        } else {
            M.Result = -1;
        }
        return true;
    }
    case VmUpdateView:
        UpdateView(FormFromParam(M.LParam));
        return true;
    case VmGetItems: {
        auto *list = reinterpret_cast<std::vector<TKvorItem *> *>(M.LParam);
        if (list) {
            list->clear();
            // Rows of the same item count once, in row order: rows A, B, A give A, B.
            for (TReflector *r : FReflexList)
                if (TKvorItem *item = r ? r->GetItem() : nullptr)
                    if (std::find(list->begin(), list->end(), item) == list->end())
                        list->push_back(item);
        }
        return true;
    }
    default:
        return TPrimaryForm::HandleMessage(M);
    }
}

// ---- expand rules ----------------------------------------------------------------------

void TExpandList::CheckIndex(int I, const char *Place) const
{
    if (!(I >= 0 && I < Count()))
        throw EAssertionFailed(QStringLiteral("Assertion failed: %1").arg(QString::fromUtf8(Place)));
}

int TExpandList::Add(const TExpandRegRec &AItem)
{
    FList.push_back(std::make_unique<TExpandRegRec>(AItem));
    return Count() - 1;
}

void TExpandList::Insert(int I, const TExpandRegRec &AItem)
{
    KVOR_ASSERT(I >= 0 && I <= Count(), "TExpandList.Insert");
    FList.insert(FList.begin() + I, std::make_unique<TExpandRegRec>(AItem));
}

void TExpandList::Delete(int I)
{
    CheckIndex(I, "TExpandList.Delete");
    FList.erase(FList.begin() + I);
}

void TExpandList::Clear()
{
    for (int i = Count() - 1; i >= 0; --i)
        Delete(i);
}

int TExpandList::IndexOf(const TExpandRegRec &AItem) const
{
    for (int i = 0; i < Count(); ++i)
        if (FList[size_t(i)] && *FList[size_t(i)] == AItem)
            return i;
    return -1;
}

int TExpandList::IndexOfView(quint16 AView) const
{
    for (int i = 0; i < Count(); ++i)
        if (FList[size_t(i)] && FList[size_t(i)]->ViewType == AView)
            return i;
    return -1;
}

// Compares numbers, not the item itself, and ignores the view type: the first rule for the item in
// any view answers.
int TExpandList::IndexOfItem(TKvorItem *AItem) const
{
    if (!AItem)
        return -1;
    const qint16 family = AItem->GetFamilyNo();
    const qint16 group = AItem->GetGroupNo();
    const qint16 ident = AItem->GetIdentNo();
    for (int i = 0; i < Count(); ++i) {
        const TExpandRegRec *r = FList[size_t(i)].get();
        if (r && r->FamilyNo == family && r->GroupNo == group && r->IdentNo == ident)
            return i;
    }
    return -1;
}

const TExpandRegRec *TExpandList::Items(int I) const
{
    CheckIndex(I, "TExpandList.GetItems");
    return FList[size_t(I)].get();
}

void TExpandList::SetItems(int I, const TExpandRegRec *Value)
{
    CheckIndex(I, "TExpandList.SetItems");
    auto &slot = FList[size_t(I)];
    // Null empties the slot but keeps its place, so later indexes hold; this is why the searches
    // test for null.
    if (!Value)
        slot.reset();
    else if (slot)
        *slot = *Value;
    else
        slot = std::make_unique<TExpandRegRec>(*Value);
}

TExpandList &ExpandList()
{
    // Created at the first call, so rules may be registered from static initialisers in any order.
    static TExpandList list;
    return list;
}

// Key holds family, group and ident number in that order. A rule already present is skipped, so
// registering the standard set twice adds nothing.
void RegisterExpandRule(quint16 ViewType, std::initializer_list<int> Key)
{
    KVOR_ASSERT(Key.size() == 3, "RegisterExpandRule");
    const int *k = Key.begin();
    const TExpandRegRec rec{ViewType, qint16(k[0]), qint16(k[1]), qint16(k[2])};
    if (ExpandList().IndexOf(rec) < 0)
        ExpandList().Add(rec);
}

void ApplyExpandRules(TKvorItem *Item)
{
    if (!Item)
        return;
    // Earlier marks go first, so only the current rules count. Several may match: with the
    // standard rules, an item of family 1, group 2, ident 0 is expanded in view types 16 and 303.
    Item->ClearExpandList();
    const qint16 family = Item->GetFamilyNo();
    const qint16 group = Item->GetGroupNo();
    const qint16 ident = Item->GetIdentNo();
    const TExpandList &list = ExpandList();
    for (int i = 0; i < list.Count(); ++i) {
        const TExpandRegRec *r = list.Items(i);
        if (r && r->FamilyNo == family && r->GroupNo == group && r->IdentNo == ident)
            Item->SetExpandedIn(r->ViewType, true);
    }
}

void InstallExpandHook()
{
    // There is one global pointer: installing replaces whatever hook was there, and
    // RemoveExpandHook clears it whoever set it.
    ItemExpandHook = &ApplyExpandRules;
}

void RemoveExpandHook()
{
    ItemExpandHook = nullptr;
}

void RegisterStandardExpandRules()
{
    // Each entry reads view type, family, group, ident.
    static const TExpandRegRec rules[] = {
        {25, 22, 16, 0},  {25, 22, 32, 0},  {34, 31, 16, 0},  {34, 31, 32, 0},  {23, 21, 2, 1},
        {84, 1, 2, 1},    {85, 1, 2, 7},    {85, 1, 4, 33},   {68, 36, 2, 7},   {68, 36, 4, 33},
        {16, 1, 2, 0},    {16, 1, 4, 0},    {303, 1, 2, 0},   {303, 1, 4, 0},   {304, 1, 2, 7},
        {304, 1, 4, 33},  {324, 21, 2, 0},  {324, 21, 4, 0},  {326, 21, 2, 7},  {326, 21, 4, 33},
        {26, 21, 2, 7},   {26, 21, 4, 33},  {41, 24, 16, 0},  {41, 24, 32, 0},  {327, 21, 2, 1},
        {79, 9, 16, 0},   {79, 9, 32, 0},   {27, 21, 2, 0},   {27, 21, 4, 0},
    };
    for (const TExpandRegRec &r : rules)
        RegisterExpandRule(r.ViewType, {r.FamilyNo, r.GroupNo, r.IdentNo});
}

// ---- the standard export manager -------------------------------------------------------

void StandartBeforeFillTable(TExportManager *, IRTFTable *Table)
{
    if (Table)
        Table->SetFixedColWidth(0, 60);
}

std::unique_ptr<TExportManager> CreateStandartExportManager(TKvorObject *AOwner)
{
    auto &create = ExportServices().CreateExportManager;
    if (!create)
        return nullptr;
    std::unique_ptr<TExportManager> manager = create(AOwner);
    // Each manager made here gets the hook that fixes the width of table column 0.
    if (manager)
        manager->SetBeforeFillTable(&StandartBeforeFillTable);
    return manager;
}
