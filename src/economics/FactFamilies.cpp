#include "economics/FactFamilies.h"

#include "core/Exceptions.h"
#include "core/MessageService.h"
#include "core/StreamFormat.h"
#include "economics/EcoConsts.h"
#include "economics/FactEcoItems.h"
#include "economics/FactVarExpenses.h"
#include "economics/GainItems.h"
#include "economics/OneDataItems.h"
#include "economics/PlanExpensesFamilies.h"

#include <functional>

using namespace eco;
using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TFactExpensesFamily, TEcoFamily)

namespace {

constexpr quint16 kInfoHasUserRows = 663;

TKvorItem *Required(TKvorItem *Row, const char *Place)
{
    if (!Row)
        throw EAssertionFailed(QStringLiteral("Assertion failure (%1)").arg(QLatin1StringView(Place)));
    return Row;
}

// Whether the subtree of Row holds a user row; salary subtrees are skipped
// unless Salary is set.
bool HasUserRow(TKvorItem *Row, bool Salary)
{
    for (int i = 0; i < Row->GetCount(); ++i) {
        auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(i));
        if (!child || child->GetParent() != Row || (!Salary && child->EcoFlagSet(efSALARY)))
            continue;
        if (child->GetIdentNo() > 255 || HasUserRow(child, Salary))
            return true;
    }
    return false;
}

// Whether every leaf below Row is already in the join list.
bool ChildrenInJoinList(TKvorItem *Row, std::vector<TTwoItemStruct> *List)
{
    for (int i = 0; i < Row->GetCount(); ++i) {
        auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(i));
        if (!child || child->GetParent() != Row)
            continue;
        qint16 g = 0, id = 0;
        if (child->GetCount() > 0 ? !ChildrenInJoinList(child, List)
                                  : !SearchInList(List, child->GetGroupNo(), child->GetIdentNo(), g, id))
            return false;
    }
    return true;
}

} // namespace

// ---- construction ------------------------------------------------------------------------------

TFactExpensesFamily::TFactExpensesFamily(TKvorHostObject *AOwner) : TEcoFamily(AOwner)
{
    FIdentNo = kFactCostsFamily;
    FPriority = 101;
    CreateStandardItems();
}

TFactExpensesFamily::~TFactExpensesFamily()
{
    // The main profit only refers to its rows, one of another family. (The
    // profit family, which lists the root too, evaluates and goes first.)
    while (FMainProfit && FMainProfit->GetCount() > 0)
        FMainProfit->RemoveFromList(FMainProfit->GetItems(FMainProfit->GetCount() - 1));
    FMainProfit.reset();
    FDifference.reset();
    FReportCost.reset();
    // The salary total and payroll charges only list rows that have places of
    // their own in the tree: those leave the lists before the family frees them.
    for (TKvorItem *total : {FSalaryTotal, FSalaryTax})
        for (int i = total ? total->GetCount() - 1 : -1; i >= 0; --i)
            if (auto *row = dynamic_cast<TKvorItem *>(total->GetItems(i)); row && row->GetParent() != total)
                total->RemoveFromList(row);
}

bool TFactExpensesFamily::CostingKind()
{
    const TCalcType kind = GetEntType();
    return kind == etPRODUCTION || kind == etAGRO;
}

TKvorItem *TFactExpensesFamily::CreateRow(const QString &AClassName, const TEcoItemCreateStruct &Record)
{
    TKvorObject *made = CreateNewKvorObject(AClassName);
    auto *item = dynamic_cast<TKvorItem *>(made);
    if (!item) {
        delete made;
        throw EAssertionFailed(QStringLiteral("Assertion failure (%1.CreateRow %2)")
                                   .arg(QLatin1StringView(ClassName()), AClassName));
    }
    TEcoItemCreateStruct record = Record;
    item->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    return item;
}

void TFactExpensesFamily::CreateStandardItems()
{
    const auto outside = [&](auto *Row, TEcoItemCreateStruct Record) {
        KVOR_ASSERT(Row != nullptr, "TFactExpensesFamily.CreateStandardItems");
        RemoveItemFromList(Row);
        Row->CreateParam(static_cast<TKvorCreateStruct *>(&Record));
    };
    TEcoItemCreateStruct cost = EcoRecord(0, 4, u"Полная себестоимость по отчету"_s, {efNOEDIT, efNODELETE});
    cost.ItemImportFamily = 109;
    cost.ItemImportGroupNo = GetProjectType() == ptFactMP ? 111 : 11;
    cost.ItemImportIdentNo = 200;
    FReportCost = std::make_unique<TFactImportItem>(this);
    outside(FReportCost.get(), cost);
    if (!CostingKind()) {
        TEcoItemCreateStruct difference = EcoRecord(0, 6, u"Разница"_s, {efNOEDIT, efNODELETE});
        difference.ItemImportFamily = kFactCostsFamily;
        difference.ItemImportGroupNo = 6;
        difference.ItemImportIdentNo = 0;
        FDifference = std::make_unique<TFactDifferenceItem>(this);
        outside(FDifference.get(), difference);
    }
    FMainProfit = std::make_unique<TOneDataEcoItem>(this);
    outside(FMainProfit.get(),
            EcoRecord(0, 100, u"Абсолютное изменение прибыли от основной деятельности"_s, {efTOTAL, efONLYCOST}));
}

// ---- linking --------------------------------------------------------------------------------------

void TFactExpensesFamily::InitRootItem()
{
    FRootItem = dynamic_cast<TCustomEcoItem *>(TreeRow(6, 0));
    KVOR_ASSERT(FRootItem != nullptr, "TFactExpensesFamily.InitRootItem");

    FSalaryTotal = TreeRow(6, 2);
    if (!FSalaryTotal)
        FSalaryTotal = CreateRow(u"TFactExpensesItem"_s,
                                 EcoRecord(6, 2, u"Затраты на оплату труда"_s,
                                           {efSUBTOTAL, efSALARY, efNOSUM, efHASNATDATA}));
    TKvorItem *salary = Required(TreeRow(kDirectGroup, kSalaryIdent), "TFactExpensesFamily.InitStandardItems");
    TKvorItem *overhead = Required(TreeRow(kIndirectGroup, 33), "TFactExpensesFamily.InitStandardItems");
    for (TKvorItem *row : {salary, overhead})
        if (FSalaryTotal->IndexOf(row) < 0)
            FSalaryTotal->Add(row);
    if (TKvorObject *project = GetProject())
        project->SetInTotal(salary->GetInTotal());
    FSalaryTotal->Init(nullptr);

    FSalaryTax = TreeRow(6, 9);
    if (!FSalaryTax)
        FSalaryTax = CreateRow(CostingKind() ? u"TEcoItem"_s : u"TFactOneDataCostItem"_s,
                               EcoRecord(6, 9, u"Начисления на ФОТ"_s, {efSUBTOTAL, efONLYCOST, efTAX}));
    for (auto [group, ident] : {std::pair{qint16(2), qint16(27)}, std::pair{qint16(4), qint16(9)}})
        if (TKvorItem *row = TreeRow(group, ident); row && FSalaryTax->IndexOf(row) < 0)
            FSalaryTax->Add(row);
    FSalaryTax->Init(nullptr);

    if (!TreeRow(kIndirectGroup, 47))
        for (auto [ident, name, order] : {std::tuple{qint16(46), u"Налог на имущество"_s, 10},
                                          std::tuple{qint16(47), u"Земельный налог"_s, 11}}) {
            TEcoItemCreateStruct record = EcoRecord(4, ident, name, {efNODELETE, efONLYCOST, efTAX, efNONDS}, 4, 35,
                                                    order);
            record.ItemInTotal = veNONE;
            TKvorItem *row = CreateLikeStdItem(&record);
            KVOR_ASSERT(row != nullptr, "TFactExpensesFamily.InitRootItem");
            row->SetEcoFlags(TEcoFlags{efDELETED}, true);
        }

    KVOR_ASSERT(FReportCost != nullptr, "TFactExpensesFamily.InitRootItem");
    FReportCost->Init(nullptr);
    // The full cost by report is the cost of sales of the reported income
    // statement; it is taken first whenever the family evaluates.
    FReportCost->SetOnEvaluate(DoEvaluateImport);
    if (FDifference)
        FDifference->Init(nullptr);

    auto *gain = dynamic_cast<TKvorItem *>(GetGainItem());
    KVOR_ASSERT(gain != nullptr, "TFactExpensesFamily.InitRootItem");
    while (FMainProfit->GetCount() > 0)
        FMainProfit->RemoveFromList(FMainProfit->GetItems(FMainProfit->GetCount() - 1));
    FMainProfit->Add(gain);
    FMainProfit->Add(FRootItem);
    FMainProfit->Init(nullptr);

    if (TKvorItem *transport = TreeRow(kIndirectGroup, 22))
        transport->SetIdentNo(GetNextUserIdent(kIndirectGroup));
}

void TFactExpensesFamily::Parse()
{
    RunInUpdate([&] {
        InitRootItem();
        TEcoFamily::Parse();
    });
    const TCalcType kind = GetEntType();
    if (kind != etPRODUCTION && kind != etTRADE && kind != etAGRO && !TreeRow(kDirectGroup, 91))
        if (TKvorItem *materials = TreeRow(kDirectGroup, 1)) {
            materials->SetIdentNo(91);
            for (int i = 0; i < materials->GetCount(); ++i)
                if (auto *child = dynamic_cast<TKvorItem *>(materials->GetItems(i)); child && child->GetParent() == materials)
                    child->SetParentIdentNo(91);
        }
    if (kind != etTRADE)
        if (auto *profit = dynamic_cast<TKvorItem *>(SearchObject(kFactProfitFamily, 128, 1));
            profit && FRootItem && profit->IndexOf(FRootItem) < 0)
            profit->Add(FRootItem);
}

// ---- evaluation ----------------------------------------------------------------------------------

void TFactExpensesFamily::Evaluate(int FromIndex, int ToIndex)
{
    if (GetInUse())
        SetModified(true);
    if (!GetModified())
        return;
    const int from = FromIndex == 0 ? 1 : FromIndex;
    const int to = ToIndex == -1 ? from : ToIndex;
    KVOR_ASSERT(FRootItem != nullptr, "TFactExpensesFamily.Evaluate");
    RunInUpdate([&] {
        FReportCost->Evaluate(from, to);
        if (FRootItem->GetModified() || GetInUse())
            for (TKvorItem *row : {static_cast<TKvorItem *>(FRootItem), FSalaryTotal, FSalaryTax})
                if (row)
                    row->Evaluate(from, to);
        if (FDifference)
            FDifference->Evaluate(from, to);
        if (GetEntType() == etSERVICE && !GetOnlyInput()) {
            auto *gain = dynamic_cast<TGainItem *>(GetGainItem());
            KVOR_ASSERT(gain != nullptr, "TFactExpensesFamily.Evaluate");
            gain->CalcCostRealize(from, to);
        }
        FMainProfit->Evaluate(from, to);
    });
    SetModified(false);
}

void TFactExpensesFamily::Reorder(int &Index)
{
    KVOR_ASSERT(FRootItem != nullptr, "TFactExpensesFamily.Reorder");
    FRootItem->Reorder(Index);
}

// ---- questions --------------------------------------------------------------------------------

TKvorItem *TFactExpensesFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    TKvorItem *special = nullptr;
    if (AGroupNo == 0)
        switch (AIdentNo) {
        case 2: special = FSalaryTotal; break;
        case 4: special = FReportCost.get(); break;
        case 6: special = FDifference.get(); break;
        case 100: special = FMainProfit.get(); break;
        default: break;
        }
    else if (AGroupNo == kIndirectGroup && AIdentNo == 49)
        return GetEntType() == etTRADE ? nullptr : TEcoFamily::FindItemWord(kIndirectGroup, 9);
    return special ? special : TEcoFamily::FindItemWord(AGroupNo, AIdentNo);
}

quint16 TFactExpensesFamily::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    if (Code != kInfoHasUserRows)
        return TEcoFamily::GetInfo(Dst, Code, I, J);
    TKvorItem *row = FindItemWord(qint16(I), qint16(J));
    if (!row)
        return 0;
    const bool salary = I == 0 ? J == 2 : (I == 6 && J == 2);
    Dst.Ref<bool>("TFactExpensesFamily.GetInfo") = HasUserRow(row, salary);
    return Code;
}

int TFactExpensesFamily::DoGetRowCount()
{
    return GetLoading() ? 0 : GetCount();
}

TKvorObject *TFactExpensesFamily::DoGetCostPriceItem()
{
    return FRootItem;
}

TKvorObject *TFactExpensesFamily::DoGetSumCostItem()
{
    return FRootItem;
}

void TFactExpensesFamily::DoSetModified(bool Value)
{
    TEcoFamily::DoSetModified(Value);
    if (!Value)
        SetChildrenModified(false);
}

TFamilyNumbers TFactExpensesFamily::GetWatchedFamilies()
{
    TFamilyNumbers numbers;
    numbers.Include(quint8(kFactGainFamily));
    numbers.Include(quint8(105));
    return numbers;
}

void TFactExpensesFamily::SetTaxInMainCost(qint16 AIdent, bool Current, bool Value)
{
    TKvorItem *row = TreeRow(kIndirectGroup, AIdent);
    if (Current == Value || !row)
        return;
    row->SetEcoFlags(TEcoFlags{efDELETED}, !Value);
    if (!Value)
        row->ClearFields();
    SetModified(true);
}

void TFactExpensesFamily::SetPropertyTaxInMainCost(bool Value)
{
    TKvorObject *project = GetProject();
    SetTaxInMainCost(46, project && project->GetPropertyTaxInMainCost(), Value);
}

void TFactExpensesFamily::SetLandTaxInMainCost(bool Value)
{
    TKvorObject *project = GetProject();
    SetTaxInMainCost(47, project && project->GetLandTaxInMainCost(), Value);
}

// ---- union join --------------------------------------------------------------------------------

bool TFactExpensesFamily::CanJoinData(TKvorObject *P, bool Exactly)
{
    const TCalcType kind = GetEntType();
    if (kind != etPRODUCTION && kind != etSERVICE && kind != etAGRO)
        return true;
    KVOR_ASSERT(P != nullptr, "TFactExpensesFamily.CanJoinData");
    TKvorItem *direct = TreeRow(kDirectGroup, 0);
    for (int i = 0; direct && i < direct->GetCount(); ++i) {
        auto *group = dynamic_cast<TKvorItem *>(direct->GetItems(i));
        if (!group || group->GetParent() != direct || (group->GetIdentNo() != 7 && group->GetIdentNo() != 51) ||
            group->GetDeleted() || group->GetCount() == 0)
            continue;
        if (!group->CanJoinData(P, Exactly)) {
            ShowWarningFmt(u"Невозможно перенести данные в выбранный вариант из-за несоответствия способов "
                           u"занесения затрат для статей группы \"%s\"."_s,
                           {group->GetName()});
            return false;
        }
    }
    return true;
}

void TFactExpensesFamily::JoinTo(TJoinStruct *P)
{
    KVOR_ASSERT(P != nullptr, "TFamily.JoinTo");
    auto *dest = dynamic_cast<TFamily *>(P->Dest);
    if (!dest || dest->KvorClassType() != KvorClassType())
        throw EDataObjError(u"Не совпадают типы семейства источника и приемника"_s);
    const auto *join = P->Field1 == TFactCostsJoinStruct::kTag ? static_cast<const TFactCostsJoinStruct *>(P) : nullptr;
    KVOR_ASSERT(join != nullptr && join->JoinList != nullptr, "DoJoinItemTo");
    // Parents before children: a user group of the union exists before its rows look for it.
    const std::function<void(TKvorItem *)> visit = [&](TKvorItem *Row) {
        DoJoinItemTo(Row, *join);
        for (int i = 0; i < Row->GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(i)); child && child->GetParent() == Row)
                visit(child);
    };
    for (int i = 0; i < GetCount(); ++i)
        if (auto *row = dynamic_cast<TKvorItem *>(GetItems(i)); row && !row->GetParent())
            visit(row);
}

void TFactExpensesFamily::DoJoinItemTo(TKvorItem *Row, const TFactCostsJoinStruct &P)
{
    auto *eco = dynamic_cast<TCustomEcoItem *>(Row);
    if (!eco || Row->GetIdentNo() == 0 || !eco->BelongsTo(6) || (Row->IsSystemItem() && Row->GetCount() > 0) ||
        Row->EcoFlagSet(efSUBSUBTOTAL) || Row->GetDeleted())
        return;
    TFactCostsJoinStruct copy = P;
    auto *dest = dynamic_cast<TFamily *>(copy.Dest);
    KVOR_ASSERT(dest != nullptr, "DoJoinItemTo");
    std::vector<TTwoItemStruct> *list = copy.JoinList;
    const qint16 group = Row->GetGroupNo();
    const qint16 parentIdent = Row->GetParentIdentNo();
    const bool materialRow = group == kDirectGroup && ((parentIdent >= 1 && parentIdent <= 7) || parentIdent == 91);
    qint16 dstGroup = group, dstIdent = Row->GetIdentNo();
    if (!Row->IsSystemItem() || materialRow) {
        const bool found = SearchInList(list, group, Row->GetIdentNo(), dstGroup, dstIdent);
        if (Row->GetCount() > 0 && (found || ChildrenInJoinList(Row, list)))
            return;
        if (!found) {
            TEcoItemCreateStruct record;
            KvorInitEcoItemCreateStruct(&record);
            Row->AskParam(static_cast<TKvorCreateStruct *>(&record));
            record.ItemIdentNo = dest->GetNextUserIdent(group);
            TKvorObject *made = dest->CreateNewKvorObject(QString::fromLatin1(Row->ClassName()));
            auto *added = dynamic_cast<TKvorItem *>(made);
            if (!added) {
                delete made;
                throw EAssertionFailed(u"Assertion failure (DoJoinItemTo)"_s);
            }
            added->CreateParam(static_cast<TKvorCreateStruct *>(&record));
            if (Row->EcoFlagSet(efMATRES) && Row->GetUnitCode() > 0)
                added->SetUnitCode(Row->GetUnitCode());
            TKvorItem *parent = Row->GetParent();
            TKvorItem *destParent = nullptr;
            if (!parent || parent->IsSystemItem()) {
                destParent = dest->FindItemWord(record.ItemParentGroupNo, record.ItemParentIdentNo);
                if (!destParent)
                    return;
                destParent->SetEcoFlags(TEcoFlags{efDELETED}, false);
            } else {
                qint16 pg = 0, pi = 0;
                destParent = SearchInList(list, parent->GetGroupNo(), parent->GetIdentNo(), pg, pi)
                                 ? dest->FindItemWord(pg, pi)
                                 : dest->FindItemWord(parent->GetParentGroupNo(), parent->GetParentIdentNo());
                KVOR_ASSERT(destParent != nullptr, "DoJoinItemTo");
            }
            added->SetParentGroupNo(destParent->GetGroupNo());
            added->SetParentIdentNo(destParent->GetIdentNo());
            added->SetParent(destParent);
            dstGroup = added->GetGroupNo();
            dstIdent = added->GetIdentNo();
            if (Row->GetCount() > 0)
                list->push_back({group, Row->GetIdentNo(), dstGroup, dstIdent});
        }
    }
    copy.Dest = dest->FindItemWord(dstGroup, dstIdent);
    if (copy.Dest)
        Row->JoinTo(&copy);
}

// ---- files of older forms ------------------------------------------------------------------------

TKvorItem *TFactExpensesFamily::ReplaceRow(TKvorItem *Row, const QString &AClassName, const TEcoItemCreateStruct &Record)
{
    TKvorItem *made = CreateRow(AClassName, Record);
    const bool material = Record.ItemEcoFlags.Contains(efMATRES);
    made->RunInUpdate([&] {
        for (int t = 1; t <= GetRange(); ++t) {
            const Currency s = ItemData(Row, t, kKindS);
            made->SetData(s, t, kKindS);
            if (material)
                made->SetData(s, t, 4);
        }
    });
    Move(IndexOf(made), IndexOf(Row));
    delete Row;
    return made;
}

void TFactExpensesFamily::UpgradeAgroRows()
{
    RunInUpdate([&] {
        for (int i = GetCount() - 1; i >= 0; --i) {
            auto *row = dynamic_cast<TKvorItem *>(GetItems(i));
            if (!row)
                continue;
            TEcoItemCreateStruct record;
            KvorInitEcoItemCreateStruct(&record);
            row->AskParam(static_cast<TKvorCreateStruct *>(&record));
            const qint16 group = record.ItemGroupNo, ident = record.ItemIdentNo, parent = record.ItemParentIdentNo;
            QString target;
            if (group == kDirectGroup && (ident == 1 || ident == 91)) {
                target = u"TFactSumMatExpensesItem"_s;
                record.ItemIdentNo = 91;
                record.ItemEcoFlags = TEcoFlags{efSUBTOTAL, efNOEDIT, efNODELETE, efMATRES};
            } else if (group == kDirectGroup && (parent == 1 || parent == 91)) {
                target = u"TFactMaterialExpensesItem"_s;
                record.ItemParentIdentNo = 1;
                record.ItemEcoFlags = TEcoFlags{efMATRES, efHASNATDATA};
            } else if (group == kDirectGroup && (ident == 7 || ident == 51)) {
                target = u"TFactSumVarExpenseItem"_s;
            } else if (group == kDirectGroup && (parent == 7 || parent == 51)) {
                target = u"TFactVarExpenseItem"_s;
            } else if (QLatin1StringView(row->ClassName()) == QLatin1StringView("TFactOneDataCostItem")) {
                target = u"TEcoItem"_s;
            }
            if (!target.isEmpty())
                ReplaceRow(row, target, record);
        }
    });
    static const QString kNames[] = {u"Сырье и материалы"_s, u"Прочие материальные затраты"_s,
                                     u"Покупные и компл. изд-я"_s, u"Топливо"_s, u"Энергия"_s};
    for (qint16 ident = 1; ident <= 5; ++ident) {
        TEcoItemCreateStruct record = EcoRecord(2, ident, kNames[ident - 1], {efSUBSUBTOTAL, efMATRES, efHASNATDATA},
                                                2, 91, ident + 1);
        record.ItemInTotal = meINTOTAL;
        TKvorItem *row = CreateRow(u"TFactSumMatExpensesItem"_s, record);
        if (ident > 1)
            row->SetEcoFlags(TEcoFlags{efDELETED}, true);
    }
}

void TFactExpensesFamily::LoadTailFromStream(TStream &Stream)
{
    TEcoFamily::LoadTailFromStream(Stream);
    UpgradeFromVersion(ReadingFormatVersion());
}

void TFactExpensesFamily::UpgradeFromVersion(int Version)
{
    const int version = Version;
    if (version < 14) {
        TKvorItem *model = Required(TreeRow(kIndirectGroup, 22), "TFactExpensesFamily.LoadTailFromStream");
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        model->AskParam(static_cast<TKvorCreateStruct *>(&record));
        record.ItemIdentNo = 25;
        record.ItemName = u"Транспортный налог"_s;
        CreateRow(QString::fromLatin1(model->ClassName()), record);
    }
    if (GetEntType() == etAGRO && version < 31)
        UpgradeAgroRows();
}

void RegisterFactFamilyClasses()
{
    RegisterKvorClass(&TFactExpensesFamily::ClassInfo);
}
