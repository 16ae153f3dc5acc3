/*
 * Splits the factors of a family's cost rows into a positive and a negative total. Parse links the
 * tree and then makes two storage rows outside the item list; CalcSumFactors fills them period by
 * period from GetSFactor of the leaf rows, so it needs Parse to have run. GetSumPlus and
 * GetSumMinus add up factors for one pair of periods on demand and leave the storage rows alone.
 * The rest supplies records of standard rows, creates rows by class name and swaps one row for
 * another in the tree and the list.
 */
#include "economics/EcoFamilies.h"

#include "core/Exceptions.h"
#include "economics/EcoConsts.h"
#include "economics/EcoItems.h"
#include "economics/OneDataItems.h"

#include <vector>

using namespace eco;

KVOR_DEFINE_OBJECT_CLASS(TEcoFamily, TTreeFamily)

namespace {

TEcoItemCreateStruct Def(qint16 Group, qint16 Ident, const char16_t *Name, std::initializer_list<TEcoFlag> Flags,
                         TVarExpenses InTotal, qint16 ParentGroup, qint16 ParentIdent, qint16 ImportFamily,
                         qint16 ImportGroup, qint16 ImportIdent, qint32 Order)
{
    TEcoItemCreateStruct r;
    r.ItemGroupNo = Group;
    r.ItemIdentNo = Ident;
    r.ItemName = QString::fromUtf16(Name);
    for (TEcoFlag flag : Flags)
        r.ItemEcoFlags.Include(flag);
    r.ItemInTotal = InTotal;
    r.ItemParentGroupNo = ParentGroup;
    r.ItemParentIdentNo = ParentIdent;
    r.ItemImportFamily = ImportFamily;
    r.ItemImportGroupNo = ImportGroup;
    r.ItemImportIdentNo = ImportIdent;
    r.ItemOrder = Order;
    return r;
}

} // namespace

std::span<const TEcoItemCreateStruct> EcoFamilyItemDefs()
{
    // Built on the first call and kept for the life of the program, so the returned span stays
    // valid. The keys (4, 46) and (4, 47) occur twice, once importing from the taxes family and
    // once as efTAX rows without an import, so a key alone does not pick a record.
    static const std::vector<TEcoItemCreateStruct> defs = {
        Def(6, 2, u"Затраты на оплату труда", {efSUBTOTAL, efSALARY, efNOSUM, efHASNATDATA}, meFORUNIT, 0, 0, 0, 0, 0,
            0),
        Def(6, 9, u"Начисления на ФОТ", {efSUBTOTAL, efONLYCOST, efTAX}, meFORUNIT, 0, 0, 0, 0, 0, 0),
        Def(2, 91, u"Затраты на материальные ресурсы", {efSUBTOTAL, efNODELETE, efMATRES}, veNONE, 2, 0, 0, 0, 0, 0),
        Def(0, 3, u"База для расчета НДС по работам, услугам", {}, meFORUNIT, 0, 0, 0, 0, 0, 0),
        Def(0, 100, u"Абсолютное изменение прибыли от основной деятельности", {efTOTAL, efONLYCOST}, meFORUNIT, 0, 0,
            0, 0, 0, 0),
        Def(4, 46, u"Налог на имущество", {efSUB, efNOEDIT, efNODELETE, efONLYCOST, efNONDS}, veNONE, 4, 35,
            kTaxesFamily, 48, 9, 10),
        Def(4, 47, u"Земельный налог", {efSUB, efNOEDIT, efNODELETE, efONLYCOST, efNONDS}, veNONE, 4, 35,
            kTaxesFamily, 48, 12, 11),
        Def(4, 46, u"Налог на имущество", {efNODELETE, efONLYCOST, efTAX, efNONDS}, veNONE, 4, 35, 0, 0, 0, 10),
        Def(4, 47, u"Земельный налог", {efNODELETE, efONLYCOST, efTAX, efNONDS}, veNONE, 4, 35, 0, 0, 0, 11),
    };
    return defs;
}

TEcoFamily::TEcoFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner) {}

TEcoFamily::~TEcoFamily()
{
    FPlus.reset();
    FMinus.reset();
}

void TEcoFamily::CreateFactorRows()
{
    // A second link of the family keeps the rows it made the first time.
    if (FPlus && FMinus)
        return;
    // The row gets the family as its owner but is taken off the item list at once, so loops over
    // GetItems do not meet it and the unique_ptr is what frees it.
    const auto make = [this](qint16 Ident) {
        auto row = std::make_unique<TAnlStorageItem>(this);
        row->SetIdentNo(Ident);
        RemoveItemFromList(row.get());
        return row;
    };
    if (!FPlus)
        FPlus = make(kFactorPlusIdent);
    if (!FMinus)
        FMinus = make(kFactorMinusIdent);
}

void TEcoFamily::Parse()
{
    TTreeFamily::Parse();
    CreateFactorRows();
}

TKvorItem *TEcoFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    // The base search cannot be relied on for rows outside the list. Until Parse has made them,
    // both keys fall through to it.
    if (AGroupNo == 0 && AIdentNo == kFactorPlusIdent && FPlus)
        return FPlus.get();
    if (AGroupNo == 0 && AIdentNo == kFactorMinusIdent && FMinus)
        return FMinus.get();
    return TTreeFamily::FindItemWord(AGroupNo, AIdentNo);
}

// Fills the two rows for the periods FromIndex, FromIndex + step and so on. With a step of 3,
// BaseIndex -1 compares period 9 with period 6, while BaseIndex 3 compares it with period 3.
void TEcoFamily::CalcSumFactors(int BaseIndex, int FromIndex, int ToIndex)
{
    KVOR_ASSERT(FPlus && FMinus, "TEcoFamily.CalcSumFactors");
    // A step below 1 would keep the loops from advancing.
    const int step = std::max(1, GetLookUpStep());
    for (int t = FromIndex; t <= ToIndex; t += step) {
        FPlus->SetSValue(t, Currency());
        FMinus->SetSValue(t, Currency());
    }
    const bool group6 = GetEntType() == etNONE || (GetIsPlan() && GetIsUnion());
    for (int i = 0; i < GetCount(); ++i) {
        // A parent is skipped because its children are counted themselves; adding both would
        // double the factor.
        auto *item = dynamic_cast<TCustomEcoItem *>(GetItems(i));
        if (!item || item->FlagSet(kFlagDeleted) || item->GetCount() > 0)
            continue;
        const qint16 g = item->GetGroupNo();
        if (g != 2 && g != 4 && !(g == 6 && group6))
            continue;
        for (int t = FromIndex; t <= ToIndex; t += step) {
            const Currency f = item->GetSFactor(t, BaseIndex < 0 ? t - step : BaseIndex);
            if (f > Currency())
                FPlus->SetSValue(t, FPlus->GetSValue(t) + f);
            else if (f < Currency())
                FMinus->SetSValue(t, FMinus->GetSValue(t) + f);
        }
    }
}

// The result keeps its sign, so the negative sum is zero or below. BaseIndex is used as given: a
// negative one does not mean the previous step here.
Currency TEcoFamily::SumFactors(int BaseIndex, int CurrentIndex, bool Positive)
{
    // Deleted rows count here and group 6 does not: the callers of these
    // sums rely on this filter, which differs from CalcSumFactors.
    Currency sum;
    for (int i = 0; i < GetCount(); ++i) {
        auto *item = dynamic_cast<TCustomEcoItem *>(GetItems(i));
        if (!item || item->GetCount() > 0 || (item->GetGroupNo() != 2 && item->GetGroupNo() != 4))
            continue;
        const Currency f = item->GetSFactor(CurrentIndex, BaseIndex);
        if (Positive ? f > Currency() : f < Currency())
            sum += f;
    }
    return sum;
}

Currency TEcoFamily::GetSumPlus(int BaseIndex, int CurrentIndex)
{
    return SumFactors(BaseIndex, CurrentIndex, true);
}

Currency TEcoFamily::GetSumMinus(int BaseIndex, int CurrentIndex)
{
    return SumFactors(BaseIndex, CurrentIndex, false);
}

void TEcoFamily::ChangedTimeRange(int nMonths)
{
    // A shift by 12 or -24 months leaves the rows as they are, one by 6 or 18 is passed on. The
    // family must do this itself because the rows are not among its items.
    if (nMonths % 12 == 0)
        return;
    for (TAnlStorageItem *row : {FPlus.get(), FMinus.get()})
        if (row)
            row->ChangedTimeRange(nMonths);
}

TKvorItem *TEcoFamily::CreateLikeStdItem(TEcoItemCreateStruct *P)
{
    KVOR_ASSERT(P != nullptr, "TEcoFamily.CreateLikeStdItem");
    TKvorItem *model = FindItemWord(4, 15);
    KVOR_ASSERT(model != nullptr, "TEcoFamily.CreateLikeStdItem");
    TKvorObject *made = CreateNewKvorObject(QString::fromLatin1(model->ClassName()));
    auto *item = dynamic_cast<TKvorItem *>(made);
    if (!item) {
        delete made;
        throw EAssertionFailed(QStringLiteral("Assertion failure (TEcoFamily.CreateLikeStdItem)"));
    }
    // CreateParam takes a void pointer and casts it back to TKvorCreateStruct, so the address
    // passed must be that of this base.
    item->CreateParam(static_cast<TKvorCreateStruct *>(P));
    return item;
}

TKvorItem *TEcoFamily::CreateRow(const QString &AClassName, const TEcoItemCreateStruct &Record)
{
    TKvorObject *made = CreateNewKvorObject(AClassName);
    auto *item = dynamic_cast<TKvorItem *>(made);
    if (!item) {
        delete made;
        throw EAssertionFailed(QStringLiteral("Assertion failure (%1.CreateRow %2)")
                                   .arg(QLatin1StringView(ClassName()), AClassName));
    }
    // CreateParam wants a writable record; the copy keeps the caller's constant one unchanged.
    TEcoItemCreateStruct record = Record;
    item->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    return item;
}

void ReplaceRowWith(TFamily *Family, TKvorItem *Item, TKvorItem *Made)
{
    // The values of the fields both classes keep.
    const int columns = Family->GetRange() + 1;
    if (Item->HasMatrix() && Made->HasMatrix() && Item->MatrixColumns() == columns &&
        Made->MatrixColumns() == columns) {
        // Fields lie one after another, each a run of columns. With a range of 12, an Item of 3
        // fields and a Made of 5, the buffer has 65 cells: the first 39 are copied and the other
        // 26 stay zero.
        std::vector<Currency> data(size_t(Made->MatrixFields()) * size_t(columns));
        const size_t common = size_t(std::min(Item->MatrixFields(), Made->MatrixFields())) * size_t(columns);
        std::copy(Item->MatrixData(), Item->MatrixData() + common, data.begin());
        Made->FillData(data.data(), qint64(data.size() * sizeof(Currency)), true);
    }
    // Runs backwards because SetParent takes the child out of Item's list. Children that Item
    // merely lists but does not parent stay with their own parent.
    for (int i = Item->GetCount() - 1; i >= 0; --i)
        if (auto *child = dynamic_cast<TKvorItem *>(Item->GetItems(i)); child && child->GetParent() == Item)
            child->SetParent(Made);
    // The new row joins the parent before the old one leaves it: a parent
    // left without children would hand its values to its next first child.
    if (TKvorItem *parent = Item->GetParent()) {
        Made->SetParent(parent);
        parent->Move(parent->IndexOf(Made), parent->IndexOf(Item));
        Item->SetParent(nullptr);
    }
    // Item must still be in the list here, since its index is the place Made takes; it is freed
    // last.
    Family->Move(Family->IndexOf(Made), Family->IndexOf(Item));
    delete Item;
}
