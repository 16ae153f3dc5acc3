#pragma once
// A small catalogue of budget rows (global family 10009) beside the test
// line list of the cash-flow statement.

#include "FlowFixtures.h"

#include "reported/BudgetFamilies.h"

struct BudgetRow {
    qint16 Group;
    qint16 Ident;
    const char16_t *Name;
    qint16 Import;   // the cash-flow row before its three sources; 0 none
};

// The test catalogue: payments (32) with two taxes taken from the cash-flow
// rows 1711-1713 and 1731-1733, receipts (16) with one row of its own.
inline const BudgetRow kBudgetCatalogue[] = {
    {32, 0, u"Платежи в бюджет", 0},
    {32, 10, u"Налог на прибыль", 1710},
    {32, 20, u"Налог на добавленную стоимость", 1730},
    {16, 0, u"Поступления из бюджета", 0},
    {16, 10, u"Субсидии", 0},
};

inline void AddBudgetCatalogue(FlowWorld &World)
{
    auto *list = new TGlbInpBudgetFamily(World.Manager->GetFamilyManager());
    qint32 order = 0;
    for (const BudgetRow &r : kBudgetCatalogue) {
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        record.ItemGroupNo = r.Group;
        record.ItemIdentNo = r.Ident;
        record.ItemName = QString::fromUtf16(r.Name);
        if (r.Ident != 0) {
            record.ItemParentGroupNo = r.Group;
            record.ItemParentIdentNo = 0;
        }
        if (r.Import != 0) {
            record.ItemImportFamily = kFactFlowFamilyNo;
            record.ItemImportIdentNo = r.Import;
        }
        record.ItemOrder = order += 10;
        (new TInpBudgetItem(list))->CreateParam(&record);
    }
}
