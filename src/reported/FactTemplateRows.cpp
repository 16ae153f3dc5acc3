/*
 * Fills the reported sections of a template with their fixed rows and then with sample rows for
 * the user. A row is placed by numbers, its own pair and its parent's, so a parent has to be
 * listed before the rows under it. The builders first test the family's class and look for rows
 * already there; a null family or one of another section is left unchanged. FillFactSampleRows
 * hangs its rows under those the other builders make, so it has to run after them.
 */
#include "reported/FactTemplateRows.h"

#include "core/Exceptions.h"
#include "core/KvorItems.h"
#include "core/KvorTypes.h"
#include "economics/EcoConsts.h"
#include "economics/CostItems.h"
#include "economics/FactFamilies.h"
#include "economics/PlanExpensesFamilies.h"
#include "reported/FactGainFamily.h"
#include "reported/FactGoodsFamily.h"
#include "reported/FactProfitFamily.h"
#include "reported/FactTradeFamily.h"

#include <initializer_list>

using namespace Qt::StringLiterals;
using namespace eco;

namespace {

// The rows of a list in their order.
void MakeRows(TFamily *Family, std::initializer_list<TTemplateRow> Rows)
{
    // The order counts from 1 through one list, across parents, and starts over with the next
    // call: the fifth row gets 5 even if it is the first under its parent. Rows are made one by
    // one, so each can find a parent listed above it.
    qint32 order = 0;
    for (TTemplateRow row : Rows) {
        row.Order = ++order;
        MakeTemplateRows(Family, {row});
    }
}

// A kind of products, services or goods under the revenue root (1, 0).
template <class R>
void MakeSampleKind(TFamily *Family, const QString &ClassName, const QString &Name, R &Record)
{
    // The caller initialises the record and sets the product or goods id; here the fields common
    // to both are filled. The parent (1, 0) must exist already, and the caller also checks that
    // (1, kFirstUserIdent) is free.
    Record.ItemGroupNo = 1;
    Record.ItemIdentNo = kFirstUserIdent;
    Record.ItemName = Name;
    Record.ItemFlags = TEcoFlags{efHASNATDATA};
    Record.ItemParentGroupNo = 1;
    Record.ItemParentIdentNo = 0;
    Record.ItemUnitCode = -1;
    Record.ItemOrder = 10;
    TKvorObject *made = Family->CreateNewKvorObject(ClassName);
    auto *row = dynamic_cast<TKvorItem *>(made);
    // An object that is not an item is deleted before the throw, as nothing here would hold it
    // afterwards.
    if (!row) {
        delete made;
        throw EAssertionFailed(u"Assertion failure (FillFactSampleRows %1)"_s.arg(ClassName));
    }
    row->CreateParam(static_cast<TKvorCreateStruct *>(&Record));
}

} // namespace

void FillFactGainRoot(TFamily *Family)
{
    // The qualified call asks TFamily's own search and passes by an override such as
    // TFactTradeFamily's, which answers some numbers with another row. That matters here, where
    // the question is whether the row itself is in the list.
    if (!dynamic_cast<TFactGainFamily *>(Family) || Family->TFamily::FindItemWord(1, 0))
        return;
    // The goods total sums the money of its kinds of goods, never their quantities.
    if (dynamic_cast<TFactGoodsFamily *>(Family))
        MakeRows(Family, {{u"TFactGoodsItem", 1, 0, u"Выручка от реализации товаров", {efTOTAL}, 0, 0}});
    else
        MakeRows(Family, {{u"TFactGainItem", 1, 0, u"Выручка от реализации", {efTOTAL, efHASNATDATA}, 0, 0}});
}

void FillFactProfitRows(TFamily *Family)
{
    // The root (128, 0) speaks for the whole set: if it is there, a missing row below it is not
    // added.
    if (!dynamic_cast<TFactProfitFamily *>(Family) || Family->TFamily::FindItemWord(128, 0))
        return;
    MakeRows(Family, {
        {u"TEcoItem", 128, 0, u"Прибыль (убыток) до налогообложения", {efTOTAL, efNOEDIT, efNODELETE}, 0, 0},
        {u"TEcoItem", 128, 1, u"Прибыль (убыток) от продаж", {efSUBTOTAL, efNOEDIT, efNODELETE}, 128, 0},
        {u"TEcoItem", 4096, 0, u"Прочая деятельность", {efSUBTOTAL, efNODELETE}, 128, 0},
    });
    // This list starts its own count, so (64, 1) gets order 1 although two rows under the same
    // parent were made before it.
    if (Family->GetProjectType() == ptFactMP)
        MakeRows(Family, {{u"TEcoItem", 64, 1, u"Прочие доходы и расходы", {efNODELETE}, 128, 0}});
}

void FillFactCostRows(TFamily *Family)
{
    auto *costs = dynamic_cast<TFactExpensesFamily *>(Family);
    if (!costs || Family->TFamily::FindItemWord(6, 0))
        return;
    // A trade family is a TFactExpensesFamily too, so it passes the test above and has to be told
    // apart before the general tree is built. Its social charges and depreciation keep the numbers
    // (4, 9) and (4, 15) but hang under (6, 1), as there is no (4, 0) row.
    // TFactTradeFamily.InitRootItem asserts that (6, 1) and (6, 2) exist.
    if (dynamic_cast<TFactTradeFamily *>(Family)) {
        // The full cost of the goods sold over the distribution costs.
        MakeRows(Family, {
            {u"TFactOneDataCostItem", 6, 0, u"Полная себестоимость реализованных товаров",
             {efTOTAL, efNEGATIVE, efONLYCOST, efONLYSUM}, 0, 0},
            {u"TFactOneDataCostItem", 6, 1, u"Издержки обращения", {efTOTAL, efNOEDIT, efNODELETE, efONLYCOST}, 6, 0},
            {u"TFactOneDataCostItem", 6, 2, u"Расходы на оплату труда", {efSALARY, efONLYCOST, efNODELETE}, 6, 1},
            {u"TFactOneDataCostItem", 4, 9, u"Отчисления на социальные нужды", {efONLYCOST, efNODELETE}, 6, 1},
            {u"TFactOneDataCostItem", 4, 15, u"Амортизация", {efONLYCOST, efNODELETE}, 6, 1},
        });
        return;
    }
    // The costs count against the revenue in the sales result.
    MakeRows(Family, {
        {u"TFactExpensesItem", 6, 0, u"Себестоимость продаж", {efTOTAL, efNEGATIVE, efNOEDIT, efNODELETE}, 0, 0},
        {u"TFactExpensesItem", 2, 0, u"Прямые затраты", {efSUBTOTAL, efNOEDIT, efNODELETE}, 6, 0},
        {u"TFactSumVarExpenseItem", 2, 7, u"Оплата труда производственного персонала",
         {efSUBSUBTOTAL, efSALARY, efHASNATDATA, efNODELETE}, 2, 0},
        {u"TFactExpensesItem", 2, 27, u"Отчисления на социальные нужды", {efHASNATDATA, efNODELETE}, 2, 0},
        {u"TFactSumVarExpenseItem", 2, 51, u"Прочие переменные затраты", {efSUBSUBTOTAL, efONLYCOST, efNODELETE}, 2,
         0},
    });
    // The row's own number and its import number differ: it is (2, 27) in the tree and carries (2,
    // 7) for the import, while (2, 7) in this tree is the production payroll. Using one number for
    // the other would reach a different row.
    if (TKvorItem *charges = Family->TFamily::FindItemWord(2, 27)) {
        charges->SetImportGroupNo(2);
        charges->SetImportIdentNo(7);
    }
    // Material groups are made for production and agriculture; the other kinds keep direct costs
    // of payroll, charges and other variable costs.
    const TCalcType kind = Family->GetEntType();
    if (kind == etPRODUCTION || kind == etAGRO)
        MakeRows(Family, {
            {u"TFactSumMatExpensesItem", 2, 1, u"Сырье и материалы", {efSUBSUBTOTAL, efMATRES, efHASNATDATA}, 2, 0},
            {u"TFactSumMatExpensesItem", 2, 3, u"Покупные изделия и полуфабрикаты",
             {efSUBSUBTOTAL, efMATRES, efHASNATDATA}, 2, 0},
            {u"TFactSumMatExpensesItem", 2, 4, u"Топливо", {efSUBSUBTOTAL, efMATRES, efHASNATDATA}, 2, 0},
            {u"TFactSumMatExpensesItem", 2, 5, u"Энергия", {efSUBSUBTOTAL, efMATRES, efHASNATDATA}, 2, 0},
        });
    MakeRows(Family, {
        {u"TFactExpensesItem", 4, 0, u"Косвенные затраты", {efSUBTOTAL, efNOEDIT, efNODELETE}, 6, 0},
        {u"TFactExpensesItem", 4, 9, u"Отчисления на социальные нужды", {efONLYCOST, efNODELETE}, 4, 0},
        {u"TFactExpensesItem", 4, 15, u"Амортизация", {efONLYCOST, efNODELETE}, 4, 0},
        {u"TFactExpensesItem", 4, 33, u"ФЗП АУП и вспомогательных рабочих", {efSALARY, efNOSUM, efHASNATDATA, efNODELETE},
         4, 0},
        {u"TFactExpensesItem", 4, 35, u"Налоги в составе себестоимости", {efONLYCOST, efNODELETE}, 4, 0},
    });
}

void FillFactSampleRows(TFamily *Family)
{
    // Project type ptFactMP gets no samples, though FillFactProfitRows does serve it.
    if (!Family || Family->GetProjectType() != ptFact)
        return;
    const TCalcType kind = Family->GetEntType();
    const bool production = kind == etPRODUCTION || kind == etAGRO;
    if (!production && kind != etSERVICE && kind != etOTHER && kind != etTRADE)
        return;
    if (dynamic_cast<TFactGainFamily *>(Family)) {
        // Without the root there is nothing to hang the sample under, and a row already at the
        // first user number means the section has been filled, so a repeated call adds no second
        // sample.
        if (!Family->TFamily::FindItemWord(1, 0) || Family->TFamily::FindItemWord(1, kFirstUserIdent))
            return;
        // The goods family must be asked for first, since it passes the TFactGainFamily test as
        // well. In a trade variant, a revenue family other than goods gets no sample.
        if (dynamic_cast<TFactGoodsFamily *>(Family)) {
            TGoodsItemCreateStruct record;
            KvorInitGoodsItemCreateStruct(&record);
            record.ItemGoodsId = -1;
            MakeSampleKind(Family, u"TFactGoodsItem"_s, u"Вид товаров"_s, record);
        } else if (kind != etTRADE) {
            TProductItemCreateStruct record;
            KvorInitProductItemCreateStruct(&record);
            record.ItemProductId = -1;
            // The classes the revenue windows of the kind give new rows.
            if (production)
                MakeSampleKind(Family, u"TFactProductItem"_s, u"Вид продукции"_s, record);
            else if (kind == etSERVICE)
                MakeSampleKind(Family, u"TFactServiceItem"_s, u"Вид услуг"_s, record);
            else
                MakeSampleKind(Family, u"TFactSimpleGainItem"_s, u"Вид доходов"_s, record);
        }
        return;
    }
    // The trade tree passes this test but has neither (2, 7) nor (4, 33), so no worker groups are
    // made in it. Both groups may use kFirstUserIdent because their group numbers, 2 and 4,
    // differ.
    if (!dynamic_cast<TFactExpensesFamily *>(Family))
        return;
    // Worker groups carry the flags of the payroll rows an import makes.
    if (Family->TFamily::FindItemWord(2, 7))
        MakeTemplateRows(Family, {{u"TFactVarExpenseItem", 2, kFirstUserIdent, u"Рабочие основного производства",
                                   {efSUB, efSALARY, efNONDS, efNOSUM, efHASNATDATA}, 2, 7, 700}});
    if (Family->TFamily::FindItemWord(4, 33))
        MakeTemplateRows(Family, {{u"TEcoItem", 4, kFirstUserIdent, u"Административно-управленческий персонал",
                                   {efSUB, efSALARY, efNONDS, efNOSUM, efHASNATDATA}, 4, 33, 3300}});
}
