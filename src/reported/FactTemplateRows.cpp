#include "reported/FactTemplateRows.h"

#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "economics/EcoConsts.h"
#include "economics/FactFamilies.h"
#include "reported/FactGainFamily.h"
#include "reported/FactProfitFamily.h"
#include "reported/FactTradeFamily.h"

#include <initializer_list>

using namespace Qt::StringLiterals;
using namespace eco;

namespace {

struct TTemplateRow {
    const char *ClassName;
    qint16 Group, Ident;
    const char16_t *Name;
    std::initializer_list<TEcoFlag> Flags;
    qint16 ParentGroup, ParentIdent;
};

void MakeRow(TFamily *Family, const TTemplateRow &Row, qint32 Order)
{
    TKvorObject *made = Family->CreateNewKvorObject(QString::fromLatin1(Row.ClassName));
    auto *row = dynamic_cast<TKvorItem *>(made);
    if (!row) {
        delete made;
        throw EAssertionFailed(u"Assertion failure (FactTemplateRows %1)"_s.arg(QLatin1StringView(Row.ClassName)));
    }
    TEcoItemCreateStruct record;
    record.ItemGroupNo = Row.Group;
    record.ItemIdentNo = Row.Ident;
    record.ItemName = QString::fromUtf16(Row.Name);
    for (TEcoFlag flag : Row.Flags)
        record.ItemEcoFlags.Include(flag);
    record.ItemParentGroupNo = Row.ParentGroup;
    record.ItemParentIdentNo = Row.ParentIdent;
    record.ItemOrder = Order;
    row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
}

void MakeRows(TFamily *Family, std::initializer_list<TTemplateRow> Rows)
{
    qint32 order = 0;
    for (const TTemplateRow &row : Rows)
        MakeRow(Family, row, ++order);
}

} // namespace

void FillFactGainRoot(TFamily *Family)
{
    // The goods section keeps its own root.
    if (!Family || Family->KvorClassType() != &TFactGainFamily::ClassInfo || Family->TFamily::FindItemWord(1, 0))
        return;
    MakeRows(Family, {{"TFactGainItem", 1, 0, u"Выручка от реализации", {efTOTAL, efHASNATDATA}, 0, 0}});
}

void FillFactProfitRows(TFamily *Family)
{
    if (!dynamic_cast<TFactProfitFamily *>(Family) || Family->TFamily::FindItemWord(128, 0))
        return;
    MakeRows(Family, {
        {"TEcoItem", 128, 0, u"Прибыль (убыток) до налогообложения", {efTOTAL, efNOEDIT, efNODELETE}, 0, 0},
        {"TEcoItem", 128, 1, u"Прибыль (убыток) от продаж", {efSUBTOTAL, efNOEDIT, efNODELETE}, 128, 0},
        {"TEcoItem", 4096, 0, u"Прочая деятельность", {efSUBTOTAL, efNODELETE}, 128, 0},
    });
    if (Family->GetProjectType() == ptFactMP)
        MakeRows(Family, {{"TEcoItem", 64, 1, u"Прочие доходы и расходы", {efNODELETE}, 128, 0}});
}

void FillFactCostRows(TFamily *Family)
{
    auto *costs = dynamic_cast<TFactExpensesFamily *>(Family);
    if (!costs || Family->TFamily::FindItemWord(6, 0))
        return;
    if (dynamic_cast<TFactTradeFamily *>(Family)) {
        // The full cost of the goods sold over the distribution costs.
        MakeRows(Family, {
            {"TFactOneDataCostItem", 6, 0, u"Полная себестоимость реализованных товаров",
             {efTOTAL, efNEGATIVE, efONLYCOST, efONLYSUM}, 0, 0},
            {"TFactOneDataCostItem", 6, 1, u"Издержки обращения", {efTOTAL, efNOEDIT, efNODELETE, efONLYCOST}, 6, 0},
            {"TFactOneDataCostItem", 6, 2, u"Расходы на оплату труда", {efSALARY, efONLYCOST, efNODELETE}, 6, 1},
            {"TFactOneDataCostItem", 4, 9, u"Отчисления на социальные нужды", {efONLYCOST, efNODELETE}, 6, 1},
            {"TFactOneDataCostItem", 4, 15, u"Амортизация", {efONLYCOST, efNODELETE}, 6, 1},
        });
        return;
    }
    // The costs count against the revenue in the sales result.
    MakeRows(Family, {
        {"TFactExpensesItem", 6, 0, u"Себестоимость продаж", {efTOTAL, efNEGATIVE, efNOEDIT, efNODELETE}, 0, 0},
        {"TFactExpensesItem", 2, 0, u"Прямые затраты", {efSUBTOTAL, efNOEDIT, efNODELETE}, 6, 0},
        {"TFactSumVarExpenseItem", 2, 7, u"Оплата труда производственного персонала",
         {efSUBSUBTOTAL, efSALARY, efHASNATDATA, efNODELETE}, 2, 0},
        {"TFactExpensesItem", 2, 27, u"Отчисления на социальные нужды", {efHASNATDATA, efNODELETE}, 2, 0},
        {"TFactSumVarExpenseItem", 2, 51, u"Прочие переменные затраты", {efSUBSUBTOTAL, efONLYCOST, efNODELETE}, 2,
         0},
    });
    if (TKvorItem *charges = Family->TFamily::FindItemWord(2, 27)) {
        charges->SetImportGroupNo(2);
        charges->SetImportIdentNo(7);
    }
    const TCalcType kind = Family->GetEntType();
    if (kind == etPRODUCTION || kind == etAGRO)
        MakeRows(Family, {
            {"TFactSumMatExpensesItem", 2, 1, u"Сырье и материалы", {efSUBSUBTOTAL, efMATRES, efHASNATDATA}, 2, 0},
            {"TFactSumMatExpensesItem", 2, 3, u"Покупные изделия и полуфабрикаты",
             {efSUBSUBTOTAL, efMATRES, efHASNATDATA}, 2, 0},
            {"TFactSumMatExpensesItem", 2, 4, u"Топливо", {efSUBSUBTOTAL, efMATRES, efHASNATDATA}, 2, 0},
            {"TFactSumMatExpensesItem", 2, 5, u"Энергия", {efSUBSUBTOTAL, efMATRES, efHASNATDATA}, 2, 0},
        });
    MakeRows(Family, {
        {"TFactExpensesItem", 4, 0, u"Косвенные затраты", {efSUBTOTAL, efNOEDIT, efNODELETE}, 6, 0},
        {"TFactExpensesItem", 4, 9, u"Отчисления на социальные нужды", {efONLYCOST, efNODELETE}, 4, 0},
        {"TFactExpensesItem", 4, 15, u"Амортизация", {efONLYCOST, efNODELETE}, 4, 0},
        {"TFactExpensesItem", 4, 33, u"ФЗП АУП и вспомогательных рабочих", {efSALARY, efNOSUM, efHASNATDATA, efNODELETE},
         4, 0},
        {"TFactExpensesItem", 4, 35, u"Налоги в составе себестоимости", {efONLYCOST, efNODELETE}, 4, 0},
    });
}
